/*
 * Turns a ticket's watermark settings into XML markup for a page or for a shared resource
 * dictionary. CreateWatermark reads the settings, and the constructor lays the text out once under
 * a single item key. The measured text then sets the frame, the glyph origin and the brush boxes,
 * which all share one frame scale. Markup is nested from the inside out: glyphs and frame go into
 * a canvas, the canvas into a visual brush, and the brush into a page path or a dictionary. The
 * part names used in the markup are read when it is built, so they have to be set before that.
 */
#include "watermark.h"

#include <platform/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "feature_readers.h"
#include "glyph_run.h"
#include "markup_text.h"
#include "separator_settings.h"
#include "xd_exception.h"

namespace {

constexpr double kBrushMargin = 16;  // page units around the turned frame
// A framed text gets a frame half as large again: text 100 wide gives a frame of 150, which leaves
// 25 on either side.
constexpr double kFrameScale = 1.5;
constexpr double kPi = 3.141592653589793;

std::u16string d6(double value) {
  Bstr text;
  FormatDoubleBstr(text.put(), value);
  return std::u16string(text.view());
}

// The order is x, y, width, height, as the Viewbox and Viewport attributes expect.
std::u16string box_text(const XDRect& r) {
  return platform::formatw(u"%ws,%ws,%ws,%ws", d6(r.x), d6(r.y), d6(r.width), d6(r.height));
}

}  // namespace

// ---- the markup node ----

CXDMarkupNode::CXDMarkupNode(std::u16string_view name, const WatermarkPlacement& placement, int32_t dictionary_mode)
    : document_(platform::xml::Document::create()),
      placement_(placement),
      dictionary_part_(this, name),
      nDictionaryMode(dictionary_mode) {}

HRESULT CXDMarkupNode::GetXml(std::u16string* out) const {
  if (!out) return E_POINTER;
  // element_ is set by load(), so there is nothing to return until a build has succeeded.
  if (!element_) return E_PENDING;
  return xd_guard([&] {
    *out = element_.xml();
    return S_OK;
  });
}

HRESULT CXDMarkupNode::load(const std::u16string& text) {
  if (!document_) return E_PENDING;
  if (!document_.loadXML(text)) return E_FAIL;
  element_ = document_.documentElement();
  return element_ ? S_OK : E_FAIL;
}

// ---- the watermark ----

CXDWatermark::CXDWatermark(std::u16string_view name, const WatermarkPlacement& placement, int32_t dictionary_mode)
    : CXDMarkupNode(name, placement, dictionary_mode) {
  // A constructor has no HRESULT to return, so refusals are thrown. Any value but 1 counts as off.
  if (placement_.IsOn() != 1) throw_xd(E_INVALIDARG);
  Bstr font, text;
  int32_t size = 0, style = 0;
  HRESULT hr = placement_.GetFontName(&font);
  if (SUCCEEDED(hr)) hr = placement_.GetText(&text);
  if (SUCCEEDED(hr)) hr = placement_.GetFontSize(&size);
  if (SUCCEEDED(hr)) hr = placement_.GetStyleNumber(&style);
  // Later measuring, glyph and cluster lookups all use this same key, so they describe this one
  // layout.
  if (SUCCEEDED(hr)) hr = items_.AddItem(kWatermarkItemKey, text.view(), font.view(), size, style, false);
  if (FAILED(hr)) throw_xd(hr);
  int32_t frame = 0;
  // If the frame cannot be read, the scale stays at 1.0, as for a watermark without a frame.
  if (SUCCEEDED(placement_.GetFrame(&frame)) && frame != kWatermarkNoFrame) dFrameScale = kFrameScale;
}

HRESULT CXDWatermark::GetFirstPageOnly(int32_t* on) const {
  if (!on) return E_POINTER;
  return placement_.GetFirstPageOnly(on);
}

HRESULT CXDWatermark::item_size(int32_t* points) const { return items_.GetItemSize(kWatermarkItemKey, points); }

