// The document state behind every handle, and the tree surgery the DOM
// calls share (see xml_internal.h for the model).

#include "xml_internal.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

namespace platform::xml::detail {

namespace {

// libxml2 reports a failed allocation as null; this turns it into an exception, so callers can use
// the result directly.
template <class T>
T* must(T* p) {
  if (!p) throw std::bad_alloc();
  return p;
}

struct DocFree {
  void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
};

// Null content counts as blank, like an empty string.
bool all_space(const xmlChar* s) {
  if (!s) return true;
  for (; *s; ++s)
    if (!is_xml_space(static_cast<char>(*s))) return false;
  return true;
}

// Gives an element's attributes and declarations the order of its start tag.
// libxml2 keeps each kind in source order, so the next unstamped one of its
// kind is nearly always the one named: that is tried first, and only a name
// out of that order is searched for.
void stamp_element(xmlNodePtr e, const std::vector<std::string_view>& names, uintptr_t& next) {
  // A null slot means not yet stamped, so the counter must never hand out zero. The number itself
  // is kept in the pointer field; it is not an address.
  auto give = [&](void*& slot) {
    if (!slot) slot = reinterpret_cast<void*>(next++);
  };
  // Each kind has its own cursor, because a start tag may mix declarations and attributes while
  // libxml2 keeps them in two lists.
  xmlNsPtr next_ns = e->nsDef;
  xmlAttrPtr next_attr = e->properties;
  for (std::string_view name : names) {
    if (is_xmlns_name(name)) {
      const std::string_view prefix = xmlns_prefix(name);
      while (next_ns && next_ns->_private) next_ns = next_ns->next;
      xmlNsPtr ns = next_ns && sv(next_ns->prefix) == prefix ? next_ns : nullptr;
      // Reached with ns unset when the cursor does not match; already stamped entries are passed
      // over, so none is given two places.
      for (xmlNsPtr other = e->nsDef; !ns && other; other = other->next)
        if (!other->_private && sv(other->prefix) == prefix) ns = other;
      if (ns) give(ns->_private);
    } else {
      while (next_attr && next_attr->_private) next_attr = next_attr->next;
      auto named = [&](xmlAttrPtr a) { return qualified_name(reinterpret_cast<xmlNodePtr>(a)) == name; };
      xmlAttrPtr attr = next_attr && named(next_attr) ? next_attr : nullptr;
      for (xmlAttrPtr other = e->properties; !attr && other; other = other->next)
        if (!other->_private && named(other)) attr = other;
      if (attr) give(attr->_private);
    }
  }
  // Anything the scan did not name keeps libxml2's order behind the rest.
  for (xmlNsPtr ns = e->nsDef; ns; ns = ns->next) give(ns->_private);
  for (xmlAttrPtr a = e->properties; a; a = a->next) give(a->_private);
}

// No value means that the attribute is absent or holds something else; the caller then goes on
// with the setting of the parent.
std::optional<bool> xml_space_of(xmlNodePtr e) {
  for (xmlAttrPtr a = e->properties; a; a = a->next)
    if (a->ns && sv(a->ns->prefix) == "xml" && sv(a->name) == "space") {
      const std::string v = attr_value(a);
      if (v == "preserve") return true;
      if (v == "default") return false;
    }
  return std::nullopt;
}

// Stamps every element from the scanner and, unless white space is kept,
// drops text nodes of white space only (xml:space="preserve" keeps them).
void prepare_tree(xmlDocPtr doc, StartTagScanner& scanner, bool preserve, uintptr_t& next_stamp) {
  // One entry for the document and one for each element whose children are being walked. With
  // preserve false, entering an element marked xml:space="preserve" pushes true, and a child
  // without the attribute pushes true again.
  std::vector<bool> keep{preserve};
  std::vector<xmlNodePtr> blank;
  xmlNodePtr cur = doc->children;
  while (cur) {
    if (cur->type == XML_ELEMENT_NODE) {
      // The scanner gives one start tag per call, so it must be asked once for each element and in
      // document order, children or not.
      stamp_element(cur, scanner.next(), next_stamp);
      if (cur->children) {
        keep.push_back(xml_space_of(cur).value_or(keep.back()));
        cur = cur->children;
        continue;
      }
    } else if (cur->type == XML_TEXT_NODE && !keep.back() && all_space(cur->content)) {
      // Freed after the walk, which still needs the next and parent links of this node.
      blank.push_back(cur);
    }
    while (cur && !cur->next) {
      cur = cur->parent;
      if (!cur || cur->type == XML_DOCUMENT_NODE) {
        cur = nullptr;
        break;
      }
      // Pairs with the push made on entering this parent; elements without children pushed nothing
      // and are not climbed out of.
      keep.pop_back();
    }
    if (cur) cur = cur->next;
  }
  for (xmlNodePtr n : blank) {
    xmlUnlinkNode(n);
    xmlFreeNode(n);
  }
}

// Every element and attribute of the tree and of the detached subtrees that
// names namespace `from` names `to` instead.
void repoint_namespace(DocState& st, xmlNsPtr from, xmlNsPtr to) {
  // Detached subtrees cannot be reached from the document but may use the same namespace, so they
  // are walked as roots of their own.
  std::vector<xmlNodePtr> roots{reinterpret_cast<xmlNodePtr>(st.doc)};
  roots.insert(roots.end(), st.detached.begin(), st.detached.end());
  for (xmlNodePtr root : roots) {
    std::vector<xmlNodePtr> stack{root};
    while (!stack.empty()) {
      xmlNodePtr n = stack.back();
      stack.pop_back();
      // An attribute turns up here only as a detached root; those of an element are handled below,
      // as they are not among its children.
      if (n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) {
        if (n->ns == from) n->ns = to;
      }
      if (n->type == XML_ELEMENT_NODE)
        for (xmlAttrPtr a = n->properties; a; a = a->next)
          if (a->ns == from) a->ns = to;
      if (n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE)
        for (xmlNodePtr c = n->children; c; c = c->next) stack.push_back(c);
    }
  }
}

}  // namespace

// Also called with attributes cast to nodes, which works because libxml2 lays out both structs
// alike up to the ns field.
std::string qualified_name(xmlNodePtr node) {
  std::string name(sv(node->name));
  if (node->ns && node->ns->prefix) return std::string(sv(node->ns->prefix)) + ":" + name;
  return name;
}

// The value may be spread over several children, which are joined; entity reference nodes add
// nothing.
std::string attr_value(xmlAttrPtr attr) {
  std::string v;
  for (xmlNodePtr c = attr->children; c; c = c->next)
    if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) v += sv(c->content);
  return v;
}

