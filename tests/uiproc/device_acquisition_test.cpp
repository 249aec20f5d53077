// The device option page's acquisition on a printer sheet, over uiproc's
// model tables as attach builds them from the compiled model: devproc's
// queries answered by the scripted stand-in linked into the root's driver
// folder (and once by the real devproc against snmpd on loopback), the
// device-login library by its stand-in.
#include "uiproc_state.h"

#include "control_ids.h"
#include "devproc/snmpd_agent.h"
#include "page_state.h"
#include "support/fake_devapiclient/fake_devapiclient.h"
#include "support/fake_devproc/fake_devproc.h"
#include "support/printhost_run.h"
#include "support/test_printer.h"

#include <acquisition_dialog.h>
#include <consumables_dialog.h>
#include <device_login_settings.h>
#include <device_acquisition.h>
#include <device_option_page.h>
#include <modal_dialogs.h>
#include <resource_libraries.h>
#include <tray_media_list.h>
#include <message_boxes.h>
#include <sheet_device_data.h>
#include <device_auth_queries.h>
#include <sheet_lists.h>
#include <uiproc_tables.h>

#include <common/credentials/cipher_keys.h>
#include <common/credentials/credential_cipher.h>
#include <common/credentials/credential_store.h>
#include <common/credentials/middle_server_cache.h>
#include <common/records/record_text.h>

#include <platform/common_controls.h>
#include <platform/dialog.h>
#include <platform/loader.h>
#include <platform/progress_bar.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/root.h>
#include <platform/script.h>
#include <platform/secret.h>
#include <platform/shell.h>
#include <platform/snapshot.h>
#include <platform/spooler.h>
#include <platform/text.h>
#include <platform/window.h>
#include <platform/winsock.h>

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The printer's name selects behaviour as well: use_printer gives a sheet on this printer the
// loopback address and leaves a sheet on any other without one. The failure table compares against
// the USB name to decide which spooler state to prepare.
constexpr char16_t kNetworkPrinter[] = u"Desk";
constexpr char16_t kUsbPrinter[] = u"USB Printer";
constexpr char16_t kSheetWindowClass[] = u"AcquisitionSheet";

// Rows of the model's "DeviceOption" section and positions of their options.
constexpr size_t kMachineRow = 0, kTray3Row = 1, kDuplexRow = 4, kFinisherRow = 5, kHddRow = 9, kAuthRow = 10,
                 kAcctRow = 11;
// The tray keywords in the order the request is expected to name them. FakeDevproc_Rows writes the
// feature keywords, a bar and then the tray keywords, so this is the text that stands behind the
// bar.
constexpr char kModelTrays[] = "InTray1,InTray2,InTray3,InTray4,InTrayLCT,InTrayManual";

// A global because the window procedure and the page hook are plain functions without access to
// the fixture. Tests set it to 0 directly before the step they measure, so changes reported while
// a page opens are not counted.
int g_changed = 0;  // PSM_CHANGED seen by the sheet window
// The updates the page hook was told of, oldest first. Tests compare the whole vector, which
// checks the order as well as the number: a key change is expected before the refresh.
std::vector<std::string> g_page_updates;

// Counts the change reports and passes every message on to the default handling. The sheet window
// and the child window page_ share this class, so a report sent to either of them is counted.
LRESULT CALLBACK sheet_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == PSM_CHANGED) ++g_changed;
  return DefWindowProcW(h, msg, wp, lp);
}

// Turns an update into a short word so that a failed comparison prints readably. Whatever is
// neither Refresh nor Recheck is recorded as "key", so a further enumerator would show up under
// that word until it gets a branch of its own.
void record_update(HWND, SheetHandle, DeviceOptionPageUpdate update) {
  g_page_updates.push_back(update == DeviceOptionPageUpdate::Refresh   ? "refresh"
                           : update == DeviceOptionPageUpdate::Recheck ? "recheck"
                                                                      : "key");
}

// Expected message texts are loaded from the same string slots the code under test uses. The tests
// thus pin which slot is shown and not its wording, and a change of the texts does not break them.
std::string msg_text(int slot) {
  char16_t text[300];
  LoadMsgStr(slot, text, 300);
  return platform::to_utf8(text);
}

// Looks up an export and records a failure naming it when it is absent. A fatal assertion cannot
// be used in a function that returns a value, so the null pointer is returned after the failure
// and the caller has to expect it.
template <class F>
F control(HMODULE module, const char* name) {
  F f = GetProcAddressAs<F>(module, name);
  EXPECT_NE(f, nullptr) << name;
  return f;
}

// Asks twice: the first call, with no buffer, gives the size including the terminator, the second
// fills the string, and pop_back takes the terminator off. The journal "usb status\n" has 11
// characters, so the size is 12 and the result is 11 long; an empty journal gives size 1 and an
// empty string.
std::string text_from(HMODULE module, const char* name) {
  auto f = control<FakeDevprocTextFn>(module, name);
  if (!f) return {};
  std::string s(f(nullptr, 0), '\0');
  f(s.data(), static_cast<DWORD>(s.size()));
  s.pop_back();
  return s;
}

// The fixture for the whole file. It owns a sheet context, the property sheet page that points at
// it, two plain windows standing for the sheet and its page, and handles to both scripted
// libraries. Tests script the device's answers, call the acquisition functions with page_ and
// sheet_, and then compare the record, the work data, the journals, the message boxes and the
// recorded notifications.
class Acquisition : public AttachedModelTest {
 protected:
  // The order matters: the printers and the libraries in the driver folder are put in place before
  // the base SetUp, which attaches uiproc to that folder. The handles, cipher keys, windows and
  // hook follow, and the sheet on the network printer comes last, since it needs the printer and
  // the attached model.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(testing_support::install_test_printer(kNetworkPrinter));
    ASSERT_EQ(testing_support::run_printhost({"add-printer", "USB Printer", "--usb"}, root_.path()), 0);
    // Starts the USB printer in the state in which a query succeeds: bidirectional support on and
    // no status bits. Cases that need a refusal change it afterwards.
    ASSERT_NO_FATAL_FAILURE(set_usb_state(PRINTER_ATTRIBUTE_ENABLE_BIDI, 0));
    const fs::path driver = root_.driver_dir();
    if (const char* library = devproc_library()) {
      // Creating a symbolic link fails when the name already exists, so the library already in the
      // folder is removed first.
      fs::remove(driver / "devproc.so");
      fs::create_symlink(library, driver / "devproc.so");
    }
    fs::create_symlink(FAKE_DEVAPICLIENT, driver / "devapiclient.so");
    AttachedModelTest::SetUp();
    if (devproc_library()) {
      // Loading the file that uiproc loads gives a handle on the same module, so what the tests
      // script and read through this handle is the state the code under test works with.
      devproc_.reset(LoadLibraryW(platform::os_path(driver / "devproc.so").c_str()));
      ASSERT_NE(devproc_.get(), nullptr);
      // The export is probed first because a library chosen by a derived fixture may lack it;
      // going through devproc_control would record a failure for that.
      if (GetProcAddress(devproc_.get(), "FakeDevproc_Reset")) devproc_control<FakeDevprocResetFn>("FakeDevproc_Reset")();
    }
    devapi_.reset(LoadLibraryW(platform::os_path(driver / "devapiclient.so").c_str()));
    ASSERT_NE(devapi_.get(), nullptr);
    control<FakeDevApiResetFn>(devapi_.get(), "FakeDevApi_Reset")();
    // The passphrases this test stores are enciphered as uiproc does, with
    // the root's key file.
    auto keys = read_cipher_keys(driver / "cipherkeys.conf");
    ASSERT_TRUE(keys);
    install_cipher_keys(std::move(*keys));

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = sheet_proc;
    wc.lpszClassName = kSheetWindowClass;
    ASSERT_NE(RegisterClassExW(&wc), 0);
    sheet_window_ = CreateWindowExW(0, kSheetWindowClass, u"", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr,
                                    nullptr);
    ASSERT_TRUE(sheet_window_);
    // The window handed to the functions as their page. Being a child of the sheet window, it lets
    // code that looks for the page's parent find the window that counts changes.
    page_ = CreateWindowExW(0, kSheetWindowClass, u"", WS_CHILD, 0, 0, 100, 100, sheet_window_, nullptr, nullptr,
                            nullptr);
    ASSERT_TRUE(page_);
    // Cleared once the windows exist and before the hook is set, so a test starts with empty
    // records even though both variables outlive the fixture.
    g_changed = 0;
    g_page_updates.clear();
    SetDeviceOptionPageHook(record_update);

    ASSERT_NO_FATAL_FAILURE(use_printer(kNetworkPrinter));
    platform::clear_message_box_calls();
  }

  // Runs backwards through what the tests hold: the request and the sheet's acquisition are
  // released first, so that the count of live tables can be checked while the library is still
  // loaded. The printer closes before the base takes the root down, and the library handles go
  // after it.
  void TearDown() override {
    FreeDeviceRequest(&request_);
    ReleaseDeviceAcquisition(&sheet_);
    // The count must be 0 after the release above; anything else means a USB answer was not given
    // back. The check is left out when devproc_ is null, as with the real library, or when the
    // export does not exist.
    if (devproc_.get() && GetProcAddress(devproc_.get(), "FakeDevproc_LiveTables")) {
      EXPECT_EQ(devproc_control<FakeDevprocLiveTablesFn>("FakeDevproc_LiveTables")(), 0);
    }
    SetDeviceOptionPageHook(nullptr);
    if (IsWindow(sheet_window_)) DestroyWindow(sheet_window_);
    UnregisterClassW(kSheetWindowClass, nullptr);
    printer_ = UniquePrinter();
    AttachedModelTest::TearDown();
    devproc_ = UniqueHModule();
    devapi_ = UniqueHModule();
    unload_cipher_keys();
    // An empty policy takes away what a test installed. The policy is process-wide, so leaving it
    // would let one test answer the next one's message boxes.
    platform::set_message_box_policy({});
  }

  // The library that stands in the driver folder as devproc.so; null keeps
  // the real one.
  virtual const char* devproc_library() { return FAKE_DEVPROC; }

  // A printer sheet on the printer, its DevOption the model's default with the
  // device's own address 127.0.0.1.
  void use_printer(const char16_t* name) {
    // Full access is requested because tests write printer data and registry values through this
    // same handle, for instance the stored default record in the dialog tests.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name, printer_.put(), &all));
    // A new context replaces the previous one, so references taken earlier from devoption() or
    // work() are dangling after this call; take them again. The page's lParam is a bare pointer
    // and is set anew at the end for the same reason.
    context_ = std::make_unique<SheetContext>();
    context_->byBuilt = 1;
    context_->byKind = kSheetPrinter;
    context_->prn.hPrinter = printer_.get();
    context_->prn.DevOpt = default_devoption();
    if (std::u16string_view(name) == kNetworkPrinter) set_address(u"127.0.0.1");
    sheet_.lParam = reinterpret_cast<LPARAM>(context_.get());
  }
  // Source 2 makes the record's own address count, whereas 0 means the address of the printer's
  // port. An empty text with source 2 is how tests produce a printer with no address.
  void set_address(std::u16string_view ip) {
    devoption().CustomAcquisition = 2;
    write_wide_field(devoption().IPAddress, ip);
  }

  void set_usb_state(DWORD attributes, DWORD status) {
    testing_support::set_printer_state(kUsbPrinter, attributes, status);
  }

  // A shorthand for reaching the scripted devproc's control exports. It needs a fixture that
  // loaded such a library: with the real devproc, devproc_ is null.
  template <class F>
  F devproc_control(const char* name) { return control<F>(devproc_.get(), name); }
  void answer(const char* what, BOOL a) { devproc_control<FakeDevprocSetAnswerFn>("FakeDevproc_SetAnswer")(what, a); }
  void detect(const char* option, const char* value) {
    devproc_control<FakeDevprocSetOptionFn>("FakeDevproc_SetOption")(option, value);
  }
  std::string devproc_journal() { return text_from(devproc_.get(), "FakeDevproc_Journal"); }
  // The keywords named in requests, with features before the bar and trays behind it. Over USB the
  // feature part is empty, as the USB test shows.
  std::string requested_rows() { return text_from(devproc_.get(), "FakeDevproc_Rows"); }
  template <class F>
  F devapi(const char* name) { return control<F>(devapi_.get(), name); }
  std::string devapi_journal() { return text_from(devapi_.get(), "FakeDevApi_Journal"); }

  // The accessors read through context_ at each call, so they follow a new use_printer; a
  // reference kept from them does not.
  DevOption& devoption() { return context_->prn.DevOpt; }
  PageWorkData& work() { return context_->prn.WorkData; }
  ModelInfo& model() { return *uiproc_tables().model; }

  // The position of an option in its feature's list.
  uint32_t position(size_t feature, std::string_view option) {
    // Finds the row whose keyword matches exactly, case included, and gives its index, because the
    // record's Option array stores positions and not row ids. A keyword that is not there fails
    // the test by name, and 99 is returned so that the comparison using it does not match by
    // accident.
    const auto options = table_rows(uiproc_devoption_table()[feature].pOptions.get());
    for (size_t i = 0; i < options.size(); ++i)
      if (read_ansi_field(options[i].head.szKeyword) == option) return static_cast<uint32_t>(i);
    ADD_FAILURE() << option;
    return 99;
  }
  int32_t paper_id(std::string_view keyword) {
    // Unlike position(), this gives the row's id, since the tray slots store paper ids. A missing
    // keyword is a recorded failure and gives 0.
    for (const auto& row : table_rows(model().pPaperInfo.get()))
      if (read_ansi_field(row.head.szKeyword) == keyword) return row.head.nValue;
    ADD_FAILURE() << keyword;
    return 0;
  }

  // Joins caption and text into one string per box, so that comparing the vector checks how many
  // boxes appeared, their order, their captions and their texts together.
  std::vector<std::string> boxes() {
    std::vector<std::string> out;
    for (const auto& call : platform::message_box_calls())
      out.push_back(platform::to_utf8(call.caption) + ": " + platform::to_utf8(call.text));
    return out;
  }
  // The form a failed query's box has in boxes(): the caption from slot 7, a colon, and the text
  // of the given slot.
  std::string warning(int slot) { return msg_text(7) + ": " + msg_text(slot); }

  UniqueHModule devproc_, devapi_;
  UniquePrinter printer_;
  std::unique_ptr<SheetContext> context_;
  // Holds a bare pointer to context_ in lParam; use_printer keeps the two in step.
  PROPSHEETPAGEW sheet_{};
  HWND sheet_window_ = nullptr, page_ = nullptr;
  // Filled by AcquireDeviceInfo and freed with FreeDeviceRequest. TearDown frees it without asking
  // whether a query ran, so a zeroed request has to be acceptable there.
  DeviceRequest request_{};
};

// --- acquisition ---------------------------------------------------------------

TEST_F(Acquisition, NetworkQueryAsksForEveryFeatureAndTrayAndAppliesTheAnswers) {
  detect("OpMachine", "tv6275");  // the configured machine, in another case
  detect("OpInTray3", "DisOpInTray3");
  detect("OpOutTray1", "enaopouttray1");
  detect("OpHDD", "EnaOpHDD");    // as it is
  detect("OpMemory", "OpMemory8GB");  // no such option: nothing changes
  // Copied after the answers are scripted but before the query, so that later comparisons cover
  // both what the query writes and what applying it writes.
  const DevOption before = devoption();

  // The first flag asks for the device query and the second allows message boxes. The query fills
  // the work data, the request and the tray slots' names; the option answers reach the record
  // later, through ApplyOptionResults.
  ASSERT_TRUE(AcquireDeviceInfo(page_, &sheet_, TRUE, TRUE, &request_));
  EXPECT_EQ(devproc_journal(), "info 127.0.0.1 options=13 trays=6\n");
  // The keywords are compared in order because answers are matched to the model's rows: thirteen
  // features and six trays agree with the counts in the journal line above.
  EXPECT_EQ(requested_rows(),
            "OpMachine,OpInTray3,OpInTray4,OpInTrayLCT,OpDuplex,OpOutTray1,OpHolePunch,OpPostInserter,OpMemory,"
            "OpHDD,DevUserAuthentication,DevAccountTrack,OpFixSecurePrint|" +
                std::string(kModelTrays));
  EXPECT_EQ(work().bAcquireReady, 1u);
  EXPECT_EQ(work().bOptionsAcquired, 1u);
  EXPECT_EQ(work().bUsbPort, 0u);
  EXPECT_STREQ(work().szDeviceAddress, "127.0.0.1");
  // The answered request names the tray slots.
  EXPECT_STREQ(devoption().TraySlot[0].szTray, "InTray1");
  EXPECT_EQ(devoption().TraySlot[4].nTrayId.get(), 1000);
  EXPECT_STREQ(devoption().TraySlot[5].szTray, "InTrayManual");
  EXPECT_STREQ(devoption().TraySlot[6].szTray, "");
  EXPECT_TRUE(boxes().empty());

  // The 7 is a value the function does not produce; finding 0 afterwards proves that it wrote the
  // result and did not just leave the variable alone.
  int cancelled = 7;
  ApplyOptionResults(page_, &sheet_, work().szDeviceAddress, TRUE, &cancelled, &request_);
  EXPECT_EQ(cancelled, 0);
  // Builds the expected record from the old one. The tray slots are copied from the result because
  // the query has named them already; beyond that just the third tray and the finisher may differ,
  // although five answers were scripted.
  DevOption expected = before;
  std::memcpy(expected.TraySlot, devoption().TraySlot, sizeof expected.TraySlot);
  expected.Option[kTray3Row] = position(kTray3Row, "DisOpInTray3");
  expected.Option[kFinisherRow] = position(kFinisherRow, "EnaOpOutTray1");
  // Comparing the raw bytes of the whole record catches a write to a field that no single
  // expectation names.
  EXPECT_EQ(std::memcmp(&devoption(), &expected, sizeof expected), 0);
  // Two options changed, yet the sheet is told once: the report is made per application of results
  // and not per option.
  EXPECT_EQ(g_changed, 1);
  EXPECT_EQ(g_page_updates, std::vector<std::string>{"refresh"});
  EXPECT_TRUE(boxes().empty());  // no machine change

  // Applying the same answers again changes nothing.
  g_changed = 0;
  // The result pointer may be null when the caller does not care whether the user declined.
  ApplyOptionResults(page_, &sheet_, work().szDeviceAddress, TRUE, nullptr, &request_);
  EXPECT_EQ(g_changed, 0);
}

