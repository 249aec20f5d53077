// A large job through the identity pipeline (reader, one pass-through filter
// on its own thread, writer), against minizip rewriting the same package in
// this process: once inflating and deflating every item, once copying every
// item's compressed bytes as they are. Two jobs: text pages sharing one
// obfuscated font ("text"), and pages that also share two images ("shared").
// The text job comes once more with its pages in UTF-16 ("text_utf16"), as
// many other programs store them: the reader decodes what it checks, so the
// row shows what that costs against "text".
//
// The CPU column counts every thread of the process. peak_MiB is the
// process's highest resident size during a run (what printing the job takes,
// the program and its libraries included), growth_MiB how far that lies above
// the size before the run. Pages are streamed: both should stay nearly flat
// as the job grows from 200 to 20,000 pages, growing only by what must be
// remembered per part (its name and where it lies).
#include <platform/bstr.h>
#include <platform/utf8.h>
#include <platform/pipeline.h>
#include <platform/xps_package.h>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace xps = platform::xps;

namespace {

// The benchmark's own folder, removed when the program ends.
class WorkDir {
 public:
  WorkDir() : path_(std::filesystem::temp_directory_path() / ("xps_bench_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~WorkDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const std::filesystem::path& work_dir() {
  static const WorkDir dir;
  return dir.path();
}

long status_kib(const char* field) {
  long value = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, field, n) == 0) value = std::atol(line + n);
    std::fclose(f);
  }
  return value;
}

// The peak resident size of a run. The kernel keeps the peak; writing 5 to
// clear_refs starts it again from the present size.
class PeakMemory {
 public:
  PeakMemory() {
    malloc_trim(0);  // what earlier runs left goes back first, so that the base is low
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", f);
      std::fclose(f);
    }
    base_ = status_kib("VmRSS:");
  }
  struct Figures {
    double peak = 0, growth = 0;
  };
  Figures mib() const {
    const long peak = status_kib("VmHWM:");
    return {static_cast<double>(peak) / 1024.0, static_cast<double>(peak - base_) / 1024.0};
  }

 private:
  long base_ = 0;
};

void write_bytes(IPrintWriteStream* s, const std::string& bytes) {
  ULONG put = 0;
  s->WriteBytes(bytes.data(), static_cast<ULONG>(bytes.size()), &put);
  s->Close();
}

