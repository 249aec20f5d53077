// The colours of page markup as the blank-page test reads them: the text of
// a Fill, Stroke or Color attribute is classified into one of the XPS colour
// syntaxes ("#AARRGGBB", "sc#A,R,G,B", "ContextColor profile a,c1,..."),
// parsed, and judged invisible when it is fully transparent or white (no
// ink). Comparisons are exact. Nothing here fails a page: the test counts a
// colour it cannot read as visible.
#pragma once

#include <platform/errors.h>
#include <platform/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum ColorValueKind : int32_t {
  kColorSRgb = 0,
  kColorScRgb = 1,
  kColorContextCmyk = 2,   // ContextColor with four channels
  kColorContextN = 3,      // ContextColor with another channel count
  kColorUnknown = 4,
};

class CXDColorValue {
 public:
  virtual bool IsWhite() const = 0;
  virtual bool IsTransparent() const = 0;
  virtual ColorValueKind Kind() const = 0;
  // Reads text into the value: E_INVALIDARG for an empty text, E_FAIL for
  // one of the wrong shape (the value may then keep its initial state).
  virtual HRESULT Parse(std::u16string_view text) = 0;
  virtual ~CXDColorValue() = default;
};

class CXDSRgbColor final : public CXDColorValue {
 public:
  bool IsWhite() const override { return red == 255 && green == 255 && blue == 255; }
  bool IsTransparent() const override { return alpha == 0; }
  ColorValueKind Kind() const override { return kColorSRgb; }
  HRESULT Parse(std::u16string_view text) override;

  int32_t alpha = 255, red = 255, green = 255, blue = 255;
};

class CXDScRgbColor final : public CXDColorValue {
 public:
  bool IsWhite() const override { return red == 1.0 && green == 1.0 && blue == 1.0; }
  bool IsTransparent() const override { return alpha == 0.0; }
  ColorValueKind Kind() const override { return kColorScRgb; }
  HRESULT Parse(std::u16string_view text) override;

  double alpha = 1.0, red = 1.0, green = 1.0, blue = 1.0;
};

// A ContextColor: what both channel-count forms share.
class CXDContextColor : public CXDColorValue {
 public:
  bool IsTransparent() const override { return alpha == 0.0; }

  double alpha = 0.0;
  std::u16string profile;  // the keyword, a blank and the profile name

 protected:
  // The numbers after the profile, read as wcstod reads them; E_FAIL
  // without the keyword or the profile.
  HRESULT read_numbers(std::u16string_view text, size_t at_most, std::vector<double>* numbers);
};

class CXDContextCmykColor final : public CXDContextColor {
 public:
  bool IsWhite() const override;
  ColorValueKind Kind() const override { return kColorContextCmyk; }
  HRESULT Parse(std::u16string_view text) override;

  double channels[4] = {0.0, 0.0, 0.0, 0.0};
};

class CXDContextNColor final : public CXDContextColor {
 public:
  bool IsWhite() const override;
  ColorValueKind Kind() const override { return kColorContextN; }
  HRESULT Parse(std::u16string_view text) override;

  std::vector<double> channels;
};

// E_INVALIDARG for a text of three characters or fewer; E_FAIL for a
// ContextColor without its keyword and profile.
HRESULT ClassifyColorValue(std::u16string_view text, ColorValueKind* kind);
// A new value of the class the kind names (none for kColorUnknown); the
// classification's failure is passed on.
HRESULT CreateColorValue(std::u16string_view text, std::unique_ptr<CXDColorValue>* value);

// Unicode white space (U+0085 included, U+200B not), whatever the locale.
bool IsWideSpace(char16_t c);

// The prefix of text that wcstod would read as a number, in the C locale:
// leading white space skipped, reading stops at the first character that
// does not fit; 0 when nothing fits.
double ReadLeadingDouble(std::u16string_view text);
