// The preview pane's printer picture with every option installed and a tray
// and a bin selected, against one copy of a finished picture of that size:
// drawing the view should cost at most about 25 such copies.
#include <common/tables/prn_view_info.h>
#include <common/peers/devproc_calls.h>

#include <platform/loader.h>
#include <platform/utf8.h>

#include "bench_screen.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 300, kHeight = 220;

struct FullOptions {
  FullOptions() {
    const std::vector<std::pair<const char*, std::vector<const char*>>> rows = {
        {"OpMemory", {"1024MB"}},         {"OpMemoryCard1", {"EnaOpMemoryCard1COK"}},
        {"OpHDD", {"EnaOpHDD"}},          {"OpInTray3", {"EnaOpInTray3"}},
        {"OpInTray4", {"EnaOpInTray4"}},  {"OpDuplex", {"EnaOpDuplex"}},
        {"OpOutTray1", {"EnaOpOutTray1"}}};
    features = std::make_unique<DevOptFeature[]>(rows.size() + 1);
    for (size_t i = 0; i < rows.size(); ++i) {
      std::strcpy(features[i].head.szKeyword, rows[i].first);
      features[i].pOptions = std::make_unique<OptionItem[]>(2);
      std::strcpy(features[i].pOptions[0].head.szKeyword, rows[i].second[0]);
    }
    info.bShowSelection = 1;
    info.pDevOptFeature = features.get();
    info.pDevOption = &devoption;
    std::strcpy(info.szInputTray, "InTray3");
    info.bOutBin258 = 1;
    info.bOutBin271 = 1;
  }
  std::unique_ptr<DevOptFeature[]> features;
  DevOption devoption{};
  PrnViewInfo info{};
};

using UniqueModule = Unique<HMODULE, &FreeLibrary>;

void BM_DrawPrinterView(benchmark::State& state) {
  const std::u16string path = platform::to_utf16((std::filesystem::path(BENCH_DRIVER_DIR) / "devproc.so").string());
  UniqueModule devproc(LoadLibraryW(path.c_str()));
  auto draw = devproc.get() ? GetProcAddressAs<peers::devproc::DrawPrinterViewFn>(devproc.get(), "DrawPrinterView") : nullptr;
  if (!draw) {
    state.SkipWithError("devproc.so or its DrawPrinterView is missing");
    return;
  }
  FullOptions options;
  Screen screen(kWidth + 40, kHeight + 40);
  const RECT area{2, 2, 2 + kWidth, 2 + kHeight};
  for (auto _ : state) draw(screen.dc.get(), &area, &options.info);
}
BENCHMARK(BM_DrawPrinterView);

// The yardstick: one copy of a finished picture of the same size.
void BM_CopyFinishedPicture(benchmark::State& state) {
  const Screen screen(kWidth + 40, kHeight + 40);
  CopyFinishedPicture(state, screen, kWidth, kHeight, {2, 2});
}
BENCHMARK(BM_CopyFinishedPicture);

}  // namespace
