// The job ticket both form filters read their settings from, and the one
// setting they share: whether the printer lays forms itself.
#pragma once

#include <platform/xml_dom.h>
#include <platform/xps.h>

#include "print_ticket_manager.h"

// Merges the sequence's PrintTicket at job scope into manager and gives the
// job ticket in *ticket; *printer_overlay: its Devmode property ZQdmOverlay
// is "Printer" (the device handles overlays, the filters stand aside). An
// absent property is no "Printer"; other failures are returned.
HRESULT ReadOverlayJobTicket(CXDPrintTicketManager& manager, IFixedDocumentSequence* sequence,
                             platform::xml::Document* ticket, bool* printer_overlay);
