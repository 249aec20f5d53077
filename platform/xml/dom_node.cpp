// Node: the IXMLDOMNode calls over the libxml2 tree.

#include "xml_internal.h"

#include <utility>

namespace platform::xml {

using detail::DocState;
using detail::is_xmlns_name;
using detail::xmlns_prefix;
using detail::sv;
using detail::u16;
using detail::u8;

namespace {

Error no_node() {
  return Error{E_INVALIDARG, "xml: empty node handle"};
}

// Descendant character data in document order (comments and processing
// instructions are not text).
std::string collect_text(xmlNodePtr root) {
  std::string out;
  // An explicit stack replaces recursion, so a deeply nested document cannot exhaust the call
  // stack.
  std::vector<xmlNodePtr> stack{root};
  while (!stack.empty()) {
    xmlNodePtr n = stack.back();
    stack.pop_back();
    if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
      out += sv(n->content);
    } else if (n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE ||
               n->type == XML_DOCUMENT_FRAG_NODE) {
      // Children are pushed last to first so that the first one is popped next. For
      // <a>x<b>y</b>z</a> the pops are x, b, y, z, which gives "xyz".
      for (xmlNodePtr c = n->last; c; c = c->prev) stack.push_back(c);
    }
  }
  return out;
}

// Compares the name as written, prefix included, not the namespace URI. libxml2 keeps declarations
// outside the properties list, so callers test is_xmlns_name first.
xmlAttrPtr find_attribute(xmlNodePtr e, std::string_view qname) {
  for (xmlAttrPtr a = e->properties; a; a = a->next)
    if (detail::qualified_name(reinterpret_cast<xmlNodePtr>(a)) == qname) return a;
  return nullptr;
}

// A declaration leaves its element; the nodes in its namespace keep it.
void remove_declaration(DocState& st, xmlNodePtr e, xmlNsPtr target) {
  if (!st.remove_declaration(e, target)) return;
  // The xmlNs is parked in loose instead of freed, because other nodes may still point to it
  // through their ns field.
  st.loose.push_back(target);
  st.touch();
}

// Name parts of elements and attributes; a name made without a namespace may
// still hold a colon ("xsi:type" set where xsi was not declared).
std::pair<std::string, std::string> split_name(xmlNodePtr n) {
  std::string name(sv(n->name));
  // With a namespace bound, libxml2's name is already the local part. Otherwise the first colon
  // divides it, and a name without one has an empty prefix.
  if (n->ns) return {n->ns->prefix ? std::string(sv(n->ns->prefix)) : std::string(), name};
  const size_t colon = name.find(':');
  if (colon == std::string::npos) return {std::string(), name};
  return {name.substr(0, colon), name.substr(colon + 1)};
}

}  // namespace

// Counted handles are tallied in the DocState: constructing or copying one adds to node_handles
// and the destructor takes one off, so every new way to make a handle must keep the two balanced.
Node::Node(std::shared_ptr<detail::DocState> doc, Kind kind, void* ptr, void* owner)
    : doc_(std::move(doc)), ptr_(ptr), owner_(owner), kind_(kind) {
  if (counted()) ++doc_->node_handles;
}
Node::Node(const Node& o) : doc_(o.doc_), ptr_(o.ptr_), owner_(o.owner_), kind_(o.kind_) {
  if (counted()) ++doc_->node_handles;
}
// Moving passes the count on with the handle, so it is not changed here. The source is left as
// Kind::None with no document, and its destructor must not count.
Node::Node(Node&& o) noexcept
    : doc_(std::move(o.doc_)),
      ptr_(std::exchange(o.ptr_, nullptr)),
      owner_(std::exchange(o.owner_, nullptr)),
      kind_(std::exchange(o.kind_, Kind::None)) {}
