/*
 * Draws a bitmap into an owner-drawn control after changing its tones and colours on a private
 * copy. ReadDibLayout is the gate for the DIB bytes: the small helpers that read the header and
 * colour table check nothing themselves and count on it having accepted the same bytes. The path
 * runs from the resource bytes through the layout, the copy, the tone curve and the saturation
 * change to a palette and three raster blits. The palette is made last because it takes its
 * colours from the changed table.
 */
#include "colour_adjust_sample.h"

#include "resource_libraries.h"
#include "ui_utilities.h"

#include <platform/colour_hls.h>
#include <platform/files.h>
#include <platform/loader.h>
#include <platform/resources.h>
#include <platform/system.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// The colour table is taken to start right behind these bytes, which holds because ReadDibLayout
// refuses a header whose biSize differs.
constexpr size_t kHeaderBytes = sizeof(BITMAPINFOHEADER);

// Copied out with memcpy because a byte span promises no alignment. The caller must have checked
// that 40 bytes are there.
BITMAPINFOHEADER header_of(std::span<const std::byte> dib) {
  BITMAPINFOHEADER h{};
  std::memcpy(&h, dib.data(), sizeof h);
  return h;
}

// The index is not checked here and must be below the layout's colours. Entry 3 lies at byte 40 +
// 3 * 4 = 52.
RGBQUAD table_entry(std::span<const std::byte> dib, size_t index) {
  RGBQUAD q{};
  std::memcpy(&q, dib.data() + kHeaderBytes + index * sizeof q, sizeof q);
  return q;
}

void set_table_entry(std::span<std::byte> dib, size_t index, const RGBQUAD& q) {
  std::memcpy(dib.data() + kHeaderBytes + index * sizeof q, &q, sizeof q);
}

// For inputs of 0 to 255 the result stays in 0 to 255, so it can index the histogram directly:
// 200, 100, 50 gives (200 + 50) / 2 = 125.
int lightness(int r, int g, int b) { return (std::max({r, g, b}) + std::min({r, g, b})) / 2; }

BYTE level(int v) { return static_cast<BYTE>(std::clamp(v, 0, 255)); }

// The first level whose running count passes half the pixels; levels 0 to
// 253 are searched, 254 when none passes.
int median_level(std::span<const std::byte> dib, const DibLayout& layout) {
  LightnessHistogram histogram{};
  if (!CalcLightnessHistogram(histogram, dib)) return 128;
  // Widened before multiplying so that large sizes do not overflow an int. With 25 pixels half is
  // 12, so the search stops at the level where the 13th pixel is reached.
  const uint64_t half = static_cast<uint64_t>(layout.width) * static_cast<uint64_t>(layout.height) / 2;
  uint64_t sum = 0;
  for (int i = 0; i < 254; ++i) {
    sum += histogram[static_cast<size_t>(i)];
    if (sum > half) return i;
  }
  return 254;
}

// The shell library of the system folder, by full path: a library of that
// name elsewhere on the search path is never taken.
std::u16string shell_library_path() {
  WCHAR dir[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
  // On success the count leaves out the terminator; for a short buffer it is the size needed,
  // hence the upper check. The empty path makes ShellColour::load fail, which sends
  // ChangeTableSaturation to the HSV way.
  if (n == 0 || n >= MAX_PATH) return {};
  return std::u16string(dir, n) + u"\\shlwapi.dll";
}

// The two function pointers point into the module held beside them, so they may be called only
// while this object lives.
struct ShellColour {
  UniqueHModule module;
  ColorRGBToHLSProc to_hls = nullptr;
  ColorHLSToRGBProc to_rgb = nullptr;

  static std::optional<ShellColour> load(const std::u16string& path) {
    if (path.empty()) return std::nullopt;
    ShellColour s;
    s.module = UniqueHModule(LoadLibraryW(path.c_str()));
    if (!s.module.get()) return std::nullopt;
    s.to_hls = GetProcAddressAs<ColorRGBToHLSProc>(s.module.get(), "ColorRGBToHLS");
    s.to_rgb = GetProcAddressAs<ColorHLSToRGBProc>(s.module.get(), "ColorHLSToRGB");
    // Both directions are needed for a round trip, so one missing export counts as no library at
    // all.
    if (!s.to_hls || !s.to_rgb) return std::nullopt;
    return s;
  }
};

// The library is taken for each conversion and let go after it, so that
// nothing of it stays loaded between paints.
void change_by_hls(std::span<std::byte> dib, size_t colours, int percent, const std::u16string& path) {
  for (size_t i = 0; i < colours; ++i) {
    RGBQUAD q = table_entry(dib, i);
    WORD h = 0, l = 0, s = 0;
    {
      // The inner block ends the first load before the second begins; hue, lightness and
      // saturation outlive it as plain numbers.
      auto shell = ShellColour::load(path);
      // When a load fails part way, this entry keeps its colour and the loop goes on with the
      // next.
      if (!shell) continue;
      shell->to_hls(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue), &h, &l, &s);
    }
    const WORD changed = static_cast<WORD>(ColAdjHlsSaturation(s, percent));
    auto shell = ShellColour::load(path);
    if (!shell) continue;
    const COLORREF c = shell->to_rgb(h, l, changed);
    q.rgbRed = GetRValue(c);
    q.rgbGreen = GetGValue(c);
    q.rgbBlue = GetBValue(c);
    // The entry was read whole and only its three colours replaced, so the reserved byte goes back
    // unchanged.
    set_table_entry(dib, i, q);
  }
}

