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

// One attribute of a start tag as UTF-16 the list owns; the getters hand out pointers into these
// strings.
struct Attribute {
  std::u16string uri, local, qname, value;
};

// The one type reported for attributes, which is what SAX gives for an attribute without a
// declaration.
constexpr std::u16string_view kCdata = u"CDATA";

// The attribute list handed to startElement, valid for the call: the reader
// refills it for the next tag. A handler that keeps a reference keeps the
// object alive, never the attributes of a tag.
class SaxAttributes final : public ComObject<ISAXAttributes> {
 public:
  // The tag's attributes are the first used; the rest keep their storage
  // for the tags to come.
  std::vector<Attribute> items;
  // How many entries of items belong to the current tag. Index checks and searches go by this, not
  // by items.size(): after a tag with five attributes and one with two, three entries at the back
  // still hold old text.
  size_t used = 0;

  HRESULT STDMETHODCALLTYPE getLength(int* length) override {
    if (!length) return E_POINTER;
    *length = static_cast<int>(used);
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
    // The six pointers are checked before anything is written. The first part() then checks the
    // index for all three, which is why the second one's result can be dropped.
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
    // When nothing matches, *index has been set to -1 as well.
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
    // The answer is the same for each attribute, but an index past the tag's attributes must still
    // fail as it does in the other getters.
    if (index < 0 || static_cast<size_t>(index) >= used) return E_INVALIDARG;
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
    // A name that is not found arrives in part() as index -1 and comes back as E_INVALIDARG, so it
    // needs no check of its own.
    return part(find_name(uri, cch_uri, local_name, cch_local_name), &Attribute::value, value, cch);
  }
  HRESULT STDMETHODCALLTYPE getValueFromQName(const WCHAR* qname, int cch_qname,
                                              const WCHAR** value, int* cch) override {
    if (!qname) return E_POINTER;
    return part(find_qname(qname, cch_qname), &Attribute::value, value, cch);
  }

 private:
  // Behind the getters by index: field picks which string of the entry is handed out. The pointer
  // leads into items, so it holds only until the reader fills the list for the next tag.
  HRESULT part(int index, std::u16string Attribute::*field, const WCHAR** text, int* cch) {
    if (!text || !cch) return E_POINTER;
    if (index < 0 || static_cast<size_t>(index) >= used) return E_INVALIDARG;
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
  // Exact comparison of both parts, first match wins, -1 for none. Lengths below zero count as
  // empty. A declaration such as xmlns:p is found under an empty URI and the local name "p", as
  // on_start_element() stores it.
  int find_name(const WCHAR* uri, int cch_uri, const WCHAR* local, int cch_local) const {
    const std::u16string_view u(uri, static_cast<size_t>(std::max(cch_uri, 0)));
    const std::u16string_view l(local, static_cast<size_t>(std::max(cch_local, 0)));
    for (size_t i = 0; i < used; ++i)
      if (items[i].uri == u && items[i].local == l) return static_cast<int>(i);
    return -1;
  }
  int find_qname(const WCHAR* qname, int cch) const {
    const std::u16string_view q(qname, static_cast<size_t>(std::max(cch, 0)));
    for (size_t i = 0; i < used; ++i)
      if (items[i].qname == q) return static_cast<int>(i);
    return -1;
  }
};

// What the callbacks of one parse share. It lives on the stack of parse_utf8(), which also keeps
// the handler alive, hence the plain pointer. The scanner walks over the same UTF-8 the parser
// reads, so text must outlive this object.
struct SaxState {
  SaxState(ISAXContentHandler* h, std::string_view text) : handler(h), scanner(text) {}
  ISAXContentHandler* handler;
  detail::StartTagScanner scanner;
  ComPtr<SaxAttributes> attributes = make_com<SaxAttributes>();
  std::vector<std::vector<std::u16string>> declared;  // prefixes per open element
  // The handler gets pointers into these strings; the next event overwrites them.
  std::u16string uri, local, qname, text, data;
  // Kept from tag to tag, so that a page's thousands of start tags reuse
  // their storage.
  std::vector<bool> taken;
  std::string scratch;
};

// ctx is the parser context itself. Its _private must point to the ParseSession, and that one's
// sax to the SaxState, before the first event arrives.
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
  // Once something has gone wrong the handler hears nothing more, even if libxml2 still sends
  // events while it winds down. This also keeps the first failure in handler_hr from being
  // overwritten by a later one.
  if (FAILED(s.handler_hr) || s.error_seen || s.dtd_seen) return;
  HRESULT hr;
  // No exception may travel on from here: the caller is libxml2, and its C frames cannot be
  // unwound.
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

// UTF-8 into out, reusing its storage.
void assign(std::u16string& out, std::string_view utf8) {
  // Room for one unit per byte, which is exact as long as the text is ASCII, the common case that
  // needs no new string.
  out.resize(utf8.size());
  size_t n = 0;
  bool ascii = true;
  for (const char c : utf8) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
    out[n++] = static_cast<char16_t>(c);
  }
  if (ascii) {
    out.resize(n);
    return;
  }
  // The first byte from 0x80 up ends the quick way. What was copied so far is dropped and the
  // whole text is converted from its beginning.
  out = u16(utf8);
}

