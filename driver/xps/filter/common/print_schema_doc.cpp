/*
 * Wraps a print-schema DOM so that elements can be found, created and removed using the namespace
 * prefixes its own root declares. Construction comes first and sets up the shared state: it makes
 * XPath the selection language, binds the framework namespace to psf, reads the prefixes from the
 * root's attributes into Bstr members, then binds the document's own framework prefix as well.
 * Later calls build paths and names from those members, so a member and the declaration in the DOM
 * must change together. The public factories are thin: they pick a prefix and go through
 * create_named, create_value and the helpers built on them, and the caller inserts the result, for
 * instance with AppendToRoot. Failures travel as HRESULTs, with S_FALSE for "nothing matched", so
 * a caller that needs a node must compare with S_OK.
 */
#include "print_schema_doc.h"

#include <span>
#include <string>
#include <string_view>

#include <platform/text.h>

#include "com_helpers.h"
#include "xd_exception.h"
#include "xd_string.h"
#include "xpath_builder.h"

namespace {

using xd_namespaces::kCorvid;
using xd_namespaces::kDevmode;
using xd_namespaces::kPrintSchemaFramework;
using xd_namespaces::kPrintSchemaKeywords;
using xd_namespaces::kXmlSchema;
using xd_namespaces::kXmlSchemaInstance;

// The colon is part of the match, so a default declaration, plain "xmlns", does not pass as a
// prefixed one.
constexpr std::u16string_view kXmlnsColon = u"xmlns:";

bool is_empty(const WCHAR* s) {
  return !s || s[0] == u'\0';
}
const WCHAR* or_empty(const WCHAR* s) {
  return s ? s : u"";
}

// Only for construction, which reports by exception; the other methods turn a failed Status into
// their HRESULT.
void check(const Status& status) {
  if (!status) throw_xd(status.error().code);
}


// Binds the selection prefix prefix_name to the framework namespace
// ("xmlns:p='uri'": what SelectionNamespaces takes for one binding).
Status set_selection_namespace(xml::Document& doc, std::u16string_view prefix_name) {
  CXDString binding;
  binding.Format(u"xmlns:%s='%s'", prefix_name, kPrintSchemaFramework);
  return doc.setProperty(u"SelectionNamespaces", binding.get());
}

// Binds the document's own framework prefix for the paths written with it,
// and keeps psf bound as well: the prefix searches select the root through
// psf, and without it they fail on every ticket whose prefix is another.
Status bind_framework_prefixes(xml::Document& doc, std::u16string_view own) {
  // With psf as the document's own prefix one binding is enough; the longer form below would
  // declare the same prefix twice.
  if (own == u"psf") return set_selection_namespace(doc, own);
  CXDString binding;
  // For own = "ns1" both psf and ns1 lead to the framework namespace, so "//psf:PrintTicket" and
  // "//ns1:Feature" each resolve.
  binding.Format(u"xmlns:psf='%s' xmlns:%s='%s'", kPrintSchemaFramework, own, kPrintSchemaFramework);
  return doc.setProperty(u"SelectionNamespaces", binding.get());
}

}  // namespace