// Measures the item twice: the first pass gives the width and full height, the second the height
// above the descent and the offset. The outputs are written only when both passes succeed.
HRESULT CXDWatermark::MeasureText(double* w1, double* h1, double* h0, XDPointF* offset) {
  XDPointF full{}, plain{};
  HRESULT hr = items_.Measure(kWatermarkItemKey, true, &full, nullptr);
  if (SUCCEEDED(hr)) hr = items_.Measure(kWatermarkItemKey, false, &plain, offset);
  if (FAILED(hr)) return hr;
  *w1 = full.x;
  *h1 = full.y;
  *h0 = plain.y;
  return S_OK;
}

// Only a successful result is kept, so a call after a failure measures again.
HRESULT CXDWatermark::measure(double* w1, double* h1, double* h0, XDPointF* offset) {
  if (!measured_) {
    Measured m;
    if (const HRESULT hr = MeasureText(&m.w1, &m.h1, &m.h0, &m.offset); FAILED(hr)) return hr;
    measured_ = m;
  }
  *w1 = measured_->w1;
  *h1 = measured_->h1;
  *h0 = measured_->h0;
  *offset = measured_->offset;
  return S_OK;
}

// The outline starts at 0,0 and its stroke lies half on either side of it, so the rectangle grows
// by t / 2 all round. With w1 = 100, scale 1.5 and t = 2, x is -1 and the width 152. The turn is
// negated because positive angles run clockwise where y points down.
HRESULT CXDWatermark::GetFrameRect(XDRect* rect, double* turn) {
  if (!rect || !turn) return E_POINTER;
  double w1 = 0, h1 = 0, h0 = 0;
  XDPointF offset;
  HRESULT hr = measure(&w1, &h1, &h0, &offset);
  if (FAILED(hr)) return hr;
  int32_t size = 0;
  double t = 0, angle = 0;
  if (hr = item_size(&size); FAILED(hr)) return hr;
  if (hr = placement_.GetStrokeThickness(size, &t); FAILED(hr)) return hr;
  if (hr = placement_.GetAngle(&angle); FAILED(hr)) return hr;
  *rect = {-t / 2, -t / 2, w1 * dFrameScale + t, h1 * dFrameScale + t};
  *turn = -angle;
  return S_OK;
}

// Centres the text box in the scaled frame and returns the baseline start. With w1 = 100, h1 = 20,
// h0 = 16, scale 1.5 and no offset, x is 25. The frame is 30 high, so the box runs from 5 to 25,
// and y is 25 less the descent of 4, which is 21. At scale 1 the result is 0 and h0.
HRESULT CXDWatermark::GetGlyphOrigin(double* x, double* y) {
  if (!x || !y) return E_POINTER;
  double w1 = 0, h1 = 0, h0 = 0;
  XDPointF o;
  if (const HRESULT hr = measure(&w1, &h1, &h0, &o); FAILED(hr)) return hr;
  const double s = dFrameScale;
  *x = (s - 1) * w1 / 2 + o.x;
  *y = h1 / 2 - (h1 - h0) + s * h1 / 2 + o.y;
  return S_OK;
}

