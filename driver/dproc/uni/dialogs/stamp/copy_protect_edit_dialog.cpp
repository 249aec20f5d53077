/*
 * Runs the copy-protect edit dialog: a tab control over two child page dialogs, one for the
 * printed items and one for the pattern, both changing the sheet's OEMDEV record as the user
 * works. On a tab change the dialog sends the current page kCopyProtectPageLeave, where a nonzero
 * answer keeps it there, then kCopyProtectPageRefresh to the next page before showing it. Both
 * pages run through page_proc, which picks their handlers from a PageProcs table. A choice is
 * written to the record, checked by DoConstraints and put back when declined. Models with dialog
 * type 2 use another template for the pattern page.
 */
#include "copy_protect_edit_dialog.h"

#include "balloons.h"
#include "colour_swatches.h"
#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "copy_protect_colour_dialogs.h"
#include "copy_protect_lists.h"
#include "date_time_format_dialog.h"
#include "date_time_sample.h"
#include "devproc_binding.h"
#include "dialog_dispatch.h"
#include "dialog_texts.h"
#include "dlg_preproc.h"
#include "modal_dialogs.h"
#include "option_combo.h"
#include "option_name_tables.h"
#include "page_spine.h"
#include "page_utils.h"
#include "resource_libraries.h"
#include "settings_dialog.h"
#include "share_number_dialog.h"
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
#include <platform/gdi.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/resource_id.h>
#include <platform/resources.h>
#include <platform/window.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

