// psuiplug.so's PrintTicket provider as the print system reaches it: the
// class factory's object, its binding, the two conversions over the compiled
// model data with every document through the Print Schema checker, the
// refusal of bad arguments and the named mutex that serialises its calls.
#include <common/tables/default_oemdev.h>
#include <common/records/oemdev_record.h>

#include <platform/bstr.h>
#include <platform/comptr.h>
#include <platform/loader.h>
#include <platform/memory.h>
#include <platform/print_oem.h>
#include <platform/spooler.h>
#include <platform/sync.h>
#include <platform/utf8.h>
#include <platform/xml_dom.h>

#include "support/print_schema_check.h"
#include "plugin_classes.h"
#include "plugin_settings.h"
#include "support/temp_root.h"
#include "support/test_printer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>

namespace {

using namespace ptprov_test;

namespace xml = platform::xml;

// Loads the provider library from a temporary driver directory and calls the provider through its
// interface. The fixture adds a model printer, takes its default public and private settings, then
// creates the provider from the class factory. The tests that convert settings call bind() first,
// pass the record through ticket_of() and search or check the resulting document as text. They
// alter copies of the fixture's record and give the copy a fresh checksum, except where a wrong
// one is the point.
constexpr const char16_t* kDevmodeUri = u"http://schemas.arvelon.com/windows/printing/printschema/Devmode";

// A text that does not parse is recorded as a failure, but the test goes on with the document it
// has.
xml::Document load(std::u16string_view text) {
  auto dom = xml::Document::create();
  EXPECT_TRUE(dom.loadXML(text));
  return dom;
}

std::string text_of(const xml::Document& dom) { return platform::to_utf8(dom.xml()); }

// An object that answers only IUnknown, as a host helper of the wrong kind.
class PlainObject final : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    // The out pointer is already null here, so a caller asking for a helper interface gets
    // E_NOINTERFACE and nothing to release.
    if (iid != IID_IUnknown) return E_NOINTERFACE;
    *out = this;
    return S_OK;
  }
  // The counts are constants because the object lives on the test's stack: Release must not delete
  // it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

class Provider : public testing_support::RootTest {
 protected:
  void SetUp() override {
    platform::set_current_user_name("");
    // An ASSERT inside a helper only leaves that helper, so the wrapper is what stops SetUp as
    // well.
    ASSERT_NO_FATAL_FAILURE(testing_support::add_model_printer(u"Office", &printer_));
    // The public part and the default record as the UI plug-in gives them.
    ASSERT_NO_FATAL_FAILURE(user_settings(printer_.get(), &devmode_, &oemdev_));
    library_.reset(LoadLibraryW((root_.driver_dir() / "psuiplug.so").u16string().c_str()));
    ASSERT_NE(library_.get(), nullptr);
    auto get_class_object = GetProcAddressAs<GetClassObjectFn>(library_.get(), "DllGetClassObject");
    ASSERT_TRUE(get_class_object);
    // Local on purpose or not, the factory is released when SetUp returns, well before the library
    // is unloaded.
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(get_class_object(kClsidPlugInPTProvider, IID_IClassFactory, reinterpret_cast<void**>(factory.put())),
              S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemPrintTicketProvider,
                                      reinterpret_cast<void**>(provider_.put())),
              S_OK);
  }
  void TearDown() override {
    // The provider goes first, as its Release runs code inside the library that the next line
    // unloads.
    provider_.reset();
    library_.reset();
  }

  void bind() {
    DWORD options = 0;
    INT count = 0;
    BSTR* namespaces = nullptr;
    ASSERT_EQ(provider_->BindPrinter(printer_.get(), 1, &options, &count, &namespaces), S_OK);
    // The string is freed before the array that holds its pointer, each with its own allocator.
    // One entry is enough: BindsVersionOneOnly checks that the count is 1.
    SysFreeString(namespaces[0]);
    CoTaskMemFree(namespaces);
  }

  // The record comes by value, so the caller's copy stays as it was. It needs a valid signature
  // and checksum, or the conversion answers E_INVALIDARG.
  xml::Document ticket_of(OEMDEV record) {
    auto dom = load(testing_support::base_print_ticket());
    EXPECT_EQ(provider_->ConvertDevModeToPrintTicket(sizeof devmode_, &devmode_, sizeof record, &record, &dom), S_OK);
    return dom;
  }

  UniqueHModule library_;
  ComPtr<IPrintOemPrintTicketProvider> provider_;
  UniquePrinter printer_;
  DEVMODEW devmode_{};
  OEMDEV oemdev_{};
};

