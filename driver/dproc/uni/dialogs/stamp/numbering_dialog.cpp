/*
 * Runs a dialog whose combos and start number edit one settings record that belongs to the sheet.
 * A combo choice goes into the record at once and is taken back if the rule check declines it,
 * while the start number is stored only when OK finds it inside the range fixed at opening.
 * Opening fills the combos before selecting in them, since a selection is found by the option rows
 * attached to the entries. The read-only lock only disables controls, so it is applied again after
 * each step that could have changed them.
 */
#include "numbering_dialog.h"

#include "balloons.h"
#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "dialog_dispatch.h"
#include "dialog_texts.h"
#include "hint_panel.h"
#include "option_combo.h"
#include "option_name_tables.h"
#include "page_tables.h"
#include "settings_dialog.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"

#include <common/records/sheet_context.h>
#include <common/ui/driver_help.h>
#include <common/ui/owner_draw.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/field_text.h>
#include <platform/format.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/window.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

constexpr size_t kRangeLabelChars = 47;
constexpr int32_t kFieldMax = 32767;  // nNumberingStartNum is a signed 16-bit field
constexpr WORD kHelpContext = 5441;
constexpr int kStopIcons[] = {2539, 2540, 2541, 2542, 2543};
// The owner-drawn combos: draw and item_height both look an id up here, so a combo missing from
// the list would get neither its row drawing nor its height.
constexpr int kCombos[] = {IDC_NUMBERING_TYPE, IDC_NUMBERING_PAGES, IDC_NUMBERING_COLOR, IDC_NUMBERING_DENSITY};
// Everything a read-only document disables, labels and stop icons left aside as far as they are
// not listed; a new editable control has to be added here to be locked.
constexpr int kLocked[] = {1705, 1706, 1710, 1708, 1717, 1039, 2341, 2342, 1712, 1714, 1715, 1716, 1579, 1032};
constexpr HelpIdPair kHelpMap[] = {{1705, 5450}, {1706, 5450}, {1710, 5460}, {1708, 5460}, {1717, 5470},
                                   {1039, 5470}, {1712, 5480}, {1714, 5480}, {1715, 5480}, {1716, 5480},
                                   {1032, 9510}, {0, 0}};

struct NumberingDialog : settings_dialog::Base {
  // Taken once in on_init, so the edit's limits, the range label and the check in on_ok all use
  // the same two ends.
  NumberRange range;
};

bool declined(int r) { return !settings_dialog::Accepted(r); }

// Maps a combo to the record byte it edits, null for any other id. on_choice tests for null;
// take_row dereferences the result directly, so it may only be given one of these four ids.
BYTE* field_of(OEMDEV& d, int combo) {
  switch (combo) {
    case IDC_NUMBERING_TYPE: return &d.nNumberingType;
    case IDC_NUMBERING_PAGES: return &d.nNumberingMode;
    case IDC_NUMBERING_COLOR: return &d.nNumberingColor;
    case IDC_NUMBERING_DENSITY: return &d.nNumberingDensity;
    default: return nullptr;
  }
}