TEST_F(Acquisition, WithoutQueryOnlyTheConnectionIsResolved) {
  // With the query flag off, the connection is worked out and marked ready, but the request stays
  // empty and the device library sees no call.
  ASSERT_TRUE(AcquireDeviceInfo(page_, &sheet_, FALSE, TRUE, &request_));
  EXPECT_EQ(work().bAcquireReady, 1u);
  EXPECT_EQ(work().bOptionsAcquired, 0u);
  EXPECT_EQ(request_.nOptions, 0u);
  EXPECT_EQ(devproc_journal(), "");
}

// Runs each failure twice, with and without messages, and expects the same record, work data and
// journal both times; just the message box may differ. The last part adds the case that needs a
// real job in the printer's queue.
TEST_F(Acquisition, FailuresAreToldOnlyWhenAskedAndLeaveTheRecordAlone) {
  const struct {
    const char* what;
    const char16_t* printer;
    const char16_t* address;  // null: the port's address
    // Names an answer of the scripted library that is switched to FALSE; null leaves them as they
    // are after the reset.
    const char* refuse;       // the answer that is FALSE
    DWORD usb_attributes, usb_status;
    int text;
    // The ready flag expected afterwards: 0 when the connection could not be set up, 1 when the
    // device was reached for and its answer failed. Text 154 occurs with both, so the flag is what
    // tells the two apart.
    DWORD ready;
    // What the library was asked before the failure. An empty text proves that the refusal came
    // before any contact, as with a USB printer that is offline or paused.
    const char* journal;
  } cases[] = {
      {"no address", kNetworkPrinter, nullptr, nullptr, 0, 0, 154, 0, ""},
      {"no network library", kNetworkPrinter, u"127.0.0.1", "bdc", 0, 0, 152, 0, ""},
      {"no answer", kNetworkPrinter, u"127.0.0.1", "info", 0, 0, 154, 1, "info 127.0.0.1 options=13 trays=6\n"},
      {"model refused", kNetworkPrinter, u"127.0.0.1", "model", 0, 0, 153, 1, "info 127.0.0.1 options=13 trays=6\n"},
      {"USB without bidirectional support", kUsbPrinter, nullptr, nullptr, 0, 0, 290, 0, ""},
      {"USB offline", kUsbPrinter, nullptr, nullptr, PRINTER_ATTRIBUTE_ENABLE_BIDI, PRINTER_STATUS_OFFLINE, 291, 0,
       ""},
      {"USB paused", kUsbPrinter, nullptr, nullptr, PRINTER_ATTRIBUTE_ENABLE_BIDI, PRINTER_STATUS_PAUSED, 292, 0, ""},
      {"USB without an answer", kUsbPrinter, nullptr, "usb", PRINTER_ATTRIBUTE_ENABLE_BIDI, 0, 154, 1,
       "usb status\n"},
      // No network library is needed over USB (the case refuses it too).
      {"USB answer of another model", kUsbPrinter, nullptr, "usb-model", PRINTER_ATTRIBUTE_ENABLE_BIDI, 0, 153, 1,
       "usb status\nusb model\n"},
  };
  for (const bool messages : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (messages ? "" : ", silent"));
      // Clears the previous case's journal and refused answers; without it a refusal would carry
      // over into the next row.
      devproc_control<FakeDevprocResetFn>("FakeDevproc_Reset")();
      if (c.refuse) answer(c.refuse, FALSE);
      if (std::u16string_view(c.printer) == kUsbPrinter) {
        ASSERT_NO_FATAL_FAILURE(set_usb_state(c.usb_attributes, c.usb_status));
        if (c.refuse && std::string_view(c.refuse) == "usb-model") answer("bdc", FALSE);
      }
      ASSERT_NO_FATAL_FAILURE(use_printer(c.printer));
      // Source 0 turns to the printer's port for the address; on the network printer used here
      // that yields none, which is the "no address" row.
      if (c.address) set_address(c.address);
      else devoption().CustomAcquisition = 0;
      // Gives the device something that would change the record, so that an unchanged record means
      // the failure was honoured and not that there was nothing to apply.
      detect("OpInTray3", "DisOpInTray3");
      const DevOption before = devoption();
      platform::clear_message_box_calls();
      EXPECT_FALSE(AcquireDeviceInfo(page_, &sheet_, TRUE, messages ? TRUE : FALSE, &request_));
      EXPECT_EQ(std::memcmp(&devoption(), &before, sizeof before), 0);
      EXPECT_EQ(work().bAcquireReady, c.ready);
      EXPECT_EQ(work().bOptionsAcquired, 0u);
      EXPECT_EQ(devproc_journal(), c.journal);
      if (messages) {
        EXPECT_EQ(boxes(), std::vector<std::string>{warning(c.text)});
        ASSERT_EQ(platform::message_box_calls().size(), 1u);
        // The box type also holds button bits, so it is masked down to the icon before the
        // comparison.
        EXPECT_EQ(platform::message_box_calls()[0].type & MB_ICONMASK, MB_ICONWARNING);
      } else {
        EXPECT_TRUE(boxes().empty());
      }
      // Released inside the loop because the next round makes a new context; a USB status held by
      // the old one could not be reached from sheet_ after that.
      ReleaseDeviceAcquisition(&sheet_);
      FreeDeviceRequest(&request_);
    }
  }
  // Jobs waiting in the USB printer's queue.
  ASSERT_NO_FATAL_FAILURE(set_usb_state(PRINTER_ATTRIBUTE_ENABLE_BIDI, 0));
  UniquePrinter job_printer;
  DWORD job = 0;
  // A waiting job refuses the USB query by itself, so the printer is first put back to
  // bidirectional and ready; otherwise an earlier row's state would decide the result.
  ASSERT_NO_FATAL_FAILURE(testing_support::start_test_job(kUsbPrinter, &job_printer, &job));
  ASSERT_NO_FATAL_FAILURE(use_printer(kUsbPrinter));
  platform::clear_message_box_calls();
  EXPECT_FALSE(AcquireDeviceInfo(page_, &sheet_, TRUE, TRUE, &request_));
  EXPECT_EQ(boxes(), std::vector<std::string>{warning(293)});
  // The queue belongs to the spooler and not to the sheet, so the job is deleted here.
  SetJobW(job_printer.get(), job, 0, nullptr, JOB_CONTROL_DELETE);
}

// Follows a USB answer through its life: the query stores it in the work data, applying options
// and trays reads from it, a second query gives the old one back before it asks again, and release
// gives back the last.
TEST_F(Acquisition, UsbStatusIsKeptUntilTheNextQueryOrRelease) {
  ASSERT_NO_FATAL_FAILURE(use_printer(kUsbPrinter));
  devproc_control<FakeDevprocSetTrayFn>("FakeDevproc_SetTray")("InTray2", "A4", "MediaTypeList_Landscape", "Plain",
                                                               "Weight92_130", "Blue", "Punch_ON");
  detect("OpDuplex", "DisOpDuplex");
  ASSERT_TRUE(AcquireDeviceInfo(page_, &sheet_, TRUE, TRUE, &request_));
  EXPECT_EQ(work().bUsbPort, 1u);
  EXPECT_EQ(work().bOptionsAcquired, 1u);
  // A USB printer has no network address, so the field stays empty; the functions below are passed
  // this empty text and work from the stored status instead.
  EXPECT_STREQ(work().szDeviceAddress, "");
  ASSERT_NE(work().pUsbStatus, nullptr);
  // The status comes first and the model check second; options and trays are read after that. The
  // failure table shows the order stopping early: a refused status ends after the first line and a
  // wrong model after the second.
  EXPECT_EQ(devproc_journal(), "usb status\nusb model\nusb options 13\nusb trays 6\n");
  EXPECT_EQ(requested_rows(), "|" + std::string(kModelTrays));

  ApplyOptionResults(page_, &sheet_, work().szDeviceAddress, FALSE, nullptr, &request_);
  EXPECT_EQ(devoption().Option[kDuplexRow].get(), position(kDuplexRow, "DisOpDuplex"));
  ApplyTrayStatus(page_, &sheet_, work().szDeviceAddress, &request_);
  const DevTraySlot& tray2 = devoption().TraySlot[1];
  EXPECT_EQ(tray2.PaperSize.get(), paper_id("A4"));
  // The direction is stored as a number: portrait gives 1 and landscape 2, as the table in the
  // next test and the list's texts show.
  EXPECT_EQ(tray2.PaperDir.get(), 2);
  EXPECT_EQ(tray2.PaperType.get(), 257);
  EXPECT_EQ(tray2.PaperWeight.get(), default_devoption().TraySlot[1].PaperWeight.get());  // not on this model
  EXPECT_EQ(tray2.PaperColor.get(), 262);
  EXPECT_EQ(tray2.PaperPrePunched, 1);
  // A tray the device said nothing of is unknown.
  EXPECT_EQ(devoption().TraySlot[0].PaperSize.get(), -1);
  EXPECT_EQ(devoption().TraySlot[0].PaperPrePunched, 255);

  // The next query gives the previous answer back first; release gives the
  // last one back (the fixture checks none is left).
  FreeDeviceRequest(&request_);
  ASSERT_TRUE(AcquireDeviceInfo(page_, &sheet_, TRUE, TRUE, &request_));
  // The "usb delete" line stands before the second "usb status". Had the new answer been stored
  // first, the old one would have been lost without being given back.
  EXPECT_EQ(devproc_journal(),
            "usb status\nusb model\nusb options 13\nusb trays 6\nusb delete\nusb status\nusb model\nusb options 13\n"
            "usb trays 6\n");
  ReleaseDeviceAcquisition(&sheet_);
  EXPECT_EQ(work().pUsbStatus, nullptr);
  EXPECT_EQ(devproc_control<FakeDevprocLiveTablesFn>("FakeDevproc_LiveTables")(), 0);
}

// Applies one tray's texts at a time to a slot whose fields are preset, and so separates three
// outcomes: a text found in its list stores that row's id, an empty text stores the unknown value,
// and a text in no row leaves the field alone.
TEST_F(Acquisition, TrayTextsBecomeMediaIdsByTheirLists) {
  const int32_t a4 = paper_id("A4");
  const struct {
    const char* what;
    // The kind decides which fields are read at all. "Weight92_130" becomes 261 on kind 1 but
    // leaves the preset 7 on kinds 2 and 3, and on kind 3 the colour and punch fields keep their 7
    // as well.
    int32_t media_kind;  // the model's "Dlg_MediaType" kind
    TrayStatusItem row;
    int16_t size, dir, type, weight, color;
    // The punch field is a byte, so its unknown value is 255 where the wider fields have -1;
    // punched is 1 and not punched is 0.
    BYTE hole;
  } cases[] = {
      {"known texts in any case", 2, {"InTray1", "a4", "mediatypelist_portrait", "PLAIN", "Weight92_130", "white",
                                      "punch_off", 0},
       static_cast<int16_t>(a4), 1, 257, 7, 258, 0},
      {"empty texts are unknown", 2, {"InTray1", "", "", "", "", "", "", 0}, -1, -1, -1, 7, -1, 255},
      {"texts of no row keep the field", 2, {"InTray1", "Folio", "Sideways", "Vellum", "", "Mauve", "Drilled", 0}, 7, 7,
       7, 7, 7, 7},
      {"weight only on kind 1", 1, {"InTray1", "A4", "", "", "Weight92_130", "", "", 0}, static_cast<int16_t>(a4), -1,
       -1, 261, -1, 255},
      {"no colour or hole on kind 3", 3, {"InTray1", "", "", "", "Weight92_130", "Blue", "Punch_ON", 0}, -1, -1, -1, 7,
       7, 7},
  };
  // The model tables are shared by all code under test, so the kind is saved here and put back
  // after the loop.
  const int32_t kind = model().fsDlg_MediaType;
  auto trays = std::make_unique<TrayStatusItem[]>(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    model().fsDlg_MediaType = c.media_kind;
    DevTraySlot& slot = devoption().TraySlot[0];
    // No expected id is 7, so a 7 found afterwards means that the field was not written.
    slot.PaperSize = slot.PaperDir = slot.PaperType = slot.PaperWeight = slot.PaperColor = 7;
    slot.PaperPrePunched = 7;
    trays[0] = c.row;
    // A request built by hand for one tray and no options. It borrows the array that trays owns,
    // so it is not handed to FreeDeviceRequest.
    const DeviceRequest request{0, nullptr, 1, trays.get()};
    ApplyTrayStatus(page_, &sheet_, "", &request);
    EXPECT_EQ(slot.PaperSize.get(), c.size);
    EXPECT_EQ(slot.PaperDir.get(), c.dir);
    EXPECT_EQ(slot.PaperType.get(), c.type);
    EXPECT_EQ(slot.PaperWeight.get(), c.weight);
    EXPECT_EQ(slot.PaperColor.get(), c.color);
    EXPECT_EQ(slot.PaperPrePunched, c.hole);
  }
  model().fsDlg_MediaType = kind;
}

TEST_F(Acquisition, AnEmptyTextFallsBackToTheBuiltInTrayThenTheFirstRow) {
  // A size list without its unknown row: the slot's built-in paper, else
  // the first paper of the list.
  auto& lists = *uiproc_tables().model.media_lists;
  // The original list is moved aside and not copied, so the span taken from it below stays valid
  // until the list is moved back at the end.
  auto saved = std::move(lists.pPaperSize);
  const auto papers = table_rows(saved.get());
  // One row fewer is copied than there is room for; the zeroed last element is the empty row that
  // ends the table.
  lists.pPaperSize = std::make_unique<OptionItem[]>(papers.size());
  std::copy(papers.begin(), papers.end() - 1, lists.pPaperSize.get());  // the unknown row is last
  ASSERT_EQ(read_ansi_field(papers.back().head.szKeyword), "MediaTypeList_Size_Unknown");
  auto trays = std::make_unique<TrayStatusItem[]>(2);
  write_ansi_field(trays[0].szTray, "InTray1");
  write_ansi_field(trays[1].szTray, "InTray2");
  // A reference to the shared defaults and not a copy. The test edits them in place, hence the
  // saved copy and its return at the end.
  DevOption& built_in = default_devoption();
  const DevOption saved_defaults = built_in;
  built_in.TraySlot[0].PaperSize = static_cast<int16_t>(paper_id("Legal"));
  // Slot 0's built-in paper, Legal, is in the list and is used. Slot 1's 9999 is in no row, so the
  // second fallback, the first paper of the list, applies.
  built_in.TraySlot[1].PaperSize = 9999;  // in no list
  const DeviceRequest request{0, nullptr, 2, trays.get()};
  ApplyTrayStatus(page_, &sheet_, "", &request);
  EXPECT_EQ(devoption().TraySlot[0].PaperSize.get(), paper_id("Legal"));
  EXPECT_EQ(devoption().TraySlot[1].PaperSize.get(), papers.front().head.nValue);
  built_in = saved_defaults;
  lists.pPaperSize = std::move(saved);
}

