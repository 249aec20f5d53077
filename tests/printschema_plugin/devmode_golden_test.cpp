// Golden tickets of the Devmode-namespace operations: each row takes a ticket
// of tests/fixtures/printticket/plugin/, runs one operation as its callers do
// (a built Feature is appended to the root), and compares the saved and
// reloaded result with the expected ticket as canonical XML. A row whose
// operation must refuse expects the input unchanged.
//
// PRINTHOST_UPDATE_GOLDEN=1 writes the results as the new expected tickets;
// read every changed file before committing it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "plugin_fixtures.h"

namespace {

namespace fs = std::filesystem;
namespace ns = xd_namespaces;
using testing_support::PluginTicketDoc;
using testing_support::load_ticket_fixture;
using testing_support::reloaded_canonical;

// Ends in the same plugin folder that the test prefixes to each input, so one relative name finds
// the same file both as the input to load and as the ticket to compare with.
const fs::path kFixtures = fs::path(PRINTHOST_SOURCE_DIR) / "tests/fixtures/printticket/plugin";

using Operation = std::function<HRESULT(CXDPrintSchemaDoc&)>;

// Appends in list order and stops at the first result other than S_OK, S_FALSE included. Nodes
// appended before that point stay in the ticket, so a failing row can leave it half changed.
HRESULT append_all(CXDPrintSchemaDoc& doc, std::initializer_list<xml::Node> nodes) {
  for (const xml::Node& n : nodes) {
    const HRESULT hr = doc.AppendToRoot(n, TRUE);
    if (hr != S_OK) return hr;
  }
  return S_OK;
}

// Builds a Feature and its optional ParameterInit and appends both.
HRESULT set_param(CXDPrintSchemaDoc& doc, const WCHAR* name, int32_t kind, const void* value) {
  xml::Node feature, init;
  const HRESULT hr = doc.SetParamInitValue(name, kind, value, &feature, &init);
  // Nothing is appended unless the build gave exactly S_OK, so a refused value leaves the ticket
  // to the comparison as it was.
  if (hr != S_OK) return hr;
  return append_all(doc, {feature, init});
}

// One table entry, read only by the test body and the name generator below. Operation takes the
// common base class, so the same kind of lambda serves tickets and capabilities documents.
struct GoldenRow {
  const char* name;      // the expected ticket is expected/<name>.xml
  // Relative to the plugin folder; "../no_private.xml" reaches the folder above it.
  const char* input;
  // Chooses the wrapper class: true runs the operation on a CXDPrintCapsDoc, false on a
  // PluginTicketDoc.
  bool capabilities;
  Operation operation;
  // Compared exactly, so S_FALSE and S_OK are different answers even though both are success
  // codes.
  HRESULT hr;
  const char* expected;  // "" for expected/<name>.xml, nullptr for the input unchanged,
                         // else another fixture
};

// Built on the first call and kept for the whole run, so the indexes used as test parameters and
// the references taken from the table stay valid.
const std::vector<GoldenRow>& golden_rows() {
  static const std::vector<GoldenRow> rows = {
      {"feature_empty_option_device_name", "devmode_zqdm.xml", false,
       [](CXDPrintSchemaDoc& d) {
         xml::Node f;
         const HRESULT hr = d.CreateDevmodeFeature(u"JobZQdmStaple", u"", {}, &f, nullptr,
                                                   u"%s{NS(mspsk)}StapleTopLeft");
         return hr == S_OK ? append_all(d, {f}) : hr;
       },
       S_OK, ""},
      {"feature_colour_custom", "devmode_zqdm.xml", false,
       [](CXDPrintSchemaDoc& d) {
         const ScoredValueItem rgb[] = {{"R", 10}, {"G", 20}, {"B", 30}};
         xml::Node f;
         // One stale entry goes in beforehand. If the builder added to the vector instead of
         // replacing it, the three colour parts would make four entries and the size check below
         // would fail.
         std::vector<xml::Node> inits(1);  // old content is replaced
         d.RemoveDevmodeFeature(u"PageZQdmWatermarkTextFontColor");
         const HRESULT hr =
             d.CreateDevmodeFeature(u"PageZQdmWatermarkTextFontColor", u"Custom", rgb, &f, &inits);
         // No row expects E_UNEXPECTED, so returning it from inside an operation always fails the
         // row, whatever code the row asks for.
         if (hr != S_OK || inits.size() != 3) return E_UNEXPECTED;
         return append_all(d, {f, inits[0], inits[1], inits[2]});
       },
       S_OK, ""},
      {"feature_colour_plain", "devmode_zqdm.xml", false,
       [](CXDPrintSchemaDoc& d) {
         const ScoredValueItem rgb[] = {{"R", 10}, {"G", 20}, {"B", 30}};
         xml::Node f;
         std::vector<xml::Node> inits;
         d.RemoveDevmodeFeature(u"PageZQdmWatermarkTextFontColor");
         const HRESULT hr =
             d.CreateDevmodeFeature(u"PageZQdmWatermarkTextFontColor", u"Red", rgb, &f, &inits);
         // The same three colour values are passed as for Custom, but a named colour must produce
         // no ParameterInit, so the vector has to stay empty.
         if (hr != S_OK || !inits.empty()) return E_UNEXPECTED;
         return append_all(d, {f});
       },
       S_OK, ""},
      {"feature_separator_settings", "devmode_zqdm.xml", false,
       [](CXDPrintSchemaDoc& d) {
         // The values probe how text is told from numbers: "12" is a plain number, "12pt" has a
         // trailing unit, " 5" a leading blank, and 99999999999 is beyond the 32-bit maximum of
         // 2147483647. One text is empty.
         const SeparatorPageSetting settings[] = {{"TitleCount", "12"},
                                                  {"TitleSize", "12pt"},
                                                  {"TitleFont", "Arial"},
                                                  {"TitleText", ""},
                                                  {"TitleMargin", " 5"},
                                                  {"TitleHuge", "99999999999"}};
         xml::Node f;
         const HRESULT hr = d.CreateDevmodeFeature(u"JobZQdmSeparatePage", u"ON", settings, &f);
         return hr == S_OK ? append_all(d, {f}) : hr;
       },
       S_OK, ""},
      {"feature_font_names", "devmode_zqdm.xml", false,
       [](CXDPrintSchemaDoc& d) {
         // The empty name sits between two usable ones, so the expected ticket also fixes what
         // becomes of the entry after it.
         const ScoredValueItem fonts[] = {{"Arial", 1}, {"", 2}, {"Courier New", 3}};
         xml::Node watermark, element;
         HRESULT hr = d.CreateDevmodeFeature(u"PageZQdmWatermarkTextFontName", u"Custom", fonts,
                                             &watermark);
         if (hr != S_OK) return hr;
         hr = d.CreateDevmodeFeature(u"JobZQdmPerPageSettingListElement0003FontName", u"ON", fonts,
                                     &element);
         return hr == S_OK ? append_all(d, {watermark, element}) : hr;
       },
       S_OK, ""},
      {"feature_integer_items", "devmode_zqdm.xml", false,
       [](CXDPrintSchemaDoc& d) {
         // Each list mixes signs, so a value read as unsigned would show: -5 would become
         // 4294967291.
         const ScoredValueItem position[] = {{"PosX", -5}, {"PosY", 100}};
         const ScoredValueItem shift[] = {{"Front", 3}, {"Back", -3}};
         xml::Node stamp, image_shift;
         HRESULT hr = d.CreateDevmodeFeature(u"PageZQdmStamp", u"ON", position, &stamp);
         if (hr != S_OK) return hr;
         hr = d.CreateDevmodeScoredFeature(u"PageZQdmImageShift", shift, &image_shift);
         return hr == S_OK ? append_all(d, {stamp, image_shift}) : hr;
       },
       S_OK, ""},
      // Separator settings with another feature, and items with the
      // separator option, are refused before anything is built.
      {"feature_mismatched_items", "devmode_zqdm.xml", false,
       [](CXDPrintSchemaDoc& d) {
         const SeparatorPageSetting settings[] = {{"TitleText", "x"}};
         const ScoredValueItem items[] = {{"Count", 1}};
         xml::Node f;
         // The trailing test of f checks that the refusal also left the out-parameter null. The
         // second refusal, below, supplies the code the row expects.
         if (d.CreateDevmodeFeature(u"JobZQdmSeparatePage", u"ON", items, &f) != E_INVALIDARG || f)
           return E_UNEXPECTED;
         return d.CreateDevmodeFeature(u"JobZQdmStaple", u"ON", settings, &f);
       },
       E_INVALIDARG, nullptr},
      {"param_kinds", "devmode_zqdm.xml", false,
       [](CXDPrintSchemaDoc& d) {
         // SetParamInitValue takes an untyped pointer, and the kind says how to read it: number
         // kinds get the address of an int32_t, text kinds the text itself. Kind and argument must
         // therefore be changed together.
         const int32_t seven = 7, minus_one = -1;
         HRESULT hr = set_param(d, u"JobZQdmSheets", kParamInteger, &seven);
         if (hr == S_OK) hr = set_param(d, u"JobZQdmOwner", kParamString, u"Bob");
         // Narrow text with single-byte accented letters. Each hex escape ends at the first
         // character that is not a hex digit, here the blank and the "l"; a following letter from
         // a to f would be swallowed.
         if (hr == S_OK) hr = set_param(d, u"JobZQdmTitle", kParamAnsiString, "Caf\xe9 No\xebl");
         // The 32 bits of -1 are 4294967295 when read as unsigned, which sets this kind apart from
         // kParamInteger.
         if (hr == S_OK) hr = set_param(d, u"JobZQdmMask", kParamUnsigned, &minus_one);
         // An empty text is accepted here, unlike in AddDevmodeProperty, which refuses one with
         // E_INVALIDARG.
         if (hr == S_OK) hr = set_param(d, u"JobZQdmNote", kParamWideString, u"");
         return hr;
       },
       S_OK, ""},
      {"param_kinds_refused", "devmode_zqdm.xml", false,
       [](CXDPrintSchemaDoc& d) {
         const int32_t one = 1;
         for (int32_t kind : {-1, -9, 0}) {
           // Both out-parameters start as the root element, so finding them null afterwards proves
           // that the refusal cleared them.
           xml::Node feature = d.document().documentElement(), init = feature;
           if (d.SetParamInitValue(u"JobZQdmSheets", kind, &one, &feature, &init) != E_INVALIDARG ||
               feature || init)
             return E_UNEXPECTED;
         }
         xml::Node feature, init;
         // With a valid kind, the missing value is what gets refused, and with E_POINTER rather
         // than E_INVALIDARG.
         return d.SetParamInitValue(u"JobZQdmSheets", kParamInteger, nullptr, &feature, &init);
       },
       E_POINTER, nullptr},
      {"property_written_twice", "devmode_zqdm.xml", false,
       [](CXDPrintSchemaDoc& d) {
         const HRESULT hr = d.AddDevmodeProperty(u"ZQdmPrinterName", u"First");
         return hr == S_OK ? d.AddDevmodeProperty(u"ZQdmPrinterName", u"Second") : hr;
       },
       S_OK, ""},
      {"property_empty_text", "devmode_zqdm.xml", false,
       [](CXDPrintSchemaDoc& d) { return d.AddDevmodeProperty(u"ZQdmPrinterName", u""); },
       E_INVALIDARG, nullptr},
      // Without a PrintTicket root the old property stays: it is removed
      // only once the new one has a place.
      {"property_without_ticket_root", "capabilities_property.xml", true,
       [](CXDPrintSchemaDoc& d) { return d.AddDevmodeProperty(u"ZQdmPrinterName", u"New"); },
       S_FALSE, nullptr},
      {"remove_per_page_list", "devmode_zqdm.xml", false,
       [](CXDPrintSchemaDoc& d) { return d.RemoveDevmodeFeature(u"JobZQdmPerPageSettingListElements"); },
       S_OK, ""},
      {"remove_colour", "devmode_zqdm.xml", false,
       [](CXDPrintSchemaDoc& d) { return d.RemoveDevmodeFeature(u"PageZQdmWatermarkTextFontColor"); },
       S_OK, ""},
      {"remove_parameter", "devmode_zqdm.xml", false,
       [](CXDPrintSchemaDoc& d) { return d.RemoveDevmodeFeature(u"JobZQdmCopies"); }, S_OK, ""},
      {"remove_absent_feature", "devmode_zqdm.xml", false,
       [](CXDPrintSchemaDoc& d) { return d.RemoveDevmodeFeature(u"JobZQdmNothing"); }, S_OK,
       nullptr},
      {"remove_features_containing", "devmode_zqdm.xml", false,
       [](CXDPrintSchemaDoc& d) {
         // Features and ParameterInits are removed by separate calls, and S_FALSE is the expected
         // answer of both. The final 0 limits the match to numbered elements:
         // "JobZQdmPerPageSettingListElement0003FontName" contains the text,
         // "JobZQdmPerPageSettingListElements" does not.
         const HRESULT hr = d.RemoveFeaturesContaining(u"JobZQdmPerPageSettingListElement0");
         return hr == S_FALSE ? d.RemoveParameterInitsContaining(u"JobZQdmPerPageSettingListElement0") : hr;
       },
       S_FALSE, ""},
      {"remove_named_nodes", "devmode_zqdm.xml", false,
       [](CXDPrintSchemaDoc& d) {
         return d.RemoveNamedNodes(ns::kDevmode, u"JobZQdmCopiesRef", u"ParameterInit");
       },
       S_FALSE, ""},
      // "zq" takes the Corvid names and leaves every "zqdm:" name.
      {"remove_nodes_named_zq", "devmode_zqdm.xml", false,
       [](CXDPrintSchemaDoc& d) {
         return d.RemoveNodesNamedWithPrefix(d.document().documentElement(), u"zq");
       },
       S_FALSE, ""},
      {"append_to_feature", "devmode_zqdm.xml", false,
       [](CXDPrintSchemaDoc& d) {
         xml::Node scored, value;
         // The value must be inside the scored property before the property is handed over; any
         // failed step ends the row.
         if (d.NewScoredProperty(u"JobZQdmOutputBinFaceDown", &scored) != S_OK ||
             d.NewIntValue(1, &value) != S_OK || !scored.appendChild(value))
           return E_UNEXPECTED;
         return d.AppendToDevmodeFeature(scored, u"JobZQdmOutputBin");
       },
       S_OK, ""},
      {"append_to_absent_feature", "devmode_zqdm.xml", false,
       [](CXDPrintSchemaDoc& d) {
         xml::Node scored;
         if (d.NewScoredProperty(u"X", &scored) != S_OK) return E_UNEXPECTED;
         // The node is valid, so the missing target feature is the reason for E_FAIL, and the
         // ticket must stay unchanged.
         return d.AppendToDevmodeFeature(scored, u"JobZQdmNothing");
       },
       E_FAIL, nullptr},
      // The Devmode settings move with their declaration to the new prefix:
      // the result is the same ticket written with "ns0000".
      {"declare_ns0000", "devmode_zqdm.xml", false,
       [](CXDPrintSchemaDoc& d) { return d.DeclareDevmodePrefix(ns::kDevmode, u"ns0000"); }, S_OK,
       "devmode_ns0000.xml"},
      {"declare_same_prefix", "devmode_ns0000.xml", false,
       [](CXDPrintSchemaDoc& d) { return d.DeclareDevmodePrefix(ns::kDevmode, u"ns0000"); }, S_OK,
       nullptr},
      // A prefix that stands for another namespace is not taken over.
      {"declare_prefix_taken", "devmode_zqdm.xml", false,
       [](CXDPrintSchemaDoc& d) { return d.DeclareDevmodePrefix(ns::kDevmode, u"psk"); }, E_FAIL,
       nullptr},
      {"declare_on_undeclared", "../no_private.xml", false,
       [](CXDPrintSchemaDoc& d) { return d.DeclareDevmodePrefix(ns::kDevmode, u"ns0000"); }, S_OK,
       ""},
  };
  return rows;
}


// The parameter is an index into golden_rows(), not the row itself.
class DevmodeGolden : public testing::TestWithParam<size_t> {};

TEST_P(DevmodeGolden, GivesTheExpectedTicket) {
  const GoldenRow& row = golden_rows()[GetParam()];
  auto dom = load_ticket_fixture((std::string("plugin/") + row.input).c_str());
  HRESULT hr;
  // The wrapper lives only inside its branch. Its edits are made to dom, which is what gets
  // compared afterwards.
  if (row.capabilities) {
    CXDPrintCapsDoc doc(dom);
    hr = row.operation(doc);
  } else {
    PluginTicketDoc doc(dom);
    hr = row.operation(doc);
  }
  // A wrong code does not stop the test, so the ticket is still compared and both differences are
  // reported.
  EXPECT_EQ(static_cast<uint32_t>(hr), static_cast<uint32_t>(row.hr));

  // The null test must come first, because the next one dereferences the pointer. For example, ""
  // in row param_kinds gives expected/param_kinds.xml, while declare_ns0000 names
  // devmode_ns0000.xml directly.
  const fs::path expected = !row.expected       ? kFixtures / row.input
                            : *row.expected == 0 ? kFixtures / "expected" / (std::string(row.name) + ".xml")
                                                 : kFixtures / row.expected;
  // The last argument is true only for rows with a file of their own under expected, and false
  // where the ticket is an input or another fixture.
  testing_support::expect_golden(dom, expected, row.expected && *row.expected == 0);
}

// The range excludes its end, so indexes run from 0 to size minus one and a new row becomes a test
// without further registration.
INSTANTIATE_TEST_SUITE_P(Rows, DevmodeGolden, testing::Range<size_t>(0, golden_rows().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                           // GoogleTest requires these names to be unique and made of letters,
                           // digits and underscores, which binds the name of each row.
                           return std::string(golden_rows()[info.param].name);
                         });

}  // namespace
