// Small BSTR, VARIANT and interface-pointer helpers shared by the filter
// framework, psuiplug and psrender.
#pragma once

#include <platform/bstr.h>
#include <platform/com.h>
#include <platform/variant.h>

#include <string_view>

// Releases *p when it is not null; the variable keeps its value.
template <class I>
void ReleaseInterface(I** p) {
  if (p && *p) (*p)->Release();
}

// VariantClear; a VARIANT whose type word is 0xFFF is taken as a BSTR first.
HRESULT ClearVariant(VARIANT* v);

// The text of s; a null BSTR is the empty text.
inline std::u16string_view bstr_view(BSTR s) {
  return s ? std::u16string_view(s, SysStringLen(s)) : std::u16string_view();
}
// A new BSTR holding text; throws CXDException(E_OUTOFMEMORY) when it cannot
// be made.
Bstr bstr_or_throw(std::u16string_view text);

// True for a null or empty text.
inline bool is_empty_text(const WCHAR* s) {
  return !s || s[0] == u'\0';
}

// Replaces *out with a new BSTR holding text, freeing the old one;
// E_OUTOFMEMORY (and *out kept) when it cannot be made.
HRESULT ReplaceBstr(BSTR* out, std::u16string_view text);

// A new BSTR holding text converted from the ANSI code page; null for a
// null text or when the conversion or the allocation fails. The caller frees it.
BSTR AnsiToBstr(const char* text);

// SysFreeString of *p, nothing else.
void FreeBstr(BSTR* p);
// SysFreeString of *p, then *p = null.
void FreeBstrAndNull(BSTR* p);

// Replaces *bstr with a new BSTR holding its old text followed by count
// characters of text. Null text: E_INVALIDARG unless count is 0 (S_OK, no
// change). A length that overflows or a failed allocation: E_OUTOFMEMORY,
// *bstr unchanged.
HRESULT BstrAppend(BSTR* bstr, const WCHAR* text, UINT count);
