/*
 * Runs two modal dialogs, 2171 for the user and department credentials and 2178 for the
 * authentication server, over either a job-start parameter (popup mode) or a property sheet's
 * records. On WM_INITDIALOG a dialog attaches those records, copies the OEMDEV for Cancel, asks
 * the device for its kinds and fills its controls; later messages find that state through the
 * window. GetUserAuthKind and GetAcctTrackKind turn the device's answer or the installed options
 * into the kinds that decide which controls are enabled and checked. Handlers write straight into
 * the live OEMDEV, and Cancel puts the saved bytes back. 2171 can open 2178 on top of itself, on
 * the same record.
 */
#include "user_auth_dialog.h"

#include "balloons.h"
#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "credential_fields.h"
#include "device_login_client.h"
#include "devproc_binding.h"
#include "dialog_texts.h"
#include "edit_rules.h"
#include "hint_panel.h"
#include "modal_dialogs.h"
#include "page_spine.h"
#include "page_tables.h"
#include "page_utils.h"
#include "printer_queries.h"
#include "resource_libraries.h"
#include "settings_dialog.h"
#include "tooltips.h"
#include "ui_text_tables.h"
#include "ui_utilities.h"
#include "uiproc_module.h"
#include "uiproc_tables.h"
#include "disp_string_single.h"

#include <common/credentials/credential_store.h>
#include <common/devicelogin/device_login_messages.h>
#include <common/records/record_text.h>
#include <common/tables/devoption_table.h>
#include <common/tables/model_info.h>
#include <common/ui/driver_help.h>
#include <common/ui/owner_draw.h>
#include <common/ui/sheet_accessors.h>

#include <platform/codepage.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/text.h>
#include <platform/window.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

// Edit limits and check lengths (the typing check of the department name
// takes 80, as its rule's own length decides).
constexpr int kUserNameChars = 80, kUserPassChars = 64, kDepartmentChars = 12, kDepartmentPassChars = 8;
// The limits of 2178's edits 2182, 2184 and 2186. Each one serves the edit limit, the typing check
// and the check on OK, so a change here moves the three together.
constexpr int kTreeDomainChars = 80, kExpenseCodeChars = 8, kExpensePassChars = 8;
constexpr WORD kHelp2171 = 13002, kHelp2178 = 13200;

// The controls the right to change settings governs.
constexpr int kEditableControls[] = {2172, 1871, 1872, 1873, 1874, 2173, 2028, 2175, 1876, 1870, 2176, 2029, 2177};
// The user half of 2171 with its server button 2174; hidden as a block on models without
// fsUserAuthentication_M, which leaves the department half in view.
constexpr int kUserControls[] = {2172, 1871, 1872, 1873, 1874, 2173, 2028, 2174};

// Pairs of control id and help context, closed by {0, 0}. The whole table goes to ShowDriverHelp,
// so the closing pair has to stay last.
constexpr HelpIdPair kHelpMap2171[] = {{1871, 13010}, {1872, 13010}, {1873, 13020}, {1874, 13020}, {2173, 13030},
                                       {2028, 13030}, {2174, 13040}, {1876, 13050}, {1870, 13050}, {2176, 13060},
                                       {2029, 13060}, {2177, 13070}, {1032, 9510},  {0, 0}};
// The same kind of table for 2178, with the same closing pair.
constexpr HelpIdPair kHelpMap2178[] = {{2179, 13210}, {2180, 13210}, {2181, 13220}, {2182, 13220},
                                       {2183, 13230}, {2184, 13230}, {2185, 13240}, {2186, 13240}, {0, 0}};

// One open dialog's own state, in its GWLP_USERDATA.
struct AuthDialog : settings_dialog::Base {
  bool popup = false;
  // Borrowed, like devoption and printer: they belong to the popup's caller or to the sheet and
  // must outlive the dialog. Handlers write into this record directly, not into a copy.
  OEMDEV* dev = nullptr;
  DevOption* devoption = nullptr;
  HANDLE printer = nullptr;
  // Filled once while the dialog opens. Later decisions read this answer and do not ask the device
  // again, so the kinds stay the same while the dialog is up.
  AuthDeviceAnswer device;
  std::unique_ptr<OEMDEV> saved;  // the record as the dialog opened, for Cancel
  ServerMarks servers;            // 2178: the rows this printer reported
  AuthDlgParam param{};           // what 2178 gets in popup mode
  HintBand band;                  // 2171: the hint panel's band, closed without a hint
};

// What a dialog is opened with: the popup export's parameter, or the page's
// sheet handle.
struct OpenArgs {
  // Chooses which of the two members below counts: param when true, sheet when false.
  bool popup = false;
  AuthDlgParam* param = nullptr;
  SheetHandle sheet = nullptr;
};

// Null until the init handler has stored the state, so a caller must test the result before using
// it.
AuthDialog* state_of(HWND dialog) { return settings_dialog::StateOf<AuthDialog>(dialog); }

// Takes a pointer to member, so one function serves any int32_t switch of ModelInfo. Without model
// info each switch reads as off.
bool model_switch(int32_t ModelInfo::*field) { return uiproc_model_info() && uiproc_model_info()->*field != 0; }

