// Inside the XML stand-in: the only code that sees libxml2.
//
// How the DOM sits on libxml2:
// - Every Document has one DocState owning a libxml2 tree. Parsing never
//   uses a dictionary (XML_PARSE_NODICT), so nodes own their strings and can
//   be moved and freed one by one.
// - Nodes are never freed while the document lives: a removed or created
//   node is a "detached root" kept in the DocState and freed with it, so any
//   handle stays valid. A reload retires the old tree the same way, unless no
//   node handle exists, in which case everything old is freed at once.
// - Namespace declarations are libxml2 xmlNs entries in an element's nsDef.
//   Attributes and declarations both carry an order stamp in their _private
//   field (the source start tag's order when parsed, increasing numbers when
//   added), which gives the one attribute order the DOM shows.
// - Elements and attributes made by the DOM (createNode, copies from other
//   documents) point at "loose" xmlNs entries that no element declares; a
//   declaration removed from an element becomes loose too. The serializer
//   declares whatever a name needs and its scope lacks.
#pragma once

#include <platform/text.h>
#include <platform/xml_chars.h>
#include <platform/xml_dom.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace platform::xml::detail {

constexpr size_t kMaxInputBytes = size_t(128) << 20;
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

// --- text --------------------------------------------------------------------
inline std::string_view sv(const xmlChar* s) {
  return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}
inline const xmlChar* xc(const std::string& s) {
  return reinterpret_cast<const xmlChar*>(s.c_str());
}
inline std::u16string u16(std::string_view s) {
  return platform::to_utf16(s);
}
inline std::u16string u16(const xmlChar* s) {
  return platform::to_utf16(sv(s));
}
inline std::string u8(std::u16string_view s) {
  return platform::to_utf8(s);
}
bool is_xml_space(char c);
std::string_view trim_xml_space(std::string_view s);

// --- names -------------------------------------------------------------------
inline bool valid_qname(const std::string& q) {
  return !q.empty() && xmlValidateQName(xc(q), 0) == 0;
}
// "xmlns" and "xmlns:p" name namespace declarations, not attributes.
inline bool is_xmlns_name(std::string_view q) {
  return q == "xmlns" || q.substr(0, 6) == "xmlns:";
}
// The prefix such a name declares ("" for the default namespace).
inline std::string_view xmlns_prefix(std::string_view q) {
  return q == "xmlns" ? std::string_view() : q.substr(6);
}

// --- input -------------------------------------------------------------------
// Raw bytes to UTF-8 without byte-order mark: UTF-8 or UTF-16 (BOM, or the
// "<?" pattern), checked strictly; other declared encodings are refused.
Result<std::string> decode_input(std::span<const std::byte> raw);
// Text given as UTF-16 (loadXML, parse of a text) to UTF-8.
Result<std::string> decode_text(std::u16string_view text);
// Everything from the stream's position, at most kMaxInputBytes.
Result<std::vector<std::byte>> read_stream(ISequentialStream* stream);
// All of bytes, in as many writes as the stream wants; a stream that takes
// nothing is STG_E_MEDIUMFULL.
Status write_all(ISequentialStream* stream, std::string_view bytes);

// --- the order of attributes in the source -----------------------------------
// libxml2 reports namespace declarations apart from the other attributes, so
// their relative order in a start tag is lost; this scanner reads it from the
// text, which the parser has already found well-formed (and free of DTDs, so
// every start tag in the text is one element, in document order).
class StartTagScanner {
 public:
  explicit StartTagScanner(std::string_view text);
  bool has_declaration() const { return declaration_; }
  int standalone() const { return standalone_; }  // -1 not given, 0 no, 1 yes
  // The attribute names of the next start tag, in order (empty at the end).
  const std::vector<std::string_view>& next();

 private:
  std::string_view t_;
  size_t pos_ = 0;
  std::vector<std::string_view> names_;
  bool declaration_ = false;
  int standalone_ = -1;
};

// --- parsing -----------------------------------------------------------------
// State of one parse, reached from libxml2 callbacks through ctxt->_private.
struct ParseSession {
  bool dtd_seen = false;
  bool error_seen = false;
  int error_code = 0;
  int error_line = 0;
  int error_column = 0;
  std::string error_message;
  HRESULT handler_hr = S_OK;  // a SAX handler's failure
  void* sax = nullptr;        // the SAX reader's state
};

