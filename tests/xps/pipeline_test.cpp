// The pipeline host with the test filter library: chains of filters, the
// empty pipeline, failing and shutting-down filters, and the configuration.
#include "support/test_printer.h"
#include "xps_fixture.h"
#include "zip_entries.h"

#include "support/temp_root.h"

#include <platform/pipeline.h>
#include <platform/root.h>
#include <platform/spooler.h>
#include <platform/text.h>
#include <platform/xml_dom.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>

#include <dlfcn.h>
#include <pthread.h>

using namespace xps_test;
namespace xps = platform::xps;
namespace xml = platform::xml;

// Two calls of the pipeline host as this test program sees them: its own
// definitions come first, so a test can make one of them fail and watch the
// host cope.
namespace {
// pthread_create fails with EAGAIN at the nth call from now (0: never).
std::atomic<int> g_thread_starts_until_failure{0};
// VariantCopy of a BSTR with this text fails as if memory ran out.
std::u16string g_uncopyable_text;
}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) {
  if (g_thread_starts_until_failure > 0 && --g_thread_starts_until_failure == 0) return EAGAIN;
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  return next(thread, attributes, start, argument);
}

HRESULT VariantCopy(VARIANT* dst, const VARIANT* src) {
  if (!g_uncopyable_text.empty() && src && src->vt == VT_BSTR && src->bstrVal &&
      std::u16string_view(src->bstrVal, SysStringLen(src->bstrVal)) == g_uncopyable_text)
    return E_OUTOFMEMORY;
  // The platform's own definition, found under its (Itanium C++) link name.
  using Copy = HRESULT (*)(VARIANT*, const VARIANT*);
  static const auto next = reinterpret_cast<Copy>(dlsym(RTLD_NEXT, "_Z11VariantCopyP7VARIANTPKS_"));
  return next(dst, src);
}

namespace {

constexpr char16_t kPrinter[] = u"xps test printer";

CLSID test_clsid(uint8_t n) { return {0x5E2D6C1A, 0x0B7F, 0x4C1E, {0x9A, 0x3D, 0x7F, 0x60, 0xC2, 0xB8, 0x10, n}}; }
xps::FilterEntry identity(const char16_t* name = u"identity") { return {name, u"identityfilter.so", test_clsid(1)}; }

class PipelineTest : public testing_support::RootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(testing_support::install_test_printer(kPrinter));
    std::filesystem::create_symlink(TEST_FILTER_LIBRARY, root_.driver_dir() / "identityfilter.so");
    out_dir_ = root_.path() / "out";
    std::filesystem::create_directories(out_dir_);
  }

  // A job of the printer, as printhost print makes it.
  void start_job() { testing_support::start_test_job(kPrinter, &printer_, &job_); }
  bool job_exists() { return testing_support::test_job_exists(printer_.get(), job_); }

  void TearDown() override {
    g_thread_starts_until_failure = 0;
    g_uncopyable_text.clear();
  }

  Status run(std::vector<xps::FilterEntry> filters, const std::filesystem::path& input, xps::PipelineReport* report = nullptr,
             std::optional<std::vector<std::byte>> sequence_ticket = {}) {
    start_job();
    xps::JobContext job;
    job.sequence_ticket = std::move(sequence_ticket);
    job.printer_name = printer_name_;
    job.printer = printer_.get();
    job.job_id = job_;
    const std::string t = "<psf:PrintTicket xmlns:psf=\"x\" version=\"1\"/>";
    job.user_ticket.assign(reinterpret_cast<const std::byte*>(t.data()), reinterpret_cast<const std::byte*>(t.data()) + t.size());
    xps::Pipeline p(std::move(filters), std::move(job));
    Status s = p.run(input, out_dir_ / "out.xps");
    if (report) *report = p.report();
    return s;
  }

  // The output holds the input's parts with the same bytes.
  void expect_same_as_input(const std::filesystem::path& input) {
    auto a = xps::open_package(input);
    auto b = xps::open_package(out_dir_ / "out.xps");
    ASSERT_TRUE(a && b);
    const auto la = walk(a->get()), lb = walk(b->get());
    ASSERT_EQ(la.size(), lb.size());
    for (size_t i = 0; i < la.size(); ++i) {
      EXPECT_EQ(la[i].text, lb[i].text);
      EXPECT_EQ(la[i].bytes, lb[i].bytes) << la[i].text;
    }
  }

  UniquePrinter printer_;
  DWORD job_ = 0;
  std::filesystem::path out_dir_;
  std::u16string printer_name_ = kPrinter;  // what the filters are told
};

