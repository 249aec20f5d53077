// Raster operations on small fixtures: masked blits, conversions between
// monochrome and colour, stretching, DIB sections, shapes and mappings.
#include <platform/errors.h>
#include <platform/gdi.h>
#include <platform/resources.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

// Draws on tiny bitmaps through GDI and compares single pixels with values worked out by hand.
// Most tests paint on a Canvas through its DC and read back with px, which goes to the bitmap
// itself and so is not touched by the DC's mapping or clipping. Colours come in two byte orders:
// these constants and px use 0xRRGGBB, while COLORREF values made by RGB() hold red in the lowest
// byte. Bitmaps, brushes and icons are held by owning handles, and objects selected into a DC are
// swapped out before they are deleted.
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;

// A memory DC with a 32-bit bitmap of w x h, filled with a colour.
struct Canvas {
  UniqueMemDC dc{CreateCompatibleDC(nullptr)};
  UniqueHBitmap bmp;
  HGDIOBJ old = nullptr;
  Canvas(int w, int h, COLORREF fill) {
    // The depth is given outright because a new memory DC holds a monochrome bitmap, and a bitmap
    // made compatible with it would be monochrome too.
    bmp = UniqueHBitmap(CreateBitmap(w, h, 1, 32, nullptr));
    old = SelectObject(dc.get(), bmp.get());
    UniqueHBrush b(CreateSolidBrush(fill));
    RECT r{0, 0, w, h};
    FillRect(dc.get(), &r, b.get());
  }
  // Frees the bitmap from the DC before the members are destroyed; a bitmap that is still selected
  // cannot be deleted.
  ~Canvas() { SelectObject(dc.get(), old); }
  // Takes device coordinates, counted from the top left of the bitmap.
  uint32_t px(int x, int y) const { return platform::bitmap_pixels(bmp.get()).at(x, y); }
};

// A 1-bit bitmap from rows of '#' (0 bits, black) and '.' (1 bits, white).
HBITMAP mono(const std::vector<std::string>& rows) {
  // Needs at least one row, and every row at least as long as the first, which sets the width.
  const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
  std::vector<uint8_t> bits(static_cast<size_t>(((w + 15) / 16) * 2 * h), 0);
  // CreateBitmap expects rows padded to 16 bits: a width of 4 takes 2 bytes, a width of 17 takes
  // 4.
  const int stride = ((w + 15) / 16) * 2;
  // The leftmost pixel is the highest bit of its byte, so "##.." becomes 0x30.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '.') bits[static_cast<size_t>(y * stride + x / 8)] |= 0x80 >> (x % 8);
  return CreateBitmap(w, h, 1, 1, bits.data());
}

TEST(Raster, MaskedBlitSrcAndThenSrcInvertPaintsOnlyTheShape) {
  // A 4 x 3 picture over a blue background: the mask is black where the
  // picture is opaque; the image is black where the background shows.
  Canvas dst(4, 3, RGB(0, 0, 255));
  UniqueHBitmap mask(mono({"##..", "#...", "...."}));
  Canvas image(4, 3, RGB(0, 0, 0));
  SetPixel(image.dc.get(), 0, 0, RGB(255, 0, 0));
  SetPixel(image.dc.get(), 1, 0, RGB(0, 255, 0));
  SetPixel(image.dc.get(), 0, 1, RGB(255, 255, 255));
  UniqueMemDC mdc(CreateCompatibleDC(dst.dc.get()));
  HGDIOBJ old = SelectObject(mdc.get(), mask.get());
  // ANDing with the mask's white keeps the blue background, and with its black clears the pixel to
  // 0. Only then can the XOR below put the picture in unchanged, as 0 XOR red is red, while the
  // image's black leaves the background as it is.
  ASSERT_TRUE(BitBlt(dst.dc.get(), 0, 0, 4, 3, mdc.get(), 0, 0, SRCAND));
  EXPECT_EQ(dst.px(0, 0), kBlack);
  EXPECT_EQ(dst.px(2, 0), kBlue);
  ASSERT_TRUE(BitBlt(dst.dc.get(), 0, 0, 4, 3, image.dc.get(), 0, 0, SRCINVERT));
  SelectObject(mdc.get(), old);
  const uint32_t want[3][4] = {{kRed, kGreen, kBlue, kBlue}, {kWhite, kBlue, kBlue, kBlue}, {kBlue, kBlue, kBlue, kBlue}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.px(x, y), want[y][x]) << x << "," << y;
}

