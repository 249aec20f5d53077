// The questions every filter asks of a PrintTicket: which option a Feature
// selects and what value a ScoredProperty or Property carries, whichever of
// the two spellings the ticket's writer chose for each.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "com_helpers.h"
#include "print_schema_doc.h"
#include "xd_exception.h"
#include "xd_string.h"
#include "xpath_builder.h"

namespace {

bool is_empty(const WCHAR* s) {
  return !s || s[0] == u'\0';
}

// A prefix is an XML name without a colon. Text whose first colon follows
// something else (a sentence, a time of day) has no prefix to strip.
bool is_prefix_name(std::u16string_view s) {
  if (s.empty()) return false;
  auto is_start = [](char16_t c) {
    return c == u'_' || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c >= 0x80;
  };
  if (!is_start(s[0])) return false;
  for (char16_t c : s.substr(1)) {
    if (!is_start(c) && !(c >= u'0' && c <= u'9') && c != u'-' && c != u'.') return false;
  }
  return true;
}

// Decimal text to a 32-bit integer the way the C runtime's string-to-int
// reads it: leading white space, an optional sign, digits up to the first
// non-digit, 0 without digits. Values beyond the range saturate.
int32_t decimal_to_int32(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - u'0');
    if (magnitude > kLimit) magnitude = kLimit;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

enum class OptionSpelling {
  NameOrText,  // the Option's "name", else its text (an OptionName Value)
  NameOnly,
};

// The option name at the first node of path, still prefixed: S_OK,
// kXdFeatureNotFound, or a DOM failure.
HRESULT select_option_name(CXDPrintSchemaDoc& doc, const CXDXPathBuilder& path,
                           OptionSpelling spelling, Bstr& name) {
  xml::Node node;
  HRESULT hr = doc.SelectSingleNode(path.path(), &node);
  if (FAILED(hr)) return hr;
  if (hr == S_FALSE) return kXdFeatureNotFound;
  hr = doc.GetAttributeText(node, u"name", name.put());
  if (FAILED(hr)) return hr;
  if (hr == S_FALSE) {
    if (spelling == OptionSpelling::NameOnly) return kXdFeatureNotFound;
    name = Bstr(node.nodeTypedValue());
  }
  return S_OK;
}

using StripMember = HRESULT (CXDPrintSchemaDoc::*)(BSTR*);

// The option name at the first node of path with its prefix stripped, as the
// new *option; a name that the strip leaves empty is E_INVALIDARG.
HRESULT read_option_name(CXDPrintSchemaDoc& doc, const CXDXPathBuilder& path,
                         OptionSpelling spelling, StripMember strip, BSTR* option) {
  Bstr name;
  HRESULT hr = select_option_name(doc, path, spelling, name);
  if (FAILED(hr)) return hr;
  BSTR text = name.release();
  hr = (doc.*strip)(&text);
  name = Bstr::adopt(text);
  if (FAILED(hr)) return hr;
  if (name.length() == 0) return E_INVALIDARG;
  return ReplaceBstr(option, name.view());
}

}  // namespace

HRESULT CXDPrintSchemaDoc::StripZQdmPrefix(BSTR* text) {
  if (!text) return E_POINTER;
  const std::u16string_view prefix = zqdm_.view();
  const std::u16string_view current = bstr_view(*text);
  // Only a leading prefix is a prefix: "ABCzqdm:X" is a keyword of its own.
  if (prefix.empty() || !current.starts_with(prefix)) return S_OK;
  return ReplaceBstr(text, current.substr(prefix.size()));
}

HRESULT CXDPrintSchemaDoc::StripPrefix(BSTR* text) {
  if (!text) return E_POINTER;
  const std::u16string_view current = bstr_view(*text);
  const size_t colon = current.find(u':');
  if (colon == std::u16string_view::npos || !is_prefix_name(current.substr(0, colon))) return S_OK;
  return ReplaceBstr(text, current.substr(colon + 1));
}

HRESULT CXDPrintSchemaDoc::GetZQdmFeatureOption(const WCHAR* feature, BSTR* option) {
  if (!option) return E_POINTER;
  if (is_empty(feature)) return E_INVALIDARG;
  return xd_guard([&] {
    CXDXPathBuilder path(psf_.get());
    HRESULT hr = path.AddFeature(zqdm_.get(), feature);
    if (SUCCEEDED(hr)) hr = path.AddOption(zqdm_.get());
    if (FAILED(hr)) return hr;
    return read_option_name(*this, path, OptionSpelling::NameOrText,
                            &CXDPrintSchemaDoc::StripZQdmPrefix, option);
  });
}

