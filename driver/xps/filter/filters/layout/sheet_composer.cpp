// The composer's data: transform, sizes, clip corners, page, extra markup,
// ticket flags and sheet values.
#include "sheet_composer.h"

#include <algorithm>
#include <cmath>

#include "markup_text.h"
#include "page_units.h"

// Both results are written only once every input has passed; a margin of 0 is accepted. At 600
// dpi, 4960 dots give 4960 / 600 * 96 = 793.6 units, and a margin of 100 dots puts the content's
// corner at 16, 16.
HRESULT paper_geometry(const PaperSizeInfo& paper, int32_t resolution_index, XDSize* size, XDRect* content) {
  if (!size || !content) return E_POINTER;
  if (paper.width_dots <= 0 || paper.height_dots <= 0 || paper.printable_width_dots <= 0 ||
      paper.printable_height_dots <= 0 || paper.margin_dots < 0)
    return E_FAIL;
  const double margin = dots_to_page_units(paper.margin_dots, resolution_index);
  *size = {dots_to_page_units(paper.width_dots, resolution_index),
           dots_to_page_units(paper.height_dots, resolution_index)};
  *content = {margin, margin, dots_to_page_units(paper.printable_width_dots, resolution_index),
              dots_to_page_units(paper.printable_height_dots, resolution_index)};
  return S_OK;
}

// The clip starts out equal to the content rectangle, but is stored apart from it.
CXDSheetComposer::CXDSheetComposer() { SetClipCorners(content_); }

CXDSheetComposer::CXDSheetComposer(const XDSize& page_size, const XDRect& content, IFixedPage* page)
    : page_size_(page_size), content_(content), page_(page) {
  SetClipCorners(content_);
}

CXDSheetComposer::~CXDSheetComposer() = default;

HRESULT CXDSheetComposer::GetTransform(CXDMatrix* out) {
  if (!out) return E_POINTER;
  *out = transform_;
  return S_OK;
}

// The matrix acts after what is already there, so the order of calls matters.
HRESULT CXDSheetComposer::AppendTransform(const CXDMatrix* matrix) {
  if (!matrix) return E_FAIL;
  return transform_.Multiply(*matrix, CXDMatrix::kOrderAppend) == CXDMatrix::kStatusOk ? S_OK : E_FAIL;
}

// Adding to the offsets equals appending a pure move: the distance is in sheet units and is not
// multiplied by earlier scaling.
HRESULT CXDSheetComposer::Translate(double dx, double dy) {
  transform_.dx += dx;
  transform_.dy += dy;
  return S_OK;
}

HRESULT CXDSheetComposer::Scale(double factor) {
  CXDMatrix scale;
  scale.m11 = factor;
  scale.m22 = factor;
  // This offset keeps the content rectangle's corner in place. With factor 0.5 and x = 16 it is 8,
  // so 16 maps to 8 + 8 = 16, while 116 maps to 66.
  scale.dx = (1.0 - factor) * content_.x;
  scale.dy = (1.0 - factor) * content_.y;
  return transform_.Multiply(scale, CXDMatrix::kOrderAppend) == CXDMatrix::kStatusOk ? S_OK : E_FAIL;
}

HRESULT CXDSheetComposer::GetClipBounds(XDRect* out) {
  if (!out) return E_FAIL;
  // Corners 0 and 2 are opposite, so they span the rectangle whichever of them is the upper left:
  // (100, 0) and (0, 50) give 0, 0, 100, 50.
  const CXDPointF& a = clip_[0];
  const CXDPointF& c = clip_[2];
  out->x = std::min(a.x, c.x);
  out->y = std::min(a.y, c.y);
  out->width = std::fabs(c.x - a.x);
  out->height = std::fabs(c.y - a.y);
  return S_OK;
}

// The clip corners stay as they are; a caller that wants them to follow must set them too.
HRESULT CXDSheetComposer::SetContentRect(const XDRect& rect) {
  content_ = rect;
  return S_OK;
}

HRESULT CXDSheetComposer::GetContentRect(XDRect* out) {
  if (!out) return E_FAIL;
  *out = content_;
  return S_OK;
}

