// One colour adjustment sample as the matching page paints it: redrawn with
// its adjustment (lightness histogram and tone curve, saturation of the
// colour table through the shell library, palette, three blits) against the
// same picture drawn unchanged with the same three blits. Goal: the adjusted
// sample costs at most 20 times the plain one.
#include "uiproc_bench_root.h"

#include <colour_adjust_sample.h>
#include <resource_libraries.h>

#include <platform/gdi.h>
#include <platform/resources.h>

#include <benchmark/benchmark.h>

namespace {

constexpr int kImage = 487, kMask = 488;

UiprocRoot& root() {
  static UiprocRoot r(BENCH_PRINTHOST);
  return r;
}

struct Button {
  Button() {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 64, -64, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = UniqueHBitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    dc = UniqueMemDC(CreateCompatibleDC(nullptr));
    old = SelectObject(dc.get(), bitmap.get());
    item.hDC = dc.get();
    item.rcItem = {0, 0, 64, 64};
  }
  ~Button() { SelectObject(dc.get(), old); }
  UniqueHBitmap bitmap;
  UniqueMemDC dc;
  HGDIOBJ old = nullptr;
  DRAWITEMSTRUCT item{};
};

std::span<const std::byte> bitmap_bytes(int id) {
  HMODULE images = imageres_module();
  HRSRC found = images ? FindResourceW(images, MAKEINTRESOURCEW(static_cast<WORD>(id)), RT_BITMAP) : nullptr;
  return found ? platform::resource_bytes(images, found) : std::span<const std::byte>();
}

void BM_SampleAdjusted(benchmark::State& state) {
  if (!root().ready) {
    state.SkipWithError("no root");
    return;
  }
  Button b;
  for (auto _ : state) DrawColAdjSample(&b.item, kImage, kMask, 0, 5, 5);
}

void BM_SamplePlain(benchmark::State& state) {
  if (!root().ready) {
    state.SkipWithError("no root");
    return;
  }
  Button b;
  for (auto _ : state) {
    const auto image = bitmap_bytes(kImage), mask = bitmap_bytes(kMask);
    const auto il = ReadDibLayout(image), ml = ReadDibLayout(mask);
    if (!il || !ml) {
      state.SkipWithError("no sample");
      return;
    }
    const int saved = SaveDC(b.dc.get());
    auto blit = [&](std::span<const std::byte> dib, const DibLayout& l, DWORD rop) {
      StretchDIBits(b.dc.get(), 32 - l.width / 2, 32 - l.height / 2, l.width, l.height, 0, 0, l.width, l.height,
                    dib.data() + l.rows_offset, reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS, rop);
    };
    blit(image, *il, SRCINVERT);
    blit(mask, *ml, SRCAND);
    blit(image, *il, SRCINVERT);
    RestoreDC(b.dc.get(), saved);
  }
}

// The tone curve alone, without the saturation pass: how much of the
// adjusted sample the shell library's conversions take.
void BM_SampleToneCurveOnly(benchmark::State& state) {
  if (!root().ready) {
    state.SkipWithError("no root");
    return;
  }
  Button b;
  for (auto _ : state) DrawColAdjSample(&b.item, kImage, kMask, 0, 5, 0);
}

BENCHMARK(BM_SampleAdjusted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SampleToneCurveOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SamplePlain)->Unit(benchmark::kMicrosecond);

}  // namespace
