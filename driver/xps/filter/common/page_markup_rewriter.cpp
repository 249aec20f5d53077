#include "page_markup_rewriter.h"

HRESULT CXDPageMarkupRewriter::startDocument() {
  return xd_guard([&] { return emit(kXmlDeclaration); });
}

HRESULT CXDPageMarkupRewriter::startElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qname,
                                            int cch_qname, ISAXAttributes* attributes) {
  if (drop_depth_ > 0) {
    ++drop_depth_;
    return S_OK;
  }
  return xd_guard([&] { return start_element(sax_text(qname, cch_qname), attributes); });
}

HRESULT CXDPageMarkupRewriter::endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qname,
                                          int cch_qname) {
  if (drop_depth_ > 0) {
    --drop_depth_;
    return S_OK;
  }
  return xd_guard([&] { return end_element(sax_text(qname, cch_qname)); });
}

std::u16string_view CXDPageMarkupRewriter::as_canvas_content(std::u16string_view name) {
  return name == u"FixedPage.Resources" ? u"Canvas.Resources" : name;
}

HRESULT CXDPageMarkupRewriter::write_markup(std::u16string_view text) {
  if (!output_) return E_FAIL;
  CXDString s;
  s.Assign(std::u16string(text).c_str());
  return Write(&s, output_.get());
}

void CXDPageMarkupRewriter::close_open_tag(std::u16string& text) {
  if (tag_open_) text += u'>';
  tag_open_ = false;
}

HRESULT CXDPageMarkupRewriter::copy_start_tag(std::u16string& text, std::u16string_view name,
                                              ISAXAttributes* attributes) {
  (text += u'<') += name;
  const HRESULT hr = for_each_attribute(attributes, [&](std::u16string_view n, std::u16string_view v) {
    append_xml_attribute(text, n, v);
    return S_OK;
  });
  if (SUCCEEDED(hr)) tag_open_ = true;
  return hr;
}

void CXDPageMarkupRewriter::end_tag(std::u16string& text, std::u16string_view name) {
  if (tag_open_) {
    text += u"/>";
  } else {
    (text += u"</") += name;
    text += u'>';
  }
  tag_open_ = false;
}