// A null DevOption counts as "not selected", which spares the callers a test of their own.
bool option_is(const DevOption* devoption, std::string_view feature, std::string_view option) {
  return devoption && IsDevOptionSelected(*devoption, uiproc_devoption_table(), feature, option);
}

// Both conditions are needed: a device that answered is still passed over when AutoAcquisition is
// 0, and with AutoAcquisition on but no answer the installed options decide.
bool use_device(const DevOption* devoption, const AuthDeviceAnswer& device) {
  return devoption && devoption->AutoAcquisition.get() != 0 && device.answered;
}

// Popup mode has no sheet to ask, so it is editable throughout; the order of the test keeps the
// null sheet out of Sheet_CanEditDocument.
bool can_edit(const AuthDialog& s) { return s.popup || Sheet_CanEditDocument(s.sheet); }

// Takes the records of the mode; false when they are missing.
bool attach(HWND dialog, const OpenArgs& args, std::unique_ptr<AuthDialog>& out) {
  // Built locally and moved to out at the very end, so a failed attach leaves the caller's pointer
  // empty.
  auto s = std::make_unique<AuthDialog>();
  s->popup = args.popup;
  if (args.popup) {
    if (!args.param || !args.param->pOEMDev || !args.param->pDevOption) return false;
    // Kept by value, because 2171 later passes the address of this copy on to 2178.
    s->param = *args.param;
    s->dev = args.param->pOEMDev;
    s->devoption = args.param->pDevOption;
    // phPrinter is optional; without it the printer handle stays null.
    s->printer = args.param->phPrinter ? *args.param->phPrinter : nullptr;
  } else {
    s->sheet = args.sheet;
    s->dev = Sheet_GetOEMDev(args.sheet);
    s->devoption = Sheet_GetDevOption(args.sheet);
    s->printer = Sheet_GetPrinter(args.sheet);
    if (!s->dev || !s->devoption) return false;
    // The constraint engine finds the sheet in the dialog's user data.
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(args.sheet));
    // Sheet mode fills the parameter as well, with no printer pointer. 2178 does not read it in
    // that mode, since it then goes by the sheet handle.
    s->param = AuthDlgParam{s->dev, s->devoption, nullptr};
  }
  // The copy is taken before init changes anything, so Cancel also undoes changes made while
  // opening, such as byUserType forced to 1 on models without public users.
  s->saved = std::make_unique<OEMDEV>();
  std::memcpy(static_cast<void*>(s->saved.get()), s->dev, sizeof(OEMDEV));
  out = std::move(s);
  return true;
}

// The device asked once, around a session: "UpdateFlag" 0 while it lasts.
// capability, when given, receives the session's capability record.
AuthDeviceAnswer ask_device(AuthDialog& s, DCON_AuthCapability* capability) {
  // Starts as "not answered" with both kinds 0. If no session can be opened it is returned like
  // that, and the installed options take over.
  AuthDeviceAnswer answer;
  char address[kDeviceAddressBytes + 1] = {};
  // The buffer has one byte more than kDeviceAddressBytes and begins zeroed.
  GetDeviceAddress(s.printer, s.devoption, address);
  SecReg_WriteUpdateFlag(s.printer, 0);
  if (DCON_Session* session = DconStartupAndGetAuth(s.printer, address)) {
    answer.answered = true;
    answer.auth_kind = DconGetAuthType(session);
    answer.acct_kind = DCON_GetAcctTrackType(session);
    // The capability record lives in the session, so it must be copied before DconCleanup ends
    // that session.
    if (capability) std::memcpy(static_cast<void*>(capability), &session->capability, sizeof *capability);
    DconCleanup(session);
  }
  // Runs on both paths, whether or not a session was opened, so the flag is not left at 0 after a
  // failed connection.
  SecReg_WriteUpdateFlag(s.printer, 1);
  return answer;
}

// Puts in the common texts and then the dialog's own. In popup mode the driver's name goes in
// front of the caption, which is read back from the window and so must be replaced first. If the
// driver's name cannot be had, the caption stays without it.
void set_texts(HWND dialog, const AuthDialog& s, const DispStringItem* own) {
  ui_dialogs::ReplaceDlgDispStringCmn(dialog, ui_text::Property_0.data());
  ui_dialogs::ReplaceDlgDispString(dialog, own);
  if (!s.popup) return;
  char16_t driver[261] = {};
  if (GetDriverNameByHandle(s.printer, driver) <= 0) return;
  char16_t caption[300] = {};
  GetWindowTextW(dialog, caption, 300);
  const std::u16string text = std::u16string(driver) + u" " + caption;
  SetWindowTextW(dialog, text.c_str());
}

