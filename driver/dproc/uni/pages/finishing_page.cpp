// The Finishing page. Staple and punch rows that do not fit the binding edge
// are marked unavailable after every check, so the combo shows why; the
// division count edit and its up-down keep each other in step without the
// up-down moving twice for one click.
#include "finishing_page.h"

#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "core_items.h"
#include "easyset_store.h"
#include "hint_panel.h"
#include "message_boxes.h"
#include "model_limits.h"
#include "page_controls.h"
#include "page_spine.h"
#include "preview_pane.h"
#include "resource_libraries.h"
#include "settings_rules.h"
#include "sheet_objects.h"
#include "sheet_rules.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"

#include <common/records/record_text.h>
#include <common/rules/binding_rules.h>
#include <common/ui/owner_draw.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/window.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <span>
#include <string>

namespace {

constexpr int kPage = 110;

constexpr int kPerfectBindingDialog = 2308;

constexpr int32_t kReadOnly[] = {1235, 1123, 1130, 1131, 1132, 1133, 1134, 1026, 1047, 1029,
                                 1050, 1780, 1781, 1037, 1053, 1044, 1182, 1021, 1184, 1186,
                                 1177, 1179, 1142, 1144, 1183, 1055, 2304, 2117, 2118, 1032};

// Pairs of control id and help topic. Controls that belong together share a topic, as 1026 and
// 1047 share 12190. The {0, 0} pair closes the list, so new pairs go before it.
constexpr PageHelpPair kHelp[] = {
    {1199, -1},    {1235, -1},    {1123, -1},    {1069, -1},    {1135, -1},    {1074, -1},    {1015, -1},
    {1016, -1},    {1026, 12190}, {1047, 12190}, {1029, 12200}, {1050, 12200}, {1780, 12210}, {1781, 12215},
    {1037, 12220}, {1053, 12220}, {1044, 12240}, {1182, 12250}, {1021, 12260}, {1184, 12260}, {1185, 12260},
    {1186, 12270}, {1177, 12280}, {1179, 12280}, {1142, 12290}, {1144, 12290}, {1183, 12300}, {1055, 12310},
    {2117, 12320}, {2118, 12320}, {2304, 12330}, {2305, 12340}, {1032, 9510},  {1201, 9520},  {1131, 9570},
    {1132, 9570},  {1133, 9580},  {1134, 9590},  {1130, 11000}, {0, 0}};

// Row heights by combo id. The 32 of combo 1053 leaves room for its folding pictures, and activate
// sends the same 32 after refilling that combo, so the two numbers have to change together.
constexpr ItemHeightRow kHeights[] = {{1047, 16}, {1050, 16}, {1144, 16}, {1179, 16}, {2118, 16}, {1053, 32}};

// 1230 is not on this template; the pass skips what is missing.
constexpr ClipTestRow kClipTest[] = {
    {1131, 2}, {1133, 1}, {1134, 1}, {1026, 3}, {1029, 3}, {1037, 3}, {1780, 3}, {1781, 3}, {1044, 3},
    {1182, 3}, {1021, 2}, {1186, 2}, {1177, 2}, {1142, 2}, {2117, 2}, {1183, 3}, {1055, 3}, {1230, 3},
    {1032, 1}, {1130, 1}, {1201, 1},
    {1132, 6, u"EasySet Combo", 34, true}, {1053, 6, u"Folding Combo", 32, true}, {1047, 6, u"Staple Combo", 20},
    {1050, 6, u"HolePunch Combo", 20}, {1179, 6, u"OutputTray Combo", 20}, {1144, 6, u"OutputOrder Combo", 20},
    {2118, 6, u"PaperArrangement Combo", 20}};

// Controls hidden when the model lacks their feature, in this order.
constexpr HidingRow kHiding[] = {
    {1026, &ModelInfo::fsStaple},         {1047, &ModelInfo::fsStaple},
    {2197, &ModelInfo::fsStaple},         {1029, &ModelInfo::fsHolePunch},
    {1050, &ModelInfo::fsHolePunch},      {2198, &ModelInfo::fsHolePunch},
    {1780, &ModelInfo::fsCenterStaple},   {2200, &ModelInfo::fsCenterStaple},
    {1781, &ModelInfo::fsCenterErase},    {2201, &ModelInfo::fsCenterErase},
    {1037, &ModelInfo::fsFolding},        {1053, &ModelInfo::fsFolding},
    {2199, &ModelInfo::fsFolding},        {1044, &ModelInfo::fsTrim},
    {2202, &ModelInfo::fsTrim},           {2203, &ModelInfo::fsDivideOutput},
    {1182, &ModelInfo::fsDivideOutput},   {1021, &ModelInfo::fsDivideOutput},
    {1184, &ModelInfo::fsDivideOutput},   {1185, &ModelInfo::fsDivideOutput},
    {1186, &ModelInfo::fsDivideOutput},   {1177, &ModelInfo::fsOutputTray},
    {1179, &ModelInfo::fsOutputTray},     {2204, &ModelInfo::fsOutputTray},
    {1142, &ModelInfo::fsOutputOrder},    {1144, &ModelInfo::fsOutputOrder},
    {2205, &ModelInfo::fsOutputOrder},    {1183, &ModelInfo::fsPileMode},
    {2207, &ModelInfo::fsPileMode},       {1055, &ModelInfo::fsTandem},
    {2208, &ModelInfo::fsTandem},         {2304, &ModelInfo::fsPerfectBinding},
    {2305, &ModelInfo::fsPerfectBinding}, {2303, &ModelInfo::fsPerfectBinding},
    {2117, &ModelInfo::fsPaperArrangement}, {2118, &ModelInfo::fsPaperArrangement},
    {2206, &ModelInfo::fsPaperArrangement}};

using page_controls::checked;
using page_controls::check;
using page_controls::count_of;
using page_controls::row_at;
using page_controls::selected_row;
using page_controls::select_value;

// Rebuilds a combo from a model table. The item data is the address of the row's head, not a copy,
// so the table must stay in place as long as the combo shows it. In return, a flag set later by
// mark_rows is seen at the next draw without a refill.
template <class Row>
void fill(HWND page, int id, const Row* table) {
  SendDlgItemMessageW(page, id, CB_RESETCONTENT, 0, 0);
  for (const Row& row : table_rows(table)) {
    const std::u16string text(platform::from_fixed(std::span<const char16_t>(row.szDisplay)));
    const LRESULT at = SendDlgItemMessageW(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // A negative result is CB_ERR or CB_ERRSPACE; there is no item to attach data to, and the
    // remaining rows are still tried.
    if (at < 0) continue;
    SendDlgItemMessageW(page, id, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&row.head));
  }
}

// The one source of the division count's limits: the edit's text length, the up-down's range, the
// check on leaving and the reset in divide_clicked all take them from here.
FieldLimit count_range() { return field_limits().DivideFinish; }

PageWorkData* work_of(HWND page) { return Sheet_GetWorkData(page_sheet(page)); }
// Address of one previous-value slot inside the sheet's work data, or null when the sheet has
// none. The address points into that work data, so it is fetched anew for each command and not
// kept.
PreviewOverride* slot_of(HWND page, PreviewOverride PreviewOverrides::*member) {
  PageWorkData* work = work_of(page);
  return work ? &(work->PreviewOverride.*member) : nullptr;
}

// ---- the position marking --------------------------------------------------

// A position's flag is the first field of its block of four.
template <class Row>
void mark_rows(Row* table, int edge) {
  // Takes edges 15 to 17; any other value leaves the table as it was. The walk has no row count
  // and ends at the first row with an empty keyword, so the table must close with one.
  if (!table || edge < 15 || edge > 17) return;
  for (Row* p = table; p->head.szKeyword[0] != '\0'; ++p) {
    Row& row = *p;
    const std::string_view keyword(row.head.szKeyword, strnlen(row.head.szKeyword, sizeof row.head.szKeyword));
    // Each edge owns four entries: 15 reads index 0, 16 reads index 4 and 17 reads index 8. The
    // result is ORed in, so this line adds bit 0 and takes nothing away; clear_marks does the
    // resetting. A keyword without known positions keeps its flags.
    if (const auto* positions = finishing_positions(keyword)) row.head.dwFlags |= (*positions)[(edge - 15) * 4] ? 1u : 0u;
  }
}

// Resets the whole flag word, not just the bit mark_rows sets. It relies on the same closing row
// with an empty keyword, and a model without the table passes null.
template <class Row>
void clear_marks(Row* table) {
  if (!table) return;
  for (Row* p = table; p->head.szKeyword[0] != '\0'; ++p) p->head.dwFlags = 0;
}

// ---- showing -------------------------------------------------------------------

void show_count(HWND page, const OEMDEV& r) {
  // The record's count is a signed 16-bit number and the edit shows unsigned ones. Going through
  // uint16_t makes a stored -1 appear as 65535 and not as 4294967295, and store_count narrows
  // 65535 back to -1, so showing a value does not alter it.
  SetDlgItemInt(page, IDC_COUNT, static_cast<UINT>(static_cast<uint16_t>(r.nPageLoopNum.get())), FALSE);
  SendDlgItemMessageW(page, IDC_COUNT_SPIN, UDM_SETPOS32, 0, r.nPageLoopNum.get());
}

// Copies the record into the controls and changes no field itself. The combos must already hold
// their rows, since select_value looks for the value among them, and the caller runs enable_pass
// afterwards.
void show_values(HWND page, const OEMDEV& r) {
  check(page, IDC_STAPLE_CHECK, r.bStaple);
  select_value(page, IDC_STAPLE_MODE, r.nStapleMode);
  check(page, IDC_PUNCH_CHECK, r.bPunch);
  select_value(page, IDC_PUNCH_MODE, r.nPunchNum);
  check(page, IDC_CENTER_STAPLE, r.bCenterStapleFold);
  check(page, IDC_CENTER_ERASE, r.bCenterErase);
  check(page, IDC_FOLD, r.bFolding);
  select_value(page, IDC_FOLD_MODE, r.nFoldingMode);
  check(page, IDC_FINISH_TRIM, r.bTrim);
  check(page, IDC_DIVIDE, r.bPageLoop);
  show_count(page, r);
  select_value(page, IDC_OUT_BIN, r.nOutBin.get());
  select_value(page, IDC_FINISH_ORDER, r.nOutputMode);
  check(page, IDC_PILE, r.bPileMode);
  check(page, IDC_TANDEM, r.bTandem);
  check(page, IDC_PERFECT, r.bPerfectBinding);
  // activate fills this combo under the same model flag; without the feature it has no rows to
  // select from.
  if (uiproc_model().fsPaperArrangement) select_value(page, IDC_ARRANGE, r.bPaperArrangement);
}

const PageSpec& spec();

// Dependent controls follow the record's flags and not the check boxes, so the record has to be up
// to date before this runs. The spine's closing step comes last and works on the states set here.
void enable_pass(HWND page) {
  const OEMDEV* r = Sheet_GetOEMDev(page_sheet(page));
  if (!r) return;
  EnableDlgItemIfVisible(page, IDC_STAPLE_MODE, r->bStaple);
  EnableDlgItemIfVisible(page, IDC_PUNCH_MODE, r->bPunch);
  EnableDlgItemIfVisible(page, IDC_FOLD_MODE, r->bFolding);
  for (int id : {IDC_COUNT_LABEL, IDC_COUNT, IDC_COUNT_RANGE}) EnableDlgItemIfVisible(page, id, r->bPageLoop);
  EnableDlgItemIfVisible(page, IDC_PERFECT_BUTTON, r->bPerfectBinding);
  Page_EnablePassEnd(page, spec());
}

// ---- initialisation and activation ---------------------------------------------

int digits(int32_t v) {
  int n = 1;
  // Widened to 64 bits before the sign is dropped, because the lowest int32_t has no positive
  // counterpart in 32 bits. The minus sign is not counted: 0 gives 1, 999 gives 3 and -12 gives 2.
  for (int64_t x = v < 0 ? -static_cast<int64_t>(v) : v; x >= 10; x /= 10) ++n;
  return n;
}

void init(HWND page, SheetHandle) {
  const FieldLimit range = count_range();
  // Room for the longest number in the range: limits of 1 and 999 allow three characters.
  // EM_LIMITTEXT restrains typing but not text set by the program, and 000 still fits, so
  // store_count has its own range check.
  SendDlgItemMessageW(page, IDC_COUNT, EM_LIMITTEXT, static_cast<WPARAM>(digits(std::max(range.nMin, range.nMax))), 0);
  HWND spin = GetDlgItem(page, IDC_COUNT_SPIN);
  SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(page, IDC_COUNT)), 0);
  if (SendMessageW(spin, UDM_GETBASE, 0, 0) != 10) SendMessageW(spin, UDM_SETBASE, 10, 0);
  // spin reads this range back from the control with UDM_GETRANGE32 to clamp its steps, so it must
  // be set before the first click.
  SendMessageW(spin, UDM_SETRANGE32, static_cast<WPARAM>(range.nMin), range.nMax);
}

