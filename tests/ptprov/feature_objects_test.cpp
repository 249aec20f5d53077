// The feature objects of the page groups over the real converter and the
// compiled model data: values kept by type, elements built into tickets and
// capabilities (every document through the Print Schema checker), values
// read back, and the checker itself on documents that break one rule each.
#include <cpsui/ptprov/feature_objects.h>
#include <cpsui/ptprov/plugin_model_tables.h>
#include <cpsui/ptprov/pt_converter.h>

#include <common/tables/tray_tables.h>

#include <platform/bstr.h>
#include <platform/utf8.h>

#include "support/print_schema_check.h"
#include "support/temp_root.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using testing_support::print_schema_problems;
using testing_support::print_schema_report;

// The bodies in this file use the prefixes psf, psk, xsd, xsi and ns0000 without declaring them,
// so the base document has to bring those declarations. A body that uses another prefix, such as
// zz, is how the tests provoke an undeclared prefix.
std::u16string ticket(std::u16string_view body) { return testing_support::base_print_ticket(body); }
std::u16string caps(std::u16string_view body) { return testing_support::base_print_capabilities(body); }

// A failed load is recorded with EXPECT_TRUE because the fatal ASSERT macros cannot be used in a
// function that returns a value. The test is then marked failed, but the caller still gets the
// document and runs on.
xml::Document parsed(std::u16string_view text) {
  auto dom = xml::Document::create();
  EXPECT_TRUE(dom.loadXML(text));
  return dom;
}

// ------------------------------------------------------------------ the checker

TEST(PrintSchemaCheck, SoundDocumentsPass) {
  // The bare ticket comes first as a baseline: if the wrapper itself had a problem, every report
  // in the tests below would carry it too.
  EXPECT_EQ(print_schema_report(ticket(u"")), "");
  // This ticket passes several rules that the next test breaks: a QName value with a declared
  // prefix, Features with exactly one Option, and a ParameterRef with its ParameterInit at the
  // root. It also shows that an Option may go without a name, and that a leading digit is accepted
  // in ns0000:2in1 although psk:2A is refused.
  EXPECT_EQ(print_schema_report(ticket(
                u"<psf:Feature name=\"ns0000:PageZQdmNin1\"><psf:Option name=\"ns0000:2in1\">"
                u"<psf:ScoredProperty name=\"ns0000:ZQDevicePrintTicketName\"><psf:Value xsi:type=\"xsd:QName\">"
                u"psk:ISOA4</psf:Value></psf:ScoredProperty></psf:Option></psf:Feature>"
                u"<psf:Feature name=\"ns0000:JobZQdmJobNameText\"><psf:Option><psf:ScoredProperty name=\"ns0000:Ref\">"
                u"<psf:ParameterRef name=\"ns0000:JobZQdmJobNameTextRef\"/></psf:ScoredProperty></psf:Option></psf:Feature>"
                u"<psf:ParameterInit name=\"ns0000:JobZQdmJobNameTextRef\"><psf:Value xsi:type=\"xsd:string\">a"
                u"</psf:Value></psf:ParameterInit>")),
            "");
  // Capabilities list what can be chosen, so two Options under one Feature are sound here as long
  // as their names differ. The same body in a ticket is reported as holding 2 Options.
  EXPECT_EQ(print_schema_report(caps(u"<psf:Feature name=\"ns0000:A\"><psf:Option name=\"ns0000:x\"/>"
                                     u"<psf:Option name=\"ns0000:y\"/></psf:Feature>")),
            "");
}

