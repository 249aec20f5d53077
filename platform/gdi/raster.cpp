// Raster operations: blits between DCs and from DIBs, pattern fills, pixels,
// and the rectangle helpers built on them.
#include "dib.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>

namespace platform::gdi {
namespace {

// The & 7 folds any coordinate, negative ones too, into the 8 x 8 cell: x = -1 becomes 7, so the
// hatch runs unbroken across zero. The default case is both diagonals together.
bool hatch_bit(int hatch, int x, int y) {
  x &= 7;
  y &= 7;
  switch (hatch) {
    case HS_HORIZONTAL: return y == 7;
    case HS_VERTICAL: return x == 7;
    case HS_FDIAGONAL: return ((x - y) & 7) == 0;
    case HS_BDIAGONAL: return ((x + y) & 7) == 7;
    case HS_CROSS: return y == 7 || x == 7;
    default: return ((x - y) & 7) == 0 || ((x + y) & 7) == 7;
  }
}

// A ROP3 code is a truth table of 8 bits, indexed by pattern * 4 + source * 2 + destination. The
// source matters if bits two places apart differ. SRCCOPY, code 0xCC, gives 0x33 against 0x00, so
// it does; PATCOPY, 0xF0, gives 0x30 on both sides, so it does not.
bool rop_uses_source(DWORD rop) {
  const DWORD c = (rop >> 16) & 0xFF;
  return ((c >> 2) & 0x33) != (c & 0x33);
}

// The same test for the pattern, whose entries lie four bits apart, so the two halves of the code
// are compared. DSTINVERT, 0x55, has 5 in both and needs no brush.
bool rop_uses_pattern(DWORD rop) {
  const DWORD c = (rop >> 16) & 0xFF;
  return ((c >> 4) & 0x0F) != (c & 0x0F);
}

}  // namespace

// sx and sy are pixels of the target bitmap, not of the shape, so neighbouring fills with one
// brush join without a seam. The second modulo brings negative remainders back into range: with a
// width of 8, sx = -1 gives -1, then 7.
uint32_t Paint::at(int sx, int sy) const {
  if (kind != Kind::Pattern || !pattern) return raw;
  const int px = ((sx % pattern->width) + pattern->width) % pattern->width;
  const int py = ((sy % pattern->height) + pattern->height) % pattern->height;
  return pattern->get(px, py);
}

// Tells whether the brush touches this pixel at all. The set bits are kept only for hatches, so an
// empty pattern_set means the paint covers every pixel. Callers ask here before they call at().
bool Paint::draws(int sx, int sy) const {
  if (kind == Kind::None) return false;
  if (!transparent_gaps || pattern_set.empty()) return true;
  return pattern_set[static_cast<size_t>((sy & 7) * 8 + (sx & 7))] != 0;
}

// The colour is turned into the target's own pixel value here, so the paint fits only bitmaps with
// the same depth and colour table.
Paint solid_paint(const Bitmap& target, COLORREF colour) {
  Paint p;
  p.kind = Paint::Kind::Solid;
  p.raw = target.raw_of(colour);
  return p;
}

// Resolves a brush into raw values for one target. The DC's text and background colours and its
// background mode are read now, so a paint must be made again after any of them changes. A missing
// or null brush gives Kind::None, which the fill functions take as nothing to draw.
Paint paint_of_brush(const Dc& dc, const Bitmap& target, HGDIOBJ brush) {
  auto o = find_object(resolve_brush(static_cast<HBRUSH>(brush)), OBJ_BRUSH);
  Paint p;
  if (!o || o->brush.style == BS_NULL) return p;
  const Brush& b = o->brush;
  if (b.style == BS_SOLID) return solid_paint(target, b.colour);
  p.kind = Paint::Kind::Pattern;
  if (b.style == BS_HATCHED) {
    auto pat = Bitmap::make(8, 8, target.bpp, false);
    // The pattern will hold raw values of the target, so it shares the target's colour table as
    // well as its depth.
    pat->colors = target.colors;
    p.pattern_set.resize(64);
    const uint32_t fg = target.raw_of(b.colour), bg = target.raw_of(dc.state.bk);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool on = hatch_bit(b.hatch, x, y);
        pat->set(x, y, on ? fg : bg);
        // Which pixels are lines is kept apart from their colours, because the line and background
        // colours may map to the same raw value.
        p.pattern_set[static_cast<size_t>(y * 8 + x)] = on;
      }
    // In opaque mode the gaps are painted with the background colour stored above; in transparent
    // mode draws() skips them.
    p.transparent_gaps = dc.state.bk_mode == TRANSPARENT;
    p.pattern = std::move(pat);
    return p;
  }
  // A pattern bitmap, converted once to the target's values; monochrome
  // patterns take the DC's text and background colours.
  const Bitmap& src = *b.pattern;
  auto pat = Bitmap::make(src.width, src.height, target.bpp, false);
  pat->colors = target.colors;
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x) {
      const uint32_t r = src.get(x, y);
      // In a monochrome pattern a 0 bit takes the text colour and a 1 bit the background colour;
      // other patterns go through their own colours.
      const COLORREF c = src.mono() ? (r ? dc.state.bk : dc.state.text) : src.colour_of(r);
      pat->set(x, y, target.raw_of(c));
    }
  p.pattern = std::move(pat);
  return p;
}