TEST_F(PipelineTest, IdentityChainsPassTheJobThrough) {
  const auto input = fixtures() / "good" / "multi.xps";
  for (size_t count : {0u, 1u, 3u}) {
    SCOPED_TRACE(count);
    std::vector<xps::FilterEntry> filters(count, identity());
    xps::PipelineReport report;
    const Status s = run(filters, input, &report);
    ASSERT_TRUE(s) << s.error().message;
    EXPECT_EQ(report.pages, 3u);
    ASSERT_EQ(report.filters.size(), count);
    for (const auto& f : report.filters) {
      EXPECT_EQ(f.result, S_OK);
      EXPECT_EQ(f.finished_calls, 1);
    }
    expect_same_as_input(input);
    EXPECT_TRUE(job_exists());
    AbortPrinter(printer_.get());
    std::filesystem::remove(out_dir_ / "out.xps");
  }
}

// The content type each part has by the rules of [Content_Types].xml.
std::map<std::string, std::string> content_types(const std::map<std::string, ZipEntry>& entries) {
  const auto& bytes = entries.at("[Content_Types].xml").content;
  xml::Document doc = xml::Document::create();
  EXPECT_TRUE(doc.load(bytes));
  std::map<std::string, std::string> defaults, overrides, out;
  for (const xml::Node& e : doc.documentElement().childNodes()) {
    const std::string type = platform::to_utf8(e.getAttribute(u"ContentType").value_or(u""));
    if (e.baseName() == u"Default") defaults[platform::to_utf8(*e.getAttribute(u"Extension"))] = type;
    if (e.baseName() == u"Override") {
      overrides[platform::to_utf8(*e.getAttribute(u"PartName")).substr(1)] = type;
      // An override says what the extension does not.
      const std::string part = platform::to_utf8(*e.getAttribute(u"PartName"));
      const auto dot = part.rfind('.');
      if (dot != std::string::npos && defaults.count(part.substr(dot + 1))) {
        EXPECT_NE(defaults[part.substr(dot + 1)], type) << part << " needs no override";
      }
    }
  }
  for (const auto& [name, entry] : entries) {
    if (overrides.count(name)) {
      out[name] = overrides[name];
    } else if (const auto dot = name.rfind('.'); dot != std::string::npos && defaults.count(name.substr(dot + 1))) {
      out[name] = defaults[name.substr(dot + 1)];
    }
  }
  return out;
}

// The writer rebuilds these from what it received.
bool rebuilt(const std::string& item) {
  return item.ends_with(".rels") || item.ends_with(".fdoc") || item.ends_with(".fdseq") || item == "[Content_Types].xml";
}

