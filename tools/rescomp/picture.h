// Pictures drawn at compile time from a recipe, and their binary forms: DIBs
// for bitmaps, DIBs with a transparency mask for icon and cursor images.
//
// A recipe is a list of drawing steps separated by ';' on a canvas that
// starts transparent (see format.md): fill, frame, rect, box, ellipse, line,
// lines, gradient, rings, cells, mark. Colours are names or #rrggbb; "none" is
// transparent (black in a bitmap, see-through in an icon).
#pragma once

#include "document.h"

#include <cstdint>
#include <vector>

namespace rescomp {

struct Canvas {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, or kTransparent
  static constexpr uint32_t kTransparent = 0xFF000000u;
};

// id feeds the "mark" step, so that pictures of one family differ.
Canvas draw(const Picture& picture, uint16_t id);

// BITMAPINFOHEADER, colour table, rows bottom-up; the picture's short table
// when it asks for one.
std::vector<uint8_t> dib_bytes(const Canvas& c, const Picture& picture);
// The same with twice the height in the header and the 1-bit mask after the
// colour rows (1 where transparent).
std::vector<uint8_t> icon_image_bytes(const Canvas& c, int bits);

}  // namespace rescomp
