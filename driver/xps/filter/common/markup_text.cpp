#include "markup_text.h"

#include <iterator>
#include <string>

#include "xd_string.h"

#include <platform/xml_chars.h>

namespace {

constexpr struct {
  const WCHAR* from;
  const WCHAR* to;
} kXmlEscapes[] = {
    // The ampersand goes first: the later replacements insert ampersands
    // that must stay as they are.
    {u"&", u"&amp;"}, {u"<", u"&lt;"}, {u">", u"&gt;"}, {u"\"", u"&quot;"}, {u"'", u"&apos;"},
};

}  // namespace

HRESULT EscapeXmlText(BSTR* text) {
  if (!text) return E_POINTER;
  if (SysStringLen(*text) == 0) return S_OK;
  return xd_guard([&]() -> HRESULT {
    CXDString escaped;
    // A character XML cannot carry (a control character in a job or user
    // name) is dropped with the rest kept: the part would be unreadable.
    const std::u16string_view raw(*text, SysStringLen(*text));
    if (platform::find_non_xml_char(raw) == std::u16string_view::npos)
      escaped.Assign(*text);
    else
      escaped.Assign(platform::without_non_xml_chars(raw).c_str());
    for (const auto& e : kXmlEscapes) escaped.ReplaceAll(e.from, e.to);
    BSTR result = SysAllocString(escaped.get());
    if (!result) return E_OUTOFMEMORY;
    SysFreeString(*text);
    *text = result;
    return S_OK;
  });
}

void FormatDouble(BSTR* variable, double value) {
  if (!variable) throw_xd(E_POINTER);
  CXDString text;
  text.Format(u"%.6f", value);
  BSTR result = SysAllocString(text.get());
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

void append_xml_attribute(CXDString& out, std::u16string_view name, std::u16string_view value) {
  Bstr escaped = Bstr::adopt(SysAllocStringLen(value.data(), static_cast<UINT>(value.size())));
  if (!escaped) throw_xd(E_OUTOFMEMORY);
  BSTR raw = escaped.release();
  const HRESULT hr = EscapeXmlText(&raw);
  escaped = Bstr::adopt(raw);
  if (FAILED(hr)) throw_xd(hr);
  out.Append(u" ");
  out.Append(std::u16string(name).c_str());
  out.Append(u"=\"");
  if (escaped.length() > 0) out.Append(escaped.get());
  out.Append(u"\"");
}

void append_xml_attribute(std::u16string& out, std::u16string_view name, std::u16string_view value) {
  CXDString text;
  append_xml_attribute(text, name, value);
  out += text.get();
}