TEST_F(Provider, BindsVersionOneOnly) {
  INT* versions = nullptr;
  INT count = 0;
  ASSERT_EQ(provider_->GetSupportedVersions(printer_.get(), &versions, &count), S_OK);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(versions[0], 1);
  CoTaskMemFree(versions);
  EXPECT_EQ(provider_->GetSupportedVersions(printer_.get(), nullptr, &count), E_POINTER);

  DWORD options = 0;
  // The 1 and the 7 are marks that no real result would leave, so the checks can tell outputs that
  // were cleared from outputs never touched.
  BSTR* namespaces = reinterpret_cast<BSTR*>(1);
  count = 7;
  EXPECT_EQ(provider_->BindPrinter(printer_.get(), 2, &options, &count, &namespaces),
            static_cast<HRESULT>(0x80040001));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(namespaces, nullptr);

  // A null handle is refused before the outputs are touched.
  count = 7;
  namespaces = reinterpret_cast<BSTR*>(1);
  EXPECT_EQ(provider_->BindPrinter(nullptr, 1, &options, &count, &namespaces), static_cast<HRESULT>(0x80070006));
  EXPECT_EQ(count, 7);
  EXPECT_EQ(namespaces, reinterpret_cast<BSTR*>(1));
  EXPECT_EQ(provider_->BindPrinter(printer_.get(), 1, nullptr, &count, &namespaces), E_POINTER);

  // This call replaces the mark still in namespaces, and the ASSERT keeps the frees below from
  // running on it.
  ASSERT_EQ(provider_->BindPrinter(printer_.get(), 1, &options, &count, &namespaces), S_OK);
  EXPECT_EQ(options, OEMPT_NOSNAPSHOT);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(std::u16string(namespaces[0]), kDevmodeUri);
  SysFreeString(namespaces[0]);
  CoTaskMemFree(namespaces);

  BSTR uri = nullptr;
  ASSERT_EQ(provider_->QueryDeviceDefaultNamespace(&uri), S_OK);
  EXPECT_EQ(std::u16string(uri), kDevmodeUri);
  SysFreeString(uri);
  EXPECT_EQ(provider_->QueryDeviceDefaultNamespace(nullptr), E_POINTER);
}

TEST_F(Provider, AHelperOfAnotherKindPublishesNothing) {
  PlainObject plain;
  EXPECT_EQ(provider_->PublishPrintTicketHelperInterface(&plain), S_OK);
  EXPECT_EQ(provider_->PublishPrintTicketHelperInterface(nullptr), E_POINTER);
}

TEST_F(Provider, SettingsBecomeASoundTicket) {
  ASSERT_NO_FATAL_FAILURE(bind());
  // The calling program's name as the host side stored it.
  OEMDEV record = oemdev_;
  const std::u16string_view caller = u"writer.exe";
  // Only the ten characters are written; the rest of the field stays as the default record has it.
  for (size_t i = 0; i < caller.size(); ++i) record.szParentProcess[i] = caller[i];
  update_oemdev_checksum(record);
  const auto dom = ticket_of(record);
  EXPECT_EQ(testing_support::print_schema_report(dom), "");
  const std::string text = text_of(dom);
  for (const char* name : {"writer.exe", "ZQdmPrinterName", "Office", "PageZQdmPaperOrientation"})
    EXPECT_NE(text.find(name), std::string::npos) << name;

  auto caps = load(testing_support::base_print_capabilities());
  EXPECT_EQ(provider_->CompletePrintCapabilities(nullptr, &caps), S_OK);
  EXPECT_EQ(testing_support::print_schema_report(caps), "");
  EXPECT_NE(text_of(caps).find("PageZQdmPaperOrientation"), std::string::npos);
  EXPECT_EQ(provider_->CompletePrintCapabilities(nullptr, nullptr), E_POINTER);

  // The call takes a writable document and dom is const, so it gets a copy parsed from the same
  // text.
  auto copy = load(dom.xml());
  EXPECT_EQ(provider_->ValidatePrintTicket(&copy), S_NO_CONFLICT);
  EXPECT_EQ(provider_->ValidatePrintTicket(nullptr), E_POINTER);
}

TEST_F(Provider, ALandscapeTicketTurnsTheSettings) {
  ASSERT_NO_FATAL_FAILURE(bind());
  std::u16string text = ticket_of(oemdev_).xml();
  // The last closing tag is the root's, so the feature inserted there becomes the root's last
  // child.
  const size_t end = text.rfind(u"</psf:PrintTicket>");
  ASSERT_NE(end, std::u16string::npos);
  text.insert(end, u"<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Landscape\"/></psf:Feature>");
  auto dom = load(text);
  OEMDEV record = oemdev_;
  DEVMODEW devmode = devmode_;
  // If the default were already 2, the check after the conversion would prove nothing.
  ASSERT_NE(record.nOrientation, 2);
  ASSERT_EQ(provider_->ConvertPrintTicketToDevMode(&dom, sizeof devmode, &devmode, sizeof record, &record), S_OK);
  EXPECT_EQ(record.nOrientation, 2);
  EXPECT_EQ(record.dwChecksum.get(), CalcOEMDevChecksum(&record));

  // The settings written back give the same ticket again.
  const auto again = ticket_of(record);
  // ticket_of() passes the fixture's own devmode_, which was not turned, so this option follows
  // the private record.
  EXPECT_NE(text_of(again).find("ns0000:Landscape"), std::string::npos);
}

