// The document events of a print job: the job start of the GDI path
// (DOCUMENTEVENT_STARTDOCPOST) and of the XPS path (the job's PrintTicket
// before the document sequence), each with the job-start authentication, the
// job values psrender reads, the overlay form a job creates, and either the
// job going ahead with its credentials stored or the job stopped (the
// private escape and a cancel through the spooler).
//
// Everything a job start keeps (the printer's installed options, the bytes
// in front of an XPS ticket) belongs to its own call: two jobs of one
// process never see each other's.
#pragma once

#include <common/records/devoption_record.h>
#include <common/records/oemdev_record.h>
#include <platform/document_event.h>
#include <platform/types.h>

namespace platform::xml {
class Document;
}

// Both answer an HRESULT and set *result to DOCUMENTEVENT_SUCCESS,
// DOCUMENTEVENT_UNSUPPORTED or DOCUMENTEVENT_FAILURE. The XPS handler takes
// the screen's device context in place of (HDC)-1.
HRESULT HandleDocEventGdi(HANDLE printer, HDC dc, INT event, ULONG in_size, void* in,
                          ULONG out_size, void* out, ULONG* result);
HRESULT HandleDocEventXps(HANDLE printer, HDC dc, INT event, ULONG in_size, void* in,
                          ULONG out_size, void* out, ULONG* result);

// psrender's job parameters of the job-start event: flags 3 when the job goes
// ahead, 1 when it was stopped.
HRESULT CallWpfDocEvent(platform::xml::Document& ticket, OEMDEV* job, HANDLE printer, DWORD flags);