// The stop icon's place and tips are set up in both modes. The rest needs a sheet and is left out
// in popup mode. The tooltip has to exist before the first DoConstraints, which is handed it;
// control 0 there stands for no particular control.
void open_constraints(HWND dialog, AuthDialog& s, uint16_t page_id) {
  StoreStopIconRect(dialog, stop_icon_table());
  CreateStopIconTips(dialog, stop_icon_table());
  if (s.popup) return;
  settings_dialog::CreateOwnTooltip(dialog, s);
  DoConstraints(0, dialog, s.tooltip, 0, -1);
  hint_panel::DispHintControl(dialog, s.sheet, page_id);
}

// Places the dialog's middle on the desktop window's middle without changing its size. On a 1920
// by 1080 desktop a dialog of 400 by 300 gets left (1920 - 400) / 2 = 760 and top (1080 - 300) / 2
// = 390.
void center_on_desktop(HWND dialog) {
  RECT r{}, desk{};
  GetWindowRect(dialog, &r);
  GetWindowRect(GetDesktopWindow(), &desk);
  const int w = r.right - r.left, h = r.bottom - r.top;
  SetWindowPos(dialog, nullptr, desk.left + (desk.right - desk.left - w) / 2, desk.top + (desk.bottom - desk.top - h) / 2,
               0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Moves one control up by dy pixels; an id the template lacks is passed over.
void move_up(HWND dialog, int id, int dy) {
  HWND control = GetDlgItem(dialog, id);
  if (!control) return;
  RECT r{};
  GetWindowRect(control, &r);
  // GetWindowRect gives screen coordinates, while a child window is placed in its parent's client
  // coordinates. The RECT is converted as two points, hence the 2.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  SetWindowPos(control, nullptr, r.left, r.top - dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// A screen coordinate, useful only as a difference between two controls of the same dialog.
int control_top(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  return r.top;
}

// Expects 0 for 1871 and 1 for 1872; any other value clears both buttons.
void set_radios(HWND dialog, BYTE user_type) {
  CheckDlgButton(dialog, 1871, user_type == 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, 1872, user_type == 1 ? BST_CHECKED : BST_UNCHECKED);
}

// The user part is asked for the kinds of authentication in force.
bool user_fields_checked(const AuthDialog& s, int auth) { return auth != 0 && s.dev->byUserType == 1; }
// Decides what is enabled. With authentication on, kinds 1, 2 and 4 count, and only for user type
// 1; with it off, kinds 1 to 3 count whatever the user type. So auth 1 with acct 3 gives false,
// while auth 0 with acct 3 gives true.
bool department_fields_in_use(int auth, int acct, BYTE user_type) {
  return auth != 0 ? (acct == 1 || acct == 2 || acct == 4) && user_type == 1 : acct >= 1 && acct <= 3;
}
bool department_fields_checked(int auth, int acct) {
  return auth != 0 ? acct == 1 || acct == 2 || acct == 4 : acct >= 1 && acct <= 3;
}

// The edit checks of OK and Verify; false keeps the dialog open.
bool check_fields(HWND dialog, const AuthDialog& s) {
  // The kinds are worked out again from the stored answer, so this agrees with what
  // UpdateUserAuthCtrls used. The part that does not apply to them is not checked, and the first
  // failing edit ends the test.
  const int auth = GetUserAuthKind(s.devoption, s.device);
  const int acct = GetAcctTrackKind(s.devoption, s.device);
  if (user_fields_checked(s, auth) &&
      (!edit_rule::CheckOnOK(dialog, 1874, 0, 0, 0, kUserNameChars) ||
       !edit_rule::CheckOnOK(dialog, 2028, 0, 0, 0, kUserPassChars)))
    return false;
  if (department_fields_checked(auth, acct) &&
      (!edit_rule::CheckOnOK(dialog, 1870, 0, 0, 0, kDepartmentChars) ||
       !edit_rule::CheckOnOK(dialog, 2029, 0, 0, 0, kDepartmentPassChars)))
    return false;
  return true;
}

// The user and department fields from the edits; false after a password
// that cannot be stored (the dialog stays).
bool store_user_fields(HWND dialog, AuthDialog& s) {
  OEMDEV& d = *s.dev;
  write_wide_field(d.szUserName, ReadEditText(dialog, 1874, kUserNameChars));
  // The limit is one less than the field, which keeps its last byte free. A failure here leaves
  // the user name already written; Cancel still restores it from the saved copy.
  if (!StoreEditPassword(dialog, 2028, sizeof d.byUserPass - 1, s.printer, d.byUserPass, d.wUserPassLen)) return false;
  write_wide_field(d.szDepartmentName, ReadEditText(dialog, 1870, kDepartmentChars));
  return StoreEditPassword(dialog, 2029, sizeof d.byDepartmentPass - 1, s.printer, d.byDepartmentPass,
                           d.wDepartmentPassLen);
}

void mark_changed(HWND dialog) { Dialog_MarkSheetChanged(dialog); }

// Opens 2171. The order matters: the state is kept in the window first, then the device is asked,
// and only then can anything that depends on the kinds run. UpdateUserAuthCtrls comes after the
// radio buttons and fields are set and gives the final enable states.
BOOL init_user_auth(HWND dialog, const OpenArgs& args) {
  std::unique_ptr<AuthDialog> owned;
  if (!attach(dialog, args, owned)) {
    // No state has been stored at this point, so later messages find none and are left to the
    // default handling.
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  AuthDialog& s = settings_dialog::Keep(dialog, std::move(owned));

  s.device = ask_device(s, nullptr);
  // Writes the AuthType for the kind in force, so it must follow ask_device. For example, kind 2
  // from an external server is written as 2 and kind 1 as 3.
  SecReg_WriteAuthType(s.printer, AuthTypeOfKind(GetUserAuthKind(s.devoption, s.device)));
  set_texts(dialog, s, ui_text::Dlg_AuthenticationSetting.data());
  open_constraints(dialog, s, kUserAuthTemplate);

  edit_rule::SetLimit(dialog, 1874, kUserNameChars);
  edit_rule::SetLimit(dialog, 2028, kUserPassChars);
  edit_rule::SetLimit(dialog, 1870, kDepartmentChars);
  edit_rule::SetLimit(dialog, 2029, kDepartmentPassChars);

  if (!model_switch(&ModelInfo::fsPublicUserAuthentication)) {
    // Without public users there is nothing to choose, so the type is fixed before the radios and
    // enable states are derived from it.
    s.dev->byUserType = 1;
    ShowWindow(GetDlgItem(dialog, 1871), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, 1872), SW_HIDE);
    // Measured once, before any control moves, because moving 1873 would change the difference.
    // With 1873 at 240 and 1876 at 200, dy is 40 and the four user controls rise by 40, which puts
    // 1873 level with 1876.
    const int dy = control_top(dialog, 1873) - control_top(dialog, 1876);
    for (int id : {1873, 1874, 2173, 2028}) move_up(dialog, id, dy);
  }
  set_radios(dialog, s.dev->byUserType);
  SetDlgItemTextW(dialog, 1874, read_wide_field(s.dev->szUserName).c_str());
  SetDlgItemTextW(dialog, 1870, read_wide_field(s.dev->szDepartmentName).c_str());
  // A job start asks for the passwords afresh; the page shows the stored ones.
  if (!s.popup) {
    ShowStoredPassword(dialog, 2028, s.printer, s.dev->byUserPass, s.dev->wUserPassLen.get());
    ShowStoredPassword(dialog, 2029, s.printer, s.dev->byDepartmentPass, s.dev->wDepartmentPassLen.get());
  }
  if (!can_edit(s))
    for (int id : kEditableControls) EnableWindow(GetDlgItem(dialog, id), FALSE);
  UpdateUserAuthCtrls(dialog);
  FitHintBand(dialog, kUserAuthTemplate, s.band);
  if (s.popup) center_on_desktop(dialog);
  if (!model_switch(&ModelInfo::fsUserAuthentication_M))
    for (int id : kUserControls) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
  return TRUE;
}

// Writes the new type into the record, then lets the constraint engine judge it. If the engine
// wants it undone, both the record and the radio buttons go back, so they cannot drift apart.
// Popup mode has no engine and keeps the choice. The sheet is marked changed only if the type
// ended up different, and the enable states are refreshed either way.
void on_radio(HWND dialog, AuthDialog& s, int id) {
  const BYTE before = s.dev->byUserType;
  s.dev->byUserType = IsDlgItemChecked(dialog, 1871) ? 0 : 1;
  if (!s.popup) {
    const int r = DoConstraints(0, dialog, s.tooltip, static_cast<WORD>(id), -1);
    if (ConstraintsUndo(r)) {
      s.dev->byUserType = before;
      set_radios(dialog, before);
    }
    hint_panel::DispHintControl(dialog, s.sheet, kUserAuthTemplate);
    FitHintBand(dialog, kUserAuthTemplate, s.band);
  }
  if (s.dev->byUserType != before) mark_changed(dialog);
  UpdateUserAuthCtrls(dialog);
}

// Declared early because the nested procedure and AuthServerDlgProc call it ahead of its
// definition further down.
INT_PTR server_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam, bool nested);

// 2178 opened from 2171: its parameter is 2171's mode and records.
INT_PTR CALLBACK NestedServerDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return server_proc(dialog, message, wparam, lparam, true);
}

// Hands 2171's mode, records and sheet to 2178. args lives on this stack frame, which is enough
// because the modal call does not return until 2178 has closed.
INT_PTR run_server_dialog(HWND dialog, AuthDialog& s) {
  OpenArgs args;
  args.popup = s.popup;
  args.param = &s.param;
  args.sheet = s.sheet;
  return ui_dialogs::MyDialogBox(dialogres_module(), dialog, kAuthServerTemplate, &NestedServerDlgProc,
                                 reinterpret_cast<LPARAM>(&args));
}

// The messages both dialogs treat alike: the hint icon 1015 and the two forms of help, which
// differ only by the help table passed in. handled tells the caller whether to return the result
// or go on with its own cases; an owner-drawn item other than 1015 falls through as not handled.
INT_PTR common_messages(HWND, UINT message, WPARAM wparam, LPARAM lparam, const HelpIdPair* help,
                        bool& handled) {
  handled = true;
  switch (message) {
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (item && item->CtlID == 1015) {
        DrawHintIcon(*item);
        return TRUE;
      }
      break;
    }
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lparam);
      ShowDriverHelp(info ? static_cast<HWND>(info->hItemHandle) : nullptr, HELP_WM_HELP,
                     reinterpret_cast<ULONG_PTR>(help));
      return TRUE;
    }
    case WM_CONTEXTMENU:
      ShowDriverHelp(reinterpret_cast<HWND>(wparam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(help));
      return TRUE;
    default: break;
  }
  handled = false;
  return FALSE;
}

