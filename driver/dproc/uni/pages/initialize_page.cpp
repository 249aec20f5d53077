/*
 * Runs the property page that switches user authentication, account track and e-mail notification
 * and takes a four-digit access number, all kept in the sheet's record. Activation copies the
 * record into the controls, a click on a check box goes through the spine's change cycle, and
 * typing stores the number at once. Leaving the page reads the boxes again and is refused while an
 * editable number is invalid. Whatever changes a flag is followed by InitPage_UpdateButtons, which
 * derives the enabled states from the record, so the record must be written first.
 */
#include "initialize_page.h"

#include "control_ids.h"
#include "control_visibility.h"
#include "core_items.h"
#include "hint_panel.h"
#include "message_boxes.h"
#include "page_controls.h"
#include "page_spine.h"
#include "preview_pane.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"

#include <common/records/oemdev_record.h>
#include <common/records/record_text.h>

#include <platform/codepage.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/propsheet.h>
#include <platform/window.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int kPageId = kInitializePage;
constexpr int kUserAuthDialog = 158, kEmailDialog = 159, kAccountDialog = 160;
// Shared by the edit's limit, the read buffer, the cut before storing and the validity check,
// which have to agree on the length.
constexpr int kAccessChars = 4;
constexpr int kMsgAccessNumber = 246;

constexpr int32_t kReadOnly[] = {1235, 1123, 1130, 1201, 1132, 1133, 1134, 1866,
                                 1867, 1229, 1220, 1875, 1218, 1233, 1865, 1032};
constexpr PageHelpPair kHelp[] = {
    {1131, 9570},  {1132, 9570},  {1133, 9580},  {1134, 9590}, {1866, 13010}, {1867, 13020}, {1229, 13030},
    {1220, 13040}, {1868, 13050}, {1875, 13050}, {1869, 13050}, {1218, 13060}, {1233, 13070}, {1865, 13080},
    {1201, 9520},  {1130, 11000}, {1032, 9510},  {1199, -1},   {1235, -1},    {1123, -1},    {1069, -1},
    {1135, -1},    {1074, -1},    {1015, -1},    {1016, -1},   {0, 0},
};
constexpr HidingRow kHiding[] = {
    {IDC_USER_AUTH, &ModelInfo::fsUserAuthentication}, {IDC_USER_AUTH_BUTTON, &ModelInfo::fsUserAuthentication},
    {IDC_EMAIL_NOTIFY, &ModelInfo::fsEmailNotify},     {IDC_EMAIL_BUTTON, &ModelInfo::fsEmailNotify},
    {IDC_ACCOUNT_TRACK, nullptr},                      {IDC_ACCOUNT_BUTTON, nullptr},
    {1868, nullptr},                               {IDC_ACCESS_NUMBER, nullptr},
    {1869, nullptr},
};
constexpr ClipTestRow kClipTest[] = {
    {1866, 3}, {1867, 1}, {1218, 3}, {1233, 1}, {1865, 1}, {1032, 1}, {1130, 1}, {1201, 1},
};

const PageSpec& spec();

using page_controls::check;
using page_controls::checked;

OEMDEV* record_of(HWND page) { return Sheet_GetOEMDev(page_sheet(page)); }

std::string access_number(const OEMDEV& record) { return std::string(read_ansi_field(record.szAccessNumber)); }

void InitPage_UpdateButtons(HWND page) {
  const SheetHandle sheet = page_sheet(page);
  const OEMDEV* record = Sheet_GetOEMDev(sheet);
  if (!record) return;
  EnableWindowIfVisible(GetDlgItem(page, IDC_USER_AUTH_BUTTON), record->byUserAuthentication ? TRUE : FALSE);
  EnableWindowIfVisible(GetDlgItem(page, IDC_ACCOUNT_BUTTON), record->byAccountTrack ? TRUE : FALSE);
  EnableWindowIfVisible(GetDlgItem(page, IDC_ACCESS_NUMBER), record->byAccountTrack ? TRUE : FALSE);
  EnableWindowIfVisible(GetDlgItem(page, IDC_EMAIL_BUTTON), record->byEmailNotify ? TRUE : FALSE);
  ShowDevWebButton(page, sheet);
  // Comes last on purpose: the lines above enable controls from the flags alone, and a document
  // that cannot be edited must override them.
  if (!Sheet_CanEditDocument(sheet)) Page_DisableList(page, kReadOnly);
}

