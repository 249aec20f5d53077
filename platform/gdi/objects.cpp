// The GDI object table: bitmaps, brushes, pens, fonts, palettes, regions,
// the stock objects, the system colours and icons.
#include "gdi_internal.h"

#include <platform/codepage.h>
#include <platform/handle_table.h>
#include <platform/text.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace platform::gdi {
namespace {

// Keeps GDI objects and icons in two handle tables and turns handles into shared pointers, so a
// caller that has looked an object up can go on using it after the handle is deleted. The Create
// calls build an Object through make, fill the member that matches its type tag and register it
// with add_object; the query calls go back through find_object, which can also insist on a type.
// The single Table is built on the first call to table(), together with the stock objects and
// system brushes. Those carry the stock flag, which DeleteObject checks before it removes
// anything.
struct Table {
  HandleTable<Object, HGDIOBJ> objects{kHandleRangeGdiObjects, ERROR_INVALID_HANDLE};
  HandleTable<Icon, HICON> icons{kHandleRangeIcons, ERROR_INVALID_CURSOR_HANDLE};
  // Indexed by the stock object constants. A slot that table() does not fill stays null, so
  // stock_object can return null for an index inside the range too.
  std::array<HGDIOBJ, 20> stock{};
  // Indexed by COLOR_* value, in the same order as kSysColours.
  std::array<HGDIOBJ, 31> sys_brushes{};
};

// The classic scheme, as a fresh desktop of the OS shows it.
constexpr COLORREF kSysColours[31] = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240), RGB(192, 192, 192), RGB(10, 36, 106),
    RGB(212, 208, 200)};

// The type tag decides which member of the Object has meaning; the others keep their defaults.
// Typed lookups and GetObjectW rely on it, so it must agree with the member the caller fills in
// next.
std::shared_ptr<Object> make(DWORD type) {
  auto o = std::make_shared<Object>();
  o->type = type;
  return o;
}

// Fields not set here stay zero. The heights passed in are negative, which in a LOGFONT asks for a
// character height instead of a cell height.
LOGFONTW stock_font(LONG height, std::u16string_view face, LONG weight) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = ANSI_CHARSET;
  copy_to_fixed(std::span<WCHAR>(lf.lfFaceName), face);
  return lf;
}

