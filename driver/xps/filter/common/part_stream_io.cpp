/*
 * Writes text and DOM markup to streams as UTF-8, and reads parts back as a DOM, as raw bytes or
 * as SAX events. The text writers meet in write_utf8, which takes the stream call as a callable so
 * that both stream kinds share the conversion and the count check. The DOM writer builds one
 * string and passes it to WriteTextToPrintStream. The XML readers put a CXDSequentialStreamAdapter
 * between the part's stream and the parser. No function here closes a stream it was given.
 */
#include "part_stream_io.h"

#include <platform/comptr.h>

#include <algorithm>

#include "stream_adapters.h"
#include "utf8_text.h"

namespace xml = platform::xml;

namespace {

// The text as UTF-8 through write(bytes, count, &written).
template <class Write>
HRESULT write_utf8(CXDString* text, Write&& write) {
  CXDUtf8Text utf8(text);
  const uint8_t* bytes = nullptr;
  uint32_t count = 0;
  HRESULT hr = utf8.Convert(&bytes, &count);
  if (FAILED(hr)) return hr;
  ULONG written = 0;
  hr = write(bytes, count, &written);
  if (FAILED(hr)) return hr;
  return written == count ? hr : E_FAIL;
}

}  // namespace

HRESULT WriteBytesToPrintStream(const void* bytes, ULONG count, IPrintWriteStream* stream) {
  // Null bytes are accepted only with a count of 0.
  if (!stream || (!bytes && count > 0)) return E_POINTER;
  ULONG written = 0;
  const HRESULT hr = stream->WriteBytes(bytes, count, &written);
  if (FAILED(hr)) return hr;
  return written == count ? hr : E_FAIL;
}

HRESULT WriteTextToPrintStream(CXDString* text, IPrintWriteStream* stream) {
  if (!text || !stream) return E_POINTER;
  return xd_guard([&] {
    if (text->GetLength() == 0) return S_OK;
    return write_utf8(text, [&](const uint8_t* bytes, ULONG count, ULONG* written) {
      return stream->WriteBytes(bytes, count, written);
    });
  });
}

HRESULT WriteTextToStream(CXDString* text, IStream* stream) {
  if (!text || !stream) return E_POINTER;
  return xd_guard([&] {
    return write_utf8(text, [&](const uint8_t* bytes, ULONG count, ULONG* written) {
      return stream->Write(bytes, count, written);
    });
  });
}

HRESULT WriteDomXmlToPrintStream(const xml::Document& dom, IPrintWriteStream* stream) {
  if (!dom) return E_POINTER;
  if (!stream) return E_POINTER;
  return xd_guard([&] {
    const xml::Node root = dom.documentElement();
    // A document without a root element fails here, before anything reaches the stream.
    if (!root) return E_FAIL;
    CXDString text;
    text.Assign(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    // Only the root element is serialized, so the declaration above is the sole one and anything
    // beside the root in the document is left out.
    text.Append(root.xml().c_str());
    return WriteTextToPrintStream(&text, stream);
  });
}

HRESULT LoadDomFromPart(IPartBase* part, xml::Document* out) {
  if (!part || !out) return E_POINTER;
  *out = xml::Document();
  return xd_guard([&] {
    // Loading goes into a local document that is assigned to *out only after success, so a failed
    // parse leaves the caller with the empty document set above.
    xml::Document dom = xml::Document::create();
    ComPtr<IPrintReadStream> stream;
    HRESULT hr = part->GetStream(stream.put());
    if (FAILED(hr)) return hr;
    auto adapter = CXDSequentialStreamAdapter::create(stream.get());
    if (!adapter) return adapter.error().code;
    if (const Status loaded = dom.load(adapter->get()); !loaded) return loaded.error().code;
    *out = dom;
    return S_OK;
  });
}

HRESULT ReadPartBytes(IPartBase* part, size_t limit, std::vector<std::byte>* out) {
  if (!part || !out) return E_POINTER;
  out->clear();
  return xd_guard([&]() -> HRESULT {
    ComPtr<IPrintReadStream> stream;
    HRESULT hr = part->GetStream(stream.put());
    if (FAILED(hr)) return hr;
    if (!stream) return E_FAIL;
    stream->Seek(0, STREAM_SEEK_SET, nullptr);  // a stream that cannot seek is read from where it is
    constexpr ULONG kChunk = 64 * 1024;
    for (;;) {
      const size_t at = out->size();
      // Checked before the buffer grows, so it never exceeds limit by more than one chunk. Content
      // of exactly limit bytes passes, as another read may be needed to find its end.
      if (at > limit) return E_FAIL;
      out->resize(at + kChunk);
      ULONG got = 0;
      BOOL end = FALSE;
      hr = stream->ReadBytes(out->data() + at, kChunk, &got, &end);
      if (FAILED(hr)) return hr;
      // Cuts the buffer back to what was read; the clamp keeps an overstated count from growing it
      // with bytes nobody delivered. After a failed read this step is skipped, so out is
      // meaningful only on success.
      out->resize(at + std::min<ULONG>(got, kChunk));
      if (got == 0 || end) break;
    }
    return out->size() > limit ? E_FAIL : S_OK;
  });
}

HRESULT parse_part_with_sax(IPartBase* part, ISAXContentHandler* handler) {
  if (!part || !handler) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    platform::xml::SaxReader reader;
    // The handler is set before the stream is opened, so a refused handler ends the call without
    // touching the part.
    if (const Status s = reader.putContentHandler(handler); !s) return s.error().code;
    ComPtr<IPrintReadStream> stream;
    const HRESULT hr = part->GetStream(stream.put());
    if (FAILED(hr)) return hr;
    if (!stream) return E_FAIL;
    stream->Seek(0, STREAM_SEEK_SET, nullptr);  // a stream that cannot seek is read from where it is
    auto adapter = CXDSequentialStreamAdapter::create(stream.get());
    if (!adapter) return adapter.error().code;
    // Events reach the handler during this call, so on a failure it has already seen everything
    // before the error.
    if (const Status parsed = reader.parse(adapter->get()); !parsed) return parsed.error().code;
    return S_OK;
  });
}
