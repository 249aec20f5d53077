// The Cover Page page: covers, separator pages and transparency interleaving
// with their trays. Every control stores its value as it changes, so leaving
// the page has nothing to check and never fails.
#include "cover_page.h"

#include "computed_balloons.h"
#include "constraint_items.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "core_items.h"
#include "hint_panel.h"
#include "option_name_tables.h"
#include "page_controls.h"
#include "page_spine.h"
#include "preview_pane.h"
#include "resource_libraries.h"
#include "sheet_rules.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"

#include <common/records/record_text.h>
#include <common/ui/owner_draw.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/messages.h>
#include <platform/propsheet.h>
#include <platform/window.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

// Serves as both page and template number in spec(), and names the page to the constraint pass,
// the hints and the change cycles below.
constexpr int kPage = 112;


constexpr int32_t kReadOnly[] = {1235, 1123, 1130, 1131, 1132, 1133, 1134, 1305, 1308, 1311,
                                 1314, 1315, 1316, 1317, 1156, 1327, 1320, 1321, 1322, 1032};

// Pairs a control number with its help topic and ends with a zero pair, so new controls go before
// that pair.
constexpr PageHelpPair kHelp[] = {
    {1199, -1},   {1235, -1},   {1123, -1},   {1069, -1},   {1135, -1},   {1074, -1},   {1015, -1},
    {1016, -1},   {1148, 3010}, {1217, 3010}, {1305, 3010}, {1308, 3020}, {1151, 3020}, {1311, 3020},
    {1150, 3030}, {1152, 3030}, {1314, 3030}, {1315, 3040}, {1153, 3040}, {1316, 3040}, {1149, 3050},
    {1158, 3050}, {1317, 3050}, {1156, 3060}, {1160, 3060}, {1327, 3060}, {1214, 3070}, {1154, 3070},
    {1320, 3070}, {1321, 3080}, {1155, 3080}, {1322, 3080}, {1032, 9510}, {1201, 9520}, {1131, 9570},
    {1132, 9570}, {1133, 9580}, {1134, 9590}, {1130, 11000}, {0, 0}};

// By the names kClipTest gives the same numbers, the mode combos (1305, 1314, 1317, 1320) have
// rows of 32 for their pictures and the tray combos rows of 16. activate() sets 32 on the mode
// combos again after filling them, so the two places must agree.
constexpr ItemHeightRow kHeights[] = {{1305, 32}, {1314, 32}, {1317, 32}, {1320, 32},
                                      {1311, 16}, {1316, 16}, {1322, 16}, {1327, 16}};

constexpr ClipTestRow kClipTest[] = {
    {1131, 2}, {1133, 1}, {1134, 1}, {1148, 3}, {1308, 2}, {1150, 3}, {1315, 2}, {1149, 3}, {1156, 2},
    {1214, 3}, {1321, 2}, {1032, 1}, {1130, 1}, {1201, 1},
    {1132, 6, u"EasySet Combo", 34, true}, {1305, 6, u"FrontCover Combo", 32, true},
    {1314, 6, u"BackCover Combo", 32, true}, {1317, 6, u"SeparatePage Combo", 32, true},
    {1320, 6, u"OHP_Interleave Combo", 32, true}, {1311, 6, u"FCoverTray Combo", 20},
    {1316, 6, u"BCoverTray Combo", 20}, {1327, 6, u"SeparatePageTray Combo", 20}, {1322, 6, u"OHPIntTray Combo", 20}};

OEMDEV* record_of(HWND page) { return Sheet_GetOEMDev(page_sheet(page)); }

using page_controls::checked;
using page_controls::check;
using page_controls::count_of;
using page_controls::row_at;
using page_controls::selected_row;
using page_controls::select_value;

void hide(HWND page, int id) { ShowDlgItem(page, id, FALSE); }
// A control missing from the dialog counts as disabled.
bool enabled(HWND page, int id) {
  HWND w = GetDlgItem(page, id);
  return w && IsWindowEnabled(w);
}

