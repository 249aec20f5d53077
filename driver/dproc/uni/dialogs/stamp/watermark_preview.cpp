/*
 * Paints a scaled sheet of paper with its overlay marks and watermark into the preview control.
 * DrawWatermarkPreview finds the control and a context, and render_watermark_preview draws
 * everything into an off-screen 24-bit bitmap before copying it over in one go, by way of a
 * palette on 8-bit screens. The paper and marks are drawn in pixels; then the mapping changes so
 * that DrawWatermarkOnPaper can work in points, for one cell or a tiled pattern. Text origin,
 * frames and tile pitch all go through the same integer rotation, which keeps them aligned with
 * each other.
 */
#include "watermark_preview.h"

#include "control_ids.h"
#include "degree_tables.h"
#include "preview_pane.h"
#include "uiproc_tables.h"

#include <common/records/record_text.h>
#include <common/tables/model_info.h>

#include <platform/window_dc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kFrameEllipse = 2;
constexpr int kFrameBox = 3;
constexpr int kPaperInset = 10;        // points kept clear at every edge
constexpr int kTilePitchGap = 20;      // points between repeated cells
constexpr int kEllipsePenWidth = 10;   // logical units
constexpr BYTE kColorModeMono = 1;

// Cosine and sine as integers, so that points are turned without floating point; turn divides the
// scale out again.
struct Turn {
  int64_t cv, sv;  // 10,000ths
};

Turn turn_of(int angle) {
  const size_t i = DegreeTableIndex(angle);
  return {DegreeCosTable[i] / 100, DegreeSinTable[i] / 100};
}

// A positive angle turns anticlockwise on a y-down surface: (100, 0) at 30 degrees becomes (86,
// -50). The products are 64-bit to leave room for the factor of 10,000, and the division drops the
// fraction towards zero.
POINT turn(const Turn& r, int64_t x, int64_t y) {
  return {static_cast<LONG>((r.cv * x + r.sv * y) / 10000), static_cast<LONG>((r.cv * y - r.sv * x) / 10000)};
}

// Maps 0 to 125 and 255 to 252, so the result fits a byte and even black becomes a mid grey.
BYTE lighten(BYTE v) { return static_cast<BYTE>(v / 2 + 125); }

COLORREF lightened(COLORREF c) { return RGB(lighten(GetRValue(c)), lighten(GetGValue(c)), lighten(GetBValue(c))); }

// Half axes of the frame round a text cell: 0.65 of the cell, never flatter
// than a circle of the height.
void frame_axes(int w, int t, int& a, int& b) {
  // A cell of 200 by 40 gives a = 130 and b = 26; a narrow one of 20 by 40 gives 26 for both.
  b = static_cast<int>(0.65 * t);
  a = std::max(static_cast<int>(0.65 * w), b);
}

void polyline_in(HDC dc, const POINT* points, int count, int pen_width, COLORREF color) {
  UniqueHPen pen(CreatePen(PS_SOLID, pen_width, color));
  if (!pen.get()) return;
  SelectedObject selected(dc, pen.get());
  Polyline(dc, points, count);
}

}  // namespace

POINT RotateWatermarkPoint(int x, int y, int angle) { return turn(turn_of(angle), x, y); }

// The longer side of the paper takes 8/10 of the matching client side, and the shorter follows at
// the same scale; a square counts as landscape. Paper of 200 by 400 in a client of 150 by 200
// scales by 0.4 to 80 by 160, centred at (35, 20). A paper without a positive longer side keeps
// scale 0 and yields an empty rectangle in the middle.
void layout_watermark_preview(WmkDrawInfo& info, SIZE client) {
  const int32_t w = info.rcPaperMM[2], h = info.rcPaperMM[3];
  float scale = 0.0f;
  if (w < h) {
    if (h > 0) scale = static_cast<float>(client.cy * 8 / 10) / static_cast<float>(h);
  } else if (w > 0) {
    scale = static_cast<float>(client.cx * 8 / 10) / static_cast<float>(w);
  }
  const auto pw = static_cast<int32_t>(static_cast<float>(w) * scale);
  const auto ph = static_cast<int32_t>(static_cast<float>(h) * scale);
  const int32_t left = (client.cx - pw) / 2, top = (client.cy - ph) / 2;
  const int32_t rect[4] = {left, top, left + pw, top + ph};
  // Stored as left, top, right, bottom in client pixels; the renderer draws the paper from it and
  // later derives the viewport from it.
  std::memcpy(info.rcPreview, rect, sizeof rect);
}

