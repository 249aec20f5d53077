// The constraint engine's rules: the per-rule index (item lookup by feature,
// the user-paper flag, the runs of each kind) and rule evaluation (option
// keys, values and fields, the postfix tokens, the user papers' second try)
// on a small rule file compiled by vpdc.
#include "support/temp_root.h"

#include <builtin_state.h>
#include <constraint_eval.h>
#include <constraint_items.h>
#include <module_startup.h>
#include <paper_lists.h>
#include <uiproc_tables.h>

#include <common/modeldata/constraint_file.h>
#include <common/records/oemdev_record.h>
#include <common/tables/locale_paper.h>

#include <platform/field_text.h>
#include <platform/loader.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Starts from a zeroed condition, so a call without an option leaves that field empty and the
// operator falls back to equality. The size of the name fields bounds what is stored, so test
// names should stay short enough to fit.
ConstraintCond cond(std::u16string_view feature, std::u16string_view option = u"", int32_t op = CST_OP_EQ) {
  ConstraintCond c{};
  platform::write_wide_field(std::span(c.szFeature), feature);
  platform::write_wide_field(std::span(c.szOption), option);
  c.nOperator = op;
  return c;
}

// Sets the control id and the two names; type, width code and option list keep their defaults.
// Tests that go through option keys or field access have to set those themselves before use.
ConstraintItem item(int32_t control, std::string feature, std::string option = "") {
  ConstraintItem i;
  i.nCtrlId = control;
  i.feature = std::move(feature);
  i.option = std::move(option);
  return i;
}

// Rules made in memory: their conditions live in the builder until it goes.
struct RuleSetBuilder {
  struct Spec {
    int32_t kind;
    std::vector<ConstraintCond> conds;
    ConstraintCond target;
    ConstraintCond value;
  };
  // A deque does not relocate stored elements when it grows at the end, so the conditions an
  // earlier rule refers to stay put while more rules are chained on.
  std::deque<std::vector<ConstraintCond>> cond_storage;
  ConstraintSet set;

  // Stores the conditions first and then points the rule at the stored copy, not at the parameter,
  // which dies on return. Returning the builder lets a test chain rules in file order, and that
  // order gives the rule numbers the tests check.
  RuleSetBuilder& rule(int32_t kind, std::vector<ConstraintCond> conds, ConstraintCond target = {},
                       ConstraintCond value = {}) {
    const auto& stored = cond_storage.emplace_back(std::move(conds));
    ConstraintRule r;
    r.nKind = kind;
    // The count is a single byte, so a rule made here can carry at most 255 conditions before the
    // number wraps.
    r.nConds = static_cast<uint8_t>(stored.size());
    r.conds = stored;
    r.TargetA = target;
    r.TargetB = value;
    set.rules.push_back(r);
    // Keeps the header's count in step with the vector after each added rule. Tests that want a
    // shorter count pass it to BuildRuleIndex directly.
    set.header.nRules = static_cast<int32_t>(set.rules.size());
    return *this;
  }
};

// Positions matter here: the tests expect raw indexes, such as 4 and 5 for the two Orientation
// radio items and 7 for Staple_op. The empty feature at 8 ends the scan, so AfterTheEnd at 9 must
// stay behind it, and inserting an item earlier shifts the expected numbers.
const ConstraintItemTable kItems = {
    item(1000, "PaperSize"),          item(1040, "OutPaperSize"),      item(1300, "UserPaper_Width"),
    item(1301, "OutUserPaper_Length"), item(1020, "Orientation", "Portrait"), item(1023, "Orientation", "Landscape"),
    item(1046, "BindingEdge_PRN_Portrait"), item(1100, "Staple_op"), item(0, ""),
    item(1200, "AfterTheEnd"),
};

