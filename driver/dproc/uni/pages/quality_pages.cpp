// The Quality pages: 105 for colour models, 2531 for monochrome ones. Both
// edit the print-quality group of the record (colour mode, colour matching,
// resolution, pattern, compression, toner save, gloss, separation, edge and
// print-with-black); a resolution change re-fits the watermark text.
#include "quality_pages.h"

#include "colour_setting_dialog.h"
#include "constraint_items.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "core_items.h"
#include "hint_panel.h"
#include "index_lists.h"
#include "modal_dialogs.h"
#include "option_name_tables.h"
#include "page_helpers.h"
#include "page_spine.h"
#include "page_state.h"
#include "preview_pane.h"
#include "sheet_rules.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"
#include "watermark_fit.h"

#include <common/host/basic_conversions.h>
#include <common/records/record_text.h>
#include <common/ui/owner_draw.h>

#include <platform/compstui.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/messages.h>
#include <platform/propsheet.h>
#include <platform/resources.h>
#include <platform/window.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <span>
#include <string>

namespace {

constexpr int kColourPage = 105;
constexpr int kMonoPage = 2531;

// Controls of the pages.
constexpr int kQualityOption = 1129;

constexpr int kIcmDialog = 129;
constexpr int kColourAdjustDialog = 197;
constexpr int kMatchIcm = 7;
constexpr int kMatchCustom = 8;

// enable_pass disables these controls when the document may not be edited. It does so after its
// other rules, so a control listed here ends up disabled whatever the record says.
constexpr int32_t kColourReadOnly[] = {1236, 1123, 1130, 1131, 1132, 1133, 1134, 1292, 1060, 1061, 1832, 1833,
                                       1834, 1835, 2355, 2356, 1019, 1028, 1165, 1013, 1304, 1307, 1298, 1310,
                                       1009, 2256, 2258, 1299, 1300, 1129, 1032};
constexpr int32_t kMonoReadOnly[] = {1236, 1123, 1130, 1131, 1132, 1133, 1134, 1019, 1028, 2355,
                                     2356, 1009, 1165, 1013, 1304, 1307, 1299, 1300, 1032};

// Both pages share one help table. Only the topic for controls 1167 and 1009 differs, 6060 on the
// colour page and 6082 on the monochrome one, hence the single macro parameter.
#define QUALITY_HELP(toner)                                                                                       \
  {1292, 6010}, {1060, 6010}, {1061, 6010}, {1832, 6500}, {1833, 6500}, {2280, 6500}, {1834, 6510}, {1835, 6510}, \
      {2354, 6081}, {2355, 6081}, {2356, 6081}, {1295, 6020}, {1117, 6030}, {1019, 6030}, {1028, 6030},           \
      {1119, 6040}, {1007, 6040}, {1165, 6050}, {1297, 6050}, {1013, 6050}, {1167, toner}, {1009, toner},         \
      {2257, 6061}, {2256, 6061}, {2259, 6062}, {2258, 6062}, {1168, 6070}, {1310, 6070}, {1299, 6080},           \
      {1300, 6080}, {2544, 6080}, {1301, 6090}, {1129, 6100}, {1304, 6110}, {1307, 6110}, {2213, 6120},           \
      {1298, 6120}, {2347, 6086}, {2346, 6086}, {2348, 6086}, {1131, 9570}, {1132, 9570}, {1133, 9580},           \
      {1134, 9590}, {1201, 9520}, {1130, 11000}, {1032, 9510}, {1199, -1}, {1236, -1}, {1123, -1}, {1069, -1},   \
      {1135, -1}, {1074, -1}, {1015, -1}, {1016, -1}, {0, 0}
constexpr PageHelpPair kColourHelp[] = {QUALITY_HELP(6060)};
constexpr PageHelpPair kMonoHelp[] = {QUALITY_HELP(6082)};
#undef QUALITY_HELP

constexpr ItemHeightRow kColourHeights[] = {{1013, 16}, {1300, 16}, {1307, 16}, {1833, 16},
                                            {1835, 16}, {2348, 16}, {2356, 16}};
constexpr ItemHeightRow kMonoHeights[] = {{1013, 16}, {1300, 16}, {1307, 16}};

// The owner-drawn option combos of each page.
constexpr int32_t kColourCombos[] = {1013, 1300, 1307, 1833, 1835, 2348, 2356};
constexpr int32_t kMonoCombos[] = {1013, 1300, 1307, 2356};

// Carries the one choice that separates the two pages. It is small and copied by value into the
// handlers' lambdas, so they hold no reference to a local of run.
struct Page {
  bool colour;
  int id() const { return colour ? kColourPage : kMonoPage; }
};

OEMDEV* record_of(HWND page) { return Sheet_GetOEMDev(page_sheet(page)); }

bool checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
void check(HWND page, int id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }
void hide(HWND page, int id) { ShowDlgItem(page, id, FALSE); }
void show(HWND page, int id) { ShowDlgItem(page, id, TRUE); }
// Lists and combos: the same messages by kind.
bool is_list(int id) { return id == IDC_QUALITY_MATCH; }
// List boxes and combo boxes use different message numbers for the same operation. Choosing by
// control id lets the helpers below serve both; another list box on these pages would have to be
// added to is_list.
UINT msg_reset(int id) { return is_list(id) ? LB_RESETCONTENT : CB_RESETCONTENT; }
UINT msg_add(int id) { return is_list(id) ? LB_ADDSTRING : CB_ADDSTRING; }
UINT msg_data(int id) { return is_list(id) ? LB_SETITEMDATA : CB_SETITEMDATA; }
UINT msg_get_data(int id) { return is_list(id) ? LB_GETITEMDATA : CB_GETITEMDATA; }
UINT msg_count(int id) { return is_list(id) ? LB_GETCOUNT : CB_GETCOUNT; }
UINT msg_sel(int id) { return is_list(id) ? LB_SETCURSEL : CB_SETCURSEL; }
UINT msg_get_sel(int id) { return is_list(id) ? LB_GETCURSEL : CB_GETCURSEL; }

int count_of(HWND page, int id) { return static_cast<int>(SendDlgItemMessageW(page, id, msg_count(id), 0, 0)); }

const OptionHead* row_at(HWND page, int id, int index) {
  const LRESULT data = SendDlgItemMessageW(page, id, msg_get_data(id), static_cast<WPARAM>(index), 0);
  // Zero means an entry without a row, and -1 is the error answer for an index out of range. Any
  // other value is the row address that fill stored, so the option tables must outlive the
  // controls' contents.
  if (data == 0 || data == -1) return nullptr;
  return reinterpret_cast<const OptionHead*>(data);
}

// Every row of a table, its display text and the row itself as item data.
template <class Row>
void fill(HWND page, int id, std::span<const Row> rows) {
  // Emptying the control first lets every activation fill it again without doubling the entries.
  // It also drops the selection, so select_value has to follow.
  SendDlgItemMessageW(page, id, msg_reset(id), 0, 0);
  for (const Row& row : rows) {
    const std::u16string text(platform::from_fixed(std::span<const char16_t>(row.szDisplay)));
    const LRESULT at = SendDlgItemMessageW(page, id, msg_add(id), 0, reinterpret_cast<LPARAM>(text.c_str()));
    // A negative answer is an error code of the control, not a position. The row is left out and
    // the remaining ones are still added.
    if (at < 0) continue;
    // Uses the position the control returned, since a sorted control may insert a row elsewhere.
    // An owner-drawn control that keeps no strings holds the text pointer as its item data, so
    // this call must also replace that pointer before the temporary text is gone.
    SendDlgItemMessageW(page, id, msg_data(id), static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&row.head));
  }
}
template <size_t N>
void fill(HWND page, int id, const std::array<OptionItem, N>& table) {
  fill(page, id, table_rows(table.data()));
}

