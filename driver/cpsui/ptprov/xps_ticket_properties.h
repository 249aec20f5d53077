// The job ticket of the XPS job-start event: read from the event's input
// properties, edited for an overlay form, and handed back to the host.
#pragma once

#include <platform/document_event.h>
#include <platform/types.h>

#include <cstddef>
#include <span>
#include <vector>

namespace platform::xml {
class Document;
}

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
