// Moving text and XML between the framework's strings, COM streams and the
// pipeline's part streams.
//
// Every write checks the count the stream reports: a stream that takes fewer
// bytes than it was given has lost part of a page or ticket, and that is
// reported as E_FAIL rather than passed on as success.
#pragma once

#include <platform/com.h>
#include <platform/comptr.h>
#include <platform/xps.h>
#include <platform/xml_dom.h>
#include <platform/xml_sax.h>

#include <cstddef>
#include <vector>

#include "xd_exception.h"
#include "xd_string.h"

// count bytes in one WriteBytes; E_FAIL when the stream takes fewer.
HRESULT WriteBytesToPrintStream(const void* bytes, ULONG count, IPrintWriteStream* stream);
// The text as UTF-8 in one WriteBytes; an empty text writes nothing (S_OK).
HRESULT WriteTextToPrintStream(CXDString* text, IPrintWriteStream* stream);
// The same through IStream::Write; an empty text is E_FAIL.
HRESULT WriteTextToStream(CXDString* text, IStream* stream);
// The XML declaration directly followed by the document element's markup,
// UTF-8 without byte-order mark. The stream stays open.
HRESULT WriteDomXmlToPrintStream(const platform::xml::Document& dom, IPrintWriteStream* stream);
// A new DOM loaded from the part's content; nothing is handed out on failure.
HRESULT LoadDomFromPart(IPartBase* part, platform::xml::Document* out);
// The part's whole content, from its start; E_FAIL beyond limit bytes.
HRESULT ReadPartBytes(IPartBase* part, size_t limit, std::vector<std::byte>* out);
// What a PrintTicket part may hold: the DOM refuses more anyway.
inline constexpr size_t kPrintTicketPartLimit = size_t(128) << 20;
// Streams the part's content through the SAX reader into handler, from the
// start of the part. The reader's or the handler's failure is returned.
HRESULT parse_part_with_sax(IPartBase* part, ISAXContentHandler* handler);

// A new PrintTicket part named part_name, made by consumer, holding ticket
// as WriteDomXmlToPrintStream writes it, and set as target's PrintTicket.
// E_POINTER for an empty ticket or a null consumer or target, E_INVALIDARG
// for an empty name, both before any part is made; then the first failure.
template <class Target>
HRESULT store_print_ticket_part(IXpsDocumentConsumer* consumer, const platform::xml::Document& ticket,
                             const WCHAR* part_name, Target* target) {
  if (!ticket || !target || !consumer) return E_POINTER;
  if (!part_name || part_name[0] == u'\0') return E_INVALIDARG;
  return xd_guard([&]() -> HRESULT {
    ComPtr<IPartPrintTicket> part;
    ComPtr<IPrintWriteStream> stream;
    HRESULT hr = consumer->GetNewEmptyPart(part_name, IID_IPartPrintTicket, part.put_void(), stream.put());
    if (FAILED(hr)) return hr;
    if (!stream) return E_FAIL;
    hr = WriteDomXmlToPrintStream(ticket, stream.get());
    stream->Close();
    if (FAILED(hr)) return hr;
    return target->SetPrintTicket(part.get());
  });
}
