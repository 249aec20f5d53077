// Image lists: cells of one size in a 32-bit image strip and, with ILC_MASK,
// a monochrome mask strip. Masked images keep black where the mask is white,
// so that drawing them (mask SRCAND, image SRCINVERT) leaves the background.
#include <platform/common_controls.h>
#include <platform/errors.h>
#include <platform/handle_table.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The two vectors run in step: masks[i] belongs to images[i], and every insertion or removal must
// touch both.
struct ImageList {
  int cx = 0;
  int cy = 0;
  UINT flags = 0;
  COLORREF bk = CLR_NONE;
  // One bitmap per image keeps removal and replacement simple.
  std::vector<UniqueHBitmap> images;
  // Without ILC_MASK the entries are null but still present, so the indexes match.
  std::vector<UniqueHBitmap> masks;
  bool masked() const { return flags & ILC_MASK; }
};

HandleTable<ImageList, HIMAGELIST>& lists() {
  static auto* t = new HandleTable<ImageList, HIMAGELIST>(kHandleRangeImageLists, ERROR_INVALID_HANDLE);
  return *t;
}

// The shared pointer keeps the list alive for the length of a call, even if its handle is removed
// meanwhile.
std::shared_ptr<ImageList> list_of(HIMAGELIST h) { return lists().find(h); }

// Order of the members matters: selected is built after dc and destroyed before it, so the
// selection ends while the DC still exists.
struct MemDc {
  UniqueMemDC dc{CreateCompatibleDC(nullptr)};
  SelectedObject selected;
  explicit MemDc(HGDIOBJ bmp) : selected(dc.get(), bmp) {}
  HDC get() const { return dc.get(); }
};