std::string declaration_name(xmlNsPtr ns) {
  return ns->prefix ? "xmlns:" + std::string(sv(ns->prefix)) : std::string("xmlns");
}

// Stamps come from one counter for both kinds, so sorting restores the mixed order: declaration p
// with stamp 6 and attributes a and b with 5 and 7 come out as a, p, b. Anything but an element
// gives an empty list.
std::vector<AttrItem> ordered_attributes(xmlNodePtr element) {
  std::vector<AttrItem> items;
  if (!element || element->type != XML_ELEMENT_NODE) return items;
  for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next)
    items.push_back({stamp_of(ns->_private), ns, nullptr});
  for (xmlAttrPtr a = element->properties; a; a = a->next)
    items.push_back({stamp_of(a->_private), nullptr, a});
  std::stable_sort(items.begin(), items.end(),
                   [](const AttrItem& x, const AttrItem& y) { return x.stamp < y.stamp; });
  return items;
}

// The result belongs to no element yet: the caller must link it to one or put it in loose, or it
// is never freed.
xmlNsPtr new_ns(std::string_view href, std::string_view prefix) {
  auto* ns = must(static_cast<xmlNsPtr>(xmlMalloc(sizeof(xmlNs))));
  // Clears next and _private, and leaves the prefix null for a default declaration; the failure
  // path below also relies on unset fields being null.
  std::memset(ns, 0, sizeof *ns);
  ns->type = XML_LOCAL_NAMESPACE;
  ns->href =
      xmlStrndup(reinterpret_cast<const xmlChar*>(href.data()), static_cast<int>(href.size()));
  if (!prefix.empty())
    ns->prefix = xmlStrndup(reinterpret_cast<const xmlChar*>(prefix.data()),
                            static_cast<int>(prefix.size()));
  if (!ns->href || (!prefix.empty() && !ns->prefix)) {
    xmlFreeNs(ns);
    throw std::bad_alloc();
  }
  return ns;
}

