/*
 * Paints the rows of the favourites lists and of the icon list. Both public functions do their
 * work inside DrawOwnerItem: they fill the background, then blit 16-pixel cells from resource
 * bitmaps, and a favourite's row gets its text last. The name comes from the node behind the item
 * data; a row without a node shows the control's own string. Bitmaps and the memory device context
 * are created for each cell and kept nowhere, so calls share no state.
 */
#include "easyset_ctrl.h"

#include "resource_libraries.h"

#include <common/records/record_text.h>
#include <common/ui/owner_draw.h>

#include <platform/controls.h>
#include <platform/gdi.h>
#include <platform/resource_id.h>
#include <platform/resources.h>
#include <platform/text.h>
#include <platform/utf8.h>

#include <charconv>
#include <string>

namespace {

UniqueHBitmap load(int id) {
  HMODULE images = imageres_module();
  return UniqueHBitmap(images ? LoadBitmapW(images, MAKEINTRESOURCEW(static_cast<WORD>(id))) : nullptr);
}

// Cell n of a 16-pixel strip, mask ANDed then image XORed, at (x, y).
void draw_cell(HDC dc, int x, int y, int image_id, int mask_id, int n) {
  // A cell needs both bitmaps; if either is missing nothing is drawn, since one half alone would
  // leave a wrong shape.
  const UniqueHBitmap image = load(image_id);
  const UniqueHBitmap mask = load(mask_id);
  if (!image || !mask) return;
  UniqueMemDC memory(CreateCompatibleDC(dc));
  if (!memory.get()) return;
  // BitBlt turns the 0 bits of a monochrome source into the target's text colour and the 1 bits
  // into its background colour. Black and white make the AND clear the shape and keep its
  // surroundings.
  const COLORREF old_text = SetTextColor(dc, RGB(0, 0, 0));
  const COLORREF old_back = SetBkColor(dc, RGB(255, 255, 255));
  HGDIOBJ old = SelectObject(memory.get(), mask.get());
  // Cells are stacked downwards, so cell 3 starts at row 48.
  BitBlt(dc, x, y, kEasySetIconCell, kEasySetIconCell, memory.get(), 0, n * kEasySetIconCell, SRCAND);
  SelectObject(memory.get(), image.get());
  BitBlt(dc, x, y, kEasySetIconCell, kEasySetIconCell, memory.get(), 0, n * kEasySetIconCell, SRCINVERT);
  // A bitmap cannot be deleted while it is selected, so the first one goes back before the handles
  // are released.
  SelectObject(memory.get(), old);
  SetBkColor(dc, old_back);
  SetTextColor(dc, old_text);
}

int text_colour(const DRAWITEMSTRUCT* item) {
  // Selected is tested before disabled, so a row that is both gets the highlight text colour.
  if (item->itemState & ODS_SELECTED) return COLOR_HIGHLIGHTTEXT;
  if (item->itemState & ODS_DISABLED) return COLOR_GRAYTEXT;
  return COLOR_WINDOWTEXT;
}

void draw_text(const DRAWITEMSTRUCT* item, int left, const std::u16string& text) {
  RECT r = item->rcItem;
  r.left = left;
  const COLORREF old_colour = SetTextColor(item->hDC, GetSysColor(text_colour(item)));
  const int old_mode = SetBkMode(item->hDC, TRANSPARENT);
  // DT_NOPREFIX draws an ampersand in a name as it is.
  DrawTextW(item->hDC, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  SetBkMode(item->hDC, old_mode);
  SetTextColor(item->hDC, old_colour);
}

// The item's own text (combo or list box).
std::u16string own_text(const DRAWITEMSTRUCT* item) {
  const bool list = item->CtlType == ODT_LISTBOX;
  const UINT length_msg = list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN;
  const UINT text_msg = list ? LB_GETTEXT : CB_GETLBTEXT;
  const LRESULT length = SendMessageW(item->hwndItem, length_msg, item->itemID, 0);
  // Covers the empty text and the control's error value of -1.
  if (length <= 0) return {};
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  SendMessageW(item->hwndItem, text_msg, item->itemID, reinterpret_cast<LPARAM>(text.data()));
  // Cuts the room for the terminator off again.
  text.resize(std::u16string_view(text.c_str()).size());
  return text;
}

int half_base_width() { return LOWORD(static_cast<DWORD>(GetDialogBaseUnits())) / 2; }

}  // namespace

void DrawEasySetItem(HWND /*window*/, const DRAWITEMSTRUCT* item, int mode) {
  if (!item || (item->CtlType != ODT_COMBOBOX && item->CtlType != ODT_LISTBOX)) return;
  DrawOwnerItem(item, [&] {
    FillItemBackground(item);
    const EasySetNode* node = nullptr;
    if (item->itemData) {
      node = mode == kEasySetDrawNode ? reinterpret_cast<const EasySetNode*>(item->itemData)
                                      : reinterpret_cast<const EasySetEditEntry*>(item->itemData)->pNode;
    }
    const int h = half_base_width();
    const int left = item->rcItem.left;
    const int top = item->rcItem.top + (item->rcItem.bottom - item->rcItem.top - kEasySetIconCell) / 2;
    const bool icon = node && node->header.wIconOn.get() != 0;
    if (node) {
      draw_cell(item->hDC, left + h, top, kEasySetShareImage, kEasySetShareMask, node->bPrivate ? 0 : 1);
      if (icon)
        draw_cell(item->hDC, left + h + 18, top, kEasySetIconImage, kEasySetIconMask, node->header.wIconNo.get());
    }
    int text_left = left + 2 * h + 34;
    // With h = 4 the list places the glyph at 4, the icon at 22 and the text at 42, icon or not,
    // so names line up. The combo's closed field moves up: 24 without an icon, 4 without a node.
    if (item->itemState & ODS_COMBOBOXEDIT) text_left = !node ? left + h : icon ? left + 2 * h + 34 : left + 2 * h + 16;
    draw_text(item, text_left, node ? read_wide_field(node->header.szName) : own_text(item));
  });
}

void DrawEasySetIconItem(HWND /*window*/, const DRAWITEMSTRUCT* item) {
  if (!item) return;
  DrawOwnerItem(item, [&] {
    FillItemBackground(item);
    const std::string digits = platform::to_utf8(own_text(item));
    int n = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // "007" parses to 7; an empty text sets error and draws nothing.
    if (error != std::errc{} || n < 0 || n >= GetEasySetIconCount()) return;
    const RECT& r = item->rcItem;
    draw_cell(item->hDC, r.left + (r.right - r.left - kEasySetIconCell) / 2,
              r.top + (r.bottom - r.top - kEasySetIconCell) / 2, kEasySetIconImage, kEasySetIconMask, n);
  });
}
