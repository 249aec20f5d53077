// The print-schema document: one DOM holding a PrintTicket (or, for the UI
// plug-in, a PrintCapabilities document), with XPath as its selection
// language and the prefixes that the document itself uses for the six
// namespaces of the print schema. Everything it creates is spelled with those
// prefixes, so additions read as if the ticket's writer had made them.
//
// Two users construct it differently, chosen by a PrintSchemaUse at
// construction. The filters (every filter library) have the private namespaces
// declared on a root that lacks them; the UI plug-in (psuiplug, psrender) only
// learns what is there, also reads PrintCapabilities documents, and names the
// root it appends to by kind.
//
// Construction throws CXDException. Every other operation returns an HRESULT
// and throws nothing: a null out-parameter is E_POINTER before anything else,
// "nothing matched" is S_FALSE, DOM failures come back unchanged.
#pragma once

#include <platform/bstr.h>
#include <platform/errors.h>
#include <platform/xml_dom.h>

#include <span>
#include <string_view>
#include <vector>

#include "devmode_ticket.h"
#include "print_schema_namespaces.h"

namespace xml = platform::xml;

class CXDXPathBuilder;

// What every feature query and typed accessor answers for a setting the
// ticket does not hold.
inline constexpr HRESULT kXdFeatureNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

// Who wraps the document; see the head of this file.
enum class PrintSchemaUse { Filter, Plugin };

class CXDPrintSchemaDoc {
 public:
  // root_name: local name of the root element ("PrintTicket").
  CXDPrintSchemaDoc(const WCHAR* root_name, const xml::Document& doc, PrintSchemaUse use);
  virtual ~CXDPrintSchemaDoc() = default;
  CXDPrintSchemaDoc(const CXDPrintSchemaDoc&) = delete;
  CXDPrintSchemaDoc& operator=(const CXDPrintSchemaDoc&) = delete;

  const xml::Document& document() const { return doc_; }
  PrintSchemaUse use() const { return use_; }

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
  // Appends element as the last child of the root psf prefix + root_local_name
  // (a child of the document node); S_FALSE when there is no such root.
  HRESULT AppendToRoot(const WCHAR* root_local_name, const xml::Node& element);
  // The plug-in's form: the root is the PrintTicket when ticket is non-zero,
  // the PrintCapabilities otherwise.
  HRESULT AppendToRoot(const xml::Node& element, BOOL ticket);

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

  // Feature queries (feature_queries.cpp), which the filters use. Names are local names without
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

  // Operations of the plug-in (psuiplug, psrender), defined in their own
  // files: plugin_schema_elements.cpp, plugin_schema_queries.cpp,
  // devmode_*.cpp.
  // Elements made here are framework elements named with the psf prefix; the
  // "name" attribute carries no namespace. Output BSTRs replace and free what
  // the caller's variable held.
  //
  // Prefixes and the root.
  HRESULT GetKeywordsPrefix(BSTR* out) const;
  HRESULT GetDevmodePrefix(BSTR* out) const;
  // The Feature Devmode prefix + "PageZQdm" when the document has one, else
  // the PrintTicket (ticket non-zero) or PrintCapabilities root; S_FALSE,
  // *out untouched, when there is neither.
  HRESULT GetRootElement(xml::Node* out, BOOL ticket);

  // Element creators: the element with its "name" attribute, not inserted
  // anywhere. When setting the name fails, *out still holds the element.
  // Devmode prefix + name:
  HRESULT NewFeature(const WCHAR* name, xml::Node* out);
  HRESULT NewOption(const WCHAR* name, xml::Node* out);  // no attribute for an empty name
  HRESULT NewParameterRef(const WCHAR* name, xml::Node* out);
  HRESULT NewParameterInit(const WCHAR* name, xml::Node* out);
  HRESULT NewParameterDef(const WCHAR* name, xml::Node* out);
  HRESULT NewScoredProperty(const WCHAR* name, xml::Node* out);
  // psk prefix + name for a name containing "DisplayName", else psf prefix + name.
  HRESULT NewProperty(const WCHAR* name, xml::Node* out);
  // The prefix the document declares for uri + name; the Devmode prefix when
  // it declares none.
  HRESULT NewPropertyInNamespace(const WCHAR* name, const WCHAR* uri, xml::Node* out);

  // Typed values: a Value whose xsi:type is the xsd prefix + the type name,
  // holding the text. When the type cannot be set no text is set, and *out
  // still holds the element.
  HRESULT NewIntValue(int32_t value, xml::Node* out);
  HRESULT NewStringValue(const WCHAR* text, xml::Node* out);
  // The value with that many decimals ("%.2f" for 2).
  HRESULT NewDecimalValue(float value, xml::Node* out, int decimals);
  HRESULT NewQNameValue(const WCHAR* text, xml::Node* out);

