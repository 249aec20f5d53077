// The number edits of the stamp dialogs: an edit with its up-down, limited to
// the digits of its range, read as an unsigned number.
#pragma once

#include <common/ui/sheet_accessors.h>

#include <platform/types.h>

#include <cstdint>
#include <optional>

struct NumberRange {
  int32_t nMin = 0;
  int32_t nMax = 0;
  bool contains(int64_t v) const { return v >= nMin && v <= nMax; }
};

// The edit limited to the digits of the larger end, the up-down counting in
// base 10 within the range.
void SetNumberEditRange(HWND dialog, int edit, int updown, NumberRange range);
// The up-down (and with it the edit) set to value.
void ShowNumberEdit(HWND dialog, int edit, int updown, int64_t value);
// The edit's digits as a number; nothing for an empty edit. Text after the
// digits is not read; a number past 10 digits reads as the largest.
std::optional<int64_t> ReadNumberEdit(HWND dialog, int edit);
// EN_CHANGE of a number edit: characters other than digits are cut off (the
// edit written again raises its own EN_CHANGE); true when the text was
// already clean and the caller should go on with it.
bool FilterNumberEditChange(HWND dialog, int edit);
// Whether the constraint engine has just written a number edit itself; the
// mark is cleared on the way.
bool TakeEngineEditMark(SheetHandle sheet);
