// The authentication and user setting dialogs in process, on a document
// sheet of a model printer, driven by the scripted user: what they store,
// what they keep on Cancel, what they refuse, and their pictures.
#include "control_ids.h"
#include "driver_cipher.h"
#include "page_state.h"
#include "sheet_printer_fixture.h"
#include "support/deliverable.h"
#include "support/snapshot_file.h"
#include "support/fake_devapiclient/fake_devapiclient.h"

#include <credential_setting_dialogs.h>
#include <credential_fields.h>
#include <hint_panel.h>
#include <modal_dialogs.h>
#include <resource_libraries.h>
#include <user_auth_dialog.h>
#include <user_setting_dialog.h>

#include <common/credentials/cipher_keys.h>
#include <common/credentials/credential_cipher.h>
#include <common/credentials/credential_store.h>
#include <common/credentials/password_field.h>
#include <common/devicelogin/device_login_messages.h>
#include <common/records/record_text.h>
#include <common/tables/model_info.h>

#include <platform/dialog.h>
#include <platform/help.h>
#include <platform/loader.h>
#include <platform/text.h>
#include <platform/msgbox.h>
#include <platform/script.h>
#include <platform/snapshot.h>
#include <platform/system.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace script = platform::script;

// Typed by the scripted user, never shown.
constexpr char16_t kTyped[] = u"4711";

// The tests read and change the sheet's record in live_ and the document in doc_, and open dialogs
// through open(), whose scripted user acts while the modal call is running. Checks on what a
// dialog does before OK or Cancel must therefore stand inside the script, and checks on the
// outcome after it.
class AuthDialogs : public SheetPrinterTest {
 protected:
  void SetUp() override {
    SheetPrinterTest::SetUp();
    // A fatal failure inside a helper ends just that helper. The wrapper passes it on, so that no
    // dialog is opened without a printer or a cipher.
    ASSERT_NO_FATAL_FAILURE(open_printer(u"tarvin 6275"));
    ASSERT_NO_FATAL_FAILURE(load_driver_cipher(root_.driver_dir()));
    script::clear_dialog_scripts();
    platform::clear_message_box_calls();
  }
  // Scripts, the message box policy and the cipher live outside the fixture object, so they are
  // taken back here before the base class closes down.
  void TearDown() override {
    script::clear_dialog_scripts();
    platform::set_message_box_policy({});
    unload_cipher_keys();
    reset_ui_encryption_info();
    SheetPrinterTest::TearDown();
  }

  INT_PTR open(int template_id, DLGPROC proc, std::function<void(HWND)> user, const char* picture = nullptr) {
    // The script is queued before the dialog is created, because MyDialogBox does not return until
    // the dialog has ended. The picture is taken first and shows the dialog as it opened, before
    // the user touches anything.
    script::queue_dialog_script([&, user, picture](const script::ModalDialog& d) {
      if (picture) {
        testing_support::write_snapshot(d.dialog, picture);
      }
      user(d.dialog);
    });
    return ui_dialogs::MyDialogBox(dialogres_module(), nullptr, template_id, proc, reinterpret_cast<LPARAM>(&page_));
  }

  // The device-login stand-in as the printer's library, answering for the
  // address the DevOption names.
  void link_fake_device() {
    std::filesystem::create_symlink(FAKE_DEVAPICLIENT, root_.driver_dir() / "devapiclient.so");
    fake_ = UniqueHModule(LoadLibraryW(platform::to_utf16((root_.driver_dir() / "devapiclient.so").string()).c_str()));
    ASSERT_TRUE(fake_.get());
    fake<FakeDevApiResetFn>("FakeDevApi_Reset")();
    // Mode 2 makes the tests' address lookup answer with the DevOption's own IPAddress; with
    // another mode it returns no address, and so there would be no device to ask.
    doc_->doc.DevOpt.CustomAcquisition = 2;
    write_wide_field(doc_->doc.DevOpt.IPAddress, u"127.0.0.1");
  }
  template <class F>
  F fake(const char* name) {
    // The lookup goes by name alone, so F has to match the signature of the export.
    F f = GetProcAddressAs<F>(fake_.get(), name);
    EXPECT_TRUE(f) << name;
    return f;
  }
  std::string journal() {
    auto f = fake<FakeDevApiTextFn>("FakeDevApi_Journal");
    // The first call, without a buffer, gives the length including the closing NUL. The second
    // fills the string, and pop_back removes that NUL so that searches and failure messages see
    // just the text.
    std::string text(f(nullptr, 0), '\0');
    f(text.data(), static_cast<DWORD>(text.size()));
    if (!text.empty()) text.pop_back();
    return text;
  }
  // The functions returned by fake() are valid only while this handle keeps the library loaded.
  UniqueHModule fake_;

  std::u16string stored(const BYTE* field, size_t size, uint16_t length) {
    platform::Wiped<std::u16string> plain;
    // Passwords are compared after deciphering. The span bounds the read by the size of the field,
    // while length is the one the record keeps beside it.
    ReadPasswordField(printer_.get(), std::span(field, size), length, plain);
    return *plain;
  }
};

// --- 131 --------------------------------------------------------------------

TEST_F(AuthDialogs, UserSettingCancelLeavesTheWholeRecord) {
  live_.byJobNameMode = 0;
  // A pattern in a field that the script never types into, so that the comparison also covers data
  // the dialog should leave alone.
  std::memset(live_.szZQUserName, 'x', 10);
  // As the dialog opened: after its opening constraint pass.
  OEMDEV before;
  const INT_PTR r = open(kUserSettingTemplate, &UserSettingDlgProc, [&](HWND d) {
    // The copy is made with memcpy, padding included, because the final check compares raw bytes;
    // a plain assignment need not carry padding over.
    std::memcpy(&before, &live_, sizeof before);
    EXPECT_TRUE(script::click(d, 1416));
    EXPECT_TRUE(script::replace_text(d, 1417, u"changed"));
    EXPECT_TRUE(script::click(d, 1418));
    EXPECT_TRUE(script::replace_text(d, 2027, kTyped));
    EXPECT_TRUE(script::click(d, IDCANCEL));
  }, "uiproc_user_setting_131");
  EXPECT_EQ(r, IDCANCEL);
  // This loop only reports the offset of the first difference, to help find the field. The memcmp
  // below is the actual check.
  for (size_t i = 0; i < sizeof before; ++i)
    if (reinterpret_cast<const BYTE*>(&before)[i] != reinterpret_cast<const BYTE*>(&live_)[i]) {
      ADD_FAILURE() << "differs at " << i;
      break;
    }
  EXPECT_EQ(std::memcmp(&before, &live_, sizeof before), 0) << "all 7288 bytes as they were";
}

