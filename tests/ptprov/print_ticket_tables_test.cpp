// Each table source checks its own tables at compile time; these checks span
// the groups: the converter registers every group into one dictionary per
// kind, keeping the first entry of a name, and writes every field into one
// record.
#include <common/ptmodel/print_ticket_tables.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using std::string;

std::vector<string> block_options(std::span<const OptionMapRow> map, std::string_view feature) {
  std::vector<string> names;
  for (size_t i = 0; map[i].pszName; ++i) {
    if (map[i].nValue != kFeatureRowValue || feature != map[i].pszName) continue;
    for (size_t j = i + 1; map[j].pszName && map[j].nValue != kFeatureRowValue; ++j) names.push_back(map[j].pszName);
    break;
  }
  return names;
}

bool has_block(std::span<const OptionMapRow> map, std::string_view feature) {
  for (size_t i = 0; map[i].pszName; ++i)
    if (map[i].nValue == kFeatureRowValue && feature == map[i].pszName) return true;
  return false;
}

TEST(PrintTicketTables, GroupsComeInRegistrationOrderWithTheirRowCounts) {
  // Rows as registration passes them: layout, option map, feature list and
  // parameter texts, end rows included.
  const struct {
    std::string_view group;
    size_t fields, map, features, parameter_texts;
  } expected[] = {
      {"Basic", 76, 804, 77, 160}, {"Layout", 30, 91, 30, 90},  {"Finishing", 25, 121, 25, 30}, {"Cover", 13, 68, 14, 10},
      {"Stamp", 99, 536, 103, 240}, {"Quality", 94, 309, 95, 320}, {"Other", 5, 10, 5, 20},
  };
  ASSERT_EQ(std::size(PrintTicketGroups), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const auto& g = PrintTicketGroups[i];
    SCOPED_TRACE(expected[i].group);
    EXPECT_EQ(g.pszGroup, expected[i].group);
    EXPECT_EQ(g.fields.size(), expected[i].fields);
    EXPECT_EQ(g.option_map.size(), expected[i].map);
    EXPECT_EQ(g.features.size(), expected[i].features);
    EXPECT_EQ(g.parameters.size() * kParameterDefTexts, expected[i].parameter_texts);
    EXPECT_EQ(g.fields.back().pszName, nullptr);
    EXPECT_EQ(g.option_map.back().pszName, nullptr);
    EXPECT_EQ(g.features.back().pszName, nullptr);
    EXPECT_EQ(g.parameters.back().pszName, nullptr);
  }
  EXPECT_EQ(PrintTicketGroups[0].option_map.data(), BasicOptionMap);
  EXPECT_EQ(PrintTicketGroups[3].option_map.data(), CoverOptionMap);
}

// A name in two groups would lose its later entry in the converter's
// dictionaries: its field, its options or its limits would be the other
// group's.
TEST(PrintTicketTables, NamesAreUniqueAcrossGroups) {
  std::map<string, string> features, fields, parameters, blocks;
  for (const auto& g : PrintTicketGroups) {
    for (const auto& f : g.features) {
      if (!f.pszName) continue;
      EXPECT_TRUE(features.emplace(f.pszName, g.pszGroup).second) << f.pszName;
    }
    for (const auto& f : g.fields) {
      if (!f.pszName) continue;
      EXPECT_TRUE(fields.emplace(f.pszName, g.pszGroup).second) << f.pszName;
    }
    for (const auto& p : g.parameters) {
      if (!p.pszName) continue;
      EXPECT_TRUE(parameters.emplace(p.pszName, g.pszGroup).second) << p.pszName;
    }
    for (const auto& r : g.option_map) {
      if (!r.pszName || r.nValue != kFeatureRowValue) continue;
      EXPECT_TRUE(blocks.emplace(r.pszName, g.pszGroup).second) << r.pszName;
    }
  }
  EXPECT_EQ(features.size(), 76u + 29 + 24 + 13 + 102 + 94 + 4);
}

// Every feature writes its own bytes of the record; the two font box
// features alone share the watermark's frame field.
TEST(PrintTicketTables, FieldsOfDifferentFeaturesDoNotOverlap) {
  struct Field {
    int64_t begin, end;
    string name;
  };
  std::vector<Field> all;
  for (const auto& g : PrintTicketGroups)
    for (const auto& f : g.fields)
      if (f.pszName) all.push_back({f.nOffset, f.nOffset + f.nSize, f.pszName});
  std::sort(all.begin(), all.end(), [](const Field& a, const Field& b) { return a.begin < b.begin; });
  std::vector<std::pair<string, string>> shared;
  for (size_t i = 1; i < all.size(); ++i) {
    if (all[i].begin >= all[i - 1].end) continue;
    shared.emplace_back(all[i - 1].name, all[i].name);
    EXPECT_EQ(all[i].begin, all[i - 1].begin);
    EXPECT_EQ(all[i].end, all[i - 1].end);
  }
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(std::set<string>({shared[0].first, shared[0].second}),
            std::set<string>({"PageZQdmWatermarkTextFontBox", "PageZQdmWatermarkTextFontBoxType"}));
}

// The model data may rebuild only features registered with options, each in
// the group whose map holds its block.
TEST(PrintTicketTables, ModelMergedFeaturesAreOptionFeaturesOfTheirGroups) {
  std::set<string> seen;
  for (const char* name : ModelMergedFeatures) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(seen.insert(name).second);
    int groups = 0;
    for (const auto& g : PrintTicketGroups) {
      for (const auto& f : g.features) {
        if (!f.pszName || std::string_view(f.pszName) != name) continue;
        ++groups;
        EXPECT_GE(f.nKind, 0);
        EXPECT_TRUE(has_block(g.option_map, name));
      }
    }
    EXPECT_EQ(groups, 1);
  }
  EXPECT_EQ(seen.size(), 69u);
  EXPECT_TRUE(seen.count("JobZQdmOHPInterleaveTray"));
  EXPECT_TRUE(seen.count("PageZQdmOutputHalfPaperSize"));
}

// The paper templates name the options of the paper maps, in the same order.
TEST(PrintTicketTables, PaperTemplatesFollowThePaperOptions) {
  std::map<string, std::vector<string>> templates;
  std::map<string, int> blocks;
  string feature;
  for (size_t i = 0; OptionPropertyTemplates[i].pszText; ++i) {
    const auto& row = OptionPropertyTemplates[i];
    if (row.nCount > 0 && *row.pszName) {
      feature = row.pszName;
      ++blocks[feature];
    } else if (row.nCount > 0 && blocks[feature] == 1) {
      templates[feature].push_back(row.pszText);
    }
  }
  auto papers = block_options(BasicOptionMap, "PageZQdmPaperSize");
  ASSERT_EQ(papers.size(), 61u);
  EXPECT_EQ(templates["PageZQdmPaperSize"], papers);
  EXPECT_EQ(templates["PageZQdmOutputPaperSize"], papers);
  // The output paper map offers two more options ahead of the sizes; they
  // carry no template of their own.
  auto outputs = block_options(BasicOptionMap, "PageZQdmOutputPaperSize");
  EXPECT_EQ(std::vector<string>(outputs.begin() + 2, outputs.end()), papers);
  EXPECT_EQ(blocks["PageZQdmWatermarkTextFontColor"], 2);
  EXPECT_EQ(templates["JobZQdmSeparatePage"], std::vector<string>{"ON"});
}

}  // namespace
