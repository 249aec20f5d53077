// Fitting the watermark text on a resolution change, over the model's seven
// resolutions. A watermark that fits at once should cost no more than a few
// times the change with the watermark off plus the fixed cost of a font per
// entry; a text that needs 20 one-point steps should cost about 20 single
// fits, not more (each step is one font and one glyph test).
#include <watermark_fit.h>

#include <common/records/oemdev_record.h>
#include <common/records/option_rows.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<ResolutionItem> model_list() {
  std::vector<ResolutionItem> rows;
  const int dpi[] = {1200, 1200, 1200, 1200, 600, 600, 600};
  for (int i = 0; i < 7; ++i) {
    ResolutionItem row{};
    const std::string keyword = "reso_" + std::to_string(i);
    std::memcpy(row.head.szKeyword, keyword.data(), keyword.size());
    row.head.nValue = i;
    row.nResoH = row.nResoV = static_cast<int16_t>(dpi[i]);
    rows.push_back(row);
  }
  return rows;
}

std::unique_ptr<OEMDEV> record(bool on) {
  auto r = std::make_unique<OEMDEV>();
  std::memset(r.get(), 0, sizeof *r);
  r->bWmk = on ? 1 : 0;
  const std::u16string text = u"CONFIDENTIAL", face = u"DejaVu Sans";
  for (size_t i = 0; i < text.size(); ++i) r->WmkInfo.szWmkStr[i].set(text[i]);
  for (size_t i = 0; i < face.size(); ++i) r->WmkInfo.szFontName[i].set(face[i]);
  r->WmkInfo.wSize.set(72);
  r->nResoH.set(600);
  r->nResoV.set(600);
  r->sizPaper.cx.set(2100);
  r->sizPaper.cy.set(2970);
  return r;
}

// The text fits while its em is at most this many pixels; set per run.
int g_limit_points = 0;
bool below_limit(const WatermarkFitProbe& probe) {
  return probe.metrics->tmHeight - probe.metrics->tmInternalLeading <= g_limit_points;
}

void run(benchmark::State& state, bool on, WatermarkFitTest test, size_t entries) {
  const auto list = model_list();
  auto r = record(on);
  std::array<uint16_t, 36> sizes{};
  WatermarkFitNotice notice{};
  for (auto _ : state) {
    fit_watermark_sizes(*r, std::span(list).first(entries), sizes, notice, test);
    benchmark::DoNotOptimize(sizes.data());
  }
}

void BM_WatermarkOff(benchmark::State& state) { run(state, false, watermark_glyph_test, 7); }
void BM_WatermarkFitsAtOnce(benchmark::State& state) { run(state, true, watermark_glyph_test, 7); }
// The first entry (1200 dpi) alone: one fit, and 20 one-point steps (72
// down to 52 points).
void BM_OneFit(benchmark::State& state) {
  g_limit_points = 1 << 20;
  run(state, true, below_limit, 1);
}
void BM_TwentySteps(benchmark::State& state) {
  g_limit_points = 52 * 1200 / 72;  // the first entry is 1200 dpi: 52 points
  run(state, true, below_limit, 1);
}

BENCHMARK(BM_WatermarkOff);
BENCHMARK(BM_WatermarkFitsAtOnce);
BENCHMARK(BM_OneFit);
BENCHMARK(BM_TwentySteps);

}  // namespace
