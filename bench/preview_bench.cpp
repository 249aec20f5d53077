// The preview pane's paper picture of a stapled, punched booklet with a
// watermark and the overlay on, and the status grid, against one copy of a
// finished picture of the pane's size: the paper picture should cost at most
// about 25 such copies, the grid at most 10. It runs on a root that printhost
// makes, with uiproc's tables and imageres as attach loads them.
#include <module_startup.h>
#include <paper_preview.h>
#include <status_grid.h>

#include <common/records/oemdev_record.h>
#include <common/records/sheet_context.h>
#include <common/tables/default_oemdev.h>

#include <platform/gdi.h>
#include <platform/loader.h>
#include <platform/print_oem.h>
#include <platform/root.h>

#include "printhost_root.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kWidth = 230, kHeight = 300;

struct PreviewSheet {
  PreviewSheet() : root(BENCH_PRINTHOST) {
    if (!root.ready) return;
    const auto dir = platform::driver_dir();
    if (!dir) return;
    module.reset(LoadLibraryW((*dir / "dialogres.so").u16string().c_str()));
    if (!module.get() || !ProcessAttachDetach(module.get(), DLL_PROCESS_ATTACH)) return;
    context->byBuilt = 1;
    context->byKind = kSheetDocument;
    context->doc.pOEMUIPSParam = &ps;
    context->doc.pOEMCUIPParam = &cp;
    ps.pOEMDM = live.get();
    cp.pPublicDM = &dm;
    page.lParam = reinterpret_cast<LPARAM>(context.get());
    *live = default_oemdev();
    OEMDEV& r = *live;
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
  ~PreviewSheet() {
    if (module.get()) ProcessAttachDetach(nullptr, DLL_PROCESS_DETACH);
  }

  PrinthostRoot root;
  UniqueHModule module;
  std::unique_ptr<SheetContext> context = std::make_unique<SheetContext>();
  std::unique_ptr<OEMDEV> live = std::make_unique<OEMDEV>();
  OEMUIPSPARAM ps{};
  OEMCUIPPARAM cp{};
  DEVMODEW dm{};
  PROPSHEETPAGEW page{};
  bool ready = false;
};

PreviewSheet& sheet() {
  static PreviewSheet s;
  return s;
}

struct Screen {
  Screen() : dc(CreateCompatibleDC(nullptr)), bitmap(CreateBitmap(kWidth, kHeight, 1, 32, nullptr)) {
    selected.emplace(dc.get(), bitmap.get());
  }
  UniqueMemDC dc;
  UniqueHBitmap bitmap;
  std::optional<SelectedObject> selected;
};

void BM_DrawPaperPreview(benchmark::State& state) {
  if (!sheet().ready) {
    state.SkipWithError("no root, driver folder or uiproc tables");
    return;
  }
  Screen screen;
  const RECT item{0, 0, kWidth, kHeight};
  for (auto _ : state) DrawPaperPreview(screen.dc.get(), &item, &sheet().page);
}
BENCHMARK(BM_DrawPaperPreview);

void BM_DrawStatusIconGrid(benchmark::State& state) {
  if (!sheet().ready) {
    state.SkipWithError("no root, driver folder or uiproc tables");
    return;
  }
  Screen screen;
  const RECT item{0, 0, kWidth, kHeight};
  ModelInfo model{};
  model.fsJobRetention = model.fsImageShift = model.fsChapter = model.fsDivideOutput = model.fsFolding = 1;
  model.fsSeparatePagePrint = model.fsOHP_Interleave = model.fsOverlay = 1;
  StatusGridInput in;
  in.record = sheet().live.get();
  in.model = &model;
  for (auto _ : state) PaintStatusGrid(screen.dc.get(), &item, in, nullptr, nullptr);
}
BENCHMARK(BM_DrawStatusIconGrid);

// The yardstick: one copy of a finished picture of the same size.
void BM_CopyFinishedPicture(benchmark::State& state) {
  Screen screen;
  UniqueMemDC picture(CreateCompatibleDC(screen.dc.get()));
  UniqueHBitmap finished(CreateCompatibleBitmap(screen.dc.get(), kWidth, kHeight));
  SelectedObject selected(picture.get(), finished.get());
  for (auto _ : state) BitBlt(screen.dc.get(), 0, 0, kWidth, kHeight, picture.get(), 0, 0, SRCCOPY);
}
BENCHMARK(BM_CopyFinishedPicture);

}  // namespace