TEST(Raster, MonochromeConversionsFollowTextAndBackgroundColours) {
  // Onto colour: 0 bits take the text colour, 1 bits the background colour.
  Canvas dst(2, 1, RGB(0, 0, 0));
  UniqueHBitmap m(mono({"#."}));
  UniqueMemDC mdc(CreateCompatibleDC(nullptr));
  HGDIOBJ old = SelectObject(mdc.get(), m.get());
  // The colours are set on the destination DC, since that is the one consulted when a monochrome
  // source is expanded.
  SetTextColor(dst.dc.get(), RGB(255, 0, 0));
  SetBkColor(dst.dc.get(), RGB(0, 255, 0));
  BitBlt(dst.dc.get(), 0, 0, 2, 1, mdc.get(), 0, 0, SRCCOPY);
  EXPECT_EQ(dst.px(0, 0), kRed);
  EXPECT_EQ(dst.px(1, 0), kGreen);
  // Onto monochrome: the source's background colour becomes 1 (white).
  Canvas src(2, 1, RGB(0, 0, 255));
  SetPixel(src.dc.get(), 1, 0, RGB(9, 9, 9));
  // In this direction the source DC's background colour decides. The match is exact, not by
  // brightness: blue becomes white, and the other pixel, 9,9,9, becomes black.
  SetBkColor(src.dc.get(), RGB(0, 0, 255));
  BitBlt(mdc.get(), 0, 0, 2, 1, src.dc.get(), 0, 0, SRCCOPY);
  SelectObject(mdc.get(), old);
  const auto p = platform::bitmap_pixels(m.get());
  EXPECT_EQ(p.at(0, 0), kWhite);
  EXPECT_EQ(p.at(1, 0), kBlack);
}

TEST(Raster, RopsTable) {
  // Each result is worked out per channel from destination FF00FF and source 00F0F0. SRCINVERT,
  // for example, gives FF^00 = FF, 00^F0 = F0 and FF^F0 = 0F.
  const struct {
    DWORD rop;
    uint32_t want;
  } cases[] = {
      {SRCCOPY, 0x00F0F0},  {SRCAND, 0x0000F0},   {SRCPAINT, 0xFFF0FF}, {SRCINVERT, 0xFFF00F},
      {NOTSRCCOPY, 0xFF0F0F}, {DSTINVERT, 0x00FF00}, {BLACKNESS, 0x000000}, {WHITENESS, 0xFFFFFF},
  };
  for (const auto& c : cases) {
    // A new destination for each case, since the blit overwrites the pixel that the next case
    // would start from.
    Canvas dst(1, 1, RGB(255, 0, 255));  // 0xFF00FF as RRGGBB
    Canvas src(1, 1, RGB(0, 0xF0, 0xF0));
    ASSERT_TRUE(BitBlt(dst.dc.get(), 0, 0, 1, 1, src.dc.get(), 0, 0, c.rop));
    EXPECT_EQ(dst.px(0, 0), c.want) << std::hex << c.rop;
  }
}

