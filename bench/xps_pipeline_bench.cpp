// Pages per second and peak memory of a large job through the identity
// pipeline (reader, one filter thread, writer), against a plain unzip and
// rezip of the same package with minizip. Run with 200 and 2,000 pages: the
// pipeline's peak memory should stay flat (bounded by the largest page), not
// grow with the document.
#include <platform/bstr.h>
#include <platform/pipeline.h>
#include <platform/xps_package.h>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace xps = platform::xps;

namespace {

std::filesystem::path work_dir() {
  static const auto dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("xps_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// Resident set size, sampled while a run goes on.
class PeakMemory {
 public:
  // The heap gives back what earlier runs left first, so that the base is low.
  PeakMemory() : base_((malloc_trim(0), rss())), peak_(base_), thread_([this] {
    while (!stop_) {
      const long now = rss();
      if (now > peak_) peak_ = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }) {}
  ~PeakMemory() { stop(); }
  double stop() {
    if (!stop_.exchange(true)) thread_.join();
    return static_cast<double>(peak_ - base_) / (1024.0 * 1024.0);
  }

 private:
  static long rss() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
      std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
  }
  long base_;
  std::atomic<long> peak_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

void write_bytes(IPrintWriteStream* s, const std::string& text) {
  ULONG put = 0;
  s->WriteBytes(text.data(), static_cast<ULONG>(text.size()), &put);
  s->Close();
}

// A job of n pages, each about 6 KB of markup, sharing one obfuscated font.
std::filesystem::path make_job(int pages) {
  const auto path = work_dir() / ("job" + std::to_string(pages) + ".xps");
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
  for (int i = 1; i <= pages; ++i) {
    std::string markup =
        "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"816\" Height=\"1056\" xml:lang=\"en\">";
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
    write_bytes(ps.get(), markup);
    page->SetPagePart(font.get());
    out->SendFixedPage(page.get());
  }
  out->CloseSender();
  if (!(*writer)->commit()) std::abort();
  return path;
}

void BM_IdentityPipeline(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  const auto input = make_job(pages);
  const auto output = work_dir() / "pipeline_out.xps";
  double peak = 0;
  for (auto _ : state) {
    xps::PipelineOptions options;
    options.library_dir = std::filesystem::path(BENCH_FILTER_LIBRARY).parent_path();
    xps::Pipeline p({{u"identity", std::filesystem::path(BENCH_FILTER_LIBRARY).filename().u16string(),
                      {0x5E2D6C1A, 0x0B7F, 0x4C1E, {0x9A, 0x3D, 0x7F, 0x60, 0xC2, 0xB8, 0x10, 0x01}}}},
                    {}, options);
    PeakMemory memory;
    const Status s = p.run(input, output);
    peak = std::max(peak, memory.stop());
    if (!s) state.SkipWithError(s.error().message.c_str());
    std::filesystem::remove(output);
  }
  state.counters["pages_per_s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MiB"] = peak;
}

void BM_UnzipRezip(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  const auto input = make_job(pages);
  const auto output = work_dir() / "rezip_out.xps";
  double peak = 0;
  for (auto _ : state) {
    PeakMemory memory;
    unzFile in = unzOpen64(input.c_str());
    zipFile out = zipOpen64(output.c_str(), APPEND_STATUS_CREATE);
    std::vector<char> buffer(64 * 1024);
    for (int rc = unzGoToFirstFile(in); rc == UNZ_OK; rc = unzGoToNextFile(in)) {
      char name[1024];
      unz_file_info64 info{};
      unzGetCurrentFileInfo64(in, &info, name, sizeof name, nullptr, 0, nullptr, 0);
      unzOpenCurrentFile(in);
      zip_fileinfo zi{};
      zipOpenNewFileInZip64(out, name, &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0);
      int n;
      while ((n = unzReadCurrentFile(in, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0)
        zipWriteInFileInZip(out, buffer.data(), static_cast<unsigned>(n));
      zipCloseFileInZip(out);
      unzCloseCurrentFile(in);
    }
    zipClose(out, nullptr);
    unzClose(in);
    peak = std::max(peak, memory.stop());
    std::filesystem::remove(output);
  }
  state.counters["pages_per_s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MiB"] = peak;
}

}  // namespace

BENCHMARK(BM_IdentityPipeline)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnzipRezip)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
