/*
 * Runs three small dialogs through one procedure, setting_proc, with a Variant row supplying what
 * differs between them. Opening fills the controls from the sheet's record; typing is checked as
 * it happens, and OK reads the edits back into that same record. The user type radios and Default
 * write to the record at once, without waiting for OK. While code sets an edit's text, the filling
 * flag keeps the EN_UPDATE handlers from treating it as typing. Passwords are compared and shown
 * in clear but copied between records in their enciphered form.
 */
#include "credential_setting_dialogs.h"

#include "balloons.h"
#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "credential_fields.h"
#include "devproc_binding.h"
#include "dialog_texts.h"
#include "edit_rules.h"
#include "hint_panel.h"
#include "message_boxes.h"
#include "page_spine.h"
#include "page_tables.h"
#include "settings_dialog.h"
#include "tooltips.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"

#include <common/credentials/credential_cipher.h>
#include <common/credentials/password_field.h>
#include <common/records/record_text.h>
#include <common/ui/driver_help.h>
#include <common/ui/sheet_accessors.h>

#include <platform/codepage.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/secret.h>
#include <platform/window.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <span>

namespace {

// The values index the table in variant(), so the order here and the order of its rows must stay
// the same.
enum class Kind { UserAuth, AcctTrack, Email };

// What setting_proc and its helpers need to know about one dialog; the pointers and the span refer
// to static tables, so a row can be kept by address for the life of a dialog.
struct Variant {
  Kind kind;
  int template_id;
  const DispStringItem* texts;
  WORD help_context;
  std::span<const int> permission;
  const HelpIdPair* help_map;
};

// The controls that update_states disables when the document settings may not be edited; 1032, the
// Default button's control, is in all three lists.
constexpr int kPermission158[] = {1871, 1872, 1874, 2028, 1032};
constexpr int kPermission160[] = {1876, 1870, 1340, 2029, 1032};
constexpr int kPermission159[] = {1879, 1880, 1032};
// Control and help topic pairs; the pair of zeros ends the list, since only a pointer is handed to
// the help call and no length.
constexpr HelpIdPair kHelp158[] = {{1871, 13100}, {1872, 13100}, {1873, 13110}, {1874, 13110},
                                   {1340, 13120}, {2028, 13120}, {1032, 9510},  {0, 0}};
constexpr HelpIdPair kHelp160[] = {{1876, 13150}, {1870, 13150}, {1340, 13160}, {2029, 13160}, {1032, 9510}, {0, 0}};
constexpr HelpIdPair kHelp159[] = {{1879, 13180}, {1880, 13180}, {1032, 9510}, {0, 0}};

const Variant& variant(Kind kind) {
  static const Variant variants[] = {
      {Kind::UserAuth, 158, ui_text::Dlg_UserAuthenticationSetting.data(), 13090, kPermission158, kHelp158},
      {Kind::AcctTrack, 160, ui_text::Dlg_AccountTrackSetting.data(), 13140, kPermission160, kHelp160},
      {Kind::Email, 159, ui_text::Dlg_EmailAddressSetting.data(), 13170, kPermission159, kHelp159},
  };
  return variants[static_cast<int>(kind)];
}

constexpr size_t kUserNameChars = 80, kUserPassChars = 64, kDepartmentChars = 12, kDepartmentPassChars = 8;
constexpr size_t kEmailChars = 128;

struct SettingDialog : settings_dialog::Base {
  const Variant* variant = nullptr;
  // True while code writes to the edits; SetDlgItemTextW sends EN_UPDATE synchronously, so the
  // flag has to be raised before the call and lowered after it.
  bool filling = false;
  HintBand band;  // the hint panel's band, closed without a hint
};

// A password in code page 1252 in a fixed buffer (zero-filled behind it),
// for comparisons that never depend on where the texts differ.
using FixedSecret = platform::Wiped<std::array<uint8_t, 81>>;
void to_cp1252(std::u16string_view text, FixedSecret& out) {
  out.wipe();
  if (!text.empty())
    WideCharToMultiByte(1252, 0, text.data(), static_cast<int>(std::min<size_t>(text.size(), out->size() - 1)),
                        reinterpret_cast<LPSTR>(out->data()), static_cast<int>(out->size() - 1), "?", nullptr);
}

// The edit's password and the stored one differ within compared bytes.
bool password_differs(HWND dialog, int id, HANDLE printer, std::span<const BYTE> field, uint16_t length,
                      size_t compared) {
  // Both passwords are deciphered and compared as text, so two enciphered forms of one password
  // count as equal. The zero fill takes part: "abc" and "abcd" differ in the fourth byte. The
  // compared length must not exceed the 81 bytes of FixedSecret.
  platform::Wiped<std::u16string> typed, stored;
  ReadEditSecret(dialog, id, compared, typed);
  ReadPasswordField(printer, field, length, stored);
  FixedSecret a, b;
  to_cp1252(*typed, a);
  to_cp1252(*stored, b);
  return !SecretEquals(std::span(a->data(), compared), std::span(b->data(), compared));
}

// Sets the enabled states from the record, not from the radios, so call it after the record has
// changed. The edit permission comes last because it overrides what the user type has just
// enabled.
void update_states(HWND dialog, const SettingDialog& s) {
  if (s.variant->kind == Kind::UserAuth) {
    const OEMDEV* d = Sheet_GetOEMDev(s.sheet);
    const BOOL on = d && d->byUserType != 0 ? TRUE : FALSE;
    EnableWindowIfVisible(GetDlgItem(dialog, 1874), on);
    EnableWindowIfVisible(GetDlgItem(dialog, 2028), on);
  }
  if (!Sheet_CanEditDocument(s.sheet))
    for (int id : s.variant->permission) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

void set_radios(HWND dialog, BYTE type) {
  CheckDlgButton(dialog, 1871, type == 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, 1872, type == 1 ? BST_CHECKED : BST_UNCHECKED);
}

// Loads the controls from the record, which must exist, since it is dereferenced without a check.
// Writing the texts under the filling flag stops the typing checks from running on stored values.
void fill(HWND dialog, SettingDialog& s) {
  const OEMDEV& d = *Sheet_GetOEMDev(s.sheet);
  HANDLE printer = Sheet_GetPrinter(s.sheet);
  s.filling = true;
  switch (s.variant->kind) {
    case Kind::UserAuth:
      set_radios(dialog, d.byUserType);
      SetDlgItemTextW(dialog, 1874, read_wide_field(d.szUserName).c_str());
      ShowStoredPassword(dialog, 2028, printer, d.byUserPass, d.wUserPassLen.get());
      break;
    case Kind::AcctTrack:
      SetDlgItemTextW(dialog, 1870, read_wide_field(d.szDepartmentName).c_str());
      ShowStoredPassword(dialog, 2029, printer, d.byDepartmentPass, d.wDepartmentPassLen.get());
      break;
    case Kind::Email: SetDlgItemTextW(dialog, 1880, read_wide_field(d.szEmailAddress).c_str()); break;
  }
  s.filling = false;
}

// The variant has to be set inside the Begin callback, because Steps and FitHintBand read the
// texts and the template number from it. The edit limits are set before fill, and the states after
// it.
BOOL on_init(HWND dialog, Kind kind, LPARAM lparam) {
  SettingDialog* state = settings_dialog::Begin<SettingDialog>(dialog, lparam, [&](SettingDialog& s) {
    s.variant = &variant(kind);
    settings_dialog::Steps(dialog, s, {.texts = s.variant->texts, .hint_page = s.variant->template_id});
    FitHintBand(dialog, s.variant->template_id, s.band);
  });
  // Without a state there is nothing to fill. TRUE lets the dialog manager set the default focus,
  // and later messages end early in setting_proc.
  if (!state) return TRUE;
  SettingDialog& s = *state;
  switch (kind) {
    case Kind::UserAuth:
      edit_rule::SetLimit(dialog, 1874, kUserNameChars);
      edit_rule::SetLimit(dialog, 2028, kUserPassChars);
      break;
    case Kind::AcctTrack:
      edit_rule::SetLimit(dialog, 1870, kDepartmentChars);
      edit_rule::SetLimit(dialog, 2029, kDepartmentPassChars);
      break;
    case Kind::Email: SendDlgItemMessageW(dialog, 1880, EM_LIMITTEXT, kEmailChars, 0); break;
  }
  fill(dialog, s);
  update_states(dialog, s);
  return TRUE;
}

// Writes the new user type to the record before the constraints run, so that they judge the new
// choice. If they ask for an undo, both the record and the radios go back to the former value, and
// the sheet is then not marked as changed.
void on_radio(HWND dialog, SettingDialog& s, int id) {
  OEMDEV& d = *Sheet_GetOEMDev(s.sheet);
  const BYTE before = d.byUserType;
  d.byUserType = IsDlgButtonChecked(dialog, 1871) == BST_CHECKED ? 0 : 1;
  const int r = DoConstraints(0, dialog, s.tooltip, static_cast<WORD>(id), -1);
  if (ConstraintsUndo(r)) {
    d.byUserType = before;
    set_radios(dialog, before);
  }
  if (d.byUserType != before) Dialog_MarkSheetChanged(dialog);
  update_states(dialog, s);
}

// Puts the default values into the record and the controls. For names and passwords it compares
// the default with what the edit shows, not with the record, and leaves an edit alone when they
// agree.
void on_default(HWND dialog, SettingDialog& s) {
  SetFocusDlgItem(dialog, 1032);
  OEMDEV& d = *Sheet_GetOEMDev(s.sheet);
  const OEMDEV* def = Sheet_GetDefaultOEMDev(s.sheet, uiproc_model_info());
  if (!def) return;
  HANDLE printer = Sheet_GetPrinter(s.sheet);
  s.filling = true;
  switch (s.variant->kind) {
    case Kind::UserAuth:
      d.byUserType = def->byUserType;
      if (ReadEditText(dialog, 1874, kUserNameChars) != read_wide_field(def->szUserName)) {
        std::memcpy(d.szUserName, def->szUserName, sizeof d.szUserName);
        SetDlgItemTextW(dialog, 1874, read_wide_field(d.szUserName).c_str());
      }
      // 80 is the compared length in bytes, enough for the full 64 characters of this edit. The
      // account track password below uses 72 in the same way.
      if (password_differs(dialog, 2028, printer, def->byUserPass, def->wUserPassLen.get(), 80)) {
        std::memcpy(d.byUserPass, def->byUserPass, sizeof d.byUserPass);
        // The enciphered bytes and their length belong together: ShowStoredPassword needs both, so
        // they are copied as a pair before the edit is refreshed.
        d.wUserPassLen = def->wUserPassLen;
        ShowStoredPassword(dialog, 2028, printer, d.byUserPass, d.wUserPassLen.get());
      }
      set_radios(dialog, d.byUserType);
      break;
    case Kind::AcctTrack:
      if (ReadEditText(dialog, 1870, kDepartmentChars) != read_wide_field(def->szDepartmentName)) {
        std::memcpy(d.szDepartmentName, def->szDepartmentName, sizeof d.szDepartmentName);
        SetDlgItemTextW(dialog, 1870, read_wide_field(d.szDepartmentName).c_str());
      }
      if (password_differs(dialog, 2029, printer, def->byDepartmentPass, def->wDepartmentPassLen.get(), 72)) {
        std::memcpy(d.byDepartmentPass, def->byDepartmentPass, sizeof d.byDepartmentPass);
        d.wDepartmentPassLen = def->wDepartmentPassLen;
        ShowStoredPassword(dialog, 2029, printer, d.byDepartmentPass, d.wDepartmentPassLen.get());
      }
      break;
    case Kind::Email:
      std::memcpy(d.szEmailAddress, def->szEmailAddress, sizeof d.szEmailAddress);
      SetDlgItemTextW(dialog, 1880, read_wide_field(d.szEmailAddress).c_str());
      break;
  }
  s.filling = false;
  update_states(dialog, s);
}

// Returning false keeps the dialog open. Both edits of a variant are checked before either is
// written to the record, so an entry the rules refuse leaves the name and the password as they
// were.
bool on_ok(HWND dialog, SettingDialog& s) {
  OEMDEV& d = *Sheet_GetOEMDev(s.sheet);
  HANDLE printer = Sheet_GetPrinter(s.sheet);
  switch (s.variant->kind) {
    case Kind::UserAuth:
      if (!edit_rule::CheckOnOK(dialog, 1874, 0, 0, 0, kUserNameChars) ||
          !edit_rule::CheckOnOK(dialog, 2028, 0, 0, 0, kUserPassChars))
        return false;
      write_wide_field(d.szUserName, ReadEditText(dialog, 1874, kUserNameChars));
      return StoreEditPassword(dialog, 2028, sizeof d.byUserPass - 1, printer, d.byUserPass, d.wUserPassLen);
    case Kind::AcctTrack:
      if (!edit_rule::CheckOnOK(dialog, 1870, 0, 0, 0, kDepartmentChars) ||
          !edit_rule::CheckOnOK(dialog, 2029, 0, 0, 0, kDepartmentPassChars))
        return false;
      write_wide_field(d.szDepartmentName, ReadEditText(dialog, 1870, kDepartmentChars));
      return StoreEditPassword(dialog, 2029, sizeof d.byDepartmentPass - 1, printer, d.byDepartmentPass,
                               d.wDepartmentPassLen);
    case Kind::Email: {
      const std::u16string address = ReadEditText(dialog, 1880, kEmailChars);
      write_wide_field(d.szEmailAddress, address);
      int slot = 0, appended = 0;
      // An empty address is valid in itself but not while job notification is on, so this case is
      // tested first and has its own message.
      if (d.byEmailNotify && address.empty()) {
        slot = 3;
        appended = 110;
      } else if (!IsValidEmailSettingAddress(address)) {
        slot = 221;
      }
      if (slot == 0) return true;
      MsgStrBox(dialog, 1, slot, appended, MB_OK | MB_ICONWARNING, 0, 0);
      SetFocusDlgItem(dialog, 1880);
      return false;
    }
  }
  return false;
}

// Cuts an address that is too long in bytes although it may be within the limit in characters: 100
// double-byte characters are 200 bytes. It reads 8 characters past the limit so that an overlong
// text is seen as such.
void on_email_typed(HWND dialog, SettingDialog& s) {
  const std::u16string text = ReadEditText(dialog, 1880, kEmailChars + 8);
  const std::u16string kept = TrimEmailToLimit(text);
  // Nothing was cut, so the edit is left alone; rewriting it on each key would disturb the caret.
  if (kept.size() == text.size() || kept.empty()) return;
  DWORD start = 0, end = 0;
  SendDlgItemMessageW(dialog, 1880, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  s.filling = true;
  SetDlgItemTextW(dialog, 1880, kept.c_str());
  s.filling = false;
  const auto n = static_cast<DWORD>(kept.size());
  // SetDlgItemTextW resets the selection, so the old one is put back, held within the new length:
  // a caret at 130 in a text cut to 128 lands at 128.
  SendDlgItemMessageW(dialog, 1880, EM_SETSEL, std::min(start, n), std::min(end, n));
}

INT_PTR setting_proc(Kind kind, HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  const Variant& v = variant(kind);
  // The device hook sees each message first, WM_INITDIALOG included, and a message it takes goes
  // no further.
  if (INT_PTR result = 0; OfferToDeviceHook(static_cast<UINT>(v.template_id), dialog, message, wparam, lparam, &result)) return result;
  if (message == WM_INITDIALOG) return on_init(dialog, kind, lparam);
  SettingDialog* s = settings_dialog::StateOf<SettingDialog>(dialog);
  // Messages that arrive before WM_INITDIALOG, or after Detach, have no state and get the default
  // handling.
  if (!s) return FALSE;
  switch (message) {
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (!item || item->CtlID != 1015) return FALSE;
      DrawHintIcon(*item);
      return TRUE;
    }
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lparam);
      ShowDriverHelp(info ? static_cast<HWND>(info->hItemHandle) : nullptr, HELP_WM_HELP,
                     reinterpret_cast<ULONG_PTR>(v.help_map));
      return TRUE;
    }
    case WM_CONTEXTMENU:
      ShowDriverHelp(reinterpret_cast<HWND>(wparam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(v.help_map));
      return TRUE;
    // FALSE lets the default handling of the destruction go on after the state is detached.
    case WM_DESTROY: settings_dialog::Detach<SettingDialog>(dialog); return FALSE;
    case WM_COMMAND: break;
    default: return FALSE;
  }
  const int id = LOWORD(wparam);
  const int code = HIWORD(wparam);
  switch (id) {
    case IDC_ATTESTATION_PUBLIC_USER:
    case IDC_ATTESTATION_RECIPIENT_USER:
      // The controls of all three dialogs share this switch, so the kind is checked before the
      // user type is changed.
      if (code == BN_CLICKED && kind == Kind::UserAuth) on_radio(dialog, *s, id);
      return TRUE;
    case IDC_ATTESTATION_USER_NAME_EDIT:
      if (code == EN_UPDATE && !s->filling) edit_rule::CheckTyping(dialog, id, kUserNameChars);
      return TRUE;
    case IDC_ATTESTATION_PASSWORD_EDIT:
      if (code == EN_UPDATE && !s->filling) edit_rule::CheckTyping(dialog, id, kUserPassChars);
      return TRUE;
    case IDC_DEPARTMENT_DEPARTMENT_NAME_EDIT:
      if (code == EN_UPDATE && !s->filling) edit_rule::CheckTyping(dialog, id, 80);
      return TRUE;
    case IDC_DEPARTMENT_ACCESS_CODE_EDIT:
      if (code == EN_UPDATE && !s->filling) edit_rule::CheckTyping(dialog, id, kDepartmentPassChars);
      return TRUE;
    case IDC_ADDRESS_EDIT:
      if (code == EN_UPDATE && !s->filling) on_email_typed(dialog, *s);
      return TRUE;
    default:
      return settings_dialog::Command(
                 dialog, *s, id, code, IDC_DEFAULT, v.help_context, [&] { on_default(dialog, *s); },
                 [&] { return on_ok(dialog, *s); })
                 ? TRUE
                 : FALSE;
  }
}

}  // namespace

