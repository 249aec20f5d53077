// The SAX handlers that carry a logical page's markup onto a sheet.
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
// Both escape every attribute value they write back and drop character data.
#pragma once

#include <string_view>

#include "sax_markup_writer.h"
#include "sheet_composer.h"

// The state both handlers keep between events: whether the start tag of the
// element last started still waits for its ">" (an element whose tag is
// still open when it ends had no content and closes as "/>").
// endDocument (the base's) writes out what is buffered.
class CXDPageMarkupHandler : public CXDSaxMarkupWriter {
 protected:
  CXDPageMarkupHandler(IPrintWriteStream* output, CXDSheetComposer* composer)
      : output_(output), composer_(composer) {}

  HRESULT emit(CXDString& text) { return text.GetLength() == 0 ? S_OK : Write(&text, output_.get()); }
  // ">" when a start tag is open; the tag counts as closed from then on.
  void close_open_tag(CXDString& text);
  // "/>" when the element's own start tag is still open, else "</name>".
  void end_tag(CXDString& text, std::u16string_view name);

  ComPtr<IPrintWriteStream> output_;
  CXDSheetComposer* composer_;  // owns the page being handled, outlives the parse
  bool tag_open_ = false;
};

class CXDPageCopier final : public CXDPageMarkupHandler {
 public:
  // E_UNEXPECTED for a null output, E_POINTER for a null composer.
  static HRESULT create(IPrintWriteStream* output, CXDSheetComposer* composer, ComPtr<CXDPageCopier>* out);

  HRESULT STDMETHODCALLTYPE startElement(const WCHAR* uri, int cch_uri, const WCHAR* local_name,
                                         int cch_local_name, const WCHAR* qname, int cch_qname,
                                         ISAXAttributes* attributes) override;
  HRESULT STDMETHODCALLTYPE endElement(const WCHAR* uri, int cch_uri, const WCHAR* local_name,
                                       int cch_local_name, const WCHAR* qname, int cch_qname) override;

 private:
  using CXDPageMarkupHandler::CXDPageMarkupHandler;
  ~CXDPageCopier() override = default;
};

class CXDPageRewriter final : public CXDPageMarkupHandler {
 public:
  // E_POINTER for a null output or composer.
  static HRESULT create(IPrintWriteStream* output, CXDSheetComposer* composer, ComPtr<CXDPageRewriter>* out);

  HRESULT STDMETHODCALLTYPE startDocument() override;
  HRESULT STDMETHODCALLTYPE startElement(const WCHAR* uri, int cch_uri, const WCHAR* local_name,
                                         int cch_local_name, const WCHAR* qname, int cch_qname,
                                         ISAXAttributes* attributes) override;
  HRESULT STDMETHODCALLTYPE endElement(const WCHAR* uri, int cch_uri, const WCHAR* local_name,
                                       int cch_local_name, const WCHAR* qname, int cch_qname) override;

 private:
  using CXDPageMarkupHandler::CXDPageMarkupHandler;
  ~CXDPageRewriter() override = default;
};
