/*
 * Turns colour text from page markup into a value that can be asked whether it is white or
 * transparent. CreateColorValue picks the class through ClassifyColorValue, which looks at the
 * prefix and, for ContextColor, at the number of tokens; the caller then has to call Parse on the
 * new object, since creation reads no numbers. The parsers share split and, except for the hex
 * form, ReadLeadingDouble.
 */
#include "color_value.h"

#include <platform/text.h>

#include <charconv>
#include <cstdlib>
#include <string>

namespace {

// Tokens of text split at any of the separators, empty ones dropped.
std::vector<std::u16string_view> split(std::u16string_view text, std::u16string_view separators) {
  // The tokens are views into text, so text has to outlive them. With the separators " ," the text
  // "1, 0.5" gives "1" and "0.5", as runs of separators count as one.
  std::vector<std::u16string_view> tokens;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && separators.find(text[i]) != std::u16string_view::npos) ++i;
    const size_t start = i;
    while (i < text.size() && separators.find(text[i]) == std::u16string_view::npos) ++i;
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
  return tokens;
}

std::u16string lower(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out) c = platform::to_lower_invariant(c);
  return out;
}

// Two characters read as wcstol reads them in base 16.
int32_t read_hex_pair(std::u16string_view pair, int32_t previous) {
  // The pair must hold two characters. Reading stops at the first one that is no hex digit: "FG"
  // gives 15 and "GF" gives 0. A character outside ASCII becomes 0x01, which stops strtol the same
  // way.
  char text[3] = {0, 0, 0};
  for (size_t i = 0; i < 2; ++i) text[i] = pair[i] < 0x80 ? static_cast<char>(pair[i]) : '\x01';
  const long v = std::strtol(text, nullptr, 16);
  if (v == 0x7FFFFFFFL || v == static_cast<long>(-0x80000000LL)) return previous;
  return static_cast<int32_t>(v);
}

// Lower case, because it is sought in lowered text; the blank at its end demands that something
// follows the keyword.
constexpr std::u16string_view kContextKeyword = u"contextcolor ";

}  // namespace

bool IsWideSpace(char16_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

double ReadLeadingDouble(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && IsWideSpace(text[i])) ++i;
  std::string ascii;
  // Only the leading ASCII run is copied, so a wider character ends the number.
  for (; i < text.size() && text[i] < 0x80; ++i) ascii.push_back(static_cast<char>(text[i]));
  const char* first = ascii.data();
  const char* last = ascii.data() + ascii.size();
  bool negative = false;
  // The sign is taken off by hand because from_chars accepts no plus sign.
  if (first != last && (*first == '+' || *first == '-')) {
    negative = *first == '-';
    ++first;
    // from_chars takes no sign of its own after ours
    if (first != last && (*first == '+' || *first == '-')) return 0;
  }
  double v = 0;
  // from_chars ignores the locale, so the decimal separator is the point on any system; "0.5x"
  // gives 0.5.
  const auto [end, ec] = std::from_chars(first, last, v, std::chars_format::general);
  if (end == first) return 0;
  (void)ec;  // out of range: from_chars leaves v; wcstod would give HUGE_VAL or 0, no colour value either way
  return negative ? -v : v;
}

HRESULT ClassifyColorValue(std::u16string_view text, ColorValueKind* kind) {
  if (!kind) return E_POINTER;
  // Four characters at least, so the three-character prefix below can be cut and something follows
  // it.
  if (text.size() <= 3) return E_INVALIDARG;
  if (text[0] == u'#') {
    *kind = kColorSRgb;
    return S_OK;
  }
  if (lower(text.substr(0, 3)) == u"sc#") {
    *kind = kColorScRgb;
    return S_OK;
  }
  if (lower(text).find(kContextKeyword) == std::u16string::npos) {
    *kind = kColorUnknown;
    return S_OK;
  }
  const auto tokens = split(text, u" ,");
  if (tokens.size() < 2) return E_FAIL;
  // "ContextColor p.icc 1,0,0,0,0" has seven tokens, so n is 6: the profile, alpha and four
  // channels. The range 5 to 10 stands for three to eight channels, the same limits
  // CXDContextNColor::Parse keeps.
  const size_t n = tokens.size() - 1;  // the profile and the numbers
  if (n == 6) *kind = kColorContextCmyk;
  else if (n >= 5 && n <= 10) *kind = kColorContextN;
  else *kind = kColorUnknown;
  return S_OK;
}