INT_PTR UserAuthSettingDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return setting_proc(Kind::UserAuth, dialog, message, wparam, lparam);
}
INT_PTR AcctTrackSettingDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return setting_proc(Kind::AcctTrack, dialog, message, wparam, lparam);
}
INT_PTR EmailSettingDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return setting_proc(Kind::Email, dialog, message, wparam, lparam);
}

std::u16string TrimEmailToLimit(std::u16string_view text) {
  const std::string ansi = platform::wide_to_mb(text);
  if (ansi.size() <= kEmailChars) return std::u16string(text);
  // Whole characters only: a lead byte in the 128th place goes with its pair.
  size_t keep = 0;
  // Walks from the start because a trail byte can have a value that also occurs as a lead byte;
  // looking at the 128th byte alone could not tell them apart. With a lead byte at index 127, keep
  // + 2 is 129, so the loop stops at 127.
  while (keep < kEmailChars) {
    const size_t step = IsDBCSLeadByte(static_cast<BYTE>(ansi[keep])) ? 2 : 1;
    if (keep + step > kEmailChars) break;
    keep += step;
  }
  return platform::mb_to_wide(std::string_view(ansi).substr(0, keep));
}

bool IsValidEmailSettingAddress(std::u16string_view text) {
  if (text.empty()) return true;
  BOOL lost = FALSE;
  // This first call only measures, and reports whether a character had to be replaced. A
  // replacement, or a result of 0, sends the check to the UTF-16 walk below.
  const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, &lost);
  size_t count = 0, first = 0, last = 0, units = 0;
  // Counts the at signs and notes the place of the first and the last, in whichever units the
  // caller walks.
  auto visit = [&](bool at, size_t position) {
    if (!at) return;
    if (count++ == 0) first = position;
    last = position;
  };
  if (size > 0 && !lost) {
    std::string ansi(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), ansi.data(), size, nullptr, nullptr);
    for (size_t i = 0; i < ansi.size(); ++i) {
      if (IsDBCSLeadByte(static_cast<BYTE>(ansi[i])) && i + 1 < ansi.size()) {
        ++i;  // the trail byte may be 0x40: it is no at sign
        continue;
      }
      visit(ansi[i] == '@', i);
    }
    units = ansi.size();
  } else {
    for (size_t i = 0; i < text.size(); ++i) visit(text[i] == u'@', i);
    units = text.size();
  }
  // "a@b" has its one sign at 1 of 3 units and passes. "@b" fails because first is 0, "a@" because
  // last + 1 equals the length of 2, and "a@b@c" because the count is 2.
  return count == 1 && first != 0 && last + 1 != units;
}
