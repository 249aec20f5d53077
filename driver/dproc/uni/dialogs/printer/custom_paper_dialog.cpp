/*
 * Runs the dialog that edits a printer's user-defined papers and turns them into spooler forms.
 * Records hold sizes in micrometres; a pure conversion layer turns them into mm or inch figures
 * for the edits and the list, and back. Typing goes straight into the current row's record and
 * from there into the sheet's work copy, which the hints read. Leaving a row, adding one or
 * pressing OK first validates the row and then passes it through the constraint engine. Only OK
 * writes printer data and forms, while Cancel restores the bytes read at opening. List index and
 * row index must stay equal throughout.
 */
#include "custom_paper_dialog.h"

#include "balloons.h"
#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "dialog_dispatch.h"
#include "dialog_texts.h"
#include "dual_unit.h"
#include "edit_rules.h"
#include "hint_panel.h"
#include "message_boxes.h"
#include "number_text.h"
#include "page_tables.h"
#include "paper_lists.h"
#include "settings_dialog.h"
#include "tooltips.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"

#include <common/records/record_text.h>
#include <common/records/sheet_context.h>
#include <common/tables/locale_paper.h>
#include <common/tables/model_info.h>
#include <common/ui/driver_help.h>
#include <common/ui/sheet_accessors.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/registry.h>
#include <platform/spooler.h>
#include <platform/text.h>
#include <platform/window.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace custom_paper {

namespace {

// Inch units per inch in the display: thousandths or hundredths.
int64_t inch_units(Figures f) { return f.mfp ? 1000 : 100; }

}  // namespace

// The inch minimum rounds up so that it never lies below the real one: 900 (90.0 mm) in hundredths
// is 90000 / 254 = 354.3, which becomes 355, or 3.55 inch. Whole millimetres round to the nearest
// instead, and ParseSize makes up for that.
int64_t RangeMin(int32_t min_tenth_mm, Figures f) {
  if (f.inch) return (int64_t{min_tenth_mm} * inch_units(f) + 253) / 254;
  return f.mfp ? min_tenth_mm : (int64_t{min_tenth_mm} + 5) / 10;
}

// The inch maximum rounds down, the mirror of RangeMin: 2970 gives 297000 / 254 = 1169.3, so 1169,
// or 11.69 inch.
int64_t RangeMax(int32_t max_tenth_mm, Figures f) {
  if (f.inch) return int64_t{max_tenth_mm} * inch_units(f) / 254;
  return f.mfp ? max_tenth_mm : (int64_t{max_tenth_mm} + 5) / 10;
}

// The result counts the smallest displayed step, rounded to the nearest: 210000 um is 210 in whole
// mm, 2100 in tenths, 827 in hundredths of an inch and 8268 in thousandths. One hundredth of an
// inch is 254 um, which is where the divisor comes from.
int64_t ShownValue(int64_t um, Figures f, int32_t min_tenth_mm, int32_t max_tenth_mm) {
  if (!f.inch) return f.mfp ? (um + 50) / 100 : (um + 500) / 1000;
  const int64_t v = f.mfp ? (um * 10 + 127) / 254 : (um + 127) / 254;
  // A paper at an end of the range shows that end as the inch range has it,
  // so the edit never shows a value the range refuses.
  if (v <= 0) return v;
  // Plain rounding can miss the end by one step: 90000 um gives 354 while RangeMin of 900 gives
  // 355, so 355 is shown. Values further outside are pulled to the end too. A bound of 0, as
  // range_of returns without model data, switches its side of the clamp off.
  const int64_t lo = RangeMin(min_tenth_mm, f), hi = RangeMax(max_tenth_mm, f);
  if (lo > 0 && v <= lo) return lo;
  if (hi > 0 && v >= hi) return hi;
  return v;
}

namespace {

// Places the decimal point in a scaled integer. The fraction is padded with zeros on the left, so
// 805 with two decimals becomes 8.05 and not 8.5.
std::u16string decimal(int64_t v, int decimals) {
  if (decimals == 0) return platform::to_utf16(std::to_string(v));
  int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  std::string fraction = std::to_string(v % scale);
  fraction.insert(0, static_cast<size_t>(decimals) - fraction.size(), '0');
  return platform::to_utf16(std::to_string(v / scale) + "." + fraction);
}

int decimals_of(Figures f) {
  if (f.inch) return f.mfp ? 3 : 2;
  return f.mfp ? 1 : 0;
}

}  // namespace

// The tab between name and size lines up with the tab stop on_init sets in the list. The sizes go
// through ShownValue with the same ranges as the edits, so row and edit agree.
std::u16string ListText(const CustomPaperRecord& paper, Figures f, int32_t width_min, int32_t width_max,
                        int32_t length_min, int32_t length_max) {
  const int digits = decimals_of(f);
  const int64_t w = ShownValue(paper.nWidth.get(), f, width_min, width_max);
  const int64_t l = ShownValue(paper.nLength.get(), f, length_min, length_max);
  return read_wide_field(paper.szName) + u"\t(" + decimal(w, digits) + u" x " + decimal(l, digits) +
         (f.inch ? u"inch)" : u"mm)");
}

