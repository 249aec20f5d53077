// Document: loading, saving, properties and node factories of DOMDocument60.

#include "xml_internal.h"

#include <platform/files.h>

namespace platform::xml {

using detail::DocState;
using detail::u16;
using detail::u8;

namespace {

Error no_document() {
  return Error{E_INVALIDARG, "xml: empty document handle"};
}

}  // namespace

// A document handle carries a null pointer. Its identity is the shared DocState, which is why
// Node::operator== and Node::hash treat Kind::Document separately.
Document::Document(std::shared_ptr<detail::DocState> state)
    : Node(std::move(state), Kind::Document, nullptr) {}

Document Document::create() {
  return Document(std::make_shared<DocState>());
}

// A read or decoding failure returns before load_utf8 is reached, so the current tree is not
// touched by it.
Status Document::load(ISequentialStream* stream) {
  if (!doc_) return no_document();
  auto text = [&]() -> Result<std::string> {
    auto raw = detail::read_stream(stream);
    if (!raw) return raw.error();
    return detail::decode_input(*raw);
  }();  // the raw bytes go before parsing
  if (!text) return text.error();
  return doc_->load_utf8(*text);
}

Status Document::load(const std::filesystem::path& path) {
  if (!doc_) return no_document();
  std::error_code ec;
  // The size check rejects a huge file before anything is read. If the size cannot be found, the
  // error is left for read_file to report, and read_file gets the same limit because the file may
  // grow after the check.
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > detail::kMaxInputBytes)
    return Error{XML_E_TOO_LARGE, "xml: " + path.string() + " is larger than 128 MiB"};
  auto raw = platform::read_file(path, detail::kMaxInputBytes);
  if (!raw) return raw.error();
  return load(std::span<const std::byte>(*raw));
}

Status Document::load(std::span<const std::byte> bytes) {
  if (!doc_) return no_document();
  auto text = detail::decode_input(bytes);
  if (!text) return text.error();
  return doc_->load_utf8(*text);
}

// Text that is already UTF-16 goes through decode_text instead of decode_input; both routes hand
// UTF-8 to load_utf8.
Status Document::loadXML(std::u16string_view text) {
  if (!doc_) return no_document();
  auto utf8 = detail::decode_text(text);
  if (!utf8) return utf8.error();
  return doc_->load_utf8(*utf8);
}

// An empty handle gives no bytes rather than an error, so save(path) checks doc_ first; otherwise
// it would replace the target with an empty file.
std::vector<std::byte> Document::save_bytes() const {
  if (!doc_) return {};
  const std::string text = doc_->serialize_document(true);
  const auto* b = reinterpret_cast<const std::byte*>(text.data());
  return std::vector<std::byte>(b, b + text.size());
}

Status Document::save(ISequentialStream* stream) const {
  if (!doc_) return no_document();
  return detail::write_all(stream, doc_->serialize_document(true));
}

Status Document::save(const std::filesystem::path& path) const {
  if (!doc_) return no_document();
  return platform::write_file_atomic(path, save_bytes());
}

bool Document::preserveWhiteSpace() const {
  return doc_ && doc_->preserve_white_space;
}

// Just stores the flag. Node::text() reads it on every call, so a change also affects text taken
// from a tree that is already loaded.
void Document::put_preserveWhiteSpace(bool preserve) {
  if (doc_) doc_->preserve_white_space = preserve;
}

// Names and values are compared exactly, including case. Setting the selection language to XPath
// is accepted without effect, since it is the one language supported.
Status Document::setProperty(std::u16string_view name, std::u16string_view value) {
  if (!doc_) return no_document();
  if (name == u"SelectionLanguage") {
    if (value == u"XPath") return {};
    return Error{E_NOTIMPL, "xml: only XPath selections are supported"};
  }
  if (name == u"SelectionNamespaces") {
    if (auto st = detail::parse_selection_namespaces(value, doc_->selection_namespaces); !st)
      return st;
    // The text is stored after the parse has succeeded, so getProperty does not report a value
    // that was refused.
    doc_->selection_namespaces_text = value;
    return {};
  }
  return Error{E_INVALIDARG, "xml: unknown document property " + u8(name)};
}

