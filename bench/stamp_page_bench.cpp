// The Stamp/Composition page's first initialisation in a sheet (the font
// name list made from the screen's families, the drawing record, the
// watermark dialog's facts) against one EnumFontFamiliesExW walk of the
// screen's fonts with a procedure that does nothing. Each iteration makes
// the page over a real document sheet's context and destroys it afterwards,
// untimed, which frees the sheet's list: every initialisation is a first
// one. The
// counter "per_walk" gives it in walks (the goal: at most 2);
// "template_per_walk" what making the template's controls alone costs.
#include "document_page_bench.h"

#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/loader.h>
#include <platform/messages.h>
#include <platform/propsheet.h>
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
  page_bench::on_document_page(state, 4, "the sheet did not open", [&](HWND sheet, HWND shown) {
    const UniqueHModule uiproc = page_bench::load_driver_library(u"uiproc.so");
    const UniqueHModule dialogres = page_bench::load_driver_library(u"dialogres.so");
    const auto proc = GetProcAddressAs<DLGPROC>(uiproc.get(), "Prc_DocWOProc");
    if (!proc || !dialogres.get()) return false;
    // The page record the sheet gave its Stamp page: the same context.
    const auto* page_record = reinterpret_cast<const PROPSHEETPAGEW*>(GetWindowLongPtrW(shown, DWLP_USER));
    if (!page_record) return false;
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
      HWND bare = CreateDialogParamW(dialogres.get(), MAKEINTRESOURCEW(190), sheet, Inert, 0);
      if (bare) DestroyWindow(bare);
    }
    const double bare = seconds_since(start) / kTemplates;
    double spent = 0;
    for (auto _ : state) {
      start = std::chrono::steady_clock::now();
      HWND page = CreateDialogParamW(dialogres.get(), MAKEINTRESOURCEW(190), sheet, proc,
                                     reinterpret_cast<LPARAM>(&psp));
      spent += seconds_since(start);
      if (!page) {
        state.SkipWithError("the page did not open");
        return false;
      }
      DestroyWindow(page);
      platform::pump_messages();
    }
    state.counters["per_walk"] = spent / static_cast<double>(state.iterations()) / walk;
    state.counters["template_per_walk"] = bare / walk;
    return true;
  });
}
BENCHMARK(BM_StampPageFirstInit)->Unit(benchmark::kMillisecond);

}  // namespace