// Copy and swap: the old value ends up in the local copy, whose destructor lowers the old
// document's count. Self-assignment works too.
Node& Node::operator=(const Node& o) {
  Node copy(o);
  swap(copy);
  return *this;
}
Node& Node::operator=(Node&& o) noexcept {
  Node moved(std::move(o));
  swap(moved);
  return *this;
}
Node::~Node() {
  if (counted()) --doc_->node_handles;
}
void Node::swap(Node& o) noexcept {
  std::swap(doc_, o.doc_);
  std::swap(ptr_, o.ptr_);
  std::swap(owner_, o.owner_);
  std::swap(kind_, o.kind_);
}

// Handles are equal when they refer to the same underlying node, not when the content matches.
// Documents compare their state because their ptr_ is null.
bool Node::operator==(const Node& o) const {
  if (kind_ == Kind::Document || o.kind_ == Kind::Document)
    return kind_ == o.kind_ && doc_ == o.doc_;
  return kind_ == o.kind_ && ptr_ == o.ptr_;
}

// Uses the same identity as operator==, so equal handles hash alike.
size_t Node::hash() const {
  return std::hash<const void*>()(kind_ == Kind::Document ? static_cast<const void*>(doc_.get()) : ptr_);
}

// A successful search that found nothing is S_FALSE, not a failure; errors keep their own code.
HRESULT match_hr(const Result<Node>& r) {
  if (!r) return r.error().code;
  return *r ? S_OK : S_FALSE;
}

DOMNodeType Node::nodeType() const {
  switch (kind_) {
    case Kind::None:
      return NODE_INVALID;
    case Kind::NsDecl:
      return NODE_ATTRIBUTE;
    case Kind::Document:
      return NODE_DOCUMENT;
    case Kind::Tree:
      break;
  }
  // The kinds handled above must be gone before this cast: None and Document have no pointer here,
  // and a declaration points to an xmlNs, whose layout is different.
  switch (static_cast<xmlNodePtr>(ptr_)->type) {
    case XML_ELEMENT_NODE:
      return NODE_ELEMENT;
    case XML_ATTRIBUTE_NODE:
      return NODE_ATTRIBUTE;
    case XML_TEXT_NODE:
      return NODE_TEXT;
    case XML_CDATA_SECTION_NODE:
      return NODE_CDATA_SECTION;
    case XML_ENTITY_REF_NODE:
      return NODE_ENTITY_REFERENCE;
    case XML_ENTITY_NODE:
      return NODE_ENTITY;
    case XML_PI_NODE:
      return NODE_PROCESSING_INSTRUCTION;
    case XML_COMMENT_NODE:
      return NODE_COMMENT;
    case XML_DOCUMENT_NODE:
      return NODE_DOCUMENT;
    case XML_DOCUMENT_TYPE_NODE:
    case XML_DTD_NODE:
      return NODE_DOCUMENT_TYPE;
    case XML_DOCUMENT_FRAG_NODE:
      return NODE_DOCUMENT_FRAGMENT;
    case XML_NOTATION_NODE:
      return NODE_NOTATION;
    default:
      return NODE_INVALID;
  }
}

std::u16string Node::nodeName() const {
  if (xmlNsPtr ns = DocState::ns_of(*this)) return u16(detail::declaration_name(ns));
  xmlNodePtr n = DocState::tree_of(*this);
  if (!n) return {};
  switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
      return u16(detail::qualified_name(n));
    case XML_TEXT_NODE:
      return u"#text";
    case XML_CDATA_SECTION_NODE:
      return u"#cdata-section";
    case XML_COMMENT_NODE:
      return u"#comment";
    case XML_DOCUMENT_NODE:
      return u"#document";
    case XML_DOCUMENT_FRAG_NODE:
      return u"#document-fragment";
    default:
      // For processing instructions this is the target, which libxml2 stores as the name.
      return u16(n->name);
  }
}

// For a declaration, xmlns:p gives "p" and a plain xmlns gives "xmlns". For elements and
// attributes an unbound prefix is cut off as well.
std::u16string Node::baseName() const {
  if (xmlNsPtr ns = DocState::ns_of(*this)) return ns->prefix ? u16(ns->prefix) : u"xmlns";
  xmlNodePtr n = DocState::tree_of(*this);
  if (!n) return {};
  if (n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE)
    return u16(split_name(n).second);
  if (n->type == XML_PI_NODE || n->type == XML_ENTITY_REF_NODE) return u16(n->name);
  return {};
}

