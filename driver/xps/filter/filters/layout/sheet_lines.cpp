/*
 * Builds XPS Path markup as text for a frame, a grid of cell lines and a dashed cut line. The
 * builders put their text together in a local string and assign it to the caller's string as the
 * last step, so an earlier failure leaves that string as it was. The grid also keeps state between
 * calls: AddSegment gathers figures, and BuildPath wraps what has been gathered so far.
 */
#include "sheet_lines.h"

#include <utility>

#include "markup_text.h"
#include "page_units.h"

namespace {

// The Bstr owns the text. Temporaries made in a Format call live until that full expression ends,
// so their get() pointers stay valid for the call.
Bstr number(double value) {
  Bstr text;
  FormatDoubleBstr(text.put(), value);
  return text;
}

// "M x0,y0 L x1,y1 L x2,y2 L x3,y3 z" around the rectangle.
void append_rectangle(CXDString& text, double x, double y, double w, double h) {
  const Bstr left = number(x), top = number(y), right = number(x + w), bottom = number(y + h);
  CXDString figure;
  figure.Format(u"M %ws,%ws L %ws,%ws L %ws,%ws L %ws,%ws z", left.get(), top.get(), right.get(), top.get(),
                right.get(), bottom.get(), left.get(), bottom.get());
  text.Append(figure.get());
}

}  // namespace

HRESULT BuildFramePath(const WCHAR* stroke, double thickness, const XDRect& rect, CXDString* out) {
  if (!out || !stroke) return E_POINTER;
  return xd_guard([&] {
    CXDString text;
    text.Format(u"><Path Stroke=\"%s\" StrokeThickness=\"%ws\" Data=\"", stroke, number(thickness).get());
    append_rectangle(text, rect.x, rect.y, rect.width, rect.height);
    text.Append(u"\"/");
    out->Assign(text.get());
    return S_OK;
  });
}

LineGrid::LineGrid(double origin_x, double origin_y, double cell_width, double cell_height, int32_t columns,
                   int32_t rows, bool include_outer)
    : include_outer_(include_outer),
      origin_x_(origin_x),
      origin_y_(origin_y),
      cell_width_(cell_width),
      cell_height_(cell_height),
      columns_(columns),
      rows_(rows) {}

void LineGrid::AddSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Puts the ends in one order so that an edge and its reverse give the same key: (2,1)-(1,1)
  // becomes (1,1)-(2,1).
  if ((x1 == x2 && y2 < y1) || x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (!seen_.insert({x1, y1, x2, y2}).second) return;
  // With 2 columns, a vertical edge at x 0 or 2 is outer and one at x 1 is inner.
  const bool outer = (x1 == x2 && (x1 == 0 || x1 == columns_)) || (y1 == y2 && (y1 == 0 || y1 == rows_));
  if (outer && !include_outer_) return;
  CXDString figure;
  figure.Format(u"M %ws,%ws L %ws,%ws ", number(x1 * cell_width_ + origin_x_).get(),
                number(y1 * cell_height_ + origin_y_).get(), number(x2 * cell_width_ + origin_x_).get(),
                number(y2 * cell_height_ + origin_y_).get());
  data_.Append(figure.get());
}

HRESULT LineGrid::BuildPath(CXDString* out) {
  if (!out) return E_POINTER;
  return xd_guard([&] {
    CXDString text;
    text.Format(u"><Path Stroke=\"#000000\" StrokeThickness=\"%ws\" Data=\"%s\"/", number(0.32).get(),
                data_.has_block() ? data_.get() : u"");
    out->Assign(text.get());
    return S_OK;
  });
}

HRESULT BuildPosterCutLine(CXDSheetComposer* composer, int32_t resolution_index, CXDString* out) {
  if (!out || !composer) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    XDRect content;
    if (const HRESULT hr = composer->GetContentRect(&content); FAILED(hr)) return hr;
    const double d = dots_to_page_units(2, resolution_index);
    CXDString text;
    text.Format(u"<Path Stroke=\"#000000\" StrokeThickness=\"%ws\" StrokeDashArray=\"%ws %ws\" Data=\"",
                number(0.16).get(), number(dots_to_page_units(15, resolution_index)).get(),
                number(dots_to_page_units(30, resolution_index)).get());
    // The inset d applies on both sides, so each length loses 2 * d; at 600 dpi, d is 2 * 96 / 600
    // = 0.32 units.
    append_rectangle(text, content.x + d, content.y + d, content.width - 2 * d, content.height - 2 * d);
    text.Append(u"\"/>");
    out->Assign(text.get());
    return S_OK;
  });
}