// Every row of a list with its display text; the item data is the row.
template <class Row>
void fill(HWND page, int id, std::span<const Row> rows) {
  // Drops the old rows together with their item data, so a refill leaves no pointer into an
  // earlier table.
  SendDlgItemMessageW(page, id, CB_RESETCONTENT, 0, 0);
  for (const Row& row : rows) {
    // The copy supplies the terminator that CB_ADDSTRING needs.
    const std::u16string text(platform::from_fixed(std::span<const char16_t>(row.szDisplay)));
    const LRESULT at = SendDlgItemMessageW(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // CB_ERR and CB_ERRSPACE are negative; such a row is left out, since there is no position to
    // attach item data to.
    if (at < 0) continue;
    // Stores the address of the row and not a copy: the table must outlive the list's contents,
    // because the selection and drawing code read the value, flags and icon through this pointer.
    SendDlgItemMessageW(page, id, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&row.head));
  }
}
// For tables passed without a length: table_rows works out the rows and the span overload does the
// filling.
template <class Row>
void fill(HWND page, int id, const Row* table) {
  fill(page, id, table_rows(table));
}
// The cover rows the settings model chose for the model (driver or printer
// covers), as the constraint items see them (they carry the rules' marks);
// their texts are the model data's names of the same keywords.
void fill_covers(HWND page, int id, std::string_view feature, std::span<const OptionItem> named) {
  // Emptied before the table is checked, so a feature without usable rows leaves an empty combo
  // and not the previous choices.
  SendDlgItemMessageW(page, id, CB_RESETCONTENT, 0, 0);
  const OptionRows rows = feature_options(feature);
  // The bytes are read as OptionItem only when the row size matches; a table with another row
  // layout would be misread by the cast below.
  if (!rows.bytes || rows.row_size != sizeof(OptionItem)) return;
  for (const OptionItem& row : table_rows(reinterpret_cast<const OptionItem*>(rows.bytes))) {
    // A row whose keyword matches no name keeps its own text. The search does not stop at a match,
    // so the last one wins: where driver and printer names share a keyword, the printer's text is
    // shown.
    const OptionItem* text_row = &row;
    for (const OptionItem& n : named)
      if (n.head.szKeyword[0] && std::strncmp(n.head.szKeyword, row.head.szKeyword, sizeof n.head.szKeyword) == 0)
        text_row = &n;
    const std::u16string text(platform::from_fixed(std::span<const char16_t>(text_row->szDisplay)));
    const LRESULT at = SendDlgItemMessageW(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (at < 0) continue;
    // Points at the constraint row and not at text_row. The row carries the marks the drawing code
    // tests, and text_row may lie in the caller's temporary vector, which is gone once the call
    // ends.
    SendDlgItemMessageW(page, id, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&row.head));
  }
}
// Joins the two name tables, driver rows first. The order matters to fill_covers, where a later
// row overrides an earlier one with the same keyword.
template <size_t A, size_t B>
std::vector<OptionItem> names_of(const std::array<OptionItem, A>& driver, const std::array<OptionItem, B>& printer) {
  std::vector<OptionItem> all(driver.begin(), driver.end());
  all.insert(all.end(), printer.begin(), printer.end());
  return all;
}
// Index 0 addresses the rows of the drop-down list; the closed combo's own field would take -1.
void set_height(HWND page, int id, int height) {
  SendDlgItemMessageW(page, id, CB_SETITEMHEIGHT, 0, height);
}

