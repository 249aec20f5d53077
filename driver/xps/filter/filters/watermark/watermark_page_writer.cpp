#include "watermark_page_writer.h"

#include "markup_text.h"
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

PageRewrite RewritePageWithWatermark(IFixedPage* page, CXDMarkupNode* watermark) {
  if (!page || !watermark) return PageRewrite{false, E_POINTER};
  return RewritePageWith<CXDWatermarkPageWriter>(page, page, watermark);
}
