// A resolution change on the Quality page of the real document sheet (store,
// constraint pass, hints, the host's items and the watermark's re-fit), with
// a watermark on whose text fits every resolution at once, against the same
// change with the watermark off. The counter "per_off" of the first gives
// its time in changes with the watermark off (the goal: at most 4).
#include "printhost_root.h"

#include <common/records/oemdev_record.h>
#include <common/ui/sheet_accessors.h>

#include <platform/dialog.h>
#include <platform/driver_sheet.h>
#include <platform/messages.h>
#include <platform/propsheet.h>
#include <platform/script.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

constexpr int kQualityTab = 5;
constexpr int kResolution = 1013;

// The mean time of one resolution change, alternating the first two entries.
double change_time(HWND page, int changes) {
  HWND combo = GetDlgItem(page, kResolution);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < changes; ++i) (void)platform::script::select_index(combo, i % 2);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / changes;
}

void set_watermark(HWND page, bool on) {
  OEMDEV* record = Sheet_GetOEMDev(reinterpret_cast<SheetHandle>(GetWindowLongPtrW(page, DWLP_USER)));
  if (!record) return;
  record->bWmk = on ? 1 : 0;
  const std::u16string text = u"DRAFT";
  for (size_t i = 0; i < text.size(); ++i) record->WmkInfo.szWmkStr[i].set(text[i]);
  record->WmkInfo.szWmkStr[text.size()].set(0);
  record->WmkInfo.wSize.set(36);
}

void BM_ResolutionChange(benchmark::State& state) {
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
    HWND tab = platform::script::find_control(d.dialog, kSheetTabId);
    if (!platform::script::select_index(tab, kQualityTab)) return;
    HWND page = reinterpret_cast<HWND>(SendMessageW(d.dialog, PSM_GETCURRENTPAGEHWND, 0, 0));
    if (!page) return;
    constexpr int kChanges = 20;
    set_watermark(page, false);
    const double off = change_time(page, kChanges);
    set_watermark(page, state.range(0) != 0);
    double spent = 0;
    for (auto _ : state) spent += change_time(page, 1);
    state.counters["per_off"] = spent / static_cast<double>(state.iterations()) / off;
    ran = true;
  });
  (*sheet)->show(nullptr);
  platform::script::clear_dialog_scripts();
  if (!ran) state.SkipWithError("the Quality page did not open");
}
BENCHMARK(BM_ResolutionChange)->Arg(1)->Arg(0)->ArgNames({"watermark"})->Unit(benchmark::kMillisecond);

}  // namespace
