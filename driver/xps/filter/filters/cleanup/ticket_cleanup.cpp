/*
 * Decides from the job ticket whether cleaning is wanted, and deletes private entries from a
 * ticket's DOM in place. The three single-kind functions share strip and differ only in the
 * CXDXPathBuilder method they pass, which builds the path for their kind of element.
 */
#include "ticket_cleanup.h"

#include <platform/text.h>

#include "xd_exception.h"
#include "xpath_builder.h"

namespace {

using PrefixMatch = HRESULT (CXDXPathBuilder::*)(const WCHAR*);

// Removes the first node the prefix match selects until none is left.
HRESULT strip(CXDPrintTicketDoc& doc, PrefixMatch match) {
  return xd_guard([&]() -> HRESULT {
    CXDXPathBuilder path(doc.psf_prefix());
    Bstr devmode;
    HRESULT hr = doc.GetPrefix(kNamespaceZqdm, devmode.put());
    if (FAILED(hr)) return hr;
    hr = (path.*match)(devmode.get());
    if (FAILED(hr)) return hr;
    // The query runs again after each removal instead of walking a list of matches, so an entry
    // that went away inside a removed one is not visited.
    for (;;) {
      xml::Node node;
      hr = doc.SelectSingleNode(path.path(), &node);
      if (hr == S_FALSE) return S_OK;
      if (FAILED(hr)) return hr;
      hr = doc.RemoveNode(node);
      if (FAILED(hr)) return hr;
    }
  });
}

}  // namespace

HRESULT ReadCleanUpSwitch(CXDPrintTicketDoc& doc, int32_t* on) {
  if (!on) return E_POINTER;
  Bstr value;
  const HRESULT hr = doc.GetZQdmPropertyValue(u"ZQdmDeletePageZQdm", value.put());
  if (hr == kXdFeatureNotFound || (SUCCEEDED(hr) && !value.get())) {
    *on = 1;
    return S_OK;
  }
  if (FAILED(hr)) return hr;
  // Upper-cased in place, so "Disable" gives 0, while "OFF" gives 1. The null value has been dealt
  // with above.
  CharUpperW(value.get());
  *on = value.view() == u"DISABLE" ? 0 : 1;
  return S_OK;
}

HRESULT StripPrivateFeatures(CXDPrintTicketDoc& doc) {
  return strip(doc, &CXDXPathBuilder::AddFeaturePrefixMatch);
}
HRESULT StripPrivateParameterInits(CXDPrintTicketDoc& doc) {
  return strip(doc, &CXDXPathBuilder::AddParameterInitPrefixMatch);
}
HRESULT StripPrivateProperties(CXDPrintTicketDoc& doc) {
  return strip(doc, &CXDXPathBuilder::AddPropertyPrefixMatch);
}

HRESULT StripPrivateEntries(CXDPrintTicketDoc& doc) {
  HRESULT hr = StripPrivateFeatures(doc);
  if (SUCCEEDED(hr)) hr = StripPrivateParameterInits(doc);
  if (SUCCEEDED(hr)) hr = StripPrivateProperties(doc);
  return hr;
}
