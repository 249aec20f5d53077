// Builders of the private Devmode vocabulary: option features with their
// ScoredProperties, parameter features with their ParameterInits. None of them
// inserts a new Feature into the document; the caller appends it where it
// belongs, usually after RemoveDevmodeFeature.
#include <platform/codepage.h>

#include <string>
#include <string_view>

#include "com_helpers.h"
#include "devmode_items.h"
#include "print_schema_doc.h"
#include "xd_exception.h"
#include "xd_string.h"
#include "xpath_builder.h"

namespace {

using namespace devmode_items;

std::u16string concat(std::u16string_view a, std::u16string_view b, std::u16string_view c = {},
                      std::u16string_view d = {}) {
  std::u16string out(a);
  out += b;
  out += c;
  out += d;
  return out;
}

// The forms in which an option's items become ScoredProperties; the first
// that matches the feature and option applies.
enum class ItemForm { Colour, Separator, FontName, Integer };

// The order of the tests decides. A colour feature with an option other than "Custom", or the
// separator feature with one other than "ON", is not treated specially and normally ends as
// Integer.
ItemForm item_form(std::u16string_view feature, std::u16string_view option) {
  if (feature == kColourFeature && option == u"Custom") return ItemForm::Colour;
  if (feature == kSeparatorFeature && option == u"ON") return ItemForm::Separator;
  if (is_font_name_feature(feature)) return ItemForm::FontName;
  return ItemForm::Integer;
}

HRESULT append(xml::Node& parent, const xml::Node& child) {
  return code_of(parent.appendChild(child));
}

}  // namespace

HRESULT CXDPrintSchemaDoc::CreateDevmodeFeature(const WCHAR* feature, const WCHAR* option,
                                                std::span<const ScoredValueItem> items,
                                                xml::Node* out, std::vector<xml::Node>* inits,
                                                const WCHAR* device_name) {
  // Both public overloads share one builder and leave the other kind of item empty. The separator
  // one passes no inits, because its settings produce no ParameterInits here.
  return create_devmode_feature(feature, option, items, {}, out, inits, device_name);
}

HRESULT CXDPrintSchemaDoc::CreateDevmodeFeature(const WCHAR* feature, const WCHAR* option,
                                                std::span<const SeparatorPageSetting> settings,
                                                xml::Node* out, const WCHAR* device_name) {
  return create_devmode_feature(feature, option, {}, settings, out, nullptr, device_name);
}