// A PNG of noise: its data does not shrink, as with a photograph.
std::string noise_png(int side, unsigned seed) {
  std::mt19937 random(seed);
  std::string rows;
  for (int y = 0; y < side; ++y) {
    rows += '\0';
    for (int x = 0; x < side * 3; ++x) rows += static_cast<char>(random() & 0xFF);
  }
  uLongf size = compressBound(rows.size());
  std::string idat(size, '\0');
  compress(reinterpret_cast<Bytef*>(idat.data()), &size, reinterpret_cast<const Bytef*>(rows.data()), rows.size());
  idat.resize(size);
  auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  auto chunk = [&](const std::string& tag, const std::string& data) {
    const std::string body = tag + data;
    return be32(static_cast<uint32_t>(data.size())) + body +
           be32(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
  };
  const std::string header = be32(side) + be32(side) + std::string{8, 2, 0, 0, 0};
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", idat) + chunk("IEND", "");
}

enum class Job { Text, Shared };
const char* job_name(Job job) { return job == Job::Text ? "text" : "shared"; }
enum class Markup { Utf8, Utf16 };

// UTF-16LE with its byte-order mark and a declaration naming it.
std::string utf16_markup(const std::string& utf8) {
  const std::u16string text = u"<?xml version=\"1.0\" encoding=\"utf-16\"?>" + platform::to_utf16(utf8);
  std::string out = "\xFF\xFE";
  out.reserve(2 + 2 * text.size());
  for (char16_t u : text) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

// A job of n pages of about 6 KB of markup each (in UTF-8 or UTF-16), all
// using one obfuscated font; in the shared job every page also shows two
// images.
std::filesystem::path make_job(Job job, int pages, Markup form = Markup::Utf8) {
  const auto path = work_dir() / (std::string(job_name(job)) + (form == Markup::Utf16 ? "_utf16_" : "") +
                                  std::to_string(pages) + ".xps");
  if (std::filesystem::exists(path)) return path;
  auto writer = xps::PackageWriter::create(path, xps::Flavour::Xps2005);
  if (!writer) std::abort();
  IXpsDocumentConsumer* out = (*writer)->consumer();
  ComPtr<IFixedDocumentSequence> seq;
  out->GetNewEmptyPart(u"/FixedDocumentSequence.fdseq", IID_IFixedDocumentSequence, seq.put_void(), nullptr);
  out->SendFixedDocumentSequence(seq.get());
  ComPtr<IFixedDocument> doc;
  out->GetNewEmptyPart(u"/Documents/1/FixedDocument.fdoc", IID_IFixedDocument, doc.put_void(), nullptr);
  out->SendFixedDocument(doc.get());
  ComPtr<IPartFont> font;
  ComPtr<IPrintWriteStream> fs;
  out->GetNewEmptyPart(u"/Resources/0B6D2E54-1C4A-4F0B-9E3A-5D7C8B9A1F20.odttf", IID_IPartFont, font.put_void(), fs.put());
  std::ifstream ttf("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  write_bytes(fs.get(), std::string((std::istreambuf_iterator<char>(ttf)), {}));
  font->SetFontOptions(FONT_OPTION_OBFUSCATED);
  std::vector<ComPtr<IPartImage>> images;
  if (job == Job::Shared) {
    for (unsigned i = 0; i < 2; ++i) {
      ComPtr<IPartImage> image;
      ComPtr<IPrintWriteStream> is;
      const std::u16string name = i == 0 ? u"/Resources/photo1.png" : u"/Resources/photo2.png";
      out->GetNewEmptyPart(name.c_str(), IID_IPartImage, image.put_void(), is.put());
      write_bytes(is.get(), noise_png(300 + 100 * static_cast<int>(i), i + 1));
      images.push_back(image);
    }
  }
  for (int i = 1; i <= pages; ++i) {
    std::string markup =
        "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"816\" Height=\"1056\" xml:lang=\"en\">";
    for (size_t k = 0; k < images.size(); ++k)
      markup += "<Path Data=\"M 96,700 L 352,700 352,956 96,956 Z\"><Path.Fill><ImageBrush ImageSource=\"/Resources/photo" +
                std::to_string(k + 1) + ".png\" Viewbox=\"0,0,300,300\" ViewboxUnits=\"Absolute\" "
                "Viewport=\"96,700,256,256\" ViewportUnits=\"Absolute\"/></Path.Fill></Path>";
    for (int line = 0; line < 40; ++line)
      markup += "<Glyphs FontUri=\"/Resources/0B6D2E54-1C4A-4F0B-9E3A-5D7C8B9A1F20.odttf\" FontRenderingEmSize=\"12\" "
                "OriginX=\"96\" OriginY=\"" + std::to_string(96 + line * 20) + "\" UnicodeString=\"Page " +
                std::to_string(i) + " line " + std::to_string(line) + " of the benchmark job\" Fill=\"#FF000000\"/>";
    markup += "</FixedPage>";
    ComPtr<IFixedPage> page;
    ComPtr<IPrintWriteStream> ps;
    const std::string number = std::to_string(i);
    const std::u16string name = u"/Documents/1/Pages/" + std::u16string(number.begin(), number.end()) + u".fpage";
    out->GetNewEmptyPart(name.c_str(), IID_IFixedPage, page.put_void(), ps.put());
    write_bytes(ps.get(), form == Markup::Utf16 ? utf16_markup(markup) : markup);
    page->SetPagePart(font.get());
    for (auto& image : images) page->SetPagePart(image.get());
    out->SendFixedPage(page.get());
  }
  out->CloseSender();
  if (!(*writer)->commit()) std::abort();
  return path;
}

void report(benchmark::State& state, int pages, PeakMemory::Figures memory) {
  state.counters["pages_per_s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MiB"] = memory.peak;
  state.counters["growth_MiB"] = memory.growth;
}

void keep_highest(PeakMemory::Figures& kept, PeakMemory::Figures run) {
  kept.peak = std::max(kept.peak, run.peak);
  kept.growth = std::max(kept.growth, run.growth);
}

void BM_IdentityPipeline(benchmark::State& state, Job job, Markup form = Markup::Utf8) {
  const int pages = static_cast<int>(state.range(0));
  const auto input = make_job(job, pages, form);
  const auto output = work_dir() / "pipeline_out.xps";
  PeakMemory::Figures memory;
  for (auto _ : state) {
    xps::PipelineOptions options;
    options.library_dir = std::filesystem::path(BENCH_FILTER_LIBRARY).parent_path();
    xps::Pipeline p({{u"identity", std::filesystem::path(BENCH_FILTER_LIBRARY).filename().u16string(),
                      {0x5E2D6C1A, 0x0B7F, 0x4C1E, {0x9A, 0x3D, 0x7F, 0x60, 0xC2, 0xB8, 0x10, 0x01}}}},
                    {}, options);
    PeakMemory peak;
    const Status s = p.run(input, output);
    keep_highest(memory, peak.mib());
    if (!s) state.SkipWithError(s.error().message.c_str());
    std::filesystem::remove(output);
  }
  report(state, pages, memory);
}

// Every item of input into output with minizip: inflated and deflated again,
// or (raw) its compressed bytes copied.
void minizip_rewrite(const std::filesystem::path& input, const std::filesystem::path& output, bool raw) {
  unzFile in = unzOpen64(input.c_str());
  zipFile out = zipOpen64(output.c_str(), APPEND_STATUS_CREATE);
  std::vector<char> buffer(64 * 1024);
  for (int rc = unzGoToFirstFile(in); rc == UNZ_OK; rc = unzGoToNextFile(in)) {
    char name[1024];
    unz_file_info64 info{};
    unzGetCurrentFileInfo64(in, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    int method = 0, level = 0;
    unzOpenCurrentFile2(in, &method, &level, raw ? 1 : 0);
    zip_fileinfo zi{};
    zipOpenNewFileInZip2_64(out, name, &zi, nullptr, 0, nullptr, 0, nullptr, raw ? method : Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION, raw ? 1 : 0, 0);
    int n;
    while ((n = unzReadCurrentFile(in, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0)
      zipWriteInFileInZip(out, buffer.data(), static_cast<unsigned>(n));
    if (raw)
      zipCloseFileInZipRaw64(out, info.uncompressed_size, info.crc);
    else
      zipCloseFileInZip(out);
    unzCloseCurrentFile(in);
  }
  zipClose(out, nullptr);
  unzClose(in);
}

void BM_MinizipRewrite(benchmark::State& state, Job job, bool raw) {
  const int pages = static_cast<int>(state.range(0));
  const auto input = make_job(job, pages);
  const auto output = work_dir() / "rezip_out.xps";
  PeakMemory::Figures memory;
  for (auto _ : state) {
    PeakMemory peak;
    minizip_rewrite(input, output, raw);
    keep_highest(memory, peak.mib());
    std::filesystem::remove(output);
  }
  report(state, pages, memory);
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
}

}  // namespace

BENCHMARK_CAPTURE(BM_IdentityPipeline, text, Job::Text)->Apply(sizes);
BENCHMARK_CAPTURE(BM_IdentityPipeline, text_utf16, Job::Text, Markup::Utf16)->Apply(sizes);
BENCHMARK_CAPTURE(BM_MinizipRewrite, text, Job::Text, false)->Apply(sizes);
BENCHMARK_CAPTURE(BM_MinizipRewrite, text_copy, Job::Text, true)->Apply(sizes);
BENCHMARK_CAPTURE(BM_IdentityPipeline, shared, Job::Shared)->Apply(sizes);
BENCHMARK_CAPTURE(BM_MinizipRewrite, shared, Job::Shared, false)->Apply(sizes);
BENCHMARK_CAPTURE(BM_MinizipRewrite, shared_copy, Job::Shared, true)->Apply(sizes);