// The order matters: old marks go first, then the record is brought into a state the rules accept,
// then the marks are set for the final binding, and the controls are filled and shown at the end.
// Showing earlier would display values that a later step may still replace.
void activate(HWND page) {
  const SheetHandle sheet = page_sheet(page);
  Page_FocusTab(page);
  // The staple and punch tables are shared model data, yet their flag words are written by this
  // page, hence the cast.
  ModelInfo* m = const_cast<ModelInfo*>(uiproc_model_info());
  if (m) {
    clear_marks(m->pStaple.get());
    clear_marks(m->pHolePunch.get());
  }
  Page_ConstraintPass(page, kPage);
  if (Sheet_ResetPosterForSpoolMode(sheet)) Page_MarkChanged(page, true);
  if (Sheet_ResetBookletForSpoolMode(sheet)) Page_MarkChanged(page, true);
  // A favourite that recalls paper size and orientation keeps its positions:
  // moving them is no change of the favourite then.
  const PageWorkData* work = Sheet_GetWorkData(sheet);
  const EasySetList* list = work ? easyset_list(*work) : nullptr;
  const EasySetNode* current = list ? list->pCurrent : nullptr;
  const bool mark_favourite = current && current->header.byRestore[0];
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  if (!r) return;
  if (Sheet_NormalizeStaplePosition(sheet)) Page_MarkChanged(page, mark_favourite);
  if (NormalizePunchPosition(uiproc_model_info(), *r)) Page_MarkChanged(page, mark_favourite);
  // A second pass, because the resets and the position moves above may have changed the record
  // after the first one.
  Page_ConstraintPass(page, kPage);
  MarkStaplePunchByBinding(page, sheet);
  hint_panel::DispHintControl(page, sheet, kPage);
  const ModelInfo& mi = uiproc_model();
  // fill empties a combo and with it the selection, so all fills come before show_values.
  fill(page, IDC_STAPLE_MODE, mi.pStaple.get());
  fill(page, IDC_PUNCH_MODE, mi.pHolePunch.get());
  fill(page, IDC_FOLD_MODE, mi.pFolding.get());
  // Item 0 stands for all rows of a fixed-height list; the height of the closed combo's own field
  // would be index -1.
  SendDlgItemMessageW(page, IDC_FOLD_MODE, CB_SETITEMHEIGHT, 0, 32);
  fill(page, IDC_OUT_BIN, mi.pOutputTray.get());
  fill(page, IDC_FINISH_ORDER, mi.pOutputOrder.get());
  if (mi.fsPaperArrangement) fill(page, IDC_ARRANGE, mi.pPaperArrangement.get());
  show_values(page, *r);
  enable_pass(page);
}

