/*
 * Shows the model's input trays in an owner-drawn list, one row per tray and one column per media
 * property. The loaded model decides which columns exist, and setup, filling and drawing each work
 * that out again, so they agree only while the same model stays loaded. Setup creates the columns
 * and attaches the shared icons; filling then stamps the sheet's tray slots and writes the cell
 * texts; drawing reads those texts back from the list but takes the orientation icon from the slot
 * itself. Row, listed tray and tray slot therefore share one index.
 */
#include "tray_media_list.h"

#include "control_ids.h"
#include "resource_libraries.h"
#include "uiproc_tables.h"

#include <common/records/devoption_record.h>
#include <common/records/record_text.h>
#include <common/tables/tray_media_rows.h>

#include <platform/common_controls.h>
#include <platform/gdi.h>
#include <platform/messages.h>
#include <platform/resources.h>
#include <platform/text.h>
#include <platform/window.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <utility>

namespace {

enum class Column { Tray, Size, Orientation, Type, Weight, Color, Hole };

struct ColumnRow {
  Column column;
  const char16_t* caption;
  const char* keyword;
};
// The rows must stand in the order of the enum: SetupTrayMediaColumns uses a Column value as the
// index into this table to find its caption. The assertion below checks the number of rows, not
// their order.
constexpr ColumnRow kColumns[] = {
    {Column::Tray, u"Tray", "MediaTypeList_Tray"},
    {Column::Size, u"Size", "MediaTypeList_Size"},
    {Column::Orientation, u"Orientation", "MediaTypeList_Orient"},
    {Column::Type, u"Type", "MediaTypeList_Type"},
    {Column::Weight, u"Weight", "MediaTypeList_Weight"},
    {Column::Color, u"Color", "MediaTypeList_Color"},
    {Column::Hole, u"Hole", "MediaTypeList_Hole"},
};
static_assert(std::size(kColumns) == 7);

constexpr int kPortraitIcon = 473, kLandscapeIcon = 474;
constexpr int kIconRoom = 16;

const ModelInfo* model() { return uiproc_tables().model.info.get(); }

int media_class() {
  const ModelInfo* m = model();
  return m ? m->fsDlg_MediaType : 0;
}

// Weight, Color and Hole follow the media class and the model's switches.
bool column_present(Column c) {
  // Without a model the three optional columns are absent and the other four remain. Class 2 drops
  // Weight, class 3 drops all three, and any other class, 0 included, leaves the decision to the
  // model's switches.
  const ModelInfo* m = model();
  const int kind = media_class();
  switch (c) {
    case Column::Weight: return m && kind != 2 && kind != 3 && m->fsMediaWeight != 0;
    case Column::Color: return m && kind != 3 && m->fsMediaColor != 0;
    case Column::Hole: return m && kind != 3 && m->fsMediaPrePunched != 0;
    default: return true;
  }
}

// The columns present, in their order.
std::array<Column, 7> present_columns(int& count) {
  // Entries past count keep the zero value, which is Column::Tray, so callers must stop at count.
  // With class 2 and all three switches set, count is 6 and Color moves up to index 4, where
  // Weight would otherwise stand.
  std::array<Column, 7> out{};
  count = 0;
  for (const ColumnRow& row : kColumns)
    if (column_present(row.column)) out[static_cast<size_t>(count++)] = row.column;
  return out;
}

std::span<const OptionItem> media_rows(Column c) {
  const MediaTypeLists* lists = uiproc_tables().model.media_lists.get();
  // No lists, or the Tray column, gives an empty span; the tray's text comes from TrayDisplayName
  // instead.
  if (!lists) return {};
  switch (c) {
    case Column::Size: return table_rows(lists->pPaperSize.get());
    case Column::Orientation: return table_rows(lists->pOrientation.get());
    case Column::Type: return table_rows(lists->pMediaType.get());
    case Column::Weight: return table_rows(lists->pMediaWeight.get());
    case Column::Color: return table_rows(lists->pMediaColor.get());
    case Column::Hole: return table_rows(lists->pPrePunched.get());
    case Column::Tray: break;
  }
  return {};
}

int slot_value(const DevTraySlot& slot, Column c) {
  switch (c) {
    case Column::Size: return slot.PaperSize.get();
    case Column::Orientation: return slot.PaperDir.get();
    case Column::Type: return slot.PaperType.get();
    case Column::Weight: return slot.PaperWeight.get();
    case Column::Color: return slot.PaperColor.get();
    case Column::Hole: return slot.PaperPrePunched;
    case Column::Tray: break;
  }
  return 0;
}

// The lists' small images (the same two icons for every list), made for the
// first list and kept until detach: a list set up later, on another sheet,
// must not free what an open one still draws with.
UniqueImageList g_images;

void SetTrayMediaImageList(HWND list) {
  if (!g_images) {
    g_images.reset(ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 0));
    HMODULE images = imageres_module();
    // The order of loading sets the image indexes DrawTrayMediaRow relies on: portrait 0,
    // landscape 1. Without the resource module the list stays empty but is still attached.
    for (int id : {kPortraitIcon, kLandscapeIcon}) {
      HICON icon = images ? LoadIconW(images, MAKEINTRESOURCEW(id)) : nullptr;
      if (icon) ImageList_AddIcon(g_images.get(), icon);
    }
  }
  SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(g_images.get()));
}