// The function-local static makes the first call build the table exactly once, even when threads
// race for it. The table is never deleted, so handles still resolve while other statics are being
// destroyed at exit.
Table& table() {
  static Table* t = [] {
    auto* p = new Table;
    // The helpers add through p->objects and not add_object: that would call table() again while
    // its static is still being initialised.
    auto brush = [&](COLORREF c, UINT style = BS_SOLID) {
      auto o = make(OBJ_BRUSH);
      o->stock = true;
      o->brush.style = style;
      o->brush.colour = c;
      return p->objects.add(o);
    };
    auto pen = [&](int style, COLORREF c) {
      auto o = make(OBJ_PEN);
      o->stock = true;
      o->pen = Pen{style, 1, c};
      return p->objects.add(o);
    };
    auto font = [&](LOGFONTW lf) {
      auto o = make(OBJ_FONT);
      o->stock = true;
      o->font = lf;
      return p->objects.add(o);
    };
    p->stock[WHITE_BRUSH] = brush(RGB(255, 255, 255));
    p->stock[LTGRAY_BRUSH] = brush(RGB(192, 192, 192));
    p->stock[GRAY_BRUSH] = brush(RGB(128, 128, 128));
    p->stock[DKGRAY_BRUSH] = brush(RGB(64, 64, 64));
    p->stock[BLACK_BRUSH] = brush(RGB(0, 0, 0));
    // BS_NULL is what marks this brush as drawing nothing; the colour 0 has no meaning here.
    p->stock[NULL_BRUSH] = brush(0, BS_NULL);
    p->stock[WHITE_PEN] = pen(PS_SOLID, RGB(255, 255, 255));
    p->stock[BLACK_PEN] = pen(PS_SOLID, RGB(0, 0, 0));
    p->stock[NULL_PEN] = pen(PS_NULL, 0);
    p->stock[OEM_FIXED_FONT] = font(stock_font(-12, u"Courier New", FW_NORMAL));
    p->stock[ANSI_FIXED_FONT] = font(stock_font(-12, u"Courier New", FW_NORMAL));
    p->stock[ANSI_VAR_FONT] = font(stock_font(-11, u"MS Sans Serif", FW_NORMAL));
    p->stock[SYSTEM_FONT] = font(stock_font(-13, u"System", FW_BOLD));
    p->stock[DEVICE_DEFAULT_FONT] = font(stock_font(-13, u"System", FW_BOLD));
    p->stock[SYSTEM_FIXED_FONT] = font(stock_font(-12, u"Courier New", FW_NORMAL));
    p->stock[DEFAULT_GUI_FONT] = font(stock_font(-11, u"MS Shell Dlg", FW_NORMAL));
    {
      auto o = make(OBJ_PAL);
      o->stock = true;
      // The 20 static colours of a palette device.
      const COLORREF statics[20] = {
          RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),   RGB(0, 0, 128),
          RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192), RGB(192, 220, 192), RGB(166, 202, 240),
          RGB(255, 251, 240), RGB(160, 160, 164), RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),
          RGB(255, 255, 0),   RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255)};
      // The order of the entries matters, since GetNearestPaletteIndex returns positions in this
      // list. The last field is the entry's flags.
      for (COLORREF c : statics) o->palette.entries.push_back({GetRValue(c), GetGValue(c), GetBValue(c), 0});
      p->stock[DEFAULT_PALETTE] = p->objects.add(o);
    }
    p->stock[DC_BRUSH] = brush(RGB(255, 255, 255));
    p->stock[DC_PEN] = pen(PS_SOLID, RGB(0, 0, 0));
    // These are marked stock as well, so a program that passes a system brush to DeleteObject gets
    // TRUE and the brush stays usable.
    for (int i = 0; i < 31; ++i) p->sys_brushes[static_cast<size_t>(i)] = brush(kSysColours[i]);
    return p;
  }();
  return *t;
}

}  // namespace

HGDIOBJ add_object(std::shared_ptr<Object> object) { return table().objects.add(std::move(object)); }

std::shared_ptr<Object> find_object(HGDIOBJ handle) { return table().objects.find(handle); }

// A live handle of another type gives null, just like an unknown one, so callers can't tell the
// two apart. No type check is needed after this call.
std::shared_ptr<Object> find_object(HGDIOBJ handle, DWORD type) {
  auto o = find_object(handle);
  return o && o->type == type ? o : nullptr;
}

HBITMAP add_bitmap(std::shared_ptr<Bitmap> bitmap) {
  auto o = make(OBJ_BITMAP);
  o->bitmap = std::move(bitmap);
  return static_cast<HBITMAP>(add_object(std::move(o)));
}

// The result shares the pixels with the table's object. Code that must keep them unchanged takes a
// detached_copy, as CreatePatternBrush does.
std::shared_ptr<Bitmap> bitmap_of(HBITMAP handle) {
  auto o = find_object(handle, OBJ_BITMAP);
  return o ? o->bitmap : nullptr;
}

HICON add_icon(std::shared_ptr<Icon> icon) { return table().icons.add(std::move(icon)); }

std::shared_ptr<Icon> find_icon(HICON icon) { return table().icons.find(icon); }

// The first part of the result says whether the handle was live, not whether the icon went away. A
// shared icon is kept but still gives true, so DestroyIcon reports success for it.
bool remove_icon(HICON icon) {
  return table().icons.remove_if(icon, [](const Icon& i) { return !i.shared; }).first;
}

// An index outside 0 to 19 gives null and sets no error.
HGDIOBJ stock_object(int index) {
  if (index < 0 || index >= 20) return nullptr;
  return table().stock[static_cast<size_t>(index)];
}

// An index out of range gives 0, the same value as black, so the result alone does not reveal a
// bad index.
COLORREF sys_colour(int index) { return index >= 0 && index < 31 ? kSysColours[index] : 0; }

