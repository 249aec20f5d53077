/*
 * Paints owner-drawn combo and list items and makes subclassed list controls repaint whole rows.
 * The painters place picture and text relative to the item's rectangle, through draw_masked and
 * draw_item_text, which put back the device context colours they change. The repaint part keeps
 * each replaced window procedure in a map behind a mutex: SubclassFullWidthRepaint fills it, and
 * FullWidthRepaintProc looks it up for every message and removes the entry when the window goes.
 */
#include <common/ui/owner_draw.h>

#include <platform/dialog.h>
#include <platform/messages.h>
#include <platform/resources.h>

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace {

// The window procedures that FullWidthRepaintProc passes messages on to.
struct Subclasses {
  std::mutex mu;
  // An entry lives from the subclassing of the window until its WM_NCDESTROY.
  std::map<HWND, WNDPROC> previous;
};
// An object of the library itself: devproc is unloaded between dialogs, and
// a block allocated for it would outlive the only pointer to it.
Subclasses& subclasses() {
  static Subclasses s;
  return s;
}

}  // namespace

uint64_t GetBitmapSize(HBITMAP bitmap) {
  BITMAP bm{};
  // GetObjectW returns the number of bytes it stored, so anything but a whole BITMAP counts as
  // failure.
  if (GetObjectW(bitmap, sizeof bm, &bm) != static_cast<int>(sizeof bm)) return 0;
  // A bitmap 32 wide and 64 high gives 0x0000004000000020.
  return (static_cast<uint64_t>(static_cast<uint32_t>(bm.bmHeight)) << 32) | static_cast<uint32_t>(bm.bmWidth);
}

void DrawItemFocusRect(const DRAWITEMSTRUCT* item) {
  // DrawFocusRect works by XOR, so drawing the same rectangle a second time removes it.
  if (item) DrawFocusRect(item->hDC, &item->rcItem);
}

void FillItemBackground(const DRAWITEMSTRUCT* item) {
  if (!item) return;
  const bool disabled = (item->itemState & ODS_DISABLED) && item->CtlType != ODT_LISTBOX;
  int colour = 0;
  if (item->itemState & ODS_SELECTED) colour = disabled ? COLOR_INACTIVECAPTION : COLOR_HIGHLIGHT;
  else colour = disabled ? COLOR_BTNFACE : COLOR_WINDOW;
  FillRect(item->hDC, &item->rcItem, GetSysColorBrush(colour));
}

bool SubclassFullWidthRepaint(HWND control) {
  if (!control) return false;
  auto& s = subclasses();
  // The lock covers both the swap and the map entry. A message handled on another thread in
  // between waits in FullWidthRepaintProc until the old procedure is recorded, instead of going to
  // DefWindowProcW.
  std::lock_guard lk(s.mu);
  // A second swap would return FullWidthRepaintProc itself as the previous procedure, and it would
  // then call itself without end.
  if (s.previous.count(control)) return true;
  const auto previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FullWidthRepaintProc)));
  if (!previous) return false;
  s.previous[control] = previous;
  return true;
}

LRESULT FullWidthRepaintProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  WNDPROC previous = nullptr;
  {
    auto& s = subclasses();
    std::lock_guard lk(s.mu);
    auto it = s.previous.find(window);
    if (it != s.previous.end()) {
      previous = it->second;
      // WM_NCDESTROY is the last message a window gets. Erasing here keeps a later window with the
      // same handle value from finding an old entry; previous is already copied, so this message
      // still reaches it.
      if (message == WM_NCDESTROY) s.previous.erase(it);
    }
  }
  // The lock is released by now and must be: the previous procedure can send the window further
  // messages, which re-enter this function, and the mutex is not recursive.
  if (!previous) return DefWindowProcW(window, message, wparam, lparam);
  if (message == WM_PAINT) {
    RECT update{}, client{};
    // The update area has to grow before the previous procedure starts painting, because
    // BeginPaint clips to it. In a client area 200 wide, an update of 40 to 80 becomes 0 to 200,
    // with top and bottom unchanged.
    if (GetUpdateRect(window, &update, FALSE) && GetClientRect(window, &client)) {
      update.left = client.left;
      update.right = client.right;
      InvalidateRect(window, &update, FALSE);
    }
  }
  return CallWindowProcW(previous, window, message, wparam, lparam);
}

