// Builds the XPath strings with which a print-schema document selects its
// Features, Properties, ScoredProperties, ParameterInits and the selected
// Option of a Feature. Every step starts with the selection prefix given at
// construction (the document's own framework prefix, colon included); element
// names are the given name prefix followed by the local name.
//
// Names come from tickets and model data, so a name is never pasted between
// quotes: it goes in as an XPath literal that it cannot end (XPathLiteral),
// and a name holding a quote selects exactly the element of that name.
#pragma once

#include <platform/bstr.h>

#include <string>
#include <string_view>

// An XPath string literal whose value is exactly text: in double quotes, else
// (the text holds one) in apostrophes, else a concat() of pieces split at the
// apostrophes.
std::u16string XPathLiteral(std::u16string_view text);

class CXDXPathBuilder {
 public:
  // Throws CXDException(E_OUTOFMEMORY) when the prefix cannot be copied.
  explicit CXDXPathBuilder(const WCHAR* selection_prefix);
  virtual ~CXDXPathBuilder() = default;
  CXDXPathBuilder(const CXDXPathBuilder&) = delete;
  CXDXPathBuilder& operator=(const CXDXPathBuilder&) = delete;

  // Each appends one step; E_FAIL (nothing appended) when the selection
  // prefix is empty, else the result of the append. S is the selection
  // prefix, N the name prefix followed by the local name.
  //   //S:Feature[@name = N]       (and Property, ScoredProperty,
  //                                  ParameterInit, ParameterRef)
  HRESULT AddFeature(const WCHAR* name_prefix, const WCHAR* local_name);
  HRESULT AddProperty(const WCHAR* name_prefix, const WCHAR* local_name);
  HRESULT AddScoredProperty(const WCHAR* name_prefix, const WCHAR* local_name);
  HRESULT AddParameterInit(const WCHAR* name_prefix, const WCHAR* local_name);
  HRESULT AddParameterRef(const WCHAR* name_prefix, const WCHAR* local_name);
  // The Option children of the last step, or the Value of its ScoredProperty
  // named option_name_prefix + "OptionName": P/S:Option | P/S:ScoredProperty[...]/S:Value.
  HRESULT AddOption(const WCHAR* option_name_prefix);
  //   /S:Option    /S:Value    /S:Option[@name = N]
  HRESULT AddOptionStep();
  HRESULT AddValueStep();
  HRESULT AddNamedOption(const WCHAR* name_prefix, const WCHAR* local_name);
  //   //S:<element_local_name>[@name = full_name]
  HRESULT AddNamedElement(const WCHAR* element_local_name, const WCHAR* full_name);
  //   //S:Feature[contains(@name, N)]   (and ParameterDef, ParameterInit)
  HRESULT AddFeatureContaining(const WCHAR* name_prefix, const WCHAR* text);
  HRESULT AddParameterDefContaining(const WCHAR* name_prefix, const WCHAR* text);
  HRESULT AddParameterInitContaining(const WCHAR* name_prefix, const WCHAR* text);
  // Every element of the kind whose name begins with name_prefix (colon
  // included), at any depth:
  //   //S:Feature[substring(@name, 1, L) = N]   (and Property, ParameterInit)
  // L is name_prefix's length in characters as XPath counts them. E_FAIL for
  // an empty selection prefix or name prefix.
  HRESULT AddFeaturePrefixMatch(const WCHAR* name_prefix);
  HRESULT AddPropertyPrefixMatch(const WCHAR* name_prefix);
  HRESULT AddParameterInitPrefixMatch(const WCHAR* name_prefix);

  // Frees *out and stores a copy of the path there.
  HRESULT GetPath(BSTR* out) const;
  // The path so far (never null).
  const WCHAR* path() const;

 private:
  // Appends "<axis>S<element>[@name = N]" or, when containing is set,
  // "<axis>S<element>[contains(@name, N)]".
  HRESULT add_step(const WCHAR* axis, const WCHAR* element, const WCHAR* name_prefix,
                   const WCHAR* local_name, bool containing = false);
  HRESULT add_plain_step(const WCHAR* element);
  HRESULT add_prefix_match(const WCHAR* element, const WCHAR* name_prefix);

  Bstr path_;
  Bstr selection_prefix_;
};
