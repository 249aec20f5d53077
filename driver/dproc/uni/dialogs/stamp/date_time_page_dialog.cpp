/*
 * Shows and edits the DateTimePageNo part of the sheet's live OEMDEV record, in a full or a short
 * form chosen by the model. on_init picks the form, fills the combos and shows the record;
 * on_command then hands changes to their handlers, and RefreshDateTimePageEdit sets the enabled
 * states afterwards. The date and page-number boxes, the colours and the numbers are stored as
 * they change and put back when the constraint engine declines them, while the pages and positions
 * reach the record at OK, through EndDateTimePageEdit. Everything else goes to the shared
 * settings_dialog code.
 */
#include "date_time_page_dialog.h"

#include "balloons.h"
#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "date_time_format_dialog.h"
#include "date_time_sample.h"
#include "dialog_dispatch.h"
#include "dialog_texts.h"
#include "hint_panel.h"
#include "modal_dialogs.h"
#include "option_combo.h"
#include "option_name_tables.h"
#include "page_number_start_dialog.h"
#include "page_tables.h"
#include "printer_queries.h"
#include "resource_libraries.h"
#include "sample_texts.h"
#include "settings_dialog.h"
#include "stamp_number_edit.h"
#include "tooltips.h"
#include "ui_text_tables.h"
#include "ui_utilities.h"
#include "uiproc_tables.h"

#include <common/host/basic_conversions.h>
#include <common/records/sheet_context.h>
#include <common/ui/driver_help.h>
#include <common/ui/owner_draw.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/field_text.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/window.h>

#include <cstring>
#include <initializer_list>
#include <memory>

namespace {

// The check boxes are checked as the Stamp/Composition page's own.
constexpr int kPositionImage = 1064, kPositionMask = 1065;
constexpr WORD kHelpContext = 4400;
// Owner-drawn controls that draw hands to DrawStopInfoIcon.
constexpr int kStopIcons[] = {2195, 2196, 2236, 2242};
// Disabled by RefreshDateTimePageEdit when the sheet's document settings may not be edited. An id
// that the shown template lacks does no harm, since EnableWindow merely fails on a null window.
constexpr int kLocked[] = {1703, 2237, 2058, 2059, 1041, 2238, 2063, 2064, 2065, 2066, 1704, 2239, 1604, 2240,
                           1376, 1390, 1606, 2241, 1378, 1392, 2077, 1051, 2079, 2080, 2081, 2082, 1032};
// Disabled as well, after kLocked, when the printer's driver is a mono one.
constexpr int kMono[] = {2063, 2064, 2079, 2080};
// Pairs of control id and help context; the {0, 0} pair ends the list and has to stay last.
constexpr HelpIdPair kHelpMap[] = {{2237, 4410}, {2058, 4420}, {2059, 4420}, {2060, 4420}, {1041, 4430},
                                   {2238, 4430}, {2063, 4440}, {2064, 4440}, {2065, 4450}, {2066, 4450},
                                   {2239, 4460}, {1604, 4470}, {2240, 4470}, {1376, 4470}, {1390, 4470},
                                   {1606, 4480}, {2241, 4480}, {1378, 4480}, {1392, 4480}, {2548, 4480},
                                   {2549, 4480}, {2550, 4480}, {2077, 4490}, {1051, 4490}, {2079, 4500},
                                   {2080, 4500}, {2081, 4510}, {2082, 4510}, {1032, 9510}, {0, 0}};

// The dialog's state between messages. on_init sets it once from the model and the printer;
// afterwards only filling changes.
struct DateTimePageDialog : settings_dialog::Base {
  int template_id = kDateTimePageShortTemplate;
  bool chapter_numbers = false;  // 2055 with page-number type 2: the start dialog sets the numbers
  bool mono = false;
  // Both ranges are replaced by the model's limits in on_init; the values here are only starting
  // values.
  NumberRange start_page{1, 99999};
  NumberRange start_number{1, 99999};
  bool filling = false;  // the dialog writes its own edits
};

// True for the form with the format, colour, position and cover controls; code that touches those
// asks this first.
bool full(const DateTimePageDialog& s) { return s.template_id == kDateTimePageTemplate; }
// True when the engine's answer means that the change just stored has to be taken back.
bool declined(int r) { return !settings_dialog::Accepted(r); }
void set_check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

// The start number is typed here unless the start dialog sets it.
bool start_number_here(const DateTimePageDialog& s) { return !s.chapter_numbers; }

// The live record's stamp fields, null when the sheet has no record. The pointer is fetched anew
// for each use and not kept in the state.
DateTimePageNoInfo* numbers(const DateTimePageDialog& s) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  return d ? &d->DateTimePageNo : nullptr;
}

