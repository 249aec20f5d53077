#include "part_stream_io.h"

#include <platform/comptr.h>

#include "stream_adapters.h"
#include "utf8_text.h"

namespace xml = platform::xml;

HRESULT WriteTextToPrintStream(CXDString* text, IPrintWriteStream* stream) {
  if (!text || !stream) return E_POINTER;
  return xd_guard([&] {
    if (text->GetLength() == 0) return S_OK;
    CXDUtf8Text utf8(text);
    const uint8_t* bytes = nullptr;
    uint32_t count = 0;
    HRESULT hr = utf8.Convert(&bytes, &count);
    if (FAILED(hr)) return hr;
    ULONG written = 0;
    hr = stream->WriteBytes(bytes, count, &written);
    if (FAILED(hr)) return hr;
    return written == count ? hr : E_FAIL;
  });
}

HRESULT WriteTextToStream(CXDString* text, IStream* stream) {
  if (!text || !stream) return E_POINTER;
  return xd_guard([&] {
    CXDUtf8Text utf8(text);
    const uint8_t* bytes = nullptr;
    uint32_t count = 0;
    HRESULT hr = utf8.Convert(&bytes, &count);
    if (FAILED(hr)) return hr;
    ULONG written = 0;
    hr = stream->Write(bytes, count, &written);
    if (FAILED(hr)) return hr;
    return written == count ? hr : E_FAIL;
  });
}

HRESULT WriteDomXmlToPrintStream(const xml::Document& dom, IPrintWriteStream* stream) {
  if (!dom) return E_POINTER;
  if (!stream) return E_POINTER;
  return xd_guard([&] {
    const xml::Node root = dom.documentElement();
    if (!root) return E_FAIL;
    CXDString text;
    text.Assign(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    text.Append(root.xml().c_str());
    return WriteTextToPrintStream(&text, stream);
  });
}

HRESULT LoadDomFromPart(IPartBase* part, xml::Document* out) {
  if (!part || !out) return E_POINTER;
  *out = xml::Document();
  return xd_guard([&] {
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