TEST_F(AuthDialogs, UserSettingStoresNameAndPassword) {
  const INT_PTR r = open(kUserSettingTemplate, &UserSettingDlgProc, [](HWND d) {
    EXPECT_TRUE(script::click(d, 1416));
    // Seventy characters are offered and the edit stops at 64, which is the length of szJobName.
    // The record then has no room for a NUL, so readers of the field must stop at its end as well
    // as at a NUL.
    EXPECT_TRUE(script::replace_text(d, 1417, std::u16string(70, u'n')));
    EXPECT_EQ(script::text(GetDlgItem(d, 1417)).size(), 64u);
    EXPECT_TRUE(script::replace_text(d, 2027, kTyped));
    // Ticking 1418 hides the password: the edit then shows one bullet for each of the four typed
    // characters, and the flag is stored as bHidePassword.
    EXPECT_TRUE(script::set_check(d, 1418, BST_CHECKED));
    EXPECT_EQ(script::text(GetDlgItem(d, 2027)), u"\u25CF\u25CF\u25CF\u25CF") << "masked";
    EXPECT_TRUE(script::click(d, IDOK));
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(live_.byJobNameMode, 1);
  for (const auto& c : live_.szJobName) EXPECT_EQ(c.get(), u'n') << "64 characters fill the field, unterminated";
  EXPECT_EQ(stored(live_.byJobPassword, sizeof live_.byJobPassword, live_.wJobPasswordLen.get()), kTyped);
  EXPECT_EQ(live_.bHidePassword, 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(live_.byJobPassword), 73).find("4711"), std::string::npos);
}

TEST_F(AuthDialogs, UserSettingRefusalsKeepTheDialogOpen) {
  // Output method 3 makes the password compulsory; a custom name must not be empty.
  live_.nOutputMethod = 3;
  // The policy answers each message box with OK, so a refusal returns to the script at once.
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
  int boxes_after_empty_password = 0;
  const INT_PTR r = open(kUserSettingTemplate, &UserSettingDlgProc, [&](HWND d) {
    // The first OK fails on the missing password. The script then picks the custom name and fills
    // in the password, so that the second OK can fail on nothing but the empty name, and the focus
    // must land on that edit.
    EXPECT_TRUE(script::click(d, IDOK));
    EXPECT_TRUE(IsWindow(d)) << "the empty password breaks the rule";
    // Counted here rather than after the dialog, because the second refusal may add boxes of its
    // own.
    boxes_after_empty_password = static_cast<int>(platform::message_box_calls().size());
    EXPECT_TRUE(script::click(d, 1416));
    EXPECT_TRUE(script::replace_text(d, 2027, kTyped));
    EXPECT_TRUE(script::click(d, IDOK));
    EXPECT_TRUE(IsWindow(d)) << "a custom name left empty";
    EXPECT_EQ(script::state(GetDlgItem(d, 1417)).focused, true);
    EXPECT_TRUE(script::click(d, IDCANCEL));
  });
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_GE(boxes_after_empty_password, 1);
}

TEST_F(AuthDialogs, UserSettingModeBit16DisablesBothGroups) {
  // The mode is set before the dialog opens. 0x10 disables the name group and the password group
  // together, yet OK still closes the dialog; 0x08 further down disables the name group and leaves
  // the password edit usable.
  doc_->doc.WorkData.dwDialogMode = 0x10;
  open(kUserSettingTemplate, &UserSettingDlgProc, [](HWND d) {
    for (int id : {1413, 1414, 1416, 1417, 1420, 2027, 1422, 1418}) EXPECT_FALSE(script::enabled(GetDlgItem(d, id))) << id;
    EXPECT_TRUE(script::click(d, IDOK));
  });
  doc_->doc.WorkData.dwDialogMode = 0x08;
  open(kUserSettingTemplate, &UserSettingDlgProc, [](HWND d) {
    for (int id : {1413, 1414, 1416, 1417}) EXPECT_FALSE(script::enabled(GetDlgItem(d, id))) << id;
    EXPECT_TRUE(script::enabled(GetDlgItem(d, 2027)));
    EXPECT_TRUE(script::click(d, IDCANCEL));
  });
}

TEST_F(AuthDialogs, UserSettingDefaultRestoresAllFourInOneStep) {
  // These are the defaults for this page and model, and they are what the Default button, control
  // 1032, must bring back. The script changes name mode, name, password and hide flag first, so
  // that one click has four things to undo.
  const OEMDEV* def = Sheet_GetDefaultOEMDev(&page_, &model());
  ASSERT_TRUE(def);
  const INT_PTR r = open(kUserSettingTemplate, &UserSettingDlgProc, [](HWND d) {
    EXPECT_TRUE(script::click(d, 1416));
    EXPECT_TRUE(script::replace_text(d, 1417, u"mine"));
    EXPECT_TRUE(script::replace_text(d, 2027, kTyped));
    EXPECT_TRUE(script::click(d, 1418));
    EXPECT_TRUE(script::click(d, 1032));
    EXPECT_TRUE(script::state(GetDlgItem(d, 1032)).focused);
    EXPECT_TRUE(script::click(d, IDOK));
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(live_.byJobNameMode, def->byJobNameMode);
  EXPECT_EQ(std::memcmp(live_.szJobName, def->szJobName, sizeof live_.szJobName), 0);
  // The password is compared by its stored length, the other three settings by their values.
  EXPECT_EQ(live_.wJobPasswordLen.get(), def->wJobPasswordLen.get());
  EXPECT_EQ(live_.bHidePassword, def->bHidePassword);
}

// The dialog opens showing who is logged on and what the record holds, the
// password in clear when it is not to be hidden; Default shows the defaults.
TEST_F(AuthDialogs, UserSettingShowsTheLogonNameAndTheRecord) {
  const OEMDEV* def = Sheet_GetDefaultOEMDev(&page_, &model());
  ASSERT_TRUE(def);
  live_.byJobNameMode = 1;
  // Only four elements are written, so the edit reads exactly "mine" if the element after them is
  // already NUL.
  for (size_t i = 0; i < 4; ++i) live_.szJobName[i].set(u"mine"[i]);
  live_.bHidePassword = 0;
  ASSERT_TRUE(StorePasswordField(printer_.get(), kTyped, live_.byJobPassword, live_.wJobPasswordLen));
  char16_t logon[81] = {};
  DWORD size = 81;
  ASSERT_TRUE(GetUserNameW(logon, &size));
  open(kUserSettingTemplate, &UserSettingDlgProc, [&](HWND d) {
    EXPECT_EQ(script::text(GetDlgItem(d, 1088)), std::u16string(logon));
    EXPECT_EQ(script::text(GetDlgItem(d, 1417)), u"mine");
    // EM_GETPASSWORDCHAR returns 0 for an edit without a mask character, so the text is readable
    // on screen.
    EXPECT_EQ(SendDlgItemMessageW(d, 2027, EM_GETPASSWORDCHAR, 0, 0), 0) << "shown in clear";
    EXPECT_TRUE(script::click(d, 1032));
    std::u16string def_name;
    // The name ends at a NUL or at the end of the field, since a name of full length has no NUL.
    for (const auto& c : def->szJobName) {
      if (c.get() == u'\0') break;
      def_name.push_back(c.get());
    }
    EXPECT_EQ(script::text(GetDlgItem(d, 1417)), def_name);
    // Checked while the dialog is still open: Default writes into the record straight away and
    // does not wait for OK.
    EXPECT_EQ(std::memcmp(live_.szJobName, def->szJobName, sizeof live_.szJobName), 0);
    EXPECT_EQ(script::enabled(GetDlgItem(d, 1417)), def->byJobNameMode == 1);
    EXPECT_TRUE(script::click(d, IDCANCEL));
  });
}

TEST_F(AuthDialogs, WithoutACipherATypedPasswordIsNotStored) {
  // The old password has to be stored while the cipher is still there; the reset below takes the
  // cipher away just for the dialog. The final comparison then proves that the refused OK left the
  // encipherment of "1234" and its length in place.
  ASSERT_TRUE(StorePasswordField(printer_.get(), u"1234", live_.byJobPassword, live_.wJobPasswordLen));
  OEMDEV before;
  std::memcpy(&before, &live_, sizeof before);
  reset_ui_encryption_info();
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
  open(kUserSettingTemplate, &UserSettingDlgProc, [](HWND d) {
    EXPECT_TRUE(script::replace_text(d, 2027, kTyped));
    EXPECT_TRUE(script::click(d, IDOK));
    EXPECT_TRUE(IsWindow(d));
    EXPECT_TRUE(script::state(GetDlgItem(d, 2027)).focused);
    EXPECT_TRUE(script::click(d, IDCANCEL));
  });
  // One warning that says why, and nothing behind it.
  const auto boxes = platform::message_box_calls();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"The password cannot be saved: it contains a character that cannot be used, or passwords "
                           u"cannot be protected on this computer.");
  EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
  EXPECT_EQ(std::memcmp(before.byJobPassword, live_.byJobPassword, sizeof before.byJobPassword), 0);
  EXPECT_EQ(before.wJobPasswordLen.get(), live_.wJobPasswordLen.get());
}

TEST_F(AuthDialogs, HelpContextsAndControlMaps) {
  // For each dialog: the topic its Help button opens, one of its controls, and the topic of that
  // control.
  const struct {
    int template_id;
    DLGPROC proc;
    ULONG_PTR context;
    int control;
    DWORD control_context;
  } rows[] = {
      {kUserSettingTemplate, &UserSettingDlgProc, 1290, 1088, 1295},
      {158, &UserAuthSettingDlgProc, 13090, 1874, 13110},
      {160, &AcctTrackSettingDlgProc, 13140, 1870, 13150},
      {159, &EmailSettingDlgProc, 13170, 1880, 13180},
      {kAuthServerTemplate, &AuthServerDlgProc, 13200, 2180, 13210},
      {kUserAuthTemplate, &UserAuthDlgProc, 13002, 1874, 13020},
  };
  // A named user where user authentication and account track are on: the
  // edits the rows ask about are enabled.
  live_.byUserType = 1;
  doc_->doc.DevOpt.OptionCount = 13;
  doc_->doc.DevOpt.Option[10] = 1;
  doc_->doc.DevOpt.Option[11] = 1;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.template_id);
    // Cleared for each row, so that exactly two calls are expected: the Help button first, then
    // the item help.
    platform::clear_help_calls();
    open(r.template_id, r.proc, [&](HWND d) {
      EXPECT_TRUE(script::click(d, IDHELP));
      // Item help reaches a viewer only before 6.0, with the dialog's table.
      platform::set_reported_version(5, 1);
      EXPECT_TRUE(script::help(GetDlgItem(d, r.control)));
      // The reported version is set back before Cancel, so that the next dialog does not open
      // under 5.1.
      platform::set_reported_version(0, 0);
      EXPECT_TRUE(script::click(d, IDCANCEL));
    });
    const auto calls = platform::help_calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].data, r.context);
    const auto& ids = calls[1].ids;
    // The second call carries the dialog's whole table of control and topic pairs, so the row's
    // pair is searched for in it and the other pairs are ignored.
    EXPECT_NE(std::find(ids.begin(), ids.end(), std::pair<DWORD, DWORD>(r.control, r.control_context)), ids.end());
  }
}

