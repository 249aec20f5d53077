// The private features of a PrintCapabilities document: each feature with its
// options, and the removal of an older description before a new one is built.
#include "print_caps_doc.h"

#include <platform/codepage.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <string_view>

#include "com_helpers.h"
#include "devmode_items.h"
#include "xd_exception.h"
#include "xpath_builder.h"

namespace {

using namespace devmode_items;

HRESULT append(xml::Node& parent, const xml::Node& child) {
  return code_of(parent.appendChild(child));
}

// Option tables may hold null pointers; these become empty text here.
std::u16string wide(const char* ansi_text) {
  return ansi_text ? platform::mb_to_wide(ansi_text) : std::u16string();
}

}  // namespace

// Builds the property apart from the tree and attaches it last, so a failure at any step leaves
// parent without a half-made property. make_value receives the node to fill and returns an
// HRESULT.
template <class MakeValue>
HRESULT CXDPrintCapsDoc::append_property(xml::Node& parent, const WCHAR* name,
                                         MakeValue make_value) {
  return xd_guard([&] {
    xml::Node property, value;
    HRESULT hr = NewProperty(name, &property);
    if (SUCCEEDED(hr)) hr = make_value(&value);
    if (SUCCEEDED(hr)) hr = append(property, value);
    if (SUCCEEDED(hr)) hr = append(parent, property);
    return hr;
  });
}

HRESULT CXDPrintCapsDoc::append_string_property(xml::Node& parent, const WCHAR* name,
                                                std::u16string_view text) {
  // The view need not end in a terminator, while NewStringValue reads a plain pointer; the
  // temporary copy supplies one and lives until the call returns.
  return append_property(parent, name, [&](xml::Node* value) {
    return NewStringValue(std::u16string(text).c_str(), value);
  });
}

// The overload for scored numbers; sub_values may be null when the options carry none.
HRESULT CXDPrintCapsDoc::CreateDevmodeFeature(const WCHAR* feature,
                                              std::span<const OptionMapEntry> options,
                                              const ScoredValueMap* sub_values,
                                              const WCHAR* selection_type,
                                              const WCHAR* display_name, xml::Node* out) {
  return create_caps_feature(feature, options, sub_values, nullptr, selection_type, display_name,
                             out);
}

// The overload for separator settings. Only kSeparatorFeature is accepted as the feature here; any
// other name gives E_INVALIDARG.
HRESULT CXDPrintCapsDoc::CreateDevmodeFeature(const WCHAR* feature,
                                              std::span<const OptionMapEntry> options,
                                              const SeparatorSettingMap& settings,
                                              const WCHAR* selection_type,
                                              const WCHAR* display_name, xml::Node* out) {
  return create_caps_feature(feature, options, nullptr, &settings, selection_type, display_name,
                             out);
}

