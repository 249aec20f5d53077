// The plug-in's element and value creators, its prefix getters, the root it
// writes under, and the expansion of namespace tokens in stored texts.
#include <string>
#include <string_view>

#include "com_helpers.h"
#include "print_schema_doc.h"
#include "xd_exception.h"
#include "xd_string.h"
#include "xpath_builder.h"

namespace {

using xd_namespaces::kPrintSchemaFramework;
using xd_namespaces::kXmlSchemaInstance;

// Null becomes an empty view, since building a view from a null pointer is undefined.
// new_devmode_element then reads the empty view as "no name".
std::u16string_view view_of(const WCHAR* s) {
  return s ? std::u16string_view(s) : std::u16string_view();
}

// A null out is answered here, so both prefix getters share one check before ReplaceBstr is handed
// the pointer.
HRESULT copy_out(const Bstr& from, BSTR* out) {
  return out ? ReplaceBstr(out, from.view()) : E_POINTER;
}

}  // namespace

HRESULT CXDPrintSchemaDoc::GetKeywordsPrefix(BSTR* out) const {
  return copy_out(psk_, out);
}

HRESULT CXDPrintSchemaDoc::GetDevmodePrefix(BSTR* out) const {
  return copy_out(zqdm_, out);
}

// ticket matters only for the fallback, where it picks the name of the root element. *out is
// written only once a node is found, so it keeps its old value on failure.
HRESULT CXDPrintSchemaDoc::GetRootElement(xml::Node* out, BOOL ticket) {
  if (!out) return E_POINTER;
  return xd_guard([&] {
    // A document that holds the page-settings Feature writes below it.
    CXDXPathBuilder builder(psf_.get());
    xml::Node found;
    HRESULT hr = builder.AddFeature(zqdm_.get(), u"PageZQdm");
    if (SUCCEEDED(hr)) hr = SelectSingleNode(builder.path(), &found);
    // Any result but S_OK leads to the fallback, whether the path could not be built or nothing
    // matched. The prefix is joined without a separator and so has to bring its own colon: "psf:"
    // gives "psf:PrintTicket".
    if (hr != S_OK) {
      std::u16string root(psf_.view());
      root += ticket ? u"PrintTicket" : u"PrintCapabilities";
      hr = SelectSingleNode(root.c_str(), &found);
      if (hr != S_OK) return hr;
    }
    *out = found;
    return S_OK;
  });
}

// name_text is the complete attribute value, prefix included; null leaves the attribute out. out
// is not checked here, so callers must have refused null. If only the attribute fails, *out
// already holds the new element.
HRESULT CXDPrintSchemaDoc::new_element(const WCHAR* local_name, const WCHAR* name_text,
                                       xml::Node* out) {
  return xd_guard([&] {
    std::u16string qualified(psf_.view());
    qualified += local_name;
    // Plug-in elements are framework elements, whatever the caller meant.
    HRESULT hr = CreateElement(qualified.c_str(), kPrintSchemaFramework, out);
    if (FAILED(hr) || !name_text) return hr;
    return SetAttribute(*out, u"name", nullptr, name_text);
  });
}

// Puts the Devmode prefix before the name: with zqdm_ as "zqdm:", the name "Duplex" becomes
// "zqdm:Duplex". An empty name yields an element without a name attribute, not one named by the
// bare prefix.
HRESULT CXDPrintSchemaDoc::new_devmode_element(const WCHAR* local_name, std::u16string_view name,
                                               xml::Node* out) {
  if (name.empty()) return new_element(local_name, nullptr, out);
  return xd_guard([&] {
    std::u16string text(zqdm_.view());
    text += name;
    return new_element(local_name, text.c_str(), out);
  });
}

