// The middle-server login dialog at job start: no description, too many
// items, answers typed and stored enciphered in "InterimUITmp".
#include "control_ids.h"
#include "driver_cipher.h"
#include "sheet_printer_fixture.h"
#include "support/deliverable.h"
#include "support/fake_devapiclient/fake_devapiclient.h"
#include "support/snapshot_file.h"

#include <ms_auth_dialog.h>

#include <common/credentials/cipher_keys.h>
#include <common/credentials/credential_cipher.h>
#include <common/credentials/credential_store.h>
#include <common/credentials/middle_server_cache.h>
#include <common/devicelogin/device_login_messages.h>
#include <common/records/record_text.h>

#include <platform/dialog.h>
#include <platform/loader.h>
#include <platform/text.h>
#include <platform/msgbox.h>
#include <platform/script.h>
#include <platform/snapshot.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace script = platform::script;

// Typed by the scripted user, never shown.
constexpr char16_t kTyped[] = u"Sesame-31";

// Runs the job-start dialog against a printer with working encipherment. A scripted user drives
// it, and the tests then look at the return value, the user type in live_ and the stored answers.
class MSAuthPopup : public SheetPrinterTest {
 protected:
  void SetUp() override {
    SheetPrinterTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(open_printer(u"tarvin 6275"));
    ASSERT_NO_FATAL_FAILURE(load_driver_cipher(root_.driver_dir()));
    // Scripts still queued or boxes still recorded by an earlier test would otherwise act on this
    // dialog or be counted here.
    script::clear_dialog_scripts();
    platform::clear_message_box_calls();
    // Starts as a named user, so a test can tell when the dialog switches to the public user,
    // which is 0.
    live_.byUserType = 1;
  }
  // The cipher keys and the cached encryption state are dropped while the printer is still set up;
  // the base fixture ends last.
  void TearDown() override {
    script::clear_dialog_scripts();
    platform::set_message_box_policy({});
    unload_cipher_keys();
    reset_ui_encryption_info();
    SheetPrinterTest::TearDown();
  }

  // The script is queued before the call because the dialog is modal: MSAuth_Popup returns only
  // once the script has clicked a button that closes it. The parameter block points to live_,
  // devopt_ and a local handle, all of which outlive the call. An empty function queues nothing.
  int popup(std::function<void(HWND)> user) {
    if (user) script::queue_dialog_script([user](const script::ModalDialog& d) { user(d.dialog); });
    HANDLE printer = printer_.get();
    AuthDlgParam param{&live_, &devopt_, &printer};
    return MSAuth_Popup(&param);
  }

  // Caches the description with its revision and default answers.
  void cache(const MiddleServerSetting& setting) {
    // Revision 7 goes with the description and the renewal flag, and it is the revision found
    // later in the stored answers. The assertions leave this helper only, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(MSAuth_WriteControlInfo(printer_.get(), 7, &setting));
    ASSERT_TRUE(MSAuth_WriteRenewalFlag(printer_.get(), 7));
    ASSERT_TRUE(MSAuth_SaveInterimUI(printer_.get(), &setting));
  }

  // Appends at the current count, like the layout test's helper, but also sets the key under which
  // an answer is sent at login. Keys need not differ; one test adds the same one eleven times.
  MiddleServerItem& add(MiddleServerSetting& s, BYTE kind, const char* label, const char* key, BYTE input_mode = 1) {
    const int n = s.nCount.get();
    s.nCount.set(static_cast<int16_t>(n + 1));
    MiddleServerItem& item = s.items[n];
    item.byKind = kind;
    std::strncpy(item.szLabel, label, sizeof item.szLabel - 1);
    std::strncpy(item.szKey, key, sizeof item.szKey - 1);
    item.byDisplayMode = 1;
    item.byInputMode = input_mode;
    item.byTextStyle = 1;
    item.byNumberStyle = 1;
    item.byDateLayout = 4;
    return item;
  }

  // The record the dialog works on. Its byUserType shows the outcome: 0 after OK as public user,
  // the earlier value after Cancel.
  OEMDEV live_{};
  DevOption devopt_{};
};

