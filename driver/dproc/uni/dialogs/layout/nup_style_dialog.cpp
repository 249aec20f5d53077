/*
 * Runs the two detail dialogs for combined pages by editing the sheet's OEMDEV record in place.
 * Dispatch gets a constant Procedure table for each dialog, and the handlers named there do the
 * work. A new choice is written to the record first, then judged by DoConstraints, and put back
 * from a kept value if it is refused; hints, controls and preview are refreshed after that. The
 * pages-per-sheet value also has a counterpart among the host's own items, which tell_host brings
 * into line after a choice, on OK and on Cancel. The cell functions at the end turn a row value
 * and the record into the picture drawn beside the row.
 */
#include "nup_style_dialog.h"

#include "balloons.h"
#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "core_item_sync.h"
#include "core_items.h"
#include "dialog_dispatch.h"
#include "hint_panel.h"
#include "layout_page.h"
#include "option_name_tables.h"
#include "page_controls.h"
#include "page_tables.h"
#include "page_utils.h"
#include "preview_pane.h"
#include "resource_libraries.h"
#include "settings_dialog.h"
#include "settings_rules.h"
#include "sheet_rules.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"

#include <common/host/system_version.h>
#include <common/records/sheet_context.h>
#include <common/ui/driver_help.h>
#include <common/ui/owner_draw.h>
#include <common/ui/sheet_accessors.h>

#include <platform/compstui.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/text.h>
#include <platform/window.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string>

