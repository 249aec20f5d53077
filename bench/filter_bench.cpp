// The cost per page of each driver filter: a 200-page job (the eight-page
// fixture's pages over and over) with a PrintTicket that turns the filter's
// feature on, through a pipeline of that filter alone, against the
// pass-through test filter (the framework's part pump and nothing else) on
// the same job and ticket.
//
// A filter adds a case with one line at the end of this file:
//
//   BENCHMARK_CAPTURE(BM_Filter, name, FilterCase{"library.so", {"setting", ...}})
//
// The job's parts carry no PrintTickets unless the case asks for the ticket
// on the sequence (JobTickets::kSequence) or on the sequence and every page
// (JobTickets::kEvery) as a third member. A fourth member makes the job
// shorter than 200 pages (one page: what a filter does once per job).
//
// The library is found in the driver folder and its class id in the
// driver's pipeline configuration; the settings are ticket_writer.h's. Each
// case reports the filter's microseconds per page (us_per_page) and how many
// times the pass-through's time per page that is (x_passthrough).
#include <platform/bstr.h>
#include <platform/pipeline.h>
#include <platform/text.h>
#include <platform/xps_package.h>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "repeated_job.h"
#include "support/ticket_writer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace xps = platform::xps;
namespace fs = std::filesystem;

namespace {

constexpr int kPages = 200;

using bench_jobs::JobTickets;

struct FilterCase {
  const char* library;
  std::vector<std::string> ticket;
  JobTickets tickets = JobTickets::kNone;
  int pages = kPages;
};

const fs::path& work_dir() {
  static const fs::path dir = [] {
    auto d = fs::temp_directory_path() / ("filter_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(fs::temp_directory_path() / ("filter_bench_" + std::to_string(::getpid())), ec);
    });
    return d;
  }();
  return dir;
}

// The job: the fixture's eight pages repeated up to pages, each page with
// the fixture's font, in one document; tickets (the job's own) where asked.
fs::path make_job(JobTickets tickets, const std::vector<std::byte>& ticket, int page_count) {
  const fs::path fixtures = PRINTHOST_XPS_FIXTURES_DIR;
  const fs::path out =
      work_dir() / ("job" + std::to_string(static_cast<int>(tickets)) + "_" + std::to_string(page_count) + ".xps");
  bench_jobs::make_repeated_job(fixtures / "good" / "eight.xps", out, tickets, ticket, page_count);
  return out;
}

// The user's ticket of the job, written by the tests' ticket writer.
std::vector<std::byte> ticket(const std::vector<std::string>& settings) {
  const auto text = testing_support::write_ticket(settings);
  if (!text) std::abort();
  const auto* p = reinterpret_cast<const std::byte*>(text->data());
  return {p, p + text->size()};
}

xps::FilterEntry configured(const std::u16string& library) {
  auto filters = xps::read_pipeline_config(fs::path(BENCH_DRIVER_DIR) / "pipelineconfig.xml");
  if (filters) {
    for (const auto& f : *filters)
      if (f.library == library) return f;
  }
  std::fprintf(stderr, "filter_bench: the driver's pipeline names no %s\n", platform::to_utf8(library).c_str());
  std::abort();
}

// Milliseconds of one run of the job through filter, or a negative number
// with the error in *error.
double time_run(const xps::FilterEntry& filter, const fs::path& library_dir, const fs::path& job,
                const std::vector<std::byte>& user_ticket, std::string* error) {
  xps::JobContext context;
  context.printer_name = u"filter bench";
  context.user_ticket = user_ticket;
  xps::PipelineOptions options;
  options.library_dir = library_dir;
  xps::Pipeline pipeline({filter}, std::move(context), options);
  const fs::path output = work_dir() / "out.xps";
  const auto start = std::chrono::steady_clock::now();
  const Status s = pipeline.run(job, output);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::error_code ec;
  fs::remove(output, ec);
  if (!s) {
    *error = s.error().message;
    return -1;
  }
  return ms;
}

void BM_Filter(benchmark::State& state, FilterCase c) {
  const fs::path passthrough_library(BENCH_PASSTHROUGH_LIBRARY);
  // {7C1F4E2A-93B5-4D60-8E1B-5A2C9D3F0B11}: the pass-through test filter.
  const xps::FilterEntry passthrough{u"pass-through", passthrough_library.filename().u16string(),
                                     {0x7C1F4E2A, 0x93B5, 0x4D60, {0x8E, 0x1B, 0x5A, 0x2C, 0x9D, 0x3F, 0x0B, 0x11}}};
  const xps::FilterEntry filter = configured(platform::to_utf16(c.library));
  const std::vector<std::byte> user_ticket = ticket(c.ticket);
  const fs::path job = make_job(c.tickets, user_ticket, c.pages);
  double filter_ms = 0, passthrough_ms = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    std::string error;
    const double base = time_run(passthrough, passthrough_library.parent_path(), job, user_ticket, &error);
    const double ms = base < 0 ? base : time_run(filter, BENCH_DRIVER_DIR, job, user_ticket, &error);
    if (ms < 0) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.SetIterationTime(ms / 1000);
    filter_ms += ms;
    passthrough_ms += base;
    ++runs;
  }
  if (runs == 0) return;
  state.counters["us_per_page"] = filter_ms * 1000 / (double(runs) * c.pages);
  state.counters["passthrough_us_per_page"] = passthrough_ms * 1000 / (double(runs) * c.pages);
  state.counters["x_passthrough"] = filter_ms / passthrough_ms;
}

}  // namespace

// One line per filter feature.
BENCHMARK_CAPTURE(BM_Filter, layout_4up, FilterCase{"layoutfilter.so", {"nup=4in1"}})
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, layout_scaling, FilterCase{"layoutfilter.so", {"scaling=50"}})
    ->UseManualTime()->Unit(benchmark::kMillisecond);
// Pages without tickets of their own take the sequence's ticket part.
BENCHMARK_CAPTURE(BM_Filter, addpt_inherit, FilterCase{"addptfilter.so", {}, JobTickets::kSequence})
    ->UseManualTime()->Unit(benchmark::kMillisecond);
// Every page is read to its end and kept (each has marks).
BENCHMARK_CAPTURE(BM_Filter, blank_remove, FilterCase{"blankfilter.so", {"JobZQdmDeleteBlankPaper=ON"}})
    ->UseManualTime()->Unit(benchmark::kMillisecond);
// Every page's ticket is cleaned and written as a new part.
BENCHMARK_CAPTURE(BM_Filter, cleanup_every_ticket, FilterCase{"cleanupfilter.so", {}, JobTickets::kEvery})
    ->UseManualTime()->Unit(benchmark::kMillisecond);
// The same watermark on every page: after the first page the font subset
// and the dictionary exist and each page only refers to them. The one-page
// job shows what the first page costs (subset and dictionary written).
BENCHMARK_CAPTURE(BM_Filter, watermark_every_page,
                  FilterCase{"watermarkfilter.so", {"watermark=CONFIDENTIAL,angle=45,frame=Square"}})
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, watermark_first_page,
                  FilterCase{"watermarkfilter.so", {"watermark=CONFIDENTIAL,angle=45,frame=Square"},
                             JobTickets::kNone, 1})
    ->UseManualTime()->Unit(benchmark::kMillisecond);
