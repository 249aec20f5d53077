// The capabilities writer's template language on hand-made entries over the
// compiled model: which items an entry writes, repeat counts, numbered
// groups and the items and groups that are left out whole, and the values
// of each placeholder kind.
#include "psrender_fixture.h"

#include <caps_writer.h>
#include <ticket_text.h>

#include "support/print_schema_check.h"
#include "ticket_fixtures.h"

#include <print_caps_doc.h>

#include <platform/xml_dom.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using psrender_test::Recorder;

CmdTemplateEntry entry(std::string name, std::vector<std::pair<std::string, std::string>> items) {
  CmdTemplateEntry e{std::move(name), {}};
  for (auto& [n, t] : items) e.pItems.push_back({std::move(n), std::move(t)});
  // Each entry ends in a blank item, even one built from no items: entry("Embeded_2", {}) holds
  // exactly this one.
  e.pItems.push_back({});
  return e;
}

class CapsItems : public psrender_test::LoadedModel {
 protected:
  void SetUp() override {
    // The base class goes first because the next line checks the state it prepares. A fatal
    // failure in the base SetUp would not end this function by itself; the ready() assertion does
    // so when the state is unusable.
    LoadedModel::SetUp();
    ASSERT_TRUE(psrender_state().ready());
    doc_ = testing_support::parse_ticket(testing_support::base_print_capabilities());
    CXDPrintCapsDoc caps(doc_);
    // The writers below get this table to turn the NS placeholders into prefixes, so expected
    // texts such as "psk:" depend on the base document read above.
    CollectNamespacePrefixes(caps, prefixes_);
  }
  std::string written(std::vector<CmdTemplateEntry> entries) {
    Recorder out;
    // A new writer and recorder for each call keep one case from affecting the next. The null
    // argument stands for the printer, so values that need one fall back.
    CapsWriter writer(model_, nullptr, prefixes_, out.stream.get());
    EXPECT_EQ(writer.WriteEntries(entries), S_OK);
    return out.text();
  }
  // Gives the return code and the text together. The text starts empty, so a placeholder that is
  // refused shows up as 0 with "".
  std::pair<int, std::string> value(std::string_view placeholder) {
    Recorder out;
    CapsWriter writer(model_, nullptr, prefixes_, out.stream.get());
    std::string v;
    const int result = writer.EvaluateCapsPlaceholder(placeholder, v);
    return {result, v};
  }
  platform::xml::Document doc_;
  CModelData model_;
  NamespacePrefixTable prefixes_;
};

TEST_F(CapsItems, PlainEntriesWriteTheirCapabilityItemsUpToTheEnd) {
  // Only PC_ items before PT_01 count, so FeatureName, Other and PC_G write nothing. PC_A loses
  // its outer quotes, and the unknown namespace in PC_B becomes empty text. A malformed item is
  // dropped whole: the "x" that opens PC_C does not appear either.
  EXPECT_EQ(written({entry("E", {{"FeatureName", "PC_A"},
                                 {"PC_A", "\"<a %s{NS(mspsk)}>\""},
                                 {"Other", "other"},
                                 {"PC_B", "[%s{NS(zqpse)}|%s{NS(unknown)}]"},
                                 {"PC_C", "x%s{NS(mspsk)"},  // no "}": left out
                                 {"PC_D", "[%s{PD(" + std::string(32, 'P') + "),MaxValue}]"},  // name too long
                                 {"PC_E", "[%s{PD(UserPaper_Width)," + std::string(32, 'M') + "}]"},
                                 {"PC_F", "\"unterminated \\"},
                                 {"PT_01", ""},
                                 {"PC_G", "after the end"}})}),
            "<a psk:>[zq:|]");
}

TEST_F(CapsItems, RepeatCounts) {
  Recorder out;
  CapsWriter writer(model_, nullptr, prefixes_, out.stream.get());
  EXPECT_EQ(writer.RepeatCount(entry("Embeded_2", {})), 64u);
  EXPECT_EQ(writer.RepeatCount(entry("Embeded_3", {{"MAX", "5"}})), 5u);
  // MAX counts only as the leading item: behind PC_01 it is ignored and the count is 0. The next
  // case shows that a longer name beginning with MAX is accepted and that the number is read up to
  // the first non-digit, "7x" giving 7.
  EXPECT_EQ(writer.RepeatCount(entry("E", {{"PC_01", ""}, {"MAX", "5"}})), 0u);
  EXPECT_EQ(writer.RepeatCount(entry("E", {{"MAXIMUM", "7x"}})), 7u);
  uint32_t lines = 0;
  EXPECT_EQ(GetEditLineCount(model_, &lines), S_OK);
  // The same 64 that Embeded_2 gave above without any MAX item.
  EXPECT_EQ(lines, 64u);
}

