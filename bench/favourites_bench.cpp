// Loading a sheet's favourites: 30 shared and 20 private favourites of the
// model default's settings, the current one (private) verified against the
// sheet's record. The load copies every stored body but reads only the
// current one's (to compare it and to apply it) and writes the Default's;
// the counter "load_per_read" gives its cost in parses and reads of one such
// body (the goal: at most 5). It runs on a root that printhost makes, over
// the model tables of its driver folder.
#include <easyset_ctrl.h>
#include <easyset_dialogs.h>
#include <easyset_store.h>
#include <easyset_summary.h>
#include <modal_dialogs.h>
#include <resource_libraries.h>
#include <setting_data.h>
#include <sheet_objects.h>

#include <platform/common_controls.h>
#include <platform/dialog.h>
#include <platform/script.h>

#include <platform/field_text.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include "control_ids.h"
#include "uiproc_bench_root.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char16_t kPrinter[] = u"tarvin 6275";

// A document sheet on the printer, its record the model's default naming
// the private favourite "Own 19", with 30 shared and 20 private favourites
// stored.
struct FavouritesRoot {
  FavouritesRoot() : root(BENCH_PRINTHOST), printer(open_printer(root)), doc(printer.get()) {
    if (!root.ready || !printer.get()) return;
    OEMDEV* live = doc.live.get();
    EasySetList stored;
    for (int i = 0; i < 50; ++i) {
      const bool own = i >= 30;
      const std::u16string name = platform::to_utf16((own ? "Own " : "Shared ") + std::to_string(own ? i - 30 : i));
      EasySetNode* node = EasySet_CreateFromSettings(name.c_str(), u"", nullptr, FALSE, FALSE, 0, printer.get(),
                                                     kPrinter, live, nullptr);
      if (!node || !EasySet_Append(&stored, node, own)) return;
      if (i == 0) body.assign(node->body, node->header.dwBodySize.get() / sizeof(char16_t));
      if (i == 0) header = node->header;
    }
    const bool saved = EasySet_SaveShared(&stored, printer.get()) &&
                       EasySet_SavePrivate(&stored, kPrinter, GetDriverName().c_str());
    EasySet_FreeList(&stored);
    live->byEasySetKind = 2;
    platform::write_wide_field(live->szEasySetName, u"Own 19");
    ready = saved;
  }
  static UniquePrinter open_printer(const UiprocRoot& root) {
    UniquePrinter printer;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (root.ready) OpenPrinterW(kPrinter, printer.put(), &all);
    return printer;
  }
  std::u16string GetDriverName() {
    DWORD needed = 0;
    GetPrinterW(printer.get(), 2, nullptr, 0, &needed);
    std::vector<uint64_t> buffer(needed / 8 + 1);
    if (!GetPrinterW(printer.get(), 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed)) return {};
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    return info->pDriverName ? std::u16string(info->pDriverName) : std::u16string();
  }

  UiprocRoot root;
  UniquePrinter printer;
  DocumentSheet doc;
  std::u16string body;
  SettingHeader header{};
  bool ready = false;
};
FavouritesRoot& favourites_root() {
  static FavouritesRoot r;
  return r;
}

namespace script = platform::script;

// One parse of a favourite's body and the read of it into a record.
using Clock = std::chrono::steady_clock;

// The root, or null with the benchmark skipped.
FavouritesRoot* ready_root(benchmark::State& state) {
  FavouritesRoot& r = favourites_root();
  if (r.ready) return &r;
  state.SkipWithError("no root");
  return nullptr;
}

// part in units of whole (0 without any whole).
double ratio(Clock::duration part, Clock::duration whole) {
  return whole.count() ? static_cast<double>(part.count()) / static_cast<double>(whole.count()) : 0.0;
}

void parse_and_read(const FavouritesRoot& r, OEMDEV* record) {
  UniqueSettingDoc doc(SetDoc_ParseText(r.body.data(), static_cast<DWORD>(r.body.size())));
  SettingData data;
  data.header = r.header;
  data.settings = record;
  benchmark::DoNotOptimize(SetDoc_EasySet(FALSE, doc.get(), nullptr, &data));
}

void BM_ParseAndReadBody(benchmark::State& state) {
  FavouritesRoot* root = ready_root(state);
  if (!root) return;
  FavouritesRoot& r = *root;
  auto record = std::make_unique<OEMDEV>(*r.doc.live);
  for (auto _ : state) parse_and_read(r, record.get());
}
BENCHMARK(BM_ParseAndReadBody);

void BM_LoadList(benchmark::State& state) {
  FavouritesRoot* root = ready_root(state);
  if (!root) return;
  FavouritesRoot& r = *root;
  for (auto _ : state) {
    EasySetList* list = EasySet_LoadList(&r.doc.page);
    if (!list || !list->pCurrent) state.SkipWithError("no current favourite");
    EasySet_DestroyList(list);
  }
}
BENCHMARK(BM_LoadList);

