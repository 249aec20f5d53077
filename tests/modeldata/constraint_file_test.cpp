// The constraint file reader on the compiled rules and on files built here.
#include "image_writer.h"

#include <common/modeldata/constraint_file.h>

#include <platform/files.h>
#include <platform/loader.h>
#include <platform/root.h>

#include <support/temp_root.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <filesystem>

using modeldata_test::ImageWriter;

namespace {

// A rule as a test spells it out: conditions as feature and option pairs, tokens exactly as they
// go to the file, valid or not, and for the actions just how many there are.
struct RuleDef {
  int32_t kind;
  std::vector<std::pair<std::u16string, std::u16string>> conds;
  std::vector<int32_t> tokens;
  int actions;
};

// The record starts zeroed, and those zeros end the two names. Nothing checks the lengths, so a
// name has to be shorter than its fixed field.
ConstraintCond cond(std::u16string_view feature, std::u16string_view option, int32_t op = CST_OP_EQ) {
  ConstraintCond c{};
  for (size_t i = 0; i < feature.size(); ++i) c.szFeature[i].set(feature[i]);
  for (size_t i = 0; i < option.size(); ++i) c.szOption[i].set(option[i]);
  c.nOperator = op;
  return c;
}

// Header, then the four tables one after the other, as the rules give them.
std::vector<std::byte> constraint_file(const std::vector<RuleDef>& rules) {
  ImageWriter w;
  // The header's place is reserved first and filled by the patch at the end, because the table
  // offsets and totals are known only once the tables have been written.
  w.zeros(sizeof(ConstraintFileHeader));
  ConstraintFileHeader h{};
  h.nRules = static_cast<int32_t>(rules.size());
  h.dwRules = w.size();
  for (const auto& r : rules) {
    ConstraintRuleRecord rec{};
    rec.nKind = r.kind;
    // Conditions and actions are counted in one byte per rule, so a test rule has to stay at 255
    // or fewer of each; the token count has four bytes.
    rec.nConds = static_cast<uint8_t>(r.conds.size());
    rec.nTokens = static_cast<int32_t>(r.tokens.size());
    rec.TargetA = cond(u"Staple", u"");
    rec.TargetB = cond(u"Staple", u"StapleOff", 0);
    rec.nActions = static_cast<uint8_t>(r.actions);
    w.append(rec);
  }
  // All conditions of rule 0 come first, then those of rule 1, and so on. The rule records are
  // given counts but no start positions, so this order is what ties a condition to its rule;
  // tokens and actions follow the same scheme.
  h.dwConds = w.size();
  for (const auto& r : rules)
    for (const auto& [f, o] : r.conds) {
      w.append(cond(f, o));
      h.nConds = h.nConds + 1;
    }
  h.dwTokens = w.size();
  for (const auto& r : rules)
    for (int32_t t : r.tokens) {
      Le<int32_t> v;
      v.set(t);
      w.append(v);
      h.nTokens = h.nTokens + 1;
    }
  h.dwActions = w.size();
  // The argument counts on across rules instead of starting again, so it tells which entry of the
  // whole action table a view points at: the first action of the file carries 1.
  int32_t arg = 0;
  for (const auto& r : rules)
    for (int a = 0; a < r.actions; ++a) {
      ConstraintAction act{};
      act.nCode = CST_ACT_CSTMSG;
      act.nArg = ++arg;
      w.append(act);
      h.nActions = h.nActions + 1;
    }
  std::memcpy(h.szVersionKey, "Ver_Cst", 7);
  std::memcpy(h.szVersion, "5", 1);
  w.patch(0, h);
  return w.bytes;
}

// Failures to open and failures to parse come out the same way. The reader ends with this
// function, so the returned set has to hold its own tables and not point into the image.
Result<ConstraintSet> read_bytes(std::vector<std::byte> bytes) {
  auto reader = VPD_OpenImage(std::move(bytes));
  if (!reader) return reader.error();
  return read_constraint_file(*reader->get());
}

// An empty set still has one zeroed element in each table, and rule 0 views those elements, so
// rules.size() is 1 while rule_count() is 0. An ASSERT that fails here leaves this helper, not the
// test that called it.
void expect_empty_set(const ConstraintSet& set) {
  EXPECT_EQ(set.rule_count(), 0);
  ASSERT_EQ(set.rules.size(), 1u);
  ASSERT_EQ(set.conds.size(), 1u);
  ASSERT_EQ(set.tokens.size(), 1u);
  ASSERT_EQ(set.actions.size(), 1u);
  EXPECT_EQ(set.rules[0].nKind, 0);
  EXPECT_EQ(set.rules[0].conds.data(), set.conds.data());
  EXPECT_EQ(set.rules[0].tokens.data(), set.tokens.data());
  EXPECT_EQ(set.rules[0].actions.data(), set.actions.data());
  EXPECT_EQ(set.tokens[0], 0);
  EXPECT_EQ(set.actions[0].nCode.get(), 0);
}

// The rules of the model's source, one per "rule:" line.
int32_t source_rule_count() {
  std::ifstream in(testing_support::source_dir() / "model/tarvin6275/psuiplug/rules.vpds");
  int32_t n = 0;
  // rfind with position 0 can match at the start of the line alone, so this is a prefix test whose
  // true or false is added as 1 or 0. A source that can't be opened gives 0, which is why the test
  // of the compiled rules first asks for more than 0.
  for (std::string line; std::getline(in, line);) n += line.rfind("rule:", 0) == 0;
  return n;
}

TEST(ConstraintFile, ReadsTheCompiledRules) {
  auto set = read_constraint_file(platform::os_path(testing_support::build_driver_dir() / "psuiplug.VPD"));
  ASSERT_TRUE(set) << set.error().message;
  EXPECT_STREQ(set->header.szVersionKey, "Ver_Cst");
  EXPECT_STREQ(set->header.szVersion, "5");
  ASSERT_GT(source_rule_count(), 0);
  ASSERT_EQ(set->rule_count(), source_rule_count());
  // Posters are not printed as booklets: "Nup == NupOn and (Nup_op == 2x2 or
  // Nup_op == 3x3 or Nup_op == 4x4)".
  const ConstraintRule* poster = nullptr;
  // The loop does not stop at a match, so the last fitting rule is the one examined. The check for
  // empty conditions has to come before conds[0] is touched.
  for (const ConstraintRule& r : set->rules)
    if (r.nKind == CST_KIND_PROHIBIT && r.TargetB.option() == u"Booklet" && !r.conds.empty() &&
        r.conds[0].feature() == u"Nup")
      poster = &r;
  ASSERT_NE(poster, nullptr);
  EXPECT_EQ(poster->TargetA.feature(), u"DoubleSides");
  EXPECT_EQ(poster->TargetB.feature(), u"DoubleSides");
  // Conditions are numbered in the order of the rule's text: 0 is NupOn, 1 is 2x2, 2 is 3x3 and 3
  // is 4x4. The tokens refer to them by these numbers and put each operator after its operands.
  ASSERT_EQ(poster->conds.size(), 4u);
  EXPECT_EQ(poster->conds[0].option(), u"NupOn");
  EXPECT_EQ(poster->conds[2].feature(), u"Nup_op");
  EXPECT_EQ(poster->conds[2].option(), u"3x3");
  EXPECT_EQ(poster->conds[3].nOperator.get(), CST_OP_EQ);
  // a and ((b or c) or d)
  EXPECT_EQ(std::vector<int32_t>(poster->tokens.begin(), poster->tokens.end()),
            (std::vector<int32_t>{0, 1, 2, CST_TOK_OR, 3, CST_TOK_OR, CST_TOK_AND, CST_TOK_END}));
  ASSERT_EQ(poster->actions.size(), 2u);
  EXPECT_EQ(poster->actions[0].nCode.get(), CST_ACT_CSTMSG);
  EXPECT_EQ(poster->actions[0].nArg.get(), 15);
  EXPECT_EQ(poster->actions[1].nCode.get(), CST_ACT_STOPICON);
  EXPECT_EQ(set->rules.back().nKind, CST_KIND_NOTICE);
  EXPECT_EQ(set->rules.back().actions[0].nCode.get(), CST_ACT_EVAL);
}

TEST(ConstraintFile, RulesPointAtConsecutiveRuns) {
  auto set = read_bytes(constraint_file({
      {CST_KIND_CHANGE, {{u"A", u"1"}, {u"B", u"2"}}, {}, 0},
      {CST_KIND_CHANGE, {}, {}, 0},
      {CST_KIND_CHANGE, {{u"C", u"3"}, {u"D", u"4"}, {u"E", u"5"}}, {}, 0},
  }));
  ASSERT_TRUE(set) << set.error().message;
  // Rule 0 has two conditions, so rule 1 begins at entry 2. Rule 1 has none and takes up no room,
  // so rule 2 begins at the same entry.
  EXPECT_EQ(set->rules[1].conds.data(), set->rules[0].conds.data() + 2);
  EXPECT_EQ(set->rules[2].conds.data(), set->rules[1].conds.data());
  EXPECT_EQ(set->rules[2].conds[2].feature(), u"E");

  auto tokens = read_bytes(constraint_file({
      {CST_KIND_PROHIBIT, {{u"A", u"1"}}, {0}, 0},
      {CST_KIND_PROHIBIT, {{u"A", u"1"}, {u"B", u"2"}}, {0, 1, CST_TOK_AND, CST_TOK_END}, 1},
      {CST_KIND_PROHIBIT, {{u"A", u"1"}, {u"B", u"2"}}, {0, 1}, 1},
  }));
  ASSERT_TRUE(tokens) << tokens.error().message;
  // The rules before it hold 1 + 4 = 5 tokens and 0 + 1 = 1 action, so rule 2 starts at token 5
  // and action 1, whose argument is 2. Token lists without an end token are accepted here, even
  // {0, 1}, which leaves two operands uncombined.
  EXPECT_EQ(tokens->rules[2].tokens.data(), tokens->tokens.data() + 5);
  EXPECT_EQ(tokens->rules[2].actions.data(), tokens->actions.data() + 1);
  EXPECT_EQ(tokens->rules[2].actions[0].nArg.get(), 2);
}

TEST(ConstraintFile, FileEndingInsideTheActionTableGivesZeroActions) {
  auto bytes = constraint_file({{CST_KIND_PROHIBIT, {{u"A", u"1"}}, {0, CST_TOK_END}, 3}});
  // Three actions of 8 bytes make 24, so the 12 bytes left hold the first action and the code of
  // the second.
  bytes.resize(bytes.size() - 12);  // the second action half gone, the third entirely
  auto set = read_bytes(bytes);
  ASSERT_TRUE(set) << set.error().message;
  // The rule still reports the three actions its record promises; whatever the file no longer
  // holds reads as zero.
  ASSERT_EQ(set->rules[0].actions.size(), 3u);
  EXPECT_EQ(set->rules[0].actions[0].nArg.get(), 1);
  EXPECT_EQ(set->rules[0].actions[1].nCode.get(), CST_ACT_CSTMSG);
  EXPECT_EQ(set->rules[0].actions[1].nArg.get(), 0);
  EXPECT_EQ(set->rules[0].actions[2].nCode.get(), 0);
}

TEST(ConstraintFile, RejectsDamagedFiles) {
  const auto good = constraint_file({
      {CST_KIND_CHANGE, {{u"A", u"1"}, {u"B", u"2"}}, {0, 1, CST_TOK_OR, CST_TOK_END}, 1},
      {CST_KIND_NOTICE, {{u"C", u"3"}}, {0, CST_TOK_END}, 1},
  });
  const uint32_t rule1 = sizeof(ConstraintFileHeader) + sizeof(ConstraintRuleRecord);
  // The header keeps the position of the token table at byte 28. Tokens are 4 bytes each, so
  // tokens_at + 4 is the second token of rule 0 and tokens_at + 16, after its four tokens, is the
  // first one of rule 1.
  const uint32_t tokens_at = load_le<uint32_t>(good.data() + 28);
  struct Case {
    const char* name;
    uint32_t at;
    uint32_t value;
    int width;
  } const cases[] = {
      {"negative rule count", 0, 0xFFFFFFFFu, 4},
      {"rule count beyond any file", 0, 0x7FFFFFFF, 4},
      {"condition count beyond any file", 12, 0x10000000, 4},
      {"rule conditions run past the table", rule1 + 4, 200, 1},
      {"rule tokens run past the table", rule1 + 12, 100, 4},
      {"negative token count", rule1 + 12, 0xFFFFFFFFu, 4},
      {"rule actions run past the table", rule1 + 284, 2, 1},
      {"token names a condition the rule lacks", tokens_at + 4, 7, 4},
      {"token equal to the rule's condition count", tokens_at + 4, 2, 4},
      {"token names a negative condition", tokens_at, 0xFFFFFFFEu, 4},
      {"operator without operands", tokens_at, CST_TOK_AND, 4},
      {"end of an empty expression", tokens_at + 16, CST_TOK_END, 4},
  };
  // Each case damages a fresh copy in one place, so a rejection can be put down to that value. The
  // action case differs from the cut file above: there the bytes were missing, here rule 1 asks
  // for two actions when the header's total of 2 leaves it one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = good;
    // One-byte counts are written as one byte, since a four-byte store would also change the
    // fields beside them.
    if (c.width == 1) bytes[c.at] = static_cast<std::byte>(c.value);
    else store_le<uint32_t>(bytes.data() + c.at, c.value);
    auto set = read_bytes(bytes);
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error().code, HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
  }
  EXPECT_FALSE(read_bytes(std::vector<std::byte>(good.begin(), good.begin() + 200)));  // header cut short

