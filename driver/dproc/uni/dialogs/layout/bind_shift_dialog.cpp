/*
 * Edits a binding margin for the front and one for the back straight in the sheet's record, so a
 * valid entry is stored while the user types and OK only checks and stores once more. Each margin
 * is kept twice, in millimetres and in inches, and store_side writes both forms together. Controls
 * are filled from the record by show_all and its helpers, with the filling flag muting the change
 * messages this causes. Edits are read in the record's unit, not the buttons', so the unit field
 * has to match the text before a side is stored. Changes of the mode or the "same" box are written
 * first, then checked, and taken back when refused.
 */
#include "bind_shift_dialog.h"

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
#include "page_utils.h"
#include "resource_libraries.h"
#include "settings_dialog.h"
#include "text_utilities.h"
#include "tooltips.h"
#include "ui_text_tables.h"
#include "ui_utilities.h"
#include "uiproc_tables.h"
#include "unit_entry.h"

#include <common/records/sheet_context.h>
#include <common/rules/binding_rules.h>
#include <common/ui/driver_help.h>
#include <common/ui/sheet_accessors.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/resources.h>
#include <platform/window.h>

#include <cstring>
#include <memory>

namespace {

// The same number is the hook in kProcedure and the page of every hint panel call here.
constexpr uint16_t kTemplate = 117;
constexpr WORD kHelpContext = 2290;

// Control id and help id in pairs; {0, 0} closes the table, so new controls go before it.
constexpr HelpIdPair kHelpMap[] = {
    {1410, 2340}, {1591, 2340}, {1242, 2340}, {1243, 2340}, {1343, 2300}, {1362, 2300}, {1364, 2300},
    {1347, 2300}, {1345, 2310}, {1399, 2310}, {1365, 2310}, {1367, 2310}, {1348, 2310}, {1423, 2320},
    {1409, 2330}, {1240, 2330}, {1241, 2330}, {1069, kNoHelp}, {1032, 9510}, {0, 0}};
// Without the right to change document settings.
constexpr int kEditableControls[] = {1235, 1410, 1242, 1243, 1343, 1362, 1364, 1347, 1345,
                                     1365, 1367, 1348, 1423, 1409, 1240, 1241, 1032};
// enable_states switches these by the duplex setting and the "same" box.
constexpr int kBackControls[] = {1345, 1365, 1367, 1348};

// A side: its controls, its fields and its range in whole millimetres.
struct Side {
  int label, edit, updown, range_label;
  // Pointers to members let one function serve both sides: d.*side.mm is nBindingUp with kFront
  // and nBindingDown with kBack.
  Le<int16_t> OEMDEV::*mm;
  Le<int16_t> OEMDEV::*inch;
  FieldLimit FieldLimits::*limit;
};
constexpr Side kFront{1343, 1362, 1364, 1347, &OEMDEV::nBindingUp, &OEMDEV::nBindingUp_Inch, &FieldLimits::BindShiftFront};
constexpr Side kBack{1345, 1365, 1367, 1348, &OEMDEV::nBindingDown, &OEMDEV::nBindingDown_Inch, &FieldLimits::BindShiftBack};
constexpr int kUpDowns[] = {kFront.updown, kBack.updown};

// Whole millimetres and hundredths of an inch; a millimetre value's inch form
// is its plain conversion, even past the inch range's end.
constexpr unit_entry::Scale kScale{dual_unit::kInch100, 10, 0, 2, false};

// Setting an edit's text sends EN_CHANGE before the call returns, so on_typing can run in the
// middle of show_value. The filling flag is how it tells the dialog's own writes from the user's.
struct BindShiftDialog : settings_dialog::Base {
  bool filling = false;  // the dialog writes its own edits
};

// Looks the limit up anew on each call, so nothing here holds on to an old range.
unit_entry::Length length(const Side& side) { return unit_entry::OfLimit(kScale, field_limits().*side.limit); }

// For example 10 mm is 39.37 hundredths of an inch before it becomes a whole number.
LONG mm_to_inch(LONG mm) { return unit_entry::InchOf(kScale, mm); }

// 0 means millimetres; every other value counts as inches.
bool inch_unit(const OEMDEV& d) { return d.byBindingUnit != 0; }
// Sets both buttons explicitly, so exactly one of the two is checked afterwards.
void check_pair(HWND dialog, int first, int second, bool first_on) {
  CheckDlgButton(dialog, first, first_on ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, second, first_on ? BST_UNCHECKED : BST_CHECKED);
}

// Copies both forms instead of converting again, so the back matches the front exactly in either
// unit.
void copy_front_to_back(OEMDEV& d) {
  d.nBindingDown = d.nBindingUp;
  d.nBindingDown_Inch = d.nBindingUp_Inch;
}

// Both callers run this before show_values, so the values are written under the range of the unit
// now in force.
void show_ranges(HWND dialog, bool inch) {
  for (const Side* side : {&kFront, &kBack}) {
    SetDlgItemTextW(dialog, side->range_label, unit_entry::RangeText(length(*side), inch).c_str());
    unit_entry::ShowRange(dialog, side->edit, side->updown, length(*side), inch);
  }
}

// Hands over both stored forms and lets the record's unit choose. Without the flag, on_typing
// would store the text straight back and, for the front with "same" on, rewrite the back edit as
// well.
void show_value(HWND dialog, BindShiftDialog& s, const OEMDEV& d, const Side& side) {
  s.filling = true;
  unit_entry::ShowValue(dialog, side.edit, side.updown, length(side), {(d.*side.mm).get(), (d.*side.inch).get()},
                        inch_unit(d));
  s.filling = false;
}

void show_values(HWND dialog, BindShiftDialog& s, const OEMDEV& d) {
  show_value(dialog, s, d, kFront);
  show_value(dialog, s, d, kBack);
}

// With nDuplex 1, one-sided printing, the back controls and the "same" box are all off. Otherwise
// the box is on and the back controls follow it: nDuplex 2 with bBindingSame 1 leaves the box
// usable and the back edit disabled.
void enable_states(HWND dialog, const OEMDEV& d) {
  if (d.nDuplex != 1) {
    EnableWindowIfVisible(GetDlgItem(dialog, IDC_SAME), TRUE);
    for (int id : kBackControls) EnableWindowIfVisible(GetDlgItem(dialog, id), d.bBindingSame == 0);
  } else {
    for (int id : kBackControls) EnableWindow(GetDlgItem(dialog, id), FALSE);
    EnableWindow(GetDlgItem(dialog, IDC_SAME), FALSE);
  }
}

// Refreshes every control from the record. It can enable controls again through enable_states, so
// a caller that wants them disabled must do that afterwards.
void show_all(HWND dialog, BindShiftDialog& s, const OEMDEV& d) {
  show_ranges(dialog, inch_unit(d));
  show_values(dialog, s, d);
  unit_entry::ShowUnit(dialog, d.byBindingUnit);
  CheckDlgButton(dialog, IDC_SAME, d.bBindingSame ? BST_CHECKED : BST_UNCHECKED);
  check_pair(dialog, IDC_PARALLEL, IDC_STRETCH, d.nBindingMode == 0);
  enable_states(dialog, d);
  // The picture is owner-drawn: invalidating it brings a draw request, which ends in draw_picture
  // with the new mode.
  InvalidateRect(GetDlgItem(dialog, IDC_BINDING_MARGIN_PICTURE), nullptr, TRUE);
}

// A side from its edit in the record's unit; out of range it fails, or
// with clamping takes the nearer end.
bool store_side(HWND dialog, const Side& side, OEMDEV& d, bool clamp) {
  const auto forms = unit_entry::Read(length(side), dual_unit::EditText(dialog, side.edit), inch_unit(d), clamp);
  // Returns before either field is written, so a failed read leaves the last stored pair in place.
  if (!forms) return false;
  (d.*side.mm).set(static_cast<int16_t>(forms->mm));
  (d.*side.inch).set(static_cast<int16_t>(forms->inch));
  return true;
}

// Takes the unit from the record, which is why on_ok sets byBindingUnit before it can get here.
void range_warning(HWND dialog, const OEMDEV& d, const Side& side) {
  unit_entry::WarnNumbers(dialog, length(side), inch_unit(d), 40, 41);
}

// A change the constraint engine checks; 100 and 101 undo it.
bool accepted(HWND dialog, BindShiftDialog& s, int control) {
  // The callers put the new value in the record before asking, and must restore both the field and
  // its button when this is false.
  return settings_dialog::Accepted(DoConstraints(0, dialog, s.tooltip, static_cast<WORD>(control), -1));
}

// Besides filling the controls this may change the record: one-sided printing forces "same" on and
// copies the front margin to the back, before anything is shown.
void on_init(HWND dialog, LPARAM lparam) {
  BindShiftDialog* state = settings_dialog::Begin<BindShiftDialog>(
      dialog, lparam, {.texts = ui_text::Dlg_SetBindShift.data(), .hint_page = kTemplate});
  if (!state) return;
  BindShiftDialog& s = *state;
  OEMDEV* live = Sheet_GetOEMDev(s.sheet);
  if (live->nDuplex == 1) {
    live->bBindingSame = 1;
    copy_front_to_back(*live);
  }
  dual_unit::ClearSpinEcho(s.sheet);
  // Ties each up-down to its edit before show_all gives them ranges and values.
  SendDlgItemMessageW(dialog, kFront.updown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kFront.edit)), 0);
  SendDlgItemMessageW(dialog, kBack.updown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kBack.edit)), 0);
  show_all(dialog, s, *live);
  // Has to come after show_all, whose enable_states would otherwise turn the "same" box and the
  // back controls on again.
  if (!Sheet_CanEditDocument(s.sheet))
    for (int id : kEditableControls) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

