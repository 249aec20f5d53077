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
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace xps = platform::xps;

namespace {

using form_bench::ticket;
using form_bench::work_dir;

// One filter of the driver's pipeline, by library name.
Status run_filter(const char* library, std::vector<std::byte> job_ticket, HANDLE token,
                  const std::filesystem::path& input, const std::filesystem::path& output) {
  auto filters = xps::read_pipeline_config(std::filesystem::path(PRINTHOST_BUILD_DRIVER_DIR) / "pipelineconfig.xml");
  if (!filters) return filters.error();
  const std::u16string wanted = platform::to_utf16(library);
  std::erase_if(*filters, [&](const auto& f) { return f.library != wanted; });
  if (filters->size() != 1) return Error{E_FAIL, "the filter is not in the pipeline configuration"};
  xps::JobContext job;
  job.printer_name = u"tarvin 6275";
  job.user_token = token;
  job.user_ticket = std::move(job_ticket);
  xps::PipelineOptions options;
  options.library_dir = PRINTHOST_BUILD_DRIVER_DIR;
  xps::Pipeline p(*filters, std::move(job), options);
  return p.run(input, output);
}

// Milliseconds of one form-print run, or a negative number with the error
// in *error.
double time_run(const std::vector<std::byte>& job_ticket, HANDLE token, const std::filesystem::path& job,
                std::string* error) {
  const auto output = work_dir() / "out.xps";
  const auto start = std::chrono::steady_clock::now();
  const Status s = run_filter("formprintfilter.so", job_ticket, token, job, output);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::filesystem::remove(output);
  if (!s) {
    *error = s.error().message;
    return -1;
  }
  return ms;
}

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
  auto job_ticket = [&](bool overlay) {
    return ticket({std::string("JobZQdmOverlayPrint=") + (overlay ? "ON" : "OFF"),
                   "JobZQdmOverlayFileName.Ref=" + form.string(), "JobZQdmOverlayPrintPages=AllPage",
                   "JobZQdmOverlayPrintPlacement=Back"});
  };
  const auto with_form = job_ticket(true), without_form = job_ticket(false);
  const auto job = dir / ("job_" + std::to_string(pages) + ".xps");
  if (!std::filesystem::exists(job))
    bench_jobs::make_repeated_job(form_bench::fixtures() / "good" / "eight.xps", job, bench_jobs::JobTickets::kNone, {}, pages);
  double form_ms = 0, passthrough_ms = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    std::string error;
    const double base = time_run(without_form, *token, job, &error);
    const double ms = base < 0 ? base : time_run(with_form, *token, job, &error);
    if (ms < 0) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.SetIterationTime(ms / 1000);
    form_ms += ms;
    passthrough_ms += base;
    ++runs;
  }
  CloseHandle(*token);
  if (runs == 0) return;
  state.counters["us_per_page"] = form_ms * 1000 / (double(runs) * pages);
  state.counters["passthrough_us_per_page"] = passthrough_ms * 1000 / (double(runs) * pages);
  state.counters["x_passthrough"] = form_ms / passthrough_ms;
}

}  // namespace

BENCHMARK_CAPTURE(BM_FormPrint, every_page, 200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FormPrint, first_page, 1)->UseManualTime()->Unit(benchmark::kMillisecond);
