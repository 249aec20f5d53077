#include "watermark_settings.h"

#include <platform/format.h>

#include <cmath>
#include <iterator>
#include <string_view>

#include "markup_text.h"
#include "xd_exception.h"

namespace {

constexpr HRESULT kNotSupported = HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
constexpr const WCHAR* kWatermark = u"PageZQdmWatermark";
constexpr const WCHAR* kColour = u"PageZQdmWatermarkTextFontColor";
constexpr const WCHAR* kDensity = u"PageZQdmWatermarkTextFontDensity";
constexpr const WCHAR* kBox = u"PageZQdmWatermarkTextFontBox";

constexpr std::u16string_view kFontStyles[] = {u"Regular", u"Italic", u"Bold", u"BoldItalic"};
static_assert(std::size(kFontStyles) == kWatermarkBoldItalic + 1);

// The colour component ScoredProperties of the colour Feature, plain and
// "Custom".
constexpr const WCHAR* kComponents[2][3] = {
    {u"PageZQdmWatermarkTextFontColorR", u"PageZQdmWatermarkTextFontColorG", u"PageZQdmWatermarkTextFontColorB"},
    {u"PageZQdmWatermarkTextFontColorRCustom", u"PageZQdmWatermarkTextFontColorGCustom",
     u"PageZQdmWatermarkTextFontColorBCustom"},
};

HRESULT read_ref(CXDPrintTicketDoc& t, const WCHAR* feature, int32_t* value) {
  return t.GetZQdmScoredPropertyInt(feature, u"Ref", value);
}

HRESULT read_switch(CXDPrintTicketDoc& t, const WCHAR* feature, int32_t* on) {
  Bstr option;
  const HRESULT hr = t.GetZQdmSubFeatureOption(kWatermark, feature, option.put());
  if (FAILED(hr)) return hr;
  *on = option.view() == u"ON" ? 1 : 0;
  return S_OK;
}

std::u16string rgb_text(int32_t r, int32_t g, int32_t b) { return platform::formatw(u"#%02X%02X%02X", r, g, b); }

bool in_range(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

// The text colour, or the grey density when the ticket gives no colour.
HRESULT read_colour(CXDPrintTicketDoc& t, WatermarkSettings* s) {
  Bstr option;
  HRESULT hr = t.GetZQdmSubFeatureOption(kWatermark, kColour, option.put());
  if (SUCCEEDED(hr)) {
    const auto& names = kComponents[option.view() == u"Custom" ? 1 : 0];
    int32_t rgb[3] = {};
    for (int i = 0; i < 3 && SUCCEEDED(hr); ++i) hr = t.GetZQdmScoredPropertyInt(kColour, names[i], &rgb[i]);
    if (SUCCEEDED(hr)) {
      // Anything else would not be a colour of six hexadecimal digits.
      for (const int32_t c : rgb)
        if (!in_range(c, 0, 255)) return E_FAIL;
      s->bstrColour = bstr_or_throw(rgb_text(rgb[0], rgb[1], rgb[2]));
      s->nColourMode = kWatermarkColourRgb;
      return S_OK;
    }
  }
  if (hr != kXdFeatureNotFound) return hr;
  if (hr = t.GetZQdmSubFeatureOption(kWatermark, kDensity, option.put()); FAILED(hr)) return hr;
  const WCHAR* percent = option.view() == u"Custom" ? u"PageZQdmWatermarkTextFontDensityPercentCustom"
                                                     : u"PageZQdmWatermarkTextFontDensityPercent";
  if (hr = t.GetZQdmScoredPropertyInt(kDensity, percent, &s->nDensity); FAILED(hr)) return hr;
  s->nColourMode = kWatermarkColourDensity;
  return S_OK;
}

HRESULT read_frame(CXDPrintTicketDoc& t, WatermarkSettings* s) {
  Bstr option;
  HRESULT hr = t.GetZQdmSubFeatureOption(kWatermark, kBox, option.put());
  if (FAILED(hr)) return hr;
  if (option.view() != u"ON") {
    s->nFrame = kWatermarkNoFrame;
    return S_OK;
  }
  if (hr = t.GetZQdmSubFeatureOption(kBox, u"PageZQdmWatermarkTextFontBoxType", option.put()); FAILED(hr)) return hr;
  if (option.view() == u"Circle") s->nFrame = kWatermarkCircle;
  else if (option.view() == u"Square") s->nFrame = kWatermarkSquare;
  else return E_FAIL;
  return S_OK;
}

HRESULT read_settings(CXDPrintTicketDoc& t, WatermarkSettings* s) {
  Bstr option;
  HRESULT hr = t.GetZQdmFeatureOption(kWatermark, option.put());
  if (FAILED(hr)) return hr;
  if (option.view() != u"ON") {
    s->bOn = 0;
    return S_OK;
  }
  s->bOn = 1;
  if (hr = read_ref(t, u"PageZQdmWatermarkPositionX", &s->nPositionX); FAILED(hr)) return hr;
  if (hr = read_ref(t, u"PageZQdmWatermarkPositionY", &s->nPositionY); FAILED(hr)) return hr;
  if (hr = read_ref(t, u"PageZQdmWatermarkAngle", &s->nAngle); FAILED(hr)) return hr;
  Bstr text;
  if (hr = t.GetZQdmScoredPropertyValue(u"PageZQdmWatermarkText", u"Ref", text.put()); FAILED(hr)) return hr;
  s->bstrText = std::move(text);
  hr = read_ref(t, u"PageZQdmWatermarkTextFontSizePoint", &s->nFontSize);
  if (s->bstrText.length() == 0) return kXdFeatureNotFound;
  if (FAILED(hr)) return hr;

  if (hr = read_switch(t, u"PageZQdmWatermarkFirstPageOnly", &s->bFirstPageOnly); FAILED(hr)) return hr;
  if (hr = read_switch(t, u"PageZQdmWatermarkRepeat", &s->bRepeat); FAILED(hr)) return hr;
  if (hr = read_colour(t, s); FAILED(hr)) return hr;

  int32_t transparent = 0;
  if (hr = read_switch(t, u"PageZQdmWatermarkTransparent", &transparent); FAILED(hr)) return hr;
  if (transparent) {
    if (hr = read_ref(t, u"PageZQdmWatermarkTransparentPercent", &s->nTransparency); FAILED(hr)) return hr;
  } else {
    s->nTransparency = 0;
  }
  if (hr = read_frame(t, s); FAILED(hr)) return hr;

  if (hr = t.GetZQdmSubFeatureOption(kWatermark, u"PageZQdmWatermarkTextFontStyle", option.put()); FAILED(hr))
    return hr;
  for (size_t i = 0; i < std::size(kFontStyles); ++i)
    if (option.view() == kFontStyles[i]) s->nFontStyle = static_cast<int32_t>(i);

  Bstr font;
  hr = t.GetZQdmScoredPropertyValue(u"PageZQdmWatermarkTextFontName", u"PageZQdmWatermarkTextFontNameText", font.put());
  if (FAILED(hr)) return hr;
  s->bstrFontName = std::move(font);
  return S_OK;
}

}  // namespace

HRESULT ReadWatermarkSettings(CXDPrintTicketDoc& ticket, WatermarkSettings* settings) {
  if (!settings) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    const HRESULT hr = read_settings(ticket, settings);
    if (FAILED(hr)) return hr;
    const WatermarkSettings& s = *settings;
    if (!in_range(s.bOn, 0, 1) || !in_range(s.nColourMode, 0, 1) || !in_range(s.nFontStyle, 0, 3)) return E_FAIL;
    if (s.bOn != 1) return hr;
    // Opacities outside 0 to 1, grey levels outside 0 to 255 and text of no
    // size have no form in page markup.
    if (!in_range(s.nTransparency, 0, 100) || !in_range(s.nDensity, 0, 100) || s.nFontSize <= 0) return E_FAIL;
    return hr;
  });
}

