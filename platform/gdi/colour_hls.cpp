// Integer HLS conversions on the 0..240 scale, rounded to the nearest step so
// that a colour converted there and back comes out as it went in, or within
// one level of it.
#include <platform/colour_hls.h>

#include <algorithm>

namespace {

constexpr int kRgbMax = 255;
constexpr int kHls = kHlsMax;

int red(COLORREF c) { return static_cast<int>(c & 0xFF); }
int green(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
int blue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

// One channel from the two magic values and a hue that may lie a third
// outside 0..240.
int hue_to_channel(int low, int high, int hue) {
  if (hue < 0) hue += kHls;
  if (hue > kHls) hue -= kHls;
  if (hue < kHls / 6) return low + ((high - low) * hue + kHls / 12) / (kHls / 6);
  if (hue < kHls / 2) return high;
  if (hue < kHls * 2 / 3) return low + ((high - low) * (kHls * 2 / 3 - hue) + kHls / 12) / (kHls / 6);
  return low;
}

BYTE to_byte(int hls_value) {
  return static_cast<BYTE>(std::clamp((hls_value * kRgbMax + kHls / 2) / kHls, 0, kRgbMax));
}

}  // namespace

extern "C" void ColorRGBToHLS(COLORREF rgb, WORD* hue, WORD* luminance, WORD* saturation) {
  const int r = red(rgb), g = green(rgb), b = blue(rgb);
  const int high = std::max({r, g, b}), low = std::min({r, g, b});
  const int sum = high + low, spread = high - low;
  const int l = (sum * kHls + kRgbMax) / (2 * kRgbMax);
  int h = kHlsUndefinedHue, s = 0;
  if (spread != 0) {
    const int divisor = l <= kHls / 2 ? sum : 2 * kRgbMax - sum;
    s = (spread * kHls + divisor / 2) / divisor;
    const int dr = ((high - r) * (kHls / 6) + spread / 2) / spread;
    const int dg = ((high - g) * (kHls / 6) + spread / 2) / spread;
    const int db = ((high - b) * (kHls / 6) + spread / 2) / spread;
    if (r == high) h = db - dg;
    else if (g == high) h = kHls / 3 + dr - db;
    else h = kHls * 2 / 3 + dg - dr;
    if (h < 0) h += kHls;
    if (h >= kHls) h -= kHls;
  }
  if (hue) *hue = static_cast<WORD>(h);
  if (luminance) *luminance = static_cast<WORD>(l);
  if (saturation) *saturation = static_cast<WORD>(s);
}

extern "C" COLORREF ColorHLSToRGB(WORD hue, WORD luminance, WORD saturation) {
  const int h = std::min<int>(hue, kHls), l = std::min<int>(luminance, kHls), s = std::min<int>(saturation, kHls);
  if (s == 0) {
    const BYTE v = to_byte(l);
    return RGB(v, v, v);
  }
  const int high = l <= kHls / 2 ? (l * (kHls + s) + kHls / 2) / kHls : l + s - (l * s + kHls / 2) / kHls;
  const int low = 2 * l - high;
  return RGB(to_byte(hue_to_channel(low, high, h + kHls / 3)), to_byte(hue_to_channel(low, high, h)),
             to_byte(hue_to_channel(low, high, h - kHls / 3)));
}
