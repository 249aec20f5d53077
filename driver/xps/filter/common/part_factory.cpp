/*
 * Makes page and PrintTicket parts by asking the consumer for an empty part and its stream,
 * writing markup into the stream and closing it. The page makers share new_page_part and
 * write_and_close, so the caller holds the page before its content is written. Content comes from
 * a format string, from a SAX run over a source page, or from a chunked byte copy. The ticket
 * forms first make the page and then call AttachEmptyTicket. DuplicatePage ends with
 * CXDResourceCopier, which attaches the source's parts to the copy.
 */
#include "part_factory.h"

#include <platform/xml_sax.h>

#include <memory>
#include <utility>

#include "markup_text.h"
#include "page_shell_writer.h"
#include "part_stream_io.h"
#include "print_schema_namespaces.h"
#include "stream_adapters.h"
#include "xd_exception.h"
#include "xd_string.h"

namespace {

constexpr const WCHAR* kFixedPageNamespace = u"http://schemas.microsoft.com/xps/2005/06";

// Treats a null name and a zero-length one alike, so the public methods need one test for both.
bool empty_name(const WCHAR* name) { return !name || name[0] == u'\0'; }

// Runs write, then closes stream whatever happened: the part keeps what was
// written. A CXDException or std::bad_alloc of write gives its HRESULT.
template <class F>
HRESULT write_and_close(IPrintWriteStream* stream, F&& write) {
  // This guard is needed although the callers already run inside one of their own: an exception
  // that unwound to the outer guard would skip the Close below.
  const HRESULT hr = xd_guard(std::forward<F>(write));
  stream->Close();
  return hr;
}

}  // namespace

CXDPartFactory::CXDPartFactory(IXpsDocumentConsumer* consumer) : consumer_(consumer) {
  if (!consumer) throw_xd(E_POINTER);
}

HRESULT CXDPartFactory::new_page_part(const WCHAR* part_name, IFixedPage** out,
                                      ComPtr<IPrintWriteStream>& stream) {
  ComPtr<IFixedPage> page;
  // The callers set *out to null beforehand, so when this call fails they hand out no page.
  const HRESULT hr = consumer_->GetNewEmptyPart(part_name, IID_IFixedPage, page.put_void(), stream.put());
  if (FAILED(hr)) return hr;
  *out = page.detach();
  // Tested only after the detach, so with E_FAIL the caller already owns the page and has to
  // release it.
  return stream ? S_OK : E_FAIL;
}

HRESULT CXDPartFactory::NewBlankPage(double width, double height, const WCHAR* part_name, IFixedPage** out) {
  if (empty_name(part_name)) return E_INVALIDARG;
  if (!out) return E_POINTER;
  if (!consumer_) return E_PENDING;
  *out = nullptr;
  return xd_guard([&]() -> HRESULT {
    ComPtr<IPrintWriteStream> stream;
    if (const HRESULT hr = new_page_part(part_name, out, stream); FAILED(hr)) return hr;
    return write_and_close(stream.get(), [&] {
      Bstr width_text, height_text;
      // Both numbers become text first because the template takes them as %s; a width of 816 ends
      // up as Width="816.000000".
      FormatDoubleBstr(width_text.put(), width);
      FormatDoubleBstr(height_text.put(), height);
      CXDString markup;
      markup.Format(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                    u"<FixedPage xmlns=\"%s\" xml:lang=\"und\" Width=\"%s\" Height=\"%s\"></FixedPage>",
                    kFixedPageNamespace, width_text.get(), height_text.get());
      return WriteTextToPrintStream(&markup, stream.get());
    });
  });
}