void LayoutWatermarkPreview(WmkDrawInfo* info, HWND control) {
  if (!info || !control) return;
  RECT client{};
  GetClientRect(control, &client);
  layout_watermark_preview(*info, SIZE{client.right - client.left, client.bottom - client.top});
}

// The dialog type decides which record fields count: types 0 and 1 look at bOverlay alone, type 2
// needs the switch on and its operation to be 1 or 2, and other types show no marks. The offsets
// are pixels, so this has to run before the mapping is changed to points.
void draw_overlay_marks(HDC dc, const OEMDEV& record, int overlay_dlg_type, int l, int t, int r, int b) {
  bool selected = false;
  if (overlay_dlg_type == 0 || overlay_dlg_type == 1)
    selected = record.bOverlay != 0;
  else if (overlay_dlg_type == 2)
    selected = record.bOverlay_Switch != 0 && (record.nOverlay_Switch_op == 1 || record.nOverlay_Switch_op == 2);
  if (!selected) return;
  UniqueHPen pen(CreatePen(PS_SOLID, 1, record.nColorMode == kColorModeMono ? RGB(0x80, 0x80, 0x80) : RGB(0, 0, 0)));
  SelectedObject selected_pen(dc, pen.get());
  // An L of two 12-pixel arms in each corner, 5 pixels in and 8 down.
  const auto mark = [&](int x, int y, int dx, int dy) {
    MoveToEx(dc, x + dx * 12, y, nullptr);
    LineTo(dc, x, y);
    LineTo(dc, x, y + dy * 12);
  };
  mark(l + 5, t + 8, 1, 1);
  mark(r - 5, t + 8, -1, 1);
  mark(l + 5, b - 8, 1, -1);
  mark(r - 5, b - 8, -1, -1);
}

void DrawOverlayMarks(HDC dc, const OEMDEV* record, int l, int t, int r, int b) {
  const ModelInfo* model = uiproc_model_info();
  if (!dc || !record) return;
  // Without a model the type falls back to 1, so bOverlay decides.
  draw_overlay_marks(dc, *record, model ? model->fsOverlay_DlgType : 1, l, t, r, b);
}

// Lightening comes before the grey conversion, so a transparent mono watermark is the grey of the
// lightened colour. Pure red gives 76 in mono; when transparent it first becomes (252, 125, 125)
// and then 163.
COLORREF WatermarkInkColor(COLORREF color, bool transparent, bool mono) {
  if (transparent) color = lightened(color);
  if (mono) {
    const unsigned g = (GetGValue(color) * 59u + GetBValue(color) * 11u + GetRValue(color) * 30u) / 100u;
    color = RGB(g, g, g);
  }
  // Keeps just the red, green and blue bytes, since GDI reads the top byte of a COLORREF as a
  // palette selector.
  return color & 0x00FFFFFF;
}

std::vector<POINT> watermark_ellipse_points(int cx, int cy, int w, int t, int angle) {
  int a = 0, b = 0;
  frame_axes(w, t, a, b);
  const Turn r = turn_of(angle);
  std::vector<POINT> points;
  points.reserve(361);
  // 361 points, because Polyline does not close a figure: the point at 360 degrees repeats the one
  // at 0. Each point is taken on the upright ellipse first and then turned by the watermark's
  // angle.
  for (int i = 0; i <= 360; ++i) {
    const Turn at = turn_of(i);
    const POINT p = turn(r, static_cast<int64_t>(a) * at.cv / 10000, static_cast<int64_t>(b) * at.sv / 10000);
    points.push_back({cx + p.x, cy + p.y});
  }
  return points;
}

std::array<POINT, 5> watermark_box_points(int cx, int cy, int w, int t, int angle) {
  int a = 0, b = 0;
  frame_axes(w, t, a, b);
  const Turn r = turn_of(angle);
  // The fifth corner repeats the first to close the outline.
  const POINT corners[5] = {{-a, b}, {a, b}, {a, -b}, {-a, -b}, {-a, b}};
  std::array<POINT, 5> points{};
  for (size_t i = 0; i < points.size(); ++i) {
    const POINT p = turn(r, corners[i].x, corners[i].y);
    points[i] = {cx + p.x, cy + p.y};
  }
  return points;
}

void DrawWatermarkEllipse(HDC dc, int cx, int cy, int w, int t, int angle, COLORREF color) {
  const std::vector<POINT> points = watermark_ellipse_points(cx, cy, w, t, angle);
  polyline_in(dc, points.data(), static_cast<int>(points.size()), kEllipsePenWidth, color);
}

