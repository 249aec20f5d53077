// Readers of the private Devmode vocabulary (and of the standard keywords the
// plug-in reconciles with it): an option's name, a parameter's value, a
// ScoredProperty's value, each with the kind of its Value.
#include <string>
#include <string_view>

#include "com_helpers.h"
#include "print_schema_doc.h"
#include "xd_exception.h"
#include "xpath_builder.h"

namespace {

using xd_namespaces::kXmlSchemaInstance;



// The name shared by a ParameterRef and its ParameterInit: "X" gives "XRef". append_scored_ref
// writes the same suffix, so the two change together.
std::u16string with_ref(const WCHAR* name) {
  std::u16string out(name);
  out += u"Ref";
  return out;
}

// The Value kinds by the local part of their XML Schema type.
int32_t kind_of(std::u16string_view type) {
  // The comparison is exact and expects the prefix to be gone already: "integer" matches, but
  // "int" counts as another type.
  if (type == u"integer") return kParamInteger;
  if (type == u"string") return kParamString;
  if (type == u"decimal") return kParamDecimal;
  return kParamOtherType;
}

}  // namespace

HRESULT StripLeadingPrefix(BSTR* text, const WCHAR* prefix) {
  if (!text || SysStringLen(*text) == 0 || is_empty_text(prefix)) return E_INVALIDARG;
  // Both are views, and t points into the string that is replaced below, so ReplaceBstr has to
  // copy the remainder before it frees the old text.
  const std::u16string_view t = bstr_view(*text), p(prefix);
  // Equal sizes mean that the text is the prefix alone; that fails rather than giving an empty
  // name.
  if (!t.starts_with(p) || t.size() == p.size()) return E_FAIL;
  return ReplaceBstr(text, t.substr(p.size()));
}

HRESULT StripQNamePrefix(BSTR* text) {
  if (!text || SysStringLen(*text) == 0) return E_INVALIDARG;
  const std::u16string_view t = bstr_view(*text);
  const size_t colon = t.find(u':');
  // A name without a prefix is already in the wanted form, so it counts as success. For
  // "a:integer" the colon is at 1 and the text from 2 on, "integer", is kept.
  if (colon == std::u16string_view::npos) return S_OK;
  if (colon + 1 == t.size()) return E_FAIL;
  return ReplaceBstr(text, t.substr(colon + 1));
}

HRESULT CXDPrintSchemaDoc::read_value(const WCHAR* required, const WCHAR* path, HRESULT absent,
                                      EmptyValue empty, int32_t* kind, BSTR* text) {
  xml::Node value;
  // With required set, a missing reference ends the read with the code of its own search, not with
  // absent. Callers can so tell "not referenced" from "referenced, but without a value".
  if (required) {
    // The reference must be there before its value is looked for.
    const HRESULT found = SelectSingleNode(required, &value);
    if (found != S_OK) return found;
  }
  const HRESULT hr = SelectSingleNode(path, &value);
  if (FAILED(hr)) return hr;
  // The search worked but matched nothing; each caller chooses what that means, E_POINTER for
  // parameters and S_FALSE for scored values.
  if (hr != S_OK) return absent;
  const xml::Node type_attribute =
      value.attributes().getQualifiedItem(u"type", kXmlSchemaInstance);
  if (!type_attribute) return E_FAIL;
  // StripQNamePrefix replaces a BSTR in place, so it needs a string of its own. Ownership passes
  // to Bstr only after that call, since the pointer may have changed; adopting it earlier would
  // leave Bstr with the old one.
  BSTR type = SysAllocString(type_attribute.text().c_str());
  if (!type) return E_OUTOFMEMORY;
  const HRESULT stripped = StripQNamePrefix(&type);
  const Bstr owned = Bstr::adopt(type);
  if (stripped != S_OK) return E_FAIL;
  *kind = kind_of(owned.view());
  // Success with kind 0 and the caller's text untouched: callers must look at kind before they use
  // the text.
  if (*kind == kParamOtherType) return S_OK;
  const std::u16string content = value.nodeTypedValue();
  // An accepted empty value does not clear the caller's text, it leaves it as it was. kind is
  // already set here, even when the result is E_FAIL.
  if (content.empty()) return empty == EmptyValue::Ok ? S_OK : E_FAIL;
  return ReplaceBstr(text, content);
}

// Shared by the two option readers. name_prefix selects the Feature; strip says whether the
// option's own name must carry the Devmode prefix and lose it.
HRESULT CXDPrintSchemaDoc::read_feature_option(const WCHAR* name_prefix, const WCHAR* feature,
                                               bool strip, BSTR* option) {
  if (is_empty_text(feature) || !option) return E_INVALIDARG;
  return xd_guard([&] {
    CXDXPathBuilder builder(psf_.get());
    xml::Node node;
    // A path that cannot be built and a search that fails end here as well, so S_OK alone does not
    // prove that an option was read. A caller can preset its text and see whether it changed.
    if (FAILED(builder.AddFeature(name_prefix, feature)) || FAILED(builder.AddOptionStep()) ||
        SelectSingleNode(builder.path(), &node) != S_OK)
      return S_OK;  // no such Feature: the caller's text stays
    BSTR name = nullptr;
    if (FAILED(GetAttributeText(node, u"name", &name))) return E_FAIL;
    // A failed strip is kept for the end instead of returned at once: the name is still copied
    // out, unstripped, and the caller gets the failure code along with it.
    const HRESULT stripped = strip ? StripLeadingPrefix(&name, zqdm_.get()) : S_OK;
    const Bstr owned = Bstr::adopt(name);
    const HRESULT copied = ReplaceBstr(option, owned.view());
    // A failed copy outranks a failed strip, because then the caller's text does not hold the name
    // at all.
    return FAILED(copied) ? copied : stripped;
  });
}

