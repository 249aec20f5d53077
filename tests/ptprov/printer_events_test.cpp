// The printer, driver and upgrade events of psuiplug.so's UI object, as the
// spooler sends them, with the stand-ins for devproc and uiproc in the root's
// driver folder: the printer data a new printer gets, what each other event
// touches, the spooler's identity switch, and printhost add-printer.
#include <common/records/devoption_record.h>
#include <common/tables/option_tables.h>
#include <common/records/record_text.h>

#include <platform/comptr.h>
#include <platform/errors.h>
#include <platform/files.h>
#include <platform/loader.h>
#include <platform/print_oem.h>
#include <platform/root.h>
#include <platform/security.h>
#include <platform/spooler.h>
#include <platform/system.h>
#include <platform/text.h>

#include "plugin_classes.h"
#include "support/deliverable.h"
#include "support/fake_devproc/fake_devproc.h"
#include "support/fake_uiproc/fake_uiproc.h"
#include "support/printhost_run.h"
#include "support/temp_root.h"
#include "support/test_printer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace ptprov_test;
namespace fs = std::filesystem;

// Positions in the model's option table and lists.
constexpr size_t kOpInTray3 = 1;
// Positions in the tray option's own list: the device answer "DisOpInTray3" becomes 0 in the
// record, and the model default "EnaOpInTray3" is 1.
constexpr uint32_t kEnaOpInTray3 = 1;
constexpr uint32_t kDisOpInTray3 = 0;

// Reads a value of unknown size in two calls: the first has no buffer and yields the size, the
// second fetches the bytes. The result is nullopt when the printer can't be opened, the value is
// missing or the second read fails.
std::optional<std::vector<std::byte>> printer_value(const char16_t* printer, const char16_t* name) {
  UniquePrinter p;
  if (!OpenPrinterW(printer, p.put(), nullptr)) return std::nullopt;
  DWORD type = 0, needed = 0;
  // A value that exists but holds no bytes also ends here, so callers can't tell it from a missing
  // one.
  if (GetPrinterDataW(p.get(), name, &type, nullptr, 0, &needed) != ERROR_MORE_DATA && needed == 0) return std::nullopt;
  std::vector<std::byte> data(needed);
  if (GetPrinterDataW(p.get(), name, &type, reinterpret_cast<LPBYTE>(data.data()), needed, &needed) != ERROR_SUCCESS)
    return std::nullopt;
  return data;
}

std::optional<DWORD> dword_value(const char16_t* printer, const char16_t* name) {
  auto v = printer_value(printer, name);
  // The size is compared but the registry type is not, so a four-byte value of another type would
  // pass as a DWORD.
  if (!v || v->size() != sizeof(DWORD)) return std::nullopt;
  DWORD d = 0;
  std::memcpy(&d, v->data(), sizeof d);
  return d;
}

std::optional<DevOption> devoption_value(const char16_t* printer) {
  auto v = printer_value(printer, u"DevOption");
  // A record shorter or longer than DevOption yields nullopt instead of a partly filled copy.
  if (!v || v->size() != sizeof(DevOption)) return std::nullopt;
  DevOption d;
  std::memcpy(&d, v->data(), sizeof d);
  return d;
}

// Failures come back as bracketed marker texts, so a failed comparison in a test shows whether the
// printer was missing or could not be read.
std::u16string print_processor(const char16_t* printer) {
  UniquePrinter p;
  if (!OpenPrinterW(printer, p.put(), nullptr)) return u"(no printer)";
  DWORD needed = 0;
  GetPrinterW(p.get(), 2, nullptr, 0, &needed);
  // Whole 64-bit words keep the buffer aligned for the pointers in PRINTER_INFO_2W. The extra word
  // covers the remainder: 20 bytes needed gives 20 / 8 + 1 = 3 words, or 24 bytes, and 0 still
  // gives one word.
  std::vector<uint64_t> buffer(needed / 8 + 1);
  if (!GetPrinterW(p.get(), 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed)) return u"(unreadable)";
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  // The name pointer leads into the buffer, so the text must be copied into the returned string
  // before the buffer goes away.
  return info->pPrintProcessor ? info->pPrintProcessor : u"";
}