// The inverse of ShownValue up to rounding, with the result in micrometres: 8.27 inch is 827 * 254
// = 210058, and 8.268 inch is (8268 * 254 + 5) / 10 = 210007. With tenths of a millimetre, a
// second decimal is dropped.
std::optional<int32_t> ParseSize(std::u16string_view text, Figures f, int32_t min_tenth_mm, int32_t max_tenth_mm) {
  const std::u16string z(text);
  int64_t um = 0;
  if (f.inch && f.mfp) {
    um = (int64_t{ParseFixed3(z.c_str())} * 254 + 5) / 10;
  } else if (f.inch) {
    um = int64_t{ParseFixed2(z.c_str())} * 254;
  } else if (f.mfp) {
    um = int64_t{ParseFixed2(z.c_str())} / 10 * 100;
  } else {
    // With a maximum of 2159 the label shows 216, and 216 mm would be 2160, just over the limit;
    // typing 216 therefore stores 215900 um. A minimum of 984 likewise shows 98 and stores 98400.
    const int64_t n = int64_t{ParseFixed2(z.c_str())} / 100;
    // The shown ends are rounded: typing one means the exact end.
    if (n == (int64_t{min_tenth_mm} + 5) / 10 && n * 10 < min_tenth_mm) um = int64_t{min_tenth_mm} * 100;
    else if (n == (int64_t{max_tenth_mm} + 5) / 10 && n * 10 > max_tenth_mm) um = int64_t{max_tenth_mm} * 100;
    else um = n * 1000;
  }
  // The record's fields are 32 bits wide. A size that does not fit yields no value, and store_size
  // then leaves the record as it was.
  if (um > std::numeric_limits<int32_t>::max() || um < std::numeric_limits<int32_t>::min()) return std::nullopt;
  return static_cast<int32_t>(um);
}

}  // namespace custom_paper

namespace {

using custom_paper::Figures;

constexpr uint16_t kTemplate = kCustomPaperTemplate;
constexpr int kNameChars = 16;       // the name edit's limit without a rule
constexpr size_t kNameField = 19;    // characters the record keeps
constexpr int kListTabStop = 140;    // dialog units
constexpr WORD kHelpContext = 8090;
constexpr int kMsgNameInUse = 240, kMsgLengthBelowWidth = 220, kMsgDeleteQuestion = 6, kMsgDeleteLine = 330,
              kMsgNotSaved = 331;
constexpr uint16_t kFirstPaperId = 512, kLastPaperId = 522;
constexpr int32_t kCustomPaperTypeLeftAligned = 3;

// Controls that belong together share a topic: the edit, up-down and label of the width all lead
// to 8150, those of the length to 8160. The pair of zeros ends the table.
constexpr HelpIdPair kHelpMap[] = {{1546, 8100}, {1547, 8100}, {1548, 8110}, {1549, 8110}, {1550, 8120},
                                   {1551, 8130}, {1552, 8140}, {1553, 8140}, {1554, 8150}, {1555, 8150},
                                   {1556, 8150}, {1557, 8150}, {1558, 8160}, {1559, 8160}, {1560, 8160},
                                   {1561, 8160}, {1409, 8170}, {1240, 8170}, {1241, 8170}, {1015, kNoHelp},
                                   {1016, kNoHelp}, {1069, kNoHelp}, {0, 0}};

// Member pointers let one set of functions serve both width and length.
struct SizeField {
  int edit, updown, label;
  Le<int32_t> CustomPaperRecord::*size;
  Le<int32_t> CustomPaperRecord::*image_far;  // the printable area's edge that moves with the size
};
// Pass these two by reference and never copy them: range_of tells width from length by comparing
// the address with kWidth, so a copy of kWidth would get the length's range.
constexpr SizeField kWidth{1555, 1556, 1557, &CustomPaperRecord::nWidth, &CustomPaperRecord::nImageRight};
constexpr SizeField kLength{1559, 1560, 1561, &CustomPaperRecord::nLength, &CustomPaperRecord::nImageBottom};

// Per-dialog state. An editing value of -1 means no row. The rows sit behind unique_ptr so that a
// record keeps its address when the vector grows, since the list's item data holds raw pointers to
// them. Copying is barred because the destructor resets the engine's current row.
struct Dialog : settings_dialog::Base {
  bool mfp = false;
  int editing = -1;  // the row being edited
  bool switching_mm = false;
  bool switching_inch = false;
  // Setting an edit's text sends EN_CHANGE before the call returns. While this flag is set the
  // handlers ignore it; otherwise the rounded text would be read back over the exact micrometres.
  bool filling = false;  // the dialog writes its own edits
  // The value as it was when the dialog opened: the forms OK replaces, and
  // what Cancel gives the sheet's work copy back.
  std::array<BYTE, kCustomPaperDataBytes> orig{};
  // Each row's record; the list's item data points at it.
  std::vector<std::unique_ptr<CustomPaperRecord>> rows;
  Dialog() = default;
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;
  // The constraint engine reads no row of a dialog that is gone.
  ~Dialog() { set_user_paper_current_row(-1); }
};


// The model's range of a size in 0.1 mm: the edit rule's, else the user
// paper's.
std::pair<int32_t, int32_t> range_of(const SizeField& f) {
  // A rule counts only when both its bounds are set. With neither a rule nor a model the range is
  // {0, 0}, which ShownValue takes as no limit.
  if (const EditRule* rule = edit_rule::Find(f.edit);
      rule && rule->nMinValue != kEditNoBound && rule->nMaxValue != kEditNoBound)
    return {rule->nMinValue, rule->nMaxValue};
  const ModelInfo* m = uiproc_model_info();
  if (!m) return {0, 0};
  return &f == &kWidth ? std::pair<int32_t, int32_t>{m->nUserPaperWidthMin, m->nUserPaperWidthMax}
                       : std::pair<int32_t, int32_t>{m->nUserPaperLengthMin, m->nUserPaperLengthMax};
}

Figures figures(const Dialog& s, const CustomPaperRecord& r) { return {s.mfp, r.wUnit.get() == 1}; }
// Reads the unit from the radio buttons and not from a record, so it works with no row as well.
// Both buttons are then unchecked, which counts as inch.
Figures shown_figures(HWND dialog, const Dialog& s) {
  return {s.mfp, IsDlgButtonChecked(dialog, IDC_MM) != BST_CHECKED};
}

int unit_code(Figures f) { return (f.inch ? kEditUnitHundredthInch : kEditUnitMm) + (f.mfp ? 1 : 0); }
// Must agree with decimals_of above, or the edits and the list would place the decimal point
// differently.
int decimals(Figures f) {
  if (f.inch) return f.mfp ? 3 : 2;
  return f.mfp ? 1 : 0;
}

// Returns null for -1 and for an index past the end, so a list selection can be passed in
// unchecked.
CustomPaperRecord* row(Dialog& s, int index) {
  return index >= 0 && static_cast<size_t>(index) < s.rows.size() ? s.rows[static_cast<size_t>(index)].get() : nullptr;
}

// With nothing selected the list answers LB_ERR, which is -1, the same value that editing uses for
// no row.
int selected_row(HWND dialog) {
  return static_cast<int>(SendDlgItemMessageW(dialog, IDC_CUSTOM_PAPER_LIST, LB_GETCURSEL, 0, 0));
}

void set_editing(Dialog& s, int index) {
  s.editing = index;
  set_user_paper_current_row(index);  // where the constraint engine finds the row's sizes
}

// The name as the record keeps it: at most 19 characters.
std::u16string name_text(HWND dialog) {
  char16_t buffer[kNameField + 1] = {};
  GetDlgItemTextW(dialog, IDC_PAPER_NAME_EDIT, buffer, static_cast<int>(std::size(buffer)));
  return buffer;
}

std::u16string row_text(const Dialog& s, const CustomPaperRecord& r) {
  const auto [wmin, wmax] = range_of(kWidth);
  const auto [lmin, lmax] = range_of(kLength);
  return custom_paper::ListText(r, figures(s, r), wmin, wmax, lmin, lmax);
}

void hints(HWND dialog, const Dialog& s) { hint_panel::DispHintControl(dialog, s.sheet, kTemplate); }

// The sheet's work copy follows the rows, so the hints and the paper lists
// count what the list holds.
void write_work_copy(const Dialog& s) {
  // The array starts zeroed, so slots past the count hold no remains of deleted papers. The count
  // is capped at the number of slots in the record.
  PageWorkData* work = Sheet_GetWorkData(s.sheet);
  if (!work) return;
  CustomPaperData data{};
  const size_t n = std::min(s.rows.size(), kCustomPaperRecords);
  data.nCount.set(static_cast<int16_t>(n));
  for (size_t i = 0; i < n; ++i) data.Papers[i] = *s.rows[i];
  std::memcpy(work->CustomPaperData, &data, sizeof data);
}

// A list box has no message that changes an item's text, so the item is deleted and inserted again
// at the same index. The new item starts without item data, and deleting the selected item clears
// the selection; both are set again. LB_SETCURSEL sends no LBN_SELCHANGE, so on_select does not
// run from here.
void refresh_row_text(HWND dialog, Dialog& s, int index) {
  const CustomPaperRecord* r = row(s, index);
  if (!r) return;
  HWND list = GetDlgItem(dialog, IDC_CUSTOM_PAPER_LIST);
  const int keep = selected_row(dialog);
  const std::u16string text = row_text(s, *r);
  SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
  SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(r));
  if (keep >= 0) SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(keep), 0);
}

