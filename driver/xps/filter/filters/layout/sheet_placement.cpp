// Placing a page on a sheet: rotations, clips, the canvas that carries the
// transform and clip, and the copy of the page into the sheet being written.
#include <algorithm>

#include "markup_text.h"
#include "page_copier.h"
#include "part_stream_io.h"
#include "sheet_composer.h"

namespace {

// The comparison is exact: a matrix that misses the identity by a rounding error counts as a
// transform and is written out.
bool is_identity(const CXDMatrix& m) {
  return m.m11 == 1.0 && m.m12 == 0.0 && m.m21 == 0.0 && m.m22 == 1.0 && m.dx == 0.0 && m.dy == 0.0;
}

CXDMatrix translation(double dx, double dy) {
  CXDMatrix m;
  m.dx = dx;
  m.dy = dy;
  return m;
}

void append_number(CXDString& text, double value) {
  Bstr number;
  FormatDoubleBstr(number.put(), value);
  text.Append(number.get());
}

}  // namespace

HRESULT CXDSheetComposer::SetClipRect(const XDRect& rect, BOOL local) {
  // Stores the rectangle as given, which is already the result for a local one. Sheet coordinates
  // are then mapped back in place through the inverse.
  SetClipCorners(rect);
  if (local) return S_OK;
  CXDMatrix inverse = transform_;
  if (inverse.Invert() != CXDMatrix::kStatusOk) return E_FAIL;
  return inverse.TransformPoints(clip_) == CXDMatrix::kStatusOk ? S_OK : E_FAIL;
}

HRESULT CXDSheetComposer::ClipTo(const XDRect& rect) {
  // Maps the clip onto the sheet to intersect it there. Corners 0 and 2 are opposite, so their
  // minima and maxima give the box under shifts, scales and quarter turns.
  CXDPointF corners[4] = {clip_[0], clip_[1], clip_[2], clip_[3]};
  transform_.TransformPoints(corners);
  const double left = std::min(corners[0].x, corners[2].x);
  const double top = std::min(corners[0].y, corners[2].y);
  const double right = std::max(corners[0].x, corners[2].x);
  const double bottom = std::max(corners[0].y, corners[2].y);
  XDRect clip;
  clip.x = std::max(left, rect.x);
  clip.y = std::max(top, rect.y);
  // Without overlap the width is 0, not negative: a clip from 0 to 100 against a rect from 150 to
  // 200 gives min(100, 200) - 150 = -50, raised to 0.
  clip.width = std::max(0.0, std::min(right, rect.x + rect.width) - clip.x);
  clip.height = std::max(0.0, std::min(bottom, rect.y + rect.height) - clip.y);
  SetClipCorners(clip);
  // The corners go back to page coordinates through an inverted copy, so transform_ itself is not
  // changed.
  std::unique_ptr<CXDMatrix> inverse = transform_.Clone();
  if (!inverse) return E_OUTOFMEMORY;
  inverse->Invert();
  inverse->TransformPoints(clip_);
  return S_OK;
}

HRESULT CXDSheetComposer::ClipToContent() { return ClipTo(content_); }

HRESULT CXDSheetComposer::RotateAboutCentre(double degrees) {
  const double cx = page_size_.width / 2;
  const double cy = page_size_.height / 2;
  // Moves the page centre to the origin, turns, and moves it back. Appending makes the turn act on
  // the content as already placed on the sheet.
  transform_.Multiply(translation(-cx, -cy), CXDMatrix::kOrderAppend);
  if (transform_.status != CXDMatrix::kStatusOk) return E_FAIL;
  transform_.Rotate(degrees, CXDMatrix::kOrderAppend);
  if (transform_.status != CXDMatrix::kStatusOk) return E_FAIL;
  transform_.Multiply(translation(cx, cy), CXDMatrix::kOrderAppend);
  return transform_.status == CXDMatrix::kStatusOk ? S_OK : E_FAIL;
}

HRESULT CXDSheetComposer::Rotate180() { return RotateAboutCentre(180); }

HRESULT CXDSheetComposer::RotateQuarter(int32_t direction) {
  if (direction != 0 && direction != 1) return E_INVALIDARG;
  if (const HRESULT hr = RotateAboutCentre(direction == 0 ? 90 : 270); FAILED(hr)) return hr;
  // Turned about its centre the page overhangs the turned sheet by half the
  // difference of its sides on each axis.
  const double c = (page_size_.width - page_size_.height) / 2;
  // A 600 x 800 page turned about (300, 400) covers x -100 to 700 and y 100 to 700; c is -100, so
  // the shift by (100, -100) brings it to 0..800 by 0..600. The turn and this shift need the old
  // page size, so the exchange comes after them.
  if (const HRESULT hr = Translate(-c, c); FAILED(hr)) return hr;
  std::swap(page_size_.width, page_size_.height);
  // Exchanging x and y serves both directions as long as opposite margins are equal, which holds
  // for the content rectangle paper_geometry describes.
  std::swap(content_.x, content_.y);
  std::swap(content_.width, content_.height);
  return S_OK;
}

HRESULT CXDSheetComposer::BuildCanvasOpen(CXDString* out, BOOL clip_to_content) {
  if (!out) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    CXDString text;
    text.Assign(u"><Canvas");
    if (!is_identity(transform_)) {
      text.Append(u" RenderTransform=\"");
      const double values[] = {transform_.m11, transform_.m12, transform_.m21,
                               transform_.m22, transform_.dx,  transform_.dy};
      for (size_t i = 0; i < std::size(values); ++i) {
        if (i > 0) text.Append(u",");
        append_number(text, values[i]);
      }
      text.Append(u"\"");
    }
    // Must run before the corners are written below, because ClipToContent changes clip_. It
    // leaves the transform already written above alone.
    if (clip_to_content) {
      if (const HRESULT hr = ClipToContent(); FAILED(hr)) return hr;
    }
    // RenderTransform also applies to the Canvas's own Clip, so the corners are written in page
    // coordinates, as they are kept.
    text.Append(u" Clip=\"M ");
    for (int i = 0; i < 4; ++i) {
      if (i > 0) text.Append(u" L ");
      append_number(text, clip_[i].x);
      text.Append(u",");
      append_number(text, clip_[i].y);
    }
    text.Append(u" z\"");
    out->Assign(text.get());
    return S_OK;
  });
}

HRESULT CXDSheetComposer::BuildCanvasClose(CXDString* out) {
  if (!out) return E_POINTER;
  return xd_guard([&] {
    out->Assign(u"</Canvas>\n");
    return S_OK;
  });
}

HRESULT CXDSheetComposer::WriteContentInto(IPrintWriteStream* stream, IFixedPage* sheet_page,
                                           CXDResourceCopier* copier, BOOL) {
  if (!page_) return E_UNEXPECTED;
  ComPtr<CXDPageCopier> handler;
  if (const HRESULT hr = CXDPageCopier::create(stream, this, &handler); FAILED(hr)) return hr;
  // The sheet is a part of its own, in a folder of its own: what the page
  // names relatively must still be found from there.
  Bstr source;
  if (SUCCEEDED(page_->GetUri(source.put())) && source.length() > 0) handler->rebase_references_from(source.view());
  // Parsing drives the handler that writes to the stream, so the rebasing has to be set up first.
  // Resources are attached after the markup has been copied without failure.
  if (const HRESULT hr = parse_part_with_sax(page_.get(), handler.get()); FAILED(hr)) return hr;
  if (!copier) return E_UNEXPECTED;
  return copier->CopyPageResources(page_.get(), sheet_page);
}