// The first entry whose row value equals value; none selected without one.
void select_value(HWND page, int id, int value) {
  int found = -1;
  // Matches by the row's value, not by its position. With rows of values 0, 2 and 3, a record
  // value of 2 selects index 1.
  for (int i = 0, n = count_of(page, id); i < n; ++i)
    if (const OptionHead* row = row_at(page, id, i); row && row->nValue == value) {
      found = i;
      break;
    }
  // An index of -1 clears the selection. Setting a selection by message raises no selection
  // notice, so showing the record starts no change cycle.
  SendDlgItemMessageW(page, id, msg_sel(id), static_cast<WPARAM>(found), 0);
}

// The selected entry's row; null without a selection.
const OptionHead* selected_row(HWND page, int id) {
  const LRESULT at = SendDlgItemMessageW(page, id, msg_get_sel(id), 0, 0);
  if (at < 0) return nullptr;
  return row_at(page, id, static_cast<int>(at));
}

// Asks the option table instead of the list control, because page initialisation needs the answer
// before fill_lists has put any rows in the list. The length is bounded by the array, so a keyword
// that fills it without a terminator is still read correctly.
bool has_icm_or_custom() {
  for (const OptionItem& row : table_rows(index_list::ColorSetting.data())) {
    const std::string_view keyword(row.head.szKeyword, strnlen(row.head.szKeyword, sizeof row.head.szKeyword));
    if (keyword == "Color_ICM" || keyword == "Color_Custom") return true;
  }
  return false;
}

