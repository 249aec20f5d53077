// CXDWatermarkPageWriter: a SAX content handler that writes a fixed page
// back with the watermark's canvas as the last child of FixedPage, so the
// watermark lies above everything the page draws.
//
// Elements keep their form: an element without children keeps its short
// "/>" form and FixedPage's start tag is closed at once. Every attribute
// value is written escaped, since the reader hands values over with their
// references resolved. Character data, white space and processing
// instructions are dropped: fixed page markup holds none that counts.
#pragma once

#include <platform/comptr.h>
#include <platform/xps.h>

#include <string>
#include <string_view>

#include "sax_markup_writer.h"

class CXDMarkupNode;

class CXDWatermarkPageWriter final : public CXDSaxMarkupWriter {
 public:
  // output and watermark are borrowed and must outlive the parse; either
  // null is E_POINTER.
  static HRESULT create(IPrintWriteStream* output, CXDMarkupNode* watermark, ComPtr<CXDWatermarkPageWriter>* out);

  HRESULT STDMETHODCALLTYPE startDocument() override;
  HRESULT STDMETHODCALLTYPE startElement(const WCHAR* uri, int cch_uri, const WCHAR* local_name,
                                         int cch_local_name, const WCHAR* qname, int cch_qname,
                                         ISAXAttributes* attributes) override;
  HRESULT STDMETHODCALLTYPE endElement(const WCHAR* uri, int cch_uri, const WCHAR* local_name,
                                       int cch_local_name, const WCHAR* qname, int cch_qname) override;

 private:
  CXDWatermarkPageWriter(IPrintWriteStream* output, CXDMarkupNode* watermark);
  ~CXDWatermarkPageWriter() override = default;

  HRESULT start_element(std::u16string_view name, ISAXAttributes* attributes);
  HRESULT end_element(std::u16string_view name);
  HRESULT emit(std::u16string_view text);

  ComPtr<IPrintWriteStream> output_;
  CXDMarkupNode* watermark_;
  std::u16string last_started_;
  bool tag_open_ = false;
};

// What became of a page rewrite: whether the parse was started (after which
// the page's old content is gone whatever the result) and its result.
struct WatermarkRewrite {
  bool parse_started = false;
  HRESULT result = E_UNEXPECTED;
};

// Writes page back with watermark's page markup appended. A failure before
// the parse starts leaves the page as it was.
WatermarkRewrite RewritePageWithWatermark(IFixedPage* page, CXDMarkupNode* watermark);
