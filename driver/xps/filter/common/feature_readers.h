// Typed PrintTicket readers: one per setting, each reading one Feature of a
// ticket (as a rule the page's ticket merged with its document and job
// tickets) into an index or a small record.
//
// Common answers: E_POINTER for a null output; kXdFeatureNotFound when the
// Feature is absent, the output left as it was unless noted; E_FAIL for a
// keyword outside the list where the reader is strict, and for an output
// outside its range after the read where it checks one (a keyword outside
// the list leaves the output, so the caller's value is what is checked).
// Failures of the document come back unchanged.
#pragma once

#include <platform/bstr.h>

#include <cstdint>

#include "feature_records.h"
#include "paper_size_info.h"
#include "print_schema_doc.h"

// *printer: the Devmode Property switch (such as ZQdmSaveBlankPaper) is
// exactly "Printer", which leaves the feature to the device; false when the
// Property is absent. Other failures of the read come back.
HRESULT XDPT_IsLeftToPrinter(CXDPrintTicketDoc& doc, const WCHAR* property, bool* printer);

// Keyword readers; the index follows the list named in feature_keywords.h.
// kPrintQualityResolution; E_FAIL unless the output is then 0 or 1.
HRESULT XDPT_GetJobZQdmPrintQualityResolutionForFilter(CXDPrintTicketDoc& doc, int32_t* index);
// kDuplex, psk JobDuplexAllDocumentsContiguously / DocumentDuplex.
HRESULT XDPT_GetJobDuplexAllDocumentsContiguously(CXDPrintTicketDoc& doc, int32_t* index);
HRESULT XDPT_GetDocumentDuplex(CXDPrintTicketDoc& doc, int32_t* index);
// kOrientation; range checked.
HRESULT XDPT_GetPageZQdmPaperOrientation(CXDPrintTicketDoc& doc, int32_t* index);
// kOutputTray; range checked.
HRESULT XDPT_GetPageZQdmOutputTray(CXDPrintTicketDoc& doc, int32_t* index);
// kOnOff, strict; *on is 0 before the read, also when the Feature is absent.
HRESULT XDPT_GetPageZQdmRotate180(CXDPrintTicketDoc& doc, int32_t* on);
// kMediaType; range checked.
HRESULT XDPT_GetPageZQdmMediaType(CXDPrintTicketDoc& doc, int32_t* index);
// kNin1Type below PageZQdmNin1, strict; every failure, absence included, is E_FAIL.
HRESULT XDPT_GetPageZQdmNin1Type(CXDPrintTicketDoc& doc, int32_t* index);
// kNin1Order below PageZQdmNin1.
HRESULT XDPT_GetPageZQdmNin1OrderType(CXDPrintTicketDoc& doc, int32_t* index);
// kOnOff below PageZQdmNin1.
HRESULT XDPT_GetPageZQdmNin1Border(CXDPrintTicketDoc& doc, int32_t* on);
// kBorderType below PageZQdmNin1Border.
HRESULT XDPT_GetPageZQdmNin1BorderType(CXDPrintTicketDoc& doc, int32_t* index);
// kOnOff of the Devmode Feature named feature, strict; *enabled is 0 once
// the read succeeded.
HRESULT XDPT_GetCoverEnable(CXDPrintTicketDoc& doc, int32_t* enabled, const WCHAR* feature);
// kCoverMode / kTray of sub_feature below feature, strict.
HRESULT XDPT_GetCoverMode(CXDPrintTicketDoc& doc, int32_t* mode, const WCHAR* feature,
                          const WCHAR* sub_feature);
HRESULT XDPT_GetCoverTray(CXDPrintTicketDoc& doc, int32_t* tray, const WCHAR* feature,
                          const WCHAR* sub_feature);

// Record readers.
// "Manual" with its "Ref" percentage, or manual 0.
HRESULT XDPT_GetPageZQdmScaling(CXDPrintTicketDoc& doc, ScalingSettings* scaling);
// Lengths clamped to 0 .. 1960; E_FAIL for a mode outside 0 and 1.
HRESULT XDPT_GetPageZQdmBindShift(CXDPrintTicketDoc& doc, BindShiftSettings* shift);
HRESULT XDPT_GetJobZQdmBindingForFilter(CXDPrintTicketDoc& doc, FilterBinding* binding);
HRESULT XDPT_GetPageZQdmImageShift(CXDPrintTicketDoc& doc, ImageShiftSettings* shift);
// The four "Ref" lengths alone.
HRESULT XDPT_GetPageZQdmImageShiftLengths(CXDPrintTicketDoc& doc, ImageShiftSettings* shift);
// Absent: enabled 0 and kXdFeatureNotFound. S_FALSE when a default was put
// in for an absent sub-feature.
HRESULT XDPT_GetPageZQdmNin1(CXDPrintTicketDoc& doc, NupSettings* nup);
// Booklet binding (kBookletBinding) and border below PageZQdmNin1 / below
// PageZQdmDuplexType; absent sub-features give 0 and S_FALSE. The N-up form
// answers E_FAIL for a null pointer.
HRESULT XDPT_GetPageZQdmNin1BookletBinding(CXDPrintTicketDoc& doc, int32_t* binding,
                                           int32_t* border);
HRESULT XDPT_GetPageZQdmBookletBinding(CXDPrintTicketDoc& doc, int32_t* binding, int32_t* border);
// Absent: type 0 and S_OK.
HRESULT XDPT_GetPageZQdmDuplexType(CXDPrintTicketDoc& doc, DuplexTypeSettings* duplex);
HRESULT XDPT_GetPageZQdmInputTray(CXDPrintTicketDoc& doc, TrayOption* tray);
// PageZQdmPaperSize, PageZQdmOutputPaperSize, PageZQdmOutputHalfPaperSize.
HRESULT XDPT_GetPageZQdmPaperSize(CXDPrintTicketDoc& doc, PaperSizeInfo* paper);
HRESULT XDPT_GetPageZQdmOutputPaperSize(CXDPrintTicketDoc& doc, PaperSizeInfo* paper);
HRESULT XDPT_GetPageZQdmOutputHalfPaperSize(CXDPrintTicketDoc& doc, PaperSizeInfo* paper);
// The "ZQDevicePrintTicketName" below the Devmode Feature: its namespace
// index and the keyword without prefix (*name replaced, the old text freed).
// Absent: *name null and S_OK.
HRESULT XDPT_GetDeviceTicketName(CXDPrintTicketDoc& doc, int32_t* namespace_index, BSTR* name,
                                 const WCHAR* feature);
// The front or the back half of covers: on/off, and when on its mode, tray
// and the tray's device keyword; the other half is left.
HRESULT XDPT_GetJobZQdmFrontCover(CXDPrintTicketDoc& doc, CoverSettings* covers);
HRESULT XDPT_GetJobZQdmBackCover(CXDPrintTicketDoc& doc, CoverSettings* covers);