// Prefix "x" and local name "a" give "x:a"; a null prefix gives "a". The parts are joined in
// scratch, which is overwritten, so neither may point into it.
void assign_qualified(std::u16string& out, const xmlChar* prefix, const xmlChar* local, std::string& scratch) {
  if (!prefix) return assign(out, sv(local));
  scratch.assign(sv(prefix));
  scratch += ':';
  scratch += sv(local);
  assign(out, scratch);
}

// Whether the qualified name prefix:local (local alone without a prefix)
// is name, compared in UTF-8.
bool is_qname(std::string_view name, std::string_view prefix, std::string_view local) {
  if (prefix.empty()) return name == local;
  // The lengths are compared first: that keeps name[prefix.size()] in range and prefix and local
  // from overlapping. "xlink:href" has 5 + 1 + 4 = 10 characters.
  return name.size() == prefix.size() + 1 + local.size() && name.starts_with(prefix) && name[prefix.size()] == ':' &&
         name.ends_with(local);
}

// Without entity substitution libxml2 hands "&" in attribute values on as
// "&#38;" (its tree builder decodes that later); a raw "&" cannot occur, so
// every "&#38;" stands for one "&".
void assign_attribute_value(std::u16string& out, const xmlChar* begin, const xmlChar* end, std::string& scratch) {
  // libxml2 marks the end of an attribute value by a pointer, not by a zero, so the length has to
  // come from end.
  const std::string_view raw(reinterpret_cast<const char*>(begin), static_cast<size_t>(end - begin));
  if (raw.find("&#38;") == std::string_view::npos) return assign(out, raw);
  scratch.clear();
  // A single pass, whose output is not looked at again: "a&#38;b" becomes "a&b", and "&#38;#38;"
  // becomes "&#38;", not "&".
  for (size_t at = 0; at < raw.size();) {
    if (raw.compare(at, 5, "&#38;") == 0) {
      scratch += '&';
      at += 5;
    } else {
      scratch += raw[at++];
    }
  }
  assign(out, scratch);
}

void on_start_document(void* ctx) {
  deliver(ctx, [](SaxState& s) { return s.handler->startDocument(); });
}

void on_end_document(void* ctx) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  if (!ctxt->wellFormed) return;  // only a complete document ends
  deliver(ctx, [](SaxState& s) { return s.handler->endDocument(); });
}