// Runs libxml2 over UTF-8 text with the fixed safe options. With sax null it
// builds a tree (handed out in *doc); otherwise it delivers to sax.
Status run_parser(const std::string& utf8, const xmlSAXHandler* sax, ParseSession& session,
                  xmlDocPtr* doc);

// --- document state ----------------------------------------------------------
struct AttrItem {
  uintptr_t stamp;
  xmlNsPtr ns;      // a namespace declaration, or
  xmlAttrPtr attr;  // an ordinary attribute
};
// An element's attributes and declarations in attribute order.
std::vector<AttrItem> ordered_attributes(xmlNodePtr element);
inline uintptr_t stamp_of(const void* p) {
  return reinterpret_cast<uintptr_t>(p);
}
std::string qualified_name(xmlNodePtr node);  // element or attribute
std::string attr_value(xmlAttrPtr attr);
std::string declaration_name(xmlNsPtr ns);  // "xmlns" or "xmlns:p"

struct DocState : std::enable_shared_from_this<DocState> {
  xmlDocPtr doc = nullptr;
  std::vector<xmlDocPtr> retired;
  std::unordered_set<xmlNodePtr> detached;  // roots of subtrees out of the tree (attributes too)
  std::vector<xmlNsPtr> loose;
  std::map<std::pair<std::string, std::string>, xmlNsPtr> loose_index;
  std::atomic<long> node_handles{0};  // Node handles other than documents
  uint64_t version = 0;               // changes with every change of the tree
  uintptr_t next_stamp = 1;
  bool preserve_white_space = false;
  bool has_declaration = false;
  int standalone = -1;
  std::u16string selection_namespaces_text;
  std::vector<std::pair<std::string, std::string>> selection_namespaces;  // prefix, URI
  // The declarations of elements that have many, by prefix (and the last
  // one, where the next goes): a root of thousands of declarations is looked
  // up by prefix for every change made to it. An element gets its entry when
  // a search first passes kIndexedDeclarations of them.
  struct Declarations {
    std::unordered_map<std::string, xmlNsPtr> by_prefix;
    xmlNsPtr last = nullptr;
  };
  std::unordered_map<xmlNodePtr, Declarations> declarations;
  static constexpr int kIndexedDeclarations = 16;

  DocState();
  ~DocState();
  DocState(const DocState&) = delete;
  DocState& operator=(const DocState&) = delete;

  void touch() { ++version; }
  void* stamp() { return reinterpret_cast<void*>(next_stamp++); }
  // A namespace no element declares (prefix empty: the default namespace).
  xmlNsPtr loose_ns(std::string_view prefix, std::string_view href);
  // Takes a node out of the tree and keeps it as a detached root.
  void detach(xmlNodePtr node);
  // Frees every tree, detached node and namespace the document holds.
  void free_all();
  // The declaration of prefix ("" for the default namespace) on element
  // itself, or null.
  xmlNsPtr declared(xmlNodePtr element, std::string_view prefix);
  // Links ns (a new declaration) last among element's, and unlinks one.
  void add_declaration(xmlNodePtr element, xmlNsPtr ns);
  bool remove_declaration(xmlNodePtr element, xmlNsPtr ns);
  // Puts a freshly parsed tree in place of the current one.
  void replace_tree(xmlDocPtr fresh, bool has_declaration, int standalone);
  // Loads UTF-8 text into this document (the current tree stays on failure).
  Status load_utf8(const std::string& utf8);
  // The document's text as save() writes it (UTF-8), or as xml() (for_save false).
  std::string serialize_document(bool for_save) const;

  // Node handles.
  Node node(xmlNodePtr n);
  Node ns_node(xmlNsPtr ns, xmlNodePtr owner);
  Document document();
  static xmlNodePtr tree_of(const Node& n);      // element, attribute, text, ..., document
  static xmlNsPtr ns_of(const Node& n);          // namespace declaration
  static xmlNodePtr ns_owner_of(const Node& n);  // its element while it declares there
  static DocState* state_of(const Node& n) { return n.doc_.get(); }
  static bool is_document(const Node& n) { return n.kind_ == Node::Kind::Document; }
  static bool is_ns(const Node& n) { return n.kind_ == Node::Kind::NsDecl; }
};