// ---- changes ---------------------------------------------------------------

// A check box or combo of the record through the spine's change cycle;
// `previous` is the control's previous-value slot, when it has one. The
// staple and punch marks follow the binding right after the check.
ChangeOptions change_options(HWND page, PreviewOverride* previous) {
  ChangeOptions options;
  options.pPrevious = previous;
  options.enable_pass = enable_pass;
  // Runs for every change that goes through these options, the Default button included. The page
  // handle is captured by value, so the callback does not depend on this function's locals.
  options.after_pass = [page] { MarkStaplePunchByBinding(page, page_sheet(page)); };
  return options;
}

void change_check(HWND page, int id, BYTE& field, PreviewOverride* previous = nullptr) {
  // The three parts are reading the field, storing the control's state and putting an earlier
  // value back. Restoring writes both the record and the box, otherwise a refused change would
  // leave them disagreeing. The field is held by reference, so the record must outlive the cycle.
  const ChangeField cycle{[&field] { return static_cast<int64_t>(field); },
                          [&field, page, id] { field = checked(page, id) ? 1 : 0; },
                          [&field, page, id](int64_t kept) {
                            field = static_cast<BYTE>(kept);
                            check(page, id, kept != 0);
                          }};
  RunChangeCycle(page, kPage, static_cast<WORD>(id), cycle, change_options(page, previous));
}