// Only ever disables and never enables, so it can be repeated freely, and must run last wherever
// other code may have touched the controls.
void lock_if_read_only(HWND dialog, const NumberingDialog& s) {
  if (Sheet_CanEditDocument(s.sheet)) return;
  for (int id : kLocked) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

// Record to controls. A stored value without a matching entry leaves its combo with no selection,
// which on_ok later meets in take_row. Density is not shown, as its combo is neither filled nor
// visible.
void show_record(HWND dialog, const OEMDEV& d) {
  SelectOptionValue(dialog, IDC_NUMBERING_TYPE, d.nNumberingType);
  SelectOptionValue(dialog, IDC_NUMBERING_PAGES, d.nNumberingMode);
  SelectOptionValue(dialog, IDC_NUMBERING_COLOR, d.nNumberingColor);
  ShowNumberEdit(dialog, IDC_NUMBERING_START, IDC_NUMBERING_START_SPIN, d.nNumberingStartNum.get());
}

std::u16string range_format() {
  for (const DispStringItem& row : ui_text::Dlg_NumberingEdit) {
    // An empty keyword ends the table; without a row for the label the result is an empty format,
    // and so an empty label.
    if (row.szKeyword[0] == '\0') break;
    if (row.nCtrlId[0] == IDC_RANGE_LABEL)
      return std::u16string(platform::from_fixed(std::span<const char16_t>(row.szText)));
  }
  return {};
}

void hide(HWND dialog, std::initializer_list<int> ids) {
  for (int id : ids) {
    ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
    // Hiding alone would leave the control enabled.
    EnableWindow(GetDlgItem(dialog, id), FALSE);
  }
}

BOOL on_init(HWND dialog, LPARAM lparam) {
  const ModelInfo* model = uiproc_model_info();
  if (!model) {
    // Without model data there is no range or option set to offer, so the dialog closes as
    // cancelled before any state is created.
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  NumberingDialog* state = settings_dialog::Begin<NumberingDialog>(
      dialog, lparam,
      {.texts = ui_text::Dlg_NumberingEdit.data(), .tooltip = settings_dialog::Tooltip::kNone, .opening_pass = false});
  if (!state) return TRUE;
  NumberingDialog& s = *state;
  s.range = NumberingStartRange();
  const OEMDEV* live = Sheet_GetOEMDev(s.sheet);

  SetNumberEditRange(dialog, IDC_NUMBERING_START, IDC_NUMBERING_START_SPIN, s.range);
  SetDlgItemTextW(dialog, IDC_RANGE_LABEL, NumberingRangeLabel(range_format(), s.range).c_str());
  FillOptionCombo(dialog, IDC_NUMBERING_TYPE, option_name::NME_Type);
  FillOptionCombo(dialog, IDC_NUMBERING_PAGES, option_name::NME_PagetoPrint);
  FillOptionCombo(dialog, IDC_NUMBERING_COLOR, option_name::NME_Color);

  // The rule check runs on filled combos, and show_record follows it so that the selections
  // reflect the record as it stands afterwards.
  DoConstraints(0, dialog, nullptr, 0, -1);
  hint_panel::DispHintControl(dialog, s.sheet, kNumberingTemplate);
  show_record(dialog, *live);
  lock_if_read_only(dialog, s);
  // Hidden combos keep their stored value: take_row accepts a missing choice when the combo is not
  // visible.
  if (!model->fsNumberDlg_Type) hide(dialog, {1705, IDC_NUMBERING_TYPE, 2539});
  if (!model->fsNumberDlg_Color) hide(dialog, {1717, IDC_NUMBERING_COLOR, 2542});
  hide(dialog, {2341, IDC_NUMBERING_DENSITY, 2543});
  return TRUE;
}

void on_choice(HWND dialog, NumberingDialog& s, int combo) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  const OptionItem* row = SelectedOptionRow(dialog, combo);
  BYTE* field = d ? field_of(*d, combo) : nullptr;
  if (!row || !field) return;
  // The new value is in the record while the rules are checked, so the old one is kept for
  // undoing. With 1 stored and 3 picked, a declined check puts 1 back in both record and combo;
  // CB_SETCURSEL sends no CBN_SELCHANGE, so this does not come back here.
  const BYTE before = *field;
  *field = static_cast<BYTE>(row->head.nValue);
  if (declined(DoConstraints(0, dialog, nullptr, static_cast<WORD>(combo), -1))) {
    *field = before;
    SelectOptionValue(dialog, combo, before);
  }
  hint_panel::DispHintControl(dialog, s.sheet, kNumberingTemplate);
}

// True when the focus has to go back to the start number.
bool on_start_left(HWND dialog, NumberingDialog& s) {
  if (DoConstraints(0, dialog, nullptr, IDC_NUMBERING_START, -1) == kConstraintsDeclined) {
    SetFocusDlgItem(dialog, IDC_NUMBERING_START);
    return true;
  }
  hint_panel::DispHintControl(dialog, s.sheet, kNumberingTemplate);
  return false;
}

// The rule check and hints run again only when something went back.
void on_default(HWND dialog, NumberingDialog& s) {
  if (const auto [d, def] = settings_dialog::Defaults(dialog, s); d && def) {
    // Has to be worked out before the copies below, after which both records agree on all five
    // fields.
    const bool changed = d->nNumberingType != def->nNumberingType || d->nNumberingColor != def->nNumberingColor ||
                         d->nNumberingMode != def->nNumberingMode ||
                         d->nNumberingStartNum.get() != def->nNumberingStartNum.get() ||
                         d->nNumberingDensity != def->nNumberingDensity;
    d->nNumberingType = def->nNumberingType;
    d->nNumberingColor = def->nNumberingColor;
    d->nNumberingMode = def->nNumberingMode;
    d->nNumberingStartNum = def->nNumberingStartNum;
    d->nNumberingDensity = def->nNumberingDensity;
    show_record(dialog, *d);
    if (changed) {
      DoConstraints(0, dialog, nullptr, 0, -1);
      hint_panel::DispHintControl(dialog, s.sheet, kNumberingTemplate);
    }
  }
  lock_if_read_only(dialog, s);
}

// A combo's row into its field.
bool take_row(HWND dialog, OEMDEV& d, int combo) {
  const OptionItem* row = SelectedOptionRow(dialog, combo);
  // No choice: a hidden combo leaves the record's byte alone and lets OK go on, a visible one
  // takes the focus and stops it.
  if (!row) return MissingChoiceAllowed(dialog, combo);
  *field_of(d, combo) = static_cast<BYTE>(row->head.nValue);
  return true;
}

bool on_ok(HWND dialog, const NumberingDialog& s) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  if (!d) return true;
  // The checks stop at the first combo that refuses, so the focus stays on that one. Density is
  // not read, and the record keeps its value.
  if (!take_row(dialog, *d, IDC_NUMBERING_TYPE) || !take_row(dialog, *d, IDC_NUMBERING_COLOR) ||
      !take_row(dialog, *d, IDC_NUMBERING_PAGES))
    return false;
  // Text that is no number reads as 0, which no range of the model holds.
  const int64_t start = ReadNumberEdit(dialog, IDC_NUMBERING_START).value_or(0);
  if (!s.range.contains(start)) {
    SetFocusDlgItem(dialog, IDC_NUMBERING_START);
    return false;
  }
  // The cast loses nothing, because NumberingStartRange keeps both ends within 0 to 32767, the
  // positive half of a signed 16-bit field.
  d->nNumberingStartNum.set(static_cast<int16_t>(start));
  return true;
}

