// The four PrintTickets one filter object keeps for the job it handles: the
// printer user's default ticket and the job (scope 2), document (scope 1) and
// page (scope 0) tickets. Each scope's ticket is its part's own ticket merged
// over the next wider scope's (page over document over job over user), or
// the wider one itself when the part has none.
//
// A part without a ticket of its own shares the wider scope's DOM: pages
// that bring no ticket all get their document's merged ticket, with no merge
// and no copy, and a filter can tell by the DOM (xml::Document equality)
// that their settings are the ones it read already. A merge works on a copy
// of the wider DOM made in memory; nothing is written out to be parsed
// again. A part that brings the same ticket as the part merged before it
// (the same bytes over the same wider ticket) gets that merge's result
// again. Tickets handed out are the manager's and shared: callers read
// them, and change only copies (CopyTicket). Used on the filter's pipeline
// thread only. No operation throws.
#pragma once

#include <platform/com.h>
#include <platform/xps.h>
#include <platform/xml_dom.h>

#include <cstddef>
#include <vector>

#include "ticket_merge.h"

class CXDPrintTicketManager {
 public:
  CXDPrintTicketManager() = default;
  virtual ~CXDPrintTicketManager() = default;
  CXDPrintTicketManager(const CXDPrintTicketManager&) = delete;
  CXDPrintTicketManager& operator=(const CXDPrintTicketManager&) = delete;

  // Starts a job: every ticket is dropped and the user ticket is loaded from
  // stream. E_POINTER for a null stream, E_INVALIDARG for an empty printer
  // name (the tickets are then kept); the name is only checked.
  HRESULT LoadUserTicket(IPrintReadStream* stream, const WCHAR* printer_name);

  // The part's own ticket merged over the next wider scope: the sequence's
  // into the job scope, the document's into the document scope, the page's
  // into the page scope. A part without a ticket (E_ELEMENT_NOT_FOUND) drops
  // its scope and the narrower ones and derives its scope's ticket again;
  // any other failure of GetPrintTicket is returned with nothing changed.
  HRESULT MergeSequenceTicket(IFixedDocumentSequence* sequence);
  HRESULT MergeDocumentTicket(IFixedDocument* document);
  HRESULT MergePageTicket(IFixedPage* page);
  // Merges the ticket part into scope over the next wider scope.
  HRESULT MergePartTicket(int32_t scope, IPartPrintTicket* ticket);

  // The effective ticket of scope, derived first where missing. It stays the
  // manager's, and may be the same DOM as a wider scope's: valid until that
  // scope's ticket is replaced or dropped. E_POINTER for a null out; E_FAIL
  // for another scope or without a user ticket.
  HRESULT GetTicket(int32_t scope, xml::Document* out);
  // Each missing ticket from the job down to scope becomes the wider one;
  // present tickets are kept. E_PENDING without a user ticket.
  HRESULT EnsureScopeTicket(int32_t scope);
  // Drops the page ticket, from scope 1 the document ticket, from scope 2
  // the job ticket; the user ticket stays.
  void ResetScopes(int32_t scope);

  // A deep, independent copy of source, made in memory.
  HRESULT CopyTicket(const xml::Document& source, xml::Document* out);
  // A new DOM from the whole stream (rewound first); a stream that does not
  // parse gives the parser's HRESULT.
  HRESULT LoadTicketFromStream(IStream* stream, xml::Document* out);
  // delta merged over the next wider scope's ticket becomes scope's ticket;
  // on failure scope's ticket is unchanged. E_INVALIDARG for another scope,
  // E_PENDING when the wider ticket is missing. delta stays as it is.
  HRESULT MergeIntoScope(int32_t scope, const xml::Document& delta);
  // The merge of delta over base at scope as a new DOM; the merge's failure
  // codes are passed on unchanged. Both inputs stay as they are.
  HRESULT MergeAndValidate(int32_t scope, const xml::Document& delta, const xml::Document& base,
                           xml::Document* merged);

  // What the manager holds, for the filter base and tests.
  const xml::Document& user_ticket() const { return user_ticket_; }

 private:
  template <class Part>
  HRESULT merge_own_ticket(Part* part, int32_t scope);
  // The slot of scope 0, 1 or 2; null for anything else.
  xml::Document* slot(int32_t scope);
  // The ticket scope is merged over; null for another scope.
  const xml::Document* base_of(int32_t scope) const;
  // delta, the manager's own to change, merged over scope's base.
  HRESULT merge_owned(int32_t scope, const xml::Document& delta, xml::Document* merged);
  // The merge on a copy of base, and of delta unless it is the manager's.
  HRESULT merge_documents(int32_t scope, const xml::Document& delta, const xml::Document& base,
                          xml::Document* merged, bool copy_delta);

  xml::Document user_ticket_;
  xml::Document job_ticket_;       // scope 2
  xml::Document document_ticket_;  // scope 1
  xml::Document page_ticket_;      // scope 0

  // The last part ticket merged into each scope: its bytes, the ticket it
  // was merged over and what came of it.
  struct PartMerge {
    std::vector<std::byte> delta;
    xml::Document base;
    xml::Document merged;
  };
  PartMerge last_merge_[3];
};