HRESULT CXDPrintSchemaDoc::GetFeatureOptionName(const WCHAR* feature, BSTR* option) {
  // An option name without the Devmode prefix gives a failure code, yet the caller receives the
  // full name.
  return read_feature_option(zqdm_.get(), feature, true, option);
}

HRESULT CXDPrintSchemaDoc::GetPrefixedFeatureOption(const WCHAR* feature, const WCHAR* prefix,
                                                    BSTR* option) {
  // The prefix applies to the Feature only; the option name comes back with whatever prefix it has
  // in the ticket.
  return read_feature_option(prefix, feature, false, option);
}

HRESULT CXDPrintSchemaDoc::GetParamValue(const WCHAR* parameter, int32_t* kind, BSTR* text) {
  if (!kind || !text || is_empty_text(parameter)) return E_INVALIDARG;
  return xd_guard([&] {
    // One name serves both paths: the reference under the feature's option proves that the
    // parameter is in use, and the ParameterInit of the same name holds its value.
    const std::u16string ref = with_ref(parameter);
    CXDXPathBuilder reference(psf_.get()), init(psf_.get());
    if (FAILED(reference.AddFeature(zqdm_.get(), parameter)) || FAILED(reference.AddOptionStep()) ||
        FAILED(reference.AddScoredProperty(zqdm_.get(), u"Ref")) ||
        FAILED(reference.AddParameterRef(zqdm_.get(), ref.c_str())) ||
        FAILED(init.AddParameterInit(zqdm_.get(), ref.c_str())) || FAILED(init.AddValueStep()))
      return E_FAIL;
    // E_POINTER means that the reference is there but no Value of its ParameterInit was found. An
    // empty Value is accepted.
    return read_value(reference.path(), init.path(), E_POINTER, EmptyValue::Ok, kind, text);
  });
}

HRESULT CXDPrintSchemaDoc::GetParamInitValue(const WCHAR* scored, int32_t* kind, BSTR* text) {
  if (!kind || !text || is_empty_text(scored)) return E_INVALIDARG;
  return xd_guard([&] {
    const std::u16string ref = with_ref(scored);
    // Unlike GetParamValue, this path has no Feature or Option step: the ScoredProperty is looked
    // up by its own name, followed by its ParameterRef.
    CXDXPathBuilder reference(psf_.get()), init(psf_.get());
    if (FAILED(reference.AddScoredProperty(zqdm_.get(), scored)) ||
        FAILED(reference.AddParameterRef(zqdm_.get(), ref.c_str())) ||
        FAILED(init.AddParameterInit(zqdm_.get(), ref.c_str())) || FAILED(init.AddValueStep()))
      return E_FAIL;
    return read_value(reference.path(), init.path(), E_POINTER, EmptyValue::Ok, kind, text);
  });
}

HRESULT CXDPrintSchemaDoc::GetOptionScoredValue(const WCHAR* feature, const WCHAR* option,
                                                const WCHAR* scored, BSTR* text, int32_t* kind) {
  if (!kind || !text || is_empty_text(feature) || is_empty_text(option) || is_empty_text(scored))
    return E_INVALIDARG;
  return xd_guard([&] {
    CXDXPathBuilder builder(psf_.get());
    if (FAILED(builder.AddFeature(zqdm_.get(), feature)) ||
        FAILED(builder.AddNamedOption(zqdm_.get(), option)) ||
        FAILED(builder.AddScoredProperty(zqdm_.get(), scored)) || FAILED(builder.AddValueStep()))
      return E_FAIL;
    // No reference is involved, so the Value is read directly. A missing one is the mild S_FALSE,
    // but one that is present and empty is E_FAIL, the reverse of the leniency shown to
    // parameters.
    return read_value(nullptr, builder.path(), S_FALSE, EmptyValue::Fail, kind, text);
  });
}

HRESULT CXDPrintSchemaDoc::GetPskParamInitValue(const WCHAR* parameter, int32_t* kind, BSTR* text) {
  if (!kind || !text || is_empty_text(parameter)) return E_INVALIDARG;
  return xd_guard([&] {
    CXDXPathBuilder builder(psf_.get());
    if (FAILED(builder.AddParameterInit(psk_.get(), parameter)) || FAILED(builder.AddValueStep()))
      return E_FAIL;
    // The ParameterInit is read without asking for a ParameterRef first, so a value that no option
    // refers to is returned too.
    return read_value(nullptr, builder.path(), E_POINTER, EmptyValue::Ok, kind, text);
  });
}

HRESULT CXDPrintSchemaDoc::GetPskScoredValue(const WCHAR* feature, const WCHAR* scored, BSTR* text,
                                             int32_t* kind) {
  if (!kind || !text || !feature || !scored) return E_INVALIDARG;
  // Null names were refused above as E_INVALIDARG; empty ones get E_FAIL here, which differs from
  // the other readers.
  if (is_empty_text(feature) || is_empty_text(scored)) return E_FAIL;
  return xd_guard([&] {
    CXDXPathBuilder builder(psf_.get());
    if (FAILED(builder.AddFeature(psk_.get(), feature)) ||
        FAILED(builder.AddScoredProperty(psk_.get(), scored)) || FAILED(builder.AddValueStep()))
      return E_FAIL;
    // Same outcome rules as GetOptionScoredValue, but the path names no option: the ScoredProperty
    // is sought under the feature with the standard keyword prefix.
    return read_value(nullptr, builder.path(), S_FALSE, EmptyValue::Fail, kind, text);
  });
}