// Runs for each change of an edit's text. Out-of-range text is simply not stored, since the user
// may still be typing; on_ok is where it gets reported. With "same" on, the text is also put in
// the back edit with filling still false, so the EN_CHANGE this sends comes back here for kBack
// and stores it. That second call does not copy further, so there is no loop.
void on_typing(HWND dialog, BindShiftDialog& s, const Side& side) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  if (s.filling || !d) return;
  // No decimals in millimetres, two in inches, as kScale has it.
  const int digits = unit_entry::Decimals(kScale, inch_unit(*d));
  const std::u16string text = unit_entry::FollowTyping(dialog, s.sheet, side.edit, side.updown, digits, false);
  store_side(dialog, side, *d, false);
  // The back follows the front through its own edit, which stores it.
  if (&side == &kFront && d->bBindingSame) SetDlgItemTextW(dialog, kBack.edit, text.c_str());
}

void on_step(HWND dialog, const BindShiftDialog& s, LPARAM lparam) {
  const OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  // Without a record the step is taken as one in millimetres.
  unit_entry::Step(dialog, s.sheet, lparam, kUpDowns, unit_entry::Decimals(kScale, d && inch_unit(*d)));
}

// The order matters: the edits still hold text in the old unit, and the record still names it, so
// both sides are stored before SwitchUnit. Afterwards the ranges and values are shown in the new
// unit, then read back with clamping.
void on_unit(HWND dialog, BindShiftDialog& s, int clicked) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  if (!d) return;
  store_side(dialog, kFront, *d, true);
  store_side(dialog, kBack, *d, true);
  unit_entry::SwitchUnit(dialog, d->byBindingUnit, s.tooltip, clicked);
  hint_panel::DispHintControl(dialog, s.sheet, kTemplate);
  show_ranges(dialog, inch_unit(*d));
  show_values(dialog, s, *d);
  // A value converted past the new unit's range takes its end.
  store_side(dialog, kFront, *d, true);
  store_side(dialog, kBack, *d, true);
  // Shown a second time because the clamping above may have changed what the record holds.
  show_values(dialog, s, *d);
  enable_states(dialog, *d);
}