// The counterpart of baseName: xmlns:p gives "xmlns", and the default declaration gives an empty
// string.
std::u16string Node::prefix() const {
  if (xmlNsPtr ns = DocState::ns_of(*this)) return ns->prefix ? u"xmlns" : u"";
  xmlNodePtr n = DocState::tree_of(*this);
  if (!n || (n->type != XML_ELEMENT_NODE && n->type != XML_ATTRIBUTE_NODE)) return {};
  return u16(split_name(n).first);
}

// Reads the namespace bound to the node itself. An attribute without a prefix does not take on its
// element's default namespace, and a node whose prefix is unbound has none.
std::u16string Node::namespaceURI() const {
  if (DocState::ns_of(*this)) return std::u16string(kXmlnsNamespace);
  xmlNodePtr n = DocState::tree_of(*this);
  if (!n || (n->type != XML_ELEMENT_NODE && n->type != XML_ATTRIBUTE_NODE) || !n->ns) return {};
  return u16(n->ns->href);
}

// Without preserveWhiteSpace, text nodes and the joined text of elements and documents are trimmed
// at the ends. Attributes, CDATA, comments and processing instructions are returned untrimmed.
std::u16string Node::text() const {
  if (xmlNsPtr ns = DocState::ns_of(*this)) return u16(ns->href);
  xmlNodePtr n = DocState::tree_of(*this);
  if (!n) return {};
  const bool keep = doc_->preserve_white_space;
  switch (n->type) {
    case XML_ATTRIBUTE_NODE:
      return u16(detail::attr_value(reinterpret_cast<xmlAttrPtr>(n)));
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
      return u16(n->content);
    case XML_TEXT_NODE:
      return u16(keep ? sv(n->content) : detail::trim_xml_space(sv(n->content)));
    case XML_ELEMENT_NODE:
    case XML_DOCUMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE: {
      // The pieces are joined first and trimmed once, so inner spaces survive: "<a> a <b> c</b>
      // </a>" gives "a  c".
      const std::string all = collect_text(n);
      return u16(keep ? std::string_view(all) : detail::trim_xml_space(all));
    }
    default:
      return {};
  }
}

Status Node::put_text(std::u16string_view text) {
  if (xmlNsPtr ns = DocState::ns_of(*this)) {
    xmlNodePtr owner = DocState::ns_owner_of(*this);
    if (!owner) return Error{E_FAIL, "xml: the namespace declaration is no longer on an element"};
    // A declaration's text is its URI, so setting it declares the same prefix again on the owning
    // element.
    return detail::declare_namespace(*doc_, owner, std::string(sv(ns->prefix)), u8(text));
  }
  xmlNodePtr n = DocState::tree_of(*this);
  if (!n) return no_node();
  const std::string value = u8(text);
  switch (n->type) {
    // All old children are replaced. Each detach takes out the current first child, which is what
    // ends the loop.
    case XML_ELEMENT_NODE: {
      while (n->children) doc_->detach(n->children);
      // Empty text leaves the element without children instead of adding an empty text node.
      if (!value.empty()) {
        // A text node takes the value literally. xmlNodeSetContent on an element would read entity
        // references in it, so "a & b" would not be plain data.
        xmlNodePtr t = xmlNewDocText(n->doc, detail::xc(value));
        if (!t) throw std::bad_alloc();
        detail::link_child(n, t, nullptr);
      }
      break;
    }
    case XML_ATTRIBUTE_NODE:
      detail::set_attribute_value(n->doc, reinterpret_cast<xmlAttrPtr>(n), value);
      break;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
      xmlNodeSetContent(n, detail::xc(value));
      break;
    default:
      return Error{E_FAIL, "xml: this node has no text to set"};
  }
  // Moves the document version on, which is how live child lists and attribute maps notice the
  // change.
  doc_->touch();
  return {};
}