// Normally opens the help page. While ClipTest is active for this dialog it walks the direct child
// windows instead, passing each control id to ClipTest_CheckCtrl between an opening and a closing
// trace call, and shows no help.
void help_button(HWND dialog, const AuthDialog& s, LPCWSTR name, WORD context) {
  if (ClipTest_IsActive(dialog, s.printer)) {
    ClipTest_Trace(name, 1);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      ClipTest_CheckCtrl(dialog, GetDlgCtrlID(c), 2, 0);
    ClipTest_Trace(name, 0);
    return;
  }
  ShowDriverHelp(dialog, HELP_CONTEXT, context);
}

// OK, Cancel and Help of both dialogs: Cancel puts back the record as the
// dialog found it (in popup mode it is no sheet's).
template <class Store>
bool tail(HWND dialog, AuthDialog& s, int id, int code, const char16_t* name, WORD help, Store&& store) {
  // kNoDefault says that the dialog has no default button, so the action for it is empty. The
  // store callback's false keeps the dialog open; the last callback copies the whole OEMDEV back,
  // including values stored earlier by Verify or by the server button.
  return settings_dialog::Tail(
      dialog, id, code, settings_dialog::kNoDefault, [&] { help_button(dialog, s, name, help); }, [] {}, store,
      [&] { std::memcpy(static_cast<void*>(s.dev), s.saved.get(), sizeof(OEMDEV)); });
}

