// Writes the outline of a page: the XML declaration and the FixedPage element
// of the page being parsed, with its attributes and none of its content, its
// width and height exchanged when the page is to be turned.
#pragma once

#include <functional>

#include "sax_markup_writer.h"

enum XDShellOrientation : int32_t {
  kShellLandscape = 0,  // a page taller than wide is turned
  kShellPortrait = 1,   // a page wider than tall is turned
  kShellKeepShape = 2,
};

class CXDPageShellWriter final : public CXDSaxMarkupWriter {
 public:
  // Markup that goes right after the FixedPage start tag, asked for when the
  // tag has been written; its failure ends the parse.
  using ContentSource = std::function<HRESULT(CXDString* markup)>;

  // output: the new page's stream (held). orientation: one of the above;
  // anything else keeps the shape.
  static ComPtr<CXDPageShellWriter> create(IPrintWriteStream* output, int32_t orientation,
                                           ContentSource content = {});

  // The XML declaration; E_FAIL without an output stream.
  HRESULT STDMETHODCALLTYPE startDocument() override;
  // Only an element named exactly "FixedPage" is written. Every attribute
  // value is written escaped. A Width or Height that is missing, no number,
  // 0 or infinite fails with E_FAIL and writes nothing.
  HRESULT STDMETHODCALLTYPE startElement(const WCHAR* uri, int cch_uri, const WCHAR* local_name,
                                         int cch_local_name, const WCHAR* qname, int cch_qname,
                                         ISAXAttributes* attributes) override;
  HRESULT STDMETHODCALLTYPE endElement(const WCHAR* uri, int cch_uri, const WCHAR* local_name,
                                       int cch_local_name, const WCHAR* qname, int cch_qname) override;

 private:
  CXDPageShellWriter(IPrintWriteStream* output, int32_t orientation, ContentSource content);
  ~CXDPageShellWriter() override = default;

  ComPtr<IPrintWriteStream> output_;
  int32_t orientation_;
  BOOL swap_allowed_;
  ContentSource content_;
};
