// Text helpers for markup the filters write: escaping a value for XML and
// spelling a length the way page markup expects it.
#pragma once

#include <platform/bstr.h>

#include <string>
#include <string_view>

#include "xd_string.h"

// The page markup's namespace and the namespace of resource keys (x:Key).
inline constexpr std::u16string_view kXpsNamespace = u"http://schemas.microsoft.com/xps/2005/06";
inline constexpr std::u16string_view kXpsKeyNamespace =
    u"http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key";

// Appends text XML-escaped: & < > " ' become entity references, each
// character exactly once; characters XML cannot carry are dropped. Every
// escape the filters write goes through here.
void append_escaped_xml(std::u16string& out, std::u16string_view text);
// Replaces *text with its XML-escaped form (append_escaped_xml). E_POINTER
// for a null pointer; an empty or null BSTR is left as it is; E_OUTOFMEMORY
// keeps the old BSTR.
HRESULT EscapeXmlText(BSTR* text);

// *variable becomes value with six decimals and a full stop ("816.000000");
// the old BSTR is freed. Throws CXDException (the variable is then unchanged).
void FormatDouble(BSTR* variable, double value);
// The same into a new BSTR in *out (nothing handed out when it throws).
void FormatDoubleBstr(BSTR* out, double value);

// A text the SAX reader passes as pointer and length; empty for null.
inline std::u16string_view sax_text(const WCHAR* text, int count) {
  return text && count > 0 ? std::u16string_view(text, static_cast<size_t>(count)) : std::u16string_view();
}

// Appends ' name="value"' with the value escaped as EscapeXmlText does. The
// SAX reader hands values over with their references resolved, so writing
// one back raw would let a "<", "&" or quotation mark in any attribute break
// the markup. Throws CXDException.
void append_xml_attribute(CXDString& out, std::u16string_view name, std::u16string_view value);
void append_xml_attribute(std::u16string& out, std::u16string_view name, std::u16string_view value);
