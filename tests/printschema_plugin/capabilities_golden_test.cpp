// Golden PrintCapabilities of the plug-in: each row takes a capabilities
// document of tests/fixtures/printticket/plugin/, builds or removes private
// features as the feature objects do (a built Feature or ParameterDef is
// appended to the root), and compares the saved and reloaded result with the
// expected document as canonical XML.
//
// PRINTHOST_UPDATE_GOLDEN=1 writes the results as the new expected documents;
// read every changed file before committing it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "plugin_fixtures.h"
#include "support/german_numbers.h"

namespace {

namespace fs = std::filesystem;
using testing_support::load_ticket_fixture;

// The path starts at the source tree, so the fixtures are found whatever folder the tests run in.
const fs::path kFixtures = fs::path(PRINTHOST_SOURCE_DIR) / "tests/fixtures/printticket/plugin";

// Appends every node to the capabilities root; the first failure stops.
HRESULT append_all(CXDPrintCapsDoc& doc, std::initializer_list<xml::Node> nodes) {
  // Nodes go in one by one in list order, so those appended before a failure stay in the document.
  for (const xml::Node& n : nodes) {
    const HRESULT hr = doc.AppendToRoot(n, FALSE);
    // Anything but S_OK stops the work, including success codes such as S_FALSE that SUCCEEDED
    // would let through.
    if (hr != S_OK) return hr;
  }
  return S_OK;
}

// Runs each step while they succeed; the first other result.
HRESULT each(std::initializer_list<std::function<HRESULT()>> steps) {
  // The steps may capture local variables by reference, because they all run before each() returns
  // and none is kept.
  for (const auto& step : steps) {
    const HRESULT hr = step();
    if (hr != S_OK) return hr;
  }
  return S_OK;
}

// Builds one feature and appends it only when the build gave S_OK, so a failed build adds nothing
// to the root. The sub-values are a pointer because many features have none and pass null.
HRESULT add_feature(CXDPrintCapsDoc& d, const WCHAR* feature,
                    std::span<const OptionMapEntry> options, const ScoredValueMap* sub_values,
                    const WCHAR* selection_type, const WCHAR* display_name) {
  xml::Node f;
  const HRESULT hr =
      d.CreateDevmodeFeature(feature, options, sub_values, selection_type, display_name, &f);
  return hr == S_OK ? append_all(d, {f}) : hr;
}

// A pointer to a member function that builds a parameter's two nodes, the feature and its
// definition. It lets add_param serve the string and the integer parameters alike.
template <class Def>
using ParamDefBuilder = HRESULT (CXDPrintCapsDoc::*)(const WCHAR*, const Def&, xml::Node*,
                                                     xml::Node*);

// Def is deduced from the builder and from the definition, so a string definition passed with the
// integer builder does not compile.
template <class Def>
HRESULT add_param(CXDPrintCapsDoc& d, ParamDefBuilder<Def> build, const WCHAR* parameter,
                  const Def& def) {
  xml::Node feature, parameter_def;
  const HRESULT hr = (d.*build)(parameter, def, &feature, &parameter_def);
  // The feature goes in before its definition. Canonical XML keeps the order of elements, so
  // swapping the two would no longer match the expected documents.
  return hr == S_OK ? append_all(d, {feature, parameter_def}) : hr;
}

// Decimal parameters need a helper of their own: their builder takes a digit count after the two
// output nodes and so does not fit ParamDefBuilder.
HRESULT add_decimal(CXDPrintCapsDoc& d, const WCHAR* parameter, const DecimalParamDef& def,
                    int digits) {
  xml::Node feature, parameter_def;
  const HRESULT hr = d.CreateDecimalParamDef(parameter, def, &feature, &parameter_def, digits);
  return hr == S_OK ? append_all(d, {feature, parameter_def}) : hr;
}

// The scale parameters, written with two digits, none, and a negative count
// (which leaves every decimal property out).
HRESULT add_scales(CXDPrintCapsDoc& d) {
  return each({
      [&] {
        return add_decimal(d, u"PageZQdmScale",
                           {"Scale", 1.5f, 0.25f, 4.0f, "0.05", "ratio", "Conditional"}, 2);
      },
      [&] {
        // The numbers in these three steps are exact binary fractions, so no representation error
        // gets into the text. With no digits allowed, 2.75 and -1.25 both have a fraction to lose.
        return add_decimal(d, u"PageZQdmDensity", {"Density", 2.75f, -1.25f, 10.0f, "", "", ""}, 0);
      },
      [&] {
        return add_decimal(d, u"PageZQdmScaleRaw",
                           {"Raw", 1.5f, 0.0f, 4.0f, "0.5", "ratio", "Conditional"}, -1);
      },
  });
}

// One golden case. The operation gets a document object around the freshly loaded input and
// returns its first result other than S_OK. That result is checked against hr, and the document is
// compared as well.
struct CapsRow {
  const char* name;  // the expected document is expected/<name>.xml
  const char* input;
  std::function<HRESULT(CXDPrintCapsDoc&)> operation;
  HRESULT hr;
  const char* expected;  // "" for expected/<name>.xml, nullptr for the input unchanged,
                         // else another file of expected/
  bool german = false;   // run under a process locale with the decimal comma
};

// Built at the first call and kept, so the suite's size, the test names and the tests themselves
// all index the same rows.
const std::vector<CapsRow>& caps_rows() {
  static const std::vector<CapsRow> rows = {
      // Options with and without names, texts and device ticket names; a
      // feature with a display name and no options; a given selection type.
      {"caps_feature_options", "capabilities_base.xml",
       [](CXDPrintCapsDoc& d) {
         // The entries try the ways a field can be absent: an empty name and a null one, an empty
         // text and a null one, and a last field that is null.
         const OptionMapEntry sizes[] = {
             {"ISOA4", 9, "A4", "A4 (210 x 297 mm)", "%s{NS(mspsk)}ISOA4"},
             {"", 0, "Hidden", "No name", "%s{NS(mspsk)}ISOA5"},
             {"Letter", 1, "LT", "", "%s{NS(mspsk)}NorthAmericaLetter"},
             {"Legal", 5, "LG", "Legal", nullptr},
             {nullptr, 0, "Null", "Null name", nullptr},
             {"UserPaper0256", 256, nullptr, nullptr, "%s{NS(zqpsd)}UserPaper0256"},
         };
         // Looked up by option name. ISOA4 has values, 21000 standing for the 210 mm of its text,
         // Letter has an empty map, Tabloid matches no option, and the remaining options have no
         // entry.
         const ScoredValueMap dimensions = {
             {"ISOA4", {{"Width", 21000}, {"Height", 29700}}},
             {"Letter", {}},
             {"Tabloid", {{"Width", 27940}}},
         };
         // Here the last field is empty where the sizes above use null, so both forms are covered.
         const OptionMapEntry bins[] = {{"Tray1", 1, "Tray1", "Tray 1", ""},
                                        {"Tray2", 2, "Tray2", "Tray 2", ""}};
         return each({
             [&] {
               return add_feature(d, u"PageZQdmPaperSize", sizes, &dimensions, u"", u"Paper Size");
             },
             [&] { return add_feature(d, u"JobZQdmStaple", {}, nullptr, u"PickMany", u"Staple"); },
             [&] {
               // A null display name, where the two features before it have one.
               return add_feature(d, u"JobZQdmOutputBin", bins, nullptr, u"PickMany", nullptr);
             },
         });
       },
       S_OK, ""},
      {"caps_own_prefixes", "capabilities_own_prefixes.xml",
       [](CXDPrintCapsDoc& d) {
         const OptionMapEntry sizes[] = {{"ISOA4", 9, "A4", "A4", "%s{NS(mspsk)}ISOA4"}};
         return each({
             [&] {
               // The selection type is null here and an empty string in the first row, so both
               // ways of giving none are covered.
               return add_feature(d, u"PageZQdmPaperSize", sizes, nullptr, nullptr, u"Paper");
             },
             [&] {
               return add_param(d, &CXDPrintCapsDoc::CreateIntParamDef, u"JobZQdmCopies",
                                IntParamDef{"Copies", 1, 1, 999, "", "copies", "Unconditional"});
             },
         });
       },
       S_OK, ""},
      // "ON" alone carries the settings, numbers as integers.
      {"caps_separator", "capabilities_base.xml",
       [](CXDPrintCapsDoc& d) {
         const OptionMapEntry options[] = {
             {"OFF", 0, "OFF", "Off", nullptr},
             {"ON", 1, "ON", "On", "%s{NS(zqpsd)}SeparatorOn"},
             {"CopyTrailer", 2, "CopyTrailer", "After each copy", nullptr}};
         // OFF and CopyTrailer have settings as well, so the expected document shows them being
         // passed over and not merely missing. ON mixes a text with a placeholder, a plain number,
         // an empty text and a number followed by a unit.
         const SeparatorSettingMap settings = {
             {"OFF", {{"TitleText", "Ignored"}}},
             {"ON",
              {{"TitleText", "Job %s"},
               {"TitleFontName", "Arial"},
               {"TitleFontSizePoint", "36"},
               {"UserSubjectText", ""},
               {"CopyCountFontSizePoint", "12pt"}}},
             {"CopyTrailer", {{"TitleText", "Copy"}}},
         };
         // This overload takes the separator settings in place of the scored values, so
         // add_feature cannot be used and its two steps are repeated here.
         xml::Node f;
         const HRESULT hr = d.CreateDevmodeFeature(u"JobZQdmSeparatePage", options, settings, u"",
                                                   u"Separator Page", &f);
         return hr == S_OK ? append_all(d, {f}) : hr;
       },
       S_OK, ""},
      // As the watermark colour's feature object writes it: "Custom" refers
      // to three integer ParameterDefs, the named colours carry their
      // components.
      {"caps_watermark_colour", "capabilities_base.xml",
       [](CXDPrintCapsDoc& d) {
         const OptionMapEntry colours[] = {{"Custom", 0, "Custom", "Custom", nullptr},
                                           {"Red", 1, "Red", "Red", nullptr},
                                           {"Black", 2, "Black", "Black", nullptr}};
         // Black is left out on purpose, so one named colour has no components to carry.
         const ScoredValueMap components = {
             {"Custom", {{"R", 0}, {"G", 0}, {"B", 0}}},
             {"Red", {{"R", 255}, {"G", 0}, {"B", 0}}},
         };
         const WCHAR* kColour = u"PageZQdmWatermarkTextFontColor";
         xml::Node feature;
         HRESULT hr = d.CreateDevmodeFeature(kColour, colours, &components, nullptr, u"Text Colour",
                                             &feature);
         // From here on each step runs only while hr is S_OK. After a failure the loop still turns
         // but does nothing, and the first error is returned.
         if (hr == S_OK) hr = append_all(d, {feature});
         for (const char16_t* c : {u"R", u"G", u"B"}) {
           xml::Node def;
           // For R this gives PageZQdmWatermarkTextFontColorRCustom, and G and B follow the same
           // pattern.
           const std::u16string parameter = std::u16string(kColour) + c + u"Custom";
           if (hr == S_OK)
             hr = d.CreateIntParamDefElement(
                 parameter.c_str(), {"Text Colour", 0, 0, 255, "1", "", "Conditional"}, &def);
           if (hr == S_OK) hr = append_all(d, {def});
         }
         return hr;
       },
       S_OK, ""},
      // Font options say only their face name, whatever else the entry and
      // the map hold; a per-page feature not named ...FontName is an
      // ordinary one.
      {"caps_font_names", "capabilities_base.xml",
       [](CXDPrintCapsDoc& d) {
         // Font0001 carries a last field and, in the map below, a size, neither of which may show
         // up in a font option. Font0002 has no text and the third entry no name, while Font0003
         // is an ordinary one.
         const OptionMapEntry fonts[] = {{"Font0001", 0, nullptr, "DejaVu Sans", "%s{NS(mspsk)}X"},
                                         {"Font0002", 0, nullptr, "", nullptr},
                                         {"", 0, nullptr, "Nameless", nullptr},
                                         {"Font0003", 0, nullptr, "Liberation Serif", nullptr}};
         const ScoredValueMap sizes = {{"Font0001", {{"Size", 12}}}, {"Font0003", {{"Size", 9}}}};
         // The same fonts and sizes go in under three feature names, so differences in how the
         // options are written come from the name alone. The last two names differ only in ending
         // with Name or Size.
         return each({
             [&] {
               return add_feature(d, u"PageZQdmWatermarkTextFontName", fonts, &sizes, nullptr,
                                  u"Watermark Font");
             },
             [&] {
               return add_feature(d, u"JobZQdmPerPageSettingListElement0003FontName", fonts, &sizes,
                                  nullptr, nullptr);
             },
             [&] {
               return add_feature(d, u"JobZQdmPerPageSettingListElement0003FontSize", fonts, &sizes,
                                  nullptr, nullptr);
             },
         });
       },
       S_OK, ""},
      {"caps_param_string", "capabilities_base.xml",
       [](CXDPrintCapsDoc& d) {
         const auto build = &CXDPrintCapsDoc::CreateStringParamDef;
         return each({
             [&] {
               // An empty default with a minimum length of 0, against a default text and a minimum
               // of 1 in the next step.
               return add_param(d, build, u"JobZQdmUserName",
                                StringParamDef{"User Name", "", 0, 31, "", ""});
             },
             [&] {
               return add_param(
                   d, build, u"JobZQdmJobName",
                   StringParamDef{"Job Name", "Report", 1, 63, "characters", "Conditional"});
             },
         });
       },
       S_OK, ""},
      // Multiple texts: none, digits, no number, and a number after space
      // and a sign.
      {"caps_param_integer", "capabilities_base.xml",
       [](CXDPrintCapsDoc& d) {
         const auto build = &CXDPrintCapsDoc::CreateIntParamDef;
         return each({
             [&] {
               // The default equals the minimum here, while the shift parameters below have ranges
               // that go below zero.
               return add_param(d, build, u"JobZQdmSheets",
                                IntParamDef{"Sheets", 1, 1, 999, "", "sheets", "Unconditional"});
             },
             [&] {
               return add_param(d, build, u"PageZQdmImageShiftFront",
                                IntParamDef{"Front", 0, -1968, 1968, "10", "1/1000 Inch", ""});
             },
             [&] {
               return add_param(d, build, u"PageZQdmImageShiftBack",
                                IntParamDef{"Back", 0, -1968, 1968, "abc", "", ""});
             },
             [&] {
               // The only negative default of this row, together with an empty first field. The
               // text " -5mm" has a unit behind its number.
               return add_param(d, build, u"PageZQdmBindShift",
                                IntParamDef{"", -3, -100, 100, " -5mm", "", ""});
             },
         });
       },
       S_OK, ""},
      {"caps_param_decimal", "capabilities_base.xml", add_scales, S_OK, ""},
      {"caps_param_decimal_german", "capabilities_base.xml", add_scales, S_OK,
       "caps_param_decimal.xml", true},
      {"caps_remove_colour", "capabilities_zqdm.xml",
       [](CXDPrintCapsDoc& d) { return d.RemoveDevmodeFeature(u"PageZQdmWatermarkTextFontColor"); },
       S_OK, ""},
      {"caps_remove_per_page_list", "capabilities_zqdm.xml",
       [](CXDPrintCapsDoc& d) {
         // The name is that of the whole list, while single settings have numbered names such as
         // JobZQdmPerPageSettingListElement0003FontName.
         return d.RemoveDevmodeFeature(u"JobZQdmPerPageSettingListElements");
       },
       S_OK, ""},
      {"caps_remove_parameter", "capabilities_zqdm.xml",
       [](CXDPrintCapsDoc& d) { return d.RemoveDevmodeFeature(u"JobZQdmCopies"); }, S_OK, ""},
      {"caps_remove_absent", "capabilities_zqdm.xml",
       [](CXDPrintCapsDoc& d) { return d.RemoveDevmodeFeature(u"JobZQdmNothing"); }, S_OK, nullptr},
  };
  return rows;
}

// The parameter is an index into caps_rows(), not the row itself, so the readable name of a test
// has to come from the lambda at the end.
class CapabilitiesGolden : public testing::TestWithParam<size_t> {};

TEST_P(CapabilitiesGolden, GivesTheExpectedCapabilities) {
  const CapsRow& row = caps_rows()[GetParam()];
  // Every test loads its own copy of the input, so no row sees the changes of another.
  auto dom = load_ticket_fixture((std::string("plugin/") + row.input).c_str());
  HRESULT hr;
  {
    // Engaged only for German rows and undone at the closing brace, so the comparison below runs
    // under the normal locale. It is declared before doc and therefore outlives it.
    std::optional<testing_support::GermanNumbers> german;
    if (row.german) {
      german.emplace();
      // If the locale could not be switched, the row would pass without having tried the decimal
      // comma, so the test fails here instead.
      ASSERT_TRUE(german->active());
    }
    // The object works on dom itself: the changes made through it must be in dom when that is
    // compared below.
    CXDPrintCapsDoc doc(dom);
    hr = row.operation(doc);
  }
  // Compared as unsigned numbers, so that a failure code is not printed as a negative value.
  EXPECT_EQ(static_cast<uint32_t>(hr), static_cast<uint32_t>(row.hr));

  // Null is tested before the text is read. The row caps_separator has "" and gets
  // expected/caps_separator.xml, the German row names caps_param_decimal.xml, and
  // caps_remove_absent has null and is compared with its own input. Only in the first case is own
  // true, because the other two documents do not belong to the row.
  const bool own = row.expected && *row.expected == 0;
  const fs::path expected = !row.expected ? kFixtures / row.input
                            : own ? kFixtures / "expected" / (std::string(row.name) + ".xml")
                                  : kFixtures / "expected" / row.expected;
  testing_support::expect_golden(dom, expected, own);
}

// The range leaves out its upper end, so the last index is size - 1 and a new row is picked up
// without a change here.
INSTANTIATE_TEST_SUITE_P(Rows, CapabilitiesGolden, testing::Range<size_t>(0, caps_rows().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                           // GoogleTest wants these names unique and made of letters, digits and
                           // underscores. A row's name can also be its file name, so renaming such
                           // a row means renaming its expected document.
                           return std::string(caps_rows()[info.param].name);
                         });

}  // namespace
