// SaxReader: libxml2's SAX2 events turned into ISAXContentHandler calls, with
// the attribute list of each start tag rebuilt in the tag's own order,
// namespace declarations included.

#include "xml_internal.h"

#include <platform/xml_sax.h>

#include <new>

namespace platform::xml {

using detail::sv;
using detail::u16;

namespace {

struct Attribute {
  std::u16string uri, local, qname, value;
};

constexpr std::u16string_view kCdata = u"CDATA";

// The attribute list handed to startElement, valid for the call: the reader
// refills it for the next tag. A handler that keeps a reference keeps the
// object alive, never the attributes of a tag.
class SaxAttributes final : public ComObject<ISAXAttributes> {
 public:
  std::vector<Attribute> items;

  HRESULT STDMETHODCALLTYPE getLength(int* length) override {
    if (!length) return E_POINTER;
    *length = static_cast<int>(items.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE getURI(int index, const WCHAR** uri, int* cch) override {
    return part(index, &Attribute::uri, uri, cch);
  }
  HRESULT STDMETHODCALLTYPE getLocalName(int index, const WCHAR** local_name, int* cch) override {
    return part(index, &Attribute::local, local_name, cch);
  }
  HRESULT STDMETHODCALLTYPE getQName(int index, const WCHAR** qname, int* cch) override {
    return part(index, &Attribute::qname, qname, cch);
  }
  HRESULT STDMETHODCALLTYPE getName(int index, const WCHAR** uri, int* cch_uri,
                                    const WCHAR** local_name, int* cch_local_name,
                                    const WCHAR** qname, int* cch_qname) override {
    if (!uri || !cch_uri || !local_name || !cch_local_name || !qname || !cch_qname)
      return E_POINTER;
    if (HRESULT hr = part(index, &Attribute::uri, uri, cch_uri); FAILED(hr)) return hr;
    part(index, &Attribute::local, local_name, cch_local_name);
    return part(index, &Attribute::qname, qname, cch_qname);
  }
  HRESULT STDMETHODCALLTYPE getIndexFromName(const WCHAR* uri, int cch_uri, const WCHAR* local_name,
                                             int cch_local_name, int* index) override {
    if (!index || !uri || !local_name) return E_POINTER;
    *index = find_name(uri, cch_uri, local_name, cch_local_name);
    return *index < 0 ? E_INVALIDARG : S_OK;
  }
  HRESULT STDMETHODCALLTYPE getIndexFromQName(const WCHAR* qname, int cch_qname,
                                              int* index) override {
    if (!index || !qname) return E_POINTER;
    *index = find_qname(qname, cch_qname);
    return *index < 0 ? E_INVALIDARG : S_OK;
  }
  HRESULT STDMETHODCALLTYPE getType(int index, const WCHAR** type, int* cch) override {
    if (!type || !cch) return E_POINTER;
    if (index < 0 || static_cast<size_t>(index) >= items.size()) return E_INVALIDARG;
    return cdata(type, cch);
  }
  HRESULT STDMETHODCALLTYPE getTypeFromName(const WCHAR* uri, int cch_uri, const WCHAR* local_name,
                                            int cch_local_name, const WCHAR** type,
                                            int* cch) override {
    if (!type || !cch || !uri || !local_name) return E_POINTER;
    if (find_name(uri, cch_uri, local_name, cch_local_name) < 0) return E_INVALIDARG;
    return cdata(type, cch);
  }
  HRESULT STDMETHODCALLTYPE getTypeFromQName(const WCHAR* qname, int cch_qname, const WCHAR** type,
                                             int* cch) override {
    if (!type || !cch || !qname) return E_POINTER;
    if (find_qname(qname, cch_qname) < 0) return E_INVALIDARG;
    return cdata(type, cch);
  }
  HRESULT STDMETHODCALLTYPE getValue(int index, const WCHAR** value, int* cch) override {
    return part(index, &Attribute::value, value, cch);
  }
  HRESULT STDMETHODCALLTYPE getValueFromName(const WCHAR* uri, int cch_uri, const WCHAR* local_name,
                                             int cch_local_name, const WCHAR** value,
                                             int* cch) override {
    if (!uri || !local_name) return E_POINTER;
    return part(find_name(uri, cch_uri, local_name, cch_local_name), &Attribute::value, value, cch);
  }
  HRESULT STDMETHODCALLTYPE getValueFromQName(const WCHAR* qname, int cch_qname,
                                              const WCHAR** value, int* cch) override {
    if (!qname) return E_POINTER;
    return part(find_qname(qname, cch_qname), &Attribute::value, value, cch);
  }

 private:
  HRESULT part(int index, std::u16string Attribute::*field, const WCHAR** text, int* cch) {
    if (!text || !cch) return E_POINTER;
    if (index < 0 || static_cast<size_t>(index) >= items.size()) return E_INVALIDARG;
    const std::u16string& s = items[static_cast<size_t>(index)].*field;
    *text = s.c_str();
    *cch = static_cast<int>(s.size());
    return S_OK;
  }
  static HRESULT cdata(const WCHAR** type, int* cch) {
    *type = kCdata.data();
    *cch = static_cast<int>(kCdata.size());
    return S_OK;
  }
  int find_name(const WCHAR* uri, int cch_uri, const WCHAR* local, int cch_local) const {
    const std::u16string_view u(uri, static_cast<size_t>(std::max(cch_uri, 0)));
    const std::u16string_view l(local, static_cast<size_t>(std::max(cch_local, 0)));
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].uri == u && items[i].local == l) return static_cast<int>(i);
    return -1;
  }
  int find_qname(const WCHAR* qname, int cch) const {
    const std::u16string_view q(qname, static_cast<size_t>(std::max(cch, 0)));
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].qname == q) return static_cast<int>(i);
    return -1;
  }
};

