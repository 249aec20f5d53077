// The frame every document page benchmark runs in: a root that printhost
// makes, the real document sheet of "tarvin 6275" shown modally, one tab
// selected and the measurement run on that page inside the sheet's loop.
#pragma once

#include "printhost_root.h"

#include <platform/dialog.h>
#include <platform/driver_sheet.h>
#include <platform/loader.h>
#include <platform/messages.h>
#include <platform/propsheet.h>
#include <platform/root.h>
#include <platform/script.h>

#include <benchmark/benchmark.h>

#include <chrono>

namespace page_bench {

// Runs body(sheet, page) on the sheet's page at `tab`; body returns whether
// it measured. The benchmark is skipped with `missing` when it did not.
template <class Body>
void on_document_page(benchmark::State& state, int tab, const char* missing, Body body) {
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
  bool ran = false;
  platform::script::queue_dialog_script([&](const platform::script::ModalDialog& d) {
    HWND tabs = platform::script::find_control(d.dialog, kSheetTabId);
    if (!platform::script::select_index(tabs, tab)) return;
    HWND page = reinterpret_cast<HWND>(SendMessageW(d.dialog, PSM_GETCURRENTPAGEHWND, 0, 0));
    if (!page) return;
    ran = body(d.dialog, page);
  });
  (*sheet)->show(nullptr);
  platform::script::clear_dialog_scripts();
  if (!ran) state.SkipWithError(missing);
}

// A library of the root's driver folder, which the sheet has loaded already.
inline UniqueHModule load_driver_library(const char16_t* file) {
  const auto dir = platform::driver_dir();
  return UniqueHModule(dir ? LoadLibraryW((*dir / file).u16string().c_str()) : nullptr);
}

// One activation's handling; what it posts and the repaint it asks for run
// afterwards, untimed, as they do after any page's handler.
inline double activate(HWND sheet, HWND page) {
  PSHNOTIFY note{};
  note.hdr.hwndFrom = sheet;
  note.hdr.code = PSN_SETACTIVE;
  const auto start = std::chrono::steady_clock::now();
  SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
  const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  platform::pump_messages();
  return spent;
}

// A page's activation against one whole-page DoConstraints on the same page;
// the counter "per_pass" gives an activation's time in passes.
inline void activation_in_passes(benchmark::State& state, int tab, const char* missing) {
  using DoConstraintsFn = int (*)(int mode, HWND dialog, HWND tooltip, WORD control, int index, int reserved);
  on_document_page(state, tab, missing, [&](HWND sheet, HWND page) {
    const UniqueHModule uiproc = load_driver_library(u"uiproc.so");
    const auto do_constraints = GetProcAddressAs<DoConstraintsFn>(uiproc.get(), "DoConstraints");
    if (!do_constraints) return false;
    constexpr int kPasses = 50;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPasses; ++i) do_constraints(0, page, nullptr, 0, -1, 0);
    const double pass = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kPasses;
    double spent = 0;
    for (auto _ : state) spent += activate(sheet, page);
    state.counters["per_pass"] = spent / static_cast<double>(state.iterations()) / pass;
    return true;
  });
}

}  // namespace page_bench
