#include "page_copier.h"

#include <string_view>
#include <utility>
#include <vector>

#include "markup_text.h"

namespace {

constexpr std::u16string_view kFixedPage = u"FixedPage";
constexpr std::u16string_view kPageResources = u"FixedPage.Resources";
constexpr std::u16string_view kCanvasResources = u"Canvas.Resources";

// A page's resources move with its content into the canvas that replaces
// the page element.
std::u16string_view element_name(const WCHAR* qname, int cch) {
  const std::u16string_view name = sax_text(qname, cch);
  return name == kPageResources ? kCanvasResources : name;
}

void append(CXDString& text, std::u16string_view part) { text.Append(std::u16string(part).c_str()); }

// Calls each(name, value) for the attributes of a start tag in their order.
template <class F>
HRESULT for_each_attribute(ISAXAttributes* attributes, F&& each) {
  if (!attributes) return S_OK;
  int count = 0;
  if (const HRESULT hr = attributes->getLength(&count); FAILED(hr)) return hr;
  for (int i = 0; i < count; ++i) {
    const WCHAR *uri = nullptr, *local = nullptr, *qname = nullptr, *value = nullptr;
    int cch_uri = 0, cch_local = 0, cch_qname = 0, cch_value = 0;
    if (const HRESULT hr = attributes->getName(i, &uri, &cch_uri, &local, &cch_local, &qname, &cch_qname); FAILED(hr))
      return hr;
    if (const HRESULT hr = attributes->getValue(i, &value, &cch_value); FAILED(hr)) return hr;
    if (const HRESULT hr = each(sax_text(qname, cch_qname), sax_text(value, cch_value)); FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

void CXDPageMarkupHandler::close_open_tag(CXDString& text) {
  if (tag_open_) text.Append(u">");
  tag_open_ = false;
}

void CXDPageMarkupHandler::end_tag(CXDString& text, std::u16string_view name) {
  if (tag_open_) {
    text.Append(u"/>");
  } else {
    text.Append(u"</");
    append(text, name);
    text.Append(u">");
  }
  tag_open_ = false;
}

HRESULT CXDPageCopier::create(IPrintWriteStream* output, CXDSheetComposer* composer, ComPtr<CXDPageCopier>* out) {
  if (!out) return E_POINTER;
  if (!output) return E_UNEXPECTED;
  if (!composer) return E_POINTER;
  return xd_guard([&] {
    *out = ComPtr<CXDPageCopier>::adopt(new CXDPageCopier(output, composer));
    return S_OK;
  });
}

HRESULT CXDPageCopier::startElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qname, int cch_qname,
                                    ISAXAttributes* attributes) {
  return xd_guard([&]() -> HRESULT {
    const std::u16string_view name = element_name(qname, cch_qname);
    CXDString text;
    text.Assign(u"");
    close_open_tag(text);
    HRESULT hr = S_OK;
    if (name == kFixedPage) {
      // The page's own size, boxes and language give way to the sheet's;
      // only prefixes its content may use come along.
      std::vector<std::pair<std::u16string, std::u16string>> declarations;
      hr = for_each_attribute(attributes, [&](std::u16string_view n, std::u16string_view v) {
        if (n.starts_with(u"xmlns:")) declarations.emplace_back(n, v);
        return S_OK;
      });
      if (FAILED(hr)) return hr;
      CXDString canvas;
      if (hr = composer_->BuildCanvasOpen(&canvas, FALSE); FAILED(hr)) return hr;
      text.Append(canvas);
      for (const auto& [n, v] : declarations) append_xml_attribute(text, n, v);
      text.Append(u">");
    } else {
      text.Append(u"<");
      append(text, name);
      hr = for_each_attribute(attributes, [&](std::u16string_view n, std::u16string_view v) {
        append_xml_attribute(text, n, v);
        return S_OK;
      });
      if (FAILED(hr)) return hr;
      tag_open_ = true;
    }
    return emit(text);
  });
}

HRESULT CXDPageCopier::endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qname, int cch_qname) {
  return xd_guard([&] {
    const std::u16string_view name = element_name(qname, cch_qname);
    CXDString text;
    if (name == kFixedPage) {
      // The sheet's next fragment closes the tag.
      text.Assign(u"</Canvas");
      tag_open_ = false;
    } else {
      text.Assign(u"");
      end_tag(text, name);
    }
    return emit(text);
  });
}

HRESULT CXDPageRewriter::create(IPrintWriteStream* output, CXDSheetComposer* composer,
                                ComPtr<CXDPageRewriter>* out) {
  if (!out || !output || !composer) return E_POINTER;
  return xd_guard([&] {
    *out = ComPtr<CXDPageRewriter>::adopt(new CXDPageRewriter(output, composer));
    return S_OK;
  });
}

HRESULT CXDPageRewriter::startDocument() {
  return xd_guard([&] {
    CXDString text;
    text.Assign(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    return emit(text);
  });
}

HRESULT CXDPageRewriter::startElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qname, int cch_qname,
                                      ISAXAttributes* attributes) {
  return xd_guard([&]() -> HRESULT {
    const std::u16string_view name = element_name(qname, cch_qname);
    CXDString text;
    text.Assign(u"");
    close_open_tag(text);
    text.Append(u"<");
    append(text, name);
    const bool page = name == kFixedPage;
    bool had_content_box = false;
    HRESULT hr = for_each_attribute(attributes, [&](std::u16string_view n, std::u16string_view v) -> HRESULT {
      if (!page) {
        append_xml_attribute(text, n, v);
        return S_OK;
      }
      // The page takes the sheet's size and printable area.
      CXDString sheet_value;
      HRESULT step = S_OK;
      if (n == u"Width") {
        step = composer_->FormatWidth(&sheet_value);
      } else if (n == u"Height") {
        step = composer_->FormatHeight(&sheet_value);
      } else if (n == u"ContentBox") {
        step = composer_->FormatContentBox(&sheet_value);
        had_content_box = true;
      } else {
        append_xml_attribute(text, n, v);
        return S_OK;
      }
      if (FAILED(step)) return step;
      append_xml_attribute(text, n, sheet_value.get());
      return S_OK;
    });
    if (FAILED(hr)) return hr;
    if (page) {
      if (!had_content_box) {
        CXDString box;
        if (hr = composer_->FormatContentBox(&box); FAILED(hr)) return hr;
        append_xml_attribute(text, u"ContentBox", box.get());
      }
      CXDString canvas;
      if (hr = composer_->BuildCanvasOpen(&canvas, TRUE); FAILED(hr)) return hr;
      text.Append(canvas);
    }
    tag_open_ = true;  // the element's tag, or for the page the canvas's
    return emit(text);
  });
}

HRESULT CXDPageRewriter::endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qname, int cch_qname) {
  return xd_guard([&]() -> HRESULT {
    const std::u16string_view name = element_name(qname, cch_qname);
    CXDString text;
    text.Assign(u"");
    if (name != kFixedPage) {
      end_tag(text, name);
      return emit(text);
    }
    close_open_tag(text);  // a page without content leaves the canvas tag open
    CXDString close, extra;
    if (HRESULT hr = composer_->BuildCanvasClose(&close); FAILED(hr)) return hr;
    if (HRESULT hr = composer_->GetExtraMarkup(&extra); FAILED(hr)) return hr;
    text.Append(close);
    text.Append(extra);
    text.Append(u"</FixedPage>");
    return emit(text);
  });
}
