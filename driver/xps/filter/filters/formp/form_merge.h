// CXDFormMergeWriter: the page markup rewriter that writes a fixed page
// back with the form's Canvas in it. With the placement "Back" the Canvas is
// the page's first content (right after FixedPage.Resources, else before the
// first child, else just before "</FixedPage>"), so the page paints over
// it; with "Front" and "FrontTransparent" it is the page's last content and
// paints over the page.
//
// For a job from the presentation program that asks for it, the slide's
// white background (see white_background.h) is left out, so that it does
// not hide a form laid behind the page.
#pragma once

#include <platform/comptr.h>
#include <platform/xps.h>

#include <string>
#include <string_view>

#include "form_print_settings.h"
#include "page_markup_rewriter.h"
#include "white_background.h"

class CXDFormReader;

class CXDFormMergeWriter final : public CXDPageMarkupRewriter {
 public:
  // Both output and form are borrowed and must outlive the parse; either null
  // is E_POINTER.
  static HRESULT create(IPrintWriteStream* output, CXDFormReader* form, const OverlayPrintSettings& settings,
                        ComPtr<CXDFormMergeWriter>* out);

 private:
  CXDFormMergeWriter(IPrintWriteStream* output, CXDFormReader* form, const OverlayPrintSettings& settings);
  ~CXDFormMergeWriter() override = default;

  HRESULT start_element(std::u16string_view name, ISAXAttributes* attributes) override;
  HRESULT end_element(std::u16string_view name) override;
  // The form's Canvas for this page's size, appended to text.
  HRESULT append_canvas(std::u16string* text);

  CXDFormReader* form_;
  int32_t nPlacement;
  bool bCanvasPending = false;  // the Canvas goes before the next content
  bool bInResources = false;
  double dPageWidth = 0;
  double dPageHeight = 0;
  WhiteBackgroundWatch background_;
};

// Lays the form over page in place: the page's markup through the merge into
// a new write stream of the page, which is then closed.
HRESULT MergeFormIntoPage(IFixedPage* page, CXDFormReader* form, const OverlayPrintSettings& settings);
