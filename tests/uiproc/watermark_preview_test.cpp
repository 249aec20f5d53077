// The watermark dialog's preview, drawn by the platform's GDI onto memory
// DCs: the integer rotation, the paper's place in the control, the ink of
// monochrome and transparent watermarks, the overlay marks, the frames, the
// tiling and the 8-bit palette copy.
#include <degree_tables.h>
#include <watermark_preview.h>
#include <wmk_draw_info.h>

#include <common/records/oemdev_record.h>

#include <platform/field_text.h>
#include <platform/gdi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using platform::write_wide_field;

// A white 24-bit canvas of the given size with its own memory DC.
class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    bitmap_ = UniqueHBitmap(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    old_ = SelectObject(dc_.get(), bitmap_.get());
    const RECT all{0, 0, w, h};
    FillRect(dc_.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Canvas() { SelectObject(dc_.get(), old_); }
  HDC dc() const { return dc_.get(); }
  COLORREF at(int x, int y) const { return GetPixel(dc_.get(), x, y) & 0xFFFFFF; }
  // Pixels of exactly that colour.
  int count(COLORREF c) const {
    int n = 0;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) n += at(x, y) == c;
    return n;
  }
  // The box of every pixel that is not white and not the frame grey, and its
  // centre.
  RECT ink(int margin = 0) const {
    RECT r{w_, h_, -1, -1};
    for (int y = margin; y < h_ - margin; ++y)
      for (int x = margin; x < w_ - margin; ++x)
        if (at(x, y) != 0xFFFFFF) {
          r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x), r.bottom = std::max<LONG>(r.bottom, y);
        }
    return r;
  }

 private:
  int w_, h_;
  UniqueMemDC dc_;
  UniqueHBitmap bitmap_;
  HGDIOBJ old_ = nullptr;
};

std::unique_ptr<OEMDEV> record_with(std::u16string_view text, int size, int angle, int frame) {
  auto r = std::make_unique<OEMDEV>();
  std::memset(r.get(), 0, sizeof *r);
  WMInfo& w = r->WmkInfo;
  write_wide_field(w.szWmkStr, text);
  write_wide_field(w.szFontName, u"DejaVu Sans");
  w.nStyle.set(1);
  w.wSize.set(static_cast<uint16_t>(size));
  w.nAngle.set(static_cast<int16_t>(angle));
  w.wFrame.set(static_cast<uint16_t>(frame));
  w.crColor.set(RGB(255, 0, 0));
  r->bWmk = 1;
  return r;
}

WmkDrawInfo info_for(const OEMDEV& r, int paper_w, int paper_h) {
  WmkDrawInfo info{};
  SetWmkDrawPaper(&info, paper_w, paper_h);
  SetWmkDrawInfo(&info, &r.WmkInfo);
  return info;
}

TEST(WatermarkRotation, TablesAndTurns) {
  EXPECT_EQ(DegreeCosTable[181], 999847);
  EXPECT_EQ(DegreeSinTable[181], 17452);
  EXPECT_EQ(DegreeCosTable[180], 1000000);
  EXPECT_EQ(DegreeSinTable[90], -1000000);  // sin -90°
  // 180 and -180 are one entry: every point turns alike.
  for (const POINT p : {POINT{100, 0}, POINT{-37, 52}, POINT{5000, -1234}}) {
    const POINT a = RotateWatermarkPoint(p.x, p.y, 180), b = RotateWatermarkPoint(p.x, p.y, -180);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.x, -p.x);
    EXPECT_EQ(a.y, -p.y);
  }
  // Counter-clockwise on a y-down device: +x turns towards -y at 90°.
  const POINT q = RotateWatermarkPoint(1000, 0, 90);
  EXPECT_EQ(q.x, 0);
  EXPECT_EQ(q.y, -1000);
  // Truncated at 10,000ths: cos 1° is 0.9998.
  EXPECT_EQ(RotateWatermarkPoint(10000, 0, 1).x, 9998);
}