// One combo and one field, nPN_PrintCover, serve both forms, but with different rows: the cover
// choice on the full form and the pages to skip on the short one. The stored value must be read
// with the table of the form in use.
std::span<const OptionItem> cover_rows(const DateTimePageDialog& s) {
  if (full(s)) return option_name::DPE_PageNumPrintCover;
  return option_name::DPE_PageNumSkipPages;
}

// control enabled while on and not locked, disabled otherwise; its labels
// follow it.
void follow(HWND dialog, const DateTimePageDialog& s, int control, std::initializer_list<int> labels, bool on) {
  ShowCtrlIfNotFixed(dialog, s.template_id, control, uiproc_tables().constraint_items.get(), on ? 1 : 0);
  // Asked of the window and not taken from on: a locked control stays disabled even when on is
  // true, and its labels have to match what it really shows.
  const BOOL enabled = IsWindowEnabled(GetDlgItem(dialog, control));
  for (int id : labels) EnableWindowIfVisible(GetDlgItem(dialog, id), enabled);
}

// Recomputes the enabled states from the record, so it must run after a handler has stored or
// restored its field. The order inside matters too: the stamp switches come first, then the
// document lock and the mono rule, which only disable and so have the last word.
void RefreshDateTimePageEdit(HWND dialog, const DateTimePageDialog& s) {
  const OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  if (!d) return;
  const DateTimePageNoInfo& n = d->DateTimePageNo;
  // A record whose format values have no row gives no sample, and the text already shown stays.
  if (full(s))
    if (const auto sample = DateTimeRecordSample(d->DPE_DateTime))
      SetDlgItemTextW(dialog, IDC_DATE_SAMPLE, sample->c_str());
  const bool date = n.bDateTime != 0, page = n.bPageNo != 0;
  if (full(s)) {
    follow(dialog, s, IDC_DATE_SAMPLE, {2058}, date);
    follow(dialog, s, IDC_DATE_FORMAT, {}, date);
    follow(dialog, s, IDC_DATE_COLOR, {2063}, date);
    follow(dialog, s, IDC_DATE_POSITION, {2065}, date);
  }
  follow(dialog, s, IDC_DATE_PAGES, {1041}, date);
  follow(dialog, s, IDC_START_PAGE, {1604, IDC_START_PAGE_SPIN, 1390}, page);
  // With chapter numbers the start number is a sample text with a button that opens the start
  // dialog; otherwise it is an edit with its spin control.
  if (s.chapter_numbers) {
    follow(dialog, s, IDC_NUMBER_SAMPLE, {2548}, page);
    follow(dialog, s, IDC_NUMBER_FORMAT, {}, page);
  } else {
    follow(dialog, s, IDC_DATE_TIME_PAGE_EDIT_START, {1606, IDC_DATE_TIME_PAGE_EDIT_START_SPIN, 1392}, page);
  }
  if (full(s)) {
    follow(dialog, s, IDC_COVER_BOX, {}, page);
    // Needs the state that follow has just given the cover box: a checked but disabled box must
    // not enable the cover choice. The check mark is read from the box, since on_command does not
    // store bPN_PrintCoverCK when the box is clicked.
    const bool cover = IsWindowEnabled(GetDlgItem(dialog, IDC_COVER_BOX)) && IsDlgItemChecked(dialog, IDC_COVER_BOX);
    follow(dialog, s, IDC_COVER, {}, cover);
    follow(dialog, s, IDC_PAGE_COLOR, {2079}, page);
    follow(dialog, s, IDC_PAGE_POSITION, {2081}, page);
  } else {
    // The short form has no cover box: the skip choice follows the page
    // numbers themselves.
    follow(dialog, s, IDC_COVER, {2573}, page);
  }
  // Comes after the follow calls, which could otherwise enable a control again that this loop has
  // disabled.
  if (!Sheet_CanEditDocument(s.sheet))
    for (int id : kLocked) EnableWindow(GetDlgItem(dialog, id), FALSE);
  if (s.mono)
    for (int id : kMono) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

void show_number_sample(HWND dialog, const DateTimePageDialog& s) {
  if (s.chapter_numbers) SetPageNumberSample(dialog, s.sheet, IDC_NUMBER_SAMPLE);
}

// Copies the record into the controls without touching their enabled state, so callers run
// RefreshDateTimePageEdit afterwards. The combos must have been filled, because a row is selected
// by its value.
void show_record(HWND dialog, DateTimePageDialog& s) {
  const DateTimePageNoInfo* n = numbers(s);
  if (!n) return;
  // Writing text into an edit sends EN_CHANGE at once, from inside the call. While filling is set,
  // on_command drops these messages, which would otherwise store the value and run the constraints
  // as if the user had typed.
  s.filling = true;
  set_check(dialog, IDC_DATE_BOX, n->bDateTime != 0);
  SelectOptionValue(dialog, IDC_DATE_PAGES, n->nDT_PagetoPrint.get());
  SelectOptionValue(dialog, IDC_DATE_COLOR, n->nDT_Color.get());
  SelectOptionValue(dialog, IDC_DATE_POSITION, n->nDT_Position.get());
  set_check(dialog, IDC_PAGE_BOX, n->bPageNo != 0);
  ShowNumberEdit(dialog, IDC_START_PAGE, IDC_START_PAGE_SPIN, n->nPN_StartPage.get());
  ShowNumberEdit(dialog, IDC_DATE_TIME_PAGE_EDIT_START, IDC_DATE_TIME_PAGE_EDIT_START_SPIN, n->nPN_StartNum.get());
  if (full(s)) set_check(dialog, IDC_COVER_BOX, n->bPN_PrintCoverCK != 0);
  SelectOptionValue(dialog, IDC_COVER, n->nPN_PrintCover.get());
  SelectOptionValue(dialog, IDC_PAGE_COLOR, n->nPN_PrintNumColor.get());
  SelectOptionValue(dialog, IDC_PAGE_POSITION, n->nPN_PrintNumPos.get());
  s.filling = false;
}

void hide(HWND dialog, std::initializer_list<int> ids) {
  for (int id : ids) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
}

bool mono_driver(SheetHandle sheet) {
  WCHAR name[260] = {};
  const HANDLE printer = Sheet_GetPrinter(sheet);
  // Without a usable printer handle or name the driver counts as a colour one, so nothing is
  // disabled on its account.
  if (!printer || printer == INVALID_HANDLE_VALUE || !GetPrinterNameByHandle(printer, name, 260)) return false;
  return IsMonoDriverPrinter(printer, name);
}

BOOL on_init(HWND dialog, LPARAM lparam) {
  const ModelInfo* model = uiproc_model_info();
  if (!model) {
    // Without model data neither the form nor the number limits are known, so the dialog closes as
    // cancelled before any state is set up.
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  DateTimePageDialog* state = settings_dialog::Begin<DateTimePageDialog>(dialog, lparam, [&](DateTimePageDialog& s) {
    s.template_id = model->fsDateTimePage_DlgType == 1 ? kDateTimePageTemplate : kDateTimePageShortTemplate;
    // Uses full(), so template_id must be set before this line. The short form has no chapter
    // numbers, whatever the model's page-number type.
    s.chapter_numbers = full(s) && model->fsPageNumberType == 2;
    s.start_page = {model->nPageNumStartPageMin, model->nPageNumStartPageMax};
    s.start_number = {model->nPageNumStartNumberMin, model->nPageNumStartNumberMax};
    s.mono = mono_driver(s.sheet);
    settings_dialog::Steps(
        dialog, s,
        {.texts = full(s) ? ui_text::Dlg_DateTimePageEdit_1.data() : ui_text::Dlg_DateTimePageEdit_2.data(),
         .hint_page = s.template_id});
  });
  // No state was set up, so there is nothing to fill; the message still counts as handled.
  if (!state) return TRUE;
  DateTimePageDialog& s = *state;

  // The ranges and the combo rows are set before show_record, which writes numbers into the edits
  // and selects rows by value.
  SetNumberEditRange(dialog, IDC_START_PAGE, IDC_START_PAGE_SPIN, s.start_page);
  SetNumberEditRange(dialog, IDC_DATE_TIME_PAGE_EDIT_START, IDC_DATE_TIME_PAGE_EDIT_START_SPIN, s.start_number);
  FillOptionCombo(dialog, IDC_DATE_PAGES, option_name::DPE_DateTimePagetoPrint);
  FillOptionCombo(dialog, IDC_COVER, cover_rows(s));
  if (full(s)) {
    FillOptionCombo(dialog, IDC_DATE_COLOR, option_name::DPE_DateTimeColor);
    FillOptionCombo(dialog, IDC_DATE_POSITION, option_name::DPE_DateTimePosition);
    FillOptionCombo(dialog, IDC_PAGE_COLOR, option_name::DPE_PageNumColor);
    FillOptionCombo(dialog, IDC_PAGE_POSITION, option_name::DPE_PageNumPosition);
  }
  show_record(dialog, s);
  show_number_sample(dialog, s);
  RefreshDateTimePageEdit(dialog, s);
  if (full(s)) {
    // Only one way of giving the start number stays visible: the edit with its spin control and
    // labels, or the sample with its format button.
    if (s.chapter_numbers)
      hide(dialog, {1606, IDC_DATE_TIME_PAGE_EDIT_START, IDC_DATE_TIME_PAGE_EDIT_START_SPIN, 1392});
    else hide(dialog, {2548, IDC_NUMBER_SAMPLE, IDC_NUMBER_FORMAT});
    // The colour choices are hidden on the full form for every model, but they are still filled
    // and selected, because EndDateTimePageEdit reads them back at OK.
    hide(dialog, {2063, IDC_DATE_COLOR, 2079, IDC_PAGE_COLOR});
  }
  return TRUE;
}

// Stores the box in field, asks the engine, and restores both field and box when it declines.
// as_control is the id given to the engine and differs from box, the id in this dialog.
void on_box(HWND dialog, DateTimePageDialog& s, int box, WORD as_control, BYTE& field) {
  const BYTE before = field;
  field = IsDlgItemChecked(dialog, box) ? 1 : 0;
  if (declined(DoConstraints(0, dialog, s.tooltip, as_control, -1))) {
    field = before;
    set_check(dialog, box, before != 0);
  }
  // Runs after a declined change too, so the hint goes with the state that stands.
  hint_panel::DispHintControl(dialog, s.sheet, static_cast<uint16_t>(s.template_id));
}

void on_colour(HWND dialog, DateTimePageDialog& s, int combo, Le<int16_t>& field) {
  const OptionItem* row = SelectedOptionRow(dialog, combo);
  // Without a selected row the field keeps its value and the engine is not asked.
  if (!row) return;
  const int16_t before = field.get();
  field.set(static_cast<int16_t>(row->head.nValue));
  if (declined(DoConstraints(0, dialog, s.tooltip, static_cast<WORD>(combo), -1))) {
    field.set(before);
    SelectOptionValue(dialog, combo, before);
  }
}

// Stores a typed number as soon as it is valid. An empty or out-of-range text is left in the edit
// while the record keeps the last valid value. With a range of 1 to 99999, typing 123456 stores 1,
// 12, 123, 1234 and 12345 in turn, as long as the engine accepts them; the last digit stores
// nothing, and take_number refuses the number at OK.
void on_number(HWND dialog, DateTimePageDialog& s, int edit, int updown, NumberRange range, Le<uint32_t>& field) {
  if (!FilterNumberEditChange(dialog, edit)) return;
  const std::optional<int64_t> value = ReadNumberEdit(dialog, edit);
  if (!value || !range.contains(*value)) return;
  const uint32_t before = field.get();
  field.set(static_cast<uint32_t>(*value));
  // The value is stored by now. When the edit carries the engine's mark, no further constraint
  // pass is started, as that would answer the engine's own change with another pass.
  if (TakeEngineEditMark(s.sheet)) return;
  if (declined(DoConstraints(0, dialog, s.tooltip, static_cast<WORD>(edit), -1))) {
    field.set(before);
    // The old number is written back under filling, so that its EN_CHANGE does not lead back into
    // this function.
    s.filling = true;
    ShowNumberEdit(dialog, edit, updown, before);
    s.filling = false;
  }
}

void on_date_format(HWND dialog, DateTimePageDialog& s) {
  // The format dialog gets only the sheet handle, so its target goes through the page work data
  // and must be set before the call. Any value but 1 selects the date/time/page stamp's record.
  // The dialog's result is not needed, because on_command refreshes the sample from the record
  // afterwards.
  if (PageWorkData* work = Sheet_GetWorkData(s.sheet)) work->byDateTimeFormatTarget = 2;
  ui_dialogs::MyDialogBox(dialogres_module(), dialog, kDateTimeFormatTemplate, DateTimeFormatDlgProc,
                          reinterpret_cast<LPARAM>(s.sheet));
}

void on_number_format(HWND dialog, DateTimePageDialog& s) {
  if (ui_dialogs::MyDialogBox(dialogres_module(), dialog, kPageNumStartTemplate, PageNumStartNumDlgProc,
                              reinterpret_cast<LPARAM>(s.sheet)) != IDOK)
    return;
  // Control id 0 names no single control. The answer is not used, so the numbers confirmed in the
  // start dialog are kept.
  DoConstraints(0, dialog, s.tooltip, 0, -1);
  if (const DateTimePageNoInfo* n = numbers(s)) {
    s.filling = true;
    // The start page is shown again from the record, which may have changed meanwhile; the start
    // number appears in the sample below.
    ShowNumberEdit(dialog, IDC_START_PAGE, IDC_START_PAGE_SPIN, n->nPN_StartPage.get());
    s.filling = false;
  }
  show_number_sample(dialog, s);
}

// Copies this dialog's fields one by one from the default record, then shows them again. The date
// format lies outside DateTimePageNo, in DPE_DateTime, and keeps its value. Without a live or a
// default record only the enabled states are refreshed.
void on_default(HWND dialog, DateTimePageDialog& s) {
  DateTimePageNoInfo* n = numbers(s);
  if (const OEMDEV* def = Sheet_GetDefaultOEMDev(s.sheet, uiproc_model_info()); n && def) {
    const DateTimePageNoInfo& from = def->DateTimePageNo;
    n->bDateTime = from.bDateTime;
    n->nDT_PagetoPrint = from.nDT_PagetoPrint;
    n->nDT_Color = from.nDT_Color;
    n->nDT_Position = from.nDT_Position;
    n->bPageNo = from.bPageNo;
    n->nPN_StartPage = from.nPN_StartPage;
    n->bPN_PrintCoverCK = from.bPN_PrintCoverCK;
    n->nPN_PrintCover = from.nPN_PrintCover;
    n->nPN_PrintNumColor = from.nPN_PrintNumColor;
    n->nPN_PrintNumPos = from.nPN_PrintNumPos;
    // With chapter numbers the start number belongs to the start dialog.
    if (!s.chapter_numbers) n->nPN_StartNum = from.nPN_StartNum;
    show_record(dialog, s);
    show_number_sample(dialog, s);
  }
  RefreshDateTimePageEdit(dialog, s);
}

// A combo's row into field.
bool take_row(HWND dialog, int combo, Le<int16_t>& field) {
  const OptionItem* row = SelectedOptionRow(dialog, combo);
  // With no row selected the field is left as it is, and MissingChoiceAllowed decides whether OK
  // may go on.
  if (!row) return MissingChoiceAllowed(dialog, combo);
  field.set(static_cast<int16_t>(row->head.nValue));
  return true;
}

bool take_number(HWND dialog, int edit, NumberRange range, Le<uint32_t>& field) {
  const std::optional<int64_t> value = ReadNumberEdit(dialog, edit);
  if (!value || !range.contains(*value)) {
    // The focus goes to the number that has to be corrected, and the field keeps its last valid
    // value.
    SetFocusDlgItem(dialog, edit);
    return false;
  }
  field.set(static_cast<uint32_t>(*value));
  return true;
}

// Reads the controls into the record at OK and stops at the first one that cannot be taken. Fields
// read before that point stay written, so a false result does not mean an unchanged record.
// Without a record there is nothing to store and the result is true.
bool EndDateTimePageEdit(HWND dialog, DateTimePageDialog& s) {
  DateTimePageNoInfo* n = numbers(s);
  if (!n) return true;
  n->bDateTime = IsDlgItemChecked(dialog, IDC_DATE_BOX) ? 1 : 0;
  if (!take_row(dialog, IDC_DATE_PAGES, n->nDT_PagetoPrint)) return false;
  if (full(s) &&
      !(take_row(dialog, IDC_DATE_COLOR, n->nDT_Color) && take_row(dialog, IDC_DATE_POSITION, n->nDT_Position)))
    return false;
  n->bPageNo = IsDlgItemChecked(dialog, IDC_PAGE_BOX) ? 1 : 0;
  if (!take_number(dialog, IDC_START_PAGE, s.start_page, n->nPN_StartPage)) return false;
  // With chapter numbers the edit is hidden and its content must not overwrite the number set by
  // the start dialog.
  if (start_number_here(s) && !take_number(dialog, IDC_DATE_TIME_PAGE_EDIT_START, s.start_number, n->nPN_StartNum))
    return false;
  // The condition covers both parts: the short form has no cover box and always stores 0.
  n->bPN_PrintCoverCK = full(s) && IsDlgItemChecked(dialog, IDC_COVER_BOX) ? 1 : 0;
  if (!take_row(dialog, IDC_COVER, n->nPN_PrintCover)) return false;
  if (!full(s)) return true;
  return take_row(dialog, IDC_PAGE_COLOR, n->nPN_PrintNumColor) &&
         take_row(dialog, IDC_PAGE_POSITION, n->nPN_PrintNumPos);
}

void on_command(HWND dialog, DateTimePageDialog& s, int id, int code) {
  DateTimePageNoInfo* n = numbers(s);
  if (!n) return;
  // A case that ends in break gets the refresh at the end; a notification of no interest returns
  // without it.
  switch (id) {
    case IDC_DATE_BOX:
      if (code != BN_CLICKED) return;
      on_box(dialog, s, IDC_DATE_BOX, IDC_PAGE_DATE, n->bDateTime);
      break;
    case IDC_PAGE_BOX:
      if (code != BN_CLICKED) return;
      on_box(dialog, s, IDC_PAGE_BOX, IDC_PAGE_NUMBER, n->bPageNo);
      break;
    case IDC_DATE_FORMAT:
      if (code != BN_CLICKED) return;
      on_date_format(dialog, s);
      break;
    case IDC_COVER_BOX:
      if (code != BN_CLICKED) return;
      // Checking or clearing the box also stores the cover row now selected.
      if (const OptionItem* row = SelectedOptionRow(dialog, IDC_COVER))
        n->nPN_PrintCover.set(static_cast<int16_t>(row->head.nValue));
      break;
    case IDC_DATE_COLOR:
    case IDC_PAGE_COLOR:
      if (code != CBN_SELCHANGE) return;
      on_colour(dialog, s, id, id == IDC_DATE_COLOR ? n->nDT_Color : n->nPN_PrintNumColor);
      break;
    case IDC_START_PAGE:
      if (code != EN_CHANGE || s.filling) return;
      on_number(dialog, s, IDC_START_PAGE, IDC_START_PAGE_SPIN, s.start_page, n->nPN_StartPage);
      break;
    case IDC_DATE_TIME_PAGE_EDIT_START:
      // The edit counts only when the user types in it and the start number is not left to the
      // start dialog.
      if (code != EN_CHANGE || s.filling || !start_number_here(s)) return;
      on_number(dialog, s, IDC_DATE_TIME_PAGE_EDIT_START, IDC_DATE_TIME_PAGE_EDIT_START_SPIN, s.start_number,
                n->nPN_StartNum);
      break;
    case IDC_NUMBER_FORMAT:
      if (code != BN_CLICKED) return;
      on_number_format(dialog, s);
      break;
    default:
      // The commands not handled above. No refresh follows here, as on_default does its own.
      settings_dialog::Command(dialog, s, id, code, IDC_DEFAULT, kHelpContext, on_default, EndDateTimePageEdit);
      return;
  }
  RefreshDateTimePageEdit(dialog, s);
}

std::u16string display_of(const OptionItem* row) {
  return row ? std::u16string(platform::from_fixed(std::span<const char16_t>(row->szDisplay))) : std::u16string();
}

bool draw(HWND dialog, DateTimePageDialog&, const DRAWITEMSTRUCT& item) {
  const int id = static_cast<int>(item.CtlID);
  // The item data is the address of the option row; a null row is drawn with an empty text.
  const auto* row = reinterpret_cast<const OptionItem*>(item.itemData);
  if (id == IDC_DATE_POSITION || id == IDC_PAGE_POSITION) {
    DrawOwnerItem(&item, [&] {
      FillItemBackground(&item);
      // Uses every second cell of the image strip: value 1 gives cell 0, value 2 gives cell 2,
      // value 3 gives cell 4. A missing row or a value below 1 also gives cell 0.
      const int cell = row && row->head.nValue > 0 ? 2 * row->head.nValue - 2 : 0;
      DrawItemBitmapText(&item, imageres_module(), kPositionImage, kPositionMask, cell, display_of(row).c_str(), 32,
                         32);
    });
    return true;
  }
  if (id == IDC_DATE_COLOR || id == IDC_PAGE_COLOR) {
    DrawOwnerItem(&item, [&] {
      FillItemBackground(&item);
      DrawItemIconText(&item, 0, display_of(row).c_str());
    });
    return true;
  }
  for (int icon : kStopIcons)
    if (id == icon) return DrawStopInfoIcon(dialog, icon, &item, stop_icon_table());
  // Tells the caller that the control was not drawn here.
  return false;
}

// The position rows are as high as their 32 by 32 image; 0 means that no height is set here.
UINT item_height(const MEASUREITEMSTRUCT& item) {
  switch (static_cast<int>(item.CtlID)) {
    case IDC_DATE_COLOR:
    case IDC_PAGE_COLOR: return 20;
    case IDC_DATE_POSITION:
    case IDC_PAGE_POSITION: return 32;
    default: return 0;
  }
}

// Has no hook, because the template depends on the model; DateTimePageEditDlgProc adds it to a
// copy.
constexpr settings_dialog::Procedure<DateTimePageDialog> kProcedure{
    .init = on_init, .measure = item_height, .command = on_command, .draw = draw, .help = kHelpMap};

}  // namespace

INT_PTR DateTimePageEditDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // The hook knows the dialog by the template shown.
  const ModelInfo* model = uiproc_model_info();
  auto steps = kProcedure;
  // Must use the same test as on_init, so that the hook and the form in the state agree. Without a
  // model this gives the short form, and on_init then closes the dialog.
  steps.hook = model && model->fsDateTimePage_DlgType == 1 ? kDateTimePageTemplate : kDateTimePageShortTemplate;
  return settings_dialog::Dispatch(steps, dialog, message, wparam, lparam);
}
