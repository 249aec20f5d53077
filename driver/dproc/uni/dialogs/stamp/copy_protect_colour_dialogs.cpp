/*
 * Runs two small modal dialogs that edit a pattern's colour and density, and for one of them also
 * its contrast, directly in the sheet's OEMDEV record. The handlers are shared: a Spec table,
 * picked by the template argument of dialog_proc, supplies the control ids, record fields and
 * texts. Typing reaches store_from_edit through EN_CHANGE, which stores a valid number and moves
 * the trackbar; dragging takes the opposite path through on_track, which writes the edit first.
 * Because the record changes while the dialog is open, OK mainly checks that what is displayed is
 * valid, and undoing is left to the nested dialog's copy of the record.
 */
#include "copy_protect_colour_dialogs.h"

#include "colour_swatches.h"
#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "dialog_dispatch.h"
#include "dialog_texts.h"
#include "edit_rules.h"
#include "message_boxes.h"
#include "option_combo.h"
#include "option_name_tables.h"
#include "page_spine.h"
#include "sample_texts.h"
#include "settings_dialog.h"
#include "text_utilities.h"
#include "tooltips.h"
#include "ui_text_tables.h"
#include "ui_utilities.h"
#include "uiproc_tables.h"

#include <common/records/sheet_context.h>
#include <common/ui/driver_help.h>
#include <common/ui/owner_draw.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/field_text.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/utf8.h>
#include <platform/window.h>

#include <cstring>
#include <optional>
#include <span>
#include <string>