// Reads the level 2 information, changes the processor and writes the whole structure back, so the
// other settings go back as they were read. The assertions end just this helper, so callers wrap
// it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
void set_print_processor(const char16_t* printer, const char16_t* processor) {
  // Changing a printer needs administrative access, which a handle opened with null defaults does
  // not ask for.
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  UniquePrinter p;
  ASSERT_TRUE(OpenPrinterW(printer, p.put(), &all));
  DWORD needed = 0;
  GetPrinterW(p.get(), 2, nullptr, 0, &needed);
  std::vector<uint64_t> buffer(needed / 8 + 1);
  ASSERT_TRUE(GetPrinterW(p.get(), 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed));
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  // The structure takes a pointer to writable text, and this copy has to live until SetPrinterW
  // returns.
  std::u16string name(processor);
  info->pPrintProcessor = name.data();
  info->pDevMode = nullptr;
  ASSERT_TRUE(SetPrinterW(p.get(), 2, reinterpret_cast<LPBYTE>(info), 0)) << GetLastError();
}

// GetUserNameW reports the impersonated user while the thread impersonates one, which lets the
// cache refresh test see whether the client's identity came back.
std::u16string thread_user() {
  char16_t name[128] = {};
  DWORD size = 128;
  return GetUserNameW(name, &size) ? std::u16string(name) : u"(unknown)";
}

// The values the printer set-up writes, and the one a printer event adds.
constexpr const char16_t* kSetUpValues[] = {u"LDCol", u"SPLUserModePrinterDriver", u"DevOption", u"InitializeData"};
// present() lists these before the set-up values, so expected vectors must keep that order.
constexpr const char16_t* kEventValues[] = {u"HF_PsCompatible", u"HF_ImageMode"};

class PrinterEvents : public testing_support::RootTest {
 protected:
  void SetUp() override {
    platform::set_current_user_name("");
    RevertToSelf();
    for (const auto& [name, file] : {std::pair{"devproc.so", FAKE_DEVPROC}, std::pair{"uiproc.so", FAKE_UIPROC}}) {
      // create_symlink fails if the name is taken, so an existing entry has to go first; removing
      // a missing one is no error.
      fs::remove(root_.driver_dir() / name);
      fs::create_symlink(file, root_.driver_dir() / name);
    }
    devproc_ = std::make_unique<testing_support::Deliverable>("devproc");
    uiproc_ = std::make_unique<testing_support::Deliverable>("uiproc");
    devproc_->get<FakeDevprocResetFn>("FakeDevproc_Reset")();
    uiproc_->get<FakeUiprocResetFn>("FakeUiproc_Reset")();
    ASSERT_NO_FATAL_FAILURE(testing_support::add_model_printer(u"Office"));
    // Gives the tests a second processor to put on a printer, so that a later change to
    // "prtprocessor" is visible.
    ASSERT_TRUE(AddPrintProcessorW(nullptr, nullptr, u"winprint.dll", u"winprint"));
    library_.reset(LoadLibraryW((root_.driver_dir() / "psuiplug.so").u16string().c_str()));
    ASSERT_NE(library_.get(), nullptr);
    auto get_class_object = GetProcAddressAs<GetClassObjectFn>(library_.get(), "DllGetClassObject");
    ASSERT_NE(get_class_object, nullptr);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(get_class_object(kClsidPlugInUI, IID_IClassFactory, reinterpret_cast<void**>(factory.put())), S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, reinterpret_cast<void**>(ui_.put())), S_OK);
  }
  void TearDown() override {
    // The object's code lives in the library, so its reference must be released before the library
    // is unloaded.
    ui_.reset();
    library_.reset();
    platform::set_reported_version(0, 0);
    RevertToSelf();
  }

  HRESULT event(const char16_t* printer, INT code) {
    std::u16string name(printer);
    return ui_->PrinterEvent(name.data(), code, 0, 0);
  }
  // The first call gives the length with the closing NUL, the second fills the text, and pop_back
  // drops the NUL. A journal "abc" reports 4 and comes back with 3 characters; an empty one
  // reports 1 and comes back empty.
  std::string uiproc_journal() {
    auto f = uiproc_->get<FakeUiprocJournalFn>("FakeUiproc_Journal");
    std::string text(f(nullptr, 0), '\0');
    f(text.data(), static_cast<DWORD>(text.size()));
    text.pop_back();
    return text;
  }
  // Disables tray 3, the opposite of the model's default, so a test can tell a device answer from
  // a default.
  void device_answers() {
    devproc_->get<FakeDevprocSetAnswerFn>("FakeDevproc_SetAnswer")("port-address", TRUE);
    devproc_->get<FakeDevprocSetOptionFn>("FakeDevproc_SetOption")("OpInTray3", "DisOpInTray3");
    uiproc_->get<FakeUiprocSetEncryptionFn>("FakeUiproc_SetEncryption")(TRUE, "UserDefined", "Device-Pass-7");
  }
  // Names come in the order of the two tables, not the order in which the printer got them.
  std::vector<std::u16string> present(const char16_t* printer) {
    std::vector<std::u16string> names;
    for (const char16_t* n : kEventValues)
      if (printer_value(printer, n)) names.push_back(n);
    for (const char16_t* n : kSetUpValues)
      if (printer_value(printer, n)) names.push_back(n);
    return names;
  }

  std::unique_ptr<testing_support::Deliverable> devproc_, uiproc_;
  // Declared before ui_, so that even without TearDown the interface is destroyed first and the
  // library after it.
  UniqueHModule library_;
  ComPtr<IPrintOemUI2> ui_;
};