// The prefix members start as empty strings, not null, so a namespace the root does not declare
// leaves a prefix that can still be formatted and returned. The steps in the body depend on each
// other: the searches need the psf binding, and the final binding needs the psf_ they find.
CXDPrintSchemaDoc::CXDPrintSchemaDoc(const WCHAR* root_name, const xml::Document& doc, PrintSchemaUse use)
    : doc_(doc),
      use_(use),
      root_name_(bstr_or_throw(or_empty(root_name))),
      xsd_(bstr_or_throw(u"")),
      xsi_(bstr_or_throw(u"")),
      psf_(bstr_or_throw(u"")),
      zqdm_(bstr_or_throw(u"")),
      placeholder_(bstr_or_throw(u"")),
      psk_(bstr_or_throw(u"")),
      zq_(bstr_or_throw(u"")) {
  const bool filter = use_ == PrintSchemaUse::Filter;
  struct Search {
    const WCHAR* uri;
    Bstr* member;
  };
  const Search filter_searches[] = {
      {kPrintSchemaFramework, &psf_}, {kDevmode, &zqdm_}, {kXmlSchemaInstance, &xsi_},
      {kXmlSchema, &xsd_},            {kCorvid, &zq_},    {kPrintSchemaKeywords, &psk_},
  };
  // The two private namespaces are missing here on purpose: a failed search in this list ends
  // construction, while the plug-in looks for those two further down, where a failure is
  // tolerated.
  const Search plugin_searches[] = {
      {kPrintSchemaFramework, &psf_},
      {kPrintSchemaKeywords, &psk_},
      {kXmlSchemaInstance, &xsi_},
      {kXmlSchema, &xsd_},
  };
  // Tested before the first call on doc_; the two users get different codes for a missing
  // document.
  if (!doc_) throw_xd(filter ? E_UNEXPECTED : E_PENDING);
  check(doc_.setProperty(u"SelectionLanguage", u"XPath"));
  // From here the selection prefix psf reaches the framework namespace
  // whatever prefix the document uses.
  check(set_selection_namespace(doc_, u"psf"));
  for (const auto& s : filter ? std::span<const Search>(filter_searches) : std::span<const Search>(plugin_searches)) {
    const HRESULT hr = find_prefix_into(s.uri, *s.member);
    // An undeclared namespace is S_FALSE, which passes and leaves the member empty. A real failure
    // throws, including the E_FAIL for a URI that is declared without a prefix.
    if (FAILED(hr)) throw_xd(hr);
  }

  // A view into psf_, not a copy: psf_ must not be reassigned while psf is still used below.
  const std::u16string_view psf = psf_.view();
  const size_t colon = psf.find(u':');
  // For "psf:" the colon is at 3 and the first three characters are the name to bind. An empty
  // member has no colon, and a colon at 0 would mean an empty name.
  const bool psf_usable = colon != std::u16string_view::npos && colon != 0;
  if (filter) {
    // The filters write private features into every ticket, so both private
    // namespaces must be declared on the root.
    if (zq_.length() == 0) {
      // DeclareNamespace writes to the DOM only, so the member is set by hand afterwards. Its
      // S_FALSE for a missing root is not caught here, but without a root psf_ stayed empty too,
      // and the psf_usable test below throws.
      const HRESULT hr = DeclareNamespace(u"zq", kCorvid);
      if (FAILED(hr)) throw_xd(hr);
      zq_ = bstr_or_throw(u"zq:");
    }
    if (zqdm_.length() == 0) {
      const HRESULT hr = DeclareNamespace(u"zqdm", kDevmode);
      if (FAILED(hr)) throw_xd(hr);
      zqdm_ = bstr_or_throw(u"zqdm:");
    }
    placeholder_ = bstr_or_throw(u"ns0000:");

    // A ticket whose framework namespace is missing from the root, or declared
    // there as the default namespace, gives elements no prefix to write with.
    if (!psf_usable) throw_xd(E_FAIL);
    check(bind_framework_prefixes(doc_, psf.substr(0, colon)));
    return;
  }
  if (FAILED(find_prefix_into(kDevmode, zqdm_))) zqdm_ = bstr_or_throw(u"ns0000:");

  // The plug-in also wraps documents it only reads; without a usable
  // framework prefix the selection binding simply stays at "psf".
  if (psf_usable) {
    // As the plug-in always has: unchecked.
    (void)bind_framework_prefixes(doc_, psf.substr(0, colon));
  }
  // The prefix the ticket declares for the Corvid namespace, or none: a
  // writer declares it before it first writes a name in it
  // (declare_corvid_prefix). A guessed "zq:" would put settings into an
  // undeclared prefix, or into whatever namespace the ticket binds zq to.
  if (FAILED(find_prefix_into(kCorvid, zq_))) zq_ = bstr_or_throw(u"");
}

