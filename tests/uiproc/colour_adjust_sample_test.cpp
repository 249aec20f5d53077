// The colour adjustment samples on small pictures built here: the DIB
// checks, the lightness histogram and its median, the tone curve, the two
// saturation paths (the shell library of the system folder, or the HSV
// formulas without it) and the masked, centred drawing.
#include "support/temp_root.h"

#include <colour_adjust_sample.h>

#include <platform/colour_hls.h>
#include <platform/files.h>
#include <platform/gdi.h>
#include <platform/root.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

using testing_support::RootTest;

using Bytes = std::vector<std::byte>;

// A bottom-up DIB: header, table, rows; pixel(x, y, row bytes) fills a row.
Bytes make_dib(int width, int height, int bits, const std::vector<RGBQUAD>& table, DWORD clr_used,
               const std::function<void(int x, int y, std::byte* row)>& pixel) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bits);
  h.biClrUsed = clr_used;
  const size_t stride = platform::dib_stride(width, bits);
  Bytes out(sizeof h + table.size() * sizeof(RGBQUAD) + stride * static_cast<size_t>(height), std::byte{0xEE});
  std::memcpy(out.data(), &h, sizeof h);
  if (!table.empty()) std::memcpy(out.data() + sizeof h, table.data(), table.size() * sizeof(RGBQUAD));
  std::byte* rows = out.data() + sizeof h + table.size() * sizeof(RGBQUAD);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixel(x, y, rows + static_cast<size_t>(y) * stride);
  return out;
}

RGBQUAD quad(BYTE r, BYTE g, BYTE b) { return RGBQUAD{b, g, r, 0}; }

RGBQUAD entry(const Bytes& dib, size_t i) {
  RGBQUAD q{};
  std::memcpy(&q, dib.data() + sizeof(BITMAPINFOHEADER) + i * sizeof q, sizeof q);
  return q;
}

// An opaque mask: every bit 0, black in its table.
Bytes solid_mask(int width, int height) {
  return make_dib(width, height, 1, {quad(0, 0, 0), quad(255, 255, 255)}, 0,
                  [](int x, int, std::byte* row) { row[x / 8] = std::byte{0}; });
}

// A 32-bit drawing surface filled with one colour.
class Surface {
 public:
  Surface(int width, int height, COLORREF fill) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_ = UniqueHBitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    dc_ = UniqueMemDC(CreateCompatibleDC(nullptr));
    old_ = SelectObject(dc_.get(), bitmap_.get());
    UniqueHBrush brush(CreateSolidBrush(fill));
    RECT all{0, 0, width, height};
    FillRect(dc_.get(), &all, brush.get());
  }
  ~Surface() { SelectObject(dc_.get(), old_); }
  HDC dc() const { return dc_.get(); }
  COLORREF at(int x, int y) const { return GetPixel(dc_.get(), x, y); }
  std::vector<COLORREF> all() const {
    std::vector<COLORREF> v;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) v.push_back(at(x, y));
    return v;
  }
  DRAWITEMSTRUCT item(RECT r) const {
    DRAWITEMSTRUCT d{};
    d.CtlType = ODT_BUTTON;
    d.itemAction = ODA_DRAWENTIRE;
    d.hDC = dc_.get();
    d.rcItem = r;
    return d;
  }

 private:
  int width_, height_;
  UniqueHBitmap bitmap_;
  UniqueMemDC dc_;
  HGDIOBJ old_ = nullptr;
};

// Four colours in 2 x 2 blocks of a 8 x 8 picture.
const std::vector<RGBQUAD> kFour{quad(200, 40, 40), quad(40, 160, 60), quad(30, 60, 220), quad(250, 240, 120)};
Bytes four_colours() {
  return make_dib(8, 8, 8, kFour, 4, [](int x, int y, std::byte* row) {
    row[x] = static_cast<std::byte>((x / 4) + 2 * (y / 4));
  });
}

