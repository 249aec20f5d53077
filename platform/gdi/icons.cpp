// Icons and cursors: a monochrome AND mask and a colour XOR image, drawn as
// the OS draws them (mask SRCAND, then image SRCINVERT). The system icons are
// drawn here once.
#include "gdi_internal.h"

#include <map>

namespace platform::gdi {
namespace {

// System cursor handles live in a range no allocation uses.
constexpr ULONG_PTR kSystemCursorBase = 0xC0000000u;

// A 32 x 32 system icon: a coloured disc or triangle with a sign on it.
std::shared_ptr<Icon> draw_system_icon(WORD id) {
  const int n = 32;
  // The bitmaps outlive the drawing: the DC hands them back as its scope ends.
  const UniqueHBitmap colour(CreateBitmap(n, n, 1, 32, nullptr));
  const UniqueHBitmap mask(CreateBitmap(n, n, 1, 1, nullptr));
  {
    const UniqueMemDC owned_dc(CreateCompatibleDC(nullptr));
    HDC dc = owned_dc.get();
    // The mask: white (transparent) everywhere, black under the shape.
    const SelectedObject target(dc, mask.get());
    RECT all{0, 0, n, n};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const SelectedObject brush(dc, GetStockObject(BLACK_BRUSH));
    const SelectedObject pen(dc, GetStockObject(BLACK_PEN));
    const POINT tri[3] = {{16, 2}, {30, 28}, {2, 28}};
    const bool triangle = id == 32515;
    if (triangle)
      Polygon(dc, tri, 3);
    else
      Ellipse(dc, 1, 1, 31, 31);
    // The image: black outside the shape (XOR leaves the background alone).
    SelectObject(dc, colour.get());
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    COLORREF fill = RGB(0, 0, 255);
    std::u16string text = u"i";
    switch (id) {
      case 32513: fill = RGB(255, 0, 0), text = u"\u00D7"; break;
      case 32514: fill = RGB(0, 0, 255), text = u"?"; break;
      case 32515: fill = RGB(255, 255, 0), text = u"!"; break;
      case 32516: fill = RGB(0, 0, 255), text = u"i"; break;
      default: fill = RGB(255, 255, 255), text = u""; break;
    }
    const UniqueHBrush br(CreateSolidBrush(fill));
    const SelectedObject with_fill(dc, br.get());
    if (triangle)
      Polygon(dc, tri, 3);
    else
      Ellipse(dc, 1, 1, 31, 31);
    if (!text.empty()) {
      const UniqueHFont font(CreateFontW(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Liberation Sans"));
      const SelectedObject with_font(dc, font.get());
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, id == 32515 ? RGB(0, 0, 0) : RGB(255, 255, 255));
      RECT r{0, triangle ? 6 : 2, n, n};
      DrawTextW(dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
  }
  auto icon = std::make_shared<Icon>();
  icon->mask = detached_copy(bitmap_of(mask.get()));
  icon->colour = detached_copy(bitmap_of(colour.get()));
  icon->shared = true;
  return icon;
}

bool draw_icon(HDC dc, int x, int y, const Icon& icon, int cx, int cy, UINT flags) {
  auto d = find_dc(dc);
  if (!d || !icon.mask) return false;
  const int w = icon.mask->width;
  const int h = icon.colour ? icon.mask->height : icon.mask->height / 2;
  if (cx == 0) cx = w;
  if (cy == 0) cy = h;
  // Masks draw black and white whatever colours the DC has.
  const COLORREF text = d->state.text, bk = d->state.bk;
  d->state.text = RGB(0, 0, 0);
  d->state.bk = RGB(255, 255, 255);
  const RECT to{x, y, x + cx, y + cy};
  if (flags & DI_MASK) blit(*d, to, icon.mask.get(), nullptr, 0, 0, w, h, SRCAND);
  if (flags & DI_IMAGE) {
    if (icon.colour)
      blit(*d, to, icon.colour.get(), nullptr, 0, 0, w, h, (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
    else
      blit(*d, to, icon.mask.get(), nullptr, 0, h, w, h, (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
  }
  d->state.text = text;
  d->state.bk = bk;
  return true;
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

HICON CreateIconIndirect(const ICONINFO* info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto mask = bitmap_of(info->hbmMask);
  auto colour = info->hbmColor ? bitmap_of(info->hbmColor) : nullptr;
  if (!mask || (info->hbmColor && !colour)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto icon = std::make_shared<Icon>();
  // The icon keeps copies: the caller deletes its bitmaps afterwards.
  if (mask->mono()) {
    icon->mask = detached_copy(mask);
  } else {
    icon->mask = Bitmap::make(mask->width, mask->height, 1, false);
    for (int y = 0; y < mask->height; ++y)
      for (int x = 0; x < mask->width; ++x) icon->mask->set(x, y, mask->colour_of(mask->get(x, y)) == RGB(0, 0, 0) ? 0 : 1);
  }
  icon->colour = detached_copy(colour);
  icon->is_icon = info->fIcon != FALSE;
  icon->hot_x = info->fIcon ? static_cast<DWORD>(icon->mask->width / 2) : info->xHotspot;
  icon->hot_y = info->fIcon ? static_cast<DWORD>((colour ? icon->mask->height : icon->mask->height / 2) / 2) : info->yHotspot;
  return add_icon(std::move(icon));
}

BOOL DestroyIcon(HICON icon) {
  if (!remove_icon(icon)) {
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor) {
  // System cursors name themselves and are never destroyed.
  const auto value = reinterpret_cast<ULONG_PTR>(cursor);
  if (value >= kSystemCursorBase && value < kSystemCursorBase + 0x10000u) return TRUE;
  return DestroyIcon(cursor);
}

HICON CopyIcon(HICON icon) {
  auto i = find_icon(icon);
  if (!i) {
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return nullptr;
  }
  auto c = std::make_shared<Icon>(*i);
  c->shared = false;
  c->mask = detached_copy(i->mask);
  c->colour = detached_copy(i->colour);
  return add_icon(std::move(c));
}

BOOL GetIconInfo(HICON icon, PICONINFO info) {
  auto i = find_icon(icon);
  if (!i || !info) {
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return FALSE;
  }
  info->fIcon = i->is_icon;
  info->xHotspot = i->hot_x;
  info->yHotspot = i->hot_y;
  info->hbmMask = add_bitmap(detached_copy(i->mask));
  info->hbmColor = i->colour ? add_bitmap(detached_copy(i->colour)) : nullptr;
  return TRUE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT flags) {
  auto i = find_icon(icon);
  if (!i) {
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return FALSE;
  }
  if (!(flags & DI_NORMAL)) flags |= DI_NORMAL;
  return draw_icon(dc, x, y, *i, cx, cy, flags) ? TRUE : FALSE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

namespace platform {

HICON system_icon(WORD id) {
  if (id < 32512 || id > 32518) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // Drawn once and shared, as the OS shares its system icons.
  static std::mutex mu;
  static auto* icons = new std::map<WORD, HICON>;
  std::lock_guard lk(mu);
  if (auto it = icons->find(id); it != icons->end()) return it->second;
  HICON h = add_icon(draw_system_icon(id));
  icons->emplace(id, h);
  return h;
}

HCURSOR system_cursor(WORD id) {
  if (id < 32512) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HCURSOR>(kSystemCursorBase + id);
}

}  // namespace platform