// Replaces the model's trays and features with longer tables to check both limits. Of twelve trays
// T2's place is taken by the automatic one, so T0, T1 and T3 to T10 make ten and T11 is left out;
// of seventy features the first 64 are asked.
TEST_F(Acquisition, OnlyTheFirstTenTraysAndSixtyFourFeaturesAreAsked) {
  // Eleven trays besides the automatic one, which stands third.
  auto trays = std::make_unique<TrayInfo[]>(13);
  for (int i = 0; i < 12; ++i) {
    TrayInfo& t = trays[static_cast<size_t>(i)];
    t.head.cbSize = sizeof t;
    const bool automatic = i == 2;
    write_ansi_field(t.head.szKeyword, automatic ? "InTrayAuto" : "T" + std::to_string(i));
    // The ids follow the original index, so they reveal which tray a slot received: slot 2 must
    // hold 303, tray T3, because the automatic one before it was passed over.
    t.head.nValue = automatic ? 7 : 300 + i;
  }
  auto saved_trays = std::move(model().pInTray);
  model().pInTray = std::move(trays);
  // Seventy features.
  auto features = std::make_unique<DevOptFeature[]>(71);
  for (int i = 0; i < 70; ++i) {
    write_ansi_field(features[static_cast<size_t>(i)].head.szKeyword, "F" + std::to_string(i));
    features[static_cast<size_t>(i)].pOptions = std::make_unique<OptionItem[]>(3);
    write_ansi_field(features[static_cast<size_t>(i)].pOptions[0].head.szKeyword, "Off" + std::to_string(i));
    write_ansi_field(features[static_cast<size_t>(i)].pOptions[1].head.szKeyword, "On" + std::to_string(i));
  }
  auto saved_features = std::move(uiproc_tables().model.devoptions);
  uiproc_tables().model.devoptions = std::move(features);
  // Scripts "On", position 1, for all seventy features, also those beyond the limit. If more than
  // 64 were applied, the extra values would land in the fields behind the Option array.
  for (int i = 0; i < 70; ++i) detect(("F" + std::to_string(i)).c_str(), ("On" + std::to_string(i)).c_str());
  // The fields behind the 64 option entries must not move.
  const DevOption before = devoption();
  // The first byte after the option entries, here the offset of EMFSpool. From there to the
  // record's end everything must stay as it was.
  constexpr size_t kTail = offsetof(DevOption, EMFSpool);

  ASSERT_TRUE(AcquireDeviceInfo(page_, &sheet_, TRUE, FALSE, &request_));
  EXPECT_EQ(request_.nOptions, 64u);
  EXPECT_EQ(request_.nTrays, 10u);
  EXPECT_EQ(devproc_journal(), "info 127.0.0.1 options=64 trays=10\n");
  EXPECT_EQ(requested_rows().substr(requested_rows().find('|')), "|T0,T1,T3,T4,T5,T6,T7,T8,T9,T10");
  EXPECT_STREQ(devoption().TraySlot[9].szTray, "T10");
  EXPECT_EQ(devoption().TraySlot[2].nTrayId.get(), 303);
  ApplyOptionResults(page_, &sheet_, "", FALSE, nullptr, &request_);
  for (size_t i = 0; i < 64; ++i) EXPECT_EQ(devoption().Option[i].get(), 1u) << i;
  EXPECT_EQ(std::memcmp(reinterpret_cast<const BYTE*>(&devoption()) + kTail,
                        reinterpret_cast<const BYTE*>(&before) + kTail, sizeof before - kTail),
            0);

  // The original tables go back before the fixture releases anything, so that TearDown works with
  // the attached model again.
  uiproc_tables().model.devoptions = std::move(saved_features);
  model().pInTray = std::move(saved_trays);
}

// --- another machine -------------------------------------------------------------