// Combines whole raw values bit by bit. Results that come from an inversion also have bits set
// above the pixel's depth, so callers mask them before storing.
uint32_t apply_rop3(DWORD rop, uint32_t pat, uint32_t src, uint32_t dst) {
  const DWORD code = (rop >> 16) & 0xFF;
  switch (code) {
    // Shortcuts for common codes; each gives what the loop below would.
    case 0xCC: return src;
    case 0x88: return src & dst;
    case 0x66: return src ^ dst;
    case 0xEE: return src | dst;
    case 0xF0: return pat;
    case 0x00: return 0;
    case 0xFF: return ~0u;
    default: break;
  }
  // Each set bit i of the code adds the case where pattern, source and destination equal bits 2, 1
  // and 0 of i. Code 0x5A has bits 1, 3, 4 and 6: the first two give ~pat & dst, the others pat &
  // ~dst, together pat ^ dst.
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(code & (1u << i))) continue;
    r |= ((i & 4) ? pat : ~pat) & ((i & 2) ? src : ~src) & ((i & 1) ? dst : ~dst);
  }
  return r;
}

// r is in device units of the DC; adding the origin moves it to the bitmap's pixels, where the
// clip is held too. A paint of Kind::None returns at once whatever the operation, so a caller
// whose ROP ignores the pattern still has to pass a real paint.
void fill_rect_device(const Target& t, RECT r, const Paint& p, DWORD rop) {
  if (!t.ok() || p.kind == Paint::Kind::None) return;
  OffsetRect(&r, t.origin.x, t.origin.y);
  const int x0 = std::max(r.left, t.clip.left), x1 = std::min(r.right, t.clip.right);
  const int y0 = std::max(r.top, t.clip.top), y1 = std::min(r.bottom, t.clip.bottom);
  const uint32_t mask = t.bmp->raw_mask();
  if (x0 >= x1 || y0 >= y1) return;
  // Solid fills of whole-byte pixels (every window background) copy the
  // first pixel's bytes along the first row and that row down the others.
  if (p.kind == Paint::Kind::Solid && rop == PATCOPY && t.bmp->bpp >= 8) {
    const size_t bytes = static_cast<size_t>(t.bmp->bpp / 8);
    const size_t span = bytes * static_cast<size_t>(x1 - x0);
    t.bmp->set(x0, y0, p.raw & mask);
    uint8_t* first = t.bmp->row(y0) + bytes * static_cast<size_t>(x0);
    // The filled part doubles on each pass and the copy never overlaps it. For ten 4-byte pixels,
    // 40 bytes, done is 4, 8, 16 and 32, and the last copy is cut to the 8 bytes left.
    for (size_t done = bytes; done < span; done *= 2) std::memcpy(first + done, first, std::min(done, span - done));
    for (int y = y0 + 1; y < y1; ++y) std::memcpy(t.bmp->row(y) + bytes * static_cast<size_t>(x0), first, span);
    return;
  }
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      if (!p.draws(x, y)) continue;
      // PATCOPY needs no read of the destination. The source goes in as 0, so only operations that
      // do not use a source belong here.
      const uint32_t v = rop == PATCOPY ? p.at(x, y) : apply_rop3(rop, p.at(x, y), 0, t.bmp->get(x, y));
      t.bmp->set(x, y, v & mask);
    }
}