// One procedure for both modes. The device hook sees each message first and can answer it in place
// of the dialog. WM_INITDIALOG has to be dealt with before the state is looked up, because that
// message creates it.
INT_PTR user_auth_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam, bool popup) {
  INT_PTR result = 0;
  if (OfferToDeviceHook(kUserAuthTemplate, dialog, message, wparam, lparam, &result)) return result;
  if (message == WM_INITDIALOG) {
    OpenArgs args;
    args.popup = popup;
    if (popup)
      args.param = reinterpret_cast<AuthDlgParam*>(lparam);
    else
      args.sheet = reinterpret_cast<SheetHandle>(lparam);
    return init_user_auth(dialog, args);
  }
  AuthDialog* s = settings_dialog::Live<AuthDialog>(dialog, message);
  if (!s) return FALSE;
  bool handled = false;
  result = common_messages(dialog, message, wparam, lparam, kHelpMap2171, handled);
  if (handled) return result;
  if (message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wparam);
  const int code = HIWORD(wparam);
  switch (id) {
    case IDC_ATTESTATION_PUBLIC_USER:
    case IDC_ATTESTATION_RECIPIENT_USER:
      if (code == BN_CLICKED) on_radio(dialog, *s, id);
      return TRUE;
    case IDC_ATTESTATION_USER_NAME_EDIT:
    case IDC_ATTESTATION_PASSWORD_EDIT:
    case IDC_DEPARTMENT_DEPARTMENT_NAME_EDIT:
    case IDC_DEPARTMENT_ACCESS_CODE_EDIT:
      // Other notifications of these edits are swallowed, so they do not reach the common OK and
      // Cancel handling.
      if (code == EN_UPDATE) {
        const int length = id == 1874 ? kUserNameChars : id == 2028 ? kUserPassChars : id == 1870 ? 80 : kDepartmentPassChars;
        edit_rule::CheckTyping(dialog, id, length);
      }
      return TRUE;
    case IDC_AUTH_AUTHENTICATION_SERVER:
      if (code != BN_CLICKED) return TRUE;
      // The typed fields go into the record before 2178 opens. 2178 takes its own Cancel copy of
      // the same record, so cancelling it keeps these values, while cancelling 2171 afterwards
      // undoes both dialogs. A password that cannot be stored stops 2178 from opening.
      if (!store_user_fields(dialog, *s)) return TRUE;
      if (run_server_dialog(dialog, *s) == IDOK && !s->popup) mark_changed(dialog);
      UpdateUserAuthCtrls(dialog);
      return TRUE;
    case IDC_MS_AUTH_VERIFY:
      if (code == BN_CLICKED) VerifyUserAuth(dialog);
      return TRUE;
    default:
      return tail(
                 dialog, *s, id, code, u"User Authentication/Account Track Dialog", kHelp2171,
                 [&] {
                   if (!check_fields(dialog, *s)) return false;
                   // A hidden 1871 does not count even when checked, so a model without the public
                   // choice gets type 1. The type is set once the checks have passed and before
                   // the fields are stored.
                   s->dev->byUserType = IsDlgItemChecked(dialog, 1871) && IsWindowVisible(GetDlgItem(dialog, 1871)) ? 0 : 1;
                   return store_user_fields(dialog, *s);
                 })
                 ? TRUE
                 : FALSE;
  }
}