template <class Field>
void change_combo(HWND page, int id, Field& field, PreviewOverride* previous = nullptr) {
  // Plain integer fields such as nStapleMode are read and written directly, while wrapped ones
  // such as nOutBin go through get and set. These two lambdas hide the difference and give the
  // cycle one 64-bit value type.
  const auto value = [&field]() -> int64_t {
    if constexpr (std::is_integral_v<Field>) return field;
    else return field.get();
  };
  const auto set = [&field](int64_t v) {
    if constexpr (std::is_integral_v<Field>) field = static_cast<Field>(v);
    else field.set(static_cast<decltype(field.get())>(v));
  };
  // Without a selection there is nothing to store, and nothing runs but the
  // previous-value slot's clearing.
  if (!selected_row(page, id)) {
    if (previous) *previous = {};
    return;
  }
  // The row is looked up again without a null test; the early return above has already made sure
  // that something is selected.
  const ChangeField cycle{value, [set, page, id] { set(selected_row(page, id)->nValue); },
                          [set, value, page, id](int64_t kept) {
                            set(kept);
                            // Reselects from the field after it was written, so the combo shows
                            // what the record really holds, in the field's own width.
                            select_value(page, id, static_cast<int>(value()));
                          }};
  RunChangeCycle(page, kPage, static_cast<WORD>(id), cycle, change_options(page, previous));
}

