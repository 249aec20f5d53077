/*
 * Strips private entries from the tickets of the parts passing through and sends each part on to
 * the consumer. The sequence comes first: its merged ticket sets clean_up_, which the document and
 * page methods then only read. All three hand their part to clean_ticket, which loads the ticket
 * into a DOM, strips it, attaches the result and keeps source, bytes and result in the last_
 * members for the parts that follow.
 */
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
    // Most pages carry the ticket the page before carried: it is cleaned
    // once, and the cleaned part serves them all.
    if (last_cleaned_ && ticket.get() == last_source_.get()) return part->SetPrintTicket(last_cleaned_.get());
    std::vector<std::byte> bytes;
    if (hr = ReadPartBytes(ticket.get(), kPrintTicketPartLimit, &bytes); FAILED(hr)) return hr;
    // Equal bytes in another ticket object also reuse the result. last_source_ moves to that
    // object, so the next part sharing it matches by pointer without reading the stream.
    if (last_cleaned_ && bytes == last_bytes_) {
      last_source_ = ticket;
      return part->SetPrintTicket(last_cleaned_.get());
    }
    // Cleared before the work: a failure below must not leave an old result paired with a new
    // source.
    last_cleaned_.reset();
    xml::Document dom = xml::Document::create();
    if (const Status loaded = dom.load(bytes); !loaded) return loaded.error().code;
    Bstr name;
    hr = MakeTempPartName(kFilterName, kPartKindPrintTicket, name.put());
    if (FAILED(hr)) return hr;
    CXDPrintTicketDoc doc(dom);
    hr = StripPrivateEntries(doc);
    if (FAILED(hr)) return hr;
    if constexpr (std::is_same_v<Part, IFixedPage>)
      hr = SetPagePrintTicket(dom, name.get(), part);
    else
      hr = SetContainerPrintTicket(dom, name.get(), part);
    if (FAILED(hr)) return hr;
    ComPtr<IPartPrintTicket> cleaned;
    // The attached ticket is read back for reuse. If that fails, this part still succeeds and the
    // next ticket is cleaned afresh.
    if (SUCCEEDED(part->GetPrintTicket(cleaned.put())) && cleaned) {
      last_source_ = ticket;
      last_bytes_ = std::move(bytes);
      last_cleaned_ = std::move(cleaned);
    }
    return hr;
  });
}

HRESULT CXDCleanUpFilter::ProcessFixedDocumentSequence(IFixedDocumentSequence* sequence) {
  if (!sequence) return E_POINTER;
  xml::Document job;
  // Without a job ticket clean_up_ keeps its initial 1, so documents and pages are still cleaned.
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