  // Replaces every namespace token of a stored text ("%s{NS(mspsk)}" and its
  // five siblings) by the document's prefix of that namespace. The ANSI form
  // converts the text from the ANSI code page first.
  HRESULT ExpandNamespaceTokens(const WCHAR* text, BSTR* out) const;
  HRESULT ExpandNamespaceTokensA(const char* text, BSTR* out) const;

  // Queries and removals (plugin_schema_queries.cpp).
  // Every psf prefix + local_name element named with the document's prefix of
  // uri + name; S_FALSE and no list when the document does not declare uri.
  HRESULT SelectNamedNodes(const WCHAR* uri, const WCHAR* name, const WCHAR* local_name,
                           xml::NodeList* out);
  // Removes what SelectNamedNodes selects: S_FALSE when done.
  HRESULT RemoveNamedNodes(const WCHAR* uri, const WCHAR* name, const WCHAR* local_name);
  // Remove every Feature / ParameterInit / ParameterDef whose name contains
  // the Devmode prefix + text: S_FALSE when done, E_FAIL for an empty text.
  HRESULT RemoveFeaturesContaining(const WCHAR* text);
  HRESULT RemoveParameterInitsContaining(const WCHAR* text);
  HRESULT RemoveParameterDefsContaining(const WCHAR* text);
  // Removes every element below node whose name is prefix + ":" + something.
  HRESULT RemoveNodesNamedWithPrefix(const xml::Node& node, const WCHAR* prefix);
  // Declares uri on the root with prefix (given without its colon). When the
  // root declares uri with another prefix, the declaration moves to the new
  // prefix and every name and QName value written with the old one is
  // rewritten with the new one. This wrapper keeps the prefixes it found.
  HRESULT DeclareDevmodePrefix(const WCHAR* uri, const WCHAR* prefix);

  // Devmode-namespace builders (devmode_builders.cpp); N(x) below is the
  // Devmode prefix + x. None inserts the new Feature into the document.
  //
  // Feature N(feature) with one Option N(option) (unnamed for an empty
  // option), holding the device ticket name as a QName ScoredProperty when
  // one is given, and one ScoredProperty per item in the form the feature
  // asks for. For the watermark colour's "Custom" option the ParameterInits
  // of its items go to *inits (dropped when inits is null). Separator
  // settings belong to JobZQdmSeparatePage "ON" only, and that option takes
  // nothing else: another pairing is E_INVALIDARG and builds nothing.
  HRESULT CreateDevmodeFeature(const WCHAR* feature, const WCHAR* option,
                               std::span<const ScoredValueItem> items, xml::Node* out,
                               std::vector<xml::Node>* inits = nullptr,
                               const WCHAR* device_name = nullptr);
  HRESULT CreateDevmodeFeature(const WCHAR* feature, const WCHAR* option,
                               std::span<const SeparatorPageSetting> settings, xml::Node* out,
                               const WCHAR* device_name = nullptr);
  // Feature N(feature), one unnamed Option, an integer ScoredProperty
  // N(feature + item name) per item.
  HRESULT CreateDevmodeScoredFeature(const WCHAR* feature, std::span<const ScoredValueItem> items,
                                     xml::Node* out);
  // Feature N(p) / unnamed Option / ScoredProperty N("Ref") / ParameterRef N(p + "Ref").
  HRESULT CreateParamFeature(const WCHAR* parameter, xml::Node* out);
  // ParameterInit N(p + "Ref") holding one integer or string Value.
  HRESULT CreateIntParamInit(const WCHAR* parameter, int32_t value, xml::Node* out);
  HRESULT CreateStringParamInit(const WCHAR* parameter, const WCHAR* text, xml::Node* out);
  // The parameter Feature and its ParameterInit for a value of the kind
  // (kParamUnsigned to kParamInteger, devmode_ticket.h): value points to an
  // int32_t, a wide text (-3, -6) or an ANSI text (-5).
  HRESULT SetParamInitValue(const WCHAR* parameter, int32_t kind, const void* value,
                            xml::Node* feature, xml::Node* init);
  // Appends element to the first Feature N(feature) anywhere; E_FAIL when
  // there is none.
  HRESULT AppendToDevmodeFeature(const xml::Node& element, const WCHAR* feature);

