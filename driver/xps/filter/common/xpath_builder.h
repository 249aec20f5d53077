// Builds the XPath strings with which a print-schema document selects its
// Features, Properties, ScoredProperties, ParameterInits and the selected
// Option of a Feature. Every step starts with the selection prefix given at
// construction (the document's own framework prefix, colon included); element
// names are the given name prefix followed by the local name.
#pragma once

#include <platform/bstr.h>

class CXDXPathBuilder {
 public:
  // Throws CXDException(E_OUTOFMEMORY) when the prefix cannot be copied.
  explicit CXDXPathBuilder(const WCHAR* selection_prefix);
  virtual ~CXDXPathBuilder() = default;
  CXDXPathBuilder(const CXDXPathBuilder&) = delete;
  CXDXPathBuilder& operator=(const CXDXPathBuilder&) = delete;

  // Each appends one step; E_FAIL (nothing appended) when the selection
  // prefix is empty, else the result of the append.
  HRESULT AddFeature(const WCHAR* name_prefix, const WCHAR* local_name);
  HRESULT AddProperty(const WCHAR* name_prefix, const WCHAR* local_name);
  HRESULT AddScoredProperty(const WCHAR* name_prefix, const WCHAR* local_name);
  HRESULT AddParameterInit(const WCHAR* name_prefix, const WCHAR* local_name);
  // The Option children of the last step, or the Value of its ScoredProperty
  // named option_name_prefix + "OptionName": P/S:Option | P/S:ScoredProperty[...]/S:Value.
  HRESULT AddOption(const WCHAR* option_name_prefix);

  // Frees *out and stores a copy of the path there.
  HRESULT GetPath(BSTR* out) const;
  // The path so far (never null).
  const WCHAR* path() const;

 private:
  HRESULT add_named_step(const WCHAR* element, const WCHAR* name_prefix, const WCHAR* local_name);

  Bstr path_;
  Bstr selection_prefix_;
};
