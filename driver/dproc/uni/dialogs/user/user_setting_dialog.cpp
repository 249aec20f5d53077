/*
 * Runs the dialog that sets a job's name, its password and whether that password is hidden, on a
 * property sheet's live OEMDEV record. The settings_dialog framework drives it through kProcedure,
 * calling on_init, on_command and draw. Radio and check box changes go into the record at once,
 * are judged by the constraint engine and are put back if refused; the two edits are stored on OK.
 * fill copies the record into the controls and update_states sets what can be used, so both run on
 * opening and after Default.
 */
#include "user_setting_dialog.h"

#include "balloons.h"
#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "credential_fields.h"
#include "dialog_dispatch.h"
#include "dialog_texts.h"
#include "edit_rules.h"
#include "hint_panel.h"
#include "message_boxes.h"
#include "page_tables.h"
#include "settings_dialog.h"
#include "tooltips.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"

#include <common/credentials/password_field.h>
#include <common/records/sheet_context.h>
#include <common/ui/driver_help.h>
#include <common/ui/sheet_accessors.h>

#include <platform/codepage.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/security.h>
#include <platform/window.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int kJobNameChars = 64;
constexpr int kPasswordChars = 72;  // the 73-byte field's text
constexpr int kDefaultPasswordDigits = 4;
constexpr WORD kHelpContext = 1290;
// U+25CF, the black circle shown in place of each password character.
constexpr WCHAR kMaskCharacter = 0x25CF;

// Ends with {0, 0}; the kNoHelp entries cover controls that have no help topic.
constexpr HelpIdPair kHelpMap[] = {{1085, 1295}, {1088, 1295}, {1413, 1300}, {1414, 1300}, {1416, 1300},
                                   {1417, 1300}, {1420, 1310}, {2027, 1310}, {1422, 1310}, {1418, 1320},
                                   {1032, 9510}, {1015, kNoHelp}, {1016, kNoHelp}, {1069, kNoHelp}, {0, 0}};
constexpr int kJobNameControls[] = {1413, 1414, 1416, 1417};
constexpr int kPasswordControls[] = {1420, 2027, 1422, 1418};
constexpr int kEditableControls[] = {1413, 1414, 1416, 1420, 2027, 1422, 1418, 1032};

struct UserSettingDialog : settings_dialog::Base {
  bool password_enabled = false;  // 2027 after the opening constraint pass
  bool filling = false;           // the dialog sets its own controls
};

// Missing work data reads as 0, which locks nothing in update_states.
DWORD mode_bits(const UserSettingDialog& s) {
  const PageWorkData* work = Sheet_GetWorkData(s.sheet);
  return work ? work->dwDialogMode : 0;
}

// Stops at the first NUL or at the end of the array, whichever comes first, so a full field is
// read without running past it.
std::u16string job_name(const OEMDEV& d) {
  std::u16string name;
  for (const auto& c : d.szJobName) {
    if (c.get() == u'\0') break;
    name.push_back(c.get());
  }
  return name;
}

// All 64 characters may be used: a full name has no NUL.
void set_job_name(OEMDEV& d, std::u16string_view name) {
  // Fills the rest with NULs, so no part of an older, longer name remains; characters beyond the
  // array are dropped.
  for (size_t i = 0; i < std::size(d.szJobName); ++i) d.szJobName[i].set(i < name.size() ? name[i] : u'\0');
}