namespace {

constexpr int kStampPageId = 104;
constexpr WORD kHelpContext = 4700;
// ShowMsgTableWarning is given offsets, slot times 290: 7 * 290 = 2030 for the caption and 260 *
// 290 = 75400 for the text.
constexpr int kWarningCaptionSlot = 7, kNoItemSlot = 260, kSlotChars = 290;

// The two results after which the caller must put back both the field and the control.
bool declined(int r) { return r == kConstraintsDeclined || r == kConstraintsRefused; }
// The pages store their sheet in DWLP_USER in on_init; before that this gives null.
SheetHandle sheet_of(HWND window) { return reinterpret_cast<SheetHandle>(GetWindowLongPtrW(window, DWLP_USER)); }
HWND stamp_tooltip(HWND page) { return PageToolTipWnd(sheet_of(page), kStampPageId); }
// Without model information the dialog counts as the ordinary type.
bool dialog_type2() {
  const ModelInfo* m = uiproc_model_info();
  return m && m->fsCopyProtect_DlgType == 2;
}
void check(HWND w, int id, bool on) { CheckDlgButton(w, id, on ? BST_CHECKED : BST_UNCHECKED); }
// An indeterminate box counts as unchecked.
bool checked(HWND w, int id) { return IsDlgButtonChecked(w, id) == BST_CHECKED; }
void disable(HWND w, std::initializer_list<int> ids) {
  for (int id : ids) EnableWindow(GetDlgItem(w, id), FALSE);
}
// Both ends are included, and every id in between is touched, so the ranges depend on how the
// template numbers its controls.
void disable_range(HWND w, int first, int last) {
  for (int id = first; id <= last; ++id) EnableWindow(GetDlgItem(w, id), FALSE);
}
void hide(HWND w, std::initializer_list<int> ids) {
  for (int id : ids) ShowWindow(GetDlgItem(w, id), SW_HIDE);
}
std::u16string display_of(const OptionItem* row) {
  return row ? std::u16string(platform::from_fixed(std::span<const char16_t>(row->szDisplay))) : std::u16string();
}
// A page's answer to the dialog's messages.
INT_PTR answer(HWND page, LRESULT value) {
  // A dialog procedure's own return value says only that the message was handled; SendMessage
  // returns what is stored in DWLP_MSGRESULT.
  SetWindowLongPtrW(page, DWLP_MSGRESULT, value);
  return TRUE;
}

// A BYTE field's combo choice stored, checked and undone when refused.
void choose_byte(HWND page, int combo, BYTE& field, HWND tooltip) {
  const OptionItem* row = SelectedOptionRow(page, combo);
  // Without a selected row the stored value stays.
  if (!row) return;
  const BYTE before = field;
  // Stored before the check because DoConstraints receives the control's id and not the proposed
  // value.
  field = static_cast<BYTE>(row->head.nValue);
  if (declined(DoConstraints(0, page, tooltip, static_cast<WORD>(combo), -1))) {
    field = before;
    SelectOptionValue(page, combo, before);
  }
}
// The same steps as choose_byte for a 16-bit field, which is read and written through get and set.
void choose_short(HWND page, int combo, Le<int16_t>& field, HWND tooltip) {
  const OptionItem* row = SelectedOptionRow(page, combo);
  if (!row) return;
  const int16_t before = field.get();
  field.set(static_cast<int16_t>(row->head.nValue));
  if (declined(DoConstraints(0, page, tooltip, static_cast<WORD>(combo), -1))) {
    field.set(before);
    SelectOptionValue(page, combo, before);
  }
}

// === the print-item page ======================================================

namespace print_items {

constexpr int kStamp = 2128, kText = IDC_COPY_PROTECT_TEXT_COMBO, kDateTime = 2130, kDateTimeText = 2132;
// The five items that can be printed. on_leave wants at least one of them checked, and field_of
// maps each to its record field.
constexpr int kChecks[] = {kStamp, kDateTime, IDC_SERIAL, IDC_SHARE, IDC_JOB};
constexpr int kAngleImage = 11100, kAngleMask = 11101;
constexpr HelpIdPair kHelpMap[] = {
    {2127, 4720}, {2128, 4730}, {2129, 4730}, {2130, 4740}, {2131, 4750}, {2132, 4750}, {2133, 4760},
    {2134, 4770}, {2135, 4780}, {2136, 4790}, {2137, 4790}, {2138, 4800}, {2139, 4810}, {2140, 4820},
    {2141, 4830}, {2142, 4830}, {2143, 4840}, {2144, 4840}, {1032, 9510}, {2581, 4850}, {0, 0}};

// Any id not listed ends at bJobNumber, so callers must pass one of kChecks; a new item needs a
// case here as well as an entry there.
BYTE& field_of(OEMDEV& d, int id) {
  switch (id) {
    case kStamp: return d.bStamp;
    case kDateTime: return d.bTimeDate;
    case IDC_SERIAL: return d.bSerialNo;
    case IDC_SHARE: return d.bDistributionNumber;
    default: return d.bJobNumber;
  }
}

void show_date_time(HWND page, const OEMDEV& d) {
  // Without a sample the control keeps the text it has.
  if (const auto sample = DateTimeRecordSample(d.CP_DateTime)) SetDlgItemTextW(page, kDateTimeText, sample->c_str());
}

void show_start_number(HWND page, const OEMDEV& d) {
  SetDlgItemTextW(page, IDC_START_TEXT, ShareNumberText(d.dwStartNumber.get(), d.bDigit.get() != 0).c_str());
}

void show_record(HWND page, SheetHandle sheet, const OEMDEV& d) {
  // The cast serves only to share field_of with the writing callers; nothing is written here.
  for (int id : kChecks) check(page, id, field_of(const_cast<OEMDEV&>(d), id) != 0);
  CPE_SelectStringCombo(page, sheet);
  SelectOptionValue(page, IDC_PRINT_ITEM_SIZE, d.nPatternSize);
  SelectOptionValue(page, IDC_PRINT_ITEM_ANGLE, d.nAngle.get());
  show_date_time(page, d);
  show_start_number(page, d);
}

// The order matters: controls first follow their check boxes, and the lock for a document that
// cannot be edited comes last so that it overrides them.
void enable_states(HWND page, SheetHandle sheet, const OEMDEV& d) {
  EnableDlgItemIfVisible(page, kText, d.bStamp != 0);
  for (int id : {2131, 2132, 2133}) EnableDlgItemIfVisible(page, id, d.bTimeDate != 0);
  for (int id : {2136, 2137, 2138}) EnableDlgItemIfVisible(page, id, d.bDistributionNumber != 0);
  if (dialog_type2()) hide(page, {2230, 2135, 2136, 2137, 2138, 2139});
  if (!Sheet_CanEditDocument(sheet)) {
    // The ranges step over 2133 and 2138, which therefore keep the state their check boxes gave
    // them above.
    disable_range(page, 2127, 2132);
    disable_range(page, 2134, 2137);
    disable_range(page, 2139, 2144);
    disable(page, {IDC_COPY_PROTECT_REFLECT, IDC_DEFAULT});
  }
}

BOOL on_init(HWND page, LPARAM lparam) {
  const auto sheet = reinterpret_cast<SheetHandle>(lparam);
  OEMDEV* d = Sheet_GetOEMDev(sheet);
  // The sheet is not stored in this case, so page_proc leaves the page's later messages to default
  // handling.
  if (!d) return TRUE;
  SetWindowLongPtrW(page, DWLP_USER, lparam);
  ui_dialogs::ReplaceDlgDispStringCmn(page, ui_text::Property_0.data());
  ui_dialogs::ReplaceDlgDispString(page, ui_text::Dlg_CopyProtectEdit_1.data());
  // A record with no item at all would break the rule that on_leave enforces, so the page opens
  // with the stamp on, type 0 and fixed stamp 1.
  if (!d->bStamp && !d->bTimeDate && !d->bSerialNo && !d->bDistributionNumber && !d->bJobNumber) {
    d->bStamp = 1;
    d->nStampType = 0;
    d->nFixedStamp = 1;
  }
  // Forgets the box remembered from an earlier opening; until a box is cleared, on_leave falls
  // back to the stamp.
  if (PageWorkData* work = Sheet_GetWorkData(sheet)) work->nCopyProtectLastUnchecked = 0;
  CreateStopIconTips(page, stop_icon_table());
  StoreStopIconRect(page, stop_icon_table());
  // The constraints run before the controls are filled, so show_record displays the record as they
  // left it.
  DoConstraints(0, page, nullptr, 0, -1);
  CPE_FillStringCombo(page);
  FillOptionCombo(page, IDC_PRINT_ITEM_SIZE, option_name::CPE_TextSize);
  FillOptionCombo(page, IDC_PRINT_ITEM_ANGLE, option_name::CPE_TextAngle);
  show_record(page, sheet, *d);
  enable_states(page, sheet, *d);
  hide(page, {IDC_COPY_PROTECT_REFLECT});
  return TRUE;
}

// Clicking a box changes its field, and a declined change restores both. Afterwards the work data
// remembers this box if its field is now off, or 0 if it is on: clearing the serial number as the
// last item makes on_leave check the serial number again.
void on_check(HWND page, SheetHandle sheet, OEMDEV& d, int id) {
  BYTE& field = field_of(d, id);
  const BYTE before = field;
  field = checked(page, id) ? 1 : 0;
  if (declined(DoConstraints(0, page, stamp_tooltip(page), static_cast<WORD>(id), -1))) {
    field = before;
    check(page, id, before != 0);
  }
  // This reads the field after a possible undo, so a refused clearing is not remembered as one.
  if (PageWorkData* work = Sheet_GetWorkData(sheet)) work->nCopyProtectLastUnchecked = field ? 0 : id;
}

void on_text(HWND page, SheetHandle sheet, OEMDEV& d) {
  // All three fields are saved, as together they describe the combo's choice, and they have to be
  // restored together before the combo is selected again.
  const BYTE fixed = d.nFixedStamp, record = d.nRecordStamp, type = d.nStampType;
  CPE_StoreStringSel(page, sheet);
  if (declined(DoConstraints(0, page, stamp_tooltip(page), kText, -1))) {
    d.nFixedStamp = fixed;
    d.nRecordStamp = record;
    d.nStampType = type;
    CPE_SelectStringCombo(page, sheet);
  }
}

void on_date_time_button(HWND page, SheetHandle sheet, OEMDEV& d) {
  // Set before the dialog opens, since the dialog itself is passed nothing but the sheet.
  if (PageWorkData* work = Sheet_GetWorkData(sheet)) work->byDateTimeFormatTarget = 1;
  if (ui_dialogs::MyDialogBox(dialogres_module(), page, kDateTimeFormatTemplate, DateTimeFormatDlgProc,
                              reinterpret_cast<LPARAM>(sheet)) == IDOK)
    show_date_time(page, d);
}

void on_share_button(HWND page, SheetHandle sheet, OEMDEV& d) {
  // As with the date dialog, the caller's mark goes through the work data and the text is
  // refreshed only after OK.
  if (PageWorkData* work = Sheet_GetWorkData(sheet)) work->byShareNumberCaller = 1;
  if (ui_dialogs::MyDialogBox(dialogres_module(), page, kShareNumberTemplate, ShareNumberDlgProc,
                              reinterpret_cast<LPARAM>(sheet)) == IDOK)
    show_start_number(page, d);
}

void on_default(HWND page, SheetHandle sheet, OEMDEV& d) {
  SetFocusDlgItem(page, IDC_DEFAULT);
  const OEMDEV* def = Sheet_GetDefaultOEMDev(sheet, uiproc_model_info());
  if (!def) return;
  // Only the fields of this page are copied, so the pattern page keeps its settings. The
  // constraints run after the controls show the defaults, and on_command then updates the enabled
  // states.
  d.bStamp = def->bStamp;
  d.nStampType = def->nStampType;
  d.nFixedStamp = def->nFixedStamp;
  d.nRecordStamp = def->nRecordStamp;
  d.bTimeDate = def->bTimeDate;
  d.CP_DateTime = def->CP_DateTime;
  d.bSerialNo = def->bSerialNo;
  d.bDistributionNumber = def->bDistributionNumber;
  d.dwStartNumber = def->dwStartNumber;
  d.bDigit = def->bDigit;
  d.bJobNumber = def->bJobNumber;
  d.nPatternSize = def->nPatternSize;
  d.nAngle = def->nAngle;
  show_record(page, sheet, d);
  DoConstraints(0, page, stamp_tooltip(page), 0, -1);
}

// Leaving with no item: the warning, and the item unchecked last checked
// again; without the warning's text leaving is allowed.
LRESULT on_leave(HWND page, SheetHandle sheet, OEMDEV& d) {
  // Counts the boxes on screen, not the record's fields.
  const bool any = std::any_of(std::begin(kChecks), std::end(kChecks), [&](int id) { return checked(page, id); });
  if (!any && ShowMsgTableWarning(page, kWarningCaptionSlot * kSlotChars, kNoItemSlot * kSlotChars)) {
    const PageWorkData* work = Sheet_GetWorkData(sheet);
    const int last = work && work->nCopyProtectLastUnchecked ? work->nCopyProtectLastUnchecked : kStamp;
    SetFocusDlgItem(page, last);
    check(page, last, true);
    // The field is set along with the box, as CheckDlgButton sends no click that would run
    // on_check. enable_states then opens the controls that depend on this item.
    field_of(d, last) = 1;
    enable_states(page, sheet, d);
    // Nonzero keeps the user here: the dialog then blocks the tab change or does not close on OK.
    return 1;
  }
  // From here the controls are written back once more; a combo with no selection leaves its field
  // alone.
  for (int id : kChecks) field_of(d, id) = checked(page, id) ? 1 : 0;
  CPE_StoreStringSel(page, sheet);
  if (const OptionItem* row = SelectedOptionRow(page, IDC_PRINT_ITEM_SIZE))
    d.nPatternSize = static_cast<BYTE>(row->head.nValue);
  if (const OptionItem* row = SelectedOptionRow(page, IDC_PRINT_ITEM_ANGLE))
    d.nAngle.set(static_cast<int16_t>(row->head.nValue));
  return 0;
}

// Cases that break can change what is enabled and so reach enable_states; the two button cases
// return, because their dialogs are followed only by a new text on the page.
void on_command(HWND page, SheetHandle sheet, OEMDEV& d, int id, int code) {
  switch (id) {
    case kStamp:
    case kDateTime:
    case IDC_SERIAL:
    case IDC_SHARE:
    case IDC_JOB:
      if (code != BN_CLICKED) return;
      on_check(page, sheet, d, id);
      break;
    case kText:
      if (code != CBN_SELENDOK) return;
      on_text(page, sheet, d);
      break;
    case IDC_PRINT_ITEM_SIZE:
      if (code != CBN_SELENDOK) return;
      choose_byte(page, IDC_PRINT_ITEM_SIZE, d.nPatternSize, stamp_tooltip(page));
      break;
    case IDC_PRINT_ITEM_ANGLE:
      if (code != CBN_SELENDOK) return;
      choose_short(page, IDC_PRINT_ITEM_ANGLE, d.nAngle, stamp_tooltip(page));
      break;
    case IDC_PRINT_ITEM_DATE_TIME_BUTTON:
      if (code == BN_CLICKED) on_date_time_button(page, sheet, d);
      return;
    case IDC_SHARE_BUTTON:
      if (code == BN_CLICKED) on_share_button(page, sheet, d);
      return;
    case IDC_DEFAULT:
      if (code != BN_CLICKED) return;
      on_default(page, sheet, d);
      break;
    default: return;
  }
  enable_states(page, sheet, d);
}

bool draw(HWND page, const DRAWITEMSTRUCT& item) {
  if (item.CtlID == IDC_PRINT_ITEM_ANGLE) {
    DrawOwnerItem(&item, [&] {
      FillItemBackground(&item);
      const auto* row = reinterpret_cast<const OptionItem*>(item.itemData);
      // The cell within the image strip: value 0 takes cell 2, value 1 takes cell 1, and any other
      // value or an item without a row takes cell 0.
      const int cell = !row ? 0 : row->head.nValue == 0 ? 2 : row->head.nValue == 1 ? 1 : 0;
      DrawItemBitmapText(&item, imageres_module(), kAngleImage, kAngleMask, cell, display_of(row).c_str(), 32, 32);
    });
    return true;
  }
  // The stop icon is drawn from the table whose rectangle was stored in on_init.
  if (item.CtlID == 2230) return DrawStopInfoIcon(page, 2230, &item, stop_icon_table());
  return false;
}

}  // namespace print_items

// === the pattern page =========================================================

namespace pattern {

constexpr int kPattern = IDC_COPY_PROTECT_PATTERN_COMBO, kColour = 2157, kColourButton = 2158, kStampPlacement = 2161;
// The combos whose items hold a 32 x 32 picture; page_proc gives them the taller item height.
constexpr int kTall[] = {IDC_EFFECT, IDC_PATTERN_PLACEMENT, kStampPlacement};
constexpr HelpIdPair kHelpMap[] = {
    {2146, static_cast<DWORD>(-1)}, {2147, 4870}, {2148, 4880}, {2149, 4890}, {2150, 4900}, {2151, 4900},
    {2152, 4910}, {2153, 4910}, {2154, 4920}, {2155, 4920}, {2156, 4930}, {2157, 4930}, {2158, 4940},
    {2159, 4950}, {2160, 4960}, {2161, 4960}, {2162, 4970}, {2105, 4970}, {2164, 4980}, {1032, 9510},
    {2581, 4850}, {0, 0}};

// Only 1, 6 and 7 have a swatch here. Any other value gives 0, which DrawColourItem takes as no
// swatch, unlike ColourSwatchBitmap, which falls back to black.
int colour_bitmap(int value) {
  switch (value) {
    case 1: return 1068;
    case 6: return 1071;
    case 7: return 1069;
    default: return 0;
  }
}

void show_record(HWND page, SheetHandle sheet, const OEMDEV& d) {
  // Both buttons are set from the one field, so exactly one is checked whatever nonzero value it
  // holds.
  check(page, IDC_PATTERN_COPY_PROTECT, d.bCompositeMethod != 0);
  check(page, IDC_STAMP_PATTERN, d.bCompositeMethod == 0);
  SelectOptionValue(page, IDC_EFFECT, d.nPattern);
  SelectOptionValue(page, IDC_PATTERN_PLACEMENT, d.nCPE_CP_Placement);
  SelectOptionValue(page, kColour, d.nCPE_CP_Color.get());
  // A type-2 page stops here, and on_leave likewise does not write the stamp fields for it.
  if (dialog_type2()) return;
  CPE_SelectPatternCombo(page, sheet);
  SelectOptionValue(page, kStampPlacement, d.nCPE_SS_Placement);
  SelectOptionValue(page, IDC_STAMP_COLOUR, d.nCPE_SS_Color.get());
}

void enable_states(HWND page, SheetHandle sheet, const OEMDEV& d) {
  // The two groups are opposites: 2149 to 2158 follow a nonzero bCompositeMethod, the controls
  // below follow zero.
  for (int id = 2149; id <= 2158; ++id) EnableDlgItemIfVisible(page, id, d.bCompositeMethod != 0);
  for (int id : {2159, 2160, 2161, 2162, 2105, 2164}) EnableDlgItemIfVisible(page, id, d.bCompositeMethod == 0);
  if (!Sheet_CanEditDocument(sheet)) {
    // The range ends before the colour button, 2158, so with the copy-protect method its dialog
    // can still be opened to look at; that dialog disables its own controls.
    disable_range(page, 2147, 2157);
    disable_range(page, 2159, 2162);
    disable(page, {2105, IDC_COPY_PROTECT_REFLECT, IDC_DEFAULT});
  }
  // Comes after the enabling above, which would otherwise turn the colour controls on again for a
  // monochrome printer.
  if (SheetPrinterIsMono(sheet)) disable(page, {2156, 2157, 2162, 2105});
}

BOOL on_init(HWND page, LPARAM lparam) {
  const auto sheet = reinterpret_cast<SheetHandle>(lparam);
  const OEMDEV* d = Sheet_GetOEMDev(sheet);
  if (!d) return TRUE;
  SetWindowLongPtrW(page, DWLP_USER, lparam);
  ui_dialogs::ReplaceDlgDispStringCmn(page, ui_text::Property_0.data());
  ui_dialogs::ReplaceDlgDispString(page, ui_text::Dlg_CopyProtectEdit_1.data());
  StoreStopIconRect(page, stop_icon_table());
  // The combos need their rows before show_record can select the stored values. No constraints run
  // here; the refresh message runs them before the page is first shown.
  FillOptionCombo(page, IDC_EFFECT, option_name::CPE_CP_Effect);
  FillOptionCombo(page, IDC_PATTERN_PLACEMENT, option_name::CPE_CP_Placement);
  CPE_FillPatternCombo(page);
  FillOptionCombo(page, kColour, option_name::CPE_CP_Color_1);
  FillOptionCombo(page, kStampPlacement, option_name::CPE_SS_Placement);
  FillOptionCombo(page, IDC_STAMP_COLOUR, option_name::CPE_SS_Color);
  show_record(page, sheet, *d);
  enable_states(page, sheet, *d);
  // The colours are kept but not chosen here; their dialogs hide them too.
  hide(page, {2156, 2157, 2162, 2105, IDC_COPY_PROTECT_REFLECT});
  return TRUE;
}

void on_radio(HWND page, OEMDEV& d, int id) {
  const BYTE before = d.bCompositeMethod;
  // Both buttons are set explicitly, then the field is read back from the first. Clicking the
  // stamp button gives 0, clicking the other gives 1.
  check(page, id, true);
  check(page, id == IDC_PATTERN_COPY_PROTECT ? IDC_STAMP_PATTERN : IDC_PATTERN_COPY_PROTECT, false);
  d.bCompositeMethod = checked(page, IDC_PATTERN_COPY_PROTECT) ? 1 : 0;
  if (declined(DoConstraints(0, page, stamp_tooltip(page), static_cast<WORD>(id), -1))) {
    d.bCompositeMethod = before;
    check(page, IDC_PATTERN_COPY_PROTECT, before != 0);
    check(page, IDC_STAMP_PATTERN, before == 0);
  }
  // Redrawn after a refusal as well, when the picture again has to match the restored method.
  InvalidateRect(GetDlgItem(page, IDC_PATTERN_PICTURE), nullptr, TRUE);
}

void on_pattern(HWND page, SheetHandle sheet, OEMDEV& d) {
  const BYTE before = d.nBackPattern;
  CPE_StorePatternSel(page, sheet);
  if (declined(DoConstraints(0, page, stamp_tooltip(page), kPattern, -1))) {
    d.nBackPattern = before;
    CPE_SelectPatternCombo(page, sheet);
  }
}

// The colour dialog works on the same sheet record, so after OK the new colour can be read from d.
// After Cancel that dialog has restored its opening values and the combo is still right.
void on_colour_dialog(HWND page, SheetHandle sheet, const OEMDEV& d, bool stamp) {
  const INT_PTR r = ui_dialogs::MyDialogBox(dialogres_module(), page,
                                            stamp ? kStampColourTemplate : kCopyProtectColourTemplate,
                                            stamp ? PspCAdjustDlgProc : UCopyCAdjustDlgProc,
                                            reinterpret_cast<LPARAM>(sheet));
  if (r != IDOK) return;
  if (stamp)
    SelectOptionValue(page, IDC_STAMP_COLOUR, d.nCPE_SS_Color.get());
  else
    SelectOptionValue(page, kColour, d.nCPE_CP_Color.get());
}

void on_default(HWND page, SheetHandle sheet, OEMDEV& d) {
  SetFocusDlgItem(page, IDC_DEFAULT);
  const OEMDEV* def = Sheet_GetDefaultOEMDev(sheet, uiproc_model_info());
  if (!def) return;
  d.bCompositeMethod = def->bCompositeMethod;
  d.nPattern = def->nPattern;
  d.nBackPattern = def->nBackPattern;
  d.nCPE_CP_Placement = def->nCPE_CP_Placement;
  d.nCPE_CP_Color = def->nCPE_CP_Color;
  d.nCPE_SS_Placement = def->nCPE_SS_Placement;
  d.nCPE_SS_Color = def->nCPE_SS_Color;
  // Densities and contrast are not shown on this page, but they belong to its colour dialogs and
  // are reset with it.
  d.nCPE_CP_Density = def->nCPE_CP_Density;
  d.nCPE_CP_Contrast = def->nCPE_CP_Contrast;
  d.nCPE_SS_Density = def->nCPE_SS_Density;
  show_record(page, sheet, d);
  DoConstraints(0, page, stamp_tooltip(page), 0, -1);
  if (!dialog_type2()) InvalidateRect(GetDlgItem(page, IDC_PATTERN_PICTURE), nullptr, TRUE);
}

// The controls into the record; a combo without a row for the stored value
// keeps it.
LRESULT on_leave(HWND page, SheetHandle sheet, OEMDEV& d) {
  // This page has no condition for leaving, so the answer is always 0. For type 2 the method and
  // the stamp fields are left as they were.
  const bool type1 = !dialog_type2();
  if (type1) d.bCompositeMethod = checked(page, IDC_PATTERN_COPY_PROTECT) ? 1 : 0;
  if (const OptionItem* row = SelectedOptionRow(page, IDC_EFFECT)) d.nPattern = static_cast<BYTE>(row->head.nValue);
  if (const OptionItem* row = SelectedOptionRow(page, IDC_PATTERN_PLACEMENT))
    d.nCPE_CP_Placement = static_cast<BYTE>(row->head.nValue);
  if (const OptionItem* row = SelectedOptionRow(page, kColour))
    d.nCPE_CP_Color.set(static_cast<int16_t>(row->head.nValue));
  if (!type1) return 0;
  CPE_StorePatternSel(page, sheet);
  if (const OptionItem* row = SelectedOptionRow(page, kStampPlacement))
    d.nCPE_SS_Placement = static_cast<BYTE>(row->head.nValue);
  if (const OptionItem* row = SelectedOptionRow(page, IDC_STAMP_COLOUR))
    d.nCPE_SS_Color.set(static_cast<int16_t>(row->head.nValue));
  return 0;
}

void on_command(HWND page, SheetHandle sheet, OEMDEV& d, int id, int code) {
  // The notification code is sorted out first: finished combo choices here, button clicks below,
  // and everything else is ignored.
  if (code == CBN_SELENDOK) {
    switch (id) {
      case IDC_EFFECT: choose_byte(page, id, d.nPattern, stamp_tooltip(page)); break;
      case IDC_PATTERN_PLACEMENT: choose_byte(page, id, d.nCPE_CP_Placement, stamp_tooltip(page)); break;
      case kPattern: on_pattern(page, sheet, d); break;
      case kColour: choose_short(page, id, d.nCPE_CP_Color, stamp_tooltip(page)); break;
      case kStampPlacement: choose_byte(page, id, d.nCPE_SS_Placement, stamp_tooltip(page)); break;
      case IDC_STAMP_COLOUR: choose_short(page, id, d.nCPE_SS_Color, stamp_tooltip(page)); break;
      default: return;
    }
    enable_states(page, sheet, d);
    return;
  }
  if (code != BN_CLICKED) return;
  switch (id) {
    case IDC_PATTERN_COPY_PROTECT:
    case IDC_STAMP_PATTERN: on_radio(page, d, id); break;
    // The colour dialogs do not change bCompositeMethod, on which the enabled states rest, so
    // these two cases skip enable_states.
    case kColourButton: on_colour_dialog(page, sheet, d, false); return;
    case IDC_STAMP_BUTTON: on_colour_dialog(page, sheet, d, true); return;
    case IDC_DEFAULT: on_default(page, sheet, d); break;
    default: return;
  }
  enable_states(page, sheet, d);
}

// The picture of the method: image over its mask (the next id), centred
// at the top of the item.
void draw_picture(const DRAWITEMSTRUCT& item, const OEMDEV& d) {
  // A nonzero method uses 11110 with mask 11111, zero uses 11108 with mask 11109.
  const int id = d.bCompositeMethod ? 11110 : 11108;
  const UniqueHBitmap image(LoadBitmapW(imageres_module(), MAKEINTRESOURCEW(static_cast<WORD>(id))));
  const UniqueHBitmap mask(LoadBitmapW(imageres_module(), MAKEINTRESOURCEW(static_cast<WORD>(id + 1))));
  // If either bitmap fails to load nothing is drawn, as half of the pair would paint a wrong
  // picture.
  if (!image.get() || !mask.get()) return;
  BITMAP info{};
  GetObjectW(image.get(), sizeof info, &info);
  const UniqueMemDC memory(CreateCompatibleDC(item.hDC));
  if (!memory.get()) return;
  // Spreads the spare width evenly: an item 200 wide with a bitmap 120 wide starts 40 in from the
  // left.
  const int left = item.rcItem.left + (item.rcItem.right - item.rcItem.left - info.bmWidth) / 2;
  const HGDIOBJ old = SelectObject(memory.get(), mask.get());
  // The AND with the mask blackens the picture's shape and keeps the background where the mask is
  // white; the XOR after it then paints the image into the black part. In the other order the mask
  // would erase the image.
  BitBlt(item.hDC, left, item.rcItem.top, info.bmWidth, info.bmHeight, memory.get(), 0, 0, SRCAND);
  SelectObject(memory.get(), image.get());
  BitBlt(item.hDC, left, item.rcItem.top, info.bmWidth, info.bmHeight, memory.get(), 0, 0, SRCINVERT);
  // The first bitmap goes back in so that neither of ours is still selected when the handles are
  // released.
  SelectObject(memory.get(), old);
}

bool draw(HWND page, const DRAWITEMSTRUCT& item) {
  // Only the combo cases use this; the picture is not a combo item and its item data means no row.
  const auto* row = reinterpret_cast<const OptionItem*>(item.itemData);
  switch (item.CtlID) {
    case IDC_PATTERN_PICTURE:
      if (const OEMDEV* d = Sheet_GetOEMDev(sheet_of(page)); d && !dialog_type2()) draw_picture(item, *d);
      // Counts as drawn even when there was nothing to paint, so an empty picture is not passed
      // on.
      return true;
    case IDC_EFFECT:
    case IDC_PATTERN_PLACEMENT:
    case kStampPlacement: {
      const bool effect = item.CtlID == IDC_EFFECT;
      DrawOwnerItem(&item, [&] {
        FillItemBackground(&item);
        // Value 1 takes the second cell; any other value, or no row, takes the first.
        DrawItemBitmapText(&item, imageres_module(), effect ? 11106 : 11104, effect ? 11107 : 11105,
                           row && row->head.nValue == 1 ? 1 : 0, display_of(row).c_str(), 32, 32);
      });
      return true;
    }
    case kColour:
    case IDC_STAMP_COLOUR:
      DrawColourItem(item, row ? colour_bitmap(row->head.nValue) : 0, display_of(row).c_str());
      return true;
    default: return false;
  }
}

}  // namespace pattern

// === the page procedures' shared frame ========================================

struct PageProcs {
  int template_id;
  BOOL (*init)(HWND, LPARAM);
  void (*show)(HWND, SheetHandle, const OEMDEV&);
  void (*enable)(HWND, SheetHandle, const OEMDEV&);
  // A nonzero result keeps the page in place; page_proc passes it to the dialog as the message's
  // answer.
  LRESULT (*leave)(HWND, SheetHandle, OEMDEV&);
  void (*command)(HWND, SheetHandle, OEMDEV&, int, int);
  bool (*draw)(HWND, const DRAWITEMSTRUCT&);
  const HelpIdPair* help;
  int tall_item;  // owner-drawn items of this height ...
  std::span<const int> tall;  // ... in these combos; the others 16
};

// The device hook gets each message first and may end it there; the common preprocessing follows.
// Opening and measuring come next because they need no stored sheet, and the remaining messages
// need both the sheet and its record.
INT_PTR page_proc(const PageProcs& p, HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  // The table names the ordinary pattern page; the hook is given the id of the template actually
  // in use.
  const int id = p.template_id == kCopyProtectPatternPage && dialog_type2() ? kCopyProtectPatternPageType2 : p.template_id;
  if (INT_PTR result = 0; OfferToDeviceHook(id, page, message, wparam, lparam, &result)) return result;
  CmnDlgPreProc(page, message, wparam, lparam);
  if (message == WM_INITDIALOG) return p.init(page, lparam);
  // Owner-drawn combos ask for their item height while they are being created, before
  // WM_INITDIALOG, so this must not wait for the sheet below.
  if (message == WM_MEASUREITEM) {
    auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
    if (!item || item->CtlType != ODT_COMBOBOX) return FALSE;
    const bool tall = std::find(p.tall.begin(), p.tall.end(), static_cast<int>(item->CtlID)) != p.tall.end();
    item->itemHeight = tall ? p.tall_item : 16;
    return TRUE;
  }
  const SheetHandle sheet = sheet_of(page);
  OEMDEV* d = Sheet_GetOEMDev(sheet);
  if (!sheet || !d) return FALSE;
  switch (message) {
    case kCopyProtectPageLeave: return answer(page, p.leave(page, sheet, *d));
    case kCopyProtectPageRefresh:
      // The other page may have changed the record since this one was last shown, so the
      // constraints run first, then the display, then the enabled states, which depend on both.
      DoConstraints(0, page, nullptr, 0, -1);
      p.show(page, sheet, *d);
      p.enable(page, sheet, *d);
      return answer(page, 0);
    case WM_COMMAND: p.command(page, sheet, *d, LOWORD(wparam), HIWORD(wparam)); return TRUE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      return item && p.draw(page, *item) ? TRUE : FALSE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: return ShowDialogHelp(message, wparam, lparam, p.help);
    default: return FALSE;
  }
}

constexpr int kPrintItemTall[] = {IDC_PRINT_ITEM_ANGLE};

// Built at the first call and kept, so the reference handed to page_proc stays valid.
const PageProcs& print_item_procs() {
  static const PageProcs p{kCopyProtectPrintItemPage, print_items::on_init, print_items::show_record,
                           print_items::enable_states, print_items::on_leave, print_items::on_command,
                           print_items::draw, print_items::kHelpMap, 32, kPrintItemTall};
  return p;
}

const PageProcs& pattern_procs() {
  static const PageProcs p{kCopyProtectPatternPage, pattern::on_init, pattern::show_record,
                           pattern::enable_states, pattern::on_leave, pattern::on_command,
                           pattern::draw, pattern::kHelpMap, 32, pattern::kTall};
  return p;
}

// === the dialog ===============================================================

struct PageEntry {
  int template_id;
  DLGPROC proc;
  std::u16string caption;
  // Null until make_pages creates the page; the dialog's destructor destroys it if it still
  // exists.
  HWND window = nullptr;
};

// The state of one open dialog. It owns the two page windows and one temporary change to a shared
// text table, and its destructor undoes both.
struct CopyProtectEditDialog : settings_dialog::Base {
  // The order is the tab order: current_page uses the selected tab as the index, and on_init swaps
  // the template of entry 1.
  std::array<PageEntry, 2> pages{{{kCopyProtectPrintItemPage, CPE_PrintItemDlgProc, {}, nullptr},
                                  {kCopyProtectPatternPage, CPE_PatternDlgProc, {}, nullptr}}};
  DispStringItem* retargeted = nullptr;  // the text row a type-2 dialog points at 192
  CopyProtectEditDialog() = default;
  // A copy would destroy the same windows and restore the same text row a second time.
  CopyProtectEditDialog(const CopyProtectEditDialog&) = delete;
  CopyProtectEditDialog& operator=(const CopyProtectEditDialog&) = delete;
  ~CopyProtectEditDialog();
};

// Finds the table row whose first control id is the template's; a row with id 0 ends the table,
// and no match gives an empty caption. For type 2 this works only after on_init has retargeted the
// row.
std::u16string caption_of(int template_id) {
  for (const DispStringItem& row : ui_text::Dlg_CopyProtectEdit_1) {
    if (row.nCtrlId[0] == 0) break;
    if (row.nCtrlId[0] == template_id) return std::u16string(platform::from_fixed(std::span<const char16_t>(row.szText)));
  }
  return {};
}

HWND current_page(HWND dialog, const CopyProtectEditDialog& s) {
  // During TCN_SELCHANGING this is still the old tab, during TCN_SELCHANGE already the new one,
  // which is why on_notify can use it for both. With no selection it is -1 and the result is null.
  const auto at = static_cast<int>(SendDlgItemMessageW(dialog, IDC_COPY_PROTECT_EDIT_TAB, TCM_GETCURSEL, 0, 0));
  return at >= 0 && at < static_cast<int>(s.pages.size()) ? s.pages[static_cast<size_t>(at)].window : nullptr;
}

void show_page(HWND page, bool on) {
  if (!page) return;
  ShowWindow(page, on ? SW_SHOW : SW_HIDE);
  // A hidden page is disabled too, so its controls take no input while the other page is shown.
  EnableWindow(page, on ? TRUE : FALSE);
}

void undo_type2(CopyProtectEditDialog& s) {
  // Clearing the pointer makes a second call do nothing.
  if (!s.retargeted) return;
  s.retargeted->nCtrlId[0] = kCopyProtectPatternPage;
  s.retargeted = nullptr;
}

// The text row a type-2 dialog pointed at its own page is put back for the
// next opening; the pages go with the state, as they always went at the
// dialog's WM_DESTROY, ahead of the children the dialog takes with it. A page
// already gone is left alone.
CopyProtectEditDialog::~CopyProtectEditDialog() {
  undo_type2(*this);
  for (PageEntry& entry : pages)
    if (entry.window && IsWindow(entry.window)) DestroyWindow(entry.window);
}

// Creates both pages hidden, adds a tab for each and shows the first. On failure it returns false
// with earlier pages possibly created; those are left to the state's destructor.
bool make_pages(HWND dialog, CopyProtectEditDialog& s) {
  HWND tab = GetDlgItem(dialog, IDC_COPY_PROTECT_EDIT_TAB);
  RECT area{};
  GetWindowRect(tab, &area);
  // Turns the tab control's screen rectangle into dialog coordinates, as two points, because the
  // pages are children of the dialog and are placed in its coordinates. TCM_ADJUSTRECT then
  // reduces it to the area meant for the pages.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&area), 2);
  SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  for (size_t i = 0; i < s.pages.size(); ++i) {
    PageEntry& entry = s.pages[i];
    entry.window = CreateDialogParamW(dialogres_module(), MAKEINTRESOURCEW(static_cast<WORD>(entry.template_id)), dialog,
                                      entry.proc, reinterpret_cast<LPARAM>(s.sheet));
    if (!entry.window) return false;
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = entry.caption.data();
    item.lParam = reinterpret_cast<LPARAM>(entry.window);
    SendMessageW(tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    RECT tab_item{}, page{};
    // Asked for after the insertion, when there is a first tab to measure.
    SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab_item));
    GetWindowRect(entry.window, &page);
    const int width = page.right - page.left, height = page.bottom - page.top;
    // Centred across the area, one tab height below its top: an area 400 wide with a page 360 wide
    // leaves 20 on each side.
    const int left = area.left + (area.right - area.left - width) / 2;
    const int top = area.top + (tab_item.bottom - tab_item.top);
    SetWindowPos(entry.window, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    show_page(entry.window, false);
  }
  // The first page is refreshed before it appears, as on_notify does for the later ones.
  SendMessageW(s.pages[0].window, kCopyProtectPageRefresh, 0, 0);
  show_page(s.pages[0].window, true);
  return true;
}

BOOL on_init(HWND dialog, LPARAM lparam) {
  // Cancel puts back the record as it was before the pages changed it.
  CopyProtectEditDialog* state = settings_dialog::Begin<CopyProtectEditDialog>(dialog, lparam, [&](auto& s) {
    // With automatic acquisition on, the device's list is fetched under a wait cursor before the
    // pages exist, so that their combos are filled after it.
    const DevOption* option = Sheet_GetDevOption(s.sheet);
    if (option && option->AutoAcquisition.get() != 0) {
      WaitCursor wait;
      wait.begin();
      BOOL shown = FALSE;
      FetchDevCopyProtectList(dialog, s.sheet, &shown);
    }
    if (dialog_type2()) {
      // The text table is shared by every opening, so the first row for the ordinary pattern page
      // is changed in place and remembered for undo_type2. This has to come before the texts and
      // captions below, which look the row up by its id.
      for (DispStringItem& row : ui_text::Dlg_CopyProtectEdit_1) {
        if (row.nCtrlId[0] == 0) break;
        if (row.nCtrlId[0] != kCopyProtectPatternPage) continue;
        row.nCtrlId[0] = kCopyProtectPatternPageType2;
        s.retargeted = &row;
        break;
      }
      s.pages[1].template_id = kCopyProtectPatternPageType2;
    }
    settings_dialog::Steps(dialog, s,
                           {.texts = ui_text::Dlg_CopyProtectEdit_1.data(),
                            .tooltip = settings_dialog::Tooltip::kNone,
                            .stop_icon_tips = false,
                            .opening_pass = false});
    for (PageEntry& entry : s.pages) entry.caption = caption_of(entry.template_id);
  });
  if (!state) return TRUE;
  CopyProtectEditDialog& s = *state;
  // Without both pages the dialog cannot work, so it closes as cancelled.
  if (!make_pages(dialog, s)) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  // Posted so that the focus moves to the tabs after the dialog has finished opening and set its
  // own default; the TRUE says that the first parameter is a window handle.
  PostMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_COPY_PROTECT_EDIT_TAB)), TRUE);
  return TRUE;
}