// Unlike text(), this returns raw content without trimming and has no value for elements and
// documents.
std::optional<std::u16string> Node::nodeValue() const {
  if (xmlNsPtr ns = DocState::ns_of(*this)) return u16(ns->href);
  xmlNodePtr n = DocState::tree_of(*this);
  if (!n) return std::nullopt;
  switch (n->type) {
    case XML_ATTRIBUTE_NODE:
      return u16(detail::attr_value(reinterpret_cast<xmlAttrPtr>(n)));
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
      return u16(n->content);
    default:
      return std::nullopt;
  }
}

Status Node::put_nodeValue(std::u16string_view value) {
  const DOMNodeType t = nodeType();
  // put_text would accept an element and replace its children, so it must be refused before the
  // call.
  if (t == NODE_ELEMENT || t == NODE_DOCUMENT || t == NODE_INVALID)
    return Error{E_FAIL, "xml: this node has no value to set"};
  return put_text(value);
}

std::u16string Node::xml() const {
  if (xmlNsPtr ns = DocState::ns_of(*this)) return u16(detail::serialize_declaration(ns));
  // Saving passes true to serialize_document; the xml property passes false.
  if (kind_ == Kind::Document) return u16(doc_->serialize_document(false));
  xmlNodePtr n = DocState::tree_of(*this);
  return n ? u16(detail::serialize_node(n)) : std::u16string();
}

Document Node::ownerDocument() const {
  return doc_ ? doc_->document() : Document();
}

// libxml2 gives an attribute a parent pointer to its element, but in the DOM an attribute has no
// parent, so it is filtered out here.
Node Node::parentNode() const {
  xmlNodePtr n = DocState::tree_of(*this);
  if (!n || kind_ == Kind::Document || n->type == XML_ATTRIBUTE_NODE) return {};
  return doc_->node(n->parent);
}

// libxml2 stores an attribute's value as child text nodes. They are hidden here, as in lastChild,
// hasChildNodes and childNodes.
Node Node::firstChild() const {
  xmlNodePtr n = DocState::tree_of(*this);
  if (!n || n->type == XML_ATTRIBUTE_NODE) return {};
  return doc_->node(n->children);
}

Node Node::lastChild() const {
  xmlNodePtr n = DocState::tree_of(*this);
  if (!n || n->type == XML_ATTRIBUTE_NODE) return {};
  return doc_->node(n->last);
}

// libxml2 chains attributes through the same prev and next fields, so without this check an
// element's attributes would show up as siblings.
Node Node::previousSibling() const {
  xmlNodePtr n = DocState::tree_of(*this);
  if (!n || kind_ == Kind::Document || n->type == XML_ATTRIBUTE_NODE) return {};
  return doc_->node(n->prev);
}

Node Node::nextSibling() const {
  xmlNodePtr n = DocState::tree_of(*this);
  if (!n || kind_ == Kind::Document || n->type == XML_ATTRIBUTE_NODE) return {};
  return doc_->node(n->next);
}

bool Node::hasChildNodes() const {
  xmlNodePtr n = DocState::tree_of(*this);
  return n && n->type != XML_ATTRIBUTE_NODE && n->children;
}

// The list is live: it holds the parent and follows later edits. Nodes that cannot have children
// get a fixed, empty list.
NodeList Node::childNodes() const {
  auto impl = std::make_shared<detail::NodeListImpl>();
  xmlNodePtr n = DocState::tree_of(*this);
  if (n && n->type != XML_ATTRIBUTE_NODE) {
    impl->live = true;
    impl->parent = *this;
  }
  return NodeList(std::move(impl));
}

// Other node types get a map without an element, on which setNamedItem and removeNamedItem return
// an error.
NamedNodeMap Node::attributes() const {
  xmlNodePtr n = DocState::tree_of(*this);
  if (!n || n->type != XML_ELEMENT_NODE) return NamedNodeMap();
  return NamedNodeMap(*this);
}

