// The shell library's HLS conversions as the driver reaches them: by full
// path from the system folder.
#include "support/temp_root.h"

#include <platform/colour_hls.h>
#include <platform/files.h>
#include <platform/loader.h>
#include <platform/types.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class ColourHls : public testing_support::RootTest {
 protected:
  void SetUp() override {
    WCHAR dir[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
    ASSERT_GT(n, 0u);
    library_ = UniqueHModule(LoadLibraryW((std::u16string(dir, n) + u"\\shlwapi.dll").c_str()));
    ASSERT_NE(library_.get(), nullptr);
    to_hls_ = GetProcAddressAs<ColorRGBToHLSProc>(library_.get(), "ColorRGBToHLS");
    to_rgb_ = GetProcAddressAs<ColorHLSToRGBProc>(library_.get(), "ColorHLSToRGB");
    ASSERT_TRUE(to_hls_ && to_rgb_);
  }
  UniqueHModule library_;
  ColorRGBToHLSProc to_hls_ = nullptr;
  ColorHLSToRGBProc to_rgb_ = nullptr;
};

TEST_F(ColourHls, KnownColoursOnTheScaleOf240) {
  const struct {
    COLORREF rgb;
    WORD h, l, s;
  } cases[] = {
      {RGB(255, 0, 0), 0, 120, 240},     {RGB(0, 255, 0), 80, 120, 240},  {RGB(0, 0, 255), 160, 120, 240},
      {RGB(255, 255, 0), 40, 120, 240},  {RGB(0, 255, 255), 120, 120, 240}, {RGB(255, 0, 255), 200, 120, 240},
      {RGB(0, 0, 0), 160, 0, 0},         {RGB(255, 255, 255), 160, 240, 0}, {RGB(128, 128, 128), 160, 120, 0},
      {RGB(128, 0, 0), 0, 60, 240},      {RGB(255, 128, 128), 0, 180, 240}, {RGB(64, 128, 192), 140, 120, 120},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.rgb);
    WORD h = 999, l = 999, s = 999;
    to_hls_(c.rgb, &h, &l, &s);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(l, c.l);
    EXPECT_EQ(s, c.s);
  }
  EXPECT_EQ(to_rgb_(0, 120, 240), RGB(255, 0, 0));
  EXPECT_EQ(to_rgb_(160, 120, 240), RGB(0, 0, 255));
  EXPECT_EQ(to_rgb_(40, 240, 0), RGB(255, 255, 255)) << "no saturation: gray of the luminance";
  EXPECT_EQ(to_rgb_(999, 999, 999), RGB(255, 255, 255)) << "values past the scale are taken as 240";
}

// Every colour of a coarse cube survives the way there and back within four
// levels per channel: a hue step of the 240 scale moves a channel by up to
// six levels of 255, and the way back rounds to the nearest.
TEST_F(ColourHls, RoundTripKeepsTheColour) {
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 15)
      for (int b = 0; b < 256; b += 15) {
        WORD h = 0, l = 0, s = 0;
        to_hls_(RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b)), &h, &l, &s);
        ASSERT_LE(h, 240);
        ASSERT_LE(l, 240);
        ASSERT_LE(s, 240);
        const COLORREF back = to_rgb_(h, l, s);
        const int dr = std::abs(static_cast<int>(GetRValue(back)) - r);
        const int dg = std::abs(static_cast<int>(GetGValue(back)) - g);
        const int db = std::abs(static_cast<int>(GetBValue(back)) - b);
        ASSERT_LE(std::max({dr, dg, db}), 4) << r << "," << g << "," << b;
      }
}

}  // namespace