TEST_F(RootTest, SampleWithAllValuesZeroIsThePictureUnchanged) {
  const Bytes image = four_colours();
  const Bytes mask = solid_mask(8, 8);
  Surface s(20, 20, RGB(10, 20, 30));
  const DRAWITEMSTRUCT item = s.item({0, 0, 20, 20});
  DrawColAdjSampleDib(item, image, mask, 0, 0, 0);
  // Centred: columns and rows 6 to 13; bottom-up rows put row 0 at the foot.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const RGBQUAD q = kFour[static_cast<size_t>((x / 4) + 2 * ((7 - y) / 4))];
      EXPECT_EQ(s.at(6 + x, 6 + y), RGB(q.rgbRed, q.rgbGreen, q.rgbBlue)) << x << "," << y;
    }
  EXPECT_EQ(s.at(5, 5), RGB(10, 20, 30)) << "outside the picture the background stays";
  EXPECT_EQ(s.at(14, 14), RGB(10, 20, 30));
}

// Where the mask is white the button's background shows through.
TEST_F(RootTest, SampleKeepsTheBackgroundWhereTheMaskIsWhite) {
  const Bytes image = four_colours();
  const Bytes mask = make_dib(8, 8, 1, {quad(0, 0, 0), quad(255, 255, 255)}, 0, [](int x, int, std::byte* row) {
    if (x == 0) row[0] = std::byte{0x0F};  // the right half of every row is white
  });
  Surface s(8, 8, RGB(1, 2, 3));
  DrawColAdjSampleDib(s.item({0, 0, 8, 8}), image, mask, 0, 0, 0);
  EXPECT_EQ(s.at(1, 1), RGB(30, 60, 220)) << "the top rows are the last stored";
  EXPECT_EQ(s.at(6, 1), RGB(1, 2, 3));
}

// A 30 x 30 button shows the middle of a 48 x 48 picture: column 9 at its
// left edge and column 38 at its right.
TEST_F(RootTest, SmallButtonClipsThePictureCentred) {
  std::vector<RGBQUAD> greys;
  for (int i = 0; i < 48; ++i) greys.push_back(quad(static_cast<BYTE>(i * 5), static_cast<BYTE>(i * 5), static_cast<BYTE>(i * 5)));
  const Bytes image = make_dib(48, 48, 8, greys, 48, [](int x, int, std::byte* row) { row[x] = static_cast<std::byte>(x); });
  Surface s(30, 30, RGB(255, 0, 255));
  DrawColAdjSampleDib(s.item({0, 0, 30, 30}), image, solid_mask(48, 48), 0, 0, 0);
  EXPECT_EQ(s.at(0, 15), RGB(45, 45, 45));
  EXPECT_EQ(s.at(29, 15), RGB(190, 190, 190));
  EXPECT_EQ(s.at(15, 0), RGB(120, 120, 120));
}

TEST_F(RootTest, SliderValuesBecomePercent) {
  const struct {
    int value, percent;
  } cases[] = {{0, 0}, {1, 11}, {5, 56}, {9, 100}, {-1, -11}, {-9, -100}, {12, 100}, {-30, -100}};
  for (const auto& c : cases) EXPECT_EQ(ColAdjPercent(c.value), c.percent) << c.value;
}

// Rows are padded to four bytes: the padding of a 3-pixel row is never a
// pixel (it is filled with 0xEE, a lightness far from every real pixel).
TEST_F(RootTest, HistogramsReadPixelsAndSkipRowPadding) {
  LightnessHistogram h{};
  const Bytes eight = make_dib(3, 2, 8, {quad(100, 10, 50), quad(255, 255, 255)}, 2,
                               [](int x, int, std::byte* row) { row[x] = static_cast<std::byte>(x == 2 ? 1 : 0); });
  ASSERT_TRUE(CalcLightnessHistogram(h, eight));
  EXPECT_EQ(h[55], 4u) << "(100 + 10) / 2";
  EXPECT_EQ(h[255], 2u);
  uint32_t total = 0;
  for (uint32_t n : h) total += n;
  EXPECT_EQ(total, 6u);

  const Bytes twenty_four = make_dib(3, 2, 24, {}, 0, [](int x, int, std::byte* row) {
    row[x * 3] = std::byte{20};       // blue
    row[x * 3 + 1] = std::byte{90};   // green
    row[x * 3 + 2] = std::byte{201};  // red
  });
  ASSERT_TRUE(CalcLightnessHistogram(h, twenty_four));
  EXPECT_EQ(h[110], 6u) << "(201 + 20) / 2";
  total = 0;
  for (uint32_t n : h) total += n;
  EXPECT_EQ(total, 6u);

  // Another depth counts every pixel as lightness 0.
  const Bytes four = make_dib(5, 3, 4, std::vector<RGBQUAD>(16, quad(255, 255, 255)), 0,
                              [](int, int, std::byte* row) { row[0] = std::byte{0x11}; });
  ASSERT_TRUE(CalcLightnessHistogram(h, four));
  EXPECT_EQ(h[0], 15u);
}

