// A length typed into an edit with an up-down beside it, in millimetres or
// inches as the dialog's unit buttons say, and kept in the record in both
// forms (dual_unit): what each unit shows and allows, what typing and OK
// store, what the up-down steps to, and the warning that names the range.
// The binding margin, image shift and user paper dialogs take their lengths
// this way; they differ only in their Scale.
#pragma once

#include "dual_unit.h"
#include "model_limits.h"

#include <common/ui/sheet_accessors.h>

#include <platform/types.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace unit_entry {

using dual_unit::Range;

// How a dialog keeps and shows its lengths.
struct Scale {
  LONG k;                // inch units per inch (dual_unit::kInch100 or kInch1000)
  LONG tenths_per_unit;  // the record's millimetre unit in tenths: 1, or 10 for whole millimetres
  int mm_decimals;       // what the edit shows of millimetres: 0 (whole) or 1
  int inch_decimals;     // and of inches: 2 or 3
  // A millimetre value's inch form is held inside the inch range (unless that
  // range is empty at 0), so that switching units shows a value OK takes.
  bool inch_held;
};

// One length: the dialog's scale and the field's range in the record's
// millimetre unit.
struct Length {
  Scale scale;
  Range mm;
};

// The length as the record keeps it.
struct Forms {
  LONG mm;
  LONG inch;
};

// A field whose range the model's edit rules give in the record's
// millimetre unit.
Length OfLimit(const Scale& scale, const FieldLimit& limit);

int Decimals(const Scale& scale, bool inch);
// The range in the record's inch unit: the inch values inside the
// millimetre range.
Range InchRange(const Length& length);
// A value of the record's millimetre unit in its inch unit (not held).
LONG InchOf(const Scale& scale, LONG mm);

// The range as the unit shows it, in the edit's steps: millimetres kept in
// tenths but shown whole are rounded half up.
Range ShownRange(const Length& length, bool inch);
// "mm [0...50]", "inch [3.544...12.598]".
std::u16string RangeText(const Length& length, bool inch);
// The up-down's range and the edit's text limit in the unit; the edit and
// the up-down showing the form of the unit.
void ShowRange(HWND dialog, int edit, int updown, const Length& length, bool inch);
void ShowValue(HWND dialog, int edit, int updown, const Length& length, Forms forms, bool inch);

// Both forms of the text typed in the unit. Outside the unit's range it
// gives nothing, or with clamp the nearer end; an empty text gives nothing.
// Whole millimetres typed for a range in tenths mean the range's ends where
// they round to them.
std::optional<Forms> Read(const Length& length, std::u16string_view text, bool inch, bool clamp);
// Whether forms lie inside the unit's range.
bool Inside(const Length& length, Forms forms, bool inch);

// The edit changed (EN_CHANGE): its text cut to what the unit allows (a
// minus where negative, a point where the unit shows decimals) and, unless
// the change came from an up-down step, the up-down set to it. The text as
// it then stands.
std::u16string FollowTyping(HWND dialog, SheetHandle sheet, int edit, int updown, int decimals, bool negative);
// WM_NOTIFY: an up-down step of one of updowns moves its edit (see
// dual_unit::StepPair). Whether it was one of them.
bool Step(HWND dialog, SheetHandle sheet, LPARAM lparam, std::span<const int> updowns, int decimals);

// The range warning of a model whose slots take numbers: whole millimetres,
// or hundredths of an inch as whole and hundredths.
void WarnNumbers(HWND dialog, const Length& length, bool inch, int mm_slot, int inch_slot);
// Of a model whose slots take texts: the ends as the unit shows them, a
// rounded millimetre end that lies outside the range followed by the exact
// end ("98(98.4)").
void WarnTexts(HWND dialog, const Length& length, bool inch, int mm_slot, int inch_slot);

// A unit button clicked: unit takes it unless the rule pass refuses the
// click, which puts the byte and the buttons back. Whether it was kept.
bool SwitchUnit(HWND dialog, BYTE& unit, HWND tooltip, int clicked);
// The unit buttons show unit (0 millimetres).
void ShowUnit(HWND dialog, BYTE unit);
// The unit the buttons show.
bool InchChecked(HWND dialog);

}  // namespace unit_entry