// Values 1 to 31 are taken as a colour index plus one, and anything else passes through unchecked,
// null included. For example COLOR_WINDOW is 5, so a caller passes 6 and gets sys_brushes[5], the
// white one.
HGDIOBJ resolve_brush(HBRUSH brush) {
  const auto v = reinterpret_cast<uintptr_t>(brush);
  if (v >= 1 && v <= 31) return table().sys_brushes[v - 1];
  return brush;
}

}  // namespace platform::gdi

using namespace platform::gdi;

HGDIOBJ GetStockObject(int index) { return stock_object(index); }

DWORD GetSysColor(int index) { return sys_colour(index); }

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= 31) return nullptr;
  return static_cast<HBRUSH>(table().sys_brushes[static_cast<size_t>(index)]);
}

// There are three outcomes for a live handle: an ordinary object is removed, a stock object is
// kept but reported as TRUE, and a bitmap selected into a DC is kept and reported as FALSE without
// setting an error. Removal only drops the table's reference, so a drawing call that holds the
// object can finish.
BOOL DeleteObject(HGDIOBJ object) {
  BOOL answer = TRUE;
  const auto [live, deleted] = table().objects.remove_if(object, [&](const Object& o) {
    // Leaves answer at TRUE: the object stays, yet the caller sees success.
    if (o.stock) return false;
    // The OS refuses to delete a bitmap that a DC still holds.
    if (o.bitmap && o.bitmap->selected_in) answer = FALSE;
    return answer == TRUE;
  });
  if (!live) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return answer;
}

// Objects are tried first, then DCs. Surface and display DCs both report OBJ_DC; only the memory
// kind is told apart.
DWORD GetObjectType(HGDIOBJ object) {
  if (auto o = find_object(object)) return o->type;
  if (auto dc = find_dc(static_cast<HDC>(object))) return dc->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}