// The child must already be unlinked, as its old links are overwritten, and before must be a child
// of parent or null to append. Unlike xmlAddChild, this does not merge neighbouring text nodes, so
// the child pointer stays valid.
void link_child(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr before) {
  child->parent = parent;
  if (before) {
    child->next = before;
    child->prev = before->prev;
    if (before->prev)
      before->prev->next = child;
    else
      parent->children = child;
    before->prev = child;
  } else {
    child->next = nullptr;
    child->prev = parent->last;
    if (parent->last)
      parent->last->next = child;
    else
      parent->children = child;
    parent->last = child;
  }
}

void append_attribute(xmlNodePtr element, xmlAttrPtr attr) {
  // Kept in stamp order, so that XPath's attribute order is the DOM's.
  attr->parent = element;
  attr->next = attr->prev = nullptr;
  // Stops at the first larger stamp: 5 goes between 3 and 7, and an equal stamp goes behind those
  // already there.
  xmlAttrPtr before = element->properties;
  while (before && stamp_of(before->_private) <= stamp_of(attr->_private)) before = before->next;
  if (before) {
    attr->next = before;
    attr->prev = before->prev;
    if (before->prev)
      before->prev->next = attr;
    else
      element->properties = attr;
    before->prev = attr;
    return;
  }
  if (!element->properties) {
    element->properties = attr;
    return;
  }
  xmlAttrPtr last = element->properties;
  while (last->next) last = last->next;
  last->next = attr;
  attr->prev = last;
}

// The element itself is asked first, then its ancestors, so the innermost declaration wins. The
// climb ends at the document or at the top of a detached subtree.
xmlNsPtr find_in_scope(DocState& st, xmlNodePtr element, std::string_view prefix) {
  for (xmlNodePtr e = element; e && e->type == XML_ELEMENT_NODE; e = e->parent)
    if (xmlNsPtr ns = st.declared(e, prefix)) return ns;
  return nullptr;
}

void set_attribute_value(xmlDocPtr doc, xmlAttrPtr attr, const std::string& value) {
  if (attr->children) xmlFreeNodeList(attr->children);
  // Cleared before the allocation below, so that an exception cannot leave pointers to freed
  // nodes. An empty value keeps no child at all, which attr_value reads back as an empty string.
  attr->children = attr->last = nullptr;
  if (value.empty()) return;
  // A text node, not xmlNodeSetContent: that one would read entity references
  // out of the value.
  xmlNodePtr text = must(xmlNewDocText(doc, xc(value)));
  text->parent = reinterpret_cast<xmlNodePtr>(attr);
  attr->children = attr->last = text;
}

// Gives a namespace to nodes whose name still holds its prefix. Under an element that declares p,
// a node named p:item becomes item in that namespace. Nodes that already have a namespace are left
// alone.
void bind_pending_prefixes(DocState& st, xmlNodePtr root) {
  auto bind = [&](xmlNodePtr named, xmlNodePtr scope) {
    const std::string_view name = sv(named->name);
    const size_t colon = name.find(':');
    if (colon == std::string_view::npos || colon == 0) return;
    const std::string_view prefix = name.substr(0, colon);
    if (prefix == "xmlns") return;
    xmlNsPtr ns = prefix == "xml" ? st.loose_ns("xml", kXmlNamespace) : find_in_scope(st, scope, prefix);
    // The prefix is declared nowhere above: the name stays whole, so a later call can still bind
    // it once the node has moved.
    if (!ns) return;
    const std::string local(name.substr(colon + 1));
    // Copied before the old name is freed, so a failed allocation leaves the node as it was. The
    // prefix view points into the old name and must not be used after this.
    xmlChar* fresh = must(xmlStrdup(xc(local)));
    xmlFree(const_cast<xmlChar*>(named->name));
    named->name = fresh;
    named->ns = ns;
  };
  std::vector<xmlNodePtr> stack{root};
  while (!stack.empty()) {
    xmlNodePtr n = stack.back();
    stack.pop_back();
    // An attribute can be the starting node itself; its prefix is looked up from the element that
    // carries it.
    if (n->type == XML_ATTRIBUTE_NODE && !n->ns && n->parent) bind(n, n->parent);
    if (n->type != XML_ELEMENT_NODE) continue;
    if (!n->ns) bind(n, n);
    for (xmlAttrPtr a = n->properties; a; a = a->next)
      if (!a->ns) bind(reinterpret_cast<xmlNodePtr>(a), n);
    for (xmlNodePtr c = n->children; c; c = c->next) stack.push_back(c);
  }
}

