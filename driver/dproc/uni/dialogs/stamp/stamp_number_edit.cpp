/*
 * Sets up, fills, reads and filters the pairs of edit and up-down in which the stamp dialogs take
 * their numbers. No range is applied on reading, so callers test the result with
 * NumberRange::contains. A change handler calls FilterNumberEditChange first, because
 * ReadNumberEdit stops at the first character that is not a digit.
 */
#include "stamp_number_edit.h"

#include "text_utilities.h"
#include "ui_utilities.h"

#include <common/records/sheet_context.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/window.h>

#include <algorithm>
#include <iterator>

namespace {

constexpr size_t kMaxDigitsRead = 10;
// Larger than any 32-bit range end, so an overlong entry fails the caller's range test instead of
// wrapping into a valid number.
constexpr int64_t kLargest = 9'999'999'999;

}  // namespace

void SetNumberEditRange(HWND dialog, int edit, int updown, NumberRange range) {
  SendDlgItemMessageW(dialog, edit, EM_LIMITTEXT, static_cast<WPARAM>(GetMaxDigitCount(range.nMin, range.nMax)), 0);
  SendDlgItemMessageW(dialog, updown, UDM_SETBASE, 10, 0);
  SendDlgItemMessageW(dialog, updown, UDM_SETRANGE32, static_cast<WPARAM>(range.nMin), static_cast<LPARAM>(range.nMax));
}

void ShowNumberEdit(HWND dialog, int edit, int updown, int64_t value) {
  SendDlgItemMessageW(dialog, updown, UDM_SETPOS32, 0, static_cast<LPARAM>(value));
  // The up-down keeps its position within its range; the edit shows the
  // stored value whatever it is.
  SetDlgItemInt(dialog, edit, static_cast<UINT>(std::clamp<int64_t>(value, 0, UINT32_MAX)), FALSE);
}

std::optional<int64_t> ReadNumberEdit(HWND dialog, int edit) {
  char16_t text[32] = {};
  GetDlgItemTextW(dialog, edit, text, static_cast<int>(std::size(text)));
  int64_t value = 0;
  size_t digits = 0;
  for (const char16_t* p = text; *p >= u'0' && *p <= u'9'; ++p) {
    // Counted before the digit is added: ten digits are computed exactly and the eleventh ends the
    // reading. The text 12a gives 12.
    if (++digits > kMaxDigitsRead) return kLargest;
    value = value * 10 + (*p - u'0');
  }
  if (digits == 0) return std::nullopt;
  return value;
}

bool FilterNumberEditChange(HWND dialog, int edit) {
  char16_t text[32] = {};
  GetDlgItemTextW(dialog, edit, text, static_cast<int>(std::size(text)));
  // Looks no further than the terminator; an empty edit counts as clean.
  const bool clean = std::all_of(std::begin(text), std::find(std::begin(text), std::end(text), u'\0'),
                                 [](char16_t c) { return c >= u'0' && c <= u'9'; });
  if (clean) return true;
  FilterNumericEdit(dialog, edit, text, false, false);
  return false;
}

bool TakeEngineEditMark(SheetHandle sheet) {
  PageWorkData* work = Sheet_GetWorkData(sheet);
  if (!work || !(work->bPageFlags & kPageFlagEngineWroteEdit)) return false;
  // Taking the mark clears it, so one write by the engine excuses one change; the other page flags
  // keep their values.
  work->bPageFlags = static_cast<BYTE>(work->bPageFlags & ~kPageFlagEngineWroteEdit);
  return true;
}
