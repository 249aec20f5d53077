/*
 * Converts lengths between tenths of a millimetre and inch units in integer arithmetic, bounds
 * them to ranges, and shows them in an edit paired with an up-down control. A step and the edit
 * change it causes are linked by one flag in the sheet's work data: StepPair sets it before
 * writing the edit, and TakeSpinEcho reads and clears it, so one step is recognised once. Without
 * work data no flag is kept, and the change then looks like typing.
 */
#include "dual_unit.h"

#include "number_text.h"

#include <common/records/sheet_context.h>

#include <platform/dialog.h>
#include <platform/messages.h>
#include <platform/window.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace dual_unit {
namespace {

// |a| × mul, rounded half up by adding half the divisor, signed back. 64-bit
// so that a 32-bit inch value in 1/1000 inch cannot overflow.
LONG scaled(LONG value, int64_t mul, int64_t div) {
  // Example: 100 tenths with 1000 units to the inch give (100000 + 127) / 254 = 394, and -100
  // gives -394.
  const int64_t magnitude = (std::llabs(static_cast<int64_t>(value)) * mul + div / 2) / div;
  return static_cast<LONG>(value < 0 ? -magnitude : magnitude);
}

// Integer division truncates toward zero, so an inexact quotient of operands with opposite signs
// is one too high: -7 / 2 is -3, lowered here to -4.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }
int64_t ceil_div(int64_t a, int64_t b) { return -floor_div(-a, b); }

}  // namespace

// 254 tenths of a millimetre make an inch; 127 is half of it.
LONG TenthMmToInch(LONG tenth_mm, LONG k) { return scaled(tenth_mm, k, 254); }

LONG InchToTenthMm(LONG inch, LONG k) { return scaled(inch, 254, k); }

// Rounding inward keeps each inch end valid in millimetres too. With k 100, 100 to 2970 tenths
// become 40 to 1169; rounding the lower end to 39 would convert back to 99, below the minimum.
Range InchRange(Range tenth_mm, LONG k) {
  return {static_cast<LONG>(ceil_div(static_cast<int64_t>(tenth_mm.nMin) * k, 254)),
          static_cast<LONG>(floor_div(static_cast<int64_t>(tenth_mm.nMax) * k, 254))};
}

LONG Bound(LONG v, Range r) {
  if (v > r.nMax) v = r.nMax;
  if (v < r.nMin) v = r.nMin;
  return v;
}

bool Fit(LONG& v, Range r, bool clamp) {
  if (v >= r.nMin && v <= r.nMax) return true;
  if (!clamp) return false;
  v = Bound(v, r);
  return true;
}

std::u16string ValueText(LONG value, int decimals) {
  char16_t buffer[32] = {};
  switch (decimals) {
    case 1: FormatFixed1(value, buffer, std::size(buffer)); break;
    case 2: FormatFixed2(value, buffer, std::size(buffer)); break;
    case 3: FormatFixed3(value, buffer, std::size(buffer)); break;
    default: {
      const std::string digits = std::to_string(value);
      return std::u16string(digits.begin(), digits.end());
    }
  }
  return buffer;
}

std::u16string EditText(HWND dialog, int edit) {
  char16_t buffer[32] = {};
  GetDlgItemTextW(dialog, edit, buffer, static_cast<int>(std::size(buffer)));
  return buffer;
}

void SetPairRange(HWND dialog, int edit, int updown, Range r, int decimals) {
  // Both ends are measured because a minus sign can make the lower one longer: -100 to 50 with one
  // decimal reads "-10.0" and "5.0", so the limit is 5.
  const size_t chars = std::max(ValueText(r.nMin, decimals).size(), ValueText(r.nMax, decimals).size());
  SendDlgItemMessageW(dialog, edit, EM_LIMITTEXT, chars, 0);
  if (SendDlgItemMessageW(dialog, updown, UDM_GETBASE, 0, 0) != 10) SendDlgItemMessageW(dialog, updown, UDM_SETBASE, 10, 0);
  SendDlgItemMessageW(dialog, updown, UDM_SETRANGE32, static_cast<WPARAM>(r.nMin), static_cast<LPARAM>(r.nMax));
}

void ShowPairValue(HWND dialog, int edit, int updown, LONG value, LONG position, int decimals) {
  SetDlgItemTextW(dialog, edit, ValueText(value, decimals).c_str());
  SendDlgItemMessageW(dialog, updown, UDM_SETPOS32, 0, static_cast<LPARAM>(position));
}

void StepPair(HWND dialog, SheetHandle sheet, const NMUPDOWN& step, int decimals) {
  int lower = 0, upper = 0;
  SendMessageW(step.hdr.hwndFrom, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
  // Added in 64 bits, because position plus delta could pass the 32-bit range before the bounds
  // are applied.
  int64_t next = static_cast<int64_t>(step.iPos) + step.iDelta;
  if (next > upper) next = upper;
  if (next < lower) next = lower;
  // Must come before the text is set: the edit sends its change notification from inside
  // SetDlgItemTextW, and TakeSpinEcho has to find the flag by then.
  if (PageWorkData* work = Sheet_GetWorkData(sheet)) work->dwDialogMode |= kDialogModeSpinMoved;
  HWND buddy = reinterpret_cast<HWND>(SendMessageW(step.hdr.hwndFrom, UDM_GETBUDDY, 0, 0));
  if (buddy) SetDlgItemTextW(dialog, GetDlgCtrlID(buddy), ValueText(static_cast<LONG>(next), decimals).c_str());
}

bool TakeSpinEcho(SheetHandle sheet) {
  PageWorkData* work = Sheet_GetWorkData(sheet);
  if (!work || !(work->dwDialogMode & kDialogModeSpinMoved)) return false;
  work->dwDialogMode &= ~kDialogModeSpinMoved;
  return true;
}

void ClearSpinEcho(SheetHandle sheet) {
  if (PageWorkData* work = Sheet_GetWorkData(sheet)) work->dwDialogMode &= ~kDialogModeSpinMoved;
}

}  // namespace dual_unit