void SetEmailNotifyCheck(HWND page, const OEMDEV& record) { check(page, IDC_EMAIL_NOTIFY, record.byEmailNotify != 0); }

void show_settings(HWND page, const OEMDEV& record) {
  // Setting the text sends EN_CHANGE, which stores the same number again; access_number_typed sees
  // no difference and does not mark the page.
  SetDlgItemTextW(page, IDC_ACCESS_NUMBER, platform::mb_to_wide(access_number(record)).c_str());
  check(page, IDC_USER_AUTH, record.byUserAuthentication != 0);
  check(page, IDC_ACCOUNT_TRACK, record.byAccountTrack != 0);
  SetEmailNotifyCheck(page, record);
}

// Stores the edit's number (four characters at most); while leaving, says
// whether it may stay and warns when not.
bool CheckAccessNumber(HWND page, OEMDEV& record, bool leaving) {
  char16_t text[kAccessChars + 1] = {};
  // The extra element holds the terminating zero, so at most four characters are read even from a
  // longer text.
  GetDlgItemTextW(page, IDC_ACCESS_NUMBER, text, kAccessChars + 1);
  const std::string number = platform::wide_to_mb(text);
  // Cut again after the conversion, because a character may take two bytes in the code page: four
  // double-byte characters would make eight bytes.
  write_ansi_field(record.szAccessNumber, std::string_view(number).substr(0, kAccessChars));
  // The number is stored before it is judged, so the record follows the edit even when leaving is
  // refused. While typing, the result is true without a check, as 1 and 12 are normal steps
  // towards 1234.
  if (!leaving || AccessNumberValid(access_number(record))) return true;
  MsgRangeWarning(page, kMsgAccessNumber, u"\n\n", {});
  return false;
}

void init(HWND page, SheetHandle) {
  SendDlgItemMessageW(page, IDC_ACCESS_NUMBER, EM_LIMITTEXT, kAccessChars, 0);
  InitPage_UpdateButtons(page);
}

void activate(HWND page) {
  const SheetHandle sheet = page_sheet(page);
  Page_FocusTab(page);
  // The pass may change the record, so the settings are shown after it.
  Page_ConstraintPass(page, kPageId);
  hint_panel::DispHintControl(page, sheet, kPageId);
  if (const OEMDEV* record = Sheet_GetOEMDev(sheet)) show_settings(page, *record);
  InitPage_UpdateButtons(page);
}

INT_PTR leave(HWND page) {
  OEMDEV* record = record_of(page);
  if (!record) return 0;
  // Only a number the user can change keeps the page: one stored invalid
  // while the field is hidden stays as it is.
  if (UserCanChange(GetDlgItem(page, IDC_ACCESS_NUMBER)) && !CheckAccessNumber(page, *record, true))
    return Page_RefuseLeave(page, IDC_ACCESS_NUMBER);
  // Reached once the number has been accepted; a refused leave does not touch the three flags.
  record->byUserAuthentication = checked(page, IDC_USER_AUTH) ? 1 : 0;
  record->byAccountTrack = checked(page, IDC_ACCOUNT_TRACK) ? 1 : 0;
  record->byEmailNotify = checked(page, IDC_EMAIL_NOTIFY) ? 1 : 0;
  return 0;
}

// One routine serves the three flags through a pointer to member. The cycle can read the flag,
// store the box, or put an earlier value back into both record and box so that they stay equal.
void change_flag(HWND page, int id, BYTE OEMDEV::*flag) {
  OEMDEV* record = record_of(page);
  if (!record) return;
  ChangeField field;
  field.get = [record, flag] { return static_cast<int64_t>(record->*flag); };
  field.store = [page, id, record, flag] { record->*flag = checked(page, id) ? 1 : 0; };
  field.restore = [page, id, record, flag](int64_t kept) {
    record->*flag = static_cast<BYTE>(kept);
    check(page, id, kept != 0);
  };
  ChangeOptions options;
  options.enable_pass = InitPage_UpdateButtons;
  RunChangeCycle(page, kPageId, static_cast<WORD>(id), field, options);
  InvalidateRect(page, nullptr, FALSE);
}

