// Lengths typed in millimetres or inches. The settings record keeps each
// length twice, in 0.1 mm and in inch units (1/100 or 1/1000 inch, `k` below),
// so a unit switch never loses precision; these helpers keep the two forms in
// step and give each unit's range.
#pragma once

#include <common/ui/sheet_accessors.h>

#include <platform/common_controls.h>
#include <platform/types.h>

#include <string>

namespace dual_unit {

struct Range {
  LONG nMin;
  LONG nMax;
  bool operator==(const Range&) const = default;
};

// Inch units per inch on the models that type millimetres with one decimal,
// and on the others.
inline constexpr LONG kInch1000 = 1000;
inline constexpr LONG kInch100 = 100;

// Both round half away from zero, so a negative length converts to the
// mirror of its positive twin.
LONG TenthMmToInch(LONG tenth_mm, LONG k);
LONG InchToTenthMm(LONG inch, LONG k);

// The inch units that lie inside a 0.1 mm range: the lower end rounded up,
// the upper end rounded down.
Range InchRange(Range tenth_mm, LONG k);

// v bounded to r (upper end first, so an empty range gives its minimum).
LONG Bound(LONG v, Range r);
// Whether v may be stored: true within r; outside it false, or with clamp
// true with v bounded to r.
bool Fit(LONG& v, Range r, bool clamp);

// ---- the edit and its up-down control ------------------------------------

// How a value is written in an edit: 0 a whole number, else that many
// decimals ("12.5", "3.93", "3.544").
std::u16string ValueText(LONG value, int decimals);
// The edit's text, at most 31 characters (every field is far shorter).
std::u16string EditText(HWND dialog, int edit);

// The up-down's range (32-bit) and base 10, and the edit's text limit: the
// longer of the two ends as the edit would show them.
void SetPairRange(HWND dialog, int edit, int updown, Range r, int decimals);
// The edit shows value, the up-down stands at position.
void ShowPairValue(HWND dialog, int edit, int updown, LONG value, LONG position, int decimals);

// An up-down step: the next position is bounded to the up-down's range, the
// sheet's work flags remember that the edit's next change comes from the
// up-down, and the buddy edit shows the number (whose change then stores it).
void StepPair(HWND dialog, SheetHandle sheet, const NMUPDOWN& step, int decimals);
// Whether the edit's change came from an up-down step; the flag is cleared.
bool TakeSpinEcho(SheetHandle sheet);
void ClearSpinEcho(SheetHandle sheet);

}  // namespace dual_unit
