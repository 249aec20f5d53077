/*
 * Edits four image shifts, horizontal and vertical for the front and the back, straight in the
 * sheet's record. The kFields table drives nearly everything: filling, typing, defaults and the
 * final check loop over it or look a control up in it. A change in an edit goes through on_typing
 * to store_field, which writes the millimetre and inch forms together, and OK reads every field in
 * use again. Switching the unit converts nothing but shows the other stored form, and flags keep
 * half-switched edits from being stored meanwhile. With one-sided printing the back fields are
 * neither shown nor stored.
 */
#include "image_shift_dialog.h"

#include "balloons.h"
#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "dialog_dispatch.h"
#include "dialog_texts.h"
#include "dual_unit.h"
#include "hint_panel.h"
#include "message_boxes.h"
#include "model_limits.h"
#include "number_text.h"
#include "page_tables.h"
#include "settings_dialog.h"
#include "text_utilities.h"
#include "tooltips.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"
#include "unit_entry.h"

#include <common/records/sheet_context.h>
#include <common/ui/driver_help.h>
#include <common/ui/sheet_accessors.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/format.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/window.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr uint16_t kTemplate = 135;
constexpr WORD kHelpContext = 2390;

constexpr HelpIdPair kHelpMap[] = {
    {1262, 2400}, {1257, 2410}, {1258, 2410}, {1259, 2410}, {1260, 2410}, {1261, 2420}, {1269, 2420},
    {1256, 2420}, {1270, 2420}, {1425, 2430}, {1263, 2430}, {1264, 2440}, {1265, 2440}, {1266, 2440},
    {1267, 2440}, {1268, 2450}, {1363, 2450}, {1649, 2450}, {1386, 2450}, {1409, 2460}, {1240, 2460},
    {1241, 2460}, {1069, kNoHelp}, {1032, 9510}, {0, 0}};
// Disabled once in on_init for one-sided printing; no other function here turns them on or off by
// that setting.
constexpr int kBackControls[] = {1263, 1264, 1265, 1266, 1267, 1268, 1363, 1649, 1386};
// Without the right to change document settings.
constexpr int kEditableControls[] = {1262, 1257, 1258, 1259, 1260, 1261, 1269, 1256, 1270, 1263, 1264,
                                     1265, 1266, 1267, 1268, 1363, 1649, 1386, 1409, 1240, 1241, 1032};

// A shift: its controls, its two forms in the record and its range in
// tenths of a millimetre.
struct Field {
  int edit, updown, unit_label;
  // Lets show_values and store_field pass over this field when printing is one-sided.
  bool back;
  Le<int16_t> OEMDEV::*mm;
  Le<int16_t> OEMDEV::*inch;
  FieldLimit FieldLimits::*limit;
};
// In the order OK stores and checks them.
constexpr Field kFields[] = {
    {1258, 1259, 1260, false, &OEMDEV::nFrontImgShiftX, &OEMDEV::nFrontImgShiftX_Inch, &FieldLimits::ImgShiftFrontH},
    {1269, 1256, 1270, false, &OEMDEV::nFrontImgShiftY, &OEMDEV::nFrontImgShiftY_Inch, &FieldLimits::ImgShiftFrontV},
    {1265, 1266, 1267, true, &OEMDEV::nBackImgShiftX, &OEMDEV::nBackImgShiftX_Inch, &FieldLimits::ImgShiftBackH},
    {1363, 1649, 1386, true, &OEMDEV::nBackImgShiftY, &OEMDEV::nBackImgShiftY_Inch, &FieldLimits::ImgShiftBackV},
};
// These go by position, so entries 0 and 2 must stay the horizontal shifts of the front and the
// back.
const Field& kFrontH = kFields[0];
const Field& kBackH = kFields[2];
constexpr int kUpDowns[] = {kFields[0].updown, kFields[1].updown, kFields[2].updown, kFields[3].updown};

// Tenths of a millimetre and hundredths of an inch; a millimetre value's
// inch form stays inside the inch range.
constexpr unit_entry::Scale kScale{dual_unit::kInch100, 1, 1, 2, true};

// The switching flags are up from the start of on_unit until its values are shown, and either one
// makes store_field refuse. They cover more than filling does, which is raised only inside
// show_values: a change message sent while the unit or the ranges are being switched could
// otherwise be read in the wrong unit.
struct ImageShiftDialog : settings_dialog::Base {
  bool switching_mm = false;
  bool switching_inch = false;
  bool filling = false;  // the dialog writes its own edits
};

unit_entry::Length length(const Field& f) { return unit_entry::OfLimit(kScale, field_limits().*f.limit); }

// For example 100, which is 10 mm, comes to 39.37 hundredths of an inch before it becomes a whole
// number.
LONG to_inch(LONG tenth_mm) { return unit_entry::InchOf(kScale, tenth_mm); }

bool inch_unit(const OEMDEV& d) { return d.byImageShiftUnit != 0; }
// Decides whether the back fields count at all.
bool one_sided(const OEMDEV& d) { return d.nDuplex == 1; }