  // Readers (devmode_readers.cpp). A kind is one of kParamInteger,
  // kParamString, kParamDecimal or kParamOtherType.
  // The option keyword of Feature N(feature): S_OK without the Devmode
  // prefix; E_FAIL with the full name when it carries another prefix; S_OK
  // and *option untouched when there is no such Feature.
  HRESULT GetFeatureOptionName(const WCHAR* feature, BSTR* option);
  // The option name as written of Feature prefix + feature.
  HRESULT GetPrefixedFeatureOption(const WCHAR* feature, const WCHAR* prefix, BSTR* option);
  // The value of parameter N(p) (through its ParameterRef and ParameterInit).
  HRESULT GetParamValue(const WCHAR* parameter, int32_t* kind, BSTR* text);
  // The ParameterInit behind ScoredProperty N(scored).
  HRESULT GetParamInitValue(const WCHAR* scored, int32_t* kind, BSTR* text);
  HRESULT GetOptionScoredValue(const WCHAR* feature, const WCHAR* option, const WCHAR* scored,
                               BSTR* text, int32_t* kind);
  // The same in the keywords namespace.
  HRESULT GetPskParamInitValue(const WCHAR* parameter, int32_t* kind, BSTR* text);
  HRESULT GetPskScoredValue(const WCHAR* feature, const WCHAR* scored, BSTR* text, int32_t* kind);

  // Removal and the descriptive properties (devmode_properties.cpp).
  // Removes Feature N(feature) with its ParameterInits; S_OK whatever it finds.
  HRESULT RemoveDevmodeFeature(const WCHAR* feature);
  // Replaces every Devmode Property named property with one holding text,
  // last in the PrintTicket root.
  HRESULT AddDevmodeProperty(const WCHAR* property, const WCHAR* text);
  // ZQdmParentProcessName (text, else the executable's name and extension),
  // ZQdmParentProcessVersion (the executable's ProductVersion) and
  // ZQdmPrinterName. Each leaves the ticket as it was when it cannot write.
  void AddParentProcessNameProperty(const WCHAR* text);
  void AddParentProcessVersionProperty();
  void AddPrinterNameProperty(HANDLE printer);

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

  // Helpers of the plug-in operations.
  // A framework element psf prefix + local_name, named name_text (no
  // attribute when null); *out holds it even when naming it fails.
  HRESULT new_element(const WCHAR* local_name, const WCHAR* name_text, xml::Node* out);
  HRESULT new_devmode_element(const WCHAR* local_name, std::u16string_view name, xml::Node* out);
  HRESULT new_value(const WCHAR* type_name, const WCHAR* text, xml::Node* out);
  // The prefix (with colon) the root declares for uri: S_OK, or S_FALSE and
  // an empty prefix, or the search's failure.
  HRESULT declared_prefix(const WCHAR* uri, Bstr& prefix);
  // Removes the first node path selects until there is none: S_FALSE then,
  // or the first failure.
  HRESULT remove_each(const WCHAR* path);
  // remove_each of the step's path for the Devmode prefix + text; E_FAIL for
  // an empty text.
  using ContainingStep = HRESULT (CXDXPathBuilder::*)(const WCHAR*, const WCHAR*);
  HRESULT remove_containing(ContainingStep step, const WCHAR* text);
  // Removes every Feature N(feature) with the parameter elements that belong
  // to it: parameter_element (ParameterInit or ParameterDef) N(feature +
  // "Ref"), the colour's three custom components, or for the per-page list
  // every list element and whatever parameters_containing selects.
  HRESULT remove_devmode_feature(const WCHAR* feature, const WCHAR* parameter_element,
                                 ContainingStep parameters_containing);
  // Reads the Value that path selects, once required (when given) selects
  // something (see devmode_readers.cpp).
  enum class EmptyValue { Ok, Fail };
  HRESULT read_value(const WCHAR* required, const WCHAR* path, HRESULT absent, EmptyValue empty,
                     int32_t* kind, BSTR* text);
  HRESULT read_feature_option(const WCHAR* name_prefix, const WCHAR* feature, bool strip,
                              BSTR* option);
  HRESULT write_devmode_property(const WCHAR* property, const WCHAR* text);
  HRESULT create_devmode_feature(const WCHAR* feature, const WCHAR* option,
                                 std::span<const ScoredValueItem> items,
                                 std::span<const SeparatorPageSetting> settings, xml::Node* out,
                                 std::vector<xml::Node>* inits, const WCHAR* device_name);

  xml::Document doc_;
  PrintSchemaUse use_;
  Bstr root_name_;
  Bstr xsd_;
  Bstr xsi_;
  Bstr psf_;
  Bstr zqdm_;
  Bstr placeholder_;  // the filters' "ns0000:", read by nothing
  Bstr psk_;
  Bstr zq_;
};

class CXDPrintTicketDoc : public CXDPrintSchemaDoc {
 public:
  explicit CXDPrintTicketDoc(const xml::Document& doc, PrintSchemaUse use = PrintSchemaUse::Filter)
      : CXDPrintSchemaDoc(u"PrintTicket", doc, use) {}
};

