// The screen's font name list, as the stamp page fills it when it first
// opens, against the bare enumeration of the same families with a procedure
// that does nothing: the list should cost at most about 1.5 times as much.
#include <font_name_list.h>

#include <platform/gdi.h>
#include <platform/window.h>

#include <benchmark/benchmark.h>

namespace {

int CALLBACK Ignore(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM) { return 1; }

void BM_BareEnumeration(benchmark::State& state) {
  HDC screen = GetDC(nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(EnumFontFamiliesW(screen, nullptr, Ignore, 0));
  ReleaseDC(nullptr, screen);
}
BENCHMARK(BM_BareEnumeration);

void BM_FontNameList(benchmark::State& state) {
  HDC screen = GetDC(nullptr);
  FontNameList list;
  for (auto _ : state) {
    FillFontNameList(&list, screen);
    benchmark::DoNotOptimize(list.nodes.data());
    ClearFontNameList(&list);
  }
  ReleaseDC(nullptr, screen);
}
BENCHMARK(BM_FontNameList);

}  // namespace