// Copies cell i of a strip into a new image (and mask), as the list keeps it.
void add_cell(ImageList& l, HBITMAP strip, HBITMAP mask_strip, COLORREF mask_colour, int i, int at) {
  UniqueHBitmap image(CreateBitmap(l.cx, l.cy, 1, 32, nullptr));
  UniqueHBitmap mask(l.masked() ? CreateBitmap(l.cx, l.cy, 1, 1, nullptr) : nullptr);
  {
    MemDc src(strip), dst(image.get());
    // Cell i starts at i * cx: with cells 16 wide, cell 2 is read from x = 32.
    BitBlt(dst.get(), 0, 0, l.cx, l.cy, src.get(), i * l.cx, 0, SRCCOPY);
    if (mask) {
      MemDc m(mask.get());
      if (mask_strip) {
        MemDc ms(mask_strip);
        BitBlt(m.get(), 0, 0, l.cx, l.cy, ms.get(), i * l.cx, 0, SRCCOPY);
      } else if (mask_colour != CLR_NONE) {
        // White in the mask where the image has the mask colour.
        SetBkColor(dst.get(), mask_colour);
        // A blit from colour to monochrome turns pixels equal to the source DC's background colour
        // white and the others black.
        BitBlt(m.get(), 0, 0, l.cx, l.cy, dst.get(), 0, 0, SRCCOPY);
      } else {
        RECT r{0, 0, l.cx, l.cy};
        // With neither mask nor mask colour the whole cell is opaque, which is an all-black mask.
        FillRect(m.get(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      }
      // Black in the image wherever the mask is white.
      SetTextColor(dst.get(), RGB(0, 0, 0));
      // Going from monochrome to colour, black bits take the text colour and white bits the
      // background colour. The raster operation keeps the destination where the source is black
      // and clears it where it is white.
      SetBkColor(dst.get(), RGB(255, 255, 255));
      BitBlt(dst.get(), 0, 0, l.cx, l.cy, m.get(), 0, 0, 0x00220326 /* DSna */);
    }
  }
  // An index outside the list, such as -1, appends; one inside replaces that image and its mask
  // together.
  if (at < 0 || at >= static_cast<int>(l.images.size())) {
    l.images.push_back(std::move(image));
    l.masks.push_back(std::move(mask));
  } else {
    l.images[static_cast<size_t>(at)] = std::move(image);
    l.masks[static_cast<size_t>(at)] = std::move(mask);
  }
}

// Cuts a strip into cells and returns the index of the first, or -1 when the handle is no bitmap
// or is narrower than one cell.
int add_strip(ImageList& l, HBITMAP image, HBITMAP mask, COLORREF mask_colour, int at) {
  BITMAP bm{};
  if (!GetObjectW(image, sizeof bm, &bm) || bm.bmWidth < l.cx) return -1;
  const int first = at < 0 ? static_cast<int>(l.images.size()) : at;
  // A remainder is dropped: a strip 50 wide with cells of 16 gives 3 images, and the last 2
  // columns go unused.
  const int n = bm.bmWidth / l.cx;
  for (int i = 0; i < n; ++i) add_cell(l, image, mask, mask_colour, i, at < 0 ? -1 : at + i);
  return first;
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
  // Zero must be refused because add_strip divides by the width.
  if (cx <= 0 || cy <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto l = std::make_shared<ImageList>();
  l->cx = cx;
  l->cy = cy;
  l->flags = flags;
  return lists().add(std::move(l));
}

BOOL ImageList_Destroy(HIMAGELIST h) {
  return lists().remove(h) ? TRUE : FALSE;
}

int ImageList_GetImageCount(HIMAGELIST h) {
  auto l = list_of(h);
  return l ? static_cast<int>(l->images.size()) : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST h, UINT count) {
  auto l = list_of(h);
  if (!l) return FALSE;
  while (l->images.size() > count) l->images.pop_back(), l->masks.pop_back();
  // Images added this way have undefined pixels until they are replaced.
  while (l->images.size() < count) {
    l->images.emplace_back(CreateBitmap(l->cx, l->cy, 1, 32, nullptr));
    l->masks.emplace_back(l->masked() ? CreateBitmap(l->cx, l->cy, 1, 1, nullptr) : nullptr);
  }
  return TRUE;
}

int ImageList_Add(HIMAGELIST h, HBITMAP image, HBITMAP mask) {
  auto l = list_of(h);
  return l && image ? add_strip(*l, image, mask, CLR_NONE, -1) : -1;
}

int ImageList_AddMasked(HIMAGELIST h, HBITMAP image, COLORREF mask_colour) {
  auto l = list_of(h);
  return l && image ? add_strip(*l, image, nullptr, mask_colour, -1) : -1;
}

// Uses only the first cell of the bitmap, and the index must exist; this call never appends.
BOOL ImageList_Replace(HIMAGELIST h, int index, HBITMAP image, HBITMAP mask) {
  auto l = list_of(h);
  if (!l || index < 0 || index >= static_cast<int>(l->images.size())) return FALSE;
  add_cell(*l, image, mask, CLR_NONE, 0, index);
  return TRUE;
}

// A negative index appends. The result is the index the icon ends up at, or -1.
int ImageList_ReplaceIcon(HIMAGELIST h, int index, HICON icon) {
  auto l = list_of(h);
  if (!l || index >= static_cast<int>(l->images.size())) return -1;
  UniqueHBitmap image(CreateBitmap(l->cx, l->cy, 1, 32, nullptr));
  UniqueHBitmap mask(CreateBitmap(l->cx, l->cy, 1, 1, nullptr));
  {
    MemDc m(mask.get());
    MemDc d(image.get());
    RECT r{0, 0, l->cx, l->cy};
    // White means transparent in the mask, so whatever the icon's mask leaves undrawn lets the
    // background through.
    FillRect(m.get(), &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (!DrawIconEx(m.get(), 0, 0, icon, l->cx, l->cy, 0, nullptr, DI_MASK)) return -1;
    DrawIconEx(d.get(), 0, 0, icon, l->cx, l->cy, 0, nullptr, DI_IMAGE);
  }
  const int at = index < 0 ? static_cast<int>(l->images.size()) : index;
  // Comes after the block above on purpose: a bitmap can be selected into only one DC at a time,
  // and add_cell selects both again.
  add_cell(*l, image.get(), mask.get(), CLR_NONE, 0, index);
  return at;
}

BOOL ImageList_Remove(HIMAGELIST h, int index) {
  auto l = list_of(h);
  if (!l) return FALSE;
  // A negative index empties the whole list. Otherwise the images after the removed one move down
  // by one.
  if (index < 0) {
    l->images.clear();
    l->masks.clear();
    return TRUE;
  }
  if (index >= static_cast<int>(l->images.size())) return FALSE;
  l->images.erase(l->images.begin() + index);
  l->masks.erase(l->masks.begin() + index);
  return TRUE;
}

BOOL ImageList_DrawEx(HIMAGELIST h, int index, HDC dc, int x, int y, int dx, int dy, COLORREF bk, COLORREF, UINT style) {
  auto l = list_of(h);
  if (!l || index < 0 || index >= static_cast<int>(l->images.size())) return FALSE;
  // A zero size means the full cell. Other sizes crop and never stretch, since the drawing is a
  // plain BitBlt.
  const int w = dx ? dx : l->cx, ht = dy ? dy : l->cy;
  HBITMAP mask = l->masks[static_cast<size_t>(index)].get();
  const COLORREF back = bk == CLR_DEFAULT ? l->bk : bk;
  if (style & ILD_MASK) {
    if (!mask) return FALSE;
    MemDc m(mask);
    return BitBlt(dc, x, y, w, ht, m.get(), 0, 0, SRCCOPY);
  }
  MemDc img(l->images[static_cast<size_t>(index)].get());
  // Transparency needs a mask; an unmasked image is copied whole whatever the style or background
  // says.
  const bool transparent = mask && ((style & ILD_TRANSPARENT) || back == CLR_NONE);
  if (!transparent) {
    if (mask && back != CLR_NONE) {
      // The background colour is laid down first, then the image goes over it as in the
      // transparent case, so only masked-out pixels show the colour.
      const UniqueHBrush b(CreateSolidBrush(back));
      RECT r{x, y, x + w, y + ht};
      FillRect(dc, &r, b.get());
      MemDc m(mask);
      const COLORREF t = SetTextColor(dc, RGB(0, 0, 0)), k = SetBkColor(dc, RGB(255, 255, 255));
      BitBlt(dc, x, y, w, ht, m.get(), 0, 0, SRCAND);
      SetTextColor(dc, t), SetBkColor(dc, k);
      return BitBlt(dc, x, y, w, ht, img.get(), 0, 0, SRCINVERT);
    }
    return BitBlt(dc, x, y, w, ht, img.get(), 0, 0, SRCCOPY);
  }
  MemDc m(mask);
  const COLORREF t = SetTextColor(dc, RGB(0, 0, 0)), k = SetBkColor(dc, RGB(255, 255, 255));
  // Where the mask is white, the AND keeps the background and the XOR with black changes nothing.
  // Where it is black, the AND gives 0 and the XOR puts the image's pixel there.
  BitBlt(dc, x, y, w, ht, m.get(), 0, 0, SRCAND);
  // The caller's DC gets its own colours back.
  SetTextColor(dc, t), SetBkColor(dc, k);
  return BitBlt(dc, x, y, w, ht, img.get(), 0, 0, SRCINVERT);
}

BOOL ImageList_Draw(HIMAGELIST h, int index, HDC dc, int x, int y, UINT style) {
  return ImageList_DrawEx(h, index, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

BOOL ImageList_GetIconSize(HIMAGELIST h, int* cx, int* cy) {
  auto l = list_of(h);
  if (!l || !cx || !cy) return FALSE;
  *cx = l->cx;
  *cy = l->cy;
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST h, COLORREF colour) {
  auto l = list_of(h);
  // Returns the colour that was set before.
  return l ? std::exchange(l->bk, colour) : CLR_NONE;
}

COLORREF ImageList_GetBkColor(HIMAGELIST h) {
  auto l = list_of(h);
  return l ? l->bk : CLR_NONE;
}

HICON ImageList_GetIcon(HIMAGELIST h, int index, UINT) {
  auto l = list_of(h);
  if (!l || index < 0 || index >= static_cast<int>(l->images.size())) return nullptr;
  UniqueHBitmap mask(CreateBitmap(l->cx, l->cy, 1, 1, nullptr));
  if (l->masks[static_cast<size_t>(index)]) {
    MemDc from(l->masks[static_cast<size_t>(index)].get()), to(mask.get());
    BitBlt(to.get(), 0, 0, l->cx, l->cy, from.get(), 0, 0, SRCCOPY);
  }
  ICONINFO ii{TRUE, 0, 0, mask.get(), l->images[static_cast<size_t>(index)].get()};
  return CreateIconIndirect(&ii);
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) {
  // Only the structure's size is checked; the requested classes are not looked at.
  if (!icc || icc->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

void InitCommonControls() {}