HRESULT CXDPrintSchemaDoc::create_devmode_feature(const WCHAR* feature, const WCHAR* option,
                                                  std::span<const ScoredValueItem> items,
                                                  std::span<const SeparatorPageSetting> settings,
                                                  xml::Node* out, std::vector<xml::Node>* inits,
                                                  const WCHAR* device_name) {
  // out receives the Feature as soon as it is made, so a failure further on leaves a partly built
  // node there. Callers must test the result before they append it.
  if (!out) return E_POINTER;
  const ItemForm form = item_form(view_of(feature), view_of(option));
  // Separator settings are the items of the separator option and of nothing
  // else; read as another form they would be taken for what they are not.
  if (is_empty_text(feature) || (!settings.empty() && form != ItemForm::Separator) ||
      (!items.empty() && form == ItemForm::Separator)) {
    *out = xml::Node();
    return E_INVALIDARG;
  }
  return xd_guard([&] {
    const std::u16string_view f(feature);
    HRESULT hr = NewFeature(feature, out);
    if (FAILED(hr)) return hr;
    xml::Node option_node;
    hr = NewOption(option, &option_node);
    if (FAILED(hr)) return hr;
    // The option joins the feature before it has any content. The steps below add to option_node
    // and rely on it still standing for the element inside *out.
    hr = append(*out, option_node);
    if (FAILED(hr)) return hr;

    if (!is_empty_text(device_name)) {
      // A failure here leaves the device name out; the option still stands.
      Bstr expanded;
      hr = ExpandNamespaceTokens(device_name, expanded.put());
      if (SUCCEEDED(hr)) hr = append_device_ticket_name(*this, option_node, expanded.get());
    }

    std::vector<xml::Node> collected;
    switch (form) {
      case ItemForm::Colour:
        for (const ScoredValueItem& item : items) {
          // Each colour item yields two parts tied by one name. For feature "Tone" and item "Red"
          // with value 5, the option gets a reference for "ToneRedCustom" and the ParameterInit
          // "ToneRedCustomRef" holds 5.
          const std::u16string name = concat(f, platform::mb_to_wide(item.name), u"Custom");
          xml::Node init;
          hr = append_scored_ref(*this, option_node, name);
          if (SUCCEEDED(hr)) hr = CreateIntParamInit(name.c_str(), item.value, &init);
          // Leaves the loop, not the function: hr carries the failure out, and collected keeps the
          // inits finished so far.
          if (FAILED(hr)) break;
          collected.push_back(init);
        }
        break;
      case ItemForm::Separator:
        // A setting that cannot be written is left out; the others still go.
        for (const SeparatorPageSetting& setting : settings)
          hr = append_separator_setting(*this, option_node, f, setting);
        break;
      case ItemForm::FontName: {
        // All items share one property name, feature plus "Text". The item's name is the face name
        // to store and its value is not used; an empty name is skipped.
        const std::u16string name = concat(f, u"Text");
        for (const ScoredValueItem& item : items) {
          if (item.name.empty()) continue;
          hr = append_scored_text(*this, option_node, name, item.name);
          if (FAILED(hr)) return hr;
        }
        break;
      }
      case ItemForm::Integer:
        for (const ScoredValueItem& item : items) {
          // The property is named by feature and item together: "Tone" and "Red" give "ToneRed",
          // with the value written directly and no ParameterInit needed.
          hr = append_scored_int(*this, option_node, concat(f, platform::mb_to_wide(item.name)),
                                 item.value);
          if (FAILED(hr)) break;
        }
        break;
    }
    // Other forms leave *inits untouched, so a caller that reuses a vector must clear it. After a
    // failed colour item it holds the inits made before that item; the result tells the two cases
    // apart.
    if (form == ItemForm::Colour && inits) *inits = std::move(collected);
    return hr;
  });
}

HRESULT CXDPrintSchemaDoc::CreateDevmodeScoredFeature(const WCHAR* feature,
                                                      std::span<const ScoredValueItem> items,
                                                      xml::Node* out) {
  if (!out) return E_POINTER;
  if (is_empty_text(feature)) {
    *out = xml::Node();
    return E_INVALIDARG;
  }
  return xd_guard([&] {
    HRESULT hr = NewFeature(feature, out);
    xml::Node option;
    // No option name is passed: the feature is described by its scored values alone. Items are
    // written as integers here whatever the feature is, without the choice item_form makes.
    if (SUCCEEDED(hr)) hr = NewOption(nullptr, &option);
    if (SUCCEEDED(hr)) hr = append(*out, option);
    for (const ScoredValueItem& item : items) {
      // Also catches a failure from the steps before the loop, so no item is written to an option
      // that was not attached.
      if (FAILED(hr)) break;
      hr = append_scored_int(*this, option, concat(feature, platform::mb_to_wide(item.name)),
                             item.value);
    }
    return hr;
  });
}

// Builds the feature side of a parameter. "Density" becomes Feature "Density" with an unnamed
// Option, whose ScoredProperty "Ref" holds a ParameterRef to "DensityRef". The value itself goes
// into a separate ParameterInit, made by the functions below.
HRESULT CXDPrintSchemaDoc::CreateParamFeature(const WCHAR* parameter, xml::Node* out) {
  if (!out) return E_POINTER;
  if (is_empty_text(parameter)) {
    *out = xml::Node();
    return E_INVALIDARG;
  }
  return xd_guard([&] {
    const std::u16string ref = concat(parameter, u"Ref");
    xml::Node option, scored, parameter_ref;
    HRESULT hr = NewFeature(parameter, out);
    if (SUCCEEDED(hr)) hr = NewOption(nullptr, &option);
    if (SUCCEEDED(hr)) hr = NewScoredProperty(u"Ref", &scored);
    if (SUCCEEDED(hr)) hr = NewParameterRef(ref.c_str(), &parameter_ref);
    // Joined from the inside out, so *out gets its option only once that is complete; a failure
    // before leaves the Feature empty.
    if (SUCCEEDED(hr)) hr = append(scored, parameter_ref);
    if (SUCCEEDED(hr)) hr = append(option, scored);
    if (SUCCEEDED(hr)) hr = append(*out, option);
    return hr;
  });
}

