// The device-login client through uiproc.so's exports, against the stand-in
// library linked into each root's driver folder as "devapiclient.so": what
// reaches the library in which order, the sessions' results, the shared load,
// the middle-server description cache and the saved-answer item list.
#include "driver_cipher.h"
#include "support/deliverable.h"
#include "support/temp_root.h"
#include "support/test_printer.h"
#include "support/fake_devapiclient/fake_devapiclient.h"
#include "support/model_edit.h"

#include <devapi_messages.h>
#include <device_login_client.h>
#include <interim_item_list.h>

#include <common/credentials/cipher_keys.h>
#include <common/credentials/credential_cipher.h>
#include <common/credentials/credential_store.h>
#include <common/peers/uiproc_calls.h>
#include <common/devicelogin/device_login_messages.h>
#include <common/credentials/middle_server_cache.h>
#include <common/records/record_text.h>
#include <common/modeldata/vpd_reader.h>

#include <platform/loader.h>
#include <platform/msgbox.h>
#include <platform/root.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <latch>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char16_t kPrinter[] = u"Desk";
// The fake library refuses an address that is not loopback at its check step, so a test that
// expects a session has to use this one.
constexpr char kAddress[] = "127.0.0.1";
// The scenarios' secrets: none may show anywhere but enciphered.
constexpr char kUserPassword[] = "Pw-Secret-9071";
// Both passwords share the word "Secret", and the message box search in
// NoPlainPasswordLeavesTheDriver looks for just that part. Keep it in both if the values change.
constexpr char kDepartmentPassword[] = "Dp-Secret-4452";

// Looks up one of the fake's control exports. Nothing checks the cast, so F must be the export's
// real signature. A failed lookup is reported with EXPECT, since a gtest ASSERT cannot be used in
// a function that returns a value.
template <class F>
F control(HMODULE fake, const char* name) {
  F f = GetProcAddressAs<F>(fake, name);
  EXPECT_NE(f, nullptr) << name;
  return f;
}

// The tests reach these calls through pointers looked up in the loaded uiproc module, as a client
// of its exports would. Helpers such as DCON_BuildInterimItemList are called directly instead.
struct UiprocLogin {
  peers::uiproc::DCON_StartupAndGetAuthFn startup;
  peers::uiproc::DCON_CleanupFn cleanup;
  peers::uiproc::DCON_GetAuthTypeFn auth_type;
  peers::uiproc::DCON_StartupAndConnectFn connect;
  peers::uiproc::DCON_Hidden_StartupAndConnectFn hidden;
  peers::uiproc::DCON_Sizeof_HeaderFooterFn sizeof_header_footer;
  peers::uiproc::DCON_Sizeof_OverlayListFn sizeof_overlay;
  peers::uiproc::DCON_Request_HeaderFooterFn header_footer;
  peers::uiproc::DCON_Request_OverlayListFn overlay;
  peers::uiproc::DCON_Request_DataFn data;
};

// Joins three parties: the uiproc module under test, the fake library that uiproc loads from the
// driver folder, and this process's own cipher, which prepares the credentials. The tests steer
// the fake through its control exports, call uiproc, then compare the fake's journal of calls with
// the expected text.
class DeviceLogin : public testing_support::RootTest {
 protected:
  // The order matters. The printer must exist before it is opened, and the driver folder must be
  // complete before the cipher reads it and before the fake is loaded from it.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(testing_support::install_test_printer(kPrinter));
    HANDLE raw = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &raw, nullptr));
    printer_ = UniquePrinter(raw);
    // A virtual call, so a derived fixture can link another library or change the model before
    // anything is loaded from the folder. The macro is needed because a fatal failure inside a
    // called function returns from that function alone.
    ASSERT_NO_FATAL_FAILURE(prepare_driver_folder());
    // This process enciphers the test's credentials as uiproc.so does: the
    // same model, key file and printer.
    ASSERT_NO_FATAL_FAILURE(load_driver_cipher(root_.driver_dir()));

    fake_path_ = platform::os_path(root_.driver_dir() / "devapiclient.so");
    // This load and the one uiproc makes share one module, so settings made through fake_ act on
    // the library uiproc calls. It also sets the baseline of the load counts: 1 with no session
    // open, 2 while uiproc holds the library.
    if (hold_fake_) {
      fake_ = UniqueHModule(LoadLibraryW(fake_path_.c_str()));
      ASSERT_NE(fake_.get(), nullptr);
      control<FakeDevApiResetFn>(fake_.get(), "FakeDevApi_Reset")();
    }
    uiproc_ = std::make_unique<testing_support::Deliverable>("uiproc");
    ASSERT_TRUE(*uiproc_);
    const auto& u = *uiproc_;
    // Filled by position, so this list must keep the order of UiprocLogin's members. Each lookup
    // takes its type from the member, so a swapped pair with different signatures fails to
    // compile, but two members of the same type would swap silently.
    api_ = {u.get<decltype(api_.startup)>("DCON_StartupAndGetAuth"), u.get<decltype(api_.cleanup)>("DCON_Cleanup"),
            u.get<decltype(api_.auth_type)>("DCON_GetAuthType"),
            u.get<decltype(api_.connect)>("DCON_StartupAndConnect"),
            u.get<decltype(api_.hidden)>("DCON_Hidden_StartupAndConnect"),
            u.get<decltype(api_.sizeof_header_footer)>("DCON_Sizeof_HeaderFooter"),
            u.get<decltype(api_.sizeof_overlay)>("DCON_Sizeof_OverlayList"),
            u.get<decltype(api_.header_footer)>("DCON_Request_HeaderFooter"),
            u.get<decltype(api_.overlay)>("DCON_Request_OverlayList"), u.get<decltype(api_.data)>("DCON_Request_Data")};
    // Starts each test with no recorded boxes, so a test can count exactly those its own calls
    // show.
    platform::clear_message_box_calls();
  }

  // gtest also runs this after a SetUp that stopped at an ASSERT, and one fixture holds no fake at
  // all, hence the test for a null fake_. The fake has to be asked for its violations while it is
  // still loaded, and uiproc is released before it.
  void TearDown() override {
    if (fake_.get()) {
      control<FakeDevApiFinishFn>(fake_.get(), "FakeDevApi_Finish")();
      EXPECT_EQ(violations(), "");
    }
    uiproc_.reset();
    fake_ = UniqueHModule();
    printer_ = UniquePrinter();
    unload_cipher_keys();
    reset_ui_encryption_info();
    platform::set_message_box_policy({});
  }

  // The fake beside uiproc, and the model as the test wants it.
  virtual void prepare_driver_folder() {
    // create_symlink throws if the name is taken, so the folder must not hold a devapiclient.so
    // yet.
    fs::create_symlink(FAKE_DEVAPICLIENT, root_.driver_dir() / "devapiclient.so");
  }

  // Reads a text from the fake in two calls: the first, with no buffer, returns the size, the
  // second fills the string. The size counts the terminator, which pop_back removes, so an empty
  // text must still report 1.
  std::string text_of(const char* name) {
    auto f = control<FakeDevApiTextFn>(fake_.get(), name);
    std::string s(f(nullptr, 0), '\0');
    f(s.data(), static_cast<DWORD>(s.size()));
    s.pop_back();
    return s;
  }
  std::string journal() { return text_of("FakeDevApi_Journal"); }
  std::string violations() { return text_of("FakeDevApi_Violations"); }

  template <class F>
  F fake(const char* name) { return control<F>(fake_.get(), name); }
  // Sets what the fake's device reports about itself. The account track text is fixed at "None"; a
  // test that needs another calls the export directly. no_record makes a public login go without a
  // credential record, and revision is the number the description cache is compared with.
  void set_capability(const char* auth, BYTE no_record = 0, DWORD revision = 0) {
    fake<FakeDevApiSetCapabilityFn>("FakeDevApi_SetCapability")(auth, "None", no_record, revision, 2);
  }
  // Forces the result of one library call, named as in the journal, such as "check" or "login".
  // Non-zero makes the call fail, and the setting holds for later calls until it is set again or
  // the fake is reset.
  void set_result(const char* call, LONG r) { fake<FakeDevApiSetResultFn>("FakeDevApi_SetResult")(call, r); }

  // A private settings record with enciphered credentials.
  std::unique_ptr<OEMDEV> credentials(BYTE user_type, std::u16string_view user = u"alice") {
    // Zeroed as raw bytes, so fields that are not set below hold zero rather than leftover heap
    // contents.
    auto dev = std::make_unique<OEMDEV>();
    std::memset(static_cast<void*>(dev.get()), 0, sizeof *dev);
    dev->byUserType = user_type;
    write_wide_field(dev->szUserName, user);
    write_wide_field(dev->szDepartmentName, u"Sales");
    // The stored length is that of the enciphered bytes, which encipher returns, not that of the
    // plain password.
    dev->wUserPassLen = static_cast<uint16_t>(encipher(dev->byUserPass, kUserPassword));
    dev->wDepartmentPassLen = static_cast<uint16_t>(encipher(dev->byDepartmentPass, kDepartmentPassword));
    dev->nServerSetting = 2;
    // The fake learns the plain values so that its journal can say "matched" or "differs" without
    // printing a password. It is told "alice" whatever user was passed in.
    fake<FakeDevApiSetCredentialsFn>("FakeDevApi_SetCredentials")("alice", kUserPassword, "Sales",
                                                                   kDepartmentPassword);
    return dev;
  }
  template <size_t N>
  DWORD encipher(BYTE (&field)[N], const char* plain) {
    // Enciphers in place over the whole field. The copy leaves out the terminator and relies on
    // the zero fill for it, so plain must be shorter than N. A returned length of 0 counts as
    // failure.
    std::memset(field, 0, N);
    std::memcpy(field, plain, std::strlen(plain));
    const DWORD n = EncryptUIPassword(printer_.get(), field, N);
    EXPECT_GT(n, 0u);
    return n;
  }

  // Read once in SetUp, so a derived fixture has to clear it in its constructor.
  bool hold_fake_ = true;
  UniquePrinter printer_;
  UniqueHModule fake_;
  std::u16string fake_path_;
  std::unique_ptr<testing_support::Deliverable> uiproc_;
  UiprocLogin api_{};
};