namespace {

using settings_dialog::Base;

// The template numbers serve as the hook of the two procedures and as the page that the hint panel
// is told.
constexpr uint16_t kNupTemplate = 116, kBookletTemplate = 134;
// The booklet dialog draws its preview as this page, while the style dialog passes its own
// template number.
constexpr int kLayoutPage = 101;
// Used for the measure reply as well as for the rows once added; it equals the picture size given
// in draw_row, so a smaller value would cut the pictures.
constexpr int kItemHeight = 32;
// The style dialog has two stop icons to draw, the booklet dialog a single one, so only this side
// needs a list.
constexpr int kNupStops[] = {1112, 1407};
// Poster values run from 7 to 9 without a gap, and both is_poster and store_nup count on that. The
// ordinary layouts are 1 to 5.
constexpr int kPoster2x2 = 7, kPoster4x4 = 9;

constexpr HelpIdPair kNupHelp[] = {{1112, 2230}, {1022, 2230}, {1025, 2230}, {1580, 2240}, {1404, 2210},
                                   {1405, 2210}, {1407, 2220}, {1837, 2220}, {1578, 2220}, {1235, kNoHelp},
                                   {1069, kNoHelp}, {1032, 9510}, {0, 0}};
constexpr HelpIdPair kBookletHelp[] = {{1608, 2810}, {1586, 2810}, {1590, 2810}, {1406, 2820},
                                       {1235, kNoHelp}, {1069, kNoHelp}, {1032, 9510}, {0, 0}};
// Controls that init disables when the document settings may not be edited.
constexpr int kNupReadOnly[] = {1235, 1022, 1025, 1580, 1404, 1405, 1837, 1578, 1032};
constexpr int kBookletReadOnly[] = {1235, 1586, 1590, 1406, 1032};

// Dereferences without a test, so a sheet without a record must not get this far; has_record is
// given to both procedures as their ready test.
OEMDEV& record(const Base& s) { return *Sheet_GetOEMDev(s.sheet); }
bool is_poster(int value) { return value >= kPoster2x2 && value <= kPoster4x4; }
bool checked(HWND dialog, int id) { return page_controls::checked(dialog, id); }

// ---- combo entries -------------------------------------------------------------
//
// Item data: the row itself. N-up rows are packed (146 bytes each), so every
// row is read by copy, never through a row pointer.

struct Row {
  int32_t value = 0;
  WORD name_id = 0;  // N-up rows: the host's pages-per-sheet choice
};

// Copies what the handlers need out of the table row behind a combo entry. CB_ERR means there is
// no such entry, and 0 an entry without a row; both give an empty result. The nValue offset of
// OptionHead is applied to N-up rows too, so a NupOptionItem has to start with that same layout.
std::optional<Row> row_at(HWND dialog, int id, int index) {
  const LRESULT data = SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  if (data == 0 || data == CB_ERR) return std::nullopt;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  Row row;
  std::memcpy(&row.value, bytes + offsetof(OptionHead, nValue), sizeof row.value);
  // Only the rows of this combo are NupOptionItem. In the other lists the bytes at that offset are
  // not a name id, so name_id stays 0 there.
  if (id == IDC_NUP_COMBO) {
    Le<uint16_t> name;
    std::memcpy(&name, bytes + offsetof(NupOptionItem, wNameId), sizeof name);
    row.name_id = name.get();
  }
  return row;
}

// CB_GETCURSEL answers -1 when nothing is selected. The change handlers take the empty result as
// nothing to do, and the OK handlers as a reason to refuse.
std::optional<Row> selected_row(HWND dialog, int id) {
  const LRESULT at = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
  return at < 0 ? std::nullopt : row_at(dialog, id, static_cast<int>(at));
}

// The first row with the value wins. If no row has it, found stays -1 and CB_SETCURSEL clears the
// selection, which OK later notices. Setting the selection by message sends no notification, so
// this does not re-enter the command handlers.
void select_value(HWND dialog, int id, int value) {
  int found = -1;
  for (int i = 0, n = page_controls::count_of(dialog, id); i < n && found < 0; ++i)
    if (const auto row = row_at(dialog, id, i); row && row->value == value) found = i;
  SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
}

// The combo keeps only the address of the row, so the table behind it must outlive the list. The
// index comes from CB_ADDSTRING itself, since a sorted combo may place the text anywhere; a
// negative answer means the text was not added.
void add(HWND dialog, int id, std::u16string_view text, const void* row) {
  const std::u16string s(text);
  const LRESULT at = SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
  if (at < 0) return;
  SendDlgItemMessageW(dialog, id, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(row));
  SendDlgItemMessageW(dialog, id, CB_SETITEMHEIGHT, static_cast<WPARAM>(at), kItemHeight);
}

// Stops at the first zero or after n characters, so a name that fills its field with no terminator
// is still read whole and not beyond.
std::u16string display_of(const Le<char16_t>* field, size_t n) {
  std::u16string s;
  for (size_t i = 0; i < n && field[i].get(); ++i) s.push_back(field[i].get());
  return s;
}

// Lists the rows whose value lies from low to high, both included. A row with an empty keyword is
// skipped and the loop goes on, unlike in fill_nup, where such a row ends the table.
void fill_rows(HWND dialog, int id, std::span<const OptionItem> rows, int low, int high) {
  SendDlgItemMessageW(dialog, id, CB_RESETCONTENT, 0, 0);
  for (const OptionItem& row : rows)
    if (row.head.szKeyword[0] && row.head.nValue >= low && row.head.nValue <= high)
      add(dialog, id, platform::from_fixed(std::span<const char16_t>(row.szDisplay)), &row.head);
}

std::span<const OptionItem> rows_of(const auto& table) { return {table.data(), table.size()}; }

// ---- the style dialog (116) ------------------------------------------------------

const NupOptionItem* nup_rows(const Base& s) { return GetNupOptionTable(s.sheet, nullptr); }

// The N-up table carries no length: it ends at the first empty keyword, and a null table leaves
// the list empty. Poster rows are left out while the grids are unavailable. The item data is the
// whole N-up row, which lets row_at read its name id.
void fill_nup(HWND dialog, const Base& s) {
  SendDlgItemMessageW(dialog, IDC_NUP_COMBO, CB_RESETCONTENT, 0, 0);
  const NupOptionItem* rows = nup_rows(s);
  for (size_t i = 0; rows && rows[i].item.szKeyword[0]; ++i) {
    if (is_poster(rows[i].item.nValue.get()) && IsNupGridUnavailable()) continue;
    add(dialog, IDC_NUP_COMBO, display_of(rows[i].item.szDisplay, std::size(rows[i].item.szDisplay)), &rows[i]);
  }
}

// The orders of the record's layout kind: two pages side by side, two pages
// one above the other, or the four orders of a grid.
void fill_order(HWND dialog, const OEMDEV& r) {
  // The three value ranges do not overlap, so an order left over from another layout kind matches
  // no row and the combo would show no selection. That is why NormalizePageLayoutOrder runs on the
  // record before the list is filled for a changed layout.
  switch (GetNupLayoutKind(r)) {
    case 1: fill_rows(dialog, IDC_ORDER_COMBO, rows_of(option_name::NupStyle), 2, 3); break;
    case 2: fill_rows(dialog, IDC_ORDER_COMBO, rows_of(option_name::NupStyle), 4, 7); break;
    default: fill_rows(dialog, IDC_ORDER_COMBO, rows_of(option_name::NupStyle), 0, 1); break;
  }
}

// The host's pages-per-sheet choice follows the record: the row's own
// choice while N-up is on, one page otherwise (and for posters, which the
// host does not have).
void tell_host(const Base& s, const OEMDEV& r) {
  // The off choice stands unless the loop finds a row with the record's value and a name id that
  // is not zero.
  WORD name = kCoreNupOffNameId;
  if (r.bNup)
    for (const NupOptionItem* rows = nup_rows(s); rows && rows->item.szKeyword[0]; ++rows)
      if (rows->item.nValue.get() == r.nNup && rows->wNameId.get()) {
        name = rows->wNameId.get();
        break;
      }
  // The name id travels in the pointer argument as a plain number, not as the address of a string.
  UpdateCoreOptItemByParam(s.sheet, DMPUB_NUP, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(name)));
  // On OS class 0 a further call passes the N-up value itself. A value of 3 goes through as 3,
  // while a poster value such as 8 lies outside 1 to 5 and is sent as 0.
  if (GetOSVersionClass() == 0) UpdateCoreNupOptItem(s.sheet, nullptr, r.nNup >= 1 && r.nNup <= 5 ? r.nNup : 0);
}