TEST_F(Acquisition, AnotherMachineResetsTheRecordAsTheSettingsAndTheUserSay) {
  // Checks what happens when the device names a different machine of this model. The reset takes
  // place when acquisition is automatic or the user agrees; the question is asked just when
  // acquisition is manual and the call is interactive. A declined question stops the answers from
  // being applied, whereas a silent manual call applies them without a reset.
  const DevOption& defaults = default_devoption();
  const struct {
    const char* what;
    bool automatic;
    BOOL interactive;
    int answer;  // 0: no question expected
    const char* machine;
    // Two separate expectations: reset puts the defaults back, applied writes the device's
    // answers. In the "silent" row the machine option becomes TV6262 while the user's other
    // choices stay.
    bool reset, applied;
  } cases[] = {
      {"declined", false, TRUE, IDNO, "TV6262", false, false},
      {"accepted", false, TRUE, IDYES, "TV6262", true, true},
      {"silent", false, FALSE, 0, "TV6262", false, true},
      {"automatic", true, TRUE, 0, "TV6262", true, true},
      {"automatic and silent", true, FALSE, 0, "TV6262", true, true},
      {"the same machine", false, TRUE, 0, "tv6275", false, true},
      // A device that names no machine, or one this model does not know,
      // reports no other one.
      {"no machine named", true, TRUE, 0, "", false, true},
      {"a machine of another model", false, TRUE, 0, "OpMachine1", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(use_printer(kNetworkPrinter));
    devproc_control<FakeDevprocResetFn>("FakeDevproc_Reset")();
    detect("OpMachine", c.machine);
    detect("OpDuplex", "DisOpDuplex");
    // Done before the user's choices are set, so that the tray names the query writes are already
    // part of the copy taken below.
    ASSERT_TRUE(AcquireDeviceInfo(page_, &sheet_, TRUE, FALSE, &request_));
    // The user's own choices since the defaults.
    devoption().AutoAcquisition = c.automatic ? 1 : 0;
    // These fields are given values of their own so that a reset can be seen in each group: an
    // option, the encryption key, the passphrase with its length, and a tray.
    devoption().Option[kHddRow] = position(kHddRow, "DisOpHDD");
    devoption().EncryptionKey = 1;
    devoption().nEncPassphraseLen = 16;
    std::memset(devoption().szEncPassphrase, 0x3C, 16);
    devoption().TraySlot[3].PaperColor = 260;
    // The acquisition setting is in this copy too and is not among the fields put back below, so
    // the comparison also proves that a reset leaves the user's acquisition setting alone.
    const DevOption before = devoption();
    g_changed = 0;
    g_page_updates.clear();
    platform::clear_message_box_calls();
    // The answer is queued before the call because the question is asked from inside it.
    if (c.answer) platform::queue_message_box_answers({c.answer});

    int cancelled = 7;
    ApplyOptionResults(page_, &sheet_, "", c.interactive, &cancelled, &request_);
    if (c.answer) {
      EXPECT_EQ(boxes(), std::vector<std::string>{msg_text(8) + ": " + msg_text(438)});
      ASSERT_EQ(platform::message_box_calls().size(), 1u);
      EXPECT_EQ(platform::message_box_calls()[0].type, UINT(MB_YESNO | MB_ICONQUESTION));
    } else {
      EXPECT_TRUE(boxes().empty());
    }
    // The flag becomes 1 when the user declines and 0 in every other row, the silent ones
    // included.
    EXPECT_EQ(cancelled, c.applied ? 0 : 1);
    DevOption expected = before;
    // Lists what a reset covers: tray slots, encryption key, passphrase with its length, option
    // count and options. A field that is added to the reset must be added here too.
    if (c.reset) {
      std::memcpy(expected.TraySlot, defaults.TraySlot, sizeof expected.TraySlot);
      expected.EncryptionKey = defaults.EncryptionKey;
      std::memcpy(expected.szEncPassphrase, defaults.szEncPassphrase, sizeof expected.szEncPassphrase);
      expected.nEncPassphraseLen = defaults.nEncPassphraseLen;
      expected.OptionCount = defaults.OptionCount;
      std::memcpy(expected.Option, defaults.Option, sizeof expected.Option);
    }
    if (c.applied) {
      // Applied after the reset, as in the code under test: the duplex answer has to survive the
      // return to the defaults.
      expected.Option[kDuplexRow] = position(kDuplexRow, "DisOpDuplex");
      if (std::string_view(c.machine) == "TV6262") expected.Option[kMachineRow] = position(kMachineRow, "TV6262");
    }
    EXPECT_EQ(std::memcmp(&devoption(), &expected, sizeof expected), 0);
    // The reset and the applied answers each report a change. "Accepted" therefore counts 2,
    // "silent" 1 and "declined" 0.
    EXPECT_EQ(g_changed, (c.reset ? 1 : 0) + (c.applied ? 1 : 0));
    EXPECT_EQ(g_page_updates, c.applied ? std::vector<std::string>{"refresh"} : std::vector<std::string>{});
    FreeDeviceRequest(&request_);
  }
}

// --- authentication kinds and encryption key -------------------------------------

class DeviceAuthRead : public Acquisition {
 protected:
  // The passphrase the record stores, enciphered as the page stores it.
  void store_passphrase(const char* plain) {
    // The buffer has the size of the record's field, because the enciphering works in place and
    // the result is copied whole. The returned length is stored beside it, and a length of 0 is
    // treated as failure.
    BYTE field[sizeof devoption().szEncPassphrase] = {};
    std::memcpy(field, plain, std::strlen(plain));
    const DWORD n = EncryptUIPassword(printer_.get(), field, sizeof field);
    ASSERT_GT(n, 0u);
    std::memcpy(devoption().szEncPassphrase, field, sizeof field);
    devoption().nEncPassphraseLen = static_cast<int16_t>(n);
  }
  void device_says(const char* auth, const char* acct, const char* type, const char* passphrase) {
    // The reset comes first so that a result set for an earlier case, such as a failing encryption
    // query, does not reach this one. A test that wants such a failure must set it after this
    // call.
    devapi<FakeDevApiResetFn>("FakeDevApi_Reset")();
    devapi<FakeDevApiSetCapabilityFn>("FakeDevApi_SetCapability")(auth, acct, 0, 0, 2);
    devapi<FakeDevApiSetEncryptionFn>("FakeDevApi_SetEncryption")(type, passphrase);
  }
};

// Each row gives the device's kinds and key, the passphrase already stored, and what must follow.
// The device's passphrase goes to the work data while the record's own stays; the key switch and
// the authentication option are what the record takes over.
TEST_F(DeviceAuthRead, KindsAndEncryptionKeyReachTheRecordAndTheWorkData) {
  ASSERT_TRUE(model().fsEncryptionKey);
  const struct {
    const char* what;
    const char* auth;
    const char* acct;
    const char* type;
    const char* device_passphrase;
    const char* stored;  // null: none stored
    int16_t key_before;
    // The type as stored in the work data: FactoryDefault gives 1, UserDefined 2 and Unidentified
    // 3. Only UserDefined leaves the record's key switched on.
    int type_read;
    int16_t key_after;
    // What the work data keeps of the device's passphrase: at most twenty characters, so the 26
    // characters of "0123456789abcdefghijKLMNOP" end after the j.
    const char* kept;
    // A passphrase that differs from the stored one counts as a change, but a difference in case
    // does not: "phrase-secret-20" against "PHRASE-SECRET-20" gives 0, while "Phrase" against a
    // longer stored one gives 1.
    int changed;
    std::vector<std::string> updates;
  } cases[] = {
      {"user defined turns the key on", "None", "None", "UserDefined", "Phrase-Secret-20", "Phrase-Secret-20", 0, 2,
       1, "Phrase-Secret-20", 1, {"key", "refresh"}},
      {"the same passphrase in another case", "None", "None", "FactoryDefault", "phrase-secret-20", "PHRASE-SECRET-20",
       0, 1, 0, "phrase-secret-20", 0, {"refresh"}},
      {"another passphrase", "None", "None", "FactoryDefault", "Other-Phrase", "Phrase-Secret-20", 0, 1, 0,
       "Other-Phrase", 1, {"refresh"}},
      {"a longer stored passphrase", "None", "None", "FactoryDefault", "Phrase", "Phrase-Secret-20", 0, 1, 0, "Phrase",
       1, {"refresh"}},
      {"nothing stored", "None", "None", "Unidentified", "", nullptr, 1, 3, 0, "", 1, {"key", "refresh"}},
      {"the first twenty characters", "None", "None", "UserDefined", "0123456789abcdefghijKLMNOP", "x", 1, 2, 1,
       "0123456789abcdefghij", 1, {"refresh"}},
      {"an authentication kind changes the options", "Device", "None", "FactoryDefault", "Same", "same", 0, 1, 0,
       "Same", 1, {"refresh"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(use_printer(kNetworkPrinter));
    device_says(c.auth, c.acct, c.type, c.device_passphrase);
    devoption().EncryptionKey = c.key_before;
    if (c.stored) {
      ASSERT_NO_FATAL_FAILURE(store_passphrase(c.stored));
    }
    // Fills the field with another character first, so that the count of zeros below shows the
    // rest of the buffer was cleared and not merely terminated.
    std::memset(work().szDevicePassphrase, 'z', sizeof work().szDevicePassphrase);
    DevOption expected = devoption();
    g_changed = 0;
    g_page_updates.clear();

    ReadDeviceAuthAndEncryption(page_, &sheet_);
    EXPECT_EQ(work().bAuthQueried, 1u);
    EXPECT_EQ(work().bEncryptionRead, 1u);
    EXPECT_EQ(work().nEncryptionType, c.type_read);
    EXPECT_EQ(std::string(work().szDevicePassphrase, strnlen(work().szDevicePassphrase, 21)), c.kept);
    // The field has 21 bytes. For the six characters of "Phrase" the remaining 15 must be zero, so
    // nothing of an earlier, longer passphrase can stay behind the terminator.
    EXPECT_EQ(std::count(std::begin(work().szDevicePassphrase) + std::strlen(c.kept),
                         std::end(work().szDevicePassphrase), '\0'),
              static_cast<long>(21 - std::strlen(c.kept)));
    expected.EncryptionKey = c.key_after;
    if (std::string_view(c.auth) == "Device")
      expected.Option[kAuthRow] = position(kAuthRow, "DevUserAuthentic_Engin");
    // The expected record was copied after the passphrase was stored, so this also checks that the
    // stored enciphered bytes and their length were left alone.
    EXPECT_EQ(std::memcmp(&devoption(), &expected, sizeof expected), 0);
    EXPECT_EQ(g_changed, c.changed);
    EXPECT_EQ(g_page_updates, c.updates);
    // Both sessions went to the device's own address, and ended.
    const std::string journal = devapi_journal();
    // Walks through the journal counting the lines that open a session and those that name the
    // loopback address. The compared text is 16 characters long with its line end, so a longer
    // address beginning the same way would not match.
    size_t checks = 0, to_loopback = 0;
    for (size_t at = journal.find("check "); at != std::string::npos; at = journal.find("check ", at + 1)) {
      ++checks;
      if (journal.compare(at, 16, "check 127.0.0.1\n") == 0) ++to_loopback;
    }
    EXPECT_EQ(checks, 2u);
    EXPECT_EQ(to_loopback, 2u);
    EXPECT_EQ(text_from(devapi_.get(), "FakeDevApi_Violations"), "");
  }
}

// When neither question is answered, the earlier work data and the record stay and the page is
// merely told to recheck. One known kind is enough for a refresh, as the second half shows.
TEST_F(DeviceAuthRead, ADeviceThatAnswersNeitherOnlyRechecksThePage) {
  ASSERT_NO_FATAL_FAILURE(use_printer(kNetworkPrinter));
  device_says("Other", "Other", "UserDefined", "Phrase");
  // Makes the encryption query fail. The scripted kind and passphrase must then not be taken over,
  // which the earlier text left in the work data proves.
  devapi<FakeDevApiSetResultFn>("FakeDevApi_SetResult")("encryption", 3);
  ASSERT_NO_FATAL_FAILURE(store_passphrase("Stored"));
  std::strcpy(work().szDevicePassphrase, "Earlier");
  const DevOption before = devoption();
  ReadDeviceAuthAndEncryption(page_, &sheet_);
  EXPECT_EQ(work().bAuthQueried, 0u);
  EXPECT_EQ(work().bEncryptionRead, 0u);
  EXPECT_STREQ(work().szDevicePassphrase, "Earlier");
  EXPECT_EQ(std::memcmp(&devoption(), &before, sizeof before), 0);
  EXPECT_EQ(g_changed, 0);
  EXPECT_EQ(g_page_updates, std::vector<std::string>{"recheck"});

  // Only the account-track kind known: the options change, the page refreshes.
  device_says("Other", "AccountPassword", "UserDefined", "Phrase");
  devapi<FakeDevApiSetResultFn>("FakeDevApi_SetResult")("encryption", 3);
  g_page_updates.clear();
  ReadDeviceAuthAndEncryption(page_, &sheet_);
  EXPECT_EQ(work().bAuthQueried, 1u);
  EXPECT_EQ(devoption().Option[kAcctRow].get(), position(kAcctRow, "DevAccountTrack_Ena"));
  EXPECT_EQ(devoption().Option[kAuthRow].get(), before.Option[kAuthRow].get());
  EXPECT_EQ(g_changed, 1);
  EXPECT_EQ(g_page_updates, std::vector<std::string>{"refresh"});

  // Release wipes what the work data holds of the device.
  std::strcpy(work().szTypedPassphrase, "Typed");
  ReleaseDeviceAcquisition(&sheet_);
  // Counting 21 zeros checks the whole buffer; a test for an empty string would pass with just the
  // first byte cleared.
  EXPECT_EQ(std::count(std::begin(work().szDevicePassphrase), std::end(work().szDevicePassphrase), '\0'), 21);
  EXPECT_EQ(std::count(std::begin(work().szTypedPassphrase), std::end(work().szTypedPassphrase), '\0'), 21);
}

// --- a devproc without its query exports ------------------------------------------

class AcquisitionWithoutQueries : public Acquisition {
 protected:
  // Puts a devproc without the query functions in the folder, and thereby checks that absent entry
  // points count as failed queries. The failure comes before a connection is ready, so the flag
  // stays 0.
  const char* devproc_library() override { return DLG_ONLY_DEVPROC; }
};

TEST_F(AcquisitionWithoutQueries, EmptySlotsAreFailedQueries) {
  EXPECT_FALSE(AcquireDeviceInfo(page_, &sheet_, TRUE, TRUE, &request_));
  EXPECT_EQ(boxes(), std::vector<std::string>{warning(154)});
  EXPECT_EQ(work().bAcquireReady, 0u);
}

// --- the real devproc against an SNMP agent -----------------------------------------

class AcquisitionOverSnmp : public Acquisition {
 protected:
  // Null leaves the library that is already in the driver folder. The fixture then loads no handle
  // of its own, so the scripted controls must not be used in these tests.
  const char* devproc_library() override { return nullptr; }
  // The agent has to be running and its port set before the base SetUp, so that the real devproc
  // finds it from the first query on.
  void SetUp() override {
    std::string why;
    agent_ = snmp_test::SnmpdAgent::start({"sysDescr ARVELON tarvin 6275", "sysObjectID .1.3.6.1.4.1.47193.1.1",
                                           // Input 3 absent, a duplex path, the finisher's output unit.
                                           "override .1.3.6.1.2.1.43.13.4.1.2.1.2 timeticks 100",
                                           "override .1.3.6.1.4.1.47193.1.1.1.5.6.3.1.5.1 integer 11",
                                           "override .1.3.6.1.2.1.25.2.3.1.2.2 object_id .1.3.6.1.2.1.25.2.1.4"},
                                          why);
    // A machine without a usable agent skips the test. The base SetUp has not run by then, which
    // is why TearDown returns at once when agent_ is null.
    if (!agent_) GTEST_SKIP() << why;
    platform::set_snmp_port(agent_->port());
    Acquisition::SetUp();
  }
  void TearDown() override {
    if (!agent_) return;
    Acquisition::TearDown();
    // Puts the default port back for tests that follow in this process. The agent's own error
    // output is checked last, when nothing queries it any more.
    platform::set_snmp_port(0);
    EXPECT_EQ(agent_->errors(), "");
  }
  std::unique_ptr<snmp_test::SnmpdAgent> agent_;
};

TEST_F(AcquisitionOverSnmp, ThePrintersAnswersFillTheDevOption) {
  // The page's silent acquisition with automatic acquisition on.
  ASSERT_TRUE(devoption().AutoAcquisition.get());
  // Both options start opposite to what the agent reports, so finding the agent's values
  // afterwards proves that they were written.
  devoption().Option[kTray3Row] = position(kTray3Row, "EnaOpInTray3");
  devoption().Option[kDuplexRow] = position(kDuplexRow, "DisOpDuplex");
  ASSERT_TRUE(AcquireDeviceInfo(page_, &sheet_, TRUE, FALSE, &request_));
  EXPECT_EQ(work().bOptionsAcquired, 1u);
  ApplyTrayStatus(page_, &sheet_, work().szDeviceAddress, &request_);
  ApplyOptionResults(page_, &sheet_, work().szDeviceAddress, FALSE, nullptr, &request_);
  EXPECT_EQ(devoption().Option[kTray3Row].get(), position(kTray3Row, "DisOpInTray3"));
  EXPECT_EQ(devoption().Option[kDuplexRow].get(), position(kDuplexRow, "EnaOpDuplex"));
  EXPECT_EQ(devoption().Option[kFinisherRow].get(), position(kFinisherRow, "EnaOpOutTray1"));
  EXPECT_EQ(devoption().Option[kHddRow].get(), position(kHddRow, "EnaOpHDD"));
  // The device's machine name is none of this model's: the record is not
  // reset for it.
  EXPECT_EQ(devoption().Option[kMachineRow].get(), position(kMachineRow, "TV6275"));
  // Trays are not told over SNMP: every tray is unknown.
  EXPECT_STREQ(devoption().TraySlot[0].szTray, "InTray1");
  EXPECT_EQ(devoption().TraySlot[0].PaperSize.get(), -1);
  EXPECT_EQ(devoption().TraySlot[5].PaperType.get(), -1);
  EXPECT_TRUE(boxes().empty());
}

// --- the device data a chosen favourite asks for -----------------------------

class FavouriteDeviceData : public Acquisition {
 protected:
  // Sets up a favourite that needs both lists: header and footer on, an overlay on with operation
  // 2, a model with overlays on the device, and automatic acquisition. The device is given 7 and 3
  // entries, so the two counts cannot be confused.
  void SetUp() override {
    Acquisition::SetUp();
    devapi<FakeDevApiSetCapabilityFn>("FakeDevApi_SetCapability")("None", "None", 0, 0, 2);
    devapi<FakeDevApiSetListCountFn>("FakeDevApi_SetListCount")(kDconHeaderFooterKind, 7);
    devapi<FakeDevApiSetListCountFn>("FakeDevApi_SetListCount")(kDconOverlayKind, 3);
    model().fsOverlay_DlgType = 2;  // overlays on the device
    devoption().AutoAcquisition = 1;
    record().bHeadFooter = 1;
    record().bOverlay_Switch = 1;
    record().nOverlay_Switch_op = 2;
  }
  // The lists are released while the context still exists, and both pointers must be null before
  // the base takes the rest down.
  void TearDown() override {
    SheetLists_Release(&sheet_);
    EXPECT_EQ(work().pDevHeaderFooter, nullptr);
    EXPECT_EQ(work().pDevOverlayList, nullptr);
    Acquisition::TearDown();
  }
  OEMDEV& record() { return context_->prn.OEMDev; }
  // Reads the entry count from the first four bytes of a list buffer. It copies them because the
  // buffer is a plain byte array with no promise about its alignment.
  static DWORD count_in(const BYTE* buffer) {
    DWORD n = 0;
    std::memcpy(&n, buffer, sizeof n);
    return n;
  }
};

// The consecutive journal lines show the header and footer list and the overlay list fetched
// before the single logout. A second access would mean that each list logged in for itself.
TEST_F(FavouriteDeviceData, BothListsComeInOneLoginIntoTheSheetsBuffers) {
  EasySet_RequestDeviceData(&sheet_);
  EXPECT_EQ(work().bHeaderFooterAcquired, 1u);
  EXPECT_EQ(work().bDevOverlayListAcquired, 1u);
  ASSERT_NE(work().pDevHeaderFooter, nullptr);
  ASSERT_NE(work().pDevOverlayList, nullptr);
  EXPECT_EQ(count_in(work().pDevHeaderFooter), 7u);
  EXPECT_EQ(count_in(work().pDevOverlayList), 3u);
  const std::string journal = devapi_journal();
  EXPECT_NE(journal.find("headerfooter 1\nfileinfo 1 kind=9\nlogout 1\nend 1\n"), std::string::npos) << journal;
  EXPECT_EQ(journal.find("access 2"), std::string::npos) << "one login";
  EXPECT_EQ(std::string(work().szDeviceAddress), "127.0.0.1");
  // The buffers stay for the next request.
  BYTE* header_footer = work().pDevHeaderFooter;
  EasySet_RequestDeviceData(&sheet_);
  EXPECT_EQ(work().pDevHeaderFooter, header_footer);
}

// Both lists depend on automatic acquisition. The header and footer list then needs its switch on,
// and the overlay list needs the overlay switch, operation 2 and overlay kind 2; missing one of
// these drops that list alone.
TEST_F(FavouriteDeviceData, OnlyWhatTheSettingsUseIsAskedFor) {
  const struct {
    const char* name;
    int16_t automatic;
    BYTE header_footer, overlay_on, overlay_op;
    int32_t overlay_kind;
    bool want_header_footer, want_overlay;
  } cases[] = {
      {"automatic acquisition off", 0, 1, 1, 2, 2, false, false},
      {"header and footer only", 1, 1, 0, 2, 2, true, false},
      {"an overlay from this computer", 1, 0, 1, 1, 2, false, false},
      {"a model with host overlays", 1, 0, 1, 2, 1, false, false},
      {"the device's overlay", 1, 0, 1, 2, 2, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    devapi<FakeDevApiResetFn>("FakeDevApi_Reset")();
    devapi<FakeDevApiSetCapabilityFn>("FakeDevApi_SetCapability")("None", "None", 0, 0, 2);
    devoption().AutoAcquisition = c.automatic;
    record().bHeadFooter = c.header_footer;
    record().bOverlay_Switch = c.overlay_on;
    record().nOverlay_Switch_op = c.overlay_op;
    model().fsOverlay_DlgType = c.overlay_kind;
    // The flags start at 1 so that a 0 afterwards shows they were cleared, even in the rows where
    // the device is not contacted at all.
    work().bHeaderFooterAcquired = 1;  // from an earlier choice
    work().bDevOverlayListAcquired = 1;
    EasySet_RequestDeviceData(&sheet_);
    EXPECT_EQ(work().bHeaderFooterAcquired, c.want_header_footer ? 1u : 0u);
    EXPECT_EQ(work().bDevOverlayListAcquired, c.want_overlay ? 1u : 0u);
    const std::string journal = devapi_journal();
    EXPECT_EQ(journal.find("headerfooter") != std::string::npos, c.want_header_footer) << journal;
    EXPECT_EQ(journal.find("kind=9") != std::string::npos, c.want_overlay) << journal;
    if (!c.want_header_footer && !c.want_overlay) EXPECT_EQ(journal, "") << "no device contact";
    // Frees the buffers after each row so that the next one starts without them.
    SheetLists_Release(&sheet_);
  }
}

// Separates two failures: without an address the request ends before it touches the flags, whereas
// a refused login happens after they were cleared. In the first case a list obtained earlier
// remains usable.
TEST_F(FavouriteDeviceData, WithoutAnAddressOrALoginNothingIsAcquired) {
  // No address: the flags of an earlier choice stay, nothing is asked.
  set_address(u"");
  work().bHeaderFooterAcquired = 1;
  EasySet_RequestDeviceData(&sheet_);
  EXPECT_EQ(work().bHeaderFooterAcquired, 1u);
  EXPECT_EQ(devapi_journal(), "");

  // A refused login: the flags are cleared and stay so.
  set_address(u"127.0.0.1");
  // Makes the login fail. Choosing a favourite is not a request to the device from the user's
  // point of view, so no message box may follow.
  devapi<FakeDevApiSetResultFn>("FakeDevApi_SetResult")("login", 1);
  EasySet_RequestDeviceData(&sheet_);
  EXPECT_EQ(work().bHeaderFooterAcquired, 0u);
  EXPECT_EQ(work().bDevOverlayListAcquired, 0u);
  EXPECT_TRUE(boxes().empty()) << "choosing a favourite shows no login message";
}

// Only a sheet has the buffers: a dialog's stand-by context or no sheet gets
// none. Freeing them also forgets that they were acquired, so a page does
// not show lists the sheet no longer holds.
TEST_F(FavouriteDeviceData, BuffersBelongToASheetAndGoWithTheirFlags) {
  // A stand-by context has work data of its own, so the page data is not null; the functions have
  // to tell it from a full sheet and must leave its pointers empty.
  auto standby = std::make_unique<StandbySheetContext>();
  PROPSHEETPAGEW standby_page{};
  standby_page.lParam = reinterpret_cast<LPARAM>(standby.get());
  EXPECT_EQ(Sheet_DevHeaderFooter(&standby_page), nullptr);
  EXPECT_EQ(Sheet_DevOverlayList(&standby_page), nullptr);
  EXPECT_EQ(Sheet_DevHeaderFooter(nullptr), nullptr);
  EXPECT_EQ(standby->WorkData.pDevHeaderFooter, nullptr);

  EasySet_RequestDeviceData(&sheet_);
  ASSERT_EQ(work().bHeaderFooterAcquired, 1u);
  ASSERT_EQ(work().bDevOverlayListAcquired, 1u);
  // Called directly on the work data, so the pointers and flags can be checked right after it,
  // before the fixture's own release.
  FreeSheetDeviceData(work());
  EXPECT_EQ(work().pDevHeaderFooter, nullptr);
  EXPECT_EQ(work().pDevOverlayList, nullptr);
  EXPECT_EQ(work().bHeaderFooterAcquired, 0u);
  EXPECT_EQ(work().bDevOverlayListAcquired, 0u);
}

}  // namespace

// --- the device option page and its tray list ------------------------------------

namespace {

// Reads one cell of a report list. The buffer is zeroed and one character longer than the size
// told to the list, so a cell without text gives an empty string.
std::u16string cell(HWND list, int row, int column) {
  char16_t text[261] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 260;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

// The number of columns is taken from the list's header control; -1 says that there is no header,
// which differs from a header with no columns.
int header_count(HWND list) {
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  return header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : -1;
}

// A table row with just its size, keyword and id set. The other fields are zero, and an all-zero
// row is what ends such a table.
TrayInfo tray_row(const char* keyword, int32_t id) {
  TrayInfo row{};
  row.head.cbSize = sizeof(TrayInfo);
  write_ansi_field(row.head.szKeyword, keyword);
  row.head.nValue = id;
  return row;
}

}  // namespace

// Exactly the 20 bytes the model's rule asks; set in code, never shown.
constexpr char16_t kPassphrase[] = u"Key-2718-abcdefghijk";

// Runs the real page procedure on one of its two templates, 102 and 207, over the sheet built by
// the base. Tests drive it through open, notify and command, which send what a property sheet and
// the controls would send.
class DeviceOptionPage : public Acquisition {
 protected:
  // The page goes before the base destroys the sheet window and releases the context it works on.
  // The window is checked first because several tests destroy their page themselves without
  // clearing the handle.
  void TearDown() override {
    if (page_window_ && IsWindow(page_window_)) DestroyWindow(page_window_);
    platform::set_shell_execute_policy({});
    platform::script::clear_dialog_scripts();
    Acquisition::TearDown();
  }

  // The page on template template_id, opened as the sheet opens it.
  HWND open(int template_id) {
    // The sheet page structure is passed as the creation parameter, which is how a property sheet
    // hands it to a page procedure.
    page_window_ = CreateDialogParamW(dialogres_module(), MAKEINTRESOURCEW(template_id), sheet_window_,
                                      &DeviceOptionPageProc, reinterpret_cast<LPARAM>(&sheet_));
    EXPECT_TRUE(page_window_);
    return page_window_;
  }
  // Sends a sheet notification and gives back the page's answer. A dialog procedure leaves that
  // answer in DWLP_MSGRESULT, so the slot is cleared beforehand; otherwise a notification without
  // an answer would return the previous one.
  LRESULT notify(UINT code) {
    NMHDR header{sheet_window_, 0, code};
    SetWindowLongPtrW(page_window_, DWLP_MSGRESULT, 0);
    SendMessageW(page_window_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    return GetWindowLongPtrW(page_window_, DWLP_MSGRESULT);
  }
  // Setting a control's state from code sends no notification, so tests change the control first
  // and then send the matching command through here.
  void command(int id, int code) {
    SendMessageW(page_window_, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(page_window_, id)));
  }
  HWND item(int id) { return GetDlgItem(page_window_, id); }
  // A picture of the window, into PRINTHOST_DIALOG_PNGS when it is set.
  void snapshot(HWND window, const char* name) {
    const char* folder = std::getenv("PRINTHOST_DIALOG_PNGS");
    // Without the environment variable the picture goes into the test's root folder, so the
    // drawing is exercised in either case and leaves nothing elsewhere.
    const fs::path png = folder ? fs::path(folder) / name : root_.path() / name;
    EXPECT_TRUE(platform::snapshot_window(window, png)) << name;
    auto pixels = platform::render_window(window);
    ASSERT_TRUE(pixels);
    // Lists the controls that drew nothing. An empty vector is expected, so a failure prints the
    // ids of the blank ones.
    EXPECT_EQ(platform::undrawn_controls(window, *pixels), std::vector<int>{}) << name << ": controls that show nothing";
  }

  // The list row of a feature row of the model's table.
  int list_row(size_t feature) {
    // Finds a feature by the item data, which holds the feature's id, because features without a
    // choice are left out and list rows and table rows therefore drift apart. The result is -1
    // when the feature is not listed.
    const LRESULT n = SendMessageW(item(1078), LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
      if (SendMessageW(item(1078), LB_GETITEMDATA, i, 0) == uiproc_devoption_table()[feature].head.nValue)
        return static_cast<int>(i);
    return -1;
  }
  // Acts as a user would: first the feature in the list, whose notification fills the combo, and
  // then the option. With the order reversed the combo would still offer another feature's
  // choices.
  void choose_option(size_t feature, std::string_view option) {
    SendMessageW(item(1078), LB_SETCURSEL, list_row(feature), 0);
    command(1078, LBN_SELCHANGE);
    SendMessageW(item(1081), CB_SETCURSEL, position(feature, option), 0);
    command(1081, CBN_SELENDOK);
  }

  HWND page_window_ = nullptr;
};

// The owner-drawn option and web-connection combos have 16-pixel items; the
// page measures nothing else.
TEST_F(DeviceOptionPage, ItemHeightsByControlId) {
  // The two combos must answer 16. For the other two ids the height is set to 0 beforehand and
  // must come back as 0, which shows that the page leaves them alone.
  HWND page = open(207);
  for (const auto& [id, height] : {std::pair{1081, 16}, std::pair{1841, 16}, std::pair{1078, 0}, std::pair{1844, 0}}) {
    MEASUREITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.CtlID = static_cast<UINT>(id);
    item.itemHeight = 0;
    SendMessageW(page, WM_MEASUREITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(static_cast<int>(item.itemHeight), height) << id;
    // The combos were made with that height, before the page had its sheet.
    if (height) EXPECT_EQ(SendDlgItemMessageW(page, id, CB_GETITEMHEIGHT, 0, 0), height) << id;
  }
  page_state::expect_item_heights_as_answered(page);
}

// A stand-by context has work data but no device options, and a page
// without a sheet has neither: every message the page handles leaves them
// alone and the page standing.
TEST_F(DeviceOptionPage, SheetsWithoutDeviceOptionsOrWorkDataTakeEveryMessage) {
  // Tries a context without device options and a page whose lParam is null, each with the
  // encryption key switched off and on. The page must stay in place through activation, commands,
  // leaving, applying and drawing.
  auto standby = std::make_unique<StandbySheetContext>();
  PROPSHEETPAGEW standby_page{};
  standby_page.lParam = reinterpret_cast<LPARAM>(standby.get());
  PROPSHEETPAGEW no_sheet{};
  // With the encryption key too, whose passphrase reaches both.
  const int32_t shipped_key = model().fsEncryptionKey;
  for (const int32_t key : {0, 1})
  for (PROPSHEETPAGEW* which : {&standby_page, &no_sheet}) {
    SCOPED_TRACE(which == &no_sheet ? "no sheet" : "stand-by");
    SCOPED_TRACE(key ? "encryption key" : "no encryption key");
    model().fsEncryptionKey = key;
    page_window_ = CreateDialogParamW(dialogres_module(), MAKEINTRESOURCEW(207), sheet_window_, &DeviceOptionPageProc,
                                      reinterpret_cast<LPARAM>(which));
    ASSERT_TRUE(page_window_);
    notify(PSN_SETACTIVE);
    command(1078, LBN_SELCHANGE);
    command(1081, CBN_SELENDOK);
    command(1841, CBN_SELENDOK);
    command(1851, BN_CLICKED);
    command(2187, BN_CLICKED);
    command(2188, EN_UPDATE);
    command(2188, EN_CHANGE);
    command(2188, EN_KILLFOCUS);
    // With no record to fill there is nothing that could be wrong, so leaving may not be refused
    // even though no web connection is chosen.
    EXPECT_EQ(notify(PSN_KILLACTIVE), 0) << "nothing to refuse";
    notify(PSN_APPLY);
    for (int id : {1078, 1081, 1841, 1844}) {
      // Item 0 is drawn for each owner-drawn control, although the lists may hold nothing here;
      // the page has to cope with a row it has no data for.
      DRAWITEMSTRUCT draw{};
      draw.CtlID = static_cast<UINT>(id);
      draw.hwndItem = item(id);
      draw.itemID = 0;
      draw.hDC = GetDC(item(id));
      SendMessageW(page_window_, WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&draw));
      ReleaseDC(item(id), draw.hDC);
    }
    EXPECT_TRUE(IsWindow(page_window_));
    DestroyWindow(page_window_);
    page_window_ = nullptr;
  }
  model().fsEncryptionKey = shipped_key;
  EXPECT_EQ(standby->WorkData.bEncryptionRead, 0);
}

// Four columns are there in each case and the switches add one each. Class 1 with all three gives
// 7, class 2 leaves out the weight and gives 6, and class 3 adds none and stays at 4.
TEST_F(DeviceOptionPage, TrayListColumnsFollowTheMediaClassAndSwitches) {
  const struct {
    int media_class;
    bool weight, color, hole;
    int columns;
  } rows[] = {
      {3, true, true, true, 4}, {1, true, true, true, 7}, {2, true, true, true, 6}, {1, false, true, false, 5},
      {0, true, false, false, 5},  // no "Dlg_MediaType": the list still follows the switches
  };
  HWND page = open(207);
  HWND list = item(IDC_PRINTER_LIST);
  for (const auto& r : rows) {
    // Packs the row into one number for the failure message: class 1 with just the colour on reads
    // 1010.
    SCOPED_TRACE(r.media_class * 1000 + r.weight * 100 + r.color * 10 + r.hole);
    model().fsDlg_MediaType = r.media_class;
    model().fsMediaWeight = r.weight;
    model().fsMediaColor = r.color;
    model().fsMediaPrePunched = r.hole;
    // Called again for each row on the same list, so it has to replace the earlier columns and not
    // add to them.
    SetupTrayMediaColumns(page);
    EXPECT_EQ(header_count(list), r.columns);
    EXPECT_EQ(FillTrayMediaListView(page, &sheet_, IDC_PRINTER_LIST), r.columns);
  }
}

// Size and orientation items are hidden in all four classes. Weight belongs to class 1, colour and
// punching to classes 1 and 2, type and tray to classes 1 to 3; the last check shows that a
// switched-off weight stays hidden even in class 1.
TEST_F(DeviceOptionPage, MediaTypeDialogsShowItemsByClass) {
  const struct {
    const char* keyword;
    bool shown[4];  // media class 0 to 3, every switch on
  } rows[] = {
      {"MediaTypeList_Size", {false, false, false, false}},  {"MediaTypeList_Orient", {false, false, false, false}},
      {"MediaTypeList_Weight", {false, true, false, false}}, {"MediaTypeList_Color", {false, true, true, false}},
      {"MediaTypeList_Hole", {false, true, true, false}},    {"MediaTypeList_Type", {false, true, true, true}},
      {"MediaTypeList_Tray", {false, true, true, true}},
  };
  model().fsMediaWeight = model().fsMediaColor = model().fsMediaPrePunched = 1;
  for (const auto& r : rows)
    for (int kind = 0; kind < 4; ++kind) {
      model().fsDlg_MediaType = kind;
      EXPECT_EQ(IsMediaListItemShown(r.keyword) != FALSE, r.shown[kind]) << r.keyword << " class " << kind;
    }
  model().fsDlg_MediaType = 1;
  model().fsMediaWeight = 0;
  EXPECT_FALSE(IsMediaListItemShown("MediaTypeList_Weight"));
}

// Filling the list also writes the listed trays' keywords and ids into the record's slots, in list
// order. The automatic tray is skipped without leaving a gap, so InTray2 lands in slot 1, and
// slots behind the last listed tray are left alone.
TEST_F(DeviceOptionPage, TrayListStampsTheListedTraysOnly) {
  // Three real trays and the automatic one, which is never listed.
  auto trays = std::make_unique<TrayInfo[]>(5);
  trays[0] = tray_row("InTray1", 257);
  trays[1] = tray_row("InTrayAuto", 7);
  trays[2] = tray_row("InTray2", 258);
  trays[3] = tray_row("InTrayLCT", 1000);
  model().pInTray = std::move(trays);
  // Marks all slots first, so that the check after filling can tell a stamped slot from an
  // untouched one.
  for (auto& slot : devoption().TraySlot) {
    std::strcpy(slot.szTray, "kept");
    slot.nTrayId.set(99);
  }
  // Slot 0: a size in no row and an unknown type; slot 1: every column known.
  devoption().TraySlot[0].PaperSize.set(12345);
  devoption().TraySlot[0].PaperType.set(-1);
  devoption().TraySlot[0].PaperDir.set(2);
  devoption().TraySlot[1].PaperSize.set(static_cast<int16_t>(paper_id("A4")));
  devoption().TraySlot[1].PaperDir.set(1);
  HWND page = open(207);
  HWND list = item(IDC_PRINTER_LIST);
  SetupTrayMediaColumns(page);
  EXPECT_EQ(FillTrayMediaListView(page, &sheet_, IDC_PRINTER_LIST), 6);
  ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
  const char* stamped[] = {"InTray1", "InTray2", "InTrayLCT"};
  const int32_t ids[] = {257, 258, 1000};
  // The first three slots must carry the new names and ids; the other seven keep their marks.
  for (size_t n = 0; n < 10; ++n) {
    SCOPED_TRACE(n);
    EXPECT_STREQ(devoption().TraySlot[n].szTray, n < 3 ? stamped[n] : "kept");
    EXPECT_EQ(devoption().TraySlot[n].nTrayId.get(), n < 3 ? ids[n] : 99);
  }
  EXPECT_EQ(cell(list, 0, 0), u"Tray 1");
  EXPECT_EQ(cell(list, 2, 0), u"HCF");  // the tray display table's name, not the tray's own
  EXPECT_EQ(cell(list, 0, 1), u"");     // an id in no row
  EXPECT_EQ(cell(list, 0, 3), u"Unknown Type");
  EXPECT_NE(cell(list, 1, 1), u"");
  EXPECT_EQ(cell(list, 1, 2), u"Portrait");
  EXPECT_EQ(cell(list, 0, 2), u"Landscape");

  // Painting a row draws the orientation icon and the texts without failing
  // on the unknown values.
  snapshot(page, "configure-207.png");
  // The orientation column draws from the list's two icons.
  const auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
  ASSERT_TRUE(images);
  EXPECT_EQ(ImageList_GetImageCount(images), 2);
  // Every listed row shows ink on its background, the tray's name at least.
  const auto pixels = platform::render_window(list);
  ASSERT_TRUE(pixels);
  RECT frame{};
  GetWindowRect(list, &frame);
  POINT origin{0, 0};
  ClientToScreen(list, &origin);
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    RECT r{};
    // LVM_GETITEMRECT reads the wanted part of the item from the left field before it fills the
    // rectangle, so this has to be set ahead of the call.
    r.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r)));
    // Item rectangles are relative to the client area but the picture covers the whole window;
    // this offset, the border's width and height, converts one to the other.
    const int dx = origin.x - frame.left, dy = origin.y - frame.top;
    // Takes a pixel near the row's upper left corner as its background, which works for selected
    // and plain rows alike.
    const uint32_t back = pixels->at(dx + r.left + 2, dy + r.top + 1);
    int ink = 0;
    // Counts the pixels that differ from the background. The right edge is cut to the picture
    // because a row can be wider than the visible list.
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < std::min<int>(r.right, pixels->width - dx); ++x)
        if (pixels->at(dx + x, dy + y) != back) ++ink;
    EXPECT_GT(ink, 20);
  }
}

