// A width in tenths of a millimetre typed into an edit with an up-down
// control beside it, as the perfect binding and TAB image shift dialogs take
// their spine and tab widths: one decimal, bounded by a model range, stored
// while typing only when it lies inside that range.
#pragma once

#include "model_limits.h"
#include "settings_dialog.h"

#include <common/records/oemdev_record.h>
#include <common/ui/sheet_accessors.h>

#include <platform/common_controls.h>
#include <platform/types.h>

namespace width_entry {

struct Width {
  int edit, updown, range_label;
  Le<int16_t> OEMDEV::*field;
  FieldLimit FieldLimits::*limit;
  int warning_slot;  // "MessageStr" slot of its range, behind slot 2
};

// The edit's text limit, the up-down's base and range, and the range label
// ("mm[1.0...30.0]").
void SetUp(HWND dialog, const Width& w);
// The edit and the up-down show the field.
void Show(HWND dialog, const Width& w, const OEMDEV& d);
// The edit's text changed (EN_UPDATE): filtered, the up-down follows unless
// the change came from it, and a value inside the range is stored.
void OnEditUpdate(HWND dialog, SheetHandle sheet, const Width& w, OEMDEV& d);
// OK: the edit's value is stored when it lies inside the range; otherwise
// the range warning is shown, the edit gets the focus and false returns.
bool CheckAndStore(HWND dialog, const Width& w, OEMDEV& d);

// The state a width dialog keeps; the rest lives in the sheet's record.
struct Dialog : settings_dialog::Base {};
// The width's up-down steps (WM_NOTIFY from updown), which every width
// dialog takes alike.
INT_PTR StepMessage(HWND dialog, Dialog& s, UINT message, LPARAM lparam, int updown);
// A control enabled (when visible) or disabled.
void EnableIfVisible(HWND dialog, int id, bool on);
void Disable(HWND dialog, int id);

}  // namespace width_entry

// An up-down step of a width: bounded to the up-down's range, the sheet's
// spin echo set, the edit showing the new width with one decimal. The
// up-down's own move is not blocked (0).
LRESULT OnWidthSpinDelta(HWND dialog, SheetHandle sheet, const NMUPDOWN& step);
