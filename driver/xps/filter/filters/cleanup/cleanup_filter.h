// CXDCleanUpFilter: the driver's private settings stay inside the driver.
// The ticket of the sequence, of every document and of every page loses
// each Devmode-namespace Feature, ParameterInit and Property and is attached
// again as a new ticket part; parts without a ticket of their own pass
// unchanged. A part that carries the ticket cleaned last (the same part, or
// one of the same bytes: pages given their document's ticket) gets the
// cleaned part made then. ZQdmDeletePageZQdm "DISABLE" in the job's ticket
// turns the clean-up off for the whole job.
#pragma once

#include <platform/guid.h>

#include <cstddef>
#include <vector>

#include "filter_base.h"

// {8C4E2F71-A3D9-4E58-B16C-7F0E9D2A4C38}
inline constexpr CLSID CLSID_CleanUpFilter = {
    0x8C4E2F71, 0xA3D9, 0x4E58, {0xB1, 0x6C, 0x7F, 0x0E, 0x9D, 0x2A, 0x4C, 0x38}};

class CXDCleanUpFilter final : public CXDFilterBase {
 public:
  CXDCleanUpFilter() = default;

  HRESULT ProcessFixedPage(IFixedPage* page) override;
  HRESULT ProcessFixedDocument(IFixedDocument* document) override;
  // Reads the switch from the job's merged ticket; it rules the whole job.
  HRESULT ProcessFixedDocumentSequence(IFixedDocumentSequence* sequence) override;

 private:
  ~CXDCleanUpFilter() override = default;

  // Cleans the part's own ticket and attaches the result as a new part:
  // S_OK and nothing changed for a part without a ticket.
  template <class Part>
  HRESULT clean_ticket(Part* part);

  int32_t clean_up_ = 1;
  // The ticket cleaned last: the part, its bytes, and the cleaned part.
  ComPtr<IPartPrintTicket> last_source_;
  std::vector<std::byte> last_bytes_;
  ComPtr<IPartPrintTicket> last_cleaned_;
};
