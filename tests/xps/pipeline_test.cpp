// The pipeline host with the test filter library: chains of filters, the
// empty pipeline, failing and shutting-down filters, and the configuration.
#include "support/test_printer.h"
#include "xps_fixture.h"

#include "support/temp_root.h"

#include <platform/pipeline.h>
#include <platform/root.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>

#include <dlfcn.h>
#include <pthread.h>

using namespace xps_test;
namespace xps = platform::xps;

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

  Status run(std::vector<xps::FilterEntry> filters, const std::filesystem::path& input, xps::PipelineReport* report = nullptr) {
    start_job();
    xps::JobContext job;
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
  EXPECT_NE(s.error().message.find("failing"), std::string::npos) << s.error().message;
  EXPECT_FALSE(job_exists());
  EXPECT_TRUE(files_in(out_dir_).empty());
  ASSERT_EQ(report.filters.size(), 3u);
  EXPECT_EQ(report.filters[1].result, E_FAIL);
  for (const auto& f : report.filters) EXPECT_EQ(f.finished_calls, 1) << platform::to_utf8(f.name);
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