TEST(FindItemByFeature, ExactNamesOptionsOfRadioItemsAndTheBindingEdgeAliases) {
  ModelInfo four{};
  // The two models differ in this one field. With it set, the PRN_Landscape and PS names resolve
  // to the PRN_Portrait item at 6; with it zero, PRN_Landscape finds nothing. The MFP name has no
  // such alias even when it is set.
  four.fsBindingEdge = 1;
  ModelInfo two{};
  const struct {
    std::u16string_view feature, option;
    const ModelInfo* info;
    int expected;
  } cases[] = {
      {u"PaperSize", u"", nullptr, 0},
      {u"PaperSize", u"UserPaper", nullptr, 0},  // an item without option takes any key
      {u"papersize", u"", nullptr, -1},          // case counts
      {u"Orientation", u"", nullptr, 4},
      {u"Orientation", u"Landscape", nullptr, 5},
      {u"Orientation", u"landscape", nullptr, -1},
      {u"BindingEdge_PRN_Portrait", u"", &two, 6},
      {u"BindingEdge_PRN_Landscape", u"", &two, -1},
      {u"BindingEdge_PRN_Landscape", u"", &four, 6},
      {u"BindingEdge_PS", u"", &four, 6},
      {u"BindingEdge_MFP", u"", &four, -1},
      {u"", u"", nullptr, -1},
      {u"AfterTheEnd", u"", nullptr, -1},  // the scan stops at an item without feature
      {u"Staple_op_and_more_than_thirty_two_characters", u"", nullptr, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.feature.begin(), c.feature.end()) + "/" +
                 std::string(c.option.begin(), c.option.end()));
    // The first match wins when no option is given: plain Orientation yields 4, the Portrait
    // button, while adding Landscape moves on to 5. A miss is -1, which callers must check before
    // indexing the table.
    EXPECT_EQ(FindItemByFeature(kItems, c.info, c.feature, c.option), c.expected);
  }
  // Names compare over the 32 characters the rule file holds.
  ConstraintItemTable longer = {item(1, std::string(32, 'F') + "tail")};
  // The item's name is 36 characters and the wanted one 32, yet they match because the tail lies
  // beyond the compared length. Two items differing only after character 32 would therefore be
  // indistinguishable.
  EXPECT_EQ(FindItemByFeature(longer, nullptr, std::u16string(32, u'F'), u""), 0);
}

// Ten rules, each probing one way to earn or miss the user-paper flag. A condition on a paper
// choice or on a user paper dimension sets it. Otherwise a change rule is judged by its target and
// a prohibit rule by its value, which is why rules 4 and 7 are flagged while 6 and 8 are not.
TEST(BuildRuleIndex, ConditionAndTargetItemsAndTheUserPaperFlag) {
  RuleSetBuilder b;
  b.rule(CST_KIND_CHANGE, {cond(u"PaperSize", u"UserPaper"), cond(u"Nothing"), cond(u"")}, cond(u"Staple_op"),
         cond(u"Staple_op", u"Off"))
      .rule(CST_KIND_CHANGE, {cond(u"OutPaperSize", u"OutUserPaper")}, cond(u"Staple_op"))
      .rule(CST_KIND_CHANGE, {cond(u"UserPaper_Width", u"2000", CST_OP_GT)}, cond(u"Staple_op"))
      .rule(CST_KIND_CHANGE, {cond(u"OutUserPaper_Length", u"100", CST_OP_LT)}, cond(u"Staple_op"))
      .rule(CST_KIND_CHANGE, {cond(u"Staple_op", u"On")}, cond(u"PaperSize", u"UserPaper"))
      .rule(CST_KIND_CHANGE, {cond(u"PaperSize", u"userpaper")}, cond(u"Staple_op"))
      .rule(CST_KIND_CHANGE, {cond(u"Staple_op", u"On")}, cond(u"PaperSize"), cond(u"PaperSize", u"UserPaper"))
      .rule(CST_KIND_PROHIBIT, {cond(u"Staple_op", u"On")}, cond(u"PaperSize"), cond(u"PaperSize", u"UserPaper"))
      .rule(CST_KIND_PROHIBIT, {cond(u"Staple_op", u"On")}, cond(u"OutPaperSize", u"OutUserPaper"),
            cond(u"OutPaperSize", u"A4"))
      .rule(CST_KIND_PROHIBIT, {cond(u"Orientation", u"Landscape")}, cond(u"Orientation", u"Portrait"));
  auto index = BuildRuleIndex(b.set, b.set.rule_count(), &kItems, nullptr);
  ASSERT_NE(index, nullptr);
  ASSERT_EQ(index->rules.size(), 10u);
  // Unresolved conditions keep their slot as -1 instead of being dropped, so entry n of the index
  // still belongs to condition n of the rule.
  EXPECT_EQ(index->rules[0].conds, (std::vector<int32_t>{0, -1, -1}));
  EXPECT_EQ(index->rules[0].target, 7);
  // Entry 5 is false because the option is spelled userpaper: the flag needs the exact case,
  // unlike the keyword lookup in option lists.
  const bool user_paper[] = {true, true, true, true, true, false, false, true, false, false};
  for (size_t r = 0; r < 10; ++r) EXPECT_EQ(index->rules[r].user_paper, user_paper[r]) << r;
  EXPECT_EQ(index->rules[9].conds, (std::vector<int32_t>{5}));
  EXPECT_EQ(index->rules[9].target, 4) << "the target's option picks the radio item";

  // No index is built at all when there are no rules, no item table, or an item table without
  // entries, so users of the index have to allow for null.
  EXPECT_EQ(BuildRuleIndex(b.set, 0, &kItems, nullptr), nullptr);
  EXPECT_EQ(BuildRuleIndex(b.set, b.set.rule_count(), nullptr, nullptr), nullptr);
  const ConstraintItemTable none;
  EXPECT_EQ(BuildRuleIndex(b.set, b.set.rule_count(), &none, nullptr), nullptr);
}