// A NamedNodeMap's attributes in order, as of a version of the document.
struct AttributeOrder {
  std::vector<AttrItem> items;
  uint64_t version = UINT64_MAX;
};

struct NodeListImpl {
  bool live = false;
  Node parent;              // live: the list is parent's children
  std::vector<Node> fixed;  // otherwise these
  long next = 0;
  mutable std::vector<Node> cache;
  mutable uint64_t cache_version = UINT64_MAX;
  const std::vector<Node>& items() const;
};

// Tree surgery that never merges text nodes or frees anything.
void link_child(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr before);
// Links attr (its stamp set) among element's attributes in stamp order.
void append_attribute(xmlNodePtr element, xmlAttrPtr attr);
// Names made with a prefix that was not declared where they were made
// ("xsi:type" set on an element not yet in the tree) take the namespace the
// prefix has where the subtree now stands, as a reload of the text would.
void bind_pending_prefixes(DocState& st, xmlNodePtr root);
// The declaration of prefix in scope at element (walking up), or null.
xmlNsPtr find_in_scope(DocState& st, xmlNodePtr element, std::string_view prefix);
void set_attribute_value(xmlDocPtr doc, xmlAttrPtr attr, const std::string& value);
xmlNsPtr new_ns(std::string_view href, std::string_view prefix);
// A copy of src (of any document) owned by st, detached; deep copies children.
xmlNodePtr copy_into(DocState& st, xmlNodePtr src, bool deep);
// Declares prefix (empty: default) as uri on element; see Node::setAttribute.
Status declare_namespace(DocState& st, xmlNodePtr element, const std::string& prefix,
                         const std::string& uri);

// --- serialization -----------------------------------------------------------
// Markup of one node (element, text, ...; an attribute as name="value").
std::string serialize_node(xmlNodePtr node);
std::string serialize_declaration(xmlNsPtr ns);
// One set of escapes for the DOM's UTF-8 and the markup writer's UTF-16: text
// escapes & < > and CR; attribute values & < " and tab, LF, CR, the white
// space as character references so that it survives a reload. A character
// XML cannot carry (a control character, say, that a setting holds) is
// dropped with the rest of the text kept: no reference would bring it in,
// and one such character makes the whole document unreadable.
template <class C>
void append_escaped(std::basic_string<C>& out, std::basic_string_view<C> value, bool attribute) {
  if (find_non_xml_char(value) != std::basic_string_view<C>::npos) {
    const std::basic_string<C> kept = without_non_xml_chars(value);
    append_escaped(out, std::basic_string_view<C>(kept), attribute);
    return;
  }
  for (C c : value) {
    const char* ref = nullptr;
    switch (c) {
      case C('&'): ref = "&amp;"; break;
      case C('<'): ref = "&lt;"; break;
      case C('>'): ref = attribute ? nullptr : "&gt;"; break;
      case C('"'): ref = attribute ? "&quot;" : nullptr; break;
      case C('\t'): ref = attribute ? "&#x9;" : nullptr; break;
      case C('\n'): ref = attribute ? "&#xA;" : nullptr; break;
      case C('\r'): ref = "&#xD;"; break;
      default: break;
    }
    if (!ref) {
      out += c;
      continue;
    }
    for (; *ref; ++ref) out += static_cast<C>(*ref);
  }
}
template <class C>
void append_escaped_text(std::basic_string<C>& out, std::type_identity_t<std::basic_string_view<C>> value) {
  append_escaped(out, value, false);
}
template <class C>
void append_escaped_attribute(std::basic_string<C>& out,
                              std::type_identity_t<std::basic_string_view<C>> value) {
  append_escaped(out, value, true);
}

// --- XPath -------------------------------------------------------------------
// With first set, only the first node in document order need be answered.
Result<std::vector<Node>> select(DocState& st, xmlNodePtr context, std::u16string_view expression,
                                 bool first = false);
Status parse_selection_namespaces(std::u16string_view text,
                                  std::vector<std::pair<std::string, std::string>>& out);

}  // namespace platform::xml::detail