RECT rect_of(HWND page, int id) {
  RECT r{};
  HWND w = GetDlgItem(page, id);
  if (!w) return r;
  GetWindowRect(w, &r);
  // A rectangle is two points, so one call turns both corners from screen into page coordinates,
  // which SetWindowPos expects for a child control. A missing control returns earlier with an
  // all-zero rectangle.
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Booklets made by the driver take the front cover's tray for both covers.
bool booklet_covers(const OEMDEV& r) {
  const ModelInfo& m = uiproc_model();
  return (r.nDuplex == 3 || r.nDuplex == 4) && m.fsBookletPrint && m.fsFCoverPrint && m.fsBCoverPrint;
}

// Declared ahead of its definition because enable_pass passes the page's description back to the
// spine.
const PageSpec& spec();

// ---- showing ---------------------------------------------------------------

void show_values(HWND page, const OEMDEV& r) {
  // activate() fills the combos before it calls this, so that the stored values have rows to be
  // selected.
  check(page, IDC_COVER_PAGE_FRONT, r.bFrontCover);
  select_value(page, IDC_FRONT_MODE, r.nFrontCoverMode);
  select_value(page, IDC_FRONT_TRAY, r.nFrontCoverTray.get());
  check(page, IDC_COVER_PAGE_BACK, r.bBackCover);
  select_value(page, IDC_BACK_MODE, r.nBackCoverMode);
  select_value(page, IDC_BACK_TRAY, r.nBackCoverTray.get());
  check(page, IDC_COVER_PAGE_SEPARATOR, r.CoverPrinter.bSeparator);
  select_value(page, IDC_SEPARATOR_MODE, r.CoverPrinter.nSeparatorMode);
  select_value(page, IDC_SEPARATOR_TRAY, r.CoverPrinter.nSeparatorTray.get());
  if (uiproc_model().fsOHP_Interleave) {
    check(page, IDC_OHP, r.bOHP);
    select_value(page, IDC_OHP_MODE, r.nOHPMode);
    select_value(page, IDC_OHP_TRAY, r.nOHPTray.get());
  }
}

void enable_pass(HWND page) {
  const SheetHandle sheet = page_sheet(page);
  const OEMDEV* r = Sheet_GetOEMDev(sheet);
  if (!r) return;
  const ModelInfo& m = uiproc_model();
  // The switches are read from the check boxes and not from the record, so they must show the
  // current values before this pass runs.
  const bool front = checked(page, IDC_COVER_PAGE_FRONT);
  EnableDlgItemIfVisible(page, IDC_FRONT_MODE, front);
  EnableDlgItemIfVisible(page, IDC_FRONT_TRAY, front);
  // A back cover switch that is itself disabled greys its mode and tray, even while it is still
  // ticked.
  const bool back = enabled(page, IDC_COVER_PAGE_BACK) && checked(page, IDC_COVER_PAGE_BACK);
  EnableDlgItemIfVisible(page, IDC_BACK_MODE, back);
  EnableDlgItemIfVisible(page, IDC_BACK_TRAY, back);
  // Has to follow the general rule above, which would enable the tray again. With nDuplex 3, a
  // model that has the three booklet and cover flags, and both covers ticked, the back tray stays
  // grey because it follows the front one.
  if (booklet_covers(*r) && front && checked(page, IDC_COVER_PAGE_BACK)) EnableDlgItem(page, IDC_BACK_TRAY, false);
  const bool separator = checked(page, IDC_COVER_PAGE_SEPARATOR);
  EnableDlgItemIfVisible(page, IDC_SEPARATOR_MODE, separator);
  EnableDlgItemIfVisible(page, IDC_SEPARATOR_TRAY, separator);
  if (m.fsOHPPrint) EnableDlgItemIfVisible(page, IDC_OHP, ohp_interleave_allowed());
  const bool ohp = checked(page, IDC_OHP);
  if (m.fsOHP_Interleave_op) EnableDlgItemIfVisible(page, IDC_OHP_MODE, ohp);
  EnableDlgItemIfVisible(page, IDC_OHP_TRAY, ohp);
  Page_EnablePassEnd(page, spec());
}

// ---- initialisation and activation -------------------------------------------

void init(HWND page, SheetHandle) {
  const ModelInfo& m = uiproc_model();
  if (!m.fsOHP_Interleave) {
    for (int id :
         {IDC_OHP_ICON, IDC_OHP, IDC_OHP_MODE_LABEL, IDC_OHP_MODE, IDC_OHP_TRAY_ICON, IDC_OHP_TRAY_LABEL, IDC_OHP_TRAY})
      hide(page, id);
  } else if (!m.fsOHP_Interleave_op) {
    // No choice of mode: the tray rows take the mode combo's place.
    const int top = rect_of(page, IDC_OHP_MODE).top;
    // The smallest of the three distances moves the group as one block. With the mode combo at 100
    // and the icon, combo and label at 130, 132 and 135, the distance is 30 and they land at 100,
    // 102 and 105, keeping their offsets.
    const int d = std::min({rect_of(page, IDC_OHP_TRAY_ICON).top - top, rect_of(page, IDC_OHP_TRAY).top - top,
                            rect_of(page, IDC_OHP_TRAY_LABEL).top - top});
    for (int id : {IDC_OHP_TRAY_ICON, IDC_OHP_TRAY_LABEL, IDC_OHP_TRAY}) {
      const RECT r = rect_of(page, id);
      if (HWND w = GetDlgItem(page, id))
        SetWindowPos(w, nullptr, r.left, r.top - d, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    hide(page, IDC_OHP_MODE_LABEL);
    hide(page, IDC_OHP_MODE);
  }
}

void activate(HWND page) {
  const SheetHandle sheet = page_sheet(page);
  Page_FocusTab(page);
  // The pass runs here before the lists are filled and again further down, because the steps in
  // between can change the record: the transparency switch, poster and booklet.
  Page_ConstraintPass(page, kPage);
  hint_panel::DispHintControl(page, sheet, kPage);
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  if (!r) return;
  const ModelInfo& m = uiproc_model();
  fill_covers(page, IDC_FRONT_MODE, "FrontCover_op", names_of(option_name::FrontCover_1, option_name::FrontCover_2));
  set_height(page, IDC_FRONT_MODE, 32);
  fill(page, IDC_FRONT_TRAY, m.pFCoverTray.get());
  fill_covers(page, IDC_BACK_MODE, "BackCover_op", names_of(option_name::BackCover_1, option_name::BackCover_2));
  set_height(page, IDC_BACK_MODE, 32);
  fill(page, IDC_BACK_TRAY, m.pBCoverTray.get());
  fill(page, IDC_SEPARATOR_MODE, option_name::SeparatePage.data());
  set_height(page, IDC_SEPARATOR_MODE, 32);
  fill(page, IDC_SEPARATOR_TRAY, m.pSeparatePageTray.get());
  if (m.fsOHP_Interleave) {
    fill(page, IDC_OHP_MODE, m.pOHP_Interleave.get());
    set_height(page, IDC_OHP_MODE, 32);
    // Lifts the disabling that an earlier activation may have left, before the copies are tested
    // again.
    EnableDlgItemIfVisible(page, IDC_OHP_MODE, true);
    // Uncollated copies cannot be interleaved; the record follows quietly.
    if (r->nCopies.get() >= 2 && !r->bCollate) {
      // With 3 copies and bCollate 0 the switch is cleared, and show_values below then unticks the
      // box; a single copy leaves it as it was.
      r->bOHP = 0;
      EnableDlgItem(page, IDC_OHP_MODE, false);
    }
    fill(page, IDC_OHP_TRAY, m.pOHPIntTray.get());
  }
  show_values(page, *r);
  if (Sheet_ResetPosterForSpoolMode(sheet)) Page_MarkChanged(page, true);
  if (Sheet_ResetBookletForSpoolMode(sheet)) Page_MarkChanged(page, true);
  Page_ConstraintPass(page, kPage);
  hint_panel::DispHintControl(page, sheet, kPage);
  // Comes last because it reads the check boxes that show_values has set.
  enable_pass(page);
}

// ---- changes ---------------------------------------------------------------

// A check box or combo of the record through the spine's change cycle;
// `after` runs once a refusal is undone, before "changed" is reported.
ChangeOptions change_options(std::function<void(int64_t)> after) {
  ChangeOptions options;
  // Each change of a switch or combo here can alter what its neighbours allow, so the cycle is
  // given the whole enable pass and not a pass for one control.
  options.enable_pass = enable_pass;
  options.after_undo = std::move(after);
  return options;
}

void change_check(HWND page, int id, BYTE& field, std::function<void(int64_t)> after = {}) {
  // Three steps for the spine: read the field, store the box's state, and put an earlier value
  // back. The last one writes both record and box, so they agree after a refusal.
  const ChangeField cycle{[&field] { return static_cast<int64_t>(field); },
                          [&field, page, id] { field = checked(page, id) ? 1 : 0; },
                          [&field, page, id](int64_t kept) {
                            field = static_cast<BYTE>(kept);
                            check(page, id, kept != 0);
                          }};
  RunChangeCycle(page, kPage, static_cast<WORD>(id), cycle, change_options(std::move(after)));
}

// Stores the nValue of the chosen row, not its position in the list. The field may be a plain
// integer or a wrapper with get and set; the two helpers below hide the difference.
template <class Field>
void change_combo(HWND page, int id, Field& field, std::function<void(int64_t)> after = {}) {
  const auto value = [&field]() -> int64_t {
    if constexpr (std::is_integral_v<Field>) return field;
    else return field.get();
  };
  const auto set = [&field](int64_t v) {
    if constexpr (std::is_integral_v<Field>) field = static_cast<Field>(v);
    else field.set(static_cast<decltype(field.get())>(v));
  };
  // Without a selection there is nothing to store, and nothing runs.
  if (!selected_row(page, id)) return;
  // Dereferences the selected row without a test, which holds because the method has already
  // returned when there is none.
  const ChangeField cycle{value, [set, page, id] { set(selected_row(page, id)->nValue); },
                          [set, value, page, id](int64_t kept) {
                            set(kept);
                            // Selects by the value read back from the field, so the combo shows
                            // what the record holds after the cast to the field's type.
                            select_value(page, id, static_cast<int>(value()));
                          }};
  RunChangeCycle(page, kPage, static_cast<WORD>(id), cycle, change_options(std::move(after)));
}

// The back cover takes the front cover's tray.
void copy_front_tray(HWND page, OEMDEV& r) {
  // Record and combo change together, so the back tray shows the front cover's tray even while it
  // is grey.
  r.nBackCoverTray = r.nFrontCoverTray;
  select_value(page, IDC_BACK_TRAY, r.nBackCoverTray.get());
}

// No erasing: the draw code fills each row's background itself.
void invalidate(HWND page, int id) { InvalidateRect(GetDlgItem(page, id), nullptr, FALSE); }

// ---- Default -----------------------------------------------------------------

void restore_defaults(HWND page) {
  SetFocus(GetDlgItem(page, IDC_DEFAULT));
  const SheetHandle sheet = page_sheet(page);
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  const OEMDEV* d = Sheet_GetDefaultOEMDev(sheet);
  if (!r || !d) return;
  // The results are gathered with |= and not ||, which would stop copying at the first field that
  // differs.
  bool changed = false;
  changed |= Page_CopyDefault(r->bFrontCover, d->bFrontCover);
  changed |= Page_CopyDefault(r->nFrontCoverMode, d->nFrontCoverMode);
  changed |= Page_CopyDefault(r->nFrontCoverTray, d->nFrontCoverTray);
  changed |= Page_CopyDefault(r->bBackCover, d->bBackCover);
  changed |= Page_CopyDefault(r->nBackCoverMode, d->nBackCoverMode);
  changed |= Page_CopyDefault(r->nBackCoverTray, d->nBackCoverTray);
  changed |= Page_CopyDefault(r->CoverPrinter.bSeparator, d->CoverPrinter.bSeparator);
  changed |= Page_CopyDefault(r->CoverPrinter.nSeparatorMode, d->CoverPrinter.nSeparatorMode);
  changed |= Page_CopyDefault(r->CoverPrinter.nSeparatorTray, d->CoverPrinter.nSeparatorTray);
  changed |= Page_CopyDefault(r->bOHP, d->bOHP);
  changed |= Page_CopyDefault(r->nOHPMode, d->nOHPMode);
  changed |= Page_CopyDefault(r->nOHPTray, d->nOHPTray);
  show_values(page, *r);
  // No extra step is passed: both trays already have their own defaults, so the back tray need not
  // be copied from the front.
  Page_EndDefaults(page, kPage, changed, change_options({}));
}

// ---- messages ----------------------------------------------------------------

INT_PTR command(HWND page, WPARAM wparam) {
  const int id = LOWORD(wparam);
  const WORD code = HIWORD(wparam);
  OEMDEV* r = record_of(page);
  if (!r) return 0;
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_DEFAULT: restore_defaults(page); return 1;
      case IDC_COVER_PAGE_FRONT:
        // The step tests the record and not the click, because a refused change may have put
        // bFrontCover back to 0 by then.
        change_check(page, id, r->bFrontCover, [page, r](int64_t) {
          if (booklet_covers(*r) && r->bFrontCover) copy_front_tray(page, *r);
        });
        invalidate(page, IDC_FRONT_MODE);
        return 1;
      case IDC_COVER_PAGE_BACK:
        change_check(page, id, r->bBackCover);
        invalidate(page, IDC_BACK_MODE);
        return 1;
      case IDC_COVER_PAGE_SEPARATOR:
        change_check(page, id, r->CoverPrinter.bSeparator);
        invalidate(page, IDC_SEPARATOR_MODE);
        return 1;
      case IDC_OHP:
        change_check(page, id, r->bOHP);
        if (uiproc_model().fsOHP_Interleave_op) invalidate(page, IDC_OHP_MODE);
        return 1;
      default: return 0;
    }
  }
  // CBN_SELENDOK comes when a choice is accepted, so a list closed by cancelling stores nothing.
  if (code != CBN_SELENDOK) return 0;
  switch (id) {
    case IDC_FRONT_MODE: change_combo(page, id, r->nFrontCoverMode); return 1;
    case IDC_FRONT_TRAY:
      change_combo(page, id, r->nFrontCoverTray, [page, r](int64_t kept) {
        // Copies only if the front tray now differs from the value handed in. Going from tray 2 to
        // 5 with nDuplex 3 sets the back tray to 5; a refusal that restores 2 leaves it alone.
        if (r->nFrontCoverTray.get() != kept && (r->nDuplex == 3 || r->nDuplex == 4)) copy_front_tray(page, *r);
      });
      return 1;
    case IDC_BACK_MODE: change_combo(page, id, r->nBackCoverMode); return 1;
    case IDC_BACK_TRAY: change_combo(page, id, r->nBackCoverTray); return 1;
    case IDC_SEPARATOR_MODE: change_combo(page, id, r->CoverPrinter.nSeparatorMode); return 1;
    case IDC_SEPARATOR_TRAY: change_combo(page, id, r->CoverPrinter.nSeparatorTray); return 1;
    case IDC_OHP_MODE: change_combo(page, id, r->nOHPMode); return 1;
    case IDC_OHP_TRAY: change_combo(page, id, r->nOHPTray); return 1;
    default: return 0;
  }
}

INT_PTR notify(HWND page, const NMHDR& hdr) {
  switch (hdr.code) {
    case PSN_SETACTIVE: activate(page); return 0;
    // The fields were stored as they changed, so Apply has only to tell the core.
    case PSN_APPLY: NotifyCoreApplyNow(page_sheet(page), nullptr); return 0;
    default: return 0;  // leaving the page is never refused
  }
}

// Picture cells of the mode strips, by row value.
int cover_cell(int value) {
  // The pictures do not follow the order of the values: 1 and 4 share cell 1, 5 takes cell 2, 2
  // takes cell 3 and 3 takes cell 4. Other values fall back to cell 0.
  switch (value) {
    case 1:
    case 4: return 1;
    case 2: return 3;
    case 3: return 4;
    case 5: return 2;
    default: return 0;
  }
}
// Value 3 uses cell 4; cell 3 is not used for this list.
int separator_cell(int value) {
  switch (value) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    default: return 0;
  }
}
int ohp_cell(int value) { return value == 1 || value == 2 ? value : 0; }