namespace {

// The element creators that name their element with the Devmode prefix, with
// the checks each makes of its arguments.
enum class NullOut { Pointer, InvalidArg };
// What an empty name leads to: E_INVALIDARG with *out cleared, E_INVALIDARG with *out left as it
// was, or an element made without a name.
enum class EmptyName { NullAndInvalid, Invalid, Nameless };

struct CreatorRule {
  const WCHAR* local_name;
  NullOut null_out;
  EmptyName empty_name;
};

constexpr CreatorRule kFeature{u"Feature", NullOut::Pointer, EmptyName::NullAndInvalid};
// An Option may go nameless, and its null out is answered with E_INVALIDARG where the other rules
// give E_POINTER. Callers can see both differences.
constexpr CreatorRule kOption{u"Option", NullOut::InvalidArg, EmptyName::Nameless};
constexpr CreatorRule kParameterRef{u"ParameterRef", NullOut::Pointer, EmptyName::NullAndInvalid};
// The one rule that refuses an empty name without clearing *out, so a node the caller already held
// there survives the refusal.
constexpr CreatorRule kParameterInit{u"ParameterInit", NullOut::Pointer, EmptyName::Invalid};
constexpr CreatorRule kParameterDef{u"ParameterDef", NullOut::Pointer, EmptyName::NullAndInvalid};
constexpr CreatorRule kScoredProperty{u"ScoredProperty", NullOut::Pointer,
                                      EmptyName::NullAndInvalid};

// S_OK when the creator may go on, else what it answers.
HRESULT check_creator(const CreatorRule& rule, const WCHAR* name, xml::Node* out) {
  // out is tested before the name because the NullAndInvalid case below writes through it.
  if (!out) return rule.null_out == NullOut::Pointer ? E_POINTER : E_INVALIDARG;
  if (!is_empty_text(name)) return S_OK;
  switch (rule.empty_name) {
    case EmptyName::NullAndInvalid:
      *out = xml::Node();
      return E_INVALIDARG;
    case EmptyName::Invalid:
      return E_INVALIDARG;
    case EmptyName::Nameless:
      return S_OK;
  }
  // Reached only by a value outside the enumerators; it keeps every path returning a result.
  return E_INVALIDARG;
}

}  // namespace

HRESULT CXDPrintSchemaDoc::NewFeature(const WCHAR* name, xml::Node* out) {
  if (const HRESULT hr = check_creator(kFeature, name, out); hr != S_OK) return hr;
  return new_devmode_element(kFeature.local_name, view_of(name), out);
}
HRESULT CXDPrintSchemaDoc::NewOption(const WCHAR* name, xml::Node* out) {
  if (const HRESULT hr = check_creator(kOption, name, out); hr != S_OK) return hr;
  return new_devmode_element(kOption.local_name, view_of(name), out);
}
HRESULT CXDPrintSchemaDoc::NewParameterRef(const WCHAR* name, xml::Node* out) {
  if (const HRESULT hr = check_creator(kParameterRef, name, out); hr != S_OK) return hr;
  return new_devmode_element(kParameterRef.local_name, view_of(name), out);
}
HRESULT CXDPrintSchemaDoc::NewParameterInit(const WCHAR* name, xml::Node* out) {
  if (const HRESULT hr = check_creator(kParameterInit, name, out); hr != S_OK) return hr;
  return new_devmode_element(kParameterInit.local_name, view_of(name), out);
}
HRESULT CXDPrintSchemaDoc::NewScoredProperty(const WCHAR* name, xml::Node* out) {
  if (const HRESULT hr = check_creator(kScoredProperty, name, out); hr != S_OK) return hr;
  return new_devmode_element(kScoredProperty.local_name, view_of(name), out);
}

HRESULT CXDPrintSchemaDoc::NewParameterDef(const WCHAR* name, xml::Node* out) {
  // A null name is answered with E_POINTER and leaves *out alone; an empty but non-null one goes
  // on to the rule, which clears *out and gives E_INVALIDARG.
  if (!name) return E_POINTER;
  if (const HRESULT hr = check_creator(kParameterDef, name, out); hr != S_OK) return hr;
  return new_devmode_element(kParameterDef.local_name, view_of(name), out);
}

HRESULT CXDPrintSchemaDoc::NewProperty(const WCHAR* name, xml::Node* out) {
  // Properties borrow the Feature rule for its checks only. Past it the name is neither null nor
  // empty, which the string view below depends on.
  if (const HRESULT hr = check_creator(kFeature, name, out); hr != S_OK) return hr;
  return xd_guard([&] {
    const std::u16string_view n(name);
    // A name with "DisplayName" anywhere in it belongs to the keywords namespace, all others to
    // the framework: "DisplayName" takes psk_, "SelectionType" takes psf_. Neither takes the
    // Devmode prefix.
    std::u16string text(n.find(u"DisplayName") != std::u16string_view::npos ? psk_.view()
                                                                              : psf_.view());
    text += n;
    return new_element(u"Property", text.c_str(), out);
  });
}

HRESULT CXDPrintSchemaDoc::NewPropertyInNamespace(const WCHAR* name, const WCHAR* uri,
                                                  xml::Node* out) {
  if (!out) return E_POINTER;
  if (is_empty_text(name) || is_empty_text(uri)) {
    *out = xml::Node();
    return E_INVALIDARG;
  }
  return xd_guard([&] {
    Bstr prefix;
    const HRESULT found = declared_prefix(uri, prefix);
    // The Devmode prefix stands in whenever the lookup gives anything but S_OK, so a failed lookup
    // does not stop the property from being made.
    std::u16string text(found == S_OK ? prefix.view() : zqdm_.view());
    text += name;
    return new_element(u"Property", text.c_str(), out);
  });
}

