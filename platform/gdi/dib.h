// DIBs in memory (a header, a colour table and rows of bits) read into
// bitmaps.
#pragma once

#include "gdi_internal.h"

#include <optional>

#include <platform/result.h>

namespace platform::gdi {

struct DibFormat {
  int width = 0;
  int height = 0;
  int bpp = 0;
  bool bottom_up = true;
  size_t stride = 0;
  std::vector<RGBQUAD> colors;
};

// Checks the header (depth 1, 4, 8, 24 or 32, uncompressed, a sane size) and
// reads the colour table; DIB_PAL_COLORS tables index the DC's palette.
Result<DibFormat> read_dib_format(const BITMAPINFO* info, UINT usage, const Dc* dc);
// A bitmap holding a copy of the DIB's bits (null bits: zeroed).
std::shared_ptr<Bitmap> bitmap_from_dib(const DibFormat& format, const void* bits);
// Copies src onto dst pixel by pixel through colours (raw values when both
// have the same depth and table).
void convert_into(Bitmap& dst, const Bitmap& src);

}  // namespace platform::gdi
