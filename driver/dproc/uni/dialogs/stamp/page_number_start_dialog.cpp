/*
 * Edits three fields of the sheet's DateTimePageNo record: the page number format, the chapter
 * number and the start number. The change handlers write an accepted value straight into the live
 * record, and on_command then redraws the samples from it; a value the constraint engine turns
 * down is put back in both the record and the control. While the dialog writes its own edits the
 * filling flag is set, so that these writes are not taken for typing. OK reads the three controls
 * again and stores them once all are valid. Messages arrive through the kProcedure table given to
 * settings_dialog::Dispatch.
 */
#include "page_number_start_dialog.h"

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
#include "resource_libraries.h"
#include "sample_texts.h"
#include "settings_dialog.h"
#include "tooltips.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"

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
#include <string_view>

namespace {

constexpr NumberRange kChapterRange{1, 100};
// Room for 100, the largest chapter number. An entry such as 101 also fits, so the range test
// still has to turn it down.
constexpr int kChapterDigits = 3;
// The copy of the chapter text ends here even when szChapterPage has no terminator by then.
constexpr size_t kPreviewChars = 511;
constexpr WORD kHelpContext = 4560;
constexpr int kStopIcons[] = {2558, 2563};
// Disabled together when the sheet's document cannot be edited; see lock_if_read_only.
constexpr int kLocked[] = {2552, 2553, 2554, 2555, 2556, 2557, 1606, 2241, 1378, 1392, 2559, 2560, 2561, 2562, 1032};
constexpr HelpIdPair kHelpMap[] = {{2552, 4570}, {2553, 4570}, {2554, 4580}, {2555, 4580}, {2556, 4580},
                                   {2557, 4580}, {1606, 4590}, {2241, 4590}, {1378, 4590}, {1392, 4590},
                                   {2559, 4600}, {2560, 4600}, {2561, 4610}, {2562, 4610}, {1032, 9510},
                                   {0, 0}};

struct PageNumStartDialog : settings_dialog::Nested {
  bool filling = false;  // the dialog writes its own edits
  // The start numbers the model allows, as its opener offers them.
  NumberRange start_number{1, 99999};
};

// Points into the live device record, so a write through the result changes the sheet at once.
// Null when the sheet has no record, which the callers test for.
DateTimePageNoInfo* numbers(const PageNumStartDialog& s) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  return d ? &d->DateTimePageNo : nullptr;
}

// Both results mean the same to the callers: the value just written has to be taken back.
bool declined(int r) { return r == kConstraintsDeclined || r == kConstraintsRefused; }

// The two start number items show what the date/time/page edit dialog's
// own items say, read again at every opening.
void take_start_number_texts() {
  for (DispStringItem& row : ui_text::Dlg_PageNumStartNum) {
    // A row with an empty keyword ends the table.
    if (row.szKeyword[0] == '\0') break;
    // A keyword may fill its field to the last byte without a terminator, so the length is bounded
    // by the field.
    const std::string_view key(row.szKeyword, strnlen(row.szKeyword, sizeof row.szKeyword));
    if (key != "DPE_PageNumStartNum" && key != "DPE_PageNumStartNumRange") continue;
    // The scan goes through the whole source table, so of two rows with the same key the later one
    // wins. Source and target are both DispStringItem, so the copy of the whole text field has the
    // same size on either side.
    for (const DispStringItem& from : ui_text::Dlg_DateTimePageEdit_1)
      if (std::string_view(from.szKeyword, strnlen(from.szKeyword, sizeof from.szKeyword)) == key)
        std::memcpy(row.szText, from.szText, sizeof row.szText);
  }
}

void show_chapter_preview(HWND dialog, const PageNumStartDialog& s) {
  // The preview and its label are open only while the constraint items leave the chapter control
  // free. When they are closed the text is emptied too, so no old chapter text is left behind.
  const bool open = !IsCtrlFixed(kPageNumStartTemplate, IDC_CHAPTER, uiproc_tables().constraint_items.get());
  for (int id : {IDC_PREVIEW_LABEL, IDC_PAGE_NUM_START_PREVIEW}) {
    ShowWindow(GetDlgItem(dialog, id), open ? SW_SHOW : SW_HIDE);
    EnableWindow(GetDlgItem(dialog, id), open ? TRUE : FALSE);
  }
  const OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  if (!open || !d) {
    SetDlgItemTextW(dialog, IDC_PAGE_NUM_START_PREVIEW, u"");
    return;
  }
  std::u16string text;
  for (size_t i = 0; i < kPreviewChars && d->szChapterPage[i].get() != u'\0'; ++i) text.push_back(d->szChapterPage[i].get());
  SetDlgItemTextW(dialog, IDC_PAGE_NUM_START_PREVIEW, text.c_str());
}

