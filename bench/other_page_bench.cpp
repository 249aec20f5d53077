// The Other page's activation (PSN_SETACTIVE: the tab focus, a whole-page
// constraint pass, the hints, the resets, the check boxes, the address and
// the enable pass) against one whole-page DoConstraints on the same page, in
// the real document sheet of a root that printhost makes. The counter
// "per_pass" gives an activation's time in passes (the goal: at most 2); the
// repaints that follow either are not counted.
#include "document_page_bench.h"

#include <benchmark/benchmark.h>

namespace {

void BM_OtherPageActivation(benchmark::State& state) {
  page_bench::activation_in_passes(state, 6, "the Other page did not open");
}
BENCHMARK(BM_OtherPageActivation)->Unit(benchmark::kMillisecond);

}  // namespace