// Turning the box on overwrites the back margin with the front's. Turning it off copies nothing,
// so the back starts from the value it had while they were tied.
void on_same(HWND dialog, BindShiftDialog& s) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  if (!d) return;
  const BYTE before = d->bBindingSame;
  d->bBindingSame = IsDlgItemChecked(dialog, IDC_SAME) ? 1 : 0;
  if (!accepted(dialog, s, IDC_SAME)) {
    d->bBindingSame = before;
    // The click has already changed the box on screen, so undoing the field alone would leave the
    // two apart.
    CheckDlgButton(dialog, IDC_SAME, before ? BST_CHECKED : BST_UNCHECKED);
  }
  hint_panel::DispHintControl(dialog, s.sheet, kTemplate);
  // Tests the field after a possible refusal, not the click, so a refused "on" does not overwrite
  // the back margin.
  if (d->bBindingSame) copy_front_to_back(*d);
  show_value(dialog, s, *d, kBack);
  enable_states(dialog, *d);
}

// Takes the mode from the parallel button's state; the clicked id only tells the constraint check
// which control caused the change.
void on_mode(HWND dialog, BindShiftDialog& s, int clicked) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  if (!d) return;
  const BYTE before = d->nBindingMode;
  d->nBindingMode = IsDlgItemChecked(dialog, IDC_PARALLEL) ? 0 : 1;
  if (!accepted(dialog, s, clicked)) {
    d->nBindingMode = before;
    check_pair(dialog, IDC_PARALLEL, IDC_STRETCH, before == 0);
  }
  hint_panel::DispHintControl(dialog, s.sheet, kTemplate);
  enable_states(dialog, *d);
  InvalidateRect(GetDlgItem(dialog, IDC_BINDING_MARGIN_PICTURE), nullptr, TRUE);
}

