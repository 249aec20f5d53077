/*
 * Runs the small dialog in which two combos edit the stamp text and background pattern directly in
 * the sheet's OEMDEV. A choice is written to the record first and then put to the constraints;
 * when they refuse it, the old bytes go back and the combo is selected from the record again.
 * Initialisation and commands arrive through the procedure table at the end, and a sheet that may
 * not be edited has its controls disabled again after the commands handled here.
 */
#include "copy_protect_simple_dialog.h"

#include "control_ids.h"
#include "copy_protect_lists.h"

#include "balloons.h"
#include "constraint_engine.h"
#include "control_visibility.h"
#include "dialog_dispatch.h"
#include "hint_panel.h"
#include "settings_dialog.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"

#include <common/records/sheet_context.h>
#include <common/ui/driver_help.h>
#include <common/ui/sheet_accessors.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/messages.h>
#include <platform/window.h>

namespace {

using settings_dialog::Base;

constexpr WORD kHelpContext = 4700;
constexpr int kLocked[] = {2367, 2129, 2154, 2155, 1032};
constexpr HelpIdPair kHelpMap[] = {{2367, 4731}, {2129, 4731}, {2154, 4920}, {2155, 4920},
                                   {1032, 9510}, {1069, static_cast<DWORD>(-1)}, {0, 0}};

// Only ever disables: for an editable sheet it returns without touching the states that other code
// has set.
void lock_if_read_only(HWND dialog, SheetHandle sheet) {
  if (Sheet_CanEditDocument(sheet)) return;
  for (int id : kLocked) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

BOOL on_init(HWND dialog, LPARAM lparam) {
  Base* state = settings_dialog::Begin<Base>(dialog, lparam,
                                              {.texts = ui_text::Dlg_CopyProtectEdit_2.data(),
                                               .tooltip = settings_dialog::Tooltip::kNone,
                                               .stop_icon_tips = false,
                                               .opening_pass = false});
  if (!state) return TRUE;
  const SheetHandle sheet = state->sheet;
  CPE_FillStringCombo(dialog);
  CPE_FillPatternCombo(dialog);
  // The order matters. The combos need their rows before anything can be selected, the selection
  // follows the constraints so that it shows the record as they leave it, and the lock comes last
  // so that no earlier step can undo it.
  DoConstraints(0, dialog, nullptr, 0, -1);
  hint_panel::DispHintControl(dialog, sheet, kCopyProtectSimpleTemplate);
  CPE_SelectStringCombo(dialog, sheet);
  CPE_SelectPatternCombo(dialog, sheet);
  lock_if_read_only(dialog, sheet);
  return TRUE;
}

bool accepted(HWND dialog, int control) {
  return settings_dialog::Accepted(DoConstraints(0, dialog, nullptr, static_cast<WORD>(control), -1));
}

void on_text(HWND dialog, SheetHandle sheet, OEMDEV& d) {
  // All three bytes are kept because a choice can change the group too. With type 0 and fixed text
  // 2, picking machine-setting row 3 writes type 1 and record 3; a refusal must restore the type
  // as well, or the combo would not return to fixed text 2.
  const BYTE fixed = d.nFixedStamp, record = d.nRecordStamp, type = d.nStampType;
  CPE_StoreStringSel(dialog, sheet);
  if (!accepted(dialog, IDC_COPY_PROTECT_TEXT_COMBO)) {
    d.nFixedStamp = fixed;
    d.nRecordStamp = record;
    d.nStampType = type;
    CPE_SelectStringCombo(dialog, sheet);
  }
}

void on_pattern(HWND dialog, SheetHandle sheet, OEMDEV& d) {
  const BYTE before = d.nBackPattern;
  CPE_StorePatternSel(dialog, sheet);
  if (!accepted(dialog, IDC_COPY_PROTECT_PATTERN_COMBO)) {
    d.nBackPattern = before;
    CPE_SelectPatternCombo(dialog, sheet);
  }
}

void on_default(HWND dialog, SheetHandle sheet, OEMDEV& d) {
  SetFocusDlgItem(dialog, IDC_DEFAULT);
  const OEMDEV* def = Sheet_GetDefaultOEMDev(sheet, uiproc_model_info());
  if (!def) return;
  // Only the four values this dialog edits are taken from the defaults; the rest of the record
  // stays. The combos are selected afterwards because they read the record.
  d.nStampType = def->nStampType;
  d.nFixedStamp = def->nFixedStamp;
  d.nRecordStamp = def->nRecordStamp;
  d.nBackPattern = def->nBackPattern;
  CPE_SelectStringCombo(dialog, sheet);
  CPE_SelectPatternCombo(dialog, sheet);
  DoConstraints(0, dialog, nullptr, 0, -1);
  hint_panel::DispHintControl(dialog, sheet, kCopyProtectSimpleTemplate);
}

// A combo without a row for the stored value keeps the value.
bool on_ok(HWND dialog, SheetHandle sheet) {
  CPE_StoreStringSel(dialog, sheet);
  CPE_StorePatternSel(dialog, sheet);
  return true;
}

void on_command(HWND dialog, Base& s, int id, int code) {
  const SheetHandle sheet = s.sheet;
  OEMDEV* d = Sheet_GetOEMDev(sheet);
  if (!d) return;
  switch (id) {
    case IDC_COPY_PROTECT_TEXT_COMBO:
      // CBN_SELENDOK comes when the user confirms a choice, so a list closed by cancelling stores
      // nothing.
      if (code != CBN_SELENDOK) return;
      on_text(dialog, sheet, *d);
      break;
    case IDC_COPY_PROTECT_PATTERN_COMBO:
      if (code != CBN_SELENDOK) return;
      on_pattern(dialog, sheet, *d);
      break;
    default:
      // This branch returns before the lock at the end of the function, so the default callback
      // applies it itself.
      settings_dialog::Command(
          dialog, s, id, code, IDC_DEFAULT, kHelpContext,
          [&] {
            on_default(dialog, sheet, *d);
            lock_if_read_only(dialog, sheet);
          },
          [&] { return on_ok(dialog, sheet); });
      return;
  }
  lock_if_read_only(dialog, sheet);
}

constexpr settings_dialog::Procedure<Base> kProcedure{
    .hook = kCopyProtectSimpleTemplate, .preproc = true, .init = on_init, .command = on_command, .help = kHelpMap};

}  // namespace

INT_PTR CopyProtectSimpleDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kProcedure, dialog, message, wparam, lparam);
}