void DrawWatermarkBox(HDC dc, int cx, int cy, int w, int t, int angle, COLORREF color, int pen_width) {
  const std::array<POINT, 5> points = watermark_box_points(cx, cy, w, t, angle);
  polyline_in(dc, points.data(), static_cast<int>(points.size()), pen_width, color);
}

// The text position assumes the default top-left alignment of the context, and the font selected
// there must already carry the same angle, as only the origin is turned here. The result reports
// the text alone; a frame that cannot get its pen does not change it.
BOOL DrawWatermarkItem(HDC dc, int cx, int cy, const TEXTMETRICW* metrics, COLORREF color, LPCWSTR text, int angle,
                       int frame, int /*size*/, const SIZE* extent, int pen_width) {
  if (!dc || !metrics || !extent || !text) return FALSE;
  const int w = extent->cx, t = metrics->tmHeight;
  // The glyphs turn about the cell's top left; the cell's centre lands on
  // (cx, cy).
  const POINT origin = RotateWatermarkPoint(-(w / 2), -(t / 2), angle);
  const auto length = static_cast<UINT>(std::char_traits<char16_t>::length(text));
  if (!ExtTextOutW(dc, cx + origin.x, cy + origin.y, 0, nullptr, text, length, nullptr)) return FALSE;
  if (frame == kFrameEllipse) DrawWatermarkEllipse(dc, cx, cy, w, t, angle, color);
  else if (frame == kFrameBox) DrawWatermarkBox(dc, cx, cy, w, t, angle, color, pen_width);
  return TRUE;
}

// Works out the cell centres without drawing. The pitch comes from the turned cell's bounding box
// plus the gap, and the grid is phased so that at x = y = 0 one centre falls on the middle of the
// paper. x and y shift the pattern by a percentage of one pitch, not of the paper.
std::vector<POINT> watermark_tile_centres(int tm_height, int text_width, int angle, int frame, int size, int x, int y,
                                          int pw, int ph) {
  int hy = 0, hx = 0;
  if (frame == kFrameEllipse || frame == kFrameBox) {
    hy = static_cast<int>((tm_height + size / 2) * 0.65);
    hx = static_cast<int>((text_width + size / 2) * 0.65);
  } else {
    hy = tm_height / 2;
    hx = text_width / 2;
  }
  // The half width used for the pitch is at least the half height, so a very short text is spaced
  // as if it were square.
  const int m = std::max(hx, hy);
  const Turn r = turn_of(angle);
  const POINT q0 = turn(r, -m, hy), q1 = turn(r, m, hy), q2 = turn(r, m, -hy), q3 = turn(r, -m, -hy);
  // Comparing both diagonals gives the full extent at whatever angle. An unframed cell of 200 by
  // 40 has a row pitch of 60 and a column pitch of 220 at 0 degrees, and the reverse at 90.
  const int64_t e = std::max(std::llabs(q3.y - q1.y), std::llabs(q2.y - q0.y)) + kTilePitchGap;
  const int64_t k = std::max(std::llabs(q3.x - q1.x), std::llabs(q2.x - q0.x)) + kTilePitchGap;
  std::vector<POINT> centres;
  // With ph = 800, e = 60 and y = 0 the remainder is 40, so rows start at -20 and reach the middle
  // at 400; y = 50 moves them up by 30. Starting at or above the top edge lets a row cut by that
  // edge still show.
  int64_t row = (ph / 2 + e - y * e / 100) % e;
  if (row > 0) row -= e;
  // The added k keeps the dividend from going negative down to x = -100. With pw = 600, k = 220
  // and x = 0 this is 80, so columns run from -140 through 80 to the middle at 300.
  const int64_t d = (pw / 2 + x * k / 100 + k) % k;
  // Rows continue until half a pitch above the centre lies past the bottom, which keeps cells that
  // are only partly on the paper. The columns end by the same rule.
  for (; row - e / 2 < ph; row += e) {
    for (int64_t column = d <= 0 ? d : d - k; column - k / 2 < pw; column += k)
      centres.push_back({static_cast<LONG>(column), static_cast<LONG>(row)});
  }
  return centres;
}

BOOL TileWatermark(HDC dc, const TEXTMETRICW* metrics, const SIZE* extent, COLORREF color, LPCWSTR text, int angle,
                   int frame, int size, int x, int y, int pw, int ph, int pen_width) {
  if (!metrics || !extent) return FALSE;
  // The first cell that fails ends the tiling; cells already drawn remain.
  for (const POINT& c :
       watermark_tile_centres(metrics->tmHeight, extent->cx, angle, frame, size, x, y, pw, ph))
    if (!DrawWatermarkItem(dc, c.x, c.y, metrics, color, text, angle, frame, size, extent, pen_width)) return FALSE;
  return TRUE;
}

