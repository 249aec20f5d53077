// The Layout page (101): N-up and posters, the two-page combination,
// duplex and booklet printing, the binding edge and margin, image and tab
// shift, rotation, blank-page saving and chapter division.
#include "control_ids.h"
#include "layout_page.h"
#include "page_state.h"

#include "balloons.h"
#include "constraint_items.h"
#include "control_visibility.h"
#include "core_items.h"
#include "email_address.h"
#include "hint_panel.h"
#include "message_boxes.h"
#include "option_name_tables.h"
#include "page_helpers.h"
#include "page_tables.h"
#include "page_spine.h"
#include "page_utils.h"
#include "preview_pane.h"
#include "resource_libraries.h"
#include "settings_rules.h"
#include "sheet_rules.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"

#include <common/records/record_text.h>
#include <common/ui/owner_draw.h>

#include <platform/codepage.h>
#include <platform/compstui.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/memory.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/resources.h>
#include <platform/window.h>

#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace {

constexpr int kPageId = 101;


// The settings dialogs the buttons open, by template.
constexpr int kStyleDialog = 116, kMarginDialog = 117, kBookletDialog = 134, kShiftDialog = 135;
constexpr int kPositionDialog = 163, kTabShiftDialog = 2322;

// N-up values 7 to 9 are posters.
constexpr int kPoster2x2 = 7, kPoster4x4 = 9;
// Stands in for a row's own wNameId when the host is told its pages-per-sheet choice:
// store_nup_check sends it while N-up is unticked, and store_nup also sends it for a poster row.
constexpr WORD kHostOnePageNameId = 64865;

// Text slots of "MessageStr".
constexpr int kSlotCaption = 0, kSlotHeading = 1, kSlotWarning = 1, kSlotEmptyText = 3;
constexpr int kSlotPosterZoom = 74, kSlotChapterEmpty = 120, kSlotDuplicated = 230, kSlotTooLarge = 231;
constexpr int kSlotBadRange = 232, kSlotTooMany = 234;

// The same number serves two limits. Edit buffers hold 512 characters plus a terminator, while
// CutChapterText compares it with a byte count, so the longest accepted text has 511 bytes.
constexpr int kChapterChars = 512;
constexpr int kChapterBytes = 511;

// enable_pass and notify hand this list to Page_DisableList when Sheet_CanEditDocument refuses. A
// new control that changes settings belongs here too, or it stays usable on a read-only sheet.
constexpr int32_t kReadOnly[] = {1235, 1123, 1130, 1131, 1132, 1133, 1134, 1779, 1025, 1065, 1286, 1230,
                                 1049, 1046, 1288, 1289, 1290, 1291, 1204, 1294, 1035, 1147, 2306, 1032};

constexpr PageHelpPair kHelp[] = {
    {1199, -1},    {1235, -1},    {1123, -1},   {1069, -1},   {1135, -1},   {1074, -1},   {1015, -1},
    {1016, -1},    {1112, 2010},  {1296, 2010}, {1031, 2010}, {1025, 2020}, {1779, 2025}, {1124, 2030},
    {1125, 2030},  {1289, 2040},  {1290, 2050}, {2279, 2050}, {1065, 2060}, {1113, 2060}, {1286, 2060},
    {2211, 2500},  {1294, 2500},  {1147, 2500}, {1035, 2500}, {1128, 2510}, {1049, 2520}, {1046, 2520},
    {2223, 2520},  {1288, 2530},  {2224, 2530}, {1052, 2532}, {2212, 2540}, {1291, 2540}, {1212, 2542},
    {1204, 2550},  {1230, 2555},  {2306, 12350}, {2307, 12360}, {1032, 9510}, {1201, 9520}, {1131, 9570},
    {1132, 9570},  {1133, 9580},  {1134, 9590}, {1130, 11000}, {0, 0},
};

constexpr ItemHeightRow kHeights[] = {{1025, 32}, {1031, 32}, {1046, 32}, {1286, 32}};

// In the model switches' order; a switch that is off hides its controls.
constexpr HidingRow kHiding[] = {
    {2210, &ModelInfo::fsEngine2in1},   {1296, &ModelInfo::fsEngine2in1},   {1031, &ModelInfo::fsEngine2in1},
    {1294, &ModelInfo::fsChapter},      {1147, &ModelInfo::fsChapter},      {1035, &ModelInfo::fsChapter},
    {2211, &ModelInfo::fsChapter},      {1230, &ModelInfo::fsAdhesiveBind}, {2209, &ModelInfo::fsAdhesiveBind},
    {1128, &ModelInfo::fsBookletPrint}, {1288, &ModelInfo::fsBindingShift}, {1052, &ModelInfo::fsBindingShift},
    {2224, &ModelInfo::fsBindingShift}, {1291, &ModelInfo::fsImageShift},   {1212, &ModelInfo::fsImageShift},
    {2212, &ModelInfo::fsImageShift},   {1204, &ModelInfo::fsPrintPosition}, {2306, &ModelInfo::fsTABImageShift},
    {2307, &ModelInfo::fsTABImageShift},
};

constexpr ClipTestRow kClipTest[] = {
    {1131, 2}, {1133, 1}, {1134, 1}, {1779, 3}, {1124, 1}, {1296, 3}, {1289, 3}, {1290, 3}, {1294, 3},
    {1035, 2}, {1065, 2}, {1128, 1}, {1049, 2}, {1288, 3}, {1052, 1}, {1291, 3}, {1212, 1}, {1204, 1},
    {1032, 1}, {1130, 1}, {1201, 1}, {1132, 6, u"EasySet Combo", 34, true}, {1025, 6, u"Nup Combo", 32, true},
    {1031, 6, u"Combination Combo", 32, true}, {1286, 6, u"DoubleSides Combo", 32, true}, {1046, 6, u"BindingEdge Combo", 32, true},
};

using UniqueGlobalText = Unique<HGLOBAL, &GlobalFree>;

// The result points into the sheet's live record and may be null. command, leave and style_setting
// test it before they go on, which is why the change handlers and store steps dereference it
// without a test of their own.
OEMDEV* record_of(HWND page) { return Sheet_GetOEMDev(page_sheet(page)); }

