/*
 * Edits the monochrome adjustment values of the sheet's live record through rows of a track bar, a
 * spin and an edit field. The template has three rows; layout closes the gap and leaves brightness
 * visible, with contrast as well in the stand-by form. The edit field is the centre: its change
 * notification stores the value and moves the track bar, and a track move writes the edit in turn.
 * Opening needs an order: layout, ranges, values, rules, then permissions.
 */
#include "mono_adjust_dialog.h"

#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "dialog_dispatch.h"
#include "dialog_texts.h"
#include "hint_panel.h"
#include "message_boxes.h"
#include "settings_dialog.h"
#include "text_utilities.h"
#include "ui_text_tables.h"
#include "ui_utilities.h"
#include "uiproc_tables.h"

#include <common/records/sheet_context.h>
#include <common/tables/model_info.h>
#include <common/ui/driver_help.h>
#include <common/ui/sheet_accessors.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/text.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/window.h>

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr WORD kHelpContext = 6150;

// The controls of one row, in the order rows are moved onto each other.
struct Row {
  int label, track, min_label, zero_label, max_label, edit, spin, percent;
  int message_slot;  // the OK warning's slot (0: not checked)
};
// These numbers index kRows and also choose the field in value_of and the limits in range_of, so
// the three must keep one order.
constexpr int kDensity = 0, kBrightness = 1, kContrast = 2;
constexpr Row kRows[] = {
    {2357, 2363, 2358, 2362, 2359, 2360, 2361, 2366, 0},
    {1452, 1733, 1456, 2364, 1457, 1453, 1454, 1455, 80},
    {1458, 1734, 1462, 2365, 1463, 1459, 1460, 1461, 81},
};

constexpr HelpIdPair kHelpMap[] = {
    {2357, 6201}, {2363, 6201}, {2358, 6201}, {2362, 6201}, {2359, 6201}, {2360, 6201}, {2361, 6201}, {2366, 6201},
    {1452, 6200}, {1733, 6200}, {1456, 6200}, {2364, 6200}, {1457, 6200}, {1453, 6200}, {1454, 6200}, {1455, 6200},
    {1458, 6210}, {1734, 6210}, {1462, 6210}, {2365, 6210}, {1463, 6210}, {1459, 6210}, {1460, 6210}, {1461, 6210},
    {1032, 9510}, {0, 0}};

// The order pairs controls by position when one row is moved onto another, so the same place must
// mean the same part in each row.
std::array<int, 8> controls_of(const Row& r) {
  return {r.label, r.track, r.min_label, r.zero_label, r.max_label, r.edit, r.spin, r.percent};
}

// The record's signed byte of each row.
template <class Record>
auto& value_of(Record& d, int row) {
  switch (row) {
    case kDensity: return d.nMonoDensity;
    case kBrightness: return d.nMonoBrightness;
    default: return d.nMonoContrast;
  }
}

std::u16string decimal(int v) { return platform::to_utf16(std::to_string(v)); }

// The defaults stand in when there is no model: the range is just 0, and a step of 1 keeps the
// divisions by step valid.
struct Range {
  int min = 0, max = 0, step = 1;
};

// Density as the model gives it; brightness and contrast rounded toward
// zero to a multiple of 5 and moved in fives.
Range range_of(int row) {
  const ModelInfo* m = uiproc_model_info();
  if (!m) return {};
  switch (row) {
    case kDensity: return {m->nDnst_DensityMin, m->nDnst_DensityMax, 1};
    // Integer division drops the remainder toward zero: 52 becomes 50 and -52 becomes -50, so the
    // rounded limits never lie outside the model's own.
    case kBrightness: return {m->nColAdj_BrightnessMin / 5 * 5, m->nColAdj_BrightnessMax / 5 * 5, 5};
    default: return {m->nColAdj_ContrastMin / 5 * 5, m->nColAdj_ContrastMax / 5 * 5, 5};
  }
}

struct MonoAdjustDialog : settings_dialog::Base {
  bool standby = false;
};

