// The constraint engine's rules: the per-rule index (item lookup by feature,
// the user-paper flag, the runs of each kind).
#include <constraint_items.h>

#include <common/modeldata/constraint_file.h>

#include <platform/field_text.h>

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

ConstraintCond cond(std::u16string_view feature, std::u16string_view option = u"", int32_t op = CST_OP_EQ) {
  ConstraintCond c{};
  platform::write_wide_field(std::span(c.szFeature), feature);
  platform::write_wide_field(std::span(c.szOption), option);
  c.nOperator = op;
  return c;
}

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
  std::deque<std::vector<ConstraintCond>> cond_storage;
  ConstraintSet set;

  RuleSetBuilder& rule(int32_t kind, std::vector<ConstraintCond> conds, ConstraintCond target = {},
                       ConstraintCond value = {}) {
    const auto& stored = cond_storage.emplace_back(std::move(conds));
    ConstraintRule r;
    r.nKind = kind;
    r.nConds = static_cast<uint8_t>(stored.size());
    r.conds = stored;
    r.TargetA = target;
    r.TargetB = value;
    set.rules.push_back(r);
    set.header.nRules = static_cast<int32_t>(set.rules.size());
    return *this;
  }
};

const ConstraintItemTable kItems = {
    item(1000, "PaperSize"),          item(1040, "OutPaperSize"),      item(1300, "UserPaper_Width"),
    item(1301, "OutUserPaper_Length"), item(1020, "Orientation", "Portrait"), item(1023, "Orientation", "Landscape"),
    item(1046, "BindingEdge_PRN_Portrait"), item(1100, "Staple_op"), item(0, ""),
    item(1200, "AfterTheEnd"),
};

TEST(FindItemByFeature, ExactNamesOptionsOfRadioItemsAndTheBindingEdgeAliases) {
  ModelInfo four{};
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
    EXPECT_EQ(FindItemByFeature(kItems, c.info, c.feature, c.option), c.expected);
  }
  // Names compare over the 32 characters the rule file holds.
  ConstraintItemTable longer = {item(1, std::string(32, 'F') + "tail")};
  EXPECT_EQ(FindItemByFeature(longer, nullptr, std::u16string(32, u'F'), u""), 0);
}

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
  EXPECT_EQ(index->rules[0].conds, (std::vector<int32_t>{0, -1, -1}));
  EXPECT_EQ(index->rules[0].target, 7);
  const bool user_paper[] = {true, true, true, true, true, false, false, true, false, false};
  for (size_t r = 0; r < 10; ++r) EXPECT_EQ(index->rules[r].user_paper, user_paper[r]) << r;
  EXPECT_EQ(index->rules[9].conds, (std::vector<int32_t>{5}));
  EXPECT_EQ(index->rules[9].target, 4) << "the target's option picks the radio item";

  EXPECT_EQ(BuildRuleIndex(b.set, 0, &kItems, nullptr), nullptr);
  EXPECT_EQ(BuildRuleIndex(b.set, b.set.rule_count(), nullptr, nullptr), nullptr);
  const ConstraintItemTable none;
  EXPECT_EQ(BuildRuleIndex(b.set, b.set.rule_count(), &none, nullptr), nullptr);
}

TEST(BuildRuleIndex, EachKindKeepsItsLastRunAndAnUnknownKindEndsTheGrouping) {
  const auto groups = [](std::vector<int32_t> kinds, int32_t count = -1) {
    RuleSetBuilder b;
    for (int32_t k : kinds) b.rule(k, {cond(u"PaperSize", u"A4")}, cond(u"Staple_op"));
    auto index = BuildRuleIndex(b.set, count < 0 ? b.set.rule_count() : count, &kItems, nullptr);
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t kind : kRuleGroupKinds) out.emplace_back(index->group(kind).first, index->group(kind).count);
    EXPECT_EQ(index->groups.back().kind, CST_SENTINEL);
    EXPECT_EQ(index->group(1026).kind, CST_SENTINEL);
    return out;
  };
  using G = std::vector<std::pair<int32_t, int32_t>>;
  EXPECT_EQ(groups({1022, 1022, 1023, 1024, 1024, 1024, 1025}), (G{{0, 2}, {2, 1}, {3, 3}, {6, 1}}));
  EXPECT_EQ(groups({1023, 1023}), (G{{0, 0}, {0, 2}, {0, 0}, {0, 0}}));
  EXPECT_EQ(groups({1022, 1023, 1022, 1022}), (G{{2, 2}, {1, 1}, {0, 0}, {0, 0}}));
  EXPECT_EQ(groups({1022, 1023, 1030, 1024}), (G{{0, 1}, {1, 1}, {0, 0}, {0, 0}}));
  EXPECT_EQ(groups({1022, 1022, 1023, 1023}, 3), (G{{0, 2}, {2, 1}, {0, 0}, {0, 0}}))
      << "only the rules the header counts";
}

}  // namespace
