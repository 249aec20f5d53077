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
//
// BM_PrinterJob prints a job as a user does (printhost print, the printer's
// default settings) and measures it against two yardsticks built beside this
// program from the system's minizip (minizip_anchor.c), each run as a
// program of its own: "rezip" inflates and deflates every item again at level
// 6, "copy" copies every item as stored. Every configuration runs once per
// iteration, one after the other, so that a busy machine weighs on all of
// them alike; the counters are medians over the iterations: seconds of each
// configuration, the whole pipeline against both yardsticks, and each filter
// alone against the pipeline without filters (the print system's
// pass-through). BM_PrinterJobMemory prints the job of 200 and of 20,000
// pages with the whole pipeline and compares the highest resident sizes.
#include <platform/bstr.h>
#include <platform/utf8.h>
#include <platform/pipeline.h>
#include <platform/xps_package.h>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/ticket_writer.h"

extern char** environ;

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

// A package begun as every benchmark job begins: its sequence, one
// document and one obfuscated font, the pages to follow.
struct JobStart {
  JobStart(const std::filesystem::path& path, const char16_t* font_name) {
    auto made = xps::PackageWriter::create(path, xps::Flavour::Xps2005);
    if (!made) std::abort();
    writer = std::move(*made);
    out = writer->consumer();
    ComPtr<IFixedDocumentSequence> seq;
    out->GetNewEmptyPart(u"/FixedDocumentSequence.fdseq", IID_IFixedDocumentSequence, seq.put_void(), nullptr);
    out->SendFixedDocumentSequence(seq.get());
    ComPtr<IFixedDocument> doc;
    out->GetNewEmptyPart(u"/Documents/1/FixedDocument.fdoc", IID_IFixedDocument, doc.put_void(), nullptr);
    out->SendFixedDocument(doc.get());
    ComPtr<IPrintWriteStream> fs;
    out->GetNewEmptyPart(font_name, IID_IPartFont, font.put_void(), fs.put());
    std::ifstream ttf("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    write_bytes(fs.get(), std::string((std::istreambuf_iterator<char>(ttf)), {}));
    font->SetFontOptions(FONT_OPTION_OBFUSCATED);
  }
  // The pages sent, the package is closed and committed.
  void finish() {
    out->CloseSender();
    if (!writer->commit()) std::abort();
  }

  std::unique_ptr<xps::PackageWriter> writer;
  IXpsDocumentConsumer* out = nullptr;
  ComPtr<IPartFont> font;
};

// A job of n pages of about 6 KB of markup each (in UTF-8 or UTF-16), all
// using one obfuscated font; in the shared job every page also shows two
// images.
std::filesystem::path make_job(Job job, int pages, Markup form = Markup::Utf8) {
  const auto path = work_dir() / (std::string(job_name(job)) + (form == Markup::Utf16 ? "_utf16_" : "") +
                                  std::to_string(pages) + ".xps");
  if (std::filesystem::exists(path)) return path;
  JobStart start(path, u"/Resources/0B6D2E54-1C4A-4F0B-9E3A-5D7C8B9A1F20.odttf");
  IXpsDocumentConsumer* out = start.out;
  const ComPtr<IPartFont>& font = start.font;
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
  start.finish();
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

// --- the printer's job, printed as a user prints it -------------------------

namespace {

namespace fs = std::filesystem;

// One run of a program: its wall time and its highest resident size.
struct ProgramRun {
  double seconds = -1;
  double peak_mib = 0;
};

// Runs argv[0] with argv, its output thrown away; seconds stays negative
// when the program cannot start or does not end with status 0.
ProgramRun run_program(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ProgramRun run;
  if (spawned != 0) return run;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) run.seconds = seconds;
  return run;
}

// A root that printhost makes, with the printer "tarvin 6275"; its driver
// folder's pipeline configuration is rewritten for each configuration.
class PrinterRoot {
 public:
  PrinterRoot() {
    std::string tmpl = (fs::temp_directory_path() / "xps-printer-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return;
    path_ = tmpl;
    if (run_program({BENCH_PRINTHOST, "init", "--root", (path_ / "root").string()}).seconds < 0 ||
        run_program({BENCH_PRINTHOST, "--root", (path_ / "root").string(), "add-printer", "tarvin 6275"}).seconds < 0)
      return;
    std::ifstream config(config_path());
    std::string line;
    while (std::getline(config, line)) {
      const size_t at = line.find("<Filter ");
      if (at == std::string::npos) continue;
      const size_t name = line.find("library=\"");
      if (name == std::string::npos) continue;
      const size_t end = line.find(".so\"", name);
      if (end == std::string::npos) continue;
      filters_.push_back({line.substr(name + 9, end - name - 9), line.substr(at)});
    }
    ready_ = filters_.size() == 8;
  }
  ~PrinterRoot() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  PrinterRoot(const PrinterRoot&) = delete;
  PrinterRoot& operator=(const PrinterRoot&) = delete;

  bool ready() const { return ready_; }
  const fs::path& dir() const { return path_; }
  // The driver's filters by library name without ".so", in pipeline order.
  std::vector<std::string> filter_names() const {
    std::vector<std::string> names;
    for (const auto& f : filters_) names.push_back(f.first);
    return names;
  }

  // The pipeline of the filters named (every one for "all"); none at all is
  // the print system's pass-through: no configuration file.
  void configure(const std::vector<std::string>& names) {
    std::error_code ec;
    fs::remove(config_path(), ec);
    if (names.empty()) return;
    std::ofstream out(config_path());
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Pipeline>\n";
    for (const auto& f : filters_)
      if (std::find(names.begin(), names.end(), f.first) != names.end()) out << "  " << f.second << "\n";
    out << "</Pipeline>\n";
  }

  // printhost print with the user's default settings, or with ticket.
  ProgramRun print(const fs::path& job, const fs::path& ticket = {}) {
    const fs::path out = path_ / "printed.xps";
    std::vector<std::string> argv{BENCH_PRINTHOST, "--root", (path_ / "root").string(), "print", "tarvin 6275",
                                  job.string(), "-o", out.string()};
    if (!ticket.empty()) {
      argv.push_back("--ticket");
      argv.push_back(ticket.string());
    }
    const ProgramRun run = run_program(argv);
    std::error_code ec;
    fs::remove(out, ec);
    return run;
  }

 private:
  fs::path config_path() const { return path_ / "root/spool/drivers/x64/3/pipelineconfig.xml"; }

  fs::path path_;
  std::vector<std::pair<std::string, std::string>> filters_;  // library name, its configuration line
  bool ready_ = false;
};

// The job of the printer benchmarks: Letter pages each showing an image of
// its own (a PNG of noise of about 27 KB, which does not shrink), a caption
// and a few lines of text in one shared font; markup in UTF-8. 2,000 pages
// make about 54 MB.
fs::path make_printer_job(int pages) {
  const auto path = work_dir() / ("printer_job_" + std::to_string(pages) + ".xps");
  if (fs::exists(path)) return path;
  JobStart start(path, u"/Resources/Fonts/5C0F7E21-3B8D-4A96-8E14-2F6B9D0C7A35.odttf");
  IXpsDocumentConsumer* out = start.out;
  const ComPtr<IPartFont>& font = start.font;
  for (int i = 1; i <= pages; ++i) {
    const std::string number = std::to_string(i);
    const std::u16string image_name = u"/Documents/1/Resources/Images/" + platform::to_utf16(number) + u".png";
    ComPtr<IPartImage> image;
    ComPtr<IPrintWriteStream> is;
    out->GetNewEmptyPart(image_name.c_str(), IID_IPartImage, image.put_void(), is.put());
    write_bytes(is.get(), noise_png(95, static_cast<unsigned>(i)));
    std::string markup =
        "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"816\" Height=\"1056\" "
        "xml:lang=\"en-US\"><Path Data=\"M 96,96 L 720,96 720,720 96,720 Z\"><Path.Fill><ImageBrush "
        "ImageSource=\"../Resources/Images/" + number + ".png\" Viewbox=\"0,0,95,95\" ViewboxUnits=\"Absolute\" "
        "Viewport=\"96,96,624,624\" ViewportUnits=\"Absolute\"/></Path.Fill></Path>";
    for (int line = 0; line < 4; ++line)
      markup += "<Glyphs FontUri=\"/Resources/Fonts/5C0F7E21-3B8D-4A96-8E14-2F6B9D0C7A35.odttf\" "
                "FontRenderingEmSize=\"14\" OriginX=\"96\" OriginY=\"" + std::to_string(760 + line * 24) +
                "\" UnicodeString=\"Photograph " + number + ", line " + std::to_string(line + 1) +
                " &amp; notes\" Fill=\"#FF000000\"/>";
    markup += "</FixedPage>";
    ComPtr<IFixedPage> page;
    ComPtr<IPrintWriteStream> ps;
    const std::u16string name = u"/Documents/1/Pages/" + platform::to_utf16(number) + u".fpage";
    out->GetNewEmptyPart(name.c_str(), IID_IFixedPage, page.put_void(), ps.put());
    write_bytes(ps.get(), markup);
    page->SetPagePart(font.get());
    page->SetPagePart(image.get());
    out->SendFixedPage(page.get());
  }
  start.finish();
  return path;
}

// A ticket of the test scripts' writer, in the benchmark's folder.
fs::path write_ticket_file(const std::string& name, const std::vector<std::string>& settings) {
  const auto text = testing_support::write_ticket(settings);
  if (!text) std::abort();
  const fs::path path = work_dir() / (name + ".xml");
  std::ofstream(path, std::ios::binary) << *text;
  return path;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// One configuration of the printer benchmark: what runs, and its times.
struct PrinterCase {
  std::string name;
  std::function<ProgramRun()> run;
  std::vector<double> seconds;
};

void BM_PrinterJob(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  PrinterRoot root;
  if (!root.ready()) {
    state.SkipWithError("printhost could not make a root with the printer");
    return;
  }
  const fs::path job = make_printer_job(pages);
  const fs::path watermark = write_ticket_file("watermark", {"watermark=CONFIDENTIAL,angle=45,frame=Square"});
  const fs::path nup = write_ticket_file("nup", {"nup=4in1"});
  const fs::path anchor_out = root.dir() / "anchor.xps";
  const auto anchor = [&](const char* mode) {
    return [&, mode] {
      const ProgramRun run = run_program({BENCH_MINIZIP_ANCHOR, mode, job.string(), anchor_out.string()});
      std::error_code ec;
      fs::remove(anchor_out, ec);
      return run;
    };
  };
  const auto printed = [&](std::vector<std::string> filters, fs::path ticket = {}) {
    return [&root, &job, filters, ticket] {
      root.configure(filters);
      return root.print(job, ticket);
    };
  };
  std::vector<PrinterCase> cases;
  cases.push_back({"rezip", anchor("rezip"), {}});
  cases.push_back({"copy", anchor("copy"), {}});
  cases.push_back({"passthrough", printed({}), {}});
  cases.push_back({"pipeline", printed(root.filter_names()), {}});
  for (const auto& f : root.filter_names()) cases.push_back({f, printed({f}), {}});
  cases.push_back({"watermark_on", printed({"watermarkfilter"}, watermark), {}});
  cases.push_back({"nup_4in1", printed({"layoutfilter"}, nup), {}});

  for (auto _ : state) {
    for (auto& c : cases) {
      const ProgramRun run = c.run();
      if (run.seconds < 0) {
        state.SkipWithError(("the run " + c.name + " failed").c_str());
        return;
      }
      c.seconds.push_back(run.seconds);
    }
  }
  std::map<std::string, double> s;
  for (const auto& c : cases) {
    s[c.name] = median(c.seconds);
    state.counters[c.name + "_s"] = s[c.name];
  }
  state.counters["pipeline_x_rezip"] = s["pipeline"] / s["rezip"];
  state.counters["pipeline_x_copy"] = s["pipeline"] / s["copy"];
  state.counters["passthrough_x_copy"] = s["passthrough"] / s["copy"];
  for (const auto& c : cases) {
    if (c.name == "rezip" || c.name == "copy" || c.name == "passthrough" || c.name == "pipeline") continue;
    state.counters[c.name + "_x_pass"] = s[c.name] / s["passthrough"];
  }
}

void BM_PrinterJobMemory(benchmark::State& state) {
  PrinterRoot root;
  if (!root.ready()) {
    state.SkipWithError("printhost could not make a root with the printer");
    return;
  }
  const fs::path small = make_printer_job(200);
  const fs::path large = make_printer_job(20000);
  root.configure(root.filter_names());
  double small_peak = 0, large_peak = 0;
  for (auto _ : state) {
    const ProgramRun a = root.print(small);
    const ProgramRun b = root.print(large);
    if (a.seconds < 0 || b.seconds < 0) {
      state.SkipWithError("a print failed");
      return;
    }
    small_peak = std::max(small_peak, a.peak_mib);
    large_peak = std::max(large_peak, b.peak_mib);
  }
  state.counters["peak_200_MiB"] = small_peak;
  state.counters["peak_20000_MiB"] = large_peak;
  state.counters["peak_x"] = large_peak / small_peak;
}

}  // namespace

BENCHMARK(BM_PrinterJob)->Arg(2000)->Iterations(5)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_PrinterJobMemory)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