void change_by_hsv(std::span<std::byte> dib, size_t colours, int percent) {
  for (size_t i = 0; i < colours; ++i) {
    RGBQUAD q = table_entry(dib, i);
    Hsv hsv = RgbToHsv(q);
    // A rise takes that share of the distance to 255, a cut that share of the saturation itself,
    // so neither leaves 0..255. At +50, 55 becomes 55 + 100 = 155; at -50, 200 becomes 100.
    hsv.s += percent > 0 ? (255.0 - hsv.s) * percent / 100.0 : hsv.s * percent / 100.0;
    HsvToRgb(hsv, q);
    set_table_entry(dib, i, q);
  }
}

// Puts the device context back to the state it had on construction. SaveDC returns 0 on failure,
// and then there is nothing to restore; copying is barred because two destructors would restore
// twice.
class SavedDC {
 public:
  explicit SavedDC(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
  ~SavedDC() {
    if (saved_) RestoreDC(dc_, saved_);
  }
  SavedDC(const SavedDC&) = delete;
  SavedDC& operator=(const SavedDC&) = delete;

 private:
  HDC dc_;
  int saved_;
};

// A palette selected as background palette for the blits, and the previous
// one put back and realised after them.
class RealizedPalette {
 public:
  RealizedPalette(HDC dc, HPALETTE palette) : dc_(dc), palette_(palette) {
    // With no palette, neither constructor nor destructor touches the device context.
    if (!palette_.get()) return;
    previous_ = SelectPalette(dc_, palette_.get(), TRUE);
    RealizePalette(dc_);
  }
  // The body runs before palette_ is destroyed, so the palette is already out of the device
  // context when its owner lets it go.
  ~RealizedPalette() {
    if (!palette_.get()) return;
    SelectPalette(dc_, previous_, TRUE);
    RealizePalette(dc_);
  }
  RealizedPalette(const RealizedPalette&) = delete;
  RealizedPalette& operator=(const RealizedPalette&) = delete;

 private:
  HDC dc_;
  UniqueHPalette palette_;
  HPALETTE previous_ = nullptr;
};

// Source and target sizes are equal, so nothing is scaled. The layout must be that of this very
// dib. With centre.x 50 and width 33 the left edge is 50 - 16 = 34.
void blit_centred(HDC dc, POINT centre, std::span<const std::byte> dib, const DibLayout& layout, DWORD rop) {
  StretchDIBits(dc, centre.x - layout.width / 2, centre.y - layout.height / 2, layout.width, layout.height, 0, 0,
                layout.width, layout.height, dib.data() + layout.rows_offset,
                reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS, rop);
}

// A bitmap resource holds a packed DIB without the file header, the form ReadDibLayout reads. The
// span owns nothing and views the module's data, which is why drawing changes a copy.
std::span<const std::byte> bitmap_bytes(HMODULE images, int id) {
  HRSRC found = FindResourceW(images, MAKEINTRESOURCEW(static_cast<WORD>(id)), RT_BITMAP);
  if (!found) return {};
  return platform::resource_bytes(images, found);
}

}  // namespace