// Hands the member's string to FindNamespacePrefix as a raw BSTR, because that method frees the
// old text when it stores a new one.
HRESULT CXDPrintSchemaDoc::find_prefix_into(const WCHAR* uri, Bstr& member) {
  BSTR prefix = member.release();
  const HRESULT hr = FindNamespacePrefix(uri, &prefix);
  // Taken back on every outcome: on S_FALSE or a failure this is the old string again, so the
  // member neither leaks nor becomes null.
  member = Bstr::adopt(prefix);
  return hr;
}

// Uses the fixed selection prefix psf and not psf_, because this is the search by which psf_
// itself gets found. It keeps working later because bind_framework_prefixes leaves psf bound.
HRESULT CXDPrintSchemaDoc::select_root_for_prefixes(xml::Node* root) {
  CXDString path;
  path.Format(u"//%s:%s", u"psf", root_name_.get());
  return SelectSingleNode(path.get(), root);
}

// Compares the values of the root's attributes with uri and takes the prefix from the name of the
// first match: xmlns:ns1 holding uri gives "ns1:". Only the root is looked at, so a declaration
// further down is not found. *prefix must be null or a valid BSTR on entry, since success frees
// it.
HRESULT CXDPrintSchemaDoc::FindNamespacePrefix(const WCHAR* uri, BSTR* prefix) {
  if (!prefix) return E_POINTER;
  if (is_empty(uri)) return E_INVALIDARG;
  return xd_guard([&] {
    xml::Node root;
    const HRESULT hr = select_root_for_prefixes(&root);
    if (hr != S_OK) return hr;
    const std::u16string_view wanted(uri);
    xml::NamedNodeMap attributes = root.attributes();
    const long count = attributes.length();
    for (long i = 0; i < count; ++i) {
      const xml::Node attribute = attributes.item(i);
      if (attribute.text() != wanted) continue;
      const std::u16string name = attribute.nodeName();
      // The first attribute with this value decides, and the search does not go on to a later,
      // prefixed declaration of the same URI.
      if (!name.starts_with(kXmlnsColon) || name.size() == kXmlnsColon.size()) return E_FAIL;
      std::u16string found = name.substr(kXmlnsColon.size());
      found += u':';
      BSTR copy = SysAllocStringLen(found.data(), static_cast<UINT>(found.size()));
      if (!copy) return E_OUTOFMEMORY;
      // Freed only once the copy exists, so running out of memory leaves the caller's old text
      // intact.
      SysFreeString(*prefix);
      *prefix = copy;
      return S_OK;
    }
    return S_FALSE;
  });
}

// Changes the DOM but none of the cached prefix members; a caller that wants to write with the new
// prefix must set the member itself. A null uri is refused by SetAttribute as E_INVALIDARG.
HRESULT CXDPrintSchemaDoc::DeclareNamespace(const WCHAR* prefix_name, const WCHAR* uri) {
  return xd_guard([&] {
    xml::Node root;
    const HRESULT hr = select_root_for_prefixes(&root);
    if (hr != S_OK) return hr;
    CXDString name;
    name.Format(u"xmlns:%s", or_empty(prefix_name));
    return SetAttribute(root, name.get(), nullptr, uri);
  });
}

// Overwrites *out without freeing it, unlike FindNamespacePrefix, so the caller passes a variable
// that owns nothing. An undeclared namespace gives an empty string with S_OK.
HRESULT CXDPrintSchemaDoc::GetPrefix(NamespaceIndex index, BSTR* out) const {
  if (!out) return E_POINTER;
  const Bstr* prefix = nullptr;
  // The cast to int lets the switch deal with values outside the named indexes as well.
  switch (static_cast<int>(index)) {
    case kNamespacePsf:
      prefix = &psf_;
      break;
    case kNamespacePsk:
      prefix = &psk_;
      break;
    case kNamespaceZqdm:
      prefix = &zqdm_;
      break;
    case kNamespaceZq:
      prefix = &zq_;
      break;
    case 4:
      return E_FAIL;
    default:
      return E_INVALIDARG;
  }
  BSTR copy = SysAllocStringLen(prefix->get(), prefix->length());
  if (!copy) return E_OUTOFMEMORY;
  *out = copy;
  return S_OK;
}