// --- 2171 and 2178 -----------------------------------------------------------

class UserAuthPopup : public AuthDialogs {
 protected:
  // Opens the authentication dialog as a job start does, through ShowUserAuthPopup with an
  // AuthDlgParam instead of the sheet's page. The dialog then works on the test's own devopt_, not
  // on the document's DevOption.
  int popup(std::function<void(HWND)> user, const char* picture = nullptr) {
    script::queue_dialog_script([&, user, picture](const script::ModalDialog& d) {
      if (picture) {
        testing_support::write_snapshot(d.dialog, picture);
      }
      user(d.dialog);
    });
    HANDLE printer = printer_.get();
    // The parameter holds addresses, including that of the local printer handle. They stay valid
    // because the popup is modal and returns before this function does.
    AuthDlgParam param{&live_, &devopt_, &printer};
    return ShowUserAuthPopup(&param);
  }
  // User authentication on the machine and account track on (feature rows
  // 10 and 11 of the model), with no device to ask.
  void SetUp() override {
    AuthDialogs::SetUp();
    // A count of 13 takes in the entries 10 and 11. Tests that need account track off clear entry
    // 11 again before they open the popup.
    devopt_.OptionCount = 13;
    devopt_.Option[10] = 1;
    devopt_.Option[11] = 1;
  }
  // Starts as zeros, so no address and no automatic acquisition are set until a test copies the
  // document's DevOption over it.
  DevOption devopt_{};
};

TEST_F(UserAuthPopup, EmptyEditsStoreTheEmptyPasswordsEncipherment) {
  // An earlier password is stored first, so that the empty edit shows it is not offered again, and
  // the final check shows that it was replaced.
  ASSERT_TRUE(StorePasswordField(printer_.get(), u"earlier", live_.byUserPass, live_.wUserPassLen));
  live_.byUserType = 0;
  devopt_.Option[11] = 0;
  const int r = popup([](HWND d) {
    EXPECT_EQ(script::text(GetDlgItem(d, 2028)), u"") << "a job start asks afresh";
    EXPECT_TRUE(script::click(d, IDOK));
  }, "uiproc_user_auth_2171");
  EXPECT_EQ(r, IDOK);
  // An empty password is still enciphered: its stored length is above zero although it deciphers
  // to an empty text. A length of zero would mean that nothing had been stored.
  EXPECT_GT(live_.wUserPassLen.get(), 0);
  EXPECT_EQ(stored(live_.byUserPass, sizeof live_.byUserPass, live_.wUserPassLen.get()), u"");
  BYTE type = 0;
  ASSERT_TRUE(SecReg_ReadAuthType(printer_.get(), &type));
  EXPECT_EQ(SecReg_ReadUpdateFlag(printer_.get()), 1u) << "set back after the device was asked";
}