void show_unit(HWND dialog, const CustomPaperRecord* r) {
  const bool inch = r && r->wUnit.get() == 1;
  CheckDlgButton(dialog, IDC_MM, r && !inch ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_INCH, inch ? BST_CHECKED : BST_UNCHECKED);
}

// Where edit_rule::SetRange reports success, the field is done. Otherwise the label and the
// up-down get the range from range_of in the shown unit: bounds 900 and 2970 in whole millimetres
// become 90 and 297.
void CustPaper_SetSizeEditRules(HWND dialog, const Dialog& s, Figures f) {
  for (const SizeField* field : {&kWidth, &kLength}) {
    if (edit_rule::SetRange(dialog, field->edit, field->updown, field->label, kEditUnitTenthMm, unit_code(f))) continue;
    const auto [lo, hi] = range_of(*field);
    const dual_unit::Range r{static_cast<LONG>(custom_paper::RangeMin(lo, f)),
                             static_cast<LONG>(custom_paper::RangeMax(hi, f))};
    const int digits = decimals(f);
    const std::u16string label = std::u16string(f.inch ? u"inch [" : u"mm [") + dual_unit::ValueText(r.nMin, digits) +
                                 u"..." + dual_unit::ValueText(r.nMax, digits) + u"]";
    SetDlgItemTextW(dialog, field->label, label.c_str());
    dual_unit::SetPairRange(dialog, field->edit, field->updown, r, digits);
  }
  (void)s;
}

// Without a row the edit is emptied. The value is clamped before the cast because LONG is narrower
// than the 64-bit result.
void show_size(HWND dialog, Dialog& s, const SizeField& field, const CustomPaperRecord* r) {
  s.filling = true;
  if (!r) {
    SetDlgItemTextW(dialog, field.edit, u"");
  } else {
    const Figures f = figures(s, *r);
    const auto [lo, hi] = range_of(field);
    const int64_t v = custom_paper::ShownValue((*r.*field.size).get(), f, lo, hi);
    const LONG shown = static_cast<LONG>(std::clamp<int64_t>(v, std::numeric_limits<LONG>::min(),
                                                              std::numeric_limits<LONG>::max()));
    dual_unit::ShowPairValue(dialog, field.edit, field.updown, shown, shown, decimals(f));
  }
  s.filling = false;
}

