#include "watermark_page_writer.h"

#include <platform/xml_sax.h>

#include "markup_text.h"
#include "stream_adapters.h"
#include "watermark.h"
#include "xd_exception.h"

CXDWatermarkPageWriter::CXDWatermarkPageWriter(IPrintWriteStream* output, CXDMarkupNode* watermark)
    : CXDPageMarkupRewriter(output), watermark_(watermark) {}

HRESULT CXDWatermarkPageWriter::create(IPrintWriteStream* output, CXDMarkupNode* watermark,
                                       ComPtr<CXDWatermarkPageWriter>* out) {
  if (!out) return E_POINTER;
  if (!output || !watermark) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    *out = ComPtr<CXDWatermarkPageWriter>::adopt(new CXDWatermarkPageWriter(output, watermark));
    return S_OK;
  });
}

HRESULT CXDWatermarkPageWriter::start_element(std::u16string_view name, ISAXAttributes* attributes) {
  std::u16string tag;
  close_open_tag(tag);
  if (const HRESULT hr = copy_start_tag(tag, name, attributes); FAILED(hr)) return hr;
  // FixedPage always gets children: the watermark goes inside it.
  if (name == kFixedPage) close_open_tag(tag);
  return emit(tag);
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
  end_tag(text, name);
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