HRESULT CXDPrintSchemaDoc::GetNamespaceIndex(const WCHAR* qualified_name,
                                             NamespaceIndex* out) const {
  if (!out) return E_POINTER;
  if (is_empty(qualified_name)) return E_INVALIDARG;
  const std::u16string_view name(qualified_name);
  // An empty prefix matches every name; the zq comparison includes the
  // colon, so Devmode names never answer zq.
  const struct {
    const Bstr* prefix;
    NamespaceIndex index;
  } order[] = {{&psf_, kNamespacePsf},
               {&psk_, kNamespacePsk},
               {&zqdm_, kNamespaceZqdm},
               {&zq_, kNamespaceZq}};
  // The first match wins. With zqdm_ = "zqdm:" and zq_ = "zq:", the name "zqdm:Ref" fails against
  // psf and psk and matches zqdm.
  for (const auto& o : order) {
    if (name.starts_with(o.prefix->view())) {
      *out = o.index;
      return S_OK;
    }
  }
  *out = kNamespacePsk;
  return S_OK;
}

// *out is cleared before the other checks, so after S_FALSE or a failure it holds no node. S_FALSE
// is not a FAILED code, hence the hr != S_OK tests in the methods that go on to use the node.
HRESULT CXDPrintSchemaDoc::SelectSingleNode(const WCHAR* xpath, xml::Node* out) {
  if (!out) return E_POINTER;
  *out = xml::Node();
  if (!doc_) return E_UNEXPECTED;
  if (is_empty(xpath)) return E_INVALIDARG;
  return xd_guard([&] {
    auto found = doc_.selectSingleNode(xpath);
    const HRESULT hr = xml::match_hr(found);
    if (hr == S_OK) *out = *found;
    return hr;
  });
}

// The path is written with the document's own prefix, which resolves because construction bound it
// for selection. The length of the list is not examined: a list without nodes is still S_OK.
HRESULT CXDPrintSchemaDoc::SelectAllByName(const WCHAR* local_name, xml::NodeList* out) {
  if (!out) return E_POINTER;
  *out = xml::NodeList();
  if (is_empty(local_name)) return E_FAIL;
  return xd_guard([&] {
    CXDString path;
    path.Format(u"//%s%s", psf_.get(), local_name);
    auto list = doc_.selectNodes(path.get());
    if (!list) return list.error().code;
    *out = *list;
    return S_OK;
  });
}

HRESULT CXDPrintSchemaDoc::RemoveNode(const xml::Node& node) {
  if (!node) return E_POINTER;
  return xd_guard([&] {
    xml::Node parent = node.parentNode();
    // An element fresh from a factory has no parent yet and ends here, as does a node that was
    // already removed.
    if (!parent) return E_FAIL;
    auto removed = parent.removeChild(node);
    if (!removed) return removed.error().code;
    return *removed ? S_OK : E_FAIL;
  });
}

// As in GetPrefix, *out is overwritten and not freed. An attribute that is present but empty gives
// an empty string and S_OK, which keeps it distinct from an absent one.
HRESULT CXDPrintSchemaDoc::GetAttributeText(const xml::Node& node, const WCHAR* attribute_name,
                                            BSTR* out) {
  if (!node || !out) return E_POINTER;
  if (is_empty(attribute_name)) return E_INVALIDARG;
  return xd_guard([&] {
    const auto value = node.getAttribute(attribute_name);
    if (!value) {
      *out = nullptr;
      return S_FALSE;
    }
    BSTR copy = SysAllocStringLen(value->data(), static_cast<UINT>(value->size()));
    if (!copy) return E_OUTOFMEMORY;
    *out = copy;
    return S_OK;
  });
}

