#include "part_factory.h"

#include <platform/xml_sax.h>

#include <memory>

#include "markup_text.h"
#include "page_shell_writer.h"
#include "part_stream_io.h"
#include "print_schema_namespaces.h"
#include "stream_adapters.h"
#include "xd_exception.h"
#include "xd_string.h"

namespace {

constexpr const WCHAR* kFixedPageNamespace = u"http://schemas.microsoft.com/xps/2005/06";

bool empty_name(const WCHAR* name) { return !name || name[0] == u'\0'; }

}  // namespace

CXDPartFactory::CXDPartFactory(IXpsDocumentConsumer* consumer) : consumer_(consumer) {
  if (!consumer) throw_xd(E_POINTER);
}

HRESULT CXDPartFactory::new_page_part(const WCHAR* part_name, ComPtr<IFixedPage>& page,
                                      ComPtr<IPrintWriteStream>& stream) {
  return consumer_->GetNewEmptyPart(part_name, IID_IFixedPage, page.put_void(), stream.put());
}

HRESULT CXDPartFactory::NewBlankPage(double width, double height, const WCHAR* part_name, IFixedPage** out) {
  if (empty_name(part_name)) return E_INVALIDARG;
  if (!out) return E_POINTER;
  if (!consumer_) return E_PENDING;
  *out = nullptr;
  return xd_guard([&]() -> HRESULT {
    ComPtr<IFixedPage> page;
    ComPtr<IPrintWriteStream> stream;
    if (const HRESULT hr = new_page_part(part_name, page, stream); FAILED(hr)) return hr;
    *out = page.detach();
    if (!stream) return E_FAIL;
    HRESULT hr = S_OK;
    try {
      Bstr width_text, height_text;
      FormatDoubleBstr(width_text.put(), width);
      FormatDoubleBstr(height_text.put(), height);
      CXDString markup;
      markup.Format(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                    u"<FixedPage xmlns=\"%s\" xml:lang=\"und\" Width=\"%s\" Height=\"%s\"></FixedPage>",
                    kFixedPageNamespace, width_text.get(), height_text.get());
      hr = WriteTextToPrintStream(&markup, stream.get());
    } catch (const CXDException& e) {
      hr = e.hr;
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    }
    stream->Close();
    return hr;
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
    ComPtr<IFixedPage> page;
    ComPtr<IPrintWriteStream> stream;
    if (const HRESULT hr = new_page_part(part_name, page, stream); FAILED(hr)) return hr;
    *out = page.detach();
    if (!stream) return E_FAIL;
    const int32_t shape = apply_orientation ? orientation : kShellKeepShape;
    HRESULT hr = S_OK;
    try {
      platform::xml::SaxReader reader;
      // The reader holds its own reference on the writer until it is gone.
      ComPtr<CXDPageShellWriter> writer = CXDPageShellWriter::create(stream.get(), shape);
      if (const Status s = reader.putContentHandler(writer.get()); !s) {
        hr = s.error().code;
      } else {
        ComPtr<IPrintReadStream> source_stream;
        hr = source->GetStream(source_stream.put());
        if (SUCCEEDED(hr)) {
          auto adapter = CXDSequentialStreamAdapter::create(source_stream.get());
          if (!adapter) {
            hr = adapter.error().code;
          } else if (const Status parsed = reader.parse(adapter->get()); !parsed) {
            hr = parsed.error().code;
          }
        }
      }
    } catch (const CXDException& e) {
      hr = e.hr;
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    }
    stream->Close();
    return hr;
  });
}

HRESULT CXDPartFactory::NewPageLikeOriented(int32_t orientation, IFixedPage* source, const WCHAR* part_name,
                                            IFixedPage** out) {
  return NewPageLike(orientation, source, part_name, out, TRUE);
}

HRESULT CXDPartFactory::NewPageLikeAsIs(IFixedPage* source, const WCHAR* part_name, IFixedPage** out) {
  return NewPageLike(kShellPortrait, source, part_name, out, FALSE);
}

HRESULT CXDPartFactory::NewBlankPageWithTicket(double width, double height, const WCHAR* part_name,
                                               IFixedPage** out, const WCHAR* ticket_name) {
  const HRESULT hr = NewBlankPage(width, height, part_name, out);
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
    ComPtr<IFixedPage> page;
    ComPtr<IPrintWriteStream> stream;
    if (const HRESULT hr = new_page_part(part_name, page, stream); FAILED(hr)) return hr;
    *out = page.get();
    page->AddRef();
    if (!stream) return E_FAIL;
    HRESULT hr = S_OK;
    ComPtr<IPrintReadStream> in;
    hr = source->GetStream(in.put());
    if (SUCCEEDED(hr)) {
      in->Seek(0, STREAM_SEEK_SET, nullptr);  // a stream that cannot seek is read from where it is
      auto buffer = std::make_unique<uint8_t[]>(kCopyChunk);
      for (;;) {
        ULONG got = 0;
        BOOL end = FALSE;
        hr = in->ReadBytes(buffer.get(), kCopyChunk, &got, &end);
        if (FAILED(hr)) break;
        if (got > 0) {
          ULONG put = 0;
          hr = stream->WriteBytes(buffer.get(), got, &put);
          if (FAILED(hr)) break;
          if (put != got) {
            hr = E_FAIL;
            break;
          }
        }
        if (end || got == 0) break;
      }
    }
    stream->Close();
    if (FAILED(hr)) return hr;
    return CXDResourceCopier().CopyPageResources(source, page.get());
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
    try {
      CXDString text;
      text.Format(u"<?xml version=\"1.0\" encoding=\"utf-8\"?><psf:%s xmlns:psf=\"%s\" xmlns:xsi=\"%s\" "
                  u"xmlns:xsd=\"%s\" version=\"1\" xmlns:psk=\"%s\" xmlns:zqdm=\"%s\" xmlns:zq=\"%s\">"
                  u"</psf:PrintTicket>",
                  u"PrintTicket", xd_namespaces::kPrintSchemaFramework, xd_namespaces::kXmlSchemaInstance,
                  xd_namespaces::kXmlSchema, xd_namespaces::kPrintSchemaKeywords, xd_namespaces::kDevmode,
                  xd_namespaces::kCorvid);
      hr = WriteTextToPrintStream(&text, stream.get());
    } catch (const CXDException& e) {
      hr = e.hr;
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    }
    stream->Close();
    if (FAILED(hr)) return hr;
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
      if (const HRESULT hr = parts->Current(uri.put(), part.put()); FAILED(hr)) return hr;
      const HRESULT hr = target->SetPagePart(part.get());
      parts->Next();
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  });
}
