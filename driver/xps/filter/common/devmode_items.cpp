// ScoredProperties of private options, shared by the ticket and the
// PrintCapabilities builders.
#include "devmode_items.h"

#include <platform/codepage.h>

#include <limits>

#include "xd_exception.h"

namespace devmode_items {

namespace {

// The number that the leading digits of a separator setting give; a number
// too large for 32 bits stops at the largest.
int32_t leading_number(std::string_view text) {
  // Held in 64 bits so that one more digit cannot overflow before the check below: n is at most
  // 2147483647 when a step begins, so it reaches at most 21474836479. "12abc" gives 12, and a text
  // without a leading digit gives 0.
  int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  }
  // The cast loses nothing, because the loop has already returned for a larger n.
  return static_cast<int32_t>(n);
}

HRESULT append(xml::Node& parent, const xml::Node& child) {
  return code_of(parent.appendChild(child));
}

// ScoredProperty N(name) holding the element that make_child makes; the
// option takes it only once it is whole.
template <class MakeChild>
HRESULT append_scored(CXDPrintSchemaDoc& doc, xml::Node& option, std::u16string_view name,
                      MakeChild make_child) {
  return xd_guard([&] {
    xml::Node scored, child;
    HRESULT hr = doc.NewScoredProperty(std::u16string(name).c_str(), &scored);
    // The first failure skips the steps after it. The option is touched last, so a child that
    // cannot be made leaves no empty ScoredProperty behind in it.
    if (SUCCEEDED(hr)) hr = make_child(&child);
    if (SUCCEEDED(hr)) hr = append(scored, child);
    if (SUCCEEDED(hr)) hr = append(option, scored);
    return hr;
  });
}

}  // namespace

bool is_font_name_feature(std::u16string_view feature) {
  // The per-page test looks for both parts anywhere in the name, so a number between them does not
  // matter. kPerPageList contains kPerPageElement too, but without "FontName" it does not match.
  return feature == kFontNameFeature ||
         (feature.find(kPerPageElement) != std::u16string_view::npos &&
          feature.find(u"FontName") != std::u16string_view::npos);
}

HRESULT append_scored_int(CXDPrintSchemaDoc& doc, xml::Node& option, std::u16string_view name,
                          int32_t value) {
  return append_scored(doc, option, name, [&](xml::Node* v) { return doc.NewIntValue(value, v); });
}

HRESULT append_scored_text(CXDPrintSchemaDoc& doc, xml::Node& option, std::u16string_view name,
                           std::string_view ansi_text) {
  return append_scored(doc, option, name, [&](xml::Node* v) {
    // The converted text is a temporary that lives until NewStringValue returns; its pointer must
    // not be kept beyond this call.
    return doc.NewStringValue(platform::mb_to_wide(ansi_text).c_str(), v);
  });
}

HRESULT append_scored_ref(CXDPrintSchemaDoc& doc, xml::Node& option, std::u16string_view name) {
  return append_scored(doc, option, name, [&](xml::Node* ref) {
    // The "Ref" suffix has to agree with with_ref in the readers, which look for the ParameterRef
    // and ParameterInit under that name.
    return doc.NewParameterRef((std::u16string(name) + u"Ref").c_str(), ref);
  });
}

HRESULT append_separator_setting(CXDPrintSchemaDoc& doc, xml::Node& option,
                                 std::u16string_view feature, const SeparatorPageSetting& setting) {
  return xd_guard([&] {
    const std::u16string name = std::u16string(feature) + platform::mb_to_wide(setting.name);
    const std::string& text = setting.text;
    // Only the first character decides: "12abc" is written as the integer 12, while "-5", " 5" and
    // an empty text go out as strings. The empty test comes first because text[0] is no digit to
    // judge then.
    if (!text.empty() && text[0] >= '0' && text[0] <= '9')
      return append_scored_int(doc, option, name, leading_number(text));
    return append_scored_text(doc, option, name, text);
  });
}

HRESULT append_device_ticket_name(CXDPrintSchemaDoc& doc, xml::Node& option,
                                  const WCHAR* expanded_name) {
  return append_scored(doc, option, u"ZQDevicePrintTicketName",
                       [&](xml::Node* v) { return doc.NewQNameValue(expanded_name, v); });
}

}  // namespace devmode_items