// A pixel whose index lies past a short table counts as lightness 0 and
// the curve maps only the entries the table has.
TEST_F(RootTest, ShortTableIsNeverReadPastItsEnd) {
  const Bytes dib = make_dib(4, 1, 8, {quad(200, 200, 200), quad(100, 100, 100)}, 2,
                             [](int x, int, std::byte* row) { row[x] = static_cast<std::byte>(x < 2 ? 0 : 250); });
  LightnessHistogram h{};
  ASSERT_TRUE(CalcLightnessHistogram(h, dib));
  EXPECT_EQ(h[200], 2u);
  EXPECT_EQ(h[0], 2u);
  Bytes changed = dib;
  auto curve = BuildToneCurve(0, 100, changed);
  ASSERT_TRUE(curve);
  ApplyToneCurve(*curve, changed);
  // Every channel of an entry is mapped, not only red.
  for (const auto& [at, level] : {std::pair{0, 255}, std::pair{1, 200}}) {
    EXPECT_EQ(entry(changed, at).rgbRed, level) << at;
    EXPECT_EQ(entry(changed, at).rgbGreen, level) << at;
    EXPECT_EQ(entry(changed, at).rgbBlue, level) << at;
  }
  EXPECT_TRUE(std::equal(changed.begin() + sizeof(BITMAPINFOHEADER) + 8, changed.end(),
                         dib.begin() + sizeof(BITMAPINFOHEADER) + 8))
      << "the rows are not touched";
}

// A 2 x 2 picture of lightness 100, 128, 128, 200: the median is 128.
Bytes median_128() {
  const BYTE levels[] = {100, 128, 128, 200};
  return make_dib(2, 2, 24, {}, 0, [&](int x, int y, std::byte* row) {
    const BYTE v = levels[y * 2 + x];
    for (int c = 0; c < 3; ++c) row[x * 3 + c] = static_cast<std::byte>(v);
  });
}

TEST_F(RootTest, ToneCurveAroundTheMedian) {
  const Bytes dib = median_128();
  auto step = BuildToneCurve(100, 0, dib);
  ASSERT_TRUE(step);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(step->red[static_cast<size_t>(i)], i < 128 ? 0 : 255) << i;
    ASSERT_EQ(step->green[static_cast<size_t>(i)], step->red[static_cast<size_t>(i)]);
    ASSERT_EQ(step->blue[static_cast<size_t>(i)], step->red[static_cast<size_t>(i)]);
  }
  auto flat = BuildToneCurve(-100, 0, dib);
  ASSERT_TRUE(flat);
  for (BYTE v : flat->red) ASSERT_EQ(v, 128);
  // Half the contrast: inputs 64..191 stretched over 0..255.
  auto half = BuildToneCurve(50, 0, dib);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->red[64], 0);
  EXPECT_EQ(half->red[128], 129) << "255 x 64 / 127, rounded";
  EXPECT_EQ(half->red[191], 255);
  EXPECT_EQ(half->red[30], 0);
  // Brightness lifts every level by its value, held to 0..255; values past
  // 100 either way count as 100.
  auto bright = BuildToneCurve(0, 150, dib);
  ASSERT_TRUE(bright);
  EXPECT_EQ(bright->red[0], 100);
  EXPECT_EQ(bright->red[155], 255);
  auto darkest = BuildToneCurve(0, -150, dib);
  ASSERT_TRUE(darkest);
  EXPECT_EQ(darkest->red[255], 155) << "past -100 counts as -100";
  EXPECT_EQ(darkest->red[100], 0);
  auto dark = BuildToneCurve(-100, -100, dib);
  ASSERT_TRUE(dark);
  EXPECT_EQ(dark->red[255], 28);
  // The median search stops at 253: a picture all white has median 254.
  const Bytes white = make_dib(1, 1, 24, {}, 0, [](int, int, std::byte* row) { std::memset(row, 255, 3); });
  auto from_white = BuildToneCurve(-100, 0, white);
  ASSERT_TRUE(from_white);
  EXPECT_EQ(from_white->red[0], 254);
  // 253 is the last level searched.
  const Bytes light = make_dib(1, 1, 24, {}, 0, [](int, int, std::byte* row) { std::memset(row, 253, 3); });
  auto from_light = BuildToneCurve(-100, 0, light);
  ASSERT_TRUE(from_light);
  EXPECT_EQ(from_light->red[0], 253);
}

