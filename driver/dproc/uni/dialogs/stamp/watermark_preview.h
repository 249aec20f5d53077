// The watermark dialog's picture of the page: the paper in proportion, the
// corner marks of a selected overlay and the watermark text at its size,
// angle, position, colour and frame, once or repeated over the page. All
// rotation is integer arithmetic on the degree tables, so the picture is
// the same on every build.
#pragma once

#include "wmk_draw_info.h"

#include <common/records/oemdev_record.h>

#include <platform/gdi.h>
#include <platform/types.h>
#include <platform/window.h>

#include <array>
#include <vector>


// The point (x, y) turned counter-clockwise by angle degrees on a y-down
// device: the table values cut to 10,000ths, every quotient truncated.
POINT RotateWatermarkPoint(int x, int y, int angle);

// Where the paper sits in a control of the client size: 80 percent of the
// width (landscape) or height (portrait), centred; into info->rcPreview.
void layout_watermark_preview(WmkDrawInfo& info, SIZE client);
void LayoutWatermarkPreview(WmkDrawInfo* info, HWND control);

// The corner marks of a selected overlay, by the model's overlay dialog kind.
void draw_overlay_marks(HDC dc, const OEMDEV& record, int overlay_dlg_type, int l, int t, int r, int b);
void DrawOverlayMarks(HDC dc, const OEMDEV* record, int l, int t, int r, int b);

// The colour the text is drawn in: lightened for a transparent watermark,
// then grey on a monochrome record.
COLORREF WatermarkInkColor(COLORREF color, bool transparent, bool mono);

// The 361 points of an ellipse frame round a text of width w and cell
// height t, centred on (cx, cy) and turned by angle; the 5 of a box.
std::vector<POINT> watermark_ellipse_points(int cx, int cy, int w, int t, int angle);
std::array<POINT, 5> watermark_box_points(int cx, int cy, int w, int t, int angle);
void DrawWatermarkEllipse(HDC dc, int cx, int cy, int w, int t, int angle, COLORREF color);
void DrawWatermarkBox(HDC dc, int cx, int cy, int w, int t, int angle, COLORREF color, int pen_width);

// One text centred on (cx, cy), then its frame (2 ellipse, 3 box).
BOOL DrawWatermarkItem(HDC dc, int cx, int cy, const TEXTMETRICW* metrics, COLORREF color, LPCWSTR text, int angle,
                       int frame, int size, const SIZE* extent, int pen_width);

// The text centres of a watermark repeated over a paper of pw x ph points,
// row by row, in drawing order.
std::vector<POINT> watermark_tile_centres(int tm_height, int text_width, int angle, int frame, int size, int x, int y,
                                          int pw, int ph);
BOOL TileWatermark(HDC dc, const TEXTMETRICW* metrics, const SIZE* extent, COLORREF color, LPCWSTR text, int angle,
                   int frame, int size, int x, int y, int pw, int ph, int pen_width);

// The watermark of record on the paper in points; FALSE when the font
// gives no metrics or an item fails.
BOOL DrawWatermarkOnPaper(const WmkDrawInfo* info, HDC dc, const RECT* paper, const OEMDEV* record);

// The palette an 8-bit screen shows the preview with: the system palette,
// then white, the ink and the lightened ink in entries 253 to 255.
std::array<PALETTEENTRY, 256> WatermarkPreviewPalette(HDC screen, COLORREF ink);

// The whole picture for a control of the client size onto target, copied
// as for a screen of screen_bits bits per pixel.
void render_watermark_preview(WmkDrawInfo& info, const OEMDEV& record, HDC target, SIZE client, int screen_bits);
// Paints control 1693 of the dialog (for its WM_DRAWITEM, onto dc; without
// one, onto the control's own DC). Nothing without parameters or record.
void DrawWatermarkPreview(WmkDrawInfo* info, HWND dialog, const OEMDEV* record, HDC dc = nullptr);
