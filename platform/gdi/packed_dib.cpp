// Bitmaps, icons and cursors from DIBs packed in memory, as resources hold
// them. Every size in a header is checked against the bytes given.
#include "dib.h"

#include <cstring>

namespace platform::gdi {
namespace {

struct Packed {
  BITMAPINFOHEADER header{};
  size_t colours = 0;        // entries of the colour table
  size_t bits_offset = 0;    // from the start of the DIB
};

// Reads the header and finds the bits; rows_needed is the number of rows
// that must follow (the header's height for a bitmap, twice for an icon).
std::optional<Packed> read_packed(std::span<const std::byte> dib) {
  Packed p;
  if (dib.size() < sizeof(BITMAPINFOHEADER)) return std::nullopt;
  std::memcpy(&p.header, dib.data(), sizeof p.header);
  const auto& h = p.header;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > dib.size() || h.biWidth <= 0 || h.biHeight == 0 ||
      h.biPlanes != 1)
    return std::nullopt;
  const int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return std::nullopt;
  if (h.biCompression != BI_RGB) return std::nullopt;
  if (bpp <= 8) {
    p.colours = h.biClrUsed ? h.biClrUsed : (size_t{1} << bpp);
    if (p.colours > (size_t{1} << bpp)) return std::nullopt;
  }
  if ((dib.size() - h.biSize) / sizeof(RGBQUAD) < p.colours) return std::nullopt;
  p.bits_offset = h.biSize + p.colours * sizeof(RGBQUAD);
  return p;
}

bool rows_fit(std::span<const std::byte> dib, size_t offset, int width, int bpp, long long rows) {
  if (rows <= 0 || rows > (1LL << 20) || offset > dib.size()) return false;
  const size_t stride = dib_stride(width, bpp);
  return (dib.size() - offset) / stride >= static_cast<size_t>(rows);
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

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

namespace platform {

HBITMAP bitmap_from_packed_dib(std::span<const std::byte> dib) {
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
  return h;
}

}  // namespace platform

HICON CreateIconFromResourceEx(const BYTE* data, DWORD size, BOOL icon, DWORD, int, int, UINT) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
  DWORD hot_x = 0, hot_y = 0;
  if (!icon) {
    if (bytes.size() < 4) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
    WORD hx, hy;
    std::memcpy(&hx, bytes.data(), 2);
    std::memcpy(&hy, bytes.data() + 2, 2);
    hot_x = hx;
    hot_y = hy;
    bytes = bytes.subspan(4);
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
  ICONINFO ii{icon, hot_x, hot_y, mask.get(), colour.get()};
  return CreateIconIndirect(&ii);
}

HICON CreateIconFromResource(const BYTE* bits, DWORD size, BOOL icon, DWORD version) {
  return CreateIconFromResourceEx(bits, size, icon, version, 0, 0, LR_DEFAULTCOLOR);
}