HRESULT CXDPrintSchemaDoc::SetAttribute(const xml::Node& element, const WCHAR* qualified_name,
                                        const WCHAR* namespace_uri, const WCHAR* value) {
  // A missing element is E_INVALIDARG here, not E_POINTER. An empty value is accepted; only null
  // is refused.
  if (!element || !qualified_name || !value) return E_INVALIDARG;
  return xd_guard([&] {
    xml::Node target = element;  // a handle: the copy is the same element
    if (is_empty(namespace_uri)) return code_of(target.setAttribute(qualified_name, value));
    // An attribute in a namespace has to be made as a node by the document. It gets its value
    // before it is attached, so a failure on the way leaves the element unchanged.
    auto attribute = doc_.createNode(xml::NODE_ATTRIBUTE, qualified_name, namespace_uri);
    if (!attribute) return attribute.error().code;
    if (const Status set = attribute->put_nodeValue(value); !set) return set.error().code;
    return code_of(target.setAttributeNode(*attribute));
  });
}

// The element is made by doc_ but has no place in the tree until someone appends it. namespace_uri
// may be empty but not null.
HRESULT CXDPrintSchemaDoc::CreateElement(const WCHAR* qualified_name, const WCHAR* namespace_uri,
                                         xml::Node* out) {
  if (out) *out = xml::Node();
  if (!qualified_name || !namespace_uri) return E_INVALIDARG;
  return xd_guard([&] {
    auto element = doc_.createNode(xml::NODE_ELEMENT, qualified_name, namespace_uri);
    if (!element) return element.error().code;
    if (out) *out = *element;
    return S_OK;
  });
}

// The single slash restricts the match to the document element, for example "/psf:PrintTicket",
// whereas the prefix searches use "//". With no such root the result is S_FALSE and element has
// not been inserted, which a FAILED test alone would miss.
HRESULT CXDPrintSchemaDoc::append_to_root(const WCHAR* root_local_name, const xml::Node& element) {
  return xd_guard([&] {
    CXDString path;
    path.Format(u"/%s%s", psf_.get(), root_local_name);
    xml::Node root;
    const HRESULT hr = SelectSingleNode(path.get(), &root);
    if (hr != S_OK) return hr;
    return code_of(root.appendChild(element));
  });
}

HRESULT CXDPrintSchemaDoc::AppendToRoot(const WCHAR* root_local_name, const xml::Node& element) {
  if (!element) return E_POINTER;
  if (is_empty(root_local_name)) return E_INVALIDARG;
  return append_to_root(root_local_name, element);
}

// The root's name comes from the ticket flag and not from root_name_, so a flag that does not fit
// the document finds no root and gives S_FALSE.
HRESULT CXDPrintSchemaDoc::AppendToRoot(const xml::Node& element, BOOL ticket) {
  if (!element) return E_POINTER;
  return append_to_root(ticket ? u"PrintTicket" : u"PrintCapabilities", element);
}

// Two prefixes are at work: psf_ spells the element's tag, while name_prefix goes into the text of
// the "name" attribute, as in psk: + PageMediaSize. The DOM sees that text as a plain value and
// does not check its prefix. A null name means no attribute at all, an empty one an attribute
// holding just the prefix.
HRESULT CXDPrintSchemaDoc::create_named(const WCHAR* local_name, const WCHAR* name_prefix,
                                        const WCHAR* name, xml::Node* out) {
  if (!out) return E_POINTER;
  *out = xml::Node();
  return xd_guard([&] {
    CXDString qualified;
    qualified.Format(u"%s%s", psf_.get(), local_name);
    xml::Node element;
    HRESULT hr = CreateElement(qualified.get(), kPrintSchemaFramework, &element);
    if (FAILED(hr)) return hr;
    if (name) {
      CXDString value;
      value.Format(u"%s%s", or_empty(name_prefix), name);
      hr = SetAttribute(element, u"name", nullptr, value.get());
      if (FAILED(hr)) return hr;
    }
    *out = element;
    return S_OK;
  });
}

