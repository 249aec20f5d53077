// Measuring a shaped text on its face: along the line with GDI+ and the
// glyphs' ABC widths, down the line with the font's vertical advances read
// from the font's own bytes.
#include <platform/gdi.h>
#include <platform/gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "font_face.h"
#include "xd_exception.h"

namespace {

using namespace Gdiplus;

// Only the slant constant below uses this.
constexpr double kPi = 3.14159265358979323846;
// Horizontal shift per unit of height for a 20 degree lean, about 0.364.
const double kItalicSlant = std::tan(20.0 * kPi / 180.0);

// Owns one GDI+ handle and releases it with the Delete function given, so that the early returns
// below leak nothing. The member p is passed by address to the GDI+ call that creates the object.
template <class T, Gdiplus::Status (*Delete)(T*)>
struct GdipPtr {
  T* p = nullptr;
  ~GdipPtr() {
    if (p) Delete(p);
  }
};
using GraphicsPtr = GdipPtr<GpGraphics, GdipDeleteGraphics>;
using FontPtr = GdipPtr<GpFont, GdipDeleteFont>;
using FamilyPtr = GdipPtr<GpFontFamily, GdipDeleteFontFamily>;
using FormatPtr = GdipPtr<GpStringFormat, GdipDeleteStringFormat>;

// GDI+ statuses other than Ok collapse into E_FAIL, so callers can't tell which GDI+ error
// occurred.
HRESULT gdip(Gdiplus::Status s) { return s == Ok ? S_OK : E_FAIL; }

// What the simulated styles add: s (2 % of the context font's size) and
// the slant of an italic over the font's cell ascent, for dpi.
struct Simulation {
  double s = 0;
  double slant = 0;
};

// Reads size and family from the font selected into dc, so the caller must have selected the right
// font first. With size 20, an ascent of 1800 over an em of 2000 and 96 dpi, s is 0.4 and slant is
// 0.364 * 20 * 0.9, about 6.55.
HRESULT simulation_of(HDC dc, int dpi, Simulation* out) {
  FontPtr font;
  if (HRESULT hr = gdip(GdipCreateFontFromDC(dc, &font.p)); FAILED(hr)) return hr;
  REAL size = 0;
  if (HRESULT hr = gdip(GdipGetFontSize(font.p, &size)); FAILED(hr)) return hr;
  FamilyPtr family;
  if (HRESULT hr = gdip(GdipGetFamily(font.p, &family.p)); FAILED(hr)) return hr;
  INT style = 0;
  GdipGetFontStyle(font.p, &style);
  UINT16 ascent = 0, em = 0;
  if (FAILED(gdip(GdipGetCellAscent(family.p, style, &ascent))) || FAILED(gdip(GdipGetEmHeight(family.p, style, &em))) ||
      em == 0)
    return E_FAIL;
  // Not scaled by dpi, unlike the slant.
  out->s = size * 0.02;
  out->slant = kItalicSlant * (dpi / 96.0 * size * ascent / em);
  return S_OK;
}

// Sum of the vertical advances of glyphs, in font units, and the units per
// em, from the font's bytes: each glyph's own advance where the font has
// vertical metrics, else the typographic ascender and descender.
HRESULT vertical_advances(std::span<const BYTE> bytes, std::span<const uint16_t> glyphs, double* sum, int* upem) {
  platform::VerticalMetrics metrics;
  if (HRESULT hr = platform::font_vertical_metrics(bytes, glyphs, &metrics); FAILED(hr)) return hr;
  // Without either table there is nothing to take an advance from.
  if (!metrics.has_vertical && !metrics.has_os2) return E_FAIL;
  *sum = 0;
  // The descender's sign is dropped before adding: an ascender of 1638 and a descender of -410
  // give 2048 for each glyph.
  for (int advance : metrics.advances)
    *sum += metrics.has_vertical ? advance
                                 : metrics.typo_ascender + std::abs(static_cast<double>(metrics.typo_descender));
  *upem = metrics.units_per_em;
  return S_OK;
}

}  // namespace