namespace {

// ParameterInit N(parameter + "Ref") holding the Value make_value makes.
template <class MakeValue>
HRESULT create_param_init(CXDPrintSchemaDoc& doc, const WCHAR* parameter, xml::Node* out,
                          MakeValue make_value) {
  if (!out) return E_POINTER;
  if (is_empty_text(parameter)) {
    *out = xml::Node();
    return E_INVALIDARG;
  }
  return xd_guard([&] {
    xml::Node value;
    // The suffix must stay the same as in CreateParamFeature, because the equal name is all that
    // links the reference to its value.
    HRESULT hr = doc.NewParameterInit(concat(parameter, u"Ref").c_str(), out);
    if (SUCCEEDED(hr)) hr = make_value(&value);
    if (SUCCEEDED(hr)) hr = append(*out, value);
    return hr;
  });
}

}  // namespace

HRESULT CXDPrintSchemaDoc::CreateIntParamInit(const WCHAR* parameter, int32_t value,
                                              xml::Node* out) {
  // NewIntValue runs inside create_param_init, after the checks and once the ParameterInit exists,
  // so the two public functions differ only in the value they make.
  return create_param_init(*this, parameter, out,
                           [&](xml::Node* v) { return NewIntValue(value, v); });
}

HRESULT CXDPrintSchemaDoc::CreateStringParamInit(const WCHAR* parameter, const WCHAR* text,
                                                 xml::Node* out) {
  return create_param_init(*this, parameter, out,
                           [&](xml::Node* v) { return NewStringValue(text, v); });
}

HRESULT CXDPrintSchemaDoc::SetParamInitValue(const WCHAR* parameter, int32_t kind,
                                             const void* value, xml::Node* feature,
                                             xml::Node* init) {
  // Makes both halves of a parameter in one call. The type behind value is known only from kind: a
  // mismatch would read the memory as something else. If the second half fails, *feature is
  // already built, so neither node should be used after an error.
  if (!value || !feature || !init) return E_POINTER;
  // The range test relies on the kinds being consecutive from kParamUnsigned to kParamInteger. A
  // new kind inside the range is taken for an integer unless it gets its own case below.
  if (is_empty_text(parameter) || kind < kParamUnsigned || kind > kParamInteger) {
    *feature = xml::Node();
    *init = xml::Node();
    return E_INVALIDARG;
  }
  return xd_guard([&] {
    const HRESULT hr = CreateParamFeature(parameter, feature);
    if (FAILED(hr)) return hr;
    switch (kind) {
      case kParamString:
      case kParamWideString:
        return CreateStringParamInit(parameter, static_cast<const WCHAR*>(value), init);
      case kParamAnsiString:
        // The converted text is a temporary that lives until the call returns, long enough for the
        // value to be made from it.
        return CreateStringParamInit(
            parameter, platform::mb_to_wide(static_cast<const char*>(value)).c_str(), init);
      default:  // the integer kinds
        return CreateIntParamInit(parameter, *static_cast<const int32_t*>(value), init);
    }
  });
}

HRESULT CXDPrintSchemaDoc::AppendToDevmodeFeature(const xml::Node& element, const WCHAR* feature) {
  return xd_guard([&] {
    CXDXPathBuilder builder(psf_.get());
    // The feature must already be in the document; it is looked up by path and not created.
    xml::Node parent;
    // The path is read only after AddFeature succeeded. Testing for S_OK instead of FAILED also
    // stops at a success code such as S_FALSE, and any failure is reported as plain E_FAIL.
    if (FAILED(builder.AddFeature(zqdm_.get(), feature)) ||
        SelectSingleNode(builder.path(), &parent) != S_OK || !parent.appendChild(element))
      return E_FAIL;
    return S_OK;
  });
}
