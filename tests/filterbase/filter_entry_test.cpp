// The COM entry of a filter library built on the base (the pass-through test
// library, loaded through the platform loader), its GDI+ session, and the
// library in the platform's pipeline host on the XPS fixtures.
#include "../xps/xps_fixture.h"
#include "support/test_printer.h"

#include "support/temp_root.h"

#include <platform/gdiplus.h>
#include <platform/loader.h>
#include <platform/pipeline.h>
#include <platform/text.h>
#include <platform/unique.h>
#include <platform/xps.h>

#include <gtest/gtest.h>

namespace {

using namespace testing_support;
namespace xps = platform::xps;

// {7C1F4E2A-93B5-4D60-8E1B-5A2C9D3F0B11}
constexpr CLSID kPassThroughClsid = {0x7C1F4E2A, 0x93B5, 0x4D60, {0x8E, 0x1B, 0x5A, 0x2C, 0x9D, 0x3F, 0x0B, 0x11}};

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using CanUnloadFn = HRESULT (*)();
using DllMainFn = BOOL (*)(HINSTANCE, DWORD, LPVOID);

// Loads the library and binds its three exports. The tests use DllCanUnloadNow as a probe for live
// objects: S_OK when there are none, S_FALSE while a filter exists.
class FilterEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handle is held by the fixture because the function pointers taken from it are good just
    // while the library is loaded.
    module_ = Unique<HMODULE, &FreeLibrary>(LoadLibraryW(platform::to_utf16(PASSTHROUGH_FILTER_LIBRARY).c_str()));
    ASSERT_TRUE(module_.get());
    get_class_object_ = GetProcAddressAs<GetClassObjectFn>(module_.get(), "DllGetClassObject");
    can_unload_ = GetProcAddressAs<CanUnloadFn>(module_.get(), "DllCanUnloadNow");
    dll_main_ = GetProcAddressAs<DllMainFn>(module_.get(), "DllMain");
    ASSERT_TRUE(get_class_object_ && can_unload_ && dll_main_);
  }
  // The forced startup failure is platform state and would carry over into the next test.
  void TearDown() override { platform::set_gdiplus_startup_failure(Gdiplus::Ok); }

  Unique<HMODULE, &FreeLibrary> module_;
  GetClassObjectFn get_class_object_ = nullptr;
  CanUnloadFn can_unload_ = nullptr;
  DllMainFn dll_main_ = nullptr;
};

// DllGetClassObject returns the filter object directly instead of a class factory. Both interface
// ids are tried, and a live filter must account for one GDI+ session, counted against the number
// open before the test.
TEST_F(FilterEntryTest, HandsOutTheFilterItselfWithOneReference) {
  EXPECT_EQ(can_unload_(), S_OK);
  const int sessions = platform::gdiplus_session_count();
  for (const IID* iid : {&IID_IPrintPipelineFilter, &IID_IUnknown}) {
    void* out = nullptr;
    ASSERT_EQ(get_class_object_(kPassThroughClsid, *iid, &out), S_OK);
    ASSERT_NE(out, nullptr);
    auto* unknown = static_cast<IUnknown*>(out);
    EXPECT_EQ(can_unload_(), S_FALSE);
    EXPECT_EQ(platform::gdiplus_session_count(), sessions + 1);
    EXPECT_EQ(unknown->AddRef(), 2u);  // the caller's reference was the only one
    EXPECT_EQ(unknown->Release(), 1u);
    ComPtr<IPrintPipelineFilter> filter;
    EXPECT_EQ(unknown->QueryInterface(IID_IPrintPipelineFilter, filter.put_void()), S_OK);
    // Gives back the reference QueryInterface added; otherwise the Release below would return 1
    // and the object would stay alive.
    filter.reset();
    EXPECT_EQ(unknown->Release(), 0u);
    // The last Release destroys the filter, which both lets the library unload again and ends its
    // GDI+ session.
    EXPECT_EQ(can_unload_(), S_OK);
    EXPECT_EQ(platform::gdiplus_session_count(), sessions);
  }
}