// Takes device coordinates and adds the origin itself, so callers must not add it first. Pixels
// outside the clip are dropped, and raw is stored unmasked.
void put_pixel_device(const Target& t, int x, int y, uint32_t raw) {
  x += t.origin.x;
  y += t.origin.y;
  if (t.bmp && t.inside(x, y)) t.bmp->set(x, y, raw);
}

// The common path of the blits. The destination is logical, while the source rectangle is already
// in pixels of src. src_state is null for DIB sources, which changes how colours become
// monochrome. Having nothing to draw on or an empty destination counts as success; only an
// operation that needs a source and has none, or an empty one, fails.
bool blit(Dc& dst, RECT dst_logical, const Bitmap* src, const DcState* src_state, int sx, int sy, int scx, int scy,
          DWORD rop) {
  const Target t = target_of(dst);
  if (!t.ok()) return true;
  // The picture is mirrored only when one side runs backwards and the other does not; two
  // reversals cancel. This must be read before the negative source extents are turned positive
  // below.
  const bool flip_x = (dst_logical.right < dst_logical.left) != (scx < 0);
  const bool flip_y = (dst_logical.bottom < dst_logical.top) != (scy < 0);
  RECT d = rect_to_device(dst.state, dst_logical);
  // A negative extent is restated from its low end: sx = 10 with scx = -4 becomes sx = 6 with scx
  // = 4.
  if (scx < 0) sx += scx, scx = -scx;
  if (scy < 0) sy += scy, scy = -scy;
  const int w = d.right - d.left, h = d.bottom - d.top;
  if (w <= 0 || h <= 0) return true;
  const bool with_src = rop_uses_source(rop);
  if (with_src && (!src || scx <= 0 || scy <= 0)) return false;
  Bitmap& out = *t.bmp;
  const uint32_t mask = out.raw_mask();
  Paint pat;
  if (rop_uses_pattern(rop)) pat = paint_of_brush(dst, out, dst.state.brush);
  // Without a pattern in the operation a solid paint stands in, so the pixel loop can call at()
  // without a test.
  if (pat.kind == Paint::Kind::None) pat = solid_paint(out, 0);

  // Source values in the destination's terms.
  std::vector<uint32_t> lut;
  const uint32_t text_raw = out.raw_of(dst.state.text), bk_raw = out.raw_of(dst.state.bk);
  // Monochrome to colour maps 0 to the destination's text colour and 1 to its background. Colour
  // to monochrome gives 1 just where the pixel equals the source DC's background colour; without a
  // source DC, raw_of picks the value.
  auto convert = [&](uint32_t raw) -> uint32_t {
    if (src->mono()) return out.mono() ? raw : (raw ? bk_raw : text_raw);
    const COLORREF c = src->colour_of(raw);
    if (out.mono()) {
      if (src_state) return c == src_state->bk ? 1u : 0u;
      return out.raw_of(c);
    }
    return out.raw_of(c);
  };
  // An indexed source has few values, at 8 bits 256, so each is converted once here instead of
  // once per pixel.
  if (with_src && src->indexed()) {
    lut.resize(size_t{1} << src->bpp);
    for (uint32_t i = 0; i < lut.size(); ++i) lut[i] = convert(i);
  }
  // With no colour table on either side raw values pass unchanged.
  const bool straight = with_src && !src->indexed() && !out.indexed();
  auto source_at = [&](int x, int y) -> uint32_t {
    const uint32_t raw = src->get(x, y);
    if (straight) return raw;
    return lut.empty() ? convert(raw) : lut[raw];
  };
  const bool shrink_x = scx > w, shrink_y = scy > h;
  const int mode = dst.state.stretch;
  // These two modes merge all the source pixels that fall on one destination pixel, by AND or by
  // OR. Other modes, and stretches that do not shrink, take a single source pixel.
  const bool combine = (shrink_x || shrink_y) && (mode == BLACKONWHITE || mode == WHITEONBLACK);

  const int x0 = std::max<int>(d.left + t.origin.x, t.clip.left), x1 = std::min<int>(d.right + t.origin.x, t.clip.right);
  const int y0 = std::max<int>(d.top + t.origin.y, t.clip.top), y1 = std::min<int>(d.bottom + t.origin.y, t.clip.bottom);
  for (int y = y0; y < y1; ++y) {
    // The offset is taken from the unclipped rectangle, so clipping hides part of the picture
    // without shifting or rescaling it.
    int v = y - t.origin.y - d.top;
    if (flip_y) v = h - 1 - v;
    for (int x = x0; x < x1; ++x) {
      uint32_t s = 0;
      if (with_src) {
        int u = x - t.origin.x - d.left;
        if (flip_x) u = w - 1 - u;
        // The product is 64-bit so that large extents do not overflow. Doubling 2 pixels to 4
        // takes source offsets 0, 0, 1, 1; halving 4 to 2 takes 0 and 2.
        const int px = sx + static_cast<int>(static_cast<long long>(u) * scx / w);
        const int py = sy + static_cast<int>(static_cast<long long>(v) * scy / h);
        // Where the source rectangle reaches past its bitmap the destination keeps its pixels.
        if (px < 0 || py < 0 || px >= src->width || py >= src->height) continue;
        s = source_at(px, py);
        if (combine) {
          // The block ends where the next destination pixel's begins, but holds at least one
          // pixel, as one axis may shrink while the other grows. Halving 4 to 2, u = 1 covers
          // offsets 2 and 3.
          const int ex = std::min(src->width, std::max(px + 1, sx + static_cast<int>(static_cast<long long>(u + 1) * scx / w)));
          const int ey = std::min(src->height, std::max(py + 1, sy + static_cast<int>(static_cast<long long>(v + 1) * scy / h)));
          for (int yy = py; yy < ey; ++yy)
            for (int xx = px; xx < ex; ++xx) s = mode == BLACKONWHITE ? (s & source_at(xx, yy)) : (s | source_at(xx, yy));
        }
      }
      out.set(x, y, apply_rop3(rop, pat.at(x, y), s, out.get(x, y)) & mask);
    }
  }
  return true;
}

}  // namespace platform::gdi