// The lparam carries no sign of its own mode, so the choice of procedure tells popup from sheet.
INT_PTR CALLBACK PopupUserAuthDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return user_auth_proc(dialog, message, wparam, lparam, true);
}

// --- the server dialog ---------------------------------------------------------

// The model's name of server number (keys "Server01" to "Server20"), at
// most 47 characters.
std::u16string server_display_name(size_t number) {
  // Number 7 gives the key "Server07". When the model has no such text or an empty one, the name
  // becomes "Server 7", without the leading zero.
  char key[16] = {};
  std::snprintf(key, sizeof key, "Server%02zu", number);
  char16_t text[48] = {};
  if (!read_single_text(uiproc_module(), "ServerSetting", key, text) || !text[0])
    return u"Server " + platform::to_utf16(std::to_string(number));
  return text;
}

// Fills the combo with up to 20 servers. Rows the device reported show "*" and the device's name,
// the rest the model's name.
void fill_servers(HWND dialog, const AuthDialog& s) {
  HWND list = GetDlgItem(dialog, 2180);
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  int selected = -1;
  for (size_t row = 0; row < s.servers.size(); ++row) {
    const ServerRow& mark = s.servers[row];
    std::u16string text;
    if (mark.marked) {
      // A server reported without a name gets no line, so a position in the list does not tell the
      // server number.
      if (mark.device_name.empty()) continue;
      text = u"*" + mark.device_name;
    } else {
      text = server_display_name(row + 1);
    }
    const auto index = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (index < 0) continue;
    // The server number travels as item data, because skipped rows, or a list that sorts, make the
    // index differ from it. Row 4 of the table is stored as 5, the value nServerSetting holds.
    SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(row + 1));
    if (static_cast<int>(row + 1) == s.dev->nServerSetting.get()) selected = static_cast<int>(index);
  }
  // Stays -1, which clears the selection, when the record's server is not in the list; server_ok
  // then leaves nServerSetting as it was.
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// Opens 2178, nested or from the page. It asks the device itself, since it also needs the
// capability record for the server list, and the rows must be marked before fill_servers reads
// them.
BOOL init_server(HWND dialog, const OpenArgs& args) {
  std::unique_ptr<AuthDialog> owned;
  if (!attach(dialog, args, owned)) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  AuthDialog& s = settings_dialog::Keep(dialog, std::move(owned));
  auto capability = std::make_unique<DCON_AuthCapability>();
  s.device = ask_device(s, capability.get());
  if (s.device.answered) MarkDeviceServers(*capability, s.servers);

  set_texts(dialog, s, ui_text::Dlg_AuthenticationSVSetting.data());
  open_constraints(dialog, s, kAuthServerTemplate);
  edit_rule::SetLimit(dialog, 2182, kTreeDomainChars);
  edit_rule::SetLimit(dialog, 2184, kExpenseCodeChars);
  edit_rule::SetLimit(dialog, 2186, kExpensePassChars);
  fill_servers(dialog, s);
  SetDlgItemTextW(dialog, 2182, read_wide_field(s.dev->szTreeDomainName).c_str());
  SetDlgItemTextW(dialog, 2184, read_wide_field(s.dev->szExpenseCode).c_str());
  ShowStoredPassword(dialog, 2186, s.printer, s.dev->byExpenseCodePass, s.dev->wExpenseCodePassLen.get());

  // The extra fields belong to the middle server: they are enabled only when that option is
  // installed and the model supports it. This goes by the options, not by the device's answer.
  const bool middle = option_is(s.devoption, "DevUserAuthentication", "DevUserAuthentic_InterSV") &&
                      model_switch(&ModelInfo::fsInterimAuthenticSetting);
  const struct {
    int32_t ModelInfo::*on;
    int label, edit;
  } pairs[] = {{&ModelInfo::fsTreeDomainName, 2181, 2182},
               {&ModelInfo::fsExpenseCode, 2183, 2184},
               {&ModelInfo::fsExpenseCodePassword, 2185, 2186}};
  // The model's switch decides whether a label and its edit are shown, and middle whether they can
  // be used. A field the model has can therefore be visible but grey.
  for (const auto& p : pairs)
    for (int id : {p.label, p.edit}) {
      if (!model_switch(p.on)) {
        ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
        EnableWindow(GetDlgItem(dialog, id), FALSE);
      } else {
        EnableWindow(GetDlgItem(dialog, id), middle ? TRUE : FALSE);
      }
    }
  // The ids run without a gap from 2179 to 2186, so this covers the server list and the three
  // fields with their labels. It comes last to override the states set above.
  if (!can_edit(s))
    for (int id = 2179; id <= 2186; ++id) EnableWindow(GetDlgItem(dialog, id), FALSE);
  return TRUE;
}