TEST_F(RootTest, ToneCurveMapsPixelsOf24BitPictures) {
  Bytes dib = median_128();
  auto step = BuildToneCurve(100, 0, dib);
  ASSERT_TRUE(step);
  ApplyToneCurve(*step, dib);
  const auto* rows = reinterpret_cast<const uint8_t*>(dib.data()) + sizeof(BITMAPINFOHEADER);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(rows[c], 0) << "100 falls below the step, channel " << c;
    EXPECT_EQ(rows[3 + c], 255) << "channel " << c;
  }
  EXPECT_EQ(rows[8 + 3], 255) << "second row after its padding";
  EXPECT_EQ(rows[6], 0xEE) << "padding untouched";
}

// Saturation through the shell library: -100 leaves saturation 1 (never
// 0), as the library's own conversion of the result tells.
TEST_F(RootTest, LeastSaturationThroughTheLibraryIsOne) {
  Bytes dib = four_colours();
  ASSERT_TRUE(ChangeTableSaturation(dib, -100));
  for (size_t i = 0; i < kFour.size(); ++i) {
    WORD h = 0, l = 0, s = 0;
    ColorRGBToHLS(RGB(kFour[i].rgbRed, kFour[i].rgbGreen, kFour[i].rgbBlue), &h, &l, &s);
    const COLORREF expected = ColorHLSToRGB(h, l, 1);
    const RGBQUAD got = entry(dib, i);
    EXPECT_EQ(RGB(got.rgbRed, got.rgbGreen, got.rgbBlue), expected) << i;
  }
  const struct {
    int s, p, changed;
  } steps[] = {{200, -100, 1}, {0, -50, 1}, {0, 0, 1}, {120, -50, 60}, {100, 50, 170}, {240, 100, 240}, {1, 100, 240}};
  for (const auto& c : steps) EXPECT_EQ(ColAdjHlsSaturation(c.s, c.p), c.changed) << c.s << " " << c.p;
  // +100 gives full saturation.
  Bytes full = four_colours();
  ASSERT_TRUE(ChangeTableSaturation(full, 100));
  WORD h = 0, l = 0, s = 0;
  const RGBQUAD q = entry(full, 0);
  ColorRGBToHLS(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue), &h, &l, &s);
  EXPECT_GE(s, 238);
}

// Without the library in the system folder the HSV formulas change the
// table: (200, 100, 50) has hue 20, saturation 191.25 and value 200; +50
// gives saturation 223.125 and so (200, 83, 25).
TEST_F(RootTest, WithoutTheLibraryTheHsvFormulasChangeTheTable) {
  const auto system = platform::system_dir();
  ASSERT_TRUE(system);
  Bytes with = make_dib(1, 1, 8, {quad(200, 100, 50)}, 1, [](int, int, std::byte* row) { row[0] = std::byte{0}; });
  Bytes without = with;
  ASSERT_TRUE(ChangeTableSaturation(with, 50));
  std::filesystem::remove(*system / "shlwapi.dll");
  EXPECT_FALSE(ChangeTableSaturation(without, 50));
  const RGBQUAD q = entry(without, 0);
  EXPECT_EQ(q.rgbRed, 200);
  EXPECT_EQ(q.rgbGreen, 83);
  EXPECT_EQ(q.rgbBlue, 25);
  const RGBQUAD by_library = entry(with, 0);
  EXPECT_NE(std::memcmp(&q, &by_library, sizeof q), 0) << "the two paths are told apart";
}