// Builds a Value with its xsi:type attribute and then its text; "integer" as type_name gives a
// type such as "xsd:integer". Null text is written as empty. Callers check out first, and after a
// late failure it may hold an unfinished element.
HRESULT CXDPrintSchemaDoc::new_value(const WCHAR* type_name, const WCHAR* text, xml::Node* out) {
  return xd_guard([&] {
    HRESULT hr = new_element(u"Value", nullptr, out);
    if (FAILED(hr)) return hr;
    std::u16string type_attribute(xsi_.view()), type_value(xsd_.view());
    type_attribute += u"type";
    type_value += type_name;
    // The attribute is created in the schema-instance namespace, not just spelled with its prefix;
    // value_type_of in the queries looks it up by that namespace.
    hr = SetAttribute(*out, type_attribute.c_str(), kXmlSchemaInstance, type_value.c_str());
    if (FAILED(hr)) return hr;
    return code_of(out->put_text(text ? std::u16string_view(text) : std::u16string_view()));
  });
}

HRESULT CXDPrintSchemaDoc::NewIntValue(int32_t value, xml::Node* out) {
  if (!out) return E_INVALIDARG;
  return xd_guard([&] {
    CXDString text;
    text.Format(u"%d", value);
    return new_value(u"integer", text.get(), out);
  });
}

HRESULT CXDPrintSchemaDoc::NewStringValue(const WCHAR* text, xml::Node* out) {
  if (!out) return E_INVALIDARG;
  return new_value(u"string", text, out);
}

HRESULT CXDPrintSchemaDoc::NewDecimalValue(float value, xml::Node* out, int decimals) {
  if (!out) return E_INVALIDARG;
  // A negative count cannot serve as a precision in the format built below, so it is refused
  // before any formatting.
  if (decimals < 0) {
    *out = xml::Node();
    return E_INVALIDARG;
  }
  return xd_guard([&] {
    CXDString format, text;
    // The format is itself formatted: decimals 2 gives "%.2f", which turns 1.5 into "1.50".
    format.Format(u"%%.%df", decimals);
    text.Format(format.get(), static_cast<double>(value));
    return new_value(u"decimal", text.get(), out);
  });
}

HRESULT CXDPrintSchemaDoc::NewQNameValue(const WCHAR* text, xml::Node* out) {
  if (!out) return E_POINTER;
  // A QName needs at least a local name, so empty text is refused here although NewStringValue
  // accepts it. The text is written as given, and the caller supplies any prefix.
  if (is_empty_text(text)) {
    *out = xml::Node();
    return E_INVALIDARG;
  }
  return new_value(u"QName", text, out);
}

HRESULT CXDPrintSchemaDoc::ExpandNamespaceTokens(const WCHAR* text, BSTR* out) const {
  if (!out) return E_POINTER;
  return xd_guard([&] {
    // Pairs each token with the prefix this document uses for that namespace. With psf_ as "psf:",
    // "%s{NS(mspsf)}Feature" expands to "psf:Feature"; a prefix that is null makes its token
    // vanish.
    const struct {
      const WCHAR* token;
      const Bstr& prefix;
    } tokens[] = {
        {u"%s{NS(mspsf)}", psf_}, {u"%s{NS(w3xsi)}", xsi_}, {u"%s{NS(w3xs)}", xsd_},
        {u"%s{NS(mspsk)}", psk_}, {u"%s{NS(zqpsd)}", zqdm_}, {u"%s{NS(zqpse)}", zq_},
    };
    CXDString expanded;
    expanded.Assign(text ? text : u"");
    // Every kind a text holds is expanded: a device ticket name may carry the
    // framework and the keywords token at once. A prefix never holds a
    // token, and ReplaceAll does not search what it inserted.
    for (const auto& t : tokens) expanded.ReplaceAll(t.token, t.prefix.get() ? t.prefix.get() : u"");
    BSTR copy = SysAllocStringLen(expanded.get(), static_cast<UINT>(expanded.GetLength()));
    if (!copy) return E_OUTOFMEMORY;
    // The old string is freed only after the copy exists, so running out of memory leaves *out
    // intact. On entry *out must therefore be null or a valid BSTR, never uninitialised.
    SysFreeString(*out);
    *out = copy;
    return S_OK;
  });
}

HRESULT CXDPrintSchemaDoc::ExpandNamespaceTokensA(const char* text, BSTR* out) const {
  if (!out) return E_POINTER;
  return xd_guard([&] {
    CXDString converted;
    // Starting from empty text lets a null input expand to an empty string instead of failing.
    converted.Assign(u"");
    if (text) converted.AssignAnsiIfDifferent(text);
    return ExpandNamespaceTokens(converted.get(), out);
  });
}
