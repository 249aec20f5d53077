#include "form_sax.h"

#include <platform/bstr.h>
#include <platform/text.h>

#include <charconv>

#include "markup_text.h"

int form_attribute_count(ISAXAttributes* attributes) {
  int count = 0;
  if (!attributes || FAILED(attributes->getLength(&count)) || count < 0) return 0;
  return count;
}

bool read_form_attribute(ISAXAttributes* attributes, int i, std::u16string_view* name, std::u16string_view* value) {
  const WCHAR* n = nullptr;
  const WCHAR* v = nullptr;
  int n_len = 0, v_len = 0;
  if (FAILED(attributes->getQName(i, &n, &n_len)) || FAILED(attributes->getValue(i, &v, &v_len))) return false;
  *name = sax_text(n, n_len);
  *value = sax_text(v, v_len);
  return !name->empty();
}

double parse_form_length(std::u16string_view text) {
  std::string ascii;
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