Result<std::u16string> Document::getProperty(std::u16string_view name) const {
  if (!doc_) return no_document();
  if (name == u"SelectionLanguage") return std::u16string(u"XPath");
  if (name == u"SelectionNamespaces") return doc_->selection_namespaces_text;
  return Error{E_INVALIDARG, "xml: unknown document property " + u8(name)};
}

Node Document::documentElement() const {
  if (!doc_) return {};
  return doc_->node(xmlDocGetRootElement(doc_->doc));
}

Result<Node> Document::createElement(std::u16string_view name) {
  return createNode(NODE_ELEMENT, name, u"");
}

// Makes a node that belongs to this document but has no parent yet. The name is used for elements,
// attributes and processing instructions and ignored for text, CDATA and comments; the URI matters
// for elements and attributes.
Result<Node> Document::createNode(DOMNodeType type, std::u16string_view name,
                                  std::u16string_view namespace_uri) {
  if (!doc_) return no_document();
  xmlDocPtr d = doc_->doc;
  const std::string q = u8(name), uri = u8(namespace_uri);
  xmlNodePtr n = nullptr;
  switch (type) {
    case NODE_ELEMENT:
    case NODE_ATTRIBUTE: {
      if (!detail::valid_qname(q)) return Error{E_INVALIDARG, "xml: \"" + q + "\" is not a valid name"};
      const size_t colon = q.find(':');
      const std::string prefix = colon == std::string::npos ? std::string() : q.substr(0, colon);
      // An attribute named xmlns or xmlns:p keeps its whole name and gets no namespace.
      // setAttributeNode later recognises it by that name and turns it into a declaration.
      const bool declaration = type == NODE_ATTRIBUTE && (q == "xmlns" || prefix == "xmlns");
      xmlNsPtr ns = nullptr;
      std::string local = q;
      // With a URI, "a:b" becomes local name "b" bound to prefix "a". Without one the name stays
      // "a:b" in one piece, and insertBefore or setAttributeNode passes the node to
      // bind_pending_prefixes once it has a place.
      if (!declaration && !uri.empty()) {
        ns = doc_->loose_ns(prefix, uri);
        if (colon != std::string::npos) local = q.substr(colon + 1);
      } else if (prefix == "xml") {
        // The xml prefix is bound by the XML standard itself, so it gets its namespace even when
        // the caller gives no URI.
        ns = doc_->loose_ns("xml", detail::kXmlNamespace);
        local = q.substr(colon + 1);
      }
      if (type == NODE_ELEMENT) {
        n = xmlNewDocNode(d, ns, detail::xc(local), nullptr);
      } else {
        xmlAttrPtr a = xmlNewNsProp(nullptr, ns, detail::xc(local), nullptr);
        // With no element passed to xmlNewNsProp the attribute has no document, so it is set by
        // hand. The stamp marks its place among the attributes; setAttributeNode replaces it when
        // the attribute goes onto an element.
        if (a) {
          a->doc = d;
          a->_private = doc_->stamp();
        }
        // libxml2 lays out xmlAttr and xmlNode with the same leading fields, so an attribute can
        // travel as xmlNodePtr as long as code checks its type before using other fields.
        n = reinterpret_cast<xmlNodePtr>(a);
      }
      break;
    }
    case NODE_TEXT:
      n = xmlNewDocText(d, detail::xc(std::string()));
      break;
    case NODE_CDATA_SECTION:
      n = xmlNewCDataBlock(d, detail::xc(std::string()), 0);
      break;
    case NODE_COMMENT:
      n = xmlNewDocComment(d, detail::xc(std::string()));
      break;
    case NODE_PROCESSING_INSTRUCTION:
      if (!detail::valid_qname(q)) return Error{E_INVALIDARG, "xml: \"" + q + "\" is not a valid target"};
      n = xmlNewDocPI(d, detail::xc(q), nullptr);
      break;
    default:
      return Error{E_NOTIMPL, "xml: this kind of node cannot be created"};
  }
  // libxml2 reports failed allocation with a null pointer.
  if (!n) throw std::bad_alloc();
  // Parentless nodes are tracked in detached. Code that links one into a tree must erase it from
  // this set first, as insertBefore, setAttributeNode and clone do.
  doc_->detached.insert(n);
  return doc_->node(n);
}

