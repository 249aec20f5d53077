/*
 * Draws pictures from text recipes and encodes them as device-independent bitmaps and icon images.
 * draw runs the steps of a recipe in order on a canvas that starts out transparent, with later
 * steps painting over earlier ones. Colours stay at full depth on the canvas and are reduced to
 * the target depth only during encoding. Both encoders share colour_part for the header, colour
 * table and rows, and the icon encoder appends a transparency mask. A bad recipe throws
 * CompileError with the picture's source position.
 */
#include "picture.h"

#include <platform/gdi.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace rescomp {

namespace {

using platform::dib_colors;
using platform::dib_stride;

[[noreturn]] void fail(const Picture& p, const std::string& message) {
  throw CompileError(p.where + ": recipe: " + message);
}

struct NamedColour {
  const char* name;
  uint32_t rgb;
};
// The order reaches the output: palette copies these colours in this order, so a colour's place
// here is its pixel index at 4 and 8 bits. A full 4-bit table needs exactly 16 of them.
constexpr NamedColour kColours[] = {
    {"black", 0x000000},  {"maroon", 0x800000}, {"green", 0x008000}, {"olive", 0x808000},
    {"navy", 0x000080},   {"purple", 0x800080}, {"teal", 0x008080},  {"gray", 0x808080},
    {"silver", 0xC0C0C0}, {"red", 0xFF0000},    {"lime", 0x00FF00},  {"yellow", 0xFFFF00},
    {"blue", 0x0000FF},   {"magenta", 0xFF00FF}, {"cyan", 0x00FFFF}, {"white", 0xFFFFFF},
};

// Colours are 0xRRGGBB, so #ff0000 equals red. The length test asks for six characters after the
// '#', which rules out short forms.
uint32_t colour(const Picture& p, const std::string& word) {
  if (word == "none") return Canvas::kTransparent;
  for (const auto& c : kColours)
    if (word == c.name) return c.rgb;
  if (word.size() == 7 && word[0] == '#') {
    char* end = nullptr;
    const unsigned long v = std::strtoul(word.c_str() + 1, &end, 16);
    if (end && *end == '\0') return static_cast<uint32_t>(v);
  }
  fail(p, "unknown colour " + word);
}

// Clips to the canvas, so a recipe may place shapes partly or wholly outside it. Coordinates from
// a recipe are bounded by num in step, which keeps sums such as x + w within int.
class Painter {
 public:
  Painter(Canvas& c) : c_(c) {}
  void put(int x, int y, uint32_t rgb) {
    if (x >= 0 && y >= 0 && x < c_.width && y < c_.height) c_.pixels[static_cast<size_t>(y) * c_.width + x] = rgb;
  }
  void rect(int x, int y, int w, int h, uint32_t rgb) {
    // Clipping the loops themselves keeps an oversized rectangle from costing more than the
    // canvas. A zero or negative size leaves them empty.
    for (int j = std::max(0, y); j < std::min(c_.height, y + h); ++j)
      for (int i = std::max(0, x); i < std::min(c_.width, x + w); ++i) put(i, j, rgb);
  }
  void box(int x, int y, int w, int h, uint32_t rgb) {
    // Without this a box of width 0 would still get its side columns, which are one pixel wide.
    // cells passes such sizes when a cell is 1 or 2 pixels wide or high.
    if (w <= 0 || h <= 0) return;
    rect(x, y, w, 1, rgb);
    rect(x, y + h - 1, w, 1, rgb);
    rect(x, y, 1, h, rgb);
    rect(x + w - 1, y, 1, h, rgb);
  }
  void ellipse(int x, int y, int w, int h, uint32_t rgb) {
    const double rx = w / 2.0, ry = h / 2.0, cx = x + rx, cy = y + ry;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) {
        // Tests the pixel's centre, hence the 0.5. In a 4 x 4 ellipse the corner pixel has dx = dy
        // = -0.75, a sum of 1.125, and stays out; its neighbour with -0.25 and -0.75 gives 0.625
        // and is painted.
        const double dx = (i + 0.5 - cx) / rx, dy = (j + 0.5 - cy) / ry;
        if (dx * dx + dy * dy <= 1.0) put(i, j, rgb);
      }
  }
  void line(int x0, int y0, int x1, int y1, uint32_t rgb) {
    // Bresenham's line with both ends included; dy is kept negative so that one error term serves
    // both axes. From (0,0) to (3,1) it paints (0,0), (1,0), (2,1) and (3,1).
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      put(x0, y0, rgb);
      if (x0 == x1 && y0 == y1) break;
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
  }

