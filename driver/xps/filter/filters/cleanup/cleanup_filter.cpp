#include "cleanup_filter.h"

#include "filter_library.h"
#include "part_names.h"
#include "part_stream_io.h"
#include "ticket_cleanup.h"

XD_FILTER_LIBRARY(CXDCleanUpFilter, CLSID_CleanUpFilter)

namespace {

constexpr const WCHAR* kFilterName = u"CleanUp";

}  // namespace

template <class Part>
HRESULT CXDCleanUpFilter::clean_ticket(Part* part) {
  return xd_guard([&]() -> HRESULT {
    ComPtr<IPartPrintTicket> ticket;
    HRESULT hr = part->GetPrintTicket(ticket.put());
    if (hr == E_ELEMENT_NOT_FOUND) return S_OK;
    if (FAILED(hr)) return hr;
    if (!ticket) return E_FAIL;
    xml::Document dom;
    hr = LoadDomFromPart(ticket.get(), &dom);
    if (FAILED(hr)) return hr;
    Bstr name;
    hr = MakeTempPartName(kFilterName, kPartKindPrintTicket, name.put());
    if (FAILED(hr)) return hr;
    CXDPrintTicketDoc doc(dom);
    hr = StripPrivateEntries(doc);
    if (FAILED(hr)) return hr;
    if constexpr (std::is_same_v<Part, IFixedPage>)
      return SetPagePrintTicket(dom, name.get(), part);
    else
      return SetContainerPrintTicket(dom, name.get(), part);
  });
}

HRESULT CXDCleanUpFilter::ProcessFixedDocumentSequence(IFixedDocumentSequence* sequence) {
  if (!sequence) return E_POINTER;
  xml::Document job;
  HRESULT hr = MergeJobTicket(sequence, &job);
  if (SUCCEEDED(hr)) {
    hr = xd_guard([&] {
      CXDPrintTicketDoc doc(job);
      return ReadCleanUpSwitch(doc, &clean_up_);
    });
    if (FAILED(hr)) return hr;
    if (clean_up_) hr = clean_ticket(sequence);
    if (FAILED(hr)) return hr;
  } else if (hr != E_ELEMENT_NOT_FOUND) {
    return hr;
  }
  return consumer()->SendFixedDocumentSequence(sequence);
}

HRESULT CXDCleanUpFilter::ProcessFixedDocument(IFixedDocument* document) {
  if (!document) return E_POINTER;
  if (clean_up_) {
    if (const HRESULT hr = clean_ticket(document); FAILED(hr)) return hr;
  }
  return consumer()->SendFixedDocument(document);
}

HRESULT CXDCleanUpFilter::ProcessFixedPage(IFixedPage* page) {
  if (!page) return E_POINTER;
  if (clean_up_) {
    if (const HRESULT hr = clean_ticket(page); FAILED(hr)) return hr;
  }
  return consumer()->SendFixedPage(page);
}
