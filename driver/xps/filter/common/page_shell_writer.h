// Writes the outline of a page: the XML declaration and the FixedPage element
// of the page being parsed, with its attributes and none of its content, its
// width and height exchanged when the page is to be turned.
#pragma once

#include <functional>

#include "page_markup_rewriter.h"

enum XDShellOrientation : int32_t {
  kShellLandscape = 0,  // a page taller than wide is turned
  kShellPortrait = 1,   // a page wider than tall is turned
  kShellKeepShape = 2,
};

class CXDPageShellWriter final : public CXDPageMarkupRewriter {
 public:
  // Markup that goes right after the FixedPage start tag, asked for when the
  // tag has been written; its failure ends the parse.
  using ContentSource = std::function<HRESULT(std::u16string* markup)>;

  // output: the new page's stream (held). orientation: one of the above;
  // anything else keeps the shape.
  static ComPtr<CXDPageShellWriter> create(IPrintWriteStream* output, int32_t orientation,
                                           ContentSource content = {});
  // Every event fails with E_FAIL without an output stream.

 private:
  CXDPageShellWriter(IPrintWriteStream* output, int32_t orientation, ContentSource content);
  ~CXDPageShellWriter() override = default;

  // Only an element named exactly "FixedPage" is written. Every attribute
  // value is written escaped. A Width or Height that is missing, no number,
  // 0 or infinite fails with E_FAIL and writes nothing.
  HRESULT start_element(std::u16string_view name, ISAXAttributes* attributes) override;
  HRESULT end_element(std::u16string_view name) override;

  int32_t orientation_;
  BOOL swap_allowed_;
  ContentSource content_;
};