// Without the public user the radios go and the user's rows move up into
// their place together.
TEST_F(UserAuthPopup, WithoutPublicUserTypeZeroOpensAsOneAndCancelRestoresIt) {
  constexpr int kRows[] = {1873, 1874, 2173, 2028};
  // Collects the upper edges of the user's name and password rows, once with and once without the
  // public user, so that the shift of each row can be compared.
  const auto tops = [&](HWND d) {
    std::vector<LONG> out;
    for (int id : kRows) {
      RECT r{};
      GetWindowRect(GetDlgItem(d, id), &r);
      out.push_back(r.top);
    }
    return out;
  };
  std::vector<LONG> with_public;
  popup([&](HWND d) {
    with_public = tops(d);
    EXPECT_TRUE(script::click(d, IDCANCEL));
  });
  // The user type is 0, the public user, which this model no longer offers. The dialog has to open
  // with type 1 in its place, and Cancel has to put the 0 back.
  model().fsPublicUserAuthentication = 0;
  live_.byUserType = 0;
  bool radios_hidden = false;
  std::vector<LONG> without_public;
  const int r = popup([&](HWND d) {
    radios_hidden = !script::visible(GetDlgItem(d, 1871)) && !script::visible(GetDlgItem(d, 1872));
    without_public = tops(d);
    EXPECT_TRUE(script::click(d, IDCANCEL));
  }, "uiproc_user_auth_2171_no_public");
  // Set back before the checks, since the fatal one below could leave the test early.
  model().fsPublicUserAuthentication = 1;
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_TRUE(radios_hidden);
  EXPECT_EQ(live_.byUserType, 0);
  ASSERT_EQ(with_public.size(), without_public.size());
  // The first row gives the distance, positive when it moved up. The others must have moved by the
  // same amount, or the labels and edits would no longer line up.
  const LONG moved = with_public[0] - without_public[0];
  EXPECT_GT(moved, 0);
  for (size_t i = 0; i < std::size(kRows); ++i) EXPECT_EQ(with_public[i] - without_public[i], moved) << kRows[i];
}