TEST_F(PrinterEvents, InitializeSetsUpThePrinterData) {
  ASSERT_NO_FATAL_FAILURE(set_print_processor(u"Office", u"winprint"));
  device_answers();
  ASSERT_EQ(event(u"Office", PRINTER_EVENT_INITIALIZE), S_OK);
  EXPECT_EQ(dword_value(u"Office", u"HF_PsCompatible"), 0u);
  EXPECT_EQ(dword_value(u"Office", u"HF_ImageMode"), 0u);
  EXPECT_EQ(dword_value(u"Office", u"LDCol"), 1u);
  EXPECT_EQ(dword_value(u"Office", u"InitializeData"), 1u);
  const auto driver = printer_value(u"Office", u"SPLUserModePrinterDriver");
  ASSERT_TRUE(driver);
  EXPECT_EQ(*driver, testing_support::sz_bytes(u"umprinterdrv.dll"));
  EXPECT_EQ(print_processor(u"Office"), u"prtprocessor");

  const auto devoption = devoption_value(u"Office");
  ASSERT_TRUE(devoption);
  EXPECT_EQ(devoption->Option[kOpInTray3].get(), kDisOpInTray3);
  EXPECT_EQ(read_ansi_field(devoption->TraySlot[0].szTray), "InTray1");
  EXPECT_EQ(devoption->EncryptionKey.get(), 1);
  EXPECT_GT(devoption->nEncPassphraseLen.get(), 0);
  // The passphrase is in the record only in its enciphered form.
  const auto raw = printer_value(u"Office", u"DevOption");
  // The explicit length makes the search cover the whole binary record, past any zero bytes.
  const std::string_view bytes(reinterpret_cast<const char*>(raw->data()), raw->size());
  EXPECT_EQ(bytes.find("Device-Pass"), std::string_view::npos);
  // The printer's own key first, so the passphrase is enciphered with it.
  EXPECT_EQ(uiproc_journal(),
            "auth 127.0.0.1\nwatermarks Office\npresets Office\naes key\nencryption 127.0.0.1 hidden");
}

