// The DOM's xml text. Names keep their prefixes; a name whose namespace is
// not declared where it is written (a created node, a node moved or copied
// from elsewhere, a declaration removed) gets a declaration on its element,
// written before its attributes, and an element in no namespace under a
// default namespace gets xmlns="".

#include "xml_internal.h"

namespace platform::xml::detail {

namespace {

// The prefixes in force at the point being written, outermost first. Lookup runs from the back, so
// a prefix declared again further in hides the outer one. What find returns points into the vector
// and does not survive a push that reallocates it or a resize that cuts it off.
struct Scope {
  std::vector<std::pair<std::string, std::string>> bindings;  // prefix ("" default) -> URI
  const std::string* find(std::string_view prefix) const {
    for (auto it = bindings.rbegin(); it != bindings.rend(); ++it)
      if (it->first == prefix) return &it->second;
    return nullptr;
  }
  bool binds(std::string_view prefix, std::string_view uri) const {
    if (prefix == "xml") return true;
    const std::string* b = find(prefix);
    // With no default declaration in force an unprefixed name is in no namespace, so an unbound
    // empty prefix matches the empty URI and no other.
    if (prefix.empty()) return b ? *b == uri : uri.empty();
    return b && *b == uri;
  }
};

// Writes the start tag (without its closing ">" or "/>") and returns the
// name the end tag needs.
std::string write_start_tag(std::string& out, xmlNodePtr e, Scope& scope) {
  const auto items = ordered_attributes(e);
  std::vector<std::pair<std::string, std::string>> here;  // declared on this element
  for (const auto& it : items)
    if (it.ns) here.emplace_back(std::string(sv(it.ns->prefix)), std::string(sv(it.ns->href)));
  for (const auto& b : here) scope.bindings.push_back(b);
  std::vector<std::pair<std::string, std::string>> extra;
  auto declared_here = [&](std::string_view p) -> const std::string* {
    for (const auto& b : here)
      if (b.first == p) return &b.second;
    for (const auto& b : extra)
      if (b.first == p) return &b.second;
    return nullptr;
  };
  // Checked against the whole scope and not this element alone, so that a new prefix hides no
  // outer one: with ns0 bound on an ancestor and ns1 free, the answer is ns1.
  auto fresh_prefix = [&] {
    for (int i = 0;; ++i) {
      std::string p = "ns" + std::to_string(i);
      if (!scope.find(p) && !declared_here(p)) return p;
    }
  };
  // Recorded twice: extra puts it into this start tag, scope lets the descendants use it without
  // declaring it again.
  auto declare = [&](std::string prefix, std::string_view uri) {
    extra.emplace_back(prefix, std::string(uri));
    scope.bindings.emplace_back(prefix, std::string(uri));
    return prefix;
  };
  // The prefix under which uri can be written here.
  auto need = [&](std::string_view prefix, std::string_view uri) -> std::string {
    if (scope.binds(prefix, uri)) return std::string(prefix);
    // One start tag cannot declare a prefix twice. If this element declares p as u1 and a name p:x
    // belongs to u2, ns0 is declared as u2 and the name becomes ns0:x.
    if (const std::string* b = declared_here(prefix); b && *b != uri)
      return declare(fresh_prefix(), uri);
    return declare(std::string(prefix), uri);
  };

  std::string local(sv(e->name));
  std::string qname = local;
  if (e->ns) {
    const std::string p = need(sv(e->ns->prefix), sv(e->ns->href));
    if (!p.empty()) qname = p + ":" + local;
  } else if (local.find(':') == std::string::npos && !scope.binds("", "")) {
    if (!declared_here("")) declare("", "");
  }
  // Runs parallel to items; the entries of declarations stay empty and are not read.
  std::vector<std::string> names(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    xmlAttrPtr a = items[i].attr;
    if (!a) continue;
    names[i] = std::string(sv(a->name));
    // An attribute without a prefix is in no namespace whatever the default is, so its bare name
    // is enough.
    if (!a->ns) continue;
    std::string p(sv(a->ns->prefix));
    const std::string_view uri = sv(a->ns->href);
    // A default declaration does not apply to attributes, hence the search for a named prefix.
    // Comparing with the pointer from find passes over hidden bindings: if p is u outside but v
    // further in, p cannot stand for u.
    if (p.empty()) {
      // A namespaced attribute needs a prefix: one bound to its URI, or a new one.
      for (auto it = scope.bindings.rbegin(); it != scope.bindings.rend() && p.empty(); ++it)
        if (!it->first.empty() && it->second == uri && scope.find(it->first) == &it->second)
          p = it->first;
      if (p.empty()) p = declare(fresh_prefix(), uri);
    } else {
      p = need(p, uri);
    }
    names[i] = p + ":" + names[i];
  }

  out += '<';
  out += qname;
  for (const auto& [p, uri] : extra) {
    out += p.empty() ? " xmlns=\"" : " xmlns:" + p + "=\"";
    append_escaped_attribute(out, uri);
    out += '"';
  }
  for (size_t i = 0; i < items.size(); ++i) {
    out += ' ';
    if (items[i].ns) {
      out += declaration_name(items[i].ns);
      out += "=\"";
      append_escaped_attribute(out, sv(items[i].ns->href));
    } else {
      out += names[i];
      out += "=\"";
      append_escaped_attribute(out, attr_value(items[i].attr));
    }
    out += '"';
  }
  // This may carry a prefix the tree does not know, so the end tag must not be built from the
  // node.
  return qname;
}

void write_leaf(std::string& out, xmlNodePtr n) {
  switch (n->type) {
    case XML_TEXT_NODE:
      append_escaped_text(out, sv(n->content));
      break;
    case XML_CDATA_SECTION_NODE: {
      // Characters XML cannot carry are dropped here as in escaped text.
      const std::string kept = without_non_xml_chars(sv(n->content));
      std::string_view c = kept;
      out += "<![CDATA[";
      // The end mark is split over two sections: a]]>b is written as
      // <![CDATA[a]]]]><![CDATA[>b]]>, which reads back as the same characters.
      for (size_t at; (at = c.find("]]>")) != std::string_view::npos; c.remove_prefix(at + 3)) {
        out += c.substr(0, at);
        out += "]]]]><![CDATA[>";
      }
      out += c;
      out += "]]>";
      break;
    }
    case XML_COMMENT_NODE:
      out += "<!--";
      out += without_non_xml_chars(sv(n->content));
      out += "-->";
      break;
    case XML_PI_NODE:
      out += "<?";
      out += sv(n->name);
      if (n->content && *n->content) {
        out += ' ';
        out += without_non_xml_chars(sv(n->content));
      }
      out += "?>";
      break;
    case XML_ENTITY_REF_NODE:
      out += '&';
      out += sv(n->name);
      out += ';';
      break;
    case XML_ATTRIBUTE_NODE:
      out += qualified_name(n);
      out += "=\"";
      append_escaped_attribute(out, attr_value(reinterpret_cast<xmlAttrPtr>(n)));
      out += '"';
      break;
    default:
      break;
  }
}

// Walks by links and an explicit stack, so deep trees do not use up the call stack. Only elements
// are descended into, which keeps the stack in step with the parents climbed.
std::string serialize_subtree(xmlNodePtr root) {
  std::string out;
  // Starts empty even when root has ancestors, so a namespace declared above root is declared
  // again on the first element that uses it.
  Scope scope;
  struct Open {
    size_t mark;
    std::string qname;
  };
  std::vector<Open> open;
  xmlNodePtr cur = root;
  for (;;) {
    if (cur->type == XML_ELEMENT_NODE) {
      const size_t mark = scope.bindings.size();
      std::string qname = write_start_tag(out, cur, scope);
      if (cur->children) {
        out += '>';
        open.push_back({mark, std::move(qname)});
        cur = cur->children;
        continue;
      }
      out += "/>";
      // An element without children has no end tag to wait for, so its bindings go at once.
      scope.bindings.resize(mark);
    } else {
      write_leaf(out, cur);
    }
    for (;;) {
      // Tested before next, or the siblings of root would be written too.
      if (cur == root) return out;
      if (cur->next) {
        cur = cur->next;
        break;
      }
      cur = cur->parent;
      out += "</";
      out += open.back().qname;
      out += '>';
      scope.bindings.resize(open.back().mark);
      open.pop_back();
    }
  }
}

}  // namespace

std::string serialize_node(xmlNodePtr node) {
  if (node->type == XML_DOCUMENT_NODE) {
    std::string out;
    for (xmlNodePtr c = node->children; c; c = c->next) out += serialize_subtree(c) + "\r\n";
    return out;
  }
  return serialize_subtree(node);
}

std::string serialize_declaration(xmlNsPtr ns) {
  std::string out = declaration_name(ns) + "=\"";
  append_escaped_attribute(out, sv(ns->href));
  return out + "\"";
}

std::string DocState::serialize_document(bool for_save) const {
  std::string out;
  if (has_declaration) {
    out += for_save ? "<?xml version=\"1.0\" encoding=\"UTF-8\"" : "<?xml version=\"1.0\"";
    // Any value but 1 and 0 leaves the attribute out.
    if (standalone == 1) out += " standalone=\"yes\"";
    if (standalone == 0) out += " standalone=\"no\"";
    out += "?>\r\n";
  }
  return out + serialize_node(reinterpret_cast<xmlNodePtr>(doc));
}

}  // namespace platform::xml::detail

namespace platform::xml {
std::string escape_attribute(std::string_view utf8) {
  std::string out;
  detail::append_escaped_attribute(out, utf8);
  return out;
}
}  // namespace platform::xml