TEST_F(DeviceOptionPage, TwelveTraysListTenAndRefillingKeepsTheScroll) {
  // The automatic tray, twelve numbered ones and the empty end row make fourteen. Ten of the
  // twelve are listed, so the last slot holds InTray10.
  auto trays = std::make_unique<TrayInfo[]>(14);
  trays[0] = tray_row("InTrayAuto", 7);
  for (int i = 1; i <= 12; ++i) trays[static_cast<size_t>(i)] = tray_row(("InTray" + std::to_string(i)).c_str(), 256 + i);
  model().pInTray = std::move(trays);
  HWND page = open(207);
  HWND list = item(IDC_PRINTER_LIST);
  SetupTrayMediaColumns(page);
  FillTrayMediaListView(page, &sheet_, IDC_PRINTER_LIST);
  ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 10);
  EXPECT_STREQ(devoption().TraySlot[9].szTray, "InTray10");
  // Scrolls to the last row first. Refilling removes and adds the rows again, which by itself
  // would put the list back at the top.
  SendMessageW(list, LVM_ENSUREVISIBLE, 9, FALSE);
  const LRESULT top = SendMessageW(list, LVM_GETTOPINDEX, 0, 0);
  ASSERT_GT(top, 0) << "the list must be shorter than its rows for this test";
  FillTrayMediaListView(page, &sheet_, IDC_PRINTER_LIST);
  EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), top);
}

// Template 102 has no tray list, so the function finds no control, gives 0 columns and must not
// stamp the record either.
TEST_F(DeviceOptionPage, WithoutTheTrayListNothingIsStamped) {
  for (auto& slot : devoption().TraySlot) std::strcpy(slot.szTray, "kept");
  HWND page = open(102);
  EXPECT_EQ(FillTrayMediaListView(page, &sheet_, IDC_PRINTER_LIST), 0);
  EXPECT_STREQ(devoption().TraySlot[0].szTray, "kept");
}

namespace {

// Keyword and display text are the same here, so a text found in a control points straight to its
// row.
OptionItem option_row(const char* keyword, int32_t value) {
  OptionItem row{};
  row.head.cbSize = sizeof(OptionItem);
  write_ansi_field(row.head.szKeyword, keyword);
  row.head.nValue = value;
  platform::copy_to_fixed(std::span<char16_t>(row.szDisplay), platform::mb_to_wide(keyword));
  return row;
}

// A feature table of the given features, each with its options' keywords.
DevOptionTable feature_table(const std::vector<std::pair<const char*, std::vector<const char*>>>& features) {
  // One element more than the features given; the zeroed last one ends the table, and each option
  // list gets its own end row in the same way below.
  auto table = std::make_unique<DevOptFeature[]>(features.size() + 1);
  for (size_t i = 0; i < features.size(); ++i) {
    DevOptFeature& f = table[i];
    f.head.cbSize = sizeof(DevOptFeature);
    write_ansi_field(f.head.szKeyword, features[i].first);
    // Ids start at 100 so that they cannot be mistaken for positions, which is what the record
    // stores.
    f.head.nValue = static_cast<int32_t>(100 + i);
    platform::copy_to_fixed(std::span<char16_t>(f.szDisplay), platform::mb_to_wide(features[i].first));
    const auto& options = features[i].second;
    f.pOptions = std::make_unique<OptionItem[]>(options.size() + 1);
    for (size_t k = 0; k < options.size(); ++k) f.pOptions[k] = option_row(options[k], static_cast<int32_t>(k));
  }
  return table;
}

}  // namespace

// Calls the cascade alone on a hand-made table. Putting a tray in switches on the lower numbered
// trays and taking one out switches off the higher ones, while the feeder, which has no number,
// neither triggers nor follows.
TEST_F(DeviceOptionPage, TrayCascadeFollowsOnlyNumberedTrays) {
  // Options: "Dis..." first, "Ena..." second; tray 2 offers neither.
  const DevOptionTable table = feature_table({
      {"OpInTray1", {"DisOpInTray1", "EnaOpInTray1"}},
      {"OpInTray2", {"Standard", "Large"}},
      {"OpInTray3", {"DisOpInTray3", "EnaOpInTray3"}},
      {"OpInTray4", {"DisOpInTray4", "EnaOpInTray4"}},
      {"OpInTray5", {"DisOpInTray5", "EnaOpInTray5"}},
      {"OpInTrayLCT", {"DisOpInTrayLCT", "EnaOpInTrayLCT"}},
  });
  const struct {
    const char* name;
    size_t changed;
    const char* chosen;
    uint32_t start;
    // The option positions after the call. The changed feature keeps its start value, as the
    // function sets just the others: enabling tray 4 from all zeros gives 1 at trays 1 and 3 and
    // leaves tray 4 at 0 for the caller. Tray 2 has no matching option and stays.
    std::array<uint32_t, 6> expected;
  } rows[] = {
      {"enabling tray 4 enables 1 and 3", 3, "EnaOpInTray4", 0, {1, 0, 1, 0, 0, 0}},
      {"disabling tray 3 disables 4 and 5", 2, "disOpInTray3", 1, {1, 1, 1, 0, 0, 1}},
      {"installing the feeder touches no tray", 5, "EnaOpInTrayLCT", 0, {0, 0, 0, 0, 0, 0}},
      {"removing the feeder touches no tray", 5, "DisOpInTrayLCT", 1, {1, 1, 1, 1, 1, 1}},
      {"enabling tray 1 has none below", 0, "EnaOpInTray1", 0, {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    DevOption d{};
    for (size_t i = 0; i < 6; ++i) d.Option[i].set(r.start);
    // The chosen keyword is compared without regard to case; the second row passes "disOpInTray3"
    // for a table that has "DisOpInTray3".
    CascadeInTrayOptions(std::span<const DevOptFeature>(table.get(), 6), d, r.changed, r.chosen);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(d.Option[i].get(), r.expected[i]) << "feature " << i;
  }
}

TEST_F(DeviceOptionPage, ListShowsFeaturesWithAChoiceAndTheirStoredOption) {
  // The model's table, the post inserter cut to its first option in place
  // (the constraint items point into these rows).
  const DevOptFeature* table = uiproc_devoption_table();
  const size_t inserter = 7;
  ASSERT_EQ(read_ansi_field(table[inserter].head.szKeyword), "OpPostInserter");
  ASSERT_GT(table_rows(table[inserter].pOptions.get()).size(), 1u);
  // Emptying the second row's keyword ends the option list there, which leaves the feature with a
  // single choice.
  const_cast<OptionItem&>(table[inserter].pOptions[1]).head.szKeyword[0] = '\0';
  const size_t memory = 8;
  ASSERT_EQ(read_ansi_field(table[memory].head.szKeyword), "OpMemory");
  devoption().Option[kDuplexRow].set(1);
  // A position beyond the feature's options, as a record from elsewhere might hold. The list then
  // shows the feature's name with nothing behind the tab, and the combo opens without a selection.
  devoption().Option[memory].set(77);  // past the feature's options
  open(102);
  notify(PSN_SETACTIVE);
  HWND list = item(1078);
  EXPECT_EQ(list_row(inserter), -1) << "a one-option feature is not listed";
  EXPECT_GE(list_row(inserter + 1), 0);
  // A list row is the feature's display name, a tab and the display name of the stored option.
  auto row_text = [&](size_t feature) {
    char16_t text[160] = {};
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(list_row(feature)), reinterpret_cast<LPARAM>(text));
    return std::u16string(text);
  };
  const auto duplex = table_rows(table[kDuplexRow].pOptions.get());
  EXPECT_EQ(row_text(kDuplexRow), std::u16string(platform::from_fixed(std::span<const char16_t>(table[kDuplexRow].szDisplay))) + u"\t" +
                                      std::u16string(platform::from_fixed(std::span<const char16_t>(duplex[1].szDisplay))));
  EXPECT_EQ(row_text(memory), std::u16string(platform::from_fixed(std::span<const char16_t>(table[memory].szDisplay))) + u"\t");
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(list_row(memory)), 0);
  command(1078, LBN_SELCHANGE);
  EXPECT_EQ(SendMessageW(item(1081), CB_GETCOUNT, 0, 0), static_cast<LRESULT>(table_rows(table[memory].pOptions.get()).size()));
  EXPECT_EQ(SendMessageW(item(1081), CB_GETCURSEL, 0, 0), CB_ERR);
  // Choosing stores the position and reports the change.
  g_changed = 0;
  // Picking the second entry replaces the unusable 77 with position 1 and reports a single change.
  SendMessageW(item(1081), CB_SETCURSEL, 1, 0);
  command(1081, CBN_SELENDOK);
  EXPECT_EQ(devoption().Option[memory].get(), 1u);
  EXPECT_EQ(g_changed, 1);
}