using namespace platform::gdi;

namespace {

// The source rectangle of a DC in its bitmap's pixels.
bool source_rect(const Dc& src, int x, int y, int cx, int cy, int& sx, int& sy, int& scx, int& scy) {
  if (!src.surface) return false;
  // Both corners are mapped rather than the size, so the source DC's scale and direction show in
  // scx and scy. They can come out negative, which blit handles.
  const POINT a = to_device(src.state, POINT{x, y});
  const POINT b = to_device(src.state, POINT{x + cx, y + cy});
  sx = a.x + src.origin.x;
  sy = a.y + src.origin.y;
  scx = b.x - a.x;
  scy = b.y - a.y;
  return true;
}

BOOL stretch(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, int cx1, int cy1, DWORD rop) {
  auto d = dc_or_fail(dst);
  if (!d) return FALSE;
  std::shared_ptr<Dc> s;
  int sx = 0, sy = 0, scx = 0, scy = 0;
  // The source DC is looked up only if the operation reads it, so a null src is fine for PATCOPY
  // or BLACKNESS.
  if (rop_uses_source(rop)) {
    s = dc_or_fail(src);
    if (!s) return FALSE;
    if (!source_rect(*s, x1, y1, cx1, cy1, sx, sy, scx, scy)) return TRUE;  // the display: nothing to read
  }
  // Keep the source bitmap alive even if another thread deselects it.
  std::shared_ptr<Bitmap> keep = s ? s->surface : nullptr;
  return blit(*d, RECT{x, y, x + cx, y + cy}, keep.get(), s ? &s->state : nullptr, sx, sy, scx, scy, rop) ? TRUE
                                                                                                          : FALSE;
}

}  // namespace

