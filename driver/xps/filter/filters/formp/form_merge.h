// CXDFormMergeWriter: a SAX content handler that writes a fixed page back
// with the form's Canvas in it. With the placement "Back" the Canvas is the
// page's first content (right after FixedPage.Resources, else before the
// first child, else just before "</FixedPage>"), so the page paints over
// it; with "Front" and "FrontTransparent" it is the page's last content and
// paints over the page.
//
// For a job from the presentation program that asks for it, the slide's
// white background (the first paths of the page, see white_background.h) is
// left out, so that it does not hide a form laid behind the page.
//
// Character data, white space and processing instructions are dropped, as
// fixed page markup holds none that counts. Every attribute value is written
// escaped: the reader hands values over with their references resolved.
#pragma once

#include <platform/comptr.h>
#include <platform/xps.h>

#include <string>
#include <string_view>

#include "form_print_settings.h"
#include "sax_markup_writer.h"
#include "white_background.h"

class CXDFormReader;

class CXDFormMergeWriter final : public CXDSaxMarkupWriter {
 public:
  // Both output and form are borrowed and must outlive the parse; either null
  // is E_POINTER.
  static HRESULT create(IPrintWriteStream* output, CXDFormReader* form, const OverlayPrintSettings& settings,
                        ComPtr<CXDFormMergeWriter>* out);

  HRESULT STDMETHODCALLTYPE startDocument() override;
  HRESULT STDMETHODCALLTYPE startElement(const WCHAR* uri, int cch_uri, const WCHAR* local_name,
                                         int cch_local_name, const WCHAR* qname, int cch_qname,
                                         ISAXAttributes* attributes) override;
  HRESULT STDMETHODCALLTYPE endElement(const WCHAR* uri, int cch_uri, const WCHAR* local_name,
                                       int cch_local_name, const WCHAR* qname, int cch_qname) override;

 private:
  CXDFormMergeWriter(IPrintWriteStream* output, CXDFormReader* form, const OverlayPrintSettings& settings);
  ~CXDFormMergeWriter() override = default;

  HRESULT start_element(std::u16string_view name, ISAXAttributes* attributes);
  HRESULT end_element(std::u16string_view name);
  HRESULT emit(std::u16string_view text);
  // The form's Canvas for this page's size, appended to text.
  HRESULT append_canvas(std::u16string* text);

  ComPtr<IPrintWriteStream> output_;
  CXDFormReader* form_;
  int32_t nPlacement;
  bool bRemoveWhiteBackground;
  bool bPowerPoint12;
  bool bTagOpen = false;       // the last start tag still lacks ">"
  int suppress_depth_ = 0;     // elements still to leave out: a dropped background and what it holds
  bool bFirstLevel = false;    // the element being started is at the front of the page
  bool bCanvasPending = false;  // the Canvas goes before the next content
  bool bInResources = false;
  bool bCanvasSeen = false;     // a Canvas was taken as the page's wrapper
  bool bBackgroundRemoved = false;  // version 12: every later path is looked at
  double dPageWidth = 0;
  double dPageHeight = 0;
  WhiteBackgroundDetector detector_;
};

// Lays the form over page in place: the page's markup through the merge into
// a new write stream of the page, which is then closed.
HRESULT MergeFormIntoPage(IFixedPage* page, CXDFormReader* form, const OverlayPrintSettings& settings);