struct SaxState {
  SaxState(ISAXContentHandler* h, std::string_view text) : handler(h), scanner(text) {}
  ISAXContentHandler* handler;
  detail::StartTagScanner scanner;
  ComPtr<SaxAttributes> attributes = make_com<SaxAttributes>();
  std::vector<std::vector<std::u16string>> declared;  // prefixes per open element
  std::u16string uri, local, qname, text, data;
};

detail::ParseSession& session_of(void* ctx) {
  return *static_cast<detail::ParseSession*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}
SaxState& state_of(void* ctx) {
  return *static_cast<SaxState*>(session_of(ctx).sax);
}

// Runs one handler call; a failure (or an exception thrown below us) stops
// the parser, and parse() returns it.
template <class F>
void deliver(void* ctx, F&& call) {
  detail::ParseSession& s = session_of(ctx);
  if (FAILED(s.handler_hr) || s.error_seen || s.dtd_seen) return;
  HRESULT hr;
  try {
    hr = call(state_of(ctx));
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  } catch (...) {
    hr = E_FAIL;
  }
  if (FAILED(hr)) {
    s.handler_hr = hr;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
  }
}

int len(const std::u16string& s) {
  return static_cast<int>(s.size());
}

std::u16string qualified(const xmlChar* prefix, const xmlChar* local) {
  return prefix ? u16(std::string(sv(prefix)) + ":" + std::string(sv(local))) : u16(local);
}

// Without entity substitution libxml2 hands "&" in attribute values on as
// "&#38;" (its tree builder decodes that later); a raw "&" cannot occur, so
// every "&#38;" stands for one "&".
std::u16string attribute_value(const xmlChar* begin, const xmlChar* end) {
  const std::string_view raw(reinterpret_cast<const char*>(begin), static_cast<size_t>(end - begin));
  std::string v;
  v.reserve(raw.size());
  for (size_t at = 0; at < raw.size();) {
    if (raw.compare(at, 5, "&#38;") == 0) {
      v += '&';
      at += 5;
    } else {
      v += raw[at++];
    }
  }
  return u16(v);
}

void on_start_document(void* ctx) {
  deliver(ctx, [](SaxState& s) { return s.handler->startDocument(); });
}

void on_end_document(void* ctx) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  if (!ctxt->wellFormed) return;  // only a complete document ends
  deliver(ctx, [](SaxState& s) { return s.handler->endDocument(); });
}