 private:
  Canvas& c_;
};

// Blends each channel by itself and rounds: t = 0 gives a, t = 1 gives b, and halfway from 0x00 to
// 0xFF is 127.5, which becomes 0x80.
uint32_t mix(uint32_t a, uint32_t b, double t) {
  auto ch = [&](int shift) {
    const double va = (a >> shift) & 0xFF, vb = (b >> shift) & 0xFF;
    return static_cast<uint32_t>(std::lround(va + (vb - va) * t)) << shift;
  };
  return ch(16) | ch(8) | ch(0);
}

// Empty parts are kept, and draw skips them, so a doubled or trailing ';' in a recipe does no
// harm.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  out.push_back(cur);
  return out;
}

// One step: its words, checked for count.
void step(const Picture& p, Painter& paint, const Canvas& c, const std::vector<std::string>& w, uint16_t id) {
  // The whole word must be a decimal number. Recipes do not see the defines of the sources.
  auto num = [&](size_t i) {
    if (i >= w.size()) fail(p, w[0] + ": a number is missing");
    char* end = nullptr;
    const long v = std::strtol(w[i].c_str(), &end, 10);
    if (w[i].empty() || *end != '\0' || v < -10000 || v > 10000) fail(p, w[0] + ": bad number " + w[i]);
    return static_cast<int>(v);
  };
  auto col = [&](size_t i) {
    if (i >= w.size()) fail(p, w[0] + ": a colour is missing");
    return colour(p, w[i]);
  };
  // n counts the operation's own word, so want(6) asks for five values.
  auto want = [&](size_t n) {
    if (w.size() != n) fail(p, w[0] + " takes " + std::to_string(n - 1) + " values");
  };
  const std::string& op = w[0];
  if (op == "fill") {
    want(2);
    paint.rect(0, 0, c.width, c.height, col(1));
  } else if (op == "frame") {
    want(2);
    paint.box(0, 0, c.width, c.height, col(1));
  } else if (op == "rect" || op == "box" || op == "ellipse" || op == "lines") {
    want(6);
    const int x = num(1), y = num(2), ww = num(3), hh = num(4);
    const uint32_t rgb = col(5);
    // For "lines" the width runs through three lengths and starts again: ww = 50 gives rows of 50,
    // 40 and 30 pixels.
    if (op == "rect") paint.rect(x, y, ww, hh, rgb);
    else if (op == "box") paint.box(x, y, ww, hh, rgb);
    else if (op == "ellipse") paint.ellipse(x, y, ww, hh, rgb);
    else  // lines of "text": one every third row, of varying length
      for (int j = 0; j * 3 < hh; ++j) paint.rect(x, y + j * 3, ww - (j % 3) * ww / 5, 1, rgb);
  } else if (op == "line") {
    want(6);
    paint.line(num(1), num(2), num(3), num(4), col(5));
  } else if (op == "gradient") {
    want(3);
    // Painted column by column. At width 5 the factors are 0, 0.25, 0.5, 0.75 and 1; a single
    // column would divide by zero, so it takes the first colour.
    const uint32_t a = col(1), b = col(2);
    for (int i = 0; i < c.width; ++i)
      paint.rect(i, 0, 1, c.height, mix(a, b, c.width > 1 ? double(i) / (c.width - 1) : 0.0));
  } else if (op == "rings") {
    // Concentric ellipses from the outer colour to the inner one: a shaded
    // ball with one colour per ring.
    want(8);
    const int x = num(1), y = num(2), ww = num(3), hh = num(4), n = num(7);
    const uint32_t outer = col(5), inner = col(6);
    // The limit makes each ring at least one pixel smaller per side than the one before. With a 16
    // x 16 area and n = 4 the insets are 0, 2, 4 and 6, and each smaller ellipse covers the middle
    // of the last.
    if (n < 1 || n * 2 > std::min(ww, hh)) fail(p, "rings: 1 to half the smaller side");
    for (int k = 0; k < n; ++k) {
      const int in_x = k * ww / (2 * n), in_y = k * hh / (2 * n);
      paint.ellipse(x + in_x, y + in_y, ww - 2 * in_x, hh - 2 * in_y, mix(outer, inner, n > 1 ? double(k) / (n - 1) : 0.0));
    }
  } else if (op == "cells") {
    // A strip of cells: each framed, with a bar whose height tells the cells apart.
    want(4);
    const int cw = num(1), ch = num(2);
    const uint32_t rgb = col(3);
    if (cw < 1 || ch < 1) fail(p, "cells: the cell size must be positive");
    // k runs on across rows and is not reset per row. Only cells that fit whole are drawn.
    int k = 0;
    for (int y = 0; y + ch <= c.height; y += ch)
      for (int x = 0; x + cw <= c.width; x += cw, ++k) {
        paint.box(x + 1, y + 1, cw - 2, ch - 2, rgb);
        // The bar stands on a fixed base line and grows upwards. With ch = 16, inner is 10 and the
        // bars are 2, 4, 6, 8 and 10 high before the heights repeat.
        const int inner = ch - 6;
        const int bar = inner > 0 ? inner * (k % 5 + 1) / 5 : 0;
        paint.rect(x + 3, y + 3 + inner - bar, std::max(1, (cw - 6) / 2), bar, rgb);
      }
  } else if (op == "cellmarks") {
    // Each cell's index in binary, dots along the cell's top right, so that
    // strips longer than the bar's five heights keep every cell its own.
    want(2);
    const uint32_t rgb = col(1);
    // Cells here are squares as wide as the canvas, stacked downwards. Cell 5 is binary 101 and
    // gets dots at width - 5 and width - 11; cell 0 gets none.
    int k = 0;
    for (int y = 0; y + c.width <= c.height; y += c.width, ++k)
      for (int bit = 0; bit < 8 && (k >> bit) != 0; ++bit)
        if ((k >> bit) & 1) paint.rect(c.width - 5 - bit * 3, y + 3, 2, 2, rgb);
  } else if (op == "mark") {
    // The id in binary, 2 x 2 dots from the bottom right, so that every
    // picture of a family is its own.
    want(2);
    // Bit 0 is the rightmost dot and each higher bit sits 3 pixels further left: id 5 puts dots at
    // width - 3 and width - 9.
    const uint32_t rgb = col(1);
    for (int bit = 0; bit < 16 && (id >> bit) != 0; ++bit)
      if ((id >> bit) & 1) paint.rect(c.width - 3 - bit * 3, c.height - 3, 2, 2, rgb);
  } else {
    fail(p, "unknown step " + op);
  }
}

