// Typed PrintTicket writers: when a filter changes what a page is, it
// rewrites the page's ticket one setting at a time so that the printer and
// the later filters see the page as it now is.
//
// A writer checks all its arguments first (E_INVALIDARG, E_POINTER, or the
// GetPrefix failure of a bad namespace index), leaving the ticket untouched;
// then it removes every instance of its Feature and appends the new one as
// the last child of the ticket root. A later failure leaves the ticket
// without the Feature. S_FALSE: the ticket has no PrintTicket root, the
// Feature removed and nothing added.
#pragma once

#include <cstdint>

#include "feature_records.h"
#include "paper_size_info.h"
#include "print_schema_doc.h"

// Keyword writers; the index follows the list named in feature_keywords.h.
// psk JobDuplexAllDocumentsContiguously / DocumentDuplex, kDuplex.
HRESULT XDPT_SetJobDuplexAllDocumentsContiguously(CXDPrintTicketDoc& doc, int32_t index);
HRESULT XDPT_SetDocumentDuplex(CXDPrintTicketDoc& doc, int32_t index);
// psk PageOrientation / zqdm PageZQdmPaperOrientation, kOrientation.
HRESULT XDPT_SetPageOrientation(CXDPrintTicketDoc& doc, int32_t index);
HRESULT XDPT_SetPageZQdmPaperOrientation(CXDPrintTicketDoc& doc, int32_t index);
// psk PageMediaType, kMediaType.
HRESULT XDPT_SetPageMediaType(CXDPrintTicketDoc& doc, int32_t index);
// psk PageOutputBin with an option of the Corvid namespace, kOutputBin.
HRESULT XDPT_SetPageOutputBin(CXDPrintTicketDoc& doc, int32_t index);
// zq PageFilterInsertPageType, kInsertPageType.
HRESULT XDPT_SetPageFilterInsertPageType(CXDPrintTicketDoc& doc, int32_t index);
// psk PageForceFrontSide: "ForceFrontSide" for 1, "None" for anything else.
HRESULT XDPT_SetPageForceFrontSide(CXDPrintTicketDoc& doc, int32_t value);

// psk PageInputBin: the tray's device keyword when it has one, else the
// list keyword of its index.
HRESULT XDPT_SetPageInputBin(CXDPrintTicketDoc& doc, const TrayOption& tray);
// psk PageMediaSize; "CustomMediaSize" carries its sizes as ParameterInits.
HRESULT XDPT_SetPageMediaSize(CXDPrintTicketDoc& doc, const MediaSizeSpec& size);
// zqdm PageZQdmOutputPaperSize with the seven sizes and the device keyword.
HRESULT XDPT_SetPageZQdmOutputPaperSize(CXDPrintTicketDoc& doc, const PaperSizeInfo* paper);

// Removers: S_FALSE after a normal removal, or the first failure.
HRESULT XDPT_RemovePageOrientation(CXDPrintTicketDoc& doc);
HRESULT XDPT_RemovePageZQdmPaperOrientation(CXDPrintTicketDoc& doc);
HRESULT XDPT_RemovePageZQdmOutputPaperSize(CXDPrintTicketDoc& doc);
// The Feature and its two ParameterInits; the result of the last step.
HRESULT XDPT_RemovePageMediaSize(CXDPrintTicketDoc& doc);

// The PageMediaSize of a paper read from the private paper features.
HRESULT XDPT_PaperToMediaSize(MediaSizeSpec* size, const PaperSizeInfo& paper);