int32_t WatermarkStyleNumber(int32_t font_style) {
  switch (font_style) {
    case kWatermarkItalic: return 2;
    case kWatermarkBold: return 1;
    case kWatermarkBoldItalic: return 3;
    default: return 0;
  }
}

WatermarkPlacement::WatermarkPlacement(const WatermarkSettings& settings, const PaperSizePair& papers,
                                       int32_t orientation, const int32_t* resolution)
    : settings_(settings), papers_(papers), orientation_(orientation), resolution_(resolution) {}

double WatermarkPlacement::dots_to_units(double dots) const {
  const double dpi = resolution_ && *resolution_ == 1 ? 1200.0 : 600.0;
  return dots / dpi * 96.0;
}

PaperSizeInfo WatermarkPlacement::oriented_paper() const {
  PaperSizeInfo p = papers_.logical;
  if (orientation_ != 1) {
    std::swap(p.width, p.height);
    std::swap(p.width_dots, p.height_dots);
    std::swap(p.printable_width_dots, p.printable_height_dots);
  }
  return p;
}

HRESULT WatermarkPlacement::check_on() const { return settings_.bOn == 1 ? S_OK : kNotSupported; }

HRESULT WatermarkPlacement::GetPosition(double* x, double* y) const {
  if (!x || !y) return E_POINTER;
  return xd_guard([&] {
    const PaperSizeInfo p = oriented_paper();
    const double m = dots_to_units(p.margin_dots);
    *x = m + (1 + settings_.nPositionX / 100.0) * dots_to_units(p.printable_width_dots) * 0.5;
    *y = m + (1 - settings_.nPositionY / 100.0) * dots_to_units(p.printable_height_dots) * 0.5;
    return S_OK;
  });
}

