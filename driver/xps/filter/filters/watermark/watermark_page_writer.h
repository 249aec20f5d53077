// CXDWatermarkPageWriter: the page markup rewriter that writes a fixed page
// back with the watermark's canvas as the last child of FixedPage, so the
// watermark lies above everything the page draws. FixedPage's start tag is
// closed at once, as the watermark goes inside it; the rest is the
// rewriter's.
#pragma once

#include <platform/comptr.h>
#include <platform/xps.h>

#include <string_view>

#include "page_markup_rewriter.h"

class CXDWatermarkPageWriter final : public CXDPageMarkupRewriter {
 public:
  // output is borrowed and must outlive the parse (null is E_POINTER);
  // watermark is the page markup of the watermark (E_INVALIDARG when empty).
  static HRESULT create(IPrintWriteStream* output, std::u16string_view watermark,
                        ComPtr<CXDWatermarkPageWriter>* out);

 private:
  CXDWatermarkPageWriter(IPrintWriteStream* output, std::u16string_view watermark);
  ~CXDWatermarkPageWriter() override = default;

  HRESULT start_element(std::u16string_view name, ISAXAttributes* attributes) override;
  HRESULT end_element(std::u16string_view name) override;

  std::u16string_view watermark_;
};

// Writes page back with the watermark's page markup appended. A failure
// before the parse starts leaves the page as it was.
PageRewrite RewritePageWithWatermark(IFixedPage* page, std::u16string_view watermark);
