// Lines and shapes with the selected pen and brush.
#include "gdi_internal.h"

#include <algorithm>
#include <cmath>

namespace platform::gdi {
namespace {

// Pen styles of a one-pixel pen, as on/off runs.
bool style_on(int style, int step) {
  // step counts pixels from the start of the line. A dash is 18 on and 6 off, so step 20 is a gap;
  // in PS_DASHDOT step 25 falls in the dot at 24 to 26. Styles not listed draw solid.
  switch (style) {
    case PS_DASH: return step % 24 < 18;
    case PS_DOT: return step % 6 < 3;
    case PS_DASHDOT: {
      const int s = step % 30;
      return s < 18 || (s >= 24 && s < 27);
    }
    case PS_DASHDOTDOT: {
      const int s = step % 36;
      return s < 18 || (s >= 24 && s < 27) || (s >= 30 && s < 33);
    }
    default: return true;
  }
}

void stamp(const Target& t, int x, int y, int width, uint32_t raw) {
  if (width <= 1) {
    put_pixel_device(t, x, y, raw);
    return;
  }
  // A round nib, as the OS's geometric pens end.
  const double r = width / 2.0;
  // An odd nib is centred on the pixel, an even one on the pixel's upper-left corner. Width 4
  // covers offsets -2 to 1 with centres at 0.5 and 1.5 from the middle; its corners, at 4.5
  // squared against 4, are left out.
  const int lo = -(width / 2), hi = lo + width;
  for (int dy = lo; dy < hi; ++dy)
    for (int dx = lo; dx < hi; ++dx) {
      const double cx = dx + 0.5 - (width % 2 ? 0.5 : 0.0), cy = dy + 0.5 - (width % 2 ? 0.5 : 0.0);
      if (cx * cx + cy * cy <= r * r) put_pixel_device(t, x + dx, y + dy, raw);
    }
}

// A pen resolved for one target: width in device pixels, raw in the target's pixel value. The
// defaults describe a pen that draws nothing.
struct PenInfo {
  bool draws = false;
  int width = 1;
  int style = PS_SOLID;
  uint32_t raw = 0;
};

PenInfo pen_of(const Dc& d, const Target& t) {
  PenInfo p;
  auto o = find_object(d.state.pen, OBJ_PEN);
  if (!o || !t.bmp || o->pen.style == PS_NULL) return p;
  p.draws = true;
  p.style = o->pen.style;
  // A pen of width 0, or one scaled below a pixel, still draws one pixel wide.
  p.width = std::max(1, width_to_device(d.state, o->pen.width));
  p.raw = t.bmp->raw_of(o->pen.colour);
  return p;
}

void stroke_points(const Target& t, const std::vector<POINT>& pts, const PenInfo& pen, bool closed) {
  if (!pen.draws || pts.empty()) return;
  // Each segment leaves out its last pixel because the next one starts there. An open path thus
  // ends one pixel short, and a closing segment stops before the first pixel. Dash patterns start
  // afresh with every segment.
  for (size_t i = 0; i + 1 < pts.size(); ++i) stroke_line_device(t, pts[i], pts[i + 1], pen.width, pen.style, pen.raw, true);
  if (closed && pts.size() > 1) stroke_line_device(t, pts.back(), pts.front(), pen.width, pen.style, pen.raw, true);
  // A single point has no segment, so it is stamped on its own.
  if (pts.size() == 1) stamp(t, pts[0].x, pts[0].y, pen.width, pen.raw);
}

// Points on an ellipse inscribed in r (device), from angle a0 counter-
// clockwise (as the screen shows it) through sweep radians.
std::vector<POINT> ellipse_points(const RECT& r, double a0, double sweep) {
  // The right and bottom edges are exclusive, hence the - 1: for left 0 and right 11 the centre is
  // 5 and the radius 5, so the points run from 0 to 10.
  const double cx = (r.left + r.right - 1) / 2.0, cy = (r.top + r.bottom - 1) / 2.0;
  const double a = (r.right - r.left - 1) / 2.0, b = (r.bottom - r.top - 1) / 2.0;
  // The number of steps grows with the radii and the share of the circle swept, with at least 8;
  // radii of 5 and a full turn take about 40.
  const int n = std::max(8, static_cast<int>((a + b) * 4 * std::abs(sweep) / (2 * M_PI)) + 1);
  std::vector<POINT> pts;
  for (int i = 0; i <= n; ++i) {
    const double t = a0 + sweep * i / n;
    const POINT p{static_cast<LONG>(std::lround(cx + a * std::cos(t))), static_cast<LONG>(std::lround(cy - b * std::sin(t)))};
    // Neighbouring angles often round to the same pixel; repeats are dropped so that no
    // zero-length segments arise.
    if (pts.empty() || pts.back().x != p.x || pts.back().y != p.y) pts.push_back(p);
  }
  return pts;
}

}  // namespace

// Walks from a to b in device coordinates with Bresenham's integer steps, the stamp adding the
// origin and clipping each pixel. With skip_last a line whose ends are equal draws nothing. Pens
// wider than one pixel ignore the dash style.
void stroke_line_device(const Target& t, POINT a, POINT b, int width, int style, uint32_t raw, bool skip_last) {
  if (!t.bmp) return;
  int x = a.x, y = a.y;
  const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int err = dx + dy;
  for (int step = 0;; ++step) {
    const bool last = x == b.x && y == b.y;
    if (last && skip_last) break;
    if (width > 1 || style_on(style, step)) stamp(t, x, y, width, raw);
    if (last) break;
    // Both tests need the error from before either step, so it is kept in e2; when both hold, the
    // step is diagonal. From 0,0 to 4,2 the pixels are 0,0, 1,1, 2,1, 3,2 and then the end point.
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// Scans row by row, collects where the edges cross it and fills between crossings. Points are in
// device coordinates and the last joins the first by itself. Fewer than three points fill nothing.
void fill_polygon_device(const Target& t, const std::vector<std::pair<double, double>>& pts, bool winding,
                         const Paint& p) {
  if (!t.ok() || pts.size() < 3 || p.kind == Paint::Kind::None) return;
  double ymin = pts[0].second, ymax = pts[0].second;
  for (const auto& q : pts) ymin = std::min(ymin, q.second), ymax = std::max(ymax, q.second);
  const uint32_t mask = t.bmp->raw_mask();
  // The clip is moved back into device coordinates, so rows outside it are never scanned.
  const int y0 = std::max<int>(static_cast<int>(std::floor(ymin)) - 1, t.clip.top - t.origin.y);
  const int y1 = std::min<int>(static_cast<int>(std::ceil(ymax)) + 1, t.clip.bottom - t.origin.y);
  std::vector<std::pair<double, int>> xs;
  for (int y = y0; y < y1; ++y) {
    // Pixel centres at half units: a rectangle polygon covers its left and
    // top edges but not its right and bottom ones.
    const double cy = y + 0.5;
    xs.clear();
    for (size_t i = 0; i < pts.size(); ++i) {
      const auto& a = pts[i];
      const auto& b = pts[(i + 1) % pts.size()];
      // One end counts and the other does not, so a vertex exactly on the scan line is not counted
      // twice where an edge passes through it. Horizontal edges never match, which also keeps the
      // division below from dividing by zero.
      if ((a.second <= cy && b.second > cy) || (b.second <= cy && a.second > cy)) {
        const double x = a.first + (cy - a.second) * (b.first - a.first) / (b.second - a.second);
        // The sign records whether the edge runs down or up, for the winding rule.
        xs.emplace_back(x, b.second > a.second ? 1 : -1);
      }
    }
    std::sort(xs.begin(), xs.end());
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      wind += xs[i].second;
      // With winding, a span is inside while the signs do not cancel; otherwise every second span
      // is filled.
      const bool inside = winding ? wind != 0 : (i % 2 == 0);
      if (!inside) continue;
      // Takes pixels whose centres lie from the left crossing up to, not including, the right one:
      // crossings at 2 and 5 give ceil(1.5) = 2 and ceil(4.5) = 5, so pixels 2, 3 and 4. Polygons
      // that share an edge do not overlap.
      const int xa = static_cast<int>(std::ceil(xs[i].first - 0.5)), xb = static_cast<int>(std::ceil(xs[i + 1].first - 0.5));
      for (int x = xa; x < xb; ++x) {
        // The paint is asked in bitmap coordinates, as fill_rect_device does, so patterns line up
        // between shapes and rectangles.
        const int sx = x + t.origin.x, sy = y + t.origin.y;
        if (t.inside(sx, sy) && p.draws(sx, sy)) t.bmp->set(sx, sy, p.at(sx, sy) & mask);
      }
    }
  }
}

}  // namespace platform::gdi

using namespace platform::gdi;

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old) {
  auto d = dc_or_fail(dc);
  if (!d) return FALSE;
  if (old) *old = d->state.current;
  // The position is kept in logical units and mapped only when a line is drawn, so a change of
  // mapping in between moves the start of that line.
  d->state.current = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  auto d = dc_or_fail(dc);
  if (!d) return FALSE;
  const Target t = target_of(*d);
  const PenInfo pen = pen_of(*d, t);
  if (pen.draws)
    stroke_line_device(t, to_device(d->state, d->state.current), to_device(d->state, POINT{x, y}), pen.width, pen.style,
                       pen.raw, true);
  // The position moves even if the pen draws nothing. The end pixel was left out, so a following
  // LineTo draws it once as its start.
  d->state.current = POINT{x, y};
  return TRUE;
}