HRESULT CXDPartFactory::NewPageLike(int32_t orientation, IFixedPage* source, const WCHAR* part_name,
                                    IFixedPage** out, BOOL apply_orientation) {
  if (empty_name(part_name)) return E_INVALIDARG;
  if (!out) return E_POINTER;
  if (!consumer_) return E_PENDING;
  *out = nullptr;
  if (!source) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    ComPtr<IPrintWriteStream> stream;
    if (const HRESULT hr = new_page_part(part_name, out, stream); FAILED(hr)) return hr;
    // kShellKeepShape replaces whatever orientation was passed, so orientation counts only when
    // apply_orientation is set.
    const int32_t shape = apply_orientation ? orientation : kShellKeepShape;
    return write_and_close(stream.get(), [&]() -> HRESULT {
      // The reader holds its own reference on the writer until it is gone.
      ComPtr<CXDPageShellWriter> writer = CXDPageShellWriter::create(stream.get(), shape);
      // The source is streamed and never held as a whole: the reader sends its events to the
      // writer, which writes the new page's markup straight into the open stream. A parse that
      // fails midway leaves the markup written up to then in the part.
      return parse_part_with_sax(source, writer.get());
    });
  });
}

HRESULT CXDPartFactory::NewPageLikeOriented(int32_t orientation, IFixedPage* source, const WCHAR* part_name,
                                            IFixedPage** out) {
  return NewPageLike(orientation, source, part_name, out, TRUE);
}

HRESULT CXDPartFactory::NewPageLikeAsIs(IFixedPage* source, const WCHAR* part_name, IFixedPage** out) {
  // kShellPortrait only fills the parameter; with FALSE the shape becomes kShellKeepShape and the
  // orientation is never looked at.
  return NewPageLike(kShellPortrait, source, part_name, out, FALSE);
}

HRESULT CXDPartFactory::NewBlankPageWithTicket(double width, double height, const WCHAR* part_name,
                                               IFixedPage** out, const WCHAR* ticket_name) {
  const HRESULT hr = NewBlankPage(width, height, part_name, out);
  // A failed page gets no ticket, but *out may still hold that page. When the ticket step fails
  // instead, the finished page also stays in *out, so callers must release *out on failure too.
  if (FAILED(hr)) return hr;
  return AttachEmptyTicket(ticket_name, *out);
}

HRESULT CXDPartFactory::NewPageLikeOrientedWithTicket(int32_t orientation, IFixedPage* source,
                                                      const WCHAR* part_name, IFixedPage** out,
                                                      const WCHAR* ticket_name) {
  const HRESULT hr = NewPageLikeOriented(orientation, source, part_name, out);
  if (FAILED(hr)) return hr;
  return AttachEmptyTicket(ticket_name, *out);
}

HRESULT CXDPartFactory::NewPageLikeAsIsWithTicket(IFixedPage* source, const WCHAR* part_name, IFixedPage** out,
                                                  const WCHAR* ticket_name) {
  const HRESULT hr = NewPageLikeAsIs(source, part_name, out);
  if (FAILED(hr)) return hr;
  return AttachEmptyTicket(ticket_name, *out);
}

HRESULT CXDPartFactory::AttachTicketTo(IFixedPage* page, const WCHAR* ticket_name) {
  return AttachEmptyTicket(ticket_name, page);
}