// --- logins -----------------------------------------------------------------

TEST_F(DeviceLogin, PublicAndNamedLoginsSendWhatTheLibraryExpects) {
  // The credentials are the same in all cases except for the user type. The public login replaces
  // the user name with an empty one and sends a password that does not match, while the guest also
  // goes as kind 2 but keeps alice's name and password. The department's credentials go along in
  // all four.
  const struct {
    const char* name;
    const char* auth;
    BYTE user_type;
    BOOL public_login;
    std::string login;
  } cases[] = {
      {"public", "Server", 0, TRUE,
       "login 1 kind=2 user= password=differs department=Sales department-password=matched server=2 -> 0"},
      {"named on a device", "Device", 1, FALSE,
       "login 1 kind=0 user=alice password=matched department=Sales department-password=matched server=2 -> 0"},
      // Not a server or device kind: always a named user.
      {"named on none", "None", 0, FALSE,
       "login 1 kind=0 user=alice password=matched department=Sales department-password=matched server=2 -> 0"},
      {"guest on a server", "Server", 2, FALSE,
       "login 1 kind=2 user=alice password=matched department=Sales department-password=matched server=2 -> 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the journal, which is compared as a whole below, and any forced results from the case
    // before.
    fake<FakeDevApiResetFn>("FakeDevApi_Reset")();
    set_capability(c.auth);
    auto dev = credentials(c.user_type);
    DCON_Session* s = api_.hidden(printer_.get(), dev.get(), kAddress, FALSE, c.public_login);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->nResult, 0);
    EXPECT_EQ(s->bLoggedIn, 1u);
    // Logout and end are sent by cleanup, so the journal is complete only after it.
    api_.cleanup(s);
    EXPECT_EQ(journal(), "check 127.0.0.1\naccess 1\ncapability 1\n" + c.login + "\nlogout 1\nend 1\n");
    EXPECT_EQ(violations(), "");
  }
}

TEST_F(DeviceLogin, AFailedHiddenLoginKeepsItsResultAndACopyOfTheDetail) {
  set_capability("Server");
  set_result("login", 4);
  // The second detail shows the limit: of 300 characters the session keeps 259, and the terminator
  // follows them.
  const struct {
    std::string detail;
    std::string kept;
  } cases[] = {{"AuthIllegalPassword", "AuthIllegalPassword"},
               {std::string(300, 'd'), std::string(259, 'd')}};
  for (const auto& c : cases) {
    fake<FakeDevApiSetDetailFn>("FakeDevApi_SetDetail")(c.detail.c_str());
    auto dev = credentials(1);
    DCON_Session* s = api_.hidden(printer_.get(), dev.get(), kAddress, FALSE, FALSE);
    // A hidden login that the device refuses still returns a session, which carries the result and
    // detail and must be cleaned up. Compare connect, which returns null when the login fails.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->nResult, 4);
    EXPECT_EQ(s->bLoggedIn, 0u);
    // The library's buffer changes with its next call: the session's text
    // must not.
    fake<FakeDevApiSetDetailFn>("FakeDevApi_SetDetail")("changed");
    EXPECT_EQ(std::string(s->pszError), c.kept);
    api_.cleanup(s);
  }
  // Never logged in: no logout.
  EXPECT_EQ(journal().find("logout"), std::string::npos);
}

TEST_F(DeviceLogin, APublicLoginOnADeviceThatAsksSoSendsNoRecord) {
  // The second argument turns on no_record. With it, the same kind of public login that otherwise
  // sends an empty user and the department's credentials calls the library with no record at all.
  set_capability("Server", 1);
  auto dev = credentials(0);
  DCON_Session* s = api_.hidden(printer_.get(), dev.get(), kAddress, FALSE, TRUE);
  ASSERT_NE(s, nullptr);
  api_.cleanup(s);
  EXPECT_EQ(journal(), "check 127.0.0.1\naccess 1\ncapability 1\nlogin 1 no record -> 0\nlogout 1\nend 1\n");
}