// The viewbox is the upright box round the turned frame, plus the margin. A frame of 100 by 50 at
// 0,0 turned by -90 degrees covers x 0 to 50 and y -100 to 0, so the viewbox is -16,-116,82,132.
HRESULT CXDWatermark::GetBrushBoxes(XDRect* viewbox, XDRect* viewport) {
  if (!viewbox || !viewport) return E_POINTER;
  XDRect f;
  double turn = 0;
  HRESULT hr = GetFrameRect(&f, &turn);
  if (FAILED(hr)) return hr;
  // This is the same turn about the same origin that BuildCanvas writes. If the two differed, the
  // viewbox would no longer enclose the drawn watermark.
  const double r = turn * kPi / 180;
  const double c = std::cos(r), s = std::sin(r);
  const double xs[] = {f.x, f.x + f.width, f.x + f.width, f.x};
  const double ys[] = {f.y, f.y, f.y + f.height, f.y + f.height};
  double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
  for (int i = 0; i < 4; ++i) {
    const double tx = xs[i] * c - ys[i] * s;
    const double ty = xs[i] * s + ys[i] * c;
    // The first corner seeds the extremes, so the zeros they start with never count as a point of
    // the frame.
    min_x = i == 0 ? tx : std::min(min_x, tx);
    max_x = i == 0 ? tx : std::max(max_x, tx);
    min_y = i == 0 ? ty : std::min(min_y, ty);
    max_y = i == 0 ? ty : std::max(max_y, ty);
  }
  *viewbox = {min_x - kBrushMargin, min_y - kBrushMargin, max_x - min_x + 2 * kBrushMargin,
              max_y - min_y + 2 * kBrushMargin};
  // The viewport takes the viewbox's size, so the brush shows the watermark without scaling it.
  const double wv = viewbox->width, hv = viewbox->height;
  int32_t repeat = 0;
  if (hr = placement_.GetRepeat(&repeat); FAILED(hr)) return hr;
  double px = 0, py = 0;
  // A single watermark is placed by its centre, so half the box is taken off to get the top left
  // corner.
  if (repeat != 1) {
    if (hr = placement_.GetPosition(&px, &py); FAILED(hr)) return hr;
    px -= wv / 2;
    py -= hv / 2;
  } else {
    double cx = 0, cy = 0, fx = 0, fy = 0;
    if (hr = placement_.GetPrintableCentre(&cx, &cy); FAILED(hr)) return hr;
    if (hr = placement_.GetRepeatOffsets(&fx, &fy); FAILED(hr)) return hr;
    // fmod keeps the start within a tile of the origin, and the added half tile puts a tile's
    // centre on the printable centre when the offset is 0. With wv = 100 and cx = 408, px is 8 +
    // 50 = 58; that tile is centred on 108, and the one three further on is centred on 408.
    px = std::fmod(fx * wv + cx, wv) + wv / 2;
    py = std::fmod(fy * hv + cy, hv) + hv / 2;
  }
  *viewport = {px, py, wv, hv};
  return S_OK;
}

// Without a frame the result is empty text and S_OK, which BuildCanvas can insert as it is. The
// path starts at 0,0 without the stroke's half width, which GetFrameRect allows for.
HRESULT CXDWatermark::BuildFramePath(std::u16string* out) {
  if (!out) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    int32_t frame = 0, size = 0;
    HRESULT hr = placement_.GetFrame(&frame);
    if (FAILED(hr)) return hr;
    if (frame == kWatermarkNoFrame) {
      out->clear();
      return S_OK;
    }
    Bstr stroke, thickness;
    if (hr = placement_.GetColourText(&stroke); FAILED(hr)) return hr;
    if (hr = item_size(&size); FAILED(hr)) return hr;
    if (hr = placement_.GetStrokeThicknessText(size, &thickness); FAILED(hr)) return hr;
    double w1 = 0, h1 = 0, h0 = 0;
    XDPointF o;
    if (hr = measure(&w1, &h1, &h0, &o); FAILED(hr)) return hr;
    const double w = w1 * dFrameScale, h = h1 * dFrameScale;
    // The ellipse is drawn as two half arcs, because an arc that ends where it starts draws
    // nothing. A frame of 150 by 30 goes from 0,15 to 150,15 and back, with radii 75 and 15.
    if (frame == kWatermarkCircle) {
      *out = platform::formatw(
          u"<Path Stroke=\"%ws\" StrokeThickness=\"%ws\"><Path.Data><PathGeometry>"
          u"<PathFigure StartPoint=\"%ws,%ws\" IsClosed=\"true\">"
          u"<ArcSegment Point=\"%ws,%ws\" Size=\"%ws,%ws\" RotationAngle=\"0\" IsLargeArc=\"true\" "
          u"SweepDirection=\"Clockwise\"/>"
          u"<ArcSegment Point=\"%ws,%ws\" Size=\"%ws,%ws\" RotationAngle=\"0\" IsLargeArc=\"true\" "
          u"SweepDirection=\"Clockwise\"/></PathFigure></PathGeometry></Path.Data></Path>",
          stroke.view(), thickness.view(), d6(0), d6(h / 2), d6(w), d6(h / 2), d6(w / 2), d6(h / 2), d6(0),
          d6(h / 2), d6(w / 2), d6(h / 2));
    } else {
      *out = platform::formatw(
          u"<Path Stroke=\"%ws\" StrokeThickness=\"%ws\" StrokeLineJoin=\"Round\"><Path.Data><PathGeometry>"
          u"<PathFigure StartPoint=\"%ws,%ws\" IsClosed=\"true\"><PolyLineSegment Points=\"%ws,%ws %ws,%ws %ws,%ws\" />"
          u"</PathFigure></PathGeometry></Path.Data></Path>",
          stroke.view(), thickness.view(), d6(0), d6(0), d6(w), d6(0), d6(w), d6(h), d6(0), d6(h));
    }
    return S_OK;
  });
}

