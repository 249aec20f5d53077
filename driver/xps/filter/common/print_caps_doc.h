// The PrintCapabilities document of the plug-in: where the printer's private
// features are described with their selectable options, and its private
// parameters with their definitions (type, default, limits, unit). N(x) below
// is the document's Devmode prefix + x.
//
// Like the ticket builders, these hand back new elements and insert nothing:
// the caller appends a Feature to the root or into its parent Feature, and a
// ParameterDef to the root (AppendToRoot, capabilities root). Each builds as
// much as it can: a failing option, property or item is left out and the
// work goes on, and the result is that of the last step performed.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "capabilities_records.h"
#include "print_schema_doc.h"

class CXDPrintCapsDoc : public CXDPrintSchemaDoc {
 public:
  // Throws CXDException as the document wrapper does.
  explicit CXDPrintCapsDoc(const xml::Document& doc)
      : CXDPrintSchemaDoc(u"PrintCapabilities", doc, PrintSchemaUse::Plugin) {}

  // Feature N(feature) with a "DisplayName" Property when display_name is
  // given, and, when there are options, a "SelectionType" Property
  // (selection_type, "PickOne" when empty) and one Option N(name) per named
  // option. An option holds its text as "DisplayName", its device ticket
  // name (namespace tokens expanded) as the QName ScoredProperty
  // N("ZQDevicePrintTicketName"), and the ScoredProperties its sub-values
  // give: integers N(feature + item name), or for the watermark colour's
  // "Custom" option ScoredProperties N(feature + item + "Custom") that refer
  // to the ParameterDefs of the same name + "Ref" (the caller builds those
  // with CreateIntParamDefElement). The options of a font-name feature hold
  // only N(feature + "Text") with the face name.
  HRESULT CreateDevmodeFeature(const WCHAR* feature, std::span<const OptionMapEntry> options,
                               const ScoredValueMap* sub_values, const WCHAR* selection_type,
                               const WCHAR* display_name, xml::Node* out);
  // The separator-page feature, whose option "ON" carries the separator
  // settings; settings for any other feature are E_INVALIDARG and build
  // nothing.
  HRESULT CreateDevmodeFeature(const WCHAR* feature, std::span<const OptionMapEntry> options,
                               const SeparatorSettingMap& settings, const WCHAR* selection_type,
                               const WCHAR* display_name, xml::Node* out);

  // The parameter Feature of parameter (N(p) / Option / ScoredProperty
  // N("Ref") / ParameterRef N(p + "Ref")) and its ParameterDef.
  HRESULT CreateStringParamDef(const WCHAR* parameter, const StringParamDef& def,
                               xml::Node* feature, xml::Node* parameter_def);
  HRESULT CreateIntParamDef(const WCHAR* parameter, const IntParamDef& def, xml::Node* feature,
                            xml::Node* parameter_def);
  // Decimals are written with digits places after the point, in the C
  // locale whatever the process's; a negative digits leaves every decimal
  // property out.
  HRESULT CreateDecimalParamDef(const WCHAR* parameter, const DecimalParamDef& def,
                                xml::Node* feature, xml::Node* parameter_def, int digits);

  // ParameterDef N(parameter + "Ref") alone, with "DataType", "DisplayName",
  // the default, the limits (lengths of a string), "UnitType", "Multiple"
  // (numbers) and "Mandatory", in that order.
  HRESULT CreateStringParamDefElement(const WCHAR* parameter, const StringParamDef& def,
                                      xml::Node* out);
  HRESULT CreateIntParamDefElement(const WCHAR* parameter, const IntParamDef& def, xml::Node* out);
  HRESULT CreateDecimalParamDefElement(const WCHAR* parameter, const DecimalParamDef& def,
                                       xml::Node* out, int digits);

  // Removes every Feature N(feature) with its ParameterDefs: N(feature +
  // "Ref"), the watermark colour's three custom components, or for the
  // per-page list every list element. S_OK whatever it finds; E_INVALIDARG
  // for an empty feature.
  HRESULT RemoveDevmodeFeature(const WCHAR* feature);

 private:
  // One builder for both sub-value forms; at most one of the maps is given.
  HRESULT create_caps_feature(const WCHAR* feature, std::span<const OptionMapEntry> options,
                              const ScoredValueMap* sub_values, const SeparatorSettingMap* settings,
                              const WCHAR* selection_type, const WCHAR* display_name,
                              xml::Node* out);
  // Appends Property name holding the Value make_value makes to parent.
  template <class MakeValue>
  HRESULT append_property(xml::Node& parent, const WCHAR* name, MakeValue make_value);
  // The Property name holding a string Value of text.
  HRESULT append_string_property(xml::Node& parent, const WCHAR* name, std::u16string_view text);
  // "DataType" and "DisplayName", the first two properties of every
  // ParameterDef; then the caller's middle part; then "UnitType", the
  // multiple when there is one, and "Mandatory".
  template <class Def, class Middle, class MultipleStep>
  HRESULT create_param_def(const WCHAR* parameter, const Def& def, const WCHAR* data_type,
                           xml::Node* out, Middle middle, MultipleStep multiple);
};