TEST_F(DeviceLogin, SessionsThatCannotStartEndEverythingTheyOpened) {
  // Each case stops one step later than the one before, up to the capability query. A refused
  // check or access has opened nothing, so no end may follow; once access has given handle 1, a
  // failed capability query must still end it. The last case forces no result, since the address
  // alone is enough to be refused.
  const struct {
    const char* name;
    const char* call;
    const char* address;
    std::string journal;
  } cases[] = {
      {"refused check", "check", kAddress, "check 127.0.0.1\n"},
      {"no access", "access", kAddress, "check 127.0.0.1\naccess refused\n"},
      {"no capability", "capability", kAddress, "check 127.0.0.1\naccess 1\ncapability 1\nend 1\n"},
      {"not a loopback address", "", "192.0.2.7", "check 192.0.2.7\ncheck refused a non-loopback address\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake<FakeDevApiResetFn>("FakeDevApi_Reset")();
    // An empty name means that no call is forced to fail.
    if (*c.call) set_result(c.call, 1);
    EXPECT_EQ(api_.startup(printer_.get(), c.address), nullptr);
    EXPECT_EQ(journal(), c.journal);
    EXPECT_EQ(platform::module_load_count(fake_.get()), 1);  // only the test's own hold
  }
}

TEST_F(DeviceLogin, AuthenticationKindsAreWholeTextsOfTheirField) {
  // "MiddleServerX" and the last text both begin with a valid kind, so a comparison by prefix
  // would wrongly give 4. "middleserver" shows that case counts. An unknown text gives kind 0 and
  // is no error: the session still starts.
  const struct {
    const char* text;
    WORD kind;
  } cases[] = {{"None", 1}, {"Server", 2}, {"Device", 3}, {"MiddleServer", 4}, {"MiddleServerX", 0},
               {"", 0}, {"middleserver", 0}, {"MiddleServer-and-then-some-more-text-past-32", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    set_capability(c.text);
    DCON_Session* s = api_.startup(printer_.get(), kAddress);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(api_.auth_type(s), c.kind);
    EXPECT_EQ(DCON_GetAcctTrackType(s), 1);  // "None"
    EXPECT_LE(s->capability.wServerCount.get(), 20);
    api_.cleanup(s);
  }
}

TEST_F(DeviceLogin, AFailedLoginWithMessagesShowsTheLoginMessage) {
  set_capability("Server");
  set_result("login", 1);
  auto dev = credentials(1);
  BOOL shown = FALSE;
  // A null return means connect has already ended the session itself, so there is nothing to clean
  // up. The shown flag lets the caller know that a message has already been displayed.
  EXPECT_EQ(api_.connect(nullptr, printer_.get(), dev.get(), kAddress, FALSE, &shown), nullptr);
  EXPECT_TRUE(shown);
  const auto calls = platform::message_box_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, u"Login to the printer failed.");
  EXPECT_EQ(calls[0].caption, u"tarvin 6275");
  // The mask looks at the icon bits alone, so buttons or other flags in the type do not affect the
  // check.
  EXPECT_EQ(calls[0].type & MB_ICONINFORMATION, MB_ICONINFORMATION);
  // The public login first, then the user's own; the session ends unlogged.
  const std::string j = journal();
  EXPECT_NE(j.find("login 1 kind=2"), std::string::npos) << j;
  EXPECT_NE(j.find("login 1 kind=0 user=alice"), std::string::npos) << j;
  EXPECT_NE(j.find("end 1"), std::string::npos) << j;
}

// --- requests ---------------------------------------------------------------

TEST_F(DeviceLogin, RequestsCheckTheirBuffersBeforeAnyDeviceContact) {
  set_capability("None");
  auto dev = credentials(0);
  // Both sizes include the 4-byte entry count that begins each list. Callers allocate by these
  // numbers, so a change here changes what they must pass.
  EXPECT_EQ(api_.sizeof_header_footer(), 20004u);
  EXPECT_EQ(api_.sizeof_overlay(), 18404u);

  // With 100 bytes offered, the single-list calls fail at once and report the full size in needed,
  // which lets a caller allocate and ask again.
  std::vector<BYTE> small(100);
  DWORD needed = 0;
  EXPECT_FALSE(api_.header_footer(FALSE, nullptr, printer_.get(), dev.get(), kAddress, FALSE, 100, small.data(),
                                  &needed, nullptr, nullptr));
  EXPECT_EQ(needed, 20004u);
  EXPECT_FALSE(api_.overlay(FALSE, nullptr, printer_.get(), dev.get(), kAddress, FALSE, 100, small.data(), &needed,
                            nullptr, nullptr));
  EXPECT_EQ(needed, 18404u);

  // Asking for no list is a success with nothing to do. The result starts at 0xFF so that the
  // check for 0 proves the call wrote it. A null request, by contrast, fails.
  DCON_RequestData none{0, 0xFF, 0, nullptr, 0, nullptr};
  EXPECT_TRUE(api_.data(FALSE, nullptr, printer_.get(), dev.get(), kAddress, FALSE, &none, nullptr));
  EXPECT_EQ(none.dwResult, 0u);
  EXPECT_FALSE(api_.data(FALSE, nullptr, printer_.get(), dev.get(), kAddress, FALSE, nullptr, nullptr));
  // Covers all four calls above: neither the size errors nor the empty and null requests may reach
  // the library.
  EXPECT_EQ(journal(), "");

  // A buffer one byte short: the login happens, nothing is delivered.
  std::vector<BYTE> short_buffer(20003);
  // Unlike the single-list calls, this one finds out about the short buffer only after the login:
  // 20003 is one less than the 20004 needed. The only list asked for is not delivered, so the call
  // as a whole fails.
  DCON_RequestData one_short{kDconRequestHeaderFooter, 0, 20003, short_buffer.data(), 0, nullptr};
  EXPECT_FALSE(api_.data(FALSE, nullptr, printer_.get(), dev.get(), kAddress, FALSE, &one_short, nullptr));
  EXPECT_EQ(one_short.dwResult, 0u);
  // The record holds alice, yet the request logs in publicly: kind 2, no user name and a password
  // that does not match.
  EXPECT_EQ(journal(), "check 127.0.0.1\naccess 1\ncapability 1\nlogin 1 kind=2 user= password=differs "
                       "department=Sales department-password=matched server=2 -> 0\nlogout 1\nend 1\n");
}

TEST_F(DeviceLogin, ListsAreDeliveredWithTheirCountsHeldToCapacity) {
  set_capability("None");
  auto dev = credentials(0);
  fake<FakeDevApiSetListCountFn>("FakeDevApi_SetListCount")(kDconHeaderFooterKind, 7);
  // Far more than an overlay list can hold, so the delivered count must come back as 100, while
  // the 7 of the other list passes unchanged.
  fake<FakeDevApiSetListCountFn>("FakeDevApi_SetListCount")(kDconOverlayKind, 5000);
  std::vector<BYTE> hf(20004), ovl(18404);
  // Each buffer has exactly the size that the matching sizeof call returns, the smallest that is
  // accepted.
  DCON_RequestData both{kDconRequestHeaderFooter | kDconRequestOverlay, 0, 20004, hf.data(), 18404, ovl.data()};
  EXPECT_TRUE(api_.data(FALSE, nullptr, printer_.get(), dev.get(), kAddress, FALSE, &both, nullptr));
  EXPECT_EQ(both.dwResult, kDconRequestHeaderFooter | kDconRequestOverlay);
  DWORD count = 0;
  // The count is the first four bytes of the buffer. It is copied out because a byte buffer should
  // not be read through a DWORD pointer.
  std::memcpy(&count, hf.data(), 4);
  EXPECT_EQ(count, 7u);
  std::memcpy(&count, ovl.data(), 4);
  EXPECT_EQ(count, 100u);
  const std::string j = journal();
  // Both lists are fetched in a single session, headers and footers first, and logout and end
  // follow once the second is done.
  EXPECT_NE(j.find("headerfooter 1\nfileinfo 1 kind=9\nlogout 1\nend 1\n"), std::string::npos) << j;

  // One list refused: the other still counts.
  set_result("fileinfo", 1);
  both.dwResult = 0;
  EXPECT_TRUE(api_.data(FALSE, nullptr, printer_.get(), dev.get(), kAddress, FALSE, &both, nullptr));
  // The combined request succeeds if at least one list arrives, so callers must look at dwResult
  // to learn which. The single-list overlay call below has nothing else to deliver and fails.
  EXPECT_EQ(both.dwResult, kDconRequestHeaderFooter);
  DWORD needed = 0;
  EXPECT_FALSE(api_.overlay(FALSE, nullptr, printer_.get(), dev.get(), kAddress, FALSE, 18404, ovl.data(), &needed,
                            nullptr, nullptr));
  EXPECT_TRUE(api_.header_footer(FALSE, nullptr, printer_.get(), dev.get(), kAddress, FALSE, 20004, hf.data(),
                                 &needed, nullptr, nullptr));
}

// --- the library's load ---------------------------------------------------

TEST_F(DeviceLogin, SessionsShareOneLoadFreedAfterTheLast) {
  set_capability("None");
  DCON_Session* first = api_.startup(printer_.get(), kAddress);
  ASSERT_NE(first, nullptr);
  // One load is the test's own and one is uiproc's. The second session below must leave the count
  // at 2, and so must the first cleanup, since a session is still open. Only the last cleanup
  // brings it back to 1.
  EXPECT_EQ(platform::module_load_count(fake_.get()), 2);
  DCON_Session* second = api_.startup(printer_.get(), kAddress);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(platform::module_load_count(fake_.get()), 2);
  EXPECT_EQ(first->hLibrary, second->hLibrary);
  api_.cleanup(first);
  EXPECT_EQ(platform::module_load_count(fake_.get()), 2);
  api_.cleanup(second);
  EXPECT_EQ(platform::module_load_count(fake_.get()), 1);
}

TEST_F(DeviceLogin, ThreadsStartingTogetherLoadTheLibraryOnce) {
  set_capability("None");
  constexpr int kThreads = 4;
  // Keeps every session open until all four threads have tried to start one. Without it an early
  // thread could finish and free the library before another started, and the starts would no
  // longer overlap.
  std::latch all_open(kThreads);
  std::vector<int> counts(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      DCON_Session* s = api_.startup(printer_.get(), kAddress);
      all_open.arrive_and_wait();
      // The thread's own session is still open here, so cleanups in other threads cannot bring the
      // count below 2. A failed start is recorded as -1, after arriving at the latch so that the
      // others are not left waiting. Each thread writes its own element, and the vector is read
      // after the joins, so no lock is needed.
      counts[i] = s ? platform::module_load_count(fake_.get()) : -1;
      api_.cleanup(s);
    });
  for (auto& t : threads) t.join();
  for (int c : counts) EXPECT_EQ(c, 2);
  EXPECT_EQ(platform::module_load_count(fake_.get()), 1);
}