// Only the size of paper is used, so the context's origin must already be at its top left corner.
// The font, colour and measured text come from info, while position, angle, frame and the drawn
// text come from the record; the two must describe the same watermark for the cell to be centred.
BOOL DrawWatermarkOnPaper(const WmkDrawInfo* info, HDC dc, const RECT* paper, const OEMDEV* record) {
  if (!info || !dc || !paper || !record) return FALSE;
  const WMInfo& wm = record->WmkInfo;
  LOGFONTW lf = info->lf;
  // Forces the character-height reading whichever sign the caller stored, on a copy that leaves
  // info unchanged.
  lf.lfHeight = -std::abs(lf.lfHeight);
  UniqueHFont font(CreateFontIndirectW(&lf));
  if (!font.get()) return FALSE;
  SelectedObject selected(dc, font.get());
  const COLORREF ink = WatermarkInkColor(info->crColor, wm.bBkGrnd != 0, record->nColorMode == kColorModeMono);
  SetTextColor(dc, ink);
  SetBkMode(dc, TRANSPARENT);
  // A sixteenth of the height: 48 gives 3. Heights below 16 give 0, which CreatePen draws one
  // pixel wide.
  const int pen_width = std::abs(lf.lfHeight) / 16;
  const std::u16string measured(info->szText, std::char_traits<char16_t>::length(info->szText));
  SIZE extent{};
  GetTextExtentPoint32W(dc, measured.c_str(), static_cast<int>(measured.size()), &extent);
  TEXTMETRICW tm{};
  if (!GetTextMetricsW(dc, &tm)) return FALSE;
  // The record's own text, which may run past the 63 measured characters.
  const std::u16string text = read_wide_field(wm.szWmkStr);
  const int angle = wm.nAngle.get(), frame = wm.wFrame.get(), size = wm.wSize.get();
  const int x = static_cast<int>(wm.ptWmkPos.x.get()), y = static_cast<int>(wm.ptWmkPos.y.get());
  const int pw = paper->right - paper->left, ph = paper->bottom - paper->top;
  if (wm.bMultiStamp)
    return TileWatermark(dc, &tm, &extent, ink, text.c_str(), angle, frame, size, x, y, pw, ph, pen_width);
  // Percentages of the half paper, measured from its centre with y upwards: pw = 600 and x = 50
  // give 300 + 150 = 450.
  const int hw = pw / 2, hh = ph / 2;
  return DrawWatermarkItem(dc, hw + hw * x / 100, hh - hh * y / 100, &tm, ink, text.c_str(), angle, frame, size,
                           &extent, pen_width);
}

// Fills the first 253 places from the system palette and reserves the last three for white, the
// ink and its lightened form, so the preview's main colours have exact matches. Without a screen
// context the first 253 stay black.
std::array<PALETTEENTRY, 256> WatermarkPreviewPalette(HDC screen, COLORREF ink) {
  std::array<PALETTEENTRY, 256> entries{};
  if (screen) GetSystemPaletteEntries(screen, 0, 253, entries.data());
  entries[253] = {255, 255, 255, 0};
  entries[254] = {GetRValue(ink), GetGValue(ink), GetBValue(ink), 0};
  const COLORREF light = lightened(ink);
  entries[255] = {GetRValue(light), GetGValue(light), GetBValue(light), 0};
  return entries;
}

namespace {

void copy_through_palette(HDC target, HBITMAP bitmap, SIZE client, COLORREF ink) {
  const std::array<PALETTEENTRY, 256> entries = WatermarkPreviewPalette(target, ink);
  // LOGPALETTE already contains one entry, hence room for 255 more.
  std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * (entries.size() - 1));
  auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<WORD>(entries.size());
  std::memcpy(palette->palPalEntry, entries.data(), sizeof(PALETTEENTRY) * entries.size());
  UniqueHPalette made(CreatePalette(palette));
  if (!made.get()) return;
  DIBSECTION dib{};
  // GetObjectW returns the full DIBSECTION size only for a DIB section; for another kind of bitmap
  // there would be no bits to read.
  if (GetObjectW(bitmap, sizeof dib, &dib) != sizeof dib) return;
  HPALETTE old = SelectPalette(target, made.get(), TRUE);
  RealizePalette(target);
  const int old_mode = SetStretchBltMode(target, COLORONCOLOR);
  BITMAPINFO header{};
  header.bmiHeader = dib.dsBmih;
  // Source and destination have the same size, so nothing is scaled; the call serves to convert
  // the 24-bit pixels to the palette realized just before.
  StretchDIBits(target, 0, 0, client.cx, client.cy, 0, 0, client.cx, client.cy, dib.dsBm.bmBits, &header,
                DIB_RGB_COLORS, SRCCOPY);
  SetStretchBltMode(target, old_mode);
  // The old palette has to be back in the context before made is destroyed at the end of the
  // function.
  SelectPalette(target, old, TRUE);
  RealizePalette(target);
}

}  // namespace