HRESULT CXDWatermark::BuildGlyphs(std::u16string* out) {
  if (!out) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    Bstr text, colour;
    int32_t size = 0, style = 0;
    bool simulated = false;
    HRESULT hr = placement_.GetText(&text);
    if (SUCCEEDED(hr)) hr = item_size(&size);
    if (SUCCEEDED(hr)) hr = placement_.GetStyleNumber(&style);
    if (SUCCEEDED(hr)) hr = items_.IsStyleSimulated(kWatermarkItemKey, &simulated);
    if (SUCCEEDED(hr)) hr = placement_.GetColourText(&colour);
    if (FAILED(hr)) return hr;
    // The style is passed on only when the layout had to simulate it; otherwise the font already
    // carries it and it would be applied twice. The font part name goes in as it stands at this
    // moment.
    CXDGlyphRun run(bstrFontPartName.view(), text.view(), size, simulated ? style : kSimulationNone, false);
    if (hr = run.SetFill(colour.view()); FAILED(hr)) return hr;
    double x = 0, y = 0;
    if (hr = GetGlyphOrigin(&x, &y); FAILED(hr)) return hr;
    if (hr = run.Translate(x, y); FAILED(hr)) return hr;
    // Indices and clusters come from the layout that was measured, so the drawn text fits the
    // frame worked out from it.
    std::vector<uint16_t> glyphs;
    std::vector<XDCluster> clusters;
    if (hr = items_.GetGlyphIndices(kWatermarkItemKey, &glyphs); FAILED(hr)) return hr;
    if (hr = items_.GetClusterMap(kWatermarkItemKey, &clusters); FAILED(hr)) return hr;
    if (hr = run.SetIndices(glyphs, clusters); FAILED(hr)) return hr;
    Bstr element;
    if (hr = run.WriteGlyphs(element.put()); FAILED(hr)) return hr;
    *out = element.view();
    return S_OK;
  });
}

HRESULT CXDWatermark::BuildCanvas(std::u16string* out) {
  if (!out) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    Bstr opacity;
    double angle = 0;
    HRESULT hr = placement_.GetOpacityText(&opacity);
    if (SUCCEEDED(hr)) hr = placement_.GetAngle(&angle);
    if (FAILED(hr)) return hr;
    CXDMatrix turn;
    turn.Rotate(-angle, CXDMatrix::kOrderAppend);
    CXDMatrix origin;  // the turn is about the canvas origin
    turn.Multiply(origin, CXDMatrix::kOrderAppend);
    // The matrix records errors in its status, so one check after both operations is enough.
    if (turn.status != CXDMatrix::kStatusOk) return E_FAIL;
    std::u16string glyphs, frame;
    // The glyphs stand before the frame in the canvas, and later elements paint over earlier ones,
    // so the frame lies on top.
    if (hr = BuildGlyphs(&glyphs); FAILED(hr)) return hr;
    if (hr = BuildFramePath(&frame); FAILED(hr)) return hr;
    *out = platform::formatw(u"<Canvas Opacity=\"%ws\" %ws>%ws%ws</Canvas>", opacity.view(),
                             FormatRenderTransformAttribute(turn), glyphs, frame);
    return S_OK;
  });
}

HRESULT CXDWatermark::BuildVisualBrush(std::u16string* out) {
  if (!out) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    Bstr tile;
    XDRect viewbox, viewport;
    std::u16string canvas;
    HRESULT hr = placement_.GetTileModeText(&tile);
    if (SUCCEEDED(hr)) hr = GetBrushBoxes(&viewbox, &viewport);
    if (SUCCEEDED(hr)) hr = BuildCanvas(&canvas);
    if (FAILED(hr)) return hr;
    // A dictionary entry needs a key to be found by, while a brush written inline has none. The
    // text ends in a space because TileMode follows it directly.
    const std::u16string key =
        nDictionaryMode ? platform::formatw(u"x:Key=\"%ws\" ", kWatermarkBrushKey) : std::u16string();
    *out = platform::formatw(
        u"<VisualBrush %wsTileMode=\"%ws\" Viewbox=\"%ws\" ViewboxUnits=\"Absolute\" Viewport=\"%ws\" "
        u"ViewportUnits=\"Absolute\"><VisualBrush.Visual>%ws</VisualBrush.Visual></VisualBrush>",
        key, tile.view(), box_text(viewbox), box_text(viewport), canvas);
    return S_OK;
  });
}

