#include "markup_text.h"

#include <charconv>
#include <iterator>
#include <string>

#include "xd_string.h"

#include <platform/xml_chars.h>

// A character XML cannot carry (a control character in a job or user name)
// is dropped with the rest kept: the part would be unreadable.
void append_escaped_xml(std::u16string& out, std::u16string_view text) {
  std::u16string kept;
  if (platform::find_non_xml_char(text) != std::u16string_view::npos) {
    kept = platform::without_non_xml_chars(text);
    text = kept;
  }
  out.reserve(out.size() + text.size());
  for (const char16_t c : text) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'"': out += u"&quot;"; break;
      case u'\'': out += u"&apos;"; break;
      default: out += c; break;
    }
  }
}

HRESULT EscapeXmlText(BSTR* text) {
  if (!text) return E_POINTER;
  if (SysStringLen(*text) == 0) return S_OK;
  return xd_guard([&]() -> HRESULT {
    std::u16string escaped;
    append_escaped_xml(escaped, std::u16string_view(*text, SysStringLen(*text)));
    BSTR result = SysAllocStringLen(escaped.data(), static_cast<UINT>(escaped.size()));
    if (!result) return E_OUTOFMEMORY;
    SysFreeString(*text);
    *text = result;
    return S_OK;
  });
}

void FormatDouble(BSTR* variable, double value) {
  if (!variable) throw_xd(E_POINTER);
  // "%.6f" in the C locale: the exact value rounded to six decimals, as
  // to_chars writes it, without a trip through the formatter for each of the
  // dozen numbers every placed page carries.
  char digits[400];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
  if (error != std::errc()) throw_xd(E_FAIL);
  WCHAR wide[sizeof digits];
  size_t n = 0;
  for (const char* c = digits; c != end; ++c) wide[n++] = static_cast<WCHAR>(*c);
  BSTR result = SysAllocStringLen(wide, static_cast<UINT>(n));
  if (!result) throw_xd(E_OUTOFMEMORY);
  SysFreeString(*variable);
  *variable = result;
}

void FormatDoubleBstr(BSTR* out, double value) {
  if (!out) throw_xd(E_POINTER);
  // FormatDouble changes text only once the new BSTR exists.
  BSTR text = nullptr;
  FormatDouble(&text, value);
  *out = text;
}

void append_xml_attribute(std::u16string& out, std::u16string_view name, std::u16string_view value) {
  out += u' ';
  out += name;
  out += u"=\"";
  append_escaped_xml(out, value);
  out += u'"';
}

void append_xml_attribute(CXDString& out, std::u16string_view name, std::u16string_view value) {
  std::u16string text;
  append_xml_attribute(text, name, value);
  out.Append(text.c_str());
}
