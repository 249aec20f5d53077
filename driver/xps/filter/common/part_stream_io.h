// Moving text and XML between the framework's strings, COM streams and the
// pipeline's part streams.
//
// Every write checks the count the stream reports: a stream that takes fewer
// bytes than it was given has lost part of a page or ticket, and that is
// reported as E_FAIL rather than passed on as success.
#pragma once

#include <platform/com.h>
#include <platform/xps.h>
#include <platform/xml_dom.h>

#include "xd_string.h"

// The text as UTF-8 in one WriteBytes; an empty text writes nothing (S_OK).
HRESULT WriteTextToPrintStream(CXDString* text, IPrintWriteStream* stream);
// The same through IStream::Write; an empty text is E_FAIL.
HRESULT WriteTextToStream(CXDString* text, IStream* stream);
// The XML declaration directly followed by the document element's markup,
// UTF-8 without byte-order mark. The stream stays open.
HRESULT WriteDomXmlToPrintStream(const platform::xml::Document& dom, IPrintWriteStream* stream);
// A new DOM loaded from the part's content; nothing is handed out on failure.
HRESULT LoadDomFromPart(IPartBase* part, platform::xml::Document* out);