// Checks the three edits before it writes anything, so a refused text leaves the record alone.
bool server_ok(HWND dialog, AuthDialog& s) {
  if (!edit_rule::CheckOnOK(dialog, 2182, 0, 0, 0, kTreeDomainChars) ||
      !edit_rule::CheckOnOK(dialog, 2184, 0, 0, 0, kExpenseCodeChars) ||
      !edit_rule::CheckOnOK(dialog, 2186, 0, 0, 0, kExpensePassChars))
    return false;
  OEMDEV& d = *s.dev;
  HWND list = GetDlgItem(dialog, 2180);
  const auto index = SendMessageW(list, CB_GETCURSEL, 0, 0);
  // With no selection, or item data outside 1 to 20, the stored server number is kept.
  if (index >= 0) {
    const auto row = SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    if (row >= 1 && row <= 20) d.nServerSetting.set(static_cast<int16_t>(row));
  }
  write_wide_field(d.szTreeDomainName, ReadEditText(dialog, 2182, kTreeDomainChars));
  // Blanks the whole field first, so that nothing of a longer old code can remain behind a shorter
  // new one.
  std::fill(std::begin(d.szExpenseCode), std::end(d.szExpenseCode), Le<char16_t>{});
  write_wide_field(d.szExpenseCode, ReadEditText(dialog, 2184, kExpenseCodeChars));
  return StoreEditPassword(dialog, 2186, sizeof d.byExpenseCodePass - 1, s.printer, d.byExpenseCodePass,
                           d.wExpenseCodePassLen);
}

}  // namespace

// The device's kinds are mapped to the numbers used here; an unknown one counts as none. Without a
// usable answer the installed option decides, and the middle server gives 3 only if the model also
// supports it, otherwise 0.
int GetUserAuthKind(const DevOption* devoption, const AuthDeviceAnswer& device) {
  if (use_device(devoption, device)) {
    switch (device.auth_kind) {
      case kDconAuthServer: return 2;
      case kDconAuthDevice: return 1;
      case kDconAuthMiddleServer: return 3;
      default: return 0;
    }
  }
  if (option_is(devoption, "DevUserAuthentication", "DevUserAuthentic_Engin")) return 1;
  if (option_is(devoption, "DevUserAuthentication", "DevUserAuthentic_GeneralSV")) return 2;
  if (option_is(devoption, "DevUserAuthentication", "DevUserAuthentic_InterSV"))
    return model_switch(&ModelInfo::fsInterimAuthenticSetting) ? 3 : 0;
  return 0;
}

// The device's 2, 3 and 4 pass unchanged and its other values mean off. The installed option can
// only tell 0 from 1, so kind 1 never comes from a device.
int GetAcctTrackKind(const DevOption* devoption, const AuthDeviceAnswer& device) {
  if (use_device(devoption, device)) return device.acct_kind >= 2 && device.acct_kind <= 4 ? device.acct_kind : 0;
  return option_is(devoption, "DevAccountTrack", "DevAccountTrack_Dis") ? 0 : 1;
}

BYTE AuthTypeOfKind(int kind) {
  switch (kind) {
    case 1: return 3;
    case 2: return 2;
    case 3: return 4;
    default: return 1;
  }
}

void MarkDeviceServers(const DCON_AuthCapability& capability, ServerMarks& marks) {
  for (ServerRow& row : marks) row = ServerRow{};
  // The count comes from the device, so it is capped at the array's size: a reported 25 reads 20
  // entries.
  const size_t count = std::min<size_t>(capability.wServerCount.get(), std::size(capability.servers));
  for (size_t i = 0; i < count; ++i) {
    const DCON_AuthServer& entry = capability.servers[i];
    const uint16_t number = entry.wNumber.get();
    if (number < 1 || number > marks.size()) continue;
    // strnlen stops at the end of the field, since a name that fills it has no NUL.
    const size_t length = strnlen(entry.szName, sizeof entry.szName);
    // The entry's number picks the row, not its position: number 5 goes to marks[4], and a later
    // entry with the same number replaces the earlier one. Names are cut to 48 UTF-16 units.
    ServerRow& row = marks[number - 1];
    row.marked = true;
    row.device_name = platform::mb_to_wide(std::string_view(entry.szName, length), CP_UTF8).substr(0, 48);
  }
}

// The parameter's records are changed in place, so the caller finds the result there. A null
// parameter gives -1 without opening anything.
int ShowUserAuthPopup(AuthDlgParam* param) {
  if (!param) return -1;
  return static_cast<int>(ui_dialogs::MyDialogBox(dialogres_module(), GetActiveWindow(), kUserAuthTemplate,
                                                  &PopupUserAuthDlgProc, reinterpret_cast<LPARAM>(param)));
}

INT_PTR UserAuthDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return user_auth_proc(dialog, message, wparam, lparam, false);
}

INT_PTR AuthServerDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return server_proc(dialog, message, wparam, lparam, false);
}