// Builds the attribute list in the order the tag was written, announces the tag's prefixes, then
// calls startElement. libxml2 hands over namespace declarations as pairs (prefix, URI) and
// attributes in groups of five pointers, apart from each other; the order between the two kinds is
// known only from the scanner.
void on_start_element(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri,
                      int nb_namespaces, const xmlChar** namespaces, int nb_attributes, int,
                      const xmlChar** attributes) {
  deliver(ctx, [&](SaxState& s) -> HRESULT {
    // Must be called exactly once for each start tag, or the scanner falls out of step and gives
    // the names of another tag. Tags that deliver() skips do no harm, since no later tag is
    // delivered either.
    const auto& order = s.scanner.next();
    // Declarations first (0 .. nb_namespaces - 1), then the attributes; the
    // list follows the tag's own order, whatever the scan did not name
    // going last in that order.
    const size_t declarations = static_cast<size_t>(std::max(nb_namespaces, 0));
    const size_t total = declarations + static_cast<size_t>(std::max(nb_attributes, 0));
    auto& list = s.attributes->items;
    // Grows only, so the strings of earlier tags keep their storage.
    if (list.size() < total) list.resize(total);
    // The list counts as empty while it is being refilled; the true count is set once all entries
    // are in place.
    s.attributes->used = 0;
    s.taken.assign(total, false);
    size_t filled = 0;
    // Puts item k, counted over declarations and then attributes, into the next free entry.
    // Entries are reused, so each branch has to set all four strings.
    const auto fill = [&](size_t k) {
      Attribute& a = list[filled++];
      s.taken[k] = true;
      if (k < declarations) {
        // The prefix is null for a default declaration: xmlns="u" gets "xmlns" as local and
        // qualified name, while xmlns:p="u" gets "p" and "xmlns:p".
        const xmlChar* p = namespaces[2 * k];
        if (p) {
          assign(a.local, sv(p));
          a.qname = u"xmlns:";
          a.qname += a.local;
        } else {
          a.local = u"xmlns";
          a.qname = u"xmlns";
        }
        a.uri.clear();
        assign(a.value, sv(namespaces[2 * k + 1]));
        return;
      }
      // With two declarations, k = 3 is the second attribute, and its group starts at attributes +
      // 5.
      const xmlChar** at = attributes + 5 * (k - declarations);  // local, prefix, URI, value, value end
      assign(a.local, sv(at[0]));
      assign_qualified(a.qname, at[1], at[0], s.scratch);
      assign(a.uri, sv(at[2]));
      assign_attribute_value(a.value, at[3], at[4], s.scratch);
    };
    // Whether item k was written in the tag under this name; declarations are compared by their
    // xmlns form.
    const auto named = [&](size_t k, std::string_view name) {
      if (k < declarations) {
        const xmlChar* p = namespaces[2 * k];
        return p ? is_qname(name, "xmlns", sv(p)) : name == "xmlns";
      }
      const xmlChar** at = attributes + 5 * (k - declarations);
      return is_qname(name, sv(at[1]), sv(at[0]));
    };
    // For <e b="1" xmlns:x="u" x:c="2"> the items are 0 = xmlns:x, 1 = b, 2 = x:c. The scan gives
    // b, xmlns:x, x:c, so they are filled in the order 1, 0, 2.
    for (std::string_view name : order) {
      for (size_t k = 0; k < total; ++k) {
        // An item already taken is passed over, so none can enter the list twice, and a name that
        // fits no item is simply dropped.
        if (s.taken[k] || !named(k, name)) continue;
        fill(k);
        break;
      }
    }
    // Afterwards each item has been filled exactly once and filled equals total, whatever names
    // the scan returned.
    for (size_t k = 0; k < total; ++k)
      if (!s.taken[k]) fill(k);
    s.attributes->used = filled;

    // Own copies, because the prefixes are needed again at the end tag, long after these pointers
    // have gone.
    std::vector<std::u16string> prefixes;
    for (int i = 0; i < nb_namespaces; ++i) {
      const xmlChar* p = namespaces[2 * i];
      prefixes.push_back(p ? u16(p) : std::u16string());
      const std::u16string href = u16(namespaces[2 * i + 1]);
      if (HRESULT hr = s.handler->startPrefixMapping(prefixes.back().c_str(), len(prefixes.back()), href.c_str(),
                                                     len(href));
          FAILED(hr))
        return hr;
    }
    // Pushed for a tag without declarations too, as an empty list: on_end_element() takes one off
    // for each element, so the depth must equal the number of open elements.
    s.declared.push_back(std::move(prefixes));
    assign(s.uri, sv(uri));
    assign(s.local, sv(local));
    assign_qualified(s.qname, prefix, local, s.scratch);
    return s.handler->startElement(s.uri.c_str(), len(s.uri), s.local.c_str(), len(s.local),
                                   s.qname.c_str(), len(s.qname), s.attributes.get());
  });
}