// Updates info.rcPreview on the way. An empty client or a failed canvas or bitmap returns before
// the target is touched, leaving what it showed.
void render_watermark_preview(WmkDrawInfo& info, const OEMDEV& record, HDC target, SIZE client, int screen_bits) {
  if (!target || client.cx <= 0 || client.cy <= 0) return;
  layout_watermark_preview(info, client);
  UniqueMemDC canvas(CreateCompatibleDC(target));
  if (!canvas.get()) return;
  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  header.bmiHeader.biWidth = client.cx;
  header.bmiHeader.biHeight = client.cy;
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  UniqueHBitmap bitmap(CreateDIBSection(target, &header, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap.get()) return;
  {
    // The inner block makes this selection end before bitmap and canvas are destroyed.
    SelectedObject selected(canvas.get(), bitmap.get());
    const RECT whole{0, 0, client.cx, client.cy};
    FillRect(canvas.get(), &whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawPreviewFrame(canvas.get(), &whole);
    // Saves mapping and clipping together, so that RestoreDC brings pixel coordinates back for the
    // final BitBlt.
    const int saved = SaveDC(canvas.get());
    // Window and viewport extents take effect only in a scalable mode. Until they are set below,
    // units are still pixels, which the paper rectangle and the marks rely on.
    SetMapMode(canvas.get(), MM_ANISOTROPIC);
    const int32_t* p = info.rcPreview;
    Rectangle(canvas.get(), p[0], p[1], p[2], p[3]);
    DrawOverlayMarks(canvas.get(), &record, p[0], p[1], p[2], p[3]);
    // From here one logical unit is one point of the paper.
    const int pw = info.rcPaperPT[2], ph = info.rcPaperPT[3];
    SetWindowExtEx(canvas.get(), pw, ph, nullptr);
    // Stretches the paper's points over the pixel rectangle: with 600 points across pixels 35 to
    // 115, point 300 lands on pixel 75.
    SetViewportExtEx(canvas.get(), p[2] - p[0], p[3] - p[1], nullptr);
    SetViewportOrgEx(canvas.get(), p[0], p[1], nullptr);
    // Must follow the mapping calls, because the rectangle is converted to device units when the
    // clip is set.
    IntersectClipRect(canvas.get(), kPaperInset, kPaperInset, pw - kPaperInset, ph - kPaperInset);
    const RECT paper{0, 0, pw, ph};
    DrawWatermarkOnPaper(&info, canvas.get(), &paper, &record);  // a failed draw leaves the bare paper
    SelectClipRgn(canvas.get(), nullptr);
    RestoreDC(canvas.get(), saved);
    if (screen_bits == 8) {
      copy_through_palette(target, bitmap.get(), client, info.crColor);
    } else {
      BitBlt(target, 0, 0, client.cx, client.cy, canvas.get(), 0, 0, SRCCOPY);
    }
  }
}

// A null dc makes the function borrow the control's own context, for drawing outside a paint
// message. The colour depth is read from the screen, with 32 assumed when no screen context is
// available, which selects the direct copy.
void DrawWatermarkPreview(WmkDrawInfo* info, HWND dialog, const OEMDEV* record, HDC dc) {
  if (!info || !record) return;
  HWND control = GetDlgItem(dialog, IDC_WATERMARK_PREVIEW);
  if (!control) return;
  RECT client{};
  GetClientRect(control, &client);
  const SIZE size{client.right - client.left, client.bottom - client.top};
  UniqueScreenDC screen(GetDC(nullptr));
  const int bits = screen.get() ? GetDeviceCaps(screen.get(), BITSPIXEL) : 32;
  if (dc) {
    render_watermark_preview(*info, *record, dc, size, bits);
    return;
  }
  UniqueWindowDC own(control);
  if (own) render_watermark_preview(*info, *record, own.get(), size, bits);
}
