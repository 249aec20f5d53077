// The print-schema document: one DOM holding a PrintTicket (or, in the
// plug-in build, a PrintCapabilities document), with XPath as its selection
// language and the prefixes that the document itself uses for the six
// namespaces of the print schema. Everything it creates is spelled with those
// prefixes, so additions read as if the ticket's writer had made them.
//
// Two builds share this header. The filters' build (every filter library)
// declares the private namespaces on a root that lacks them; the plug-in build
// (psuiplug, psrender; XD_PRINT_SCHEMA_PLUGIN_BUILD defined by the
// xpsschema_plugin library) only learns what is there and can append to a
// PrintCapabilities root as well.
//
// Construction throws CXDException. Every other operation returns an HRESULT
// and throws nothing: a null out-parameter is E_POINTER before anything else,
// "nothing matched" is S_FALSE, DOM failures come back unchanged.
#pragma once

#include <platform/bstr.h>
#include <platform/errors.h>
#include <platform/xml_dom.h>

#include "print_schema_namespaces.h"

namespace xml = platform::xml;

// What every feature query and typed accessor answers for a setting the
// ticket does not hold.
inline constexpr HRESULT kXdFeatureNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

class CXDPrintSchemaDoc {
 public:
  // root_name: local name of the root element ("PrintTicket").
  CXDPrintSchemaDoc(const WCHAR* root_name, const xml::Document& doc);
  virtual ~CXDPrintSchemaDoc() = default;
  CXDPrintSchemaDoc(const CXDPrintSchemaDoc&) = delete;
  CXDPrintSchemaDoc& operator=(const CXDPrintSchemaDoc&) = delete;

  const xml::Document& document() const { return doc_; }

  // The document's prefixes, colon included ("psf:"); empty when the root
  // does not declare the namespace. Never null.
  const WCHAR* psf_prefix() const { return psf_.get(); }
  const WCHAR* psk_prefix() const { return psk_.get(); }
  const WCHAR* zqdm_prefix() const { return zqdm_.get(); }
  const WCHAR* zq_prefix() const { return zq_.get(); }
  const WCHAR* xsi_prefix() const { return xsi_.get(); }
  const WCHAR* xsd_prefix() const { return xsd_.get(); }

  // Prefix operations.
  // S_OK and *prefix = the prefix with ":" when the root declares uri;
  // S_FALSE (prefix untouched) when the root or the declaration is absent;
  // E_FAIL when the first root attribute whose value is uri is not an
  // "xmlns:p" declaration; E_INVALIDARG for an empty uri.
  HRESULT FindNamespacePrefix(const WCHAR* uri, BSTR* prefix);
  // Adds "xmlns:" + prefix_name = uri to the root; S_FALSE without a root.
  HRESULT DeclareNamespace(const WCHAR* prefix_name, const WCHAR* uri);
  // A new copy of the prefix of psf, psk, zqdm or zq; E_FAIL for 4,
  // E_INVALIDARG for anything else.
  HRESULT GetPrefix(NamespaceIndex index, BSTR* out) const;
  // The first of psf, psk, zqdm, zq whose prefix begins the name; 1 (psk)
  // when none does.
  HRESULT GetNamespaceIndex(const WCHAR* qualified_name, NamespaceIndex* out) const;

  // Node operations.
  HRESULT SelectSingleNode(const WCHAR* xpath, xml::Node* out);
  // Every element psf prefix + local_name anywhere in the document.
  HRESULT SelectAllByName(const WCHAR* local_name, xml::NodeList* out);
  HRESULT RemoveNode(const xml::Node& node);
  // S_FALSE (and *out null) when the node has no such attribute.
  HRESULT GetAttributeText(const xml::Node& node, const WCHAR* attribute_name, BSTR* out);
  // namespace_uri null or empty: an attribute in no namespace.
  HRESULT SetAttribute(const xml::Node& element, const WCHAR* qualified_name,
                       const WCHAR* namespace_uri, const WCHAR* value);
  // out may be null: the element is then dropped at once.
  HRESULT CreateElement(const WCHAR* qualified_name, const WCHAR* namespace_uri, xml::Node* out);
#ifndef XD_PRINT_SCHEMA_PLUGIN_BUILD
  // Appends element as the last child of the root psf prefix + root_local_name
  // (a child of the document node); S_FALSE when there is no such root.
  HRESULT AppendToRoot(const WCHAR* root_local_name, const xml::Node& element);
#else
  // The root is the PrintTicket when ticket is non-zero, the
  // PrintCapabilities otherwise.
  HRESULT AppendToRoot(const xml::Node& element, BOOL ticket);
#endif