// What the edit shows for the row's size, unless the user typed since.
std::u16string shown_text(const Dialog& s, const SizeField& field, const CustomPaperRecord& r) {
  const Figures f = figures(s, r);
  const auto [lo, hi] = range_of(field);
  return dual_unit::ValueText(
      static_cast<LONG>(std::clamp<int64_t>(custom_paper::ShownValue((r.*field.size).get(), f, lo, hi),
                                            std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max())),
      decimals(f));
}

void show_name(HWND dialog, Dialog& s, const CustomPaperRecord* r) {
  s.filling = true;
  SetDlgItemTextW(dialog, IDC_PAPER_NAME_EDIT, r ? read_wide_field(r->szName).c_str() : u"");
  s.filling = false;
}

void CustPaper_EnableEditCtrls(HWND dialog, bool on) {
  for (int id : {1552, 1553, 1554, 1555, 1556, 1558, 1559, 1560, IDC_MM, IDC_INCH})
    EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE);
}

bool name_empty(HWND dialog) { return GetWindowTextLengthW(GetDlgItem(dialog, IDC_PAPER_NAME_EDIT)) == 0; }

// An unnamed row blocks OK, Add and the list, so the user can neither leave it nor store it.
// Delete stays enabled as the way out. With no row being edited there is no name to ask for.
void CustPaper_UpdateButtons(HWND dialog, const Dialog& s) {
  const size_t n = s.rows.size();
  const bool named = s.editing == -1 || !name_empty(dialog);
  ShowDlgItem(dialog, IDC_CUSTOM_PAPER_CUSTOM_PAPER_SIZES_BUTTON, n >= kCustomPaperRecords ? TRUE : FALSE);
  EnableWindow(GetDlgItem(dialog, IDC_CUSTOM_PAPER_ADD), n < kCustomPaperRecords && named ? TRUE : FALSE);
  EnableWindow(GetDlgItem(dialog, IDC_CUSTOM_PAPER_DELETE), n >= 1 ? TRUE : FALSE);
  EnableWindow(GetDlgItem(dialog, IDOK), named ? TRUE : FALSE);
  EnableWindow(GetDlgItem(dialog, IDC_CUSTOM_PAPER_LIST), n >= 1 && named ? TRUE : FALSE);
  EnableWindow(GetDlgItem(dialog, IDC_CUSTOM_PAPER_LABEL), n >= 1 && named ? TRUE : FALSE);
  hints(dialog, s);
}

// The row being edited, shown in every control.
void show_row(HWND dialog, Dialog& s) {
  const CustomPaperRecord* r = row(s, s.editing);
  show_unit(dialog, r);
  const Figures f = r ? figures(s, *r) : Figures{s.mfp, false};
  // The range is set before the sizes are shown, because an up-down control pulls a position
  // outside its range to the nearest end.
  CustPaper_SetSizeEditRules(dialog, s, f);
  show_name(dialog, s, r);
  show_size(dialog, s, kWidth, r);
  show_size(dialog, s, kLength, r);
  CustPaper_EnableEditCtrls(dialog, r != nullptr);
  CustPaper_UpdateButtons(dialog, s);
}

// --- rules ------------------------------------------------------------------

bool listed_as_own_form(const Dialog& s, std::u16string_view name) {
  const auto papers = ParseCustomPaperData(s.orig.data(), s.orig.size());
  return std::any_of(papers.begin(), papers.end(),
                     [&](const CustomPaperRecord& r) { return platform::iequals(read_wide_field(r.szName), name); });
}

// Compares without regard to case, first with the model's paper and output paper names, then with
// the other rows, last with the spooler's forms. own_row is left out so that a row does not clash
// with itself.
bool CustPaper_IsNameUnique(const Dialog& s, std::u16string_view name, int own_row) {
  if (const ModelInfo* m = uiproc_model_info()) {
    for (const PaperInfo& p : table_rows(m->pPaperInfo.get()))
      if (platform::iequals(platform::from_fixed(std::span<const char16_t>(p.szDisplay)), name)) return false;
    for (const OutPaperInfo& p : table_rows(m->pOutPaperSize.get()))
      if (platform::iequals(platform::from_fixed(std::span<const char16_t>(p.szDisplay)), name)) return false;
  }
  for (size_t i = 0; i < s.rows.size(); ++i)
    if (static_cast<int>(i) != own_row && platform::iequals(read_wide_field(s.rows[i]->szName), name)) return false;
  // Forms this dialog registered itself are replaced at OK; any other form of
  // that name belongs to someone else. Without the forms the name passes.
  const SpoolerForms forms = EnumSpoolerForms(Sheet_GetPrinter(s.sheet));
  for (const FORM_INFO_1W& form : forms.forms)
    if (platform::iequals(form_name(form), name) && !listed_as_own_form(s, name)) return false;
  return true;
}