// The edit's number into the record; outside the range only while validating
// it is refused with the range warning.
enum class CountCheck { kTyping, kValidating };
bool store_count(HWND page, OEMDEV& r, CountCheck check) {
  // An empty edit reads as 0, since the success flag is not asked for. While typing, that 0 goes
  // into the record like any other number; the range is enforced when the page is left.
  const UINT n = GetDlgItemInt(page, IDC_COUNT, nullptr, FALSE);
  const FieldLimit range = count_range();
  // Both sides are compared as signed 64-bit numbers, so a large unsigned entry cannot turn
  // negative and slip under the upper limit. A refused number is not stored.
  if (check == CountCheck::kValidating && (static_cast<int64_t>(n) < range.nMin || static_cast<int64_t>(n) > range.nMax)) {
    MsgStrBox(page, 1, 2, 50, MB_ICONWARNING, range.nMin, range.nMax);
    return false;
  }
  r.nPageLoopNum.set(static_cast<int16_t>(n));
  return true;
}

void count_changed(HWND page, OEMDEV& r) {
  const int16_t kept = r.nPageLoopNum.get();
  // The bit serves for one change: spin sets it right before writing the edit, and the EN_CHANGE
  // that follows clears it here. Without the bit the number was typed or set by show_count, and
  // the up-down is moved to it so that the next click counts on from there.
  if (PageWorkData* work = work_of(page); work && (work->dwDialogMode & kDialogModeSpinMoved)) {
    work->dwDialogMode &= ~kDialogModeSpinMoved;
  } else {
    SendDlgItemMessageW(page, IDC_COUNT_SPIN, UDM_SETPOS32, 0,
                        static_cast<LPARAM>(GetDlgItemInt(page, IDC_COUNT, nullptr, FALSE)));
  }
  store_count(page, r, CountCheck::kTyping);
  // Compared with the count held before storing, because setting the edit from the record also
  // sends EN_CHANGE. That echo stores the same number and must not mark the page as changed.
  if (r.nPageLoopNum.get() != kept) Page_MarkChanged(page, true);
  enable_pass(page);
  InvalidateRect(page, nullptr, FALSE);
}

void count_left(HWND page) {
  // Typing runs no constraint pass, so the 1 and the 12 on the way to 120 are not checked against
  // the other settings. The check waits until the focus leaves the edit.
  const int result = Page_ConstraintPass(page, kPage, IDC_COUNT);
  MarkStaplePunchByBinding(page, page_sheet(page));
  // A declined pass sends the user back to the count.
  if (result == kConstraintsDeclined) {
    SetFocus(GetDlgItem(page, IDC_COUNT));
    SetWindowLongPtrW(page, DWLP_MSGRESULT, 1);
  } else {
    hint_panel::DispHintControl(page, page_sheet(page), kPage);
  }
}

void divide_clicked(HWND page, OEMDEV& r) {
  const FieldLimit range = count_range();
  const int n = r.nPageLoopNum.get();
  // change_check reads the box as already flipped, so an unchecked box here means that division
  // was just turned off. The count edit is then disabled and validate passes over it, so an
  // out-of-range number would stay in the record; the default count replaces it first.
  if (!checked(page, IDC_DIVIDE) && (n < range.nMin || n > range.nMax)) {
    if (const OEMDEV* d = Sheet_GetDefaultOEMDev(page_sheet(page))) {
      r.nPageLoopNum = d->nPageLoopNum;
      show_count(page, r);
    }
    Page_ConstraintPass(page, kPage);
    MarkStaplePunchByBinding(page, page_sheet(page));
    hint_panel::DispHintControl(page, page_sheet(page), kPage);
    Page_MarkChanged(page, true);
  }
  // The new state of the box has not been stored by the lines above, so the cycle still finds the
  // old flag to return to.
  change_check(page, IDC_DIVIDE, r.bPageLoop);
}