RECT rect_in_dialog(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  // GetWindowRect gives screen coordinates, while moving a child needs the dialog's client
  // coordinates; the rectangle is mapped as its two corner points.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void move_to(HWND dialog, int id, int left, int top) {
  const RECT r = rect_in_dialog(dialog, id);
  SetWindowPos(GetDlgItem(dialog, id), nullptr, left, top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// Each control of row `from` takes the place of its counterpart in row
// `to`; the "0" label keeps its own left edge.
void move_row(HWND dialog, const Row& from, const Row& to) {
  const auto moving = controls_of(from);
  const auto places = controls_of(to);
  for (size_t i = 0; i < moving.size(); ++i) {
    // Places are read at the moment of the move, so the target row must still stand where its
    // place is wanted.
    const RECT place = rect_in_dialog(dialog, places[i]);
    const int left = moving[i] == from.zero_label ? rect_in_dialog(dialog, moving[i]).left : place.left;
    move_to(dialog, moving[i], left, place.top);
  }
}

void layout(HWND dialog, bool standby) {
  RECT window{};
  GetWindowRect(dialog, &window);
  RECT client_ok{};
  GetWindowRect(GetDlgItem(dialog, IDOK), &client_ok);
  // The margin under OK and the bottom of the contrast row are measured before anything moves,
  // since both describe the full template.
  const int below_ok = window.bottom - client_ok.bottom;
  const int contrast_zero_bottom = rect_in_dialog(dialog, kRows[kContrast].zero_label).bottom;
  // Contrast goes first, because the next call takes brightness away from the place contrast
  // needs.
  if (standby) move_row(dialog, kRows[kContrast], kRows[kBrightness]);
  move_row(dialog, kRows[kBrightness], kRows[kDensity]);
  const int last = standby ? kRows[kContrast].zero_label : kRows[kBrightness].zero_label;
  // How far the last visible row has risen. If the contrast label ended at 200 and the last one
  // now ends at 140, the buttons move up by 60.
  const int shift = contrast_zero_bottom - rect_in_dialog(dialog, last).bottom;
  if (shift > 0) {
    for (int id : {IDC_SEPARATOR, IDOK, IDCANCEL, IDHELP, IDC_DEFAULT}) {
      const RECT r = rect_in_dialog(dialog, id);
      move_to(dialog, id, r.left, r.top - shift);
    }
    RECT moved_ok{};
    GetWindowRect(GetDlgItem(dialog, IDOK), &moved_ok);
    // The new height runs from the window's top to the moved OK button plus the old margin, so the
    // space below the button stays the same.
    SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left, moved_ok.bottom + below_ok - window.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The density controls still stand where brightness now is and would show through it.
  for (int id : controls_of(kRows[kDensity])) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
  if (!standby)
    for (int id : controls_of(kRows[kContrast])) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
}

void set_ranges(HWND dialog) {
  for (int row = 0; row < 3; ++row) {
    const Row& c = kRows[row];
    const Range r = range_of(row);
    HWND track = GetDlgItem(dialog, c.track);
    // The track bar counts in steps, not values: -50 to 50 in fives becomes -10 to 10. This
    // message has 16 bits for each limit; the next two send them as full signed numbers.
    SendMessageW(track, TBM_SETRANGE, TRUE, MAKELPARAM(static_cast<WORD>(r.min / r.step), static_cast<WORD>(r.max / r.step)));
    SendMessageW(track, TBM_SETRANGEMIN, TRUE, r.min / r.step);
    SendMessageW(track, TBM_SETRANGEMAX, TRUE, r.max / r.step);
    SendMessageW(track, TBM_SETTICFREQ, 1, 0);
    SendMessageW(track, TBM_SETLINESIZE, 0, 1);
    SendMessageW(track, TBM_SETPAGESIZE, 0, 1);
    SendDlgItemMessageW(dialog, c.spin, UDM_SETRANGE32, static_cast<WPARAM>(r.min), r.max);
    // One entry from second 0 on: each spin step moves by the row's step, however long the arrow
    // is held.
    UDACCEL accel{0, static_cast<UINT>(r.step)};
    SendDlgItemMessageW(dialog, c.spin, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
    SendDlgItemMessageW(dialog, c.edit, EM_LIMITTEXT, static_cast<WPARAM>(GetMaxDigitCount(r.min, r.max)), 0);
    SetDlgItemTextW(dialog, c.min_label, decimal(r.min).c_str());
    SetDlgItemTextW(dialog, c.max_label, (u"+" + decimal(r.max)).c_str());
  }
}

void show_values(HWND dialog, const OEMDEV& d) {
  for (int row = 0; row < 3; ++row) {
    const int v = value_of(d, row);
    SendDlgItemMessageW(dialog, kRows[row].spin, UDM_SETPOS32, 0, v);
    // The edit's change notification stores the value and sets the track bar.
    SetDlgItemTextW(dialog, kRows[row].edit, decimal(v).c_str());
  }
}

// A number within the row's range is stored (rounded toward zero to the
// step) and the track bar follows; anything else changes nothing.
void store_from_edit(HWND dialog, OEMDEV& d, int row) {
  const Range r = range_of(row);
  const auto v = ReadSignedEdit(dialog, kRows[row].edit);
  // Half-typed text passes through here at each change, so a lone sign or a value out of range
  // must leave the last good one in the record.
  if (!v || *v < r.min || *v > r.max) return;
  // 33 in steps of 5 is stored as 30 and puts the track bar at 6. The edit keeps the typed 33, so
  // the text is not changed under the user's hands.
  const int stored = *v / r.step * r.step;
  value_of(d, row) = static_cast<int8_t>(stored);
  SendDlgItemMessageW(dialog, kRows[row].track, TBM_SETPOS, TRUE, stored / r.step);
}

void permission_rule(HWND dialog, const MonoAdjustDialog& s) {
  // Done before the permission check, so it applies to users who may edit too.
  ShowWindow(GetDlgItem(dialog, kRows[kDensity].percent), SW_HIDE);
  if (Sheet_CanEditDocument(s.sheet)) return;
  for (const Row& row : kRows)
    for (int id : controls_of(row)) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

BOOL on_init(HWND dialog, LPARAM lparam) {
  MonoAdjustDialog* state = settings_dialog::Begin<MonoAdjustDialog>(
      dialog, lparam, settings_dialog::TextsAndHints(ui_text::Dlg_ColorAdjust_T1.data(), kMonoAdjustTemplate));
  if (!state) return TRUE;
  MonoAdjustDialog& s = *state;
  s.standby = Sheet_IsStandby(s.sheet);
  const OEMDEV* live = Sheet_GetOEMDev(s.sheet);
  layout(dialog, s.standby);
  set_ranges(dialog);
  // Must follow set_ranges: the controls need their limits before they are given positions.
  show_values(dialog, *live);
  DoConstraints(0, dialog, nullptr, 0, -1);
  permission_rule(dialog, s);
  return TRUE;
}

bool on_ok(HWND dialog, const MonoAdjustDialog& s) {
  for (int row : {kBrightness, kContrast}) {
    // The contrast row is hidden outside the stand-by form, and a warning about a field the user
    // cannot see could not be answered.
    if (row == kContrast && !s.standby) continue;
    const Range r = range_of(row);
    const auto v = ReadSignedEdit(dialog, kRows[row].edit);
    // The text is checked, not the record: an edit may show 999 while the record still holds the
    // last good value. The first bad field gets the warning and the focus.
    if (v && *v >= r.min && *v <= r.max) continue;
    MsgStrBox(dialog, 1, 2, kRows[row].message_slot, MB_OK | MB_ICONWARNING, r.min, r.max);
    SetFocusDlgItem(dialog, kRows[row].edit);
    return false;
  }
  return true;
}

void on_default(HWND dialog, MonoAdjustDialog& s, OEMDEV& d) {
  SetFocusDlgItem(dialog, IDC_DEFAULT);
  const OEMDEV* def = Sheet_GetDefaultOEMDev(s.sheet, uiproc_model_info());
  if (def) {
    bool changed = false;
    for (int row = 0; row < 3; ++row) {
      const int8_t v = value_of(*def, row);
      // Compared before the line below overwrites the old value; the rules and hints run again
      // only if a value really differed.
      changed |= value_of(d, row) != v;
      value_of(d, row) = v;
    }
    // Shown even when nothing changed, since the edits may hold text that was never stored.
    show_values(dialog, d);
    if (changed) {
      DoConstraints(0, dialog, nullptr, 0, -1);
      hint_panel::DispHintControl(dialog, s.sheet, kMonoAdjustTemplate);
    }
  }
  permission_rule(dialog, s);
}

void on_command(HWND dialog, MonoAdjustDialog& s, int id, int code) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  if (!d) return;
  for (int row = 0; row < 3; ++row) {
    // Text set by show_values or on_track arrives here too, so values set by the program and typed
    // ones take the same path.
    if (id != kRows[row].edit || code != EN_CHANGE) continue;
    char16_t text[16] = {};
    GetDlgItemTextW(dialog, id, text, 16);
    FilterNumericEdit(dialog, id, text, true, false);
    store_from_edit(dialog, *d, row);
    return;
  }
  switch (id) {
    default:
      settings_dialog::Command(
          dialog, s, id, code, IDC_DEFAULT, kHelpContext, [&] { on_default(dialog, s, *d); }, on_ok);
      return;
  }
}

// A track bar moved: the spin (and through it the edit) follows, and the
// value is stored from the edit.
void on_track(HWND dialog, MonoAdjustDialog& s, HWND track) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  if (!d) return;
  for (int row = 0; row < 3; ++row) {
    // The scroll message brings a window handle rather than an id, so the row is found by
    // comparing handles; an unknown handle changes nothing.
    if (GetDlgItem(dialog, kRows[row].track) != track) continue;
    // Turns the step count back into a value: position 6 in steps of 5 is 30.
    const int pos = static_cast<int>(SendMessageW(track, TBM_GETPOS, 0, 0)) * range_of(row).step;
    SendDlgItemMessageW(dialog, kRows[row].spin, UDM_SETPOS32, 0, pos);
    SetDlgItemTextW(dialog, kRows[row].edit, decimal(pos).c_str());
    store_from_edit(dialog, *d, row);
    return;
  }
}

INT_PTR other(HWND dialog, MonoAdjustDialog& s, UINT message, WPARAM, LPARAM lparam) {
  // Track bars report their moves as scroll messages with their own handle in lparam, and not as
  // commands.
  if (message != WM_HSCROLL) return FALSE;
  on_track(dialog, s, reinterpret_cast<HWND>(lparam));
  return TRUE;
}

constexpr settings_dialog::Procedure<MonoAdjustDialog> kProcedure{
    .hook = kMonoAdjustTemplate, .init = on_init, .command = on_command, .help = kHelpMap, .other = other};

}  // namespace

INT_PTR MonoAdjustDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kProcedure, dialog, message, wparam, lparam);
}
