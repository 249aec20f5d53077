// New PrintTicket parts for pages, documents and the document sequence.
#include "filter_base.h"

#include "part_stream_io.h"

// The one body behind the three setters: Target is deduced from the page, document or sequence
// pointer and reaches store_print_ticket_part with its own type.
template <class Target>
HRESULT CXDFilterBase::write_ticket(const xml::Document& ticket, const WCHAR* part_name, Target* target) {
  if (!ticket || !target) return E_POINTER;
  if (!part_name || part_name[0] == u'\0') return E_INVALIDARG;
  // Without a consumer there is nothing to store the part through; E_PENDING tells this apart from
  // a bad argument, which is reported first.
  if (!consumer_) return E_PENDING;
  return store_print_ticket_part(consumer_.get(), ticket, part_name, target);
}

HRESULT CXDFilterBase::SetPagePrintTicket(const xml::Document& ticket, const WCHAR* part_name, IFixedPage* page) {
  return write_ticket(ticket, part_name, page);
}

HRESULT CXDFilterBase::SetContainerPrintTicket(const xml::Document& ticket, const WCHAR* part_name,
                                               IFixedDocument* document) {
  return write_ticket(ticket, part_name, document);
}

HRESULT CXDFilterBase::SetContainerPrintTicket(const xml::Document& ticket, const WCHAR* part_name,
                                               IFixedDocumentSequence* sequence) {
  return write_ticket(ticket, part_name, sequence);
}