TEST(BuildRuleIndex, EachKindKeepsItsLastRunAndAnUnknownKindEndsTheGrouping) {
  // Builds one rule per listed kind and returns the first rule and run length for each grouped
  // kind. A negative count means all rules; a smaller one cuts the set short.
  const auto groups = [](std::vector<int32_t> kinds, int32_t count = -1) {
    RuleSetBuilder b;
    for (int32_t k : kinds) b.rule(k, {cond(u"PaperSize", u"A4")}, cond(u"Staple_op"));
    auto index = BuildRuleIndex(b.set, count < 0 ? b.set.rule_count() : count, &kItems, nullptr);
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t kind : kRuleGroupKinds) out.emplace_back(index->group(kind).first, index->group(kind).count);
    EXPECT_EQ(index->groups.back().kind, CST_SENTINEL);
    // Asking for a kind that has no group yields the sentinel entry instead of failing, so the
    // sentinel has to remain last in the array.
    EXPECT_EQ(index->group(1026).kind, CST_SENTINEL);
    return out;
  };
  using G = std::vector<std::pair<int32_t, int32_t>>;
  // Rules 0 and 1 form the first run, rule 2 the second, rules 3 to 5 the third and rule 6 the
  // last, giving the pairs of start and length below.
  EXPECT_EQ(groups({1022, 1022, 1023, 1024, 1024, 1024, 1025}), (G{{0, 2}, {2, 1}, {3, 3}, {6, 1}}));
  EXPECT_EQ(groups({1023, 1023}), (G{{0, 0}, {0, 2}, {0, 0}, {0, 0}}));
  // When a kind appears in two separate runs, the later one replaces the earlier: 1022 ends up at
  // rule 2 with two rules, and rule 0 is no longer reachable through its group. Rules of one kind
  // therefore need to be adjacent in the file.
  EXPECT_EQ(groups({1022, 1023, 1022, 1022}), (G{{2, 2}, {1, 1}, {0, 0}, {0, 0}}));
  // The unknown kind 1030 at rule 2 stops the grouping, so the 1024 rule behind it gets no group
  // although its kind is known. The runs found before it are kept.
  EXPECT_EQ(groups({1022, 1023, 1030, 1024}), (G{{0, 1}, {1, 1}, {0, 0}, {0, 0}}));
  EXPECT_EQ(groups({1022, 1022, 1023, 1023}, 3), (G{{0, 2}, {2, 1}, {0, 0}, {0, 0}}))
      << "only the rules the header counts";
}