std::optional<DibLayout> ReadDibLayout(std::span<const std::byte> dib) {
  if (dib.size() < kHeaderBytes) return std::nullopt;
  const BITMAPINFOHEADER h = header_of(dib);
  if (h.biSize != kHeaderBytes || h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight <= 0)
    return std::nullopt;
  const int bits = h.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
  // Deeper pictures may carry a table too (a palette to show them with); it
  // never has more than 256 entries.
  const size_t most = bits <= 8 ? size_t{1} << bits : 256;
  // A biClrUsed of 0 means a full table up to 8 bits (256 entries at 8) and no table for deeper
  // pictures.
  const size_t colours = h.biClrUsed != 0 ? h.biClrUsed : bits <= 8 ? most : 0;
  if (colours > most) return std::nullopt;
  size_t left = dib.size() - kHeaderBytes;
  // Compared by division, so a large entry count cannot wrap around and pass; the row check below
  // does the same with the height, which is known to be above 0 by then.
  if (colours > left / sizeof(RGBQUAD)) return std::nullopt;
  left -= colours * sizeof(RGBQUAD);
  // Rows are padded to whole 4-byte units: 33 pixels of 8 bits are 264 bits, (264 + 31) / 32 = 9
  // units, so 36 bytes.
  const uint64_t stride = (static_cast<uint64_t>(h.biWidth) * static_cast<uint64_t>(bits) + 31) / 32 * 4;
  if (stride > left / static_cast<uint64_t>(h.biHeight)) return std::nullopt;
  DibLayout layout;
  layout.width = h.biWidth;
  layout.height = h.biHeight;
  layout.bits = bits;
  layout.colours = colours;
  layout.stride = static_cast<size_t>(stride);
  layout.rows_offset = kHeaderBytes + colours * sizeof(RGBQUAD);
  // May be less than the span's size, since bytes after the last row are allowed and not counted.
  layout.size = layout.rows_offset + layout.stride * static_cast<size_t>(layout.height);
  return layout;
}

bool CalcLightnessHistogram(LightnessHistogram& histogram, std::span<const std::byte> dib) {
  // Cleared before the check, so a refused DIB leaves no old counts behind.
  histogram.fill(0);
  const auto layout = ReadDibLayout(dib);
  if (!layout) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(dib.data());
  for (int y = 0; y < layout->height; ++y) {
    const uint8_t* row = bytes + layout->rows_offset + static_cast<size_t>(y) * layout->stride;
    for (int x = 0; x < layout->width; ++x) {
      int l = 0;
      if (layout->bits == 8) {
        const size_t index = row[x];
        // Pixel values come from the picture and may exceed a short table; the check keeps
        // table_entry inside the table.
        if (index < layout->colours) {
          const RGBQUAD q = table_entry(dib, index);
          l = lightness(q.rgbRed, q.rgbGreen, q.rgbBlue);
        }
      } else if (layout->bits == 24) {
        const uint8_t* p = row + static_cast<size_t>(x) * 3;
        l = lightness(p[2], p[1], p[0]);
      }
      ++histogram[static_cast<size_t>(l)];
    }
  }
  return true;
}

std::unique_ptr<ToneCurve> BuildToneCurve(int contrast, int brightness, std::span<const std::byte> dib) {
  std::unique_ptr<ToneCurve> curve;
  try {
    curve = std::make_unique<ToneCurve>();
  } catch (const std::bad_alloc&) {
    return nullptr;  // the caller draws the sample without the curve
  }
  const int c = std::clamp(contrast, -100, 100);
  const int b = std::clamp(brightness, -100, 100);
  std::array<int, 256> levels{};
  for (int i = 0; i < 256; ++i) levels[static_cast<size_t>(i)] = i;
  if (c != 0) {
    const auto layout = ReadDibLayout(dib);
    const int m = layout ? median_level(dib, *layout) : 128;
    if (c < 0) {
      // Contrast below 0 squeezes 0..255 into low..high. With median 100 and -50, low is 50 and
      // high 255 - 78 = 177, so 0 becomes 50, 255 becomes 177 and 100 stays 100. At -100 both ends
      // meet at the median and the levels all become it.
      const int low = MulDiv(m, -c, 100);
      const int high = 255 - MulDiv(255 - m, -c, 100);
      for (int i = 0; i < 256; ++i) levels[static_cast<size_t>(i)] = std::clamp(low + MulDiv(high - low, i, 255), 0, 255);
    } else {
      // Contrast above 0 stretches low..high over 0..255. With median 100 and +50, levels up to 50
      // become 0, levels from 177 up become 255, and 100 stays 100.
      const int low = MulDiv(m, c, 100);
      const int high = 255 - MulDiv(255 - m, c, 100);
      for (int i = 0; i < 256; ++i)
        levels[static_cast<size_t>(i)] =
            high == low ? (i < low ? 0 : 255) : std::clamp(MulDiv(255, i - low, high - low), 0, 255);
    }
  }
  for (int i = 0; i < 256; ++i) {
    // Brightness is added after contrast as plain levels, then held to a byte: 200 with +100 gives
    // 300, stored as 255.
    const BYTE v = level(levels[static_cast<size_t>(i)] + b);
    curve->red[static_cast<size_t>(i)] = v;
    curve->green[static_cast<size_t>(i)] = v;
    curve->blue[static_cast<size_t>(i)] = v;
  }
  return curve;
}