// Every part of a printed job holds what its input held, with its content
// type. A part that no filter wrote is copied as it was stored (its
// compressed bytes: the fixtures are compressed at level 1, the writer
// compresses at 6); a page a filter rewrote is compressed again.
TEST_F(PipelineTest, PartsNoFilterWroteAreCopiedAsStored) {
  const auto input = fixtures() / "good" / "multi.xps";
  const auto in = zip_entries(input);
  const auto in_types = content_types(in);
  const struct {
    const char* name;
    std::vector<xps::FilterEntry> filters;
    bool pages_rewritten;
  } rows[] = {
      {"identity", {identity()}, false},
      {"rewriting", {{u"rewrite", u"identityfilter.so", test_clsid(4)}}, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Status s = run(row.filters, input);
    ASSERT_TRUE(s) << s.error().message;
    const auto out = zip_entries(out_dir_ / "out.xps");
    const auto out_types = content_types(out);
    for (const auto& [name, entry] : in) {
      SCOPED_TRACE(name);
      if (rebuilt(name)) continue;
      ASSERT_TRUE(out.count(name));
      const ZipEntry& copy = out.at(name);
      EXPECT_EQ(copy.content, entry.content);
      EXPECT_EQ(out_types.count(name) ? out_types.at(name) : "", in_types.count(name) ? in_types.at(name) : "");
      if (row.pages_rewritten && name.ends_with(".fpage")) {
        EXPECT_NE(copy.raw, entry.raw) << "a rewritten page is compressed again";
      } else {
        EXPECT_EQ(copy.method, entry.method);
        EXPECT_EQ(copy.raw, entry.raw);
      }
    }
    AbortPrinter(printer_.get());
    std::filesystem::remove(out_dir_ / "out.xps");
  }
}

// A printed job is the user's document: it gets the mode of a new file
// (0644 less the umask), not that of the private file it was written as.
TEST_F(PipelineTest, OutputHasTheModeOfANewFile) {
  for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}}) {
    SCOPED_TRACE(mask);
    const mode_t old = ::umask(mask);
    const Status s = run({identity()}, fixtures() / "good" / "multi.xps");
    ::umask(old);
    ASSERT_TRUE(s) << s.error().message;
    struct stat st {};
    ASSERT_EQ(::stat((out_dir_ / "out.xps").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644 & ~mask);
    AbortPrinter(printer_.get());
    std::filesystem::remove(out_dir_ / "out.xps");
  }
}

TEST_F(PipelineTest, RewrittenPagesKeepTheirContent) {
  const auto input = fixtures() / "good" / "multi.oxps";
  const Status s = run({{u"rewrite", u"identityfilter.so", test_clsid(4)}, identity()}, input);
  ASSERT_TRUE(s) << s.error().message;
  expect_same_as_input(input);
}

TEST_F(PipelineTest, FailingFilterDeletesTheJobAndLeavesNoOutput) {
  xps::PipelineReport report;
  const Status s = run({identity(u"first"), {u"failing", u"identityfilter.so", test_clsid(2)}, identity(u"last")},
                       fixtures() / "good" / "multi.xps", &report);
  ASSERT_FALSE(s);
  // The filter deleted the job as it failed: the job failed, it was not
  // deleted on purpose.
  EXPECT_TRUE(s.error().message.starts_with("the job failed in filter failing (0x80004005)")) << s.error().message;
  EXPECT_EQ(s.error().message.find("deleted"), std::string::npos) << s.error().message;
  EXPECT_FALSE(job_exists());
  EXPECT_TRUE(files_in(out_dir_).empty());
  ASSERT_EQ(report.filters.size(), 3u);
  EXPECT_EQ(report.filters[1].result, E_FAIL);
  for (const auto& f : report.filters) EXPECT_EQ(f.finished_calls, 1) << platform::to_utf8(f.name);
}

TEST_F(PipelineTest, AFailingFilterThatSaysWhyHasItsWordsInTheMessage) {
  const Status s = run({identity(u"first"), {u"failing", u"identityfilter.so", test_clsid(6)}, identity(u"last")},
                       fixtures() / "good" / "multi.xps");
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().code, E_FAIL);
  EXPECT_EQ(s.error().message, "the job failed in filter failing (0x80004005): the second page is not wanted");
  EXPECT_FALSE(job_exists());
  EXPECT_TRUE(files_in(out_dir_).empty());
}