TEST_F(CapsItems, NumberedGroups) {
  // Filler for the size limit. The head becomes "<n0/>", 5 bytes, so 5 + 1000 + 1000 + 43 = 2048
  // is still written and 44 in place of 43 gives 2049, which is not. The limit holds for one copy,
  // not for the sum of the copies.
  const std::string kilo(1000, 'k');
  // Numbers run from 0 to MAX inclusive, so MAX 2 gives three copies. In the first row the Body
  // item repeats with the PC_N head before it, the UI placeholder vanishes and "%lu}" becomes the
  // number. PC_P has no number and is written once; the listed names without an item add nothing.
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> items;
    std::string expected;
  } rows[] = {
      {"numbered and plain groups",
       {{"MAX", "2"},
        {"FeatureName", "PT_X,PC_N,PC_P,PC_Missing"},
        {"PC_N", "<n%s{NS(zqpse)}L%s{UI(X),2,ANSI,none}%lu}/>"},
        {"Body", "[%s{NS(mspsk)}]"},
        {"PC_P", "plain"},
        {"PT_01", ""},
        {"After", "after"}},
       "<nzq:L0/>[psk:]<nzq:L1/>[psk:]<nzq:L2/>[psk:]plain"},
      {"a head without the number's place is left out",
       {{"MAX", "1"}, {"FeatureName", "PC_N,PC_P"}, {"PC_N", "<n%s{UI(X)}/>"}, {"Body", "b"}, {"PC_P", "plain"}, {"PT_01", ""}},
       "plain"},
      {"a copy over 2,048 bytes is left out",
       {{"MAX", "1"},
        {"FeatureName", "PC_N,PC_P"},
        {"PC_N", "<n%s{UI(X)}%lu}/>"},
        {"B1", kilo},
        {"B2", kilo},
        {"B3", std::string(44, 'x')},
        {"PC_P", "plain"},
        {"PT_01", ""}},
       "plain"},
      {"a copy of 2,048 bytes is written",
       {{"MAX", "1"},
        {"FeatureName", "PC_N"},
        {"PC_N", "<n%s{UI(X)}%lu}/>"},
        {"B1", kilo},
        {"B2", kilo},
        {"B3", std::string(43, 'x')},
        {"PT_01", ""}},
       "<n0/>" + kilo + kilo + std::string(43, 'x') + "<n1/>" + kilo + kilo + std::string(43, 'x')},
      {"one group only: nothing", {{"MAX", "3"}, {"FeatureName", "PC_P"}, {"PC_P", "plain"}}, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // The items are copied into entry(), so its moves leave the row's own strings intact.
    EXPECT_EQ(written({entry("E", r.items)}), r.expected);
  }
}

TEST_F(CapsItems, OptionBlocksGoRoundTheFeature) {
  // PC_Option and PC_End repeat as a pair for each option, while PC_Head and PC_Tail are written
  // once, before and after. DN without an option name follows the current option; in the tail,
  // where none is current, the option is named. OHPInt_None gives empty text there, hence the "||"
  // at the end.
  const std::string text = written({entry(
      "E", {{"PC_Head", "{"},
            {"PC_Option", "<%s{NS(zqpse)}%s{OHPIntTray(OHPIntTray)}=%s{DN(OHPIntTray)}>"},
            {"PC_End", "</%s{NS(mspsf)}Option>"},
            {"PC_Tail", "}%s{DN(OHPIntTray),OHPInt_LCT}|%s{DN(OHPIntTray),OHPInt_None}|"}})});
  EXPECT_EQ(text,
            "{<zq:TRAY1=Tray 1></psf:Option><zq:TRAY2=Tray 2></psf:Option><zq:TRAY3=Tray 3></psf:Option>"
            "<zq:TRAY4=Tray 4></psf:Option><zq:LCT=High Capacity Feeder></psf:Option>"
            "<zq:MANUAL=Bypass Tray></psf:Option>}High Capacity Feeder||");
}

TEST_F(CapsItems, PlaceholderValues) {
  const struct {
    const char* placeholder;
    // 1 when the placeholder was handled, even if only a fall-back came out; 0 when it was
    // refused, as with a missing "}" or a UI placeholder on its own.
    int result;
    // Lengths come out in thousandths of a millimetre: a width limit of 3200 tenths gives 320000.
    // An unknown parameter or attribute of PD gives "0". The shift is cut toward zero: 500000 /
    // 254 is 1968.5, so -1968 and not -1969.
    std::string value;
  } rows[] = {
      {"%s{PD(UserPaper_Width),MaxValue}", 1, "320000"},
      {"%s{PD(UserPaper_Length),MinValue}", 1, "139000"},
      {"%s{PD(UserPaper_Width),Other}", 1, "0"},
      {"%s{PD(NoSuchParameter),MaxValue}", 1, "0"},
      {"%s{PD(ImgShiftMFP_FrontH),MinValue}", 1, "-1968"},  // -(50 x 10000) / 254,
      {"%s{MediaType(Weight)}", 1, "Undefined"},
      {"%s{MediaType(Material)}", 1, "None"},
      {"%s{PaperSize(SizeWidth)}", 1, "0"},
      {"%s{ImageableSize(Other)}", 0, ""},
      {"%s{ImageableSize(ExtentWidth)}", 1, "0"},  // no printer
      {"%s{DN(FCoverTray),FCover_Tray2}", 1, "Tray 2"},
      {"%s{DN(FCoverTray),FCover_Tray2", 0, ""},
      {"%s{UI(X),2,ANSI,none}", 0, ""},
      {"%s{NS(w3xsi)}", 1, "xsi:"},
      {"%s{NS(w3xs)}", 1, "xsd:"},
      {"%s{NS}", 0, ""},
      {"%other", 1, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.placeholder);
    const auto [result, v] = value(r.placeholder);
    EXPECT_EQ(result, r.result);
    EXPECT_EQ(v, r.value);
  }
}

}  // namespace