// A solid fill reaches every pixel of its rectangle and no other, at each
// depth, for spans of one pixel to more than a power of two.
TEST(Raster, SolidFillsCoverExactlyTheirRectangleAtEveryDepth) {
  for (int bpp : {8, 24, 32})
    for (int width : {1, 2, 3, 7, 64, 65, 131}) {
      SCOPED_TRACE(std::to_string(bpp) + " bits, " + std::to_string(width) + " wide");
      // BITMAPINFO has room for one colour only, so the buffer is sized for a full 256-entry
      // table. Zeroed, it also makes entry 0 black, the colour expected outside the rectangle.
      std::array<unsigned char, sizeof(BITMAPINFOHEADER) + 256 * 4> buf{};
      auto* bi = reinterpret_cast<BITMAPINFO*>(buf.data());
      bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      // Leaves two untouched columns on either side of the fill, where a span that runs over would
      // show.
      bi->bmiHeader.biWidth = width + 4;
      // A negative height makes the rows top-down; the fill covers rows 1 to 3 of the 5.
      bi->bmiHeader.biHeight = -5;
      bi->bmiHeader.biPlanes = 1;
      bi->bmiHeader.biBitCount = static_cast<WORD>(bpp);
      if (bpp == 8) {
        // RGBQUAD starts with blue, so this is RGB(0x10, 0x20, 0x30), exactly the brush colour.
        // The 8-bit case thus does not hang on how a near colour is matched.
        bi->bmiColors[1] = RGBQUAD{0x30, 0x20, 0x10, 0};
        bi->bmiHeader.biClrUsed = 2;
      }
      void* bits = nullptr;
      UniqueHBitmap dib(CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &bits, nullptr, 0));
      ASSERT_TRUE(dib.get());
      UniqueMemDC dc(CreateCompatibleDC(nullptr));
      HGDIOBJ old = SelectObject(dc.get(), dib.get());
      UniqueHBrush brush(CreateSolidBrush(RGB(0x10, 0x20, 0x30)));
      const RECT r{2, 1, 2 + width, 4};
      FillRect(dc.get(), &r, brush.get());
      // PtInRect leaves out the right and bottom edges just as FillRect does, so it can say which
      // pixels are painted: at width 1, only column 2.
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < width + 4; ++x)
          ASSERT_EQ(GetPixel(dc.get(), x, y), PtInRect(&r, POINT{x, y}) ? RGB(0x10, 0x20, 0x30) : RGB(0, 0, 0))
              << x << "," << y;
      SelectObject(dc.get(), old);
    }
}