void access_number_typed(HWND page) {
  OEMDEV* record = record_of(page);
  if (!record) return;
  const std::string before = access_number(*record);
  CheckAccessNumber(page, *record, false);
  // Compares the stored text from before and after, so an EN_CHANGE without a new number marks
  // nothing.
  if (access_number(*record) != before) Page_MarkChanged(page, true);
}

void restore_defaults(HWND page) {
  SetFocus(GetDlgItem(page, IDC_DEFAULT));
  const SheetHandle sheet = page_sheet(page);
  OEMDEV* record = Sheet_GetOEMDev(sheet);
  const OEMDEV* defaults = Sheet_GetDefaultOEMDev(sheet);
  if (!record || !defaults) return;
  write_ansi_field(record->szAccessNumber, read_ansi_field(defaults->szAccessNumber).substr(0, kAccessChars));
  record->byUserAuthentication = defaults->byUserAuthentication;
  record->byAccountTrack = defaults->byAccountTrack;
  record->byEmailNotify = defaults->byEmailNotify;
  // Shown after all four fields are copied, so the button states that follow match the restored
  // flags.
  show_settings(page, *record);
  InitPage_UpdateButtons(page);
  InvalidateRect(page, nullptr, FALSE);
}

INT_PTR command(HWND page, WPARAM wparam, LPARAM) {
  const int id = LOWORD(wparam);
  const WORD code = HIWORD(wparam);
  if (id == IDC_ACCESS_NUMBER) {
    if (code != EN_CHANGE) return 0;
    access_number_typed(page);
    return 1;
  }
  if (code != BN_CLICKED) return 0;
  switch (id) {
    case IDC_USER_AUTH: change_flag(page, id, &OEMDEV::byUserAuthentication); return 1;
    case IDC_ACCOUNT_TRACK: change_flag(page, id, &OEMDEV::byAccountTrack); return 1;
    case IDC_EMAIL_NOTIFY: change_flag(page, id, &OEMDEV::byEmailNotify); return 1;
    case IDC_USER_AUTH_BUTTON:
    case IDC_ACCOUNT_BUTTON:
    case IDC_EMAIL_BUTTON:
      Page_RunSettingsDialog(page, id == IDC_USER_AUTH_BUTTON ? kUserAuthDialog
                                   : id == IDC_ACCOUNT_BUTTON ? kAccountDialog
                                                          : kEmailDialog);
      // Runs whatever the dialog returned, since the states are simply derived again from the
      // record.
      InitPage_UpdateButtons(page);
      return 1;
    case IDC_DEFAULT: restore_defaults(page); return 1;
    default: return 0;
  }
}

INT_PTR notify(HWND page, const NMHDR& header) {
  switch (header.code) {
    case PSN_SETACTIVE: activate(page); return 1;
    // A dialog procedure passes its answer to the property sheet through DWLP_MSGRESULT; 0 lets
    // the page go.
    case PSN_KILLACTIVE: SetWindowLongPtrW(page, DWLP_MSGRESULT, leave(page)); return 1;
    case PSN_APPLY:
      NotifyCoreApplyNow(page_sheet(page), nullptr);
      SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
      return 1;
    default: return 0;
  }
}

const PageSpec& spec() {
  // Filled by position, so the values must keep the order of PageSpec's fields. The empty braces
  // are the item heights, of which this page has none.
  static const PageSpec s{kPageId,  kPageId,  6,     true, kReadOnly, kHelp, {}, kClipTest, kHiding, 13000,
                          u"Initialize", ui_text::Property_13.data()};
  return s;
}

}  // namespace

// An empty number counts as valid. Otherwise exactly four digits from 0002 to 9999 are needed:
// 0002 passes, 0001 is too low and 42 is too short.
bool AccessNumberValid(std::string_view number) {
  if (number.empty()) return true;
  if (number.size() != static_cast<size_t>(kAccessChars)) return false;
  int value = 0;
  for (char c : number) {
    if (c < '0' || c > '9') return false;
    // Four digits give 9999 at most, so the sum cannot overflow.
    value = value * 10 + (c - '0');
  }
  return value >= 2 && value <= 9999;
}

INT_PTR InitializePageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  static const PageHandlers handlers{init, command, notify, {}};
  return RunPageSpine(spec(), handlers, page, message, wparam, lparam);
}