// 0 when the row being edited passes, else the control to fix.
int CustPaper_Validate(HWND dialog, Dialog& s) {
  const CustomPaperRecord* r = row(s, s.editing);
  if (!r) return 0;
  const std::u16string name = name_text(dialog);
  if (name.empty() || !CustPaper_IsNameUnique(s, name, s.editing)) {
    MsgStrBoxStr(dialog, 1, kMsgNameInUse, 0, MB_OK | MB_ICONWARNING, name.c_str(), nullptr);
    return IDC_PAPER_NAME_EDIT;
  }
  const ModelInfo* m = uiproc_model_info();
  if (m && m->fsPaper_L_LargerThan_W && r->nLength.get() < r->nWidth.get()) {
    MsgStrBox(dialog, 1, kMsgLengthBelowWidth, 0, MB_OK | MB_ICONWARNING, 0, 0);
    return kWidth.edit;
  }
  if (!edit_rule::CheckOnOK(dialog, IDC_PAPER_NAME_EDIT, 0, 0, 0, kNameChars)) return IDC_PAPER_NAME_EDIT;
  const int unit = unit_code(figures(s, *r));
  for (const SizeField* f : {&kWidth, &kLength})
    if (!edit_rule::CheckOnOK(dialog, f->edit, 1, kEditUnitTenthMm, unit, kNameChars)) return f->edit;
  return 0;
}

// The constraint engine sees the row's sizes in 0.1 mm. False when it refused
// them: they are back as they were and the width edit has the focus.
bool CommitCustPaperRow(HWND dialog, Dialog& s) {
  CustomPaperRecord* r = row(s, s.editing);
  if (!r) return true;
  const int32_t width = r->nWidth.get(), length = r->nLength.get();
  r->nWidth.set(width / 100);
  r->nLength.set(length / 100);
  const int answer = DoConstraints(0, dialog, s.tooltip, static_cast<WORD>(kLength.edit), -1);
  if (answer == kConstraintsDeclined) {
    r->nWidth.set(width);
    r->nLength.set(length);
    SetFocusDlgItem(dialog, kWidth.edit);
    return false;
  }
  // A width of 210058 um goes in as 2100. If the engine accepts it and leaves 2100, the exact
  // 210058 returns; if it sets 2970, the record gets 297000. Without this, each commit would cut
  // the size to whole tenths of a millimetre.
  const auto back = [&](Le<int32_t>& field, int32_t exact) {
    // Unchanged by the engine: the exact micrometres, else its value.
    if (answer == kConstraintsAccepted && field.get() == exact / 100) field.set(exact);
    else field.set(static_cast<int32_t>(std::clamp<int64_t>(int64_t{field.get()} * 100, INT32_MIN, INT32_MAX)));
  };
  back(r->nWidth, width);
  back(r->nLength, length);
  return true;
}

// --- storing what is typed --------------------------------------------------

void CustPaper_StoreName(HWND dialog, Dialog& s) {
  CustomPaperRecord* r = row(s, s.editing);
  if (!r || s.filling) return;
  write_wide_field(r->szName, name_text(dialog));
  write_work_copy(s);
}

void store_size(HWND dialog, Dialog& s, const SizeField& field) {
  CustomPaperRecord* r = row(s, s.editing);
  // During a unit switch the edit still holds text in the old unit. Read as inches, 210 mm would
  // become 21000 * 254 = 5334000 um.
  if (!r || s.filling || s.switching_mm || s.switching_inch) return;
  const auto [lo, hi] = range_of(field);
  const auto um = custom_paper::ParseSize(dual_unit::EditText(dialog, field.edit), figures(s, *r), lo, hi);
  if (!um) return;
  // The far edge of the printable area moves by the same amount, which keeps the margin: going
  // from 210000 to 220000 takes a right edge of 205000 to 215000, still 5000 from the paper's
  // edge. If the edge would overflow, neither field changes.
  const int64_t change = int64_t{*um} - (*r.*field.size).get();
  const int64_t far_edge = int64_t{(*r.*field.image_far).get()} + change;
  if (far_edge > INT32_MAX || far_edge < INT32_MIN) return;
  (*r.*field.size).set(*um);
  (*r.*field.image_far).set(static_cast<int32_t>(far_edge));
  write_work_copy(s);
}

// Handles each change of a size edit: checks the typing, brings the up-down in line, stores the
// size, then redraws the row's text and the buttons. The typing check's answer is kept and
// returned as the dialog's answer.
INT_PTR on_size_typed(HWND dialog, Dialog& s, const SizeField& field) {
  if (s.filling) return TRUE;
  const CustomPaperRecord* r = row(s, s.editing);
  if (!r) return TRUE;
  const Figures f = figures(s, *r);
  const INT_PTR result = edit_rule::CheckTypingEx(dialog, field.edit, 1, kEditUnitTenthMm, unit_code(f));
  if (!dual_unit::TakeSpinEcho(s.sheet)) {
    const std::u16string text = dual_unit::EditText(dialog, field.edit);
    LONG position = 0;
    // The up-down counts in the smallest shown step, so the text is scaled to match the decimals:
    // 8.27 becomes 827, 210.5 becomes 2105 and 210 stays 210.
    switch (decimals(f)) {
      case 3: position = ParseFixed3(text.c_str()); break;
      case 2: position = ParseFixed2(text.c_str()); break;
      case 1: position = ParseFixed2(text.c_str()) / 10; break;
      default: position = ParseFixed2(text.c_str()) / 100; break;
    }
    SendDlgItemMessageW(dialog, field.updown, UDM_SETPOS32, 0, static_cast<LPARAM>(position));
  }
  store_size(dialog, s, field);
  refresh_row_text(dialog, s, s.editing);
  CustPaper_UpdateButtons(dialog, s);
  return result;
}

// --- commands ----------------------------------------------------------------