// For posters the page count along one side follows from the value: 7 gives 2, 8 gives 3 and 9
// gives 4; anything else gives 1. tell_host comes last because it reads nNup from the record.
void store_nup(const Base& s, OEMDEV& r, int value) {
  r.nNup = static_cast<BYTE>(value);
  r.byPosterPages = is_poster(value) ? static_cast<BYTE>(value - 5) : 1;
  tell_host(s, r);
}

// Rebuilds both lists from the record. Each selection follows its own fill, because emptying a
// combo also drops its selection.
void refill(HWND dialog, const Base& s) {
  const OEMDEV& r = record(s);
  fill_nup(dialog, s);
  SelectNupCombo(dialog, s.sheet);
  fill_order(dialog, r);
  select_value(dialog, IDC_ORDER_COMBO, r.nPageLayout);
}

// Values 1 to 5 show the order and border controls; any other value, 0 included, shows the paste
// box in their place. The closing refill is needed because a new N-up value can call for a
// different set of orders.
void show_hide(HWND dialog, const Base& s) {
  const OEMDEV& r = record(s);
  const bool grid = r.nNup >= 1 && r.nNup <= 5;
  ShowDlgItem(dialog, IDC_PASTE, grid ? FALSE : TRUE);
  for (int id : {IDC_ORDER_LABEL, IDC_ORDER_COMBO, IDC_BORDER_CHECK, IDC_BORDER_COMBO})
    ShowDlgItem(dialog, id, grid ? TRUE : FALSE);
  // The line kind can only be chosen while the border box is ticked, so this must run again after
  // each change of bNupBorder_ui; on_check gets here through finish.
  if (grid) EnableWindow(GetDlgItem(dialog, IDC_BORDER_COMBO), r.bNupBorder_ui ? TRUE : FALSE);
  refill(dialog, s);
}

// Used when the dialog opens and after Default. The border combo is only searched here, not
// filled, so nup_init has to list its rows beforehand.
void show_values(HWND dialog, const Base& s) {
  const OEMDEV& r = record(s);
  refill(dialog, s);
  select_value(dialog, IDC_BORDER_COMBO, r.bPageBorder);
  page_controls::check(dialog, IDC_PASTE, r.nPosterMarginLine != 0);
  page_controls::check(dialog, IDC_BORDER_CHECK, r.bNupBorder_ui != 0);
}

void repaint(HWND dialog) { InvalidateRect(dialog, nullptr, FALSE); }

void finish(HWND dialog, const Base& s, int page) {
  hint_panel::DispHintControl(dialog, s.sheet, page);
  // The booklet dialog shares on_check, and so finish, but has no N-up, order or paste controls to
  // switch.
  if (page == kNupTemplate) show_hide(dialog, s);
  repaint(dialog);
}

// Judges the record as it stands, not the control. Callers therefore store the new value first and
// must put the old one back when this returns false.
bool check(HWND dialog, const Base& s, int control) {
  return settings_dialog::Accepted(DoConstraints(0, dialog, s.tooltip, static_cast<WORD>(control), -1));
}

