/*
 * Builds the tables that connect constraint rules to settings and their options. The items come
 * first, made from the fixed feature list, the model and the installed-option table; the binding
 * edge then gets its list by orientation, and the rule index stores positions in that item table.
 * Items point at option rows without owning them, so those tables must outlive the items, and an
 * index must be rebuilt when item positions change.
 */
#include "constraint_items.h"

#include "option_name_tables.h"

#include <platform/text.h>

#include <cstring>
#include <new>

namespace {

// Only the returned lists matter here; the scratch record takes whatever defaults the call writes.
CoverOptionLists printer_covers() {
  OEMDEV scratch{};
  return SetCoverModeDefaults(nullptr, scratch);
}

FeatureOptionRow g_feature_options[] = {
    {"FrontCover_op", printer_covers().front},
    {"BackCover_op", printer_covers().back},
    {nullptr, nullptr},
};

constexpr std::string_view kControlFeatures[] = {
    "PaperSize", "OutPaperSize", "BindingEdge", "FrontCover_op", "BackCover_op", "OptionSetting",
};

ConstraintItemPositionCache g_positions;

constexpr BYTE kLandscape = 2;

}  // namespace

std::span<FeatureOptionRow> feature_option_table() { return g_feature_options; }

const OptionItem* feature_options(std::string_view feature) {
  for (const auto& row : g_feature_options)
    if (row.szFeature && feature == row.szFeature) return row.pOptions;
  return nullptr;
}

// Replaces only the list pointers. Items built earlier keep the pointers they copied, so this has
// to come before BuildConstraintItems to affect them.
void set_cover_option_lists(const CoverOptionLists& lists) {
  for (auto& row : g_feature_options) {
    if (!row.szFeature) break;
    if (std::string_view(row.szFeature) == "FrontCover_op") row.pOptions = lists.front;
    if (std::string_view(row.szFeature) == "BackCover_op") row.pOptions = lists.back;
  }
}

// Counting stops at the first empty keyword, so a non-null table must have its end row.
size_t OptionRows::count() const {
  if (!bytes) return 0;
  size_t n = 0;
  while (!keyword(n).empty()) ++n;
  return n;
}

std::string_view OptionRows::keyword(size_t i) const {
  const char* field = reinterpret_cast<const char*>(bytes + i * row_size + offsetof(OptionHead, szKeyword));
  // The length is bounded by the field, so a keyword that fills it without a terminating null does
  // not run into the next member.
  return std::string_view(field, strnlen(field, sizeof OptionHead{}.szKeyword));
}

std::span<const std::string_view> constraint_control_features() { return kControlFeatures; }

std::unique_ptr<ConstraintItemTable> BuildConstraintItems(const ModelInfo* info, const DevOptFeature* features) {
  try {
    auto items = std::make_unique<ConstraintItemTable>();
    for (std::string_view feature : kControlFeatures) {
      if (feature == "OptionSetting") {
        for (const DevOptFeature& f : table_rows(features))
          items->push_back({std::string(f.head.szKeyword, strnlen(f.head.szKeyword, sizeof f.head.szKeyword)),
                            OptionRows::of(f.pOptions.get())});
        continue;
      }
      // BindingEdge leaves here without options, since its list depends on the document's
      // orientation; SelectBindingEdgeItem supplies it.
      ConstraintItem item{std::string(feature), {}};
      if (feature == "PaperSize" && info) item.options = OptionRows::of(info->pPaperInfo.get());
      if (feature == "OutPaperSize" && info) item.options = OptionRows::of(info->pOutPaperSize.get());
      if (const OptionItem* list = feature_options(feature)) item.options = OptionRows::of(list);
      items->push_back(std::move(item));
    }
    return items;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// ASCII case is ignored and the first match wins, so a repeated feature name resolves to its
// earliest item.
int find_constraint_item(const ConstraintItemTable& items, std::string_view feature) {
  for (size_t i = 0; i < items.size(); ++i)
    if (platform::iequals_ascii(items[i].feature, feature)) return static_cast<int>(i);
  return -1;
}

ConstraintItemPositionCache& constraint_item_positions() { return g_positions; }
void reset_constraint_item_positions() { g_positions = {}; }

int SelectBindingEdgeItem(ConstraintItemTable* items, const ModelInfo* info, const OEMDEV* image) {
  if (!image || !items) return 0;
  const int at = find_constraint_item(*items, "BindingEdge");
  // A table without this item has nothing to bind, which still counts as success.
  if (at < 0) return 1;
  ConstraintItem& item = (*items)[static_cast<size_t>(at)];
  if (info && info->fsBindingEdge) {
    // Only the value 2 selects the landscape list. The choice is made at the time of the call, so
    // a changed orientation needs another call.
    const bool landscape = image->nOrientation == kLandscape;
    item.options = landscape ? OptionRows::of(option_name::BindingEdge_PRN_Landscape.data())
                             : OptionRows::of(option_name::BindingEdge_PRN_Portrait.data());
  } else {
    item.options = OptionRows::of(info ? info->pBindingEdge_MFP.get() : nullptr);
  }
  return 1;
}

std::unique_ptr<RuleIndex> BuildRuleIndex(const ConstraintSet& rules, int32_t rule_count, const ConstraintItemTable* items) {
  if (rule_count <= 0 || !items || items->empty()) return nullptr;
  try {
    auto index = std::make_unique<RuleIndex>();
    // The declared count may exceed the rules actually held; the smaller number bounds the loop.
    const size_t n = std::min(static_cast<size_t>(rule_count), rules.rules.size());
    const int paper = find_constraint_item(*items, "PaperSize");
    auto position = [&](const ConstraintCond& cond) {
      return find_constraint_item(*items, platform::to_utf8(cond.feature()));
    };
    auto names_user_paper = [&](const ConstraintCond& cond) {
      // The test for paper >= 0 matters because an unknown feature also has position -1; without
      // it, such a condition would match a missing PaperSize item.
      return paper >= 0 && position(cond) == paper && platform::iequals_ascii(cond.option(), u"UserPaper");
    };
    for (size_t r = 0; r < n; ++r) {
      const ConstraintRule& rule = rules.rules[r];
      RuleIndexEntry entry;
      for (const ConstraintCond& cond : rule.conds) {
        // An unknown feature is stored as -1 rather than dropped, so the positions stay parallel
        // to the rule's conditions.
        entry.conds.push_back(position(cond));
        entry.user_paper = entry.user_paper || names_user_paper(cond);
      }
      entry.target = position(rule.TargetA);
      entry.user_paper = entry.user_paper || names_user_paper(rule.TargetA);
      index->rules.push_back(std::move(entry));
      // A new run starts whenever the kind changes, and rule order is kept. Kinds 1, 1, 2, 1 give
      // three runs, starting at 0, 2 and 3 with lengths 2, 1 and 1.
      if (index->runs.empty() || index->runs.back().kind != rule.nKind)
        index->runs.push_back({rule.nKind, static_cast<int32_t>(r), 0});
      ++index->runs.back().length;
    }
    return index;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void FreeRuleIndex(std::unique_ptr<RuleIndex>& index) { index.reset(); }
