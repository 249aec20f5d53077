// What the form benchmarks share: a platform root of their own, the test
// fixtures the build made, job tickets written by the tests' ticket writer,
// and one filter of the driver's pipeline run and timed.
#pragma once

#include "support/ticket_writer.h"

#include <platform/pipeline.h>
#include <platform/root.h>
#include <platform/text.h>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace form_bench {

// A root in the temporary folder, made once per process.
inline std::filesystem::path work_dir() {
  static const auto dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("form_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    if (!platform::set_root(d)) std::abort();
    return d;
  }();
  return dir;
}

// The XPS fixture jobs (good/ and bad/).
inline std::filesystem::path fixtures() { return PRINTHOST_XPS_FIXTURES_DIR; }

inline std::vector<std::byte> ticket(const std::vector<std::string>& settings) {
  const auto text = testing_support::write_ticket(settings);
  if (!text) std::abort();
  const auto* p = reinterpret_cast<const std::byte*>(text->data());
  return {p, p + text->size()};
}

// The overlay-print ticket for form, with the overlay on or off.
inline std::vector<std::byte> overlay_ticket(const std::filesystem::path& form, bool on) {
  return ticket({std::string("JobZQdmOverlayPrint=") + (on ? "ON" : "OFF"), "JobZQdmOverlayFileName.Ref=" + form.string(),
                 "JobZQdmOverlayPrintPages=AllPage", "JobZQdmOverlayPrintPlacement=Back"});
}

// One filter of the driver's pipeline, by library name.
inline Status run_filter(const char* library, std::vector<std::byte> job_ticket, HANDLE token,
                         const std::filesystem::path& input, const std::filesystem::path& output) {
  namespace xps = platform::xps;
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
inline double time_form_print(const std::vector<std::byte>& job_ticket, HANDLE token, const std::filesystem::path& job,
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

// Every iteration prints job without the form, then with it; the run with
// the form is the iteration's time, and add(without_ms, with_ms) sees each
// pair. Returns the pairs timed.
template <class Add>
int64_t time_form_pairs(benchmark::State& state, const std::filesystem::path& form, HANDLE token,
                        const std::filesystem::path& job, Add add) {
  const auto with_form = overlay_ticket(form, true), without_form = overlay_ticket(form, false);
  int64_t runs = 0;
  for (auto _ : state) {
    std::string error;
    const double base = time_form_print(without_form, token, job, &error);
    const double ms = base < 0 ? base : time_form_print(with_form, token, job, &error);
    if (ms < 0) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.SetIterationTime(ms / 1000);
    add(base, ms);
    ++runs;
  }
  return runs;
}

}  // namespace form_bench