// Measures on the face's own style and then adds what a simulated style makes larger. Upright text
// runs along x and is measured as a string, while sideways text runs along y and is summed glyph
// by glyph. The text must be the one the glyphs were shaped from, since the upright branch uses
// both.
HRESULT CXDFontFace::MeasureText(std::u16string_view text, std::span<const uint16_t> glyphs, int32_t size,
                                 bool sideways, int32_t style, bool full_height, XDPointF* out_size,
                                 XDPointF* out_offset) {
  if (text.empty()) return E_INVALIDARG;
  if (!out_size) return E_POINTER;
  XDPointF scratch;
  // Lets the rest write an offset without asking whether the caller wants one.
  if (!out_offset) out_offset = &scratch;
  return xd_guard([&]() -> HRESULT {
    // The first and last glyph are read below, which needs at least one.
    if (glyphs.empty()) return E_INVALIDARG;
    // The font is made in the face's style, not in the style parameter; the difference is added
    // later through Simulation.
    if (HRESULT hr = CreateFont(name(), this->style(), size); FAILED(hr)) return hr;
    const int dpi_x = GetDeviceCaps(dc(), LOGPIXELSX);
    const int dpi_y = GetDeviceCaps(dc(), LOGPIXELSY);
    const bool own_style = style == this->style();
    // Results gather in locals and reach the caller at the very end, so a failure leaves the
    // caller's values as they were.
    XDPointF measured;
    XDPointF offset;
    if (!sideways) {
      GraphicsPtr graphics;
      if (HRESULT hr = gdip(GdipCreateFromHDC(dc(), &graphics.p)); FAILED(hr)) return hr;
      // The generic format is shared by GDI+ and not owned here, so its flags are changed on a
      // clone.
      GpStringFormat* generic = nullptr;
      FormatPtr format;
      if (FAILED(gdip(GdipStringFormatGetGenericTypographic(&generic))) ||
          FAILED(gdip(GdipCloneStringFormat(generic, &format.p))))
        return E_FAIL;
      INT flags = 0;
      GdipGetStringFormatFlags(format.p, &flags);
      // Trailing spaces count towards the width; without this flag GDI+ leaves them out.
      flags = (flags & ~(StringFormatFlagsLineLimit | StringFormatFlagsNoClip)) | StringFormatFlagsMeasureTrailingSpaces;
      if (HRESULT hr = gdip(GdipSetStringFormatFlags(format.p, flags)); FAILED(hr)) return hr;
      FontPtr gp_font;
      if (font()) {
        LOGFONTA lf{};
        if (!GetObjectA(font(), sizeof lf, &lf)) return last_error_hresult();
        if (HRESULT hr = gdip(GdipCreateFontFromLogfontA(dc(), &lf, &gp_font.p)); FAILED(hr)) return hr;
      } else if (HRESULT hr = gdip(GdipCreateFontFromDC(dc(), &gp_font.p)); FAILED(hr)) {
        return hr;
      }
      // A layout rectangle of zero size sets no limit, so the text is measured on one line without
      // wrapping.
      const RectF layout{0, 0, 0, 0};
      RectF box{};
      if (HRESULT hr = gdip(GdipMeasureString(graphics.p, text.data(), static_cast<INT>(text.size()), gp_font.p, &layout,
                                              format.p, &box, nullptr, nullptr));
          FAILED(hr))
        return hr;
      TEXTMETRICW tm{};
      if (!GetTextMetricsW(dc(), &tm)) return last_error_hresult();
      // Scales from 96 per inch to the device: a box width of 48 at 600 dpi gives 300.
      measured.x = dpi_x * static_cast<double>(box.Width) / 96;
      measured.y = full_height ? dpi_y * static_cast<double>(box.Height) / 96
                               : box.Height - static_cast<double>(tm.tmDescent) * dpi_y / 96;
      if (own_style) {
        ABC first{}, last{};
        if (!GetCharABCWidthsI(dc(), 0, 1, &glyphs.front(), &first) ||
            !GetCharABCWidthsI(dc(), 0, 1, &glyphs.back(), &last))
          return last_error_hresult();
        // A negative A width means that the first glyph reaches left of its origin. The text is
        // moved right and widened by that amount: -2 at 96 dpi adds 2 to both.
        if (first.abcA < 0) {
          offset.x += -first.abcA * static_cast<double>(dpi_x) / 96;
          measured.x += -first.abcA * static_cast<double>(dpi_x) / 96;
        }
        // An overhang at the end widens the text but does not move its start.
        if (last.abcC < 0) measured.x += -last.abcC * static_cast<double>(dpi_x) / 96;
      } else {
        // Simulation can add bold or italic but cannot take them away, so a regular item on a
        // styled face fails.
        if (style < kFontStyleRegular || style > kFontStyleBoldItalic || style == kFontStyleRegular) return E_FAIL;
        Simulation sim;
        if (HRESULT hr = simulation_of(dc(), dpi_y, &sim); FAILED(hr)) return hr;
        // Emboldening widens every glyph, so the width grows by s per glyph: 10 glyphs with s =
        // 0.24 add 2.4. The height grows by s once.
        if (style == kFontStyleBold || style == kFontStyleBoldItalic) {
          measured.y += sim.s;
          measured.x += static_cast<double>(glyphs.size()) * sim.s;
        }
        // The lean shows once, at the end of the line, however many glyphs there are. Bold italic
        // takes this addition as well as the bold one.
        if (style == kFontStyleItalic || style == kFontStyleBoldItalic) measured.x += sim.slant;
      }
    } else {
      std::vector<BYTE> bytes;
      if (HRESULT hr = GetFontBytes(dc(), &bytes); FAILED(hr)) return hr;
      double sum = 0;
      int upem = 1;
      if (HRESULT hr = vertical_advances(bytes, glyphs, &sum, &upem); FAILED(hr)) return hr;
      // Points become 96ths of an inch, then font units are scaled by the em: size 12 gives 16,
      // and a sum of 4096 over 2048 units per em gives 32.
      measured.y = MulDiv(size, 96, 72) * sum / upem;
      // The thickest glyph gives the line's thickness.
      ABC widest{};
      // Starts below any possible extent, so the first glyph is taken even if its extent is 0.
      long widest_extent = -1;
      for (uint16_t g : glyphs) {
        ABC abc{};
        if (!GetCharABCWidthsI(dc(), 0, 1, &g, &abc)) return last_error_hresult();
        // Negative bearings count as 0 and don't thin the glyph: A = -1, B = 10, C = 2 gives 12.
        const long extent = std::max(abc.abcA, 0) + static_cast<long>(abc.abcB) + std::max(abc.abcC, 0);
        if (extent > widest_extent) {
          widest_extent = extent;
          widest = abc;
        }
      }
      measured.x = static_cast<double>(widest_extent) * dpi_y / 96;
      if (own_style) {
        // Half the difference between the two overhangs centres the thickest glyph: a = 4 and c =
        // 0 at 96 dpi move the text by 2.
        const int a = widest.abcA < 0 ? -widest.abcA : 0;
        const int c = widest.abcC < 0 ? -widest.abcC : 0;
        offset.y += static_cast<double>(dpi_y) * (a - c) / 2 / 96;
      } else {
        Simulation sim;
        if (HRESULT hr = simulation_of(dc(), dpi_x, &sim); FAILED(hr)) return hr;
        // The roles of the axes swap for sideways text: the length in y grows per glyph, the
        // thickness in x once, and half of that goes to the offset.
        if (style == kFontStyleBold || style == kFontStyleBoldItalic) {
          measured.x += sim.s;
          measured.y += static_cast<double>(glyphs.size()) * sim.s;
          offset.x += sim.s / 2;
        }
        if (style == kFontStyleItalic || style == kFontStyleBoldItalic) {
          measured.y += sim.slant;
          offset.x += sim.slant / 2;
        }
      }
    }
    *out_size = measured;
    *out_offset = offset;
    return S_OK;
  });
}

// Shapes with the font the face's context holds at the time; unlike MeasureText, it does not
// create one first.
HRESULT CXDFontFace::Shape(std::u16string_view text, bool sideways, XDShapedText* out) {
  if (!out) return E_POINTER;
  if (text.empty()) return E_INVALIDARG;
  return xd_guard([&]() { return ShapeText(dc(), text, sideways, out); });
}