// A tray taken out takes the higher numbered trays with it and one put in
// brings the lower ones; the feeder stays as it was. The list shows every
// new setting and stays on the chosen feature.
TEST_F(DeviceOptionPage, ChoosingATraysSettingCascadesAndTheListShowsIt) {
  const DevOptFeature* table = uiproc_devoption_table();
  // Counts on the fourth tray and the feeder following the third tray in the model's table; the
  // two assertions below stop the test if the table is ever reordered.
  const size_t tray4 = kTray3Row + 1, feeder = kTray3Row + 2;
  ASSERT_EQ(read_ansi_field(table[tray4].head.szKeyword), "OpInTray4");
  ASSERT_EQ(read_ansi_field(table[feeder].head.szKeyword), "OpInTrayLCT");
  // Manual acquisition keeps the activation from asking the device, whose answers would overwrite
  // the options set here.
  devoption().AutoAcquisition.set(0);
  devoption().Option[feeder].set(position(feeder, "EnaOpInTrayLCT"));
  open(207);
  notify(PSN_SETACTIVE);
  auto setting_shown = [&](size_t feature) {
    char16_t text[160] = {};
    SendMessageW(item(1078), LB_GETTEXT, static_cast<WPARAM>(list_row(feature)), reinterpret_cast<LPARAM>(text));
    const std::u16string row(text);
    return row.substr(row.find(u'\t') + 1);
  };
  // The steps build on each other. Taking tray 3 out removes tray 4 too, putting tray 4 in brings
  // tray 3 back, and taking tray 4 out again leaves tray 3 installed.
  const struct {
    size_t feature;
    const char* chosen;
    uint32_t tray3, tray4;
    const char16_t* tray3_shown;
    const char16_t* tray4_shown;
  } steps[] = {
      {kTray3Row, "DisOpInTray3", 0, 0, u"Not Installed", u"Not Installed"},
      {tray4, "EnaOpInTray4", 1, 1, u"Installed", u"Installed"},
      {tray4, "DisOpInTray4", 1, 0, u"Installed", u"Not Installed"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.chosen);
    choose_option(s.feature, s.chosen);
    EXPECT_EQ(devoption().Option[kTray3Row].get(), s.tray3);
    EXPECT_EQ(devoption().Option[tray4].get(), s.tray4);
    EXPECT_EQ(devoption().Option[feeder].get(), position(feeder, "EnaOpInTrayLCT"));
    EXPECT_EQ(setting_shown(kTray3Row), s.tray3_shown);
    EXPECT_EQ(setting_shown(tray4), s.tray4_shown);
    EXPECT_EQ(setting_shown(feeder), u"Installed");
    // The cascade rewrites the texts of other rows, so the selection in the list and the choice in
    // the combo are checked again afterwards.
    EXPECT_EQ(SendMessageW(item(1078), LB_GETCURSEL, 0, 0), list_row(s.feature));
    EXPECT_EQ(SendMessageW(item(1081), CB_GETCURSEL, 0, 0), static_cast<LRESULT>(position(s.feature, s.chosen)));
  }
}

// Both page layouts open on the list's first feature, the machine type, and
// its setting combo offers that feature's choices at the stored one.
TEST_F(DeviceOptionPage, OpensOnTheFirstFeatureWithItsChoicesInTheCombo) {
  const DevOptFeature* table = uiproc_devoption_table();
  ASSERT_EQ(read_ansi_field(table[kMachineRow].head.szKeyword), "OpMachine");
  devoption().AutoAcquisition.set(0);  // no device answer replaces the stored choices
  // The next feature stores another position, so the combo shows whose choice it is.
  devoption().Option[kMachineRow].set(0);
  devoption().Option[kTray3Row].set(1);
  // The expected choices are read from the model's table, so the test holds for another set of
  // machines as long as there are at least two.
  std::vector<std::u16string> machines;
  for (const OptionItem& row : table_rows(table[kMachineRow].pOptions.get()))
    machines.emplace_back(platform::from_fixed(std::span<const char16_t>(row.szDisplay)));
  ASSERT_GT(machines.size(), 1u);
  for (const int template_id : {102, 207}) {
    SCOPED_TRACE(template_id);
    open(template_id);
    notify(PSN_SETACTIVE);
    EXPECT_EQ(list_row(kMachineRow), 0);
    EXPECT_EQ(SendMessageW(item(1078), LB_GETCURSEL, 0, 0), 0);
    std::vector<std::u16string> offered;
    for (LRESULT i = 0; i < SendMessageW(item(1081), CB_GETCOUNT, 0, 0); ++i) {
      char16_t text[64] = {};
      SendMessageW(item(1081), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      offered.emplace_back(text);
    }
    EXPECT_EQ(offered, machines);
    EXPECT_EQ(SendMessageW(item(1081), CB_GETCURSEL, 0, 0), 0);
    DestroyWindow(page_window_);
    page_window_ = nullptr;
  }
}

// The media type button waits for a manual setting or a failed query, since
// an acquired tray list is the device's own; Start Up needs an address to
// open or the web utility to start.
TEST_F(DeviceOptionPage, MediaAndStartUpButtonsFollowTheAcquisitionAndTheAddress) {
  // One row for each combination that matters. The media button is disabled just when acquisition
  // is automatic and the query was answered; the start button is disabled just when there is
  // neither an address nor the web utility.
  const struct {
    const char* name;
    int16_t automatic;
    BOOL answers;
    const char16_t* address;
    BYTE vistaweb;
    bool media, start_up;
  } rows[] = {
      {"manual", 0, TRUE, u"127.0.0.1", 0, true, true},
      {"acquired", 1, TRUE, u"127.0.0.1", 0, false, true},
      {"query failed", 1, FALSE, u"127.0.0.1", 0, true, true},
      {"no address", 0, TRUE, u"", 0, true, false},
      {"no address, web utility", 0, TRUE, u"", 1, true, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    devoption().AutoAcquisition.set(r.automatic);
    devoption().Vistaweb = r.vistaweb;
    set_address(r.address);
    // Set before the page opens, since the activation makes the query. A later row sets it again,
    // so a refused answer does not carry over.
    answer("info", r.answers);
    open(207);
    notify(PSN_SETACTIVE);
    EXPECT_EQ(IsWindowEnabled(item(1847)) != FALSE, r.media);
    EXPECT_EQ(IsWindowEnabled(item(1842)) != FALSE, r.start_up);
    DestroyWindow(page_window_);
    page_window_ = nullptr;
  }
}

// With automatic acquisition the device's own key setting and passphrase
// show, locked; a passphrase of a kind the device does not name stays unshown.
// Set by hand, or by a device that did not answer, the key is the user's.
TEST_F(DeviceOptionPage, TheDevicesEncryptionKeyShowsLockedWhenAcquiredAutomatically) {
  ASSERT_NE(model().fsEncryptionKey, 0);
  const struct {
    const char* type;
    int16_t automatic;
    // The result of the encryption query: 0 lets the device answer, 3 makes it fail. The last row
    // shows that after a failure the page behaves as with manual setting although acquisition is
    // automatic.
    LONG answer;
    bool key;
    const char16_t* shown;
    bool locked;
  } rows[] = {
      {"UserDefined", 1, 0, true, u"Phrase-Secret-20", true},
      {"FactoryDefault", 1, 0, false, u"Phrase-Secret-20", true},
      {"Unidentified", 1, 0, false, u"", true},
      {"UserDefined", 0, 0, false, u"", false},
      {"UserDefined", 1, 3, false, u"", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.type) + (r.automatic ? ", automatic" : ", manual") + (r.answer ? ", unanswered" : ""));
    devapi<FakeDevApiResetFn>("FakeDevApi_Reset")();
    devapi<FakeDevApiSetCapabilityFn>("FakeDevApi_SetCapability")("None", "None", 0, 0, 2);
    devapi<FakeDevApiSetEncryptionFn>("FakeDevApi_SetEncryption")(r.type, "Phrase-Secret-20");
    devapi<FakeDevApiSetResultFn>("FakeDevApi_SetResult")("encryption", r.answer);
    devoption().AutoAcquisition.set(r.automatic);
    // The record's key starts off, so a checked box must come from the device's answer.
    devoption().EncryptionKey.set(0);
    open(207);
    notify(PSN_SETACTIVE);
    EXPECT_EQ(IsDlgButtonChecked(page_window_, 2187), r.key ? BST_CHECKED : BST_UNCHECKED);
    char16_t shown[80] = {};
    GetDlgItemTextW(page_window_, 2188, shown, 80);
    EXPECT_EQ(std::u16string(shown), r.shown);
    EXPECT_EQ(IsWindowEnabled(item(2187)) == FALSE, r.locked);
    // The edit is disabled for two reasons: the device's value is locked, or the key is off and
    // there is nothing to type. In the manual rows it is the second one.
    EXPECT_EQ(IsWindowEnabled(item(2188)) == FALSE, r.locked || !r.key);
    DestroyWindow(page_window_);
    page_window_ = nullptr;
  }
}

TEST_F(DeviceOptionPage, StartUpOpensOnlyWithTheWebUtilityOff) {
  // Pretends that the browser started, as results above 32 mean success, and keeps the test from
  // opening anything.
  platform::set_shell_execute_policy([](const platform::ShellExecuteCall&) { return INT_PTR{42}; });
  open(207);
  notify(PSN_SETACTIVE);
  ASSERT_STREQ(work().szDeviceAddress, "127.0.0.1");
  // Shows how the address becomes a page address. An IPv6 address loses its zone and gets
  // brackets, so "fe80::1%4" turns into "[fe80::1]"; a text with '@' or '/' or an empty one opens
  // nothing. The web utility setting holds back button 1842 but not 1103.
  const struct {
    const char* address;
    BYTE vistaweb;
    int button;
    const char* url;
  } rows[] = {
      {"192.0.2.7", 0, 1842, "http://192.0.2.7/"},   {"fe80::1%4", 0, 1842, "http://[fe80::1]/"},
      {"printer.example", 0, 1103, "http://printer.example/"}, {"a@b", 0, 1842, nullptr},
      {"h/x", 0, 1103, nullptr},                       {"", 0, 1842, nullptr},
      {"192.0.2.7", 1, 1842, nullptr},                 {"192.0.2.7", 1, 1103, "http://192.0.2.7/"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.address) + " button " + std::to_string(r.button));
    // The whole field is cleared first, so that nothing of a longer address from the previous row
    // remains behind a shorter one.
    std::memset(work().szDeviceAddress, 0, sizeof work().szDeviceAddress);
    std::strcpy(work().szDeviceAddress, r.address);
    devoption().Vistaweb = r.vistaweb;
    platform::clear_shell_execute_calls();
    command(r.button, BN_CLICKED);
    const auto calls = platform::shell_execute_calls();
    ASSERT_EQ(calls.size(), r.url ? 1u : 0u);
    if (r.url) EXPECT_EQ(calls[0].url, r.url);
  }
}

// Returning to the page asks the device again, except when the sheet was applied after the page
// was left. Leaving starts this afresh: an Apply made while the page was current counts no more
// once it has been left, so the last return asks.
TEST_F(DeviceOptionPage, ApplyThenReturningAsksNothingSwitchingWithoutApplyAsks) {
  devoption().AutoAcquisition.set(1);
  open(207);
  notify(PSN_SETACTIVE);
  EXPECT_NE(devproc_journal().find("info 127.0.0.1"), std::string::npos);
  // Another page is current when the sheet applies: this page only sees
  // the Apply, then becomes current again.
  EXPECT_EQ(notify(PSN_KILLACTIVE), FALSE);
  // Empties the journal, so that the empty text expected below proves that neither the Apply nor
  // the return asked anything.
  devproc_control<FakeDevprocResetFn>("FakeDevproc_Reset")();
  EXPECT_EQ(notify(PSN_APPLY), PSNRET_NOERROR);
  notify(PSN_SETACTIVE);
  EXPECT_EQ(devproc_journal(), "") << "Apply on another page, then back: nothing asked";
  // A switch without Apply asks again.
  EXPECT_EQ(notify(PSN_KILLACTIVE), FALSE);
  notify(PSN_SETACTIVE);
  EXPECT_NE(devproc_journal().find("info 127.0.0.1"), std::string::npos);
  // Apply with this page current (the sheet checks it first), then another
  // page and back: the page asks again.
  EXPECT_EQ(notify(PSN_KILLACTIVE), FALSE);
  EXPECT_EQ(notify(PSN_APPLY), PSNRET_NOERROR);
  EXPECT_EQ(notify(PSN_KILLACTIVE), FALSE);
  devproc_control<FakeDevprocResetFn>("FakeDevproc_Reset")();
  notify(PSN_SETACTIVE);
  EXPECT_NE(devproc_journal().find("info 127.0.0.1"), std::string::npos) << "Apply here, away and back";
}