void nup_init(HWND dialog, LPARAM lparam) {
  // The order put right before the copy: Cancel keeps it right.
  Base* state = settings_dialog::Begin<Base>(dialog, lparam, [&](Base& s) {
    settings_dialog::Steps(dialog, s, {.texts = ui_text::Dlg_SetNupStyle.data(), .opening_pass = false});
    // The border rows and the normalized order both have to be in place before show_values, which
    // can only select a value that its list contains.
    fill_rows(dialog, IDC_BORDER_COMBO, rows_of(option_name::BorderLine), 1, 2);
    NormalizePageLayoutOrder(record(s));
    show_values(dialog, s);
    show_hide(dialog, s);
  });
  if (!state) return;
  Base& s = *state;
  // Comes after show_hide, which sets the enabled state of the border combo itself; run earlier,
  // this could be undone.
  if (!Sheet_CanEditDocument(s.sheet))
    for (int id : kNupReadOnly) EnableWindow(GetDlgItem(dialog, id), FALSE);
  repaint(dialog);
}

// Null when the sheet has no work data; callers then go on without overrides.
PreviewOverrides* overrides(const Base& s) {
  PageWorkData* work = Sheet_GetWorkData(s.sheet);
  return work ? &work->PreviewOverride : nullptr;
}

void on_nup(HWND dialog, const Base& s) {
  const auto row = selected_row(dialog, IDC_NUP_COMBO);
  if (!row) return;
  OEMDEV& r = record(s);
  // All three move with one choice: store_nup sets the value and the poster pages, and normalizing
  // may change the order. A refusal needs each of them to undo the choice.
  const BYTE kept_nup = r.nNup, kept_order = r.nPageLayout, kept_pages = r.byPosterPages;
  PreviewOverrides* o = overrides(s);
  // The overrides carry the values from before the choice for as long as DoConstraints runs on the
  // new ones, and are reset straight after it.
  if (o) {
    o->nNup = {1, kept_nup};
    o->nPageLayout = {1, kept_order};
  }
  store_nup(s, r, row->value);
  // Which orders are valid depends on the layout kind, so the order is settled after the new N-up
  // value is stored and before the constraints see the record.
  NormalizePageLayoutOrder(r);
  if (!check(dialog, s, IDC_NUP_COMBO)) {
    // Everything the choice moved goes back, the host's item too.
    r.nNup = kept_nup;
    r.nPageLayout = kept_order;
    r.byPosterPages = kept_pages;
    // Has to follow the restored nNup, since the host's choice is looked up from the record.
    tell_host(s, r);
    SelectNupCombo(dialog, s.sheet);
  }
  if (o) o->nNup = o->nPageLayout = PreviewOverride{};
  hint_panel::DispHintControl(dialog, s.sheet, kNupTemplate);
  // Compared with the kept value, so a refused choice, or the same row picked again, skips these
  // steps. The order is normalized once more after the binding.
  if (r.nNup != kept_nup) {
    Sheet_NormalizeBinding(s.sheet);
    NormalizePageLayoutOrder(r);
    NormalizeLayoutMode(&uiproc_model(), r);
  }
  show_hide(dialog, s);
  repaint(dialog);
}

void on_order(HWND dialog, const Base& s) {
  const auto row = selected_row(dialog, IDC_ORDER_COMBO);
  if (!row) return;
  OEMDEV& r = record(s);
  const BYTE kept = r.nPageLayout;
  PreviewOverrides* o = overrides(s);
  // Only the order is overridden, because nNup does not change here.
  if (o) o->nPageLayout = {1, kept};
  r.nPageLayout = static_cast<BYTE>(row->value);
  // A refused order goes back in the record; finish reselects it.
  if (!check(dialog, s, IDC_ORDER_COMBO)) r.nPageLayout = kept;
  if (o) o->nPageLayout = PreviewOverride{};
  finish(dialog, s, kNupTemplate);
}

// Like on_order, but without preview overrides.
void on_border_kind(HWND dialog, const Base& s) {
  const auto row = selected_row(dialog, IDC_BORDER_COMBO);
  if (!row) return;
  OEMDEV& r = record(s);
  const BYTE kept = r.bPageBorder;
  r.bPageBorder = static_cast<BYTE>(row->value);
  if (!check(dialog, s, IDC_BORDER_COMBO)) {
    r.bPageBorder = kept;
    // Needed here because finish rebuilds only the N-up and order combos; the border combo would
    // keep showing the refused row.
    select_value(dialog, IDC_BORDER_COMBO, kept);
  }
  finish(dialog, s, kNupTemplate);
}