void ApplyToneCurve(const ToneCurve& curve, std::span<std::byte> dib) {
  const auto layout = ReadDibLayout(dib);
  if (!layout) return;
  if (layout->bits == 8) {
    // The pixels are indexes into the table, so recolouring the table recolours the picture and
    // the rows stay untouched.
    for (size_t i = 0; i < layout->colours; ++i) {
      RGBQUAD q = table_entry(dib, i);
      q.rgbRed = curve.red[q.rgbRed];
      q.rgbGreen = curve.green[q.rgbGreen];
      q.rgbBlue = curve.blue[q.rgbBlue];
      set_table_entry(dib, i, q);
    }
  } else if (layout->bits == 24) {
    auto* bytes = reinterpret_cast<uint8_t*>(dib.data());
    for (int y = 0; y < layout->height; ++y) {
      // Found anew for each row, because the padding at a row's end would throw off a pointer that
      // simply ran on.
      uint8_t* p = bytes + layout->rows_offset + static_cast<size_t>(y) * layout->stride;
      for (int x = 0; x < layout->width; ++x, p += 3) {
        p[0] = curve.blue[p[0]];
        p[1] = curve.green[p[1]];
        p[2] = curve.red[p[2]];
      }
    }
  }
}

Hsv RgbToHsv(const RGBQUAD& colour) {
  const double r = colour.rgbRed, g = colour.rgbGreen, b = colour.rgbBlue;
  const double high = std::max({r, g, b}), low = std::min({r, g, b});
  Hsv out;
  out.v = high;
  // Black has no highest part to divide by, so its saturation is set to 0.
  out.s = high == 0 ? 0 : (high - low) / high * 255.0;
  // A gray has no spread, and the hue formulas divide by it; the hue stays 0.
  if (high == low) return out;
  const double d = high - low;
  // The highest colour picks a 120-degree span and the lowest one its half. For 200, 150, 100, red
  // is highest and blue lowest, so the hue is 60 * 50 / 100 = 30, with saturation 127.5 and value
  // 200. Green is tested first, so yellow, a tie of red and green, gives 60.
  if (g == high) out.h = b == low ? 60 + 60 * (high - r) / d : 120 + 60 * (b - low) / d;
  else if (b == high) out.h = r == low ? 180 + 60 * (high - g) / d : 240 + 60 * (r - low) / d;
  else out.h = b == low ? 60 * (g - low) / d : 300 + 60 * (high - b) / d;
  return out;
}

void HsvToRgb(const Hsv& hsv, RGBQUAD& colour) {
  const double v = hsv.v, h = hsv.h;
  // c is the lowest of the three colours and d the spread up to v. Hue 30, saturation 127.5 and
  // value 200 give c = 100 and d = 100, so red is 200, green 100 + 100 * 30 / 60 = 150 and blue
  // 100.
  const double c = v - v * hsv.s / 255.0, d = v - c;
  double r = 0, g = 0, b = 0;
  if (h < 60) r = v, g = c + d * h / 60, b = c;
  else if (h < 120) r = v - d * (h - 60) / 60, g = v, b = c;
  else if (h < 180) r = c, g = v, b = c + d * (h - 120) / 60;
  else if (h < 240) r = c, g = v - d * (h - 180) / 60, b = v;
  else if (h < 300) r = c + d * (h - 240) / 60, g = c, b = v;
  else r = v, g = c, b = v - d * (h - 300) / 60;
  colour.rgbRed = level(static_cast<int>(r));
  colour.rgbGreen = level(static_cast<int>(g));
  colour.rgbBlue = level(static_cast<int>(b));
}

