/*
 * Runs the perfect binding dialog, which edits the cover mode, cover tray, two cover flags and
 * spine width of the sheet's OEMDEV record. A changed combo or check box goes into the record at
 * once, is judged by DoConstraints, and goes back to its former value if refused. The spine width
 * takes another path: width_entry follows the typing and the arrows, then checks and stores the
 * number on OK. Since the cover mode decides whether the width can be edited, width_rule closes
 * the opening, each combo or check box change, and Default.
 */
#include "perfect_binding_dialog.h"

#include "balloons.h"
#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "dialog_dispatch.h"
#include "dialog_texts.h"
#include "dual_unit.h"
#include "hint_panel.h"
#include "option_name_tables.h"
#include "page_controls.h"
#include "page_tables.h"
#include "settings_dialog.h"
#include "tooltips.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"
#include "width_entry.h"

#include <common/records/option_rows.h>
#include <common/records/sheet_context.h>
#include <common/ui/driver_help.h>
#include <common/ui/owner_draw.h>
#include <common/ui/sheet_accessors.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/text.h>
#include <platform/window.h>

#include <cstring>
#include <memory>
#include <span>
#include <string>

namespace {

using page_controls::checked;
using width_entry::Width;

// Row height for the two combos, reported through item_height.
constexpr UINT kComboItemHeight = 16;

using width_entry::Disable;
using width_entry::EnableIfVisible;
using WidthDialog = width_entry::Dialog;

// ---- perfect binding ---------------------------------------------------------

constexpr uint16_t kPerfectBinding = 2308;
// Describes the spine width once, with its controls, its record field and its limits, so that the
// width_entry functions for showing, stepping and storing all work on the same field.
constexpr Width kSpine{2319, 2320, 2321, &OEMDEV::nSpinWidth_mm, &FieldLimits::PBSpinWidth, 57};
// Switched together by width_rule; this is one control more than kSpine names.
constexpr int kSpineControls[] = {2318, 2319, 2320, 2321};
constexpr HelpIdPair kPerfectBindingHelp[] = {{2310, 12380}, {2311, 12380}, {2312, 12390}, {2313, 12390},
                                              {2314, 12400}, {2315, 12410}, {2316, 12420}, {2318, 12420},
                                              {2319, 12420}, {2320, 12420}, {2321, 12420}, {1032, 9510},
                                              {0, 0}};

// Any id other than the mode combo yields the tray field, so callers must pass one of the two
// combos; pb_command sees to that. check_field works the same way for the two check boxes.
BYTE& combo_field(OEMDEV& d, int combo) { return combo == IDC_MODE_COMBO ? d.nCoverMode : d.nCoverTray; }
BYTE& check_field(OEMDEV& d, int check) { return check == IDC_PERFECT_BINDING_DUPLEX ? d.bCoverDuplex : d.bCoverTrim; }

// Every row of a list with its display text; the item data is the row.
void fill(HWND dialog, int combo, std::span<const OptionItem> rows) {
  SendDlgItemMessageW(dialog, combo, CB_RESETCONTENT, 0, 0);
  for (const OptionItem& row : rows) {
    const std::u16string text(platform::from_fixed(std::span<const char16_t>(row.szDisplay)));
    const LRESULT at = SendDlgItemMessageW(dialog, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // The combo stores just this address, so the table must outlive the list. It points at the
    // row's head, which is what pb_combo gets back as an OptionHead. A text that could not be
    // added gets no data.
    if (at >= 0) SendDlgItemMessageW(dialog, combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&row.head));
  }
}

// Both combos must be filled before this, because it only selects among the rows that are there.
void show_values(HWND dialog, const OEMDEV& d) {
  page_controls::select_value(dialog, IDC_MODE_COMBO, d.nCoverMode);
  page_controls::select_value(dialog, IDC_TRAY_COMBO, d.nCoverTray);
  page_controls::check(dialog, IDC_PERFECT_BINDING_DUPLEX, d.bCoverDuplex != 0);
  page_controls::check(dialog, IDC_PERFECT_BINDING_TRIM, d.bCoverTrim != 0);
  width_entry::Show(dialog, kSpine, d);
}

// The spine width only matters when pages are printed on the cover's spine
// side (Cover_Print_2 and Cover_Print_3); then the permission rule.
void width_rule(HWND dialog, const WidthDialog& s) {
  const OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  // Mode 2 leaves the width disabled and mode 3 enables it; a missing record counts as disabled.
  const bool on = d && d->nCoverMode > 2;
  for (int id : kSpineControls) {
    if (on) EnableIfVisible(dialog, id, true);
    else Disable(dialog, id);
  }
  // Has to come after the loop: 2319 and 2320 are in both lists, and the loop may just have
  // enabled them for a sheet that cannot be edited.
  if (!Sheet_CanEditDocument(s.sheet))
    for (int id : {2310, 2311, 2312, 2313, 2314, 2315, 2319, 2320, IDC_DEFAULT}) Disable(dialog, id);
}

// The constraints read the record, so the new value must already be stored when this is called,
// and the caller undoes it on false.
bool accepted(HWND dialog, const WidthDialog& s, int control) {
  return settings_dialog::Accepted(DoConstraints(0, dialog, s.tooltip, static_cast<WORD>(control), -1));
}

void pb_init(HWND dialog, LPARAM lparam) {
  WidthDialog* s = settings_dialog::Begin<WidthDialog>(dialog, lparam, {.texts = ui_text::Dlg_PerfectBinding.data()});
  if (!s) return;
  OEMDEV& d = *Sheet_GetOEMDev(s->sheet);
  fill(dialog, IDC_MODE_COMBO, table_rows(option_name::PBCoverMode.data()));
  fill(dialog, IDC_TRAY_COMBO, table_rows(option_name::PBCoverTray.data()));
  // The width controls are set up before show_values puts a number into them; pb_default keeps the
  // same order.
  width_entry::SetUp(dialog, kSpine);
  // Enables the mode, tray and check box range first; the closing width_rule takes that back when
  // editing is not allowed.
  for (int id = 2310; id <= 2315; ++id) EnableIfVisible(dialog, id, true);
  show_values(dialog, d);
  hint_panel::DispHintControl(dialog, s->sheet, kPerfectBinding);
  width_rule(dialog, *s);
}

// The field is held by reference, so the store and the undo reach the same byte whichever combo
// changed. With no selected row the record stays as it is.
void pb_combo(HWND dialog, const WidthDialog& s, int combo) {
  OEMDEV& d = *Sheet_GetOEMDev(s.sheet);
  const OptionHead* row = page_controls::selected_row(dialog, combo);
  if (!row) return;
  BYTE& field = combo_field(d, combo);
  const BYTE before = field;
  field = static_cast<BYTE>(row->nValue);
  if (!accepted(dialog, s, combo)) {
    field = before;
    page_controls::select_value(dialog, combo, before);
  }
  hint_panel::DispHintControl(dialog, s.sheet, kPerfectBinding);
  // A new cover mode can switch the spine width on or off, so the rule is applied again once the
  // mode is final, whether accepted or put back.
  width_rule(dialog, s);
}

// Same pattern as pb_combo for a flag: the box is read as 0 or 1, and on refusal both the record
// and the box return to the former state.
void pb_check(HWND dialog, const WidthDialog& s, int check) {
  OEMDEV& d = *Sheet_GetOEMDev(s.sheet);
  BYTE& field = check_field(d, check);
  const BYTE before = field;
  field = checked(dialog, check) ? 1 : 0;
  if (!accepted(dialog, s, check)) {
    field = before;
    page_controls::check(dialog, check, before != 0);
  }
  hint_panel::DispHintControl(dialog, s.sheet, kPerfectBinding);
  width_rule(dialog, s);
}

void pb_default(HWND dialog, const WidthDialog& s) {
  SetFocusDlgItem(dialog, IDC_DEFAULT);
  OEMDEV& d = *Sheet_GetOEMDev(s.sheet);
  const OEMDEV* def = Sheet_GetDefaultOEMDev(s.sheet, uiproc_model_info());
  // Without a default record only the focus has moved.
  if (!def) return;
  d.nCoverMode = def->nCoverMode;
  d.nCoverTray = def->nCoverTray;
  d.bCoverDuplex = def->bCoverDuplex;
  d.bCoverTrim = def->bCoverTrim;
  d.nSpinWidth_mm = def->nSpinWidth_mm;
  width_entry::SetUp(dialog, kSpine);
  show_values(dialog, d);
  // Run for the record as a whole with no control named, and its result is not used, so the
  // defaults are not taken back here. width_rule follows because the default cover mode may differ
  // from the one before.
  DoConstraints(0, dialog, s.tooltip, 0, -1);
  hint_panel::DispHintControl(dialog, s.sheet, kPerfectBinding);
  width_rule(dialog, s);
}

void pb_command(HWND dialog, WidthDialog& s, int id, int code) {
  switch (id) {
    case IDC_MODE_COMBO:
    case IDC_TRAY_COMBO:
      if (code == CBN_SELENDOK) pb_combo(dialog, s, id);
      return;
    case IDC_PERFECT_BINDING_DUPLEX:
    case IDC_PERFECT_BINDING_TRIM:
      if (code == BN_CLICKED) pb_check(dialog, s, id);
      return;
    case IDC_SPINE:
      // EN_UPDATE arrives before the edit control redraws its changed text, so the typed number
      // can be dealt with before it appears.
      if (code == EN_UPDATE) width_entry::OnEditUpdate(dialog, s.sheet, kSpine, *Sheet_GetOEMDev(s.sheet));
      return;
    default:
      // OK checks the width whatever the cover mode: a disabled width is
      // still stored.
      settings_dialog::Command(
          dialog, s, id, code, IDC_DEFAULT, 12370, pb_default,
          [&] { return width_entry::CheckAndStore(dialog, kSpine, *Sheet_GetOEMDev(s.sheet)); });
      return;
  }
}

// Returns true only for the four owner-drawn controls it knows; false tells the caller that
// nothing was drawn.
bool draw(HWND dialog, WidthDialog& s, const DRAWITEMSTRUCT& item) {
  switch (item.CtlID) {
    case IDC_MODE_COMBO:
    case IDC_TRAY_COMBO: DrawOwnerComboItem(s.sheet, &item); return true;
    case IDC_PERFECT_BINDING_STOP_ICON:
      DrawStopInfoIcon(dialog, IDC_PERFECT_BINDING_STOP_ICON, &item, stop_icon_table());
      return true;
    case IDC_HINT_ICON: DrawHintIcon(item); return true;
    default: return false;
  }
}

// The combos ask while they are made, before the dialog has its state.
UINT item_height(const MEASUREITEMSTRUCT& item) {
  return item.CtlID == IDC_MODE_COMBO || item.CtlID == IDC_TRAY_COMBO ? kComboItemHeight : 0;
}

// Passes the id of the spine's up-down control along, so that the shared step code can tell which
// arrows belong to this width. The wparam is not needed for that.
INT_PTR other(HWND dialog, WidthDialog& s, UINT message, WPARAM, LPARAM lparam) {
  return width_entry::StepMessage(dialog, s, message, lparam, kSpine.updown);
}

// The table is constant and holds nothing about an open dialog; that state is the WidthDialog
// handed to the command, draw and other handlers.
constexpr settings_dialog::Procedure<WidthDialog> kProcedure{
    .hook = kPerfectBinding, .init = settings_dialog::SystemFocus<pb_init>, .measure = item_height,
    .command = pb_command, .draw = draw, .help = kPerfectBindingHelp, .other = other};

}  // namespace

INT_PTR PerfectBindingDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kProcedure, dialog, message, wparam, lparam);
}