// Checks everything before it changes the tree, so a refused insert leaves both places as they
// were. An empty ref means append. Use the returned node afterwards, since for a node from another
// document it is a new one.
Result<Node> Node::insertBefore(const Node& child, const Node& ref) {
  xmlNodePtr parent = DocState::tree_of(*this);
  if (!parent) return no_node();
  if (parent->type != XML_ELEMENT_NODE && parent->type != XML_DOCUMENT_NODE)
    return Error{E_FAIL, "xml: this node cannot have children"};
  xmlNodePtr c = DocState::tree_of(child);
  // A non-empty handle without a tree node is a namespace declaration, which is the wrong kind of
  // node; an empty handle is a bad argument.
  if (!c) return Error{child ? E_FAIL : E_INVALIDARG, "xml: an attribute cannot be a child node"};
  xmlNodePtr before = nullptr;
  if (ref) {
    before = DocState::tree_of(ref);
    if (!before || ref.doc_ != doc_ || before->parent != parent)
      return Error{E_INVALIDARG, "xml: the reference node is not a child of this node"};
  }
  switch (c->type) {
    case XML_ELEMENT_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
      break;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_ENTITY_REF_NODE:
      if (parent->type == XML_DOCUMENT_NODE)
        return Error{E_FAIL, "xml: text cannot be a child of the document"};
      break;
    default:
      return Error{E_FAIL, "xml: this kind of node cannot be inserted"};
  }
  // Inserting a node before itself is already done. Going on would unlink the reference node and
  // leave link_child a position that no longer exists.
  if (c == before) return child;
  // Sharing a DocState is not enough: a node that hangs on a different xmlDoc is also copied, not
  // moved.
  const bool foreign = child.doc_ != doc_ || c->doc != parent->doc;
  // Walks from the new parent to the root. With b inside a, inserting a into b meets a on the way
  // and is refused; linking it would create a cycle. A foreign node cannot be an ancestor, so it
  // skips the walk.
  if (!foreign)
    for (xmlNodePtr p = parent; p; p = p->parent)
      if (p == c) return Error{E_FAIL, "xml: a node cannot be inserted below itself"};
  // Excluding c itself lets the present document element be moved among the top-level comments and
  // processing instructions.
  if (parent->type == XML_DOCUMENT_NODE && c->type == XML_ELEMENT_NODE)
    for (xmlNodePtr k = parent->children; k; k = k->next)
      if (k->type == XML_ELEMENT_NODE && k != c)
        return Error{E_FAIL, "xml: the document already has a document element"};
  if (foreign) {
    // Another document's node comes over as a deep copy with its namespaces,
    // and leaves its old place.
    xmlNodePtr copy = detail::copy_into(*doc_, c, true);
    if (!copy) return Error{E_FAIL, "xml: this kind of node cannot be copied"};
    doc_->detached.erase(copy);
    detail::link_child(parent, copy, before);
    detail::bind_pending_prefixes(*doc_, copy);
    doc_->touch();
    // The original leaves its tree after the copy is linked. One that had no parent stays detached
    // in its own document.
    if (c->parent) child.doc_->detach(c);
    return doc_->node(copy);
  }
  // A node is either linked under a parent or listed in detached. A move goes straight from one
  // parent to the next, so it uses xmlUnlinkNode and bypasses the set.
  if (c->parent)
    xmlUnlinkNode(c);
  else
    doc_->detached.erase(c);
  detail::link_child(parent, c, before);
  // Runs after linking, because the declarations that can bind a prefix are those in scope at the
  // new place.
  detail::bind_pending_prefixes(*doc_, c);
  doc_->touch();
  return child;
}

Result<Node> Node::appendChild(const Node& child) {
  return insertBefore(child, Node());
}