// In dictionary mode the page only refers to the brush, so no brush is built here and the
// dictionary has to be written separately. Otherwise the whole brush is written into the path's
// fill.
HRESULT CXDWatermark::BuildPageCanvas(std::u16string* out) {
  if (!out) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    double wp = 0, hp = 0;
    HRESULT hr = placement_.GetPageSize(&wp, &hp);
    if (FAILED(hr)) return hr;
    // The path runs round the page's edges; a page of 816 by 1056 gives 0,0, then 0,1056, 816,1056
    // and 816,0.
    const std::u16string data = platform::formatw(u"M 0,0 L 0,%ws %ws,%ws %ws,0 z", d6(hp), d6(wp), d6(hp), d6(wp));
    if (nDictionaryMode) {
      *out = platform::formatw(
          u"<Canvas><Canvas.Resources><ResourceDictionary Source=\"/%ws\"/></Canvas.Resources>"
          u"<Path Data=\"%ws\" Fill=\"{StaticResource %ws}\"/></Canvas>",
          bstrDictionaryPartName.view(), data, kWatermarkBrushKey);
      return S_OK;
    }
    std::u16string brush;
    if (hr = BuildVisualBrush(&brush); FAILED(hr)) return hr;
    *out = platform::formatw(u"<Canvas><Path Data=\"%ws\"><Path.Fill>%ws</Path.Fill></Path></Canvas>", data, brush);
    return S_OK;
  });
}

// The x prefix is declared on the root because the brush's x:Key uses it; without it the text
// would not load as XML.
HRESULT CXDWatermark::BuildDictionary(std::u16string* out) {
  if (!out) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    double wp = 0, hp = 0;
    HRESULT hr = placement_.GetPageSize(&wp, &hp);
    if (FAILED(hr)) return hr;
    std::u16string brush;
    if (hr = BuildVisualBrush(&brush); FAILED(hr)) return hr;
    *out = platform::formatw(u"<ResourceDictionary xmlns=\"%ws\" xmlns:x=\"%ws\">%ws</ResourceDictionary>",
                             kXpsNamespace, kXpsKeyNamespace, brush);
    return S_OK;
  });
}

// A node holds one document, so this replaces what BuildDictionaryMarkup loaded. Fetch the markup
// with GetXml before building the other kind.
HRESULT CXDWatermark::BuildPageMarkup() {
  return xd_guard([&]() -> HRESULT {
    std::u16string text;
    if (const HRESULT hr = BuildPageCanvas(&text); FAILED(hr)) return hr;
    return load(text);
  });
}

HRESULT CXDWatermark::BuildDictionaryMarkup() {
  return xd_guard([&]() -> HRESULT {
    std::u16string text;
    if (const HRESULT hr = BuildDictionary(&text); FAILED(hr)) return hr;
    return load(text);
  });
}

// Watermarks made here use dictionary mode. *out is assigned only on success and otherwise keeps
// what it held.
HRESULT CreateWatermark(CXDPrintTicketDoc& ticket, const int32_t* resolution, std::unique_ptr<CXDWatermark>* out) {
  if (!out) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    WatermarkSettings settings;
    PaperSizePair papers;
    int32_t orientation = 1;
    HRESULT hr = ReadWatermarkSettings(ticket, &settings);
    if (SUCCEEDED(hr)) hr = ReadPagePaperPair(ticket, &papers);
    if (SUCCEEDED(hr)) hr = XDPT_GetPageZQdmPaperOrientation(ticket, &orientation);
    if (FAILED(hr)) return hr;
    const WatermarkPlacement placement(settings, papers, orientation, resolution);
    // Checking first reports a page without a watermark as not found; the constructor would throw
    // E_INVALIDARG for the same placement.
    if (placement.IsOn() != 1) return kXdFeatureNotFound;
    *out = std::make_unique<CXDWatermark>(u"Watermark", placement, 1);
    return S_OK;
  });
}