namespace {

int item_text_colour(const DRAWITEMSTRUCT* item) {
  // Selection is tested first, so an item both selected and disabled gets the highlight text
  // colour.
  if (item->itemState & ODS_SELECTED) return COLOR_HIGHLIGHTTEXT;
  if (item->itemState & ODS_DISABLED) return COLOR_GRAYTEXT;
  return COLOR_WINDOWTEXT;
}

// The text in the item's state colour on a transparent background; the
// context's colour and mode as they were afterwards.
BOOL draw_item_text(const DRAWITEMSTRUCT* item, int x, int y, LPCWSTR text) {
  const COLORREF old_colour = SetTextColor(item->hDC, GetSysColor(item_text_colour(item)));
  const int old_mode = SetBkMode(item->hDC, TRANSPARENT);
  const BOOL drawn = TextOutW(item->hDC, x, y, text, static_cast<int>(std::u16string_view(text).size()));
  SetBkMode(item->hDC, old_mode);
  SetTextColor(item->hDC, old_colour);
  return drawn;
}

int dialog_base_width() { return LOWORD(static_cast<DWORD>(GetDialogBaseUnits())); }

int font_height(HDC dc) {
  TEXTMETRICW metrics{};
  return GetTextMetricsW(dc, &metrics) ? metrics.tmHeight : 0;
}

UniqueHBitmap load_bitmap(HMODULE images, int id) {
  // Resource ids are 16-bit, and an id outside 1 to 65535 gives an empty handle. A mask id of 0
  // thus ends up as no mask.
  if (!images || id <= 0 || id > 0xFFFF) return UniqueHBitmap();
  return UniqueHBitmap(LoadBitmapW(images, MAKEINTRESOURCEW(static_cast<WORD>(id))));
}

// Copies the source area of bitmap onto dst with rop, stretched to the
// destination square.
void blit(HDC dst, const RECT& to, HBITMAP bitmap, int source_x, int source_y, int source_width, int source_height,
          DWORD rop) {
  UniqueMemDC memory(CreateCompatibleDC(dst));
  if (!memory.get()) return;
  HGDIOBJ old = SelectObject(memory.get(), bitmap);
  StretchBlt(dst, to.left, to.top, to.right - to.left, to.bottom - to.top, memory.get(), source_x, source_y,
             source_width, source_height, rop);
  // The bitmap must leave the memory context before its owner deletes it, since GDI will not
  // delete a bitmap that is still selected.
  SelectObject(memory.get(), old);
}

// Image and mask (or the image alone) into the square; the one-bit masks
// take black for their set bits and white for the others.
void draw_masked(HDC dc, const RECT& to, HBITMAP image, HBITMAP mask, int source_y, int source_width, int cell) {
  const COLORREF old_text = SetTextColor(dc, RGB(0, 0, 0));
  const COLORREF old_back = SetBkColor(dc, RGB(255, 255, 255));
  if (mask) {
    // The order matters: AND with the mask first blackens the target where the mask is black, then
    // XOR puts the image there. Where the mask is white the image has to be black, or it would
    // invert the background.
    blit(dc, to, mask, 0, source_y, source_width, cell, SRCAND);
    blit(dc, to, image, 0, source_y, source_width, cell, SRCINVERT);
  } else {
    // With AND alone, white parts of the image leave the background as it is.
    blit(dc, to, image, 0, source_y, source_width, cell, SRCAND);
  }
  SetBkColor(dc, old_back);
  SetTextColor(dc, old_text);
}

}  // namespace

BOOL DrawItemIconTextEx(const DRAWITEMSTRUCT* item, int system_icon, LPCWSTR text) {
  if (!item) return FALSE;
  const RECT& area = item->rcItem;
  const int side = area.bottom - area.top;
  if (system_icon) {
    // A stock icon loaded without a module is shared, so it is not destroyed here.
    HICON icon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(system_icon)));
    if (icon) DrawIconEx(item->hDC, area.left, area.top, icon, side, side, 0, nullptr, DI_NORMAL);
  }
  if (!text) return TRUE;
  // A list row without an icon still gets the 20 pixel indent, so its text lines up with rows that
  // have one.
  const int indent = !system_icon && (item->itemState & ODS_COMBOBOXEDIT) ? 4 : 20;
  return draw_item_text(item, area.left + indent, area.top + 1, text);
}

