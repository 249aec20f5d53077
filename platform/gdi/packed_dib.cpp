// Bitmaps, icons and cursors from DIBs packed in memory, as resources hold
// them. Every size in a header is checked against the bytes given.
#include "dib.h"

#include <platform/byte_reader.h>

#include <cstring>

namespace platform::gdi {
namespace {

struct Packed {
  BITMAPINFOHEADER header{};
  size_t colours = 0;        // entries of the colour table
  size_t bits_offset = 0;    // from the start of the DIB
};

// Reads the header and finds the bits; the callers check that the rows they
// need follow (rows_fit): the header's height for a bitmap, image and mask
// for an icon.
std::optional<Packed> read_packed(std::span<const std::byte> dib) {
  const ByteReader r(dib, "packed DIB");
  auto header = r.read_at<BITMAPINFOHEADER>(0, "the header");
  if (!header) return std::nullopt;
  Packed p;
  p.header = *header;
  const auto& h = p.header;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1) return std::nullopt;
  const int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return std::nullopt;
  if (h.biCompression != BI_RGB) return std::nullopt;
  if (bpp <= 8) {
    p.colours = h.biClrUsed ? h.biClrUsed : (size_t{1} << bpp);
    if (p.colours > (size_t{1} << bpp)) return std::nullopt;
  }
  // The header as long as it says, then the colour table.
  if (!r.array_at(h.biSize, p.colours, sizeof(RGBQUAD), "the colour table")) return std::nullopt;
  p.bits_offset = h.biSize + p.colours * sizeof(RGBQUAD);
  return p;
}

bool rows_fit(std::span<const std::byte> dib, size_t offset, int width, int bpp, long long rows) {
  if (rows <= 0 || rows > (1LL << 20)) return false;
  return ByteReader(dib, "packed DIB")
      .array_at(offset, static_cast<size_t>(rows), dib_stride(width, bpp), "the rows")
      .ok();
}

BITMAPINFO* info_of(std::vector<unsigned char>& buf, const Packed& p, std::span<const std::byte> dib, LONG height) {
  buf.assign(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
  auto* bi = reinterpret_cast<BITMAPINFO*>(buf.data());
  bi->bmiHeader = p.header;
  bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi->bmiHeader.biHeight = height;
  bi->bmiHeader.biClrUsed = static_cast<DWORD>(p.colours);
  if (p.colours) std::memcpy(bi->bmiColors, dib.data() + p.header.biSize, p.colours * sizeof(RGBQUAD));
  return bi;
}

// src at w x h, each pixel the nearest source pixel's value, as COLORONCOLOR
// stretching takes them; src itself when it has that size.
std::shared_ptr<Bitmap> scaled(const std::shared_ptr<Bitmap>& src, int w, int h) {
  if (!src || (w == src->width && h == src->height)) return src;
  auto out = Bitmap::make(w, h, src->bpp, src->bottom_up);
  if (!out) return nullptr;
  out->colors = src->colors;
  out->dib_section = src->dib_section;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      out->set(x, y, src->get(static_cast<int>(static_cast<long long>(x) * src->width / w),
                              static_cast<int>(static_cast<long long>(y) * src->height / h)));
  return out;
}

// A device bitmap of b's pixels: monochrome stays monochrome, the rest takes
// the screen's 32 bits.
std::shared_ptr<Bitmap> device_bitmap(const Bitmap& b) {
  auto out = Bitmap::make(b.width, b.height, b.mono() ? 1 : 32, false);
  if (out) convert_into(*out, b);
  return out;
}

// The size an icon is made at: cx x cy, else the standard size with
// LR_DEFAULTSIZE, else the image's own.
SIZE icon_size(int cx, int cy, UINT flags, bool icon, int w, int h) {
  if (cx <= 0) cx = (flags & LR_DEFAULTSIZE) ? (icon ? kIconSize : kCursorSize) : w;
  if (cy <= 0) cy = (flags & LR_DEFAULTSIZE) ? (icon ? kIconSize : kCursorSize) : h;
  return SIZE{cx, cy};
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

namespace platform {

HBITMAP bitmap_from_packed_dib(std::span<const std::byte> dib, int cx, int cy, UINT flags) {
  auto p = read_packed(dib);
  const long long rows = p ? (p->header.biHeight < 0 ? -static_cast<long long>(p->header.biHeight) : p->header.biHeight) : 0;
  if (!p || !rows_fit(dib, p->bits_offset, p->header.biWidth, p->header.biBitCount, rows)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  std::vector<unsigned char> buf;
  BITMAPINFO* bi = info_of(buf, *p, dib, p->header.biHeight);
  void* bits = nullptr;
  HBITMAP h = CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!h) return nullptr;
  const size_t n = dib_stride(p->header.biWidth, p->header.biBitCount) * static_cast<size_t>(rows);
  std::memcpy(bits, dib.data() + p->bits_offset, n);
  UniqueHBitmap section(h);
  const bool dib_section = (flags & LR_CREATEDIBSECTION) != 0;
  auto out = scaled(bitmap_of(section.get()), cx > 0 ? cx : p->header.biWidth, cy > 0 ? cy : static_cast<int>(rows));
  if (out && !dib_section) out = device_bitmap(*out);
  if (!out) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return out == bitmap_of(section.get()) ? section.release() : add_bitmap(std::move(out));
}

}  // namespace platform

HICON CreateIconFromResourceEx(const BYTE* data, DWORD size, BOOL icon, DWORD, int cx, int cy, UINT flags) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
  DWORD hot_x = 0, hot_y = 0;
  if (!icon) {
    // A cursor's image starts with its hot spot, two words.
    ByteReader r(bytes, "cursor image");
    auto x = r.le<uint16_t>("the hot spot");
    auto y = r.le<uint16_t>("the hot spot");
    if (!x || !y) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
    hot_x = *x;
    hot_y = *y;
    bytes = bytes.subspan(r.pos());
  }
  auto p = read_packed(bytes);
  // The header's height counts the image and its mask; both are bottom-up.
  if (!p || p->header.biHeight <= 0 || p->header.biHeight % 2) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  const int w = p->header.biWidth, h = p->header.biHeight / 2, bpp = p->header.biBitCount;
  const size_t image_bytes = platform::dib_stride(w, bpp) * static_cast<size_t>(h);
  if (!rows_fit(bytes, p->bits_offset, w, bpp, h) || !rows_fit(bytes, p->bits_offset + image_bytes, w, 1, h)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  std::vector<unsigned char> buf;
  BITMAPINFO* bi = info_of(buf, *p, bytes, h);
  void* bits = nullptr;
  UniqueHBitmap colour(CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!colour.get()) return nullptr;
  std::memcpy(bits, bytes.data() + p->bits_offset, image_bytes);
  // The AND mask: 1 bit a pixel, bottom-up, black and white.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD c[2];
  } mono{};
  mono.h = BITMAPINFOHEADER{static_cast<DWORD>(sizeof(BITMAPINFOHEADER)), w, h, 1, 1, BI_RGB, 0, 0, 0, 2, 0};
  mono.c[1] = RGBQUAD{255, 255, 255, 0};
  void* mbits = nullptr;
  UniqueHBitmap mask(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&mono), DIB_RGB_COLORS, &mbits, nullptr, 0));
  if (!mask.get()) return nullptr;
  std::memcpy(mbits, bytes.data() + p->bits_offset + image_bytes, platform::dib_stride(w, 1) * static_cast<size_t>(h));
  // The icon takes copies of its bitmaps, at its size.
  const SIZE made = icon_size(cx, cy, flags, icon != FALSE, w, h);
  if (made.cx != w || made.cy != h) {
    auto rescale = [&](UniqueHBitmap& b) {
      auto s = scaled(bitmap_of(b.get()), made.cx, made.cy);
      b = UniqueHBitmap(s ? add_bitmap(std::move(s)) : nullptr);
      return b.get() != nullptr;
    };
    if (!rescale(colour) || !rescale(mask)) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    // The hot spot stays on the same pixel of the picture.
    hot_x = static_cast<DWORD>(static_cast<long long>(hot_x) * made.cx / w);
    hot_y = static_cast<DWORD>(static_cast<long long>(hot_y) * made.cy / h);
  }
  ICONINFO ii{icon, hot_x, hot_y, mask.get(), colour.get()};
  HICON result = CreateIconIndirect(&ii);
  if (result && (flags & LR_SHARED)) find_icon(result)->shared = true;
  return result;
}

HICON CreateIconFromResource(const BYTE* bits, DWORD size, BOOL icon, DWORD version) {
  return CreateIconFromResourceEx(bits, size, icon, version, 0, 0, LR_DEFAULTCOLOR);
}