// The colour tables: black and white; the 16 standard colours; those 16, a
// 6 x 6 x 6 cube and 24 greys.
std::vector<uint32_t> palette(int bits) {
  // 16 + 216 + 24 makes the 256 entries of a full 8-bit table. A cube colour sits at 16 + 36r + 6g
  // + b, with channel levels 0, 51 and so on up to 255.
  std::vector<uint32_t> pal;
  if (bits == 1) return {0x000000, 0xFFFFFF};
  for (const auto& c : kColours) pal.push_back(c.rgb);
  if (bits == 4) return pal;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) pal.push_back(static_cast<uint32_t>((r * 51) << 16 | (g * 51) << 8 | b * 51));
  // The greys run from 8 to 238 in steps of 10.
  for (int i = 0; i < 24; ++i) {
    const uint32_t v = static_cast<uint32_t>(8 + i * 10);
    pal.push_back(v << 16 | v << 8 | v);
  }
  return pal;
}

// Maps colours to table indexes. With a full palette the cache remembers nearest matches already
// worked out; with a short table it is filled beforehand, so each listed colour finds its own
// entry.
class Quantizer {
 public:
  explicit Quantizer(int bits) : bits_(bits), pal_(palette(bits)) {}
  // A short table: exactly the given colours, each found by its own value.
  Quantizer(int bits, std::vector<uint32_t> colours) : bits_(bits), pal_(std::move(colours)) {
    for (size_t i = 0; i < pal_.size(); ++i) cache_[pal_[i]] = static_cast<uint32_t>(i);
  }
  const std::vector<uint32_t>& palette_colours() const { return pal_; }
  uint32_t index(uint32_t rgb) {
    // An empty cache means the full black and white table, as this branch returns without storing
    // anything. Red weighs 765 / 10 = 76 and turns black, lime 153 and turns white.
    if (bits_ == 1 && cache_.empty()) {
      const int lum = static_cast<int>(((rgb >> 16) & 0xFF) * 3 + ((rgb >> 8) & 0xFF) * 6 + (rgb & 0xFF)) / 10;
      return lum >= 128 ? 1 : 0;
    }
    if (auto it = cache_.find(rgb); it != cache_.end()) return it->second;
    uint32_t best = 0;
    long best_d = -1;
    for (size_t i = 0; i < pal_.size(); ++i) {
      auto d2 = [&](int shift) {
        const long d = static_cast<long>((rgb >> shift) & 0xFF) - static_cast<long>((pal_[i] >> shift) & 0xFF);
        return d * d;
      };
      const long d = d2(16) + d2(8) + d2(0);
      // Strictly less, so the first of equal entries wins: black is index 0 although the cube
      // holds it again at 16.
      if (best_d < 0 || d < best_d) {
        best_d = d;
        best = static_cast<uint32_t>(i);
      }
    }
    cache_[rgb] = best;
    return best;
  }

