// Small BSTR, VARIANT and interface-pointer helpers shared by the filter
// framework, psuiplug and psrender.
#pragma once

#include <platform/bstr.h>
#include <platform/com.h>
#include <platform/variant.h>

// Releases *p when it is not null; the variable keeps its value.
template <class I>
void ReleaseInterface(I** p) {
  if (p && *p) (*p)->Release();
}

// VariantClear; a VARIANT whose type word is 0xFFF is taken as a BSTR first.
HRESULT ClearVariant(VARIANT* v);

// SysFreeString of *p, nothing else.
void FreeBstr(BSTR* p);
// SysFreeString of *p, then *p = null.
void FreeBstrAndNull(BSTR* p);

// Replaces *bstr with a new BSTR holding its old text followed by count
// characters of text. Null text: E_INVALIDARG unless count is 0 (S_OK, no
// change). A length that overflows or a failed allocation: E_OUTOFMEMORY,
// *bstr unchanged.
HRESULT BstrAppend(BSTR* bstr, const WCHAR* text, UINT count);
