// The constraint pass on a dialog of 40 constrained controls with the
// model's rules: a page's first pass and a pass after a change, against one
// full repaint of the same dialog (InvalidateRect, UpdateWindow). The
// counter "per_repaint" gives a pass's time in repaints (the goals: a change
// pass at most 1, a first pass at most 2). It runs on a root that printhost
// makes, over the model tables of its driver folder.
#include <constraint_engine.h>
#include <constraint_items.h>
#include <uiproc_tables.h>

#include <platform/controls.h>
#include <platform/msgbox.h>
#include <platform/window.h>

#include "uiproc_bench_root.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <set>

namespace {

constexpr size_t kControls = 40;
constexpr int32_t kPage = 100;
constexpr int32_t kChangedControl = 1011;  // the copies field

struct ConstraintDialog {
  ConstraintDialog() : root(BENCH_PRINTHOST) {
    if (!root.ready) return;
    dialog.reset(CreateWindowExW(0, WC_STATICW, u"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 480, nullptr, nullptr,
                                 nullptr, nullptr));
    if (!dialog) return;
    SetWindowLongPtrW(dialog.get(), GWLP_ID, kPage);
    // The controls of the first pages, in the engine's order, until there are 40.
    std::set<int32_t> made;
    for (const ControlTableRow& row : control_table()) {
      if (made.size() == kControls) break;
      const bool shown = row.nPageIds[0] == kPage || row.nPageIds[0] == 101 || row.nPageIds[0] == 110;
      if (!shown || !made.insert(row.nCtrlId).second) continue;
      LPCWSTR cls = WC_STATICW;
      DWORD style = WS_CHILD | WS_VISIBLE;
      switch (row.nType) {
        case kCombo: cls = WC_COMBOBOXW; break;
        case kList: cls = WC_LISTBOXW; break;
        case kEdit: cls = WC_EDITW; break;
        case kRadio: cls = WC_BUTTONW, style |= BS_RADIOBUTTON; break;
        case kCheck: cls = WC_BUTTONW, style |= BS_CHECKBOX; break;
        default: cls = WC_BUTTONW; break;
      }
      const int n = static_cast<int>(made.size()) - 1;
      CreateWindowExW(0, cls, u"x", style, 10 + (n % 4) * 140, 10 + (n / 4) * 40, 130, 30, dialog.get(),
                      reinterpret_cast<HMENU>(static_cast<intptr_t>(row.nCtrlId)), nullptr, nullptr);
    }
    *live = default_oemdev();
    BindConstraintFields(uiproc_model_info(), dialog.get(), 0, uiproc_tables().constraint_items.get(), live.get(),
                         nullptr, &work, uiproc_devoption_table());
    constraint_call_facts() = {};
    constraint_call_facts().work = &work;
    constraint_call_facts().oemdev = live.get();
    ready = made.size() == kControls;
  }

  double repaint_seconds() {
    if (repaint > 0) return repaint;
    constexpr int kRounds = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
      InvalidateRect(dialog.get(), nullptr, TRUE);
      UpdateWindow(dialog.get());
    }
    repaint = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRounds;
    return repaint;
  }

  UiprocRoot root;
  UniqueHwnd dialog;
  std::unique_ptr<OEMDEV> live = std::make_unique<OEMDEV>();
  PageWorkData work{};
  bool ready = false;
  double repaint = 0;
};

ConstraintDialog& constraint_dialog() {
  static ConstraintDialog d;
  return d;
}

void run_passes(benchmark::State& state, int32_t changed) {
  ConstraintDialog& d = constraint_dialog();
  if (!d.ready) {
    state.SkipWithError("no root or no dialog");
    return;
  }
  // Every question is answered Yes; the pass's follow-up values settle after
  // the first round.
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDYES; });
  EvalConstraints(uiproc_rule_tables(), d.dialog.get(), changed);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(EvalConstraints(uiproc_rule_tables(), d.dialog.get(), changed));
  }
  const double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                      static_cast<double>(state.iterations());
  platform::clear_message_box_calls();
  platform::set_message_box_policy({});
  state.counters["per_repaint"] = each / d.repaint_seconds();
}

void BM_FirstPass(benchmark::State& state) { run_passes(state, 0); }
BENCHMARK(BM_FirstPass);

void BM_ChangePass(benchmark::State& state) { run_passes(state, kChangedControl); }
BENCHMARK(BM_ChangePass);

void BM_FullRepaint(benchmark::State& state) {
  ConstraintDialog& d = constraint_dialog();
  if (!d.ready) {
    state.SkipWithError("no root or no dialog");
    return;
  }
  for (auto _ : state) {
    InvalidateRect(d.dialog.get(), nullptr, TRUE);
    UpdateWindow(d.dialog.get());
  }
}
BENCHMARK(BM_FullRepaint);

}  // namespace