Status declare_namespace(DocState& st, xmlNodePtr element, const std::string& prefix,
                         const std::string& uri) {
  if (prefix == "xmlns") return Error{E_FAIL, "xml: the prefix xmlns cannot be declared"};
  if (prefix == "xml") {
    // This binding holds without being declared, so the call succeeds and adds nothing.
    if (uri == kXmlNamespace) return {};
    return Error{E_FAIL, "xml: the prefix xml cannot be bound to another namespace"};
  }
  if (!prefix.empty() && uri.empty())
    return Error{E_FAIL, "xml: a prefix cannot be bound to the empty namespace"};
  // Only the element's own declarations count here; one further up is hidden by a new declaration,
  // not changed.
  if (xmlNsPtr ns = st.declared(element, prefix)) {
    if (sv(ns->href) != uri) {
      // The declaration (and any handle to it) shows the new URI; the nodes
      // that were in the old namespace stay there.
      xmlNsPtr old = new_ns(sv(ns->href), prefix);
      // Handed to loose before any node points to it, so that it lives until free_all.
      st.loose.push_back(old);
      // Say p:a declares p as u1 and p is now set to u2: the element keeps u1 through old, and the
      // serializer, finding p taken on that element, writes it as ns0:a.
      repoint_namespace(st, ns, old);
      xmlChar* fresh = must(xmlStrdup(xc(uri)));
      xmlFree(const_cast<xmlChar*>(ns->href));
      ns->href = fresh;
      st.touch();
    }
    return {};
  }
  xmlNsPtr ns = new_ns(uri, prefix);
  // A new stamp is the highest so far, which places the declaration behind the present attributes.
  ns->_private = st.stamp();
  st.add_declaration(element, ns);
  st.touch();
  return {};
}

// The copy points to no namespace of the source: names use the declarations copied with them or a
// shared loose one. Node types that copy_one does not know give null, and in a deep copy they are
// left out.
xmlNodePtr copy_into(DocState& st, xmlNodePtr src, bool deep) {
  std::map<xmlNsPtr, xmlNsPtr> own;  // declarations copied with the subtree
  auto map_ns = [&](xmlNsPtr ns) -> xmlNsPtr {
    if (!ns) return nullptr;
    // Parents are copied before their children, so a declaration inside the subtree is in the map
    // by the time a descendant asks for it.
    if (auto it = own.find(ns); it != own.end()) return it->second;
    return st.loose_ns(sv(ns->prefix), sv(ns->href));
  };
  auto new_attr = [&](xmlAttrPtr a, void* stamp) {
    auto* c = must(xmlNewNsProp(nullptr, map_ns(a->ns), a->name, nullptr));
    // Made without an element, the attribute has no document to take over, so it is set by hand.
    c->doc = st.doc;
    c->_private = stamp;
    set_attribute_value(st.doc, c, attr_value(a));
    return c;
  };
  auto copy_one = [&](xmlNodePtr s) -> xmlNodePtr {
    switch (s->type) {
      case XML_ELEMENT_NODE: {
        xmlNodePtr e = must(xmlNewDocNode(st.doc, nullptr, s->name, nullptr));
        // Attributes wait until the declarations are copied, because p:x may stand before the
        // declaration of p in the same start tag. Their stamps are still taken in source order.
        std::vector<std::pair<xmlAttrPtr, void*>> attrs;
        for (const AttrItem& it : ordered_attributes(s)) {
          void* stamp = st.stamp();
          if (it.ns) {
            xmlNsPtr c = new_ns(sv(it.ns->href), sv(it.ns->prefix));
            c->_private = stamp;
            xmlNsPtr* tail = &e->nsDef;
            while (*tail) tail = &(*tail)->next;
            *tail = c;
            own[it.ns] = c;
          } else {
            attrs.emplace_back(it.attr, stamp);
          }
        }
        // Must follow the loop above, since the element may use a prefix that it declares itself.
        e->ns = map_ns(s->ns);
        for (auto& [a, stamp] : attrs) append_attribute(e, new_attr(a, stamp));
        return e;
      }
      case XML_TEXT_NODE:
        return must(xmlNewDocText(st.doc, s->content));
      case XML_CDATA_SECTION_NODE:
        return must(xmlNewCDataBlock(st.doc, s->content, xmlStrlen(s->content)));
      case XML_COMMENT_NODE:
        return must(xmlNewDocComment(st.doc, s->content));
      case XML_PI_NODE:
        return must(xmlNewDocPI(st.doc, s->name, s->content));
      case XML_ATTRIBUTE_NODE:
        return reinterpret_cast<xmlNodePtr>(new_attr(reinterpret_cast<xmlAttrPtr>(s), st.stamp()));
      default:
        return nullptr;
    }
  };
  xmlNodePtr root = copy_one(src);
  if (!root) return nullptr;
  // Registered before the children are copied, so that the state owns the partial copy if an
  // allocation throws.
  st.detached.insert(root);
  if (deep && src->type == XML_ELEMENT_NODE) {
    std::vector<std::pair<xmlNodePtr, xmlNodePtr>> stack{{src, root}};
    // Siblings are appended in order as their parent is handled; the order in which the stack
    // yields parents does not affect the result.
    while (!stack.empty()) {
      auto [s, d] = stack.back();
      stack.pop_back();
      for (xmlNodePtr c = s->children; c; c = c->next) {
        xmlNodePtr cc = copy_one(c);
        if (!cc) continue;
        link_child(d, cc, nullptr);
        if (c->type == XML_ELEMENT_NODE && c->children) stack.emplace_back(c, cc);
      }
    }
  }
  return root;
}