HRESULT WatermarkPlacement::GetPrintableCentre(double* x, double* y) const {
  if (!x || !y) return E_POINTER;
  return xd_guard([&] {
    const PaperSizeInfo p = oriented_paper();
    const double m = dots_to_units(p.margin_dots);
    *x = m + dots_to_units(p.printable_width_dots) * 0.5;
    *y = m + dots_to_units(p.printable_height_dots) * 0.5;
    return S_OK;
  });
}

HRESULT WatermarkPlacement::GetPageSize(double* width, double* height) const {
  if (!width || !height) return E_POINTER;
  const PaperSizeInfo& p = papers_.logical;
  double w = dots_to_units(p.width_dots);
  double h = dots_to_units(p.height_dots);
  if (orientation_ == 0) std::swap(w, h);
  if (!(w > 0) || !(h > 0)) return E_FAIL;
  *width = w;
  *height = h;
  return S_OK;
}

HRESULT WatermarkPlacement::GetRepeatOffsets(double* fx, double* fy) const {
  if (!fx || !fy) return E_POINTER;
  *fx = settings_.nPositionX / 100.0;
  *fy = -settings_.nPositionY / 100.0;
  return S_OK;
}

HRESULT WatermarkPlacement::GetAngle(double* angle) const {
  if (!angle) return E_POINTER;
  *angle = settings_.nAngle;
  return S_OK;
}

HRESULT WatermarkPlacement::GetOpacity(double* opacity) const {
  if (!opacity) return E_POINTER;
  *opacity = 1.0 - settings_.nTransparency / 100.0;
  return S_OK;
}

HRESULT WatermarkPlacement::GetOpacityText(Bstr* text) const {
  if (!text) return E_POINTER;
  return xd_guard([&] {
    double opacity = 0;
    if (const HRESULT hr = GetOpacity(&opacity); FAILED(hr)) return hr;
    FormatDouble(text->put(), opacity);
    return S_OK;
  });
}

HRESULT WatermarkPlacement::GetFontSize(int32_t* points) const {
  if (!points) return E_POINTER;
  if (const HRESULT hr = check_on(); FAILED(hr)) return hr;
  *points = settings_.nFontSize;
  return S_OK;
}

