// The form-print filter on the eight-page fixture job (tests/fixtures:
// good/eight.xps), run through the driver's pipeline configuration: the form
// captured from the fixture page with its font, image and remote dictionary
// (good/form.xps) laid behind every page, as the user who submitted the job,
// against the same job passed through because its ticket asks for no form.
// Every page is selected, so the figures are per selected page; the merge
// should stay within five times the pass-through.
#include <platform/files.h>
#include <platform/pipeline.h>
#include <platform/root.h>
#include <platform/security.h>
#include <platform/text.h>

#include <benchmark/benchmark.h>

#include "form_bench_support.h"

#include <algorithm>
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

void run(benchmark::State& state, bool overlay) {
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
                   dir / "fx" / "good" / "form.xps", dir / "created.xps");
    if (!std::filesystem::exists(form))
      return state.SkipWithError(created ? "no form file" : created.error().message.c_str());
  }
  const auto job_ticket = ticket({std::string("JobZQdmOverlayPrint=") + (overlay ? "ON" : "OFF"),
                                  "JobZQdmOverlayFileName.Ref=" + form.string(), "JobZQdmOverlayPrintPages=AllPage",
                                  "JobZQdmOverlayPrintPlacement=Back"});
  const auto output = dir / "out.xps";
  for (auto _ : state) {
    const Status s = run_filter("formprintfilter.so", job_ticket, *token, dir / "fx" / "good" / "eight.xps", output);
    if (!s) {
      state.SkipWithError(s.error().message.c_str());
      break;
    }
    std::filesystem::remove(output);
  }
  state.SetItemsProcessed(state.iterations() * 8);  // pages, every one selected
  CloseHandle(*token);
}

void BM_FormPrintEveryPage(benchmark::State& state) { run(state, true); }
void BM_FormPrintPassThrough(benchmark::State& state) { run(state, false); }

}  // namespace

BENCHMARK(BM_FormPrintEveryPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FormPrintPassThrough)->Unit(benchmark::kMillisecond)->UseRealTime();