TEST(ParseOptionNumber, KeepsItsOneDigitFractionQuirk) {
  const struct {
    std::u16string_view key;
    std::optional<int32_t> expected;
  } cases[] = {
      {u"12", 12},       {u"12.5", 17},  {u"12.56", 17}, {u"-12.5", -17}, {u"-3", -3},  {u"3-", -0},
      {u".5", 5},        {u"12.x", 12},  {u"abc", 0},    {u" 7", 7},      {u"", 0},    {u"2147483647", 2147483647},
      {u"-2147483647", -2147483647},     {u"2147483648", std::nullopt},   {u"99999999999", std::nullopt},
      {u"2147483647.1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::to_utf8(c.key));
    EXPECT_EQ(ParseOptionNumber(c.key), c.expected);
  }
}

OptionItem option(const char* keyword, int32_t value) {
  OptionItem o{};
  // Copying one byte less than the field holds leaves the zeroed last byte alone, so even a
  // keyword that is cut short stays terminated.
  std::strncpy(o.head.szKeyword, keyword, sizeof o.head.szKeyword - 1);
  o.head.nValue = value;
  return o;
}

// A key goes through two steps, first to a row index and then to that row's value: duplex finds
// row 1, whose value is 2. The steps report failure with different codes, and special indexes pass
// through the second step to values of their own.
TEST(OptionKeys, IndexesAndValuesWithTheSpecialCodes) {
  // The row with the empty keyword ends the list, so the valid indexes are 0 and 1, and index 2
  // counts as past the end although the row exists in memory.
  const OptionItem rows[] = {option("Simplex", 1), option("Duplex", 2), option("", 0)};
  ConstraintItem combo = item(1286, "DoubleSides");
  combo.nType = kCombo;
  combo.options = OptionRows::of(rows);
  ConstraintItem edit = item(1011, "Copies");
  edit.nType = kEdit;
  ConstraintItem bare = item(1, "NoList");
  // A combo without a list separates the two failure codes: looking up a key reports an unknown
  // option, while turning an index into a value reports the missing list.
  bare.nType = kCombo;

  EXPECT_EQ(OptionKeyToIndex(u"duplex", combo), 1) << "keywords ignore ASCII case";
  EXPECT_EQ(OptionIndexToValue(combo, 1), 2);
  EXPECT_EQ(OptionKeyToIndex(u"Booklet", combo), UNKNOWN_OPTION);
  EXPECT_EQ(OptionKeyToIndex(u"Simplex", bare), UNKNOWN_OPTION);
  EXPECT_EQ(OptionIndexToValue(bare, 0), NO_OPTION_LIST);
  EXPECT_EQ(OptionIndexToValue(combo, 2), NO_OPTION_LIST) << "an index past the list";
  EXPECT_EQ(OptionIndexToValue(combo, NO_OPTION), NO_OPTION_VALUE);
  EXPECT_EQ(OptionKeyToIndex(u"DefaultPaper", combo), DEFAULT_PAPER);
  EXPECT_EQ(OptionKeyToIndex(u"defaultpaper", combo), UNKNOWN_OPTION) << "only the exact key";
  // The paper id is narrowed to a signed 16-bit number, the same cast the scenario table applies
  // before storing it in nPaperSize, so both sides of a comparison agree.
  EXPECT_EQ(OptionIndexToValue(combo, DEFAULT_PAPER), static_cast<int16_t>(locale_paper_id()));
  EXPECT_EQ(OptionKeyToIndex(u"12.5", edit), 17);
  // An edit item has no rows, so the index is already the number and the second step hands it back
  // unchanged.
  EXPECT_EQ(OptionIndexToValue(edit, 17), 17);
  EXPECT_EQ(OptionKeyToIndex(u"-4", edit), -4);
  EXPECT_EQ(OptionKeyToIndex(u"4294967296", edit), UNKNOWN_OPTION) << "digits past 32 bits name no option";
  EXPECT_EQ(OptionKeyToIndex(u"DefaultPaper", edit), 0) << "an edit item's key is a number";
}

// The width code decides how many bytes are touched and whether the value is sign-extended on
// reading: -2 stored as an unsigned byte comes back as 254, but as a signed one it stays -2. Codes
// 1, 2, 3 and 7 act like a 32-bit field, and code 0 neither reads nor writes.
TEST(ItemFields, ReadAndWrittenByWidthCode) {
  const struct {
    int32_t width;
    int32_t read_back;
    size_t bytes_written;
  } cases[] = {
      {1, -2, 4},     {2, -2, 4},      {3, -2, 4},    {7, -2, 4},   {kWidthInt32, -2, 4},
      {kWidthUInt8, 254, 1}, {kWidthInt16, -2, 2}, {kWidthUInt16, 65534, 2}, {kWidthInt8, -2, 1},
      {kWidthInt32ReadOnly, 0x11111111, 0}, {0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    // Eight bytes are twice the widest field, so a write that runs too far shows up in the count.
    std::array<std::byte, 8> field;
    field.fill(std::byte{0x11});
    ConstraintItem i = item(1, "Field");
    i.nWidth = c.width;
    WriteItemValue(i, field.data(), -2);
    EXPECT_EQ(ReadItemValue(field.data(), i), c.read_back);
    size_t written = 0;
    // The fill byte 0x11 does not occur in -2, whose bytes are FE and FF, so every overwritten
    // byte is seen as changed.
    for (std::byte b : field) written += b != std::byte{0x11};
    EXPECT_EQ(written, c.bytes_written);
  }
  ConstraintItem i = item(1, "Field");
  i.nWidth = kWidthInt32;
  EXPECT_EQ(ReadItemValue(nullptr, i), 0);
  WriteItemValue(i, nullptr, 5);  // nothing to write into
}

// Operands are indexes into the condition results and operators combine the top two. With results
// 1, 0, 1 the tokens 1 0 2 AND OR become 0 OR (1 AND 1), which is true. Malformed input, such as a
// missing end token, too few operands or an index outside the results, yields false rather than an
// error.
TEST(RulePostfix, TokensOverTheConditionResults) {
  const std::vector<uint8_t> results = {1, 0, 1};
  const int32_t E = CST_TOK_END, A = CST_TOK_AND, O = CST_TOK_OR;
  const struct {
    std::vector<int32_t> tokens;
    bool expected;
  } cases[] = {
      {{0, E}, true},
      {{1, E}, false},
      {{0, 1, A, E}, false},
      {{0, 1, O, E}, true},
      {{1, 0, 2, A, O, E}, true},
      {{0, 2, A}, false},  // no end token
      {{0, A, E}, false},  // an operator short of an operand
      {{E}, false},
      {{0, 3, O, E}, false},  // a condition the rule does not have
      {{0, -1, O, E}, false},
      {{0, E, 1}, true},  // the end token ends it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.tokens));
    EXPECT_EQ(EvalRulePostfix(c.tokens, results), c.expected);
  }
  // Pushing all twenty operands before any operator drives the stack to its full depth; the
  // nineteen ANDs then fold them back to a single entry.
  std::vector<int32_t> deep(20, 0);
  for (int i = 0; i < 19; ++i) deep.push_back(A);
  deep.push_back(E);
  EXPECT_TRUE(EvalRulePostfix(deep, results)) << "twenty entries fit";
  // One more operand in front and one more AND before the end token keep the expression balanced,
  // so the false result can come only from the stack limit of twenty.
  deep.insert(deep.begin(), 0);
  deep.insert(deep.end() - 1, A);
  EXPECT_FALSE(EvalRulePostfix(deep, results)) << "the twenty-first does not";
}

TEST(RulePostfix, CompareByOperator) {
  const struct {
    int32_t op;
    bool below, equal, above;
  } cases[] = {
      {CST_OP_EQ, false, true, false}, {CST_OP_NE, true, false, true}, {CST_OP_LT, true, false, false},
      {CST_OP_GT, false, false, true}, {CST_OP_LE, true, true, false}, {CST_OP_LE2, true, true, false},
      {CST_OP_GE, false, true, true},  {CST_OP_GE2, false, true, true}, {1007, false, false, false},
      {1008, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    // An unsigned comparison would put -5 far above 3 and reverse the ordering results. Operator
    // codes outside the known set, 1007 and 1008 here, hold for no pair of values.
    EXPECT_EQ(CompareValues(-5, 3, c.op), c.below) << "signed";
    EXPECT_EQ(CompareValues(3, 3, c.op), c.equal);
    EXPECT_EQ(CompareValues(4, 3, c.op), c.above);
  }
}

// Both values must be user-defined papers, but they need not be equal: 512 and 522 pair up, as do
// 0x1003 and 515. The accepted ids include 256 and the ends of the range 512 to 522; 523 falls
// outside, and any other item refuses even matching ids.
TEST(UserPapers, PairsOfUserDefinedPapersOnThePaperItemsOnly) {
  ConstraintItem paper = item(1000, "PaperSize");
  ConstraintItem out = item(1040, "OutPaperSize");
  ConstraintItem other = item(1, "MediaType");
  EXPECT_TRUE(IsUserDefinedPaperPair(paper, 256, 256));
  EXPECT_TRUE(IsUserDefinedPaperPair(paper, 512, 522));
  EXPECT_TRUE(IsUserDefinedPaperPair(out, 0x1003, 515));
  EXPECT_FALSE(IsUserDefinedPaperPair(paper, 523, 512));
  EXPECT_FALSE(IsUserDefinedPaperPair(paper, 9, 512));
  EXPECT_FALSE(IsUserDefinedPaperPair(other, 512, 512));
}

// A small rule file compiled by vpdc into the driver folder, attached with
// the compiled model, and the items bound to a settings record.
constexpr const char* kScenarioRules = R"(format: constraints
version: Ver_Cst "1"

# 0: an edit key with its quirk (12.5 is 17) and a check box
rule: change
target: Staple_op
value: Staple_op = TwoStaplesTop
when: Copies > 12.5 and Collate == CollateON

# 1: the user paper choice, tried again for user papers and server forms
rule: prohibit
target: DoubleSides
value: DoubleSides = Duplex
when: PaperSize == UserPaper

# 2: the user paper's width
rule: prohibit
target: Staple_op
value: Staple_op = OneStapleLeftTop
when: UserPaper_Width > 2000

# 3: a feature no item has
rule: change
target: DoubleSides
value: DoubleSides = Simplex
when: NoSuchFeature == Anything

# 4: an option the list lacks
rule: change
target: DoubleSides
value: DoubleSides = Simplex
when: PaperSize == NoSuchPaper

# 5: either of two conditions
rule: change
target: DoubleSides
value: DoubleSides = Simplex
when: Collate != CollateOFF or DoubleSides == Booklet

# 6: the locale's paper
rule: notice
when: PaperSize == DefaultPaper
hint: 3
)";

// Compiles the rules, attaches the module and binds the items to dev_, so a test changes the
// record and evaluates a rule by its number. The call facts are global and are reset on both sides
// of a test to keep one from affecting the next.
class RuleEvaluation : public testing_support::RootTest {
 public:
  void SetUp() override {
    keep_builtin_state();
    // The rule file has to be compiled into the driver folder before the attach below, as the rule
    // count checked afterwards comes from the tables the attach has loaded.
    const auto source = root_.path() / "rules.vpds";
    std::ofstream(source) << kScenarioRules;
    const auto target = root_.driver_dir() / "psuiplug.VPD";
    const std::string cmd = (testing_support::build_bin_dir() / "vpdc").string() + " compile -o '" +
                            target.string() + "' '" + source.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    module_.reset(LoadLibraryW(platform::to_utf16((root_.driver_dir() / "dialogres.so").string()).c_str()));
    ASSERT_TRUE(module_);
    ProcessAttachDetach(module_.get(), DLL_PROCESS_ATTACH);
    // Ties the fixture to the seven rules above. Adding one means changing this count as well as
    // the scenario table, which uses 7 as the first number past the end.
    ASSERT_EQ(uiproc_tables().constraints.rule_count(), 7);
    ASSERT_NE(uiproc_tables().rule_index, nullptr);
    dev_ = default_oemdev();
    // The items are bound to the address of dev_, so tests must alter or assign that same object.
    // The defaults go in first, but later changes are seen too because the fields are read at
    // evaluation time.
    BindConstraintFields(uiproc_model_info(), nullptr, 0, uiproc_tables().constraint_items.get(), &dev_, nullptr,
                         nullptr, uiproc_devoption_table());
    constraint_call_facts() = {};
  }
  void TearDown() override {
    constraint_call_facts() = {};
    ProcessAttachDetach(nullptr, DLL_PROCESS_DETACH);
  }
  // The empty option picks the first item of a feature. The check records a failure without
  // stopping the test, so callers have to name a feature that the loaded table contains.
  ConstraintItem& at(std::u16string_view feature) {
    ConstraintItemTable& items = *uiproc_tables().constraint_items;
    const int i = FindItemByFeature(items, uiproc_model_info(), feature, u"");
    EXPECT_GE(i, 0);
    return items[static_cast<size_t>(i)];
  }
  // The paper item takes a hooked list with the model's custom size, two user
  // papers and a server form.
  void hook_papers() {
    // Five rows for four papers: the last stays zeroed, and its empty keyword ends the list.
    papers_.assign(5, PaperListRow{});
    const struct {
      const char* keyword;
      int32_t id;
      DWORD width;
    } rows[] = {{"A4", 9, 2100}, {"UserPaper", 256, 0}, {"CustomPaper", 513, 2500}, {"Form", 0x1001, 1500}};
    for (size_t i = 0; i < std::size(rows); ++i) {
      papers_[i].item = option(rows[i].keyword, rows[i].id);
      papers_[i].dwWidth = rows[i].width;
      papers_[i].dwLength = 3000;
    }
    // The step is the size of a whole paper row, not of the option item inside it, so walking the
    // options lands on the next row's item. The item points into papers_, which must not be
    // resized while the list is in use.
    at(u"PaperSize").options = {reinterpret_cast<const std::byte*>(papers_.data()), sizeof(PaperListRow)};
    // Without this flag the second try for user papers is not made, as the scenario with paper 513
    // and no lists shows.
    constraint_call_facts().bPaperListsLoaded = true;
  }
  UniqueHModule module_;
  OEMDEV dev_{};
  std::vector<PaperListRow> papers_;
};

// A user paper's size rules read the selected paper's own width or length.
TEST_F(RuleEvaluation, UserPaperDimensionsOfTheSelectedPaper) {
  hook_papers();
  dev_.nPaperSize = 513;  // 2500 wide, 3000 long
  const ConstraintItemTable& items = *uiproc_tables().constraint_items;
  const struct {
    std::u16string_view feature;
    int32_t below, at;
  } cases[] = {{u"UserPaper_Width", 2499, 2500}, {u"UserPaper_Length", 2999, 3000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.feature.begin(), c.feature.end()));
    const int i = FindItemByFeature(items, uiproc_model_info(), c.feature, u"");
    ASSERT_GE(i, 0);
    // Testing just below the size and then at it pins the value exactly: 2500 is greater than 2499
    // but not greater than 2500.
    EXPECT_TRUE(CompareUserPaperDim(items, i, c.below, CST_OP_GT));
    EXPECT_FALSE(CompareUserPaperDim(items, i, c.at, CST_OP_GT));
  }
}

// Each row sets up a fresh record and evaluates one rule. For rule 0, 18 copies exceed the 17 that
// 12.5 reads as, while 17 do not. For rule 2, paper 513 holds through its listed width of 2500
// although the record's own field says 100, and the form at 1500 stays below the limit of 2000.
TEST_F(RuleEvaluation, ScenarioTable) {
  const struct {
    const char* name;
    std::function<void(RuleEvaluation&)> setup;
    int32_t rule;
    int32_t result;
    bool holds;
  } cases[] = {
      {"seventeen copies and collated", [](RuleEvaluation& t) { t.dev_.nCopies = 18, t.dev_.bCollate = 1; }, 0,
       kRuleEvaluated, true},
      {"12.5 reads as 17", [](RuleEvaluation& t) { t.dev_.nCopies = 17, t.dev_.bCollate = 1; }, 0, kRuleEvaluated,
       false},
      {"not collated", [](RuleEvaluation& t) { t.dev_.nCopies = 18, t.dev_.bCollate = 0; }, 0, kRuleEvaluated,
       false},
      {"the custom size", [](RuleEvaluation& t) { t.dev_.nPaperSize = 256; }, 1, kRuleEvaluated, true},
      {"a user paper without the lists", [](RuleEvaluation& t) { t.dev_.nPaperSize = 513; }, 1, kRuleEvaluated,
       false},
      {"a user paper in the lists",
       [](RuleEvaluation& t) { t.hook_papers(), t.dev_.nPaperSize = 513; }, 1, kRuleEvaluated, true},
      {"a server form in the lists",
       [](RuleEvaluation& t) { t.hook_papers(), t.dev_.nPaperSize = 0x1001; }, 1, kRuleEvaluated, true},
      {"a user paper the lists lack",
       [](RuleEvaluation& t) { t.hook_papers(), t.dev_.nPaperSize = 514; }, 1, kRuleEvaluated, false},
      {"no second try on the device option page",
       [](RuleEvaluation& t) {
         // Paper 513 is in the lists and would pass the second try, but a device option index of 0
         // switches that try off. What remains is the plain comparison of 513 with 256, which
         // fails.
         t.hook_papers(), t.dev_.nPaperSize = 513, constraint_call_facts().nDevOptIndex = 0;
       },
       1, kRuleEvaluated, false},
      {"the width field itself", [](RuleEvaluation& t) { t.dev_.sizInUserDefPaperMM.cx = 2100; }, 2,
       kRuleEvaluated, true},
      {"the selected user paper's width",
       [](RuleEvaluation& t) { t.hook_papers(), t.dev_.nPaperSize = 513, t.dev_.sizInUserDefPaperMM.cx = 100; },
       2, kRuleEvaluated, true},
      {"a narrow server form",
       [](RuleEvaluation& t) { t.hook_papers(), t.dev_.nPaperSize = 0x1001, t.dev_.sizInUserDefPaperMM.cx = 100; },
       2, kRuleEvaluated, false},
      {"a feature with no item", [](RuleEvaluation&) {}, 3, UNKNOWN_OPTION, false},
      {"an option the list lacks", [](RuleEvaluation&) {}, 4, UNKNOWN_OPTION, false},
      {"collated", [](RuleEvaluation& t) { t.dev_.bCollate = 1, t.dev_.nDuplex = 1; }, 5, kRuleEvaluated, true},
      {"booklet", [](RuleEvaluation& t) { t.dev_.bCollate = 0, t.dev_.nDuplex = 3; }, 5, kRuleEvaluated, true},
      {"neither", [](RuleEvaluation& t) { t.dev_.bCollate = 0, t.dev_.nDuplex = 1; }, 5, kRuleEvaluated, false},
      {"the locale's paper",
       [](RuleEvaluation& t) { t.dev_.nPaperSize = static_cast<int16_t>(locale_paper_id()); }, 6, kRuleEvaluated,
       true},
      {"a rule past the table", [](RuleEvaluation&) {}, 7, UNKNOWN_OPTION, false},
  };
  const RuleTables tables = uiproc_rule_tables();
  const OEMDEV start = dev_;
  // Saved before the loop because hook_papers replaces the option list on the shared item, and a
  // following row without hooked papers needs the model's own list back.
  const OptionRows model_papers = at(u"PaperSize").options;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigning into dev_ restores the values while keeping its address, so the bound items remain
    // valid. All three resets must come before the setup, which may hook the papers or change the
    // facts again.
    dev_ = start;
    at(u"PaperSize").options = model_papers;
    constraint_call_facts() = {};
    c.setup(*this);
    // Seeded with the opposite of the expected answer, so a call that forgets to write its result
    // cannot pass by luck. For aborted rows the same seed shows that nothing was written.
    bool holds = !c.holds;
    int32_t first = -1;
    // Rule 7 has no entry to take a size from, so it asks for one condition instead of indexing
    // past the rules.
    const int32_t use = c.rule < 7 ? static_cast<int32_t>(tables.rules->rules[static_cast<size_t>(c.rule)].conds.size()) : 1;
    EXPECT_EQ(EvalRuleConditions(tables, nullptr, 0, c.rule, use, false, &first, &holds), c.result);
    if (c.result == kRuleEvaluated) {
      EXPECT_EQ(holds, c.holds);
      // The reported item is the one behind the rule's first condition, whether or not that
      // condition held.
      EXPECT_EQ(first, tables.index->rules[static_cast<size_t>(c.rule)].conds[0]);
    } else {
      EXPECT_EQ(holds, !c.holds) << "an abort writes no result";
    }
  }
}