// The group title up to its first "[", then the side's horizontal range:
// "[-100.0...+100.0mm]" or "[-3.93...+3.93inch]".
void show_group_range(HWND dialog, int group, const Field& horizontal, bool inch) {
  char16_t title[128] = {};
  GetDlgItemTextW(dialog, group, title, static_cast<int>(std::size(title)));
  const std::u16string_view text(title);
  const size_t bracket = text.find(u'[');
  // A title without a bracket has no place for the range and stays as it is.
  if (bracket == std::u16string_view::npos) return;
  const unit_entry::Range r = unit_entry::ShownRange(length(horizontal), inch);
  // The limits are whole numbers of tenths or hundredths: -1000 in millimetres splits into 100 and
  // 0 and reads "-100.0", while -393 in inches splits into 3 and 93 and reads "-3.93".
  const int scale = inch ? 100 : 10;
  // The sign is written apart from the digits because division would lose it: -5 tenths has the
  // whole part 0, yet has to read "-0.5". Zero gets a plus.
  auto sign = [](LONG v) { return v < 0 ? '-' : '+'; };
  const LONG lo = std::labs(r.nMin), hi = std::labs(r.nMax);
  const auto range = inch ? platform::formatw(u"%c%d.%02d...%c%d.%02dinch]", sign(r.nMin), lo / scale, lo % scale,
                                               sign(r.nMax), hi / scale, hi % scale)
                          : platform::formatw(u"%c%d.%01d...%c%d.%01dmm]", sign(r.nMin), lo / scale, lo % scale,
                                               sign(r.nMax), hi / scale, hi % scale);
  // Keeps the bracket itself, so the next change of unit finds it again and replaces only the
  // range.
  const std::u16string rewritten = std::u16string(text.substr(0, bracket + 1)) + range;
  SetDlgItemTextW(dialog, group, rewritten.c_str());
}

// The group titles carry the horizontal range only; the vertical one reaches just its own edit and
// up-down.
void show_ranges(HWND dialog, bool inch) {
  for (const Field& f : kFields) {
    unit_entry::ShowRange(dialog, f.edit, f.updown, length(f), inch);
    SetDlgItemTextW(dialog, f.unit_label, inch ? u"inch" : u"mm");
  }
  show_group_range(dialog, IDC_FRONT_GROUP, kFrontH, inch);
  show_group_range(dialog, IDC_BACK_GROUP, kBackH, inch);
}

void show_values(HWND dialog, ImageShiftDialog& s, const OEMDEV& d) {
  const bool inch = inch_unit(d);
  s.filling = true;
  for (const Field& f : kFields) {
    // The back edits keep the text they have, as their values play no part in one-sided printing.
    if (f.back && one_sided(d)) continue;
    unit_entry::ShowValue(dialog, f.edit, f.updown, length(f), {(d.*f.mm).get(), (d.*f.inch).get()}, inch);
  }
  s.filling = false;
}

// Ranges come before values, so that each value is written under its own unit's range.
void show_all(HWND dialog, ImageShiftDialog& s, const OEMDEV& d) {
  unit_entry::ShowUnit(dialog, d.byImageShiftUnit);
  show_ranges(dialog, inch_unit(d));
  show_values(dialog, s, d);
}

// A shift from its edit in the record's unit. The back side of one-sided
// printing is not used: it succeeds without storing.
bool store_field(HWND dialog, const ImageShiftDialog& s, const Field& f, OEMDEV& d, bool clamp) {
  if (f.back && one_sided(d)) return true;
  // Comes after the one-sided test, so an unused back field still succeeds during a switch.
  if (s.switching_mm || s.switching_inch) return false;
  const auto forms = unit_entry::Read(length(f), dual_unit::EditText(dialog, f.edit), inch_unit(d), clamp);
  // Leaves both stored forms untouched when the text cannot be used.
  if (!forms) return false;
  (d.*f.mm).set(static_cast<int16_t>(forms->mm));
  (d.*f.inch).set(static_cast<int16_t>(forms->inch));
  return true;
}

void range_warning(HWND dialog, const OEMDEV& d, const Field& f) {
  unit_entry::WarnNumbers(dialog, length(f), inch_unit(d), 42, 43);
}

// The back controls are switched off before show_all, which is safe in this order because show_all
// enables nothing.
void on_init(HWND dialog, LPARAM lparam) {
  ImageShiftDialog* state = settings_dialog::Begin<ImageShiftDialog>(
      dialog, lparam, {.texts = ui_text::Dlg_SetImgShiftPrn.data(), .hint_page = kTemplate});
  if (!state) return;
  ImageShiftDialog& s = *state;
  OEMDEV* live = Sheet_GetOEMDev(s.sheet);
  dual_unit::ClearSpinEcho(s.sheet);
  if (one_sided(*live))
    for (int id : kBackControls) EnableWindow(GetDlgItem(dialog, id), FALSE);
  show_all(dialog, s, *live);
  if (!Sheet_CanEditDocument(s.sheet))
    for (int id : kEditableControls) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

void on_typing(HWND dialog, ImageShiftDialog& s, const Field& f) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  if (s.filling || !d) return;
  unit_entry::FollowTyping(dialog, s.sheet, f.edit, f.updown, unit_entry::Decimals(kScale, inch_unit(*d)), true);
  // The result is dropped on purpose: text that is out of range for the moment leaves the record
  // alone, and on_ok warns about it if it is still there.
  store_field(dialog, s, f, *d, false);
}

