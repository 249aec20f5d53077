// NodeList and NamedNodeMap: IXMLDOMNodeList and IXMLDOMNamedNodeMap.

#include "xml_internal.h"

namespace platform::xml {

using detail::DocState;
using detail::sv;
using detail::u16;
using detail::u8;

namespace detail {

// A selection result is fixed and returned as it is. A live child list is rebuilt when the
// document's version has changed, so a loop over item(i) does not walk the siblings again for each
// index. The reference holds until the next rebuild.
const std::vector<Node>& NodeListImpl::items() const {
  if (!live) return fixed;
  DocState* st = DocState::state_of(parent);
  if (cache_version != st->version) {
    cache.clear();
    if (xmlNodePtr p = DocState::tree_of(parent))
      for (xmlNodePtr c = p->children; c; c = c->next) cache.push_back(st->node(c));
    cache_version = st->version;
  }
  return cache;
}

}  // namespace detail

long NodeList::length() const {
  return impl_ ? static_cast<long>(impl_->items().size()) : 0;
}

Node NodeList::item(long index) const {
  if (!impl_ || index < 0) return {};
  const auto& items = impl_->items();
  return static_cast<size_t>(index) < items.size() ? items[static_cast<size_t>(index)] : Node();
}

// The cursor is an index, not a node. In a live list of a, b, c, removing a after it was returned
// moves b to index 0, and the next call returns c. At the end the cursor stays put, so children
// appended later are still reached.
Node NodeList::nextNode() {
  if (!impl_) return {};
  Node n = item(impl_->next);
  if (n) ++impl_->next;
  return n;
}

void NodeList::reset() {
  if (impl_) impl_->next = 0;
}

namespace {

// An entry is either a namespace declaration or an ordinary attribute; ns being set decides which.
Node item_node(DocState& st, xmlNodePtr element, const detail::AttrItem& it) {
  return it.ns ? st.ns_node(it.ns, element) : st.node(reinterpret_cast<xmlNodePtr>(it.attr));
}

}  // namespace

// Like NodeListImpl::items, this recomputes the list when the document version differs from the
// cached one.
const detail::AttributeOrder& NamedNodeMap::order() const {
  if (!order_) order_ = std::make_shared<detail::AttributeOrder>();
  const DocState* st = DocState::state_of(element_);
  const uint64_t version = st ? st->version : 0;
  if (order_->version != version) {
    order_->items = detail::ordered_attributes(DocState::tree_of(element_));
    order_->version = version;
  }
  return *order_;
}

long NamedNodeMap::length() const {
  return static_cast<long>(order().items.size());
}

Node NamedNodeMap::item(long index) const {
  const auto& items = order().items;
  if (index < 0 || static_cast<size_t>(index) >= items.size()) return {};
  return item_node(*DocState::state_of(element_), DocState::tree_of(element_), items[static_cast<size_t>(index)]);
}

Node NamedNodeMap::getNamedItem(std::u16string_view name) const {
  return element_.getAttributeNode(name);
}

// A declaration is found under the xmlns namespace with its prefix as base name: "p" for xmlns:p,
// "xmlns" for the default one.
Node NamedNodeMap::getQualifiedItem(std::u16string_view base_name,
                                    std::u16string_view namespace_uri) const {
  xmlNodePtr e = DocState::tree_of(element_);
  const std::string local = u8(base_name), uri = u8(namespace_uri);
  for (const auto& it : order().items) {
    if (it.ns) {
      const std::string_view decl_local =
          it.ns->prefix ? sv(it.ns->prefix) : std::string_view("xmlns");
      if (namespace_uri == kXmlnsNamespace && decl_local == local)
        return DocState::state_of(element_)->ns_node(it.ns, e);
    } else {
      const std::string_view href = it.attr->ns ? sv(it.attr->ns->href) : std::string_view();
      // An empty URI matches attributes without a namespace. One whose prefix is still unbound is
      // stored as "a:b", so base name "b" does not find it.
      if (sv(it.attr->name) == local && href == uri)
        return DocState::state_of(element_)->node(reinterpret_cast<xmlNodePtr>(it.attr));
    }
  }
  return {};
}

Result<Node> NamedNodeMap::setNamedItem(const Node& attribute) {
  if (!element_) return Error{E_INVALIDARG, "xml: this node has no attributes"};
  return element_.setAttributeNode(attribute);
}

Result<Node> NamedNodeMap::removeNamedItem(std::u16string_view name) {
  if (!element_) return Error{E_INVALIDARG, "xml: this node has no attributes"};
  Node found = element_.getAttributeNode(name);
  // A missing name is a success with an empty Node, which match_hr maps to S_FALSE.
  if (!found) return Node();
  return element_.removeAttributeNode(found);
}

// The cursor is a member of this map, while NodeList keeps its own in the shared impl_.
Node NamedNodeMap::nextNode() {
  Node n = item(next_);
  if (n) ++next_;
  return n;
}

void NamedNodeMap::reset() {
  next_ = 0;
}

}  // namespace platform::xml