void on_unit(HWND dialog, Dialog& s, int clicked) {
  CustomPaperRecord* r = row(s, s.editing);
  if (!r) return;
  const bool to_inch = IsDlgButtonChecked(dialog, IDC_MM) != BST_CHECKED;
  (to_inch ? s.switching_inch : s.switching_mm) = true;
  const uint16_t before = r->wUnit.get();
  r->wUnit.set(to_inch ? 1 : 0);
  const int answer = DoConstraints(0, dialog, s.tooltip, static_cast<WORD>(clicked), -1);
  // When the engine's answer calls for undoing, the old unit returns to both the record and the
  // radio buttons. The steps below then redraw everything in whichever unit holds.
  if (ConstraintsUndo(answer)) {
    r->wUnit.set(before);
    show_unit(dialog, r);
  }
  write_work_copy(s);
  hints(dialog, s);
  refresh_row_text(dialog, s, s.editing);
  CustPaper_SetSizeEditRules(dialog, s, figures(s, *r));
  show_size(dialog, s, kWidth, r);
  show_size(dialog, s, kLength, r);
  // Cleared only after both sizes are shown in the final unit, because until then store_size must
  // ignore the edits.
  s.switching_inch = s.switching_mm = false;
}

// The list has already moved to the new row when this runs. If the old row fails its checks or the
// engine refuses it, the selection goes back to it and the edits stay as they are.
void on_select(HWND dialog, Dialog& s) {
  const int now = selected_row(dialog);
  if (now == s.editing) return;
  if (s.editing >= 0) {
    if (const int control = CustPaper_Validate(dialog, s)) {
      SendDlgItemMessageW(dialog, IDC_CUSTOM_PAPER_LIST, LB_SETCURSEL, static_cast<WPARAM>(s.editing), 0);
      SetFocusDlgItem(dialog, control);
      return;
    }
    if (!CommitCustPaperRow(dialog, s)) {
      SendDlgItemMessageW(dialog, IDC_CUSTOM_PAPER_LIST, LB_SETCURSEL, static_cast<WPARAM>(s.editing), 0);
      return;
    }
    refresh_row_text(dialog, s, s.editing);
    write_work_copy(s);
  }
  set_editing(s, now);
  show_row(dialog, s);
}

// Numbers freed by deleted rows are used again: with 512, 513 and 515 taken, the answer is 514.
// When the whole span is taken, the last number is returned.
uint16_t lowest_free_id(const Dialog& s) {
  for (uint16_t id = kFirstPaperId; id <= kLastPaperId; ++id)
    if (std::none_of(s.rows.begin(), s.rows.end(), [&](const auto& r) { return r->wPaperId.get() == id; })) return id;
  return kLastPaperId;
}

// The locale's paper with the model's user-paper margins.
CustomPaperRecord locale_paper() {
  const ModelInfo* m = uiproc_model_info();
  // Has to run before default_oemdev is read, since the size below comes from those defaults.
  ApplyLocalePaperDefaults(m);
  const OEMDEV& d = default_oemdev();
  CustomPaperRecord r{};
  // The factor 100 turns 0.1 mm into micrometres: 2100 becomes 210000, and a right margin of 50
  // puts the image edge at 205000. Without a model the margins are zero and the printable area is
  // the whole paper.
  const int32_t width = d.sizInUserDefPaperMM.cx.get() * 100, length = d.sizInUserDefPaperMM.cy.get() * 100;
  const RECT margin = m ? m->rcUserPaperMargin : RECT{};
  r.nWidth.set(width);
  r.nLength.set(length);
  r.nImageLeft.set(margin.left * 100);
  r.nImageTop.set(margin.top * 100);
  r.nImageRight.set(width - margin.right * 100);
  r.nImageBottom.set(length - margin.bottom * 100);
  r.wUnit.set(IsLocaleInch() ? 1 : 0);
  return r;
}

void on_add(HWND dialog, Dialog& s) {
  if (s.rows.size() >= kCustomPaperRecords) return;
  // The current row must pass before a new one is made. Its commit also comes before the copy
  // below, so the new paper starts from the sizes the engine settled on.
  if (s.editing >= 0) {
    if (const int control = CustPaper_Validate(dialog, s)) {
      SetFocusDlgItem(dialog, control);
      return;
    }
    if (!CommitCustPaperRow(dialog, s)) return;
    refresh_row_text(dialog, s, s.editing);
  }
  // A new paper copies the selected row's sizes, margins and unit, or starts from the locale's
  // paper when nothing is selected. Its name is emptied and it gets its own number.
  const CustomPaperRecord* from = row(s, selected_row(dialog));
  auto paper = std::make_unique<CustomPaperRecord>(from ? *from : locale_paper());
  write_wide_field(paper->szName, u"");
  paper->wPaperId.set(lowest_free_id(s));
  const std::u16string text = row_text(s, *paper);
  HWND list = GetDlgItem(dialog, IDC_CUSTOM_PAPER_LIST);
  const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  // A negative answer means the list took no item. The record is then freed by its owner and the
  // rows stay unchanged.
  if (at < 0) return;
  SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(paper.get()));
  // Moving the unique_ptr does not move the record, so the pointer just stored as item data
  // remains valid.
  s.rows.push_back(std::move(paper));
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  set_editing(s, static_cast<int>(at));
  write_work_copy(s);
  show_row(dialog, s);
  SetFocusDlgItem(dialog, IDC_PAPER_NAME_EDIT);
}

