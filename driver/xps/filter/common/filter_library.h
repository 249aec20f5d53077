// The COM entry of a filter library. Each filter library is an in-process
// server with exactly one class, its filter: DllGetClassObject answers the
// library's class id with the filter object itself (there is no class
// factory). A library declares itself in one source file:
//
//   constexpr CLSID kMyFilterClsid = {...};
//   XD_FILTER_LIBRARY(CXDMyFilter, kMyFilterClsid)
//
// which defines the exports DllMain, DllGetClassObject and DllCanUnloadNow.
#pragma once

#include <platform/boundary.h>
#include <platform/loader.h>
#include <platform/xps.h>

#include "pipeline_filter.h"
#include "xd_exception.h"

// A new Filter object, handed out as the interface iid (IUnknown or
// IPrintPipelineFilter); any other id gives E_NOINTERFACE and the object is
// destroyed again. A CXDException from the constructor gives its HRESULT.
template <class Filter>
HRESULT CreateFilterInstance(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  Filter* filter = nullptr;
  if (const HRESULT made = xd_guard([&] {
        filter = new Filter();
        return S_OK;
      });
      FAILED(made))
    return made;
  const HRESULT hr = filter->QueryInterface(iid, out);
  filter->Release();  // the creation reference; the caller's is the only one left
  return hr;
}

// The body of DllGetClassObject: CLASS_E_CLASSNOTAVAILABLE (out untouched)
// for any class id but the library's.
template <class Filter>
HRESULT FilterGetClassObject(REFCLSID library_clsid, REFCLSID clsid, REFIID iid, void** out) noexcept {
  if (clsid != library_clsid) return CLASS_E_CLASSNOTAVAILABLE;
  return CreateFilterInstance<Filter>(iid, out);
}

// S_OK once no filter object of this library is alive.
inline HRESULT FilterCanUnloadNow() { return FilterObjectCount() == 0 ? S_OK : S_FALSE; }

#define XD_FILTER_LIBRARY(FilterClass, kClsid)                                          \
  DRIVER_EXPORT BOOL DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }                 \
  DRIVER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {     \
    return FilterGetClassObject<FilterClass>(kClsid, clsid, iid, out);                  \
  }                                                                                     \
  DRIVER_EXPORT HRESULT DllCanUnloadNow() { return FilterCanUnloadNow(); }
