// The namespaces of the PrintTickets this driver reads and writes. Every
// library that writes or reads a ticket (the filters, psuiplug, psrender)
// takes the URIs from here, so the private vocabulary has one spelling.
#pragma once

#include <platform/types.h>

namespace xd_namespaces {

inline constexpr const WCHAR* kPrintSchemaFramework =
    u"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
inline constexpr const WCHAR* kPrintSchemaKeywords =
    u"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords";
inline constexpr const WCHAR* kXmlSchemaInstance = u"http://www.w3.org/2001/XMLSchema-instance";
inline constexpr const WCHAR* kXmlSchema = u"http://www.w3.org/2001/XMLSchema";
// The two private namespaces share scheme and host and differ only in the
// last path segment.
inline constexpr const WCHAR* kDevmode =
    u"http://schemas.arvelon.com/windows/printing/printschema/Devmode";
inline constexpr const WCHAR* kCorvid =
    u"http://schemas.arvelon.com/windows/printing/printschema/Corvid";

}  // namespace xd_namespaces

// The namespaces that the feature API names by number.
enum NamespaceIndex : int32_t {
  kNamespacePsf = 0,
  kNamespacePsk = 1,
  kNamespaceZqdm = 2,
  kNamespaceZq = 3,
};
