// The plug-in's queries and removals by name, and the re-declaration of the
// Devmode namespace under another prefix.
#include <string>
#include <string_view>

#include "com_helpers.h"
#include "print_schema_doc.h"
#include "xd_exception.h"
#include "xpath_builder.h"

namespace {

using xd_namespaces::kPrintSchemaFramework;
using xd_namespaces::kXmlSchemaInstance;

constexpr std::u16string_view kXmlnsColon = u"xmlns:";


// The local part of a Value's xsi:type ("QName" of "xsd:QName").
std::u16string value_type_of(const xml::Node& value) {
  const xml::Node type = value.attributes().getQualifiedItem(u"type", kXmlSchemaInstance);
  if (!type) return {};
  std::u16string text = type.text();
  const size_t colon = text.find(u':');
  return colon == std::u16string::npos ? text : text.substr(colon + 1);
}

// Rewrites, in every element below parent, a "name" attribute and the text of
// a QName Value that begin with old_prefix (colon included) to begin with
// new_prefix instead.
HRESULT rename_prefix_below(const xml::Node& parent, std::u16string_view old_prefix,
                            std::u16string_view new_prefix) {
  for (const xml::Node& child : parent.childNodes()) {
    if (child.nodeType() != xml::NODE_ELEMENT) continue;
    if (const auto name = child.getAttribute(u"name"); name && name->starts_with(old_prefix)) {
      std::u16string renamed(new_prefix);
      renamed += std::u16string_view(*name).substr(old_prefix.size());
      xml::Node element = child;
      if (const Status set = element.setAttribute(u"name", renamed); !set) return set.error().code;
    }
    if (child.baseName() == u"Value" && child.namespaceURI() == kPrintSchemaFramework &&
        value_type_of(child) == u"QName") {
      const std::u16string text = child.text();
      if (text.starts_with(old_prefix)) {
        std::u16string renamed(new_prefix);
        renamed += std::u16string_view(text).substr(old_prefix.size());
        xml::Node element = child;
        if (const Status set = element.put_text(renamed); !set) return set.error().code;
      }
    }
    const HRESULT hr = rename_prefix_below(child, old_prefix, new_prefix);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

HRESULT CXDPrintSchemaDoc::declared_prefix(const WCHAR* uri, Bstr& prefix) {
  return xd_guard([&] {
    prefix = bstr_or_throw(u"");
    return find_prefix_into(uri, prefix);
  });
}

HRESULT CXDPrintSchemaDoc::remove_each(const WCHAR* path) {
  // One at a time: removing an element may take later matches with it.
  for (;;) {
    xml::Node node;
    HRESULT hr = SelectSingleNode(path, &node);
    if (hr != S_OK) return hr;
    hr = RemoveNode(node);
    if (FAILED(hr)) return hr;
  }
}

HRESULT CXDPrintSchemaDoc::SelectNamedNodes(const WCHAR* uri, const WCHAR* name,
                                            const WCHAR* local_name, xml::NodeList* out) {
  if (!out || is_empty_text(uri) || is_empty_text(name) || is_empty_text(local_name)) return E_INVALIDARG;
  *out = xml::NodeList();
  return xd_guard([&] {
    Bstr prefix;
    HRESULT hr = declared_prefix(uri, prefix);
    if (hr != S_OK) return hr;
    std::u16string full(prefix.view());
    full += name;
    CXDXPathBuilder builder(psf_.get());
    hr = builder.AddNamedElement(local_name, full.c_str());
    if (FAILED(hr)) return hr;
    auto list = doc_.selectNodes(builder.path());
    if (!list) return list.error().code;
    list->reset();
    *out = *list;
    return S_OK;
  });
}

HRESULT CXDPrintSchemaDoc::RemoveNamedNodes(const WCHAR* uri, const WCHAR* name,
                                            const WCHAR* local_name) {
  if (is_empty_text(uri) || is_empty_text(name) || is_empty_text(local_name)) return E_INVALIDARG;
  return xd_guard([&] {
    xml::NodeList list;
    const HRESULT hr = SelectNamedNodes(uri, name, local_name, &list);
    if (hr != S_OK) return hr;
    // A node that cannot be removed (an earlier removal took it) is passed by.
    for (xml::Node node = list.nextNode(); node; node = list.nextNode()) (void)RemoveNode(node);
    return S_FALSE;
  });
}

HRESULT CXDPrintSchemaDoc::remove_containing(ContainingStep step, const WCHAR* text) {
  if (is_empty_text(text)) return E_FAIL;
  return xd_guard([&] {
    CXDXPathBuilder builder(psf_.get());
    const HRESULT hr = (builder.*step)(zqdm_.get(), text);
    return FAILED(hr) ? hr : remove_each(builder.path());
  });
}

HRESULT CXDPrintSchemaDoc::RemoveFeaturesContaining(const WCHAR* text) {
  return remove_containing(&CXDXPathBuilder::AddFeatureContaining, text);
}
HRESULT CXDPrintSchemaDoc::RemoveParameterInitsContaining(const WCHAR* text) {
  return remove_containing(&CXDXPathBuilder::AddParameterInitContaining, text);
}
HRESULT CXDPrintSchemaDoc::RemoveParameterDefsContaining(const WCHAR* text) {
  return remove_containing(&CXDXPathBuilder::AddParameterDefContaining, text);
}

HRESULT CXDPrintSchemaDoc::RemoveNodesNamedWithPrefix(const xml::Node& node, const WCHAR* prefix) {
  if (!node) return E_POINTER;
  if (is_empty_text(prefix)) return E_INVALIDARG;
  return xd_guard([&] {
    // The prefix is compared with its colon: "zq" must not take "zqdm:" names.
    std::u16string with_colon(prefix);
    if (!with_colon.ends_with(u':')) with_colon += u':';
    for (xml::Node child = node.firstChild(); child;) {
      const xml::Node next = child.nextSibling();
      if (child.nodeType() == xml::NODE_ELEMENT &&
          SUCCEEDED(RemoveNodesNamedWithPrefix(child, prefix))) {
        const auto name = child.getAttribute(u"name");
        if (name && name->starts_with(with_colon)) (void)RemoveNode(child);
      }
      child = next;
    }
    return S_FALSE;
  });
}

HRESULT CXDPrintSchemaDoc::DeclareDevmodePrefix(const WCHAR* uri, const WCHAR* prefix) {
  if (!uri || !prefix) return E_POINTER;
  // An empty prefix or URI would write a declaration no parser reads back.
  if (is_empty_text(uri) || is_empty_text(prefix)) return E_INVALIDARG;
  return xd_guard([&] {
    xml::Node root;
    HRESULT hr = select_root_for_prefixes(&root);
    if (hr != S_OK) return hr;

    std::u16string declaration(kXmlnsColon);
    declaration += prefix;
    const std::u16string_view wanted(uri);
    xml::Node old_declaration;
    const xml::NamedNodeMap attributes = root.attributes();
    for (long i = 0, n = attributes.length(); i < n; ++i) {
      const xml::Node attribute = attributes.item(i);
      if (attribute.text() == wanted) {
        old_declaration = attribute;
        break;
      }
    }
    if (!old_declaration) return SetAttribute(root, declaration.c_str(), nullptr, uri);

    const std::u16string old_name = old_declaration.nodeName();
    if (!old_name.starts_with(kXmlnsColon) || old_name.size() == kXmlnsColon.size()) return E_FAIL;
    if (old_name == declaration) return S_OK;
    // The new prefix may not already stand for another namespace: the names
    // of both would become one.
    if (const auto bound = root.getAttribute(declaration); bound && *bound != wanted)
      return E_FAIL;

    // The settings written with the old prefix move with the declaration
    // instead of being dropped: a ticket that spells the namespace "zqdm"
    // keeps every private setting when it is re-declared as "ns0000".
    hr = SetAttribute(root, declaration.c_str(), nullptr, uri);
    if (FAILED(hr)) return hr;
    std::u16string old_prefix = old_name.substr(kXmlnsColon.size()), new_prefix(prefix);
    old_prefix += u':';
    new_prefix += u':';
    hr = rename_prefix_below(root, old_prefix, new_prefix);
    if (FAILED(hr)) return hr;
    return code_of(root.removeAttribute(old_name));
  });
}