// Each case names a fragment that the report must contain. Several cases share a fragment, for
// example "undeclared" for element names, Option names, xsi:type and QName values, so the label in
// the trace is what tells a failing case from its neighbours.
TEST(PrintSchemaCheck, EachBrokenRuleIsReported) {
  const struct {
    const char* what;
    std::u16string text;
    const char* problem;
  } cases[] = {
      {"no XML", u"<psf:PrintTicket", "does not load"},
      {"another root",
       u"<psf:Ticket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
       u"version=\"1\"/>",
       "root"},
      {"version 2",
       u"<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
       u"version=\"2\"/>",
       "version"},
      {"undeclared name prefix", ticket(u"<psf:Feature name=\"zz:A\"><psf:Option/></psf:Feature>"), "undeclared"},
      {"undeclared option prefix", ticket(u"<psf:Feature name=\"ns0000:A\"><psf:Option name=\"q:B\"/></psf:Feature>"),
       "undeclared"},
      // The XML layer itself refuses an element in an undeclared namespace.
      {"undeclared element prefix", ticket(u"<q:Feature name=\"ns0000:A\"/>"), "does not load"},
      {"undeclared xsi:type prefix",
       ticket(u"<psf:ParameterInit name=\"ns0000:AR\"><psf:Value xsi:type=\"xs:string\">a</psf:Value></psf:ParameterInit>"),
       "undeclared"},
      {"undeclared QName value prefix",
       ticket(u"<psf:Feature name=\"ns0000:A\"><psf:Option><psf:ScoredProperty name=\"ns0000:B\">"
              u"<psf:Value xsi:type=\"xsd:QName\">zz:C</psf:Value></psf:ScoredProperty></psf:Option></psf:Feature>"),
       "undeclared"},
      {"a keyword beginning with a digit", ticket(u"<psf:Feature name=\"psk:2A\"><psf:Option/></psf:Feature>"),
       "is no name"},
      // The keywords namespace holds only what the Print Schema defines.
      {"an unknown keyword option",
       ticket(u"<psf:Feature name=\"psk:PageMediaType\"><psf:Option name=\"psk:Foo\"/></psf:Feature>"),
       "\"psk:Foo\" is no Print Schema keyword"},
      {"a private scored property in the keywords namespace",
       caps(u"<psf:Feature name=\"ns0000:JobMediaType\"><psf:Option name=\"ns0000:MediaPlain\">"
            u"<psf:ScoredProperty name=\"psk:MediaMaterial\"><psf:Value xsi:type=\"xsd:string\">Paper</psf:Value>"
            u"</psf:ScoredProperty></psf:Option></psf:Feature>"),
       "\"psk:MediaMaterial\" is no Print Schema keyword"},
      {"an unknown keyword as a QName value",
       ticket(u"<psf:Feature name=\"ns0000:A\"><psf:Option><psf:ScoredProperty name=\"ns0000:B\">"
              u"<psf:Value xsi:type=\"xsd:QName\">psk:MediaWeight</psf:Value></psf:ScoredProperty></psf:Option>"
              u"</psf:Feature>"),
       "\"psk:MediaWeight\" is no Print Schema keyword"},
      {"a ticket Feature with two Options",
       ticket(u"<psf:Feature name=\"ns0000:A\"><psf:Option name=\"ns0000:x\"/><psf:Option name=\"ns0000:y\"/>"
              u"</psf:Feature>"),
       "holds 2 Options"},
      {"a ticket Feature without Option", ticket(u"<psf:Feature name=\"ns0000:A\"/>"), "holds 0 Options"},
      {"a capabilities Feature without Option", caps(u"<psf:Feature name=\"ns0000:A\"/>"), "holds no Option"},
      {"an empty ScoredProperty",
       ticket(u"<psf:Feature name=\"ns0000:A\"><psf:Option><psf:ScoredProperty name=\"ns0000:B\"/>"
              u"</psf:Option></psf:Feature>"),
       "holds 0 Values"},
      {"a ParameterRef without its ParameterInit",
       ticket(u"<psf:Feature name=\"ns0000:A\"><psf:Option><psf:ScoredProperty name=\"ns0000:Ref\">"
              u"<psf:ParameterRef name=\"ns0000:ARef\"/></psf:ScoredProperty></psf:Option></psf:Feature>"),
       "without its ParameterInit"},
      {"a capabilities ParameterRef with only a ParameterInit",
       caps(u"<psf:Feature name=\"ns0000:A\"><psf:Option><psf:ScoredProperty name=\"ns0000:Ref\">"
            u"<psf:ParameterRef name=\"ns0000:ARef\"/></psf:ScoredProperty></psf:Option></psf:Feature>"
            u"<psf:ParameterInit name=\"ns0000:ARef\"><psf:Value xsi:type=\"xsd:integer\">1</psf:Value>"
            u"</psf:ParameterInit>"),
       "without its ParameterDef"},
      {"a Value without type",
       ticket(u"<psf:ParameterInit name=\"ns0000:AR\"><psf:Value>1</psf:Value></psf:ParameterInit>"), "without xsi:type"},
      {"sibling Features of one name",
       ticket(u"<psf:Feature name=\"ns0000:A\"><psf:Option/></psf:Feature><psf:Feature name=\"ns0000:A\">"
              u"<psf:Option/></psf:Feature>"),
       "sibling"},
      {"sibling Options of one name",
       caps(u"<psf:Feature name=\"ns0000:A\"><psf:Option name=\"ns0000:x\"/><psf:Option name=\"ns0000:x\"/>"
            u"</psf:Feature>"),
       "sibling"},
      {"sibling ParameterInits of one name",
       ticket(u"<psf:ParameterInit name=\"ns0000:AR\"><psf:Value xsi:type=\"xsd:integer\">1</psf:Value>"
              u"</psf:ParameterInit><psf:ParameterInit name=\"ns0000:AR\"><psf:Value xsi:type=\"xsd:integer\">2"
              u"</psf:Value></psf:ParameterInit>"),
       "sibling"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string report = print_schema_report(k.text);
    // Only the fragment is searched for, so further problems in the same report do not fail the
    // case. An empty report does fail it, because find then returns npos.
    EXPECT_NE(report.find(k.problem), std::string::npos) << report;
  }
}

TEST(PrintSchemaCheck, ParameterInitsWithinTheirDefinitions) {
  // Two definitions serve all cases: CopiesRef is an integer from 1 to 9999 and NameRef a string
  // of 0 to 4 characters. The data type is given as the text of a string Value, for example
  // xsd:integer, and not by the xsi:type of that Value.
  const std::u16string defs = caps(
      u"<psf:ParameterDef name=\"ns0000:CopiesRef\"><psf:Property name=\"psf:DataType\"><psf:Value "
      u"xsi:type=\"xsd:string\">xsd:integer</psf:Value></psf:Property><psf:Property name=\"psf:MinValue\">"
      u"<psf:Value xsi:type=\"xsd:integer\">1</psf:Value></psf:Property><psf:Property name=\"psf:MaxValue\">"
      u"<psf:Value xsi:type=\"xsd:integer\">9999</psf:Value></psf:Property></psf:ParameterDef>"
      u"<psf:ParameterDef name=\"ns0000:NameRef\"><psf:Property name=\"psf:DataType\"><psf:Value "
      u"xsi:type=\"xsd:string\">xsd:string</psf:Value></psf:Property><psf:Property name=\"psf:MinLength\">"
      u"<psf:Value xsi:type=\"xsd:integer\">0</psf:Value></psf:Property><psf:Property name=\"psf:MaxLength\">"
      u"<psf:Value xsi:type=\"xsd:integer\">4</psf:Value></psf:Property></psf:ParameterDef>");
  // Builds a ticket with a single ParameterInit and adds the ns0000 and xsd prefixes itself, so
  // cases pass bare names. The views are turned into strings first because a std::u16string cannot
  // be joined to a string view with the plus operator.
  auto init = [](std::u16string_view name, std::u16string_view type, std::u16string_view value) {
    return ticket(u"<psf:ParameterInit name=\"ns0000:" + std::u16string(name) + u"\"><psf:Value xsi:type=\"xsd:" +
                  std::u16string(type) + u"\">" + std::u16string(value) + u"</psf:Value></psf:ParameterInit>");
  };
  // The limits are inclusive, so they are tried on both sides: 1 and 9999 pass while 0 and 10000
  // are outside, and "abcd" with 4 characters passes while "abcde" with 5 does not.
  const struct {
    const char* what;
    std::u16string ticket;
    const char* problem;  // null: none
  } cases[] = {
      {"the lowest integer", init(u"CopiesRef", u"integer", u"1"), nullptr},
      {"the highest integer", init(u"CopiesRef", u"integer", u"9999"), nullptr},
      {"below the minimum", init(u"CopiesRef", u"integer", u"0"), "outside"},
      {"above the maximum", init(u"CopiesRef", u"integer", u"10000"), "outside"},
      {"no number", init(u"CopiesRef", u"integer", u"many"), "no number"},
      {"a text of the longest length", init(u"NameRef", u"string", u"abcd"), nullptr},
      {"a text too long", init(u"NameRef", u"string", u"abcde"), "length"},
      {"a value without definition", init(u"OtherRef", u"integer", u"1"), "no ParameterDef"},
  };
  const auto definitions = parsed(defs);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string report = testing_support::parameter_limit_report(parsed(k.ticket), definitions);
    // A case with no expected problem demands a completely empty report, which is stricter than
    // the substring search used for the others.
    if (k.problem) EXPECT_NE(report.find(k.problem), std::string::npos) << report;
    else EXPECT_EQ(report, "");
  }
}

