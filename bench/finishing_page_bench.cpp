// The Finishing page's activation (PSN_SETACTIVE: the tab focus, the row
// marks cleared, two whole-page constraint passes with the resets and the
// position normalisers between them, the binding marks, the hints, the
// lists filled and shown, the enable pass) against one whole-page
// DoConstraints on the same page, in the real document sheet of a root that
// printhost makes. The counter "per_pass" gives an activation's time in
// passes (the goal: at most 3); the repaints that follow either are not
// counted.
#include "document_page_bench.h"

#include <benchmark/benchmark.h>

namespace {

void BM_FinishingPageActivation(benchmark::State& state) {
  page_bench::activation_in_passes(state, 2, "the Finishing page did not open");
}
BENCHMARK(BM_FinishingPageActivation)->Unit(benchmark::kMillisecond);

}  // namespace
