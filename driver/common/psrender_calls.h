// psrender's exports as its callers bind them (by name, through the loader):
// one declaration of each signature for psrender and for psuiplug.
#pragma once

#include <platform/types.h>

struct DEVOBJ;

namespace platform::xml {
class Document;
}

// The ticket or capabilities document of the caller's conversion; the result
// is S_FALSE when the library has no model data or templates to work with
// (the document is then left as it is).
using PFN_DeletePrintTicket = HRESULT (*)(platform::xml::Document* ticket);
using PFN_DeleteCapabilities = HRESULT (*)(platform::xml::Document* capabilities);
// Splices the expanded start commands into the ticket; reserved is 0.
using PFN_OutputPJL_StartCommand = HRESULT (*)(DEVOBJ* context, DWORD reserved, platform::xml::Document* ticket);
// Rewrites the job elements of the job-start event: flags 0x02 the user
// authentication, 0x08 the output method, 0x20 the driver job id; the UI
// plug-in passes 3 when the job goes ahead and 1 when it was cancelled.
using PFN_OutputPJL_WPFDocEvent = HRESULT (*)(platform::xml::Document* ticket, DEVOBJ* context, DWORD flags);
// Adds the private capabilities elements for the printer.
using PFN_OutputPC_StartCommand = HRESULT (*)(platform::xml::Document* capabilities, HANDLE printer);
