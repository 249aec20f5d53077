#include "watermark_page_writer.h"

#include "markup_text.h"
#include "xd_exception.h"

CXDWatermarkPageWriter::CXDWatermarkPageWriter(IPrintWriteStream* output, std::u16string_view watermark)
    : CXDPageMarkupRewriter(output), watermark_(watermark) {}

HRESULT CXDWatermarkPageWriter::create(IPrintWriteStream* output, std::u16string_view watermark,
                                       ComPtr<CXDWatermarkPageWriter>* out) {
  if (!out || !output) return E_POINTER;
  if (watermark.empty()) return E_INVALIDARG;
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
  if (name == kFixedPage) text = watermark_;
  end_tag(text, name);
  return emit(text);
}

PageRewrite RewritePageWithWatermark(IFixedPage* page, std::u16string_view watermark) {
  if (!page) return PageRewrite{false, E_POINTER};
  if (watermark.empty()) return PageRewrite{false, E_INVALIDARG};
  return RewritePageWith<CXDWatermarkPageWriter>(page, page, watermark);
}