 private:
  int bits_;
  std::vector<uint32_t> pal_;
  std::map<uint32_t, uint32_t> cache_;
};

// p must not point into out, because resize may move the buffer.
void append(std::vector<uint8_t>& out, const void* p, size_t n) {
  const size_t at = out.size();
  out.resize(at + n);
  std::memcpy(out.data() + at, p, n);
}

// The colours a canvas shows, in the order they first appear row by row from
// the top (see-through counts as black).
std::vector<uint32_t> drawn_colours(const Canvas& c) {
  std::vector<uint32_t> colours;
  std::map<uint32_t, bool> seen;
  for (uint32_t rgb : c.pixels) {
    // colour_part makes the same replacement before it asks for an index, so a see-through pixel
    // finds its entry in the short table.
    if (rgb == Canvas::kTransparent) rgb = 0;
    if (seen.emplace(rgb, true).second) colours.push_back(rgb);
  }
  return colours;
}

// Header, colour table and colour rows; height_factor 2 for icon images.
std::vector<uint8_t> colour_part(const Canvas& c, int bits, int height_factor, uint32_t extra_image_bytes,
                                 const Picture* short_table = nullptr) {
  const uint32_t w = static_cast<uint32_t>(c.width), h = static_cast<uint32_t>(c.height);
  const uint32_t stride = static_cast<uint32_t>(dib_stride(c.width, bits));
  BITMAPINFOHEADER hdr{};
  hdr.biSize = sizeof(BITMAPINFOHEADER);
  hdr.biWidth = c.width;
  // An icon image states twice its height, for the colour rows and the mask rows together.
  hdr.biHeight = c.height * height_factor;
  hdr.biPlanes = 1;
  hdr.biBitCount = static_cast<WORD>(bits);
  hdr.biCompression = BI_RGB;
  hdr.biSizeImage = stride * h + extra_image_bytes;
  std::vector<uint8_t> out;
  Quantizer q = short_table ? Quantizer(bits, drawn_colours(c)) : Quantizer(bits);
  if (short_table) {
    const size_t drawn = q.palette_colours().size();
    // The count must match exactly, since the header announces table entries and the pixel data
    // starts right behind them.
    if (drawn != short_table->table)
      fail(*short_table, "the recipe draws " + std::to_string(drawn) + " colours, the table holds " +
                             std::to_string(short_table->table));
    hdr.biClrUsed = short_table->table;
  }
  append(out, &hdr, sizeof hdr);
  if (dib_colors(bits) != 0) {
    for (uint32_t rgb : q.palette_colours()) {
      // RGBQUAD stores blue first, and blue is the low byte of 0xRRGGBB. The 24-bit rows below use
      // the same order.
      const RGBQUAD quad{static_cast<BYTE>(rgb), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb >> 16), 0};
      append(out, &quad, sizeof quad);
    }
  }
  std::vector<uint8_t> row(stride);
  for (uint32_t r = 0; r < h; ++r) {
    // The 4-bit and 1-bit cases OR into the row, so bits left from the previous row would show
    // through. It also keeps the padding zero.
    std::fill(row.begin(), row.end(), 0);
    const uint32_t y = h - 1 - r;  // bottom-up
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t rgb = c.pixels[y * w + x];
      if (rgb == Canvas::kTransparent) rgb = 0;
      switch (bits) {
        case 24:
          row[x * 3] = static_cast<uint8_t>(rgb);
          row[x * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
          row[x * 3 + 2] = static_cast<uint8_t>(rgb >> 16);
          break;
        case 8: row[x] = static_cast<uint8_t>(q.index(rgb)); break;
        // The left pixel of each pair takes the high half of the byte. At 1 bit the leftmost pixel
        // is the top bit, so x = 10 lands in byte 1, bit 5.
        case 4: row[x / 2] |= static_cast<uint8_t>(q.index(rgb) << (x % 2 ? 0 : 4)); break;
        case 1: row[x / 8] |= static_cast<uint8_t>(q.index(rgb) << (7 - x % 8)); break;
      }
    }
    append(out, row.data(), row.size());
  }
  return out;
}

}  // namespace