DocState::DocState() : doc(must(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")))) {}

DocState::~DocState() {
  free_all();
}

// Looks at this element alone. Short lists are searched directly; a list that reaches
// kIndexedDeclarations without a match gets an index, which from then on answers for the element.
// Changes to nsDef must therefore go through add_declaration and remove_declaration.
xmlNsPtr DocState::declared(xmlNodePtr element, std::string_view prefix) {
  if (auto it = declarations.find(element); it != declarations.end()) {
    auto found = it->second.by_prefix.find(std::string(prefix));
    return found == it->second.by_prefix.end() ? nullptr : found->second;
  }
  int passed = 0;
  for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next) {
    if (sv(ns->prefix) == prefix) return ns;
    if (++passed == kIndexedDeclarations) break;
  }
  // The whole list was seen, so there is no such prefix and no index is worth building.
  if (passed < kIndexedDeclarations) return nullptr;
  // A long list: it gets its index, and the search is made there.
  Declarations& index = declarations[element];
  for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next) {
    index.by_prefix.emplace(std::string(sv(ns->prefix)), ns);  // the first of a prefix counts
    index.last = ns;
  }
  auto found = index.by_prefix.find(std::string(prefix));
  return found == index.by_prefix.end() ? nullptr : found->second;
}

// Takes over an unlinked declaration and puts it last. It does not look for an existing one with
// the same prefix; declare_namespace does that first.
void DocState::add_declaration(xmlNodePtr element, xmlNsPtr ns) {
  ns->next = nullptr;
  auto it = declarations.find(element);
  if (it == declarations.end()) {
    xmlNsPtr* tail = &element->nsDef;
    while (*tail) tail = &(*tail)->next;
    *tail = ns;
    return;
  }
  // The tail is null once an indexed list has been emptied, and the new entry then becomes the
  // head.
  if (it->second.last)
    it->second.last->next = ns;
  else
    element->nsDef = ns;
  it->second.last = ns;
  it->second.by_prefix.emplace(std::string(sv(ns->prefix)), ns);
}

// Unlinks without freeing: on true the caller must find the declaration a new owner. False means
// that it is not on this element.
bool DocState::remove_declaration(xmlNodePtr element, xmlNsPtr ns) {
  xmlNsPtr before = nullptr;
  // Link is the address of the pointer that leads to the current entry, so the head needs no case
  // of its own; before trails it to supply a new tail for the index.
  for (xmlNsPtr* link = &element->nsDef; *link; before = *link, link = &(*link)->next) {
    if (*link != ns) continue;
    *link = ns->next;
    ns->next = nullptr;
    if (auto it = declarations.find(element); it != declarations.end()) {
      if (it->second.last == ns) it->second.last = before;
      auto named = it->second.by_prefix.find(std::string(sv(ns->prefix)));
      // With a prefix declared twice the index holds the first, so removing the second leaves the
      // entry alone.
      if (named != it->second.by_prefix.end() && named->second == ns) {
        it->second.by_prefix.erase(named);
        // A later declaration of the same prefix, if any, takes its place.
        for (xmlNsPtr other = element->nsDef; other; other = other->next)
          if (sv(other->prefix) == sv(ns->prefix)) {
            it->second.by_prefix.emplace(std::string(sv(other->prefix)), other);
            break;
          }
      }
    }
    return true;
  }
  return false;
}