// The up-down writes its clamped next value into the edit; the edit's change
// handler then finds the spin bit and leaves the up-down where it is.
INT_PTR spin(HWND page, const NMUPDOWN& ud) {
  HWND spin = ud.hdr.hwndFrom;
  HWND buddy = reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0));
  int lower = 0, upper = 0;
  SendMessageW(spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
  // Must precede SetDlgItemInt: the edit sends EN_CHANGE from within that call, and count_changed
  // looks for the bit at that moment.
  if (PageWorkData* work = work_of(page)) work->dwDialogMode |= kDialogModeSpinMoved;
  // Added in 64 bits so that position plus step cannot overflow before the clamp. With a range of
  // 1 to 999, a step of +1 at 999 stays at 999.
  const int64_t next = std::clamp<int64_t>(static_cast<int64_t>(ud.iPos) + ud.iDelta, lower, upper);
  if (buddy) SetDlgItemInt(page, GetDlgCtrlID(buddy), static_cast<UINT>(static_cast<int>(next)), TRUE);
  return 1;
}

// ---- leaving ---------------------------------------------------------------

INT_PTR validate(HWND page) {
  OEMDEV* r = Sheet_GetOEMDev(page_sheet(page));
  if (!r) return 0;
  // Answers whether the page may be left as far as this combo goes, and stores the selected row's
  // value straight into the record, without a change cycle. A combo the user can change but that
  // has no selection fails.
  const auto byte_of = [page](int id, auto set) {
    // A combo the user cannot change keeps its field.
    if (!UserCanChange(GetDlgItem(page, id))) return true;
    const OptionHead* row = selected_row(page, id);
    if (!row) return false;
    set(row->nValue);
    return true;
  };
  int failed = 0;
  // The chain stops at the first failure, so one control is reported at a time. Fields handled
  // before it have already been stored by then, and those after it are untouched.
  if (!byte_of(IDC_STAPLE_MODE, [r](int v) { r->nStapleMode = static_cast<BYTE>(v); })) failed = IDC_STAPLE_MODE;
  else if (!byte_of(IDC_PUNCH_MODE, [r](int v) { r->nPunchNum = static_cast<BYTE>(v); })) failed = IDC_PUNCH_MODE;
  else if (!byte_of(IDC_OUT_BIN, [r](int v) { r->nOutBin.set(static_cast<int16_t>(v)); })) failed = IDC_OUT_BIN;
  else if (!byte_of(IDC_FINISH_ORDER, [r](int v) { r->nOutputMode = static_cast<BYTE>(v); })) failed = IDC_FINISH_ORDER;
  else if (!byte_of(IDC_FOLD_MODE, [r](int v) { r->nFoldingMode = static_cast<BYTE>(v); })) failed = IDC_FOLD_MODE;
  else if (UserCanChange(GetDlgItem(page, IDC_COUNT)) && !store_count(page, *r, CountCheck::kValidating))
    failed = IDC_COUNT;
  if (failed) return Page_RefuseLeave(page, failed);
  // Reached when no control has failed; a refused leave keeps the record's flag as it was.
  r->bPerfectBinding = checked(page, IDC_PERFECT);
  return 0;
}

// ---- Default -----------------------------------------------------------------

void restore_defaults(HWND page) {
  // If the focus was still in the count edit, this sends its EN_KILLFOCUS now, and count_left
  // finishes before the first default is copied.
  SetFocus(GetDlgItem(page, IDC_DEFAULT));
  const SheetHandle sheet = page_sheet(page);
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  const OEMDEV* d = Sheet_GetDefaultOEMDev(sheet);
  if (!r || !d) return;
  bool changed = false;
  // The |= evaluates its right side each time. Written with ||, the copying would stop after the
  // first field that differed.
  changed |= Page_CopyDefault(r->bStaple, d->bStaple);
  // A default position is not adapted to this record's binding, so a newly copied one goes through
  // the same normalisation as in activate. An unchanged mode skips it.
  if (Page_CopyDefault(r->nStapleMode, d->nStapleMode)) {
    changed = true;
    Sheet_NormalizeStaplePosition(sheet);
  }
  changed |= Page_CopyDefault(r->bPunch, d->bPunch);
  if (Page_CopyDefault(r->nPunchNum, d->nPunchNum)) {
    changed = true;
    NormalizePunchPosition(uiproc_model_info(), *r);
  }
  changed |= Page_CopyDefault(r->bCenterStapleFold, d->bCenterStapleFold);
  changed |= Page_CopyDefault(r->bCenterErase, d->bCenterErase);
  changed |= Page_CopyDefault(r->bFolding, d->bFolding);
  changed |= Page_CopyDefault(r->nFoldingMode, d->nFoldingMode);
  changed |= Page_CopyDefault(r->bTrim, d->bTrim);
  changed |= Page_CopyDefault(r->bPageLoop, d->bPageLoop);
  changed |= Page_CopyDefault(r->nPageLoopNum, d->nPageLoopNum);
  changed |= Page_CopyDefault(r->nOutBin, d->nOutBin);
  changed |= Page_CopyDefault(r->nOutputMode, d->nOutputMode);
  changed |= Page_CopyDefault(r->bPileMode, d->bPileMode);
  changed |= Page_CopyDefault(r->bTandem, d->bTandem);
  changed |= Page_CopyDefault(r->bPerfectBinding, d->bPerfectBinding);
  changed |= Page_CopyDefault(r->bPaperArrangement, d->bPaperArrangement);
  // The record is complete before anything is shown, so the EN_CHANGE caused by the count finds an
  // equal number and marks nothing.
  show_values(page, *r);
  // No previous-value slot is passed, as no single control stands behind this change.
  Page_EndDefaults(page, kPage, changed, change_options(page, nullptr));
}