// A filter that fails before anything reached the package writer is the
// cause, said in its words: the writer then finding no document, as the
// filter after it ends its output on being shut down, only follows from it.
TEST_F(PipelineTest, AFilterFailingBeforeAnyDocumentIsTheCauseNotTheEmptyPackage) {
  const Status s = run({identity(u"first"), {u"failing", u"identityfilter.so", test_clsid(7)},
                        {u"last", u"identityfilter.so", test_clsid(8)}},
                       fixtures() / "good" / "multi.xps");
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().code, E_FAIL);
  EXPECT_EQ(s.error().message, "the job failed in filter failing (0x80004005): the job is not wanted");
  EXPECT_TRUE(files_in(out_dir_).empty());
}

TEST_F(PipelineTest, FilterThatEndsTheJobOnPurposeIsNamed) {
  xps::PipelineReport report;
  const Status s = run({identity(u"first"), {u"ender", u"identityfilter.so", test_clsid(5)}, identity(u"last")},
                       fixtures() / "good" / "multi.xps", &report);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().code, E_ABORT);
  EXPECT_EQ(s.error().message, "filter ender ended the job; the job was deleted");
  EXPECT_FALSE(job_exists());
  EXPECT_TRUE(files_in(out_dir_).empty());
  ASSERT_EQ(report.filters.size(), 3u);
  EXPECT_EQ(report.filters[1].result, E_ABORT);
}

TEST_F(PipelineTest, ShutdownRequestEndsEveryFilter) {
  xps::PipelineReport report;
  const Status s = run({{u"stopper", u"identityfilter.so", test_clsid(3)}, identity()},
                       fixtures() / "good" / "multi.xps", &report);
  ASSERT_FALSE(s);
  EXPECT_NE(s.error().message.find("stopper"), std::string::npos) << s.error().message;
  EXPECT_TRUE(files_in(out_dir_).empty());
  for (const auto& f : report.filters) EXPECT_EQ(f.finished_calls, 1);
}

TEST_F(PipelineTest, HostFailuresEndTheJobWithoutOutput) {
  const auto input = fixtures() / "good" / "multi.xps";
  {
    SCOPED_TRACE("a property the filters need cannot be handed over");
    printer_name_ = u"printer whose name cannot be copied";
    g_uncopyable_text = printer_name_;
    const Status s = run({identity()}, input);
    g_uncopyable_text.clear();
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().code, E_OUTOFMEMORY);
    EXPECT_NE(s.error().message.find("PrinterName"), std::string::npos) << s.error().message;
    EXPECT_TRUE(files_in(out_dir_).empty());
    printer_name_ = kPrinter;
  }
  {
    SCOPED_TRACE("the second filter's thread cannot start");
    xps::PipelineReport report;
    g_thread_starts_until_failure = 2;
    const Status s = run({identity(u"first"), identity(u"second"), identity(u"third")}, input, &report);
    g_thread_starts_until_failure = 0;
    ASSERT_FALSE(s);
    EXPECT_NE(s.error().message.find("second"), std::string::npos) << s.error().message;
    EXPECT_TRUE(files_in(out_dir_).empty());
    ASSERT_EQ(report.filters.size(), 3u);
    EXPECT_TRUE(FAILED(report.filters[1].result));
    EXPECT_TRUE(FAILED(report.filters[2].result));
  }
  // The host is whole afterwards.
  ASSERT_TRUE(run({identity(), identity()}, input));
  expect_same_as_input(input);
}

TEST_F(PipelineTest, BadInputThroughThePipelineLeavesNoOutput) {
  const Status s = run({identity()}, fixtures() / "bad" / "page_markup.xps");
  ASSERT_FALSE(s);
  EXPECT_NE(s.error().message.find("/Documents/1/Pages/2.fpage"), std::string::npos) << s.error().message;
  EXPECT_TRUE(files_in(out_dir_).empty());
}

