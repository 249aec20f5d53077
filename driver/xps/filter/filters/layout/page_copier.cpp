/*
 * Turns the SAX events of one logical page into sheet markup. The shared base hands the FixedPage
 * tags to the derived class's start_page and end_page and copies the other elements through. Each
 * handler collects its markup in a local string and emits it once at the end, so a step that fails
 * before then writes nothing for that tag. The composer supplies the canvas markup and, for the
 * rewrite in place, the page's size, content box and trailing markup too.
 */
#include "page_copier.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

HRESULT CXDSheetMarkupRewriter::start_element(std::u16string_view qname, ISAXAttributes* attributes) {
  const std::u16string_view name = as_canvas_content(qname);
  std::u16string text;
  // The parent's start tag may still be waiting for its ">", which has to come before this
  // element's own markup.
  close_open_tag(text);
  HRESULT hr = name == kFixedPage ? start_page(text, attributes) : copy_start_tag(text, name, attributes);
  return FAILED(hr) ? hr : emit(text);
}

HRESULT CXDSheetMarkupRewriter::end_element(std::u16string_view qname) {
  // Mapped as in start_element, so a renamed resources element closes under the name it was opened
  // with.
  const std::u16string_view name = as_canvas_content(qname);
  std::u16string text;
  if (name == kFixedPage) {
    if (const HRESULT hr = end_page(text); FAILED(hr)) return hr;
  } else {
    end_tag(text, name);
  }
  return emit(text);
}

HRESULT CXDPageCopier::create(IPrintWriteStream* output, CXDSheetComposer* composer, ComPtr<CXDPageCopier>* out) {
  if (!out) return E_POINTER;
  if (!output) return E_UNEXPECTED;
  if (!composer) return E_POINTER;
  return make(output, composer, out);
}

HRESULT CXDPageCopier::start_page(std::u16string& text, ISAXAttributes* attributes) {
  // The page's own size, boxes and language give way to the sheet's; only
  // prefixes its content may use come along.
  std::vector<std::pair<std::u16string, std::u16string>> declarations;
  // The test includes the colon, so a default "xmlns" is left out. The pairs hold copies because
  // they are written only after the canvas tag.
  HRESULT hr = for_each_attribute(attributes, [&](std::u16string_view n, std::u16string_view v) {
    if (n.starts_with(u"xmlns:")) declarations.emplace_back(n, v);
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  CXDString canvas;
  // The canvas markup stops inside its start tag, so the declarations can follow as attributes.
  if (hr = composer_->BuildCanvasOpen(&canvas, FALSE); FAILED(hr)) return hr;
  text += view_of(canvas);
  for (const auto& [n, v] : declarations) append_xml_attribute(text, n, v);
  // Closed here rather than left open, so end_page can write its end tag at once even for a page
  // without content.
  text += u'>';
  return S_OK;
}

HRESULT CXDPageCopier::end_page(std::u16string& text) {
  // The sheet's next fragment closes the canvas's end tag.
  text += u"</Canvas";
  return S_OK;
}

HRESULT CXDPageRewriter::create(IPrintWriteStream* output, CXDSheetComposer* composer,
                                ComPtr<CXDPageRewriter>* out) {
  if (!out || !output || !composer) return E_POINTER;
  return make(output, composer, out);
}

HRESULT CXDPageRewriter::start_page(std::u16string& text, ISAXAttributes* attributes) {
  (text += u'<') += kFixedPage;
  bool had_content_box = false;
  HRESULT hr = for_each_attribute(attributes, [&](std::u16string_view n, std::u16string_view v) -> HRESULT {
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
    append_xml_attribute(text, n, view_of(sheet_value));
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  // XPS requires Width and Height on a FixedPage but leaves ContentBox optional, so only this one
  // may have to be added.
  if (!had_content_box) {
    CXDString box;
    if (hr = composer_->FormatContentBox(&box); FAILED(hr)) return hr;
    append_xml_attribute(text, u"ContentBox", view_of(box));
  }
  CXDString canvas;
  if (hr = composer_->BuildCanvasOpen(&canvas, TRUE); FAILED(hr)) return hr;
  text += view_of(canvas);
  leave_tag_open();  // the canvas's tag
  return S_OK;
}

HRESULT CXDPageRewriter::end_page(std::u16string& text) {
  close_open_tag(text);  // a page without content leaves the canvas tag open
  CXDString close, extra;
  if (HRESULT hr = composer_->BuildCanvasClose(&close); FAILED(hr)) return hr;
  if (HRESULT hr = composer_->GetExtraMarkup(&extra); FAILED(hr)) return hr;
  text += view_of(close);
  // The extra markup comes after the canvas, so the canvas's transform and clip do not act on it.
  text += view_of(extra);
  text += u"</FixedPage>";
  return S_OK;
}