// Equal logical sizes on both sides; the picture is still scaled if the two DCs map them to
// different device sizes.
BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop) {
  return stretch(dst, x, y, cx, cy, src, x1, y1, cx, cy, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, int cx1, int cy1, DWORD rop) {
  return stretch(dst, x, y, cx, cy, src, x1, y1, cx1, cy1, rop);
}

BOOL PatBlt(HDC dc, int x, int y, int cx, int cy, DWORD rop) {
  // There is no source to give blit, so such operations are refused before the DC is looked up.
  if (rop_uses_source(rop)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto d = dc_or_fail(dc);
  return d && blit(*d, RECT{x, y, x + cx, y + cy}, nullptr, nullptr, 0, 0, 0, 0, rop) ? TRUE : FALSE;
}

// Unpacks the DIB into a temporary bitmap and blits from it. Since blit counts rows from the top,
// a bottom-up origin is turned over: in a DIB 100 high, y1 = 0 and cy1 = 20 start at row 80. The
// result is the number of rows asked for, even if clipping hid them.
int StretchDIBits(HDC dc, int x, int y, int cx, int cy, int x1, int y1, int cx1, int cy1, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
  auto d = dc_or_fail(dc);
  if (!d) return 0;
  auto f = read_dib_format(info, usage, d.get());
  if (!f || !bits) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto src = bitmap_from_dib(*f, bits);
  if (!src) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  // The source origin of a bottom-up DIB is its lower-left corner.
  const int top = f->bottom_up ? f->height - y1 - cy1 : y1;
  if (!blit(*d, RECT{x, y, x + cx, y + cy}, src.get(), nullptr, x1, top, cx1, cy1, rop)) return 0;
  return std::abs(cy1);
}

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD cx, DWORD cy, int x1, int y1, UINT start, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage) {
  auto d = dc_or_fail(dc);
  if (!d) return 0;
  auto f = read_dib_format(info, usage, d.get());
  if (!f || !bits || start != 0 || lines < static_cast<UINT>(f->height)) {
    // Bands of a DIB are not drawn piecemeal here.
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto src = bitmap_from_dib(*f, bits);
  if (!src) return 0;
  const int h = static_cast<int>(cy), w = static_cast<int>(cx);
  const int top = f->bottom_up ? f->height - y1 - h : y1;
  // One source pixel per device pixel, whatever the mapping.
  const POINT at = to_device(d->state, POINT{x, y});
  // The mapping becomes one to one so that blit leaves the already mapped rectangle as it is; the
  // point above must therefore be mapped first. Colours and stretch mode stay in force, and the
  // whole state is put back whatever blit returns.
  DcState saved = d->state;
  d->state.map_mode = MM_TEXT;
  d->state.window_org = d->state.viewport_org = POINT{0, 0};
  d->state.window_ext = d->state.viewport_ext = SIZE{1, 1};
  const bool ok = blit(*d, RECT{at.x, at.y, at.x + w, at.y + h}, src.get(), nullptr, x1, top, w, h, SRCCOPY);
  d->state = saved;
  return ok ? static_cast<int>(lines) : 0;
}

// A point outside the clip gives CLR_INVALID, as does a DC without a bitmap.
COLORREF GetPixel(HDC dc, int x, int y) {
  auto d = find_dc(dc);
  if (!d) return CLR_INVALID;
  const Target t = target_of(*d);
  const POINT p = to_device(d->state, POINT{x, y});
  const int sx = p.x + t.origin.x, sy = p.y + t.origin.y;
  if (!t.bmp || !t.inside(sx, sy)) return CLR_INVALID;
  return t.bmp->colour_of(t.bmp->get(sx, sy));
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
  auto d = find_dc(dc);
  if (!d) return CLR_INVALID;
  const Target t = target_of(*d);
  const POINT p = to_device(d->state, POINT{x, y});
  if (!t.bmp) return CLR_INVALID;
  const uint32_t raw = t.bmp->raw_of(colour);
  if (!t.inside(p.x + t.origin.x, p.y + t.origin.y)) return CLR_INVALID;
  // put_pixel_device adds the origin, so it gets the point without it, unlike the test above.
  put_pixel_device(t, p.x, p.y, raw);
  // The colour returned is the one the bitmap could hold, which may differ from the one asked for.
  return t.bmp->colour_of(raw);
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  auto d = find_dc(dc);
  if (!d || !rect) return 0;
  const Target t = target_of(*d);
  // With no bitmap to draw on the call still reports success.
  if (!t.bmp) return 1;
  fill_rect_device(t, rect_to_device(d->state, *rect), paint_of_brush(*d, *t.bmp, brush));
  return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  auto d = find_dc(dc);
  if (!d || !rect) return 0;
  const Target t = target_of(*d);
  if (!t.bmp) return 1;
  const RECT r = rect_to_device(d->state, *rect);
  if (r.right <= r.left || r.bottom <= r.top) return 1;
  const Paint p = paint_of_brush(*d, *t.bmp, brush);
  // Four strips one device pixel thick, whatever the mapping's scale, all inside the rectangle.
  fill_rect_device(t, RECT{r.left, r.top, r.right, r.top + 1}, p);
  fill_rect_device(t, RECT{r.left, r.bottom - 1, r.right, r.bottom}, p);
  fill_rect_device(t, RECT{r.left, r.top, r.left + 1, r.bottom}, p);
  fill_rect_device(t, RECT{r.right - 1, r.top, r.right, r.bottom}, p);
  return 1;
}

BOOL InvertRect(HDC dc, const RECT* rect) {
  auto d = find_dc(dc);
  if (!d || !rect) return FALSE;
  const Target t = target_of(*d);
  // DSTINVERT ignores the paint's value, but the paint must not be Kind::None or nothing would be
  // drawn. A second call restores the pixels.
  if (t.bmp) fill_rect_device(t, rect_to_device(d->state, *rect), solid_paint(*t.bmp, 0), DSTINVERT);
  return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
  auto d = find_dc(dc);
  if (!d || !rect) return FALSE;
  const Target t = target_of(*d);
  if (!t.bmp) return TRUE;
  RECT r = rect_to_device(d->state, *rect);
  OffsetRect(&r, t.origin.x, t.origin.y);
  // A dotted frame drawn with XOR, so a second call takes it away again.
  const uint32_t mask = t.bmp->raw_mask();
  // The parity comes from bitmap coordinates, so the same rectangle hits the same dots when it is
  // drawn again.
  auto dot = [&](int x, int y) {
    if (((x + y) & 1) == 0 && t.inside(x, y)) t.bmp->set(x, y, (t.bmp->get(x, y) ^ mask) & mask);
  };
  for (int x = r.left; x < r.right; ++x) {
    dot(x, r.top);
    // Each pixel may be toggled only once, or XOR would undo it. Hence this test for a frame one
    // pixel high, the one below for one pixel wide, and the side loop that leaves out the corners.
    if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    dot(r.left, y);
    if (r.right - 1 > r.left) dot(r.right - 1, y);
  }
  return TRUE;
}

BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
  auto d = find_dc(dc);
  if (!d || !rect) return FALSE;
  const Target t = target_of(*d);
  RECT r = rect_to_device(d->state, *rect);
  // Draws one ring and then shrinks r on the flagged sides, so the next ring falls inside it. The
  // shrinking happens without a bitmap too, as BF_ADJUST reports it. The bottom and right strips
  // come last and own the corners they share with the others.
  auto ring = [&](COLORREF top_left, COLORREF bottom_right) {
    if (t.bmp && r.right > r.left && r.bottom > r.top) {
      const Paint tl = solid_paint(*t.bmp, top_left), br = solid_paint(*t.bmp, bottom_right);
      if (flags & BF_TOP) fill_rect_device(t, RECT{r.left, r.top, r.right, r.top + 1}, tl);
      if (flags & BF_LEFT) fill_rect_device(t, RECT{r.left, r.top, r.left + 1, r.bottom}, tl);
      if (flags & BF_BOTTOM) fill_rect_device(t, RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
      if (flags & BF_RIGHT) fill_rect_device(t, RECT{r.right - 1, r.top, r.right, r.bottom}, br);
    }
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
  };
  // The outer ring must come before the inner one. If both raised and sunken are set, raised wins.
  if (edge & BDR_RAISEDOUTER) ring(sys_colour(COLOR_3DLIGHT), sys_colour(COLOR_3DDKSHADOW));
  else if (edge & BDR_SUNKENOUTER) ring(sys_colour(COLOR_3DSHADOW), sys_colour(COLOR_3DHIGHLIGHT));
  if (edge & BDR_RAISEDINNER) ring(sys_colour(COLOR_3DHIGHLIGHT), sys_colour(COLOR_3DSHADOW));
  else if (edge & BDR_SUNKENINNER) ring(sys_colour(COLOR_3DDKSHADOW), sys_colour(COLOR_3DLIGHT));
  // Gives back what the rings left, in logical units: with all four sides, two rings and a
  // one-to-one mapping, 0, 0, 20, 20 becomes 2, 2, 18, 18.
  if (flags & BF_ADJUST) *rect = RECT{to_logical(d->state, POINT{r.left, r.top}).x, to_logical(d->state, POINT{r.left, r.top}).y,
                                      to_logical(d->state, POINT{r.right, r.bottom}).x,
                                      to_logical(d->state, POINT{r.right, r.bottom}).y};
  return TRUE;
}
