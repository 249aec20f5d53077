/*
 * Moves a width between an edit, its up-down and a 16-bit record field, in tenths of a millimetre.
 * A Width descriptor names the controls, the field and the limit, so the functions hold no state
 * and serve any dialog that supplies one. SetUp comes before Show, then OnEditUpdate follows the
 * typing and CheckAndStore decides at OK.
 */
#include "width_entry.h"

#include "control_visibility.h"
#include "dual_unit.h"
#include "message_boxes.h"
#include "number_text.h"
#include "text_utilities.h"

#include <platform/dialog.h>
#include <platform/format.h>
#include <platform/messages.h>
#include <platform/window.h>

#include <cstdlib>
#include <string>

namespace width_entry {
namespace {

dual_unit::Range range_of(const Width& w) {
  // The limit is a member pointer into the model's table, so the range is looked up at each call.
  const FieldLimit& l = field_limits().*w.limit;
  return {l.nMin, l.nMax};
}

// The edit's value in tenths (hundredths typed, truncated toward zero), and
// whether there was any text.
bool read(HWND dialog, const Width& w, LONG& value) {
  const std::u16string text = dual_unit::EditText(dialog, w.edit);
  // Typed "12.34" parses to 1234 and becomes 123, that is 12.3 mm.
  value = ParseFixed2(text.c_str()) / 10;
  return !text.empty();
}

bool in_range(const Width& w, LONG value) {
  const dual_unit::Range r = range_of(w);
  // Both ends of the range are allowed.
  return value >= r.nMin && value <= r.nMax;
}

}  // namespace

void SetUp(HWND dialog, const Width& w) {
  const dual_unit::Range r = range_of(w);
  dual_unit::SetPairRange(dialog, w.edit, w.updown, r, 1);
  const LONG lo = std::labs(r.nMin), hi = std::labs(r.nMax);
  const std::u16string label = u"mm" + platform::formatw(u"[%d.%0d...%d.%0d]", lo / 10, lo % 10, hi / 10, hi % 10);
  SetDlgItemTextW(dialog, w.range_label, label.c_str());
}

void Show(HWND dialog, const Width& w, const OEMDEV& d) {
  const LONG value = (d.*w.field).get();
  dual_unit::ShowPairValue(dialog, w.edit, w.updown, value, value, 1);
}

void OnEditUpdate(HWND dialog, SheetHandle sheet, const Width& w, OEMDEV& d) {
  char16_t text[32] = {};
  GetDlgItemTextW(dialog, w.edit, text, static_cast<int>(std::size(text)));
  FilterNumericEdit(dialog, w.edit, text, true, true);
  LONG value = 0;
  // Read again from the edit, since the filter may have changed the text fetched above.
  const bool any = read(dialog, w, value);
  if (!dual_unit::TakeSpinEcho(sheet)) SendDlgItemMessageW(dialog, w.updown, UDM_SETPOS32, 0, value);
  // Text that is empty or out of range on the way to a longer number leaves the last good value in
  // the record.
  if (any && in_range(w, value)) (d.*w.field).set(static_cast<int16_t>(value));
}

bool CheckAndStore(HWND dialog, const Width& w, OEMDEV& d) {
  LONG value = 0;
  // The record may still hold an earlier keystroke's value, so OK judges the text itself.
  if (read(dialog, w, value) && in_range(w, value)) {
    (d.*w.field).set(static_cast<int16_t>(value));
    return true;
  }
  const dual_unit::Range r = range_of(w);
  // The warning takes whole millimetres: limits of 10 and 300 are passed as 1 and 30.
  const int numbers[] = {r.nMin / 10, r.nMax / 10};
  MsgRangeWarning(dialog, w.warning_slot, u"", numbers);
  SetFocusDlgItem(dialog, w.edit);
  return false;
}

INT_PTR StepMessage(HWND dialog, Dialog& s, UINT message, LPARAM lparam, int updown) {
  if (message != WM_NOTIFY) return FALSE;
  const auto* step = reinterpret_cast<const NMUPDOWN*>(lparam);
  if (!step || step->hdr.code != UDN_DELTAPOS || static_cast<int>(step->hdr.idFrom) != updown) return FALSE;
  return static_cast<INT_PTR>(OnWidthSpinDelta(dialog, s.sheet, *step));
}

void EnableIfVisible(HWND dialog, int id, bool on) { EnableWindowIfVisible(GetDlgItem(dialog, id), on ? TRUE : FALSE); }
void Disable(HWND dialog, int id) { EnableWindow(GetDlgItem(dialog, id), FALSE); }

}  // namespace width_entry

LRESULT OnWidthSpinDelta(HWND dialog, SheetHandle sheet, const NMUPDOWN& step) {
  dual_unit::StepPair(dialog, sheet, step, 1);
  return 0;
}