TEST(WatermarkPreviewLayout, PaperFillsEightyPercentCentred) {
  const struct {
    const char* name;
    int w, h;
    SIZE client;
    RECT expected;
  } rows[] = {
      {"A4 portrait", 2100, 2970, {200, 150}, {58, 15, 58 + 84, 15 + 120}},
      {"A4 landscape", 2970, 2100, {200, 150}, {20, 18, 20 + 160, 18 + 113}},
      {"square", 1000, 1000, {100, 300}, {10, 110, 90, 190}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WmkDrawInfo info{};
    SetWmkDrawPaper(&info, row.w, row.h);
    layout_watermark_preview(info, row.client);
    EXPECT_EQ(info.rcPreview[0], row.expected.left);
    EXPECT_EQ(info.rcPreview[1], row.expected.top);
    EXPECT_EQ(info.rcPreview[2], row.expected.right);
    EXPECT_EQ(info.rcPreview[3], row.expected.bottom);
  }
}

TEST(WatermarkInk, MonochromeAndTransparent) {
  EXPECT_EQ(WatermarkInkColor(RGB(255, 0, 0), false, false), RGB(255, 0, 0));
  EXPECT_EQ(WatermarkInkColor(RGB(255, 0, 0), true, false), RGB(252, 125, 125));
  EXPECT_EQ(WatermarkInkColor(RGB(255, 0, 0), false, true), RGB(76, 76, 76));
  EXPECT_EQ(WatermarkInkColor(RGB(255, 0, 0), true, true), RGB(163, 163, 163));
  // Drawn: the text of a monochrome, transparent red watermark is grey 163.
  auto r = record_with(u"MMMM", 72, 0, 1);
  r->nColorMode = 1;
  r->WmkInfo.bBkGrnd = 1;
  WmkDrawInfo info = info_for(*r, 2100, 2970);
  Canvas canvas(240, 300);
  render_watermark_preview(info, *r, canvas.dc(), SIZE{240, 300}, 32);
  EXPECT_GT(canvas.count(RGB(163, 163, 163)), 20);
  EXPECT_EQ(canvas.count(RGB(252, 125, 125)), 0);
  EXPECT_EQ(canvas.count(RGB(76, 76, 76)), 0);
}

TEST(WatermarkOverlayMarks, ByDialogKindAndSwitch) {
  const struct {
    const char* name;
    int kind;
    BYTE overlay, sw, op, mono;
    COLORREF mark;  // white: no mark
  } rows[] = {
      {"kind 0, overlay on", 0, 1, 0, 0, 0, RGB(0, 0, 0)},
      {"kind 1, overlay on, mono", 1, 1, 0, 0, 1, RGB(0x80, 0x80, 0x80)},
      {"kind 1, overlay off", 1, 0, 1, 1, 0, RGB(255, 255, 255)},
      {"kind 2, switch op 2", 2, 0, 1, 2, 0, RGB(0, 0, 0)},
      {"kind 2, switch op 3", 2, 1, 1, 3, 0, RGB(255, 255, 255)},
      {"kind 2, switch off", 2, 1, 0, 1, 0, RGB(255, 255, 255)},
      {"kind 3", 3, 1, 1, 1, 0, RGB(255, 255, 255)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    OEMDEV r{};
    r.bOverlay = row.overlay;
    r.bOverlay_Switch = row.sw;
    r.nOverlay_Switch_op = row.op;
    r.nColorMode = row.mono;
    Canvas canvas(100, 120);
    draw_overlay_marks(canvas.dc(), r, row.kind, 10, 10, 90, 110);
    // Corners and arm ends of all four marks.
    for (const POINT p : {POINT{15, 18}, POINT{27, 18}, POINT{15, 29}, POINT{85, 18}, POINT{73, 18}, POINT{85, 29},
                          POINT{15, 102}, POINT{27, 102}, POINT{15, 91}, POINT{85, 102}, POINT{73, 102},
                          POINT{85, 91}})
      EXPECT_EQ(canvas.at(p.x, p.y), row.mark) << p.x << "," << p.y;
    // Each arm is 12 pixels: nothing beyond its end.
    for (const POINT p : {POINT{28, 18}, POINT{15, 30}, POINT{72, 18}, POINT{85, 30}, POINT{28, 102}, POINT{15, 90},
                          POINT{72, 102}, POINT{85, 90}})
      EXPECT_EQ(canvas.at(p.x, p.y), RGB(255, 255, 255)) << p.x << "," << p.y;
    EXPECT_EQ(canvas.at(50, 60), RGB(255, 255, 255));
  }
}

TEST(WatermarkFrames, EllipseAndBoxPoints) {
  // Angle 0: the ellipse starts and ends on the right end of its long axis.
  const std::vector<POINT> e = watermark_ellipse_points(300, 400, 200, 40, 0);
  ASSERT_EQ(e.size(), 361u);
  EXPECT_EQ(e.front().x, 300 + 130);
  EXPECT_EQ(e.front().y, 400);
  EXPECT_EQ(e.back().x, e.front().x);
  EXPECT_EQ(e.back().y, e.front().y);
  EXPECT_EQ(e[90].x, 300);
  EXPECT_EQ(e[90].y, 400 + 26);
  // A short text: the axes never flatter than the height.
  const std::vector<POINT> round = watermark_ellipse_points(0, 0, 10, 40, 0);
  EXPECT_EQ(round.front().x, 26);
  // Turned by 90: the long axis stands up.
  const std::vector<POINT> up = watermark_ellipse_points(0, 0, 200, 40, 90);
  EXPECT_EQ(up.front().x, 0);
  EXPECT_EQ(up.front().y, -130);
  const auto box = watermark_box_points(50, 60, 200, 40, 0);
  EXPECT_EQ(box[0].x, 50 - 130);
  EXPECT_EQ(box[0].y, 60 + 26);
  EXPECT_EQ(box[2].x, 50 + 130);
  EXPECT_EQ(box[2].y, 60 - 26);
  EXPECT_EQ(box[4].x, box[0].x);
  EXPECT_EQ(box[4].y, box[0].y);
}

TEST(WatermarkTiles, CentreRowAndColumnAtZeroPosition) {
  const struct {
    const char* name;
    int angle, frame, x, y;
  } rows[] = {{"plain", 0, 1, 0, 0}, {"ellipse 45", 45, 2, 0, 0}, {"box -30", -30, 3, 0, 0}, {"shifted", 0, 1, 50, 25}};
  const int pw = 595, ph = 842, th = 40, tw = 180;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<POINT> c = watermark_tile_centres(th, tw, row.angle, row.frame, 36, row.x, row.y, pw, ph);
    ASSERT_GT(c.size(), 2u);
    std::vector<LONG> ys, xs;
    for (const POINT& p : c) ys.push_back(p.y), xs.push_back(p.x);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    ASSERT_GT(ys.size(), 1u);
    ASSERT_GT(xs.size(), 1u);
    const LONG e = ys[1] - ys[0], k = xs[1] - xs[0];
    // The cover: from at most half a pitch above and left of the paper to
    // past its far edges.
    EXPECT_LE(ys.front() - e / 2, 0);
    EXPECT_GE(ys.back() + e / 2, ph - e);
    EXPECT_LE(xs.front() - k / 2, 0);
    EXPECT_GE(xs.back() + k / 2, pw - k);
    const bool centre_row = std::find(ys.begin(), ys.end(), ph / 2 - row.y * e / 100) != ys.end();
    const bool centre_column = std::find(xs.begin(), xs.end(), pw / 2 + row.x * k / 100) != xs.end();
    EXPECT_TRUE(centre_row);
    EXPECT_TRUE(centre_column);
  }
  // A pitch of the text plus 20 points at angle 0 without frame.
  const std::vector<POINT> plain = watermark_tile_centres(th, tw, 0, 1, 36, 0, 0, pw, ph);
  EXPECT_EQ(plain[1].x - plain[0].x, tw + 20);
}

// The text cell is centred on the position at every angle; the frame
// follows it.
TEST(WatermarkItem, TextCentredOnItsPosition) {
  for (int angle : {0, 90, -45, 180, -180}) {
    SCOPED_TRACE(angle);
    auto r = record_with(u"HHHHHH", 40, angle, 1);
    WmkDrawInfo info = info_for(*r, 2100, 2100);
    Canvas canvas(400, 400);
    RECT paper{0, 0, 400, 400};
    SetMapMode(canvas.dc(), MM_TEXT);
    // One point a pixel: the paper of 400 points fills the canvas.
    info.rcPaperPT[2] = info.rcPaperPT[3] = 400;
    ASSERT_TRUE(DrawWatermarkOnPaper(&info, canvas.dc(), &paper, r.get()));
    const RECT ink = canvas.ink();
    ASSERT_GE(ink.right, ink.left);
    EXPECT_NEAR((ink.left + ink.right) / 2, 200, 6);
    EXPECT_NEAR((ink.top + ink.bottom) / 2, 200, 6);
  }
}

// 180 and -180 draw the same picture; the 8-bit copy through the palette
// gives the picture of the 32-bit copy.
TEST(WatermarkPreview, SameAtHalfTurnsAndThroughThePalette) {
  auto a = record_with(u"Draft", 48, 180, 2);
  auto b = record_with(u"Draft", 48, -180, 2);
  a->WmkInfo.bMultiStamp = b->WmkInfo.bMultiStamp = 1;
  WmkDrawInfo ia = info_for(*a, 2970, 4200), ib = info_for(*b, 2970, 4200);
  Canvas ca(220, 260), cb(220, 260), cp(220, 260);
  render_watermark_preview(ia, *a, ca.dc(), SIZE{220, 260}, 32);
  render_watermark_preview(ib, *b, cb.dc(), SIZE{220, 260}, 32);
  render_watermark_preview(ia, *a, cp.dc(), SIZE{220, 260}, 8);
  int differ = 0, differ_palette = 0, red = 0;
  for (int y = 0; y < 260; ++y)
    for (int x = 0; x < 220; ++x) {
      differ += ca.at(x, y) != cb.at(x, y);
      differ_palette += ca.at(x, y) != cp.at(x, y);
      red += ca.at(x, y) == RGB(255, 0, 0);
    }
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(differ_palette, 0);
  EXPECT_GT(red, 50);
  // The paper: its top left corner is the preview rectangle's.
  EXPECT_EQ(ca.at(ia.rcPreview[0], ia.rcPreview[1]), RGB(0, 0, 0));
  // The tiles cover the paper, but nothing is drawn within 10 points of its
  // edge (here under 2 pixels).
  for (int y = ia.rcPreview[1] + 1; y < ia.rcPreview[3] - 1; ++y)
    EXPECT_EQ(ca.at(ia.rcPreview[0] + 1, y), RGB(255, 255, 255)) << y;
  for (int x = ia.rcPreview[0] + 1; x < ia.rcPreview[2] - 1; ++x)
    EXPECT_EQ(ca.at(x, ia.rcPreview[1] + 1), RGB(255, 255, 255)) << x;
}

TEST(WatermarkPreview, PaletteEndsWithWhiteInkAndLightInk) {
  const auto entries = WatermarkPreviewPalette(nullptr, RGB(200, 10, 31));
  EXPECT_EQ(entries[253].peRed, 255);
  EXPECT_EQ(entries[253].peGreen, 255);
  EXPECT_EQ(entries[253].peBlue, 255);
  EXPECT_EQ(entries[254].peRed, 200);
  EXPECT_EQ(entries[254].peGreen, 10);
  EXPECT_EQ(entries[254].peBlue, 31);
  EXPECT_EQ(entries[255].peRed, 225);
  EXPECT_EQ(entries[255].peGreen, 130);
  EXPECT_EQ(entries[255].peBlue, 140);
}

// A face the display lacks keeps its name over the default GUI font's
// description.
TEST(WatermarkPreview, MissingFaceKeepsItsNameOnTheGuiFont) {
  auto r = record_with(u"x", 30, 0, 1);
  write_wide_field(r->WmkInfo.szFontName, u"No Such Face");
  WmkDrawInfo info = info_for(*r, 2100, 2970);
  LOGFONTW gui{};
  ASSERT_GT(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui), 0);
  EXPECT_EQ(std::u16string(info.lf.lfFaceName), u"No Such Face");
  EXPECT_EQ(info.lf.lfCharSet, gui.lfCharSet);
  EXPECT_EQ(info.lf.lfPitchAndFamily, gui.lfPitchAndFamily);
  EXPECT_EQ(info.lf.lfQuality, gui.lfQuality);
  EXPECT_EQ(info.lf.lfHeight, 30);
}

}  // namespace
