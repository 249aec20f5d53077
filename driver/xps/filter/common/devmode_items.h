// The ScoredProperties of a private option, as the ticket builders and the
// PrintCapabilities builders both write them, and the feature keywords whose
// options take a form of their own. N(x) is the document's Devmode prefix + x.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "devmode_ticket.h"
#include "print_schema_doc.h"

namespace devmode_items {

inline constexpr std::u16string_view kColourFeature = u"PageZQdmWatermarkTextFontColor";
inline constexpr std::u16string_view kFontNameFeature = u"PageZQdmWatermarkTextFontName";
inline constexpr std::u16string_view kSeparatorFeature = u"JobZQdmSeparatePage";
inline constexpr std::u16string_view kPerPageList = u"JobZQdmPerPageSettingListElements";
inline constexpr WCHAR kPerPageElement[] = u"JobZQdmPerPageSettingListElement";

inline std::u16string_view view_of(const WCHAR* s) {
  return s ? std::u16string_view(s) : std::u16string_view();
}

// The watermark font and the font of every per-page list element: their
// options carry a face name rather than numbers.
bool is_font_name_feature(std::u16string_view feature);

// ScoredProperty N(name) holding an integer Value, appended to option.
HRESULT append_scored_int(CXDPrintSchemaDoc& doc, xml::Node& option, std::u16string_view name,
                          int32_t value);
// ScoredProperty N(name) holding a string Value (the ANSI text converted).
HRESULT append_scored_text(CXDPrintSchemaDoc& doc, xml::Node& option, std::u16string_view name,
                           std::string_view ansi_text);
// ScoredProperty N(name) holding ParameterRef N(name + "Ref"), appended to option.
HRESULT append_scored_ref(CXDPrintSchemaDoc& doc, xml::Node& option, std::u16string_view name);
// ScoredProperty N(feature + setting name): an integer of the leading digits
// when the setting's text begins with a digit, else the text as a string.
HRESULT append_separator_setting(CXDPrintSchemaDoc& doc, xml::Node& option,
                                 std::u16string_view feature, const SeparatorPageSetting& setting);
// ScoredProperty N("ZQDevicePrintTicketName") holding a QName Value of the
// device ticket name, its namespace tokens already expanded.
HRESULT append_device_ticket_name(CXDPrintSchemaDoc& doc, xml::Node& option,
                                  const WCHAR* expanded_name);

}  // namespace devmode_items
