// The constraint engine's start-up tables: the built-in feature option lists,
// the constraint items (one per setting the rules may name, the installed
// options among them), the cache of item positions, the binding-edge item's
// model list and the per-rule index. The engine itself comes with the pages.
#pragma once

#include <common/modeldata/constraint_file.h>
#include <common/tables/devoption_table.h>
#include <common/tables/model_info.h>
#include <common/records/oemdev_record.h>
#include <common/tables/tray_tables.h>

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A feature's built-in option list (144-byte rows ending at an empty keyword).
struct FeatureOptionRow {
  const char* szFeature;  // null ends the table
  const OptionItem* pOptions;
};
std::span<FeatureOptionRow> feature_option_table();  // the end row included
const OptionItem* feature_options(std::string_view feature);
// The default settings builder's choice of cover lists goes into the rows
// "FrontCover_op" and "BackCover_op"; nothing else changes.
void set_cover_option_lists(const CoverOptionLists& lists);

// Option rows of any kind: each begins with OptionHead, row_size apart.
struct OptionRows {
  const std::byte* bytes = nullptr;
  size_t row_size = 0;

  template <class Row>
  static OptionRows of(const Row* rows) {
    return {reinterpret_cast<const std::byte*>(rows), sizeof(Row)};
  }
  size_t count() const;  // rows in front of the end row; 0 for none
  std::string_view keyword(size_t i) const;
};

struct ConstraintItem {
  std::string feature;
  OptionRows options;
};
using ConstraintItemTable = std::vector<ConstraintItem>;

// The built-in control table's features in order; "OptionSetting" stands for
// every installed-option feature of the model.
std::span<const std::string_view> constraint_control_features();

// One item per built-in row, "OptionSetting" expanded into one per device
// option feature (none without a table). The paper items list the model's
// papers and output papers. Null when memory is short.
std::unique_ptr<ConstraintItemTable> BuildConstraintItems(const ModelInfo* info, const DevOptFeature* features);
// The first item of feature, or -1.
int find_constraint_item(const ConstraintItemTable& items, std::string_view feature);

struct ConstraintItemPositionCache {
  int32_t nBindingEdge = 0;
  std::array<int32_t, 12> nItems{};
};
ConstraintItemPositionCache& constraint_item_positions();
void reset_constraint_item_positions();

// Binds the binding-edge item: on four-position models the printer's
// portrait or landscape list by the image's orientation, else the model's
// multifunction list. 0 without an image (or without items), else 1.
int SelectBindingEdgeItem(ConstraintItemTable* items, const ModelInfo* info, const OEMDEV* image);

struct RuleIndexEntry {
  std::vector<int32_t> conds;  // item position of each condition, -1 when no item has its feature
  int32_t target = -1;         // of the rule's target
  bool user_paper = false;     // a condition or the target names the user-defined paper
};
struct RuleKindRun {
  int32_t kind = 0;
  int32_t start = 0;
  int32_t length = 0;
};
struct RuleIndex {
  std::vector<RuleIndexEntry> rules;
  std::vector<RuleKindRun> runs;  // consecutive rules of one kind
};
// Null when there are no rules, no items, or no memory.
std::unique_ptr<RuleIndex> BuildRuleIndex(const ConstraintSet& rules, int32_t rule_count, const ConstraintItemTable* items);
void FreeRuleIndex(std::unique_ptr<RuleIndex>& index);