void on_start_element(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri,
                      int nb_namespaces, const xmlChar** namespaces, int nb_attributes, int,
                      const xmlChar** attributes) {
  deliver(ctx, [&](SaxState& s) -> HRESULT {
    const auto& order = s.scanner.next();
    std::vector<Attribute> declarations, plain;
    std::vector<std::u16string> prefixes;
    for (int i = 0; i < nb_namespaces; ++i) {
      const xmlChar* p = namespaces[2 * i];
      Attribute a;
      a.local = p ? u16(p) : u"xmlns";
      a.qname = p ? u"xmlns:" + a.local : u"xmlns";
      a.value = u16(namespaces[2 * i + 1]);
      prefixes.push_back(p ? a.local : std::u16string());
      declarations.push_back(std::move(a));
    }
    for (int i = 0; i < nb_attributes; ++i) {
      const xmlChar** at = attributes + 5 * i;  // local, prefix, URI, value, value end
      Attribute a;
      a.local = u16(at[0]);
      a.qname = qualified(at[1], at[0]);
      a.uri = u16(at[2]);
      a.value = attribute_value(at[3], at[4]);
      plain.push_back(std::move(a));
    }
    // The tag's own order; whatever the scan did not name follows.
    auto& list = s.attributes->items;
    list.clear();
    for (std::string_view name : order) {
      const std::u16string q = u16(name);
      for (auto* pool : {&declarations, &plain})
        for (auto& a : *pool)
          if (!a.qname.empty() && a.qname == q) {
            list.push_back(std::move(a));
            a.qname.clear();
          }
    }
    for (auto* pool : {&declarations, &plain})
      for (auto& a : *pool)
        if (!a.qname.empty()) list.push_back(std::move(a));

    for (size_t i = 0; i < prefixes.size(); ++i) {
      const std::u16string href = u16(namespaces[2 * i + 1]);
      if (HRESULT hr = s.handler->startPrefixMapping(prefixes[i].c_str(), len(prefixes[i]),
                                                     href.c_str(), len(href));
          FAILED(hr))
        return hr;
    }
    s.declared.push_back(std::move(prefixes));
    s.uri = u16(uri);
    s.local = u16(local);
    s.qname = qualified(prefix, local);
    return s.handler->startElement(s.uri.c_str(), len(s.uri), s.local.c_str(), len(s.local),
                                   s.qname.c_str(), len(s.qname), s.attributes.get());
  });
}

void on_end_element(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri) {
  deliver(ctx, [&](SaxState& s) -> HRESULT {
    s.uri = u16(uri);
    s.local = u16(local);
    s.qname = qualified(prefix, local);
    HRESULT hr = s.handler->endElement(s.uri.c_str(), len(s.uri), s.local.c_str(), len(s.local),
                                       s.qname.c_str(), len(s.qname));
    if (FAILED(hr) || s.declared.empty()) return hr;
    for (const std::u16string& p : s.declared.back())
      if (HRESULT e = s.handler->endPrefixMapping(p.c_str(), len(p)); FAILED(e)) return e;
    s.declared.pop_back();
    return hr;
  });
}

void on_characters(void* ctx, const xmlChar* chars, int n) {
  deliver(ctx, [&](SaxState& s) {
    s.text = u16(std::string_view(reinterpret_cast<const char*>(chars), static_cast<size_t>(n)));
    return s.handler->characters(s.text.c_str(), len(s.text));
  });
}

void on_processing_instruction(void* ctx, const xmlChar* target, const xmlChar* data) {
  deliver(ctx, [&](SaxState& s) {
    s.text = u16(target);
    s.data = u16(data);
    return s.handler->processingInstruction(s.text.c_str(), len(s.text), s.data.c_str(),
                                            len(s.data));
  });
}

}  // namespace

Status SaxReader::putContentHandler(ISAXContentHandler* handler) {
  handler_ = ComPtr<ISAXContentHandler>(handler);
  return {};
}

Status SaxReader::parse(ISequentialStream* input) {
  auto raw = detail::read_stream(input);
  if (!raw) return raw.error();
  return parse(std::span<const std::byte>(*raw));
}

Status SaxReader::parse(std::span<const std::byte> bytes) {
  auto utf8 = detail::decode_input(bytes);
  if (!utf8) return utf8.error();
  return parse_utf8(*utf8);
}

Status SaxReader::parse(std::u16string_view text) {
  auto utf8 = detail::decode_text(text);
  if (!utf8) return utf8.error();
  return parse_utf8(*utf8);
}

Status SaxReader::parse_utf8(const std::string& utf8) {
  if (!handler_) return Error{E_INVALIDARG, "xml: the SAX reader has no content handler"};
  // The handler stays alive for the parse even if it lets go of itself.
  ComPtr<ISAXContentHandler> handler = handler_;
  SaxState state(handler.get(), utf8);
  xmlSAXHandler sax{};
  sax.initialized = XML_SAX2_MAGIC;
  sax.startDocument = on_start_document;
  sax.endDocument = on_end_document;
  sax.startElementNs = on_start_element;
  sax.endElementNs = on_end_element;
  sax.characters = on_characters;
  // The same function for white space keeps libxml2 from guessing which white
  // space is ignorable.
  sax.ignorableWhitespace = on_characters;
  sax.cdataBlock = on_characters;
  sax.processingInstruction = on_processing_instruction;
  detail::ParseSession session;
  session.sax = &state;
  return detail::run_parser(utf8, &sax, session, nullptr);
}

}  // namespace platform::xml
