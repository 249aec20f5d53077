// The Stamp/Composition page's first initialisation in a sheet (the font
// name list made from the screen's families, the drawing record, the
// watermark dialog's facts) against one EnumFontFamiliesExW walk of the
// screen's fonts with a procedure that does nothing. Each iteration makes
// the page over a real document sheet's context and destroys it afterwards,
// untimed. A page's destruction frees the sheet's lists and favourites, so
// in BM_StampPageFirstInit every initialisation also loads them from the
// store, as when the Stamp page is the first page a sheet shows; in
// BM_StampPageFirstInitListsLoaded an Other page made before it, untimed,
// has loaded them, as when the user comes from another page. The counter
// "per_walk" gives the initialisation in walks (the goal: at most 2);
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

void stamp_page_first_init(benchmark::State& state, bool lists_loaded) {
  page_bench::on_document_page(state, 4, "the sheet did not open", [&](HWND sheet, HWND shown) {
    const UniqueHModule uiproc = page_bench::load_driver_library(u"uiproc.so");
    const UniqueHModule dialogres = page_bench::load_driver_library(u"dialogres.so");
    const auto proc = GetProcAddressAs<DLGPROC>(uiproc.get(), "Prc_DocWOProc");
    const auto other_proc = GetProcAddressAs<DLGPROC>(uiproc.get(), "Prc_DocOtherProc");
    if (!proc || !other_proc || !dialogres.get()) return false;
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
    constexpr int kOtherTemplate = 187;
    for (auto _ : state) {
      HWND other = lists_loaded ? CreateDialogParamW(dialogres.get(), MAKEINTRESOURCEW(kOtherTemplate), sheet,
                                                     other_proc, reinterpret_cast<LPARAM>(&psp))
                                : nullptr;
      start = std::chrono::steady_clock::now();
      HWND page = CreateDialogParamW(dialogres.get(), MAKEINTRESOURCEW(190), sheet, proc,
                                     reinterpret_cast<LPARAM>(&psp));
      spent += seconds_since(start);
      if (!page) {
        state.SkipWithError("the page did not open");
        return false;
      }
      DestroyWindow(page);
      if (other) DestroyWindow(other);
      platform::pump_messages();
    }
    state.counters["per_walk"] = spent / static_cast<double>(state.iterations()) / walk;
    state.counters["template_per_walk"] = bare / walk;
    return true;
  });
}
void BM_StampPageFirstInit(benchmark::State& state) { stamp_page_first_init(state, false); }
void BM_StampPageFirstInitListsLoaded(benchmark::State& state) { stamp_page_first_init(state, true); }
BENCHMARK(BM_StampPageFirstInit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StampPageFirstInitListsLoaded)->Unit(benchmark::kMillisecond);

}  // namespace