// Both in one loop, with the load's cost in body reads as a counter (at
// most 5).
void BM_LoadCostInReads(benchmark::State& state) {
  FavouritesRoot* root = ready_root(state);
  if (!root) return;
  FavouritesRoot& r = *root;
  auto record = std::make_unique<OEMDEV>(*r.doc.live);
  Clock::duration reading{}, loading{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    parse_and_read(r, record.get());
    const auto t1 = Clock::now();
    EasySetList* list = EasySet_LoadList(&r.doc.page);
    const auto t2 = Clock::now();
    if (!list || !list->pCurrent) state.SkipWithError("no current favourite");
    EasySet_DestroyList(list);
    reading += t1 - t0;
    loading += t2 - t1;
  }
  state.counters["load_per_read"] = ratio(loading, reading);
}
BENCHMARK(BM_LoadCostInReads);

// The edit dialog over the sheet's 50 favourites (and the Default): opening
// it copies every favourite and reads each body once for its summary, so
// "open_per_50_reads" is its cost in parses and reads of all 50 bodies (the
// goal: at most 2). A tab switch of the expanded summary rebuilds one list
// from settings already read (the goal: at most one parse and read):
// "tab_per_read" is the user's click with the dialog's repaint, and
// "rebuild_per_read" the list's rebuild alone.
struct EditDialogSheet {
  explicit EditDialogSheet(FavouritesRoot& r) : root(r) {
    PageWorkData* work = Sheet_GetWorkData(&r.doc.page);
    if (work && !work->pEasySetList) work->pEasySetList = EasySet_LoadList(&r.doc.page);
    list = work ? easyset_list(*work) : nullptr;
  }
  INT_PTR open(script::DialogScript user) {
    script::queue_dialog_script(std::move(user));
    return ui_dialogs::MyDialogBox(dialogres_module(), nullptr, kEditEasySetTemplate, &EditEasySetDlgProc,
                                   reinterpret_cast<LPARAM>(&root.doc.page));
  }
  FavouritesRoot& root;
  EasySetList* list = nullptr;
};

void BM_OpenEditDialogCostInReads(benchmark::State& state) {
  FavouritesRoot* root = ready_root(state);
  if (!root) return;
  FavouritesRoot& r = *root;
  EditDialogSheet sheet(r);
  if (!sheet.list) {
    state.SkipWithError("no favourites");
    return;
  }
  auto record = std::make_unique<OEMDEV>(*r.doc.live);
  Clock::duration reading{}, opening{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < 50; ++i) parse_and_read(r, record.get());
    const auto t1 = Clock::now();
    const INT_PTR result = sheet.open([](const script::ModalDialog& d) {
      static_cast<void>(script::click(d.dialog, IDCANCEL));
    });
    const auto t2 = Clock::now();
    if (result != IDCANCEL) state.SkipWithError("the dialog did not open");
    reading += t1 - t0;
    opening += t2 - t1;
  }
  script::clear_dialog_scripts();
  state.counters["open_per_50_reads"] = ratio(opening, reading);
}
BENCHMARK(BM_OpenEditDialogCostInReads)->Unit(benchmark::kMillisecond);

void BM_SummaryTabSwitchCostInReads(benchmark::State& state) {
  FavouritesRoot* root = ready_root(state);
  if (!root) return;
  FavouritesRoot& r = *root;
  EditDialogSheet sheet(r);
  if (!sheet.list) {
    state.SkipWithError("no favourites");
    return;
  }
  auto record = std::make_unique<OEMDEV>(*r.doc.live);
  Clock::duration reading{}, switching{}, rebuilding{};
  sheet.open([&](const script::ModalDialog& d) {
    if (!script::click(d.dialog, IDC_EDIT_EASY_SHOW_SETTING)) return state.SkipWithError("no summary");
    HWND tabs = GetDlgItem(d.dialog, IDC_SUMMARY_TABS);
    const LRESULT row = SendDlgItemMessageW(d.dialog, IDC_EDIT_EASY_LIST, LB_GETCURSEL, 0, 0);
    const auto* entry = reinterpret_cast<const EasySetEditEntry*>(
        SendDlgItemMessageW(d.dialog, IDC_EDIT_EASY_LIST, LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
    if (row < 0 || !entry || !entry->settings) return state.SkipWithError("no favourite's settings");
    int tab = 0;
    for (auto _ : state) {
      const auto t0 = Clock::now();
      parse_and_read(r, record.get());
      const auto t1 = Clock::now();
      tab = (tab + 1) % 7;
      if (!script::select_index(tabs, tab)) state.SkipWithError("no tab");
      const auto t2 = Clock::now();
      EditEasySet_FillSummary(d.dialog, &r.doc.page, entry->settings.get());
      const auto t3 = Clock::now();
      reading += t1 - t0;
      switching += t2 - t1;
      rebuilding += t3 - t2;
    }
    static_cast<void>(script::click(d.dialog, IDCANCEL));
  });
  script::clear_dialog_scripts();
  state.counters["tab_per_read"] = ratio(switching, reading);
  state.counters["rebuild_per_read"] = ratio(rebuilding, reading);
}
BENCHMARK(BM_SummaryTabSwitchCostInReads);

}  // namespace