// Positions in the page's client coordinates.
RECT rect_of(HWND page, int id) {
  RECT r{};
  HWND w = GetDlgItem(page, id);
  if (!w) return r;
  GetWindowRect(w, &r);
  // Maps two points, the corners of the rectangle, from screen to client coordinates. A control
  // the page lacks gives an all-zero rectangle.
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
  return r;
}
void move_to(HWND page, int id, int x, int y) {
  if (HWND w = GetDlgItem(page, id)) SetWindowPos(w, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
void move_by(HWND page, int id, int dy) {
  const RECT r = rect_of(page, id);
  move_to(page, id, r.left, r.top + dy);
}

// ---- the record ----------------------------------------------------------

// The colour matching with its method, and the resolution with its
// companions, packed into one value so that a refusal puts back all of it.
int64_t matching_of(const OEMDEV& r) { return r.nColorMatch | (static_cast<int64_t>(r.ColorICM.nMethod) << 8); }
// Unpacks what matching_of packed: matching 7 with method 2 is 7 + 2 * 256 = 519, which splits
// back into 7 and 2. The host's item counts the methods from 0 while the record counts them from
// 1, so method 2 is published as 1.
void set_matching(SheetHandle sheet, OEMDEV& r, int64_t v) {
  r.nColorMatch = static_cast<BYTE>(v & 0xFF);
  r.ColorICM.nMethod = static_cast<BYTE>((v >> 8) & 0xFF);
  UpdateCoreOptItemSel(sheet, DMPUB_ICMMETHOD, static_cast<LONG>(r.ColorICM.nMethod) - 1);
}
// Keeps matching and method consistent. Choosing kMatchIcm raises a method of 1 to 2 and leaves
// higher ones alone; every other matching sets the method to 1.
void store_matching(SheetHandle sheet, OEMDEV& r, int value) {
  r.nColorMatch = static_cast<BYTE>(value);
  if (value == kMatchIcm) {
    if (r.ColorICM.nMethod == 1) r.ColorICM.nMethod = 2;
  } else {
    r.ColorICM.nMethod = 1;
  }
  UpdateCoreOptItemSel(sheet, DMPUB_ICMMETHOD, static_cast<LONG>(r.ColorICM.nMethod) - 1);
}

// Bits 0 to 7 hold the index, 8 to 23 the horizontal and 24 to 39 the vertical resolution, and 40
// to 55 the bits per pixel. Index 2 with a horizontal 600 gives 2 + 600 * 256 = 153602 in the low
// 24 bits. The casts to uint16_t matter: a negative value would otherwise be sign-extended over
// the fields above it.
int64_t resolution_of(const OEMDEV& r) {
  return static_cast<int64_t>(r.byResolution) | (static_cast<int64_t>(static_cast<uint16_t>(r.nResoH.get())) << 8) |
         (static_cast<int64_t>(static_cast<uint16_t>(r.nResoV.get())) << 24) |
         (static_cast<int64_t>(static_cast<uint16_t>(r.nBitsPixel.get())) << 40);
}
// Passes the record's resolution on to the public DEVMODE and to the host's item, which must not
// differ from the private record. Without a public DEVMODE the item is still updated.
void publish_resolution(SheetHandle sheet, const OEMDEV& r) {
  if (DEVMODEW* dm = Sheet_GetPublicDM(sheet)) {
    dm->dmPrintQuality = r.nResoH.get();
    dm->dmYResolution = r.nResoV.get();
  }
  UpdateCoreOptItemSel(sheet, DMPUB_PRINTQUALITY, r.byResolution);
}
// Restores the four packed fields as they were instead of looking the index up again. Values that
// differ from the model's table entry therefore also return unchanged after a refusal.
void set_resolution(SheetHandle sheet, OEMDEV& r, int64_t v) {
  r.byResolution = static_cast<BYTE>(v & 0xFF);
  r.nResoH.set(static_cast<int16_t>((v >> 8) & 0xFFFF));
  r.nResoV.set(static_cast<int16_t>((v >> 24) & 0xFFFF));
  r.nBitsPixel.set(static_cast<int16_t>((v >> 40) & 0xFFFF));
  publish_resolution(sheet, r);
}
// The entry with the index's values; nothing for an index the list lacks.
bool store_resolution(SheetHandle sheet, OEMDEV& r, int index) {
  for (const ResolutionItem& row : table_rows(uiproc_model().pResolution.get()))
    if (row.head.nValue == index) {
      r.byResolution = static_cast<BYTE>(index);
      r.nResoH.set(row.nResoH);
      r.nResoV.set(row.nResoV);
      r.nBitsPixel.set(row.nColorBits);
      publish_resolution(sheet, r);
      return true;
    }
  return false;
}

// ---- selecting the controls from the record ------------------------------

void select_colour_mode(HWND page, const OEMDEV& r) {
  // A two-colour model shows the mode in a combo, others in two radio buttons. On the latter a
  // mode other than 0 or 1 has no button, and both stay as they are.
  if (uiproc_model().fs2Color) {
    select_value(page, IDC_SELECT_COLOUR, r.nColorMode);
  } else if (r.nColorMode == 0 || r.nColorMode == 1) {
    check(page, IDC_QUALITY_COLOUR, r.nColorMode == 0);
    check(page, IDC_GRAYSCALE, r.nColorMode == 1);
  }
}

// Shows the record in the controls. The lists must be filled before, because select_value searches
// their rows; on an empty list it would leave nothing selected.
void select_all(Page p, HWND page, const OEMDEV& r) {
  const ModelInfo& m = uiproc_model();
  if (p.colour) {
    select_colour_mode(page, r);
    if (m.fs2Color) select_value(page, IDC_TWO_COLOURS, r.nSelectTwoColors);
  }
  select_value(page, IDC_QUALITY_MATCH, r.nColorMatch);
  select_value(page, IDC_RESOLUTION, r.byResolution);
  if (p.colour) {
    check(page, IDC_GLOSSY, r.bGlossyMode);
    check(page, IDC_TONER_SAVE, r.bTonerSave);
    check(page, IDC_POINT4, r.bPoint4Char);
    check(page, IDC_BARCODE, r.bDiminBarcode);
    check(page, IDC_SEPARATION, r.bColorSeparation);
    select_value(page, IDC_COMPRESS, r.nCompressMode);
    select_value(page, IDC_PATTERN, r.nColorPattern);
    check(page, IDC_EDGE, r.bEdgeType);
    select_value(page, IDC_EDGE_TYPE, r.nEdgeType);
  } else {
    // The monochrome page loads these two only where the model has the feature. The toner-save
    // condition is the same one under which leave writes the box back.
    if (m.fsDnst_TonerSave) check(page, IDC_TONER_SAVE, r.bTonerSave);
    if (m.fsPatternQuality) select_value(page, IDC_PATTERN, r.nColorPattern);
  }
  check(page, IDC_PRINT_BLACK, r.bPrintBlack);
  select_value(page, IDC_PRINT_BLACK_TYPE, r.nPrintBlack);
}

// ---- enable rules ----------------------------------------------------------

void enable_pass(Page p, HWND page) {
  // Derives the enabled state from the record, the model and the list counts. Later steps override
  // earlier ones: first the rules of the single groups, then the monochrome driver, and at the end
  // the lock for a document that may not be edited.
  const SheetHandle sheet = page_sheet(page);
  const OEMDEV* r = Sheet_GetOEMDev(sheet);
  if (!r) return;
  const ModelInfo& m = uiproc_model();
  // The button works for custom matching at any time, but for ICM only while the sheet has no
  // unsaved change. With matching 7 it turns grey as soon as the sheet is marked changed; with 8
  // it stays usable.
  EnableDlgItemIfVisible(page, IDC_MATCH_BUTTON,
                    r->nColorMatch == kMatchCustom || (r->nColorMatch == kMatchIcm && !Sheet_IsChanged(sheet)));
  if (p.colour) {
    EnableDlgItemIfVisible(page, IDC_SEPARATION, (r->nColorMode == 0 || r->nColorMode == 2) && m.fsColorSeparation);
    const bool two = r->nColorMode == 2 && m.fs2Color;
    EnableDlgItemIfVisible(page, IDC_TWO_COLOURS_LABEL, two);
    EnableDlgItemIfVisible(page, IDC_TWO_COLOURS, two);
    // The icon belongs to two-colour models only: it is drawn on no other.
    if (m.fs2Color) ShowWindow(GetDlgItem(page, IDC_TWO_COLOURS_ICON), two ? SW_HIDE : SW_SHOW);
  }
  // A single resolution leaves nothing to choose, so label and combo are disabled. The count is
  // that of the filled list, which is why activation fills the lists before this pass.
  if (count_of(page, IDC_RESOLUTION) == 1) {
    EnableDlgItem(page, IDC_RESOLUTION_LABEL, false);
    EnableDlgItem(page, IDC_RESOLUTION, false);
  }
  if (p.colour && m.fsEdgeType) {
    // The edge type follows its check box. A combo that this enables is disabled again when it has
    // just one entry; testing the window's state first restricts that to a combo which really
    // became usable.
    EnableDlgItemIfVisible(page, IDC_EDGE_TYPE, r->bEdgeType != 0);
    if (IsWindowEnabled(GetDlgItem(page, IDC_EDGE_TYPE)) && count_of(page, IDC_EDGE_TYPE) == 1)
      EnableDlgItem(page, IDC_EDGE_TYPE, false);
  }
  ShowDevWebButton(page, sheet);
  // Has to come after the two-colour rules above, which would otherwise enable the combo again.
  // The icon is hidden here because those rules may just have shown it.
  if (p.colour && quality_mono_driver_flag(sheet)) {
    for (int id : {IDC_SELECT_COLOUR_LABEL, IDC_SELECT_COLOUR, IDC_SELECT_COLOUR_ICON, IDC_TWO_COLOURS_LABEL,
                   IDC_TWO_COLOURS, IDC_QUALITY_COLOUR, IDC_GRAYSCALE, IDC_COLOUR_GROUP})
      EnableDlgItem(page, id, false);
    ShowWindow(GetDlgItem(page, IDC_TWO_COLOURS_ICON), SW_HIDE);
  }
  EnableDlgItemIfVisible(page, IDC_COMPRESS_LABEL, true);
  EnableDlgItemIfVisible(page, IDC_COMPRESS, true);
  if (p.colour) {
    // Print-with-black can be used in colour mode 1 only, and its type only while the box is
    // checked. In other modes both are greyed but the icon is enabled; on a model without the
    // feature all three are disabled.
    if (m.fsPrintWithBlack && r->nColorMode == 1) {
      EnableDlgItemIfVisible(page, IDC_PRINT_BLACK, true);
      EnableDlgItemIfVisible(page, IDC_PRINT_BLACK_TYPE, r->bPrintBlack != 0);
    } else if (m.fsPrintWithBlack) {
      EnableDlgItem(page, IDC_PRINT_BLACK, false);
      EnableDlgItem(page, IDC_PRINT_BLACK_TYPE, false);
      EnableDlgItemIfVisible(page, IDC_PRINT_BLACK_ICON, true);
    } else {
      EnableDlgItem(page, IDC_PRINT_BLACK, false);
      EnableDlgItem(page, IDC_PRINT_BLACK_TYPE, false);
      EnableDlgItem(page, IDC_PRINT_BLACK_ICON, false);
    }
  } else {
    // The monochrome page has no colour mode to consider, so the type depends on the check box
    // alone.
    EnableDlgItemIfVisible(page, IDC_PRINT_BLACK_TYPE, r->bPrintBlack != 0);
  }
  // Kept last, as an enabling rule placed after it would reopen a control to a user without the
  // right to edit the document.
  if (!Sheet_CanEditDocument(sheet)) {
    if (p.colour)
      Page_DisableList(page, kColourReadOnly);
    else
      Page_DisableList(page, kMonoReadOnly);
  }
}

// ---- initialisation --------------------------------------------------------

// Rows of the print-black and colour-adjust groups are placed one under the
// other below the colour-mode controls, g apart.
void lay_out(HWND page, bool icm_or_custom) {
  const ModelInfo& m = uiproc_model();
  // The gap is given as 3 vertical dialog units, which MapDialogRect turns into pixels of the
  // page's font. At a base height of 16 pixels that is 3 * 16 / 8 = 6.
  RECT unit{0, 0, 0, 3};
  MapDialogRect(page, &unit);
  const int g = unit.bottom;
  // Starts below the colour controls this model shows: the two-colour combo or the group of radio
  // buttons.
  int y = rect_of(page, m.fs2Color ? IDC_TWO_COLOURS : IDC_COLOUR_GROUP).bottom + g;
  if (m.fsPrintWithBlack) {
    const RECT black = rect_of(page, IDC_PRINT_BLACK);
    // Computed from the box's old position before it moves, so the icon and the type keep their
    // distance to it. If the box moves from 200 to 180, dy is -20 and a type combo at 220 goes to
    // 200.
    const int dy = y - black.top;
    move_to(page, IDC_PRINT_BLACK, black.left, y);
    move_by(page, IDC_PRINT_BLACK_ICON, dy);
    move_by(page, IDC_PRINT_BLACK_TYPE, dy);
    y = rect_of(page, IDC_PRINT_BLACK_TYPE).bottom + g;
  }
  // Without print-with-black y has not advanced, and the button takes the place that group would
  // have had.
  if (m.fsDlg_ColorAdjust) move_to(page, IDC_ADJUST_BUTTON, rect_of(page, IDC_ADJUST_BUTTON).left, y);
  if (!icm_or_custom) {
    // Without the match button, which init_colour hides right after, the list group moves down
    // until its bottom edge meets the button's. A list ending at 150 and a button ending at 174
    // give a shift of 24.
    const int dy = rect_of(page, IDC_MATCH_BUTTON).bottom - rect_of(page, IDC_QUALITY_MATCH).bottom;
    for (int id : {IDC_MATCH_ICON, IDC_MATCH_LABEL, IDC_QUALITY_MATCH}) move_by(page, id, dy);
  }
}

// The shared hiding of both pages.
void hide_common(HWND page) {
  const ModelInfo& m = uiproc_model();
  if (!m.fsDlg_ColorAdjust) hide(page, IDC_ADJUST_BUTTON);
  if (!m.fsPatternQuality) {
    hide(page, IDC_PATTERN_LABEL);
    hide(page, IDC_PATTERN);
  }
  // The compression group is never offered; its value is still kept.
  for (int id : {IDC_COMPRESS_LABEL, IDC_COMPRESS, IDC_COMPRESS_ICON}) hide(page, id);
  if (!m.fsPrintWithBlack)
    for (int id : {IDC_PRINT_BLACK, IDC_PRINT_BLACK_ICON, IDC_PRINT_BLACK_TYPE}) hide(page, id);
  hide(page, IDC_FONT_BUTTON);
  if (!m.fsQualityOption) hide(page, kQualityOption);
}

// Prepares the controls once per page window, from the model's features alone. Values are loaded
// later by activate, and enabling is left to enable_pass.
void init_colour(HWND page, SheetHandle sheet) {
  const ModelInfo& m = uiproc_model();
  // Toner save takes over the place of the point-4 box, which is hidden at the end of this
  // function. The positions are read first so that box and icon each get their own counterpart's.
  const RECT point = rect_of(page, IDC_POINT4);
  const RECT point_icon = rect_of(page, IDC_POINT4_ICON);
  move_to(page, IDC_TONER_SAVE, point.left, point.top);
  move_to(page, IDC_TONER_SAVE_ICON, point_icon.left, point_icon.top);
  // Asked once here and kept in the sheet's page state, because enable_pass needs the answer after
  // every change and reads it through quality_mono_driver_flag.
  if (SheetPageState* state = sheet_page_state(sheet))
    state->quality_mono_driver = IsMonoDriverPrinter(Sheet_GetPrinter(sheet), u"");
  if (!m.fsColorSeparation) {
    hide(page, IDC_SEPARATION);
    hide(page, IDC_SEPARATION_ICON);
  }
  // Two levels: without the edge feature the whole group goes, while a model with edges but no
  // choice of type loses just the type combo.
  if (!m.fsEdgeType) {
    for (int id : {IDC_EDGE, IDC_EDGE_ICON, IDC_EDGE_TYPE}) hide(page, id);
  } else if (!m.fsEdgeType_op) {
    hide(page, IDC_EDGE_TYPE);
  }
  const int two[] = {IDC_SELECT_COLOUR_LABEL, IDC_SELECT_COLOUR, IDC_SELECT_COLOUR_ICON, IDC_TWO_COLOURS_LABEL,
                     IDC_TWO_COLOURS};
  const int radios[] = {IDC_COLOUR_GROUP, IDC_QUALITY_COLOUR, IDC_GRAYSCALE};
  // The combos and the radio buttons are two ways to set the same colour mode, so exactly one set
  // is shown. The two-colour icon is not in the first list because enable_pass shows or hides it
  // by the current mode.
  for (int id : two) m.fs2Color ? show(page, id) : hide(page, id);
  for (int id : radios) m.fs2Color ? hide(page, id) : show(page, id);
  if (!m.fs2Color) hide(page, IDC_TWO_COLOURS_ICON);
  const bool icm_or_custom = has_icm_or_custom();
  lay_out(page, icm_or_custom);
  if (!icm_or_custom) {
    hide(page, IDC_MATCH_BUTTON);
    hide(page, IDC_MATCH_BUTTON_ICON);
  }
  hide_common(page);
  if (!m.fsGlossyMode) {
    hide(page, IDC_GLOSSY);
    hide(page, IDC_GLOSSY_ICON);
  }
  if (!m.fsTonerSave) {
    hide(page, IDC_TONER_SAVE);
    hide(page, IDC_TONER_SAVE_ICON);
  }
  // Hidden for every model, yet select_all still sets the two boxes and leave reads them, so the
  // record's values pass through unchanged.
  for (int id : {IDC_POINT4, IDC_POINT4_ICON, IDC_BARCODE, IDC_BARCODE_ICON}) hide(page, id);
}

// The sheet is not needed but stays in the signature, since run chooses between this function and
// init_colour for the same handler. The match button is dealt with in activate, once the list has
// its rows.
void init_mono(HWND page, SheetHandle) {
  if (!uiproc_model().fsDnst_TonerSave) {
    hide(page, IDC_TONER_SAVE);
    hide(page, IDC_TONER_SAVE_ICON);
  }
  hide_common(page);
}

// ---- activation and leaving ------------------------------------------------

void fill_lists(Page p, HWND page) {
  const ModelInfo& m = uiproc_model();
  HWND list = GetDlgItem(page, IDC_QUALITY_MATCH);
  // Redrawing is held back while the visible list is emptied and refilled, to avoid flicker, and
  // must be switched on again before the selection is set.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  fill(page, IDC_QUALITY_MATCH, index_list::ColorSetting);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  fill(page, IDC_RESOLUTION, table_rows(m.pResolution.get()));
  if (p.colour) {
    // The compression combo is hidden but filled all the same: select_all needs its rows to select
    // the record's value and leave reads that selection back.
    fill(page, IDC_COMPRESS, option_name::ImageCompression);
    fill(page, IDC_EDGE_TYPE, option_name::EdgeType_op);
    fill(page, IDC_PATTERN, option_name::Pattern);
    if (m.fs2Color) {
      fill(page, IDC_SELECT_COLOUR, option_name::SelectColor);
      fill(page, IDC_TWO_COLOURS, option_name::TwoColors);
    }
  } else if (m.fsPatternQuality) {
    fill(page, IDC_PATTERN, option_name::Pattern);
  }
  fill(page, IDC_PRINT_BLACK_TYPE, index_list::PrintWithBlack);
}

// Brings the page up to date each time it is shown. The order counts: constraints may alter what
// the lists show, the lists must hold rows before select_all can select them, and enable_pass
// reads the list counts.
void activate(Page p, HWND page) {
  const SheetHandle sheet = page_sheet(page);
  Page_FocusTab(page);
  Page_ConstraintPass(page, p.id());
  bool changed = Sheet_ResetPosterForSpoolMode(sheet);
  // The call stands before the || on purpose. With changed on the left, a poster reset would
  // short-circuit the expression and skip the booklet reset.
  changed = Sheet_ResetBookletForSpoolMode(sheet) || changed;
  if (changed) Page_MarkChanged(page, true);
  // The second pass evaluates the constraints against the record as the two resets have left it.
  Page_ConstraintPass(page, p.id());
  hint_panel::DispHintControl(page, sheet, static_cast<uint16_t>(p.id()));
  const OEMDEV* r = Sheet_GetOEMDev(sheet);
  if (!r) return;
  fill_lists(p, page);
  select_all(p, page, *r);
  if (!p.colour) {
    bool icm_or_custom = false;
    // Looks at the rows the list really holds. The button is kept if at least one of them is
    // matching 7 or 8, the two for which open_dialog has a dialog.
    for (int i = 0, n = count_of(page, IDC_QUALITY_MATCH); i < n; ++i)
      if (const OptionHead* row = row_at(page, IDC_QUALITY_MATCH, i);
          row && (row->nValue == kMatchIcm || row->nValue == kMatchCustom))
        icm_or_custom = true;
    if (!icm_or_custom) {
      hide(page, IDC_MATCH_BUTTON);
      hide(page, IDC_MATCH_BUTTON_ICON);
    }
  }
  enable_pass(p, page);
}

// Writes the controls back when the page loses activation. The print-with-black fields are not
// among them: change_check and change_combo store those at each change.
void leave(Page p, HWND page) {
  const SheetHandle sheet = page_sheet(page);
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  if (!r) return;
  const ModelInfo& m = uiproc_model();
  // A list without a selection leaves the field alone, so a value that has no row in the list is
  // kept rather than replaced.
  const auto byte_of = [&](int id, BYTE& field) {
    if (const OptionHead* row = selected_row(page, id)) field = static_cast<BYTE>(row->nValue);
  };
  if (p.colour) {
    if (m.fs2Color) {
      byte_of(IDC_SELECT_COLOUR, r->nColorMode);
      byte_of(IDC_TWO_COLOURS, r->nSelectTwoColors);
    } else {
      // Only the colour button is read, and whatever is not colour is stored as 1.
      r->nColorMode = checked(page, IDC_QUALITY_COLOUR) ? 0 : 1;
    }
  }
  // Matching and resolution go through their store functions instead of byte_of because other
  // fields depend on them: the ICM method, and the two resolutions with the bits per pixel.
  if (const OptionHead* row = selected_row(page, IDC_QUALITY_MATCH)) store_matching(sheet, *r, row->nValue);
  if (const OptionHead* row = selected_row(page, IDC_RESOLUTION)) store_resolution(sheet, *r, row->nValue);
  if (p.colour) {
    r->bGlossyMode = checked(page, IDC_GLOSSY);
    r->bTonerSave = checked(page, IDC_TONER_SAVE);
    r->bPoint4Char = checked(page, IDC_POINT4);
    r->bDiminBarcode = checked(page, IDC_BARCODE);
    r->bColorSeparation = checked(page, IDC_SEPARATION);
    byte_of(IDC_COMPRESS, r->nCompressMode);
    byte_of(IDC_PATTERN, r->nColorPattern);
    r->bEdgeType = checked(page, IDC_EDGE);
    byte_of(IDC_EDGE_TYPE, r->nEdgeType);
  } else if (m.fsDnst_TonerSave) {
    r->bTonerSave = checked(page, IDC_TONER_SAVE);
  }
}

// ---- changes ---------------------------------------------------------------

// A change through the spine's cycle; `after_check` runs once a refusal is
// undone, before the hints.
void run_change(Page p, HWND page, WORD control, const ChangeField& c, bool repaint,
                std::function<void()> after_check = {}) {
  ChangeOptions options;
  options.bRepaint = repaint;
  // The page kind is captured by value. The pass runs on the record as the check has left it,
  // whether the change was kept or undone.
  options.enable_pass = [p](HWND w) { enable_pass(p, w); };
  // The wrapper drops the value the cycle hands over, as the callers' functions read the record
  // itself. Without a function the option stays unset.
  if (after_check) options.after_undo = [after_check = std::move(after_check)](int64_t) { after_check(); };
  RunChangeCycle(page, p.id(), control, c, options);
}

// A byte of the record behind a check box.
void change_check(Page p, HWND page, int id, BYTE& field, bool repaint) {
  // The three functions are, in order, read, take from the control and undo. They hold a reference
  // into the sheet's record, which therefore has to stay in place until the cycle returns.
  run_change(p, page, static_cast<WORD>(id),
             {[&field] { return static_cast<int64_t>(field); },
              [&field, page, id] {
                field = checked(page, id) ? 1 : 0;
                return true;
              },
              [&field, page, id](int64_t kept) {
                field = static_cast<BYTE>(kept);
                check(page, id, kept != 0);
              }},
             repaint);
}

// A byte of the record behind a combo of option rows.
void change_combo(Page p, HWND page, int id, BYTE& field, bool repaint) {
  run_change(p, page, static_cast<WORD>(id),
             {[&field] { return static_cast<int64_t>(field); },
              [&field, page, id] {
                const OptionHead* row = selected_row(page, id);
                // Returning false tells the cycle that no value was taken, and the record keeps
                // its old one.
                if (!row) return false;
                field = static_cast<BYTE>(row->nValue);
                return true;
              },
              [&field, page, id](int64_t kept) {
                field = static_cast<BYTE>(kept);
                select_value(page, id, field);
              }},
             repaint);
}

void change_matching(Page p, HWND page) {
  const SheetHandle sheet = page_sheet(page);
  // Dereferenced without a test: command has already returned if the sheet has no record, and a
  // new caller must make sure of the same.
  OEMDEV& r = *Sheet_GetOEMDev(sheet);
  run_change(p, page, IDC_QUALITY_MATCH,
             {[&r] { return matching_of(r); },
              [&r, page, sheet] {
                const OptionHead* row = selected_row(page, IDC_QUALITY_MATCH);
                if (!row) return false;
                store_matching(sheet, r, row->nValue);
                return true;
              },
              [&r, page, sheet](int64_t kept) {
                // store_matching would not do for the undo. Say ICM was set with method 3 and
                // another matching is refused: storing the new one has set the method to 1, and
                // storing 7 again would make it 2. The packed value brings back 3.
                set_matching(sheet, r, kept);
                select_value(page, IDC_QUALITY_MATCH, r.nColorMatch);
              }},
             true);
}

void change_resolution(Page p, HWND page) {
  const SheetHandle sheet = page_sheet(page);
  OEMDEV& r = *Sheet_GetOEMDev(sheet);
  run_change(p, page, IDC_RESOLUTION,
             {[&r] { return resolution_of(r); },
              [&r, page, sheet] {
                const OptionHead* row = selected_row(page, IDC_RESOLUTION);
                // A resolution index missing from the model's table counts as no change, just like
                // a missing selection; the record has not been touched in either case.
                return row && store_resolution(sheet, r, row->nValue);
              },
              [&r, page, sheet](int64_t kept) {
                set_resolution(sheet, r, kept);
                select_value(page, IDC_RESOLUTION, r.byResolution);
              }},
             false, [&r, sheet] {
               // The watermark sizes depend on the resolution, so they are fitted after the check,
               // when the record holds the one that prevailed. Fitting them earlier could use a
               // resolution that is then undone.
               if (PageWorkData* work = Sheet_GetWorkData(sheet))
                 FitWatermarkSizes(sheet, &r, work->WatermarkFittedSizes, std::size(work->WatermarkFittedSizes));
             });
}

// Both buttons edit one byte, so the handler reads only the colour button. The clicked id is still
// passed on, because the cycle has to know which control the user changed.
void change_colour_radio(Page p, HWND page, int clicked) {
  OEMDEV& r = *record_of(page);
  run_change(p, page, static_cast<WORD>(clicked),
             {[&r] { return static_cast<int64_t>(r.nColorMode); },
              [&r, page] {
                r.nColorMode = checked(page, IDC_QUALITY_COLOUR) ? 0 : 1;
                return true;
              },
              [&r, page](int64_t kept) {
                r.nColorMode = static_cast<BYTE>(kept);
                // Sets both buttons from the restored mode; checking one alone would leave the
                // refused one checked too.
                select_colour_mode(page, r);
              }},
             true);
}

// ---- Default -----------------------------------------------------------------

void restore_defaults(Page p, HWND page) {
  // Puts the record back to the sheet's defaults and then brings the controls, the public DEVMODE
  // and the host's items in line. The two pages differ in reach: fields the monochrome page does
  // not edit keep their values there.
  SetFocus(GetDlgItem(page, IDC_DEFAULT));
  const SheetHandle sheet = page_sheet(page);
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  const OEMDEV* d = Sheet_GetDefaultOEMDev(sheet);
  if (!r || !d) return;
  // Counted before the copies below, which take nColorMatch too: a colour
  // matching that Default puts back is a change of the page.
  bool changed = Page_CopyDefault(r->nColorMatch, d->nColorMatch);
  // Copied as they are: the colour details the dialogs edit.
  r->ColorImage = d->ColorImage;
  r->ColorChar = d->ColorChar;
  r->ColorGraphics = d->ColorGraphics;
  if (p.colour) {
    r->nColorMatch = d->nColorMatch;
    r->nColorGraphics = d->nColorGraphics;
    r->ColorICM = d->ColorICM;
    r->nCommonRGBColor = d->nCommonRGBColor;
    r->nImageRGBColor = d->nImageRGBColor;
    r->nCharRGBColor = d->nCharRGBColor;
    r->nGraphicsRGBColor = d->nGraphicsRGBColor;
    r->CharRGBSc = d->CharRGBSc;
    r->ImageRGBSc = d->ImageRGBSc;
    r->GraphRGBSc = d->GraphRGBSc;
    r->CharDestSc = d->CharDestSc;
    r->ImageDestSc = d->ImageDestSc;
    r->GraphDestSc = d->GraphDestSc;
    r->SimProfile = d->SimProfile;
    r->DestProfile = d->DestProfile;
    r->nCharDestColor = d->nCharDestColor;
    r->nImageDestColor = d->nImageDestColor;
    r->nGraphDestColor = d->nGraphDestColor;
    r->nSimProfileMode = d->nSimProfileMode;
    r->nDestProfileMode = d->nDestProfileMode;
    r->bMatchPaperColor = d->bMatchPaperColor;
    r->nSimCMYKGray = d->nSimCMYKGray;
  }
  // Copied and counted.
  const BYTE resolution = r->byResolution;
  if (p.colour) {
    const PageWorkData* work = Sheet_GetWorkData(sheet);
    // A colour mode listed among the fixed settings keeps its present value and does not count as
    // a change.
    const bool fixed = work && IsFixedSetting(std::as_bytes(std::span(work->FixSettingList)), "SelectColor");
    if (!fixed) changed |= Page_CopyDefault(r->nColorMode, d->nColorMode);
  }
  // The index decides for the whole group. Its three companions are copied with it, so index,
  // resolutions and bits per pixel keep describing the same entry.
  if (r->byResolution != d->byResolution) {
    r->byResolution = d->byResolution;
    r->nResoH = d->nResoH;
    r->nResoV = d->nResoV;
    r->nBitsPixel = d->nBitsPixel;
    changed = true;
  }
  // The |= operator evaluates its right side every time, so each field is copied even after an
  // earlier one has set changed. An || here would stop the copying at the first difference.
  changed |= Page_CopyDefault(r->bTonerSave, d->bTonerSave);
  // The two JPEG values follow the compression mode and are copied only when the mode itself
  // differs from the default.
  if (r->nCompressMode != d->nCompressMode) {
    r->nCompressMode = d->nCompressMode;
    r->nJpegCompressRatio = d->nJpegCompressRatio;
    r->nJpegSamplingRate = d->nJpegSamplingRate;
    changed = true;
  }
  changed |= Page_CopyDefault(r->nColorPattern, d->nColorPattern);
  changed |= Page_CopyDefault(r->bPrintBlack, d->bPrintBlack);
  changed |= Page_CopyDefault(r->nPrintBlack, d->nPrintBlack);
  if (p.colour) {
    changed |= Page_CopyDefault(r->bPoint4Char, d->bPoint4Char);
    changed |= Page_CopyDefault(r->bDiminBarcode, d->bDiminBarcode);
    changed |= Page_CopyDefault(r->bColorSeparation, d->bColorSeparation);
    changed |= Page_CopyDefault(r->nSelectTwoColors, d->nSelectTwoColors);
    changed |= Page_CopyDefault(r->bGlossyMode, d->bGlossyMode);
    changed |= Page_CopyDefault(r->bEdgeType, d->bEdgeType);
    changed |= Page_CopyDefault(r->nEdgeType, d->nEdgeType);
  }
  // The public DEVMODE and the host's items follow the record as they do on
  // a change of the control.
  if (r->byResolution != resolution) publish_resolution(sheet, *r);
  // Sent without a comparison, since the method may have come with the ICM block above. The item
  // is numbered from 0, hence the 1 taken off.
  UpdateCoreOptItemSel(sheet, DMPUB_ICMMETHOD, static_cast<LONG>(r->ColorICM.nMethod) - 1);
  ChangeOptions options;
  // The controls show what the check left before the enable pass reads them.
  options.enable_pass = [p, r](HWND w) {
    select_all(p, w, *r);
    enable_pass(p, w);
  };
  Page_EndDefaults(page, p.id(), changed, options);
}

// ---- messages ----------------------------------------------------------------

void open_dialog(Page p, HWND page, int button) {
  const SheetHandle sheet = page_sheet(page);
  // Starts with a value other than IDOK, so if neither matching has a dialog, nothing is marked as
  // changed.
  INT_PTR result = 2;
  if (button == IDC_MATCH_BUTTON) {
    const OEMDEV* r = Sheet_GetOEMDev(sheet);
    if (r && r->nColorMatch == kMatchIcm) result = OpenPageDialog(page, kIcmDialog);
    else if (r && r->nColorMatch == kMatchCustom) result = ShowColorSettingDlg(page, sheet);
    // Marking comes before the enable pass, which asks whether the sheet has changed: after an
    // accepted ICM dialog the button becomes grey at once.
    if (result == IDOK) Page_MarkChanged(page, true);
    enable_pass(p, page);
  } else {
    result = OpenPageDialog(page, kColourAdjustDialog);
    if (result == IDOK) {
      Page_MarkChanged(page, true);
      enable_pass(p, page);
    }
  }
  InvalidateRect(page, nullptr, FALSE);
}

// Returns 1 for a notification it has handled and 0 otherwise. The null test covers everything
// below, including the change functions that dereference the record without testing it.
INT_PTR command(Page p, HWND page, WPARAM wparam) {
  const int id = LOWORD(wparam);
  const WORD code = HIWORD(wparam);
  OEMDEV* r = record_of(page);
  if (!r) return 0;
  const bool click = code == BN_CLICKED;
  // Combos react when the user accepts an entry, not while the highlight moves through the open
  // list, so the constraints are not run for each row passed. The list box has no such notice and
  // reacts to LBN_SELCHANGE.
  const bool accepted = code == CBN_SELENDOK;
  switch (id) {
    case IDC_QUALITY_MATCH:
      if (code != LBN_SELCHANGE) return 0;
      change_matching(p, page);
      return 1;
    case IDC_RESOLUTION:
      if (!accepted) return 0;
      change_resolution(p, page);
      return 1;
    case IDC_PATTERN:
      if (!accepted) return 0;
      change_combo(p, page, id, r->nColorPattern, false);
      return 1;
    case IDC_COMPRESS:
      if (!accepted) return 0;
      change_combo(p, page, id, r->nCompressMode, false);
      return 1;
    case IDC_TONER_SAVE:
      if (!click) return 0;
      change_check(p, page, id, r->bTonerSave, true);
      return 1;
    case IDC_PRINT_BLACK:
      if (!click) return 0;
      change_check(p, page, id, r->bPrintBlack, true);
      return 1;
    case IDC_PRINT_BLACK_TYPE:
      if (!accepted) return 0;
      change_combo(p, page, id, r->nPrintBlack, false);
      return 1;
    case IDC_MATCH_BUTTON:
    case IDC_ADJUST_BUTTON:
      if (!click) return 0;
      open_dialog(p, page, id);
      return 1;
    case IDC_DEFAULT:
      if (!click) return 0;
      restore_defaults(p, page);
      return 1;
    default: break;
  }
  // The controls that follow belong to the colour page, and the monochrome page leaves them
  // unhandled.
  if (!p.colour) return 0;
  switch (id) {
    case IDC_QUALITY_COLOUR:
    case IDC_GRAYSCALE:
      if (!click) return 0;
      change_colour_radio(p, page, id);
      return 1;
    case IDC_SELECT_COLOUR:
      if (!accepted) return 0;
      change_combo(p, page, id, r->nColorMode, true);
      return 1;
    case IDC_TWO_COLOURS:
      if (!accepted) return 0;
      change_combo(p, page, id, r->nSelectTwoColors, false);
      return 1;
    case IDC_GLOSSY:
      if (!click) return 0;
      change_check(p, page, id, r->bGlossyMode, true);
      return 1;
    case IDC_POINT4:
      if (!click) return 0;
      change_check(p, page, id, r->bPoint4Char, true);
      return 1;
    case IDC_BARCODE:
      if (!click) return 0;
      change_check(p, page, id, r->bDiminBarcode, true);
      return 1;
    case IDC_SEPARATION:
      if (!click) return 0;
      change_check(p, page, id, r->bColorSeparation, true);
      return 1;
    case IDC_EDGE:
      if (!click) return 0;
      change_check(p, page, id, r->bEdgeType, true);
      return 1;
    case IDC_EDGE_TYPE:
      if (!accepted) return 0;
      change_combo(p, page, id, r->nEdgeType, false);
      return 1;
    default: return 0;
  }
}

INT_PTR notify(Page p, HWND page, const NMHDR& hdr) {
  switch (hdr.code) {
    case PSN_SETACTIVE: activate(p, page); return 0;
    case PSN_KILLACTIVE:
      leave(p, page);
      // A result of 0 permits the page to lose activation.
      SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
      return 0;
    case PSN_APPLY: NotifyCoreApplyNow(page_sheet(page), nullptr); return 0;
    default: return 0;
  }
}

// Whether the constraint engine ruled out the row on control id.
bool refused(int id, const OptionHead& row) {
  // Reads the constraint item table at the time of drawing, so a row shows the state of the latest
  // pass without being filled again.
  return IsControlOptionDisabled(uiproc_tables().constraint_items.get(), id, row.nValue);
}

// List 1028: the row's text after room for its icon, the icon only where
// the constraints made the row unavailable.
void draw_match_item(const DRAWITEMSTRUCT& item) {
  DrawOwnerItem(&item, [&] {
    FillItemBackground(&item);
    // fill stored the address of the row's head. Reading it as the whole row works only as long as
    // head is the first member of OptionItem.
    const auto* row = reinterpret_cast<const OptionItem*>(item.itemData);
    SetBkMode(item.hDC, TRANSPARENT);
    // Disabled is tested before selected, so a selected row in a disabled list is drawn in grey
    // text.
    SetTextColor(item.hDC, GetSysColor((item.itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                                       : (item.itemState & ODS_SELECTED) ? COLOR_HIGHLIGHTTEXT
                                                                         : COLOR_WINDOWTEXT));
    const LONG units = GetDialogBaseUnits();
    const int base_x = LOWORD(units);
    const RECT& rc = item.rcItem;
    if (!row) return;
    if (refused(IDC_QUALITY_MATCH, row->head)) {
      // A null instance loads one of the system's shared icons, which must not be destroyed after
      // use. The icon is centred vertically: a row 24 pixels high leaves (24 - 16) / 2 = 4 above
      // it.
      if (HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(row->head.wIconId)))
        DrawIconEx(item.hDC, rc.left + base_x / 2, rc.top + (rc.bottom - rc.top - 16) / 2, icon, 16, 16, 0, nullptr,
                   DI_NORMAL);
    }
    RECT text = rc;
    // Indented with or without an icon so that all rows line up. With a base width of 8 the icon
    // covers 4 to 20 and the text starts at 24. Clearing the lowest bit keeps both margins equal
    // for odd widths: 7 gives an icon at 3 and text at 22.
    text.left = rc.left + (base_x & ~1) + 16;
    const std::u16string s(platform::from_fixed(std::span<const char16_t>(row->szDisplay)));
    DrawTextW(item.hDC, s.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  });
}

// An option combo: its row's text, with the exclamation icon for a row the
// constraints ruled out.
void draw_option_item(const DRAWITEMSTRUCT& item) {
  DrawOwnerItem(&item, [&] {
    FillItemBackground(&item);
    const auto* head = reinterpret_cast<const OptionHead*>(item.itemData);
    const std::u16string text = OwnerItemText(&item);
    // An icon id of 0 stands for a row without an icon. The null test comes first because an entry
    // may carry no row.
    DrawItemIconText(&item, head && refused(static_cast<int>(item.CtlID), *head) ? head->wIconId : 0, text.c_str());
  });
}

// Sorts the owner-drawn controls by id; false leaves an unknown one to the caller. The matching
// list has a drawing function of its own and so does not appear in the combo tables.
bool draw(Page p, HWND page, const DRAWITEMSTRUCT& item) {
  const auto id = static_cast<int32_t>(item.CtlID);
  if (id == IDC_QUALITY_PREVIEW) {
    DrawPreviewPane(p.id(), page, item.hDC, &item.rcItem, page_sheet(page));
    return true;
  }
  if (id == IDC_QUALITY_MATCH) {
    draw_match_item(item);
    return true;
  }
  for (int32_t combo : p.colour ? std::span<const int32_t>(kColourCombos) : std::span<const int32_t>(kMonoCombos))
    if (combo == id) {
      draw_option_item(item);
      return true;
    }
  return false;
}

const PageSpec& spec(Page p) {
  // Both descriptions are built once and live as long as the module, so the returned reference
  // stays valid across messages. They differ in the page and template ids, the read-only list, the
  // help table and the item heights.
  static const PageSpec colour{
      .nPageId = kColourPage,
      .nTemplateId = kColourPage,
      .nLogoPage = 6,
      .bPaperListsFirst = true,
      .ReadOnly = kColourReadOnly,
      .Help = kColourHelp,
      .ItemHeights = kColourHeights,
      .ClipTest = {},
      .Hiding = {},
      .nHelpContext = 6000,
      .pszClipTestName = u"Quality",
      .pTexts = ui_text::Property_6.data(),
  };
  static const PageSpec mono{
      .nPageId = kMonoPage,
      .nTemplateId = kMonoPage,
      .nLogoPage = 6,
      .bPaperListsFirst = true,
      .ReadOnly = kMonoReadOnly,
      .Help = kMonoHelp,
      .ItemHeights = kMonoHeights,
      .ClipTest = {},
      .Hiding = {},
      .nHelpContext = 6000,
      .pszClipTestName = u"Quality",
      .pTexts = ui_text::Property_6.data(),
  };
  return p.colour ? colour : mono;
}

INT_PTR run(Page p, HWND page, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Built anew for each message and alive for the duration of the call. The page kind is bound
  // into three of the handlers, while for initialisation it selects the function itself.
  const PageHandlers handlers{
      .init = p.colour ? init_colour : init_mono,
      .command = [p](HWND w, WPARAM wp, LPARAM) { return command(p, w, wp); },
      .notify = [p](HWND w, const NMHDR& hdr) { return notify(p, w, hdr); },
      .draw = [p](HWND w, const DRAWITEMSTRUCT& item) { return draw(p, w, item); },
  };
  return RunPageSpine(spec(p), handlers, page, msg, wparam, lparam);
}

}  // namespace

// False for a sheet without page state. Within these pages only init_colour sets the flag, so it
// says nothing useful before the colour page has been initialised.
bool quality_mono_driver_flag(SheetHandle sheet) {
  const SheetPageState* state = sheet_page_state(sheet);
  return state && state->quality_mono_driver;
}

INT_PTR QualityPageProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam) {
  return run(Page{true}, page, msg, wparam, lparam);
}

INT_PTR QualityMonoPageProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam) {
  return run(Page{false}, page, msg, wparam, lparam);
}