// Serves the check boxes of both dialogs: field is a reference into the record, and page tells
// finish which dialog it is working for. On refusal the box is reset by hand, since nothing in
// finish sets check marks.
void on_check(HWND dialog, const Base& s, int id, BYTE& field, int page) {
  const BYTE kept = field;
  field = checked(dialog, id) ? 1 : 0;
  if (!check(dialog, s, id)) {
    field = kept;
    page_controls::check(dialog, id, kept != 0);
  }
  finish(dialog, s, page);
}

// Copies the defaults in the order they depend on each other: the N-up value, the binding
// normalized for it, then the page order normalized for its layout kind. The result of
// DoConstraints is not used, so nothing is taken back here; finish then reads the N-up value and
// order from the record again.
void nup_default(HWND dialog, const Base& s) {
  SetFocusDlgItem(dialog, IDC_DEFAULT);
  OEMDEV& r = record(s);
  const OEMDEV* d = Sheet_GetDefaultOEMDev(s.sheet, uiproc_model_info());
  if (!d) return;
  r.nNup = d->nNup;
  Sheet_NormalizeBinding(s.sheet);
  r.nPageLayout = d->nPageLayout;
  NormalizePageLayoutOrder(r);
  r.nPosterMarginLine = d->nPosterMarginLine;
  r.bNupBorder_ui = d->bNupBorder_ui;
  r.bPageBorder = d->bPageBorder;
  show_values(dialog, s);
  DoConstraints(0, dialog, s.tooltip, 0, -1);
  finish(dialog, s, kNupTemplate);
}

// OK stores what the dialog shows; a list without a choice keeps it open
// with the focus there.
bool nup_ok(HWND dialog, const Base& s) {
  OEMDEV& r = record(s);
  const auto nup = selected_row(dialog, IDC_NUP_COMBO);
  if (!nup) {
    SetFocusDlgItem(dialog, IDC_NUP_COMBO);
    return false;
  }
  // nup_default writes nNup without going through store_nup, so this call is also what sets the
  // poster pages and the host's item for a default value.
  store_nup(s, r, nup->value);
  // The order and border controls are hidden for a poster, so OK neither asks for a choice in them
  // nor stores them.
  if (is_poster(r.nNup)) {
    r.nPosterMarginLine = checked(dialog, IDC_PASTE) ? 1 : 0;
    return true;
  }
  const auto order = selected_row(dialog, IDC_ORDER_COMBO);
  if (!order) {
    SetFocusDlgItem(dialog, IDC_ORDER_COMBO);
    return false;
  }
  r.nPageLayout = static_cast<BYTE>(order->value);
  const auto border = selected_row(dialog, IDC_BORDER_COMBO);
  if (!border) {
    SetFocusDlgItem(dialog, IDC_BORDER_COMBO);
    return false;
  }
  r.bPageBorder = static_cast<BYTE>(border->value);
  r.bNupBorder_ui = checked(dialog, IDC_BORDER_CHECK) ? 1 : 0;
  return true;
}

// The low word is the average character width of the system font, and 32 is the picture width from
// draw_row: with 8 pixels per character the margin is 40.
int combo_margin() { return LOWORD(GetDialogBaseUnits()) + 32; }

void nup_help(HWND dialog, const Base& s) {
  settings_dialog::HelpOrClipTest(dialog, s, 2200, u"Combination Details Dialog", [](HWND dialog, DWORD kind) {
    // The combos get their own test with a margin, because a picture takes up part of the row
    // beside the text.
    ClipTest_CheckCtrl(dialog, IDC_NUP_LABEL, 2, kind);
    ClipTest_CheckCombo(dialog, IDC_NUP_COMBO, u"Nup Combo", combo_margin(), kind);
    ClipTest_CheckCtrl(dialog, IDC_PASTE, 3, kind);
    ClipTest_CheckCtrl(dialog, IDC_ORDER_LABEL, 2, kind);
    ClipTest_CheckCombo(dialog, IDC_ORDER_COMBO, u"NupStyle Combo", combo_margin(), kind);
    ClipTest_CheckCtrl(dialog, IDC_BORDER_CHECK, 3, kind);
    ClipTest_CheckCombo(dialog, IDC_BORDER_COMBO, u"BorderLine Combo", combo_margin(), kind);
    for (int id : {IDOK, IDCANCEL, IDC_DEFAULT, IDHELP}) ClipTest_CheckCtrl(dialog, id, 1, kind);
  });
}

