// XML documents for the driver: plain C++ classes whose calls carry the names
// of the COM XML DOM the driver code was written against (DOMDocument60,
// IXMLDOMNode, IXMLDOMNodeList, IXMLDOMNamedNodeMap), so that code written
// against that DOM reads the same here. All text is UTF-16.
//
// Conventions, one for every class below:
// - Document, Node, NodeList and NamedNodeMap are cheap handles. Copying one
//   shares the object, as another COM reference would; a node keeps its
//   document alive, and stays valid, removed or not, as long as any handle to
//   it or to its document exists.
// - A call that can fail returns Result<T> / Status carrying an HRESULT:
//   E_INVALIDARG for an empty handle or a bad name, E_FAIL for a tree change
//   the DOM forbids, XML_E_* (errors.h) for parse and XPath failures. Running
//   out of memory throws std::bad_alloc (com_guard makes it E_OUTOFMEMORY).
// - One thread at a time per document, as with the apartment-bound COM DOM.
// - "Nothing there" is not a failure: selectSingleNode gives an empty Node
//   where the COM DOM gives S_FALSE and a null node (match_hr below turns it
//   back into that HRESULT), getAttribute gives nullopt where the COM DOM
//   gives S_FALSE and VT_NULL.
// - Namespace declarations are attributes: attributes()/getAttribute/
//   setAttribute/removeAttribute see "xmlns" and "xmlns:p" among the ordinary
//   attributes, in the order of the source start tag (attributes added later
//   go last). Removing a declaration keeps the namespace of the nodes that use
//   it; xml() then declares it again where needed.
// - Parsing never loads a DTD: a document with a DOCTYPE is refused
//   (XML_E_DTD_PROHIBITED), so no entity is ever defined or expanded and
//   nothing is fetched. Input must be UTF-8 or UTF-16 (told by its byte-order
//   mark or its first characters) and well-formed with its namespaces; invalid
//   UTF-8, a lone surrogate or another declared encoding is
//   XML_E_INVALID_ENCODING.
//   Input above 128 MiB, one text or attribute value above 10 MB or elements
//   nested deeper than 256 give XML_E_TOO_LARGE.
#pragma once

#include <platform/com.h>
#include <platform/comptr.h>
#include <platform/result.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::xml {

namespace detail {
struct DocState;
struct NodeListImpl;
struct AttributeOrder;
}  // namespace detail

// Node types with the COM DOM's numbers (createNode takes them).
enum DOMNodeType : int {
  NODE_INVALID = 0,
  NODE_ELEMENT = 1,
  NODE_ATTRIBUTE = 2,
  NODE_TEXT = 3,
  NODE_CDATA_SECTION = 4,
  NODE_ENTITY_REFERENCE = 5,
  NODE_ENTITY = 6,
  NODE_PROCESSING_INSTRUCTION = 7,
  NODE_COMMENT = 8,
  NODE_DOCUMENT = 9,
  NODE_DOCUMENT_TYPE = 10,
  NODE_DOCUMENT_FRAGMENT = 11,
  NODE_NOTATION = 12,
};

// The namespace that "xmlns" attributes report as their namespaceURI.
inline constexpr std::u16string_view kXmlnsNamespace = u"http://www.w3.org/2000/xmlns/";

class Document;
class NodeList;
class NamedNodeMap;

// IXMLDOMNode and its element, attribute, text and document forms in one
// handle. The forms the DOM keeps apart are told apart by nodeType(); calls
// that do not fit a node's type do nothing and return empty results or
// E_FAIL.
//
// - nodeName(): qualified name for elements and attributes, "#text",
//   "#cdata-section", "#comment", "#document", the target of a processing
//   instruction. baseName()/prefix()/namespaceURI() split it.
// - text(): the character data of the node and its descendants in document
//   order (comments and processing instructions excluded). Unless the
//   document preserves white space, leading and trailing white space of the
//   result is trimmed, as the COM DOM does; an attribute's text is its value
//   unchanged. put_text() replaces an element's children with one text node.
// - nodeTypedValue(): no schema types are known, so it is text() as a string
//   (what the driver reads as "the typed value, as a string").
// - nodeValue(): attribute value, character data, comment text, processing
//   instruction data; nullopt for elements and documents.
// - xml(): the node's markup. For an element it holds, before the
//   element's own attributes, the declarations its names need that are not
//   inside it (so that the text stands alone); the document form is below.
//   Empty elements are written <a/>; attribute values in double quotes;
//   text escapes & < >, attribute values & < " and tab, LF, CR.
// - childNodes() is live: it follows changes of the tree. attributes() is
//   live as well. Attributes have no child nodes and no parent.
// - appendChild/insertBefore/replaceChild move a node that is already in the
//   tree. A node of another document is copied deep into this one (with its
//   namespaces) and removed from its old place; the copy is what they return.
class Node {
 public:
  Node() = default;
  Node(const Node& o);
  Node(Node&& o) noexcept;
  Node& operator=(const Node& o);
  Node& operator=(Node&& o) noexcept;
  ~Node();
  explicit operator bool() const { return kind_ != Kind::None; }
  bool operator==(const Node& o) const;
  // Equal nodes hash alike (for nodes as keys of unordered containers).
  size_t hash() const;