// Runs no validation, so a row with an empty or clashing name can still be removed.
void on_delete(HWND dialog, Dialog& s) {
  const int at = selected_row(dialog);
  if (!row(s, at)) return;
  const std::u16string name = name_text(dialog);
  if (MsgStrBoxStr(dialog, 5, kMsgDeleteQuestion, kMsgDeleteLine, MB_YESNO | MB_ICONQUESTION, name.c_str(), nullptr) !=
      IDYES)
    return;
  set_editing(s, -1);  // the engine must not look at the row going away
  HWND list = GetDlgItem(dialog, IDC_CUSTOM_PAPER_LIST);
  // The list item goes before the record is freed, because its item data points at that record.
  SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
  s.rows.erase(s.rows.begin() + at);
  // The row that slides into the gap is selected, or the new last one: deleting index 2 of three
  // rows selects 1, deleting index 0 selects 0 again. With no rows left, -1 clears the selection.
  const int next = s.rows.empty() ? -1 : std::min(at, static_cast<int>(s.rows.size()) - 1);
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(next), 0);
  write_work_copy(s);
  set_editing(s, next);
  DoConstraints(0, dialog, s.tooltip, 0, -1);
  show_row(dialog, s);
  SetFocusDlgItem(dialog, s.rows.empty() ? IDC_CUSTOM_PAPER_ADD : IDC_CUSTOM_PAPER_LIST);
}

// The spooler's form of a paper: its printable area, or, on models that
// place wide papers at the left edge, the part the engine prints.
FORM_INFO_1W form_of(const CustomPaperRecord& r, const std::u16string& name) {
  FORM_INFO_1W form{};
  form.Flags = FORM_USER;
  form.pName = const_cast<LPWSTR>(name.c_str());
  form.Size = {r.nWidth.get(), r.nLength.get()};
  form.ImageableArea = {r.nImageLeft.get(), r.nImageTop.get(), r.nImageRight.get(), r.nImageBottom.get()};
  const ModelInfo* m = uiproc_model_info();
  // The model's printable width is in 0.1 mm. With 2970, a paper wider than 297000 um gets an area
  // running from 0 to 297000, whatever its own margins say.
  if (m && m->fsCustomPaperType == kCustomPaperTypeLeftAligned &&
      int64_t{r.nWidth.get()} > int64_t{m->nPrintableWidth} * 100) {
    form.ImageableArea.left = 0;
    form.ImageableArea.right = static_cast<LONG>(std::clamp<int64_t>(int64_t{m->nPrintableWidth} * 100, 0, INT32_MAX));
  }
  return form;
}

// Asks with an empty buffer, so for an existing form the call is expected to fail with
// ERROR_INSUFFICIENT_BUFFER. That error is the sign that the form exists.
bool form_known(HANDLE printer, const std::u16string& name) {
  DWORD needed = 0;
  if (GetFormW(printer, name.c_str(), 1, nullptr, 0, &needed)) return true;
  return GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

// The value is written first; the old forms go and the new ones come only
// once it is stored, so a failed write leaves value and forms as they were.
bool on_ok(HWND dialog, Dialog& s) {
  if (const int control = CustPaper_Validate(dialog, s)) {
    SetFocusDlgItem(dialog, control);
    return false;
  }
  // Reading unchanged text back would shift the size: 210000 um shows as 8.27 inch, which parses
  // to 210058.
  if (const CustomPaperRecord* r = row(s, s.editing)) {
    CustPaper_StoreName(dialog, s);
    // A size the edit shows as stored is not read back: its text is rounded
    // to the display unit, the record holds micrometres.
    for (const SizeField* f : {&kWidth, &kLength})
      if (dual_unit::EditText(dialog, f->edit) != shown_text(s, *f, *r)) store_size(dialog, s, *f);
    if (!CommitCustPaperRow(dialog, s)) return false;
    // The engine may have changed the sizes during the commit, so edits and list text are written
    // again from the record.
    show_size(dialog, s, kWidth, row(s, s.editing));
    show_size(dialog, s, kLength, row(s, s.editing));
    refresh_row_text(dialog, s, s.editing);
  }
  // Must come before the printer data is written, as SetPrinterDataW takes its bytes from the work
  // copy.
  write_work_copy(s);
  PageWorkData* work = Sheet_GetWorkData(s.sheet);
  HANDLE printer = Sheet_GetPrinter(s.sheet);
  if (!work) return false;
  if (SetPrinterDataW(printer, u"CustomPaperData", REG_BINARY, work->CustomPaperData, kCustomPaperDataBytes) !=
      ERROR_SUCCESS) {
    MsgStrBox(dialog, 1, kMsgNotSaved, 0, MB_OK | MB_ICONWARNING, 0, 0);
    return false;
  }
  // The forms to remove are taken from the data read at opening, so renamed and deleted papers
  // lose their old forms too. Empty names and forms the spooler does not have are skipped.
  for (const CustomPaperRecord& old : ParseCustomPaperData(s.orig.data(), s.orig.size())) {
    const std::u16string name = read_wide_field(old.szName);
    if (!name.empty() && form_known(printer, name)) DeleteFormW(printer, name.c_str());
  }
  UpdatePrintableWidth(Sheet_GetDevOption(s.sheet), uiproc_devoption_table());
  for (const auto& r : s.rows) {
    const std::u16string name = read_wide_field(r->szName);
    FORM_INFO_1W form = form_of(*r, name);
    AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&form));
  }
  return true;
}

// The work copy is all there is to undo, since printer data and forms are written only in on_ok.
void on_cancel(Dialog& s) {
  if (PageWorkData* work = Sheet_GetWorkData(s.sheet)) std::memcpy(work->CustomPaperData, s.orig.data(), s.orig.size());
}