TEST_F(RootTest, HsvConversions) {
  const struct {
    RGBQUAD colour;
    double h, s, v;
  } cases[] = {
      {quad(255, 0, 0), 0, 255, 255},     {quad(255, 255, 0), 60, 255, 255}, {quad(0, 255, 0), 120, 255, 255},
      {quad(0, 255, 255), 180, 255, 255}, {quad(0, 0, 255), 240, 255, 255},  {quad(255, 0, 255), 300, 255, 255},
      {quad(128, 128, 128), 0, 0, 128},   {quad(0, 0, 0), 0, 0, 0},          {quad(200, 100, 50), 20, 191.25, 200},
      {quad(50, 200, 100), 140, 191.25, 200}, {quad(100, 50, 200), 260, 191.25, 200},
      {quad(200, 50, 100), 340, 191.25, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.colour.rgbRed) << "," << int(c.colour.rgbGreen) << ","
                                    << int(c.colour.rgbBlue));
    const Hsv hsv = RgbToHsv(c.colour);
    EXPECT_DOUBLE_EQ(hsv.h, c.h);
    EXPECT_DOUBLE_EQ(hsv.s, c.s);
    EXPECT_DOUBLE_EQ(hsv.v, c.v);
    RGBQUAD back{0, 0, 0, 77};
    HsvToRgb(hsv, back);
    EXPECT_EQ(back.rgbRed, c.colour.rgbRed);
    EXPECT_EQ(back.rgbGreen, c.colour.rgbGreen);
    EXPECT_EQ(back.rgbBlue, c.colour.rgbBlue);
    EXPECT_EQ(back.rgbReserved, 77);
  }
}

// Damaged pictures draw nothing and are read nowhere past their bytes.
TEST_F(RootTest, DamagedPicturesDrawNothing) {
  const Bytes good = four_colours();
  auto with_header = [&](const std::function<void(BITMAPINFOHEADER&)>& edit) {
    Bytes b = good;
    BITMAPINFOHEADER h{};
    std::memcpy(&h, b.data(), sizeof h);
    edit(h);
    std::memcpy(b.data(), &h, sizeof h);
    return b;
  };
  const struct {
    const char* name;
    Bytes dib;
  } cases[] = {
      {"shorter than a header", Bytes(good.begin(), good.begin() + 39)},
      {"rows cut short", Bytes(good.begin(), good.end() - 1)},
      {"table past the end", Bytes(good.begin(), good.begin() + 40 + 12)},
      {"another header size", with_header([](auto& h) { h.biSize = 12; })},
      {"width 0", with_header([](auto& h) { h.biWidth = 0; })},
      {"negative width", with_header([](auto& h) { h.biWidth = -8; })},
      {"height 0", with_header([](auto& h) { h.biHeight = 0; })},
      {"top-down", with_header([](auto& h) { h.biHeight = -8; })},
      {"more entries than 8 bits allow", with_header([](auto& h) { h.biClrUsed = 257; })},
      {"a table of 2^32 - 1 entries", with_header([](auto& h) { h.biClrUsed = 0xFFFFFFFF; })},
      {"full table claimed", with_header([](auto& h) { h.biClrUsed = 0; })},
      {"huge width", with_header([](auto& h) { h.biWidth = 0x7FFFFFFF; })},
      {"huge height", with_header([](auto& h) { h.biHeight = 0x7FFFFFFF; })},
      {"compressed", with_header([](auto& h) { h.biCompression = 1; })},
      {"depth 7", with_header([](auto& h) { h.biBitCount = 7; })},
  };
  const Bytes mask = solid_mask(8, 8);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ReadDibLayout(c.dib));
    LightnessHistogram h{};
    h[3] = 9;
    EXPECT_FALSE(CalcLightnessHistogram(h, c.dib));
    Surface s(12, 12, RGB(7, 7, 7));
    const auto before = s.all();
    DrawColAdjSampleDib(s.item({0, 0, 12, 12}), c.dib, mask, 5, 5, 5);
    DrawColAdjSampleDib(s.item({0, 0, 12, 12}), good, c.dib, 5, 5, 5);
    EXPECT_EQ(s.all(), before);
  }
  ASSERT_TRUE(ReadDibLayout(good));
  EXPECT_EQ(ReadDibLayout(good)->colours, 4u);
}

}  // namespace