TEST_F(MSAuthPopup, WithoutADescriptionOnlyThePublicUser) {
  for (const int button : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(button);
    // Reset for each button, since the pass with OK leaves 0 behind.
    live_.byUserType = 1;
    platform::clear_message_box_calls();
    // The first two start as the opposite of what is expected, so a script that never ran cannot
    // pass.
    bool checked = false, enabled = true, verify_or_items = false;
    const int r = popup([&](HWND d) {
      checked = IsDlgButtonChecked(d, kMSAuthPublicUser) == BST_CHECKED;
      // The box is ticked but disabled: with no items to answer, the user cannot switch to another
      // login.
      enabled = script::enabled(GetDlgItem(d, kMSAuthPublicUser));
      verify_or_items = script::visible(GetDlgItem(d, IDC_MS_AUTH_ITEM_GROUP));
      EXPECT_TRUE(script::click(d, button));
    });
    EXPECT_TRUE(checked);
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(verify_or_items);
    const auto boxes = platform::message_box_calls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].text.empty());
    // OK logs in as the public user; Cancel puts the user type back.
    EXPECT_EQ(r, button == IDOK ? IDOK : IDCANCEL);
    // Both passes start from 1, so 0 after OK is a real change and 1 after Cancel shows that
    // nothing of it remains.
    EXPECT_EQ(live_.byUserType, button == IDOK ? 0 : 1);
  }
}

TEST_F(MSAuthPopup, ElevenItemsOrUnreadableAnswersGiveTwoWithoutADialog) {
  auto setting = std::make_unique<MiddleServerSetting>();
  add(*setting, 1, "Name", "name");
  ASSERT_NO_FATAL_FAILURE(cache(*setting));
  // Removes the default answers that cache() has just saved but leaves the description, so the
  // missing answers are the sole reason for refusing.
  ASSERT_TRUE(SecReg_DeleteInterimUITmp(printer_.get()));
  bool shown = false;
  EXPECT_EQ(popup([&](HWND d) { shown = true; EXPECT_TRUE(script::click(d, IDOK)); }), IDCANCEL);
  EXPECT_FALSE(shown) << "no saved answers at job start";
  // The dialog never opened, so its script is still waiting and would run first in the next call.
  script::clear_dialog_scripts();

  // Ten more items on top of the first make eleven, one above the limit of ten. Caching again also
  // restores the saved answers, which leaves the count as the only cause.
  for (int i = 1; i < 11; ++i) add(*setting, 1, "Name", "name");
  ASSERT_NO_FATAL_FAILURE(cache(*setting));
  EXPECT_EQ(popup([&](HWND d) { shown = true; EXPECT_TRUE(script::click(d, IDOK)); }), IDCANCEL);
  EXPECT_FALSE(shown) << "eleven items";
}