  // Element factories: new elements, not yet in the document. Features hold
  // one Option (named only in the ...Option forms).
  HRESULT CreateZQdmFeature(const WCHAR* name, xml::Node* feature, xml::Node* option);
  HRESULT CreateZQdmFeatureOption(const WCHAR* name, const WCHAR* option_name, xml::Node* feature,
                                  xml::Node* option);
  HRESULT CreateZQFeature(const WCHAR* name, xml::Node* feature, xml::Node* option);
  HRESULT CreateZQFeatureOption(const WCHAR* name, const WCHAR* option_name, xml::Node* feature,
                                xml::Node* option);
  HRESULT CreatePskFeature(const WCHAR* name, xml::Node* feature, xml::Node* option);
  // The Feature is always in the keywords namespace, the Option in option_namespace.
  HRESULT CreatePskFeatureOption(const WCHAR* name, const WCHAR* option_name,
                                 NamespaceIndex option_namespace, xml::Node* feature,
                                 xml::Node* option);
  HRESULT CreatePskScoredProperty(const WCHAR* name, xml::Node* out);
  HRESULT CreateZQdmScoredProperty(const WCHAR* name, xml::Node* out);
  // A ScoredProperty holding one Value of XML Schema type type_name. When a
  // later step fails the ScoredProperty stays in *out for the caller.
  HRESULT CreatePskScoredValue(const WCHAR* name, const WCHAR* type_name, const WCHAR* text,
                               xml::Node* out);
  HRESULT CreateZQdmScoredValue(const WCHAR* name, const WCHAR* type_name, const WCHAR* text,
                                xml::Node* out);
  HRESULT CreatePskScoredInt(const WCHAR* name, int value, xml::Node* out);
  HRESULT CreateZQdmScoredInt(const WCHAR* name, int value, xml::Node* out);
  HRESULT CreatePskParameterRef(const WCHAR* name, xml::Node* out);
  // A ParameterInit holding one Value; nothing is handed out on failure.
  HRESULT CreatePskParameterInit(const WCHAR* name, const WCHAR* type_name, const WCHAR* text,
                                 xml::Node* out);
  HRESULT CreatePskIntParameterInit(const WCHAR* name, int value, xml::Node* out);

  // Removes every Feature named prefix + local_name at any depth: S_FALSE
  // when done (also when there was none), or the first failure.
  HRESULT RemoveFeature(const WCHAR* prefix, const WCHAR* local_name);
  // Removes the first ParameterInit named psk prefix + local_name: S_OK, or
  // S_FALSE when there is none.
  HRESULT RemovePskParameterInit(const WCHAR* local_name);

#ifndef XD_PRINT_SCHEMA_PLUGIN_BUILD
  // Feature queries (feature_queries.cpp). Names are local names without
  // prefix; an absent setting answers HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
  // an empty name is E_INVALIDARG, a null out-parameter E_POINTER. Option
  // names come back without their prefix; a query replaces *out (freeing its
  // old text) only when it succeeds, except the value queries, which null it
  // first.
  //
  // The option of a Devmode Feature: its Option's "name", else the Option's
  // text (an "OptionName" ScoredProperty's Value).
  HRESULT GetZQdmFeatureOption(const WCHAR* feature, BSTR* option);
  // The same for a keywords Feature, whatever prefix its option carries.
  HRESULT GetPskFeatureOption(const WCHAR* feature, BSTR* option);
  // A Devmode Feature anywhere below another; a named Option only.
  HRESULT GetZQdmSubFeatureOption(const WCHAR* parent, const WCHAR* feature, BSTR* option);
  // The Value (or ParameterRef'd ParameterInit) of a Devmode ScoredProperty
  // below a Devmode Feature; S_OK and a null text when it is empty.
  HRESULT GetZQdmScoredPropertyValue(const WCHAR* feature, const WCHAR* scored, BSTR* value);
  // The same as a decimal integer (0 for an empty or non-numeric text).
  HRESULT GetZQdmScoredPropertyInt(const WCHAR* feature, const WCHAR* scored, int32_t* value);
  // The value of a Devmode Property anywhere in the ticket.
  HRESULT GetZQdmPropertyValue(const WCHAR* property, BSTR* value);
  // The Value child of the first node xpath selects, or the ParameterInit its
  // ParameterRef names. S_FALSE (and *value null) when there is none.
  HRESULT ReadValueOrRef(const WCHAR* xpath, BSTR* value);
  // Remove a leading zqdm prefix / a leading "prefix:"; other text stays.
  HRESULT StripZQdmPrefix(BSTR* text);
  HRESULT StripPrefix(BSTR* text);
#endif

 protected:
  // A framework element psf prefix + local_name whose "name" attribute is
  // name_prefix + name (no attribute when name is null).
  HRESULT create_named(const WCHAR* local_name, const WCHAR* name_prefix, const WCHAR* name,
                       xml::Node* out);
  HRESULT create_feature_option(const WCHAR* feature_prefix, const WCHAR* name,
                                const WCHAR* option_prefix, const WCHAR* option_name,
                                xml::Node* feature, xml::Node* option);
  // A Value typed xsd prefix + type_name holding text.
  HRESULT create_value(const WCHAR* type_name, const WCHAR* text, xml::Node* out);
  HRESULT create_scored_value(const WCHAR* name_prefix, const WCHAR* name, const WCHAR* type_name,
                              const WCHAR* text, xml::Node* out);
  // The root element by "//psf:" + root name, under the selection prefix
  // "psf" that construction binds first.
  HRESULT select_root_for_prefixes(xml::Node* root);
  // Appends element as the last child of the root psf prefix + root_local_name.
  HRESULT append_to_root(const WCHAR* root_local_name, const xml::Node& element);
  HRESULT find_prefix_into(const WCHAR* uri, Bstr& member);
  // A document that does not declare the Corvid namespace gets it declared on
  // its root (as "zq", or "zqN" when zq is taken) before a name is written in it.
  HRESULT declare_corvid_prefix();

  xml::Document doc_;
  Bstr root_name_;
  // The order of the members follows the document wrapper's record.
  Bstr xsd_;
  Bstr xsi_;
  Bstr psf_;
#ifndef XD_PRINT_SCHEMA_PLUGIN_BUILD
  Bstr zqdm_;
  Bstr placeholder_;  // "ns0000:", read by nothing
  Bstr psk_;
#else
  Bstr psk_;
  Bstr zqdm_;
#endif
  Bstr zq_;
};

class CXDPrintTicketDoc : public CXDPrintSchemaDoc {
 public:
  explicit CXDPrintTicketDoc(const xml::Document& doc) : CXDPrintSchemaDoc(u"PrintTicket", doc) {}
};