// Leaves doc null, so the caller must install another tree or be the destructor.
void DocState::free_all() {
  // Elements are freed: what the index knows of them goes too.
  declarations.clear();
  // Detached nodes first: an attribute's release may look into its document.
  for (xmlNodePtr n : detached) xmlFreeNode(n);
  detached.clear();
  for (xmlDocPtr d : retired) xmlFreeDoc(d);
  retired.clear();
  xmlFreeDoc(doc);
  doc = nullptr;
  // Last, because nodes in all the trees freed above may point to these.
  for (xmlNsPtr ns : loose) xmlFreeNs(ns);
  loose.clear();
  loose_index.clear();
}

// Gives one shared namespace per pair of prefix and URI, for names without a declaration of their
// own to point to. It is owned by the state, so callers must neither free it nor link it to an
// element.
xmlNsPtr DocState::loose_ns(std::string_view prefix, std::string_view href) {
  auto key = std::make_pair(std::string(prefix), std::string(href));
  if (auto it = loose_index.find(key); it != loose_index.end()) return it->second;
  xmlNsPtr ns = new_ns(href, prefix);
  loose.push_back(ns);
  loose_index.emplace(std::move(key), ns);
  return ns;
}

// Unlinking does not free, so the set becomes the node's owner; without the entry free_all would
// miss it.
void DocState::detach(xmlNodePtr node) {
  xmlUnlinkNode(node);
  detached.insert(node);
  touch();
}

// Takes ownership of fresh, which must not use anything from loose: without handles, free_all
// releases that before fresh is installed.
void DocState::replace_tree(xmlDocPtr fresh, bool declaration, int standalone_value) {
  if (node_handles.load() == 0) {
    // Nobody can reach the old nodes any more: let them go now rather than at
    // the end of the document's life.
    free_all();
  } else {
    // A handle may still point into the old tree, so it is kept until free_all.
    retired.push_back(doc);
  }
  doc = fresh;
  has_declaration = declaration;
  standalone = standalone_value;
  touch();
}

Status DocState::load_utf8(const std::string& utf8) {
  ParseSession session;
  xmlDocPtr parsed = nullptr;
  // Returns before any member is changed by the new tree, so a failed parse keeps the old
  // document.
  if (auto st = run_parser(utf8, nullptr, session, &parsed); !st) return st;
  // Holds the tree while prepare_tree may throw; release passes it on once it is complete.
  std::unique_ptr<xmlDoc, DocFree> fresh(parsed);
  StartTagScanner scanner(utf8);
  // Counts on from the state's own counter, so nodes added later get higher stamps than the parsed
  // ones.
  prepare_tree(fresh.get(), scanner, preserve_white_space, next_stamp);
  replace_tree(fresh.release(), scanner.has_declaration(), scanner.standalone());
  return {};
}

// The handle shares ownership of the state, which must itself be held by a shared_ptr. The root
// becomes a Document handle, so that it does not stay tied to one tree.
Node DocState::node(xmlNodePtr n) {
  if (!n) return {};
  if (n == reinterpret_cast<xmlNodePtr>(doc)) return document();
  return Node(shared_from_this(), Node::Kind::Tree, n);
}

Node DocState::ns_node(xmlNsPtr ns, xmlNodePtr owner) {
  if (!ns) return {};
  return Node(shared_from_this(), Node::Kind::NsDecl, ns, owner);
}

Document DocState::document() {
  return Document(shared_from_this());
}

xmlNodePtr DocState::tree_of(const Node& n) {
  switch (n.kind_) {
    case Node::Kind::Tree:
      return static_cast<xmlNodePtr>(n.ptr_);
    case Node::Kind::Document:
      // Read at the time of the call, so a document handle follows replace_tree to the new tree.
      return reinterpret_cast<xmlNodePtr>(n.doc_->doc);
    default:
      return nullptr;
  }
}

xmlNsPtr DocState::ns_of(const Node& n) {
  return n.kind_ == Node::Kind::NsDecl ? static_cast<xmlNsPtr>(n.ptr_) : nullptr;
}

// The stored owner is checked against its present list, since the declaration may have been
// removed after the handle was made; it then has no owner.
xmlNodePtr DocState::ns_owner_of(const Node& n) {
  if (n.kind_ != Node::Kind::NsDecl || !n.owner_) return nullptr;
  auto* owner = static_cast<xmlNodePtr>(n.owner_);
  for (xmlNsPtr ns = owner->nsDef; ns; ns = ns->next)
    if (ns == n.ptr_) return owner;
  return nullptr;
}

}  // namespace platform::xml::detail