TEST_F(MSAuthPopup, AMaskedRequiredAnswerIsTypedAgainAndStoredEnciphered) {
  auto setting = std::make_unique<MiddleServerSetting>();
  // Required by input mode 3 and masked by style 2. The default becomes the saved answer, which
  // the dialog must not fill in at job start.
  MiddleServerItem& item = add(*setting, 1, "Secret", "secret", 3);
  item.byTextStyle = 2;
  std::strcpy(item.szTextDefault, "Default-77");
  ASSERT_NO_FATAL_FAILURE(cache(*setting));

  // Starts as neither possible result, so the later comparison with the empty text also proves
  // that the script ran.
  std::u16string shown = u"x";
  bool refused = false;
  const int r = popup([&](HWND d) {
    // Keeps only whether the field was empty, not its text.
    shown = script::text(GetDlgItem(d, kMSAuthTextIds)) == u"" ? u"" : u"something";
    // Required and empty: OK keeps the dialog open with the warning.
    platform::clear_message_box_calls();
    EXPECT_TRUE(script::click(d, IDOK));
    // The click is handled before it returns, so one box and a living window together mean that OK
    // was refused.
    refused = platform::message_box_calls().size() == 1 && IsWindow(d);
    EXPECT_TRUE(script::replace_text(d, kMSAuthTextIds, kTyped));
    EXPECT_TRUE(script::click(d, IDOK));
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(shown, u"") << "the saved answer is not shown at job start";
  EXPECT_TRUE(refused);
  // A login with answers leaves the user type as it was.
  EXPECT_EQ(live_.byUserType, 1);

  auto stored = std::make_unique<InterimUIRecord>();
  ASSERT_TRUE(SecReg_ReadInterimUITmp(printer_.get(), reinterpret_cast<BYTE*>(stored.get())));
  EXPECT_EQ(stored->nCount.get(), 1);
  EXPECT_EQ(stored->nRevision.get(), 7);
  InterimTextValue v;
  // The answer's value is a plain run of bytes whose meaning depends on the item's kind, so it is
  // copied into the matching structure before its fields are read.
  std::memcpy(&v, stored->answers[0].value, sizeof v);
  const std::string typed = "Sesame-31";
  // Takes the entire record as one string, so the typed text would be found in whichever field it
  // was stored.
  const std::string raw(reinterpret_cast<const char*>(stored.get()), sizeof *stored);
  EXPECT_EQ(raw.find(typed), std::string::npos) << "no answer in plain";
  BYTE plain[401];
  std::memcpy(plain, v.text.bytes, sizeof plain);
  // Deciphers in place: the buffer goes in with the stored length and its full size and comes back
  // as plain text. The result may be followed by padding, so it is read up to the first zero and
  // at most n bytes.
  const DWORD n = DecryptUIText(printer_.get(), plain, v.text.wLen.get(), sizeof plain);
  // Compared inside EXPECT_TRUE, so a failure does not print the two texts.
  EXPECT_TRUE(std::string(reinterpret_cast<const char*>(plain), strnlen(reinterpret_cast<const char*>(plain), n)) == typed);
}

// Returns one stored field in plain. N comes from the array itself, so the working copy always has
// the field's full size. The copy is needed because DecryptUIText overwrites its buffer, and the
// returned length is capped at N before the text is measured.
template <size_t N>
std::string deciphered(HANDLE printer, const BYTE (&bytes)[N], uint16_t stored) {
  BYTE plain[N];
  std::memcpy(plain, bytes, N);
  const DWORD n = DecryptUIText(printer, plain, stored, N);
  return std::string(reinterpret_cast<const char*>(plain), strnlen(reinterpret_cast<const char*>(plain), std::min<size_t>(n, N)));
}

std::u16string selection(HWND dialog, int id) {
  const LRESULT at = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL answers with a negative value when nothing is selected, and that must not be used
  // as an index.
  if (at < 0) return u"<none>";
  // CB_GETLBTEXT is given no buffer size, so this array has to be longer than any entry in the
  // lists under test.
  char16_t text[128] = {};
  SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
  return text;
}

TEST_F(MSAuthPopup, ZonesListsAndTimeOnlyItems) {
  auto setting = std::make_unique<MiddleServerSetting>();
  // The key serves as label as well. Each item gets a full date and time, so what layout 3 leaves
  // out can be told from what was never set.
  auto date = [&](const char* key, BYTE mode, const char* hours, const char* minutes) -> MiddleServerItem& {
    MiddleServerItem& item = add(*setting, 4, key, key, mode);
    item.nYear.set(2026);
    std::strcpy(item.szMonth, "12");
    std::strcpy(item.szDay, "16");
    std::strcpy(item.szHour, "9");
    std::strcpy(item.szMinute, "30");
    std::strcpy(item.szZoneHours, hours);
    std::strcpy(item.szZoneMinutes, minutes);
    return item;
  };
  // Zones need not fall on a row of the list: 5:20 selects +05:30, 5:10 selects +05:00, and -14:00
  // ends at the first row, -12:00.
  date("when", 3, "5", "20");
  date("ten", 1, "5", "10");
  date("far", 1, "-14", "0");
  // Required, but with date and zone not shown; the dialog must accept it although there is no
  // zone.
  date("time", 3, "", "").byDateLayout = 3;
  MiddleServerItem& list = add(*setting, 6, "Project", "project", 3);
  // Names no key of the list, so an additional empty entry is put first and selected.
  std::strcpy(list.szListDefault, "nothing");
  list.byListCount = 2;
  std::strcpy(list.listEntries[0].szKey, "p1");
  std::strcpy(list.listEntries[0].szText, "Alpha");
  std::strcpy(list.listEntries[1].szKey, "p2");
  std::strcpy(list.listEntries[1].szText, "Beta");
  ASSERT_NO_FATAL_FAILURE(cache(*setting));

  std::vector<std::u16string> zones;
  std::u16string list_first;
  size_t refusals = 0;
  const int r = popup([&](HWND d) {
    // Each date-time item takes six ids and its zone list is the last of them: 3005, 3011 and
    // 3017. The fourth item therefore starts at 3018 with its year.
    for (int id : {3005, 3011, 3017}) zones.push_back(selection(d, id));
    list_first = selection(d, 3500);
    EXPECT_FALSE(script::visible(GetDlgItem(d, 3018))) << "layout 3 shows no year";
    // Clears earlier boxes so that refusals counts just those of the next click.
    platform::clear_message_box_calls();
    EXPECT_TRUE(script::click(d, IDOK));  // the list names no entry yet
    refusals = platform::message_box_calls().size();
    EXPECT_TRUE(script::select_text(d, 3005, u"-00:30"));
    EXPECT_TRUE(script::select_text(d, 3011, u"-11:30"));
    // Choosing a real entry satisfies the required list, so the second OK can close the dialog.
    EXPECT_TRUE(script::select_text(d, 3500, u"Beta"));
    EXPECT_TRUE(script::click(d, IDOK));
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(zones, (std::vector<std::u16string>{u"+05:30", u"+05:00", u"-12:00"}));
  EXPECT_EQ(list_first, u"None") << "the added entry with the model's InterimSSCNone text";
  EXPECT_EQ(refusals, 1u);

  auto stored = std::make_unique<InterimUIRecord>();
  const HANDLE p = printer_.get();
  ASSERT_TRUE(SecReg_ReadInterimUITmp(p, reinterpret_cast<BYTE*>(stored.get())));
  ASSERT_EQ(stored->nCount.get(), 5);
  // Copies answer i out as a date-time value; it suits items 0 to 3 only, as item 4 is the list.
  auto date_of = [&](int i) {
    InterimDateValue v;
    std::memcpy(&v, stored->answers[i].value, sizeof v);
    return v;
  };
  // The first item was switched to -00:30. Its hour is stored as "-0", since a bare 0 would lose
  // the sign when read back.
  const InterimDateValue west = date_of(0);
  EXPECT_EQ(deciphered(p, west.zone_hours.bytes, west.zone_hours.wLen.get()), "-0");
  EXPECT_EQ(deciphered(p, west.zone_minutes.bytes, west.zone_minutes.wLen.get()), "30");
  EXPECT_EQ(deciphered(p, west.year, west.wYearLen.get()), "2026");
  const InterimDateValue ten = date_of(1);
  EXPECT_EQ(deciphered(p, ten.zone_hours.bytes, ten.zone_hours.wLen.get()), "-11");
  EXPECT_EQ(deciphered(p, ten.zone_minutes.bytes, ten.zone_minutes.wLen.get()), "30");
  // The description gave this item 2026, 12 and 16 too, but layout 3 stores the unshown date and
  // zone as empty and keeps just the time.
  const InterimDateValue time = date_of(3);
  EXPECT_EQ(time.byLayout, 3);
  EXPECT_EQ(deciphered(p, time.year, time.wYearLen.get()), "");
  EXPECT_EQ(deciphered(p, time.month.bytes, time.month.wLen.get()), "");
  EXPECT_EQ(deciphered(p, time.day.bytes, time.day.wLen.get()), "");
  EXPECT_EQ(deciphered(p, time.hour.bytes, time.hour.wLen.get()), "9");
  EXPECT_EQ(deciphered(p, time.zone_hours.bytes, time.zone_hours.wLen.get()), "");
  InterimListValue chosen;
  std::memcpy(&chosen, stored->answers[4].value, sizeof chosen);
  // The entry's key is stored, not the text "Beta" that was picked.
  EXPECT_EQ(deciphered(p, chosen.key.bytes, chosen.key.wLen.get()), "p2");
  EXPECT_EQ(chosen.nFound.get(), 0) << "the flag stays the earlier answer's";

  // Reopened, the stored zones are selected again; "Public user" skips every
  // check and still stores the answers.
  std::u16string again;
  const int r2 = popup([&](HWND d) {
    again = selection(d, 3005) + u" " + selection(d, 3011);
    // Index 0 is the empty entry, which a required list refused before; with the public user
    // ticked it passes.
    EXPECT_TRUE(script::select_index(d, 3500, 0));
    EXPECT_TRUE(script::click(d, kMSAuthPublicUser));
    // Ticking the box greys the item fields, here the first item's year.
    EXPECT_FALSE(script::enabled(GetDlgItem(d, 3000)));
    EXPECT_TRUE(script::click(d, IDOK));
  });
  EXPECT_EQ(r2, IDOK);
  EXPECT_EQ(again, u"-00:30 -11:30");
  EXPECT_EQ(live_.byUserType, 0);
  ASSERT_TRUE(SecReg_ReadInterimUITmp(p, reinterpret_cast<BYTE*>(stored.get())));
  std::memcpy(&chosen, stored->answers[4].value, sizeof chosen);
  // A stored length of 0 shows that this run's answers replaced "p2" although the login was
  // public.
  EXPECT_EQ(chosen.key.wLen.get(), 0) << "the empty entry chosen";
}

// The dialog as the user sees it, with the model's texts: one item of each
// kind, and ten date-time items in two columns (PRINTHOST_SNAPSHOT_DIR keeps
// the pictures).
TEST_F(MSAuthPopup, PicturesWithTheModelsTexts) {
  // One item of each of the kinds 1 to 6, with defaults filled in so that the picture shows real
  // values.
  auto kinds = std::make_unique<MiddleServerSetting>();
  std::strcpy(add(*kinds, 1, "User name", "name", 3).szTextDefault, "alice");
  add(*kinds, 2, "Cost centre", "cost").nNumberDefault.set(4711);
  MiddleServerItem& choice = add(*kinds, 3, "Colour", "colour");
  std::strcpy(choice.szChoiceFirst, "Yes");
  std::strcpy(choice.szChoiceSecond, "No");
  choice.byChoiceDefault = 1;
  MiddleServerItem& when = add(*kinds, 4, "Deliver at", "when");
  when.nYear.set(2026);
  std::strcpy(when.szMonth, "12");
  std::strcpy(when.szDay, "16");
  std::strcpy(when.szZoneHours, "1");
  std::strcpy(when.szZoneMinutes, "0");
  std::strcpy(add(*kinds, 5, "Note", "note").szMessage, "Bring your card to the printer.");
  MiddleServerItem& list = add(*kinds, 6, "Project", "project");
  list.byListCount = 2;
  std::strcpy(list.listEntries[0].szKey, "p1");
  std::strcpy(list.listEntries[0].szText, "Alpha");
  std::strcpy(list.listEntries[1].szKey, "p2");
  std::strcpy(list.listEntries[1].szText, "Beta");
  std::strcpy(list.szListDefault, "p2");
  auto dates = std::make_unique<MiddleServerSetting>();
  for (int i = 0; i < 10; ++i) add(*dates, 4, "Deliver at", "when");

  const struct {
    const MiddleServerSetting* setting;
    const char* picture;
  } rows[] = {{kinds.get(), "uiproc_ms_auth_kinds"}, {dates.get(), "uiproc_ms_auth_two_columns"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.picture);
    // Replaces the description, revision and answers of the previous row, so each picture shows
    // its own setting.
    ASSERT_NO_FATAL_FAILURE(cache(*row.setting));
    std::u16string caption, ok, public_user, label;
    popup([&](HWND d) {
      // Taken inside the script because the window exists only until the click on Cancel below.
      testing_support::write_snapshot(d, row.picture);
      caption = script::text(d);
      ok = script::text(GetDlgItem(d, IDOK));
      public_user = script::text(GetDlgItem(d, kMSAuthPublicUser));
      label = script::text(GetDlgItem(d, kMSAuthLabelIds));
      EXPECT_TRUE(script::click(d, IDCANCEL));
    });
    EXPECT_EQ(caption, u"User Authentication");
    EXPECT_EQ(ok, u"Print");
    EXPECT_EQ(public_user, u"Public User");
    // The first label id belongs to whatever comes first. For a text that is its own label, with "
    // *" since it is required; for a date-time it is "Year", as that item's own name stands on its
    // group box.
    EXPECT_EQ(label, row.setting == kinds.get() ? u"User name *" : u"Year");
  }
}

// --- Verify -------------------------------------------------------------------

// Verify logs in through the library's own exports, so these run the dialog
// of uiproc.so beside the device-login stand-in.
class MSAuthVerify : public MSAuthPopup {
 protected:
  void SetUp() override {
    MSAuthPopup::SetUp();
    std::filesystem::create_symlink(FAKE_DEVAPICLIENT, root_.driver_dir() / "devapiclient.so");
    fake_ = UniqueHModule(LoadLibraryW(platform::to_utf16((root_.driver_dir() / "devapiclient.so").string()).c_str()));
    ASSERT_TRUE(fake_.get());
    fake<FakeDevApiResetFn>("FakeDevApi_Reset")();
    fake<FakeDevApiSetCapabilityFn>("FakeDevApi_SetCapability")("MiddleServer", "None", 0, 7, 0);
    // The device's own answer decides the kinds.
    devopt_.AutoAcquisition = 1;
    devopt_.CustomAcquisition = 2;
    write_wide_field(devopt_.IPAddress, u"127.0.0.1");
    uiproc_ = std::make_unique<testing_support::Deliverable>("uiproc");
    ASSERT_TRUE(*uiproc_);
    export_popup_ = uiproc_->get<int (*)(AuthDlgParam*)>("Popup_MiddleServerAuthenticDlg");
    ASSERT_TRUE(export_popup_);

    // The closing text and the item keys come back in the login line as closing=, room= and
    // seats=.
    std::strcpy(setting_->szName, "Campus print");
    std::strcpy(setting_->szClosing, "done");
    std::strcpy(add(*setting_, 1, "Room", "room").szTextDefault, "Lab 1");
    add(*setting_, 2, "Seats", "seats").nNumberDefault.set(3);
    ASSERT_NO_FATAL_FAILURE(cache(*setting_));
  }
  void TearDown() override {
    if (fake_.get()) {
      fake<FakeDevApiFinishFn>("FakeDevApi_Finish")();
      EXPECT_EQ(text_of("FakeDevApi_Violations"), "");
    }
    uiproc_.reset();
    fake_ = UniqueHModule();
    MSAuthPopup::TearDown();
  }

  // Looks an export up by name and reports a missing one under that name.
  template <class F>
  F fake(const char* name) {
    F f = GetProcAddressAs<F>(fake_.get(), name);
    EXPECT_TRUE(f) << name;
    return f;
  }
  std::string text_of(const char* name) {
    auto f = fake<FakeDevApiTextFn>(name);
    // The first call, without a buffer, returns the size with the closing zero, and the second
    // fills the text. The zero is then removed so that comparisons with plain strings work.
    std::string text(f(nullptr, 0), '\0');
    f(text.data(), static_cast<DWORD>(text.size()));
    if (!text.empty()) text.pop_back();
    return text;
  }
  // The login lines of the journal.
  std::vector<std::string> logins() {
    std::vector<std::string> lines;
    // The journal also holds other calls, so just the lines starting with "login " are kept, in
    // their order.
    std::istringstream in(text_of("FakeDevApi_Journal"));
    for (std::string line; std::getline(in, line);)
      if (line.starts_with("login ")) lines.push_back(line);
    return lines;
  }
  // "InterimUITmp" as stored, or none.
  std::optional<std::string> saved_answers() {
    InterimUIRecord r;
    if (!SecReg_ReadInterimUITmp(printer_.get(), reinterpret_cast<BYTE*>(&r))) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
  }
  // Like popup(), but enters through the export of uiproc.so and not through the code linked into
  // the test. A script is always queued, so user must not be empty.
  int export_popup(std::function<void(HWND)> user) {
    script::queue_dialog_script([user](const script::ModalDialog& d) { user(d.dialog); });
    HANDLE printer = printer_.get();
    AuthDlgParam param{&live_, &devopt_, &printer};
    return export_popup_(&param);
  }

  std::unique_ptr<MiddleServerSetting> setting_ = std::make_unique<MiddleServerSetting>();
  UniqueHModule fake_;
  std::unique_ptr<testing_support::Deliverable> uiproc_;
  int (*export_popup_)(AuthDlgParam*) = nullptr;
};

TEST_F(MSAuthVerify, LogsInWithTheShownAnswersAndKeepsNothing) {
  const struct {
    const char* name;
    bool saved_before;  // "InterimUITmp" there when Verify is clicked
    LONG login;
    const char* detail;
  } rows[] = {
      {"accepted", true, 0, ""},
      {"accepted without saved answers", false, 0, ""},
      {"refused", true, 4, "AuthIllegalPassword"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Clears the journal, so each row counts just its own login. The capability set up in SetUp is
    // gone with it and is set again.
    fake<FakeDevApiResetFn>("FakeDevApi_Reset")();
    fake<FakeDevApiSetCapabilityFn>("FakeDevApi_SetCapability")("MiddleServer", "None", 0, 7, 0);
    fake<FakeDevApiSetResultFn>("FakeDevApi_SetResult")("login", row.login);
    fake<FakeDevApiSetDetailFn>("FakeDevApi_SetDetail")(row.detail);
    platform::clear_message_box_calls();
    // Restores the default answers, which the row without saved answers deletes while its dialog
    // is open.
    ASSERT_TRUE(MSAuth_SaveInterimUI(printer_.get(), setting_.get()));
    live_.byUserType = 1;
    std::optional<std::string> before, after;
    bool verify_enabled = false, open_after = false;
    BYTE user_type_after = 0xFF;
    const int r = export_popup([&](HWND d) {
      verify_enabled =
          script::visible(GetDlgItem(d, IDC_MS_AUTH_VERIFY)) && script::enabled(GetDlgItem(d, IDC_MS_AUTH_VERIFY));
      EXPECT_TRUE(script::replace_text(d, kMSAuthTextIds, u"Room 9"));
      EXPECT_TRUE(script::replace_text(d, kMSAuthNumberIds, u"12"));
      // Deleted after the dialog has opened, because without saved answers it would not open at
      // all.
      if (!row.saved_before) EXPECT_TRUE(SecReg_DeleteInterimUITmp(printer_.get()));
      // Read after the typing and right before the click, so any difference afterwards comes from
      // Verify.
      before = saved_answers();
      EXPECT_TRUE(script::click(d, IDC_MS_AUTH_VERIFY));
      open_after = IsWindow(d) != FALSE;
      after = saved_answers();
      // Read while the dialog is still open, since Cancel would put a changed user type back and
      // hide the change.
      user_type_after = live_.byUserType;
      EXPECT_TRUE(script::click(d, IDCANCEL));
    });
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_TRUE(verify_enabled);
    EXPECT_TRUE(open_after) << "Verify keeps the dialog open";
    EXPECT_EQ(before.has_value(), row.saved_before);
    EXPECT_EQ(after, before) << "InterimUITmp byte for byte as it was, or still absent";
    EXPECT_EQ(user_type_after, 1);
    EXPECT_EQ(live_.byUserType, 1);
    const auto lines = logins();
    ASSERT_EQ(lines.size(), 1u);
    // The line carries the typed values, not the saved "Lab 1" and 3, so Verify reads the
    // controls.
    EXPECT_NE(lines[0].find(" closing=done room=Room 9 seats=12 -> "), std::string::npos) << lines[0];
    const auto boxes = platform::message_box_calls();
    ASSERT_EQ(boxes.size(), 1u);
    // Success and refusal both end in one box. Its text depends on the result and the detail, and
    // a null message counts as an empty text.
    const char16_t* expected = DCON_GetResultMessage(row.login, row.detail);
    EXPECT_EQ(boxes[0].text, expected ? expected : u"");
    const char16_t* caption = GetAuthMessageByKey(8);
    EXPECT_EQ(boxes[0].caption, caption ? caption : u"");
  }
}

// --- inside the property sheet ------------------------------------------------

// The Basic page's call: the sheet's answers and its "UpdateCount", the
// page's window as parent.
class MSAuthSheet : public MSAuthPopup {
 protected:
  int show(std::function<void(HWND)> user) {
    script::queue_dialog_script([user](const script::ModalDialog& d) { user(d.dialog); });
    return MSAuth_ShowLoginDialog(&page_, nullptr, &live_, &devopt_, printer_.get());
  }
  PageWorkData& work() { return *Sheet_GetWorkData(&page_); }
  // Deciphers answer i of a record; it suits text items only, as it reads the value as a text.
  std::string answer_text(const InterimUIRecord& r, int i) {
    InterimTextValue v;
    std::memcpy(&v, r.answers[i].value, sizeof v);
    return deciphered(printer_.get(), v.text.bytes, v.text.wLen.get());
  }
};

TEST_F(MSAuthSheet, ShowsTheSheetsAnswersAndWritesThemBackOnlyOnOK) {
  auto setting = std::make_unique<MiddleServerSetting>();
  MiddleServerItem& item = add(*setting, 1, "Secret", "secret", 3);
  item.byTextStyle = 2;
  std::strcpy(item.szTextDefault, "Default-77");
  ASSERT_NO_FATAL_FAILURE(cache(*setting));
  // The cache was renewed after the sheet opened: its copy is reloaded.
  const DWORD count = 5;
  ASSERT_TRUE(SecReg_WriteUpdateCount(printer_.get(), count));
  // One behind the stored count, 4 against 5, which marks the sheet's copy as out of date.
  work().dwUpdateCount = count - 1;
  // With the copy zeroed, the default shown below can only have come from the reload.
  std::memset(work().InterimUI, 0, sizeof work().InterimUI);

  std::u16string shown;
  EXPECT_EQ(show([&](HWND d) {
              char16_t text[64] = {};
              GetDlgItemTextW(d, kMSAuthTextIds, text, 64);
              shown = text;
              EXPECT_TRUE(script::replace_text(d, kMSAuthTextIds, kTyped));
              EXPECT_TRUE(script::click(d, IDOK));
            }),
            IDOK);
  EXPECT_EQ(shown, u"Default-77") << "inside the sheet the saved answer is shown";
  EXPECT_EQ(work().dwUpdateCount, count);
  auto stored = std::make_unique<InterimUIRecord>();
  ASSERT_TRUE(SecReg_ReadInterimUITmp(printer_.get(), reinterpret_cast<BYTE*>(stored.get())));
  // The enciphered bytes are compared, not just the plain text, so both places must hold the very
  // same record.
  EXPECT_EQ(std::memcmp(stored.get(), work().InterimUI, sizeof *stored), 0) << "the sheet's copy is the stored one";
  EXPECT_EQ(answer_text(*stored, 0), "Sesame-31");

  // Cancel keeps the sheet's copy, the stored answers and the record.
  const std::string sheet_before(reinterpret_cast<const char*>(work().InterimUI), sizeof work().InterimUI);
  // Taken before the second dialog, whose script changes both the answer and the public user box
  // and then cancels.
  const OEMDEV record_before = live_;
  EXPECT_EQ(show([&](HWND d) {
              char16_t text[64] = {};
              GetDlgItemTextW(d, kMSAuthTextIds, text, 64);
              shown = text;
              EXPECT_TRUE(script::replace_text(d, kMSAuthTextIds, u"Other-1"));
              EXPECT_TRUE(script::click(d, kMSAuthPublicUser));
              EXPECT_TRUE(script::click(d, IDCANCEL));
            }),
            IDCANCEL);
  // The counts agree now, so nothing is reloaded and the field shows what the first dialog left in
  // the sheet.
  EXPECT_EQ(shown, kTyped);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(work().InterimUI), sizeof work().InterimUI), sheet_before);
  EXPECT_EQ(std::memcmp(&live_, &record_before, sizeof live_), 0);
  ASSERT_TRUE(SecReg_ReadInterimUITmp(printer_.get(), reinterpret_cast<BYTE*>(stored.get())));
  EXPECT_EQ(answer_text(*stored, 0), "Sesame-31");
}

// The description decides each item's controls: shown and typed into,
// shown read only, or hidden (by its input or its display mode); the
// public user takes no answers, so every item's controls go grey.
TEST_F(MSAuthPopup, ItemsShowAndTakeInputAsTheDescriptionSays) {
  auto setting = std::make_unique<MiddleServerSetting>();
  // Input mode 1 is open for typing, 4 is read only and 2 is hidden. The fourth item has an open
  // input mode but is hidden by display mode 2.
  add(*setting, 1, "Open", "open");
  add(*setting, 1, "Fixed", "fixed", 4);
  add(*setting, 1, "Gone", "gone", 2);
  add(*setting, 1, "Unseen", "unseen").byDisplayMode = 2;
  add(*setting, 2, "Count", "count", 4);
  add(*setting, 3, "Colour", "colour", 4);
  ASSERT_NO_FATAL_FAILURE(cache(*setting));
  // Hidden items still use up their ids, so the four texts sit at the base id plus 0 to 3. The
  // choice counts twice, once for each of its radio buttons.
  const struct {
    int id;
    bool visible, enabled;
  } controls[] = {
      {kMSAuthTextIds, true, true},       {kMSAuthTextIds + 1, true, false},    {kMSAuthTextIds + 2, false, false},
      {kMSAuthTextIds + 3, false, false}, {kMSAuthNumberIds, true, false},      {kMSAuthChoiceIds, true, false},
      {kMSAuthChoiceIds + 1, true, false},
  };
  std::vector<std::string> shown, as_public;
  const auto states = [&](HWND d) {
    std::vector<std::string> out;
    for (const auto& c : controls) {
      HWND control = GetDlgItem(d, c.id);
      // A control that does not exist is reported as hidden too.
      const bool visible = control && script::visible(control);
      out.push_back(std::to_string(c.id) + (!visible ? " hidden" : script::enabled(control) ? " enabled" : " grey"));
    }
    return out;
  };
  popup([&](HWND d) {
    shown = states(d);
    EXPECT_TRUE(script::click(d, kMSAuthPublicUser));
    // Read in the same dialog right after the tick, so the two lists differ only by the public
    // user box.
    as_public = states(d);
    EXPECT_TRUE(script::click(d, IDCANCEL));
  });
  std::vector<std::string> want, want_public;
  for (const auto& c : controls) {
    want.push_back(std::to_string(c.id) + (!c.visible ? " hidden" : c.enabled ? " enabled" : " grey"));
    // The public user turns visible controls grey, even the open one, and shows none that was
    // hidden.
    want_public.push_back(std::to_string(c.id) + (c.visible ? " grey" : " hidden"));
  }
  EXPECT_EQ(shown, want);
  EXPECT_EQ(as_public, want_public);
}

}  // namespace