// ------------------------------------------------------------ feature objects

class FeatureObjects : public testing_support::RootTest {
 protected:
  // Releases the tables that open() loads. It also runs after tests that never call open(), so
  // FreePlugInModelInfo has to cope with nothing being loaded. GoogleTest calls it before the
  // fixture is destroyed, so converter_ and model_ still exist at this point.
  void TearDown() override { FreePlugInModelInfo(); }

  // Sets up the converter in dependency order: the model tables, the built-in tray table, the
  // model data and then the converter that is given a pointer to it. Tests that ask for option
  // names, kinds or definitions must call this first. A model file that VPD_OpenFile cannot open
  // only skips the tray update.
  CPTConverter& open() {
    const auto model = (root_.driver_dir() / "devproc.VPD").u16string();
    LoadPlugInModelInfo(model);
    if (auto reader = VPD_OpenFile(model)) UpdateBuiltinTrayTable(*reader->get());
    model_ = std::make_unique<CModelData>();
    converter_ = std::make_unique<CPTConverter>(model_.get());
    // The converter is given the addresses of fixture members, both zeroed, so the records stay in
    // place for the whole test body.
    converter_->SetCurrentRecords(&devmode_, &oemdev_);
    return *converter_;
  }

  static xml::Document load(std::u16string_view text) { return parsed(text); }
  static std::string text_of(const xml::Document& dom) { return platform::to_utf8(dom.xml()); }