// A missing web connection holds the user on the page just when the list is enabled and has
// entries. In the other two cases the user could not repair it, and a refusal would lock the
// sheet.
TEST_F(DeviceOptionPage, LeavingIsRefusedOnlyOverAChoiceTheUserCanMake) {
  open(207);
  notify(PSN_SETACTIVE);
  HWND combo = item(1841);
  ASSERT_GT(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(notify(PSN_KILLACTIVE), FALSE);
  notify(PSN_SETACTIVE);
  // Selecting -1 takes the selection away and keeps the entries.
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(notify(PSN_KILLACTIVE), TRUE) << "no web connection chosen";
  EnableWindow(combo, FALSE);
  EXPECT_EQ(notify(PSN_KILLACTIVE), FALSE) << "a disabled list refuses nothing";
  EnableWindow(combo, TRUE);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(notify(PSN_KILLACTIVE), FALSE) << "an empty list refuses nothing";
}

// Leaving the page enciphers the typed passphrase into the record, and activating it deciphers it
// into the edit again. The second half checks that a failure to encipher keeps the old bytes and
// does not store the plain text.
TEST_F(DeviceOptionPage, PassphraseIsStoredEncipheredAndShownAgain) {
  ASSERT_NE(model().fsEncryptionKey, 0);
  devoption().AutoAcquisition.set(0);  // the device's own passphrase is not read
  open(207);
  notify(PSN_SETACTIVE);
  // Checking the box from code sends no click, so the command follows by hand; that command is
  // what sets the key in the record and enables the edit.
  CheckDlgButton(page_window_, 2187, BST_CHECKED);
  command(2187, BN_CLICKED);
  ASSERT_EQ(devoption().EncryptionKey.get(), 1);
  ASSERT_TRUE(IsWindowEnabled(item(2188)));
  SetDlgItemTextW(page_window_, 2188, kPassphrase);
  EXPECT_EQ(notify(PSN_KILLACTIVE), FALSE);
  const int16_t length = devoption().nEncPassphraseLen.get();
  ASSERT_GT(length, 0);
  const std::string bytes(reinterpret_cast<const char*>(devoption().szEncPassphrase), sizeof devoption().szEncPassphrase);
  EXPECT_EQ(bytes.find("2718"), std::string::npos) << "the passphrase never stands in the record";
  // Emptied so that the text found after the next activation must have come from the record.
  SetDlgItemTextW(page_window_, 2188, u"");
  notify(PSN_SETACTIVE);
  char16_t shown[80] = {};
  GetDlgItemTextW(page_window_, 2188, shown, 80);
  EXPECT_EQ(std::u16string(shown), kPassphrase);

  // One that cannot be stored enciphered (no cipher now) warns, refuses
  // leaving and keeps the stored one.
  const DevOption before = devoption();
  // Takes the cipher away, so the next attempt to store fails. The page must then answer TRUE to
  // the request to leave, and the box must use slot 445 for its text.
  reset_ui_encryption_info();
  SetDlgItemTextW(page_window_, 2188, u"Key-3141-abcdefghijk");
  EXPECT_EQ(notify(PSN_KILLACTIVE), TRUE);
  EXPECT_EQ(std::memcmp(before.szEncPassphrase, devoption().szEncPassphrase, sizeof before.szEncPassphrase), 0);
  EXPECT_EQ(devoption().nEncPassphraseLen.get(), length);
  ASSERT_FALSE(boxes().empty());
  EXPECT_EQ(boxes().back(), msg_text(1) + ": " + msg_text(445));
}

// Typing another passphrase turns Apply on; typing back the stored one does not.
TEST_F(DeviceOptionPage, TypingAnotherPassphraseIsAChange) {
  devoption().AutoAcquisition.set(0);
  open(207);
  notify(PSN_SETACTIVE);
  CheckDlgButton(page_window_, 2187, BST_CHECKED);
  command(2187, BN_CLICKED);
  SetDlgItemTextW(page_window_, 2188, kPassphrase);
  ASSERT_EQ(notify(PSN_KILLACTIVE), FALSE);
  // The typed text is compared with the stored passphrase after deciphering. The first text
  // differs in its last letter and counts as a change, the second is the stored one and does not.
  for (const auto& [typed, change] : {std::pair{u"Key-2718-abcdefghijX", true}, std::pair{kPassphrase, false}}) {
    SCOPED_TRACE(change ? "another" : "the stored one");
    g_changed = 0;
    SetDlgItemTextW(page_window_, 2188, typed);
    command(2188, EN_UPDATE);
    EXPECT_EQ(g_changed > 0, change);
  }
}

// Refresh and a new acquisition setting ask the device only when the user
// says so: Refresh after its question, the setting after OK with something
// changed, which is a change of the sheet too.
TEST_F(DeviceOptionPage, RefreshAndAcquisitionSettingAskTheDeviceOnlyWhenTheUserSaysSo) {
  devoption().AutoAcquisition.set(0);
  open(207);
  notify(PSN_SETACTIVE);
  // Looks for a query in the journal. It is meaningful just after a reset, which each step below
  // makes before it acts.
  const auto asked = [&] { return devproc_journal().find("info 127.0.0.1") != std::string::npos; };
  for (const int reply : {IDNO, IDYES}) {
    SCOPED_TRACE(reply == IDYES ? "refresh, yes" : "refresh, no");
    // The policy answers each box with this reply, and the box is still recorded, so its text can
    // be checked too.
    platform::set_message_box_policy([reply](const platform::MessageBoxCall&) { return reply; });
    platform::clear_message_box_calls();
    devproc_control<FakeDevprocResetFn>("FakeDevproc_Reset")();
    command(1062, BN_CLICKED);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], msg_text(8) + ": " + msg_text(155));
    EXPECT_EQ(asked(), reply == IDYES);
  }
  // The answers given for the refresh question end here, so the setting steps below do not inherit
  // them.
  platform::set_message_box_policy({});
  const struct {
    const char* name;
    int button;     // 0: none
    int end;
    bool asks;
  } settings[] = {{"OK, nothing changed", 0, IDOK, false}, {"automatic, cancelled", 1851, IDCANCEL, false},
                  {"automatic, OK", 1851, IDOK, true}};
  for (const auto& s : settings) {
    SCOPED_TRACE(s.name);
    devoption().AutoAcquisition.set(0);
    devproc_control<FakeDevprocResetFn>("FakeDevproc_Reset")();
    g_changed = 0;
    // Queued before the command because the command opens a modal dialog and returns only after it
    // has closed; the script runs while the dialog is open.
    platform::script::queue_dialog_script([&](const platform::script::ModalDialog& d) {
      if (s.button) {
        CheckDlgButton(d.dialog, s.button, BST_CHECKED);
        SendMessageW(d.dialog, WM_COMMAND, MAKEWPARAM(s.button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(d.dialog, s.button)));
      }
      SendMessageW(d.dialog, WM_COMMAND, MAKEWPARAM(s.end, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(d.dialog, s.end)));
    });
    command(1858, BN_CLICKED);
    EXPECT_EQ(asked(), s.asks);
    // The same expectation serves both checks: a confirmed change of the setting reports a change
    // and asks the device, while OK without a change and Cancel do neither.
    EXPECT_EQ(g_changed > 0, s.asks);
  }
}

// Stores a passphrase through template 207 and then runs template 102, which has no edit for it,
// through activation, leaving and applying. Reading a missing control gives an empty text, and
// that must not be taken as a wish to clear the passphrase.
TEST_F(DeviceOptionPage, ThePageWithoutThePassphraseEditKeepsTheStoredOne) {
  devoption().AutoAcquisition.set(0);
  open(207);
  notify(PSN_SETACTIVE);
  CheckDlgButton(page_window_, 2187, BST_CHECKED);
  command(2187, BN_CLICKED);
  SetDlgItemTextW(page_window_, 2188, kPassphrase);
  ASSERT_EQ(notify(PSN_KILLACTIVE), FALSE);
  ASSERT_GT(devoption().nEncPassphraseLen.get(), 0);
  const DevOption stored = devoption();
  DestroyWindow(page_window_);
  open(102);
  notify(PSN_SETACTIVE);
  EXPECT_EQ(notify(PSN_KILLACTIVE), FALSE);
  notify(PSN_SETACTIVE);
  EXPECT_EQ(notify(PSN_APPLY), PSNRET_NOERROR);
  EXPECT_EQ(std::memcmp(stored.szEncPassphrase, devoption().szEncPassphrase, sizeof stored.szEncPassphrase), 0);
  EXPECT_EQ(stored.nEncPassphraseLen.get(), devoption().nEncPassphraseLen.get());
}

// The model with its sources edited (each replacement applied where it
// stands), compiled into the root before uiproc reads it.
template <class Base>
class EditedModel : public Base {
 protected:
  // Pairs of text to find and its replacement. In each source file just the first occurrence is
  // replaced, and a text that is found nowhere is passed over silently, so tests check the
  // resulting model switch before they rely on it.
  virtual std::vector<std::pair<std::string, std::string>> edits() const = 0;
  // Copies the model's sources with the edits applied into the root, compiles them over the driver
  // folder's model file and then lets the base SetUp attach. Compiling later would have no effect,
  // because the tables are built during the attach.
  void SetUp() override {
    const fs::path folder = this->root_.path() / "model";
    fs::create_directories(folder);
    std::string cmd = (testing_support::build_bin_dir() / "vpdc").string() + " compile -o '" +
                      (this->root_.driver_dir() / "devproc.VPD").string() + "'";
    for (const auto& entry : fs::directory_iterator(testing_support::source_dir() / "model/tarvin6275/devproc")) {
      std::ifstream in(entry.path());
      std::string text((std::istreambuf_iterator<char>(in)), {});
      for (const auto& [from, to] : edits())
        if (const size_t at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
      std::ofstream(folder / entry.path().filename()) << text;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    // A directory is listed in no particular order; sorting makes the compiler's command line the
    // same on each run.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) cmd += " '" + f.string() + "'";
    fs::remove(this->root_.driver_dir() / "devproc.VPD");  // a link to the build's file: never write through it
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    Base::SetUp();
  }
};

class InterimServerPage : public EditedModel<DeviceOptionPage> {
 protected:
  std::vector<std::pair<std::string, std::string>> edits() const override {
    // Switches the interim server on, which the model as shipped has disabled; without it the
    // option this fixture's tests choose would not be offered.
    return {{"InterimAuthenticSetting = Disable", "InterimAuthenticSetting = Enable"}};
  }
};

// The cached login is dropped when exactly one of the old and new kinds is the interim server. A
// change between two other kinds, or choosing the interim server again, keeps it.
TEST_F(InterimServerPage, ChangingToOrFromTheInterimServerDropsTheCachedLogin) {
  ASSERT_NE(model().fsInterimAuthenticSetting, 0);
  devoption().AutoAcquisition.set(0);  // the device's own kind would replace the one set here
  constexpr const char16_t* kCached[] = {u"ControlInfo", u"RenewalFlag", u"InterimUI", u"InterimUITmp"};
  // Writes the four cached values and sets the flags opposite to what a reset leaves: update flag
  // 0 and reset flag 1. After a reset they must read 1 and 0, so either outcome can be told apart.
  auto seed = [&] {
    UniqueHKey key;
    ASSERT_TRUE(MSAuth_OpenSettingKey(printer_.get(), key));
    const DWORD one = 1;
    for (const char16_t* name : kCached)
      ASSERT_EQ(RegSetValueExW(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one),
                ERROR_SUCCESS);
    ASSERT_TRUE(SecReg_WriteUpdateFlag(printer_.get(), 0));
    ASSERT_TRUE(MSAuth_WriteResetFlag(printer_.get(), 1));
    ASSERT_TRUE(SecReg_WriteUserType(printer_.get(), 1));
  };
  auto cached = [&] {
    UniqueHKey key;
    EXPECT_TRUE(MSAuth_OpenSettingKey(printer_.get(), key));
    int n = 0;
    for (const char16_t* name : kCached)
      n += RegQueryValueExW(key.get(), name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    return n;
  };
  const struct {
    const char* from;
    const char* to;
    bool reset;
  } rows[] = {
      {"DevUserAuthentic_Dis", "DevUserAuthentic_InterSV", true},
      {"DevUserAuthentic_InterSV", "DevUserAuthentic_Engin", true},
      {"DevUserAuthentic_Dis", "DevUserAuthentic_Engin", false},
      {"DevUserAuthentic_InterSV", "DevUserAuthentic_InterSV", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.from) + " to " + r.to);
    ASSERT_NO_FATAL_FAILURE(seed());
    devoption().Option[kAuthRow].set(position(kAuthRow, r.from));
    open(207);
    notify(PSN_SETACTIVE);
    // Goes through the list and combo so that the page sees the change as a user's choice; the
    // cached login is looked at after the Apply that follows.
    choose_option(kAuthRow, r.to);
    EXPECT_EQ(notify(PSN_APPLY), PSNRET_NOERROR);
    EXPECT_EQ(cached(), r.reset ? 0 : 4);
    EXPECT_EQ(SecReg_ReadUpdateFlag(printer_.get()), r.reset ? 1u : 0u);
    DWORD reset_flag = 9;
    EXPECT_TRUE(MSAuth_ReadResetFlag(printer_.get(), &reset_flag));
    EXPECT_EQ(reset_flag, r.reset ? 0u : 1u);
    BYTE type = 0;
    EXPECT_TRUE(SecReg_ReadAuthType(printer_.get(), &type));
    // The authentication type is written on each Apply, with or without a reset, and must agree
    // with the option now in the record.
    EXPECT_EQ(type, static_cast<BYTE>(GetAuthTypeOfDevOption(&devoption())));
    DestroyWindow(page_window_);
  }
}

// --- the acquisition setting dialog -----------------------------------------------

// Rows wider than the list scroll into view: the horizontal extent covers
// the widest row as the list draws it, its tab stop included, and no more
// than that.
TEST_F(InterimServerPage, TheOptionListScrollsToTheEndOfItsWidestRow) {
  devoption().AutoAcquisition.set(0);  // the device's own kind would replace the one set here
  devoption().Option[kAuthRow].set(position(kAuthRow, "DevUserAuthentic_InterSV"));
  open(102);
  notify(PSN_SETACTIVE);
  ShowWindow(sheet_window_, SW_SHOW);
  ShowWindow(page_window_, SW_SHOW);
  HWND list = item(1078);
  // Highlight and focus rectangle would count as ink reaching the row's right edge, so both are
  // removed before anything is measured.
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);  // no highlight
  SetFocus(item(1062));                                           // and no focus rectangle
  RECT narrow{};
  GetClientRect(list, &narrow);
  const auto extent = static_cast<int>(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0));
  EXPECT_GT(extent, narrow.right);
  EXPECT_TRUE(GetWindowLongPtrW(list, GWL_STYLE) & WS_HSCROLL);
  // The rightmost inked column of the top row, -1 for none.
  auto ink_end = [&] {
    RECT c{}, wr{};
    GetClientRect(list, &c);
    GetWindowRect(list, &wr);
    POINT origin{0, 0};
    ClientToScreen(list, &origin);
    auto p = platform::render_window(list);
    EXPECT_TRUE(p) << p.error().message;
    if (!p) return -1;
    RECT r{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(SendMessageW(list, LB_GETTOPINDEX, 0, 0)),
                 reinterpret_cast<LPARAM>(&r));
    for (int x = c.right - 1; x >= 0; --x)
      for (int y = r.top; y < r.bottom; ++y)
        if ((p->at(origin.x - wr.left + x, origin.y - wr.top + y) & 0xFFFFFFu) != 0xFFFFFFu) return x;
    return -1;
  };
  // Each row's end, measured with the list made wide enough to cut none.
  RECT wr{}, page{};
  GetWindowRect(list, &wr);
  GetClientRect(page_window_, &page);
  // Made wide enough that no row is cut off, so the measured end is the true one. The check after
  // it makes sure there is room beyond the extent.
  SetWindowPos(list, nullptr, 0, 0, page.right - 20, wr.bottom - wr.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT wide{};
  GetClientRect(list, &wide);
  ASSERT_GT(wide.right, extent + 10);
  EXPECT_FALSE(GetWindowLongPtrW(list, GWL_STYLE) & WS_HSCROLL) << "the bar goes where the rows fit";
  int widest = -1, widest_row = -1;
  for (LRESULT row = 0; row < SendMessageW(list, LB_GETCOUNT, 0, 0); ++row) {
    SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(row), 0);
    // A strict comparison keeps the first of several equally wide rows.
    if (const int end = ink_end(); end > widest) {
      widest = end;
      widest_row = static_cast<int>(row);
    }
  }
  EXPECT_EQ(widest_row, list_row(kAuthRow)) << "the interim server's row is the widest";
  EXPECT_GT(widest, narrow.right) << "and wider than the list";
  EXPECT_LT(widest, extent) << "the extent reaches its end";
  // Together with the check above this pins the extent from both sides: it must lie beyond the
  // last inked column, but by no more than 8 pixels.
  EXPECT_GE(widest, extent - 8) << "and not much further";
  // Back at its size the list shows the row's end at the right end.
  SetWindowPos(list, nullptr, 0, 0, wr.right - wr.left, wr.bottom - wr.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(list_row(kAuthRow)), 0);
  SendMessageW(list, WM_HSCROLL, SB_RIGHT, 0);
  // Scrolled fully to the right, the visible end of the row plus the scroll position must equal
  // the end measured in the wide list; a difference would mean that the last part cannot be
  // reached.
  EXPECT_EQ(ink_end() + GetScrollPos(list, SB_HORZ), widest);
  snapshot(page_window_, "configure-102-scrolled.png");
}

class AcquisitionDialog : public DeviceOptionPage {
 protected:
  // Dialog 154 over the page's sheet, acted on by script; its answer.
  INT_PTR run(const std::function<void(HWND)>& script) {
    // The script is queued before the dialog opens, since MyDialogBox returns only when the dialog
    // has closed. Capturing by reference works for the same reason: the caller's script is still
    // alive while it runs.
    platform::script::queue_dialog_script([&](const platform::script::ModalDialog& d) { script(d.dialog); });
    return ui_dialogs::MyDialogBox(dialogres_module(), page_, kAcquisitionTemplate, &AcquisitionDlgProc,
                                   reinterpret_cast<LPARAM>(&sheet_));
  }
  static void click(HWND dialog, int id) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  }
  // Checks the button and then sends its click, because checking alone does not notify the dialog.
  static void tick(HWND dialog, int id) {
    CheckDlgButton(dialog, id, BST_CHECKED);
    click(dialog, id);
  }
  // Writes a default record of a chosen length to the printer. A shorter length cuts the record
  // off and a longer one pads it with zeros, so the tests can offer sizes that do not fit.
  void write_default(size_t bytes, int16_t automatic, BYTE source, std::u16string_view address) {
    DevOption d = default_devoption();
    d.AutoAcquisition.set(automatic);
    d.CustomAcquisition = source;
    write_wide_field(d.IPAddress, address);
    std::vector<BYTE> data(bytes, 0);
    std::memcpy(data.data(), &d, std::min(bytes, sizeof d));
    ASSERT_EQ(SetPrinterDataW(printer_.get(), u"DefaultDevOption", REG_BINARY, data.data(), static_cast<DWORD>(bytes)),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
};

// Tries OK twice in one dialog: first with the manual source and no address, which is refused with
// one message, and then with an address, which is stored. The second dialog shows that the rule
// belongs to the manual source alone.
TEST_F(AcquisitionDialog, OkStoresTheControlsAndRefusesAnEmptyManualAddress) {
  devoption().AutoAcquisition.set(0);
  set_address(u"10.0.0.1");
  const INT_PTR answer = run([&](HWND d) {
    snapshot(d, "acquisition.png");
    page_state::expect_help_topics(
        d, {{14010, {1851}}, {14020, {1853}}, {14030, {1852}}, {14060, {1855}}, {14070, {1857}}, {9510, {1032}}}, {},
        /*every_control_named=*/false);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 1857)));
    SetDlgItemTextW(d, 1857, u"");
    click(d, IDOK);
    EXPECT_TRUE(IsWindow(d)) << "an empty manual address keeps the dialog open";
    tick(d, 1851);
    SetDlgItemTextW(d, 1857, u"printer.example");
    click(d, IDOK);
  });
  EXPECT_EQ(answer, IDOK);
  // One box for two clicks on OK: the second one was accepted without a message.
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0], msg_text(1) + ": " + msg_text(3) + msg_text(150));
  EXPECT_EQ(devoption().AutoAcquisition.get(), 1);
  EXPECT_EQ(devoption().CustomAcquisition, 2);
  EXPECT_EQ(read_wide_field(devoption().IPAddress), u"printer.example");

  // The port as source: an empty address is accepted and stored empty.
  platform::clear_message_box_calls();
  EXPECT_EQ(run([&](HWND d) {
              tick(d, 1852);
              // With the port as source the address field is disabled, yet its text is still
              // stored on OK, empty in this case.
              EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 1857)));
              SetDlgItemTextW(d, 1857, u"");
              click(d, IDOK);
            }),
            IDOK);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(devoption().CustomAcquisition, 0);
  EXPECT_EQ(read_wide_field(devoption().IPAddress), u"");
}

