/*
 * Turns SAX events back into markup and runs the parse that produces them. RewritePage opens the
 * source, then the target, has the factory make a rewriter and feeds it the parse; startElement
 * and endElement pass each event to the derived class unless it lies in a dropped element. The
 * derived class builds its text with the tag helpers, which share one open-tag flag, and sends it
 * out through emit.
 */
#include "page_markup_rewriter.h"

#include "part_references.h"
#include "stream_adapters.h"

HRESULT CXDPageMarkupRewriter::startDocument() {
  return xd_guard([&] { return emit(kXmlDeclaration); });
}

HRESULT CXDPageMarkupRewriter::startElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qname,
                                            int cch_qname, ISAXAttributes* attributes) {
  // The depth counts open elements within the dropped one. Dropping <a><b/></a> runs 1, 2, 1, 0,
  // so the end of <a> is swallowed too and the next event is handled normally.
  if (drop_depth_ > 0) {
    ++drop_depth_;
    return S_OK;
  }
  return xd_guard([&] { return start_element(sax_text(qname, cch_qname), attributes); });
}

HRESULT CXDPageMarkupRewriter::endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qname,
                                          int cch_qname) {
  if (drop_depth_ > 0) {
    --drop_depth_;
    return S_OK;
  }
  return xd_guard([&] { return end_element(sax_text(qname, cch_qname)); });
}

std::u16string_view CXDPageMarkupRewriter::as_canvas_content(std::u16string_view name) {
  return name == u"FixedPage.Resources" ? u"Canvas.Resources" : name;
}

HRESULT CXDPageMarkupRewriter::write_markup(std::u16string_view text) {
  if (!output_) return E_FAIL;
  return WriteText(text, output_.get());
}

void CXDPageMarkupRewriter::close_open_tag(std::u16string& text) {
  // One flag serves all nesting levels, so call this before adding a child's start tag; otherwise
  // the parent never gets its ">".
  if (tag_open_) text += u'>';
  tag_open_ = false;
}

HRESULT CXDPageMarkupRewriter::copy_start_tag(std::u16string& text, std::u16string_view name,
                                              ISAXAttributes* attributes) {
  (text += u'<') += name;
  const HRESULT hr = for_each_attribute(attributes, [&](std::u16string_view n, std::u16string_view v) {
    const auto rebased = rebase_from_.empty() ? std::nullopt : RebasePartReferences(n, v, rebase_from_);
    append_xml_attribute(text, n, rebased ? std::u16string_view(*rebased) : v);
    return S_OK;
  });
  // After a failure text holds half a tag and must not be emitted.
  if (SUCCEEDED(hr)) tag_open_ = true;
  return hr;
}

void CXDPageMarkupRewriter::end_tag(std::u16string& text, std::u16string_view name) {
  // A tag still open here can only be this element's own, provided each child's start closed its
  // parent's tag first.
  if (tag_open_) {
    text += u"/>";
  } else {
    (text += u"</") += name;
    text += u'>';
  }
  tag_open_ = false;
}

PageRewrite RewritePage(IPartBase* source, IFixedPage* target, const PageRewriterFactory& make) {
  PageRewrite done;
  if (!source || !target || !make) {
    done.result = E_POINTER;
    return done;
  }
  done.result = xd_guard([&]() -> HRESULT {
    // A write stream opened and then dropped would leave the page empty.
    platform::xml::SaxReader reader;
    ComPtr<IPrintReadStream> input;
    HRESULT hr = source->GetStream(input.put());
    if (FAILED(hr)) return hr;
    if (!input) return E_FAIL;
    input->Seek(0, STREAM_SEEK_SET, nullptr);  // a stream that cannot seek is read from where it is
    auto adapter = CXDSequentialStreamAdapter::create(input.get());
    if (!adapter) return adapter.error().code;
    ComPtr<IPrintWriteStream> output;
    if (hr = target->GetWriteStream(output.put()); FAILED(hr)) return hr;
    if (!output) return E_FAIL;
    // Set before the factory runs, so a failure in making the rewriter is also reported with the
    // old content gone.
    done.target_written = true;
    ComPtr<CXDPageMarkupRewriter> rewriter;
    hr = make(output.get(), &rewriter);
    if (SUCCEEDED(hr) && !rewriter) hr = E_POINTER;
    if (SUCCEEDED(hr)) {
      if (const Status s = reader.putContentHandler(rewriter.get()); !s) hr = s.error().code;
    }
    if (SUCCEEDED(hr)) {
      if (const Status parsed = reader.parse(adapter->get()); !parsed) hr = parsed.error().code;
    }
    // Reached after a failed factory call or parse as well; the caller still gets that earlier
    // error.
    output->Close();
    return hr;
  });
  return done;
}
