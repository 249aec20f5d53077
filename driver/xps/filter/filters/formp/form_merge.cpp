#include "form_merge.h"

#include "com_helpers.h"
#include "form_reader.h"
#include "form_sax.h"
#include "markup_text.h"
#include "part_stream_io.h"
#include "xd_exception.h"

namespace {

constexpr std::u16string_view kXmlDeclaration = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>";

}  // namespace

CXDFormMergeWriter::CXDFormMergeWriter(IPrintWriteStream* output, CXDFormReader* form,
                                       const OverlayPrintSettings& settings)
    : output_(output),
      form_(form),
      nPlacement(settings.nPlacement),
      bRemoveWhiteBackground(settings.bRemoveWhiteBackground != 0),
      bPowerPoint12(settings.bPowerPoint12 != 0) {}

HRESULT CXDFormMergeWriter::create(IPrintWriteStream* output, CXDFormReader* form,
                                   const OverlayPrintSettings& settings, ComPtr<CXDFormMergeWriter>* out) {
  if (!out) return E_POINTER;
  if (!output || !form) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    *out = ComPtr<CXDFormMergeWriter>::adopt(new CXDFormMergeWriter(output, form, settings));
    return S_OK;
  });
}

HRESULT CXDFormMergeWriter::emit(std::u16string_view text) {
  if (text.empty()) return S_OK;
  CXDString s;
  s.Assign(std::u16string(text).c_str());
  return Write(&s, output_.get());
}

HRESULT CXDFormMergeWriter::append_canvas(std::u16string* text) {
  HRESULT hr = form_->BuildFormCanvas(dPageWidth, dPageHeight);
  if (FAILED(hr)) return hr;
  Bstr canvas;
  if (hr = form_->GetFormCanvasXml(canvas.put()); FAILED(hr)) return hr;
  *text += canvas.view();
  return S_OK;
}

HRESULT CXDFormMergeWriter::startDocument() {
  return xd_guard([&] { return emit(kXmlDeclaration); });
}

HRESULT CXDFormMergeWriter::startElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qname, int cch_qname,
                                         ISAXAttributes* attributes) {
  return xd_guard([&] { return start_element(sax_text(qname, cch_qname), attributes); });
}

HRESULT CXDFormMergeWriter::start_element(std::u16string_view name, ISAXAttributes* attributes) {
  if (suppress_depth_ > 0) {
    ++suppress_depth_;
    return S_OK;
  }
  // The previous start tag is closed now, whatever becomes of this element.
  if (bTagOpen) {
    bTagOpen = false;
    if (const HRESULT hr = emit(u">"); FAILED(hr)) return hr;
  }
  std::u16string canvas;
  if (bFirstLevel) {
    if (name == u"FixedPage.Resources") bInResources = true;
    if (!bInResources && bCanvasPending) {
      if (const HRESULT hr = append_canvas(&canvas); FAILED(hr)) return hr;
      bCanvasPending = false;
    }
  }
  bool candidate = false;
  if (bFirstLevel || bBackgroundRemoved) {
    if (bFirstLevel) {
      if (name == u"Canvas" && !bCanvasSeen) bCanvasSeen = true;
      else bFirstLevel = false;
    }
    candidate = name == u"Path" && bRemoveWhiteBackground;
  }
  const bool is_page = name == u"FixedPage";
  const int count = form_attribute_count(attributes);
  if (count != 2) candidate = false;

  CXDString tag;
  tag.Assign(u"<");
  tag.Append(std::u16string(name).c_str());
  std::u16string fill, data;
  for (int i = 0; i < count; ++i) {
    std::u16string_view attr, value;
    if (!read_form_attribute(attributes, i, &attr, &value)) continue;
    append_xml_attribute(tag, attr, value);
    // The taken Canvas stays the page's wrapper only while it does nothing
    // but transform what it holds.
    if (bFirstLevel && bCanvasSeen && attr != u"RenderTransform") bFirstLevel = false;
    if (candidate) {
      if (attr == u"Fill") fill = value;
      else if (attr == u"Data") data = value;
    }
    if (is_page) {
      if (attr == u"Width") dPageWidth = parse_form_length(value);
      else if (attr == u"Height") dPageHeight = parse_form_length(value);
    }
  }
  if (candidate && !fill.empty() && !data.empty()) {
    BOOL background = FALSE;
    if (const HRESULT hr = detector_.IsWhiteBackgroundPath(fill, data, &background); FAILED(hr)) return hr;
    if (background) {
      suppress_depth_ = 1;
      if (bPowerPoint12) bBackgroundRemoved = true;
    }
  }
  if (is_page) {
    tag.Append(u">");
    bFirstLevel = true;
    bCanvasPending = nPlacement == kOverlayBack;
  } else if (suppress_depth_ == 0) {
    bTagOpen = true;
  }
  if (suppress_depth_ > 0) return bInResources ? S_OK : emit(canvas);
  canvas += std::u16string_view(tag.get());
  return emit(canvas);
}

HRESULT CXDFormMergeWriter::endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qname, int cch_qname) {
  return xd_guard([&] { return end_element(sax_text(qname, cch_qname)); });
}

HRESULT CXDFormMergeWriter::end_element(std::u16string_view name) {
  if (suppress_depth_ > 0) {
    --suppress_depth_;
    return S_OK;
  }
  std::u16string text;
  // "FrontTransparent" is laid in front as well: the form is drawn over the
  // page, whose own content stays visible wherever the form leaves it blank.
  if (name == u"FixedPage" && (nPlacement != kOverlayBack || bCanvasPending)) {
    if (const HRESULT hr = append_canvas(&text); FAILED(hr)) return hr;
    bCanvasPending = false;
  }
  if (bTagOpen) {
    text += u"/>";
  } else {
    text += u"</";
    text += name;
    text += u">";
  }
  bTagOpen = false;
  if (name == u"FixedPage.Resources") {
    bInResources = false;
    if (bCanvasPending) {
      if (const HRESULT hr = append_canvas(&text); FAILED(hr)) return hr;
      bCanvasPending = false;
    }
  }
  return emit(text);
}

HRESULT MergeFormIntoPage(IFixedPage* page, CXDFormReader* form, const OverlayPrintSettings& settings) {
  if (!page || !form) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    ComPtr<IPrintWriteStream> stream;
    HRESULT hr = page->GetWriteStream(stream.put());
    if (FAILED(hr)) return hr;
    if (!stream) return E_FAIL;
    ComPtr<CXDFormMergeWriter> writer;
    hr = CXDFormMergeWriter::create(stream.get(), form, settings, &writer);
    if (SUCCEEDED(hr)) hr = parse_part_with_sax(page, writer.get());
    stream->Close();
    return hr;
  });
}
