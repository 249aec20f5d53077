// The Stamp/Composition page's first initialisation in a sheet (the font
// name list made from the screen's families, the drawing record, the
// watermark dialog's facts) against one EnumFontFamiliesExW walk of the
// screen's fonts with a procedure that does nothing. Each iteration makes
// the page over a real document sheet's context and destroys it afterwards,
// untimed, which frees the sheet's list: every initialisation is a first
// one. The
// counter "per_walk" gives it in walks (the goal: at most 2);
// "template_per_walk" what making the template's controls alone costs.
#include "printhost_root.h"

#include <platform/dialog.h>
#include <platform/driver_sheet.h>
#include <platform/gdi.h>
#include <platform/loader.h>
#include <platform/messages.h>
#include <platform/propsheet.h>
#include <platform/root.h>
#include <platform/script.h>
#include <platform/window.h>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

int CALLBACK Ignore(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM) { return 1; }
INT_PTR CALLBACK Inert(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_StampPageFirstInit(benchmark::State& state) {
  PrinthostRoot root(BENCH_PRINTHOST);
  if (!root.ready) {
    state.SkipWithError("no root");
    return;
  }
  auto sheet = platform::DriverSheet::open(u"tarvin 6275", platform::DriverSheetKind::Document);
  if (!sheet) {
    state.SkipWithError("no sheet");
    return;
  }
  const auto dir = platform::driver_dir();
  UniqueHModule uiproc(dir ? LoadLibraryW((*dir / "uiproc.so").u16string().c_str()) : nullptr);
  UniqueHModule dialogres(dir ? LoadLibraryW((*dir / "dialogres.so").u16string().c_str()) : nullptr);
  const auto proc = GetProcAddressAs<DLGPROC>(uiproc.get(), "Prc_DocWOProc");
  bool ran = false;
  platform::script::queue_dialog_script([&](const platform::script::ModalDialog& d) {
    HWND tab = platform::script::find_control(d.dialog, kSheetTabId);
    if (!proc || !dialogres.get() || !platform::script::select_index(tab, 4)) return;
    HWND shown = reinterpret_cast<HWND>(SendMessageW(d.dialog, PSM_GETCURRENTPAGEHWND, 0, 0));
    // The page record the sheet gave its Stamp page: the same context.
    const auto* page_record =
        shown ? reinterpret_cast<const PROPSHEETPAGEW*>(GetWindowLongPtrW(shown, DWLP_USER)) : nullptr;
    if (!page_record) return;
    PROPSHEETPAGEW psp = *page_record;
    HDC screen = GetDC(nullptr);
    constexpr int kWalks = 20;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kWalks; ++i) {
      LOGFONTW all{};
      all.lfCharSet = DEFAULT_CHARSET;
      EnumFontFamiliesExW(screen, &all, Ignore, 0, 0);
    }
    const double walk = seconds_since(start) / kWalks;
    ReleaseDC(nullptr, screen);
    // The template's own controls, made with a procedure that does nothing.
    constexpr int kTemplates = 5;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTemplates; ++i) {
      HWND bare = CreateDialogParamW(dialogres.get(), MAKEINTRESOURCEW(190), d.dialog, Inert, 0);
      if (bare) DestroyWindow(bare);
    }
    const double bare = seconds_since(start) / kTemplates;
    double spent = 0;
    for (auto _ : state) {
      start = std::chrono::steady_clock::now();
      HWND page = CreateDialogParamW(dialogres.get(), MAKEINTRESOURCEW(190), d.dialog, proc,
                                     reinterpret_cast<LPARAM>(&psp));
      spent += seconds_since(start);
      if (!page) {
        state.SkipWithError("the page did not open");
        return;
      }
      DestroyWindow(page);
      platform::pump_messages();
    }
    state.counters["per_walk"] = spent / static_cast<double>(state.iterations()) / walk;
    state.counters["template_per_walk"] = bare / walk;
    ran = true;
  });
  (*sheet)->show(nullptr);
  platform::script::clear_dialog_scripts();
  if (!ran) state.SkipWithError("the sheet did not open");
}
BENCHMARK(BM_StampPageFirstInit)->Unit(benchmark::kMillisecond);

}  // namespace
