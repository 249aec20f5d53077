// Bitmaps: device-dependent ones of the screen's depth or monochrome, DIB
// sections whose bits the caller reaches, and the conversions between DIBs
// and bitmaps.
#include "dib.h"

#include <algorithm>
#include <cstring>

namespace platform::gdi {
namespace {

// Far beyond any picture of a dialog; keeps a bad header from asking for
// gigabytes.
constexpr long long kMaxPixels = 1LL << 27;

}  // namespace

// Returns null for a non-positive side or more than 2^27 pixels, so 16384 by 8192 is the largest
// picture of its shape. The product is taken in 64 bits, since two large ints would overflow
// before the comparison. The depth is not checked here: callers pass 1, 4, 8, 24 or 32, and get()
// and set() treat any unlisted depth as 32.
std::shared_ptr<Bitmap> Bitmap::make(int width, int height, int bpp, bool bottom_up) {
  if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxPixels) return nullptr;
  auto b = std::make_shared<Bitmap>();
  b->width = width;
  b->height = height;
  b->bpp = bpp;
  b->bottom_up = bottom_up;
  b->stride = dib_stride(width, bpp);
  b->storage.assign(b->stride * static_cast<size_t>(height), 0);
  // Only monochrome gets a table here, black at 0 and white at 1. At 4 and 8 bits the caller has
  // to fill colors, because colour_of() turns an index without an entry into black.
  if (bpp == 1) b->colors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  return b;
}