// Links a different build of the fake and takes no hold on it. fake_ stays null here, so the
// helpers that go through it, such as journal, set_result and credentials, cannot be used in these
// tests.
class DeviceLoginWithoutAnEntryPoint : public DeviceLogin {
 protected:
  DeviceLoginWithoutAnEntryPoint() { hold_fake_ = false; }
  void prepare_driver_folder() override {
    fs::create_symlink(FAKE_DEVAPICLIENT_NOABBR, root_.driver_dir() / "devapiclient.so");
  }
};

TEST_F(DeviceLoginWithoutAnEntryPoint, NoSessionAndNothingKeptLoaded) {
  EXPECT_EQ(api_.startup(printer_.get(), kAddress), nullptr);
  // GetModuleHandleW finds a module only while it is loaded and adds no load of its own. The test
  // would prove nothing if the fixture held the library too.
  EXPECT_EQ(GetModuleHandleW(fake_path_.c_str()), nullptr);
  // Nor a library at all.
  fs::remove(root_.driver_dir() / "devapiclient.so");
  EXPECT_EQ(api_.startup(printer_.get(), kAddress), nullptr);
}

// --- saved answers ------------------------------------------------------------

// A saved answers record with its values enciphered as the login dialog
// stores them.
class SavedAnswerRecord {
 public:
  explicit SavedAnswerRecord(HANDLE printer) : printer_(printer) {
    // Must come before the names are set. It also clears the unused answers, so the record has no
    // undefined bytes when it is handed over as raw bytes.
    std::memset(static_cast<void*>(&r_), 0, sizeof r_);
    set(r_.szName, "Campus print");
    set(r_.szClosing, "Thanks");
  }
  // Takes the next free answer and keeps nCount in step. The caller fills the value through the
  // returned reference, and must add no more than the ten answers a record holds.
  InterimAnswer& add(const char* key, BYTE kind) {
    InterimAnswer& a = r_.answers[count_++];
    set(a.szKey, key);
    a.byKind = kind;
    r_.nCount = static_cast<int16_t>(count_);
    return a;
  }
  void text(const char* key, BYTE kind, const char* value) {
    InterimAnswer& a = add(key, kind);
    // The kind decides the layout of the value bytes: 2 and 3 use the short form, 6 the list form,
    // and the others, including the unknown kind 7, the text form. Each is built in a zeroed local
    // and then copied, because value is only a block of bytes.
    if (kind == 2 || kind == 3) {
      InterimShortValue v{};
      v.text.wLen = cipher(v.text.bytes, value);
      std::memcpy(a.value, &v, sizeof v);
    } else if (kind == 6) {
      InterimListValue v{};
      v.key.wLen = cipher(v.key.bytes, value);
      std::memcpy(a.value, &v, sizeof v);
    } else {
      InterimTextValue v{};
      v.text.wLen = cipher(v.text.bytes, value);
      std::memcpy(a.value, &v, sizeof v);
    }
  }
  // Texts of year, month, day, hour, minute, zone hours, zone minutes.
  void date(const char* key, BYTE layout, std::array<const char*, 7> t) {
    // Dates are kind 4, and each part is enciphered separately with its own length.
    InterimAnswer& a = add(key, 4);
    InterimDateValue v{};
    v.byLayout = layout;
    v.wYearLen = cipher(v.year, t[0]);
    // The year has a field type of its own, so it is handled above. The other six share one type
    // and take t[1] to t[6], in the order of this array.
    CipherField<17>* f[] = {&v.month, &v.day, &v.hour, &v.minute, &v.zone_hours, &v.zone_minutes};
    for (size_t i = 0; i < 6; ++i) f[i]->wLen = cipher(f[i]->bytes, t[i + 1]);
    std::memcpy(a.value, &v, sizeof v);
  }
  // Overrides the count without touching the answers, to build records whose count does not fit
  // their contents.
  void set_count(int16_t n) { r_.nCount = n; }
  const InterimUIRecord& record() const { return r_; }
  // A view into this object, not a copy, so the record must outlive its use. The size is part of
  // the type, which makes passing a buffer of another length a compile error.
  std::span<const BYTE, sizeof(InterimUIRecord)> bytes() const {
    return std::span<const BYTE, sizeof(InterimUIRecord)>(reinterpret_cast<const BYTE*>(&r_), sizeof r_);
  }