void update_states(HWND dialog, const UserSettingDialog& s) {
  const DWORD bits = mode_bits(s);
  const OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  // Either bit locks the job name, while 0x10 alone locks the password as well. With 0x08 the name
  // controls are greyed and the password stays usable; with 0x10 both are locked.
  if (bits & 0x18) {
    for (int id : kJobNameControls) EnableWindow(GetDlgItem(dialog, id), FALSE);
  } else {
    for (int id : {1413, 1414, 1416}) EnableWindowIfVisible(GetDlgItem(dialog, id), TRUE);
    EnableWindowIfVisible(GetDlgItem(dialog, 1417), d && d->byJobNameMode == 1 ? TRUE : FALSE);
  }
  // If the opening constraint pass left the password disabled, its controls are not touched, as
  // this code would otherwise enable them again.
  if (s.password_enabled)
    for (int id : kPasswordControls) EnableWindowIfVisible(GetDlgItem(dialog, id), (bits & 0x10) ? FALSE : TRUE);
  if (!Sheet_CanEditDocument(s.sheet))
    for (int id : kEditableControls) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

void set_mask(HWND dialog, bool hide) {
  // A mask character of 0 makes the edit show plain text. The edit does not redraw itself on this
  // message, hence the InvalidateRect.
  SendDlgItemMessageW(dialog, 2027, EM_SETPASSWORDCHAR, hide ? kMaskCharacter : 0, 0);
  InvalidateRect(GetDlgItem(dialog, 2027), nullptr, TRUE);
}

void fill(HWND dialog, UserSettingDialog& s) {
  const OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  if (!d) return;
  // Setting an edit's text sends its change notifications before the call returns. The flag makes
  // on_command ignore them, so they are not taken for typing.
  s.filling = true;
  // A mode other than 0 or 1 leaves both radio buttons as they are.
  if (d->byJobNameMode == 0 || d->byJobNameMode == 1) {
    CheckDlgButton(dialog, 1414, d->byJobNameMode == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, 1416, d->byJobNameMode == 1 ? BST_CHECKED : BST_UNCHECKED);
  }
  SetDlgItemTextW(dialog, 1417, job_name(*d).c_str());
  ShowStoredPassword(dialog, 2027, Sheet_GetPrinter(s.sheet), d->byJobPassword, d->wJobPasswordLen.get());
  CheckDlgButton(dialog, 1418, d->bHidePassword ? BST_CHECKED : BST_UNCHECKED);
  set_mask(dialog, d->bHidePassword != 0);
  s.filling = false;
}

void show_logon_name(HWND dialog, const UserSettingDialog& s) {
  char16_t name[81] = {};
  DWORD size = 81;
  if (!GetUserNameW(name, &size)) name[0] = u'\0';
  PageWorkData* work = Sheet_GetWorkData(s.sheet);
  if (!work) return;
  // The name is cut to fit the ANSI field with a byte to spare for the NUL, and the control is
  // then filled from the stored bytes, so it shows what was really kept. If the user name cannot
  // be read, both end up empty.
  const std::string ansi = platform::wide_to_mb(std::u16string_view(name).substr(0, 80));
  const size_t n = platform::ansi_prefix_length(ansi, sizeof work->szLogonName - 1);
  std::memset(work->szLogonName, 0, sizeof work->szLogonName);
  std::memcpy(work->szLogonName, ansi.data(), n);
  SetDlgItemTextW(dialog, 1088, platform::mb_to_wide(std::string_view(work->szLogonName, n)).c_str());
}

BOOL on_init(HWND dialog, LPARAM lparam) {
  UserSettingDialog* state = settings_dialog::Begin<UserSettingDialog>(
      dialog, lparam, {.texts = ui_text::Dlg_UserSetting.data(), .hint_page = kUserSettingTemplate});
  if (!state) return TRUE;
  UserSettingDialog& s = *state;
  // Must be read before fill and update_states, while the control still has the state from the
  // opening constraint pass.
  s.password_enabled = IsWindowEnabled(GetDlgItem(dialog, 2027)) != FALSE;
  SendDlgItemMessageW(dialog, 1417, EM_LIMITTEXT, kJobNameChars, 0);
  edit_rule::SetLimit(dialog, 2027, kDefaultPasswordDigits);
  fill(dialog, s);
  show_logon_name(dialog, s);
  update_states(dialog, s);
  return TRUE;
}

// A change checked by the constraint engine; 100 and 101 undo it.
bool accepted(HWND dialog, UserSettingDialog& s, int control) {
  // The caller writes the new value into the record beforehand and puts the old one back on false.
  const int r = DoConstraints(0, dialog, s.tooltip, static_cast<WORD>(control), -1);
  hint_panel::DispHintControl(dialog, s.sheet, kUserSettingTemplate);
  return settings_dialog::Accepted(r);
}

// The edit's own limit counts characters, but the name may take at most 64 ANSI bytes. In a
// double-byte code page 40 two-byte characters need 80 bytes, so 32 are kept.
void on_job_name_text(HWND dialog, UserSettingDialog& s) {
  const std::u16string text = ReadEditText(dialog, 1417, kJobNameChars + 16);
  const std::u16string kept = TrimToAnsiBytes(text, kJobNameChars);
  if (kept.size() == text.size()) return;
  DWORD start = 0, end = 0;
  // The selection is read before the text is replaced, because replacing it resets the caret. It
  // is then clamped to the new length: a caret at 33 in a text cut to 32 goes to 32.
  SendDlgItemMessageW(dialog, 1417, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  s.filling = true;
  SetDlgItemTextW(dialog, 1417, kept.c_str());
  s.filling = false;
  const auto n = static_cast<DWORD>(kept.size());
  SendDlgItemMessageW(dialog, 1417, EM_SETSEL, std::min(start, n), std::min(end, n));
}

bool on_ok(HWND dialog, UserSettingDialog& s) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  d->byJobNameMode = IsDlgButtonChecked(dialog, 1414) == BST_CHECKED ? 0 : 1;
  const std::u16string name = ReadEditText(dialog, 1417, kJobNameChars);
  set_job_name(*d, name);
  // A custom name must not be empty. The user gets a message and the focus on the edit, and the
  // dialog stays open.
  if (d->byJobNameMode == 1 && name.empty()) {
    MsgStrBox(dialog, 1, 3, 156, MB_OK | MB_ICONWARNING, 0, 0);
    SetFocusDlgItem(dialog, 1417);
    return false;
  }
  // An empty password skips the check unless nOutputMethod is 3; a password that was typed is
  // checked in either case.
  if ((d->nOutputMethod == 3 || GetWindowTextLengthW(GetDlgItem(dialog, 2027)) > 0) &&
      !edit_rule::CheckOnOK(dialog, 2027, 0, 0, 0, kDefaultPasswordDigits))
    return false;
  // Emptying the edit removes the stored password: both the bytes and the length are cleared.
  if (GetWindowTextLengthW(GetDlgItem(dialog, 2027)) == 0) {
    std::fill(std::begin(d->byJobPassword), std::end(d->byJobPassword), BYTE{0});
    d->wJobPasswordLen.set(0);
  } else if (!StoreEditPassword(dialog, 2027, kPasswordChars, Sheet_GetPrinter(s.sheet), d->byJobPassword,
                                d->wJobPasswordLen)) {
    return false;
  }
  d->bHidePassword = IsDlgButtonChecked(dialog, 1418) == BST_CHECKED ? 1 : 0;
  return true;
}

// Takes over only the five settings this dialog owns; the rest of the record is left alone. The
// record has to be changed first, then the constraints run on it, and the controls are refilled
// from the result. Without a default record nothing happens.
void on_default(HWND dialog, UserSettingDialog& s) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  const OEMDEV* def = Sheet_GetDefaultOEMDev(s.sheet, uiproc_model_info());
  if (!d || !def) return;
  d->byJobNameMode = def->byJobNameMode;
  std::memcpy(d->szJobName, def->szJobName, sizeof d->szJobName);
  std::memcpy(d->byJobPassword, def->byJobPassword, sizeof d->byJobPassword);
  d->wJobPasswordLen = def->wJobPasswordLen;
  d->bHidePassword = def->bHidePassword;
  DoConstraints(0, dialog, s.tooltip, 0, -1);
  hint_panel::DispHintControl(dialog, s.sheet, kUserSettingTemplate);
  fill(dialog, s);
  update_states(dialog, s);
  SetFocusDlgItem(dialog, 1032);
}

