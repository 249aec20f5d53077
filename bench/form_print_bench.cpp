// The form-print filter through the driver's pipeline configuration, as the
// user who submitted the job: the form captured from the fixture page with
// its font, image and remote dictionary (tests/fixtures: good/form.xps) laid
// behind every page of a 200-page job (the eight-page fixture's pages over
// and over), against the same job passed through the filter because its
// ticket asks for no form. Every page is selected, so the figures are per
// selected page; the merge should stay within five times the pass-through.
// The one-page job shows what the first page costs: the form's parts (its
// font most of all) are written once per job, the later pages only refer to
// them.
#include <platform/files.h>
#include <platform/pipeline.h>
#include <platform/root.h>
#include <platform/security.h>
#include <platform/text.h>

#include <benchmark/benchmark.h>

#include "form_bench_support.h"
#include "repeated_job.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace xps = platform::xps;

namespace {

using form_bench::run_filter;
using form_bench::ticket;
using form_bench::work_dir;

void BM_FormPrint(benchmark::State& state, int pages) {
  const auto dir = work_dir();
  auto profile = platform::user_profile_dir(platform::current_user_name());
  if (!profile) return state.SkipWithError(profile.error().message.c_str());
  auto token = platform::open_user_token(platform::current_user_name());
  if (!token) return state.SkipWithError(token.error().message.c_str());
  const auto form = *profile / "bench.vfo";
  if (!std::filesystem::exists(form)) {
    // A create job ends as deleted: its result is the form file, not a status.
    const Status created =
        run_filter("formcreatefilter.so",
                   ticket({"JobZQdmOverlayCreate=ON", "JobZQdmOverlayFileName.Ref=" + form.string()}), *token,
                   form_bench::fixtures() / "good" / "form.xps", dir / "created.xps");
    if (!std::filesystem::exists(form))
      return state.SkipWithError(created ? "no form file" : created.error().message.c_str());
  }
  const auto job = dir / ("job_" + std::to_string(pages) + ".xps");
  if (!std::filesystem::exists(job))
    bench_jobs::make_repeated_job(form_bench::fixtures() / "good" / "eight.xps", job, bench_jobs::JobTickets::kNone, {}, pages);
  double form_ms = 0, passthrough_ms = 0;
  const int64_t runs = form_bench::time_form_pairs(state, form, *token, job, [&](double base, double ms) {
    form_ms += ms;
    passthrough_ms += base;
  });
  CloseHandle(*token);
  if (runs == 0) return;
  state.counters["us_per_page"] = form_ms * 1000 / (double(runs) * pages);
  state.counters["passthrough_us_per_page"] = passthrough_ms * 1000 / (double(runs) * pages);
  state.counters["x_passthrough"] = form_ms / passthrough_ms;
}

}  // namespace

BENCHMARK_CAPTURE(BM_FormPrint, every_page, 200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FormPrint, first_page, 1)->UseManualTime()->Unit(benchmark::kMillisecond);