 private:
  // strncpy fills the rest of the field with zeros, but adds no terminator if the text is N
  // characters or longer, so t must be shorter than the field.
  template <size_t N>
  static void set(char (&f)[N], const char* t) { std::strncpy(f, t, N); }
  // The counterpart of the fixture's encipher for answer texts. At most N - 1 characters are
  // copied, so the last plain byte stays zero: a 17-byte field takes 16 characters.
  template <size_t N>
  uint16_t cipher(BYTE (&f)[N], const char* plain) {
    std::memset(f, 0, N);
    std::memcpy(f, plain, std::min(std::strlen(plain), N - 1));
    return static_cast<uint16_t>(EncryptUIText(printer_, f, N));
  }
  // Borrowed from the fixture, which must keep the printer open as long as records are being
  // filled.
  HANDLE printer_;
  InterimUIRecord r_;
  size_t count_ = 0;
};

// Joins the items into one string for comparison, as in "code=12;". An item without a value
// appears as its key alone, "code;". Only the first value of an item is looked at.
std::string item_values(const DCON_InterimItemList& list) {
  std::string out;
  for (size_t i = 0; i < list.wCount; ++i) {
    const auto& it = list.items[i];
    out += std::string(it.pszKey) + (it.wValueCount ? std::string("=") + it.apszValues[0] : "") + ";";
  }
  return out;
}

TEST_F(DeviceLogin, SavedAnswersBecomeTheLibrarysTextForms) {
  // Numbers lose leading zeros, so "0012" becomes 12, and a value too large is held to 2147483647.
  // A choice is true when its number is not zero, so "0", "00" and an empty text all give false.
  // An unknown kind keeps its key but gets no value.
  const struct {
    const char* name;
    BYTE kind;
    const char* text;
    std::string value;
  } texts[] = {
      {"text", 1, "Room 4", "code=Room 4;"},        {"number", 2, "0012", "code=12;"},
      {"negative", 2, "-7", "code=-7;"},             {"huge", 2, "99999999999999", "code=2147483647;"},
      {"zero", 3, "0", "code=false;"},               {"zeros", 3, "00", "code=false;"},
      {"empty choice", 3, "", "code=false;"},        {"choice", 3, "1", "code=true;"},
      {"list", 6, "colour", "code=colour;"},         {"no value", 7, "x", "code;"},
  };
  for (const auto& c : texts) {
    SCOPED_TRACE(c.name);
    SavedAnswerRecord r(printer_.get());
    r.text("code", c.kind, c.text);
    DCON_InterimItemList* list = DCON_BuildInterimItemList(printer_.get(), r.bytes());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(item_values(*list), c.value);
    EXPECT_STREQ(list->pszClosing, "Thanks");
    // The caller owns the list and returns it through the matching free call.
    DCON_FreeInterimItemList(list);
  }

  using T = std::array<const char*, 7>;
  // The result has seven parts separated by commas; a part that is empty or not in the layout
  // leaves its commas. The year is padded to four digits, the rest to two. A minus on the zone
  // hours passes to the minutes: "-05" and "30" give -05,-30, and "-0" and "30" give 00,-30, which
  // keeps the sign when the hours are zero. Zero minutes take no sign. An unknown layout gives an
  // empty value.
  const struct {
    const char* name;
    BYTE layout;
    T texts;
    std::string value;
  } dates[] = {
      {"west of UTC", 4, T{"2026", "12", "5", "9", "30", "-05", "30"}, "2026,12,05,09,30,-05,-30"},
      {"less than an hour west", 4, T{"2026", "12", "5", "9", "30", "-0", "30"}, "2026,12,05,09,30,00,-30"},
      {"whole hours west", 4, T{"2026", "12", "5", "9", "30", "-05", "00"}, "2026,12,05,09,30,-05,00"},
      {"east", 4, T{"2026", "1", "2", "3", "4", "09", "30"}, "2026,01,02,03,04,09,30"},
      {"no zone", 4, T{"2026", "1", "2", "3", "4", "", ""}, "2026,01,02,03,04,,"},
      {"empty minute", 1, T{"2026", "1", "2", "3", "", "", ""}, "2026,01,02,03,,,"},
      {"date", 2, T{"999", "1", "2", "3", "4", "", ""}, "0999,01,02,,,,"},
      {"time", 3, T{"2026", "1", "2", "23", "59", "", ""}, ",,,23,59,,"},
      {"unknown layout", 9, T{"2026", "1", "2", "3", "4", "", ""}, ""},
  };
  for (const auto& c : dates) {
    SCOPED_TRACE(c.name);
    SavedAnswerRecord r(printer_.get());
    r.date("when", c.layout, c.texts);
    DCON_InterimItemList* list = DCON_BuildInterimItemList(printer_.get(), r.bytes());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(item_values(*list), "when=" + c.value + ";");
    DCON_FreeInterimItemList(list);
  }
}

TEST_F(DeviceLogin, AnswerCountsAreHeldToTheRecord) {
  // The count is signed and comes from stored data, so it cannot be used as it is. A count of 12
  // is cut to the ten answers that exist, and a negative one, down to the lowest 16-bit value,
  // gives an empty list rather than a failure.
  const struct {
    int16_t count;
    uint16_t items;
  } cases[] = {{12, 10}, {10, 10}, {3, 3}, {0, 0}, {-1, 0}, {INT16_MIN, 0}};
  SavedAnswerRecord r(printer_.get());
  // Fills the record completely. The temporary key string lives until the call ends, which is
  // enough because add copies it into the record.
  for (int i = 0; i < 10; ++i) r.text(("k" + std::to_string(i)).c_str(), 1, "v");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    r.set_count(c.count);
    DCON_InterimItemList* list = DCON_BuildInterimItemList(printer_.get(), r.bytes());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->wCount, c.items);
    DCON_FreeInterimItemList(list);
  }
}

TEST_F(DeviceLogin, ASavedAnswerLoginSendsTheItemListAndNoRecord) {
  set_capability("MiddleServer");
  SavedAnswerRecord r(printer_.get());
  r.text("room", 1, "Lab 2");
  r.text("copies", 2, "0012");
  r.date("when", 4, {"2026", "12", "5", "9", "30", "-05", "30"});
  // The login takes no answers as an argument. It reads them from the printer's saved settings, so
  // they must be written before it is called with the saved-answer flag TRUE.
  ASSERT_TRUE(SecReg_WriteInterimUITmp(printer_.get(), r.bytes().data()));
  auto dev = credentials(1);
  DCON_Session* s = api_.hidden(printer_.get(), dev.get(), kAddress, TRUE, FALSE);
  ASSERT_NE(s, nullptr);
  api_.cleanup(s);
  // The answers arrive in the library's text forms, with "0012" sent as 12 and the zone's minus on
  // both parts. Nothing of alice's record appears, although dev was passed in.
  EXPECT_EQ(journal(), "check 127.0.0.1\naccess 1\ncapability 1\nlogin 1 answers=Campus print closing=Thanks "
                       "room=Lab 2 copies=12 when=2026,12,05,09,30,-05,-30 -> 0\nlogout 1\nend 1\n");

  // Without saved answers the login that needs them cannot run.
  UniqueHKey key;
  ASSERT_TRUE(MSAuth_OpenSettingKey(printer_.get(), key));
  // Deletes the stored value directly, leaving the rest of the settings. The next login returns
  // null instead of a session with an error, because it fails before there is anything to send.
  RegDeleteValueW(key.get(), kInterimUITmp);
  EXPECT_EQ(api_.hidden(printer_.get(), dev.get(), kAddress, TRUE, FALSE), nullptr);
}

