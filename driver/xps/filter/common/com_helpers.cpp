/*
 * BSTR and VARIANT helpers that keep ownership plain: a new string is made completely before an
 * old one is freed, so a failed allocation leaves the caller's string intact. bstr_or_throw throws
 * on failure; the others report it by an HRESULT or null.
 */
#include "com_helpers.h"

#include <platform/codepage.h>

#include <cstring>
#include <limits>

#include "xd_exception.h"

Bstr bstr_or_throw(std::u16string_view text) {
  BSTR copy = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (!copy) throw_xd(E_OUTOFMEMORY);
  return Bstr::adopt(copy);
}

HRESULT ReplaceBstr(BSTR* out, std::u16string_view text) {
  BSTR copy = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (!copy) return E_OUTOFMEMORY;
  // Freed only after the copy, so text may be a view of *out itself.
  SysFreeString(*out);
  *out = copy;
  return S_OK;
}

BSTR AnsiToBstr(const char* text) {
  if (!text) return nullptr;
  const size_t length = std::strlen(text);
  if (length > static_cast<size_t>(std::numeric_limits<int>::max())) return nullptr;
  // Handled apart because MultiByteToWideChar treats a length of 0 as an error.
  if (length == 0) return SysAllocString(u"");
  const int units = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
  if (units <= 0) return nullptr;
  BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(units));
  if (!out) return nullptr;
  if (MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), out, units) != units) {
    SysFreeString(out);
    return nullptr;
  }
  return out;
}

HRESULT ClearVariant(VARIANT* v) {
  if (!v) return E_POINTER;
  if (v->vt == 0xFFF) v->vt = VT_BSTR;
  return VariantClear(v);
}

void FreeBstr(BSTR* p) {
  if (p) SysFreeString(*p);
}

void FreeBstrAndNull(BSTR* p) {
  if (!p) return;
  SysFreeString(*p);
  *p = nullptr;
}

HRESULT BstrAppend(BSTR* bstr, const WCHAR* text, UINT count) {
  if (!bstr) return E_POINTER;
  if (!text) return count == 0 ? S_OK : E_INVALIDARG;
  const UINT old_length = SysStringLen(*bstr);
  // A BSTR's byte length is a 32-bit word.
  constexpr UINT kMaxLength = std::numeric_limits<UINT>::max() / sizeof(WCHAR) - 1;
  // Compared by subtraction, since old_length + count could wrap around. The limit is 2147483646
  // characters.
  if (count > kMaxLength - old_length) return E_OUTOFMEMORY;
  BSTR joined = SysAllocStringLen(nullptr, old_length + count);
  if (!joined) return E_OUTOFMEMORY;
  if (old_length) std::memcpy(joined, *bstr, old_length * sizeof(WCHAR));
  if (count) std::memcpy(joined + old_length, text, count * sizeof(WCHAR));
  // The old string goes last, so text may point into it.
  SysFreeString(*bstr);
  *bstr = joined;
  return S_OK;
}