// Only the millimetre margins are taken from the defaults; the inch forms are computed from them.
// The copy to the back comes after that, so that it carries both forms of the front.
void on_default(HWND dialog, BindShiftDialog& s) {
  const auto [d, def] = settings_dialog::Defaults(dialog, s);
  if (!d || !def) return;
  d->nBindingMode = def->nBindingMode;
  d->bBindingSame = def->bBindingSame;
  d->nBindingUp = def->nBindingUp;
  d->nBindingDown = def->nBindingDown;
  d->byBindingUnit = def->byBindingUnit;
  d->nBindingUp_Inch.set(static_cast<int16_t>(mm_to_inch(d->nBindingUp.get())));
  d->nBindingDown_Inch.set(static_cast<int16_t>(mm_to_inch(d->nBindingDown.get())));
  if (d->bBindingSame) copy_front_to_back(*d);
  show_all(dialog, s, *d);
  DoConstraints(0, dialog, s.tooltip, 0, -1);
  hint_panel::DispHintControl(dialog, s.sheet, kTemplate);
  enable_states(dialog, *d);
}

// Reads the edits strictly, without the clamping on_unit uses: an out-of-range margin brings a
// warning, moves the focus to its edit and returns false. A front margin already stored stays in
// the record when the back then fails.
bool on_ok(HWND dialog, BindShiftDialog& s) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  if (!d) return true;
  // Set first, because store_side and range_warning below go by the record's unit.
  d->byBindingUnit = IsDlgItemChecked(dialog, IDC_MM) ? 0 : 1;
  d->bBindingSame = IsDlgItemChecked(dialog, IDC_SAME) ? 1 : 0;
  if (!store_side(dialog, kFront, *d, false)) {
    range_warning(dialog, *d, kFront);
    SetFocusDlgItem(dialog, kFront.edit);
    return false;
  }
  // With "same" on, the back edit is neither read nor checked; the front's checked value stands
  // for both.
  if (d->bBindingSame) {
    copy_front_to_back(*d);
  } else if (!store_side(dialog, kBack, *d, false)) {
    range_warning(dialog, *d, kBack);
    SetFocusDlgItem(dialog, kBack.edit);
    return false;
  }
  d->nBindingMode = IsDlgItemChecked(dialog, IDC_PARALLEL) ? 0 : 1;
  return true;
}

void on_help(HWND dialog, const BindShiftDialog& s) {
  // The lambda's own dialog parameter hides the outer one, so the controls are looked up in
  // whichever window the helper passes.
  settings_dialog::HelpOrClipTest(dialog, s, kHelpContext, u"Binding Margin Settings Dialog", [](HWND dialog, DWORD kind) {
    ClipTest_CheckCtrl(dialog, 1410, 5, kind);
    for (int id : {IDC_PARALLEL, IDC_STRETCH}) ClipTest_CheckCtrl(dialog, id, 4, kind);
    for (int id : {1343, 1347, 1345, 1348}) ClipTest_CheckCtrl(dialog, id, 2, kind);
    ClipTest_CheckCtrl(dialog, IDC_SAME, 3, kind);
    ClipTest_CheckCtrl(dialog, 1409, 5, kind);
    for (int id : {IDC_MM, IDC_INCH}) ClipTest_CheckCtrl(dialog, id, 4, kind);
    for (int id : {IDOK, IDCANCEL, IDC_DEFAULT, IDHELP}) ClipTest_CheckCtrl(dialog, id, 1, kind);
  });
}

void on_command(HWND dialog, BindShiftDialog& s, int id, int code) {
  switch (id) {
    case IDC_BINDING_MARGIN_FRONT:
    case IDC_BINDING_MARGIN_BACK:
      // Relies on IDC_BINDING_MARGIN_FRONT being the number in kFront.edit; any other id reaching
      // this line is treated as the back.
      if (code == EN_CHANGE) on_typing(dialog, s, id == kFront.edit ? kFront : kBack);
      return;
    case IDC_MM:
    case IDC_INCH:
      if (code == BN_CLICKED) on_unit(dialog, s, id);
      return;
    case IDC_SAME:
      if (code == BN_CLICKED) on_same(dialog, s);
      return;
    case IDC_PARALLEL:
    case IDC_STRETCH:
      if (code == BN_CLICKED) on_mode(dialog, s, id);
      return;
    default:
      // Buttons every settings dialog shares go to the common handler, which gets this dialog's
      // help, default and OK functions.
      settings_dialog::Command(dialog, s, id, code, IDC_DEFAULT, on_help, on_default, on_ok);
      return;
  }
}