// Makes the feature, its display name, its selection type and then its options. Failures up to the
// selection type end the call, with *out possibly holding the part built so far. Within the option
// loop a failure costs only the piece concerned, and the loop goes on.
HRESULT CXDPrintCapsDoc::create_caps_feature(const WCHAR* feature,
                                             std::span<const OptionMapEntry> options,
                                             const ScoredValueMap* sub_values,
                                             const SeparatorSettingMap* settings,
                                             const WCHAR* selection_type, const WCHAR* display_name,
                                             xml::Node* out) {
  if (!out) return E_POINTER;
  const std::u16string_view f = view_of(feature);
  // Separator settings read as another feature's numbers would be taken for
  // what they are not.
  if (f.empty() || (settings && f != kSeparatorFeature)) {
    *out = xml::Node();
    return E_INVALIDARG;
  }
  return xd_guard([&] {
    HRESULT hr = NewFeature(feature, out);
    if (FAILED(hr)) return hr;
    if (!is_empty_text(display_name)) {
      hr = append_string_property(*out, u"DisplayName", display_name);
      if (FAILED(hr)) return hr;
    }
    // A feature without options ends here and gets no SelectionType, as there is nothing to select
    // from.
    if (options.empty()) return hr;
    // The value is a keyword: selection_type comes without a prefix and psk_ is put before it.
    // With psk_ as "psk:", a null or empty type is written as "psk:PickOne".
    hr = append_string_property(
        *out, u"SelectionType",
        std::u16string(psk_.view()) +
            std::u16string(is_empty_text(selection_type) ? u"PickOne" : selection_type));
    if (FAILED(hr)) return hr;

    // The feature name alone decides which of the three special treatments applies, and it is the
    // same for all options, so it is settled once before the loop.
    const bool font_names = is_font_name_feature(f);
    const bool separator = f == kSeparatorFeature;
    const bool colour = f == kColourFeature;
    for (const OptionMapEntry& entry : options) {
      // NewOption would accept an empty name and make a nameless option, so entries without one
      // have to be dropped here.
      if (!entry.pszName || !*entry.pszName) continue;
      xml::Node option;
      hr = NewOption(wide(entry.pszName).c_str(), &option);
      // The option joins the feature before it is filled. One whose display name or values fail
      // later therefore still stands in the list.
      if (SUCCEEDED(hr)) hr = append(*out, option);
      if (FAILED(hr)) continue;

      if (font_names) {
        // A font option is named by its place in the font list; the face
        // name is all it carries.
        if (!entry.strText.empty())
          hr = append_scored_text(*this, option, std::u16string(f) + u"Text", entry.strText);
        // Font options stop here, even with an empty face name: no DisplayName, ticket name or
        // scored values follow.
        continue;
      }
      if (!entry.strText.empty()) {
        hr = append_string_property(option, u"DisplayName", platform::mb_to_wide(entry.strText));
        if (FAILED(hr)) continue;
      }
      if (entry.pszPTName && *entry.pszPTName) {
        Bstr expanded;
        // Table texts hold namespace tokens instead of prefixes, because the prefixes belong to
        // the document; they are expanded just before the name is written.
        hr = ExpandNamespaceTokensA(entry.pszPTName, expanded.put());
        if (SUCCEEDED(hr)) hr = append_device_ticket_name(*this, option, expanded.get());
        // Only a separator option gives up its remaining content when the ticket name fails.
        // Options of other features still go on to their scored values.
        if (FAILED(hr) && separator) continue;
      }

      if (separator) {
        // Settings hang on the "ON" option alone. The continue statements in this block also keep
        // separator options away from the scored values below.
        if (!settings || std::string_view(entry.pszName) != "ON") continue;
        const auto found = settings->find(entry.pszName);
        if (found == settings->end()) continue;
        // A setting that cannot be written is left out; the others still go.
        for (const SeparatorPageSetting& setting : found->second)
          hr = append_separator_setting(*this, option, f, setting);
        continue;
      }
      if (!sub_values) continue;
      // An option without an entry in the map is complete as it stands; having no scored values is
      // not an error.
      const auto found = sub_values->find(entry.pszName);
      if (found == sub_values->end()) continue;
      // Both the feature and the option name must match: a "Custom" option of another feature gets
      // plain numbers.
      const bool custom_colour = colour && std::string_view(entry.pszName) == "Custom";
      for (const ScoredValueItem& item : found->second) {
        // The property name joins feature and item: feature "Tone" with item "Red" gives
        // "ToneRed". For a custom colour, "Custom" is added as well and a parameter reference
        // takes the place of the number.
        std::u16string name(f);
        name += platform::mb_to_wide(item.name);
        // The custom colour's components are parameters the user sets; the
        // caller defines them with CreateIntParamDefElement.
        hr = custom_colour ? append_scored_ref(*this, option, name + u"Custom")
                           : append_scored_int(*this, option, name, item.value);
      }
    }
    return hr;
  });
}

// Capabilities describe parameters with ParameterDef, where a ticket sets them with ParameterInit,
// so the shared removal is given that element name and the matching path step.
HRESULT CXDPrintCapsDoc::RemoveDevmodeFeature(const WCHAR* feature) {
  return remove_devmode_feature(feature, u"ParameterDef",
                                &CXDXPathBuilder::AddParameterDefContaining);
}

// ParameterDefs.