// Returns the old child, which is detached and can be inserted again. Replacing a node with itself
// changes nothing.
Result<Node> Node::replaceChild(const Node& new_child, const Node& old_child) {
  xmlNodePtr parent = DocState::tree_of(*this);
  xmlNodePtr old = DocState::tree_of(old_child);
  if (!parent) return no_node();
  if (!old || old_child.doc_ != doc_ || old->parent != parent || old->type == XML_ATTRIBUTE_NODE)
    return Error{E_INVALIDARG, "xml: the node to replace is not a child of this node"};
  if (new_child == old_child) return old_child;
  if (parent->type == XML_DOCUMENT_NODE && old->type == XML_ELEMENT_NODE) {
    // The document element may be replaced by another element.
    xmlNodePtr c = DocState::tree_of(new_child);
    if (c && c->type == XML_ELEMENT_NODE) {
      // insertBefore refuses a second document element, so the old one has to leave first.
      doc_->detach(old);
      auto r = insertBefore(new_child, Node());
      // The old element is linked back if the insert is refused, so the document is not left
      // without its document element.
      if (!r) {
        doc_->detached.erase(old);
        detail::link_child(parent, old, nullptr);
        return r.error();
      }
      return old_child;
    }
  }
  // In the general case the old child serves as the position for the new one and is detached last.
  // If the insert fails, it has not been touched.
  auto r = insertBefore(new_child, old_child);
  if (!r) return r.error();
  doc_->detach(old);
  return old_child;
}

Result<Node> Node::removeChild(const Node& child) {
  xmlNodePtr parent = DocState::tree_of(*this);
  xmlNodePtr c = DocState::tree_of(child);
  if (!parent) return no_node();
  // The type check is needed besides the parent check, because an attribute's parent field also
  // points to its element.
  if (!c || child.doc_ != doc_ || c->parent != parent || c->type == XML_ATTRIBUTE_NODE)
    return Error{E_INVALIDARG, "xml: the node is not a child of this node"};
  doc_->detach(c);
  return child;
}

Result<Node> Node::cloneNode(bool deep) const {
  // A declaration has no tree node to copy. The clone is an attribute with the same xmlns name and
  // the URI as text, which becomes a declaration again through setAttributeNode.
  if (xmlNsPtr ns = DocState::ns_of(*this)) {
    Document d = doc_->document();
    auto attr = d.createAttribute(u16(detail::declaration_name(ns)));
    if (!attr) return attr.error();
    if (auto st = attr->put_text(u16(ns->href)); !st) return st.error();
    return attr;
  }
  xmlNodePtr n = DocState::tree_of(*this);
  if (!n) return no_node();
  if (kind_ == Kind::Document || n->type == XML_DOCUMENT_NODE)
    return Error{E_NOTIMPL, "xml: documents are copied through their text"};
  // The copy belongs to the same document but is not inserted anywhere.
  xmlNodePtr copy = detail::copy_into(*doc_, n, deep);
  if (!copy) return Error{E_FAIL, "xml: this kind of node cannot be copied"};
  return doc_->node(copy);
}

// The matches are stored as a fixed list, so later edits neither add nor remove entries, unlike
// childNodes. A declaration cannot be a starting point and gives E_FAIL, while an empty handle
// gives E_INVALIDARG.
Result<NodeList> Node::selectNodes(std::u16string_view xpath) const {
  xmlNodePtr n = DocState::tree_of(*this);
  if (!n)
    return Error{kind_ == Kind::None ? E_INVALIDARG : E_FAIL,
                 "xml: selection from a node without context"};
  auto found = detail::select(*doc_, n, xpath);
  if (!found) return found.error();
  auto impl = std::make_shared<detail::NodeListImpl>();
  impl->fixed = std::move(*found);
  return NodeList(std::move(impl));
}

Result<Node> Node::selectSingleNode(std::u16string_view xpath) const {
  xmlNodePtr n = DocState::tree_of(*this);
  if (!n)
    return Error{kind_ == Kind::None ? E_INVALIDARG : E_FAIL,
                 "xml: selection from a node without context"};
  auto found = detail::select(*doc_, n, xpath, true);
  if (!found) return found.error();
  // No match is a success with an empty Node; errors are reserved for a selection that could not
  // be run.
  if (found->empty()) return Node();
  return std::move(found->front());
}

