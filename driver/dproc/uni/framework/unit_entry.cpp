/*
 * Turns a length between the text of an edit, the steps of its up-down and the millimetre and inch
 * forms a record keeps. Read parses the text into steps, scales them to the record's unit, fits
 * them to the range of the typed unit and derives the other form by conversion; ShowValue and
 * ShowRange go the other way. Nothing is held here between calls: the unit lives in the dialog's
 * buttons and in the caller's byte, which SwitchUnit puts back when the rule pass refuses the
 * click.
 */
#include "unit_entry.h"

#include "constraint_engine.h"
#include "control_ids.h"
#include "message_boxes.h"
#include "number_text.h"
#include "settings_dialog.h"
#include "text_utilities.h"

#include <platform/common_controls.h>
#include <platform/dialog.h>
#include <platform/messages.h>
#include <platform/window.h>

#include <algorithm>
#include <iterator>

namespace unit_entry {
namespace {

// Record units in one shown step: 10 where tenths are shown as whole
// millimetres, else 1.
LONG per_step(const Scale& s) { return std::max<LONG>(1, (s.mm_decimals == 0 ? 10 : 1) / s.tenths_per_unit); }

// A millimetre value in the edit's steps: tenths shown as whole millimetres
// round half up, as the models without tenths have always shown them.
LONG to_step(const Scale& s, LONG mm) {
  const LONG n = per_step(s);
  return (mm + n / 2) / n;
}

// Tenths to the record's unit, half away from zero like the conversions.
LONG tenths_to_unit(const Scale& s, LONG tenths) {
  // For whole millimetres 254 tenths become (254 + 5) / 10 = 25 and -255 become -26; the division
  // works on the positive amount so that both signs round alike.
  const LONG n = s.tenths_per_unit, half = n / 2;
  return tenths < 0 ? -((-tenths + half) / n) : (tenths + half) / n;
}

// The text as a number in the edit's steps of the unit, truncated.
LONG parse(std::u16string_view text, int decimals) {
  // The parsers get a terminated string, which a view need not be, hence the copy. Their result is
  // cut to the shown decimals: 12.57 at one decimal is 1257 / 10 = 125.
  const std::u16string z(text);
  switch (decimals) {
    case 0: return ParseFixed2(z.c_str()) / 100;
    case 1: return ParseFixed2(z.c_str()) / 10;
    case 3: return ParseFixed3(z.c_str());
    default: return ParseFixed2(z.c_str());
  }
}

Forms from_mm(const Length& l, LONG mm) {
  LONG inch = InchOf(l.scale, mm);
  const Range r = InchRange(l);
  if (l.scale.inch_held && (r.nMin != 0 || r.nMax != 0)) inch = dual_unit::Bound(inch, r);
  return {mm, inch};
}

Forms from_inch(const Length& l, LONG inch) {
  return {tenths_to_unit(l.scale, dual_unit::InchToTenthMm(inch, l.scale.k)), inch};
}

}  // namespace

Length OfLimit(const Scale& scale, const FieldLimit& limit) { return {scale, {limit.nMin, limit.nMax}}; }

int Decimals(const Scale& scale, bool inch) { return inch ? scale.inch_decimals : scale.mm_decimals; }

Range InchRange(const Length& l) {
  const LONG t = l.scale.tenths_per_unit;
  return dual_unit::InchRange({l.mm.nMin * t, l.mm.nMax * t}, l.scale.k);
}

LONG InchOf(const Scale& scale, LONG mm) { return dual_unit::TenthMmToInch(mm * scale.tenths_per_unit, scale.k); }

Range ShownRange(const Length& l, bool inch) {
  if (inch) return InchRange(l);
  // Rounding can put a shown end outside the real range: a maximum of 986 tenths shows as 99. Read
  // and WarnTexts both allow for that.
  return {to_step(l.scale, l.mm.nMin), to_step(l.scale, l.mm.nMax)};
}

std::u16string RangeText(const Length& l, bool inch) {
  const Range r = ShownRange(l, inch);
  const int digits = Decimals(l.scale, inch);
  return std::u16string(inch ? u"inch [" : u"mm [") + dual_unit::ValueText(r.nMin, digits) + u"..." +
         dual_unit::ValueText(r.nMax, digits) + u"]";
}

void ShowRange(HWND dialog, int edit, int updown, const Length& l, bool inch) {
  dual_unit::SetPairRange(dialog, edit, updown, ShownRange(l, inch), Decimals(l.scale, inch));
}

void ShowValue(HWND dialog, int edit, int updown, const Length& l, Forms forms, bool inch) {
  const LONG value = inch ? forms.inch : to_step(l.scale, forms.mm);
  dual_unit::ShowPairValue(dialog, edit, updown, value, value, Decimals(l.scale, inch));
}

std::optional<Forms> Read(const Length& l, std::u16string_view text, bool inch, bool clamp) {
  if (text.empty()) return std::nullopt;
  const LONG typed = parse(text, Decimals(l.scale, inch));
  if (inch) {
    LONG i = typed;
    if (!dual_unit::Fit(i, InchRange(l), clamp)) return std::nullopt;
    return from_inch(l, i);
  }
  // Whole millimetres typed for a record in tenths are scaled up, so 99 becomes 990. If the
  // maximum is 986, which shows as 99, the next step turns that into 986.
  LONG mm = typed * per_step(l.scale);
  // The shown ends are rounded: typing them means the ends themselves.
  if (typed == to_step(l.scale, l.mm.nMax) && mm > l.mm.nMax) mm = l.mm.nMax;
  // Likewise a minimum of 984 shows as 98, and a typed 98 gives 980, which is raised to 984. This
  // must come before Fit, which without clamp would refuse it.
  if (typed == to_step(l.scale, l.mm.nMin) && mm < l.mm.nMin) mm = l.mm.nMin;
  if (!dual_unit::Fit(mm, l.mm, clamp)) return std::nullopt;
  return from_mm(l, mm);
}

bool Inside(const Length& l, Forms forms, bool inch) {
  const Range r = inch ? InchRange(l) : l.mm;
  const LONG v = inch ? forms.inch : forms.mm;
  return v >= r.nMin && v <= r.nMax;
}

std::u16string FollowTyping(HWND dialog, SheetHandle sheet, int edit, int updown, int decimals, bool negative) {
  char16_t text[32] = {};
  GetDlgItemTextW(dialog, edit, text, static_cast<int>(std::size(text)));
  FilterNumericEdit(dialog, edit, text, negative, decimals != 0);
  // A step has already moved the up-down, so only a change made by typing is passed on to it.
  if (!dual_unit::TakeSpinEcho(sheet))
    SendDlgItemMessageW(dialog, updown, UDM_SETPOS32, 0, static_cast<LPARAM>(parse(text, decimals)));
  return text;
}

bool Step(HWND dialog, SheetHandle sheet, LPARAM lparam, std::span<const int> updowns, int decimals) {
  // An NMUPDOWN starts with the NMHDR that every WM_NOTIFY carries, so the code can be tested
  // before the rest is known to be there.
  const auto* step = reinterpret_cast<const NMUPDOWN*>(lparam);
  if (!step || step->hdr.code != UDN_DELTAPOS) return false;
  if (std::ranges::find(updowns, static_cast<int>(step->hdr.idFrom)) == updowns.end()) return false;
  dual_unit::StepPair(dialog, sheet, *step, decimals);
  return true;
}

void WarnNumbers(HWND dialog, const Length& l, bool inch, int mm_slot, int inch_slot) {
  if (inch) {
    const Range r = InchRange(l);
    MsgInchRangeWarning(dialog, inch_slot, u"\n\n", r.nMin, r.nMax);
    return;
  }
  const LONG t = l.scale.tenths_per_unit;
  const int numbers[] = {l.mm.nMin * t / 10, l.mm.nMax * t / 10};
  MsgRangeWarning(dialog, mm_slot, u"\n\n", numbers);
}

void WarnTexts(HWND dialog, const Length& l, bool inch, int mm_slot, int inch_slot) {
  const Range shown = ShownRange(l, inch);
  const int digits = Decimals(l.scale, inch);
  auto end_text = [&](LONG shown_end, LONG end, bool upper) {
    std::u16string text = dual_unit::ValueText(shown_end, digits);
    // The shown end is scaled back and compared with the real one. A minimum of 984 shows as 98
    // and back is 980, below it, so the text is 98(98.4); a maximum of 984 stays plain 98, since
    // 980 is inside.
    const LONG back = shown_end * per_step(l.scale);
    if (!inch && (upper ? back > end : back < end))
      text += u"(" + dual_unit::ValueText(end * l.scale.tenths_per_unit, 1) + u")";
    return text;
  };
  MsgRangeWarningStr(dialog, inch ? inch_slot : mm_slot, u"\n\n", end_text(shown.nMin, l.mm.nMin, false),
                     end_text(shown.nMax, l.mm.nMax, true));
}

bool SwitchUnit(HWND dialog, BYTE& unit, HWND tooltip, int clicked) {
  // The byte is changed before the rule pass runs, so the old value is kept to undo both it and
  // the buttons on a refusal.
  const BYTE before = unit;
  unit = InchChecked(dialog) ? 1 : 0;
  if (settings_dialog::Accepted(DoConstraints(0, dialog, tooltip, static_cast<WORD>(clicked), -1))) return true;
  unit = before;
  ShowUnit(dialog, before);
  return false;
}

void ShowUnit(HWND dialog, BYTE unit) {
  CheckDlgButton(dialog, IDC_MM, unit == 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_INCH, unit == 0 ? BST_UNCHECKED : BST_CHECKED);
}

// Inch is read as millimetres not being checked, so a dialog with neither button checked counts as
// inch.
bool InchChecked(HWND dialog) { return IsDlgButtonChecked(dialog, IDC_MM) != BST_CHECKED; }

}  // namespace unit_entry