void set_cell(HWND list, int row, int column, const std::u16string& text) {
  LVITEMW item{};
  item.iSubItem = column;
  // The structure has one non-const text pointer for reading and writing; this message only reads
  // the text, so casting the const away changes nothing.
  item.pszText = const_cast<LPWSTR>(text.c_str());
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

}  // namespace

// The handle becomes null, so drawing leaves the icons out from then on and a later setup would
// build the list again.
void ReleaseTrayMediaImages() { g_images.reset(); }

int TrayMediaColumnCount() {
  int count = 0;
  (void)present_columns(count);
  return count;
}

void SetupTrayMediaColumns(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_PRINTER_LIST);
  if (!list) return;
  // Redrawing stays off until the last line of the function; a return added in between would leave
  // the list frozen.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  if (header)
    SetWindowLongPtrW(header, GWL_STYLE, GetWindowLongPtrW(header, GWL_STYLE) & ~static_cast<LONG_PTR>(HDS_BUTTONS));
  const int margin = header ? static_cast<int>(SendMessageW(header, HDM_GETBITMAPMARGIN, 0, 0)) : 0;
  // Deleting column 0 moves the others down, so the loop ends when none is left. This lets the
  // setup run again, for instance for another model, without doubling columns.
  while (SendMessageW(list, LVM_DELETECOLUMN, 0, 0)) {
  }
  int count = 0;
  const auto columns = present_columns(count);
  for (int c = 0; c < count; ++c) {
    // A copy, because the column structure wants a writable text pointer.
    std::u16string caption = kColumns[static_cast<size_t>(columns[static_cast<size_t>(c)])].caption;
    const auto width = static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(caption.c_str())));
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    // The caption's width, the header's margin on both sides and 36 pixels to spare: a caption of
    // 30 pixels with a margin of 6 gives 30 + 12 + 36 = 78.
    column.cx = width + 2 * margin + 36;
    column.pszText = caption.data();
    column.iSubItem = c;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  SetTrayMediaImageList(list);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

int FillTrayMediaListView(HWND dialog, SheetHandle sheet, int list_id) {
  HWND list = GetDlgItem(dialog, list_id);
  // Without the list there is nothing to show and no row to stamp a slot for.
  if (!list) return 0;
  // The scroll position must be read before the rows are deleted. With top row 2 and 4 rows per
  // page, the last visible row is 2 + 4 - 1 = 5.
  const auto top = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
  const auto per_page = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
  const int last_visible = top + per_page - 1;
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);

  const auto trays = ListedInputTrays(model());
  if (trays.empty()) return 0;
  DevOption* option = Sheet_GetDevOption(sheet);
  int count = 0;
  const auto columns = present_columns(count);
  for (size_t n = 0; n < trays.size(); ++n) {
    const TrayInfo& tray = *trays[n];
    // The slot is stamped before the row is inserted, so it is written even when the insertion
    // fails. Without a sheet option the rows still appear, with the tray name alone.
    if (option) StampTraySlot(option->TraySlot[n], tray);
    std::u16string name = TrayDisplayName(model(), tray.head.nValue);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = static_cast<int>(n);
    item.pszText = name.data();
    item.lParam = static_cast<LPARAM>(n);
    const auto row = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (row < 0 || !option) continue;
    // Cell 0 already holds the tray name from the insertion, so the media cells start at 1.
    for (int c = 1; c < count; ++c) {
      const Column column = columns[static_cast<size_t>(c)];
      set_cell(list, row, c, MediaValueText(media_rows(column), slot_value(option->TraySlot[n], column)));
    }
  }
  const auto rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  if (rows > 0 && last_visible >= 0) {
    // After the refill the list stands at its top, so bringing the former last visible row into
    // view restores the old position. If only 3 rows remain, a former last row of 5 becomes min(5,
    // 2) = 2. With a horizontal scroll bar the target is one row higher.
    int keep = std::min(last_visible, rows - 1);
    if ((GetWindowLongPtrW(list, GWL_STYLE) & WS_HSCROLL) && keep > 0) --keep;
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(keep), FALSE);
  }
  return count;
}