// A missing attribute gives no value, while one that is present but empty gives an empty string.
std::optional<std::u16string> Node::getAttribute(std::u16string_view name) const {
  xmlNodePtr e = DocState::tree_of(*this);
  if (!e || e->type != XML_ELEMENT_NODE) return std::nullopt;
  const std::string q = u8(name);
  // Names in the xmlns family are looked up among the element's own declarations, since they are
  // not in its attribute list.
  if (is_xmlns_name(q)) {
    if (xmlNsPtr ns = doc_->declared(e, xmlns_prefix(q))) return u16(ns->href);
    return std::nullopt;
  }
  if (xmlAttrPtr a = find_attribute(e, q)) return u16(detail::attr_value(a));
  return std::nullopt;
}

Status Node::setAttribute(std::u16string_view name, std::u16string_view value) {
  xmlNodePtr e = DocState::tree_of(*this);
  if (!e) return no_node();
  if (e->type != XML_ELEMENT_NODE) return Error{E_FAIL, "xml: only elements have attributes"};
  const std::string q = u8(name);
  if (!detail::valid_qname(q))
    return Error{E_INVALIDARG, "xml: \"" + q + "\" is not a valid attribute name"};
  const std::string v = u8(value);
  if (is_xmlns_name(q)) return detail::declare_namespace(*doc_, e, std::string(xmlns_prefix(q)), v);
  // An existing attribute gets its new value in place, so it keeps its position and handles to it
  // stay valid.
  if (xmlAttrPtr a = find_attribute(e, q)) {
    detail::set_attribute_value(e->doc, a, v);
    doc_->touch();
    return {};
  }
  const size_t colon = q.find(':');
  xmlNsPtr ns = nullptr;
  std::string local = q;
  if (colon != std::string::npos) {
    const std::string_view prefix = std::string_view(q).substr(0, colon);
    // The xml prefix needs no declaration; any other prefix is looked up from this element.
    ns = prefix == "xml" ? doc_->loose_ns("xml", detail::kXmlNamespace)
                         : detail::find_in_scope(*doc_, e, prefix);
    // An undeclared prefix stays part of the name: the element may be put
    // under a declaration later (as copies in the PrintTicket merge are).
    if (ns) local = q.substr(colon + 1);
  }
  // The attribute is made without an element, so its document and order stamp are filled in by
  // hand before append_attribute links it.
  xmlAttrPtr a = xmlNewNsProp(nullptr, ns, detail::xc(local), nullptr);
  if (!a) throw std::bad_alloc();
  a->doc = e->doc;
  a->_private = doc_->stamp();
  detail::set_attribute_value(e->doc, a, v);
  detail::append_attribute(e, a);
  doc_->touch();
  return {};
}

// Removing an attribute that is not there succeeds without changing anything.
Status Node::removeAttribute(std::u16string_view name) {
  xmlNodePtr e = DocState::tree_of(*this);
  if (!e) return no_node();
  if (e->type != XML_ELEMENT_NODE) return Error{E_FAIL, "xml: only elements have attributes"};
  const std::string q = u8(name);
  if (is_xmlns_name(q)) {
    if (xmlNsPtr ns = doc_->declared(e, xmlns_prefix(q))) remove_declaration(*doc_, e, ns);
    return {};
  }
  if (xmlAttrPtr a = find_attribute(e, q)) doc_->detach(reinterpret_cast<xmlNodePtr>(a));
  return {};
}

Node Node::getAttributeNode(std::u16string_view name) const {
  xmlNodePtr e = DocState::tree_of(*this);
  if (!e || e->type != XML_ELEMENT_NODE) return {};
  const std::string q = u8(name);
  if (is_xmlns_name(q)) return doc_->ns_node(doc_->declared(e, xmlns_prefix(q)), e);
  return doc_->node(reinterpret_cast<xmlNodePtr>(find_attribute(e, q)));
}