TEST_F(RuleEvaluation, FewerConditionsLeaveTheRestTrue) {
  const RuleTables tables = uiproc_rule_tables();
  dev_.nCopies = 1, dev_.bCollate = 1;
  bool holds = false;
  // Asks for just the first of rule 0's two conditions, and 1 copy does not exceed 17. The null
  // pointer shows that the first item's index is optional.
  EXPECT_EQ(EvalRuleConditions(tables, nullptr, 0, 0, 1, false, nullptr, &holds), kRuleEvaluated);
  EXPECT_FALSE(holds);
  dev_.nCopies = 18, dev_.bCollate = 0;
  EXPECT_EQ(EvalRuleConditions(tables, nullptr, 0, 0, 1, false, nullptr, &holds), kRuleEvaluated);
  EXPECT_TRUE(holds) << "the condition left out counts as held";
}

TEST_F(RuleEvaluation, AFixedValueBlockFeatureMakesAChangeRulesConditionsFalse) {
  // The block is a 32-bit count followed by 64 bytes for one name. The vector starts zeroed, so
  // the nine copied letters are terminated without copying a terminator.
  std::vector<std::byte> list(4 + 64);
  const uint32_t count = 1;
  std::memcpy(list.data(), &count, sizeof count);
  std::memcpy(list.data() + 4, "staple_op", 9);
  constraint_call_facts().fixed_list = list;
  dev_.nCopies = 18, dev_.bCollate = 1;
  const RuleTables tables = uiproc_rule_tables();
  bool holds = true;
  EXPECT_EQ(EvalRuleConditions(tables, nullptr, 0, 0, 2, false, nullptr, &holds), kRuleEvaluated);
  // 18 collated copies satisfy both conditions of rule 0, yet the outcome is false because its
  // value block sets Staple_op. The listed name is in lower case, so the match ignores case.
  EXPECT_FALSE(holds);
  dev_.bCollate = 0, dev_.nDuplex = 3;
  // Rule 5 sets DoubleSides, which the list does not name. Its first condition fails with
  // collation off, and the booklet value 3 satisfies the second.
  EXPECT_EQ(EvalRuleConditions(tables, nullptr, 0, 5, 2, false, nullptr, &holds), kRuleEvaluated);
  EXPECT_TRUE(holds) << "a rule whose value block is not fixed";
}

