/*
 * Lets the user pick the ICM method and intent with two groups of radio buttons that edit the
 * sheet's live record directly. Tables pair each radio with its stored value, and show_all and
 * store_all carry values between record and radios through them. A click is stored first, then
 * judged by the constraint rules, undone if not accepted, and shown again. OK stores once more and
 * passes both choices on to the core driver's items.
 */
#include "icm_dialog.h"

#include "balloons.h"
#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "core_items.h"
#include "dialog_dispatch.h"
#include "dialog_texts.h"
#include "hint_panel.h"
#include "page_tables.h"
#include "settings_dialog.h"
#include "tooltips.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"

#include <common/host/system_version.h>
#include <common/records/sheet_context.h>
#include <common/ui/driver_help.h>
#include <common/ui/sheet_accessors.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/window.h>

#include <cstring>
#include <memory>
#include <span>

namespace {

constexpr WORD kHelpContext = 6520;
// The core driver's ICM items, by their public DEVMODE ids.
constexpr BYTE kIcmMethodItem = 10, kIcmIntentItem = 11;

// Pairs of control id and help topic, closed by the pair of zeros.
constexpr HelpIdPair kHelpMap[] = {{1464, 6525}, {1381, 6525}, {1355, 6530}, {1356, 6535}, {1357, 6540},
                                   {1382, 6545}, {1358, 6550}, {1359, 6555}, {1360, 6560}, {1361, 6565},
                                   {1032, 9510}, {0, 0}};

// The radios of each field with the value each stands for.
struct Choice {
  int control;
  BYTE value;
};
// The values do not follow the order of the radios (pictures is 2, graphics 1), so they are looked
// up here and not worked out from a position.
constexpr Choice kMethods[] = {{IDC_HOST, 2}, {IDC_PRINTER, 3}, {IDC_CALIBRATION, 4}};
constexpr Choice kIntents[] = {{IDC_PICTURES, 2}, {IDC_GRAPHICS, 1}, {IDC_PROOF, 3}, {IDC_ICM_MATCH, 4}};

struct IcmDialog : settings_dialog::Base {};

// A value no radio stands for leaves the radios as they are.
void show(HWND dialog, std::span<const Choice> choices, BYTE value) {
  // Looks for the value before touching a radio; otherwise an unknown one would clear the whole
  // group.
  bool listed = false;
  for (const Choice& c : choices) listed |= c.value == value;
  if (!listed) return;
  for (const Choice& c : choices) CheckDlgButton(dialog, c.control, c.value == value ? BST_CHECKED : BST_UNCHECKED);
}

// The checked radio's value; with none checked the field keeps its own.
BYTE checked(HWND dialog, std::span<const Choice> choices, BYTE kept) {
  // The first checked radio wins. The fallback matters when the record holds a value that show
  // could not display.
  for (const Choice& c : choices)
    if (IsDlgButtonChecked(dialog, c.control) == BST_CHECKED) return c.value;
  return kept;
}

void show_all(HWND dialog, const OEMDEV& r) {
  // No ICM (1) shows as the host's way, which OK then stores.
  show(dialog, kMethods, r.ColorICM.nMethod == 1 ? BYTE{2} : r.ColorICM.nMethod);
  show(dialog, kIntents, r.ColorICM.nIntent);
}

void store_all(HWND dialog, OEMDEV& r) {
  // Reads both groups, whichever was clicked. A method of 1 is shown as host, so the first store
  // turns it into 2.
  r.ColorICM.nMethod = checked(dialog, kMethods, r.ColorICM.nMethod);
  r.ColorICM.nIntent = checked(dialog, kIntents, r.ColorICM.nIntent);
}

void hints(HWND dialog, const IcmDialog& s) { hint_panel::DispHintControl(dialog, s.sheet, kIcmTemplate); }

BOOL on_init(HWND dialog, LPARAM lparam) {
  IcmDialog* state =
      settings_dialog::Begin<IcmDialog>(dialog, lparam, {.texts = ui_text::Dlg_ICM.data(), .hint_page = kIcmTemplate});
  // No state means there is no dialog data to fill, so the steps that need the sheet are skipped.
  if (!state) return TRUE;
  IcmDialog& s = *state;
  const OEMDEV* live = Sheet_GetOEMDev(s.sheet);
  show_all(dialog, *live);
  // Without the right to edit, the dialog can still be read: values are shown first, then the
  // choices and the Default button are disabled.
  if (!Sheet_CanEditDocument(s.sheet))
    for (int id : {IDC_METHOD_GROUP, IDC_HOST, IDC_PRINTER, IDC_CALIBRATION, IDC_INTENT_GROUP, IDC_PICTURES,
                   IDC_GRAPHICS, IDC_PROOF, IDC_ICM_MATCH, IDC_DEFAULT})
      EnableWindow(GetDlgItem(dialog, id), FALSE);
  // The system manages colour itself from NT 6.0 on: only the host's way
  // can be chosen there (a stored printer way still shows checked).
  if (IsNT6OrLater())
    for (int id : {IDC_PRINTER, IDC_CALIBRATION}) EnableWindow(GetDlgItem(dialog, id), FALSE);
  return TRUE;
}

// A radio click: stored, checked by the rules; a decline (100) or a refusal
// (101) puts the field's old value back.
void on_radio(HWND dialog, IcmDialog& s, OEMDEV& r, int control, bool method) {
  BYTE& field = method ? r.ColorICM.nMethod : r.ColorICM.nIntent;
  // Must be read before store_all, which overwrites the field. Only the clicked field is put back
  // after a refusal.
  const BYTE kept = field;
  store_all(dialog, r);
  const int answer = DoConstraints(0, dialog, s.tooltip, static_cast<WORD>(control), -1);
  if (!settings_dialog::Accepted(answer)) field = kept;
  hints(dialog, s);
  // Shown from the record even after acceptance, so the radios match whatever the rules left
  // there.
  show_all(dialog, r);
}

void on_default(HWND dialog, IcmDialog& s, OEMDEV& r) {
  SetFocusDlgItem(dialog, IDC_DEFAULT);
  // Without a default record both fields stay, but rules, hints and radios are still brought up to
  // date.
  if (const OEMDEV* def = Sheet_GetDefaultOEMDev(s.sheet, uiproc_model_info())) {
    r.ColorICM.nMethod = def->ColorICM.nMethod;
    r.ColorICM.nIntent = def->ColorICM.nIntent;
  }
  DoConstraints(0, dialog, s.tooltip, 0, -1);
  hints(dialog, s);
  show_all(dialog, r);
}

void on_command(HWND dialog, IcmDialog& s, int id, int code) {
  // Fetched anew for each command; without a record no command is handled.
  OEMDEV* r = Sheet_GetOEMDev(s.sheet);
  if (!r) return;
  switch (id) {
    case IDC_HOST:
    case IDC_PRINTER:
    case IDC_CALIBRATION:
      if (code == BN_CLICKED) on_radio(dialog, s, *r, id, true);
      return;
    case IDC_PICTURES:
    case IDC_GRAPHICS:
    case IDC_PROOF:
    case IDC_ICM_MATCH:
      if (code == BN_CLICKED) on_radio(dialog, s, *r, id, false);
      return;
    default:
      settings_dialog::Command(
          dialog, s, id, code, IDC_DEFAULT, kHelpContext, [&] { on_default(dialog, s, *r); },
          [&] {
            store_all(dialog, *r);
            // The core items count their choices from 0 while the record counts from 1, so method
            // 2 is passed as selection 1. The store comes first so that the items receive the
            // final values.
            UpdateCoreOptItemSel(s.sheet, kIcmMethodItem, r->ColorICM.nMethod - 1);
            UpdateCoreOptItemSel(s.sheet, kIcmIntentItem, r->ColorICM.nIntent - 1);
            return true;
          });
      return;
  }
}

bool draw(HWND dialog, IcmDialog&, const DRAWITEMSTRUCT& item) {
  // False reports that the item was not drawn here.
  if (item.CtlID != IDC_ICM_STOP_ICON) return false;
  DrawStopInfoIcon(dialog, IDC_ICM_STOP_ICON, &item, stop_icon_table());
  return true;
}

// The table Dispatch works from: the template id for the hook and the functions for each kind of
// message.
constexpr settings_dialog::Procedure<IcmDialog> kProcedure{
    .hook = kIcmTemplate, .init = on_init, .command = on_command, .draw = draw, .help = kHelpMap};

}  // namespace

INT_PTR IcmDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kProcedure, dialog, message, wparam, lparam);
}