TEST_F(UserAuthPopup, TypedCredentialsAreStoredOnOK) {
  const int r = popup([](HWND d) {
    // The named user is chosen first, because name and password belong to that choice and their
    // edits are in use only then.
    EXPECT_TRUE(script::set_check(d, 1872, BST_CHECKED));
    EXPECT_TRUE(script::replace_text(d, 1874, u"carol"));
    EXPECT_TRUE(script::replace_text(d, 2028, kTyped));
    // Thirteen characters are offered and twelve remain, so the final letter is lost in the edit
    // already, and the record receives the shortened name.
    EXPECT_TRUE(script::replace_text(d, 1870, u"Thirteen-char"));
    EXPECT_EQ(script::text(GetDlgItem(d, 1870)), u"Thirteen-cha") << "12 characters";
    EXPECT_TRUE(script::click(d, IDOK));
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(live_.byUserType, 1);
  EXPECT_EQ(read_wide_field(live_.szUserName), u"carol");
  EXPECT_EQ(stored(live_.byUserPass, sizeof live_.byUserPass, live_.wUserPassLen.get()), kTyped);
  EXPECT_EQ(read_wide_field(live_.szDepartmentName), u"Thirteen-cha");
}

TEST_F(UserAuthPopup, WithoutACipherOKKeepsTheDialogAndTheFields) {
  reset_ui_encryption_info();
  live_.byUserType = 1;
  write_wide_field(live_.szUserName, u"carol");
  // Account track is switched off so that the user's password is the only one that OK has to
  // encipher.
  devopt_.Option[11] = 0;
  OEMDEV before;
  // Taken before the popup opens, unlike in the setting dialog tests. Changes that the dialog
  // makes while opening must therefore be undone by Cancel too.
  std::memcpy(&before, &live_, sizeof before);
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
  const int r = popup([](HWND d) {
    EXPECT_TRUE(script::replace_text(d, 2028, kTyped));
    EXPECT_TRUE(script::click(d, IDOK));
    EXPECT_TRUE(IsWindow(d));
    EXPECT_TRUE(script::click(d, IDCANCEL));
  });
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(std::memcmp(&before, &live_, sizeof before), 0);
  ASSERT_FALSE(platform::message_box_calls().empty());
}

TEST_F(AuthDialogs, ServerDialogListsTheModelsServers) {
  // The setting counts from 1 and the list from 0: 5 selects index 4, and choosing index 1 below
  // stores 2.
  live_.nServerSetting = 5;
  const INT_PTR r = open(kAuthServerTemplate, &AuthServerDlgProc, [](HWND d) {
    const auto names = script::items(GetDlgItem(d, 2180));
    EXPECT_EQ(names.size(), 20u);
    if (names.size() == 20) EXPECT_EQ(names[1], u"Server 2");
    EXPECT_EQ(script::state(GetDlgItem(d, 2180)).selection, 4);
    page_state::expect_item_heights_as_answered(d);
    page_state::expect_help_topics(
        d, {{13210, {2179, 2180}}, {13220, {2181, 2182}}, {13230, {2183, 2184}}, {13240, {2185, 2186}}}, {}, /*every_control_named=*/false);
    EXPECT_TRUE(script::select_index(d, 2180, 1));
    EXPECT_TRUE(script::click(d, IDOK));
  }, "uiproc_auth_server_2178");
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(live_.nServerSetting.get(), 2);
}

TEST_F(AuthDialogs, ServerDialogShowsTheServersTheDeviceReported) {
  ASSERT_NO_FATAL_FAILURE(link_fake_device());
  fake<FakeDevApiSetCapabilityFn>("FakeDevApi_SetCapability")("Server", "None", 0, 0, 0);
  // Unsorted, numbered 0 and 21, one without a name.
  const uint16_t numbers[] = {5, 2, 0, 21, 9};
  // Each name belongs to the number at the same position. Numbers 0 and 21 lie outside the twenty
  // servers and are ignored. Number 9 has no name and drops out of the list, which leaves 19
  // entries.
  const char* names[] = {"F\xc3\xbcnf", "Two", "zero", "past", nullptr};
  fake<FakeDevApiSetServersFn>("FakeDevApi_SetServers")(5, numbers, names);
  std::vector<std::u16string> items;
  open(kAuthServerTemplate, &AuthServerDlgProc, [&](HWND d) {
    items = script::items(GetDlgItem(d, 2180));
    EXPECT_TRUE(script::click(d, IDCANCEL));
  }, "uiproc_auth_server_2178_device");
  ASSERT_EQ(items.size(), 19u) << "the nameless server is left out";
  EXPECT_EQ(items[0], u"Server 1");
  // A star marks a name that the device reported; servers it did not mention keep their numbered
  // names.
  EXPECT_EQ(items[1], u"*Two");
  EXPECT_EQ(items[4], u"*F\u00fcnf");
  EXPECT_EQ(items[7], u"Server 8");
  // Server 9 is missing, so from here on the list index is two below the server number instead of
  // one. A selection can therefore not be turned into a number by adding 1.
  EXPECT_EQ(items[8], u"Server 10");
  EXPECT_EQ(SecReg_ReadUpdateFlag(printer_.get()), 1u);
}

TEST_F(UserAuthPopup, DeviceKindsGiveTheEnableStatesAndAuthType) {
  ASSERT_NO_FATAL_FAILURE(link_fake_device());
  model().fsAuthenticationServerSetting = 1;
  model().fsAuthenticationVerify = 1;
  // The first five rows take the device's answer: the type is 1 for None, 2 for Server, 3 for
  // Device and 4 for MiddleServer. The last two fall back on the installed options and give type 3
  // with the department enabled, although the device was set to Server. Verify follows whether a
  // device answers, not where the settings came from, so it stays enabled under manual
  // acquisition.
  const struct {
    const char* auth;
    const char* acct;
    bool device_answers;
    bool auto_acquisition;
    BYTE auth_type;
    bool radios, server_button, department, verify;
  } rows[] = {
      {"None", "None", true, true, 1, false, false, false, false},
      {"Device", "None", true, true, 3, true, false, false, true},
      {"Server", "AccountPassword", true, true, 2, true, true, true, true},
      {"MiddleServer", "Password", true, true, 4, true, true, false, true},
      {"None", "Password", true, true, 1, false, false, true, true},
      // The installed options decide (authentication on the machine, account
      // track on): manual acquisition, or a device that does not answer.
      {"Server", "None", true, false, 3, true, false, true, true},
      {"Server", "None", false, true, 3, true, false, true, false},
  };
  live_.byUserType = 1;
  // "UpdateFlag" as each session with the device starts.
  struct Sessions {
    HANDLE printer;
    std::vector<DWORD> flags;
  } sessions{printer_.get(), {}};
  // The hook is a plain function pointer, so the lambda captures nothing and gets its data through
  // the context argument.
  const auto at_access = [](void* context) {
    auto* s = static_cast<Sessions*>(context);
    s->flags.push_back(SecReg_ReadUpdateFlag(s->printer));
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.auth) + "/" + r.acct + (r.device_answers ? "" : " no answer") +
                 (r.auto_acquisition ? "" : " manual"));
    fake<FakeDevApiResetFn>("FakeDevApi_Reset")();
    sessions.flags.clear();
    fake<FakeDevApiSetAccessHookFn>("FakeDevApi_SetAccessHook")(at_access, &sessions);
    fake<FakeDevApiSetCapabilityFn>("FakeDevApi_SetCapability")(r.auth, r.acct, 0, 0, 0);
    // Result 5 for "check" makes the device count as not answering.
    if (!r.device_answers) fake<FakeDevApiSetResultFn>("FakeDevApi_SetResult")("check", 5);
    // Copied afresh for each row to take over the address that link_fake_device wrote; the
    // acquisition mode and the two options are then set on top.
    devopt_ = doc_->doc.DevOpt;
    devopt_.AutoAcquisition = r.auto_acquisition ? 1 : 0;
    // Feature rows 10 and 11 of the model: user authentication "on the
    // machine", account track "on".
    devopt_.OptionCount = 13;
    devopt_.Option[10] = 1;
    devopt_.Option[11] = 1;
    popup([&](HWND d) {
      EXPECT_EQ(script::enabled(GetDlgItem(d, 1871)), r.radios);
      EXPECT_EQ(script::enabled(GetDlgItem(d, 1874)), r.radios) << "a named user's edits";
      EXPECT_EQ(script::enabled(GetDlgItem(d, 2174)), r.server_button);
      EXPECT_EQ(script::enabled(GetDlgItem(d, 1870)), r.department);
      EXPECT_EQ(script::enabled(GetDlgItem(d, 2177)), r.verify);
      EXPECT_TRUE(script::click(d, IDCANCEL));
    });
    BYTE type = 0;
    ASSERT_TRUE(SecReg_ReadAuthType(printer_.get(), &type));
    EXPECT_EQ(type, r.auth_type);
    // UpdateFlag must read 0 whenever a session starts and 1 again once the popup has closed.
    for (const DWORD flag : sessions.flags) EXPECT_EQ(flag, 0u) << "while the device is asked";
    // A device that fails the check gets no session at all. With manual acquisition there is still
    // one, even though its answer does not decide the settings.
    EXPECT_EQ(!sessions.flags.empty(), r.device_answers);
    EXPECT_EQ(SecReg_ReadUpdateFlag(printer_.get()), 1u);
  }
  // The hook points to the local sessions object, so it is removed before that object goes out of
  // scope.
  fake<FakeDevApiSetAccessHookFn>("FakeDevApi_SetAccessHook")(nullptr, nullptr);
}

TEST_F(UserAuthPopup, VerifyLogsInOnceWithTheTypedCredentials) {
  ASSERT_NO_FATAL_FAILURE(link_fake_device());
  model().fsAuthenticationVerify = 1;
  fake<FakeDevApiSetCapabilityFn>("FakeDevApi_SetCapability")("Device", "None", 0, 0, 0);
  fake<FakeDevApiSetCredentialsFn>("FakeDevApi_SetCredentials")("carol", "4711", "", "");
  devopt_ = doc_->doc.DevOpt;
  devopt_.AutoAcquisition = 1;
  // Verify logs in through the library's own exports: the dialog of uiproc.so.
  testing_support::Deliverable uiproc("uiproc");
  ASSERT_TRUE(uiproc);
  const auto export_popup = uiproc.get<int (*)(AuthDlgParam*)>("Popup_UserAuthenticDlg");
  ASSERT_TRUE(export_popup);
  // The script is queued here directly, because popup() would run the dialog linked into the test
  // instead of the library's own.
  script::queue_dialog_script([&](const script::ModalDialog& md) {
    HWND d = md.dialog;
    EXPECT_TRUE(script::set_check(d, 1872, BST_CHECKED));
    EXPECT_TRUE(script::replace_text(d, 1874, u"carol"));
    EXPECT_TRUE(script::replace_text(d, 2028, kTyped));
    EXPECT_TRUE(script::click(d, 2177));
    EXPECT_TRUE(IsWindow(d)) << "Verify keeps the dialog open";
    EXPECT_TRUE(script::click(d, IDCANCEL));
  });
  HANDLE printer = printer_.get();
  AuthDlgParam param{&live_, &devopt_, &printer};
  EXPECT_EQ(export_popup(&param), IDCANCEL);
  const std::string j = journal();
  size_t logins = 0;
  // Counts the login entries in the journal; moving on by one character is enough to find the
  // next. One click on Verify must give one login.
  for (size_t at = j.find("login "); at != std::string::npos; at = j.find("login ", at + 1)) ++logins;
  EXPECT_EQ(logins, 1u) << j;
  EXPECT_NE(j.find("user=carol password=matched"), std::string::npos) << j;
  // The journal reports whether the password matched and must not contain the password itself.
  EXPECT_EQ(j.find("4711"), std::string::npos);
  ASSERT_FALSE(platform::message_box_calls().empty());
  const char16_t* caption = GetAuthMessageByKey(8);
  // The last message box must use the caption found under key 8; a missing text is compared as an
  // empty caption.
  EXPECT_EQ(platform::message_box_calls().back().caption, caption ? caption : u"");
}