HRESULT CXDSheetComposer::GetPageSize(XDSize* out) {
  if (!out) return E_FAIL;
  *out = page_size_;
  return S_OK;
}

HRESULT CXDSheetComposer::SetPageSize(const XDSize& size) {
  page_size_ = size;
  return S_OK;
}

namespace {

HRESULT format_into(CXDString* out, double value) {
  if (!out) return E_POINTER;
  return xd_guard([&] {
    Bstr text;
    FormatDoubleBstr(text.put(), value);
    out->Assign(text.get());
    return S_OK;
  });
}

}  // namespace

HRESULT CXDSheetComposer::FormatHeight(CXDString* out) { return format_into(out, page_size_.height); }

HRESULT CXDSheetComposer::FormatWidth(CXDString* out) { return format_into(out, page_size_.width); }

HRESULT CXDSheetComposer::FormatContentBox(CXDString* out) {
  if (!out) return E_POINTER;
  return xd_guard([&] {
    Bstr x, y, w, h;
    FormatDoubleBstr(x.put(), content_.x);
    FormatDoubleBstr(y.put(), content_.y);
    FormatDoubleBstr(w.put(), content_.width);
    FormatDoubleBstr(h.put(), content_.height);
    // The order is left, top, width, height, as ContentBox expects, not two corners.
    out->Format(u"%ws,%ws,%ws,%ws", x.get(), y.get(), w.get(), h.get());
    return S_OK;
  });
}

HRESULT CXDSheetComposer::GetExtraMarkup(CXDString* out) {
  if (!out) return E_POINTER;
  return xd_guard([&] {
    // With nothing appended, out is still overwritten, with an empty string.
    out->Assign(extra_markup_.has_block() ? extra_markup_.get() : u"");
    return S_OK;
  });
}

HRESULT CXDSheetComposer::AppendExtraMarkup(const WCHAR* text) {
  if (!text) return E_POINTER;
  return xd_guard([&] {
    extra_markup_.Append(text);
    return S_OK;
  });
}

// Takes a reference and releases the page held before. Null clears the page, after which IsReady
// is false here.
HRESULT CXDSheetComposer::SetPage(IFixedPage* page) {
  page_ = ComPtr<IFixedPage>(page);
  return S_OK;
}

// The pointer is lent without a reference, so it is good only while something else holds the page.
// Without a page the result is null and still S_OK.
HRESULT CXDSheetComposer::GetPage(IFixedPage** out) {
  if (!out) return E_POINTER;
  *out = page_.get();
  return S_OK;
}

HRESULT CXDSheetComposer::GetTicketFlags(uint32_t* out) {
  if (!out) return E_POINTER;
  *out = ticket_flags_;
  return S_OK;
}

// Flags only accumulate: adding 1 and then 4 leaves 5.
HRESULT CXDSheetComposer::AddTicketFlags(uint32_t flags) {
  ticket_flags_ |= flags;
  return S_OK;
}

BOOL CXDSheetComposer::IsReady() { return page_ ? TRUE : FALSE; }

HRESULT CXDSheetComposer::SetSheetPaper(const SheetTicketSettings& settings) {
  // Copying the settings may throw, so it runs inside the guard, which turns an exception into the
  // returned HRESULT.
  return xd_guard([&] {
    sheet_settings_ = settings;
    return S_OK;
  });
}

HRESULT CXDSheetComposer::GetSheetPaper(SheetTicketSettings* out) {
  if (!out) return E_POINTER;
  return xd_guard([&] {
    *out = sheet_settings_;
    return S_OK;
  });
}

// Corners run clockwise from the top left. GetClipBounds relies on 0 and 2 being opposite, so this
// order must be kept.
HRESULT CXDSheetComposer::SetClipCorners(const XDRect& rect) {
  clip_[0] = {rect.x, rect.y};
  clip_[1] = {rect.x + rect.width, rect.y};
  clip_[2] = {rect.x + rect.width, rect.y + rect.height};
  clip_[3] = {rect.x, rect.y + rect.height};
  return S_OK;
}