HRESULT CreateColorValue(std::u16string_view text, std::unique_ptr<CXDColorValue>* value) {
  if (!value) return E_POINTER;
  // Emptied first, so a failure never leaves an older colour behind. An unknown kind succeeds with
  // a null value, so callers must check both the result and the pointer.
  value->reset();
  ColorValueKind kind = kColorUnknown;
  const HRESULT hr = ClassifyColorValue(text, &kind);
  if (FAILED(hr)) return hr;
  switch (kind) {
    case kColorSRgb: *value = std::make_unique<CXDSRgbColor>(); break;
    case kColorScRgb: *value = std::make_unique<CXDScRgbColor>(); break;
    case kColorContextCmyk: *value = std::make_unique<CXDContextCmykColor>(); break;
    case kColorContextN: *value = std::make_unique<CXDContextNColor>(); break;
    case kColorUnknown: break;
  }
  return hr;
}

HRESULT CXDSRgbColor::Parse(std::u16string_view text) {
  if (text.empty()) return E_INVALIDARG;
  // Seven characters are "#RRGGBB", which has no alpha and is therefore opaque; nine are
  // "#AARRGGBB", so "#00FF0000" gives alpha 0 and red 255.
  if (text.size() == 7) {
    alpha = 255;
    red = read_hex_pair(text.substr(1, 2), red);
    green = read_hex_pair(text.substr(3, 2), green);
    blue = read_hex_pair(text.substr(5, 2), blue);
    return S_OK;
  }
  if (text.size() == 9) {
    alpha = read_hex_pair(text.substr(1, 2), alpha);
    red = read_hex_pair(text.substr(3, 2), red);
    green = read_hex_pair(text.substr(5, 2), green);
    blue = read_hex_pair(text.substr(7, 2), blue);
    return S_OK;
  }
  return E_FAIL;
}

HRESULT CXDScRgbColor::Parse(std::u16string_view text) {
  if (text.empty()) return E_INVALIDARG;
  const auto tokens = split(text, u" ,#");
  if (tokens.empty()) return E_FAIL;
  std::vector<double> n;
  // Token 0 is the "sc" before the number sign. "sc#1,0,0" leaves three numbers and gets alpha
  // 1.0; with four numbers the first is alpha.
  for (size_t i = 1; i < tokens.size(); ++i) n.push_back(ReadLeadingDouble(tokens[i]));
  if (n.size() == 3) {
    alpha = 1.0;
    red = n[0], green = n[1], blue = n[2];
    return S_OK;
  }
  if (n.size() == 4) {
    alpha = n[0], red = n[1], green = n[2], blue = n[3];
    return S_OK;
  }
  return E_FAIL;
}

HRESULT CXDContextColor::read_numbers(std::u16string_view text, size_t at_most, std::vector<double>* numbers) {
  if (text.empty()) return E_INVALIDARG;
  size_t begin = 0, end = text.size();
  while (begin < end && IsWideSpace(text[begin])) ++begin;
  while (end > begin && IsWideSpace(text[end - 1])) --end;
  // The ends are trimmed before the search, so a bare "ContextColor " loses its blank and fails
  // here.
  if (lower(text.substr(begin, end - begin)).find(kContextKeyword) == std::u16string::npos) return E_FAIL;
  const auto tokens = split(text, u" ,");
  if (tokens.size() < 2) return E_FAIL;
  profile.assign(tokens[0]);
  profile += u' ';
  profile += tokens[1];
  // Numbers are appended, so callers pass an empty vector; those beyond at_most are ignored.
  for (size_t i = 2; i < tokens.size() && numbers->size() < at_most; ++i)
    numbers->push_back(ReadLeadingDouble(tokens[i]));
  return S_OK;
}

bool CXDContextCmykColor::IsWhite() const {
  // Channels are amounts of ink, so white is zero in all of them, unlike the RGB forms where white
  // is the maximum.
  for (const double c : channels)
    if (c != 0.0) return false;
  return true;
}

HRESULT CXDContextCmykColor::Parse(std::u16string_view text) {
  std::vector<double> n;
  const HRESULT hr = read_numbers(text, 5, &n);
  if (FAILED(hr)) return hr;
  // Any other count keeps the initial, transparent value.
  if (n.size() == 5) {
    alpha = n[0];
    for (size_t i = 0; i < 4; ++i) channels[i] = n[i + 1];
  }
  return S_OK;
}

bool CXDContextNColor::IsWhite() const {
  for (const double c : channels)
    if (c != 0.0) return false;
  return true;
}

HRESULT CXDContextNColor::Parse(std::u16string_view text) {
  std::vector<double> n;
  // Nine numbers are alpha and the largest channel count, eight.
  const HRESULT hr = read_numbers(text, 9, &n);
  if (FAILED(hr)) return hr;
  channels.clear();
  alpha = n.empty() ? 0.0 : n[0];
  for (size_t i = 1; i < n.size(); ++i) channels.push_back(n[i]);
  // A wrong channel count succeeds but yields a transparent colour without channels, so no
  // half-read value remains.
  if (channels.size() < 3 || channels.size() > 8) {
    alpha = 0.0;
    channels.clear();
  }
  return S_OK;
}