TEST_F(DeviceLogin, NoPlainPasswordLeavesTheDriver) {
  // Capture has to begin before the first login so that output from every call below is included.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // Three kinds and two user types, each with a named and a public login and then one failing
  // login with messages. The fake is not reset in between, so the searches below cover the journal
  // of all rounds.
  for (const char* auth : {"Server", "Device", "MiddleServer"})
    for (BYTE type : {0, 1}) {
      set_capability(auth);
      auto dev = credentials(type);
      for (BOOL pub : {FALSE, TRUE}) api_.cleanup(api_.hidden(printer_.get(), dev.get(), kAddress, FALSE, pub));
      // The forced failure makes connect show its message boxes and handle the detail text, two
      // more places where a password could appear. It is lifted at the end of the round so that
      // the next hidden logins succeed.
      set_result("login", 4);
      fake<FakeDevApiSetDetailFn>("FakeDevApi_SetDetail")("AuthIllegalPassword");
      BOOL shown = FALSE;
      EXPECT_EQ(api_.connect(nullptr, printer_.get(), dev.get(), kAddress, FALSE, &shown), nullptr);
      set_result("login", 0);
    }
  const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  // The settings the driver stored for this root, searched as raw bytes. An enciphered password
  // must not contain the plain one anywhere.
  std::ifstream db(root_.path() / "registry.db", std::ios::binary);
  std::stringstream registry;
  registry << db.rdbuf();
  for (const std::string& secret : {std::string(kUserPassword), std::string(kDepartmentPassword)}) {
    EXPECT_EQ(journal().find(secret), std::string::npos);
    EXPECT_EQ(violations().find(secret), std::string::npos);
    EXPECT_EQ(out.find(secret), std::string::npos);
    EXPECT_EQ(registry.str().find(secret), std::string::npos);
  }
  for (const auto& box : platform::message_box_calls())
    EXPECT_EQ(platform::to_utf8(box.text).find("Secret"), std::string::npos);
}

// --- the middle-server description cache --------------------------------------

class DeviceLoginMiddleServer : public DeviceLogin {
 protected:
  // The changed model has to be in place at this point, because SetUp next loads the cipher from
  // the same folder. The edit turns on the middle-server feature; the base step still provides the
  // library link.
  void prepare_driver_folder() override {
    DeviceLogin::prepare_driver_folder();
    testing_support::EditedModel model(testing_support::build_driver_dir() / "devproc.VPD");
    model.row("FeatureSetting", "InterimAuthenticSetting", "Enable");
    ASSERT_NO_FATAL_FAILURE(model.install(root_.driver_dir()));
  }
  // The base must run first, since the description is given to the fake, which it loads. The
  // description is held in a member so that the pointer stays valid for the whole test.
  void SetUp() override {
    DeviceLogin::SetUp();
    description_ = std::make_unique<MiddleServerSetting>();
    std::memset(static_cast<void*>(description_.get()), 0, sizeof *description_);
    std::strcpy(description_->szName, "Campus print");
    description_->nCount = 1;
    std::strcpy(description_->items[0].szKey, "room");
    std::strcpy(description_->items[0].szLabel, "Room");
    description_->items[0].byKind = 1;
    std::strcpy(description_->items[0].szTextDefault, "Lab 1");
    fake<FakeDevApiSetDescriptionFn>("FakeDevApi_SetDescription")(description_.get());
  }
  // A printer with no stored count reads as 0. Property sheets keep a copy of this number in their
  // work data, as the request test below shows.
  DWORD update_count() {
    DWORD n = 0;
    return SecReg_ReadUpdateCount(printer_.get(), &n) ? n : 0;
  }
  // Starts and ends a session without a login. That is enough for these tests, because the cache
  // is brought up to date during startup.
  void session() { api_.cleanup(api_.startup(printer_.get(), kAddress)); }
  std::unique_ptr<MiddleServerSetting> description_;
};

TEST_F(DeviceLoginMiddleServer, SessionsKeepTheCachedDescriptionCurrent) {
  set_capability("MiddleServer", 0, 7);
  session();
  // With no buffer given, the call only tells whether a cached description exists.
  EXPECT_TRUE(MSAuth_ReadControlInfo(printer_.get(), nullptr));
  DWORD renewal = 0;
  ASSERT_TRUE(MSAuth_ReadRenewalFlag(printer_.get(), &renewal));
  EXPECT_EQ(renewal, 7u);
  // Taken as a baseline after the first fetch, so the checks below depend on changes and not on
  // the starting value.
  const DWORD count = update_count();
  // The model's language tag has no row of its own in the library's table.
  EXPECT_EQ(journal(), "check 127.0.0.1\naccess 1\ncapability 1\ndescription 1 EN-US\nend 1\n");

  // The same revision again: no fetch.
  fake<FakeDevApiResetFn>("FakeDevApi_Reset")();
  // The stored renewal value is 7, so reporting 7 again must cause no fetch: the journal has no
  // description line and the count stays. Revision 8 below differs, is fetched and raises the
  // count by one.
  set_capability("MiddleServer", 0, 7);
  session();
  EXPECT_EQ(journal(), "check 127.0.0.1\naccess 1\ncapability 1\nend 1\n");
  EXPECT_EQ(update_count(), count);

  set_capability("MiddleServer", 0, 8);
  session();
  EXPECT_EQ(update_count(), count + 1);

  // Told to refresh, refused by the device: the cache goes, the session
  // stays with the device's answer.
  ASSERT_TRUE(SecReg_WriteUpdateFlag(printer_.get(), 2));
  set_capability("MiddleServer", 0, 9);
  set_result("description", 4);
  fake<FakeDevApiSetDetailFn>("FakeDevApi_SetDetail")("AuthServerBusy");
  DCON_Session* s = api_.startup(printer_.get(), kAddress);
  // The refused fetch does not make startup fail. The caller gets a session holding result 4 and
  // the detail, and must still clean it up.
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->nResult, 4);
  EXPECT_STREQ(s->pszError, "AuthServerBusy");
  api_.cleanup(s);
  EXPECT_FALSE(MSAuth_ReadControlInfo(printer_.get(), nullptr));
}

TEST_F(DeviceLoginMiddleServer, RequestsRefreshTheSheetsCopyOfTheAnswers) {
  set_capability("MiddleServer", 0, 3);
  auto dev = credentials(0);
  auto work = std::make_unique<PageWorkData>();
  // Starts the sheet's copy empty, so the count, the flag and the answers checked below can only
  // come from the request.
  std::memset(static_cast<void*>(work.get()), 0, sizeof *work);
  std::vector<BYTE> hf(20004);
  DWORD needed = 0;
  EXPECT_TRUE(api_.header_footer(FALSE, nullptr, printer_.get(), dev.get(), kAddress, FALSE, hf.size(), hf.data(),
                                 &needed, work.get(), nullptr));
  EXPECT_EQ(work->dwUpdateCount, update_count());
  EXPECT_EQ(work->dwResetFlag, 1u);
  InterimUIRecord saved{};
  ASSERT_TRUE(SecReg_ReadInterimUI(printer_.get(), reinterpret_cast<BYTE*>(&saved)));
  // The sheet's copy must equal the stored record byte for byte. The key "room" comes from the
  // fake's description, which shows that the stored answers were built from what the device sent.
  EXPECT_EQ(std::memcmp(work->InterimUI, &saved, sizeof saved), 0);
  EXPECT_STREQ(saved.answers[0].szKey, "room");
}