namespace {

// The same six characters as isspace in the "C" locale, tested by hand so that neither the user's
// locale nor a negative char can change the answer.
bool is_c_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text after its leading white space and its sign; negative tells the sign.
std::string_view unsigned_part(std::string_view text, bool& negative) {
  // negative is set on every call, also for empty text. At most one sign is taken: "+-5" leaves
  // "-5", in which leading_integer finds no digit and returns 0.
  size_t i = 0;
  while (i < text.size() && is_c_space(text[i])) ++i;
  negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  return text.substr(i);
}

// The integer a multiple text begins with (0 when none); one beyond 32 bits
// stops at the nearest limit.
int32_t leading_integer(std::string_view text) {
  bool negative = false;
  int64_t n = 0;
  // unsigned_part sets negative before the first pass of the loop. Reading stops at the first
  // character that is not a digit, so "  -12pt" gives -12 and "2.5" gives 2.
  for (char c : unsigned_part(text, negative)) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    // The bound is one above the largest positive value so that -2147483648 can still be read.
    // Stopping here keeps n below 22 thousand million, far inside 64 bits; the clamp then turns
    // "2147483648" into 2147483647.
    if (n > int64_t{std::numeric_limits<int32_t>::max()} + 1) break;
  }
  n = negative ? -n : n;
  return static_cast<int32_t>(std::clamp<int64_t>(n, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// The number a multiple text begins with (0 when none), read the same way in
// every locale: model data writes "0.5" whatever language the user runs.
float leading_decimal(std::string_view text) {
  bool negative = false;
  // from_chars skips no white space and refuses a leading plus, so both have to be gone before it
  // is called.
  const std::string_view digits = unsigned_part(text, negative);
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                            std::chars_format::general);
  // No number and a number out of range both end as 0, so "1e999" gives 0 and not a limit. Text
  // after the number is ignored: "0.5mm" gives 0.5.
  if (error != std::errc()) value = 0;
  (void)end;
  return static_cast<float>(negative ? -value : value);
}

}  // namespace

// The frame shared by the three parameter kinds. It writes DataType, DisplayName, what middle
// adds, UnitType, what multiple adds, then Mandatory. Both callbacks get hr by reference and write
// into *out themselves; they run only after out was checked and the element made.
template <class Def, class Middle, class MultipleStep>
HRESULT CXDPrintCapsDoc::create_param_def(const WCHAR* parameter, const Def& def,
                                          const WCHAR* data_type, xml::Node* out, Middle middle,
                                          MultipleStep multiple) {
  if (!out) return E_POINTER;
  if (is_empty_text(parameter)) {
    *out = xml::Node();
    return E_INVALIDARG;
  }
  return xd_guard([&] {
    // The definition is named after the parameter with "Ref" added, and NewParameterDef puts the
    // Devmode prefix in front: "Gamma" becomes "GammaRef" behind that prefix.
    HRESULT hr = NewParameterDef((std::u16string(parameter) + u"Ref").c_str(), out);
    if (FAILED(hr)) return hr;
    // Each property is left out when it cannot be made; the next one follows.
    hr = append_string_property(*out, u"DataType", std::u16string(xsd_.view()) + data_type);
    if (!def.strDisplayName.empty())
      hr = append_string_property(*out, u"DisplayName", platform::mb_to_wide(def.strDisplayName));
    middle(hr);
    if (!def.strUnitType.empty())
      hr = append_string_property(*out, u"UnitType", platform::mb_to_wide(def.strUnitType));
    multiple(hr);
    // The definition holds the bare keyword and psk_ is put before it; an empty text leaves the
    // property out altogether.
    if (!def.strMandatory.empty())
      hr = append_string_property(
          *out, u"Mandatory", std::u16string(psk_.view()) + platform::mb_to_wide(def.strMandatory));
    return hr;
  });
}

HRESULT CXDPrintCapsDoc::CreateStringParamDefElement(const WCHAR* parameter,
                                                     const StringParamDef& def, xml::Node* out) {
  // out is dereferenced only when the lambda is called, which happens inside create_param_def
  // after its null check. The same holds for the lambdas of the integer and decimal versions.
  const auto integer = [&](const WCHAR* name, int32_t value) {
    return append_property(*out, name, [&](xml::Node* v) { return NewIntValue(value, v); });
  };
  return create_param_def(
      parameter, def, u"string", out,
      [&](HRESULT& hr) {
        // An empty default leaves DefaultValue out, whereas the two lengths are written whatever
        // their value, zero included. A string has no Multiple, hence the empty last callback.
        if (!def.strDefault.empty())
          hr = append_string_property(*out, u"DefaultValue", platform::mb_to_wide(def.strDefault));
        hr = integer(u"MaxLength", def.nMaxLength);
        hr = integer(u"MinLength", def.nMinLength);
      },
      [](HRESULT&) {});
}

HRESULT CXDPrintCapsDoc::CreateIntParamDefElement(const WCHAR* parameter, const IntParamDef& def,
                                                  xml::Node* out) {
  const auto integer = [&](const WCHAR* name, int32_t value) {
    return append_property(*out, name, [&](xml::Node* v) { return NewIntValue(value, v); });
  };
  return create_param_def(
      parameter, def, u"integer", out,
      [&](HRESULT& hr) {
        hr = integer(u"DefaultValue", def.nDefault);
        hr = integer(u"MaxValue", def.nMax);
        hr = integer(u"MinValue", def.nMin);
      },
      [&](HRESULT& hr) {
        // The multiple is stored as text and only its leading whole number is used. Text that is
        // present but does not start with a number writes 0, while empty text writes no Multiple.
        if (!def.strMultiple.empty()) hr = integer(u"Multiple", leading_integer(def.strMultiple));
      });
}

HRESULT CXDPrintCapsDoc::CreateDecimalParamDefElement(const WCHAR* parameter,
                                                      const DecimalParamDef& def, xml::Node* out,
                                                      int digits) {
  // digits sets the decimals of all four numbers: with 2, a maximum of 0.5 is written as "0.50".
  // NewDecimalValue refuses a negative count, and those properties are then left out.
  const auto decimal = [&](const WCHAR* name, float value) {
    return append_property(*out, name,
                           [&](xml::Node* v) { return NewDecimalValue(value, v, digits); });
  };
  return create_param_def(
      parameter, def, u"decimal", out,
      [&](HRESULT& hr) {
        hr = decimal(u"DefaultValue", def.fDefault);
        hr = decimal(u"MaxValue", def.fMax);
        hr = decimal(u"MinValue", def.fMin);
      },
      [&](HRESULT& hr) {
        if (!def.strMultiple.empty()) hr = decimal(u"Multiple", leading_decimal(def.strMultiple));
      });
}

namespace {

// The parameter Feature into feature, then what build_def builds into
// parameter_def.
template <class BuildDef>
HRESULT create_feature_and_def(CXDPrintCapsDoc& doc, const WCHAR* parameter, xml::Node* feature,
                               xml::Node* parameter_def, BuildDef build_def) {
  // Both results are checked before anything is made, so a bad argument leaves both nodes
  // untouched.
  if (!feature || !parameter_def) return E_POINTER;
  if (is_empty_text(parameter)) return E_INVALIDARG;
  // The feature comes first and the definition is not tried without it. If the definition then
  // fails, *feature still holds the finished feature, so callers must go by the result and not by
  // the nodes.
  const HRESULT hr = doc.CreateParamFeature(parameter, feature);
  if (FAILED(hr)) return hr;
  return build_def();
}

}  // namespace

HRESULT CXDPrintCapsDoc::CreateStringParamDef(const WCHAR* parameter, const StringParamDef& def,
                                              xml::Node* feature, xml::Node* parameter_def) {
  // The lambda postpones the definition until the feature exists; the integer and decimal versions
  // below work the same way.
  return create_feature_and_def(*this, parameter, feature, parameter_def, [&] {
    return CreateStringParamDefElement(parameter, def, parameter_def);
  });
}

HRESULT CXDPrintCapsDoc::CreateIntParamDef(const WCHAR* parameter, const IntParamDef& def,
                                           xml::Node* feature, xml::Node* parameter_def) {
  return create_feature_and_def(*this, parameter, feature, parameter_def, [&] {
    return CreateIntParamDefElement(parameter, def, parameter_def);
  });
}

HRESULT CXDPrintCapsDoc::CreateDecimalParamDef(const WCHAR* parameter, const DecimalParamDef& def,
                                               xml::Node* feature, xml::Node* parameter_def,
                                               int digits) {
  return create_feature_and_def(*this, parameter, feature, parameter_def, [&] {
    // digits affects only the definition; the feature is made from the parameter name alone.
    return CreateDecimalParamDefElement(parameter, def, parameter_def, digits);
  });
}