namespace {

constexpr int kStampPageId = 104;
constexpr int kItemHeight = 20;
// Contrast has this fixed range, while the density range comes from CopyProtectDensityRange.
constexpr int kContrastMin = -2, kContrastMax = 2;
constexpr int kDensityWarningSlot = 94, kContrastWarningSlot = 95;

// One trackbar row: its trackbar, edit and up-down.
struct Row {
  int track, edit, spin;
};

// What differs between the two dialogs. ColourDialog keeps a pointer to one of these, so a Spec
// has to outlive the dialog; both are function-local statics.
struct Spec {
  int template_id;
  const DispStringItem* texts;
  int colour_combo;
  std::span<const OptionItem> colours;
  // Pointers to members, so that one handler can write either pattern's field: d.*(spec.density)
  // is nCPE_CP_Density for one table and nCPE_SS_Density for the other.
  Le<int16_t> OEMDEV::*colour;
  Le<int16_t> OEMDEV::*density;
  Row density_row;
  int zero_label, low_label, high_label;
  const char* light_key;
  const char* dark_key;
  // Turns on the kContrast row. The handlers reach nCPE_CP_Contrast by name, so a table without
  // that row must leave this false or it would change the other pattern's contrast.
  bool contrast;
  bool checks_colour;  // a colour choice goes through the constraints
  WORD help_context;
  const HelpIdPair* help;
  // Disabled when the document cannot be edited, disabled for a monochrome printer, and hidden
  // once at opening, in that order.
  std::span<const int> locked;
  std::span<const int> mono_locked;
  std::span<const int> hidden;
};

constexpr Row kContrast{2100, 2101, 2102};

constexpr HelpIdPair kCopyProtectHelp[] = {
    {2091, 4932}, {2092, 4932}, {2093, 5810}, {2094, 5810}, {2095, 5810}, {2096, 5810}, {2097, 5810},
    {2098, 5810}, {2099, 5820}, {2120, 5820}, {2121, 5820}, {2100, 5820}, {2101, 5820}, {2102, 5820},
    {1069, static_cast<DWORD>(-1)}, {1032, 9510}, {0, 0}};
constexpr HelpIdPair kStampHelp[] = {{2104, 4972}, {2105, 4972}, {2106, 5860}, {2108, 5860}, {2109, 5860},
                                     {2110, 5860}, {2111, 5860}, {2112, 5860}, {1069, static_cast<DWORD>(-1)},
                                     {1032, 9510}, {0, 0}};
constexpr int kCopyProtectLocked[] = {2091, 2092, 2093, 2094, 2095, 2096, 2097, 2098,
                                      2099, 2100, 2101, 2102, 2120, 2121, 1032};
constexpr int kStampLocked[] = {2104, 2105, 2106, 2108, 2109, 2110, 2111, 2112, 1032};
// The colour controls. Both tables pass their mono list as the hidden list too, so the colour
// combo is hidden on every printer and not just disabled on a monochrome one.
constexpr int kCopyProtectMono[] = {2091, 2092};
constexpr int kStampMono[] = {2104, 2105};

const Spec& copy_protect_spec() {
  static const Spec s{2090,
                      ui_text::Dlg_CPE_CP_ColorSetting.data(),
                      2092,
                      option_name::CPE_CP_Color_2,
                      &OEMDEV::nCPE_CP_Color,
                      &OEMDEV::nCPE_CP_Density,
                      {2094, 2095, 2096},
                      2568,
                      2097,
                      2098,
                      "CPE_CP_Density_Light",
                      "CPE_CP_Density_Dark",
                      true,
                      false,
                      5800,
                      kCopyProtectHelp,
                      kCopyProtectLocked,
                      kCopyProtectMono,
                      kCopyProtectMono};
  return s;
}

const Spec& stamp_spec() {
  static const Spec s{2103,
                      ui_text::Dlg_CPE_SS_ColorSetting.data(),
                      2105,
                      option_name::CPE_SS_Color,
                      &OEMDEV::nCPE_SS_Color,
                      &OEMDEV::nCPE_SS_Density,
                      {2108, 2109, 2110},
                      2570,
                      2111,
                      2112,
                      "CPE_SS_Density_Light",
                      "CPE_SS_Density_Dark",
                      false,
                      true,
                      5850,
                      kStampHelp,
                      kStampLocked,
                      kStampMono,
                      kStampMono};
  return s;
}

// The dialog's state. Both members are set in the callback of BeginNested, before the rest of
// on_init reads them.
struct ColourDialog : settings_dialog::Nested {
  const Spec* spec = nullptr;
  DensityRange density;
};

std::u16string decimal(int v) { return platform::to_utf16(std::to_string(v)); }

// Empty when the edit gives no number or one outside low..high, both ends included: with -1..1,
// "1" gives 1 and "2" gives nothing.
std::optional<int> valid_in(HWND dialog, int edit, int low, int high) {
  const auto v = ReadSignedEdit(dialog, edit);
  return v && *v >= low && *v <= high ? v : std::nullopt;
}

void set_row_range(HWND dialog, const Row& row, int low, int high) {
  // Two characters are room for a sign and one digit, such as "-2", or for two digits without a
  // sign; a wider range could not be typed.
  SendDlgItemMessageW(dialog, row.edit, EM_LIMITTEXT, 2, 0);
  SendDlgItemMessageW(dialog, row.spin, UDM_SETBASE, 10, 0);
  SendDlgItemMessageW(dialog, row.spin, UDM_SETRANGE32, static_cast<WPARAM>(low), high);
  HWND track = GetDlgItem(dialog, row.track);
  // The minimum is set without a redraw and the maximum with one, so the trackbar is painted once
  // with both ends in place.
  SendMessageW(track, TBM_SETRANGEMIN, FALSE, low);
  SendMessageW(track, TBM_SETRANGEMAX, TRUE, high);
  SendMessageW(track, TBM_SETTICFREQ, 1, 0);
  SendMessageW(track, TBM_SETLINESIZE, 0, 1);
  SendMessageW(track, TBM_SETPAGESIZE, 0, 1);
}

// The up-down and the edit show value; the edit's change stores it and
// moves the trackbar.
void show_value(HWND dialog, const Row& row, int value) {
  SendDlgItemMessageW(dialog, row.spin, UDM_SETPOS32, 0, value);
  SetDlgItemTextW(dialog, row.edit, decimal(value).c_str());
}

// Writing the edits raises EN_CHANGE, which stores the same number back. A stored density outside
// the range is still displayed, but it does not move the trackbar and OK refuses it until it is
// corrected.
void show_record(HWND dialog, const ColourDialog& s, const OEMDEV& d) {
  const Spec& spec = *s.spec;
  SelectOptionValue(dialog, spec.colour_combo, (d.*spec.colour).get());
  show_value(dialog, spec.density_row, (d.*spec.density).get());
  if (spec.contrast) show_value(dialog, kContrast, d.nCPE_CP_Contrast.get());
}

// This only disables and never enables, so it can be repeated after any step that may have enabled
// a control again.
void apply_disabling(HWND dialog, const ColourDialog& s) {
  if (!Sheet_CanEditDocument(s.sheet))
    for (int id : s.spec->locked) EnableWindow(GetDlgItem(dialog, id), FALSE);
  if (SheetPrinterIsMono(s.sheet))
    for (int id : s.spec->mono_locked) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

BOOL on_init(HWND dialog, const Spec& spec, LPARAM lparam) {
  ColourDialog* state = settings_dialog::BeginNested<ColourDialog>(dialog, lparam, [&](ColourDialog& s) {
    s.spec = &spec;
    s.density = CopyProtectDensityRange(spec.density_row.edit);
    ui_dialogs::ReplaceDlgDispStringCmn(dialog, ui_text::Property_0.data());
    ui_dialogs::ReplaceDlgDispString(dialog, spec.texts);
    settings_dialog::CreateOwnTooltip(dialog, s);
  });
  // Without a state there is nothing to fill in.
  if (!state) return TRUE;
  ColourDialog& s = *state;
  const OEMDEV* live = Sheet_GetOEMDev(s.sheet);
  // Rows and ranges come before show_record: the combo can only select a row it has, and a
  // trackbar clamps a position to the range it has at that moment.
  FillOptionCombo(dialog, spec.colour_combo, spec.colours);
  set_row_range(dialog, spec.density_row, s.density.nMin, s.density.nMax);
  // The labels at the two ends take their numbers from the density range, so a range of -1..1
  // hands -1 to the low label and 1 to the high one.
  SetDlgItemNumberText(dialog, spec.light_key, static_cast<int>(std::strlen(spec.light_key)), spec.texts,
                       s.density.nMin, spec.low_label, TRUE);
  SetDlgItemNumberText(dialog, spec.dark_key, static_cast<int>(std::strlen(spec.dark_key)), spec.texts,
                       s.density.nMax, spec.high_label, FALSE);
  CenterLabelOnTrackbar(dialog, spec.density_row.track, spec.zero_label);
  if (spec.contrast) set_row_range(dialog, kContrast, kContrastMin, kContrastMax);
  show_record(dialog, s, *live);
  apply_disabling(dialog, s);
  for (int id : spec.hidden) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
  return TRUE;
}

// The edit's valid value into the record, the trackbar following.
void store_from_edit(HWND dialog, const ColourDialog& s, OEMDEV& d, const Row& row) {
  const bool density = row.edit == s.spec->density_row.edit;
  const auto v = density ? valid_in(dialog, row.edit, s.density.nMin, s.density.nMax)
                         : valid_in(dialog, row.edit, kContrastMin, kContrastMax);
  // An unfinished or out-of-range entry leaves the record and the trackbar at the last valid
  // value.
  if (!v) return;
  (density ? d.*(s.spec->density) : d.nCPE_CP_Contrast).set(static_cast<int16_t>(*v));
  // TBM_SETPOS sends no WM_HSCROLL, so this does not come back through on_track.
  SendDlgItemMessageW(dialog, row.track, TBM_SETPOS, TRUE, *v);
}

// Null for an id that is not a number edit of this dialog, which lets on_command go on to its
// other cases.
const Row* row_of_edit(const ColourDialog& s, int id) {
  if (id == s.spec->density_row.edit) return &s.spec->density_row;
  if (s.spec->contrast && id == kContrast.edit) return &kContrast;
  return nullptr;
}

void on_track(HWND dialog, ColourDialog& s, HWND track) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  if (!d) return;
  // WM_HSCROLL identifies its sender by window handle, so the rows are searched for that handle;
  // the second entry is null for a dialog without contrast.
  for (const Row* row : {&s.spec->density_row, s.spec->contrast ? &kContrast : nullptr}) {
    if (!row || GetDlgItem(dialog, row->track) != track) continue;
    // The position is asked for because the message carries it only for thumb movements, not for
    // arrow or page keys.
    show_value(dialog, *row, static_cast<int>(SendMessageW(track, TBM_GETPOS, 0, 0)));
    store_from_edit(dialog, s, *d, *row);
    return;
  }
}

// The choice is stored before the check because DoConstraints is given the control's id, not the
// new value. If the answer is declined or refused, both the field and the combo return to the
// earlier value.
void on_colour(HWND dialog, ColourDialog& s, OEMDEV& d) {
  const OptionItem* row = SelectedOptionRow(dialog, s.spec->colour_combo);
  if (!row) return;
  Le<int16_t>& field = d.*(s.spec->colour);
  const int16_t before = field.get();
  field.set(static_cast<int16_t>(row->head.nValue));
  if (!s.spec->checks_colour) return;
  const int r = DoConstraints(0, dialog, PageToolTipWnd(reinterpret_cast<SheetHandle>(GetWindowLongPtrW(dialog, DWLP_USER)), kStampPageId), static_cast<WORD>(s.spec->colour_combo), -1);
  if (r == kConstraintsDeclined || r == kConstraintsRefused) {
    field.set(before);
    SelectOptionValue(dialog, s.spec->colour_combo, before);
  }
  apply_disabling(dialog, s);
}

void on_default(HWND dialog, ColourDialog& s, OEMDEV& d) {
  SetFocusDlgItem(dialog, IDC_DEFAULT);
  const OEMDEV* def = Sheet_GetDefaultOEMDev(s.sheet, uiproc_model_info());
  if (!def) return;
  // Only the fields this dialog edits are copied; the rest of the record keeps its values.
  d.*(s.spec->colour) = def->*(s.spec->colour);
  d.*(s.spec->density) = def->*(s.spec->density);
  if (s.spec->contrast) d.nCPE_CP_Contrast = def->nCPE_CP_Contrast;
  show_record(dialog, s, d);
  if (s.spec->checks_colour) apply_disabling(dialog, s);
}

// The box appears only when the message slot has text, but the focus moves and the result is false
// either way, so on_ok can return this call directly.
bool warn_range(HWND dialog, int slot, int low, int high, int focus) {
  char16_t probe[4] = {};
  LoadMsgStr(slot, probe, 4);
  if (probe[0]) MsgStrBox(dialog, 1, 2, slot, MB_OK | MB_ICONWARNING, low, high);
  SetFocusDlgItem(dialog, focus);
  return false;
}

bool on_ok(HWND dialog, const ColourDialog& s, OEMDEV& d) {
  const Spec& spec = *s.spec;
  if (const OptionItem* row = SelectedOptionRow(dialog, spec.colour_combo)) {
    (d.*spec.colour).set(static_cast<int16_t>(row->head.nValue));
  } else if (IsWindowVisible(GetDlgItem(dialog, spec.colour_combo))) {
    // A hidden combo keeps a stored colour it has no row for.
    SetFocusDlgItem(dialog, spec.colour_combo);
    return false;
  }
  // The density is checked, not stored, as store_from_edit has already stored every valid entry.
  // With a range of -1..1, typing 2 leaves the earlier value in the record and the warning names
  // -1 and 1.
  if (!valid_in(dialog, spec.density_row.edit, s.density.nMin, s.density.nMax))
    return warn_range(dialog, kDensityWarningSlot, s.density.nMin, s.density.nMax, spec.density_row.edit);
  if (spec.contrast && !valid_in(dialog, kContrast.edit, kContrastMin, kContrastMax))
    return warn_range(dialog, kContrastWarningSlot, kContrastMin, kContrastMax, kContrast.edit);
  return true;
}

void on_command(HWND dialog, ColourDialog& s, int id, int code) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  if (!d) return;
  if (const Row* row = row_of_edit(s, id)) {
    if (code != EN_CHANGE) return;
    char16_t text[16] = {};
    // The filter runs before store_from_edit, which reads the edit again and so sees the text as
    // the filter left it.
    GetDlgItemTextW(dialog, id, text, 16);
    FilterNumericEdit(dialog, id, text, true, false);
    store_from_edit(dialog, s, *d, *row);
    return;
  }
  if (id == s.spec->colour_combo) {
    // CBN_SELENDOK arrives once a choice is final, so scrolling through an open list does not run
    // the constraints.
    if (code == CBN_SELENDOK) on_colour(dialog, s, *d);
    return;
  }
  settings_dialog::NestedCommand(
      dialog, s, id, code, IDC_DEFAULT, s.spec->help_context, [&] { on_default(dialog, s, *d); },
      [&] { return on_ok(dialog, s, *d); });
}