// Gives a raw value: a table index up to 8 bits, otherwise a colour laid out as a COLORREF. There
// is no bounds check, so callers clip x and y first.
uint32_t Bitmap::get(int x, int y) const {
  const uint8_t* r = row(y);
  switch (bpp) {
    // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts it right by 5.
    case 1: return (r[x >> 3] >> (7 - (x & 7))) & 1u;
    // Two pixels share a byte, the even x in the high half.
    case 4: return (r[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu;
    case 8: return r[x];
    case 24: {
      // Bytes are stored blue, green, red, while a COLORREF has red lowest, so the order is
      // swapped: bytes 10 20 30 (hex) give 0x102030, whose red is 0x30.
      const uint8_t* p = r + 3 * static_cast<size_t>(x);
      return uint32_t(p[2]) | (uint32_t(p[1]) << 8) | (uint32_t(p[0]) << 16);
    }
    default: {
      const uint8_t* p = r + 4 * static_cast<size_t>(x);
      return uint32_t(p[2]) | (uint32_t(p[1]) << 8) | (uint32_t(p[0]) << 16);
    }
  }
}

// The inverse of get(), taking the same kind of raw value. Below 8 bits it rewrites only the
// pixel's own bits, as its neighbours share the byte.
void Bitmap::set(int x, int y, uint32_t raw) {
  uint8_t* r = row(y);
  switch (bpp) {
    case 1: {
      const uint8_t bit = static_cast<uint8_t>(0x80u >> (x & 7));
      if (raw & 1u)
        r[x >> 3] |= bit;
      else
        r[x >> 3] &= static_cast<uint8_t>(~bit);
      return;
    }
    case 4: {
      uint8_t& b = r[x >> 1];
      b = (x & 1) ? static_cast<uint8_t>((b & 0xF0u) | (raw & 0xFu)) : static_cast<uint8_t>((b & 0x0Fu) | ((raw & 0xFu) << 4));
      return;
    }
    case 8: r[x] = static_cast<uint8_t>(raw); return;
    case 24: {
      uint8_t* p = r + 3 * static_cast<size_t>(x);
      p[0] = static_cast<uint8_t>(raw >> 16);
      p[1] = static_cast<uint8_t>(raw >> 8);
      p[2] = static_cast<uint8_t>(raw);
      return;
    }
    default: {
      uint8_t* p = r + 4 * static_cast<size_t>(x);
      p[0] = static_cast<uint8_t>(raw >> 16);
      p[1] = static_cast<uint8_t>(raw >> 8);
      p[2] = static_cast<uint8_t>(raw);
      // The fourth byte carries no colour and get() ignores it; it is cleared so that stored
      // pixels have a fixed value there.
      p[3] = 0;
      return;
    }
  }
}

COLORREF Bitmap::colour_of(uint32_t raw) const {
  if (!indexed()) return raw & 0x00FFFFFFu;
  // A DIB may bring fewer entries than its depth can address, so an index past the table reads as
  // black instead of reaching outside it.
  if (raw >= colors.size()) return 0;
  const RGBQUAD& q = colors[raw];
  return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// For an indexed bitmap this picks the entry with the smallest squared RGB distance. In a black
// and white table, grey 128 is 49152 from black and 48387 from white, so it becomes white; grey
// 127 becomes black. On a tie the lowest index wins, and an empty table gives 0.
uint32_t Bitmap::raw_of(COLORREF colour) const {
  if (!indexed()) return colour & 0x00FFFFFFu;
  uint32_t best = 0;
  long best_d = -1;
  for (uint32_t i = 0; i < colors.size(); ++i) {
    const long dr = long(colors[i].rgbRed) - GetRValue(colour), dg = long(colors[i].rgbGreen) - GetGValue(colour),
               db = long(colors[i].rgbBlue) - GetBValue(colour);
    const long d = dr * dr + dg * dg + db * db;
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = i;
      if (d == 0) break;
    }
  }
  return best;
}

// The copy starts out selected into no DC and is not marked as a DIB section, whatever the source
// was.
std::shared_ptr<Bitmap> detached_copy(const std::shared_ptr<Bitmap>& b) {
  if (!b) return nullptr;
  auto c = std::make_shared<Bitmap>(*b);
  c->selected_in = nullptr;
  c->dib_section = false;
  return c;
}

// Checks a caller's header and turns it into a DibFormat, colour table included. The sign of
// biHeight becomes bottom_up, so height is positive from here on. dc matters only for
// DIB_PAL_COLORS and may be null.
Result<DibFormat> read_dib_format(const BITMAPINFO* info, UINT usage, const Dc* dc) {
  if (!info) return Error::win32(ERROR_INVALID_PARAMETER, "DIB: no header");
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1)
    return Error::win32(ERROR_INVALID_PARAMETER, "DIB: bad header");
  const int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
    return Error::win32(ERROR_INVALID_PARAMETER, "DIB: unsupported depth");
  if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && bpp == 32))
    return Error::win32(ERROR_INVALID_PARAMETER, "DIB: compressed DIBs are not supported");
  // Widened before negating, because the most negative LONG has no positive counterpart in 32
  // bits.
  const long long height = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
  if (height > (1LL << 20) || static_cast<long long>(h.biWidth) * height > kMaxPixels)
    return Error::win32(ERROR_NOT_ENOUGH_MEMORY, "DIB: too large");
  DibFormat f;
  f.width = h.biWidth;
  f.height = static_cast<int>(height);
  f.bpp = bpp;
  f.bottom_up = h.biHeight > 0;
  f.stride = dib_stride(f.width, bpp);
  if (bpp <= 8) {
    // Zero means a full table. The clamp keeps an oversized biClrUsed from reading more entries
    // than the depth can address: at 4 bits, 0 and 300 both give 16.
    size_t n = h.biClrUsed ? h.biClrUsed : (1u << bpp);
    n = std::min<size_t>(n, 1u << bpp);
    // The table follows the header at biSize, not at a fixed offset, so longer headers are
    // accepted too.
    const auto* table = reinterpret_cast<const uint8_t*>(info) + h.biSize;
    if (usage == DIB_PAL_COLORS) {
      // Indexes into the DC's palette.
      HGDIOBJ pal = dc ? dc->state.palette : nullptr;
      auto p = find_object(pal ? pal : stock_object(DEFAULT_PALETTE), OBJ_PAL);
      for (size_t i = 0; i < n; ++i) {
        WORD idx;
        // Entries are 16-bit indexes here, not colours, so the table is 2 bytes per entry instead
        // of 4. An index outside the palette leaves e zeroed and so becomes black.
        std::memcpy(&idx, table + 2 * i, 2);
        PALETTEENTRY e{};
        if (p && idx < p->palette.entries.size()) e = p->palette.entries[idx];
        f.colors.push_back(RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0});
      }
    } else {
      f.colors.resize(n);
      std::memcpy(f.colors.data(), table, n * sizeof(RGBQUAD));
      for (auto& c : f.colors) c.rgbReserved = 0;
    }
  }
  return f;
}

// With bits, copies a whole picture of stride times height bytes, so the caller's buffer must hold
// that many. Rows stay in the DIB's own order, which bottom_up records. Without bits the picture
// stays zeroed.
std::shared_ptr<Bitmap> bitmap_from_dib(const DibFormat& f, const void* bits) {
  auto b = Bitmap::make(f.width, f.height, f.bpp, f.bottom_up);
  if (!b) return nullptr;
  b->colors = f.colors;
  if (bits) std::memcpy(b->storage.data(), bits, b->storage.size());
  return b;
}

// Clips r to the bitmap before reading, since get() does not check. A rectangle wholly outside
// gives a zero width or height and no pixels.
Pixels pixels_of(const Bitmap& b, RECT r) {
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, b.width);
  r.bottom = std::min<LONG>(r.bottom, b.height);
  Pixels p;
  p.width = std::max<LONG>(0, r.right - r.left);
  p.height = std::max<LONG>(0, r.bottom - r.top);
  p.argb.reserve(static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) p.argb.push_back(pixel_value(b.colour_of(b.get(x, y))));
  return p;
}