// ---- messages ----------------------------------------------------------------

INT_PTR command(HWND page, WPARAM wparam) {
  const int id = LOWORD(wparam);
  const WORD code = HIWORD(wparam);
  OEMDEV* r = Sheet_GetOEMDev(page_sheet(page));
  if (!r) return 0;
  // The count edit is settled before the button and combo codes, with its own two notifications;
  // other codes from it are left unhandled.
  if (id == IDC_COUNT) {
    if (code == EN_CHANGE) count_changed(page, *r);
    else if (code == EN_KILLFOCUS) count_left(page);
    else return 0;
    return 1;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_DEFAULT: restore_defaults(page); return 1;
      case IDC_STAPLE_CHECK: change_check(page, id, r->bStaple, slot_of(page, &PreviewOverrides::bStaple)); return 1;
      case IDC_PUNCH_CHECK: change_check(page, id, r->bPunch, slot_of(page, &PreviewOverrides::bPunch)); return 1;
      case IDC_FOLD: change_check(page, id, r->bFolding, slot_of(page, &PreviewOverrides::bFolding)); return 1;
      case IDC_CENTER_STAPLE:
        change_check(page, id, r->bCenterStapleFold, slot_of(page, &PreviewOverrides::bCenterStapleFold));
        return 1;
      case IDC_CENTER_ERASE: change_check(page, id, r->bCenterErase); return 1;
      case IDC_FINISH_TRIM: change_check(page, id, r->bTrim); return 1;
      case IDC_PILE: change_check(page, id, r->bPileMode); return 1;
      case IDC_TANDEM: change_check(page, id, r->bTandem); return 1;
      case IDC_PERFECT: change_check(page, id, r->bPerfectBinding); return 1;
      case IDC_DIVIDE: divide_clicked(page, *r); return 1;
      case IDC_PERFECT_BUTTON:
        // The dialog may have changed the record behind the controls, so their states are worked
        // out again. Any result other than IDOK leaves the page as it is.
        if (Page_RunSettingsDialog(page, kPerfectBindingDialog) == IDOK) {
          enable_pass(page);
          InvalidateRect(page, nullptr, FALSE);
        }
        return 1;
      default: return 0;
    }
  }
  // CBN_SELENDOK comes when a choice is accepted, so moving through an open list does not start a
  // change cycle for each row passed.
  if (code != CBN_SELENDOK) return 0;
  switch (id) {
    case IDC_STAPLE_MODE:
      change_combo(page, id, r->nStapleMode, slot_of(page, &PreviewOverrides::nStapleMode));
      return 1;
    case IDC_PUNCH_MODE: change_combo(page, id, r->nPunchNum, slot_of(page, &PreviewOverrides::nPunchNum)); return 1;
    case IDC_FOLD_MODE:
      change_combo(page, id, r->nFoldingMode, slot_of(page, &PreviewOverrides::nFoldingMode));
      return 1;
    case IDC_OUT_BIN: change_combo(page, id, r->nOutBin, slot_of(page, &PreviewOverrides::nOutBin)); return 1;
    case IDC_FINISH_ORDER: change_combo(page, id, r->nOutputMode); return 1;
    case IDC_ARRANGE: change_combo(page, id, r->bPaperArrangement); return 1;
    default: return 0;
  }
}

INT_PTR notify(HWND page, const NMHDR& hdr) {
  switch (hdr.code) {
    case PSN_SETACTIVE: activate(page); return 0;
    case PSN_KILLACTIVE: return validate(page);
    case PSN_APPLY: NotifyCoreApplyNow(page_sheet(page), nullptr); return 0;
    case UDN_DELTAPOS:
      if (hdr.idFrom != static_cast<UINT_PTR>(IDC_COUNT_SPIN)) return 0;
      // NMUPDOWN begins with the NMHDR, which makes the cast valid for UDN_DELTAPOS and for no
      // other code handled here.
      return spin(page, reinterpret_cast<const NMUPDOWN&>(hdr));
    default: return 0;
  }
}

