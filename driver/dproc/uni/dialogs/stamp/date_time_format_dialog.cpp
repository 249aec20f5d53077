/*
 * Edits one of two date and time formats in the sheet's settings; the sheet's work data says
 * which. Each change of a combo or the time box is written to that record at once, checked by the
 * constraints and undone if refused, after which the sample text and the control states are
 * brought up to date. OK reads the controls once more and stores all three values together. The
 * functions at the end, which find the record and show the sample, are also usable from outside.
 */
#include "date_time_format_dialog.h"

#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "date_time_sample.h"
#include "dialog_dispatch.h"
#include "dialog_texts.h"
#include "option_combo.h"
#include "option_name_tables.h"
#include "settings_dialog.h"
#include "tooltips.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"

#include <common/records/sheet_context.h>
#include <common/ui/driver_help.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/window.h>

#include <cstring>

namespace {

constexpr WORD kHelpContext = 5900;
constexpr int kLocked[] = {2084, 2085, 2086, 2087, 2088, 2089, 1032};
constexpr HelpIdPair kHelpMap[] = {{2084, 5910}, {2085, 5910}, {2086, 5920}, {2087, 5920},
                                   {2088, 5930}, {2089, 5930}, {1032, 9510}, {0, 0}};

struct DateTimeFormatDialog : settings_dialog::Nested {};

// The time combo is usable only while the time is switched on. The read-only lock runs after that
// step, so it wins even when the time is on.
void update_states(HWND dialog, const DateTimeFormatDialog& s) {
  const DateTimeFormat* f = GetDateTimeFormatTarget(s.sheet);
  EnableWindowIfVisible(GetDlgItem(dialog, IDC_TIME_COMBO), f && f->bTimeFormat.get() != 0 ? TRUE : FALSE);
  if (!Sheet_CanEditDocument(s.sheet))
    for (int id : kLocked) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

// Refills both combos on each call, and the rows must be in place before a value can be selected.
void show_record(HWND dialog, const DateTimeFormat& f) {
  FillOptionCombo(dialog, IDC_DATE_COMBO, option_name::DateFormat);
  FillOptionCombo(dialog, IDC_TIME_COMBO, option_name::TimeFormat);
  SelectOptionValue(dialog, IDC_DATE_COMBO, f.wDateFormat.get());
  SelectOptionValue(dialog, IDC_TIME_COMBO, f.wTimeFormat.get());
  CheckDlgButton(dialog, IDC_TIME_BOX, f.bTimeFormat.get() != 0 ? BST_CHECKED : BST_UNCHECKED);
}

// The sample is built from the controls and the states from the record, so both must already agree
// when this is called.
void refresh(HWND dialog, const DateTimeFormatDialog& s) {
  ShowDateTimeSample(dialog, IDC_DATE_COMBO, IDC_TIME_COMBO, IDC_TIME_BOX, IDC_DATE_TIME_SAMPLE);
  update_states(dialog, s);
}

BOOL on_init(HWND dialog, LPARAM lparam) {
  DateTimeFormatDialog* s = settings_dialog::BeginNested<DateTimeFormatDialog>(dialog, lparam, [&](DateTimeFormatDialog& d) {
    ui_dialogs::ReplaceDlgDispStringCmn(dialog, ui_text::Property_0.data());
    ui_dialogs::ReplaceDlgDispString(dialog, ui_text::Dlg_DateTimeFormat.data());
    settings_dialog::CreateOwnTooltip(dialog, d);
  });
  if (!s) return TRUE;
  show_record(dialog, *GetDateTimeFormatTarget(s->sheet));
  refresh(dialog, *s);
  return TRUE;
}

// A combo's choice stored, checked, and undone when the check refuses it.
void on_choice(HWND dialog, DateTimeFormatDialog& s, int combo, Le<uint16_t>& field) {
  const OptionItem* row = SelectedOptionRow(dialog, combo);
  // Without a selected row nothing is stored and the constraints do not run.
  if (!row) return;
  const uint16_t before = field.get();
  field.set(static_cast<uint16_t>(row->head.nValue));
  const int r = DoConstraints(0, dialog, s.tooltip, static_cast<WORD>(combo), -1);
  // Either result means the new value may not stay. The caller refreshes afterwards, so the sample
  // follows the restored row.
  if (r == kConstraintsDeclined || r == kConstraintsRefused) {
    field.set(before);
    SelectOptionValue(dialog, combo, before);
  }
}

void on_time_box(HWND dialog, DateTimeFormatDialog& s, DateTimeFormat& f) {
  // The old number is kept as it was, not as a yes or no. If the record held 5 and the user clears
  // the box, 0 is written; a refusal brings back 5 and checks the box again.
  const uint32_t before = f.bTimeFormat.get();
  f.bTimeFormat.set(IsDlgButtonChecked(dialog, IDC_TIME_BOX) == BST_CHECKED ? 1 : 0);
  const int r = DoConstraints(0, dialog, s.tooltip, IDC_TIME_BOX, -1);
  if (r == kConstraintsDeclined || r == kConstraintsRefused) {
    f.bTimeFormat.set(before);
    CheckDlgButton(dialog, IDC_TIME_BOX, before ? BST_CHECKED : BST_UNCHECKED);
  }
}

void on_default(HWND dialog, DateTimeFormatDialog& s, DateTimeFormat& f) {
  const auto [live, def] = settings_dialog::Defaults(dialog, s);
  if (!live || !def) return;
  // The same record of the default settings as the one edited.
  const auto offset = reinterpret_cast<const std::byte*>(&f) - reinterpret_cast<const std::byte*>(live);
  // The record being edited lies inside the live settings, so its distance from their start finds
  // its twin in the defaults: a record 40 bytes in is copied from byte 40 there. This needs no
  // second look at which of the two formats is meant, and it leaves the other one alone.
  std::memcpy(static_cast<void*>(&f), reinterpret_cast<const std::byte*>(def) + offset, sizeof f);
  // The controls are shown from the copied record before the refresh, since the sample reads them.
  show_record(dialog, f);
  DoConstraints(0, dialog, s.tooltip, 0, -1);
  refresh(dialog, s);
}

// Both rows must be chosen, the time row even when the time is not printed.
bool on_ok(HWND dialog, DateTimeFormat& f) {
  const OptionItem* date = SelectedOptionRow(dialog, IDC_DATE_COMBO);
  if (!date) {
    SetFocusDlgItem(dialog, IDC_DATE_COMBO);
    return false;
  }
  const OptionItem* time = SelectedOptionRow(dialog, IDC_TIME_COMBO);
  if (!time) {
    SetFocusDlgItem(dialog, IDC_TIME_COMBO);
    return false;
  }
  // Nothing is written until both rows are known, so an OK turned down for a missing choice leaves
  // the record unchanged and the focus on the combo that lacks one.
  f.wDateFormat.set(static_cast<uint16_t>(date->head.nValue));
  f.wTimeFormat.set(static_cast<uint16_t>(time->head.nValue));
  f.bTimeFormat.set(IsDlgButtonChecked(dialog, IDC_TIME_BOX) == BST_CHECKED ? 1 : 0);
  return true;
}

void on_command(HWND dialog, DateTimeFormatDialog& s, int id, int code) {
  // Looked up for each command, so the handlers below work on the record that is the target at
  // that moment.
  DateTimeFormat* f = GetDateTimeFormatTarget(s.sheet);
  if (!f) return;
  switch (id) {
    case IDC_DATE_COMBO:
    case IDC_TIME_COMBO:
      // CBN_SELCHANGE also comes while the user moves through the list with the keys, so the
      // sample keeps up with the highlighted row.
      if (code != CBN_SELCHANGE) return;
      on_choice(dialog, s, id, id == IDC_DATE_COMBO ? f->wDateFormat : f->wTimeFormat);
      refresh(dialog, s);
      return;
    case IDC_TIME_BOX:
      if (code != BN_CLICKED) return;
      on_time_box(dialog, s, *f);
      refresh(dialog, s);
      return;
    default:
      settings_dialog::NestedCommand(
          dialog, s, id, code, IDC_DEFAULT, kHelpContext, [&] { on_default(dialog, s, *f); },
          [&] { return on_ok(dialog, *f); });
      return;
  }
}

// The device hook knows this dialog by its template.
constexpr settings_dialog::Procedure<DateTimeFormatDialog> kProcedure{
    .hook = kDateTimeFormatTemplate, .init = on_init, .command = on_command, .help = kHelpMap};

}  // namespace

DateTimeFormat* GetDateTimeFormatTarget(SheetHandle sheet) {
  OEMDEV* d = Sheet_GetOEMDev(sheet);
  if (!d) return nullptr;
  const PageWorkData* work = Sheet_GetWorkData(sheet);
  // Only the value 1 picks CP_DateTime; another value, or a sheet without work data, gives
  // DPE_DateTime. The pointer leads into the sheet's own settings, so writing through it changes
  // them directly. Null means the sheet has no settings.
  return work && work->byDateTimeFormatTarget == 1 ? &d->CP_DateTime : &d->DPE_DateTime;
}

// Works from the control ids it is given and reads no record, so it shows what is selected at
// present. A cleared time box passes a null time row, even if the time combo has a selection.
void ShowDateTimeSample(HWND dialog, int date_combo, int time_combo, int time_box, int control) {
  const OptionItem* date = SelectedOptionRow(dialog, date_combo);
  const OptionItem* time =
      IsDlgButtonChecked(dialog, time_box) == BST_CHECKED ? SelectedOptionRow(dialog, time_combo) : nullptr;
  SetDlgItemTextW(dialog, control, DateTimeSampleText(date, time).c_str());
}

INT_PTR DateTimeFormatDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kProcedure, dialog, message, wparam, lparam);
}
