// The settings text: parsing a document that holds a whole "OEMDEV" section,
// and reading that section into a record. Every favourite that is applied or
// compared goes through the read, so it should cost no more than a few
// parses of the same text (a key search that walked the line list each time
// would make it quadratic in the number of keys).
#include <setting_doc.h>
#include <setting_text_oemdev.h>

#include <common/records/oemdev_record.h>

#include <platform/memory.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

std::u16string section_text() {
  UniqueSettingDoc doc(SetDoc_Create());
  OEMDEV record = builtin_oemdev();
  SetDoc_OEMDEV(TRUE, doc.get(), TRUE, &record, kReadAllGroups, {});
  DWORD bytes = 0;
  LPWSTR text = SetDoc_ToText(doc.get(), &bytes);
  std::u16string out(text, bytes / sizeof(char16_t));
  GlobalFree(text);
  return out;
}

void BM_ParseText(benchmark::State& state) {
  const std::u16string text = section_text();
  for (auto _ : state) {
    UniqueSettingDoc doc(SetDoc_ParseText(text.data(), static_cast<DWORD>(text.size())));
    benchmark::DoNotOptimize(doc.get());
  }
}
BENCHMARK(BM_ParseText);

void BM_ReadOemDevSection(benchmark::State& state) {
  const std::u16string text = section_text();
  UniqueSettingDoc doc(SetDoc_ParseText(text.data(), static_cast<DWORD>(text.size())));
  OEMDEV record = builtin_oemdev();
  for (auto _ : state) {
    benchmark::DoNotOptimize(SetDoc_OEMDEV(FALSE, doc.get(), TRUE, &record, kReadAllGroups, {}));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ReadOemDevSection);

// Both in one loop, with the read's cost in parses as a counter (at most 3).
void BM_ReadCostInParses(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::u16string text = section_text();
  OEMDEV record = builtin_oemdev();
  Clock::duration parsing{}, reading{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    UniqueSettingDoc doc(SetDoc_ParseText(text.data(), static_cast<DWORD>(text.size())));
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(SetDoc_OEMDEV(FALSE, doc.get(), TRUE, &record, kReadAllGroups, {}));
    const auto t2 = Clock::now();
    parsing += t1 - t0;
    reading += t2 - t1;
  }
  state.counters["read_per_parse"] =
      parsing.count() ? static_cast<double>(reading.count()) / static_cast<double>(parsing.count()) : 0.0;
}
BENCHMARK(BM_ReadCostInParses);

}  // namespace