INT_PTR on_notify(HWND dialog, CopyProtectEditDialog& s, const NMHDR& hdr) {
  if (hdr.idFrom != IDC_COPY_PROTECT_EDIT_TAB) return FALSE;
  if (hdr.code == TCN_SELCHANGING) {
    HWND page = current_page(dialog, s);
    // The page saves its controls while answering. TRUE as the message's result makes the tab
    // control stay on the old tab.
    if (page && SendMessageW(page, kCopyProtectPageLeave, 0, 0) != 0) return answer(dialog, TRUE);
    show_page(page, false);
    return answer(dialog, FALSE);
  }
  if (hdr.code == TCN_SELCHANGE) {
    HWND page = current_page(dialog, s);
    // Refreshed while still hidden, so the user does not see the values from before.
    if (page) SendMessageW(page, kCopyProtectPageRefresh, 0, 0);
    show_page(page, true);
    return TRUE;
  }
  return FALSE;
}

void on_command(HWND dialog, CopyProtectEditDialog& s, WPARAM wparam, LPARAM lparam) {
  // OK ends the dialog only when the page shown lets it go.
  const auto page_lets_go = [&] {
    HWND page = current_page(dialog, s);
    return !page || SendMessageW(page, kCopyProtectPageLeave, 0, 0) == 0;
  };
  // The dialog has no default handling of its own; that button belongs to the page shown and is
  // passed on below.
  if (settings_dialog::Command(dialog, s, LOWORD(wparam), HIWORD(wparam), settings_dialog::kNoDefault, kHelpContext,
                               [] {}, page_lets_go))
    return;
  switch (LOWORD(wparam)) {
    case IDC_DEFAULT:
    case IDC_PRINT_ITEM_DATE_TIME_BUTTON:
    case IDC_SHARE_BUTTON:
    case IDC_PATTERN_COLOUR_BUTTON:
    case IDC_STAMP_BUTTON:
      // The message goes on unchanged, so the page handles it as if its own control had sent it.
      if (HWND page = current_page(dialog, s)) SendMessageW(page, WM_COMMAND, wparam, lparam);
      return;
    default: return;
  }
}

INT_PTR other(HWND dialog, CopyProtectEditDialog& s, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
      return hdr ? on_notify(dialog, s, *hdr) : FALSE;
    }
    // Its pages take the buttons the dialog does not handle as they came.
    case WM_COMMAND: on_command(dialog, s, wparam, lparam); return TRUE;
    // Taken here so that a help request passed up from a page is not answered a second time.
    case WM_HELP:
    case WM_CONTEXTMENU: return TRUE;  // the dialog's own help map is empty
    default: return FALSE;
  }
}

constexpr settings_dialog::Procedure<CopyProtectEditDialog> kProcedure{
    .hook = kCopyProtectEditTemplate, .preproc = true, .init = on_init, .other = other};

}  // namespace

// CreateDialogParamW takes a plain function, so each page needs its own entry point to bind its
// table to the shared procedure.
INT_PTR CPE_PrintItemDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  return page_proc(print_item_procs(), page, message, wparam, lparam);
}

INT_PTR CPE_PatternDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  return page_proc(pattern_procs(), page, message, wparam, lparam);
}

INT_PTR CopyProtectEditDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kProcedure, dialog, message, wparam, lparam);
}
