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

#include <string>
#include <string_view>

#include "page_markup_rewriter.h"
#include "sheet_composer.h"

// What both share: the composer, and every element but the page copied as
// it came (the page's resources as the canvas's).
class CXDSheetMarkupRewriter : public CXDPageMarkupRewriter {
 protected:
  CXDSheetMarkupRewriter(IPrintWriteStream* output, CXDSheetComposer* composer)
      : CXDPageMarkupRewriter(output), composer_(composer) {}

  // The FixedPage's start and end tags, into text.
  virtual HRESULT start_page(std::u16string& text, ISAXAttributes* attributes) = 0;
  virtual HRESULT end_page(std::u16string& text) = 0;

  template <class R>
  static HRESULT make(IPrintWriteStream* output, CXDSheetComposer* composer, ComPtr<R>* out) {
    return xd_guard([&] {
      *out = ComPtr<R>::adopt(new R(output, composer));
      return S_OK;
    });
  }

  CXDSheetComposer* composer_;  // owns the page being handled, outlives the parse

 private:
  HRESULT start_element(std::u16string_view name, ISAXAttributes* attributes) final;
  HRESULT end_element(std::u16string_view name) final;
};

class CXDPageCopier final : public CXDSheetMarkupRewriter {
 public:
  // E_UNEXPECTED for a null output, E_POINTER for a null composer.
  static HRESULT create(IPrintWriteStream* output, CXDSheetComposer* composer, ComPtr<CXDPageCopier>* out);

  // Nothing: the sheet's own markup began with the declaration.
  HRESULT STDMETHODCALLTYPE startDocument() override { return S_OK; }

 private:
  friend class CXDSheetMarkupRewriter;
  using CXDSheetMarkupRewriter::CXDSheetMarkupRewriter;
  HRESULT start_page(std::u16string& text, ISAXAttributes* attributes) override;
  HRESULT end_page(std::u16string& text) override;
};

class CXDPageRewriter final : public CXDSheetMarkupRewriter {
 public:
  // E_POINTER for a null output or composer.
  static HRESULT create(IPrintWriteStream* output, CXDSheetComposer* composer, ComPtr<CXDPageRewriter>* out);

 private:
  friend class CXDSheetMarkupRewriter;
  using CXDSheetMarkupRewriter::CXDSheetMarkupRewriter;
  HRESULT start_page(std::u16string& text, ISAXAttributes* attributes) override;
  HRESULT end_page(std::u16string& text) override;
};