namespace {

// Nested, the lparam points to 2171's OpenArgs, which are copied while that frame is alive;
// otherwise it is the sheet handle itself. Measuring comes before the state lookup, and drawing of
// 2180 after it, ahead of the messages shared with 2171.
INT_PTR server_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam, bool nested) {
  INT_PTR result = 0;
  if (OfferToDeviceHook(kAuthServerTemplate, dialog, message, wparam, lparam, &result)) return result;
  if (message == WM_INITDIALOG) {
    OpenArgs args;
    if (nested && lparam)
      args = *reinterpret_cast<const OpenArgs*>(lparam);
    else
      args.sheet = reinterpret_cast<SheetHandle>(lparam);
    return init_server(dialog, args);
  }
  // The server combo asks while it is made, before the dialog has its state.
  if (message == WM_MEASUREITEM) {
    auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
    if (item && item->CtlID == 2180) {
      item->itemHeight = 16;
      return TRUE;
    }
    return FALSE;
  }
  AuthDialog* s = settings_dialog::Live<AuthDialog>(dialog, message);
  if (!s) return FALSE;
  if (message == WM_DRAWITEM) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
    if (item && item->CtlID == 2180) {
      DrawStarredComboItem(dialog, item);
      return TRUE;
    }
  }
  bool handled = false;
  result = common_messages(dialog, message, wparam, lparam, kHelpMap2178, handled);
  if (handled) return result;
  if (message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wparam);
  const int code = HIWORD(wparam);
  switch (id) {
    case IDC_AUTH_SERVER_DOMAIN_NAME_EDIT:
    case IDC_AUTH_SERVER_BILLING_CODE_EDIT:
    case IDC_AUTH_SERVER_BILLING_CODE_PASSWORD_EDIT:
      if (code == EN_UPDATE)
        edit_rule::CheckTyping(dialog, id, id == 2182 ? kTreeDomainChars : id == 2184 ? kExpenseCodeChars : kExpensePassChars);
      return TRUE;
    default:
      return tail(dialog, *s, id, code, u"User Authentication Server Settings Dialog", kHelp2178,
                  [&] { return server_ok(dialog, *s); })
                 ? TRUE
                 : FALSE;
  }
}

}  // namespace

// Works out the states afresh from the stored answer and the record's user type, so it can be
// called after any change. With auth 2, acct 1 and type 0, the radios and the server button are
// enabled while the user and department fields are not; type 1 enables those as well.
void UpdateUserAuthCtrls(HWND dialog) {
  AuthDialog* s = state_of(dialog);
  if (!s) return;
  const int auth = GetUserAuthKind(s->devoption, s->device);
  const int acct = GetAcctTrackKind(s->devoption, s->device);
  const BYTE type = s->dev->byUserType;
  EnableDlgItemIfVisible(dialog, 1871, auth != 0);
  EnableDlgItemIfVisible(dialog, 1872, auth != 0);
  for (int id : {1873, 1874, 2173, 2028}) EnableDlgItemIfVisible(dialog, id, auth != 0 && type == 1);
  if (model_switch(&ModelInfo::fsAuthenticationServerSetting))
    EnableDlgItemIfVisible(dialog, 2174, auth == 2 || auth == 3);
  else
    ShowWindow(GetDlgItem(dialog, 2174), SW_HIDE);
  for (int id : {1876, 1870, 2176, 2029})
    EnableDlgItemIfVisible(dialog, id, department_fields_in_use(auth, acct, type));
  if (model_switch(&ModelInfo::fsAuthenticationVerify))
    EnableDlgItemIfVisible(dialog, 2177, s->device.answered && (auth != 0 || acct != 0));
  else
    ShowWindow(GetDlgItem(dialog, 2177), SW_HIDE);
  // Last on purpose: without the right to edit, this overrides what was enabled above.
  if (!can_edit(*s))
    for (int id : kEditableControls) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

bool VerifyUserAuth(HWND dialog) {
  AuthDialog* s = state_of(dialog);
  // The login reads the credentials from the record, so the fields must be checked and stored
  // first. The values stay in the record after the login; Cancel still takes them out.
  if (!s || !check_fields(dialog, *s) || !store_user_fields(dialog, *s)) return false;
  char address[kDeviceAddressBytes + 1] = {};
  GetDeviceAddress(s->printer, s->devoption, address);
  char detail[kDevApiDetailBytes] = {};
  // Set to 0 for the login and back to 1 right after it, as in ask_device, before a message box
  // can hold things up.
  SecReg_WriteUpdateFlag(s->printer, 0);
  const LONG code = DCON_TryLoginViaModule(uiproc_module(), s->printer, address, s->dev, std::span(detail), FALSE);
  SecReg_WriteUpdateFlag(s->printer, 1);
  // A null text shows no box. The return value tells only that the fields were checked and stored,
  // not whether the login succeeded.
  if (const char16_t* text = DCON_GetResultMessage(code, detail)) {
    const char16_t* caption = GetAuthMessageByKey(8);
    MessageBoxW(GetActiveWindow(), text, caption ? caption : u"", MB_OK | MB_ICONINFORMATION);
  }
  return true;
}

// The dialog handle is not used; the item structure has what the drawing needs.
void DrawStarredComboItem(HWND, const DRAWITEMSTRUCT* item) { DrawOwnerComboItem(nullptr, item); }