// The mode picture at the item's top-left, at the bitmap's own size.
void draw_picture(const DRAWITEMSTRUCT& item, const BindShiftDialog& s) {
  const OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  const ModelInfo* model = uiproc_model_info();
  if (!d || !model || !item.hDC) return;
  // Uses the orientation and edge that the layout rules work out, not the raw fields, so the
  // picture follows the page as it will be laid out.
  const BindShiftPicture picture =
      BindShiftPictureFor(d->nBindingMode != 0, GetLayoutOrientation(model, d->nOrientation, *d),
                          GetBindingEdge(model, d->nOrientation, *d));
  HMODULE images = imageres_module();
  if (!images) return;
  UniqueHBitmap image(LoadBitmapW(images, MAKEINTRESOURCEW(picture.image)));
  UniqueHBitmap mask(LoadBitmapW(images, MAKEINTRESOURCEW(picture.mask)));
  // Both bitmaps are needed for a masked draw; if one fails to load nothing is drawn, and the
  // wrapper frees the other.
  if (!image.get() || !mask.get()) return;
  BITMAP info{};
  GetObjectW(image.get(), sizeof info, &info);
  // The image's size is used for the mask too, so each pair must have equal dimensions.
  BlitMasked(item.hDC, item.rcItem.left, item.rcItem.top, info.bmWidth, info.bmHeight, image.get(), mask.get());
}

// True means the item was one of this dialog's and has been handled, even if draw_picture found
// nothing to draw.
bool draw(HWND dialog, BindShiftDialog& s, const DRAWITEMSTRUCT& item) {
  switch (item.CtlID) {
    case IDC_HINT_ICON: DrawHintIcon(item); return true;
    case IDC_BINDING_MARGIN_STOP_ICON:
      DrawStopInfoIcon(dialog, IDC_BINDING_MARGIN_STOP_ICON, &item, stop_icon_table());
      return true;
    case IDC_BINDING_MARGIN_PICTURE: draw_picture(item, s); return true;
    default: return false;
  }
}

INT_PTR other(HWND dialog, BindShiftDialog& s, UINT message, WPARAM, LPARAM lparam) {
  if (message == WM_NOTIFY) on_step(dialog, s, lparam);
  return FALSE;  // the up-down moves itself
}

constexpr settings_dialog::Procedure<BindShiftDialog> kProcedure{
    .hook = kTemplate, .init = settings_dialog::SystemFocus<on_init>, .command = on_command, .draw = draw,
    .help = kHelpMap, .other = other};

}  // namespace

// Orientation 1 has its own table and every other value uses the second; an edge not listed gets
// the default row. For example orientation 1 with edge 6 gives image 1026 and mask 1038 in
// parallel, 1032 and 1044 when stretched.
BindShiftPicture BindShiftPictureFor(bool stretch, int orientation, int binding_edge) {
  struct Row {
    BindShiftPicture parallel, stretch;
  };
  auto pick = [stretch](Row r) { return stretch ? r.stretch : r.parallel; };
  if (orientation == 1) {
    switch (binding_edge) {
      case 1:
      case 16: return pick({{1025, 1037}, {1031, 1043}});
      case 6:
      case 17: return pick({{1026, 1038}, {1032, 1044}});
      case 7: return pick({{1074, 1075}, {1078, 1079}});
      default: return pick({{1024, 1036}, {1030, 1042}});
    }
  }
  // Edges 16 and 17 are grouped differently from the table above: 17 goes with 6 there but with 2
  // here.
  switch (binding_edge) {
    case 2:
    case 17: return pick({{1029, 1041}, {1035, 1047}});
    case 3: return pick({{1076, 1077}, {1080, 1081}});
    case 5:
    case 16: return pick({{1028, 1040}, {1034, 1046}});
    default: return pick({{1027, 1039}, {1033, 1045}});
  }
}

INT_PTR BindShiftDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kProcedure, dialog, message, wparam, lparam);
}