void on_step(HWND dialog, const ImageShiftDialog& s, LPARAM lparam) {
  const OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  // Without a record the step falls back to the decimals of millimetres.
  unit_entry::Step(dialog, s.sheet, lparam, kUpDowns, unit_entry::Decimals(kScale, d && inch_unit(*d)));
}

// SwitchUnit updates the unit in the record, and the two show calls then read it from there.
// Because each value keeps both forms, switching back and forth does not add rounding errors.
void on_unit(HWND dialog, ImageShiftDialog& s, int clicked) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  if (!d) return;
  (unit_entry::InchChecked(dialog) ? s.switching_inch : s.switching_mm) = true;
  unit_entry::SwitchUnit(dialog, d->byImageShiftUnit, s.tooltip, clicked);
  hint_panel::DispHintControl(dialog, s.sheet, kTemplate);
  // Each unit shows its own stored form: nothing is converted.
  show_ranges(dialog, inch_unit(*d));
  show_values(dialog, s, *d);
  // Both flags must be down again on leaving, or store_field would refuse every later entry and OK
  // could not succeed.
  s.switching_inch = s.switching_mm = false;
}

// Takes the millimetre form from the defaults and computes the inch form from it, so the pair
// belongs together. The controls are filled last, after the constraint check has run.
void on_default(HWND dialog, ImageShiftDialog& s) {
  const auto [d, def] = settings_dialog::Defaults(dialog, s);
  if (!d || !def) return;
  for (const Field& f : kFields) {
    d->*f.mm = def->*f.mm;
    (d->*f.inch).set(static_cast<int16_t>(to_inch((d->*f.mm).get())));
  }
  d->byImageShiftUnit = def->byImageShiftUnit;
  DoConstraints(0, dialog, s.tooltip, 0, -1);
  hint_panel::DispHintControl(dialog, s.sheet, kTemplate);
  show_all(dialog, s, *d);
}

// Stops at the first field that fails, warns in the chosen unit and puts the focus there. Fields
// earlier in the table have been stored by then and stay so; unused back fields pass without being
// read.
bool on_ok(HWND dialog, ImageShiftDialog& s) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  if (!d) return true;
  // Must precede the loop, as store_field reads the edits in the record's unit.
  d->byImageShiftUnit = IsDlgButtonChecked(dialog, IDC_MM) == BST_CHECKED ? 0 : 1;
  for (const Field& f : kFields) {
    if (store_field(dialog, s, f, *d, false)) continue;
    range_warning(dialog, *d, f);
    SetFocusDlgItem(dialog, f.edit);
    return false;
  }
  return true;
}

// Null for an id that is no edit of the table, which sends on_command on to its switch.
const Field* field_of_edit(int id) {
  for (const Field& f : kFields)
    if (f.edit == id) return &f;
  return nullptr;
}

void on_command(HWND dialog, ImageShiftDialog& s, int id, int code) {
  if (const Field* f = field_of_edit(id)) {
    // Other notifications from the edits, such as focus changes, end here without reaching the
    // common handler.
    if (code == EN_CHANGE) on_typing(dialog, s, *f);
    return;
  }
  switch (id) {
    case IDC_MM:
    case IDC_INCH:
      if (code == BN_CLICKED) on_unit(dialog, s, id);
      return;
    default:
      settings_dialog::Command(dialog, s, id, code, IDC_DEFAULT, kHelpContext, on_default, on_ok);
      return;
  }
}

// False for an item that is neither of the two icons, leaving it unhandled.
bool draw(HWND dialog, ImageShiftDialog&, const DRAWITEMSTRUCT& item) {
  if (item.CtlID == IDC_HINT_ICON) DrawHintIcon(item);
  else if (item.CtlID == IDC_IMAGE_SHIFT_STOP_ICON)
    DrawStopInfoIcon(dialog, IDC_IMAGE_SHIFT_STOP_ICON, &item, stop_icon_table());
  else return false;
  return true;
}

INT_PTR other(HWND dialog, ImageShiftDialog& s, UINT message, WPARAM, LPARAM lparam) {
  if (message == WM_NOTIFY) on_step(dialog, s, lparam);
  return FALSE;  // the up-down moves itself
}

constexpr settings_dialog::Procedure<ImageShiftDialog> kProcedure{
    .hook = kTemplate, .init = settings_dialog::SystemFocus<on_init>, .command = on_command, .draw = draw,
    .help = kHelpMap, .other = other};

}  // namespace

INT_PTR ImgShiftDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kProcedure, dialog, message, wparam, lparam);
}