bool draw(HWND, ColourDialog& s, const DRAWITEMSTRUCT& item) {
  if (static_cast<int>(item.CtlID) != s.spec->colour_combo) return false;
  // The item data is the option row itself; without one the item is drawn with no swatch and no
  // text.
  const auto* row = reinterpret_cast<const OptionItem*>(item.itemData);
  const std::u16string text =
      row ? std::u16string(platform::from_fixed(std::span<const char16_t>(row->szDisplay))) : std::u16string();
  DrawColourItem(item, row ? ColourSwatchBitmap(row->head.nValue) : 0, text.c_str());
  return true;
}

INT_PTR other(HWND dialog, ColourDialog& s, UINT message, WPARAM, LPARAM lparam) {
  if (message != WM_HSCROLL) return FALSE;
  on_track(dialog, s, reinterpret_cast<HWND>(lparam));
  return TRUE;
}

// The two dialogs differ only in the table that describes them (Spec); the
// measure step runs before the state, which points at that table, is kept.
template <const Spec& (*spec_of)()>
INT_PTR dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // Each instantiation has its own static table. The lambdas need no capture because spec_of is a
  // template argument.
  static const settings_dialog::Procedure<ColourDialog> steps{
      .hook = static_cast<UINT>(spec_of().template_id),
      .init = [](HWND d, LPARAM l) { return on_init(d, spec_of(), l); },
      .measure = [](const MEASUREITEMSTRUCT& item) -> UINT {
        return static_cast<int>(item.CtlID) == spec_of().colour_combo ? kItemHeight : 0;
      },
      .command = on_command,
      .draw = draw,
      .help = spec_of().help,
      .other = other};
  return settings_dialog::Dispatch(steps, dialog, message, wparam, lparam);
}

}  // namespace

DensityRange CopyProtectDensityRange(int edit) {
  static const auto read = [](int control) {
    const EditRule* rule = edit_rule::Find(control);
    // A rule without both bounds, or with its bounds crossed, is none.
    if (!rule || rule->nMinValue == kEditNoBound || rule->nMaxValue == kEditNoBound ||
        rule->nMinValue > rule->nMaxValue)
      return DensityRange{};
    return DensityRange{rule->nMinValue, rule->nMaxValue};
  };
  // Both ranges are read at the first call, whichever edit it names. An id other than 2109 gets
  // the copy-protect range, and a rule with only one bound gives the default -1..1.
  static const DensityRange copy_protect = read(2095);
  static const DensityRange stamp = read(2109);
  return edit == 2109 ? stamp : copy_protect;
}

INT_PTR UCopyCAdjustDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return dialog_proc<copy_protect_spec>(dialog, message, wparam, lparam);
}

INT_PTR PspCAdjustDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return dialog_proc<stamp_spec>(dialog, message, wparam, lparam);
}
