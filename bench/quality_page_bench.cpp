// A resolution change on the Quality page of the real document sheet (store,
// constraint pass, hints, the host's items and the watermark's re-fit), with
// a watermark on whose text fits every resolution at once, against the same
// change with the watermark off. The counter "per_off" of the first gives
// its time in changes with the watermark off (the goal: at most 4).
#include "document_page_bench.h"

#include <common/records/oemdev_record.h>
#include <common/ui/sheet_accessors.h>

#include <platform/dialog.h>
#include <platform/script.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

constexpr int kQualityTab = 5;
constexpr int kResolution = 1013;

// The mean time of one resolution change, alternating the first two entries.
double change_time(HWND page, int changes) {
  HWND combo = GetDlgItem(page, kResolution);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < changes; ++i) (void)platform::script::select_index(combo, i % 2);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / changes;
}

void set_watermark(HWND page, bool on) {
  OEMDEV* record = Sheet_GetOEMDev(reinterpret_cast<SheetHandle>(GetWindowLongPtrW(page, DWLP_USER)));
  if (!record) return;
  record->bWmk = on ? 1 : 0;
  const std::u16string text = u"DRAFT";
  for (size_t i = 0; i < text.size(); ++i) record->WmkInfo.szWmkStr[i].set(text[i]);
  record->WmkInfo.szWmkStr[text.size()].set(0);
  record->WmkInfo.wSize.set(36);
}

void BM_ResolutionChange(benchmark::State& state) {
  page_bench::on_document_page(state, kQualityTab, "the Quality page did not open", [&](HWND, HWND page) {
    constexpr int kChanges = 20;
    set_watermark(page, false);
    const double off = change_time(page, kChanges);
    set_watermark(page, state.range(0) != 0);
    double spent = 0;
    for (auto _ : state) spent += change_time(page, 1);
    state.counters["per_off"] = spent / static_cast<double>(state.iterations()) / off;
    return true;
  });
}
BENCHMARK(BM_ResolutionChange)->Arg(1)->Arg(0)->ArgNames({"watermark"})->Unit(benchmark::kMillisecond);

}  // namespace
