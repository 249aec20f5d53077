/*
 * Takes one width through an edit and an up-down and keeps it in the sheet record's nTABWidth_mm.
 * Nearly all the work on the number is done by width_entry, driven by the descriptor kTabWidth,
 * while this code supplies the control numbers, the Default action and the enabling. Typing stores
 * a value that is in range at once, and OK checks the text again before it accepts.
 */
#include "tab_image_shift_dialog.h"

#include "balloons.h"
#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "dialog_dispatch.h"
#include "hint_panel.h"
#include "settings_dialog.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"
#include "width_entry.h"

#include <common/records/sheet_context.h>
#include <common/ui/owner_draw.h>
#include <common/ui/sheet_accessors.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/messages.h>
#include <platform/window.h>

namespace {

using width_entry::Disable;
using width_entry::EnableIfVisible;
using width_entry::Width;
using WidthDialog = width_entry::Dialog;

constexpr uint16_t kTabImageShift = 2322;
// Ties edit 2325, up-down 2326 and range label 2327 to the record field, its limits and the
// warning slot; the handlers pass this one descriptor on.
constexpr Width kTabWidth{2325, 2326, 2327, &OEMDEV::nTABWidth_mm, &FieldLimits::TABImageShift, 55};
constexpr HelpIdPair kTabHelp[] = {{2324, 12440}, {2325, 12440}, {2326, 12440}, {2327, 12440}, {1032, 9510}, {0, 0}};

void tab_enable(HWND dialog, const WidthDialog& s) {
  for (int id = 2324; id <= 2327; ++id) EnableIfVisible(dialog, id, true);
  // Must follow the enabling loop, which would otherwise turn the edit and up-down back on in a
  // read-only document.
  if (!Sheet_CanEditDocument(s.sheet))
    for (int id : {2325, 2326, IDC_DEFAULT}) Disable(dialog, id);
}

void tab_init(HWND dialog, LPARAM lparam) {
  WidthDialog* s = settings_dialog::Begin<WidthDialog>(dialog, lparam, {.texts = ui_text::Dlg_TABImageShift.data()});
  if (!s) return;
  // The range goes in before the value because an up-down holds its position within its range.
  width_entry::SetUp(dialog, kTabWidth);
  width_entry::Show(dialog, kTabWidth, *Sheet_GetOEMDev(s->sheet));
  hint_panel::DispHintControl(dialog, s->sheet, kTabImageShift);
  tab_enable(dialog, *s);
}

void tab_default(HWND dialog, const WidthDialog& s) {
  SetFocusDlgItem(dialog, IDC_DEFAULT);
  OEMDEV& d = *Sheet_GetOEMDev(s.sheet);
  const OEMDEV* def = Sheet_GetDefaultOEMDev(s.sheet, uiproc_model_info());
  // With no default record the width and the controls stay as they are.
  if (!def) return;
  d.nTABWidth_mm = def->nTABWidth_mm;
  width_entry::SetUp(dialog, kTabWidth);
  width_entry::Show(dialog, kTabWidth, d);
  DoConstraints(0, dialog, s.tooltip, 0, -1);
  hint_panel::DispHintControl(dialog, s.sheet, kTabImageShift);
  tab_enable(dialog, s);
}

void tab_command(HWND dialog, WidthDialog& s, int id, int code) {
  if (id == 2325) {
    // The edit's other notifications end here too and do not reach the shared command handling.
    if (code == EN_UPDATE) width_entry::OnEditUpdate(dialog, s.sheet, kTabWidth, *Sheet_GetOEMDev(s.sheet));
    return;
  }
  settings_dialog::Command(
      dialog, s, id, code, IDC_DEFAULT, 12430, tab_default,
      [&] { return width_entry::CheckAndStore(dialog, kTabWidth, *Sheet_GetOEMDev(s.sheet)); });
}

bool draw(HWND, WidthDialog&, const DRAWITEMSTRUCT& item) {
  if (item.CtlID != IDC_HINT_ICON) return false;
  DrawHintIcon(item);
  return true;
}

INT_PTR other(HWND dialog, WidthDialog& s, UINT message, WPARAM, LPARAM lparam) {
  // Passing this dialog's up-down number makes notifications from other controls answer FALSE.
  return width_entry::StepMessage(dialog, s, message, lparam, kTabWidth.updown);
}

constexpr settings_dialog::Procedure<WidthDialog> kProcedure{
    .hook = kTabImageShift, .init = settings_dialog::SystemFocus<tab_init>, .command = tab_command, .draw = draw,
    .help = kTabHelp, .other = other};

}  // namespace

INT_PTR TabImageShiftDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kProcedure, dialog, message, wparam, lparam);
}