std::u16string item_text(const DRAWITEMSTRUCT& item) { return OwnerItemText(&item); }

void draw_picture_item(const DRAWITEMSTRUCT& item, int image, int mask, int (*cell)(int), bool overlay) {
  DrawOwnerItem(&item, [&] {
    FillItemBackground(&item);
    // The pointer stored by the fill functions. Without one the value counts as 0, which picks
    // cell 0.
    const auto* head = reinterpret_cast<const OptionHead*>(item.itemData);
    const int value = head ? head->nValue : 0;
    // A non-zero dwFlags marks a ruled-out row. The mark is drawn only for the lists that ask for
    // it, the two cover modes, whose rows come from the constraint items.
    const bool ruled_out = overlay && head && head->dwFlags;
    DrawItemBitmapOverlayText(&item, imageres_module(), image, mask, cell(value), item_text(item).c_str(),
                              ruled_out ? 779 : 0, ruled_out ? 780 : 0);
  });
}

void draw_tray_item(const DRAWITEMSTRUCT& item) {
  DrawOwnerItem(&item, [&] {
    FillItemBackground(&item);
    const auto* head = reinterpret_cast<const OptionHead*>(item.itemData);
    // The row's icon appears only while its flags are set; otherwise 0 is passed in its place.
    DrawItemIconText(&item, head && head->dwFlags ? head->wIconId : 0, item_text(item).c_str());
  });
}

