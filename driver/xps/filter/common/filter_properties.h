// Typed reads of the pipeline's property bag. The bag is the pipeline's, but
// a value of another type than the pipeline defines for its name is refused
// rather than read through the wrong union member: a handle taken from a
// number, or an interface from a string, would be used blindly.
#pragma once

#include <platform/variant.h>
#include <platform/xps.h>

inline constexpr const WCHAR* kPropertyPrinterName = u"PrinterName";             // VT_BSTR
inline constexpr const WCHAR* kPropertyPrintJobId = u"PrintJobId";               // VT_UI4
inline constexpr const WCHAR* kPropertyPrinterHandle = u"PrinterHandle";         // VT_BYREF
inline constexpr const WCHAR* kPropertyUserSecurityToken = u"UserSecurityToken"; // VT_BYREF
inline constexpr const WCHAR* kPropertyPerUserPrintTicket = u"PerUserPrintTicket"; // VT_UNKNOWN

// The property into *out (cleared first). The bag's failure is passed on;
// DISP_E_TYPEMISMATCH when the value's type is not expected, or when a
// string, object or handle is null (*out is then empty).
HRESULT ReadTypedProperty(IPrintPipelinePropertyBag* bag, const WCHAR* name, VARTYPE expected, Variant* out);