TEST_F(Provider, BadArgumentsChangeNothing) {
  ASSERT_NO_FATAL_FAILURE(bind());
  OEMDEV bad_signature = oemdev_;
  bad_signature.dwSignature = 0x58504C54;
  // With the checksum made right again, the signature is the one thing wrong with this record.
  update_oemdev_checksum(bad_signature);
  OEMDEV bad_checksum = oemdev_;
  bad_checksum.dwChecksum = oemdev_.dwChecksum.get() + 1;
  // The sizes are only what the call is told; the buffers behind them are whole. 219 is one less
  // than the 220 bytes of a DEVMODEW.
  const struct {
    const char* what;
    ULONG devmode_size;
    ULONG private_size;
    OEMDEV record;
  } cases[] = {
      {"public record one byte short", 219, sizeof(OEMDEV), oemdev_},
      {"no private size", sizeof(DEVMODEW), 0, oemdev_},
      {"private size short of the record", sizeof(DEVMODEW), sizeof(OEMDEV) - 1, oemdev_},
      {"wrong signature", sizeof(DEVMODEW), sizeof(OEMDEV), bad_signature},
      {"wrong checksum", sizeof(DEVMODEW), sizeof(OEMDEV), bad_checksum},
  };
  const std::u16string base = testing_support::base_print_ticket();
  // A ticket that asks for a change: were it converted despite the bad arguments, the orientation
  // would move and the comparisons below would show it.
  const std::u16string landscape = testing_support::base_print_ticket(
      u"<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Landscape\"/></psf:Feature>");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OEMDEV record = c.record;
    DEVMODEW devmode = devmode_;
    auto dom = load(base);
    EXPECT_EQ(provider_->ConvertDevModeToPrintTicket(c.devmode_size, &devmode, c.private_size, &record, &dom),
              E_INVALIDARG);
    // Compared with a freshly loaded base, since the serialised text need not equal the source
    // text.
    EXPECT_EQ(dom.xml(), load(base).xml());

    auto turn = load(landscape);
    EXPECT_EQ(provider_->ConvertPrintTicketToDevMode(&turn, c.devmode_size, &devmode, c.private_size, &record),
              E_INVALIDARG);
    // The same two buffers went through both calls, so this covers the first conversion too.
    EXPECT_EQ(std::memcmp(&record, &c.record, sizeof record), 0);
    EXPECT_EQ(std::memcmp(&devmode, &devmode_, sizeof devmode), 0);
  }
  OEMDEV record = oemdev_;
  EXPECT_EQ(provider_->ConvertDevModeToPrintTicket(sizeof devmode_, &devmode_, sizeof record, &record, nullptr),
            E_INVALIDARG);
  DEVMODEW devmode = devmode_;
  // The field bit marks the orientation as set. 3 lies outside portrait (1) and landscape (2), and
  // the record is intact, so the public part alone causes the refusal.
  devmode.dmFields |= DM_ORIENTATION;
  devmode.dmOrientation = 3;
  auto dom = load(base);
  EXPECT_EQ(provider_->ConvertDevModeToPrintTicket(sizeof devmode, &devmode, sizeof record, &record, &dom),
            E_INVALIDARG);
}

TEST_F(Provider, TheMutexSerialisesDocumentCallsButNotIntentExpansion) {
  // Another holder of the same name, as another provider of the user would be.
  std::promise<void> held, done;
  auto released = done.get_future();
  // A mutex belongs to a thread and lets its owner in again, so the holder has to be a thread
  // other than the one calling the provider. That same thread must also release it.
  std::thread holder([&] {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"ARVELON_XPS_MUTEX");
    EXPECT_NE(mutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
    held.set_value();
    released.wait();
    ReleaseMutex(mutex);
    CloseHandle(mutex);
  });
  // Without this wait the calls below could run before the mutex is taken.
  held.get_future().wait();
  auto ticket = load(testing_support::base_print_ticket());
  // Made while the mutex is held: if this call waited for it, the test would hang here.
  EXPECT_EQ(provider_->ExpandIntentOptions(&ticket), S_OK);

  // The async policy forces a real thread; a deferred call would not start until get().
  auto validation = std::async(std::launch::async, [&] { return provider_->ValidatePrintTicket(&ticket); });
  EXPECT_EQ(validation.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  // The release comes before get(), which would otherwise wait for a validation that waits for the
  // holder. The checks before join() are EXPECTs, as an early return would destroy a joinable
  // thread and end the program.
  done.set_value();
  EXPECT_EQ(validation.get(), S_NO_CONFLICT);
  holder.join();
}

}  // namespace