HRESULT CXDPartFactory::DuplicatePage(IFixedPage* source, const WCHAR* part_name, IFixedPage** out) {
  if (!source) return E_POINTER;
  if (empty_name(part_name)) return E_INVALIDARG;
  if (!out) return E_POINTER;
  if (!consumer_) return E_PENDING;
  *out = nullptr;
  return xd_guard([&]() -> HRESULT {
    ComPtr<IPrintWriteStream> stream;
    if (const HRESULT hr = new_page_part(part_name, out, stream); FAILED(hr)) return hr;
    // The markup is copied and its stream closed before any resource is attached; a failed copy
    // returns without touching the resources.
    const HRESULT copied = write_and_close(stream.get(), [&] {
      ComPtr<IPrintReadStream> in;
      HRESULT hr = source->GetStream(in.put());
      if (FAILED(hr)) return hr;
      in->Seek(0, STREAM_SEEK_SET, nullptr);  // a stream that cannot seek is read from where it is
      // One heap buffer serves every round and keeps 64 KB off the stack of the filter's thread.
      auto buffer = std::make_unique<uint8_t[]>(kCopyChunk);
      for (;;) {
        ULONG got = 0;
        BOOL end = FALSE;
        hr = in->ReadBytes(buffer.get(), kCopyChunk, &got, &end);
        if (FAILED(hr)) return hr;
        // Data is written before the end flag is tested, because the last read may deliver bytes
        // and the end together. A part of 150,000 bytes goes through as 65,536, 65,536 and 18,928.
        if (got > 0) {
          ULONG put = 0;
          hr = stream->WriteBytes(buffer.get(), got, &put);
          if (FAILED(hr)) return hr;
          if (put != got) return E_FAIL;
        }
        // A read of zero bytes also ends the loop, so a stream that never raises the end flag
        // cannot keep it running.
        if (end || got == 0) return hr;
      }
    });
    if (FAILED(copied)) return copied;
    return CXDResourceCopier().CopyPageResources(source, *out);
  });
}

HRESULT CXDPartFactory::AttachEmptyTicket(const WCHAR* ticket_name, IFixedPage* page) {
  if (!page) return E_POINTER;
  if (empty_name(ticket_name)) return E_INVALIDARG;
  if (!consumer_) return E_PENDING;
  return xd_guard([&]() -> HRESULT {
    ComPtr<IPartPrintTicket> ticket;
    ComPtr<IPrintWriteStream> stream;
    HRESULT hr = consumer_->GetNewEmptyPart(ticket_name, IID_IPartPrintTicket, ticket.put_void(), stream.put());
    if (FAILED(hr)) return hr;
    if (!stream) return E_FAIL;
    // The ticket's root element has no children, only namespace declarations and the version. The
    // order of the arguments must follow the order of the %s places, since each URI is bound to a
    // prefix by position alone.
    hr = write_and_close(stream.get(), [&] {
      CXDString text;
      text.Format(u"<?xml version=\"1.0\" encoding=\"utf-8\"?><psf:%s xmlns:psf=\"%s\" xmlns:xsi=\"%s\" "
                  u"xmlns:xsd=\"%s\" version=\"1\" xmlns:psk=\"%s\" xmlns:zqdm=\"%s\" xmlns:zq=\"%s\">"
                  u"</psf:PrintTicket>",
                  u"PrintTicket", xd_namespaces::kPrintSchemaFramework, xd_namespaces::kXmlSchemaInstance,
                  xd_namespaces::kXmlSchema, xd_namespaces::kPrintSchemaKeywords, xd_namespaces::kDevmode,
                  xd_namespaces::kCorvid);
      return WriteTextToPrintStream(&text, stream.get());
    });
    if (FAILED(hr)) return hr;
    // The page gets the ticket only once its content is written and its stream closed; after a
    // failed write the page keeps the ticket state it had.
    return page->SetPrintTicket(ticket.get());
  });
}

HRESULT CXDResourceCopier::CopyPageResources(IFixedPage* source, IFixedPage* target) {
  if (!source || !target) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    ComPtr<IXpsPartIterator> parts;
    if (const HRESULT hr = source->GetXpsPartIterator(parts.put()); FAILED(hr)) return hr;
    if (!parts) return E_FAIL;
    parts->Reset();
    while (!parts->IsDone()) {
      Bstr uri;
      ComPtr<IUnknown> part;
      // Current hands out the part's name together with the part, but only the part is needed: the
      // same object is attached to the target and no new part is made.
      if (const HRESULT hr = parts->Current(uri.put(), part.put()); FAILED(hr)) return hr;
      const HRESULT hr = target->SetPagePart(part.get());
      // The iterator moves on before the result is tested, which changes nothing for a failure
      // because the walk ends there. Parts attached before the failure stay on the target.
      parts->Next();
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  });
}
