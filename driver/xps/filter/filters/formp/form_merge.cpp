/*
 * Copies a page's markup event by event, laying the form's canvas behind or in front of the page
 * content and leaving out a white background. The page's start tag supplies the size the canvas is
 * built for and, for back placement, marks the canvas as pending. It is then written before the
 * first element, after the page's resources, or at the page's end if neither came.
 */
#include "form_merge.h"

#include "com_helpers.h"
#include "form_reader.h"
#include "form_sax.h"
#include "markup_text.h"
#include "xd_exception.h"

CXDFormMergeWriter::CXDFormMergeWriter(IPrintWriteStream* output, CXDFormReader* form,
                                       const OverlayPrintSettings& settings)
    : CXDPageMarkupRewriter(output),
      form_(form),
      nPlacement(settings.nPlacement),
      background_(settings.bRemoveWhiteBackground != 0, settings.bPowerPoint12 != 0) {}

HRESULT CXDFormMergeWriter::create(IPrintWriteStream* output, CXDFormReader* form,
                                   const OverlayPrintSettings& settings, ComPtr<CXDFormMergeWriter>* out) {
  if (!out) return E_POINTER;
  if (!output || !form) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    *out = ComPtr<CXDFormMergeWriter>::adopt(new CXDFormMergeWriter(output, form, settings));
    return S_OK;
  });
}

HRESULT CXDFormMergeWriter::append_canvas(std::u16string* text) {
  HRESULT hr = form_->BuildFormCanvas(dPageWidth, dPageHeight);
  if (FAILED(hr)) return hr;
  Bstr canvas;
  if (hr = form_->GetFormCanvasXml(canvas.put()); FAILED(hr)) return hr;
  *text += canvas.view();
  return S_OK;
}

HRESULT CXDFormMergeWriter::start_element(std::u16string_view name, ISAXAttributes* attributes) {
  // The previous start tag is closed now, whatever becomes of this element.
  std::u16string text;
  close_open_tag(text);
  if (background_.at_front()) {
    // Resources must stay ahead of the page's content, so a pending canvas waits for their end
    // tag.
    if (name == u"FixedPage.Resources") bInResources = true;
    if (!bInResources && bCanvasPending) {
      if (const HRESULT hr = append_canvas(&text); FAILED(hr)) return hr;
      bCanvasPending = false;
    }
  }
  const bool is_page = name == kFixedPage;
  // Resets the watch for this element, so it has to run before the attributes are fed in.
  background_.element_started(name, attribute_count(attributes));
  std::u16string tag;
  HRESULT hr = copy_start_tag(tag, name, attributes);
  if (FAILED(hr)) return hr;
  hr = for_each_attribute(attributes, [&](std::u16string_view attr, std::u16string_view value) {
    background_.attribute(attr, value);
    if (is_page) {
      if (attr == u"Width") dPageWidth = parse_form_length(value);
      else if (attr == u"Height") dPageHeight = parse_form_length(value);
    }
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  BOOL background = FALSE;
  if (hr = background_.is_background(&background); FAILED(hr)) return hr;
  if (background) {
    background_.dropped();
    drop_element();
    // Closing into the discarded tag clears the open state, so the next event does not close a tag
    // that was never written.
    close_open_tag(tag);  // the tag is not written
    // The text still has to go out: it may hold the previous tag's end and the form's canvas.
    return emit(text);
  }
  if (is_page) {
    close_open_tag(tag);
    // Called after element_started has seen the page itself, so that the next element counts as
    // the first.
    background_.page_started();
    bCanvasPending = nPlacement == kOverlayBack;
  }
  return emit(text + tag);
}

HRESULT CXDFormMergeWriter::end_element(std::u16string_view name) {
  std::u16string text;
  // "FrontTransparent" is laid in front as well: the form is drawn over the
  // page, whose own content stays visible wherever the form leaves it blank.
  if (name == kFixedPage && (nPlacement != kOverlayBack || bCanvasPending)) {
    // Written ahead of the page's end tag. A back canvas is still pending here only if the page
    // had no element to trigger it.
    if (const HRESULT hr = append_canvas(&text); FAILED(hr)) return hr;
    bCanvasPending = false;
  }
  end_tag(text, name);
  if (name == u"FixedPage.Resources") {
    bInResources = false;
    // Runs after end_tag, which places the canvas directly behind the resources.
    if (bCanvasPending) {
      if (const HRESULT hr = append_canvas(&text); FAILED(hr)) return hr;
      bCanvasPending = false;
    }
  }
  return emit(text);
}

HRESULT MergeFormIntoPage(IFixedPage* page, CXDFormReader* form, const OverlayPrintSettings& settings) {
  if (!page || !form) return E_POINTER;
  return RewritePageWith<CXDFormMergeWriter>(page, page, form, settings).result;
}