Result<Node> Document::createAttribute(std::u16string_view name) {
  return createNode(NODE_ATTRIBUTE, name, u"");
}

namespace {

// Fills a node that createNode made empty. A creation error passes straight through, so callers
// can nest the two calls.
Result<Node> with_text(Result<Node> node, std::u16string_view text) {
  if (!node) return node;
  if (auto st = node->put_text(text); !st) return st.error();
  return node;
}

}  // namespace

Result<Node> Document::createTextNode(std::u16string_view text) {
  return with_text(createNode(NODE_TEXT, u"", u""), text);
}

Result<Node> Document::createCDATASection(std::u16string_view text) {
  return with_text(createNode(NODE_CDATA_SECTION, u"", u""), text);
}

Result<Node> Document::createComment(std::u16string_view text) {
  return with_text(createNode(NODE_COMMENT, u"", u""), text);
}

Result<Node> Document::createProcessingInstruction(std::u16string_view target,
                                                   std::u16string_view data) {
  return with_text(createNode(NODE_PROCESSING_INSTRUCTION, target, u""), data);
}

// The copy stays detached until the caller inserts it, and the source keeps its place, unlike a
// foreign node given to insertBefore.
Result<Node> Document::importNode(const Node& node, bool deep) {
  if (!doc_) return no_document();
  if (DocState::ns_of(node)) {
    // A declaration comes over as an attribute that declares when set.
    auto copy = createAttribute(node.nodeName());
    return with_text(std::move(copy), node.text());
  }
  // Namespace declarations had to be handled above, since they are xmlNs records and not tree
  // nodes.
  xmlNodePtr n = DocState::tree_of(node);
  if (!n) return Error{E_INVALIDARG, "xml: empty node handle"};
  if (n->type == XML_DOCUMENT_NODE)
    return Error{E_NOTIMPL, "xml: documents are copied through their text"};
  xmlNodePtr copy = detail::copy_into(*doc_, n, deep);
  if (!copy) return Error{E_FAIL, "xml: this kind of node cannot be copied"};
  return doc_->node(copy);
}

// Copies the settings and then the top-level nodes into a fresh DocState, so later edits to one
// document do not show in the other.
Result<Document> Document::clone() const {
  if (!doc_) return no_document();
  Document copy = Document::create();
  detail::DocState& to = *copy.doc_;
  const detail::DocState& from = *doc_;
  to.preserve_white_space = from.preserve_white_space;
  to.has_declaration = from.has_declaration;
  to.standalone = from.standalone;
  to.selection_namespaces_text = from.selection_namespaces_text;
  to.selection_namespaces = from.selection_namespaces;
  for (xmlNodePtr c = from.doc->children; c; c = c->next) {
    // The document's own children are elements, comments and processing
    // instructions; a loaded document never keeps a DTD.
    xmlNodePtr made = detail::copy_into(to, c, true);
    // A node that cannot be copied is left out; it does not make the clone fail.
    if (!made) continue;
    // copy_into leaves its result in detached, so the copy is taken out before it is linked.
    // Linking with no reference node appends, which keeps the source order.
    to.detached.erase(made);
    detail::link_child(reinterpret_cast<xmlNodePtr>(to.doc), made, nullptr);
  }
  // link_child was called directly, so the version has to be moved on here.
  to.touch();
  return copy;
}

}  // namespace platform::xml