  DOMNodeType nodeType() const;
  std::u16string nodeName() const;
  std::u16string baseName() const;
  std::u16string prefix() const;
  std::u16string namespaceURI() const;
  std::u16string text() const;
  Status put_text(std::u16string_view text);
  std::u16string nodeTypedValue() const { return text(); }
  std::optional<std::u16string> nodeValue() const;
  Status put_nodeValue(std::u16string_view value);
  std::u16string xml() const;

  Document ownerDocument() const;
  Node parentNode() const;
  Node firstChild() const;
  Node lastChild() const;
  Node previousSibling() const;
  Node nextSibling() const;
  bool hasChildNodes() const;
  NodeList childNodes() const;
  NamedNodeMap attributes() const;

  Result<Node> appendChild(const Node& child);
  // ref empty: append. The result is the inserted node.
  Result<Node> insertBefore(const Node& child, const Node& ref);
  // The result is the old child, now out of the tree.
  Result<Node> replaceChild(const Node& new_child, const Node& old_child);
  Result<Node> removeChild(const Node& child);
  Result<Node> cloneNode(bool deep) const;

  // XPath 1.0 with this node as the context node, under the owner document's
  // "SelectionNamespaces". Results come in document order (unions
  // included); an expression that does not select nodes is XML_E_XPATH, and
  // so is a prefix the selection namespaces do not bind.
  Result<NodeList> selectNodes(std::u16string_view xpath) const;
  // The first match in document order, or an empty Node.
  Result<Node> selectSingleNode(std::u16string_view xpath) const;

  // Element attributes by qualified name ("xmlns:p" included).
  std::optional<std::u16string> getAttribute(std::u16string_view name) const;
  // Changes the value in place (the position stays) or adds the attribute
  // last. A prefixed name is put in the namespace its prefix has here; a
  // prefix not declared here (an element not yet in the tree) stays part of
  // the name until the element is inserted where it is declared. "xmlns" and
  // "xmlns:p" declare a namespace.
  Status setAttribute(std::u16string_view name, std::u16string_view value);
  // Absent: nothing happens, no error.
  Status removeAttribute(std::u16string_view name);
  Node getAttributeNode(std::u16string_view name) const;
  // The attribute replaced (empty when there was none).
  Result<Node> setAttributeNode(const Node& attribute);
  Result<Node> removeAttributeNode(const Node& attribute);

 private:
  friend struct detail::DocState;
  friend class Document;
  friend class NodeList;
  friend class NamedNodeMap;
  friend struct detail::NodeListImpl;
  enum class Kind : uint8_t { None, Tree, NsDecl, Document };
  Node(std::shared_ptr<detail::DocState> doc, Kind kind, void* ptr, void* owner = nullptr);
  // Handles to nodes (not to documents) are counted: a document reloaded
  // while none exists frees its old tree at once.
  bool counted() const { return doc_ && (kind_ == Kind::Tree || kind_ == Kind::NsDecl); }
  void swap(Node& o) noexcept;

  std::shared_ptr<detail::DocState> doc_;
  void* ptr_ = nullptr;    // the tree node (element, attribute, text, ...) or the namespace
  void* owner_ = nullptr;  // for a namespace declaration: the element that declared it
  Kind kind_ = Kind::None;
};

// S_OK for a node, S_FALSE for an empty one, the error otherwise: the COM
// result of selectSingleNode.
HRESULT match_hr(const Result<Node>& r);

// IXMLDOMNodeList: childNodes() (live) and selectNodes() (fixed at the time of
// the selection). Also a range for range-for.
class NodeList {
 public:
  NodeList() = default;
  long length() const;
  // Empty Node past the end.
  Node item(long index) const;
  // The iteration of the COM list: nextNode() after reset() starts at 0.
  Node nextNode();
  void reset();

  class iterator {
   public:
    iterator(const NodeList* l, long i) : l_(l), i_(i) {}
    Node operator*() const { return l_->item(i_); }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const iterator& o) const { return i_ != o.i_; }

   private:
    const NodeList* l_;
    long i_;
  };
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, length()}; }

 private:
  friend class Node;
  explicit NodeList(std::shared_ptr<detail::NodeListImpl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<detail::NodeListImpl> impl_;
};