HRESULT CXDPrintSchemaDoc::GetPskFeatureOption(const WCHAR* feature, BSTR* option) {
  if (!option) return E_POINTER;
  if (is_empty(feature)) return E_INVALIDARG;
  return xd_guard([&] {
    CXDXPathBuilder path(psf_.get());
    HRESULT hr = path.AddFeature(psk_.get(), feature);
    // The keywords namespace spells its OptionName ScoredProperty unprefixed.
    if (SUCCEEDED(hr)) hr = path.AddOption(u"");
    if (FAILED(hr)) return hr;
    // Options of a keywords Feature may live in any namespace (psk:, zq:,
    // a device's own), so whatever prefix it has goes.
    return read_option_name(*this, path, OptionSpelling::NameOrText,
                            &CXDPrintSchemaDoc::StripPrefix, option);
  });
}

HRESULT CXDPrintSchemaDoc::GetZQdmSubFeatureOption(const WCHAR* parent, const WCHAR* feature,
                                                   BSTR* option) {
  if (!option) return E_POINTER;
  if (is_empty(parent) || is_empty(feature)) return E_INVALIDARG;
  return xd_guard([&] {
    CXDXPathBuilder path(psf_.get());
    HRESULT hr = path.AddFeature(zqdm_.get(), parent);
    if (SUCCEEDED(hr)) hr = path.AddFeature(zqdm_.get(), feature);
    if (SUCCEEDED(hr)) hr = path.AddOption(zqdm_.get());
    if (FAILED(hr)) return hr;
    return read_option_name(*this, path, OptionSpelling::NameOnly,
                            &CXDPrintSchemaDoc::StripZQdmPrefix, option);
  });
}

HRESULT CXDPrintSchemaDoc::ReadValueOrRef(const WCHAR* xpath, BSTR* value) {
  if (!value) return E_POINTER;
  SysFreeString(*value);
  *value = nullptr;
  return xd_guard([&] {
    xml::Node node;
    HRESULT hr = SelectSingleNode(xpath, &node);
    if (hr != S_OK) return hr;

    std::optional<std::u16string> text;
    CXDString child;
    child.Format(u"%sValue", psf_.get());
    if (auto found = node.selectSingleNode(child.get()); found && *found) {
      text = found->nodeTypedValue();
    } else {
      // A value kept elsewhere: the ParameterInit the ParameterRef names.
      child.Format(u"%sParameterRef", psf_.get());
      auto ref = node.selectSingleNode(child.get());
      if (!ref) return ref.error().code;
      if (!*ref) return S_FALSE;
      Bstr ref_name;
      hr = GetAttributeText(*ref, u"name", ref_name.put());
      if (hr != S_OK) return hr;
      xml::NodeList inits;
      hr = SelectAllByName(u"ParameterInit", &inits);
      if (FAILED(hr)) return hr;
      for (const xml::Node& init : inits) {
        const auto name = init.getAttribute(u"name");
        if (name && *name == ref_name.view()) {
          text = init.nodeTypedValue();
          break;
        }
      }
      if (!text) return S_FALSE;
    }
    // An empty value is present, not absent: S_OK with a null text.
    if (text->empty()) return S_OK;
    return ReplaceBstr(value, *text);
  });
}

HRESULT CXDPrintSchemaDoc::GetZQdmScoredPropertyValue(const WCHAR* feature, const WCHAR* scored,
                                                      BSTR* value) {
  if (!value) return E_POINTER;
  if (is_empty(feature) || is_empty(scored)) return E_INVALIDARG;
  return xd_guard([&] {
    CXDXPathBuilder path(psf_.get());
    HRESULT hr = path.AddFeature(zqdm_.get(), feature);
    if (SUCCEEDED(hr)) hr = path.AddScoredProperty(zqdm_.get(), scored);
    if (FAILED(hr)) return hr;
    hr = ReadValueOrRef(path.path(), value);
    return hr == S_FALSE ? kXdFeatureNotFound : hr;
  });
}

HRESULT CXDPrintSchemaDoc::GetZQdmScoredPropertyInt(const WCHAR* feature, const WCHAR* scored,
                                                    int32_t* value) {
  if (!value) return E_POINTER;
  return xd_guard([&] {
    Bstr text;
    const HRESULT hr = GetZQdmScoredPropertyValue(feature, scored, text.put());
    if (FAILED(hr)) return hr;
    *value = decimal_to_int32(text.view());
    return hr;
  });
}

HRESULT CXDPrintSchemaDoc::GetZQdmPropertyValue(const WCHAR* property, BSTR* value) {
  if (!value) return E_POINTER;
  if (is_empty(property)) return E_INVALIDARG;
  return xd_guard([&] {
    CXDXPathBuilder path(psf_.get());
    HRESULT hr = path.AddProperty(zqdm_.get(), property);
    if (FAILED(hr)) return hr;
    hr = ReadValueOrRef(path.path(), value);
    return hr == S_FALSE ? kXdFeatureNotFound : hr;
  });
}