INT_PTR on_command(HWND dialog, Dialog& s, int id, int code) {
  switch (id) {
    case IDC_MM:
    case IDC_INCH:
      if (code == BN_CLICKED) on_unit(dialog, s, id);
      return TRUE;
    case IDC_CUSTOM_PAPER_ADD:
      if (code == BN_CLICKED) on_add(dialog, s);
      return TRUE;
    case IDC_CUSTOM_PAPER_DELETE:
      if (code == BN_CLICKED) on_delete(dialog, s);
      return TRUE;
    case IDC_CUSTOM_PAPER_LIST:
      if (code == LBN_SELCHANGE) on_select(dialog, s);
      return TRUE;
    case IDC_PAPER_NAME_EDIT:
      // EN_UPDATE arrives before the edit redraws and EN_CHANGE after it, so the typing check runs
      // before the name is stored.
      if (code == EN_UPDATE && !s.filling) return edit_rule::CheckTyping(dialog, IDC_PAPER_NAME_EDIT, kNameChars);
      if (code == EN_CHANGE && !s.filling) {
        CustPaper_StoreName(dialog, s);
        refresh_row_text(dialog, s, s.editing);
        CustPaper_UpdateButtons(dialog, s);
      }
      return TRUE;
    case IDC_CUSTOM_PAPER_WIDTH_EDIT:
    case IDC_CUSTOM_PAPER_LENGTH_EDIT:
      if (code == EN_CHANGE) return on_size_typed(dialog, s, id == kWidth.edit ? kWidth : kLength);
      return TRUE;
    default:
      // The forms are no sheet record: Cancel gives the work copy back what
      // the dialog read as it opened.
      return settings_dialog::Tail(
                 dialog, id, code, settings_dialog::kNoDefault, kHelpContext, [] {}, [&] { return on_ok(dialog, s); },
                 [&] { on_cancel(s); })
                 ? TRUE
                 : FALSE;
  }
}

void on_init(HWND dialog, LPARAM lparam) {
  PageWorkData* work = Sheet_GetWorkData(reinterpret_cast<SheetHandle>(lparam));
  // Without work data the dialog closes before any state is attached to it.
  if (!work) {
    EndDialog(dialog, IDCANCEL);
    return;
  }
  Dialog& s = *settings_dialog::Attach<Dialog>(dialog);
  s.sheet = reinterpret_cast<SheetHandle>(lparam);
  const ModelInfo* m = uiproc_model_info();
  s.mfp = m && m->bFigureTypeMFP;
  SetWindowLongPtrW(dialog, DWLP_USER, lparam);
  settings_dialog::Steps(dialog, s, {.texts = ui_text::Dlg_CustomPaper.data(), .opening_pass = false});
  dual_unit::ClearSpinEcho(s.sheet);
  // The stored papers are read into the work copy and then saved to orig at once, before anything
  // here can alter them. Cancel and the form cleanup at OK both depend on this copy.
  ReadCustomPaperData(Sheet_GetPrinter(s.sheet), work->CustomPaperData);
  std::memcpy(s.orig.data(), work->CustomPaperData, s.orig.size());
  edit_rule::SetLimit(dialog, IDC_PAPER_NAME_EDIT, kNameChars);
  for (const SizeField* f : {&kWidth, &kLength}) {
    SendDlgItemMessageW(dialog, f->updown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(dialog, f->edit)), 0);
    SendDlgItemMessageW(dialog, f->updown, UDM_SETBASE, 10, 0);
  }
  HWND list = GetDlgItem(dialog, IDC_CUSTOM_PAPER_LIST);
  const int stop = kListTabStop;
  SendMessageW(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
  for (const CustomPaperRecord& r : ParseCustomPaperData(work->CustomPaperData, kCustomPaperDataBytes)) {
    auto paper = std::make_unique<CustomPaperRecord>(r);
    const std::u16string text = row_text(s, *paper);
    const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // If the list refuses an item, loading stops, so list and rows still match index for index.
    if (at < 0) break;
    SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(paper.get()));
    s.rows.push_back(std::move(paper));
  }
  // A damaged count never reaches the hints or the next write.
  write_work_copy(s);
  if (!s.rows.empty()) SendMessageW(list, LB_SETCURSEL, 0, 0);
  set_editing(s, s.rows.empty() ? -1 : 0);
  show_row(dialog, s);
  // Runs last because the engine needs the rows and the current row in place. The hints follow, so
  // that they show the state it leaves.
  DoConstraints(0, dialog, s.tooltip, 0, -1);
  hints(dialog, s);
}

bool draw(HWND dialog, Dialog&, const DRAWITEMSTRUCT& item) {
  if (item.CtlID == IDC_HINT_ICON) {
    DrawHintIcon(item);
    return true;
  }
  return DrawStopInfoIcon(dialog, static_cast<int32_t>(item.CtlID), &item, stop_icon_table());
}

INT_PTR other(HWND dialog, Dialog& s, UINT message, WPARAM wparam, LPARAM lparam) {
  // Its command step gives an answer of its own (the typing check's).
  if (message == WM_COMMAND) return on_command(dialog, s, LOWORD(wparam), HIWORD(wparam));
  if (message != WM_NOTIFY) return FALSE;
  const auto* step = reinterpret_cast<const NMUPDOWN*>(lparam);
  if (!step || step->hdr.code != UDN_DELTAPOS) return FALSE;
  const int id = static_cast<int>(step->hdr.idFrom);
  if (id != kWidth.updown && id != kLength.updown) return FALSE;
  // Steps by the unit the radio buttons show, with the matching number of decimals, so a step
  // changes the last displayed digit.
  dual_unit::StepPair(dialog, s.sheet, *step, decimals(shown_figures(dialog, s)));
  return FALSE;  // the up-down moves itself
}

// Commands reach on_command through the other hook, whose answer becomes the dialog's result.
constexpr settings_dialog::Procedure<Dialog> kProcedure{
    .hook = kTemplate, .init = settings_dialog::SystemFocus<on_init>, .draw = draw, .help = kHelpMap, .other = other};

}  // namespace

INT_PTR CustPaperDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kProcedure, dialog, message, wparam, lparam);
}