void show_samples(HWND dialog, const PageNumStartDialog& s) {
  SetPageNumberSample(dialog, s.sheet, IDC_PAGE_NUM_START_SAMPLE);
  show_chapter_preview(dialog, s);
}

// Runs after show_samples, which enables windows of its own, so that the lock has the last word.
void lock_if_read_only(HWND dialog, const PageNumStartDialog& s) {
  if (Sheet_CanEditDocument(s.sheet)) return;
  for (int id : kLocked) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

void show_record(HWND dialog, PageNumStartDialog& s) {
  const DateTimePageNoInfo* n = numbers(s);
  if (!n) return;
  // Writing an edit raises EN_CHANGE before the call returns. With the flag set on_command drops
  // it, and on_number does not check a number that came from the record.
  s.filling = true;
  SelectOptionValue(dialog, IDC_FORMAT, n->bPN_PageNumFormat);
  ShowNumberEdit(dialog, IDC_CHAPTER, IDC_CHAPTER_SPIN, n->nPN_ChapterNum.get());
  ShowNumberEdit(dialog, IDC_DATE_TIME_PAGE_EDIT_START, IDC_DATE_TIME_PAGE_EDIT_START_SPIN, n->nPN_StartNum.get());
  s.filling = false;
}

BOOL on_init(HWND dialog, LPARAM lparam) {
  // Has to come before BeginNested: the callback below hands this table to Steps as the dialog's
  // texts.
  take_start_number_texts();
  PageNumStartDialog* state = settings_dialog::BeginNested<PageNumStartDialog>(dialog, lparam, [&](PageNumStartDialog& s) {
    settings_dialog::Steps(dialog, s, {.texts = ui_text::Dlg_PageNumStartNum.data(), .hint_page = kPageNumStartTemplate});
  });
  if (!state) return TRUE;
  PageNumStartDialog& s = *state;
  SendDlgItemMessageW(dialog, IDC_CHAPTER, EM_LIMITTEXT, kChapterDigits, 0);
  // Ranges are set before show_record fills the controls, because an up-down keeps its position
  // within the range it has at that moment.
  SetNumberEditRange(dialog, IDC_CHAPTER, IDC_CHAPTER_SPIN, kChapterRange);
  // Without model information the range stays at the member's default of 1 to 99999.
  if (const ModelInfo* model = uiproc_model_info())
    s.start_number = {model->nPageNumStartNumberMin, model->nPageNumStartNumberMax};
  SetNumberEditRange(dialog, IDC_DATE_TIME_PAGE_EDIT_START, IDC_DATE_TIME_PAGE_EDIT_START_SPIN, s.start_number);
  FillOptionCombo(dialog, IDC_FORMAT, option_name::DPE_PN_PageNumFormat);
  show_record(dialog, s);
  show_samples(dialog, s);
  lock_if_read_only(dialog, s);
  return TRUE;
}

void on_format(HWND dialog, PageNumStartDialog& s) {
  DateTimePageNoInfo* n = numbers(s);
  const OptionItem* row = SelectedOptionRow(dialog, IDC_FORMAT);
  if (!n || !row) return;
  const BYTE before = n->bPN_PageNumFormat;
  // The constraint pass works on the record, so the new format is written first and the old byte
  // kept for the way back.
  n->bPN_PageNumFormat = static_cast<BYTE>(row->head.nValue);
  if (declined(DoConstraints(0, dialog, s.tooltip, IDC_FORMAT, -1))) {
    n->bPN_PageNumFormat = before;
    SelectOptionValue(dialog, IDC_FORMAT, before);
  }
}

// A number typed into edit: stored when within range, then checked; a
// refused change puts the old number back into the record and the edit.
void on_number(HWND dialog, PageNumStartDialog& s, int edit, int updown, NumberRange range, Le<uint32_t>& field,
               bool engine_mark) {
  // False means that characters were cut off; the cut text raises its own EN_CHANGE and comes
  // through here again.
  if (!FilterNumberEditChange(dialog, edit)) return;
  const std::optional<int64_t> value = ReadNumberEdit(dialog, edit);
  // An empty edit, or a number out of range while it is being typed, leaves the record at its last
  // good value. The edit is not corrected here; on_ok tests it again.
  if (!value || !range.contains(*value)) return;
  const uint32_t before = field.get();
  field.set(static_cast<uint32_t>(*value));
  // A number the engine wrote itself is stored without a further constraint pass. The mark is
  // looked at only when engine_mark is set, so a chapter change does not use up a mark meant for
  // the start number.
  if (engine_mark && TakeEngineEditMark(s.sheet)) return;
  if (declined(DoConstraints(0, dialog, s.tooltip, static_cast<WORD>(edit), -1))) {
    field.set(before);
    // The old number goes back into the edit under the flag, or its EN_CHANGE would start this
    // handler again.
    s.filling = true;
    ShowNumberEdit(dialog, edit, updown, before);
    s.filling = false;
  }
}

void on_default(HWND dialog, PageNumStartDialog& s) {
  SetFocusDlgItem(dialog, IDC_DEFAULT);
  DateTimePageNoInfo* n = numbers(s);
  const OEMDEV* def = Sheet_GetDefaultOEMDev(s.sheet, uiproc_model_info());
  if (!n || !def) return;
  // Takes over just these three fields of the default record, and without a constraint pass.
  n->bPN_PageNumFormat = def->DateTimePageNo.bPN_PageNumFormat;
  n->nPN_ChapterNum = def->DateTimePageNo.nPN_ChapterNum;
  n->nPN_StartNum = def->DateTimePageNo.nPN_StartNum;
  show_record(dialog, s);
  show_samples(dialog, s);
}

// Tests all three controls before storing any of them, so a failure leaves the record as the
// change handlers left it and puts the focus on the first control that failed. Without a record
// there is nothing to store and the answer is true.
bool on_ok(HWND dialog, PageNumStartDialog& s) {
  DateTimePageNoInfo* n = numbers(s);
  if (!n) return true;
  const OptionItem* row = SelectedOptionRow(dialog, IDC_FORMAT);
  if (!row) {
    SetFocusDlgItem(dialog, IDC_FORMAT);
    return false;
  }
  const std::optional<int64_t> chapter = ReadNumberEdit(dialog, IDC_CHAPTER);
  if (!chapter || !kChapterRange.contains(*chapter)) {
    SetFocusDlgItem(dialog, IDC_CHAPTER);
    return false;
  }
  const std::optional<int64_t> start = ReadNumberEdit(dialog, IDC_DATE_TIME_PAGE_EDIT_START);
  if (!start || !s.start_number.contains(*start)) {
    SetFocusDlgItem(dialog, IDC_DATE_TIME_PAGE_EDIT_START);
    return false;
  }
  n->bPN_PageNumFormat = static_cast<BYTE>(row->head.nValue);
  n->nPN_ChapterNum.set(static_cast<uint32_t>(*chapter));
  n->nPN_StartNum.set(static_cast<uint32_t>(*start));
  return true;
}

void on_command(HWND dialog, PageNumStartDialog& s, int id, int code) {
  DateTimePageNoInfo* n = numbers(s);
  if (!n) return;
  switch (id) {
    case IDC_FORMAT:
      if (code != CBN_SELCHANGE) return;
      on_format(dialog, s);
      break;
    case IDC_CHAPTER:
      // EN_CHANGE raised by the dialog's own writes ends here, before the samples are drawn again.
      if (code != EN_CHANGE || s.filling) return;
      on_number(dialog, s, IDC_CHAPTER, IDC_CHAPTER_SPIN, kChapterRange, n->nPN_ChapterNum, false);
      break;
    case IDC_DATE_TIME_PAGE_EDIT_START:
      if (code != EN_CHANGE || s.filling) return;
      on_number(dialog, s, IDC_DATE_TIME_PAGE_EDIT_START, IDC_DATE_TIME_PAGE_EDIT_START_SPIN, s.start_number,
                n->nPN_StartNum, true);
      break;
    case IDC_DEFAULT:
      if (code == BN_CLICKED) on_default(dialog, s);
      break;
    default:
      // Default is handled in its own case above, so the shared handler gets kNoDefault and an
      // empty function for it. The return skips the redraw below for OK, Cancel and the other
      // shared commands.
      settings_dialog::NestedCommand(dialog, s, id, code, settings_dialog::kNoDefault, kHelpContext, [] {}, on_ok);
      return;
  }
  show_samples(dialog, s);
  lock_if_read_only(dialog, s);
}

bool draw(HWND dialog, PageNumStartDialog&, const DRAWITEMSTRUCT& item) {
  if (item.CtlID == static_cast<UINT>(IDC_FORMAT)) {
    DrawOptionRow(item);
    return true;
  }
  // The answer for a stop icon is whatever DrawStopInfoIcon reports; an item that is neither the
  // format combo nor a stop icon is left undrawn with false.
  for (int id : kStopIcons)
    if (item.CtlID == static_cast<UINT>(id)) return DrawStopInfoIcon(dialog, id, &item, stop_icon_table());
  return false;
}

UINT item_height(const MEASUREITEMSTRUCT& item) { return item.CtlID == static_cast<UINT>(IDC_FORMAT) ? 16 : 0; }

constexpr settings_dialog::Procedure<PageNumStartDialog> kProcedure{
    .hook = kPageNumStartTemplate, .init = on_init, .measure = item_height, .command = on_command, .draw = draw,
    .help = kHelpMap};

}  // namespace

INT_PTR PageNumStartNumDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kProcedure, dialog, message, wparam, lparam);
}
