// What a page's merged PrintTicket says about its watermark, and the values
// one watermark is drawn from: where its centre lies on the page, its colour,
// opacity and stroke, and the key under which pages with the same watermark
// share one visual.
#pragma once

#include <platform/bstr.h>

#include <cstdint>
#include <string>

#include "layout_settings.h"  // PaperSizePair
#include "print_schema_doc.h"

// Font styles in ticket order.
enum WatermarkFontStyle : int32_t {
  kWatermarkRegular = 0,
  kWatermarkItalic = 1,
  kWatermarkBold = 2,
  kWatermarkBoldItalic = 3,
};

enum WatermarkColourMode : int32_t {
  kWatermarkColourRgb = 0,
  kWatermarkColourDensity = 1,
};

enum WatermarkFrame : int32_t {
  kWatermarkNoFrame = 0,
  kWatermarkCircle = 1,
  kWatermarkSquare = 2,
};

struct WatermarkSettings {
  int32_t bOn = 1;
  int32_t nPositionX = 0;  // percent of half the printable width, -100 left to 100 right
  int32_t nPositionY = 0;  // percent of half the printable height, 100 top to -100 bottom
  int32_t nTransparency = 0;  // percent
  int32_t nAngle = 0;         // degrees, counter-clockwise
  int32_t nFontSize = 12;     // points
  Bstr bstrText{u"Undefined"};
  Bstr bstrFontName{u"Arial"};
  int32_t nFontStyle = kWatermarkRegular;
  int32_t nColourMode = kWatermarkColourRgb;
  Bstr bstrColour{u"#FFFFFF"};
  int32_t nDensity = 100;  // percent, in density mode
  int32_t nFrame = kWatermarkNoFrame;
  int32_t bFirstPageOnly = 0;
  int32_t bRepeat = 0;
};

// Fills settings from the ticket; the first read that fails ends it with its
// code (kXdFeatureNotFound for a missing feature or an empty text). A
// watermark that is not "ON" stops the read with S_OK and bOn 0. Values out
// of range give E_FAIL: a colour component outside 0 to 255, a density or
// transparency outside 0 to 100, a font size not above 0, a box type other
// than "Circle" and "Square".
HRESULT ReadWatermarkSettings(CXDPrintTicketDoc& ticket, WatermarkSettings* settings);

// The style number of a ticket font style, as text items and glyph runs
// count styles: 0 regular, 1 bold, 2 italic, 3 bold italic.
int32_t WatermarkStyleNumber(int32_t font_style);

// The values one watermark is drawn from: the settings, the page's papers
// and orientation (0 landscape, 1 portrait) and the filter's resolution
// index (0 600 dpi, 1 1200 dpi), which is read each time it is used.
class WatermarkPlacement {
 public:
  WatermarkPlacement(const WatermarkSettings& settings, const PaperSizePair& papers, int32_t orientation,
                     const int32_t* resolution);

  int32_t IsOn() const { return settings_.bOn; }
  // Page units: the watermark's centre, the centre of the printable area,
  // and the paper's size (E_FAIL when either side is not above 0).
  HRESULT GetPosition(double* x, double* y) const;
  HRESULT GetPrintableCentre(double* x, double* y) const;
  HRESULT GetPageSize(double* width, double* height) const;
  // Position X / 100 and -(position Y) / 100: where the tiles start, in
  // tiles from the printable centre.
  HRESULT GetRepeatOffsets(double* fx, double* fy) const;
  HRESULT GetAngle(double* angle) const;
  HRESULT GetOpacity(double* opacity) const;
  HRESULT GetOpacityText(Bstr* text) const;
  // The following five give HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED) while
  // the watermark is off.
  HRESULT GetFontSize(int32_t* points) const;
  // size x 0.16 with a frame, else 0.
  HRESULT GetStrokeThickness(int32_t font_size, double* thickness) const;
  HRESULT GetColourText(Bstr* text) const;
  HRESULT GetText(Bstr* text) const;
  HRESULT GetFontName(Bstr* text) const;
  HRESULT GetStrokeThicknessText(int32_t font_size, Bstr* text) const;
  HRESULT GetStyleNumber(int32_t* style) const;
  HRESULT GetFrame(int32_t* frame) const;
  HRESULT GetColourMode(int32_t* mode) const;
  // "Tile" when repeated, else "None".
  HRESULT GetTileModeText(Bstr* text) const;
  HRESULT GetFirstPageOnly(int32_t* on) const;
  HRESULT GetRepeat(int32_t* on) const;
  // Every value the visual depends on but the font name (which the font's
  // own key carries) and the first-page-only flag.
  HRESULT GetCacheKey(Bstr* key) const;

  const WatermarkSettings& settings() const { return settings_; }

 private:
  // The page paper turned to the page's orientation.
  PaperSizeInfo oriented_paper() const;
  double dots_to_units(double dots) const;
  HRESULT check_on() const;

  WatermarkSettings settings_;
  PaperSizePair papers_;
  int32_t orientation_;
  const int32_t* resolution_;
};
