// The rewriters that carry a logical page's markup onto a sheet.
//
// CXDPageCopier copies a page into a sheet page that is being written: the
// page's FixedPage becomes a Canvas with the composer's transform and clip
// (and the page's "xmlns:" declarations), FixedPage.Resources becomes
// Canvas.Resources, everything else is copied element by element. It writes
// no XML declaration and leaves the canvas end tag open ("</Canvas"): every
// fragment of a sheet begins with the ">" that closes the tag the one
// before left open.
//
// CXDPageRewriter rewrites a page in place as a sheet: the FixedPage keeps
// its attributes but takes the composer's Width, Height and ContentBox, and
// its former children move into one Canvas with the transform and clip,
// followed by the composer's extra markup.
//
// The rest (escaping, start tags, dropped character data) is the filters'
// page markup rewriter's.
#pragma once

#include <string_view>

#include "page_markup_rewriter.h"
#include "sheet_composer.h"

class CXDPageCopier final : public CXDPageMarkupRewriter {
 public:
  // E_UNEXPECTED for a null output, E_POINTER for a null composer.
  static HRESULT create(IPrintWriteStream* output, CXDSheetComposer* composer, ComPtr<CXDPageCopier>* out);

  // Nothing: the sheet's own markup began with the declaration.
  HRESULT STDMETHODCALLTYPE startDocument() override { return S_OK; }

 private:
  CXDPageCopier(IPrintWriteStream* output, CXDSheetComposer* composer)
      : CXDPageMarkupRewriter(output), composer_(composer) {}
  ~CXDPageCopier() override = default;
  HRESULT start_element(std::u16string_view name, ISAXAttributes* attributes) override;
  HRESULT end_element(std::u16string_view name) override;

  CXDSheetComposer* composer_;  // owns the page being copied, outlives the parse
};

class CXDPageRewriter final : public CXDPageMarkupRewriter {
 public:
  // E_POINTER for a null output or composer.
  static HRESULT create(IPrintWriteStream* output, CXDSheetComposer* composer, ComPtr<CXDPageRewriter>* out);

 private:
  CXDPageRewriter(IPrintWriteStream* output, CXDSheetComposer* composer)
      : CXDPageMarkupRewriter(output), composer_(composer) {}
  ~CXDPageRewriter() override = default;
  HRESULT start_element(std::u16string_view name, ISAXAttributes* attributes) override;
  HRESULT end_element(std::u16string_view name) override;

  CXDSheetComposer* composer_;  // owns the page being rewritten, outlives the parse
};
