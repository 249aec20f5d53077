// The form-print filter on forms of many parts, through the driver's
// pipeline as the submitting user: a one-page job printed with a form whose
// "parts.txt" lists 200 or 2,000 small images, against the same job with the
// form switched off. The cost the form adds per part should stay flat as the
// form grows: 2,000 parts within three times what 200 cost a part (a part
// looked up by a walk of the archive's directory made it quadratic).
#include <common/form_file_header.h>

#include <platform/files.h>
#include <platform/pipeline.h>
#include <platform/root.h>
#include <platform/security.h>
#include <platform/text.h>
#include <platform/zip_archive.h>

#include <benchmark/benchmark.h>

#include "form_bench_support.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace xps = platform::xps;

namespace {

using form_bench::ticket;
using form_bench::work_dir;

Status run_form_print(std::vector<std::byte> job_ticket, HANDLE token, const std::filesystem::path& input,
                      const std::filesystem::path& output) {
  auto filters = xps::read_pipeline_config(std::filesystem::path(PRINTHOST_BUILD_DRIVER_DIR) / "pipelineconfig.xml");
  if (!filters) return filters.error();
  std::erase_if(*filters, [](const auto& f) { return f.library != u"formprintfilter.so"; });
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

// A form of parts small images and its form.xml, as the form writer lays one
// out: the header, then the archive.
Status write_form(const std::filesystem::path& form, int parts) {
  const auto archive = form.string() + ".zip";
  {
    auto zip = platform::zip::ArchiveWriter::open(platform::to_utf16(archive), platform::zip::ArchiveWriter::Mode::Create);
    if (!zip) return zip.error();
    auto add = [&](const std::string& name, const std::string& bytes) -> Status {
      if (auto s = (*zip)->begin(name); !s) return s;
      if (auto s = (*zip)->write(std::as_bytes(std::span(bytes.data(), bytes.size()))); !s) return s;
      return (*zip)->end();
    };
    const std::string image(64, '\x5A');
    std::string list = "COUNT=" + std::to_string(parts) + "\r\n";
    for (int i = 0; i < parts; ++i) {
      const std::string name = "img/i" + std::to_string(i) + ".png";
      if (auto s = add(name, image); !s) return s;
      list += std::to_string(i + 1) + "=" + name + ",0,image/png\r\n";
    }
    const std::string form_xml =
        "<ResourceDictionary xmlns=\"http://schemas.microsoft.com/xps/2005/06\" "
        "xmlns:x=\"http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key\">"
        "<VisualBrush x:Key=\"ZQFormKey\" Viewbox=\"0,0,816,1056\" Viewport=\"0,0,816,1056\" "
        "ViewportUnits=\"Absolute\" ViewboxUnits=\"Absolute\"><VisualBrush.Visual><Canvas>"
        "<Path Data=\"M 48,48 L 768,48 768,600 48,600 Z\" Fill=\"#FF2060C0\"/>"
        "</Canvas></VisualBrush.Visual></VisualBrush></ResourceDictionary>";
    if (auto s = add("form.xml", form_xml); !s) return s;
    if (auto s = add("parts.txt", list); !s) return s;
    if (auto s = (*zip)->close(); !s) return s;
  }
  FormFileHeader header{};
  std::memcpy(header.dwMagic, kFormMagic, sizeof header.dwMagic);
  header.wVersion.set(2);
  header.wHeaderSize.set(sizeof header);
  header.nPaperWidth.set(2100);
  header.nPaperHeight.set(2970);
  header.wKind.set(2);
  header.wOrientation.set(1);
  std::ifstream in(archive, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::ofstream out(form, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out << bytes;
  std::filesystem::remove(archive);
  return {};
}

double time_run(const std::vector<std::byte>& job_ticket, HANDLE token, const std::filesystem::path& job,
                std::string* error) {
  const auto output = work_dir() / "out.xps";
  const auto start = std::chrono::steady_clock::now();
  const Status s = run_form_print(job_ticket, token, job, output);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::filesystem::remove(output);
  if (!s) {
    *error = s.error().message;
    return -1;
  }
  return ms;
}

void BM_FormOfManyParts(benchmark::State& state) {
  const int parts = static_cast<int>(state.range(0));
  const auto dir = work_dir();
  auto profile = platform::user_profile_dir(platform::current_user_name());
  if (!profile) return state.SkipWithError(profile.error().message.c_str());
  auto token = platform::open_user_token(platform::current_user_name());
  if (!token) return state.SkipWithError(token.error().message.c_str());
  const auto form = *profile / ("parts_" + std::to_string(parts) + ".vfo");
  if (auto s = write_form(form, parts); !s) return state.SkipWithError(s.error().message.c_str());
  auto job_ticket = [&](bool overlay) {
    return ticket({std::string("JobZQdmOverlayPrint=") + (overlay ? "ON" : "OFF"),
                   "JobZQdmOverlayFileName.Ref=" + form.string(), "JobZQdmOverlayPrintPages=AllPage",
                   "JobZQdmOverlayPrintPlacement=Back"});
  };
  const auto with_form = job_ticket(true), without_form = job_ticket(false);
  const auto job = dir / "fx" / "good" / "form.xps";
  double added_ms = 0;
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
    added_ms += ms - base;
    ++runs;
  }
  CloseHandle(*token);
  if (runs) state.counters["us_per_part"] = added_ms * 1000 / (double(runs) * parts);
}
BENCHMARK(BM_FormOfManyParts)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