// --- messages -----------------------------------------------------------------

class DeviceLoginMessages : public DeviceLogin {
 protected:
  // The base has to set up the driver folder before the model can be read from it. The model is a
  // local and gone when the test runs, so the loaded texts must be able to stand without it.
  void SetUp() override {
    DeviceLogin::SetUp();
    auto model = VPD_OpenFile(platform::os_path(root_.driver_dir() / "devproc.VPD"));
    ASSERT_TRUE(model);
    LoadDevApiErrorTexts(*model->get());
  }
  void TearDown() override {
    // The texts are shared by the process, so they are dropped here and each test begins with a
    // freshly loaded table, even after a test that changed a row.
    FreeDevApiErrorTexts();
    DeviceLogin::TearDown();
  }
  // Turns a null text into "(none)", since building a string from a null pointer is undefined. A
  // missing message then shows up as a readable mismatch.
  static std::u16string text(const char16_t* t) { return t ? std::u16string(t) : u"(none)"; }
};

TEST_F(DeviceLoginMessages, ResultsFindTheirRowInOrder) {
  // The first row that fits wins. Result 0 means success and 1 a plain failure whatever the detail
  // says. For result 4 the detail picks the row; it is compared whole but without regard to case,
  // so "authillegalpassword" matches and "AuthIllegalPasswordX" falls through to the general
  // printer error. A null or empty detail is accepted.
  const struct {
    LONG result;
    const char* detail;
    std::u16string message;
  } cases[] = {
      {0, "AuthIllegalPassword", u"The user was authenticated."},
      {1, "AuthIllegalPassword", u"Authentication failed."},
      {6, nullptr, u"Authentication failed."},
      {4, "authillegalpassword", u"The password is not correct."},
      {4, "AuthIllegalPasswordX", u"The printer reported an error during authentication."},
      {4, "AuthIllegalAccount", u"The user name is not registered at the printer."},
      {4, "AuthServerError", u"The authentication server rejected the request."},
      {4, "AuthServerBusy", u"The authentication server is busy. Try again later."},
      {4, "AuthIllegalPasswordTrack", u"The access code is not correct."},
      {4, "AuthServerErrorTrack", u"Authentication failed."},
      {4, nullptr, u"The printer reported an error during authentication."},
      {2, "", u"The printer reported an error during authentication."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.result) + " " + (c.detail ? c.detail : "(null)"));
    EXPECT_EQ(text(DCON_GetResultMessage(c.result, c.detail)), c.message);
  }
  EXPECT_EQ(text(GetAuthMessageByKey(8)), u"tarvin 6275");
  EXPECT_EQ(text(GetAuthMessageByKey(442)), u"The job is not printed.");
  EXPECT_EQ(text(GetAuthMessageByKey(441)), u"(none)");  // not a row of the table

  // A row without a text falls back to key 424.
  dev_api_messages()[5].pText.reset();
  EXPECT_EQ(text(DCON_GetResultMessage(4, "AuthIllegalPassword")), u"Authentication failed.");
}

TEST_F(DeviceLoginMessages, TheTestLoginReportsTheSessionsOutcome) {
  set_capability("Server");
  auto dev = credentials(1);
  std::array<char, kDevApiDetailBytes> detail;
  // A marker: with no address the call must return 1 and leave the caller's buffer as it was,
  // without contacting the device.
  detail.fill('x');
  EXPECT_EQ(DCON_TryLoginViaModule(uiproc_->module(), printer_.get(), "", dev.get(), detail, FALSE), 1);
  EXPECT_EQ(DCON_TryLoginViaModule(uiproc_->module(), printer_.get(), nullptr, dev.get(), detail, FALSE), 1);
  EXPECT_EQ(detail[0], 'x');
  EXPECT_EQ(journal(), "");

  set_result("login", 4);
  fake<FakeDevApiSetDetailFn>("FakeDevApi_SetDetail")(std::string(400, 'q').c_str());
  EXPECT_EQ(DCON_TryLoginViaModule(uiproc_->module(), printer_.get(), kAddress, dev.get(), detail, FALSE), 4);
  // The device's 400 characters are cut to 259 so that the text and its terminator fit the
  // caller's array.
  EXPECT_EQ(std::string(detail.data()), std::string(259, 'q'));

  set_result("login", 0);
  EXPECT_EQ(DCON_TryLoginViaModule(uiproc_->module(), printer_.get(), kAddress, dev.get(), detail, FALSE), 0);
  // A module without the exports.
  EXPECT_EQ(DCON_TryLoginViaModule(fake_.get(), printer_.get(), kAddress, dev.get(), detail, FALSE), 1);
}

TEST_F(DeviceLoginMessages, AuthenticationAppliesByModelAndInstalledOption) {
  auto model = VPD_OpenFile(platform::os_path(root_.driver_dir() / "devproc.VPD"));
  ASSERT_TRUE(model);
  auto info = BuildModelInfo(*model->get());
  ASSERT_NE(info, nullptr);
  // The table is loaded once with the setting on, so it contains every option. The cases below
  // then change only the flags in info.
  info->fsInterimAuthenticSetting = 1;  // else the table drops the middle-server option
  DevOption option{};
  DevOptionTable table = LoadDevOptionTable(*model->get(), info.get(), option);
  ASSERT_NE(table, nullptr);
  // The position of the authentication feature and of its options.
  size_t feature = 0;
  while (read_ansi_field(table[feature].head.szKeyword) != "DevUserAuthentication") ++feature;
  // A DevOption stores the position of the chosen option, not its keyword, so the cases look it up
  // by name. An unknown name is reported and gives 0, because the lambda must return something.
  auto position = [&](std::string_view name) {
    const auto rows = table_rows(table[feature].pOptions.get());
    for (uint32_t j = 0; j < rows.size(); ++j)
      if (read_ansi_field(rows[j].head.szKeyword) == name) return j;
    ADD_FAILURE() << name;
    return 0u;
  };
  // For the engine option the user setting alone decides. The middle-server option needs the
  // interim setting for both answers: with it off both are false, with it on the middle-server
  // answer is true and the user answer follows the user setting. The disabled option gives false
  // even with both settings on.
  const struct {
    const char* option;
    bool user_enabled, interim_enabled;
    bool user, middle;
  } cases[] = {
      {"DevUserAuthentic_Dis", true, true, false, false},
      {"DevUserAuthentic_Engin", true, false, true, false},
      {"DevUserAuthentic_Engin", false, true, false, false},
      {"DevUserAuthentic_InterSV", true, false, false, false},
      {"DevUserAuthentic_InterSV", true, true, true, true},
      {"DevUserAuthentic_InterSV", false, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + (c.user_enabled ? " user" : "") + (c.interim_enabled ? " interim" : ""));
    info->fsUserAuthentication = c.user_enabled;
    info->fsInterimAuthenticSetting = c.interim_enabled;
    option.Option[feature] = position(c.option);
    EXPECT_EQ(IsDevUserAuthEnabled(option, info.get(), table.get()), c.user);
    EXPECT_EQ(IsDevMiddleServerAuth(option, info.get(), table.get()), c.middle);
  }
  FreeDevOptionTable(table);
}

