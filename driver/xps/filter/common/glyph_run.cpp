/*
 * Builds the markup of one Glyphs element from a run that is filled in step by step. SetIndices
 * and SetFill each store a finished attribute as text, while Translate changes the matrix that
 * FormatRenderTransform later spells out. WriteGlyphs gathers these pieces, escapes the run's text
 * and puts everything into one format string. The setters may come in any order before
 * WriteGlyphs, and an attribute that was not set adds nothing but its slot's blanks.
 */
#include "glyph_run.h"

#include <platform/system.h>

#include <iterator>
#include <string>

#include "com_helpers.h"
#include "markup_text.h"
#include "xd_exception.h"
#include "xd_string.h"

namespace {

// Indexed by the XDStyleSimulation value, so the order must follow the enum. Entry 0 is null
// because a plain run has no attribute; WriteGlyphs checks the range before it reads the table.
constexpr const WCHAR* kSimulationNames[] = {nullptr, u"BoldSimulation", u"ItalicSimulation",
                                             u"BoldItalicSimulation"};
static_assert(std::size(kSimulationNames) == kSimulationBoldItalic + 1);

// The text as UnicodeString holds it: a leading "{" escaped as XPS wants
// ("{}" in front), then the XML entities.
Bstr escaped_text(std::u16string_view text) {
  // Returning here also keeps front() from being called on an empty view.
  if (text.empty()) return Bstr();
  // The text "{a" becomes "{}{a"; without the prefix XPS would read the leading brace as the start
  // of a markup extension.
  std::u16string marked = text.front() == u'{' ? u"{}" : u"";
  marked += text;
  BSTR raw = bstr_or_throw(marked).release();
  const HRESULT hr = EscapeXmlText(&raw);
  // EscapeXmlText may have swapped the BSTR or, on failure, left the old one. Adopting whichever
  // it is before the check frees it when throw_xd runs.
  Bstr escaped = Bstr::adopt(raw);
  if (FAILED(hr)) throw_xd(hr);
  return escaped;
}

std::u16string decimal6(double value) {
  BSTR raw = nullptr;
  FormatDoubleBstr(&raw, value);
  const Bstr text = Bstr::adopt(raw);
  return std::u16string(text.view());
}

bool is_identity(const CXDMatrix& m) {
  // A dx of 0.0000001 is no identity, so the attribute is written although all its numbers then
  // look like those of one.
  return m.m11 == 1.0 && m.m12 == 0.0 && m.m21 == 0.0 && m.m22 == 1.0 && m.dx == 0.0 && m.dy == 0.0;
}

}  // namespace

std::u16string FormatRenderTransformAttribute(const CXDMatrix& m) {
  if (is_identity(m)) return {};
  CXDString text;
  text.Format(u"RenderTransform=\"%ws,%ws,%ws,%ws,%ws,%ws\"", decimal6(m.m11), decimal6(m.m12), decimal6(m.m21),
              decimal6(m.m22), decimal6(m.dx), decimal6(m.dy));
  return text.get() ? std::u16string(text.get()) : std::u16string();
}

CXDGlyphRun::CXDGlyphRun(std::u16string_view font_uri, std::u16string_view text, int32_t size,
                         int32_t style_simulation, bool sideways)
    : style_simulation_(style_simulation),
      sideways_(sideways),
      font_uri_(bstr_or_throw(font_uri)),
      text_(bstr_or_throw(text)),
      size_(size) {}

CXDGlyphRun::~CXDGlyphRun() = default;

HRESULT CXDGlyphRun::SetIndices(std::span<const uint16_t> indices, std::span<const XDCluster> clusters) {
  // A call that fails below therefore leaves the run without indices, not with those of an earlier
  // call.
  indices_.reset();
  if (!indices.data() || !clusters.data()) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    CXDString text;
    text.Assign(u"Indices=\"");
    size_t next = 0;
    // Clusters {1,1}, {2,1}, {1,2} with glyphs 5, 6, 7, 8 give "5;(2:1)6;(1:2)7;8".
    for (size_t i = 0; i < clusters.size(); ++i) {
      const XDCluster& c = clusters[i];
      if (c.characters < 0 || c.glyphs < 0) return E_INVALIDARG;
      if (i > 0) text.Append(u";");
      const bool marked = c.characters > 1 || c.glyphs > 1;
      const size_t need = marked ? static_cast<size_t>(c.glyphs) : 1;
      // next never passes indices.size(), so the subtraction cannot wrap around.
      if (need > indices.size() - next) return E_INVALIDARG;
      CXDString part;
      if (marked) {
        part.Format(u"(%d:%d)", c.characters, c.glyphs);
        text.Append(part.get());
      }
      for (size_t g = 0; g < need; ++g) {
        part.Format(g == 0 ? u"%u" : u";%u", static_cast<unsigned>(indices[next++]));
        text.Append(part.get());
      }
    }
    text.Append(u"\"");
    indices_ = bstr_or_throw(text.get());
    return S_OK;
  });
}

HRESULT CXDGlyphRun::SetFill(std::u16string_view colour) {
  return xd_guard([&]() -> HRESULT {
    CXDString text;
    text.Format(u"Fill=\"%ws\"", colour);
    fill_ = bstr_or_throw(text.get());
    return S_OK;
  });
}

HRESULT CXDGlyphRun::Translate(double dx, double dy) {
  CXDMatrix translation;
  translation.dx = dx;
  translation.dy = dy;
  transform_.Multiply(translation, CXDMatrix::kOrderAppend);
  return transform_.status == CXDMatrix::kStatusOk ? S_OK : E_FAIL;
}

HRESULT CXDGlyphRun::FormatRenderTransform(BSTR* out) {
  if (!out) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    // The numbers are written whatever the status was, and a failure that Translate reported is no
    // longer visible in transform() afterwards.
    transform_.status = CXDMatrix::kStatusOk;
    *out = bstr_or_throw(FormatRenderTransformAttribute(transform_)).release();
    return S_OK;
  });
}

HRESULT CXDGlyphRun::WriteGlyphs(BSTR* out) {
  if (!out) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    std::u16string simulation;
    if (style_simulation_ > 0 && style_simulation_ <= kSimulationBoldItalic)
      simulation = u"StyleSimulations=\"" + std::u16string(kSimulationNames[style_simulation_]) + u"\"";
    // Escaped into a local copy at each call; text_ stays raw, so writing the element twice does
    // not escape it twice.
    const Bstr text = escaped_text(text_.view());
    Bstr transform;
    if (HRESULT hr = FormatRenderTransform(transform.put()); FAILED(hr)) return hr;
    CXDString element;
    // The arguments must keep the order of the slots. The em size goes from points to units of
    // 1/96 inch, rounded to a whole number: 12 becomes 16, 11 becomes 15.
    element.Format(
        u"<Glyphs %ws FontUri=\"%ws\" %ws FontRenderingEmSize=\"%d\" OriginX=\"%ws\" OriginY=\"%ws\" "
        u"IsSideways=\"%ws\" %ws %ws UnicodeString=\"%ws\" />",
        fill_.view(), font_uri_.view(), transform.view(), MulDiv(size_, 96, 72), decimal6(origin_x_),
        decimal6(origin_y_), std::u16string_view(sideways_ ? u"true" : u"false"), simulation, indices_.view(),
        text.view());
    *out = bstr_or_throw(element.get()).release();
    return S_OK;
  });
}
