/*
 * Runs the font settings dialog directly on the sheet's live OEMDEV record. Opening it copies that
 * record to the saved one; edits then go into the live record at once and are checked by
 * DoConstraints, which can have them rolled back. OK reads the controls once more and passes the
 * choices on to the host driver's items, while Cancel restores the saved record. The per-dialog
 * state is owned by the window from WM_INITDIALOG to WM_DESTROY.
 */
#include "font_setting_dialog.h"

#include "constraint_engine.h"
#include "control_visibility.h"
#include "core_items.h"
#include "devproc_binding.h"
#include "dialog_texts.h"
#include "dlg_preproc.h"
#include "font_download_module.h"
#include "hint_panel.h"
#include "option_combo.h"
#include "option_name_tables.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"

#include <common/ui/driver_help.h>
#include <common/ui/owner_draw.h>
#include <common/ui/sheet_accessors.h>

#include <platform/compstui.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/field_text.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/window.h>

#include <cstring>
#include <memory>

namespace {

constexpr int kMethod = 1491, kSubstitute = 1492, kTableGroup = 1493, kSeparator = 1069, kDefault = 1032;
constexpr int kItemHeight = 16;
constexpr WORD kHelpContext = 6350;
constexpr int kTableControls[] = {1493, 1494, 1495, 1496, 1497, 1498, 1499, 1500};
constexpr int kButtons[] = {kSeparator, IDOK, IDCANCEL, kDefault, IDHELP};
// OK, Cancel and Help are not listed, so a read-only document's dialog can still be closed.
constexpr int kLocked[] = {1490, 1491, 1492, 1493, 1494, 1495, 1497, 1498, 1499, 1500, 1283, 1032};
constexpr HelpIdPair kHelpMap[] = {{1490, 6360}, {1491, 6360}, {1492, 6370}, {1032, 9510}, {0, 0}};

struct FontSettingDialog {
  SheetHandle sheet = nullptr;
};

FontSettingDialog* state_of(HWND dialog) {
  return reinterpret_cast<FontSettingDialog*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

// Both results make the handlers put the previous value back.
bool declined(int r) { return r == kConstraintsDeclined || r == kConstraintsRefused; }

void lock_if_read_only(HWND dialog, const FontSettingDialog& s) {
  if (Sheet_CanEditDocument(s.sheet)) return;
  for (int id : kLocked) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

// Client coordinates of the dialog, as SetWindowPos expects for a child window. Passing two points
// makes MapWindowPoints treat them as one rectangle.
RECT place_of(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Without the substitution table the buttons move up to where the table
// began and the dialog ends below them.
void shorten(HWND dialog) {
  // Measured before anything moves: a separator at 300 and a table at 120 give 180, so a button at
  // 310 goes to 130 and the dialog loses 180 in height. A second call would find a distance of 0
  // and do nothing.
  const int distance = place_of(dialog, kSeparator).top - place_of(dialog, kTableGroup).top;
  if (distance <= 0) return;
  for (int id : kButtons) {
    const RECT r = place_of(dialog, id);
    SetWindowPos(GetDlgItem(dialog, id), nullptr, r.left, r.top - distance, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  RECT frame{};
  GetWindowRect(dialog, &frame);
  SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top - distance,
               SWP_NOMOVE | SWP_NOZORDER);
  for (int id : kTableControls) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
}

// The host driver's download item takes the index of the chosen row.
void update_core_download(HWND dialog, const FontSettingDialog& s) {
  // A stand-by sheet's items are left alone, and so is the item when no row is selected
  // (CB_GETCURSEL gives -1).
  if (Sheet_IsStandby(s.sheet)) return;
  const LRESULT at = SendDlgItemMessageW(dialog, kMethod, CB_GETCURSEL, 0, 0);
  if (at >= 0) UpdateCoreNamedOptItemSel(s.sheet, kCoreFontDownloadItemName, static_cast<LONG>(at));
}

// The box is the inverse of the field: nTTFont 0 shows as checked, any other value as unchecked.
void show_record(HWND dialog, const OEMDEV& d) {
  SelectOptionValue(dialog, kMethod, d.nFontDownLoad);
  CheckDlgButton(dialog, kSubstitute, d.nTTFont == 0 ? BST_CHECKED : BST_UNCHECKED);
}

// Builds the state and the snapshot for Cancel, then fills the controls. The combo has to be
// filled before show_record can select a row in it.
BOOL on_init(HWND dialog, LPARAM lparam) {
  auto owned = std::make_unique<FontSettingDialog>();
  owned->sheet = reinterpret_cast<SheetHandle>(lparam);
  FontSettingDialog& s = *owned;
  OEMDEV* live = Sheet_GetOEMDev(s.sheet);
  OEMDEV* saved = Sheet_GetSavedOEMDev(s.sheet);
  if (!live || !saved) {
    // The state is not yet attached to the window here, so the unique_ptr frees it and later
    // messages find none.
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  // Ownership passes to the window; s stays valid because release does not delete the object.
  SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owned.release()));
  SetWindowLongPtrW(dialog, DWLP_USER, lparam);
  ui_dialogs::ReplaceDlgDispStringCmn(dialog, ui_text::Property_0.data());
  ui_dialogs::ReplaceDlgDispString(dialog, ui_text::Dlg_FontSetting.data());
  DoConstraints(0, dialog, nullptr, 0, -1);
  hint_panel::DispHintControl(dialog, s.sheet, kFontSettingTemplate);
  // Taken after the first constraint run, so anything that run changed in the live record is part
  // of what Cancel restores.
  std::memcpy(static_cast<void*>(saved), live, sizeof(OEMDEV));
  // The substitution table belongs to a stand-by context, which has no live
  // record of its own here: a sheet's dialog never shows it.
  shorten(dialog);
  LoadDownloadFontTable();
  FillOptionCombo(dialog, kMethod, option_name::FontDownload);
  show_record(dialog, *live);
  lock_if_read_only(dialog, s);
  return TRUE;
}

// Writes the choice to the record and the host driver's item first, then asks the constraints.
void on_method(HWND dialog, FontSettingDialog& s, OEMDEV& d) {
  const OptionItem* row = SelectedOptionRow(dialog, kMethod);
  if (!row) return;
  const BYTE before = d.nFontDownLoad;
  d.nFontDownLoad = static_cast<BYTE>(row->head.nValue);
  update_core_download(dialog, s);
  if (declined(DoConstraints(0, dialog, nullptr, kMethod, -1))) {
    d.nFontDownLoad = before;
    // The row is reselected before the second update_core_download, which reads the index from the
    // combo and would otherwise send the declined row again.
    SelectOptionValue(dialog, kMethod, before);
    update_core_download(dialog, s);
  }
  hint_panel::DispHintControl(dialog, s.sheet, kFontSettingTemplate);
}

// Works like on_method, but the host driver's item for this setting is left until OK.
void on_substitute(HWND dialog, FontSettingDialog& s, OEMDEV& d) {
  const BYTE before = d.nTTFont;
  d.nTTFont = IsDlgButtonChecked(dialog, kSubstitute) == BST_CHECKED ? 0 : 1;
  if (declined(DoConstraints(0, dialog, nullptr, kSubstitute, -1))) {
    d.nTTFont = before;
    CheckDlgButton(dialog, kSubstitute, before == 0 ? BST_CHECKED : BST_UNCHECKED);
  }
  hint_panel::DispHintControl(dialog, s.sheet, kFontSettingTemplate);
}

// Copies the font fields from the default record and leaves the rest of the live record as it is.
// The constraint result is not used for a rollback; show_record comes last so that the controls
// show the values as the constraints left them.
void on_default(HWND dialog, FontSettingDialog& s, OEMDEV& d) {
  SetFocusDlgItem(dialog, kDefault);
  const OEMDEV* def = Sheet_GetDefaultOEMDev(s.sheet, uiproc_model_info());
  if (!def) return;
  d.nTTFont = def->nTTFont;
  d.nFontDownLoad = def->nFontDownLoad;
  // The name pairs only: the indexes and sums are made again at OK.
  std::memcpy(d.SubTTFontName, def->SubTTFontName, sizeof d.SubTTFontName);
  std::memcpy(d.SubPrnFontName, def->SubPrnFontName, sizeof d.SubPrnFontName);
  d.SubFontEntryNum = def->SubFontEntryNum;
  DoConstraints(0, dialog, nullptr, 0, -1);
  hint_panel::DispHintControl(dialog, s.sheet, kFontSettingTemplate);
  show_record(dialog, d);
}

// Takes both values from the controls again and runs no constraints, as the change handlers have
// already done so.
void EndFontSettingDialog(HWND dialog, FontSettingDialog& s, OEMDEV& d) {
  // With no method chosen the stored one stays and the dialog still closes.
  if (const OptionItem* row = SelectedOptionRow(dialog, kMethod)) d.nFontDownLoad = static_cast<BYTE>(row->head.nValue);
  update_core_download(dialog, s);
  d.nTTFont = IsDlgButtonChecked(dialog, kSubstitute) == BST_CHECKED ? 0 : 1;
  // Any nonzero nTTFont becomes index 1; the box gives 0 when checked and 1 when not.
  if (!Sheet_IsStandby(s.sheet)) UpdateCoreOptItemSel(s.sheet, DMPUB_TTOPTION, d.nTTFont ? 1 : 0);
  EndDialog(dialog, IDOK);
}

// The live record is fetched for each command and nothing happens without one. Cases that change
// settings break to the lock at the end, which disables the controls of a read-only document again
// should a constraint run or hint update have enabled them; the others return directly.
void on_command(HWND dialog, FontSettingDialog& s, int id, int code) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  if (!d) return;
  switch (id) {
    case kMethod:
      if (code != CBN_SELCHANGE) return;
      on_method(dialog, s, *d);
      break;
    case kSubstitute:
      if (code != BN_CLICKED) return;
      on_substitute(dialog, s, *d);
      break;
    case kDefault:
      if (code != BN_CLICKED) return;
      on_default(dialog, s, *d);
      break;
    case IDOK: EndFontSettingDialog(dialog, s, *d); return;
    case IDCANCEL:
      Sheet_RestoreSavedOEMDev(s.sheet);
      EndDialog(dialog, IDCANCEL);
      return;
    case IDHELP: ShowDriverHelp(dialog, HELP_CONTEXT, kHelpContext); return;
    default: return;
  }
  lock_if_read_only(dialog, s);
}

// The item data is the row's OptionItem; an item without one is drawn with empty text and no icon.
void draw_method(const DRAWITEMSTRUCT& item) {
  DrawOwnerItem(&item, [&] {
    FillItemBackground(&item);
    const auto* row = reinterpret_cast<const OptionItem*>(item.itemData);
    const std::u16string text =
        row ? std::u16string(platform::from_fixed(std::span<const char16_t>(row->szDisplay))) : std::u16string();
    // The icon marks a prohibited choice only.
    DrawItemIconText(&item, row && row->head.dwFlags ? row->head.wIconId : 0, text.c_str());
  });
}

}  // namespace

namespace font_setting {

INT_PTR FontSettingDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // The device hook comes first, and a message it handles goes no further, WM_INITDIALOG and
  // WM_DESTROY included.
  if (INT_PTR result = 0; OfferToDeviceHook(kFontSettingTemplate, dialog, message, wparam, lparam, &result)) return result;
  CmnDlgPreProc(dialog, message, wparam, lparam);
  if (message == WM_INITDIALOG) return on_init(dialog, lparam);
  // Sent while the controls are made, before WM_INITDIALOG.
  if (message == WM_MEASUREITEM) {
    auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
    // Control 1496 belongs to the table that shorten hides later, but it is measured while still
    // being created.
    if (!item || (item->CtlID != static_cast<UINT>(kMethod) && item->CtlID != 1496u)) return FALSE;
    item->itemHeight = kItemHeight;
    return TRUE;
  }
  FontSettingDialog* s = state_of(dialog);
  // Before WM_INITDIALOG has attached the state, and after WM_DESTROY, messages get default
  // handling.
  if (!s) return FALSE;
  switch (message) {
    case WM_COMMAND: on_command(dialog, *s, LOWORD(wparam), HIWORD(wparam)); return TRUE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (!item || item->CtlID != static_cast<UINT>(kMethod)) return FALSE;
      draw_method(*item);
      return TRUE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: return ShowDialogHelp(message, wparam, lparam, kHelpMap);
    case WM_DESTROY: {
      // Takes ownership back so the state is freed on return; clearing the slot keeps later
      // messages from reaching the freed object.
      std::unique_ptr<FontSettingDialog> owned(s);
      SetWindowLongPtrW(dialog, GWLP_USERDATA, 0);
      return FALSE;
    }
    default: return FALSE;
  }
}

}  // namespace font_setting
