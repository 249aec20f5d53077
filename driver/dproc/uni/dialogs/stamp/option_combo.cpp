/*
 * Ties combo entries to values through their item data, in two separate ways: the option functions
 * store a pointer to a table row, the ComboValue functions read the item data as the number
 * itself. The two must not be mixed on one combo, because the option functions dereference what
 * they find. Selecting and reading back go by item data and never by display text.
 */
#include "option_combo.h"

#include "control_visibility.h"

#include <common/ui/owner_draw.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/field_text.h>
#include <platform/messages.h>
#include <platform/window.h>

#include <string>

void FillOptionCombo(HWND dialog, int control, std::span<const OptionItem> rows) {
  SendDlgItemMessageW(dialog, control, CB_RESETCONTENT, 0, 0);
  for (const OptionItem& row : rows) {
    if (row.head.szKeyword[0] == '\0') break;
    const std::u16string text(platform::from_fixed(std::span<const char16_t>(row.szDisplay)));
    const LRESULT at = SendDlgItemMessageW(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // Negative results cover both CB_ERR and CB_ERRSPACE; such a row is left out and the rest
    // still go in.
    if (at < 0) continue;
    // Uses the index the combo returned, as a sorted combo may not append. The entry points into
    // the caller's table, which must therefore outlive the combo's contents.
    SendDlgItemMessageW(dialog, control, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&row));
  }
}

bool SelectOptionValue(HWND dialog, int control, int32_t value) {
  const int count = static_cast<int>(SendDlgItemMessageW(dialog, control, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const auto* row = reinterpret_cast<const OptionItem*>(
        SendDlgItemMessageW(dialog, control, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    // CB_GETITEMDATA reports failure as CB_ERR, which must not be dereferenced as a row.
    if (row && row != reinterpret_cast<const OptionItem*>(CB_ERR) && row->head.nValue == value) {
      SendDlgItemMessageW(dialog, control, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return true;
    }
  }
  // Index -1 clears the selection, so an earlier choice does not pass for the value asked for.
  SendDlgItemMessageW(dialog, control, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  return false;
}

const OptionItem* SelectedOptionRow(HWND dialog, int control) {
  const LRESULT at = SendDlgItemMessageW(dialog, control, CB_GETCURSEL, 0, 0);
  if (at < 0) return nullptr;
  const LRESULT data = SendDlgItemMessageW(dialog, control, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
  if (data == CB_ERR) return nullptr;
  return reinterpret_cast<const OptionItem*>(data);
}

bool MissingChoiceAllowed(HWND dialog, int control) {
  // IsWindowVisible is also false while a parent window is hidden.
  if (!IsWindowVisible(GetDlgItem(dialog, control))) return true;
  SetFocusDlgItem(dialog, control);
  return false;
}

void DrawOptionRow(const DRAWITEMSTRUCT& item) {
  DrawOwnerItem(&item, [&] {
    FillItemBackground(&item);
    const auto* row = reinterpret_cast<const OptionItem*>(item.itemData);
    const std::u16string text =
        row ? std::u16string(platform::from_fixed(std::span<const char16_t>(row->szDisplay))) : std::u16string();
    // An entry without a row is drawn with empty text and icon 0.
    DrawItemIconText(&item, row && row->head.dwFlags ? row->head.wIconId : 0, text.c_str());
  });
}

void SelectComboValue(HWND dialog, int control, int value) {
  HWND combo = GetDlgItem(dialog, control);
  const auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  int at = -1;
  // Stops at the first match: with item data 10, 20, 20 and value 20, entry 1 is selected. Without
  // a match, -1 clears the selection.
  for (int i = 0; i < count && at < 0; ++i)
    if (SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == value) at = i;
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

std::optional<int> SelectedComboValue(HWND dialog, int control) {
  HWND combo = GetDlgItem(dialog, control);
  const auto at = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  // An empty optional keeps "nothing selected" apart from a selected entry whose value is 0.
  if (at < 0) return std::nullopt;
  return static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}