// Copies the overlapping top left part without scaling; the rest of dst keeps its pixels. With
// equal depth and table the raw values are copied, which skips the nearest colour search and keeps
// an index whose colour also appears earlier in the table.
void convert_into(Bitmap& dst, const Bitmap& src) {
  const bool same = dst.bpp == src.bpp && dst.colors.size() == src.colors.size() &&
                    std::equal(dst.colors.begin(), dst.colors.end(), src.colors.begin(), [](RGBQUAD a, RGBQUAD b) {
                      return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
                    });
  const int w = std::min(dst.width, src.width), h = std::min(dst.height, src.height);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) dst.set(x, y, same ? src.get(x, y) : dst.raw_of(src.colour_of(src.get(x, y))));
}

}  // namespace platform::gdi

using namespace platform::gdi;

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits) {
  if (planes != 1 || (bits_per_pixel != 1 && bits_per_pixel != 4 && bits_per_pixel != 8 && bits_per_pixel != 24 &&
                      bits_per_pixel != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A zero side yields a 1 by 1 monochrome bitmap and drops the bits, which were laid out for
  // another size. Negative sides go on to make(), which refuses them.
  if (width == 0 || height == 0) width = height = 1, bits = nullptr, bits_per_pixel = 1;
  auto b = Bitmap::make(width, height, static_cast<int>(bits_per_pixel), false);
  if (!b) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (bits_per_pixel == 4 || bits_per_pixel == 8) {
    auto pal = find_object(stock_object(DEFAULT_PALETTE), OBJ_PAL);
    for (const auto& e : pal->palette.entries) b->colors.push_back(RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0});
    // Brings the table to exactly 16 or 256 entries: surplus palette colours are cut off, absent
    // ones become black.
    b->colors.resize(1u << bits_per_pixel);
  }
  if (bits) {
    // Rows of device-dependent bits are WORD-aligned.
    const size_t in_stride = ((static_cast<size_t>(width) * bits_per_pixel + 15) / 16) * 2;
    // The two row lengths can differ: 10 monochrome pixels take 2 bytes in the input, while the
    // bitmap's stride follows DIB alignment. Copying the shorter length overruns neither row.
    const size_t n = std::min(in_stride, b->stride);
    for (int y = 0; y < height; ++y)
      std::memcpy(b->row(y), static_cast<const uint8_t*>(bits) + in_stride * static_cast<size_t>(y), n);
  }
  return add_bitmap(std::move(b));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  auto d = find_dc(dc);
  if (!d) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (width <= 0 || height <= 0) return CreateBitmap(1, 1, 1, 1, nullptr);
  // A memory DC holding a monochrome bitmap makes monochrome bitmaps.
  const bool mono = d->kind == DcKind::Memory && d->surface && d->surface->mono();
  auto b = Bitmap::make(width, height, mono ? 1 : 32, false);
  if (!b) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return add_bitmap(std::move(b));
}

// Hands out a pointer straight into the bitmap's storage, so that storage must not be reallocated
// while the caller may use it. Sections backed by a file mapping are refused.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  if (section) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  auto d = dc ? find_dc(dc) : nullptr;
  auto f = read_dib_format(info, usage, d.get());
  if (!f) {
    SetLastError(f.error().win32_code());
    if (bits) *bits = nullptr;
    return nullptr;
  }
  auto b = bitmap_from_dib(*f, nullptr);
  if (!b) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    if (bits) *bits = nullptr;
    return nullptr;
  }
  b->dib_section = true;
  if (bits) *bits = b->storage.data();
  return add_bitmap(std::move(b));
}

// header decides the size and whether the bitmap is monochrome, while info describes the layout of
// bits. Without CBM_INIT, bits or info the bitmap stays zeroed.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
  if (!header || header->biWidth <= 0 || header->biHeight == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  HBITMAP h = nullptr;
  // Like the OS: a monochrome DIB becomes a monochrome bitmap, others take
  // the DC's depth.
  if (header->biBitCount == 1)
    h = CreateBitmap(header->biWidth, height, 1, 1, nullptr);
  else {
    auto d = dc ? find_dc(dc) : nullptr;
    auto b = Bitmap::make(header->biWidth, height, d && d->surface && d->surface->mono() ? 1 : 32, false);
    if (b) h = add_bitmap(std::move(b));
  }
  if (!h) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if ((init & CBM_INIT) && bits && info) {
    if (!SetDIBits(dc, h, 0, static_cast<UINT>(height), bits, info, usage)) {
      // The handle has not reached the caller yet, so it is deleted here or nobody could free it.
      DeleteObject(h);
      return nullptr;
    }
  }
  return h;
}