  // Writes the object into a fresh ticket under its root.
  static xml::Document written(CPTFeature& feature, HRESULT expected = S_OK) {
    // The wrapper works on dom itself and not on a copy, which is why the caller finds the feature
    // in the returned document. The object is written first and attached second, since an object
    // that has not been written has no node to hang under the root.
    auto dom = load(ticket(u""));
    CXDPrintTicketDoc doc(dom, PrintSchemaUse::Plugin);
    EXPECT_EQ(feature.WriteToTicket(&doc), expected);
    xml::Node root;
    EXPECT_EQ(doc.GetRootElement(&root, TRUE), S_OK);
    EXPECT_EQ(feature.AttachTo(&root, &doc, kDirectionTicket), S_OK);
    return dom;
  }

  // Declared before converter_, which is given a raw pointer to it: members are destroyed in
  // reverse order, so the converter goes first.
  std::unique_ptr<CModelData> model_;
  std::unique_ptr<CPTConverter> converter_;
  OEMDEV oemdev_{};
  DEVMODEW devmode_{};
  // The scope passed to GetSelectedOption and GetValue when a value is read back from a ticket.
  Bstr scope_{u"PrintTicket"};
};

TEST_F(FeatureObjects, TreeLinksAndChildren) {
  // The children are objects on the stack, so AddChild must link them without taking ownership;
  // deleting them from the parent would corrupt the test. Children are numbered from 0 in the
  // order they were added, whatever their kind.
  CPTOptionFeature root, a;
  CPTParamFeature b;
  EXPECT_EQ(root.GetChild(0), nullptr);
  EXPECT_EQ(root.AddChild(nullptr), E_FAIL);
  EXPECT_EQ(root.AddChild(&a), S_OK);
  EXPECT_EQ(root.AddChild(&b), S_OK);
  EXPECT_EQ(root.GetChild(0), &a);
  EXPECT_EQ(root.GetChild(1), &b);
  EXPECT_EQ(root.GetChild(2), nullptr);  // an index equal to the count
  EXPECT_EQ(root.GetChild(-1), nullptr);
  EXPECT_EQ(a.kind(), kFeatureKindOption);
  EXPECT_EQ(b.kind(), kFeatureKindParam);
  EXPECT_EQ(a.SetName(nullptr, 1, 0), E_INVALIDARG);
  xml::Node node;
  EXPECT_EQ(a.GetNode(nullptr, kDirectionTicket), E_INVALIDARG);
  // Nothing has been written to a document yet, so there is no node to hand out. The call fails
  // and leaves the caller's node empty, in contrast to E_INVALIDARG for a null output pointer.
  EXPECT_EQ(a.GetNode(&node, kDirectionTicket), E_FAIL);
  EXPECT_FALSE(node);
}