// --- 158, 159, 160 -------------------------------------------------------------

TEST_F(AuthDialogs, EmailSettingChecksTheAddress) {
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
  // Notification makes an address compulsory, which gives the first refusal. The second comes from
  // the doubled @. The third OK succeeds, so exactly two message boxes are expected.
  live_.byEmailNotify = 1;
  const INT_PTR r = open(159, &EmailSettingDlgProc, [](HWND d) {
    EXPECT_TRUE(script::click(d, IDOK));
    EXPECT_TRUE(IsWindow(d)) << "notifying needs an address";
    EXPECT_TRUE(script::replace_text(d, 1880, u"a@@b"));
    EXPECT_TRUE(script::click(d, IDOK));
    EXPECT_TRUE(IsWindow(d));
    EXPECT_TRUE(script::replace_text(d, 1880, u"a@b"));
    EXPECT_TRUE(script::click(d, IDOK));
  }, "uiproc_email_159");
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(read_wide_field(live_.szEmailAddress), u"a@b");
  EXPECT_EQ(platform::message_box_calls().size(), 2u);
}

TEST_F(AuthDialogs, UserAuthSettingStoresAndDefaults) {
  const INT_PTR r = open(158, &UserAuthSettingDlgProc, [](HWND d) {
    EXPECT_TRUE(script::set_check(d, 1872, BST_CHECKED));
    EXPECT_TRUE(script::replace_text(d, 1874, u"dave"));
    EXPECT_TRUE(script::replace_text(d, 2028, kTyped));
    EXPECT_TRUE(script::click(d, IDOK));
  }, "uiproc_user_auth_158");
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(read_wide_field(live_.szUserName), u"dave");
  EXPECT_EQ(stored(live_.byUserPass, sizeof live_.byUserPass, live_.wUserPassLen.get()), kTyped);
  // Default takes the defaults' name and password back (the defaults have none).
  open(158, &UserAuthSettingDlgProc, [](HWND d) {
    // The second opening starts from the record the first one stored: the four characters stand
    // for the password typed there.
    EXPECT_EQ(script::text(GetDlgItem(d, 2028)).size(), 4u);
    EXPECT_TRUE(script::click(d, 1032));
    EXPECT_EQ(script::text(GetDlgItem(d, 1874)), u"");
    EXPECT_EQ(script::text(GetDlgItem(d, 2028)), u"");
    EXPECT_TRUE(script::click(d, IDOK));
  });
  // OK refuses the empty name; the dialog left open ends through its own
  // Cancel, which puts the name it opened with back.
  EXPECT_EQ(read_wide_field(live_.szUserName), u"dave");
}

