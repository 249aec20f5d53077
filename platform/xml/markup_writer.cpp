// MarkupWriter: SAX events back to markup, in the manner of MXXMLWriter.

#include "xml_internal.h"

#include <platform/boundary.h>
#include <platform/xml_chars.h>
#include <platform/xml_sax.h>

#include <new>

namespace platform::xml {

namespace {

// A null pointer or a length of zero or less gives an empty view, so SAX arguments can be passed
// on as they come; no terminating zero is read.
std::u16string_view view(const WCHAR* s, int cch) {
  return s && cch > 0 ? std::u16string_view(s, static_cast<size_t>(cch)) : std::u16string_view();
}

}  // namespace

ComPtr<MarkupWriter> MarkupWriter::create() {
  return ComPtr<MarkupWriter>::adopt(new MarkupWriter());
}

// Decides where emit() sends what follows. Text already gathered in text_ stays there; a null
// stream makes emit() gather again.
void MarkupWriter::put_output(ISequentialStream* stream) {
  stream_ = ComPtr<ISequentialStream>(stream);
}

// Without a stream the UTF-16 text is appended to text_; with one it is turned into UTF-8 and
// written at once, so a write error reaches the handler call that caused it.
HRESULT MarkupWriter::emit(std::u16string_view text) {
  if (!stream_) {
    text_ += text;
    return S_OK;
  }
  const Status st = detail::write_all(stream_.get(), detail::u8(text));
  return st ? S_OK : st.error().code;
}

// startElement() leaves its tag without ">" so that endElement() can still choose "/>". Whatever
// writes content in between has to call this first, or the content would land inside the tag.
HRESULT MarkupWriter::close_start_tag() {
  if (!start_tag_open_) return S_OK;
  start_tag_open_ = false;
  return emit(u">");
}

HRESULT MarkupWriter::putDocumentLocator(ISAXLocator*) {
  return S_OK;
}

HRESULT MarkupWriter::startDocument() {
  return com_guard([&] {
    start_tag_open_ = false;
    // The declaration names the encoding emit() really produces: UTF-8 on a stream, UTF-16 in
    // text_.
    if (omit_declaration_) return S_OK;
    return emit(stream_ ? u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                        : u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
  });
}

HRESULT MarkupWriter::endDocument() {
  return com_guard([&] { return close_start_tag(); });
}

// Nothing is written for a mapping: SaxReader lists the xmlns attributes among the tag's
// attributes, and startElement() writes them from there. Writing them here too would repeat them.
HRESULT MarkupWriter::startPrefixMapping(const WCHAR*, int, const WCHAR*, int) {
  return S_OK;
}
HRESULT MarkupWriter::endPrefixMapping(const WCHAR*, int) {
  return S_OK;
}

HRESULT MarkupWriter::startElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qname,
                                   int cch_qname, ISAXAttributes* attributes) {
  return com_guard([&]() -> HRESULT {
    if (HRESULT hr = close_start_tag(); FAILED(hr)) return hr;
    std::u16string tag = u"<";
    tag += view(qname, cch_qname);
    int count = 0;
    if (attributes && SUCCEEDED(attributes->getLength(&count))) {
      for (int i = 0; i < count; ++i) {
        const WCHAR *name = nullptr, *value = nullptr;
        int cn = 0, cv = 0;
        // An attribute whose name or value cannot be had is left out; the others are still
        // written.
        if (FAILED(attributes->getQName(i, &name, &cn)) ||
            FAILED(attributes->getValue(i, &value, &cv)))
          continue;
        tag += u' ';
        tag += view(name, cn);
        tag += u"=\"";
        detail::append_escaped_attribute(tag, view(value, cv));
        tag += u'"';
      }
    }
    if (HRESULT hr = emit(tag); FAILED(hr)) return hr;
    start_tag_open_ = true;
    return S_OK;
  });
}

HRESULT MarkupWriter::endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qname,
                                 int cch_qname) {
  return com_guard([&]() -> HRESULT {
    // The flag is still set only if nothing came since the start tag: "<a" then ends as "<a/>",
    // without the name being written again.
    if (start_tag_open_) {
      start_tag_open_ = false;
      return emit(u"/>");
    }
    std::u16string tag = u"</";
    tag += view(qname, cch_qname);
    tag += u'>';
    return emit(tag);
  });
}

HRESULT MarkupWriter::characters(const WCHAR* chars, int cch) {
  return com_guard([&]() -> HRESULT {
    // Done even for an empty run, so an element given zero characters comes out as "<a></a>", not
    // "<a/>".
    if (HRESULT hr = close_start_tag(); FAILED(hr)) return hr;
    std::u16string text;
    detail::append_escaped_text(text, view(chars, cch));
    return emit(text);
  });
}

HRESULT MarkupWriter::ignorableWhitespace(const WCHAR* chars, int cch) {
  return characters(chars, cch);
}

HRESULT MarkupWriter::processingInstruction(const WCHAR* target, int cch_target, const WCHAR* data,
                                            int cch_data) {
  return com_guard([&]() -> HRESULT {
    if (HRESULT hr = close_start_tag(); FAILED(hr)) return hr;
    std::u16string pi = u"<?";
    pi += view(target, cch_target);
    // The space belongs to the data: "<?t d?>" with it, "<?t?>" without.
    if (cch_data > 0) {
      pi += u' ';
      pi += without_non_xml_chars(view(data, cch_data));
    }
    pi += u"?>";
    return emit(pi);
  });
}

HRESULT MarkupWriter::skippedEntity(const WCHAR* name, int cch) {
  return com_guard([&]() -> HRESULT {
    if (HRESULT hr = close_start_tag(); FAILED(hr)) return hr;
    std::u16string reference(1, u'&');
    reference += view(name, cch);
    reference += u';';
    return emit(reference);
  });
}

}  // namespace platform::xml