// Folding pictures by row value: image and mask; others take cell 0 of the
// preview sheet strip.
struct FoldPicture {
  int value, image, mask;
};
// Values 1 and 2 share one picture; value 3 draws image 988 through mask 979. A folding value
// added to the model table needs a row here to get a picture of its own.
constexpr FoldPicture kFoldPictures[] = {{1, 1002, 1003}, {2, 1002, 1003}, {3, 988, 979},   {4, 990, 991},
                                         {5, 992, 993},   {6, 994, 995},   {7, 1004, 1005}, {8, 1006, 999},
                                         {9, 980, 981},   {10, 982, 983},  {11, 984, 985},  {12, 986, 987},
                                         {13, 998, 989},  {14, 1000, 1001}, {15, 996, 997}};

std::u16string item_text(const DRAWITEMSTRUCT& item) { return OwnerItemText(&item); }

void draw_fold_item(const DRAWITEMSTRUCT& item) {
  DrawOwnerItem(&item, [&] {
    FillItemBackground(&item);
    // The address stored by fill. It may be null, in which case the loop matches nothing and the
    // fallback picture is drawn.
    const auto* head = reinterpret_cast<const OptionHead*>(item.itemData);
    int image = 178, mask = 180;
    for (const FoldPicture& p : kFoldPictures)
      if (head && p.value == head->nValue) {
        image = p.image;
        mask = p.mask;
      }
    DrawItemBitmapOverlayText(&item, imageres_module(), image, mask, 0, item_text(item).c_str(), 0, 0);
  });
}

void draw_row_item(const DRAWITEMSTRUCT& item) {
  DrawOwnerItem(&item, [&] {
    FillItemBackground(&item);
    const auto* head = reinterpret_cast<const OptionHead*>(item.itemData);
    // The icon appears on flagged rows alone. For staple and punch rows mark_rows sets that flag,
    // so a position that does not fit stays in the list and can be chosen, but carries its icon.
    DrawItemIconText(&item, head && head->dwFlags ? head->wIconId : 0, item_text(item).c_str());
  });
}

bool draw(HWND, const DRAWITEMSTRUCT& item) {
  switch (static_cast<int>(item.CtlID)) {
    case IDC_FOLD_MODE: draw_fold_item(item); return true;
    case IDC_STAPLE_MODE:
    case IDC_PUNCH_MODE:
    case IDC_OUT_BIN:
    case IDC_FINISH_ORDER:
    case IDC_ARRANGE: draw_row_item(item); return true;
    default: return false;
  }
}

const PageSpec& spec() {
  // Built at the first call and shared afterwards. The tables are handed over for the spine to
  // work from, so controls are added to or removed from its passes by editing the arrays at the
  // top.
  static const PageSpec page{
      .nPageId = kPage,
      .nTemplateId = kPage,
      .nLogoPage = 2,
      .bPaperListsFirst = true,
      .ReadOnly = kReadOnly,
      .Help = kHelp,
      .ItemHeights = kHeights,
      .ClipTest = kClipTest,
      .Hiding = kHiding,
      .nHelpContext = 12001,
      .pszClipTestName = u"Finish Tab",
      .pTexts = ui_text::Property_12.data(),
  };
  return page;
}

}  // namespace

int MarkStaplePunchByBinding(HWND page, SheetHandle sheet) {
  ModelInfo* m = const_cast<ModelInfo*>(uiproc_model_info());
  const OEMDEV* r = Sheet_GetOEMDev(sheet);
  // Such models have no marks to set, and the page is not repainted either.
  if (!m || m->fsBindingEdge) return 1;
  if (r) {
    // Worked out from the record on each call, so it has to run after anything that changes
    // orientation or binding. Edges outside 15 to 17 fall through mark_rows without effect.
    const int edge = GetBindingEdge(m, r->nOrientation, *r);
    mark_rows(m->pStaple.get(), edge);
    mark_rows(m->pHolePunch.get(), edge);
  }
  // The combos read the flags while drawing, so new marks stay invisible until a repaint.
  InvalidateRect(page, nullptr, FALSE);
  return 1;
}

INT_PTR FinishingPageProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam) {
  static const PageHandlers handlers{
      .init = init,
      .command = [](HWND w, WPARAM wp, LPARAM) { return command(w, wp); },
      .notify = notify,
      .draw = draw,
  };
  return RunPageSpine(spec(), handlers, page, msg, wparam, lparam);
}