int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  auto dst = bitmap_of(bitmap);
  auto d = dc ? find_dc(dc) : nullptr;
  auto f = read_dib_format(info, usage, d.get());
  if (!dst || !f || !bits) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Scan line 0 is the DIB's bottom row for a bottom-up DIB.
  DibFormat part = *f;
  const UINT total = static_cast<UINT>(f->height);
  // Checked before the subtraction below, which would wrap around for a start past the end.
  if (start >= total) return 0;
  lines = std::min(lines, total - start);
  // bits holds only the given lines, so the source is built with that height, not the full one.
  part.height = static_cast<int>(lines);
  auto src = bitmap_from_dib(part, bits);
  if (!src) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  // Where the given lines sit in the whole picture, top row first.
  const int top = f->bottom_up ? static_cast<int>(total - start - lines) : static_cast<int>(start);
  // In a bottom-up DIB of 100 rows, start 10 with 20 lines gives top 70 and fills rows 70 to 89;
  // top-down it fills rows 10 to 29. Rows outside dst are skipped, yet still counted in the
  // result.
  for (int y = 0; y < src->height; ++y) {
    const int ty = top + y;
    if (ty < 0 || ty >= dst->height) continue;
    for (int x = 0; x < std::min(dst->width, src->width); ++x)
      dst->set(x, ty, dst->raw_of(src->colour_of(src->get(x, y))));
  }
  return static_cast<int>(lines);
}

// Works in three ways: a zero biBitCount only describes the bitmap, null bits fills in the header
// and any table, and otherwise pixels are copied as well.
int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage) {
  auto src = bitmap_of(bitmap);
  if (!src || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biBitCount == 0) {
    // The caller asks what the bitmap is.
    h.biWidth = src->width;
    // A positive height describes the picture as bottom-up.
    h.biHeight = src->height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(src->bpp);
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(platform::dib_stride(src->width, src->bpp) * static_cast<size_t>(src->height));
    h.biClrUsed = 0;
    return TRUE;
  }
  const int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Indexed output keeps the bitmap's own table at its own depth; otherwise
  // black and white for monochrome, and nothing else indexed.
  std::vector<RGBQUAD> table;
  if (bpp <= 8) {
    if (bpp == src->bpp)
      table = src->colors;
    else if (bpp == 1)
      table = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    else {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    // The full table is written to the caller, so bmiColors needs room for 2, 16 or 256 entries;
    // at 8 bits that is 1024 bytes.
    table.resize(1u << bpp);
    std::memcpy(info->bmiColors, table.data(), table.size() * sizeof(RGBQUAD));
    h.biClrUsed = 0;
  }
  const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  const bool bottom_up = h.biHeight > 0;
  const size_t stride = platform::dib_stride(src->width, bpp);
  h.biWidth = src->width;
  // Covers the whole bitmap, not just the requested lines, so a first call with null bits tells
  // the caller how large a buffer to allocate.
  h.biSizeImage = static_cast<DWORD>(stride * static_cast<size_t>(src->height));
  h.biCompression = BI_RGB;
  if (!bits) return TRUE;
  // Nothing is scaled: the caller's height, without its sign, has to match the bitmap's for the
  // row arithmetic below to hold.
  if (height != src->height || start >= static_cast<UINT>(height)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  lines = std::min(lines, static_cast<UINT>(height) - start);
  // A temporary bitmap of just the requested lines lets set() do the packing and row order; it is
  // never registered as a GDI object.
  Bitmap out;
  out.width = src->width;
  out.height = static_cast<int>(lines);
  out.bpp = bpp;
  out.stride = stride;
  out.bottom_up = bottom_up;
  out.colors = table;
  out.storage.assign(stride * lines, 0);
  // At the same indexed depth the table came from src, so indexes carry over unchanged. Other
  // cases go through a colour.
  const bool same = bpp == src->bpp && bpp <= 8;
  const int top = bottom_up ? static_cast<int>(static_cast<UINT>(height) - start - lines) : static_cast<int>(start);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const uint32_t raw = src->get(x, top + y);
      out.set(x, y, same ? raw : out.raw_of(src->colour_of(raw)));
    }
  // Writes stride times lines bytes, row padding included.
  std::memcpy(bits, out.storage.data(), out.storage.size());
  return static_cast<int>(lines);
}

namespace platform {

// An unknown handle gives an empty result, not an error.
Pixels bitmap_pixels(HBITMAP bitmap) {
  auto b = gdi::bitmap_of(bitmap);
  if (!b) return {};
  return gdi::pixels_of(*b, RECT{0, 0, b->width, b->height});
}

}  // namespace platform