// The same UI object sets up both printers, so an answer kept from the first would show up in the
// second.
TEST_F(PrinterEvents, TheNextPrinterStartsFromTheModelsDefaults) {
  device_answers();
  ASSERT_EQ(event(u"Office", PRINTER_EVENT_INITIALIZE), S_OK);
  // Proves the first printer really got the non-default 0; without that, the 1 expected for the
  // second would show nothing.
  ASSERT_EQ(devoption_value(u"Office")->Option[kOpInTray3].get(), kDisOpInTray3);

  // A device that does not answer, and no uiproc at all.
  devproc_->get<FakeDevprocResetFn>("FakeDevproc_Reset")();
  uiproc_.reset();
  fs::remove(root_.driver_dir() / "uiproc.so");
  ASSERT_NO_FATAL_FAILURE(testing_support::add_test_printer(u"Second", u"tarvin 6275"));
  ASSERT_EQ(event(u"Second", PRINTER_EVENT_INITIALIZE), S_OK);
  const auto second = devoption_value(u"Second");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Option[kOpInTray3].get(), kEnaOpInTray3);
  EXPECT_EQ(second->EncryptionKey.get(), 0);
  EXPECT_EQ(second->nEncPassphraseLen.get(), 0);
  // The set-up counts as complete even though neither the device nor uiproc contributed.
  EXPECT_EQ(dword_value(u"Second", u"InitializeData"), 1u);
  EXPECT_EQ(dword_value(u"Second", u"LDCol"), 1u);
}

