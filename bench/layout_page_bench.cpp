// The Layout page's activation (PSN_SETACTIVE: the tab focus, the
// normalisers, two whole-page constraint passes, the hints, the four combo
// fills and selections and the enable pass) against one whole-page
// DoConstraints on the same page, in the real document sheet of a root that
// printhost makes. The counter "per_pass" gives an activation's time in
// passes (the goal: at most 3); the repaints that follow are not counted.
#include "document_page_bench.h"

#include <benchmark/benchmark.h>

namespace {

void BM_LayoutPageActivation(benchmark::State& state) {
  page_bench::activation_in_passes(state, 1, "the Layout page did not open");
}
BENCHMARK(BM_LayoutPageActivation)->Unit(benchmark::kMillisecond);

}  // namespace