TEST(Raster, DibSectionsOfEveryDepthReadBackTheirColours) {
  for (int bpp : {1, 4, 8, 24, 32}) {
    SCOPED_TRACE(bpp);
    std::array<unsigned char, sizeof(BITMAPINFOHEADER) + 256 * 4> buf{};
    auto* bi = reinterpret_cast<BITMAPINFO*>(buf.data());
    bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi->bmiHeader.biWidth = 3;
    bi->bmiHeader.biHeight = 2;  // bottom-up
    bi->bmiHeader.biPlanes = 1;
    bi->bmiHeader.biBitCount = static_cast<WORD>(bpp);
    if (bpp <= 8) {
      bi->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
      bi->bmiColors[1] = RGBQUAD{255, 255, 255, 0};
      if (bpp > 1) bi->bmiColors[2] = RGBQUAD{0, 0, 255, 0};  // red
      // A 1-bit bitmap has room for two colours, black and white; the deeper palettes add red as a
      // third.
      bi->bmiHeader.biClrUsed = bpp > 1 ? 3 : 2;
    }
    void* bits = nullptr;
    UniqueHBitmap dib(CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    ASSERT_TRUE(dib.get());
    ASSERT_TRUE(bits);
    UniqueMemDC dc(CreateCompatibleDC(nullptr));
    HGDIOBJ old = SelectObject(dc.get(), dib.get());
    // Has to be a colour the palette holds, or it would not read back unchanged: red is missing at
    // 1 bit, so white takes its place.
    const COLORREF top_left = bpp == 1 ? RGB(255, 255, 255) : RGB(255, 0, 0);
    SetPixel(dc.get(), 0, 0, top_left);
    SetPixel(dc.get(), 2, 1, RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc.get(), 0, 0), top_left);
    EXPECT_EQ(GetPixel(dc.get(), 1, 0), RGB(0, 0, 0));
    // Bottom-up: the top row is the last one in memory.
    const size_t stride = ((3 * static_cast<size_t>(bpp) + 31) / 32) * 4;
    const auto* b = static_cast<const unsigned char*>(bits);
    // With two rows, the one at b + stride is the top row, where pixel (0, 0) was set. Any nonzero
    // byte there proves the order, whatever the depth.
    EXPECT_NE(std::memcmp(b + stride, std::vector<unsigned char>(stride, 0).data(), stride), 0);
    DIBSECTION ds{};
    EXPECT_EQ(GetObjectW(dib.get(), sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBitsPixel, bpp);
    // The bitmap must report the same memory that CreateDIBSection handed out, not a copy.
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    SelectObject(dc.get(), old);
  }
}

TEST(Raster, StretchModesAndStretchDIBits) {
  // A 4 x 1 source of black, white, black, white shrunk to 2 x 1.
  Canvas src(4, 1, RGB(255, 255, 255));
  SetPixel(src.dc.get(), 0, 0, 0);
  SetPixel(src.dc.get(), 2, 0, 0);
  // Each target pixel stands for a black and white pair. BLACKONWHITE ANDs the two and gives
  // black, WHITEONBLACK ORs them and gives white, and COLORONCOLOR drops one, here keeping the
  // black first pixel.
  const struct {
    int mode;
    uint32_t want;
  } cases[] = {{BLACKONWHITE, kBlack}, {WHITEONBLACK, kWhite}, {COLORONCOLOR, kBlack}};
  for (const auto& c : cases) {
    Canvas dst(2, 1, RGB(0, 0, 255));
    SetStretchBltMode(dst.dc.get(), c.mode);
    StretchBlt(dst.dc.get(), 0, 0, 2, 1, src.dc.get(), 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(dst.px(0, 0), c.want) << c.mode;
  }
  // A bottom-up 2 x 2 24-bit DIB doubled: its last memory row is the top.
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{static_cast<DWORD>(sizeof(BITMAPINFOHEADER)), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  // Bytes run blue, green, red, and each row of 6 is padded to 8.
  const unsigned char bits[16] = {255, 0, 0, 0, 255, 0, 0, 0, /* bottom: blue, green */
                                  0, 0, 255, 255, 255, 255, 0, 0 /* top: red, white */};
  Canvas dst(4, 4, RGB(0, 0, 0));
  // The result counts source rows, so it is 2 although four rows are painted.
  EXPECT_EQ(StretchDIBits(dst.dc.get(), 0, 0, 4, 4, 0, 0, 2, 2, bits, &bi, DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(dst.px(0, 0), kRed);
  // Each source pixel covers a 2 x 2 block, so (3, 1) still belongs to the white one at the top
  // right.
  EXPECT_EQ(dst.px(3, 1), kWhite);
  EXPECT_EQ(dst.px(1, 3), kBlue);
  EXPECT_EQ(dst.px(2, 2), kGreen);
}

TEST(Raster, ShapesCoverTheOsPixels) {
  Canvas c(12, 12, RGB(255, 255, 255));
  HDC dc = c.dc.get();
  // FillRect leaves out the right and bottom edges.
  RECT r{2, 2, 5, 4};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(c.px(4, 3), kBlack);
  EXPECT_EQ(c.px(5, 3), kWhite);
  EXPECT_EQ(c.px(4, 4), kWhite);
  // LineTo leaves out its last point; the current position moves.
  MoveToEx(dc, 0, 10, nullptr);
  LineTo(dc, 5, 10);
  EXPECT_EQ(c.px(4, 10), kBlack);
  EXPECT_EQ(c.px(5, 10), kWhite);
  // MoveToEx hands back the position it replaces, which shows where LineTo ended: at x = 5, the
  // point it did not paint.
  POINT cur{};
  MoveToEx(dc, 0, 0, &cur);
  EXPECT_EQ(cur.x, 5);
  // A filled ellipse: centre painted with the brush, corners untouched.
  UniqueHBrush red(CreateSolidBrush(RGB(255, 0, 0)));
  SelectObject(dc, red.get());
  // Without a pen there is no outline, so what is painted comes from the brush alone.
  SelectObject(dc, GetStockObject(NULL_PEN));
  Ellipse(dc, 6, 0, 12, 6);
  EXPECT_EQ(c.px(9, 3), kRed);
  EXPECT_EQ(c.px(6, 0), kWhite);
  // The red brush is deleted at the end of the test before the canvas and its DC, so it must not
  // stay selected.
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  SelectObject(dc, GetStockObject(BLACK_PEN));
}

TEST(Raster, ClipRectanglesIntersect) {
  const struct {
    const char* name;
    RECT first, second;
    RECT painted;  // what a fill of the whole canvas reaches; empty: nothing
    int region;    // what the second call answers
  } rows[] = {
      {"overlapping", {2, 2, 8, 8}, {5, 0, 12, 6}, {5, 2, 8, 6}, SIMPLEREGION},
      {"second inside the first", {1, 1, 11, 11}, {3, 4, 6, 9}, {3, 4, 6, 9}, SIMPLEREGION},
      {"first inside the second", {3, 4, 6, 9}, {1, 1, 11, 11}, {3, 4, 6, 9}, SIMPLEREGION},
      {"apart", {0, 0, 4, 4}, {6, 6, 10, 10}, {0, 0, 0, 0}, NULLREGION},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Canvas c(12, 12, RGB(255, 255, 255));
    HDC dc = c.dc.get();
    EXPECT_EQ(IntersectClipRect(dc, r.first.left, r.first.top, r.first.right, r.first.bottom), SIMPLEREGION);
    // The second rectangle narrows the first and does not replace it. In the overlapping row the
    // edges are max(2,5), max(2,0), min(8,12) and min(8,6), which gives 5, 2, 8, 6.
    EXPECT_EQ(IntersectClipRect(dc, r.second.left, r.second.top, r.second.right, r.second.bottom), r.region);
    RECT box{};
    GetClipBox(dc, &box);
    // Two empty rectangles count as equal whatever their coordinates, so the test does not fix how
    // an empty clip box is written.
    EXPECT_TRUE(EqualRect(&box, &r.painted) || (IsRectEmpty(&box) && IsRectEmpty(&r.painted)))
        << box.left << "," << box.top << "," << box.right << "," << box.bottom;
    RECT all{0, 0, 12, 12};
    // Fills the whole canvas, so that the clip region alone decides which pixels turn black.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The canvas as rows of '#' (painted) and '.', against the one expected.
    std::string got, want;
    // The row breaks are added in the loop's step, so a failure prints both pictures as readable
    // grids.
    for (int y = 0; y < 12; ++y, got += '\n', want += '\n')
      for (int x = 0; x < 12; ++x) {
        got += c.px(x, y) == kBlack ? '#' : '.';
        want += PtInRect(&r.painted, POINT{x, y}) ? '#' : '.';
      }
    EXPECT_EQ(got, want);
  }
}

TEST(Raster, ViewportOriginAndAnisotropicMapping) {
  Canvas c(20, 20, RGB(255, 255, 255));
  HDC dc = c.dc.get();
  SetViewportOrgEx(dc, 5, 5, nullptr);
  SetPixel(dc, 0, 0, RGB(255, 0, 0));
  EXPECT_EQ(c.px(5, 5), kRed);
  // Must come before the two extents, which are ignored in the default mapping mode.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 100, 100, nullptr);
  SetViewportExtEx(dc, 10, 10, nullptr);
  // The extents scale by 10/100 and the origin of 5 is still in force: x is 50/10 + 5 = 10, y is
  // 100/10 + 5 = 15.
  POINT p{50, 100};
  LPtoDP(dc, &p, 1);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 15);
  // Twips: 1440 a logical inch, y upward.
  SetMapMode(dc, MM_TWIPS);
  // Clears the earlier shift, which would otherwise turn the 96 below into 101.
  SetViewportOrgEx(dc, 0, 0, nullptr);
  // One inch right and one inch down; y is negative because it grows upward here. The expected 96
  // pixels rest on a DC of 96 dots an inch.
  POINT q{1440, -1440};
  LPtoDP(dc, &q, 1);
  EXPECT_EQ(q.x, 96);
  EXPECT_EQ(q.y, 96);
}

TEST(Raster, IconsDrawThroughTheirMask) {
  Canvas c(2, 1, RGB(0, 0, 255));
  UniqueHBitmap mask(mono({"#."}));
  UniqueHBitmap colour(CreateBitmap(2, 1, 1, 32, nullptr));
  {
    UniqueMemDC dc(CreateCompatibleDC(nullptr));
    HGDIOBJ old = SelectObject(dc.get(), colour.get());
    SetPixel(dc.get(), 0, 0, RGB(0, 255, 0));
    // The bitmap must leave this DC before the icon is made from it.
    SelectObject(dc.get(), old);
  }
  ICONINFO ii{TRUE, 0, 0, mask.get(), colour.get()};
  UniqueHIcon icon(CreateIconIndirect(&ii));
  ASSERT_TRUE(icon.get());
  // The icon keeps its own copies.
  mask = UniqueHBitmap();
  // With both source bitmaps deleted, the drawing below can succeed only from the icon's copies.
  colour = UniqueHBitmap();
  ASSERT_TRUE(DrawIcon(c.dc.get(), 0, 0, icon.get()));
  EXPECT_EQ(c.px(0, 0), kGreen);
  EXPECT_EQ(c.px(1, 0), kBlue);
  EXPECT_TRUE(LoadIconW(nullptr, IDI_EXCLAMATION));
  // Both names stand for one system icon, and loading it again must give the same handle.
  EXPECT_EQ(LoadIconW(nullptr, IDI_EXCLAMATION), LoadIconW(nullptr, IDI_WARNING));
}

// A 2 x 2 8-bit packed DIB (bottom-up) and an icon resource of it.
std::vector<std::byte> packed_dib(bool icon) {
  // An icon's header states twice the real height, 4 for 2 rows, because the colour rows and the
  // mask rows are counted together.
  BITMAPINFOHEADER h{static_cast<DWORD>(sizeof(BITMAPINFOHEADER)), 2, icon ? 4 : 2, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
  const RGBQUAD colours[2] = {{0, 0, 0, 0}, {0, 0, 255, 0}};  // black, red
  // The rows are appended after 40 bytes of header and 8 of colours, which makes 56 bytes for the
  // plain DIB and 64 for the icon.
  std::vector<std::byte> out(sizeof h + sizeof colours);
  std::memcpy(out.data(), &h, sizeof h);
  std::memcpy(out.data() + sizeof h, colours, sizeof colours);
  // Rows of 4 bytes: bottom row (0, 1), top row (1, 0).
  const unsigned char rows[8] = {0, 1, 0, 0, 1, 0, 0, 0};
  for (unsigned char b : rows) out.push_back(std::byte{b});
  if (icon) {
    // The AND mask: bottom row opaque, top row transparent on the right.
    const unsigned char mask[8] = {0x00, 0, 0, 0, 0x40, 0, 0, 0};
    for (unsigned char b : mask) out.push_back(std::byte{b});
  }
  return out;
}

TEST(Raster, PackedDibsAndIconResources) {
  const auto dib = packed_dib(false);
  UniqueHBitmap bmp(platform::bitmap_from_packed_dib(dib));
  ASSERT_TRUE(bmp.get());
  auto p = platform::bitmap_pixels(bmp.get());
  // The second stored row (1, 0) is the top one, so red comes first there and black second.
  EXPECT_EQ(p.at(0, 0), kRed);
  EXPECT_EQ(p.at(1, 1), kRed);
  EXPECT_EQ(p.at(1, 0), kBlack);
  const auto res = packed_dib(true);
  UniqueHIcon icon(CreateIconFromResourceEx(reinterpret_cast<const BYTE*>(res.data()), static_cast<DWORD>(res.size()),
                                            TRUE, 0x00030000, 0, 0, LR_DEFAULTCOLOR));
  ASSERT_TRUE(icon.get());
  Canvas c(2, 2, RGB(0, 0, 255));
  ASSERT_TRUE(DrawIcon(c.dc.get(), 0, 0, icon.get()));
  EXPECT_EQ(c.px(0, 0), kRed);
  EXPECT_EQ(c.px(1, 0), kBlue);  // masked out
  EXPECT_EQ(c.px(1, 1), kRed);
  // A cursor's bytes start with its hot spot.
  std::vector<std::byte> cur = {std::byte{1}, std::byte{0}, std::byte{1}, std::byte{0}};
  // Two little-endian 16-bit words, x = 1 and y = 1, now stand ahead of the same bytes that made
  // the icon.
  cur.insert(cur.end(), res.begin(), res.end());
  UniqueHIcon cursor(CreateIconFromResource(reinterpret_cast<const BYTE*>(cur.data()), static_cast<DWORD>(cur.size()),
                                            FALSE, 0x00030000));
  ASSERT_TRUE(cursor.get());
  ICONINFO ii{};
  ASSERT_TRUE(GetIconInfo(cursor.get(), &ii));
  EXPECT_EQ(ii.xHotspot, 1u);
  EXPECT_FALSE(ii.fIcon);
  // GetIconInfo makes new bitmaps for its caller, so both have to be deleted here.
  DeleteObject(ii.hbmMask);
  DeleteObject(ii.hbmColor);
  // Truncated or lying headers give a clean error.
  const struct {
    const char* name;
    size_t keep;
  } cuts[] = {{"header only", 40}, {"half the colours", 44}, {"rows missing", dib.size() - 1}};
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.name);
    // Of the 56 bytes, 40 leave no colour table, 44 leave one colour of two, and 55 lack the last
    // byte of the pixel rows.
    std::vector<std::byte> part(dib.begin(), dib.begin() + static_cast<ptrdiff_t>(cut.keep));
    EXPECT_EQ(platform::bitmap_from_packed_dib(part), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  }
  // One byte short, so the mask is incomplete though the colour rows are whole.
  std::vector<std::byte> short_icon(res.begin(), res.end() - 1);
  EXPECT_EQ(CreateIconFromResourceEx(reinterpret_cast<const BYTE*>(short_icon.data()),
                                     static_cast<DWORD>(short_icon.size()), TRUE, 0x00030000, 0, 0, 0),
            nullptr);
}

TEST(Raster, BadInputFailsCleanly) {
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{static_cast<DWORD>(sizeof(BITMAPINFOHEADER)), 4, 4, 1, 16, BI_RGB, 0, 0, 0, 0, 0};
  // Starts as a non-null value, so the check below proves that a failed call sets the pointer to
  // null and does not merely leave it alone.
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  bi.bmiHeader.biBitCount = 32;
  // 2^20 by 2^20 pixels of 4 bytes come to 2^42 bytes, a size that wraps to 0 in 32 bits and could
  // then pass for a small one.
  bi.bmiHeader.biWidth = 1 << 20;
  bi.bmiHeader.biHeight = 1 << 20;
  EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  // A made-up handle value must be turned down with FALSE, here and as the target of the blit.
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(0x1234)));
  EXPECT_FALSE(BitBlt(reinterpret_cast<HDC>(0x1234), 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
  // A bitmap selected into a DC is not deleted.
  Canvas c(1, 1, 0);
  // The refusal leaves the bitmap alive, so the canvas can still deselect it and delete it as
  // usual.
  EXPECT_FALSE(DeleteObject(c.bmp.get()));
}

}  // namespace