void on_command(HWND dialog, UserSettingDialog& s, int id, int code) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  switch (id) {
    case IDC_USER_AUTO:
    case IDC_USER_CUSTOM: {
      if (code != BN_CLICKED) return;
      const BYTE before = d->byJobNameMode;
      d->byJobNameMode = IsDlgButtonChecked(dialog, 1414) == BST_CHECKED ? 0 : 1;
      if (!accepted(dialog, s, id)) {
        // A refused change goes back in the record and in both radio buttons, and update_states
        // then works from the restored mode.
        d->byJobNameMode = before;
        CheckDlgButton(dialog, 1414, before == 0 ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, 1416, before == 1 ? BST_CHECKED : BST_UNCHECKED);
      }
      update_states(dialog, s);
      return;
    }
    case IDC_USER_HIDE_PASSWORD: {
      if (code != BN_CLICKED) return;
      const BYTE before = d->bHidePassword;
      d->bHidePassword = IsDlgButtonChecked(dialog, 1418) == BST_CHECKED ? 1 : 0;
      if (!accepted(dialog, s, id)) {
        d->bHidePassword = before;
        CheckDlgButton(dialog, 1418, before ? BST_CHECKED : BST_UNCHECKED);
      }
      // Uses the record's value, so after a refused change the mask returns to its earlier state
      // too.
      set_mask(dialog, d->bHidePassword != 0);
      update_states(dialog, s);
      return;
    }
    case IDC_USER_CUSTOM_EDIT:
      if (code == EN_CHANGE && !s.filling) on_job_name_text(dialog, s);
      return;
    case IDC_USER_PASSWORD_EDIT:
      if (code == EN_UPDATE && !s.filling) edit_rule::CheckTyping(dialog, 2027, kDefaultPasswordDigits);
      return;
    default:
      settings_dialog::Command(dialog, s, id, code, 1032, kHelpContext, on_default, on_ok);
      return;
  }
}

// True tells the framework that the item was drawn here, which holds for the two icons alone.
bool draw(HWND dialog, UserSettingDialog&, const DRAWITEMSTRUCT& item) {
  if (item.CtlID == 1015) DrawHintIcon(item);
  if (item.CtlID == 1615) DrawStopInfoIcon(dialog, 1615, &item, stop_icon_table());
  return item.CtlID == 1015 || item.CtlID == 1615;
}

constexpr settings_dialog::Procedure<UserSettingDialog> kProcedure{
    .hook = kUserSettingTemplate, .init = on_init, .command = on_command, .draw = draw, .help = kHelpMap};

}  // namespace

// Text that fits is returned untouched. Longer text is cut on its ANSI form and converted back, so
// a character the code page lacks may come back as a substitute. "ABCD" with max_bytes 3 gives
// "ABC".
std::u16string TrimToAnsiBytes(std::u16string_view text, size_t max_bytes) {
  const std::string ansi = platform::wide_to_mb(text);
  if (ansi.size() <= max_bytes) return std::u16string(text);
  const size_t n = platform::ansi_prefix_length(ansi, max_bytes);
  return platform::mb_to_wide(std::string_view(ansi).substr(0, n));
}

INT_PTR UserSettingDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kProcedure, dialog, message, wparam, lparam);
}
