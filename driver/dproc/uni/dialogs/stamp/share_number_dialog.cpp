/*
 * Edits a start number and its digit form in one of two places of the sheet's device record: the
 * copy-protect fields or the header/footer fields. The place is chosen once, at the opening, from
 * the page work data; number_of, digits_needed, set_number and set_digits then hide it from the
 * other functions. Typing and the radio buttons change the live record at once and redraw the
 * preview from it, and OK reads the controls again and refuses a number out of range.
 * ShareNumberText does the formatting for the preview and for callers outside.
 */
#include "share_number_dialog.h"

#include "control_ids.h"
#include "control_visibility.h"
#include "dialog_dispatch.h"
#include "dialog_texts.h"
#include "settings_dialog.h"
#include "stamp_number_edit.h"
#include "tooltips.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"

#include <common/records/sheet_context.h>
#include <common/ui/driver_help.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/utf8.h>
#include <platform/window.h>

#include <cstdio>

namespace {

constexpr WORD kHelpContext = 5940;
// The upper end is the largest number that fits the eight-digit form of ShareNumberText.
constexpr NumberRange kRange{1, 99'999'999};
constexpr int kLocked[] = {2165, 2109, 2110, 2166, 2167, 2168, 2088, 2169, 1032};
constexpr HelpIdPair kHelpMap[] = {{2165, 5950}, {2109, 5950}, {2110, 5950}, {2166, 5950}, {2167, 5960},
                                   {2168, 5970}, {2088, 5980}, {2169, 5980}, {1069, static_cast<DWORD>(-1)},
                                   {1032, 9510}, {0, 0}};

struct ShareNumberDialog : settings_dialog::Nested {
  // Set in on_init before the controls are first filled; all four accessors below depend on it.
  bool copy_protect = false;
};

// The number and digit flag the caller chose; the header/footer's flag is a
// byte, the copy-protect one a 32-bit value.
uint32_t number_of(const ShareNumberDialog& s, const OEMDEV& d) {
  return s.copy_protect ? d.dwStartNumber.get() : d.dwHFE_StartNumber.get();
}
bool digits_needed(const ShareNumberDialog& s, const OEMDEV& d) {
  return s.copy_protect ? d.bDigit.get() != 0 : d.bHFE_Digit != 0;
}
void set_number(const ShareNumberDialog& s, OEMDEV& d, uint32_t v) {
  if (s.copy_protect)
    d.dwStartNumber.set(v);
  else
    d.dwHFE_StartNumber.set(v);
}
void set_digits(const ShareNumberDialog& s, OEMDEV& d, bool needed) {
  if (s.copy_protect)
    d.bDigit.set(needed ? 1 : 0);
  else
    d.bHFE_Digit = needed ? 1 : 0;
}

void show_preview(HWND dialog, const ShareNumberDialog& s) {
  // The text comes from the record, not from the edit, so while the edit is empty or out of range
  // the preview keeps showing the last good number.
  if (const OEMDEV* d = Sheet_GetOEMDev(s.sheet))
    SetDlgItemTextW(dialog, IDC_SHARE_NUMBER_PREVIEW, ShareNumberText(number_of(s, *d), digits_needed(s, *d)).c_str());
  // The lock sits here because show_all and both change handlers end with this function, so it is
  // applied again after each of them.
  if (Sheet_CanEditDocument(s.sheet)) return;
  for (int id : kLocked) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

void show_all(HWND dialog, const ShareNumberDialog& s, const OEMDEV& d) {
  ShowNumberEdit(dialog, IDC_NUMBER, IDC_NUMBER_SPIN, number_of(s, d));
  const bool needed = digits_needed(s, d);
  // The two buttons are written as opposites of one flag; on_radio and on_ok can therefore read
  // the eight-digit button alone.
  CheckDlgButton(dialog, IDC_EIGHT_DIGITS, needed ? BST_UNCHECKED : BST_CHECKED);
  CheckDlgButton(dialog, IDC_NEEDED_DIGITS, needed ? BST_CHECKED : BST_UNCHECKED);
  show_preview(dialog, s);
}

BOOL on_init(HWND dialog, LPARAM lparam) {
  ShareNumberDialog* state = settings_dialog::BeginNested<ShareNumberDialog>(dialog, lparam, [&](ShareNumberDialog& s) {
    const PageWorkData* work = Sheet_GetWorkData(s.sheet);
    // A caller byte of 1 selects the copy-protect fields. Another value, or a sheet without work
    // data, selects those of the header and footer.
    s.copy_protect = work && work->byShareNumberCaller == 1;
    ui_dialogs::ReplaceDlgDispStringCmn(dialog, ui_text::Property_0.data());
    ui_dialogs::ReplaceDlgDispString(dialog, ui_text::Dlg_DistributionNumEdit.data());
    settings_dialog::CreateOwnTooltip(dialog, s);
  });
  if (!state) return TRUE;
  // The range comes before the number, as the up-down keeps its position within it.
  SetNumberEditRange(dialog, IDC_NUMBER, IDC_NUMBER_SPIN, kRange);
  show_all(dialog, *state, *Sheet_GetOEMDev(state->sheet));
  return TRUE;
}

void on_number_changed(HWND dialog, ShareNumberDialog& s) {
  if (!FilterNumberEditChange(dialog, IDC_NUMBER)) return;  // the cut text comes back as its own change
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  const auto v = ReadNumberEdit(dialog, IDC_NUMBER);
  // An empty edit or a number such as 0 stores nothing, and the record keeps what it had.
  if (d && v && kRange.contains(*v)) set_number(s, *d, static_cast<uint32_t>(*v));
  show_preview(dialog, s);
}

void on_radio(HWND dialog, ShareNumberDialog& s) {
  if (OEMDEV* d = Sheet_GetOEMDev(s.sheet))
    set_digits(s, *d, IsDlgButtonChecked(dialog, IDC_EIGHT_DIGITS) != BST_CHECKED);
  show_preview(dialog, s);
}

void on_default(HWND dialog, ShareNumberDialog& s) {
  const auto [d, def] = settings_dialog::Defaults(dialog, s);
  if (!d || !def) return;
  // Reading the defaults and writing the record both go through the accessors, so the other
  // caller's number and flag stay untouched.
  set_number(s, *d, number_of(s, *def));
  set_digits(s, *d, digits_needed(s, *def));
  show_all(dialog, s, *d);
}

// The number is tested before number and flag are written together. A bad number moves the focus
// to the edit and gives false; a sheet without a record gives true, there being nothing to store.
bool on_ok(HWND dialog, ShareNumberDialog& s) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  if (!d) return true;
  const auto v = ReadNumberEdit(dialog, IDC_NUMBER);
  if (!v || !kRange.contains(*v)) {
    SetFocusDlgItem(dialog, IDC_NUMBER);
    return false;
  }
  set_number(s, *d, static_cast<uint32_t>(*v));
  set_digits(s, *d, IsDlgButtonChecked(dialog, IDC_EIGHT_DIGITS) != BST_CHECKED);
  return true;
}

void on_command(HWND dialog, ShareNumberDialog& s, int id, int code) {
  switch (id) {
    case IDC_NUMBER:
      if (code == EN_CHANGE) on_number_changed(dialog, s);
      return;
    case IDC_EIGHT_DIGITS:
    case IDC_NEEDED_DIGITS:
      if (code == BN_CLICKED) on_radio(dialog, s);
      return;
    default:
      // Default, OK, Cancel and help take the shared route, with this dialog's on_default and
      // on_ok as its handlers.
      settings_dialog::NestedCommand(dialog, s, id, code, IDC_DEFAULT, kHelpContext, on_default, on_ok);
      return;
  }
}

constexpr settings_dialog::Procedure<ShareNumberDialog> kProcedure{
    .hook = kShareNumberTemplate, .init = on_init, .command = on_command, .help = kHelpMap};

}  // namespace

std::u16string ShareNumberText(uint32_t number, bool needed) {
  // A 32-bit number has at most ten digits, so it fits with its terminator. 42 becomes 42 or
  // 00000042; the width of eight only pads and does not cut a longer number.
  char text[16];
  std::snprintf(text, sizeof text, needed ? "%lu" : "%08lu", static_cast<unsigned long>(number));
  return platform::to_utf16(text);
}

INT_PTR ShareNumberDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kProcedure, dialog, message, wparam, lparam);
}