TEST_F(FeatureObjects, OptionWrittenAndReadBack) {
  auto& c = open();
  CPTOptionFeature f;
  ASSERT_EQ(f.SetName("PageZQdmPaperOrientation", 1, 0), S_OK);
  char option[kOptionNameBytes] = {};
  // The length goes both ways: it holds the buffer's capacity on entry and the length of the text
  // on return. It must be set to the capacity again before a buffer is reused.
  int32_t length = kOptionNameBytes;
  const char* device = nullptr;
  ASSERT_EQ(c.GetOptionName("PageZQdmPaperOrientation", 2, option, &length, &device), S_OK);
  ASSERT_GT(length, 0);
  // A long option first, then the real one: nothing of the long one stays.
  const std::string longer(200, 'x');
  ASSERT_EQ(f.SetOption(longer.c_str(), 200, nullptr, nullptr), S_OK);
  // A negative length is refused and is not taken to mean a terminated string, so callers have to
  // measure the text themselves, as the next call does.
  EXPECT_EQ(f.SetOption(option, -1, nullptr, nullptr), E_INVALIDARG);
  ASSERT_EQ(f.SetOption(option, static_cast<int32_t>(std::strlen(option)), nullptr, device), S_OK);
  EXPECT_STREQ(f.option_text(), option);

  auto dom = written(f);
  EXPECT_EQ(print_schema_report(dom), "");
  // The closing quote is part of the search, so a name with leftovers of the 200 x characters
  // behind it would not match.
  EXPECT_NE(text_of(dom).find(std::string("ns0000:") + option + "\""), std::string::npos) << text_of(dom);

  CXDPrintTicketDoc doc(dom, PrintSchemaUse::Plugin);
  char read[kOptionNameBytes] = {};
  int32_t read_length = kOptionNameBytes;
  ASSERT_EQ(f.GetSelectedOption(&doc, scope_.get(), read, &read_length), S_OK);
  EXPECT_STREQ(read, option);
  EXPECT_EQ(read_length, static_cast<int32_t>(std::strlen(option)));
  // A buffer without room for the terminator is left as it was.
  char small[4] = {'k', 'e', 'e', 'p'};
  // The stated capacity equals the text length, one byte short: an option of 9 characters would
  // need 10. The call still returns S_OK and reports the length, so a caller must compare that
  // length with its capacity before using the buffer.
  int32_t small_length = static_cast<int32_t>(std::strlen(option));
  ASSERT_EQ(f.GetSelectedOption(&doc, scope_.get(), small, &small_length), S_OK);
  EXPECT_EQ(std::string(small, 4), "keep");
  EXPECT_EQ(small_length, static_cast<int32_t>(std::strlen(option)));
  EXPECT_EQ(f.GetSelectedOption(nullptr, scope_.get(), read, &read_length), E_INVALIDARG);

  // Hanging in again replaces the feature rather than adding a second.
  xml::Node root;
  ASSERT_EQ(doc.GetRootElement(&root, TRUE), S_OK);
  ASSERT_EQ(f.WriteToTicket(&doc), S_OK);
  ASSERT_EQ(f.AttachTo(&root, &doc, kDirectionTicket), S_OK);
  // The checker provides the proof here: a second Feature of the same name under the root would be
  // reported as a sibling duplicate.
  EXPECT_EQ(print_schema_report(dom), "");
}

