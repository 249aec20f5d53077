/*
 * Merges the sequence's ticket into the manager, then reads the job ticket back and looks up one
 * property in it. The merge comes first so that the ticket fetched already reflects the sequence.
 */
#include "overlay_ticket.h"

#include <platform/bstr.h>

#include "feature_readers.h"
#include "print_schema_doc.h"

namespace {

constexpr int32_t kJobScope = 2;

}  // namespace

HRESULT ReadOverlayJobTicket(CXDPrintTicketManager& manager, IFixedDocumentSequence* sequence,
                             platform::xml::Document* ticket, bool* printer_overlay) {
  if (!sequence || !ticket || !printer_overlay) return E_POINTER;
  *printer_overlay = false;
  HRESULT hr = manager.MergeSequenceTicket(sequence);
  if (FAILED(hr)) return hr;
  hr = manager.GetTicket(kJobScope, ticket);
  if (FAILED(hr)) return hr;
  CXDPrintTicketDoc doc(*ticket);
  Bstr overlay;
  hr = doc.GetZQdmPropertyValue(u"ZQdmOverlay", overlay.put());
  // The answer is already false here, so a missing property is a success.
  if (hr == kXdFeatureNotFound) return S_OK;
  if (FAILED(hr)) return hr;
  *printer_overlay = overlay.view() == u"Printer";
  return S_OK;
}
