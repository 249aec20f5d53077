// The one rewriter of page markup the filters share: a SAX content handler
// that writes a page's markup back, element by element, while the SAX reader
// parses it. What every rewrite does is here: the XML declaration, start
// tags whose ">" waits until the next event shows whether the element has
// content (an element without any closes as "/>"), every attribute value
// written escaped (the reader hands values over with their references
// resolved, so a "<", "&" or quotation mark written back raw would break the
// markup), elements left out with all they hold, and character data, white
// space and processing instructions dropped (fixed page markup holds none
// that counts). A filter's rewriter keeps only what differs: what it inserts
// into the page or wraps around it.
#pragma once

#include <platform/comptr.h>
#include <platform/xml_sax.h>
#include <platform/xps.h>

#include <functional>
#include <string>
#include <string_view>

#include "markup_text.h"
#include "sax_markup_writer.h"
#include "xd_exception.h"

class CXDPageMarkupRewriter : public CXDSaxMarkupWriter {
 public:
  // The XML declaration. A rewriter that writes part of another page
  // overrides it to write nothing.
  HRESULT STDMETHODCALLTYPE startDocument() override;
  // start_element and end_element with the element's qualified name, an
  // exception thrown in them turned into its HRESULT. Inside an element
  // being left out (drop_element) they are not called.
  HRESULT STDMETHODCALLTYPE startElement(const WCHAR* uri, int cch_uri, const WCHAR* local_name,
                                         int cch_local_name, const WCHAR* qname, int cch_qname,
                                         ISAXAttributes* attributes) final;
  HRESULT STDMETHODCALLTYPE endElement(const WCHAR* uri, int cch_uri, const WCHAR* local_name,
                                       int cch_local_name, const WCHAR* qname, int cch_qname) final;

  static constexpr std::u16string_view kXmlDeclaration = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>";
  static constexpr std::u16string_view kFixedPage = u"FixedPage";

  // A page's resources move with its content into the Canvas that takes
  // the page element's place: "FixedPage.Resources" becomes
  // "Canvas.Resources", every other name stays.
  static std::u16string_view as_canvas_content(std::u16string_view name);

  // The markup goes into another part than source_part, the page it comes
  // from: copy_start_tag writes each relative reference to a part
  // absolute, as it named it from source_part (RebasePartReferences).
  void rebase_references_from(std::u16string_view source_part) { rebase_from_ = source_part; }

 protected:
  // output: where the markup goes (held); null for a rewriter that
  // overrides write_markup.
  explicit CXDPageMarkupRewriter(IPrintWriteStream* output) : output_(output) {}
  ~CXDPageMarkupRewriter() override = default;

  virtual HRESULT start_element(std::u16string_view name, ISAXAttributes* attributes) = 0;
  virtual HRESULT end_element(std::u16string_view name) = 0;
  // Where the markup goes: by default the output stream through the
  // buffer; E_FAIL without an output stream.
  virtual HRESULT write_markup(std::u16string_view text);

  // The text to the output; an empty text writes nothing.
  HRESULT emit(std::u16string_view text) { return text.empty() ? S_OK : write_markup(text); }

  // ">" when the last start tag is still open; it counts as closed then.
  void close_open_tag(std::u16string& text);
  // The start tag "<name" with every attribute, left open; references
  // rebased when the markup moves to another part.
  HRESULT copy_start_tag(std::u16string& text, std::u16string_view name, ISAXAttributes* attributes);
  // The start tag last written waits for its ">".
  void leave_tag_open() { tag_open_ = true; }
  // "/>" when the element's own start tag is still open, else "</name>".
  void end_tag(std::u16string& text, std::u16string_view name);

  // From start_element: the element just started is left out, with all
  // it holds, up to and including its end.
  void drop_element() { drop_depth_ = 1; }
  bool dropping() const { return drop_depth_ > 0; }

  ComPtr<IPrintWriteStream> output_;

 private:
  bool tag_open_ = false;
  int drop_depth_ = 0;
  std::u16string rebase_from_;  // empty: references are written as they came
};

// What became of a page rewrite: whether target's write stream was opened
// (after which its old content is gone whatever the result) and the result.
struct PageRewrite {
  bool target_written = false;
  HRESULT result = E_UNEXPECTED;
};

// Makes the rewriter that writes into output.
using PageRewriterFactory = std::function<HRESULT(IPrintWriteStream* output, ComPtr<CXDPageMarkupRewriter>* out)>;

// Writes source's markup through the rewriter make makes into target's new
// content (source may be target: the new content replaces the old when the
// write stream closes). Everything that can fail without touching target
// comes first, so a failure before the parse leaves target as it was.
PageRewrite RewritePage(IPartBase* source, IFixedPage* target, const PageRewriterFactory& make);

// The same with the rewriter R::create(output, args..., &rewriter) makes.
template <class R, class... A>
PageRewrite RewritePageWith(IPartBase* source, IFixedPage* target, const A&... args) {
  return RewritePage(source, target, [&](IPrintWriteStream* output, ComPtr<CXDPageMarkupRewriter>* out) {
    ComPtr<R> made;
    const HRESULT hr = R::create(output, args..., &made);
    *out = made;
    return hr;
  });
}

// A CXDString's text as a view (empty for a string without a block).
inline std::u16string_view view_of(const CXDString& text) {
  return text.get() ? std::u16string_view(text.get()) : std::u16string_view();
}

// The number of a start tag's attributes; 0 for none or a list that cannot
// say (for_each_attribute then reports its failure).
inline int attribute_count(ISAXAttributes* attributes) {
  int count = 0;
  if (!attributes || FAILED(attributes->getLength(&count)) || count < 0) return 0;
  return count;
}

// Calls each(name, value) for the attributes of a start tag in their order,
// by qualified name. A failure of the list or of each ends the walk and is
// returned.
template <class F>
HRESULT for_each_attribute(ISAXAttributes* attributes, F&& each) {
  if (!attributes) return S_OK;
  int count = 0;
  if (const HRESULT hr = attributes->getLength(&count); FAILED(hr)) return hr;
  for (int i = 0; i < count; ++i) {
    const WCHAR *qname = nullptr, *value = nullptr;
    int cch_qname = 0, cch_value = 0;
    if (const HRESULT hr = attributes->getQName(i, &qname, &cch_qname); FAILED(hr)) return hr;
    if (const HRESULT hr = attributes->getValue(i, &value, &cch_value); FAILED(hr)) return hr;
    if (const HRESULT hr = each(sax_text(qname, cch_qname), sax_text(value, cch_value)); FAILED(hr)) return hr;
  }
  return S_OK;
}
