// Stand-in for the PrintTicket manager while it is not part of this tree:
// the same calls the part pump makes, keeping each scope's ticket as the
// part's own ticket (or the wider scope's) without merging.
#pragma once

#include <platform/comptr.h>
#include <platform/xml_dom.h>
#include <platform/xps.h>

#include "part_stream_io.h"
#include "stream_adapters.h"
#include "xd_exception.h"

namespace xml = platform::xml;

// Keeps one ticket document per level, from the user ticket through job and document to the page,
// and answers a scope with the nearest one present. The user ticket has to be loaded first,
// because loading it empties the other levels. The parts then follow from sequence to page, since
// a level without a ticket of its own takes over what the wider level holds at that moment.
inline constexpr int32_t kPrintTicketScopePage = 0;
inline constexpr int32_t kPrintTicketScopeDocument = 1;
inline constexpr int32_t kPrintTicketScopeJob = 2;

class CXDPrintTicketManager {
 public:
  CXDPrintTicketManager() = default;
  virtual ~CXDPrintTicketManager() = default;
  CXDPrintTicketManager(const CXDPrintTicketManager&) = delete;
  CXDPrintTicketManager& operator=(const CXDPrintTicketManager&) = delete;

  HRESULT LoadUserTicket(IPrintReadStream* stream, const WCHAR* printer_name) {
    if (!stream) return E_POINTER;
    if (!printer_name || !printer_name[0]) return E_INVALIDARG;
    return xd_guard([&]() -> HRESULT {
      auto adapter = CXDSequentialStreamAdapter::create(stream);
      if (!adapter) return adapter.error().code;
      xml::Document dom = xml::Document::create();
      if (const Status s = dom.load(adapter->get()); !s) return s.error().code;
      user_ = dom;
      // These levels may hold tickets taken over from the previous user ticket. They are emptied
      // after the new one has parsed, so a failed load keeps the old state.
      job_ = document_ = page_ = xml::Document();
      return S_OK;
    });
  }
  HRESULT MergeSequenceTicket(IFixedDocumentSequence* part) { return take(part, job_, user_); }
  HRESULT MergeDocumentTicket(IFixedDocument* part) { return take(part, document_, job_); }
  HRESULT MergePageTicket(IFixedPage* part) { return take(part, page_, document_); }
  HRESULT GetTicket(int32_t scope, xml::Document* out) {
    if (!out) return E_POINTER;
    const xml::Document* chain[] = {&page_, &document_, &job_, &user_};
    if (scope < 0 || scope > 2) return E_FAIL;
    // The scope number is the starting place in the chain: scope 1 tries document_, then job_,
    // then user_.
    for (size_t i = static_cast<size_t>(scope); i < 4; ++i) {
      if (*chain[i]) {
        *out = *chain[i];
        return S_OK;
      }
    }
    return E_FAIL;
  }

 private:
  template <class Part>
  HRESULT take(Part* part, xml::Document& slot, const xml::Document& wider) {
    if (!part) return E_POINTER;
    return xd_guard([&]() -> HRESULT {
      ComPtr<IPartPrintTicket> ticket;
      HRESULT hr = part->GetPrintTicket(ticket.put());
      // A missing ticket is inherited; other failures leave slot as it was.
      if (hr == E_ELEMENT_NOT_FOUND) {
        slot = wider;
        return S_OK;
      }
      if (FAILED(hr)) return hr;
      xml::Document dom;
      hr = LoadDomFromPart(ticket.get(), &dom);
      if (FAILED(hr)) return hr;
      slot = dom;
      return S_OK;
    });
  }

  xml::Document user_, job_, document_, page_;
};