bool ChangeTableSaturation(std::span<std::byte> dib, int percent) {
  const auto layout = ReadDibLayout(dib);
  if (!layout || layout->bits != 8) return false;
  const int p = std::clamp(percent, -100, 100);
  const std::u16string path = shell_library_path();
  // A trial load, released at once, picks one way for the whole table. The false below thus means
  // either the HSV way or, from the check above, a DIB left unchanged.
  if (ShellColour::load(path)) {
    change_by_hls(dib, layout->colours, p, path);
    return true;
  }
  change_by_hsv(dib, layout->colours, p);
  return false;
}

int ColAdjHlsSaturation(int saturation, int percent) {
  const int s = saturation, p = percent;
  // Uses the same shares as the HSV way, on a scale up to kHlsMax. From 100, +50 gives 100 + 70 =
  // 170 and -50 gives 50; -100 gives 0, which the clamp raises to 1.
  const int changed = p < 0 ? MulDiv(s, 100 + p, 100) : s + MulDiv(kHlsMax - s, p, 100);
  // 0 would make the colour a gray whose hue the library forgets.
  return std::clamp(changed, 1, static_cast<int>(kHlsMax));
}

// MulDiv rounds to the nearest, so 5 gives 56 rather than 55; 10 would give 111 and is held to
// 100.
int ColAdjPercent(int value) { return std::clamp(MulDiv(value, 100, 9), -100, 100); }

void DrawColAdjSampleDib(const DRAWITEMSTRUCT& item, std::span<const std::byte> image,
                         std::span<const std::byte> mask, int brightness, int contrast, int saturation) {
  const auto image_layout = ReadDibLayout(image);
  const auto mask_layout = ReadDibLayout(mask);
  if (!image_layout || !mask_layout || !item.hDC) return;
  // Declared before the palette object and so destroyed after it: the old palette is selected
  // again first, then the saved state, stretch mode included, comes back.
  const SavedDC saved(item.hDC);
  const int b = ColAdjPercent(brightness), c = ColAdjPercent(contrast), s = ColAdjPercent(saturation);
  std::vector<std::byte> copy;
  try {
    // Takes just the bytes the layout covers. The steps below change colours but not the header,
    // so image_layout stays right for the copy.
    copy.assign(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(image_layout->size));
  } catch (const std::bad_alloc&) {
    return;  // a sample is decoration: without memory the button stays plain
  }
  if (auto curve = BuildToneCurve(c, b, copy)) ApplyToneCurve(*curve, copy);
  if (s != 0 && image_layout->bits == 8) ChangeTableSaturation(copy, s);
  // Made from the copy after both changes, so that a palette display is offered the adjusted
  // colours.
  const RealizedPalette palette(item.hDC, CreateDIBPalette(reinterpret_cast<const BITMAPINFOHEADER*>(copy.data())));
  SetStretchBltMode(item.hDC, COLORONCOLOR);
  const RECT& r = item.rcItem;
  const POINT centre{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
  // The first XOR mixes the picture into the background. Where the mask is white the AND keeps
  // that mix and the second XOR cancels the picture, leaving the background; where it is black the
  // AND clears it and the XOR leaves the picture. Both XOR passes therefore need the same copy at
  // the same place.
  blit_centred(item.hDC, centre, copy, *image_layout, SRCINVERT);
  blit_centred(item.hDC, centre, mask, *mask_layout, SRCAND);
  blit_centred(item.hDC, centre, copy, *image_layout, SRCINVERT);
}

void DrawColAdjSample(const DRAWITEMSTRUCT* item, int image_id, int mask_id, int brightness, int contrast,
                      int saturation) {
  HMODULE images = imageres_module();
  if (!item || !images) return;
  const auto image = bitmap_bytes(images, image_id);
  const auto mask = bitmap_bytes(images, mask_id);
  // A missing resource gives an empty span, so an unknown id leaves the button undrawn.
  if (image.empty() || mask.empty()) return;
  DrawColAdjSampleDib(*item, image, mask, brightness, contrast, saturation);
}