// Draws without reading or moving the current position; the last point's pixel is left out.
BOOL Polyline(HDC dc, const POINT* points, int count) {
  auto d = dc_or_fail(dc);
  if (!d || !points || count < 2) return FALSE;
  const Target t = target_of(*d);
  std::vector<POINT> pts;
  for (int i = 0; i < count; ++i) pts.push_back(to_device(d->state, points[i]));
  stroke_points(t, pts, pen_of(*d, t), false);
  return TRUE;
}

// Fills first and strokes over it. Two points are accepted: the fill skips them and the outline
// draws a line.
BOOL Polygon(HDC dc, const POINT* points, int count) {
  auto d = dc_or_fail(dc);
  if (!d || !points || count < 2) return FALSE;
  const Target t = target_of(*d);
  std::vector<POINT> pts;
  std::vector<std::pair<double, double>> fpts;
  for (int i = 0; i < count; ++i) {
    pts.push_back(to_device(d->state, points[i]));
    fpts.emplace_back(pts.back().x, pts.back().y);
  }
  if (t.bmp) fill_polygon_device(t, fpts, d->state.fill_mode == WINDING, paint_of_brush(*d, *t.bmp, d->state.brush));
  // The outline covers the right and bottom edges too.
  const PenInfo pen = pen_of(*d, t);
  if (pen.draws)
    for (size_t i = 0; i < pts.size(); ++i)
      stroke_line_device(t, pts[i], pts[(i + 1) % pts.size()], pen.width, pen.style, pen.raw, false);
  return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  auto d = dc_or_fail(dc);
  if (!d) return FALSE;
  const Target t = target_of(*d);
  if (!t.bmp) return TRUE;
  const RECT r = rect_to_device(d->state, RECT{left, top, right, bottom});
  const PenInfo pen = pen_of(*d, t);
  const int inset = pen.draws ? pen.width : 0;
  // With a pen the fill leaves out the one-pixel border; the edge strips drawn afterwards cover
  // it, and cover more of the fill if the pen is wider.
  fill_rect_device(t, pen.draws ? RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1} : r,
                   paint_of_brush(*d, *t.bmp, d->state.brush));
  if (pen.draws && r.right > r.left && r.bottom > r.top) {
    // Wide pens grow inward from the outline, as PS_INSIDEFRAME draws.
    const Paint edge = solid_paint(*t.bmp, t.bmp->colour_of(pen.raw));
    // For a rectangle from 0 to 10 and a pen 3 wide, the strips take 0 to 2 and 7 to 9 on each
    // axis.
    fill_rect_device(t, RECT{r.left, r.top, r.right, r.top + inset}, edge);
    fill_rect_device(t, RECT{r.left, r.bottom - inset, r.right, r.bottom}, edge);
    fill_rect_device(t, RECT{r.left, r.top, r.left + inset, r.bottom}, edge);
    fill_rect_device(t, RECT{r.right - inset, r.top, r.right, r.bottom}, edge);
  }
  return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  auto d = dc_or_fail(dc);
  if (!d) return FALSE;
  const Target t = target_of(*d);
  if (!t.bmp) return TRUE;
  const RECT r = rect_to_device(d->state, RECT{left, top, right, bottom});
  const double cx = (r.left + r.right - 1) / 2.0, cy = (r.top + r.bottom - 1) / 2.0;
  const double a = (r.right - r.left) / 2.0, b = (r.bottom - r.top) / 2.0;
  if (a <= 0 || b <= 0) return TRUE;
  const Paint inside = paint_of_brush(*d, *t.bmp, d->state.brush);
  if (inside.kind != Paint::Kind::None) {
    std::vector<std::pair<double, double>> poly;
    const int n = std::max(16, static_cast<int>((a + b) * 4));
    for (int i = 0; i < n; ++i) {
      const double th = 2 * M_PI * i / n;
      // The 0.5 moves from pixel numbers to the polygon's coordinates, where pixel centres lie at
      // half units. For 0 to 10, cx is 4.5, so the polygon is centred on 5 with radius 5 and
      // reaches both edges.
      poly.emplace_back(cx + 0.5 + a * std::cos(th), cy + 0.5 + b * std::sin(th));
    }
    fill_polygon_device(t, poly, false, inside);
  }
  // The outline comes after the fill so that it stays on top, and is drawn even with a null brush.
  stroke_points(t, ellipse_points(r, 0, 2 * M_PI), pen_of(*d, t), true);
  return TRUE;
}

BOOL Arc(HDC dc, int left, int top, int right, int bottom, int x3, int y3, int x4, int y4) {
  auto d = dc_or_fail(dc);
  if (!d) return FALSE;
  const Target t = target_of(*d);
  if (!t.bmp) return TRUE;
  const RECT r = rect_to_device(d->state, RECT{left, top, right, bottom});
  const POINT s = to_device(d->state, POINT{x3, y3}), e = to_device(d->state, POINT{x4, y4});
  const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  // Angles as the screen shows them: y grows downward.
  const double a0 = std::atan2(cy - s.y, s.x - cx), a1 = std::atan2(cy - e.y, e.x - cx);
  // The sweep is brought above zero so that the arc runs counter-clockwise. From the top to the
  // right it is -pi/2, which becomes 3pi/2; equal directions give a whole turn.
  double sweep = a1 - a0;
  while (sweep <= 0) sweep += 2 * M_PI;
  stroke_points(t, ellipse_points(r, a0, sweep), pen_of(*d, t), false);
  return TRUE;
}