  // A stack deeper than the engine's.
  RuleDef deep{CST_KIND_CHANGE, {}, {}, 0};
  // Twenty-one operands with no operator between them would all be on the stack at once. Twenty
  // are accepted below, which fixes the limit exactly.
  for (int i = 0; i < 21; ++i) {
    deep.conds.push_back({u"A", u"1"});
    deep.tokens.push_back(i);
  }
  EXPECT_FALSE(read_bytes(constraint_file({deep})));
  // The condition goes together with its token, so that the shorter rule is well formed and depth
  // is the one thing that differs.
  deep.conds.pop_back();
  deep.tokens.pop_back();
  EXPECT_TRUE(read_bytes(constraint_file({deep})));
}

TEST(ConstraintFile, UnusableFileInstallsTheEmptySet) {
  testing_support::TempRoot root(false);
  const auto dir = root.path();
  // The folder holds no file yet. The loader reports neither this nor the damage below as an
  // error: the caller gets a set it can use, one without rules.
  expect_empty_set(load_constraint_file_at(platform::os_path(dir / "psuiplug.VPD")));
  // Token 5 names a condition that a rule with a single condition does not have, so the file opens
  // but its content is refused.
  auto bytes = constraint_file({{CST_KIND_CHANGE, {{u"A", u"1"}}, {5, CST_TOK_END}, 0}});
  ASSERT_TRUE(platform::write_file_atomic(dir / "psuiplug.VPD", bytes));
  expect_empty_set(load_constraint_file_at(platform::os_path(dir / "psuiplug.VPD")));
  expect_empty_set(InstallEmptyConstraints());
}