void DrawTrayMediaRow(HWND dialog, const DRAWITEMSTRUCT* item, int columns) {
  if (!item) return;
  HWND list = item->hwndItem;
  // An item id of -1 means the list has no row to draw, only the focus to show.
  if (item->itemID == static_cast<UINT>(-1)) {
    DrawFocusRect(item->hDC, &item->rcItem);
    return;
  }
  const bool disabled = (item->itemState & ODS_DISABLED) != 0 || !IsWindowEnabled(list);
  // Nothing gives list 1844 a text background of its own: the window colour.
  const COLORREF back = GetSysColor(disabled ? COLOR_BTNFACE : COLOR_WINDOW);
  RECT client{};
  GetClientRect(list, &client);
  RECT row = item->rcItem;
  row.left += 1;
  row.right = client.right - 1;
  UniqueHBrush brush(CreateSolidBrush(back));
  FillRect(item->hDC, &row, brush.get());
  SetTextColor(item->hDC, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
  const int old_mode = SetBkMode(item->hDC, TRANSPARENT);
  // A quarter of the horizontal base unit is one dialog unit in pixels: a base unit of 8 gives an
  // indent of 2.
  const int indent = LOWORD(GetDialogBaseUnits()) / 4;
  const DevOption* option = Sheet_GetDevOption(reinterpret_cast<SheetHandle>(GetWindowLongPtrW(dialog, DWLP_USER)));
  int present = 0;
  const auto order = present_columns(present);
  // The caller's count may not exceed the columns present now, or the loop would read unused
  // entries of order as Tray.
  columns = std::clamp(columns, 0, present);
  for (int c = 0; c < columns; ++c) {
    const Column column = order[static_cast<size_t>(c)];
    RECT cell{};
    // The message takes its input through the rectangle: top holds the column number and left the
    // kind of rectangle wanted. Both are overwritten by the answer.
    cell.top = c;
    cell.left = LVIR_BOUNDS;
    if (!SendMessageW(list, LVM_GETSUBITEMRECT, item->itemID, reinterpret_cast<LPARAM>(&cell))) continue;
    // For column 0 the bounds cover the whole row, so the right edge is cut back to that column's
    // width.
    if (c == 0) cell.right = cell.left + static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
    FillRect(item->hDC, &cell, brush.get());
    // The bound on itemID keeps the slot access inside TraySlot. The icon is centred in height: in
    // a cell 20 pixels high it starts (20 - 16) / 2 = 2 below the top.
    if (column == Column::Orientation && g_images && option && item->itemID < kDevOptionTraySlots) {
      const int image = option->TraySlot[item->itemID].PaperDir.get() == 1 ? 0 : 1;
      ImageList_Draw(g_images.get(), image, item->hDC, cell.left, cell.top + (cell.bottom - cell.top - 16) / 2,
                     ILD_TRANSPARENT);
    }
    char16_t text[261] = {};
    LVITEMW sub{};
    sub.iSubItem = c;
    sub.pszText = text;
    sub.cchTextMax = 260;
    SendMessageW(list, LVM_GETITEMTEXTW, item->itemID, reinterpret_cast<LPARAM>(&sub));
    RECT area = cell;
    // Tray text keeps the icon's room too, although no icon is drawn there. With an indent of 2,
    // text in these two columns starts 18 pixels in.
    area.left += indent + ((column == Column::Tray || column == Column::Orientation) ? kIconRoom : 0);
    DrawTextW(item->hDC, text, -1, &area, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  SetBkMode(item->hDC, old_mode);
}

// Stricter than column_present: class 0 can have a Weight column, yet shows no item here. Keywords
// compare without regard to case, and one not named below is shown for classes 1 to 3. With all
// switches set, class 2 shows Color and Hole but not Weight.
BOOL IsMediaListItemShown(std::string_view keyword) {
  const ModelInfo* m = model();
  if (!m) return FALSE;
  const int kind = media_class();
  auto is = [&](std::string_view k) { return platform::iequals_ascii(keyword, k); };
  if (is("MediaTypeList_Size") || is("MediaTypeList_Orient")) return FALSE;
  if (is("MediaTypeList_Weight")) return m->fsMediaWeight != 0 && kind == 1;
  if (is("MediaTypeList_Color")) return m->fsMediaColor != 0 && (kind == 1 || kind == 2);
  if (is("MediaTypeList_Hole")) return m->fsMediaPrePunched != 0 && (kind == 1 || kind == 2);
  return kind >= 1 && kind <= 3;
}
