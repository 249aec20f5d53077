#include "watermark_page_writer.h"

#include <platform/xml_sax.h>

#include "markup_text.h"
#include "stream_adapters.h"
#include "watermark.h"
#include "xd_exception.h"

namespace {

constexpr std::u16string_view kXmlDeclaration = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>";
constexpr std::u16string_view kFixedPage = u"FixedPage";

}  // namespace

CXDWatermarkPageWriter::CXDWatermarkPageWriter(IPrintWriteStream* output, CXDMarkupNode* watermark)
    : output_(output), watermark_(watermark) {}

HRESULT CXDWatermarkPageWriter::create(IPrintWriteStream* output, CXDMarkupNode* watermark,
                                       ComPtr<CXDWatermarkPageWriter>* out) {
  if (!out) return E_POINTER;
  if (!output || !watermark) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    *out = ComPtr<CXDWatermarkPageWriter>::adopt(new CXDWatermarkPageWriter(output, watermark));
    return S_OK;
  });
}

HRESULT CXDWatermarkPageWriter::emit(std::u16string_view text) {
  if (text.empty()) return S_OK;
  CXDString s;
  s.Assign(std::u16string(text).c_str());
  return Write(&s, output_.get());
}

HRESULT CXDWatermarkPageWriter::startDocument() {
  return xd_guard([&] { return emit(kXmlDeclaration); });
}

HRESULT CXDWatermarkPageWriter::startElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qname,
                                             int cch_qname, ISAXAttributes* attributes) {
  return xd_guard([&] { return start_element(sax_text(qname, cch_qname), attributes); });
}

HRESULT CXDWatermarkPageWriter::start_element(std::u16string_view name, ISAXAttributes* attributes) {
  CXDString tag;
  tag.Assign(tag_open_ ? u"><" : u"<");
  tag.Append(std::u16string(name).c_str());
  int count = 0;
  if (attributes && SUCCEEDED(attributes->getLength(&count))) {
    for (int i = 0; i < count; ++i) {
      const WCHAR* n = nullptr;
      const WCHAR* v = nullptr;
      int n_len = 0, v_len = 0;
      if (FAILED(attributes->getQName(i, &n, &n_len)) || FAILED(attributes->getValue(i, &v, &v_len))) continue;
      const std::u16string_view attr = sax_text(n, n_len);
      if (!attr.empty()) append_xml_attribute(tag, attr, sax_text(v, v_len));
    }
  }
  // FixedPage always gets children: the watermark goes inside it.
  const bool page = name == kFixedPage;
  if (page) tag.Append(u">");
  tag_open_ = !page;
  last_started_ = name;
  return emit(tag.get() ? std::u16string_view(tag.get()) : std::u16string_view());
}

HRESULT CXDWatermarkPageWriter::endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qname, int cch_qname) {
  return xd_guard([&] { return end_element(sax_text(qname, cch_qname)); });
}

HRESULT CXDWatermarkPageWriter::end_element(std::u16string_view name) {
  std::u16string text;
  if (name == kFixedPage) {
    HRESULT hr = watermark_->BuildPageMarkup();
    std::u16string markup;
    if (SUCCEEDED(hr)) hr = watermark_->GetXml(&markup);
    if (FAILED(hr)) return hr;
    text = std::move(markup);
  }
  if (tag_open_ && name == last_started_) {
    text += u"/>";
  } else {
    text += u"</";
    text += name;
    text += u">";
  }
  tag_open_ = false;
  return emit(text);
}

WatermarkRewrite RewritePageWithWatermark(IFixedPage* page, CXDMarkupNode* watermark) {
  WatermarkRewrite done;
  if (!page || !watermark) {
    done.result = E_POINTER;
    return done;
  }
  done.result = xd_guard([&]() -> HRESULT {
    // Everything that can fail without touching the page comes first: the
    // page's content is replaced when its write stream closes, so a write
    // stream opened and then dropped would leave the page empty.
    platform::xml::SaxReader reader;
    ComPtr<IPrintReadStream> input;
    HRESULT hr = page->GetStream(input.put());
    if (FAILED(hr)) return hr;
    if (!input) return E_FAIL;
    input->Seek(0, STREAM_SEEK_SET, nullptr);  // a stream that cannot seek is read from where it is
    auto adapter = CXDSequentialStreamAdapter::create(input.get());
    if (!adapter) return adapter.error().code;
    ComPtr<IPrintWriteStream> output;
    if (hr = page->GetWriteStream(output.put()); FAILED(hr)) return hr;
    if (!output) return E_FAIL;
    ComPtr<CXDWatermarkPageWriter> writer;
    if (hr = CXDWatermarkPageWriter::create(output.get(), watermark, &writer); FAILED(hr)) return hr;
    if (const Status s = reader.putContentHandler(writer.get()); !s) return s.error().code;
    done.parse_started = true;
    const Status parsed = reader.parse(adapter->get());
    output->Close();
    return parsed ? S_OK : parsed.error().code;
  });
  return done;
}