// Builds both elements in locals and hands them out only once the Option sits inside the Feature,
// so a failure leaves both outputs empty. The caller inserts the Feature alone; the Option handle
// is there for adding content to it.
HRESULT CXDPrintSchemaDoc::create_feature_option(const WCHAR* feature_prefix, const WCHAR* name,
                                                 const WCHAR* option_prefix,
                                                 const WCHAR* option_name, xml::Node* feature,
                                                 xml::Node* option) {
  if (!feature || !option) return E_POINTER;
  *feature = xml::Node();
  *option = xml::Node();
  if (!name) return E_INVALIDARG;
  return xd_guard([&] {
    xml::Node new_feature, new_option;
    HRESULT hr = create_named(u"Feature", feature_prefix, name, &new_feature);
    if (FAILED(hr)) return hr;
    hr = create_named(u"Option", option_prefix, option_name, &new_option);
    if (FAILED(hr)) return hr;
    if (auto appended = new_feature.appendChild(new_option); !appended)
      return appended.error().code;
    *feature = new_feature;
    *option = new_option;
    return S_OK;
  });
}

HRESULT CXDPrintSchemaDoc::CreateZQdmFeature(const WCHAR* name, xml::Node* feature,
                                             xml::Node* option) {
  return create_feature_option(zqdm_.get(), name, nullptr, nullptr, feature, option);
}
HRESULT CXDPrintSchemaDoc::CreateZQdmFeatureOption(const WCHAR* name, const WCHAR* option_name,
                                                   xml::Node* feature, xml::Node* option) {
  // create_named takes a null name as "no attribute", so without this test the call would succeed
  // with an unnamed Option.
  if (!option_name) return E_INVALIDARG;
  return create_feature_option(zqdm_.get(), name, zqdm_.get(), option_name, feature, option);
}
// Does its work once per document: as soon as zq_ holds a prefix, later calls return at the first
// line. It needs no psf_, only the root search.
HRESULT CXDPrintSchemaDoc::declare_corvid_prefix() {
  if (zq_.length() != 0) return S_OK;
  return xd_guard([&] {
    xml::Node root;
    HRESULT hr = select_root_for_prefixes(&root);
    // S_FALSE has to become a failure here: the callers test with FAILED and would otherwise write
    // names with an empty prefix.
    if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;  // no root to declare it on
    // "zq", unless the ticket binds that prefix to something else.
    std::u16string name = u"zq";
    // Tries zq, then zq0, zq1 and so on. If the root already has xmlns:zq and xmlns:zq0, the third
    // test finds xmlns:zq1 free and the loop stops with that name.
    for (int n = 0; root.getAttribute(u"xmlns:" + name).has_value(); ++n)
      name = u"zq" + platform::to_utf16(std::to_string(n));
    hr = DeclareNamespace(name.c_str(), kCorvid);
    if (FAILED(hr)) return hr;
    // Set only after the declaration has succeeded, so a failed attempt leaves zq_ empty and the
    // next call tries again.
    zq_ = bstr_or_throw((name + u":").c_str());
    return S_OK;
  });
}