int GetObjectW(HGDIOBJ object, int size, LPVOID out) {
  auto o = find_object(object);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // Shared size rule: a null buffer asks for the size needed, a short buffer gets the leading
  // bytes that fit, and a size of zero or less copies nothing and returns 0.
  auto give = [&](const auto& value) -> int {
    const int need = static_cast<int>(sizeof(value));
    if (!out) return need;
    const int n = std::min(size, need);
    if (n <= 0) return 0;
    std::memcpy(out, &value, static_cast<size_t>(n));
    return n;
  };
  switch (o->type) {
    case OBJ_BITMAP: {
      const Bitmap& b = *o->bitmap;
      DIBSECTION ds{};
      ds.dsBm.bmWidth = b.width;
      ds.dsBm.bmHeight = b.height;
      // A DIB section reports its real DWORD-aligned stride, while other bitmaps report
      // WORD-aligned rows whatever their storage uses. A 10 pixel wide monochrome bitmap gives (10
      // + 15) / 16 = 1 word, so 2 bytes, though a DWORD-aligned row takes 4.
      ds.dsBm.bmWidthBytes = static_cast<LONG>(b.dib_section ? b.stride : ((b.width * b.bpp + 15) / 16) * 2);
      ds.dsBm.bmPlanes = 1;
      ds.dsBm.bmBitsPixel = static_cast<WORD>(b.bpp);
      // Points straight into the bitmap's storage, so it is valid only while the bitmap lives.
      // Other bitmaps give null.
      ds.dsBm.bmBits = b.dib_section ? const_cast<uint8_t*>(b.storage.data()) : nullptr;
      // The full DIBSECTION needs a size that holds all of it; with less, even a DIB section
      // answers with the plain BITMAP part. This also applies to a size query with a null buffer.
      if (b.dib_section && size >= static_cast<int>(sizeof(DIBSECTION))) {
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = b.width;
        // A negative height is the DIB convention for rows stored top-down.
        ds.dsBmih.biHeight = b.bottom_up ? b.height : -b.height;
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = static_cast<WORD>(b.bpp);
        ds.dsBmih.biSizeImage = static_cast<DWORD>(b.stride * static_cast<size_t>(b.height));
        ds.dsBmih.biClrUsed = static_cast<DWORD>(b.colors.size());
        return give(ds);
      }
      return give(ds.dsBm);
    }
    case OBJ_BRUSH: return give(LOGBRUSH{o->brush.style, o->brush.colour, static_cast<ULONG_PTR>(o->brush.hatch)});
    case OBJ_PEN:
      return give(LOGPEN{static_cast<UINT>(o->pen.style), POINT{o->pen.width, 0}, o->pen.colour});
    case OBJ_FONT: return give(o->font);
    // For a palette the answer is only its entry count, as one WORD; the colours come from
    // GetPaletteEntries. A buffer smaller than a WORD gets nothing, not a partial copy.
    case OBJ_PAL: {
      const WORD n = static_cast<WORD>(o->palette.entries.size());
      if (!out) return static_cast<int>(sizeof(WORD));
      if (size < static_cast<int>(sizeof(WORD))) return 0;
      std::memcpy(out, &n, sizeof n);
      return sizeof(WORD);
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
}

// Only fonts hold text that differs between the two forms. Other types, and unknown handles with
// their error, are left to GetObjectW.
int GetObjectA(HGDIOBJ object, int size, LPVOID out) {
  auto o = find_object(object, OBJ_FONT);
  if (!o) return GetObjectW(object, size, out);
  const LOGFONTW& w = o->font;
  LOGFONTA a{};
  // The fields before the face name have the same layout in both structures, so they are copied as
  // one block.
  std::memcpy(&a, &w, offsetof(LOGFONTA, lfFaceName));
  // Whole characters only: a double-byte character never loses its second
  // byte when the name is cut to the field.
  const std::u16string_view wide = platform::from_fixed(std::span<const char16_t>(w.lfFaceName));
  std::string face;
  // Converts ever longer prefixes and keeps the last that fits in 31 bytes, leaving room for the
  // terminator. With double-byte characters, 15 take 30 bytes and fit; the 16th would make 32, so
  // the name ends after 15.
  for (size_t k = 1; k <= wide.size(); ++k) {
    std::string longer = platform::wide_to_mb(wide.substr(0, k));
    if (longer.size() > LF_FACESIZE - 1) break;
    face = std::move(longer);
  }
  const size_t n = face.size();
  // No terminator is copied: the zeroed structure already supplies it after the name.
  std::memcpy(a.lfFaceName, face.data(), n);
  if (!out) return static_cast<int>(sizeof a);
  const int copied = std::min(size, static_cast<int>(sizeof a));
  if (copied <= 0) return 0;
  std::memcpy(out, &a, static_cast<size_t>(copied));
  return copied;
}

// Bits outside the style mask are dropped, a negative width becomes 0, and the top byte of the
// colour is cleared so that only the RGB part is stored.
HPEN CreatePen(int style, int width, COLORREF colour) {
  auto o = make(OBJ_PEN);
  o->pen = Pen{style & PS_STYLE_MASK, std::max(0, width), colour & 0x00FFFFFFu};
  return static_cast<HPEN>(add_object(std::move(o)));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (!pen) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Only the x part of the width counts; y is ignored.
  return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

// The style is not set because a Brush starts out as BS_SOLID.
HBRUSH CreateSolidBrush(COLORREF colour) {
  auto o = make(OBJ_BRUSH);
  o->brush.colour = colour & 0x00FFFFFFu;
  return static_cast<HBRUSH>(add_object(std::move(o)));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF colour) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto o = make(OBJ_BRUSH);
  o->brush.style = BS_HATCHED;
  o->brush.hatch = hatch;
  o->brush.colour = colour & 0x00FFFFFFu;
  return static_cast<HBRUSH>(add_object(std::move(o)));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  auto b = bitmap_of(bitmap);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto o = make(OBJ_BRUSH);
  o->brush.style = BS_PATTERN;
  // The brush keeps its own copy: the bitmap may be deleted at once.
  o->brush.pattern = detached_copy(b);
  return static_cast<HBRUSH>(add_object(std::move(o)));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    // Hands out the shared stock brush instead of a new object. The caller may still delete it,
    // since DeleteObject keeps stock objects.
    case BS_NULL: return static_cast<HBRUSH>(stock_object(NULL_BRUSH));
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    // For this style lbHatch carries a bitmap handle, not a hatch number.
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palNumEntries == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto o = make(OBJ_PAL);
  // The entries run on past the declared array, so the caller's memory must really hold
  // palNumEntries of them.
  o->palette.entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return static_cast<HPALETTE>(add_object(std::move(o)));
}

// A null buffer asks for the total number of entries, whatever start and count say. Otherwise the
// result is the number copied, and 0 for an unknown palette.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  auto o = find_object(palette, OBJ_PAL);
  if (!o) return 0;
  const auto& e = o->palette.entries;
  if (!entries) return static_cast<UINT>(e.size());
  // Must come before the subtraction below, which is unsigned and would wrap. With 256 entries,
  // start 250 and count 10, n becomes 6.
  if (start >= e.size()) return 0;
  const UINT n = std::min<UINT>(count, static_cast<UINT>(e.size()) - start);
  std::copy_n(e.begin() + start, n, entries);
  return n;
}

UINT GetSystemPaletteEntries(HDC, UINT, UINT, PALETTEENTRY*) { return 0; }

// Picks the smallest squared RGB distance; on a tie the lowest index wins because the comparison
// is strict. In the default palette RGB(200, 0, 0) is 72² = 5184 from entry 1 and 55² = 3025 from
// entry 13, so 13 is returned.
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour) {
  auto o = find_object(palette, OBJ_PAL);
  if (!o || o->palette.entries.empty()) return CLR_INVALID;
  UINT best = 0;
  // Negative means no entry has been compared yet, so the first one is always taken.
  long best_d = -1;
  for (UINT i = 0; i < o->palette.entries.size(); ++i) {
    const auto& p = o->palette.entries[i];
    const long dr = long(p.peRed) - GetRValue(colour), dg = long(p.peGreen) - GetGValue(colour),
               db = long(p.peBlue) - GetBValue(colour);
    const long d = dr * dr + dg * dg + db * db;
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto o = make(OBJ_REGION);
  // Corners may come in any order; sorting them keeps left <= right and top <= bottom. Corners
  // (30, 5) and (10, 8) are stored as 10, 5, 30, 8.
  o->region.rect = RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  return static_cast<HRGN>(add_object(std::move(o)));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// A region with no width or height still fills in the rectangle but returns NULLREGION. On
// RGN_ERROR the rectangle is left untouched.
int GetRgnBox(HRGN rgn, LPRECT rect) {
  auto o = find_object(rgn, OBJ_REGION);
  if (!o || !rect) return RGN_ERROR;
  *rect = o->region.rect;
  return IsRectEmpty(rect) ? NULLREGION : SIMPLEREGION;
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (!font) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto o = make(OBJ_FONT);
  o->font = *font;
  // The caller's name may fill the whole field without a terminator. Forcing one here keeps later
  // readers of the stored font inside the array.
  o->font.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(add_object(std::move(o)));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strike_out, DWORD charset, DWORD out_precision, DWORD clip_precision, DWORD quality,
                  DWORD pitch_and_family, LPCWSTR face) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Compared with zero before narrowing: a plain cast to BYTE would turn a true value such as 256
  // into 0.
  lf.lfItalic = static_cast<BYTE>(italic != 0);
  lf.lfUnderline = static_cast<BYTE>(underline != 0);
  lf.lfStrikeOut = static_cast<BYTE>(strike_out != 0);
  lf.lfCharSet = static_cast<BYTE>(charset);
  lf.lfOutPrecision = static_cast<BYTE>(out_precision);
  lf.lfClipPrecision = static_cast<BYTE>(clip_precision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitch_and_family);
  // With a null face the name stays empty from the zeroed structure.
  if (face) platform::copy_to_fixed(std::span<WCHAR>(lf.lfFaceName), std::u16string_view(face));
  return CreateFontIndirectW(&lf);
}