Canvas draw(const Picture& p, uint16_t id) {
  Canvas c;
  c.width = p.width;
  c.height = p.height;
  // Pixels that no step paints stay transparent: black in a bitmap, see-through in an icon.
  c.pixels.assign(static_cast<size_t>(c.width) * c.height, Canvas::kTransparent);
  Painter paint(c);
  for (const std::string& part : split(p.recipe, ';')) {
    std::vector<std::string> words;
    std::istringstream in(part);
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) continue;
    step(p, paint, c, words, id);
  }
  return c;
}

// A table of 0 selects the full palette for the depth.
std::vector<uint8_t> dib_bytes(const Canvas& c, const Picture& picture) {
  return colour_part(c, picture.bits, 1, 0, picture.table ? &picture : nullptr);
}

std::vector<uint8_t> icon_image_bytes(const Canvas& c, int bits) {
  const uint32_t w = static_cast<uint32_t>(c.width), h = static_cast<uint32_t>(c.height);
  const uint32_t mask_stride = static_cast<uint32_t>(dib_stride(c.width, 1));
  // The mask size passed here goes into biSizeImage and must equal what the loop below appends.
  std::vector<uint8_t> out = colour_part(c, bits, 2, mask_stride * h);
  // The mask runs bottom-up like the colour rows, with a set bit for see-through. colour_part
  // writes black there, and black combined by XOR leaves the background unchanged.
  std::vector<uint8_t> row(mask_stride);
  for (uint32_t r = 0; r < h; ++r) {
    std::fill(row.begin(), row.end(), 0);
    const uint32_t y = h - 1 - r;
    for (uint32_t x = 0; x < w; ++x)
      if (c.pixels[y * w + x] == Canvas::kTransparent) row[x / 8] |= static_cast<uint8_t>(1 << (7 - x % 8));
    append(out, row.data(), row.size());
  }
  return out;
}

}  // namespace rescomp