HRESULT CXDPrintSchemaDoc::CreateZQFeature(const WCHAR* name, xml::Node* feature,
                                           xml::Node* option) {
  // Arguments first: a call that fails on them leaves the ticket as it was.
  if (feature && option && name)
    if (const HRESULT hr = declare_corvid_prefix(); FAILED(hr)) return hr;
  // zq_.get() must be read after declare_corvid_prefix, which may replace the string; a pointer
  // fetched earlier would be stale.
  return create_feature_option(zq_.get(), name, nullptr, nullptr, feature, option);
}
HRESULT CXDPrintSchemaDoc::CreateZQFeatureOption(const WCHAR* name, const WCHAR* option_name,
                                                 xml::Node* feature, xml::Node* option) {
  if (!option_name) return E_INVALIDARG;
  if (feature && option && name)
    if (const HRESULT hr = declare_corvid_prefix(); FAILED(hr)) return hr;
  return create_feature_option(zq_.get(), name, zq_.get(), option_name, feature, option);
}
HRESULT CXDPrintSchemaDoc::CreatePskFeature(const WCHAR* name, xml::Node* feature,
                                            xml::Node* option) {
  return create_feature_option(psk_.get(), name, nullptr, nullptr, feature, option);
}
// Feature and Option may lie in different namespaces, so the option's prefix is looked up by
// index. An index that GetPrefix refuses ends the call with its code before anything is built.
HRESULT CXDPrintSchemaDoc::CreatePskFeatureOption(const WCHAR* name, const WCHAR* option_name,
                                                  NamespaceIndex option_namespace,
                                                  xml::Node* feature, xml::Node* option) {
  if (!feature || !option) return E_POINTER;
  if (!option_name) return E_INVALIDARG;
  Bstr option_prefix;
  // GetPrefix returns a copy that option_prefix owns; it has to live until create_feature_option
  // has used it.
  const HRESULT hr = GetPrefix(option_namespace, option_prefix.put());
  if (FAILED(hr)) return hr;
  return create_feature_option(psk_.get(), name, option_prefix.get(), option_name, feature, option);
}

HRESULT CXDPrintSchemaDoc::CreatePskScoredProperty(const WCHAR* name, xml::Node* out) {
  // As with options, a null name would otherwise give a ScoredProperty without a "name" attribute.
  if (!name) return E_INVALIDARG;
  return create_named(u"ScoredProperty", psk_.get(), name, out);
}
HRESULT CXDPrintSchemaDoc::CreateZQdmScoredProperty(const WCHAR* name, xml::Node* out) {
  if (!name) return E_INVALIDARG;
  return create_named(u"ScoredProperty", zqdm_.get(), name, out);
}

// Makes a Value such as one with xsi:type = "xsd:integer" and the text "12". out is written
// without a test, so callers pass a valid pointer. A null text is stored as an empty one.
HRESULT CXDPrintSchemaDoc::create_value(const WCHAR* type_name, const WCHAR* text, xml::Node* out) {
  *out = xml::Node();
  return xd_guard([&] {
    xml::Node value;
    HRESULT hr = create_named(u"Value", nullptr, nullptr, &value);
    if (FAILED(hr)) return hr;
    CXDString type_attribute, type_value;
    type_attribute.Format(u"%stype", xsi_.get());
    type_value.Format(u"%s%s", xsd_.get(), or_empty(type_name));
    // Unlike "name", the type attribute belongs to a namespace, so the URI is passed and
    // SetAttribute takes its node-building path.
    hr = SetAttribute(value, type_attribute.get(), kXmlSchemaInstance, type_value.get());
    if (FAILED(hr)) return hr;
    if (const Status set = value.put_text(or_empty(text)); !set) return set.error().code;
    *out = value;
    return S_OK;
  });
}

// Builds directly into *out and not into a local, which is why a ScoredProperty without its Value
// can remain there after a failure. A null name returns before *out is touched.
HRESULT CXDPrintSchemaDoc::create_scored_value(const WCHAR* name_prefix, const WCHAR* name,
                                               const WCHAR* type_name, const WCHAR* text,
                                               xml::Node* out) {
  if (!out) return E_POINTER;
  if (!name) return E_INVALIDARG;
  return xd_guard([&] {
    HRESULT hr = create_named(u"ScoredProperty", name_prefix, name, out);
    if (FAILED(hr)) return hr;
    // From here a failure leaves the ScoredProperty in *out for the caller.
    xml::Node value;
    hr = create_value(type_name, text, &value);
    if (FAILED(hr)) return hr;
    return code_of(out->appendChild(value));
  });
}