void nup_command(HWND dialog, Base& s, int id, int code) {
  OEMDEV& r = record(s);
  // CBN_SELENDOK comes when the user settles on a row. Acting on CBN_SELCHANGE would run the
  // constraints for rows merely passed with the arrow keys in an open list.
  if (code == CBN_SELENDOK) {
    if (id == IDC_NUP_COMBO) on_nup(dialog, s);
    else if (id == IDC_ORDER_COMBO) on_order(dialog, s);
    else if (id == IDC_BORDER_COMBO) on_border_kind(dialog, s);
    return;
  }
  if (code != BN_CLICKED) return;
  switch (id) {
    case IDC_BORDER_CHECK: on_check(dialog, s, id, r.bNupBorder_ui, kNupTemplate); return;
    case IDC_PASTE: on_check(dialog, s, id, r.nPosterMarginLine, kNupTemplate); return;
    default:
      // Cancel: the host's item goes back with the record.
      settings_dialog::Tail(
          dialog, id, code, IDC_DEFAULT, [&] { nup_help(dialog, s); }, [&] { nup_default(dialog, s); },
          [&] { return nup_ok(dialog, s); },
          [&] {
            // The copy has to be back first, because tell_host reads bNup and nNup from the
            // record.
            settings_dialog::RestoreCopy(s.sheet);
            tell_host(s, r);
          });
      return;
  }
}

// ---- the booklet dialog (134) -----------------------------------------------------

void fill_opening(HWND dialog, const OEMDEV& r) {
  // The opening sides are two separate pairs: 1 and 2 for orientation 1, otherwise 3 and 4. A
  // stored 2 has no row in the landscape list, so the order is normalized before show_booklet
  // selects it.
  if (r.nOrientation == 1) fill_rows(dialog, IDC_OPENING, rows_of(option_name::BookletBinding_Port), 1, 2);
  else fill_rows(dialog, IDC_OPENING, rows_of(option_name::BookletBinding_Land), 3, 4);
}

void show_booklet(HWND dialog, const OEMDEV& r) {
  select_value(dialog, IDC_OPENING, r.nBookletOrder);
  page_controls::check(dialog, IDC_BOOKLET_BORDER, r.bBookletBorder != 0);
}

