/*
 * Converts page lengths between markup text and double.
 */
#include "form_sax.h"

#include <platform/bstr.h>
#include <platform/text.h>

#include <charconv>

#include "markup_text.h"

double parse_form_length(std::u16string_view text) {
  std::string ascii;
  // A non-ASCII character becomes '?', where from_chars stops: "12é" gives 12, and "é" leaves v at
  // 0.
  for (const char16_t c : platform::trim(text, u" \t\r\n")) ascii.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  double v = 0;
  std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
  return v;
}

std::u16string six_decimals(double value) {
  Bstr text;
  FormatDoubleBstr(text.put(), value);
  return std::u16string(text.view());
}