// The byte count decides how a number is widened, and the low byte comes first. As a signed type,
// 0xFE becomes -2 and 34 82 becomes 0x8234, which is -32204; as unsigned, FF FF stays 65535.
// Signed types refuse five bytes, while unsigned ones take up to eight. A text whose first
// character is zero counts as empty even if bytes follow, and gives S_FALSE.
TEST_F(FeatureObjects, ParameterValuesKeptByType) {
  const struct {
    const char* what;
    int32_t type;
    std::vector<uint8_t> bytes;
    HRESULT result;
    int64_t value;
  } cases[] = {
      {"one byte sign-extended", kParamInteger, {0xFE}, S_OK, -2},
      {"two bytes sign-extended", kParamInteger7, {0x34, 0x82}, S_OK, static_cast<int16_t>(0x8234)},
      {"four bytes", kParamInteger, {0x01, 0x00, 0x01, 0x00}, S_OK, 0x10001},
      {"five bytes of an integer are refused", kParamInteger, {1, 2, 3, 4, 5}, E_INVALIDARG, 0},
      {"five bytes of -7 are refused", kParamInteger7, {1, 2, 3, 4, 5}, E_INVALIDARG, 0},
      {"unsigned, copied unchanged", kParamUnsigned, {0xFF, 0xFF}, S_OK, 0xFFFF},
      {"eight unsigned bytes", kParamUnsigned, {1, 0, 0, 0, 0, 0, 0, 0x80}, S_OK,
       static_cast<int64_t>(0x8000000000000001ull)},
      {"nine unsigned bytes are refused", kParamUnsigned, {1, 2, 3, 4, 5, 6, 7, 8, 9}, E_INVALIDARG, 0},
      {"a decimal from the settings is refused", kParamDecimal, {1, 0, 0, 0}, E_FAIL, 0},
      {"an empty text", kParamWideString, {0, 0, 0x41, 0}, S_FALSE, 0},
      {"an empty ANSI text", kParamAnsiString, {0, 0x41}, S_FALSE, 0},
      {"a type outside the parameters", 0, {1}, E_INVALIDARG, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // A new object for each case means that a value of 0 after a refusal shows that nothing was
    // stored, not that an earlier value was kept.
    CPTParamFeature f;
    ASSERT_EQ(f.SetName("JobZQdmX", 1, k.type), S_OK);
    EXPECT_EQ(f.SetValue(k.bytes.data(), static_cast<int32_t>(k.bytes.size())), k.result);
    EXPECT_EQ(f.integer_value(), k.value);
    EXPECT_FALSE(f.holds_text());
  }
  CPTParamFeature f;
  ASSERT_EQ(f.SetName("JobZQdmX", 1, kParamInteger), S_OK);
  const int32_t one = 1;
  EXPECT_EQ(f.SetValue(nullptr, 4), E_INVALIDARG);
  EXPECT_EQ(f.SetValue(&one, 0), E_INVALIDARG);
}

TEST_F(FeatureObjects, ParametersWrittenAndReadBack) {
  const std::u16string name = u"Tarvin job";
  // The texts sit in zero-padded fields of fixed size, as SetValue receives them: 130 bytes for
  // the wide one and 64 for the ANSI one. Reading back must return only the text, which is 10
  // characters or 20 bytes for the first and 6 bytes for the second.
  std::vector<uint8_t> wide_bytes(130, 0);
  std::memcpy(wide_bytes.data(), name.data(), name.size() * 2);
  const std::string ansi = "DOMAIN";
  std::vector<uint8_t> ansi_bytes(64, 0);
  std::memcpy(ansi_bytes.data(), ansi.data(), ansi.size());
  const int32_t scale = 250;

  const struct {
    const char* name;
    int32_t type;
    const void* data;
    int32_t size;
    // The type read back is broader than the one set: kParamInteger7 returns as kParamInteger, and
    // both text types return as kParamString. The bytes still follow the object's own type, two
    // per character for the wide text and one for the ANSI text, so the reported type alone does
    // not tell the width.
    int32_t read_type;
    std::vector<uint8_t> read;
  } cases[] = {
      {"PageZQdmScalingScale", kParamInteger7, &scale, 4, kParamInteger, {250, 0, 0, 0}},
      {"JobZQdmJobNameText", kParamWideString, wide_bytes.data(), 130, kParamString,
       std::vector<uint8_t>(wide_bytes.begin(), wide_bytes.begin() + static_cast<long>(name.size() * 2))},
      {"JobZQdmAuthenticationServerTreeDomainNameText", kParamAnsiString, ansi_bytes.data(), 64, kParamString,
       std::vector<uint8_t>(ansi.begin(), ansi.end())},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    CPTParamFeature f;
    ASSERT_EQ(f.SetName(k.name, 1, k.type), S_OK);
    ASSERT_EQ(f.SetValue(k.data, k.size), S_OK);
    auto dom = written(f);
    EXPECT_EQ(print_schema_report(dom), "");
    CXDPrintTicketDoc doc(dom, PrintSchemaUse::Plugin);
    int32_t type = 0, length = 0;
    // Reading takes two calls: without a buffer the first gives only type and length, and the
    // second fills a buffer of exactly that length. The length counts bytes and includes no
    // terminator.
    ASSERT_EQ(f.GetValue(&doc, scope_.get(), &type, &length, nullptr), S_OK);
    EXPECT_EQ(type, k.read_type);
    EXPECT_EQ(length, static_cast<int32_t>(k.read.size()));
    std::vector<uint8_t> buffer(static_cast<size_t>(length), 0);
    ASSERT_EQ(f.GetValue(&doc, scope_.get(), &type, &length, buffer.data()), S_OK);
    EXPECT_EQ(buffer, k.read);
    // A text is written once: a second write without a new value writes nothing.
    if (k.type != kParamInteger7) {
      // The second write still has to return S_OK from both WriteToTicket and AttachTo, because
      // written() checks them; only the missing name shows that no text was put in.
      auto again = written(f);
      EXPECT_EQ(text_of(again).find(k.name), std::string::npos) << text_of(again);
    }
  }
  // A ticket without the parameter reports no type.
  CPTParamFeature absent;
  ASSERT_EQ(absent.SetName("JobZQdmJobNameText", 1, kParamWideString), S_OK);
  auto dom = load(ticket(u""));
  CXDPrintTicketDoc doc(dom, PrintSchemaUse::Plugin);
  // Both start at 9, so a length of 0 afterwards can only have been set by the call.
  int32_t type = 9, length = 9;
  absent.GetValue(&doc, scope_.get(), &type, &length, nullptr);
  EXPECT_EQ(length, 0);
}

// All features are hung into one capabilities document, and the checker runs once at the end. This
// way it also sees clashes between them, such as two siblings of one name.
TEST_F(FeatureObjects, CapabilitiesFromTheConvertersDefinitions) {
  auto& c = open();
  auto dom = load(caps(u""));
  CXDPrintCapsDoc doc(dom);
  xml::Node root;
  ASSERT_EQ(doc.GetRootElement(&root, FALSE), S_OK);

  for (const char* name : {"PageZQdmScalingScale", "JobZQdmJobNameText"}) {
    SCOPED_TRACE(name);
    int32_t kind = 0;
    ASSERT_EQ(c.GetFeatureKind(name, &kind), S_OK);
    CPTParamFeature f;
    ASSERT_EQ(f.SetName(name, 1, kind), S_OK);
    EXPECT_EQ(f.WriteToCapabilities(&doc), E_INVALIDARG);  // no definition yet
    ParameterDefinition def;
    int32_t found = 0;
    ASSERT_EQ(c.GetParameterDef(name, &def, &found), S_OK);
    // S_OK alone does not mean there is a definition; found says so separately. For these two
    // parameters it must be 1, whereas the orientation feature further down accepts 0 and passes a
    // null definition.
    ASSERT_EQ(found, 1);
    f.set_definition(&def);
    ASSERT_EQ(f.WriteToCapabilities(&doc), S_OK);
    EXPECT_EQ(f.HasCapabilitiesNode(), 1);
    ASSERT_EQ(f.AttachTo(&root, &doc, kDirectionCapabilities), S_OK);
  }
  // A decimal parameter is offered as a decimal definition.
  ParameterDefinition decimal;
  // This definition is filled in by hand instead of coming from the converter: 0 to 10 in steps of
  // 0.1, with 1.5 as the default. SetValue refuses decimals from the settings, but offering one in
  // capabilities has to work.
  decimal.nKind = kParamDecimal;
  decimal.fDefault = 1.5f;
  decimal.fMin = 0;
  decimal.fMax = 10;
  decimal.nDecimals = 1;
  decimal.pszMultiple = "0.1";
  decimal.pszUnit = "Inch";
  decimal.pszMandatory = "Unconditional";
  CPTParamFeature d;
  ASSERT_EQ(d.SetName("PageZQdmDecimalThing", 1, kParamDecimal), S_OK);
  d.set_definition(&decimal);
  ASSERT_EQ(d.WriteToCapabilities(&doc), S_OK);
  ASSERT_EQ(d.AttachTo(&root, &doc, kDirectionCapabilities), S_OK);

  // An option feature with its options.
  CPTOptionFeature o;
  ASSERT_EQ(o.SetName("PageZQdmPaperOrientation", 1, 0), S_OK);
  std::vector<OptionMapEntry> options;
  int32_t count = 0;
  ASSERT_EQ(c.GetFeatureOptions("PageZQdmPaperOrientation", &options, &count), S_OK);
  ASSERT_GT(count, 0);
  ParameterDefinition def;
  int32_t found = 0;
  ASSERT_EQ(c.GetParameterDef("PageZQdmPaperOrientation", &def, &found), S_OK);
  ASSERT_EQ(o.SetOptions(&options, nullptr, found ? &def : nullptr), S_OK);
  ASSERT_EQ(o.WriteToCapabilities(&doc), S_OK);
  ASSERT_EQ(o.AttachTo(&root, &doc, kDirectionCapabilities), S_OK);

  const std::string text = text_of(dom);
  EXPECT_EQ(print_schema_report(dom), "") << text;
  // A parameter's definition is named after the feature with Ref appended, so PageZQdmDecimalThing
  // appears as PageZQdmDecimalThingRef.
  EXPECT_NE(text.find("ns0000:PageZQdmDecimalThingRef"), std::string::npos);
  EXPECT_NE(text.find("xsd:decimal"), std::string::npos);
  EXPECT_NE(text.find("ns0000:JobZQdmJobNameTextRef"), std::string::npos);
  // The closing quote makes this match the feature's own name and not a longer one that merely
  // begins with it.
  EXPECT_NE(text.find("ns0000:PageZQdmPaperOrientation\""), std::string::npos);
}

TEST_F(FeatureObjects, CustomFontColourOffersOneDefinitionPerComponent) {
  auto& c = open();
  auto dom = load(caps(u""));
  CXDPrintCapsDoc doc(dom);
  xml::Node root;
  ASSERT_EQ(doc.GetRootElement(&root, FALSE), S_OK);
  const char* name = "PageZQdmWatermarkTextFontColor";
  std::vector<OptionMapEntry> options;
  int32_t count = 0;
  ASSERT_EQ(c.GetFeatureOptions(name, &options, &count), S_OK);
  ScoredValueMap sub_values;
  ASSERT_EQ(c.GetSubValues(name, &sub_values, nullptr, nullptr, nullptr), S_OK);
  // Checked before anything is built: without a Custom entry in the sub-values, the search for the
  // component definitions below would fail without showing that the model data was the cause.
  ASSERT_TRUE(sub_values.contains("Custom"));
  ParameterDefinition def;
  int32_t found = 0;
  ASSERT_EQ(c.GetParameterDef(name, &def, &found), S_OK);
  CPTOptionFeature o;
  ASSERT_EQ(o.SetName(name, 1, 0), S_OK);
  ASSERT_EQ(o.SetOptions(&options, &sub_values, found ? &def : nullptr), S_OK);
  ASSERT_EQ(o.WriteToCapabilities(&doc), S_OK);
  ASSERT_EQ(o.AttachTo(&root, &doc, kDirectionCapabilities), S_OK);
  const std::string text = text_of(dom);
  EXPECT_EQ(print_schema_report(dom), "") << text;
  for (const char* component : {"R", "G", "B"}) {
    // The component letter goes between the feature name and CustomRef, so red is looked up as
    // PageZQdmWatermarkTextFontColorRCustomRef. Searching for the ParameterDef element and not
    // just the name keeps a mere ParameterRef from satisfying the test.
    const std::string def_name = std::string("ParameterDef name=\"ns0000:") + name + component + "CustomRef\"";
    EXPECT_NE(text.find(def_name), std::string::npos) << component;
  }
}

}  // namespace