TEST_F(PrinterEvents, EachEventTouchesOnlyItsValues) {
  // The cases share one printer and nothing is cleared between them, so the one that writes values
  // has to stay last.
  const struct {
    const char* what;
    const char16_t* printer;
    INT event;
    HRESULT result;
    bool hf_values;
  } cases[] = {
      {"delete connection", u"Office", PRINTER_EVENT_DELETE_CONNECTION, S_OK, false},
      {"delete", u"Office", PRINTER_EVENT_DELETE, S_OK, false},
      {"an unknown event", u"Office", 9, E_NOTIMPL, false},
      {"cache refresh on this system", u"Office", PRINTER_EVENT_CACHE_REFRESH, E_NOTIMPL, false},
      {"initialize, no such printer", u"Nobody", PRINTER_EVENT_INITIALIZE, E_NOTIMPL, false},
      {"add connection", u"Office", PRINTER_EVENT_ADD_CONNECTION, S_OK, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(event(c.printer, c.event), c.result);
    const std::vector<std::u16string> hf = {u"HF_PsCompatible", u"HF_ImageMode"};
    // Looks at "Office" even when the event named "Nobody", which shows that the failed call did
    // not write to the existing printer.
    EXPECT_EQ(present(u"Office"), c.hf_values ? hf : std::vector<std::u16string>{});
  }
  EXPECT_EQ(uiproc_journal(), "");
}

TEST_F(PrinterEvents, CacheRefreshRunsAsTheSpoolerAndReturnsToTheClient) {
  // Version 5.1 makes the plug-in handle the cache refresh; with the default version the same
  // event returns E_NOTIMPL, as the event table expects.
  platform::set_reported_version(5, 1);
  auto token = platform::open_user_token("alice");
  ASSERT_TRUE(token);
  ASSERT_TRUE(ImpersonateLoggedOnUser(*token));
  // The thread keeps impersonating after the handle is closed; TearDown ends it with RevertToSelf.
  CloseHandle(*token);
  ASSERT_EQ(thread_user(), u"alice");

  EXPECT_EQ(event(u"Office", PRINTER_EVENT_CACHE_REFRESH), S_OK);
  EXPECT_EQ(thread_user(), u"alice");
  EXPECT_EQ(present(u"Office"), (std::vector<std::u16string>{u"HF_PsCompatible", u"HF_ImageMode"}));

  // The identity must also come back when the refresh fails.
  EXPECT_EQ(event(u"Nobody", PRINTER_EVENT_CACHE_REFRESH), E_NOTIMPL);
  EXPECT_EQ(thread_user(), u"alice");

  // Without the spooler's library there is no identity switch to make.
  auto system = platform::system_dir();
  ASSERT_TRUE(system);
  // Comes last because the refreshes above need this library.
  fs::remove(*system / "spoolss.dll");
  EXPECT_EQ(event(u"Office", PRINTER_EVENT_CACHE_REFRESH), E_FAIL);
  EXPECT_EQ(thread_user(), u"alice");
}

TEST_F(PrinterEvents, DriverDeleteRemovesThePrintProcessor) {
  // 520 bytes hold 260 UTF-16 units, and the alignment lets the bytes be read as char16_t.
  alignas(char16_t) BYTE dir[520] = {};
  DWORD needed = 0;
  ASSERT_TRUE(GetPrintProcessorDirectoryW(nullptr, nullptr, 1, dir, sizeof dir, &needed));
  const fs::path file = fs::path(platform::to_utf8(reinterpret_cast<const char16_t*>(dir))) / "prtprocessor.DLL";
  fs::create_directories(file.parent_path());
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // events run.
  std::ofstream(file) << "print processor";

  EXPECT_EQ(ui_->DriverEvent(DRIVER_EVENT_INITIALIZE, 1, nullptr, 0), E_NOTIMPL);
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(ui_->DriverEvent(DRIVER_EVENT_DELETE, 1, nullptr, 0), S_OK);
  EXPECT_FALSE(fs::exists(file));
  // Gone already: nothing left to delete.
  EXPECT_EQ(ui_->DriverEvent(DRIVER_EVENT_DELETE, 1, nullptr, 0), E_NOTIMPL);
}

TEST_F(PrinterEvents, UpgradeUsesTheDriversPrintProcessor) {
  ASSERT_NO_FATAL_FAILURE(set_print_processor(u"Office", u"winprint"));
  std::u16string office(u"Office"), nobody(u"Nobody");
  DRIVER_UPGRADE_INFO_2W info{};
  info.pPrinterName = office.data();
  // The structure is valid and only the level is wrong, so the refusal comes from the level.
  EXPECT_EQ(ui_->UpgradePrinter(1, reinterpret_cast<BYTE*>(&info)), E_NOTIMPL);
  EXPECT_EQ(ui_->UpgradePrinter(2, nullptr), E_NOTIMPL);
  DRIVER_UPGRADE_INFO_2W missing{};
  missing.pPrinterName = nobody.data();
  EXPECT_EQ(ui_->UpgradePrinter(2, reinterpret_cast<BYTE*>(&missing)), E_NOTIMPL);
  platform::set_reported_version(4, 0);  // an NT 4 system
  EXPECT_EQ(ui_->UpgradePrinter(2, reinterpret_cast<BYTE*>(&info)), E_NOTIMPL);
  // One check covers all the refused calls above: none of them changed the processor.
  EXPECT_EQ(print_processor(u"Office"), u"winprint");
  platform::set_reported_version(0, 0);
  // The same structure that was refused under version 4.0 now succeeds, so the version alone made
  // the difference.
  EXPECT_EQ(ui_->UpgradePrinter(2, reinterpret_cast<BYTE*>(&info)), S_OK);
  EXPECT_EQ(print_processor(u"Office"), u"prtprocessor");
  // The upgrade changes the processor but writes none of the printer data values.
  EXPECT_EQ(present(u"Office"), std::vector<std::u16string>{});
}

TEST_F(PrinterEvents, PrinthostAddPrinterRunsTheSetUp) {
  // "Desk" is not added by the fixture; printhost creates it in the same root, where the checks
  // below read it.
  ASSERT_EQ(testing_support::run_printhost({"add-printer", "Desk"}, root_.path()), 0);
  EXPECT_EQ(present(u"Desk"), (std::vector<std::u16string>{u"HF_PsCompatible", u"HF_ImageMode", u"LDCol",
                                                           u"SPLUserModePrinterDriver", u"DevOption",
                                                           u"InitializeData"}));
  EXPECT_EQ(dword_value(u"Desk", u"InitializeData"), 1u);
  EXPECT_EQ(print_processor(u"Desk"), u"prtprocessor");
}

}  // namespace