// Returns the attribute that was replaced, or an empty Node. It handles declaration handles,
// attributes with an xmlns name and ordinary attributes in turn.
Result<Node> Node::setAttributeNode(const Node& attribute) {
  xmlNodePtr e = DocState::tree_of(*this);
  if (!e) return no_node();
  if (e->type != XML_ELEMENT_NODE) return Error{E_FAIL, "xml: only elements have attributes"};
  if (xmlNsPtr ns = DocState::ns_of(attribute)) {
    // The old declaration is looked up before declare_namespace changes the element. The handle
    // passed in is only read, so a declaration taken from another element stays there too.
    Node old = getAttributeNode(u16(detail::declaration_name(ns)));
    if (auto st = detail::declare_namespace(*doc_, e, std::string(sv(ns->prefix)),
                                            std::string(sv(ns->href)));
        !st)
      return st.error();
    return old;
  }
  xmlNodePtr n = DocState::tree_of(attribute);
  if (!n || n->type != XML_ATTRIBUTE_NODE) return Error{E_INVALIDARG, "xml: not an attribute"};
  auto* a = reinterpret_cast<xmlAttrPtr>(n);
  // An attribute already on this element replaces nothing. On a different element it must be
  // removed first; it is not moved silently.
  if (a->parent == e) return Node();
  if (a->parent) return Error{E_FAIL, "xml: the attribute belongs to another element"};
  const std::string q = detail::qualified_name(n);
  if (is_xmlns_name(q)) {
    // Made by createAttribute("xmlns:p"): it declares a namespace.
    Node old = getAttributeNode(u16(q));
    if (auto st = detail::declare_namespace(*doc_, e, std::string(xmlns_prefix(q)),
                                            detail::attr_value(a));
        !st)
      return st.error();
    return old;
  }
  // An attribute from another document is copied, and the caller's handle goes on referring to the
  // original.
  if (attribute.doc_ != doc_ || a->doc != e->doc) {
    a = reinterpret_cast<xmlAttrPtr>(detail::copy_into(*doc_, n, true));
    if (!a) throw std::bad_alloc();
  }
  Node old;
  void* stamp = doc_->stamp();
  if (xmlAttrPtr existing = find_attribute(e, q)) {
    stamp = existing->_private;  // the new attribute takes the old one's place
    // The handle is taken before detach, so the old attribute already has one when it leaves the
    // element.
    old = doc_->node(reinterpret_cast<xmlNodePtr>(existing));
    doc_->detach(reinterpret_cast<xmlNodePtr>(existing));
  }
  // Both a fresh attribute and a copy from copy_into are listed in detached up to this point.
  doc_->detached.erase(reinterpret_cast<xmlNodePtr>(a));
  // Replacing the second of three attributes keeps the new one second, because it inherits the old
  // stamp even though append_attribute links it last.
  a->_private = stamp;
  detail::append_attribute(e, a);
  detail::bind_pending_prefixes(*doc_, reinterpret_cast<xmlNodePtr>(a));
  doc_->touch();
  return old;
}

Result<Node> Node::removeAttributeNode(const Node& attribute) {
  xmlNodePtr e = DocState::tree_of(*this);
  if (!e) return no_node();
  if (xmlNsPtr ns = DocState::ns_of(attribute)) {
    // A declaration handle remembers its element, so one taken from a parent is refused even if
    // its prefix is in scope here.
    if (DocState::ns_owner_of(attribute) != e)
      return Error{E_INVALIDARG, "xml: not an attribute of this element"};
    remove_declaration(*doc_, e, ns);
    return attribute;
  }
  xmlNodePtr n = DocState::tree_of(attribute);
  if (!n || n->type != XML_ATTRIBUTE_NODE || n->parent != e)
    return Error{E_INVALIDARG, "xml: not an attribute of this element"};
  // The attribute goes to the detached set, so the returned handle can be set on an element again.
  doc_->detach(n);
  return attribute;
}

}  // namespace platform::xml