void booklet_init(HWND dialog, LPARAM lparam) {
  Base* state = settings_dialog::Begin<Base>(dialog, lparam, [&](Base& s) {
    settings_dialog::Steps(dialog, s,
                           {.texts = ui_text::Dlg_SetBookletStyle.data(),
                            .tooltip = settings_dialog::Tooltip::kNone,
                            .stop_icon_tips = false,
                            .opening_pass = false});
    OEMDEV& r = record(s);
    fill_opening(dialog, r);
    NormalizeBookletOrder(r);
    show_booklet(dialog, r);
  });
  if (!state) return;
  Base& s = *state;
  if (!Sheet_CanEditDocument(s.sheet))
    for (int id : kBookletReadOnly) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

void on_opening(HWND dialog, const Base& s) {
  const auto row = selected_row(dialog, IDC_OPENING);
  if (!row) return;
  OEMDEV& r = record(s);
  const BYTE kept = r.nBookletOrder;
  r.nBookletOrder = static_cast<BYTE>(row->value);
  // Done before the check, so the constraints judge the value that will really stay in the record.
  NormalizeBookletOrder(r);
  if (!check(dialog, s, IDC_OPENING)) {
    r.nBookletOrder = kept;
    select_value(dialog, IDC_OPENING, kept);
  }
  hint_panel::DispHintControl(dialog, s.sheet, kBookletTemplate);
  if (r.nBookletOrder != kept) NormalizeBookletOrder(r);
  repaint(dialog);
}

void booklet_default(HWND dialog, const Base& s) {
  SetFocusDlgItem(dialog, IDC_DEFAULT);
  OEMDEV& r = record(s);
  const OEMDEV* d = Sheet_GetDefaultOEMDev(s.sheet, uiproc_model_info());
  if (!d) return;
  // The default record need not have this record's orientation, so a copied order is normalized
  // against the current record before it is shown.
  if (r.nBookletOrder != d->nBookletOrder) {
    r.nBookletOrder = d->nBookletOrder;
    NormalizeBookletOrder(r);
  }
  r.bBookletBorder = d->bBookletBorder;
  show_booklet(dialog, r);
  DoConstraints(0, dialog, s.tooltip, 0, -1);
  hint_panel::DispHintControl(dialog, s.sheet, kBookletTemplate);
}

void booklet_help(HWND dialog, const Base& s) {
  settings_dialog::HelpOrClipTest(dialog, s, 2800, u"Combination Details Dialog", [](HWND dialog, DWORD kind) {
    ClipTest_CheckCtrl(dialog, IDC_OPENING_LABEL, 2, kind);
    ClipTest_CheckCombo(dialog, IDC_OPENING, u"BookletBinding Combo", combo_margin(), kind);
    ClipTest_CheckCtrl(dialog, IDC_BOOKLET_BORDER, 3, kind);
    for (int id : {IDOK, IDCANCEL, IDC_DEFAULT, IDHELP}) ClipTest_CheckCtrl(dialog, id, 1, kind);
  });
}

void booklet_command(HWND dialog, Base& s, int id, int code) {
  OEMDEV& r = record(s);
  if (code == CBN_SELENDOK) {
    if (id == IDC_OPENING) on_opening(dialog, s);
    return;
  }
  if (code != BN_CLICKED) return;
  switch (id) {
    case IDC_BOOKLET_BORDER: on_check(dialog, s, id, r.bBookletBorder, kBookletTemplate); return;
    default:
      // The booklet settings have no counterpart that tell_host would have to reset, so Cancel
      // needs no step of its own and the shared Command is enough.
      settings_dialog::Command(
          dialog, s, id, code, IDC_DEFAULT, booklet_help, booklet_default,
          [&] {
            const auto row = selected_row(dialog, IDC_OPENING);
            // Without a selected row neither field is stored.
            if (!row) return false;
            r.nBookletOrder = static_cast<BYTE>(row->value);
            r.bBookletBorder = checked(dialog, IDC_BOOKLET_BORDER) ? 1 : 0;
            return true;
          });
      return;
  }
}

// ---- drawing ------------------------------------------------------------------

// The paper picture of the record as it stands, never the printer's view.
void draw_preview(HWND dialog, const Base& s, const DRAWITEMSTRUCT& item, int page) {
  // The flag lives in the sheet's work data, which outlasts this paint, so it is cleared only
  // around the draw and then put back. Without work data the pane is drawn as it is.
  PageWorkData* work = Sheet_GetWorkData(s.sheet);
  const DWORD kept = work ? work->bPreviewPrinterView : 0;
  if (work) work->bPreviewPrinterView = 0;
  DrawPreviewPane(page, dialog, item.hDC, &item.rcItem, s.sheet);
  if (work) work->bPreviewPrinterView = kept;
}

void draw_row(const DRAWITEMSTRUCT& item, int image, int mask, int cell) {
  DrawOwnerItem(&item, [&] {
    FillItemBackground(&item);
    const std::u16string text = OwnerItemText(&item);
    // PageOrderCell gives -1 for a layout kind it does not know; the row is then drawn without a
    // cell from the strip.
    if (cell < 0) {
      DrawItemIconText(&item, 0, text.c_str());
      return;
    }
    DrawItemBitmapText(&item, imageres_module(), image, mask, cell, text.c_str(), 32, 32);
  });
}

// Returns true only for controls it has drawn: the preview, the stop icons and the listed combos
// of the dialog in question.
bool draw(HWND dialog, const Base& s, const DRAWITEMSTRUCT& item, bool booklet) {
  const auto id = static_cast<int>(item.CtlID);
  if (id == IDC_PREVIEW) {
    draw_preview(dialog, s, item, booklet ? kLayoutPage : kNupTemplate);
    return true;
  }
  if (booklet ? id == IDC_BOOKLET_STOP : std::ranges::find(kNupStops, id) != std::end(kNupStops)) {
    DrawStopInfoIcon(dialog, id, &item, stop_icon_table());
    return true;
  }
  const bool listed =
      booklet ? id == IDC_OPENING : (id == IDC_NUP_COMBO || id == IDC_ORDER_COMBO || id == IDC_BORDER_COMBO);
  if (!listed) return false;
  const OEMDEV& r = record(s);
  // Windows passes an itemID of -1 when there is no row to draw. The value then becomes -1 and the
  // cell functions use their fallbacks; NupRowCell, for example, answers 0.
  const auto row = item.itemID == static_cast<UINT>(-1) ? std::nullopt : row_at(dialog, id, static_cast<int>(item.itemID));
  const int value = row ? row->value : -1;
  switch (id) {
    case IDC_NUP_COMBO: draw_row(item, 6050, 6051, NupRowCell(r, value, !IsNupGridUnavailable())); break;
    case IDC_ORDER_COMBO: draw_row(item, 5191, 5190, PageOrderCell(r, value)); break;
    case IDC_BORDER_COMBO: draw_row(item, 1008, 1007, BorderKindCell(r, uiproc_model(), value)); break;
    // Only the booklet's opening combo gets here, as listed has turned the other controls away.
    // Its rows all use cell 0.
    default: draw_row(item, 6050, 6051, 0); break;
  }
  return true;
}

UINT item_height(const MEASUREITEMSTRUCT& item) { return item.CtlType == ODT_COMBOBOX ? kItemHeight : 0; }

bool has_record(const Base& s) { return Sheet_GetOEMDev(s.sheet) != nullptr; }

// Fixes the booklet flag at compile time, since the draw entry of a Procedure has no parameter for
// it.
template <bool booklet>
bool draw_style(HWND dialog, Base& s, const DRAWITEMSTRUCT& item) {
  return draw(dialog, s, item, booklet);
}

constexpr settings_dialog::Procedure<Base> kNupProcedure{
    .hook = kNupTemplate, .init = settings_dialog::SystemFocus<nup_init>, .measure = item_height, .ready = has_record,
    .command = nup_command, .draw = draw_style<false>, .help = kNupHelp};
constexpr settings_dialog::Procedure<Base> kBookletProcedure{
    .hook = kBookletTemplate, .init = settings_dialog::SystemFocus<booklet_init>, .measure = item_height,
    .ready = has_record, .command = booklet_command, .draw = draw_style<true>, .help = kBookletHelp};

}  // namespace