void DrawItemIconText(const DRAWITEMSTRUCT* item, int system_icon, LPCWSTR text) {
  DrawItemIconTextEx(item, system_icon, text);
}

void DrawItemBitmapText(const DRAWITEMSTRUCT* item, HMODULE images, int image_id, int mask_id, int row,
                        LPCWSTR text, int cell, int source_width) {
  if (!item) return;
  const RECT& area = item->rcItem;
  const int base = dialog_base_width();
  const UniqueHBitmap image = load_bitmap(images, image_id);
  if (image.get() && cell > 0) {
    const UniqueHBitmap mask = load_bitmap(images, mask_id);
    // A cell of 32 in an item 40 high starts 4 pixels below the item's top.
    const int top = area.top + (area.bottom - area.top - cell) / 2;
    const RECT to{area.left + base / 2, top, area.left + base / 2 + cell, top + cell};
    draw_masked(item->hDC, to, image.get(), mask.get(), row * cell, source_width, cell);
  }
  if (!text) return;
  const int y = area.top + (area.bottom - area.top - font_height(item->hDC)) / 2;
  // The offset counts source_width, not the cell drawn, and applies even when the image did not
  // load.
  draw_item_text(item, area.left + base + source_width, y, text);
}

void DrawItemBitmapOverlayText(const DRAWITEMSTRUCT* item, HMODULE images, int image_id, int mask_id, int row,
                               LPCWSTR text, int overlay_image_id, int overlay_mask_id) {
  constexpr int kCell = 32;
  if (!item) return;
  const UniqueHBitmap image = load_bitmap(images, image_id);
  const UniqueHBitmap mask = load_bitmap(images, mask_id);
  if (!image.get() || !mask.get()) return;
  const RECT& area = item->rcItem;
  const int base = dialog_base_width();
  const int top = area.top + (area.bottom - area.top - kCell) / 2;
  const RECT to{area.left + base / 2, top, area.left + base / 2 + kCell, top + kCell};
  draw_masked(item->hDC, to, image.get(), mask.get(), row * kCell, kCell, kCell);
  if (overlay_image_id && overlay_mask_id) {
    const UniqueHBitmap overlay = load_bitmap(images, overlay_image_id);
    const UniqueHBitmap overlay_mask = load_bitmap(images, overlay_mask_id);
    // The overlay goes into the same square after the base picture, so its mask clears only the
    // part it covers.
    if (overlay.get() && overlay_mask.get()) draw_masked(item->hDC, to, overlay.get(), overlay_mask.get(), 0, kCell, kCell);
  }
  if (!text) return;
  const int y = area.top + (area.bottom - area.top - font_height(item->hDC)) / 2;
  draw_item_text(item, area.left + base + kCell, y, text);
}

std::u16string OwnerItemText(const DRAWITEMSTRUCT* item) {
  if (!item || item->itemID == static_cast<UINT>(-1)) return {};
  const bool combo = item->CtlType == ODT_COMBOBOX;
  const LRESULT length = SendMessageW(item->hwndItem, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, item->itemID, 0);
  // Covers the error reply, which is -1, as well as an item with empty text.
  if (length <= 0) return {};
  // The length reply leaves out the terminating NUL, which the control writes too.
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  SendMessageW(item->hwndItem, combo ? CB_GETLBTEXT : LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(text.data()));
  // Cuts at the first NUL, as the reported length may be larger than the text copied.
  text.resize(std::u16string_view(text.c_str()).size());
  return text;
}

void DrawOwnerComboItem(const void*, const DRAWITEMSTRUCT* item) {
  // DrawOwnerItem draws the focus rectangle after this lambda; the other way round the background
  // fill would cover it.
  DrawOwnerItem(item, [&] {
    FillItemBackground(item);
    const std::u16string text = OwnerItemText(item);
    if (!text.empty()) DrawItemIconText(item, 0, text.c_str());
  });
}