// The dialog opens on the stored source: its radio checked, the other not.
TEST_F(AcquisitionDialog, OpensOnTheStoredSource) {
  const struct {
    BYTE source;
    int radio, other;
  } rows[] = {{0, 1852, 1855}, {2, 1855, 1852}};
  for (const auto& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.source));
    devoption().CustomAcquisition = r.source;
    EXPECT_EQ(run([&](HWND d) {
                EXPECT_EQ(IsDlgButtonChecked(d, r.radio), static_cast<UINT>(BST_CHECKED));
                EXPECT_EQ(IsDlgButtonChecked(d, r.other), static_cast<UINT>(BST_UNCHECKED));
                click(d, IDCANCEL);
              }),
              IDCANCEL);
  }
}

// The Default button uses the printer's stored record just when its size is exactly the 972 bytes
// of the record. One byte fewer or more, and the built-in defaults are shown instead.
TEST_F(AcquisitionDialog, DefaultComesFromAWholeStoredRecordAndCancelRestores) {
  devoption().AutoAcquisition.set(1);
  set_address(u"10.0.0.1");
  const DevOption opened = devoption();
  const struct {
    size_t bytes;
    bool stored;
  } rows[] = {{972, true}, {971, false}, {973, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.bytes);
    ASSERT_NO_FATAL_FAILURE(write_default(r.bytes, 0, 2, u"stored.example"));
    std::u16string shown;
    int16_t automatic = -1;
    EXPECT_EQ(run([&](HWND d) {
                click(d, 1032);
                char16_t text[80] = {};
                GetDlgItemTextW(d, 1857, text, 80);
                shown = text;
                // Read while the dialog is still open: Default writes into the live record at
                // once, which is why Cancel has to put back the copy made on opening.
                automatic = devoption().AutoAcquisition.get();
                click(d, IDCANCEL);
              }),
              IDCANCEL);
    const DevOption& builtin = default_devoption();
    EXPECT_EQ(shown, r.stored ? u"stored.example" : read_wide_field(builtin.IPAddress));
    EXPECT_EQ(automatic, r.stored ? 0 : builtin.AutoAcquisition.get());
    EXPECT_EQ(std::memcmp(&devoption(), &opened, sizeof opened), 0) << "Cancel puts back what the dialog found";
  }
}

// --- the consumables dialog ----------------------------------------------------------

class ConsumablesDialog : public AcquisitionDialog {
 protected:
  INT_PTR run_consumables(const std::function<void(HWND)>& script) {
    platform::script::queue_dialog_script([&](const platform::script::ModalDialog& d) { script(d.dialog); });
    return ui_dialogs::MyDialogBox(dialogres_module(), page_, kConsumablesTemplate, &ConsumablesDlgProc,
                                   reinterpret_cast<LPARAM>(&sheet_));
  }
  void supply(const char* name, int kind, int value, COLORREF colour = 0) {
    devproc_control<FakeDevprocSetSupplyFn>("FakeDevproc_SetSupply")(name, kind, value, colour);
  }
  // Reads the control's own visible style. IsWindowVisible would also depend on whether the dialog
  // and its parents are shown, which is not the question here.
  static bool shown(HWND dialog, int id) {
    return (GetWindowLongPtrW(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
  }
  static std::u16string text(HWND dialog, int id) {
    char16_t buffer[128] = {};
    GetDlgItemTextW(dialog, id, buffer, 128);
    return buffer;
  }
  // The dialog takes the address from the work data, which the page's acquisition normally fills.
  // These tests open the dialog without the page, so it is written here.
  void SetUp() override {
    AcquisitionDialog::SetUp();
    std::strcpy(work().szDeviceAddress, "127.0.0.1");
  }
};

TEST_F(ConsumablesDialog, RowsFollowTheirKindsAndAnUnreachableDeviceKeepsThem) {
  // The kind decides which parts of a row show: 0 the label alone, 1 a bar with its percentage, 2
  // a state text, and 3 nothing at all.
  supply("Consumable1", 0, 0);
  supply("Consumable2", 1, 80, 0x00FFFF00);
  supply("Consumable3", 1, 60, 0x00FF00FF);
  supply("Consumable4", 1, -5, 0x0000FFFF);  // held to 0..100
  supply("Consumable5", 1, 140, 0);
  for (const char* hidden : {"Consumable6", "Consumable7", "Consumable8", "Consumable9", "Consumable10", "Consumable12"})
    supply(hidden, 3, 0);
  supply("Consumable11", 2, 2);
  // Each row has four controls with consecutive ids: label, state text, bar and percentage. Row 2
  // starts at 1788, so its bar is 1790; row 11's state text is 1784 + 40 + 1 = 1825.
  auto row = [](int k, int part) { return 1784 + 4 * (k - 1) + part; };
  // Kept as a function because it runs twice, after opening and again after the failed refresh;
  // the second run proves that the rows were not cleared.
  auto check = [&](HWND d) {
    std::vector<page_state::HelpTopic> help = {{page_state::kNoTopic, {1015, 1016}}};
    for (const DWORD topic : {7150, 7160, 7170, 7180, 7190, 7191, 7192, 7193, 7194, 7195, 7200, 7196}) {
      // The list already holds the entry without a topic, so its size is the number of the row
      // about to be added: 1 for the first topic, 12 for the last.
      const auto k = static_cast<int>(help.size());
      help.push_back({topic, {}});
      for (int part = 0; part < 4; ++part) help.back().controls.push_back(static_cast<DWORD>(row(k, part)));
    }
    page_state::expect_help_topics(d, help, {}, /*every_control_named=*/false);
    EXPECT_EQ(text(d, row(1, 0)), u"Toner");
    EXPECT_TRUE(shown(d, row(1, 0)));
    EXPECT_FALSE(shown(d, row(1, 1)) || shown(d, row(1, 2)) || shown(d, row(1, 3)));
    EXPECT_EQ(text(d, row(2, 0)), u"    Cyan") << "an indented row of the consumables table";
    const struct {
      int k;
      int level;
      COLORREF colour;
    } levels[] = {{2, 80, 0x00FFFF00}, {3, 60, 0x00FF00FF}, {4, 0, 0x0000FFFF}, {5, 100, 0}};
    for (const auto& l : levels) {
      SCOPED_TRACE(l.k);
      EXPECT_FALSE(shown(d, row(l.k, 1)));
      EXPECT_TRUE(shown(d, row(l.k, 2)) && shown(d, row(l.k, 3)));
      EXPECT_EQ(SendDlgItemMessageW(d, row(l.k, 2), PBM_GETPOS, 0, 0), l.level);
      EXPECT_EQ(static_cast<COLORREF>(SendDlgItemMessageW(d, row(l.k, 2), PBM_GETBARCOLOR, 0, 0)), l.colour);
      EXPECT_EQ(text(d, row(l.k, 3)), platform::mb_to_wide(std::to_string(l.level)) + u"%");
    }
    for (int k : {6, 7, 8, 9, 10, 12})
      for (int part = 0; part < 4; ++part) EXPECT_FALSE(shown(d, row(k, part))) << k << "/" << part;
    EXPECT_TRUE(shown(d, row(11, 1)));
    EXPECT_EQ(text(d, row(11, 1)), u"Nearly Empty");
    EXPECT_FALSE(shown(d, row(11, 2)));
  };
  EXPECT_EQ(run_consumables([&](HWND d) {
              check(d);
              snapshot(d, "consumables.png");
              EXPECT_TRUE(boxes().empty());
              // The device gone: Refresh keeps what was shown, and says
              // that the device gave no answer.
              answer("supplies", FALSE);
              SendMessageW(d, WM_COMMAND, MAKEWPARAM(1782, BN_CLICKED), 0);
              check(d);
              EXPECT_EQ(boxes(), std::vector<std::string>{warning(154)});
              click(d, 2);
            }),
            IDCANCEL);
  EXPECT_NE(devproc_journal().find("supplies 127.0.0.1 rows=12"), std::string::npos);
}

TEST_F(ConsumablesDialog, AnUnsupportedModelIsToldAndTheShopOpens) {
  // The model check fails, so the supplies are not asked for at all; the journal is searched for
  // that at the end.
  answer("modelok", FALSE);
  platform::set_shell_execute_policy([](const platform::ShellExecuteCall&) { return INT_PTR{42}; });
  platform::clear_shell_execute_calls();
  run_consumables([&](HWND d) {
    EXPECT_EQ(text(d, 1788), u"    Cyan") << "labels come from the texts and the table, without a request";
    click(d, 1783);
    // With the model's own page address emptied, the second click has to fall back to the shop's
    // general page, which the second recorded call shows.
    set_supplies_page_address("");
    click(d, 1783);
    click(d, 2);
  });
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0], platform::to_utf8(kNetworkPrinter) + ": Printer is not support.");
  EXPECT_EQ(devproc_journal().find("supplies"), std::string::npos);
  const auto calls = platform::shell_execute_calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].url, "https://supplies.arvelon.example/tarvin6275");
  EXPECT_EQ(calls[1].url, "https://supplies.arvelon.example/");
}

// The model offers no supplies shop.
class ConsumablesWithoutShop : public EditedModel<ConsumablesDialog> {
 protected:
  std::vector<std::pair<std::string, std::string>> edits() const override {
    return {{"SuppliesShop = \"Supplies shop\" shop=1", "SuppliesShop = \"Supplies shop\" shop=0"}};
  }
};

TEST_F(ConsumablesWithoutShop, TheOrderButtonShrinksToNothing) {
  // Makes sure that the edit of the model took effect; without it the button checks would say
  // nothing about the switch.
  ASSERT_EQ(supplies_shop_switch(), 0);
  run_consumables([&](HWND d) {
    RECT r{};
    // The button is shrunk to no size and disabled as well, so it can be reached neither with the
    // mouse nor from the keyboard.
    GetWindowRect(GetDlgItem(d, 1783), &r);
    EXPECT_EQ(r.right - r.left, 0);
    EXPECT_EQ(r.bottom - r.top, 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 1783)));
    click(d, 2);
  });
}

// --- the Configure page and the consumables dialog over the real devproc and snmpd ---

class PagesOverSnmp : public ConsumablesDialog {
 protected:
  const char* devproc_library() override { return nullptr; }
  // Starts the agent before the base fixtures for the same reason as the acquisition fixture over
  // SNMP, and hands it levels and capacities for the supplies in addition to the options.
  void SetUp() override {
    std::string why;
    agent_ = snmp_test::SnmpdAgent::start(
        {"sysDescr ARVELON tarvin 6275", "sysObjectID .1.3.6.1.4.1.47193.1.1",
         // Input 3 absent, a duplex path, the finisher's output unit.
         "override .1.3.6.1.2.1.43.13.4.1.2.1.2 timeticks 100",
         "override .1.3.6.1.4.1.47193.1.1.1.5.6.3.1.5.1 integer 11",
         "override .1.3.6.1.2.1.25.2.3.1.2.2 object_id .1.3.6.1.2.1.25.2.1.4",
         // Toners: 800 of 1000, 50 of 200, none of 100, full at 500; the
         // waste toner box (read inversely) at level 1.
         "override .1.3.6.1.2.1.43.11.1.1.8.1.1 integer 1000", "override .1.3.6.1.2.1.43.11.1.1.9.1.1 integer 800",
         "override .1.3.6.1.2.1.43.11.1.1.8.1.2 integer 200", "override .1.3.6.1.2.1.43.11.1.1.9.1.2 integer 50",
         "override .1.3.6.1.2.1.43.11.1.1.8.1.3 integer 100", "override .1.3.6.1.2.1.43.11.1.1.9.1.3 integer 0",
         "override .1.3.6.1.2.1.43.11.1.1.8.1.4 integer 500", "override .1.3.6.1.2.1.43.11.1.1.9.1.4 integer 500",
         "override .1.3.6.1.2.1.43.11.1.1.8.1.8 integer 10", "override .1.3.6.1.2.1.43.11.1.1.9.1.8 integer 1"},
        why);
    if (!agent_) GTEST_SKIP() << why;
    platform::set_snmp_port(agent_->port());
    ConsumablesDialog::SetUp();
  }
  void TearDown() override {
    if (!agent_) return;
    ConsumablesDialog::TearDown();
    platform::set_snmp_port(0);
    EXPECT_EQ(agent_->errors(), "");
  }
  std::u16string list_text(size_t feature) {
    char16_t text[160] = {};
    SendMessageW(item(1078), LB_GETTEXT, static_cast<WPARAM>(list_row(feature)), reinterpret_cast<LPARAM>(text));
    return text;
  }
  // Gives an option's display text from the model's table, which is what the list shows behind the
  // tab.
  std::u16string option_text(size_t feature, std::string_view option) {
    const auto options = table_rows(uiproc_devoption_table()[feature].pOptions.get());
    return std::u16string(platform::from_fixed(std::span<const char16_t>(options[position(feature, option)].szDisplay)));
  }
  std::unique_ptr<snmp_test::SnmpdAgent> agent_;
};

TEST_F(PagesOverSnmp, RefreshShowsTheAgentsOptionsInTheDevOptionAndTheList) {
  devoption().AutoAcquisition.set(0);  // only the button asks the device
  // The four options start opposite to the agent's answers, so each one found changed afterwards
  // was written by the refresh.
  devoption().Option[kTray3Row] = position(kTray3Row, "EnaOpInTray3");
  devoption().Option[kDuplexRow] = position(kDuplexRow, "DisOpDuplex");
  devoption().Option[kFinisherRow] = position(kFinisherRow, "DisOpOutTray1");
  devoption().Option[kHddRow] = position(kHddRow, "DisOpHDD");
  open(102);
  notify(PSN_SETACTIVE);
  ASSERT_GE(list_row(kDuplexRow), 0);
  const std::u16string before = list_text(kDuplexRow);
  ASSERT_NE(before.find(option_text(kDuplexRow, "DisOpDuplex")), std::u16string::npos);
  // Answers the question that Refresh asks before it contacts the device; the box count at the end
  // shows that it was the only one.
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDYES; });
  g_changed = 0;
  command(1062, BN_CLICKED);
  const struct {
    size_t feature;
    const char* option;
  } rows[] = {{kTray3Row, "DisOpInTray3"}, {kDuplexRow, "EnaOpDuplex"}, {kFinisherRow, "EnaOpOutTray1"},
              {kHddRow, "EnaOpHDD"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.option);
    EXPECT_EQ(devoption().Option[r.feature].get(), position(r.feature, r.option));
    // A feature without a choice is not in the list, so its text is compared only when a row
    // exists; the record is checked in either case.
    if (list_row(r.feature) >= 0) {
      const std::u16string shown = list_text(r.feature);
      EXPECT_EQ(shown.substr(shown.find(u'\t') + 1), option_text(r.feature, r.option));
    }
  }
  EXPECT_GE(g_changed, 1);
  // The question asked before the device is, and nothing else.
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0], msg_text(8) + ": " + msg_text(155));
}

TEST_F(PagesOverSnmp, ConsumablesShowTheAgentsLevelsAndTheWasteBoxState) {
  auto row = [](int k, int part) { return 1784 + 4 * (k - 1) + part; };
  run_consumables([&](HWND d) {
    const struct {
      int k;
      int level;
      COLORREF colour;
    } levels[] = {{2, 80, 0x00FFFF00}, {3, 25, 0x00FF00FF}, {4, 0, 0x0000FFFF}, {5, 100, 0}};
    for (const auto& l : levels) {
      SCOPED_TRACE(l.k);
      EXPECT_TRUE(shown(d, row(l.k, 2)) && shown(d, row(l.k, 3)));
      EXPECT_EQ(SendDlgItemMessageW(d, row(l.k, 2), PBM_GETPOS, 0, 0), l.level);
      EXPECT_EQ(static_cast<COLORREF>(SendDlgItemMessageW(d, row(l.k, 2), PBM_GETBARCOLOR, 0, 0)), l.colour);
      EXPECT_EQ(text(d, row(l.k, 3)), platform::mb_to_wide(std::to_string(l.level)) + u"%");
    }
    EXPECT_TRUE(shown(d, row(11, 1)));
    // The waste box reports 1 of 10. It is read the other way round, as room left, so the low
    // number shows as nearly full and not as nearly empty.
    EXPECT_EQ(text(d, row(11, 1)), u"Nearly Full");
    EXPECT_FALSE(shown(d, row(11, 2)));
    for (int k : {6, 7, 8, 9, 10, 12}) EXPECT_FALSE(shown(d, row(k, 0))) << k;
    click(d, 2);
  });
  EXPECT_TRUE(boxes().empty());
}