// Default refills the edits without their typing check; what the user types
// afterwards is checked as ever, so refused characters never reach the record.
TEST_F(AuthDialogs, TypingAfterDefaultIsStillChecked) {
  // typed is entered after Default, and kept is what must reach the record. The refused character
  // is dropped and the rest stays: "ab/c" becomes "abc", and the access code "12x4" becomes "124".
  const struct {
    const char* name;
    int template_id;
    DLGPROC proc;
    int edit;
    std::u16string_view typed, kept;
    std::function<std::u16string(const OEMDEV&)> stored;
  } rows[] = {
      {"user name", 158, &UserAuthSettingDlgProc, 1874, u"ab/c", u"abc",
       [](const OEMDEV& d) { return read_wide_field(d.szUserName); }},
      {"department", 160, &AcctTrackSettingDlgProc, 1870, u"Sa*les", u"Sales",
       [](const OEMDEV& d) { return read_wide_field(d.szDepartmentName); }},
      {"access code", 160, &AcctTrackSettingDlgProc, 2029, u"12x4", u"124",
       [this](const OEMDEV& d) {
         // The code is enciphered in the record, so this row reads it through the fixture's
         // stored(), which needs the open printer.
         return stored(d.byDepartmentPass, sizeof d.byDepartmentPass, d.wDepartmentPassLen.get());
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const INT_PTR r = open(row.template_id, row.proc, [&](HWND d) {
      EXPECT_TRUE(script::click(d, 1032));
      // Default may choose the public user, which disables the name edit, so the named user is
      // picked again before typing.
      if (row.template_id == 158) EXPECT_TRUE(script::set_check(d, 1872, BST_CHECKED));
      EXPECT_TRUE(script::replace_text(d, row.edit, row.typed));
      EXPECT_TRUE(script::click(d, IDOK));
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(row.stored(live_), row.kept);
  }
}

// The dialogs open showing what the record holds, and Default shows and
// stores the defaults at once: a named user's name and password, the
// department's name and code, the address.
TEST_F(AuthDialogs, SettingDialogsShowTheRecordAndDefaultShowsTheDefaults) {
  const OEMDEV* def = Sheet_GetDefaultOEMDev(&page_, &model());
  ASSERT_TRUE(def);
  // Chosen to differ from the default, so that Default has something to change: a default of 0
  // starts the test with 1, and any other default starts it with 0.
  live_.byUserType = def->byUserType == 0 ? 1 : 0;
  write_wide_field(live_.szUserName, u"erin");
  write_wide_field(live_.szDepartmentName, u"Sales");
  write_wide_field(live_.szEmailAddress, u"a@b");
  ASSERT_TRUE(StorePasswordField(printer_.get(), kTyped, live_.byUserPass, live_.wUserPassLen));
  ASSERT_TRUE(StorePasswordField(printer_.get(), kTyped, live_.byDepartmentPass, live_.wDepartmentPassLen));
  const struct {
    int template_id;
    DLGPROC proc;
    std::vector<std::pair<int, std::u16string>> shown;  // edit, text at opening
  } rows[] = {
      {158, &UserAuthSettingDlgProc, {{1874, u"erin"}, {2028, u"????"}}},
      {160, &AcctTrackSettingDlgProc, {{1870, u"Sales"}, {2029, u"????"}}},
      {159, &EmailSettingDlgProc, {{1880, u"a@b"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.template_id);
    open(row.template_id, row.proc, [&](HWND d) {
      for (const auto& [edit, text] : row.shown) {
        // A password shows as many characters as it has, never itself.
        if (text == u"????")
          EXPECT_EQ(script::text(GetDlgItem(d, edit)).size(), 4u) << edit;
        else
          EXPECT_EQ(script::text(GetDlgItem(d, edit)), text) << edit;
      }
      if (row.template_id == 158) EXPECT_EQ(IsDlgButtonChecked(d, 1872), live_.byUserType == 1 ? BST_CHECKED : BST_UNCHECKED);
      EXPECT_TRUE(script::click(d, 1032));
      for (const auto& [edit, text] : row.shown) EXPECT_EQ(script::text(GetDlgItem(d, edit)), u"") << edit;
      if (row.template_id == 158) {
        // Read while the dialog is open: Default has already changed the record, and the radio
        // buttons must agree with it.
        EXPECT_EQ(live_.byUserType, def->byUserType);
        EXPECT_EQ(IsDlgButtonChecked(d, 1871), def->byUserType == 0 ? BST_CHECKED : BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d, 1872), def->byUserType == 1 ? BST_CHECKED : BST_UNCHECKED);
        // Only a named user has a name and password to type.
        EXPECT_EQ(script::enabled(GetDlgItem(d, 1874)), def->byUserType != 0);
        EXPECT_EQ(script::enabled(GetDlgItem(d, 2028)), def->byUserType != 0);
      }
      EXPECT_TRUE(script::click(d, IDCANCEL));
    });
  }
}

// Opened from the Basic page, the authentication dialog shows the stored
// passwords (masked) so that OK without typing keeps them; only a job start
// asks afresh.
TEST_F(AuthDialogs, FromThePageTheAuthenticationDialogShowsAndKeepsTheStoredPasswords) {
  live_.byUserType = 1;
  write_wide_field(live_.szUserName, u"erin");
  ASSERT_TRUE(StorePasswordField(printer_.get(), kTyped, live_.byUserPass, live_.wUserPassLen));
  ASSERT_TRUE(StorePasswordField(printer_.get(), u"90210", live_.byDepartmentPass, live_.wDepartmentPassLen));
  const INT_PTR r = open(kUserAuthTemplate, &UserAuthDlgProc, [](HWND d) {
    EXPECT_EQ(script::text(GetDlgItem(d, 1874)), u"erin");
    // Four characters for "4711" and five for "90210". The edits are filled because the dialog
    // gets the sheet's page here; through ShowUserAuthPopup the password edit opens empty.
    EXPECT_EQ(script::text(GetDlgItem(d, 2028)).size(), 4u);
    EXPECT_EQ(script::text(GetDlgItem(d, 2029)).size(), 5u);
    EXPECT_TRUE(script::click(d, IDOK));
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(stored(live_.byUserPass, sizeof live_.byUserPass, live_.wUserPassLen.get()), kTyped);
  EXPECT_EQ(stored(live_.byDepartmentPass, sizeof live_.byDepartmentPass, live_.wDepartmentPassLen.get()), u"90210");
}

// Only a named user has a name and password: with the public user both edits
// are disabled from the start, and choosing the named user enables them.
TEST_F(AuthDialogs, UserAuthSettingEnablesTheEditsForANamedUser) {
  live_.byUserType = 0;
  open(158, &UserAuthSettingDlgProc, [](HWND d) {
    for (int id : {1874, 2028}) EXPECT_FALSE(script::enabled(GetDlgItem(d, id))) << id;
    EXPECT_TRUE(script::set_check(d, 1872, BST_CHECKED));
    for (int id : {1874, 2028}) EXPECT_TRUE(script::enabled(GetDlgItem(d, id))) << id;
    // Going back to the public user shows that the edits follow each change of the choice, not
    // just the first one.
    EXPECT_TRUE(script::set_check(d, 1871, BST_CHECKED));
    for (int id : {1874, 2028}) EXPECT_FALSE(script::enabled(GetDlgItem(d, id))) << id;
    EXPECT_TRUE(script::click(d, IDCANCEL));
  });
}

// A document the user may only look at: nothing in the setting dialogs
// changes a setting, Default included.
TEST_F(AuthDialogs, ReadOnlyDocumentLeavesTheSettingDialogsNothingToChange) {
  live_.byUserType = 1;
  // This flag on the property sheet marks the document as one the user may not change. It is set
  // before the dialogs open, and the user type is 1 so that the name edits are not disabled merely
  // for lack of a named user.
  ps_.dwFlags |= DM_NOPERMISSION;
  // User authentication and account track installed: the fields are in use.
  doc_->doc.DevOpt.OptionCount = 13;
  doc_->doc.DevOpt.Option[10] = 1;
  doc_->doc.DevOpt.Option[11] = 1;
  const struct {
    int template_id;
    DLGPROC proc;
    std::vector<int> controls;
  } rows[] = {
      {158, &UserAuthSettingDlgProc, {1871, 1872, 1874, 2028, 1032}},
      {160, &AcctTrackSettingDlgProc, {1870, 2029, 1032}},
      {159, &EmailSettingDlgProc, {1880, 1032}},
      {kUserSettingTemplate, &UserSettingDlgProc, {1414, 1416, 2027, 1418, 1032}},
      {kUserAuthTemplate, &UserAuthDlgProc, {2172, 1871, 1872, 1873, 1874, 2173, 2028, 2175, 1876, 1870, 2176, 2029, 2177}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.template_id);
    open(row.template_id, row.proc, [&](HWND d) {
      for (int id : row.controls) {
        // Without this check a control missing from the template would also pass as not enabled.
        EXPECT_TRUE(GetDlgItem(d, id)) << id;
        EXPECT_FALSE(script::enabled(GetDlgItem(d, id))) << id;
      }
      EXPECT_TRUE(script::click(d, IDCANCEL));
    });
  }
}

// The address is kept to 128 bytes while it is typed, in whole characters,
// the caret staying at its end.
TEST_F(AuthDialogs, EmailSettingKeepsTheTypedAddressWithinItsBytes) {
  // Set before the dialog opens, because the limit counts bytes in the ANSI code page and this one
  // uses two bytes for the character typed below.
  platform::set_ansi_code_page(932);
  const INT_PTR r = open(159, &EmailSettingDlgProc, [](HWND d) {
    EXPECT_TRUE(script::replace_text(d, 1880, u"a@" + std::u16string(70, u'\u65e5')));
    const std::u16string text = script::text(GetDlgItem(d, 1880));
    // The two ASCII characters take 2 bytes and 63 double-byte ones take 126, together 128. A 64th
    // would make 130, so it is left out whole and not split.
    EXPECT_EQ(text, u"a@" + std::u16string(63, u'\u65e5')) << "two bytes, then 63 double-byte characters";
    DWORD start = 0, end = 0;
    SendDlgItemMessageW(d, 1880, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // An equal start and end mean a caret without a selection. It stands behind character 65, so
    // further typing would continue at the end.
    EXPECT_EQ(start, text.size());
    EXPECT_EQ(end, text.size());
    EXPECT_TRUE(script::click(d, IDOK));
  });
  // The code page is put back before the results are checked.
  platform::set_ansi_code_page(1252);
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(read_wide_field(live_.szEmailAddress), u"a@" + std::u16string(63, u'\u65e5'));
}

// Without a hint the setting dialogs keep no band for one: the panel is
// hidden, the buttons stand where it began and the dialog is that much
// shorter; at a job start the authentication dialog, which shows no hints,
// the same.
TEST_F(AuthDialogs, WithoutAHintTheDialogsCloseTheHintBand) {
  // Template rows, in dialog units: the panel's top, the buttons' top, the
  // dialog's height.
  const struct {
    int id;
    DLGPROC proc;
    // For dialog 159 the panel starts at 38 and the buttons at 73, so the band is 35 units high.
    // Once it is closed the buttons stand at 38 and the dialog is 92 less 35, or 57 units high.
    int panel_top, buttons_top, height;
  } rows[] = {{158, &UserAuthSettingDlgProc, 74, 109, 128}, {159, &EmailSettingDlgProc, 38, 73, 92}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    open(row.id, row.proc, [&](HWND d) {
      // The rectangle just carries two vertical positions through one conversion from dialog units
      // to pixels; it does not describe an area.
      RECT units{0, row.panel_top, 0, row.buttons_top};
      MapDialogRect(d, &units);
      RECT height{0, 0, 0, row.height};
      MapDialogRect(d, &height);
      RECT ok{}, panel{}, client{};
      GetWindowRect(GetDlgItem(d, IDOK), &ok);
      // GetWindowRect answers in screen coordinates, so the rectangle is turned into client
      // coordinates as two points before it is compared with the template rows.
      MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&ok), 2);
      GetWindowRect(GetDlgItem(d, IDC_HINT_TEXT), &panel);
      GetClientRect(d, &client);
      // The hidden panel must have been shrunk to nothing, because hiding a window alone leaves
      // its rectangle as it was.
      EXPECT_TRUE(IsRectEmpty(&panel));
      EXPECT_EQ(ok.top, units.top);
      EXPECT_EQ(client.bottom, height.bottom - (units.bottom - units.top));
      EXPECT_TRUE(script::click(d, IDCANCEL));
    });
  }
}

// The band opens again for a hint and closes behind it, every control back
// where it was.
TEST_F(AuthDialogs, TheHintBandOpensForAHint) {
  open(159, &EmailSettingDlgProc, [&](HWND d) {
    auto ok_top = [&] {
      RECT r{};
      GetWindowRect(GetDlgItem(d, IDOK), &r);
      MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
      return r.top;
    };
    RECT closed{};
    GetClientRect(d, &closed);
    const LONG closed_ok = ok_top();
    // The dialog's own band is closed; a band of the test's own opens the
    // same way once a hint shows.
    HintBand band;
    // The text is set before the panel is shown and the band is fitted, so that both calls find a
    // hint.
    SetDlgItemTextW(d, IDC_HINT_TEXT, u"A hint");
    ShowHintPanel(d, 159);
    RECT units{0, 38, 0, 73};
    MapDialogRect(d, &units);
    // Describes a band that is already closed by the height from 38 to 73, with OK as the control
    // to move. Fitting it while a hint is present must bring closed to 0, push OK down to the row
    // at 73 and make the dialog taller by the same distance.
    HintBand opened{static_cast<int>(units.bottom - units.top), {GetDlgItem(d, IDOK)}};
    FitHintBand(d, 159, opened);
    EXPECT_EQ(opened.closed, 0);
    EXPECT_EQ(ok_top(), units.bottom);
    RECT open_client{};
    GetClientRect(d, &open_client);
    EXPECT_EQ(open_client.bottom, closed.bottom + (units.bottom - units.top));
    // The hint gone: closed again.
    SetDlgItemTextW(d, IDC_HINT_TEXT, u"");
    // band has closed nothing so far, so this call measures and closes by itself. Its closed value
    // tells by how much, and both checks below subtract it from the opened position instead of
    // assuming a fixed height.
    FitHintBand(d, 159, band);
    EXPECT_GT(band.closed, 0);
    RECT again{};
    GetClientRect(d, &again);
    EXPECT_EQ(again.bottom, closed.bottom + (units.bottom - units.top) - band.closed);
    EXPECT_EQ(ok_top(), closed_ok + (units.bottom - units.top) - band.closed);
    EXPECT_TRUE(script::click(d, IDCANCEL));
  });
}

TEST_F(UserAuthPopup, AtAJobStartTheHintBandIsClosed) {
  popup([](HWND d) {
    // Here the panel starts at 123 units, and OK must stand exactly there. The lower value, 153,
    // takes no part in the check.
    RECT units{0, 123, 0, 153};
    MapDialogRect(d, &units);
    RECT ok{};
    GetWindowRect(GetDlgItem(d, IDOK), &ok);
    MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&ok), 2);
    EXPECT_EQ(ok.top, units.top);
    EXPECT_TRUE(script::click(d, IDCANCEL));
  });
}

TEST_F(AuthDialogs, AcctTrackSettingCancelRestores) {
  write_wide_field(live_.szDepartmentName, u"Sales");
  OEMDEV before;
  const INT_PTR r = open(160, &AcctTrackSettingDlgProc, [&](HWND d) {
    // Copied once the dialog is open, so the comparison covers what happens between opening and
    // Cancel. The shortened name typed below must leave no trace in the record, where "Sales" has
    // to be back.
    std::memcpy(&before, &live_, sizeof before);
    EXPECT_EQ(script::text(GetDlgItem(d, 1870)), u"Sales");
    EXPECT_TRUE(script::replace_text(d, 1870, u"Thirteen-char"));
    EXPECT_EQ(script::text(GetDlgItem(d, 1870)), u"Thirteen-cha");
    EXPECT_TRUE(script::click(d, IDCANCEL));
  }, "uiproc_acct_track_160");
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(std::memcmp(&before, &live_, sizeof before), 0);
}

}  // namespace
