// Removal of the private elements that an earlier call of the job-ticket
// writer put into a PrintTicket or PrintCapabilities document: for every
// entry of the start-command templates, the elements its "FeatureName" list
// names, numbered 0 to the entry's repeat count where it has one.
#pragma once

#include <print_schema_doc.h>

#include <cstdint>
#include <string_view>

enum class RemovalDocument { Ticket, Capabilities };

// The removal of DeletePrintTicket and DeleteCapabilities; the result of the
// last removal.
HRESULT RemoveTemplateElements(CXDPrintSchemaDoc& doc, RemovalDocument kind);

// One element head ("<psf:Feature name=\"zq:Name\">", unquoted): removes the
// element kind named prefix + name (+ index when index is not -1) anywhere
// in the document.
HRESULT RemoveTemplateElement(std::string_view text, int64_t index, CXDPrintSchemaDoc& doc);

// Removes every framework element of the kind whose "name" is the document's
// prefix of uri + name, the whole name. E_INVALIDARG for an empty uri; the
// lookup's failure when the document does not declare uri.
HRESULT RemoveNamedElements(CXDPrintSchemaDoc& doc, const WCHAR* uri, std::u16string_view name,
                            std::u16string_view kind);