bool checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
void check(HWND page, int id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool is_poster(int value) { return value >= kPoster2x2 && value <= kPoster4x4; }

// nDuplex 3 and 4 are the two booklet values, but they count only on a model with the booklet
// switch. The enable pass, the pictures and the border fields set in leave all rely on this one
// test.
bool booklet_applies(const OEMDEV& r) { return (r.nDuplex == 3 || r.nDuplex == 4) && uiproc_model().fsBookletPrint; }

// ---- combo boxes -------------------------------------------------------------
//
// Item data: the row itself (its head first), which the constraint engine
// reads too; the duplex combo keeps the row's position in the model's list,
// as the engine expects of it.

int count_of(HWND page, int id) { return static_cast<int>(SendDlgItemMessageW(page, id, CB_GETCOUNT, 0, 0)); }

LRESULT data_at(HWND page, int id, int index) {
  return SendDlgItemMessageW(page, id, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
}

void add_item(HWND page, int id, std::u16string_view text, LPARAM data) {
  // A string_view need not end in a zero, and CB_ADDSTRING reads up to one, so the text is copied
  // first.
  const std::u16string s(text);
  const LRESULT at = SendDlgItemMessageW(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
  // Negative covers both CB_ERR and CB_ERRSPACE. The row is then missing from the list, and no
  // data is written to a wrong index. On success the returned index must be used, since a sorting
  // combo may place the item elsewhere than last.
  if (at < 0) return;
  SendDlgItemMessageW(page, id, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
  SendDlgItemMessageW(page, id, CB_SETITEMHEIGHT, static_cast<WPARAM>(at), 32);
}

std::span<const OptionItem> duplex_rows() {
  const ModelInfo& m = uiproc_model();
  return m.pDoubleSides ? table_rows(m.pDoubleSides.get()) : std::span<const OptionItem>{};
}

// What the page reads of an entry's row. N-up rows are packed (146 bytes
// each), so rows are read by copy, never through a row pointer.
struct EntryRow {
  int32_t nValue = 0;
  WORD wNameId = 0;  // N-up rows: the host's pages-per-sheet choice
};

// Decodes what the fill functions stored as item data: a list position for the duplex combo, an
// address inside an option table for the others. Those tables must therefore outlive the combo's
// content, and each row must start with its OptionHead for the nValue offset to hold.
std::optional<EntryRow> row_at(HWND page, int id, int index) {
  const LRESULT data = data_at(page, id, index);
  if (data == CB_ERR) return std::nullopt;
  if (id == IDC_LAYOUT_DUPLEX) {
    const auto rows = duplex_rows();
    if (data < 0 || static_cast<size_t>(data) >= rows.size()) return std::nullopt;
    const OptionHead& head = rows[static_cast<size_t>(data)].head;
    return EntryRow{head.nValue, 0};
  }
  // Zero is a missing address here, but a valid first position for the duplex combo, so this test
  // has to come after the duplex branch.
  if (data == 0) return std::nullopt;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  EntryRow row;
  std::memcpy(&row.nValue, bytes + offsetof(OptionHead, nValue), sizeof row.nValue);
  if (id == IDC_NUP_COMBO) {
    Le<uint16_t> name;
    std::memcpy(&name, bytes + offsetof(NupOptionItem, wNameId), sizeof name);
    row.wNameId = name.get();
  }
  return row;
}

// Searches from the top and returns the first match, so with duplicate values the earlier row
// wins. An empty combo, or a value that was filtered out of the list, gives -1.
int index_of(HWND page, int id, int value) {
  for (int i = 0, n = count_of(page, id); i < n; ++i)
    if (const auto row = row_at(page, id, i); row && row->nValue == value) return i;
  return -1;
}

void select_value(HWND page, int id, int value) {
  // A value with no row passes -1, which clears the selection instead of leaving the old row
  // showing. The record is not touched, and leave later accepts the empty combo and keeps the
  // stored value.
  SendDlgItemMessageW(page, id, CB_SETCURSEL, static_cast<WPARAM>(index_of(page, id, value)), 0);
}

std::optional<EntryRow> selected_row(HWND page, int id) {
  const LRESULT at = SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0);
  return at < 0 ? std::nullopt : row_at(page, id, static_cast<int>(at));
}

std::u16string display_of(const Le<char16_t>* field, size_t n) {
  std::u16string s;
  // Stops at the first zero or at n, so a text that fills its whole field needs no terminator.
  for (size_t i = 0; i < n && field[i].get(); ++i) s.push_back(field[i].get());
  return s;
}

// ---- fills -------------------------------------------------------------------

const NupOptionItem* nup_rows(HWND page) { return GetNupOptionTable(page_sheet(page), nullptr); }

void fill_nup(HWND page) {
  SendDlgItemMessageW(page, IDC_NUP_COMBO, CB_RESETCONTENT, 0, 0);
  const NupOptionItem* rows = nup_rows(page);
  // An empty keyword ends the table; there is no separate count. The stored item data are
  // addresses of these rows, so they are only valid while the table stays where it is.
  for (size_t i = 0; rows && rows[i].item.szKeyword[0]; ++i) {
    // On a model without posters these rows never enter the combo, so a stored value of 7 to 9
    // finds no row there and shows as an empty selection.
    if (is_poster(rows[i].item.nValue.get()) && !uiproc_model().fsPoster) continue;
    add_item(page, IDC_NUP_COMBO, display_of(rows[i].item.szDisplay, std::size(rows[i].item.szDisplay)),
             reinterpret_cast<LPARAM>(&rows[i]));
  }
}

bool portrait_sheet(const OEMDEV& r) { return GetLayoutOrientation(&uiproc_model(), r.nOrientation, r) == 1; }

void fill_combination(HWND page) {
  SendDlgItemMessageW(page, IDC_LAYOUT_COMBO, CB_RESETCONTENT, 0, 0);
  const OEMDEV* r = record_of(page);
  const ModelInfo& m = uiproc_model();
  if (!r || !m.pCombination) return;
  static constexpr std::string_view kPortrait[] = {"TwoInOne", "TwoRepeat", "TwoRepeatR_U", "TwoRepeatR_D"};
  static constexpr std::string_view kLandscape[] = {"TwoInOne", "TwoRepeat", "TwoRepeatR_L", "TwoRepeatR_R"};
  // The two lists share the first two keywords and differ in the last two: up and down for a
  // portrait sheet, left and right otherwise. The content thus depends on the current layout, and
  // the combo must be refilled after a change that can turn the sheet.
  const auto keywords = portrait_sheet(*r) ? std::span(kPortrait) : std::span(kLandscape);
  for (const OptionTextItem& row : table_rows(m.pCombination.get())) {
    // The keyword is measured with a bound because it may fill its field without a terminating
    // zero.
    const std::string_view keyword(row.head.szKeyword, strnlen(row.head.szKeyword, sizeof row.head.szKeyword));
    for (std::string_view k : keywords)
      if (k == keyword) {
        add_item(page, IDC_LAYOUT_COMBO, platform::from_fixed(std::span<const char16_t>(row.szDisplay)),
                 reinterpret_cast<LPARAM>(&row.head));
        break;
      }
  }
}

void fill_duplex(HWND page) {
  SendDlgItemMessageW(page, IDC_LAYOUT_DUPLEX, CB_RESETCONTENT, 0, 0);
  const auto rows = duplex_rows();
  for (size_t i = 0; i < rows.size(); ++i)
    add_item(page, IDC_LAYOUT_DUPLEX, platform::from_fixed(std::span<const char16_t>(rows[i].szDisplay)),
             static_cast<LPARAM>(i));
}

// A model with the four-edge tables has one for the sheet the pages land
// on; a layout that lands on neither (no N-up row of its own) has none.
bool binding_table_fits(const OEMDEV& r) {
  const int landscape = GetNupSheetLandscape(r);
  return !uiproc_model().fsBindingEdge || landscape == 0 || landscape == 1;
}

// The built-in binding rows in the model's order, with the model's texts.
void fill_binding(HWND page) {
  SendDlgItemMessageW(page, IDC_BINDING, CB_RESETCONTENT, 0, 0);
  const OEMDEV* r = record_of(page);
  const ModelInfo& m = uiproc_model();
  if (!r) return;
  if (m.fsBindingEdge) {
    if (!binding_table_fits(*r)) {
      EnableDlgItem(page, IDC_BINDING, false);
      return;
    }
    // binding_table_fits has already narrowed the result to 0 or 1 at this point, so whatever is
    // not 0 is the landscape table.
    auto& table = GetNupSheetLandscape(*r) == 0 ? option_name::BindingEdge_PRN_Portrait
                                                : option_name::BindingEdge_PRN_Landscape;
    for (const OptionItem& row : table_rows(table.data()))
      add_item(page, IDC_BINDING, platform::from_fixed(std::span<const char16_t>(row.szDisplay)),
               reinterpret_cast<LPARAM>(&row.head));
    return;
  }
  if (!m.pBindingEdge_MFP) return;
  // The outer loop sets the order and the inner one finds the built-in row with the same keyword.
  // A listed keyword without a built-in row is dropped. The model's text is written into the
  // shared built-in row, and the combo then points at that row, not at the model's.
  for (const OptionItem& listed : table_rows(m.pBindingEdge_MFP.get()))
    for (OptionItem& row : option_name::BindingEdge_MFP) {
      if (!row.head.szKeyword[0] || std::strncmp(row.head.szKeyword, listed.head.szKeyword, sizeof row.head.szKeyword))
        continue;
      // The model's text, at most 47 characters, always ended.
      std::memset(row.szDisplay, 0, sizeof row.szDisplay);
      const std::u16string_view text = platform::from_fixed(std::span<const char16_t>(listed.szDisplay));
      std::memcpy(row.szDisplay, text.data(), std::min<size_t>(text.size(), 47) * sizeof(char16_t));
      add_item(page, IDC_BINDING, platform::from_fixed(std::span<const char16_t>(row.szDisplay)),
               reinterpret_cast<LPARAM>(&row.head));
      break;
    }
}

// The binding combo keeps a selection: with no matching row it keeps the
// one it has, or takes the first, and the record follows it.
void select_binding(HWND page) {
  OEMDEV* r = record_of(page);
  if (!r) return;
  const int at = index_of(page, IDC_BINDING, r->nBinding);
  if (at >= 0) {
    SendDlgItemMessageW(page, IDC_BINDING, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    return;
  }
  // Straight after a refill nothing is selected, so the first row is taken. If the list is still
  // full from before, the row already showing is kept. With an empty list there is no selection at
  // all, and the record keeps its value.
  if (SendDlgItemMessageW(page, IDC_BINDING, CB_GETCURSEL, 0, 0) < 0 && count_of(page, IDC_BINDING) > 0)
    SendDlgItemMessageW(page, IDC_BINDING, CB_SETCURSEL, 0, 0);
  // The record is overwritten here. Any normalising of nBinding must therefore come before this
  // function, or a value that could have been corrected is replaced by whatever row happens to
  // show.
  if (const auto row = selected_row(page, IDC_BINDING)) r->nBinding = static_cast<BYTE>(row->nValue);
}

void refill_binding(HWND page) {
  fill_binding(page);
  select_binding(page);
}

void refill_combination(HWND page) {
  fill_combination(page);
  // Unlike the binding combo, this one never changes the record: a mode without a row just shows
  // as empty. The change handlers run NormalizeLayoutMode first so that the mode looked up here is
  // the corrected one.
  if (const OEMDEV* r = record_of(page)) select_value(page, IDC_LAYOUT_COMBO, r->nLayoutMode);
}

// ---- enable-state pass -------------------------------------------------------

void enable_pass(HWND page) {
  // The states come from the record, not from the ticks on the page, so a handler must have stored
  // its change before this runs. It may also write to the record, in the booklet case below.
  const SheetHandle sheet = page_sheet(page);
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  if (!r) return;
  const ModelInfo& m = uiproc_model();
  EnableDlgItemIfVisible(page, IDC_STYLE_BUTTON, r->bNup != 0);
  EnableDlgItemIfVisible(page, IDC_NUP_COMBO, r->bNup != 0);
  const bool booklet = booklet_applies(*r);
  if (booklet) {
    // A booklet disables the margin controls, so on a model with the binding shift a margin left
    // on could no longer be switched off by the user. Both the tick and the field are cleared
    // together to keep page and record equal.
    if (m.fsBindingShift && r->bBinding) {
      check(page, IDC_MARGIN_CHECK, false);
      r->bBinding = 0;
    }
    for (int id : {IDC_MARGIN_CHECK, IDC_BINDING, IDC_MARGIN_BUTTON, IDC_BINDING_LABEL}) EnableDlgItem(page, id, false);
    EnableDlgItemIfVisible(page, IDC_BOOKLET_BUTTON, true);
  } else {
    for (int id : {IDC_MARGIN_CHECK, IDC_MARGIN_BUTTON, IDC_BINDING_LABEL}) EnableDlgItemIfVisible(page, id, true);
    if (binding_table_fits(*r))
      EnableDlgItemIfVisible(page, IDC_BINDING, true);
    else
      EnableDlgItem(page, IDC_BINDING, false);
    EnableDlgItem(page, IDC_BOOKLET_BUTTON, false);
  }
  EnableDlgItemIfVisible(page, IDC_LAYOUT_COMBO, r->bLayout != 0);
  // The loop above enabled this button for every sheet that is not a booklet. It needs the margin
  // tick as well: with nDuplex 1 and bBinding 0 it is enabled there and disabled again here.
  if (!r->bBinding || booklet)
    EnableDlgItem(page, IDC_MARGIN_BUTTON, false);
  else
    EnableDlgItemIfVisible(page, IDC_MARGIN_BUTTON, true);
  EnableDlgItemIfVisible(page, IDC_SHIFT_BUTTON, r->bImgShift != 0);
  EnableDlgItemIfVisible(page, IDC_CHAPTER_EDIT, r->bChapterMode != 0);
  EnableDlgItemIfVisible(page, IDC_CHAPTER_LABEL, r->bChapterMode != 0);
  EnableDlgItemIfVisible(page, IDC_TAB_SHIFT_BUTTON, r->bTABImageShift != 0);
  ShowDevWebButton(page, sheet);
  // This has to stay last, since the lines above enable controls without asking whether the sheet
  // may be edited.
  if (!Sheet_CanEditDocument(sheet)) Page_DisableList(page, kReadOnly);
}

// ---- refresh -----------------------------------------------------------------

int chapter_max() {
  const int32_t n = uiproc_model().fsChapterMaxCnt;
  // Only a model count from 31 to 99 is believed; anything else means 30. So 50 gives 50, while 0,
  // 20 and 120 all give 30.
  return n >= 31 && n <= 99 ? n : 30;
}

void show_chapter_text(HWND page, const OEMDEV& r) {
  SetDlgItemTextW(page, IDC_CHAPTER_EDIT, read_wide_field(r.szChapterPage).c_str());
}

void show_all(HWND page, const OEMDEV& r) {
  check(page, IDC_NUP_CHECK, r.bNup != 0);
  select_value(page, IDC_NUP_COMBO, r.nNup);
  check(page, IDC_LAYOUT_CHECK, r.bLayout != 0);
  select_value(page, IDC_LAYOUT_COMBO, r.nLayoutMode);
  select_value(page, IDC_LAYOUT_DUPLEX, r.nDuplex);
  check(page, IDC_ADHESIVE, r.bMusenToji != 0);
  // Although the record arrives here as const, this call fetches the sheet's record itself and may
  // change nBinding when no row carries the stored value.
  select_binding(page);
  check(page, IDC_MARGIN_CHECK, r.bBinding != 0);
  check(page, IDC_ROTATE, r.bRotate180 != 0);
  check(page, IDC_BLANK, r.bStopBlankPaper != 0);
  check(page, IDC_SHIFT_CHECK, r.bImgShift != 0);
  check(page, IDC_CHAPTER_CHECK, r.bChapterMode != 0);
  show_chapter_text(page, r);
  check(page, IDC_TAB_SHIFT_CHECK, r.bTABImageShift != 0);
}

void activate(HWND page) {
  // Runs each time the page becomes active, because other pages may have changed the record
  // meanwhile. The record is corrected first, then the combos are filled from it, then the values
  // are selected, and the enable states come last. Selecting before filling would find no rows.
  const SheetHandle sheet = page_sheet(page);
  Page_FocusTab(page);
  Page_ConstraintPass(page, kPageId);
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  if (!r) return;
  const ModelInfo* m = &uiproc_model();
  // Each rule below reports whether it altered the record, and only a real alteration marks the
  // page as changed. Merely opening the page with consistent settings leaves it unmarked.
  const auto note = [page](int changed) {
    if (changed) Page_MarkChanged(page, true);
  };
  note(Sheet_ResetPosterForSpoolMode(sheet));
  note(Sheet_ResetBookletForSpoolMode(sheet));
  note(Sheet_NormalizeBinding(sheet));
  note(NormalizePageLayoutOrder(*r));
  note(NormalizeBookletOrder(*r));
  note(NormalizeLayoutMode(m, *r));
  // The rules above may have changed values the first pass was based on, so the constraints are
  // worked out again before the lists are filled and drawn.
  Page_ConstraintPass(page, kPageId);
  hint_panel::DispHintControl(page, sheet, kPageId);
  fill_nup(page);
  fill_combination(page);
  fill_duplex(page);
  fill_binding(page);
  const int32_t most = uiproc_model().fsChapterMaxCnt;
  // Five characters per chapter leave room for a four-digit page number and a separator. The floor
  // is 160: 31 chapters would give 155 and so get 160, 50 chapters get 250, and a count outside 31
  // to 99 gets 160 as well.
  const int limit = 5 * most >= 160 && most >= 31 && most <= 99 ? 5 * most : 160;
  SendDlgItemMessageW(page, IDC_CHAPTER_EDIT, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
  show_all(page, *r);
  enable_pass(page);
}

// ---- stores ------------------------------------------------------------------

void fit_zoom(OEMDEV& r) {
  // With a manual zoom the user's scale is kept. With automatic zoom, a result of zero or less is
  // taken as no answer and the old scale stays.
  if (!r.bScaleAuto) return;
  if (const int zoom = CalcFitToPaperZoom(&uiproc_model(), r); zoom > 0) r.nScale.set(static_cast<int16_t>(zoom));
}

void host_nup(SheetHandle sheet, WORD name_id) {
  // The name travels as a resource number inside the pointer, not as a text address, so it must
  // never be dereferenced. store_duplex uses the same call with a real string.
  UpdateCoreOptItemByParam(sheet, DMPUB_NUP, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(name_id)));
}

void store_nup_check(HWND page) {
  OEMDEV& r = *record_of(page);
  r.bNup = checked(page, IDC_NUP_CHECK) ? 1 : 0;
  // With N-up ticked but no row selected, neither branch below runs and the host keeps the choice
  // it had.
  const auto row = selected_row(page, IDC_NUP_COMBO);
  if (!r.bNup)
    host_nup(page_sheet(page), kHostOnePageNameId);
  else if (row)
    host_nup(page_sheet(page), row->wNameId);
}

bool store_nup(HWND page) {
  const auto row = selected_row(page, IDC_NUP_COMBO);
  if (!row) return false;
  OEMDEV& r = *record_of(page);
  r.nNup = static_cast<BYTE>(row->nValue);
  // Value less five is the poster's edge in pages: 7 gives 2, 8 gives 3 and 9 gives 4. Every
  // ordinary row sets it back to 1, so no poster size is left over after switching away.
  r.byPosterPages = is_poster(row->nValue) ? static_cast<BYTE>(row->nValue - 5) : 1;
  // A poster spreads one page over several sheets, so the host is told one page per sheet even
  // though N-up is on.
  host_nup(page_sheet(page), r.bNup && !is_poster(row->nValue) ? row->wNameId : kHostOnePageNameId);
  return true;
}

bool store_combination(HWND page) {
  const auto row = selected_row(page, IDC_LAYOUT_COMBO);
  if (!row) return false;
  record_of(page)->nLayoutMode = static_cast<BYTE>(row->nValue);
  return true;
}

std::u16string imageres_string(UINT id) {
  std::array<char16_t, 32> text{};
  // LoadStringW cuts the text to 31 characters and ends it itself. Failure and an empty resource
  // both give an empty string, which store_duplex takes as a reason to leave the host's item
  // alone.
  if (LoadStringW(imageres_module(), id, text.data(), static_cast<int>(text.size())) <= 0) return {};
  return std::u16string(text.data());
}

bool store_duplex(HWND page) {
  // One choice is written to as many as three places: the driver's record, the host's own duplex
  // item and dmDuplex in the public DEVMODE. They have to agree, or the host and the driver would
  // show different duplex settings.
  const auto row = selected_row(page, IDC_LAYOUT_DUPLEX);
  if (!row) return false;
  const SheetHandle sheet = page_sheet(page);
  OEMDEV& r = *record_of(page);
  r.nDuplex = static_cast<BYTE>(row->nValue);
  const DocumentSheetContext* doc = sheet_document_context(sheet);
  // When Excel runs with its job control flag set, only the driver's record takes the choice; the
  // host's item and the DEVMODE stay as they are.
  if (!(IsHostExcel() && doc && doc->dwExcelJobCtrl)) {
    UINT text = 9015;
    short duplex = DMDUP_SIMPLEX;
    // Both booklet values are two-sided to the host, just like 2. The turning edge decides the
    // rest: nDuplex 3 bound on the long edge gives text 9016 and DMDUP_VERTICAL, on the short edge
    // 9017 and DMDUP_HORIZONTAL. nDuplex 1 keeps the simplex defaults.
    if (r.nDuplex >= 2 && r.nDuplex <= 4) {
      const bool long_edge = IsLongEdgeBinding(&uiproc_model(), r.nOrientation, r);
      text = long_edge ? 9016 : 9017;
      duplex = long_edge ? DMDUP_VERTICAL : DMDUP_HORIZONTAL;
    }
    // A value outside 1 to 4 has no counterpart in the host, so nothing is sent. A text that fails
    // to load skips just the host's item; dmDuplex is still set.
    if (r.nDuplex >= 1 && r.nDuplex <= 4) {
      const std::u16string s = imageres_string(text);
      if (!s.empty()) UpdateCoreOptItemByParam(sheet, DMPUB_DUPLEX, s.c_str());
      if (DEVMODEW* dm = Sheet_GetPublicDM(sheet)) dm->dmDuplex = duplex;
    }
  }
  // This comes after nDuplex is stored because the fitted zoom is calculated from the record.
  fit_zoom(r);
  return true;
}

// Without a row only booklet printing, which has no binding edge, passes.
bool store_binding(HWND page) {
  OEMDEV& r = *record_of(page);
  const auto row = selected_row(page, IDC_BINDING);
  if (!row) return r.nDuplex == 3 || r.nDuplex == 4;
  r.nBinding = static_cast<BYTE>(row->nValue);
  return true;
}

// ---- changes -----------------------------------------------------------------

PreviewOverrides* overrides_of(HWND page) {
  PageWorkData* work = Sheet_GetWorkData(page_sheet(page));
  return work ? &work->PreviewOverride : nullptr;
}

// A store step that always has a value leaves nothing to tell: the page's
// own rules run between the two halves of the spine's cycle.
ChangeOptions change_options(PreviewOverride* previous) {
  ChangeOptions options;
  options.pPrevious = previous;
  options.enable_pass = enable_pass;
  return options;
}

// First half of a change: store the control's value and check it against the constraints. The
// caller then applies its follow-up rules and must call finish with the outcome, even when nothing
// changed. Changes without such rules go through change_plain_check, which runs both halves at
// once.
ChangeOutcome store_and_check(HWND page, WORD control, const ChangeField& c, PreviewOverride* previous = nullptr) {
  return Page_StoreAndCheck(page, kPageId, control, c, change_options(previous));
}

void finish(HWND page, bool changed) { Page_EndChange(page, kPageId, changed, change_options(nullptr)); }

// Builds the three steps of a change for a check box: read the field, store the tick into it, put
// both back. The closures hold a reference to the field itself, so it must be part of the live
// record and not of a copy that ends before the cycle does.
ChangeField check_change(HWND page, int id, BYTE& field) {
  return {[&field] { return static_cast<int64_t>(field); },
          [&field, page, id] { field = checked(page, id) ? 1 : 0; },
          [&field, page, id](int64_t kept) {
            field = static_cast<BYTE>(kept);
            check(page, id, kept != 0);
          }};
}

void change_plain_check(HWND page, int id, BYTE& field) {
  RunChangeCycle(page, kPageId, static_cast<WORD>(id), check_change(page, id, field), change_options(nullptr));
}

// Turning N-up on over a poster value while the zoom is manual asks first:
// No changes nothing; Yes makes it 2up, which the check then sees.
void change_nup_check(HWND page) {
  OEMDEV& r = *record_of(page);
  PreviewOverrides* o = overrides_of(page);
  const bool turning_on = checked(page, IDC_NUP_CHECK);
  const DevOption* options = Sheet_GetDevOption(page_sheet(page));
  // Without device options the messages count as switched on, so the question is still asked.
  const bool messages = options ? options->DisplayConstMsg.get() != 0 : true;
  bool make_2up = false;
  if (turning_on && !r.bNup && !r.bScaleAuto && is_poster(r.nNup) && uiproc_model().fsPoster && messages) {
    if (MsgStrBox(page, kSlotCaption, kSlotHeading, kSlotPosterZoom, MB_YESNO | MB_ICONQUESTION, 0, 0) != IDYES) {
      // Windows has already ticked the box when the click arrives, but nothing has been stored
      // yet. Unticking it is all the undoing needed, and the change cycle is never started.
      check(page, IDC_NUP_CHECK, false);
      return;
    }
    make_2up = true;
  }
  // Both fields are packed into one number because the store step may alter both, and a refused
  // change must restore them together. With bNup 1 and nNup 7 the value is 1 + 7 * 256 = 1793, and
  // the last step takes it apart again.
  const ChangeField c{[&r] { return static_cast<int64_t>(r.bNup) | (static_cast<int64_t>(r.nNup) << 8); },
                      [page, &r, make_2up] {
                        // The row is selected before store_nup_check runs, because that function
                        // takes the host's name from the selected row. In the other order the host
                        // would be sent the poster's.
                        if (make_2up) {
                          r.nNup = 1;
                          select_value(page, IDC_NUP_COMBO, r.nNup);
                        }
                        store_nup_check(page);
                      },
                      [&r, page](int64_t kept) {
                        r.bNup = static_cast<BYTE>(kept & 0xFF);
                        r.nNup = static_cast<BYTE>((kept >> 8) & 0xFF);
                        check(page, IDC_NUP_CHECK, r.bNup != 0);
                        select_value(page, IDC_NUP_COMBO, r.nNup);
                      }};
  const BYTE kept_on = r.bNup;
  const ChangeOutcome done = store_and_check(page, IDC_NUP_CHECK, c, o ? &o->bNup : nullptr);
  // Compared with the value from before the cycle, since a refused change has been put back by
  // now. The follow-up below is needed only if the switch really moved. The binding is corrected
  // before its combo is refilled, so that select_binding does not replace it with another row.
  if (r.bNup != kept_on) {
    Sheet_NormalizeBinding(page_sheet(page));
    refill_binding(page);
    NormalizePageLayoutOrder(r);
    NormalizeLayoutMode(&uiproc_model(), r);
    refill_combination(page);
  }
  finish(page, done.changed);
}

void change_nup(HWND page) {
  OEMDEV& r = *record_of(page);
  PreviewOverrides* o = overrides_of(page);
  const int kept_nup = r.nNup;
  const int kept_order = r.nPageLayout;
  // The store step below may also change the page order. The earlier order is therefore kept in
  // the preview's overrides during the check, and the entry is cleared right after it.
  if (o) {
    o->nPageLayout.bSet = 1;
    o->nPageLayout.nValue = kept_order;
  }
  // Three fields change together here, so all three are packed for comparing and restoring. For
  // nNup 7, page order 0 and poster pages 2 the value is 7 + 2 * 65536 = 131079.
  const ChangeField c{[&r] { return static_cast<int64_t>(r.nNup) | (static_cast<int64_t>(r.nPageLayout) << 8) |
                                    (static_cast<int64_t>(r.byPosterPages) << 16); },
                      [page, &r] {
                        if (!store_nup(page)) return false;
                        NormalizePageLayoutOrder(r);
                        return true;
                      },
                      [&r, page](int64_t kept) {
                        r.nNup = static_cast<BYTE>(kept & 0xFF);
                        r.nPageLayout = static_cast<BYTE>((kept >> 8) & 0xFF);
                        r.byPosterPages = static_cast<BYTE>((kept >> 16) & 0xFF);
                        select_value(page, IDC_NUP_COMBO, r.nNup);
                      }};
  const ChangeOutcome done = store_and_check(page, IDC_NUP_COMBO, c, o ? &o->nNup : nullptr);
  if (o) o->nPageLayout = PreviewOverride{};
  if (r.nNup != kept_nup) {
    Sheet_NormalizeBinding(page_sheet(page));
    NormalizePageLayoutOrder(r);
    NormalizeLayoutMode(&uiproc_model(), r);
    refill_combination(page);
  }
  // Remembers the value that was replaced when a poster is chosen; LayoutPrePosterNup hands it
  // out. Going from 1 to 7 keeps 1. Going on from 7 to 8 keeps 7, so the remembered value may
  // itself be a poster.
  if (r.bNup && is_poster(r.nNup) && kept_nup != r.nNup)
    if (SheetPageState* state = sheet_page_state(page_sheet(page))) state->pre_poster_nup = kept_nup;
  // The order matters. Filling empties the selection, then the rule corrects the record, and only
  // then is a row selected. Selecting earlier could overwrite nBinding with the first row before
  // the rule had seen the old value.
  fill_binding(page);
  Sheet_NormalizeBinding(page_sheet(page));
  select_binding(page);
  finish(page, done.changed);
}

void change_layout_check(HWND page) {
  OEMDEV& r = *record_of(page);
  PreviewOverrides* o = overrides_of(page);
  ChangeField c = check_change(page, IDC_LAYOUT_CHECK, r.bLayout);
  // Replaces only the store step of the plain check box: the two-page combination affects the
  // fitted zoom, so an automatic scale is recalculated in the same step.
  c.store = [page, &r] {
    r.bLayout = checked(page, IDC_LAYOUT_CHECK) ? 1 : 0;
    fit_zoom(r);
  };
  const ChangeOutcome done = store_and_check(page, IDC_LAYOUT_CHECK, c, o ? &o->bLayout : nullptr);
  Page_ConstraintPass(page, kPageId, IDC_LAYOUT_CHECK);
  if (done.changed) {
    NormalizeLayoutMode(&uiproc_model(), r);
    refill_combination(page);
  }
  finish(page, done.changed);
}

void change_combination(HWND page) {
  OEMDEV& r = *record_of(page);
  PreviewOverrides* o = overrides_of(page);
  const ChangeField c{[&r] { return static_cast<int64_t>(r.nLayoutMode); }, [page] { return store_combination(page); },
                      [&r, page](int64_t kept) {
                        r.nLayoutMode = static_cast<BYTE>(kept);
                        select_value(page, IDC_LAYOUT_COMBO, r.nLayoutMode);
                      }};
  finish(page, store_and_check(page, IDC_LAYOUT_COMBO, c, o ? &o->nLayoutMode : nullptr).changed);
}

void change_duplex(HWND page) {
  const SheetHandle sheet = page_sheet(page);
  OEMDEV& r = *record_of(page);
  PreviewOverrides* o = overrides_of(page);
  DEVMODEW* dm = Sheet_GetPublicDM(sheet);
  // store_duplex also writes dmDuplex and perhaps the scale, but the cycle compares nDuplex alone.
  // Both are saved here, before the cycle, so that a refused change can put them back along with
  // it.
  const short kept_dm = dm ? dm->dmDuplex : short{0};
  const int16_t kept_scale = r.nScale.get();
  const ChangeField c{[&r] { return static_cast<int64_t>(r.nDuplex); }, [page] { return store_duplex(page); },
                      [&r, page, dm, kept_dm, kept_scale](int64_t kept) {
                        r.nDuplex = static_cast<BYTE>(kept);
                        r.nScale.set(kept_scale);
                        if (dm) dm->dmDuplex = kept_dm;
                        select_value(page, IDC_LAYOUT_DUPLEX, r.nDuplex);
                      }};
  const ChangeOutcome done = store_and_check(page, IDC_LAYOUT_DUPLEX, c, o ? &o->nDuplex : nullptr);
  if (done.result != kConstraintsBound) Page_ConstraintPass(page, kPageId, IDC_LAYOUT_DUPLEX);
  // The duplex choice decides how the sheet is turned and bound, so everything that depends on it
  // is corrected in turn. Each combo is refilled after its own rule, from the corrected record.
  if (done.changed) {
    Sheet_NormalizeBinding(sheet);
    refill_binding(page);
    NormalizePageLayoutOrder(r);
    NormalizeBookletOrder(r);
    NormalizeLayoutMode(&uiproc_model(), r);
    refill_combination(page);
  }
  const ModelInfo& m = uiproc_model();
  // In a booklet the two covers are halves of one folded sheet, so the back cover takes the front
  // cover's tray. This runs whether or not the change was accepted, and only with a front cover on
  // a model that has both.
  if (booklet_applies(r) && m.fsFCoverPrint && m.fsBCoverPrint && r.bFrontCover) r.nBackCoverTray = r.nFrontCoverTray;
  finish(page, done.changed);
}

void change_binding(HWND page) {
  OEMDEV& r = *record_of(page);
  PreviewOverrides* o = overrides_of(page);
  const ChangeField c{[&r] { return static_cast<int64_t>(r.nBinding); },
                      [page, &r] {
                        const auto row = selected_row(page, IDC_BINDING);
                        if (!row) return false;
                        r.nBinding = static_cast<BYTE>(row->nValue);
                        return true;
                      },
                      [&r, page](int64_t kept) {
                        r.nBinding = static_cast<BYTE>(kept);
                        select_value(page, IDC_BINDING, r.nBinding);
                      }};
  const ChangeOutcome done = store_and_check(page, IDC_BINDING, c, o ? &o->nBinding : nullptr);
  // Staples and punch holes sit relative to the binding edge, so their positions are checked again
  // when it has moved.
  if (done.changed) {
    Sheet_NormalizeStaplePosition(page_sheet(page));
    NormalizePunchPosition(&uiproc_model(), r);
  }
  finish(page, done.changed);
}

void change_adhesive(HWND page) {
  OEMDEV& r = *record_of(page);
  ChangeField c = check_change(page, IDC_ADHESIVE, r.bMusenToji);
  c.store = [page, &r] {
    r.bMusenToji = checked(page, IDC_ADHESIVE) ? 1 : 0;
    fit_zoom(r);
  };
  const ChangeOutcome done = store_and_check(page, IDC_ADHESIVE, c);
  Page_ConstraintPass(page, kPageId, IDC_ADHESIVE);
  finish(page, done.changed);
}

// Typing: the text stays below 512 bytes of the ANSI code page; it reaches
// the record only through the validation.
void chapter_typed(HWND page) {
  HWND edit = GetDlgItem(page, IDC_CHAPTER_EDIT);
  const OEMDEV* r = record_of(page);
  if (!edit || !r) return;
  char16_t text[kChapterChars + 1] = {};
  GetWindowTextW(edit, text, kChapterChars + 1);
  const std::u16string cut = CutChapterText(text);
  // The edit is rewritten only when something was really cut, because setting the text moves the
  // caret and can raise EN_UPDATE again. That nested call ends here, as the text then fits. An
  // empty result, such as a failed conversion would give, never wipes what the user typed.
  if (cut != text && !cut.empty()) {
    DWORD start = 0;
    DWORD end = 0;
    // SetWindowTextW loses the selection, so it is read first and set again afterwards; otherwise
    // the caret would jump away while the user is typing.
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    SetWindowTextW(edit, cut.c_str());
    SendMessageW(edit, EM_SETSEL, start, static_cast<LPARAM>(end));
  }
  char16_t now[kChapterChars + 1] = {};
  GetWindowTextW(edit, now, kChapterChars + 1);
  if (read_wide_field(r->szChapterPage) != std::u16string_view(now)) Page_MarkChanged(page, true);
}

// ---- validation --------------------------------------------------------------

// 0 when the chapter text passes (normalised into the edit), else 1.
int check_chapters(HWND page) {
  const OEMDEV* r = record_of(page);
  // With chapters off the text is not looked at, so an empty or malformed list never holds the
  // user on the page.
  if (!r || !r->bChapterMode) return 0;
  char16_t text[kChapterChars + 1] = {};
  GetDlgItemTextW(page, IDC_CHAPTER_EDIT, text, kChapterChars + 1);
  if (!text[0]) {
    MsgStrBox(page, kSlotWarning, kSlotEmptyText, kSlotChapterEmpty, MB_OK | MB_ICONWARNING, 0, 0);
    return 1;
  }
  const int most = chapter_max();
  // NormalizePageRanges takes its limits from shared state, reached here by reference. They are
  // set for this one call and put back before any message box or return, so other users of the
  // limits never see the chapter values.
  auto& limits = page_range_limits();
  const PageRangeLimits saved = limits;
  limits.nMaxPage = 9999;
  limits.nMaxTotal = most;
  char16_t buffer[kChapterChars + 1] = {};
  std::memcpy(buffer, text, sizeof text);
  HGLOBAL duplicates_block = nullptr;
  const int result = NormalizePageRanges(buffer, &duplicates_block);
  // From here on the block is owned and gets freed on every way out of the function.
  const UniqueGlobalText duplicates(duplicates_block);
  limits = saved;
  switch (result) {
    case kRangesDuplicated: {
      std::u16string named;
      // If the block is null or cannot be locked, the name stays empty and the message still
      // appears. The text is copied before unlocking, because the address is not valid afterwards.
      if (const auto* locked = static_cast<const char16_t*>(GlobalLock(duplicates.get()))) {
        named = locked;
        GlobalUnlock(duplicates.get());
      }
      MsgStrBoxStr(page, kSlotWarning, kSlotDuplicated, 0, MB_OK | MB_ICONWARNING, named.c_str(), nullptr);
      return 1;
    }
    case kRangesPageTooLarge: MsgStrBox(page, kSlotWarning, kSlotTooLarge, 0, MB_OK | MB_ICONWARNING, 0, 0); return 1;
    case kRangesLeadingZero:
    case kRangesEmptyNumber:
    case kRangesBadCharacter:
    case kRangesEmptyEntry:
    case kRangesSecondHyphen:
      MsgStrBox(page, kSlotWarning, kSlotBadRange, 0, MB_OK | MB_ICONWARNING, 0, 0);
      return 1;
    case kRangesTooManyPages:
      // The limit is passed along only if the message text has a place for a number.
      MsgStrBox(page, kSlotWarning, kSlotTooMany, 0, MB_OK | MB_ICONWARNING, MsgStrHasNumberArg() ? most : 0, 0);
      return 1;
    // Any result not listed above counts as a pass. The buffer, rewritten in place by the check,
    // goes back into the edit, and leave then stores that normalised text.
    default: SetDlgItemTextW(page, IDC_CHAPTER_EDIT, buffer); return 0;
  }
}

INT_PTR leave(HWND page) {
  // Reads the controls once more into the record and may refuse to let the page go. Fields are
  // written as it proceeds, so a refusal at a later control does not take back those already
  // stored.
  OEMDEV* r = record_of(page);
  if (!r) return 0;
  r->bNup = checked(page, IDC_NUP_CHECK) ? 1 : 0;
  // A control the user cannot change never keeps the page: its field stays.
  // Nor does a combo showing no choice (a stored value no row carries): the
  // user never chose anything there, and the stored value stays as it was.
  const auto store = [page](int id, bool (*step)(HWND)) {
    if (!UserCanChange(GetDlgItem(page, id))) return true;
    if (SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0) < 0) return true;
    return step(page);
  };
  if (!store(IDC_NUP_COMBO, store_nup)) return Page_RefuseLeave(page, IDC_NUP_COMBO);
  if (UserCanChange(GetDlgItem(page, IDC_LAYOUT_CHECK))) {
    r->bLayout = checked(page, IDC_LAYOUT_CHECK) ? 1 : 0;
    fit_zoom(*r);
  }
  if (!store(IDC_LAYOUT_COMBO, store_combination)) return Page_RefuseLeave(page, IDC_LAYOUT_COMBO);
  if (!store(IDC_LAYOUT_DUPLEX, store_duplex)) return Page_RefuseLeave(page, IDC_LAYOUT_DUPLEX);
  // The binding combo is the exception: on a model with the four-edge
  // tables, a sheet layout that no table fits leaves it empty, and only
  // booklet printing, which binds by itself, may go on. A model whose own
  // list offers no row has nothing to choose, and a sheet that may not
  // change settings never holds the user.
  const bool binding_required = uiproc_model().fsBindingEdge || count_of(page, IDC_BINDING) > 0;
  // store_binding stands first because it also does the storing: placed after the other two
  // conditions, it would be skipped whenever one of them is false.
  if (!store_binding(page) && binding_required && Sheet_CanEditDocument(page_sheet(page)))
    return Page_RefuseLeave(page, IDC_BINDING);
  if (UserCanChange(GetDlgItem(page, IDC_MARGIN_CHECK))) r->bBinding = checked(page, IDC_MARGIN_CHECK) ? 1 : 0;
  r->bRotate180 = checked(page, IDC_ROTATE) ? 1 : 0;
  r->bStopBlankPaper = checked(page, IDC_BLANK) ? 1 : 0;
  // On a model without the function its controls are hidden, so their ticks say nothing and the
  // stored value is kept.
  if (uiproc_model().fsChapter) r->bChapterMode = checked(page, IDC_CHAPTER_CHECK) ? 1 : 0;
  if (uiproc_model().fsImageShift) r->bImgShift = checked(page, IDC_SHIFT_CHECK) ? 1 : 0;
  if (uiproc_model().fsChapter) {
    // bChapterMode must be stored before this, since check_chapters reads it from the record. The
    // text is fetched afterwards because a passing check rewrites the edit. With chapters off, the
    // text is stored just as typed.
    if (check_chapters(page)) return Page_RefuseLeave(page, IDC_CHAPTER_EDIT);
    char16_t text[kChapterChars + 1] = {};
    GetDlgItemTextW(page, IDC_CHAPTER_EDIT, text, kChapterChars + 1);
    write_wide_field(std::span(r->szChapterPage), text);
  }
  // These fields are derived afresh from the settings. They start at the plain values, then the
  // blocks below apply in order, a later one winning. Ordinary N-up with its border gives
  // bNupBorder 1, a booklet replaces that with its own border choice, and a poster with margin
  // lines ends at 2.
  r->bNupBorder = 0;
  r->byNupPages = 1;
  r->byBookletOrder = 1;
  r->bPosterBorder = 0;
  if (r->bNup && r->nNup && !is_poster(r->nNup) && r->bNupBorder_ui) r->bNupBorder = 1;
  if (booklet_applies(*r)) {
    r->byNupPages = 0;
    r->byBookletOrder = r->nBookletOrder;
    r->bNupBorder = r->bBookletBorder ? 1 : 0;
  }
  if (r->bNup && is_poster(r->nNup)) {
    r->bPosterBorder = r->nPosterMarginLine ? 1 : 0;
    r->bNupBorder = r->nPosterMarginLine ? 2 : 0;
  }
  return 0;
}

// ---- buttons and Default -----------------------------------------------------

void run_dialog(HWND page, int template_id) {
  // Only a result of 1 counts as accepted; after any other the page is left as it is.
  if (Page_RunSettingsDialog(page, template_id) == 1) {
    enable_pass(page);
    InvalidateRect(page, nullptr, FALSE);
  }
}

void style_setting(HWND page) {
  const INT_PTR result = OpenPageDialog(page, kStyleDialog);
  CreateStopIconTips(page, stop_icon_table());
  OEMDEV* r = record_of(page);
  if (r && result == 1) {
    activate(page);
    // change_nup stores what the combo shows, not what the record holds. The dialog's value must
    // therefore be selected first, or the change would write the old row over it.
    select_value(page, IDC_NUP_COMBO, r->nNup);
    change_nup(page);
    refill_binding(page);
    Sheet_NormalizeBinding(page_sheet(page));
    select_binding(page);
    Page_MarkChanged(page, true);
  } else if (r) {
    // After a cancelled dialog the combo is set back to the record's value, and the constraints
    // are worked out again for this page.
    select_value(page, IDC_NUP_COMBO, r->nNup);
    Page_ConstraintPass(page, kPageId);
  }
  enable_pass(page);
  InvalidateRect(page, nullptr, FALSE);
}

void restore_defaults(HWND page) {
  SetFocus(GetDlgItem(page, IDC_DEFAULT));
  const SheetHandle sheet = page_sheet(page);
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  const OEMDEV* d = Sheet_GetDefaultOEMDev(sheet);
  if (!r || !d) return;
  bool changed = false;
  // Copies a default only where it differs, so that changed ends up true only if some setting
  // really moved. Pressing Default on a page already at its defaults reports no change.
  const auto copy_check = [&](BYTE& field, BYTE value, int id) {
    if (field == value) return;
    field = value;
    check(page, id, value != 0);
    changed = true;
  };
  if (r->bNup != d->bNup || r->nNup != d->nNup) {
    r->bNup = d->bNup;
    r->nNup = d->nNup;
    r->byNupPages = d->byNupPages;
    check(page, IDC_NUP_CHECK, r->bNup != 0);
    select_value(page, IDC_NUP_COMBO, r->nNup);
    changed = true;
  }
  copy_check(r->bLayout, d->bLayout, IDC_LAYOUT_CHECK);
  if (r->nLayoutMode != d->nLayoutMode) {
    r->nLayoutMode = d->nLayoutMode;
    // The default mode may not suit the sheet as it is now, so it is corrected before the combo is
    // refilled and the row looked up.
    NormalizeLayoutMode(&uiproc_model(), *r);
    refill_combination(page);
    changed = true;
  }
  if (r->nDuplex != d->nDuplex) {
    r->nDuplex = d->nDuplex;
    select_value(page, IDC_LAYOUT_DUPLEX, r->nDuplex);
    changed = true;
  }
  copy_check(r->bMusenToji, d->bMusenToji, IDC_ADHESIVE);
  copy_check(r->bBinding, d->bBinding, IDC_MARGIN_CHECK);
  if (r->nBinding != d->nBinding) {
    r->nBinding = d->nBinding;
    NormalizeBindingPosition(&uiproc_model(), *r);
    refill_binding(page);
    changed = true;
  }
  copy_check(r->bRotate180, d->bRotate180, IDC_ROTATE);
  copy_check(r->bStopBlankPaper, d->bStopBlankPaper, IDC_BLANK);
  copy_check(r->bImgShift, d->bImgShift, IDC_SHIFT_CHECK);
  for (auto [field, value] : {std::pair{&r->byBindingUnit, d->byBindingUnit},
                              std::pair{&r->byImageShiftUnit, d->byImageShiftUnit}})
    if (*field != value) {
      *field = value;
      changed = true;
    }
  copy_check(r->bChapterMode, d->bChapterMode, IDC_CHAPTER_CHECK);
  char16_t shown[kChapterChars + 1] = {};
  GetDlgItemTextW(page, IDC_CHAPTER_EDIT, shown, kChapterChars + 1);
  // The comparison is with the text on screen, not with the record: typed text reaches the record
  // only on leaving the page. Comparing the record would leave such unsaved typing in place.
  if (read_wide_field(d->szChapterPage) != std::u16string_view(shown)) {
    std::memcpy(r->szChapterPage, d->szChapterPage, sizeof r->szChapterPage);
    show_chapter_text(page, *r);
    changed = true;
  }
  copy_check(r->bTABImageShift, d->bTABImageShift, IDC_TAB_SHIFT_CHECK);
  // These have no control to refresh. The booklet order and the N-up border go to the fixed values
  // 1 and 0 that leave also starts from, the other two to the default record's values.
  for (auto [field, value] : {std::pair{&r->byNupPages, d->byNupPages}, std::pair{&r->byBookletOrder, BYTE{1}},
                              std::pair{&r->bNupBorder, BYTE{0}}, std::pair{&r->bPosterBorder, d->bPosterBorder}})
    if (*field != value) {
      *field = value;
      changed = true;
    }
  if (changed) {
    Sheet_NormalizeStaplePosition(sheet);
    NormalizePunchPosition(&uiproc_model(), *r);
  }
  Page_EndDefaults(page, kPageId, changed, change_options(nullptr));
}

INT_PTR command(HWND page, WPARAM wparam, LPARAM) {
  const int id = LOWORD(wparam);
  const WORD code = HIWORD(wparam);
  OEMDEV* r = record_of(page);
  // This test covers all the handlers below, which use the record without asking again.
  if (!r) return 0;
  // EN_UPDATE arrives before the edit repaints, so text that is too long is cut before the user
  // sees it.
  if (code == EN_UPDATE && id == IDC_CHAPTER_EDIT) {
    chapter_typed(page);
    return 1;
  }
  // Sent when a choice is accepted. Acting on CBN_SELCHANGE instead would start a full change
  // cycle, perhaps with a message, for each row passed while the list is open.
  if (code == CBN_SELENDOK) {
    switch (id) {
      case IDC_NUP_COMBO: change_nup(page); return 1;
      case IDC_LAYOUT_COMBO: change_combination(page); return 1;
      case IDC_BINDING: change_binding(page); return 1;
      case IDC_LAYOUT_DUPLEX: change_duplex(page); return 1;
      default: return 0;
    }
  }
  if (code != BN_CLICKED) return 0;
  switch (id) {
    case IDC_DEFAULT: restore_defaults(page); return 1;
    case IDC_MARGIN_BUTTON: run_dialog(page, kMarginDialog); return 1;
    case IDC_STYLE_BUTTON: style_setting(page); return 1;
    case IDC_BOOKLET_BUTTON: run_dialog(page, kBookletDialog); return 1;
    case IDC_POSITION_BUTTON: run_dialog(page, kPositionDialog); return 1;
    case IDC_SHIFT_BUTTON: run_dialog(page, kShiftDialog); return 1;
    case IDC_TAB_SHIFT_BUTTON: run_dialog(page, kTabShiftDialog); return 1;
    case IDC_ADHESIVE: change_adhesive(page); return 1;
    case IDC_MARGIN_CHECK: change_plain_check(page, id, r->bBinding); return 1;
    case IDC_ROTATE: change_plain_check(page, id, r->bRotate180); return 1;
    case IDC_BLANK: change_plain_check(page, id, r->bStopBlankPaper); return 1;
    case IDC_SHIFT_CHECK: change_plain_check(page, id, r->bImgShift); return 1;
    case IDC_CHAPTER_CHECK: change_plain_check(page, id, r->bChapterMode); return 1;
    case IDC_LAYOUT_CHECK: change_layout_check(page); return 1;
    case IDC_NUP_CHECK: change_nup_check(page); return 1;
    case IDC_TAB_SHIFT_CHECK: change_plain_check(page, id, r->bTABImageShift); return 1;
    default: return 0;
  }
}

INT_PTR notify(HWND page, const NMHDR& hdr) {
  switch (hdr.code) {
    case PSN_SETACTIVE: activate(page); return 0;
    case PSN_KILLACTIVE: return leave(page);
    case PSN_APPLY: NotifyCoreApplyNow(page_sheet(page), nullptr); return 0;
    default:
      if (!Sheet_CanEditDocument(page_sheet(page))) Page_DisableList(page, kReadOnly);
      return 0;
  }
}

// ---- pictures ----------------------------------------------------------------

// The constraint engine's disabled flag of the option of value on a
// control's item. The engine keeps the flags in its items, by position in
// the item's list; the rows' own flags field belongs to the model.
bool option_refused(int control, int32_t value) {
  return IsControlOptionDisabled(uiproc_tables().constraint_items.get(), control, value);
}

bool poster_row_disabled() {
  // One refused poster is enough: nup_cell then switches the pictures of all three poster rows
  // together.
  for (int value = kPoster2x2; value <= kPoster4x4; ++value)
    if (option_refused(IDC_NUP_COMBO, value)) return true;
  return false;
}

int nup_cell(const OEMDEV& r, int value) {
  // Pictures come in pairs, portrait then landscape. Poster cells 16 to 21 have a second set six
  // cells further on, used when N-up is on and a poster is refused. Value 8 in landscape is cell 1
  // + 18 = 19, or 25 from the second set. An unknown value gets cell 0.
  const int o = r.nOrientation == 1 ? 0 : 1;
  const int g = r.bNup && poster_row_disabled() ? 0 : 1;
  switch (value) {
    case 0: return o;
    case 1: return o + 2;
    case 2: return o + 4;
    case 3: return o + 6;
    case 4: return o + 8;
    case 5: return o + 10;
    case 7: return o + 16 + 6 * (1 - g);
    case 8: return o + 18 + 6 * (1 - g);
    case 9: return o + 20 + 6 * (1 - g);
    default: return 0;
  }
}

std::pair<int, int> combination_pair(const OEMDEV& r, int value) {
  // Returns the image and mask resource numbers. Only values 0 and 1 depend on how the sheet lies;
  // the others have one picture each, and an entry without a row, passed in as -1, gets the
  // default pair.
  const bool portrait = portrait_sheet(r);
  switch (value) {
    case 0: return portrait ? std::pair{965, 966} : std::pair{963, 964};
    case 1: return portrait ? std::pair{973, 974} : std::pair{967, 968};
    case 2: return {969, 970};
    case 3: return {971, 972};
    case 4: return {978, 977};
    case 5: return {975, 976};
    default: return {178, 180};
  }
}

int duplex_cell(int value) {
  switch (value) {
    case 2: return 1;
    case 3: return option_refused(IDC_LAYOUT_DUPLEX, 3) ? 3 : 2;
    case 4: return option_refused(IDC_LAYOUT_DUPLEX, 4) ? 3 : 2;
    default: return 0;
  }
}

int duplex_sheet(const OEMDEV& r) {
  int s = GetLayoutOrientation(&uiproc_model(), r.nOrientation, r);
  // A poster, or N-up switched off, counts as 0, so a leftover nNup has no effect on the picture.
  const int n = r.bNup && !is_poster(r.nNup) ? r.nNup : 0;
  // For a booklet with these N-up values the picture lies the other way: orientation 1 with N-up
  // off becomes 2. With nNup 1 it stays 1, and an orientation other than 1 or 2 is passed through.
  if (booklet_applies(r) && (n == 0 || n == 2 || n == 4 || n == 5)) s = s == 1 ? 2 : s == 2 ? 1 : s;
  return s;
}

int binding_cell(const OEMDEV& r, int value) {
  // The automatic choice has no picture of its own; it is resolved to the edge it currently means,
  // and that edge's cell is drawn. The result goes through the same switch, so 17 gives cell 2 on
  // a portrait sheet and 4 otherwise.
  if (value == kBindingAutomatic)
    value = GetDefaultBindingEdge(&uiproc_model(),
                                  GetEffectivePaperId(&uiproc_model(), r.nPaperSize.get(), r.nOutPaperSize.get()),
                                  r.nOrientation, r);
  const bool p = GetLayoutOrientation(&uiproc_model(), r.nOrientation, r) == 1;
  switch (value) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 4;
    case 3: return 5;
    case 4: return 6;
    case 5: return 7;
    case 6: return 2;
    case 7: return 3;
    case 15: return p ? 0 : 6;
    case 16: return p ? 1 : 7;
    case 17: return p ? 2 : 4;
    default: return 0;
  }
}

bool draw(HWND page, const DRAWITEMSTRUCT& item) {
  const auto id = static_cast<int>(item.CtlID);
  if (id != IDC_NUP_COMBO && id != IDC_LAYOUT_COMBO && id != IDC_LAYOUT_DUPLEX && id != IDC_BINDING) return false;
  const OEMDEV* r = record_of(page);
  // True means the item was this page's to draw, even though nothing can be painted without a
  // record.
  if (!r) return true;
  DrawOwnerItem(&item, [&] {
    FillItemBackground(&item);
    // Windows passes -1 for a combo without a selection. The background alone is painted, since
    // there is no text or row to ask for.
    if (item.itemID == static_cast<UINT>(-1)) return;
    const std::u16string text = OwnerItemText(&item);
    const auto row = row_at(page, id, static_cast<int>(item.itemID));
    // An item without a readable row becomes -1, which the cell functions answer with their
    // default picture, so it is still drawn with its text.
    const int value = row ? row->nValue : -1;
    HMODULE images = imageres_module();
    switch (id) {
      case IDC_NUP_COMBO: DrawItemBitmapText(&item, images, 6050, 6051, nup_cell(*r, value), text.c_str(), 32, 32); break;
      case IDC_LAYOUT_COMBO: {
        const auto [image, mask] = combination_pair(*r, value);
        DrawItemBitmapText(&item, images, image, mask, 0, text.c_str(), 32, 32);
        break;
      }
      case IDC_LAYOUT_DUPLEX: {
        const bool two = duplex_sheet(*r) == 2;
        DrawItemBitmapText(&item, images, two ? 449 : 451, two ? 450 : 452, duplex_cell(value), text.c_str(), 32, 32);
        break;
      }
      default: {
        const bool simplex = r->nDuplex == 1;
        // A refused edge stays in the list and is marked by an overlay picture instead; zero for
        // both numbers means no overlay.
        const bool off = row && option_refused(IDC_BINDING, row->nValue);
        DrawItemBitmapOverlayText(&item, images, simplex ? 6069 : 6071, simplex ? 6070 : 6072,
                                  binding_cell(*r, value), text.c_str(), off ? 779 : 0, off ? 780 : 0);
        break;
      }
    }
  });
  return true;
}

const PageSpec& spec() {
  static const PageSpec s{
      .nPageId = kPageId,
      .nTemplateId = kPageId,
      .nLogoPage = 2,
      .bPaperListsFirst = true,
      .ReadOnly = kReadOnly,
      .Help = kHelp,
      .ItemHeights = kHeights,
      .ClipTest = kClipTest,
      .Hiding = kHiding,
      .nHelpContext = 2000,
      .pszClipTestName = u"Layout Tab",
      .pTexts = ui_text::Property_2.data(),
  };
  return s;
}

}  // namespace

void SelectNupCombo(HWND dialog, SheetHandle sheet) {
  // The dialog's combo must have been filled with the same kind of item data as on this page,
  // because index_of reads row addresses from it. Without a record, or without a matching row, the
  // selection is cleared.
  const OEMDEV* r = Sheet_GetOEMDev(sheet);
  SendDlgItemMessageW(dialog, IDC_NUP_COMBO, CB_SETCURSEL,
                      static_cast<WPARAM>(r ? index_of(dialog, IDC_NUP_COMBO, r->nNup) : -1), 0);
}

bool IsNupGridUnavailable() { return !uiproc_model().fsPoster; }

int32_t LayoutPrePosterNup(SheetHandle sheet) {
  const SheetPageState* state = sheet_page_state(sheet);
  // Gives -1 when the sheet has no page state, so a caller must be ready for a value that names no
  // row.
  return state ? state->pre_poster_nup : -1;
}

std::u16string CutChapterText(std::u16string_view text) {
  const std::string bytes = platform::wide_to_mb(text);
  // The limit counts bytes of the ANSI code page, not characters. In a double-byte code page 256
  // two-byte characters already make 512 bytes and are cut, while 511 single-byte ones pass
  // unchanged.
  if (bytes.size() < kChapterChars) return std::u16string(text);
  return platform::mb_to_wide(std::string_view(bytes).substr(0, EmailCutLength(bytes, kChapterBytes)));
}

INT_PTR LayoutPageProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam) {
  // There is no init step because the combos are filled in activate, which notify calls each time
  // the page is shown.
  static const PageHandlers handlers{.init = {}, .command = command, .notify = notify, .draw = draw};
  return RunPageSpine(spec(), handlers, page, msg, wparam, lparam);
}
