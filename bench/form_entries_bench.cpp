// The form-print filter on forms of many parts, through the driver's
// pipeline as the submitting user: a one-page job printed with a form whose
// "parts.txt" lists 200 or 2,000 small images, against the same job with the
// form switched off. The cost the form adds per part should stay flat as the
// form grows: 2,000 parts within three times what 200 cost a part (a part
// looked up by a walk of the archive's directory made it quadratic).
#include <common/records/form_file_header.h>

#include <platform/files.h>
#include <platform/pipeline.h>
#include <platform/root.h>
#include <platform/security.h>
#include <platform/text.h>
#include <platform/zip_archive.h>

#include <benchmark/benchmark.h>

#include "form_bench_support.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>


namespace {

using form_bench::work_dir;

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

void BM_FormOfManyParts(benchmark::State& state) {
  const int parts = static_cast<int>(state.range(0));
  work_dir();  // the platform root, before any user call
  auto profile = platform::user_profile_dir(platform::current_user_name());
  if (!profile) return state.SkipWithError(profile.error().message.c_str());
  auto token = platform::open_user_token(platform::current_user_name());
  if (!token) return state.SkipWithError(token.error().message.c_str());
  const auto form = *profile / ("parts_" + std::to_string(parts) + ".vfo");
  if (auto s = write_form(form, parts); !s) return state.SkipWithError(s.error().message.c_str());
  const auto job = form_bench::fixtures() / "good" / "form.xps";
  double added_ms = 0;
  const int64_t runs =
      form_bench::time_form_pairs(state, form, *token, job, [&](double base, double ms) { added_ms += ms - base; });
  CloseHandle(*token);
  if (runs) state.counters["us_per_part"] = added_ms * 1000 / (double(runs) * parts);
}
BENCHMARK(BM_FormOfManyParts)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
