/*
 * Fetches a property and vets its type tag and pointer before handing it over, so that after S_OK
 * the caller can read the expected union member directly; a numeric 0 passes.
 */
#include "filter_properties.h"

HRESULT ReadTypedProperty(IPrintPipelinePropertyBag* bag, const WCHAR* name, VARTYPE expected, Variant* out) {
  if (!bag || !name || !out) return E_POINTER;
  VariantClear(out);
  const HRESULT hr = bag->GetProperty(name, out);
  if (FAILED(hr)) {
    VariantClear(out);
    return hr;
  }
  bool ok = out->vt == expected;
  if (ok && expected == VT_BSTR) ok = out->bstrVal != nullptr;
  if (ok && expected == VT_UNKNOWN) ok = out->punkVal != nullptr;
  if (ok && expected == VT_BYREF) ok = out->byref != nullptr;
  if (!ok) {
    VariantClear(out);
    return DISP_E_TYPEMISMATCH;
  }
  return S_OK;
}