HRESULT WatermarkPlacement::GetStrokeThickness(int32_t font_size, double* thickness) const {
  if (!thickness) return E_POINTER;
  if (const HRESULT hr = check_on(); FAILED(hr)) return hr;
  *thickness = settings_.nFrame != kWatermarkNoFrame ? font_size * 0.16 : 0.0;
  return S_OK;
}

HRESULT WatermarkPlacement::GetStrokeThicknessText(int32_t font_size, Bstr* text) const {
  if (!text) return E_POINTER;
  return xd_guard([&] {
    double thickness = 0;
    if (const HRESULT hr = GetStrokeThickness(font_size, &thickness); FAILED(hr)) return hr;
    FormatDouble(text->put(), thickness);
    return S_OK;
  });
}

HRESULT WatermarkPlacement::GetColourText(Bstr* text) const {
  if (!text) return E_POINTER;
  if (const HRESULT hr = check_on(); FAILED(hr)) return hr;
  return xd_guard([&] {
    if (settings_.nColourMode == kWatermarkColourRgb) {
      *text = bstr_or_throw(settings_.bstrColour.view());
      return S_OK;
    }
    const int32_t grey = static_cast<int32_t>(settings_.nDensity / 100.0 * 255);
    const int32_t v = 255 - grey;
    *text = bstr_or_throw(rgb_text(v, v, v));
    return S_OK;
  });
}

HRESULT WatermarkPlacement::GetText(Bstr* text) const {
  if (!text) return E_POINTER;
  if (const HRESULT hr = check_on(); FAILED(hr)) return hr;
  return xd_guard([&] {
    *text = bstr_or_throw(settings_.bstrText.view());
    return S_OK;
  });
}

HRESULT WatermarkPlacement::GetFontName(Bstr* text) const {
  if (!text) return E_POINTER;
  if (const HRESULT hr = check_on(); FAILED(hr)) return hr;
  return xd_guard([&] {
    *text = bstr_or_throw(settings_.bstrFontName.view());
    return S_OK;
  });
}

HRESULT WatermarkPlacement::GetStyleNumber(int32_t* style) const {
  if (!style) return E_POINTER;
  *style = WatermarkStyleNumber(settings_.nFontStyle);
  return S_OK;
}

HRESULT WatermarkPlacement::GetFrame(int32_t* frame) const {
  if (!frame) return E_POINTER;
  *frame = settings_.nFrame;
  return S_OK;
}

HRESULT WatermarkPlacement::GetColourMode(int32_t* mode) const {
  if (!mode) return E_POINTER;
  *mode = settings_.nColourMode;
  return S_OK;
}

HRESULT WatermarkPlacement::GetTileModeText(Bstr* text) const {
  if (!text) return E_POINTER;
  return xd_guard([&] {
    *text = bstr_or_throw(settings_.bRepeat == 1 ? u"Tile" : u"None");
    return S_OK;
  });
}

HRESULT WatermarkPlacement::GetFirstPageOnly(int32_t* on) const {
  if (!on) return E_POINTER;
  *on = settings_.bFirstPageOnly;
  return S_OK;
}

HRESULT WatermarkPlacement::GetRepeat(int32_t* on) const {
  if (!on) return E_POINTER;
  *on = settings_.bRepeat;
  return S_OK;
}

HRESULT WatermarkPlacement::GetCacheKey(Bstr* key) const {
  if (!key) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    Bstr colour;
    if (const HRESULT hr = GetColourText(&colour); FAILED(hr)) return hr;
    const WatermarkSettings& s = settings_;
    const PaperSizeInfo& p = papers_.logical;
    *key = bstr_or_throw(platform::formatw(
        u"%d_%ws_%d_%d_%d_%d_%d_%d_%ws_%d_%d_%d_%d_%d_%d_%d", s.bOn, s.bstrText.view(), s.nFontSize, s.nDensity,
        s.nPositionX, s.nPositionY, s.nTransparency, s.nAngle, colour.view(), s.nFrame, s.bRepeat, s.nFontStyle,
        p.width_dots, p.height_dots, p.margin_dots, orientation_));
    return S_OK;
  });
}