// The counterpart of on_start_element(): endElement comes first, then the end of each prefix the
// start tag declared, in the order they were announced.
void on_end_element(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri) {
  deliver(ctx, [&](SaxState& s) -> HRESULT {
    assign(s.uri, sv(uri));
    assign(s.local, sv(local));
    assign_qualified(s.qname, prefix, local, s.scratch);
    HRESULT hr = s.handler->endElement(s.uri.c_str(), len(s.uri), s.local.c_str(), len(s.local),
                                       s.qname.c_str(), len(s.qname));
    // The check for an empty stack comes before back(), which needs at least one entry.
    if (FAILED(hr) || s.declared.empty()) return hr;
    for (const std::u16string& p : s.declared.back())
      if (HRESULT e = s.handler->endPrefixMapping(p.c_str(), len(p)); FAILED(e)) return e;
    // Only after the loop, whose p refers into the list removed here.
    s.declared.pop_back();
    return hr;
  });
}

// chars has no terminating zero; n counts its bytes. libxml2 may split one run of text over
// several calls, and each is passed on as it comes, so a handler has to join them itself.
void on_characters(void* ctx, const xmlChar* chars, int n) {
  deliver(ctx, [&](SaxState& s) {
    assign(s.text, std::string_view(reinterpret_cast<const char*>(chars), static_cast<size_t>(n)));
    return s.handler->characters(s.text.c_str(), len(s.text));
  });
}

void on_processing_instruction(void* ctx, const xmlChar* target, const xmlChar* data) {
  deliver(ctx, [&](SaxState& s) {
    // Target and data use two separate strings because both must be valid during the same handler
    // call.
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

// Reads the stream to its end before parsing starts, then goes on as for bytes in memory: decode
// to UTF-8, then parse_utf8().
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

// The text is UTF-16 already, so no encoding is detected; it is only checked and converted.
Status SaxReader::parse(std::u16string_view text) {
  auto utf8 = detail::decode_text(text);
  if (!utf8) return utf8.error();
  return parse_utf8(*utf8);
}

// Where the three parse() overloads meet. It sets up the state and the callback table, both on
// this stack, and runs the parser over them; utf8 must stay unchanged meanwhile, as the scanner
// keeps a view of it.
Status SaxReader::parse_utf8(const std::string& utf8) {
  if (!handler_) return Error{E_INVALIDARG, "xml: the SAX reader has no content handler"};
  // The handler stays alive for the parse even if it lets go of itself.
  ComPtr<ISAXContentHandler> handler = handler_;
  SaxState state(handler.get(), utf8);
  xmlSAXHandler sax{};
  // Without this mark libxml2 takes the table for a SAX1 one and does not call the two element
  // callbacks with namespaces.
  sax.initialized = XML_SAX2_MAGIC;
  sax.startDocument = on_start_document;
  sax.endDocument = on_end_document;
  sax.startElementNs = on_start_element;
  sax.endElementNs = on_end_element;
  sax.characters = on_characters;
  // The same function for white space keeps libxml2 from guessing which white
  // space is ignorable.
  sax.ignorableWhitespace = on_characters;
  // CDATA sections reach the handler as ordinary characters, with nothing to tell them apart.
  sax.cdataBlock = on_characters;
  sax.processingInstruction = on_processing_instruction;
  detail::ParseSession session;
  // This is the link state_of() follows from a callback back to the state.
  session.sax = &state;
  return detail::run_parser(utf8, &sax, session, nullptr);
}

}  // namespace platform::xml
