// CXDAddTicketFilter: every FixedDocument and FixedPage that leaves the
// filter carries a PrintTicket part. A document or page without one of its
// own gets the ticket part its nearest ancestor carried (the part object
// itself, never a copy or a merge); nothing else of the job changes and no
// part is dropped or moved.
#pragma once

#include <platform/comptr.h>
#include <platform/guid.h>

#include "filter_base.h"
#include "gdiplus_session.h"

// {3A9D6C12-58E4-4B7F-9C21-D4E8F0A7B563}
inline constexpr CLSID CLSID_AddTicketFilter = {
    0x3A9D6C12, 0x58E4, 0x4B7F, {0x9C, 0x21, 0xD4, 0xE8, 0xF0, 0xA7, 0xB5, 0x63}};

class CXDAddTicketFilter final : public CXDFilterBase {
 public:
  CXDAddTicketFilter() = default;

  // A page without a ticket gets the document's ticket part, or the
  // sequence's when the document had none.
  HRESULT ProcessFixedPage(IFixedPage* page) override;
  // A document without a ticket gets the sequence's ticket part; its own
  // ticket, if any, is what its pages inherit.
  HRESULT ProcessFixedDocument(IFixedDocument* document) override;
  // Keeps the sequence's ticket part for the documents and pages below it.
  HRESULT ProcessFixedDocumentSequence(IFixedDocumentSequence* sequence) override;

 private:
  ~CXDAddTicketFilter() override = default;

  CXDGdiplusSession gdiplus_;
  ComPtr<IPartPrintTicket> sequence_ticket_;  // null when the sequence has none
  ComPtr<IPartPrintTicket> document_ticket_;  // null when the document has none
};