void on_command(HWND dialog, NumberingDialog& s, int id, int code) {
  switch (id) {
    case IDC_NUMBERING_TYPE:
    case IDC_NUMBERING_PAGES:
    case IDC_NUMBERING_COLOR:
    case IDC_NUMBERING_DENSITY:
      if (code == CBN_SELCHANGE) on_choice(dialog, s, id);
      break;
    case IDC_NUMBERING_START:
      if (code == EN_CHANGE) FilterNumberEditChange(dialog, IDC_NUMBERING_START);
      // A dialog procedure hands back a message's result through DWLP_MSGRESULT; here 1 reports
      // that the focus was sent back.
      if (code == EN_KILLFOCUS && on_start_left(dialog, s)) SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
      break;
    default:
      // Buttons and other ids go to the shared handling, which calls on_default and on_ok. This
      // branch returns before the lock below; on_default applies its own.
      settings_dialog::Command(dialog, s, id, code, IDC_DEFAULT, kHelpContext, on_default, on_ok);
      return;
  }
  lock_if_read_only(dialog, s);
}

bool draw(HWND dialog, NumberingDialog&, const DRAWITEMSTRUCT& item) {
  const int id = static_cast<int>(item.CtlID);
  if (std::find(std::begin(kCombos), std::end(kCombos), id) != std::end(kCombos)) {
    DrawOptionRow(item);
    return true;
  }
  for (int icon : kStopIcons)
    if (id == icon) return DrawStopInfoIcon(dialog, icon, &item, stop_icon_table());
  return false;
}

// Sent while the controls are made, before WM_INITDIALOG.
UINT item_height(const MEASUREITEMSTRUCT& item) {
  // Needs no dialog state, since none exists this early; other controls get 0.
  const bool combo = std::find(std::begin(kCombos), std::end(kCombos), static_cast<int>(item.CtlID)) != std::end(kCombos);
  return combo ? 16 : 0;
}

constexpr settings_dialog::Procedure<NumberingDialog> kProcedure{
    .hook = kNumberingTemplate, .preproc = true, .init = on_init, .measure = item_height, .command = on_command,
    .draw = draw, .help = kHelpMap};

}  // namespace

NumberRange NumberingStartRange() {
  const ModelInfo* model = uiproc_model_info();
  // A single permitted number when no model is available.
  if (!model) return {1, 1};
  const int32_t low = std::clamp<int32_t>(model->nNME_StartNumberMin, 0, kFieldMax);
  // Clamping from low keeps the range in order: 1 to 99999 becomes 1 to 32767, and a maximum of 3
  // under a minimum of 5 becomes 5 to 5.
  const int32_t high = std::clamp<int32_t>(model->nNME_StartNumberMax, low, kFieldMax);
  return {low, high};
}

std::u16string NumberingRangeLabel(std::u16string_view format, NumberRange range) {
  const platform::FormatArg args[] = {platform::FormatArg(range.nMin), platform::FormatArg(range.nMax)};
  auto formatted = platform::vformat(format, args);
  // If formatting fails, the raw text takes its place, and the length limit below applies to
  // either.
  std::u16string text = formatted ? std::move(*formatted) : std::u16string(format);
  if (text.size() > kRangeLabelChars) text.resize(kRangeLabelChars);
  return text;
}

INT_PTR NumberingDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kProcedure, dialog, message, wparam, lparam);
}
