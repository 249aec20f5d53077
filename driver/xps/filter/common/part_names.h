// Names of the parts a filter adds to a job. Every name carries the filter's
// name, the part's kind, the time, the tick count and a per-kind number, so
// parts made by different filters, jobs or runs never collide:
//   ZQLayout_FP_1767225600_123456_1.xml
#pragma once

#include <platform/bstr.h>

enum XDPartKind : int32_t {
  kPartKindFixedDocument = 0,    // FD
  kPartKindFixedPage = 1,        // FP
  kPartKindPrintTicket = 2,      // PT
  kPartKindResourceDictionary = 3,  // RD
  kPartKindGlyphs = 4,           // GP
};

// A new name of kind in *out (set to null first). E_POINTER for a null out or
// filter name, E_INVALIDARG for a kind outside 0 to 4, E_OUTOFMEMORY when the
// BSTR cannot be made. The kind's number grows only when a name was made.
HRESULT MakeTempPartName(const WCHAR* filter_name, int32_t kind, BSTR* out);
// A PrintTicket-kind name ending in "." + extension instead of ".xml";
// E_INVALIDARG for an empty extension.
HRESULT MakeTempPartNameExt(const WCHAR* filter_name, const WCHAR* extension, BSTR* out);
// The same name without any extension, for callers that add their own
// ending ("ZQForm_GP_1767225600_123456_1").
HRESULT MakeTempPartBaseName(const WCHAR* filter_name, int32_t kind, BSTR* out);
// The layout filter's name, "Layout", as a new BSTR.
HRESULT AllocLayoutName(BSTR* out);

// The number the next name of kind will carry (0 for a kind outside 0 to 4).
int32_t PeekPartNameCounter(int32_t kind);
