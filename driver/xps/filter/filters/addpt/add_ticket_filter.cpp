#include "add_ticket_filter.h"

#include "filter_library.h"

XD_FILTER_LIBRARY(CXDAddTicketFilter, CLSID_AddTicketFilter)

namespace {

// The part's own ticket into *ticket: S_OK with the part, S_OK and null when
// the part has none, or the failure of GetPrintTicket.
template <class Part>
HRESULT own_ticket(Part* part, ComPtr<IPartPrintTicket>* ticket) {
  ticket->reset();
  const HRESULT hr = part->GetPrintTicket(ticket->put());
  if (hr == E_ELEMENT_NOT_FOUND) {
    ticket->reset();
    return S_OK;
  }
  return hr;
}

}  // namespace

HRESULT CXDAddTicketFilter::ProcessFixedDocumentSequence(IFixedDocumentSequence* sequence) {
  sequence_ticket_.reset();
  if (!sequence) return E_POINTER;
  if (const HRESULT hr = own_ticket(sequence, &sequence_ticket_); FAILED(hr)) return hr;
  return consumer()->SendFixedDocumentSequence(sequence);
}

HRESULT CXDAddTicketFilter::ProcessFixedDocument(IFixedDocument* document) {
  document_ticket_.reset();
  if (!document) return E_POINTER;
  if (const HRESULT hr = own_ticket(document, &document_ticket_); FAILED(hr)) return hr;
  // A part the pipeline will not take is still sent on, without a ticket.
  if (!document_ticket_ && sequence_ticket_) document->SetPrintTicket(sequence_ticket_.get());
  return consumer()->SendFixedDocument(document);
}

HRESULT CXDAddTicketFilter::ProcessFixedPage(IFixedPage* page) {
  if (!page) return E_POINTER;
  ComPtr<IPartPrintTicket> ticket;
  if (const HRESULT hr = own_ticket(page, &ticket); FAILED(hr)) return hr;
  if (!ticket) {
    IPartPrintTicket* inherited = document_ticket_ ? document_ticket_.get() : sequence_ticket_.get();
    if (inherited) page->SetPrintTicket(inherited);
  }
  return consumer()->SendFixedPage(page);
}
