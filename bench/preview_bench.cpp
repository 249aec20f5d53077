// The preview pane's paper picture of a stapled, punched booklet with a
// watermark and the overlay on, and the status grid, against one copy of a
// finished picture of the pane's size: the paper picture should cost at most
// about 25 such copies, the grid at most 10. It runs on a root that printhost
// makes, with uiproc's tables and imageres as attach loads them.
#include <paper_preview.h>
#include <status_grid.h>

#include "bench_screen.h"
#include "uiproc_bench_root.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kWidth = 230, kHeight = 300;

// A document sheet of a stapled, punched booklet with a watermark and the
// overlay on.
struct PreviewSheet {
  PreviewSheet() : root(BENCH_PRINTHOST) {
    if (!root.ready) return;
    OEMDEV& r = *doc.live;
    r.nDuplex = 3;
    r.nBinding = 15;
    r.bStaple = 1;
    r.nStapleMode = 1;
    r.bPunch = 1;
    r.nPunchNum = 1;
    r.bBinding = 1;
    r.bWmk = 1;
    r.WmkInfo.nAngle.set(45);
    r.bOverlay = 1;
    r.nCopies.set(2);
    ready = true;
  }

  UiprocRoot root;
  DocumentSheet doc;
  bool ready = false;
};

PreviewSheet& sheet() {
  static PreviewSheet s;
  return s;
}

void BM_DrawPaperPreview(benchmark::State& state) {
  if (!sheet().ready) {
    state.SkipWithError("no root, driver folder or uiproc tables");
    return;
  }
  Screen screen(kWidth, kHeight);
  const RECT item{0, 0, kWidth, kHeight};
  for (auto _ : state) DrawPaperPreview(screen.dc.get(), &item, &sheet().doc.page);
}
BENCHMARK(BM_DrawPaperPreview);

void BM_DrawStatusIconGrid(benchmark::State& state) {
  if (!sheet().ready) {
    state.SkipWithError("no root, driver folder or uiproc tables");
    return;
  }
  Screen screen(kWidth, kHeight);
  const RECT item{0, 0, kWidth, kHeight};
  ModelInfo model{};
  model.fsJobRetention = model.fsImageShift = model.fsChapter = model.fsDivideOutput = model.fsFolding = 1;
  model.fsSeparatePagePrint = model.fsOHP_Interleave = model.fsOverlay = 1;
  StatusGridInput in;
  in.record = sheet().doc.live.get();
  in.model = &model;
  for (auto _ : state) PaintStatusGrid(screen.dc.get(), &item, in, nullptr, nullptr);
}
BENCHMARK(BM_DrawStatusIconGrid);

// The yardstick: one copy of a finished picture of the same size.
void BM_CopyFinishedPicture(benchmark::State& state) {
  const Screen screen(kWidth, kHeight);
  CopyFinishedPicture(state, screen, kWidth, kHeight, {0, 0});
}
BENCHMARK(BM_CopyFinishedPicture);

}  // namespace
