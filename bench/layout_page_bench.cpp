// The Layout page's activation (PSN_SETACTIVE: the tab focus, the
// normalisers, two whole-page constraint passes, the hints, the four combo
// fills and selections and the enable pass) against one whole-page
// DoConstraints on the same page, in the real document sheet of a root that
// printhost makes. The counter "per_pass" gives an activation's time in
// passes (the goal: at most 3); the repaints that follow are not counted.
#include "printhost_root.h"

#include <common/peers/uiproc_calls.h>

#include <platform/dialog.h>
#include <platform/driver_sheet.h>
#include <platform/loader.h>
#include <platform/messages.h>
#include <platform/propsheet.h>
#include <platform/root.h>
#include <platform/script.h>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using DoConstraintsFn = int (*)(int mode, HWND dialog, HWND tooltip, WORD control, int index, int reserved);

// One activation's handling; what it posts and the repaint it asks for run
// afterwards, untimed, as they do after any page's handler.
double activate(HWND sheet, HWND page) {
  PSHNOTIFY note{};
  note.hdr.hwndFrom = sheet;
  note.hdr.code = PSN_SETACTIVE;
  const auto start = std::chrono::steady_clock::now();
  SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
  const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  platform::pump_messages();
  return spent;
}

void BM_LayoutPageActivation(benchmark::State& state) {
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
  const auto do_constraints = GetProcAddressAs<DoConstraintsFn>(uiproc.get(), "DoConstraints");
  bool ran = false;
  platform::script::queue_dialog_script([&](const platform::script::ModalDialog& d) {
    HWND tab = platform::script::find_control(d.dialog, kSheetTabId);
    if (!do_constraints || !platform::script::select_index(tab, 1)) return;
    HWND page = reinterpret_cast<HWND>(SendMessageW(d.dialog, PSM_GETCURRENTPAGEHWND, 0, 0));
    if (!page) return;
    constexpr int kPasses = 50;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPasses; ++i) do_constraints(0, page, nullptr, 0, -1, 0);
    const double pass = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kPasses;
    double spent = 0;
    for (auto _ : state) spent += activate(d.dialog, page);
    const double each = spent / static_cast<double>(state.iterations());
    state.counters["per_pass"] = each / pass;
    ran = true;
  });
  (*sheet)->show(nullptr);
  platform::script::clear_dialog_scripts();
  if (!ran) state.SkipWithError("the Layout page did not open");
}
BENCHMARK(BM_LayoutPageActivation)->Unit(benchmark::kMillisecond);

}  // namespace