// The job's ticket stands in for the sequence's own ticket, or gives a
// sequence without one a ticket; the package's other tickets stay.
TEST_F(PipelineTest, JobTicketStandsInForTheSequenceTicket) {
  const auto bytes = [](std::string_view t) {
    const auto* b = reinterpret_cast<const std::byte*>(t.data());
    return std::vector<std::byte>(b, b + t.size());
  };
  const auto job_ticket = bytes(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintTicket "
      "xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" version=\"1\"/>");
  const auto out = out_dir_ / "out.xps";
  for (const char* job : {"multi.xps", "eight.xps"}) {
    SCOPED_TRACE(job);
    const auto input = fixtures() / "good" / job;
    auto own = xps::read_sequence_ticket(input);
    ASSERT_TRUE(own) << own.error().message;
    const auto entries = zip_entries(input);
    if (auto it = entries.find("Metadata/Job_PT.xml"); it != entries.end()) {
      ASSERT_TRUE(*own);
      EXPECT_EQ(**own, it->second.content);
    } else {
      EXPECT_FALSE(*own);
    }
    for (size_t count : {0u, 1u}) {
      const Status s = run(std::vector<xps::FilterEntry>(count, identity()), input, nullptr, job_ticket);
      ASSERT_TRUE(s) << s.error().message;
      auto written = xps::read_sequence_ticket(out);
      ASSERT_TRUE(written && *written) << count;
      EXPECT_EQ(**written, job_ticket) << count;
      const auto in_walk = walk(xps::open_package(input)->get());
      const auto out_walk = walk(xps::open_package(out)->get());
      ASSERT_EQ(in_walk.size() + (*own ? 0 : 1), out_walk.size());
      AbortPrinter(printer_.get());
      std::filesystem::remove(out);
    }
  }
  // A job ticket that is no ticket ends the job with nothing written.
  const Status s = run({identity()}, fixtures() / "good" / "multi.xps", nullptr, bytes("<psf:PrintTicket"));
  ASSERT_FALSE(s);
  EXPECT_NE(s.error().message.find("/Metadata/Job_PT_1.xml"), std::string::npos) << s.error().message;
  EXPECT_TRUE(files_in(out_dir_).empty());
}

TEST_F(PipelineTest, Configuration) {
  const auto file = root_.path() / "pipelineconfig.xml";
  auto write = [&](const std::string& text) { std::ofstream(file) << text; };
  // No file: the empty pipeline.
  auto none = xps::read_pipeline_config(file);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  write("<Pipeline><Filter name=\"A\" library=\"a.so\" clsid=\"{5E2D6C1A-0B7F-4C1E-9A3D-7F60C2B81001}\"/>"
        "<Filter library=\"b.so\" clsid=\"{5E2D6C1A-0B7F-4C1E-9A3D-7F60C2B81002}\"/></Pipeline>");
  auto two = xps::read_pipeline_config(file);
  ASSERT_TRUE(two) << two.error().message;
  ASSERT_EQ(two->size(), 2u);
  EXPECT_EQ((*two)[0].name, u"A");
  EXPECT_EQ((*two)[1].name, u"b.so");
  EXPECT_TRUE((*two)[1].clsid == test_clsid(2));
  for (const char* bad : {"<Pipeline><Filter library=\"../x.so\" clsid=\"{5E2D6C1A-0B7F-4C1E-9A3D-7F60C2B81001}\"/></Pipeline>",
                          "<Pipeline><Filter library=\"/lib/x.so\" clsid=\"{5E2D6C1A-0B7F-4C1E-9A3D-7F60C2B81001}\"/></Pipeline>",
                          "<Pipeline><Filter library=\"x.so\" clsid=\"nope\"/></Pipeline>", "<Other/>", "<Pipeline>"}) {
    SCOPED_TRACE(bad);
    write(bad);
    EXPECT_FALSE(xps::read_pipeline_config(file));
  }
}

TEST_F(PipelineTest, UnknownClassIdIsReported) {
  const Status s = run({{u"ghost", u"identityfilter.so", test_clsid(9)}}, fixtures() / "good" / "multi.xps");
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().code, CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_TRUE(files_in(out_dir_).empty());
}

}  // namespace