HRESULT CXDPrintSchemaDoc::CreatePskScoredValue(const WCHAR* name, const WCHAR* type_name,
                                                const WCHAR* text, xml::Node* out) {
  return create_scored_value(psk_.get(), name, type_name, text, out);
}
HRESULT CXDPrintSchemaDoc::CreateZQdmScoredValue(const WCHAR* name, const WCHAR* type_name,
                                                 const WCHAR* text, xml::Node* out) {
  return create_scored_value(zqdm_.get(), name, type_name, text, out);
}
// The number travels as text: -5 becomes "-5" in a Value typed integer. The checks on name and out
// are those of create_scored_value.
HRESULT CXDPrintSchemaDoc::CreatePskScoredInt(const WCHAR* name, int value, xml::Node* out) {
  return xd_guard([&] {
    CXDString text;
    text.Format(u"%i", value);
    return create_scored_value(psk_.get(), name, u"integer", text.get(), out);
  });
}
HRESULT CXDPrintSchemaDoc::CreateZQdmScoredInt(const WCHAR* name, int value, xml::Node* out) {
  return xd_guard([&] {
    CXDString text;
    text.Format(u"%i", value);
    return create_scored_value(zqdm_.get(), name, u"integer", text.get(), out);
  });
}

HRESULT CXDPrintSchemaDoc::CreatePskParameterRef(const WCHAR* name, xml::Node* out) {
  if (!name) return E_INVALIDARG;
  return create_named(u"ParameterRef", psk_.get(), name, out);
}

// Unlike create_scored_value it assembles the pair in locals and sets *out last, so the caller
// never sees a ParameterInit without its Value.
HRESULT CXDPrintSchemaDoc::CreatePskParameterInit(const WCHAR* name, const WCHAR* type_name,
                                                  const WCHAR* text, xml::Node* out) {
  if (!out) return E_POINTER;
  *out = xml::Node();
  if (!name) return E_INVALIDARG;
  return xd_guard([&] {
    xml::Node init, value;
    HRESULT hr = create_named(u"ParameterInit", psk_.get(), name, &init);
    if (FAILED(hr)) return hr;
    hr = create_value(type_name, text, &value);
    if (FAILED(hr)) return hr;
    if (auto appended = init.appendChild(value); !appended) return appended.error().code;
    *out = init;
    return S_OK;
  });
}

HRESULT CXDPrintSchemaDoc::CreatePskIntParameterInit(const WCHAR* name, int value, xml::Node* out) {
  return xd_guard([&] {
    CXDString text;
    text.Format(u"%i", value);
    return CreatePskParameterInit(name, u"integer", text.get(), out);
  });
}

// The path is built once and selected afresh in each round. The loop ends because a round either
// takes a node out of the tree or returns: RemoveNode reports a failure when nothing was removed.
// Features removed before a failure stay removed.
HRESULT CXDPrintSchemaDoc::RemoveFeature(const WCHAR* prefix, const WCHAR* local_name) {
  if (is_empty(prefix) || is_empty(local_name)) return E_INVALIDARG;
  return xd_guard([&] {
    CXDXPathBuilder builder(psf_.get());
    HRESULT hr = builder.AddFeature(prefix, local_name);
    if (FAILED(hr)) return hr;
    // One at a time: removing a Feature may take nested matches with it.
    for (;;) {
      xml::Node feature;
      hr = SelectSingleNode(builder.path(), &feature);
      // One test for both exits: S_FALSE when no match is left, or the failure of the selection.
      if (hr != S_OK) return hr;
      hr = RemoveNode(feature);
      if (FAILED(hr)) return hr;
    }
  });
}

// Makes a single pass, in contrast to RemoveFeature: of two ParameterInits with the same name the
// second stays, and a further call would remove it.
HRESULT CXDPrintSchemaDoc::RemovePskParameterInit(const WCHAR* local_name) {
  if (is_empty(local_name)) return E_INVALIDARG;
  return xd_guard([&] {
    CXDXPathBuilder builder(psf_.get());
    HRESULT hr = builder.AddParameterInit(psk_.get(), local_name);
    if (FAILED(hr)) return hr;
    xml::Node init;
    hr = SelectSingleNode(builder.path(), &init);
    if (hr != S_OK) return hr;
    hr = RemoveNode(init);
    return FAILED(hr) ? hr : S_OK;
  });
}
