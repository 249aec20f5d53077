/*
 * Gives VARIANT values ownership rules: a BSTR is duplicated on copy and freed on clear, an
 * IUnknown pointer is counted, and the other accepted tags, VT_BYREF included, are copied as plain
 * bits. VariantClear and VariantCopy both refuse tags outside in_subset. The Variant class builds
 * on these functions and turns their failures into std::bad_alloc.
 */
#include <platform/variant.h>

#include <new>

namespace {

bool in_subset(VARTYPE vt) {
  if (vt & VT_BYREF) return true;  // borrowed pointer of any kind
  switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_BSTR:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
      return true;
    default:
      return false;
  }
}

}  // namespace

void VariantInit(VARIANT* v) {
  if (!v) return;
  v->vt = VT_EMPTY;
  v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
  v->llVal = 0;
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  if (!in_subset(v->vt)) return DISP_E_BADVARTYPE;
  if (v->vt == VT_BSTR) {
    SysFreeString(v->bstrVal);
  } else if (v->vt == VT_UNKNOWN) {
    if (v->punkVal) v->punkVal->Release();
  }
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dst, const VARIANT* src) {
  if (!dst || !src) return E_INVALIDARG;
  if (!in_subset(src->vt)) return DISP_E_BADVARTYPE;
  if (dst == src) return S_OK;
  VARIANT copy = *src;
  // The new value is acquired before dst is cleared, so a failed allocation leaves dst untouched
  // and an object held by both sides keeps a reference throughout.
  if (src->vt == VT_BSTR && src->bstrVal) {
    copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
    if (!copy.bstrVal) return E_OUTOFMEMORY;
  } else if (src->vt == VT_UNKNOWN && src->punkVal) {
    src->punkVal->AddRef();
  }
  const HRESULT hr = VariantClear(dst);
  if (FAILED(hr)) {
    VariantClear(&copy);
    return hr;
  }
  *dst = copy;
  return S_OK;
}

Variant::Variant(std::u16string_view text) {
  VariantInit(this);
  bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (!bstrVal) throw std::bad_alloc();
  vt = VT_BSTR;
}

Variant Variant::from_long(LONG v) {
  Variant r;
  r.vt = VT_I4;
  r.lVal = v;
  return r;
}

Variant Variant::from_bool(bool v) {
  Variant r;
  r.vt = VT_BOOL;
  r.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
  return r;
}

Variant Variant::from_unknown(IUnknown* p) {
  Variant r;
  r.vt = VT_UNKNOWN;
  r.punkVal = p;
  if (p) p->AddRef();
  return r;
}

Variant::Variant(const Variant& o) {
  // VariantCopy reads and clears the old tag, so the raw storage must be VT_EMPTY first.
  VariantInit(this);
  if (FAILED(VariantCopy(this, &o))) throw std::bad_alloc();
}

Variant& Variant::operator=(const Variant& o) {
  if (this != &o && FAILED(VariantCopy(this, &o))) throw std::bad_alloc();
  return *this;
}

// The view borrows the BSTR and must not outlive it; the length comes from SysStringLen, so
// embedded nulls are kept.
std::u16string_view Variant::text() const {
  if (vt != VT_BSTR || !bstrVal) return {};
  return {bstrVal, SysStringLen(bstrVal)};
}