TEST_F(RuleEvaluation, TheChangedControlMustBeAmongTheConditionsOnItsOwnTemplate) {
  const RuleTables tables = uiproc_rule_tables();
  HWND page = CreateWindowExW(0, u"STATIC", nullptr, 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(page, nullptr);
  // The window id serves as the template number through which a control id is resolved to an item,
  // so the same control can be known on one page and unknown on another.
  SetWindowLongPtrW(page, GWLP_ID, 100);  // the Basic page shows Copies (1011) and Collate (1014)
  dev_.nCopies = 18, dev_.bCollate = 1;
  bool holds = false;
  EXPECT_EQ(EvalRuleConditions(tables, page, 1011, 0, 2, true, nullptr, &holds), kRuleEvaluated);
  EXPECT_TRUE(holds);
  // Three outcomes must be told apart: the rule was evaluated, the control is known but not among
  // the conditions in use, or the control does not resolve on this template at all.
  EXPECT_EQ(EvalRuleConditions(tables, page, 1014, 0, 1, true, nullptr, &holds), kRuleWithoutChangedControl)
      << "Collate is the second condition, left out";
  EXPECT_EQ(EvalRuleConditions(tables, page, 1286, 0, 2, true, nullptr, &holds), UNKNOWN_OPTION)
      << "DoubleSides is not on this template";
  SetWindowLongPtrW(page, GWLP_ID, 101);
  EXPECT_EQ(EvalRuleConditions(tables, page, 1286, 0, 2, true, nullptr, &holds), kRuleWithoutChangedControl);
  // On template 101 the DoubleSides control does resolve. Rule 0 has no condition on it, but rule
  // 5 names it in its second one, so with both conditions in use the rule is evaluated.
  EXPECT_EQ(EvalRuleConditions(tables, page, 1286, 5, 2, true, nullptr, &holds), kRuleEvaluated);
  DestroyWindow(page);

  // With no page window, the changed control is looked up through the device option index, and an
  // index this large must be rejected before it reaches the feature table. TearDown clears the
  // fact again.
  constraint_call_facts().nDevOptIndex = 100000;
  EXPECT_EQ(EvalRuleConditions(tables, nullptr, 0, 0, 2, true, nullptr, &holds), UNKNOWN_OPTION)
      << "a device option index past the feature table names no item";
}

}  // namespace