TEST_F(FilterEntryTest, RefusesOtherInterfacesAndClasses) {
  // A non-null start value shows that the refused interface sets the result to null. A refused
  // class, tested below, leaves the caller's pointer as it was.
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(get_class_object_(kPassThroughClsid, IID_IClassFactory, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(can_unload_(), S_OK);  // the new object went again

  // Flips one bit in each of the 16 bytes in turn, so a comparison that skipped part of the class
  // id would be caught.
  for (size_t byte = 0; byte < sizeof(CLSID); ++byte) {
    SCOPED_TRACE(byte);
    CLSID other = kPassThroughClsid;
    reinterpret_cast<unsigned char*>(&other)[byte] ^= 0x01;
    void* untouched = reinterpret_cast<void*>(0x2);
    EXPECT_EQ(get_class_object_(other, IID_IPrintPipelineFilter, &untouched), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(untouched, reinterpret_cast<void*>(0x2));
  }
  EXPECT_EQ(get_class_object_(kPassThroughClsid, IID_IPrintPipelineFilter, nullptr), E_POINTER);
  EXPECT_EQ(dll_main_(module_.get(), DLL_PROCESS_ATTACH, nullptr), TRUE);
  EXPECT_EQ(dll_main_(module_.get(), DLL_THREAD_ATTACH, nullptr), TRUE);
}

// A failed GDI+ startup does not stop the filter from being made. It then has no session, so the
// count must stay the same both while it lives and after it is destroyed.
TEST_F(FilterEntryTest, FilterWithoutGdiplusIsMadeAndDestroyed) {
  const int sessions = platform::gdiplus_session_count();
  platform::set_gdiplus_startup_failure(Gdiplus::OutOfMemory);
  ComPtr<IPrintPipelineFilter> filter;
  ASSERT_EQ(get_class_object_(kPassThroughClsid, IID_IPrintPipelineFilter, filter.put_void()), S_OK);
  EXPECT_EQ(platform::gdiplus_session_count(), sessions);
  EXPECT_EQ(filter->ShutdownOperation(), S_OK);
  filter.reset();
  EXPECT_EQ(platform::gdiplus_session_count(), sessions);
  EXPECT_EQ(can_unload_(), S_OK);
}

// Counts are compared with the number at the start, so sessions held elsewhere in the process
// don't matter. Ending token a twice must lower the count once: from before + 2 to before + 1.
TEST(GdiplusSessions, StartupAndShutdownCountTokens) {
  using namespace Gdiplus;
  const int before = platform::gdiplus_session_count();
  GdiplusStartupInput input;
  ULONG_PTR a = 0, b = 0;
  ASSERT_EQ(GdiplusStartup(&a, &input, nullptr), Ok);
  ASSERT_EQ(GdiplusStartup(&b, &input, nullptr), Ok);
  EXPECT_NE(a, b);
  EXPECT_NE(a, 0u);
  EXPECT_EQ(platform::gdiplus_session_count(), before + 2);
  GdiplusShutdown(a);
  GdiplusShutdown(a);  // once ended, a token does nothing
  GdiplusShutdown(0);
  EXPECT_EQ(platform::gdiplus_session_count(), before + 1);
  GdiplusShutdown(b);
  EXPECT_EQ(platform::gdiplus_session_count(), before);

  // A marker value: a refused startup must not write a token.
  ULONG_PTR untouched = 77;
  GdiplusStartupInput v2;
  v2.GdiplusVersion = 2;
  EXPECT_EQ(GdiplusStartup(&untouched, &v2, nullptr), UnsupportedGdiplusVersion);
  GdiplusStartupInput quiet;
  // Suppressing the background thread requires an output structure to receive the hooks, and the
  // call below passes null for it.
  quiet.SuppressBackgroundThread = TRUE;
  EXPECT_EQ(GdiplusStartup(&untouched, &quiet, nullptr), InvalidParameter);
  EXPECT_EQ(GdiplusStartup(nullptr, &input, nullptr), InvalidParameter);
  EXPECT_EQ(GdiplusStartup(&untouched, nullptr, nullptr), InvalidParameter);
  EXPECT_EQ(untouched, 77u);
  EXPECT_EQ(platform::gdiplus_session_count(), before);
}

// The pass-through library in the platform's pipeline host.
class PassThroughPipelineTest : public RootTest {
 protected:
  static constexpr char16_t kPrinter[] = u"passthrough printer";
  void SetUp() override {
    install_test_printer(kPrinter);
    // Puts the library into the driver folder under the file name that the chain entries in run()
    // use.
    std::filesystem::create_symlink(PASSTHROUGH_FILTER_LIBRARY, root_.driver_dir() / "passthroughfilter.so");
    out_ = root_.path() / "out.xps";
  }

  // Starts a new job and sends the input through a chain of the given number of pass-through
  // filters. The report is copied whether the pipeline succeeds or fails, but stays untouched if
  // the user token cannot be opened.
  Status run(size_t filters, const std::filesystem::path& input, xps::PipelineReport* report) {
    start_test_job(kPrinter, &printer_, &job_);
    auto token = platform::open_user_token(platform::current_user_name());
    if (!token) return token.error();
    // The job context takes raw handles; the fixture members own them, so they stay open after the
    // pipeline is done.
    token_ = Unique<HANDLE, &CloseHandle>(*token);
    xps::JobContext job;
    job.printer_name = kPrinter;
    job.printer = printer_.get();
    job.job_id = job_;
    job.user_token = token_.get();
    const std::string t =
        "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
        "version=\"1\"/>";
    // The ticket goes in as bare bytes, without the terminating zero of the string.
    job.user_ticket.assign(reinterpret_cast<const std::byte*>(t.data()),
                           reinterpret_cast<const std::byte*>(t.data()) + t.size());
    // The same entry is repeated, so with filters = 3 the output of one instance feeds the next.
    std::vector<xps::FilterEntry> chain(filters, {u"passthrough", u"passthroughfilter.so", kPassThroughClsid});
    xps::Pipeline p(std::move(chain), std::move(job));
    Status s = p.run(input, out_);
    *report = p.report();
    return s;
  }

  UniquePrinter printer_;
  DWORD job_ = 0;
  Unique<HANDLE, &CloseHandle> token_;
  std::filesystem::path out_;
};

// Runs the same check on an .xps and an .oxps package. The parts of input and output are compared
// pairwise in the order of the walk, by text and by bytes.
TEST_F(PassThroughPipelineTest, ChainsKeepEveryPartAndFinishOnce) {
  for (const char* name : {"multi.xps", "multi.oxps"}) {
    SCOPED_TRACE(name);
    const auto input = xps_test::fixtures() / "good" / name;
    xps::PipelineReport report;
    const Status s = run(3, input, &report);
    ASSERT_TRUE(s) << s.error().message;
    EXPECT_EQ(report.pages, 3u);
    ASSERT_EQ(report.filters.size(), 3u);
    for (const auto& f : report.filters) {
      EXPECT_EQ(f.result, S_OK);
      EXPECT_EQ(f.finished_calls, 1);
    }
    auto a = xps::open_package(input);
    auto b = xps::open_package(out_);
    ASSERT_TRUE(a && b);
    const auto la = xps_test::walk(a->get()), lb = xps_test::walk(b->get());
    // Has to stop the test on a difference, because the loop indexes both lists by the size of the
    // first.
    ASSERT_EQ(la.size(), lb.size());
    for (size_t i = 0; i < la.size(); ++i) {
      EXPECT_EQ(la[i].text, lb[i].text);
      EXPECT_EQ(la[i].bytes, lb[i].bytes) << la[i].text;
    }
    // A successful run leaves the job in place. It is aborted here, and the output removed, so the
    // next package starts with neither left over.
    EXPECT_TRUE(test_job_exists(printer_.get(), job_));
    AbortPrinter(printer_.get());
    std::filesystem::remove(out_);
  }
}

TEST_F(PassThroughPipelineTest, BrokenTicketDeletesTheJobAndLeavesNoOutput) {
  // A document ticket that is not XML: the base cannot record it, so the
  // job ends, deleted as its user.
  const auto input = root_.path() / "broken_ticket.xps";
  // Copies the good package entry by entry and replaces the print ticket under Documents/1/ with
  // an unclosed tag. The script reaches Python on standard input, and the quoted 'PY' keeps the
  // shell from expanding anything in it; the two paths arrive as argv[1] and argv[2].
  ASSERT_EQ(std::system(("'" + testing_support::python() + "' - '" + (xps_test::fixtures() / "good" / "multi.xps").string() + "' '" +
                         input.string() +
                         "' <<'PY'\n"
                         "import sys, zipfile\n"
                         "src, dst = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2], 'w')\n"
                         "for i in src.infolist():\n"
                         "    data = src.read(i)\n"
                         "    if i.filename.endswith('.xml') and b'PrintTicket' in data and 'Documents/1/' in i.filename:\n"
                         "        data = b'<psf:PrintTicket'\n"
                         "    dst.writestr(i, data)\n"
                         "dst.close()\nPY")
                            .c_str()),
            0);
  xps::PipelineReport report;
  const Status s = run(1, input, &report);
  EXPECT_FALSE(s);
  // Stops the test before the entry is indexed below if the report holds no filter.
  ASSERT_EQ(report.filters.size(), 1u);
  EXPECT_TRUE(FAILED(report.filters[0].result));
  // A failing filter must also report its end exactly once, just as in a successful run.
  EXPECT_EQ(report.filters[0].finished_calls, 1);
  EXPECT_FALSE(test_job_exists(printer_.get(), job_));
  EXPECT_FALSE(std::filesystem::exists(out_));
}

}  // namespace
