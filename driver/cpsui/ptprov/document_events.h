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

#include <common/devoption_record.h>
#include <common/oemdev_record.h>
#include <platform/document_event.h>
#include <platform/types.h>

#include <cstddef>
#include <span>
#include <vector>

namespace platform::xml {
class Document;
}
struct UiprocJobExports;

// The driver's private escape: the device context sends nothing of this job.
constexpr int ESC_SUPPRESSOUTPUT = 0x40002;

// Both answer an HRESULT and set *result to DOCUMENTEVENT_SUCCESS,
// DOCUMENTEVENT_UNSUPPORTED or DOCUMENTEVENT_FAILURE. The XPS handler takes
// the screen's device context in place of (HDC)-1.
HRESULT HandleDocEventGdi(HANDLE printer, HDC dc, INT event, ULONG in_size, void* in,
                          ULONG out_size, void* out, ULONG* result);
HRESULT HandleDocEventXps(HANDLE printer, HDC dc, INT event, ULONG in_size, void* in,
                          ULONG out_size, void* out, ULONG* result);

// The private record of a job's DEVMODE, after the host-side checks; null
// when it has none or it is refused.
OEMDEV* FindJobOEMDev(HANDLE printer, DEVMODEW* devmode);
// The job values of the installed options: "OptionIdList" and the device
// encryption key's three values, below the user's key of the printer.
bool SaveOptionIdList(HANDLE printer, const DevOption& devoption);
bool SaveEncryptionKeyForJob(HANDLE printer, const DevOption& devoption);
// Cancels the job through a handle of the printer's own; true on success.
bool CancelPrintJob(HANDLE printer, DWORD job);

// The XPS event's ticket: the job id and the ticket of the input properties
// ("JobIdentifier", an integer; "PrintTicket", a buffer of UTF-8 XML that may
// carry bytes in front of its declaration, kept in prefix). False, with the
// document as it was, when either is missing or the ticket does not load;
// *job is set whenever the properties name the job.
bool ReadXpsTicketProperties(platform::xml::Document& ticket, const PrintPropertiesCollection* in,
                             DWORD* job, std::vector<std::byte>* prefix);
// The output collection: one "PrintTicket" buffer of the prefix and the
// document's UTF-8 markup, every block from the global allocator (the host
// frees them: platform::free_print_properties); null when it cannot be built.
PrintPropertiesCollection* BuildXpsTicketProperties(const platform::xml::Document& ticket,
                                                    std::span<const std::byte> prefix);
bool IsTicketOptionSelected(const platform::xml::Document& ticket, const char16_t* feature,
                            const char16_t* option);
HRESULT SetOverlayFileNameParam(platform::xml::Document& ticket, const char16_t* path);
// psrender's job parameters of the job-start event: flags 3 when the job goes
// ahead, 1 when it was stopped.
HRESULT CallWpfDocEvent(platform::xml::Document& ticket, OEMDEV* job, HANDLE printer, DWORD flags);