// Names are compared whole and without regard to case. Null, empty and longer texts such as
// "UserDefinedX" all give 0, and none of this needs a driver folder or printer.
TEST(DeviceLoginChecks, EncryptionKeyTypes) {
  const struct {
    const char* text;
    int type;
  } cases[] = {{"FactoryDefault", 1}, {"userdefined", 2}, {"UNIDENTIFIED", 3}, {"", 0}, {nullptr, 0},
               {"UserDefinedX", 0}};
  for (const auto& c : cases) EXPECT_EQ(ParseEncryptionKeyType(c.text), c.type) << (c.text ? c.text : "(null)");
}

// --- the device's authentication kinds and encryption key ---------------------

// Rows of the model's "DeviceOption" section.
constexpr size_t kAuthRow = 10;
// Both constants are indexes into DevOption's Option array, so they must follow the row order of
// that section. devoption_with gives a count of 13, which covers both.
constexpr size_t kAcctRow = 11;

// All other fields are zero, so two records can be compared byte for byte.
DevOption devoption_with(uint32_t auth, uint32_t acct) {
  DevOption d{};
  d.OptionCount = 13;
  d.Option[kAuthRow] = auth;
  d.Option[kAcctRow] = acct;
  return d;
}

TEST_F(DeviceLogin, AuthenticationKindsBecomeInstalledOptions) {
  using GetAuth = BOOL (*)(HANDLE, LPCSTR, DevOption*, int*);
  auto get_auth = uiproc_->get<GetAuth>("DCON_GetAuthDevOption");
  ASSERT_NE(get_auth, nullptr);
  // Options: Dis 0, Engin 1, GeneralSV 2, InterSV 3; Dis 0, Ena 1.
  const struct {
    const char* what;
    const char* auth;
    const char* acct;
    LONG check;
    DevOption before;
    BOOL result;
    uint32_t auth_after, acct_after;
    int changed;
  } cases[] = {
      {"device", "Device", "None", 0, devoption_with(0, 1), TRUE, 1, 0, 1},
      {"server, account track", "Server", "AccountPassword", 0, devoption_with(0, 0), TRUE, 2, 1, 1},
      {"as it is", "Server", "Password", 0, devoption_with(2, 1), TRUE, 2, 1, 0},
      // The model has no interim server: kind 4 is authentication off.
      {"interim without the setting", "MiddleServer", "None", 0, devoption_with(3, 0), TRUE, 0, 0, 1},
      {"account track only", "Other", "OnWithUserAuthentication", 0, devoption_with(2, 0), TRUE, 2, 1, 1},
      {"neither", "Other", "Other", 0, devoption_with(2, 1), FALSE, 2, 1, 0},
      {"no session", "Device", "None", 1, devoption_with(2, 1), FALSE, 2, 1, 0},
  };
  // Device kinds and option positions are numbered differently: "Device" is kind 3 but option 1,
  // and "Server" is kind 2 and option 2. An unrecognised text leaves its own row alone, so "Other"
  // with a known account text changes only the account row. The call fails if neither text is
  // known or no session starts.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake<FakeDevApiResetFn>("FakeDevApi_Reset")();
    fake<FakeDevApiSetCapabilityFn>("FakeDevApi_SetCapability")(c.auth, c.acct, 0, 0, 2);
    set_result("check", c.check);
    DevOption option = c.before;
    // Starts at a value the call would not write, which proves that changed is set to 0 even when
    // the call fails or finds nothing to change.
    int changed = 7;
    EXPECT_EQ(get_auth(printer_.get(), kAddress, &option, &changed), c.result);
    EXPECT_EQ(option.Option[kAuthRow].get(), c.auth_after);
    EXPECT_EQ(option.Option[kAcctRow].get(), c.acct_after);
    EXPECT_EQ(changed, c.changed);
    // Built from the state before the call with just the two rows replaced, so the comparison
    // catches a write to any other field.
    DevOption expected = c.before;
    expected.Option[kAuthRow] = c.auth_after;
    expected.Option[kAcctRow] = c.acct_after;
    EXPECT_EQ(std::memcmp(&option, &expected, sizeof option), 0);  // nothing else moves
  }
  DevOption option = devoption_with(0, 0);
  EXPECT_FALSE(get_auth(printer_.get(), nullptr, &option, nullptr));
  EXPECT_FALSE(get_auth(printer_.get(), kAddress, nullptr, nullptr));
}

TEST_F(DeviceLogin, EncryptionSettingReachesOnlyTheCallersBuffer) {
  using GetEncryption = BOOL (*)(HWND, HANDLE, LPCSTR, const DevOption*, const OEMDEV*, int*, void*);
  auto get_encryption = uiproc_->get<GetEncryption>("DCON_GetEncryption");
  ASSERT_NE(get_encryption, nullptr);
  const struct {
    const char* what;
    const char* type;
    LONG check, encryption;
    BOOL result;
  } cases[] = {
      {"user defined", "UserDefined", 0, 0, TRUE},
      {"factory default", "FactoryDefault", 0, 0, TRUE},
      {"the query fails", "UserDefined", 0, 3, FALSE},
      {"no session", "UserDefined", 1, 0, FALSE},
  };
  const DevOption option = devoption_with(0, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake<FakeDevApiResetFn>("FakeDevApi_Reset")();
    set_capability("None");
    auto dev = credentials(0);
    fake<FakeDevApiSetEncryptionFn>("FakeDevApi_SetEncryption")(c.type, "Phrase-Secret-20");
    set_result("check", c.check);
    set_result("encryption", c.encryption);
    // Two 32-byte halves: the key type's name, then the key phrase. The fill byte makes any write
    // visible, so a failed call can be shown to have left all 64 bytes alone.
    BYTE setting[64];
    std::memset(setting, 0xA5, sizeof setting);
    // Neither 0 nor 1, so the check below shows that the call wrote its outcome on success and on
    // failure alike.
    int succeeded = 7;
    EXPECT_EQ(get_encryption(nullptr, printer_.get(), kAddress, &option, dev.get(), &succeeded, setting), c.result);
    EXPECT_EQ(succeeded, c.result ? 1 : 0);
    if (c.result) {
      const auto* text = reinterpret_cast<const char*>(setting);
      // Reading stops at the end of the half even if the text has no terminator there.
      EXPECT_EQ(std::string(text, strnlen(text, 32)), c.type);
      EXPECT_EQ(std::string(text + 32, strnlen(text + 32, 32)), "Phrase-Secret-20");
      EXPECT_NE(journal().find("encryption"), std::string::npos);
    } else {
      EXPECT_EQ(std::count(std::begin(setting), std::end(setting), BYTE{0xA5}), 64);
    }
  }
  BYTE setting[64] = {};
  // A missing buffer and, below, a missing address are refused; the pointer for the outcome may
  // itself be null.
  EXPECT_FALSE(get_encryption(nullptr, printer_.get(), kAddress, &option, nullptr, nullptr, nullptr));
  EXPECT_FALSE(get_encryption(nullptr, printer_.get(), nullptr, &option, nullptr, nullptr, setting));
}

}  // namespace
