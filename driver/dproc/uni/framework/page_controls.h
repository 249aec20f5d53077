// The document pages' check boxes and option combos, read and set the same
// way on every page: an option combo's entries carry their model rows
// (OptionHead) as item data.
#pragma once

#include <common/records/option_rows.h>

#include <platform/controls.h>
#include <platform/dialog.h>

#include <cstdint>

namespace page_controls {

inline bool checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
inline void check(HWND page, int id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }

inline int count_of(HWND page, int id) {
  return static_cast<int>(SendDlgItemMessageW(page, id, CB_GETCOUNT, 0, 0));
}
// The row of entry index; null for an entry without one.
inline const OptionHead* row_at(HWND page, int id, int index) {
  const LRESULT data = SendDlgItemMessageW(page, id, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  if (data == 0 || data == -1) return nullptr;
  return reinterpret_cast<const OptionHead*>(data);
}
// The selected entry's row; null without a selection.
inline const OptionHead* selected_row(HWND page, int id) {
  const LRESULT at = SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0);
  if (at < 0) return nullptr;
  return row_at(page, id, static_cast<int>(at));
}
// The first entry whose row value equals value; none selected without one.
inline void select_value(HWND page, int id, int32_t value) {
  int found = -1;
  for (int i = 0, n = count_of(page, id); i < n; ++i)
    if (const OptionHead* row = row_at(page, id, i); row && row->nValue == value) {
      found = i;
      break;
    }
  SendDlgItemMessageW(page, id, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
}

}  // namespace page_controls
