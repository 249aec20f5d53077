#include "markup_text.h"

#include <iterator>

#include "xd_string.h"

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
    escaped.Assign(*text);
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
  constexpr unsigned kPrecision = 6;
  CXDString format;
  format.Format(u"%%.%uf", kPrecision);
  CXDString text;
  text.Format(format.get(), value);
  BSTR result = SysAllocString(text.get());
  if (!result) throw_xd(E_OUTOFMEMORY);
  SysFreeString(*variable);
  *variable = result;
}

void FormatDoubleBstr(BSTR* out, double value) {
  if (!out) throw_xd(E_POINTER);
  BSTR text = nullptr;
  try {
    FormatDouble(&text, value);
  } catch (...) {
    SysFreeString(text);
    throw;
  }
  *out = text;
}
