// Loading a sheet's favourites: 30 shared and 20 private favourites of the
// model default's settings, the current one (private) verified against the
// sheet's record. The load copies every stored body but reads only the
// current one's (to compare it and to apply it) and writes the Default's;
// the counter "load_per_read" gives its cost in parses and reads of one such
// body (the goal: at most 5). It runs on a root that printhost makes, over
// the model tables of its driver folder.
#include <easyset_store.h>
#include <setting_data.h>

#include <platform/field_text.h>
#include <platform/spooler.h>
#include <platform/text.h>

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

// One parse of a favourite's body and the read of it into a record.
void parse_and_read(const FavouritesRoot& r, OEMDEV* record) {
  UniqueSettingDoc doc(SetDoc_ParseText(r.body.data(), static_cast<DWORD>(r.body.size())));
  SettingData data;
  data.header = r.header;
  data.settings = record;
  benchmark::DoNotOptimize(SetDoc_EasySet(FALSE, doc.get(), nullptr, &data));
}

void BM_ParseAndReadBody(benchmark::State& state) {
  FavouritesRoot& r = favourites_root();
  if (!r.ready) {
    state.SkipWithError("no root");
    return;
  }
  auto record = std::make_unique<OEMDEV>(*r.doc.live);
  for (auto _ : state) parse_and_read(r, record.get());
}
BENCHMARK(BM_ParseAndReadBody);

void BM_LoadList(benchmark::State& state) {
  FavouritesRoot& r = favourites_root();
  if (!r.ready) {
    state.SkipWithError("no root");
    return;
  }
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
  using Clock = std::chrono::steady_clock;
  FavouritesRoot& r = favourites_root();
  if (!r.ready) {
    state.SkipWithError("no root");
    return;
  }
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
  state.counters["load_per_read"] =
      reading.count() ? static_cast<double>(loading.count()) / static_cast<double>(reading.count()) : 0.0;
}
BENCHMARK(BM_LoadCostInReads);

}  // namespace