// IXMLDOMNamedNodeMap over an element's attributes, live, in attribute order
// with namespace declarations among them. The order is worked out once and
// kept until the document changes, so that a walk over all attributes by
// item(i) takes time in proportion to their number.
class NamedNodeMap {
 public:
  NamedNodeMap() = default;
  long length() const;
  Node item(long index) const;
  Node getNamedItem(std::u16string_view name) const;
  // By local name and namespace URI (kXmlnsNamespace for declarations).
  Node getQualifiedItem(std::u16string_view base_name, std::u16string_view namespace_uri) const;
  Result<Node> setNamedItem(const Node& attribute);
  // The removed attribute, or an empty Node when there was none.
  Result<Node> removeNamedItem(std::u16string_view name);
  Node nextNode();
  void reset();

 private:
  friend class Node;
  explicit NamedNodeMap(Node element) : element_(std::move(element)) {}
  const detail::AttributeOrder& order() const;
  Node element_;
  long next_ = 0;
  mutable std::shared_ptr<detail::AttributeOrder> order_;
};

}  // namespace platform::xml

template <>
struct std::hash<platform::xml::Node> {
  size_t operator()(const platform::xml::Node& node) const noexcept { return node.hash(); }
};

namespace platform::xml {

// DOMDocument60: a document and its node. Document() is an empty handle;
// Document::create() makes a new empty document. The Node calls work on the
// document node (selectNodes, childNodes, appendChild, xml, ...).
//
// - load() takes a stream (read from its position to its end), a file or
//   bytes; loadXML() takes text, whose encoding declaration is ignored. A
//   load that fails leaves the document as it was and returns the parse error
//   with line and column.
// - preserveWhiteSpace is off by default: text nodes of white space only are
//   dropped while loading (except under xml:space="preserve"), and text()
//   trims.
// - Properties: "SelectionLanguage" ("XPath" only) and "SelectionNamespaces"
//   ("xmlns:p='uri' xmlns:q='uri2'", the prefixes XPath expressions may use).
// - xml(): the XML declaration when the loaded text had one, as
//   <?xml version="1.0"?> (the encoding left out: the text is UTF-16), then
//   each child of the document, each followed by CR LF. save() writes the same
//   as UTF-8 without byte-order mark, the declaration naming UTF-8.
// - stream() is the document's IStream (the COM DOM's QueryInterface for
//   IStream): reading gives the bytes save() would write; writing starts a
//   new text at its beginning, whatever was read before (so a caller can
//   read the text, seek back and write a changed one), which, on Commit or
//   the last Release, is loaded into the
//   document (a text that does not load leaves the document as it was; Commit
//   reports the error).
// - createNode(NODE_ELEMENT, "p:name", uri) makes an element in that
//   namespace without adding a declaration attribute; xml() declares what is
//   needed. Created nodes belong to the document and stay out of the tree
//   until inserted. importNode copies a node of any document into this one.
class Document : public Node {
 public:
  Document() = default;
  static Document create();

  Status load(ISequentialStream* stream);
  Status load(const std::filesystem::path& path);
  Status load(std::span<const std::byte> bytes);
  Status loadXML(std::u16string_view text);
  Status save(ISequentialStream* stream) const;
  Status save(const std::filesystem::path& path) const;  // all or nothing
  std::vector<std::byte> save_bytes() const;
  Result<ComPtr<IStream>> stream() const;

  bool preserveWhiteSpace() const;
  void put_preserveWhiteSpace(bool preserve);
  Status setProperty(std::u16string_view name, std::u16string_view value);
  Result<std::u16string> getProperty(std::u16string_view name) const;

  Node documentElement() const;
  Result<Node> createElement(std::u16string_view name);
  Result<Node> createNode(DOMNodeType type, std::u16string_view name,
                          std::u16string_view namespace_uri);
  Result<Node> createAttribute(std::u16string_view name);
  Result<Node> createTextNode(std::u16string_view text);
  Result<Node> createCDATASection(std::u16string_view text);
  Result<Node> createComment(std::u16string_view text);
  Result<Node> createProcessingInstruction(std::u16string_view target, std::u16string_view data);
  Result<Node> importNode(const Node& node, bool deep);
  // cloneNode(true) of the document: a new document holding a copy of every
  // child, with this one's declaration and properties (white space,
  // selection namespaces). The two are independent from then on; nothing is
  // written out and parsed again.
  Result<Document> clone() const;

 private:
  friend class Node;
  friend struct detail::DocState;
  explicit Document(std::shared_ptr<detail::DocState> state);
};

// UTF-8 text escaped for a double-quoted attribute value, as the serialiser
// writes it (tabs and line ends as character references, so they survive a
// re-read); for markup that is written as text rather than through a Document.
std::string escape_attribute(std::string_view utf8);

}  // namespace platform::xml