// The file is looked for beside the module that loads it.
TEST(ConstraintFile, LoadsTheFileBesideTheModule) {
  testing_support::TempRoot root(false);
  const auto dir = root.path() / "lib";
  std::filesystem::create_directories(dir);
  // Copying the library gives a module in a folder the test controls, so the constraint file can
  // be absent at first and be added later.
  std::filesystem::copy_file(std::filesystem::path(MODELDATA_PROBE), dir / "probe.so");
  const auto path = platform::os_path(dir / "probe.so");
  HMODULE module = LoadLibraryW(path.c_str());
  ASSERT_NE(module, nullptr);
  // The same loaded module is asked twice, before and after the file is copied in. The second
  // answer has to show the new file, so the first, empty one must not be remembered.
  expect_empty_set(LoadConstraintFile(module));
  std::filesystem::copy_file(testing_support::build_driver_dir() / "psuiplug.VPD", dir / "psuiplug.VPD");
  ConstraintSet set = LoadConstraintFile(module);
  EXPECT_EQ(set.rule_count(), source_rule_count());
  ASSERT_GE(set.rule_count(), 3);
  // The third rule's conditions begin after those of the first two. The distance is taken before
  // the move, since the old set can't be relied on afterwards.
  const size_t third = set.rules[0].conds.size() + set.rules[1].conds.size();
  // Moving the set keeps every rule's view of the tables.
  ConstraintSet moved = std::move(set);
  EXPECT_EQ(moved.rules[2].conds.data(), moved.conds.data() + third);
  FreeLibrary(module);
}

}  // namespace