bool draw(HWND, const DRAWITEMSTRUCT& item) {
  switch (static_cast<int>(item.CtlID)) {
    case IDC_FRONT_MODE: draw_picture_item(item, 178, 180, cover_cell, true); return true;
    case IDC_BACK_MODE: draw_picture_item(item, 181, 182, cover_cell, true); return true;
    case IDC_SEPARATOR_MODE: draw_picture_item(item, 185, 186, separator_cell, false); return true;
    case IDC_OHP_MODE: draw_picture_item(item, 183, 184, ohp_cell, false); return true;
    case IDC_FRONT_TRAY:
    case IDC_BACK_TRAY:
    case IDC_SEPARATOR_TRAY:
    case IDC_OHP_TRAY: draw_tray_item(item); return true;
    default: return false;
  }
}

const PageSpec& spec() {
  // Built once on the first call and then shared, so the reference returned stays valid for the
  // spine and enable_pass alike.
  static const PageSpec page{
      .nPageId = kPage,
      .nTemplateId = kPage,
      .nLogoPage = 3,
      .bPaperListsFirst = false,
      .ReadOnly = kReadOnly,
      .Help = kHelp,
      .ItemHeights = kHeights,
      .ClipTest = kClipTest,
      .Hiding = {},
      .nHelpContext = 3000,
      .pszClipTestName = u"Cover Page Tab",
      .pTexts = ui_text::Property_3.data(),
  };
  return page;
}

}  // namespace

INT_PTR CoverPageProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam) {
  static const PageHandlers handlers{
      .init = init,
      .command = [](HWND w, WPARAM wp, LPARAM) { return command(w, wp); },
      .notify = notify,
      .draw = draw,
  };
  return RunPageSpine(spec(), handlers, page, msg, wparam, lparam);
}
