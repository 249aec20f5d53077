// The form-create filter on the one-page fixture job with its font, image and
// remote dictionary (tests/fixtures: good/form.xps), run through the driver's
// pipeline configuration: capturing the page as a form file, as the user who
// submitted it, against the same job passed through because its ticket asks
// for no form. The capture should stay within five times the pass-through.
#include <platform/files.h>
#include <platform/pipeline.h>
#include <platform/root.h>
#include <platform/security.h>

#include <benchmark/benchmark.h>

#include "form_bench_support.h"

#include <filesystem>
#include <string>
#include <vector>

namespace xps = platform::xps;

namespace {

using form_bench::ticket;
using form_bench::work_dir;

void run(benchmark::State& state, bool capture) {
  const auto dir = work_dir();
  auto profile = platform::user_profile_dir(platform::current_user_name());
  if (!profile) return state.SkipWithError(profile.error().message.c_str());
  const auto form = *profile / "bench.vfo";
  const auto job_ticket =
      ticket({std::string("JobZQdmOverlayCreate=") + (capture ? "ON" : "OFF"),
              "JobZQdmOverlayFileName.Ref=" + form.string(), "JobZQdmOverlayOverlayName.Ref=Bench"});
  auto filters = xps::read_pipeline_config(std::filesystem::path(PRINTHOST_BUILD_DRIVER_DIR) / "pipelineconfig.xml");
  if (!filters) return state.SkipWithError(filters.error().message.c_str());
  filters->resize(1);  // the form creator alone
  auto token = platform::open_user_token(platform::current_user_name());
  if (!token) return state.SkipWithError(token.error().message.c_str());
  const auto output = dir / "out.xps";
  for (auto _ : state) {
    xps::JobContext job;
    job.printer_name = u"tarvin 6275";
    job.user_token = *token;
    job.user_ticket = job_ticket;
    xps::PipelineOptions options;
    options.library_dir = PRINTHOST_BUILD_DRIVER_DIR;
    xps::Pipeline p(*filters, std::move(job), options);
    const Status s = p.run(form_bench::fixtures() / "good" / "form.xps", output);
    // A create job ends without output: the form file is its result.
    if (capture ? !std::filesystem::exists(form) : !s) {
      state.SkipWithError(capture ? "no form file" : s.error().message.c_str());
      break;
    }
    std::filesystem::remove(form);
    std::filesystem::remove(output);
  }
  CloseHandle(*token);
}

void BM_FormCapture(benchmark::State& state) { run(state, true); }
void BM_FormPassThrough(benchmark::State& state) { run(state, false); }

}  // namespace

BENCHMARK(BM_FormCapture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FormPassThrough)->Unit(benchmark::kMillisecond)->UseRealTime();