// Cells come in pairs, portrait first. Value 3 on a landscape sheet gives 1 + 6 = 7. Posters start
// at cell 16, or at 22 when the grids are listed: value 8 in portrait gives 18 or 24. A value
// outside 0 to 5 and 7 to 9 falls back to cell 0.
int NupRowCell(const OEMDEV& r, int value, bool grids_listed) {
  const int p = IsNupPortrait(r) ? 0 : 1;
  const int g = grids_listed ? 6 : 0;
  if (value == 0) return p;
  if (value >= 1 && value <= 5) return p + 2 * value;
  if (is_poster(value)) return g + p + 16 + 2 * (value - kPoster2x2);
  return 0;
}

// The meaning of value depends on the layout kind, with cell 0 as the fallback inside a known
// kind. For the grid kind the order minus 4 indexes a table, and the table for nNup 3 lies one
// cell further on throughout: order 6 gives cell 7 there and cell 6 otherwise.
int PageOrderCell(const OEMDEV& r, int value) {
  switch (GetNupLayoutKind(r)) {
    case 0: return value == 0 ? 1 : value == 1 ? 3 : 0;
    case 1: return value == 3 ? 2 : 0;
    case 2: {
      static constexpr int kSixUp[] = {5, 9, 7, 11};
      static constexpr int kOther[] = {4, 8, 6, 10};
      if (value < 4 || value > 7) return 0;
      return (r.nNup == 3 ? kSixUp : kOther)[value - 4];
    }
    default: return -1;
  }
}

// The lowest bit is the direction, and 2 is added for any kind but 1. A booklet, or N-up value 1
// or 3, turns the direction, once even if both apply. For example orientation 1 with bNup set,
// nNup 1 and kind 2 turns to landscape and gives 1 + 2 = 3.
int BorderKindCell(const OEMDEV& r, const ModelInfo& m, int value) {
  bool landscape = r.nOrientation != 1;
  const bool booklet = (r.nDuplex == 3 || r.nDuplex == 4) && m.fsBookletPrint;
  if (booklet || (r.bNup && (r.nNup == 1 || r.nNup == 3))) landscape = !landscape;
  return (landscape ? 1 : 0) + (value == 1 ? 0 : 2);
}

INT_PTR NupStyleDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kNupProcedure, dialog, message, wparam, lparam);
}

INT_PTR BookletStyleDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kBookletProcedure, dialog, message, wparam, lparam);
}
