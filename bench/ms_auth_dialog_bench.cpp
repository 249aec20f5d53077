// The middle-server login dialog of ten items, built from its description,
// created and laid out in pixels (69 controls: three date-time items and one
// or two of each other kind), against creating dialogres's Color Setting
// dialog of 66 controls from its resource template. The counter "ratio" is
// the first's time per control over the second's (the goal: at most 2).
#include <ms_auth_template.h>

#include <common/records/middle_server_records.h>

#include <platform/dialog.h>
#include <platform/loader.h>
#include <platform/memory.h>
#include <platform/window.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>

namespace {

constexpr int kColorSettingTemplate = 128;

// The item list arrives as the creation parameter, so WM_INITDIALOG places the controls before the
// create call returns. Every other message gets FALSE, which leaves it to the dialog manager.
INT_PTR CALLBACK layout_proc(HWND dialog, UINT message, WPARAM, LPARAM lparam) {
  if (message != WM_INITDIALOG) return FALSE;
  MSAuth_LayoutControls(dialog, reinterpret_cast<MSAuthItemNode*>(lparam));
  return TRUE;
}
INT_PTR CALLBACK plain_proc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

std::unique_ptr<MiddleServerSetting> ten_items() {
  auto s = std::make_unique<MiddleServerSetting>();
  // Fields not assigned below stay zero for all items, including the unused ones past the tenth.
  std::memset(static_cast<void*>(s.get()), 0, sizeof *s);
  // Kind 4 comes three times, kinds 1 and 2 twice, and 3, 5 and 6 once: ten items in all.
  const BYTE kinds[] = {1, 2, 3, 4, 5, 6, 4, 1, 2, 4};
  for (size_t i = 0; i < std::size(kinds); ++i) {
    MiddleServerItem& item = s->items[i];
    item.byKind = kinds[i];
    std::strcpy(item.szLabel, "Item label");
    std::strcpy(item.szKey, "key");
    item.byDisplayMode = 1;
    item.byInputMode = 1;
    item.byTextStyle = 1;
    item.byNumberStyle = 1;
    item.byDateLayout = 4;
  }
  s->nCount.set(static_cast<int16_t>(std::size(kinds)));
  return s;
}

// Counts direct children only, by walking the sibling chain from the first child; the dialog must
// still exist.
int children(HWND dialog) {
  int n = 0;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++n;
  return n;
}

// Seconds per control of one resource dialog's creation.
double resource_dialog(HMODULE dialogres) {
  const auto start = std::chrono::steady_clock::now();
  HWND dialog = CreateDialogParamW(dialogres, MAKEINTRESOURCEW(kColorSettingTemplate), nullptr, plain_proc, 0);
  const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The count and the destruction come after the clock has stopped. A dialog that fails to open,
  // or has no controls, yields 0 instead of a division by zero.
  const int n = dialog ? children(dialog) : 0;
  if (dialog) DestroyWindow(dialog);
  return n ? spent / n : 0;
}

void BM_MSAuthTenItemDialog(benchmark::State& state) {
  // Loaded once, outside the timed part of resource_dialog, so the baseline holds no library
  // loading.
  UniqueHModule dialogres(LoadLibraryW(u"" BENCH_DIALOGRES));
  if (!dialogres.get()) {
    state.SkipWithError("no dialogres");
    return;
  }
  constexpr int kBaseline = 50;
  double baseline = 0;
  for (int i = 0; i < kBaseline; ++i) baseline += resource_dialog(dialogres.get());
  baseline /= kBaseline;
  // The baseline is a divisor below, so a zero mean ends the run here.
  if (baseline <= 0) {
    state.SkipWithError("the resource dialog did not open");
    return;
  }
  const auto setting = ten_items();
  double per_control = 0;
  int controls = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<MSAuthItemNode> head;
    MSAuth_BuildItemList(setting.get(), &head);
    // The template lives in a global block that stays locked until the dialog is destroyed; a null
    // block skips creation and ends in the error below.
    HGLOBAL block = MSAuth_BuildTemplateForItems(head.get());
    HWND dialog = block ? CreateDialogIndirectParamW(nullptr, static_cast<LPCDLGTEMPLATEW>(GlobalLock(block)), nullptr,
                                                     layout_proc, reinterpret_cast<LPARAM>(head.get()))
                        : nullptr;
    // Building the list, building the template, creating the window and laying it out all fall
    // within this time; counting and cleaning up do not.
    const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!dialog) {
      state.SkipWithError("the login dialog did not open");
      break;
    }
    controls = children(dialog);
    per_control += spent / controls;
    DestroyWindow(dialog);
    GlobalUnlock(block);
    GlobalFree(block);
  }
  state.counters["controls"] = controls;
  // The mean time per control over the baseline: 6.9 ms for 69 controls is 0.1 ms each, and
  // against a baseline of 0.05 ms the ratio is 2.
  state.counters["ratio"] = per_control / static_cast<double>(state.iterations()) / baseline;
}
BENCHMARK(BM_MSAuthTenItemDialog)->Unit(benchmark::kMillisecond);

}  // namespace
