/*
 * Turns the built-in control rows, the model's option lists and the device options into one table
 * of constraint items, and resolves the names in constraint rules to positions in that table.
 * BuildConstraintItems comes first, since BuildRuleIndex, the lookups and the binding-edge
 * functions all work on its result. Positions are plain indexes, so they hold only while the table
 * keeps its order. The positions of some items are also kept in process-wide state, which the
 * build fills and binding_edge_item completes on first use.
 */
#include "constraint_items.h"

#include "control_ids.h"
#include "devproc_binding.h"
#include "option_name_tables.h"
#include "settings_rules.h"

#include <common/records/record_text.h>

#include <platform/text.h>

#include <cstring>
#include <new>

namespace {

constexpr ControlTableRow kControlTable[] = {
#include "control_table_rows.inc"
};
// A row added to or removed from the include stops the build until this count is changed with it.
static_assert(std::size(kControlTable) == 348);


ConstraintItemPositions g_positions;

bool named(std::string_view a, std::string_view b) { return platform::iequals_ascii(a, b); }

// The features whose list is the model's own.
struct ModelList {
  std::string_view feature;
  // A lambda without captures converts to this plain function pointer, so each entry can pick a
  // different member of ModelInfo, whatever its row type.
  OptionRows (*rows)(const ModelInfo&);
};
#define MODEL_LIST(feature, member) \
  ModelList { feature, [](const ModelInfo& m) { return OptionRows::of(m.member.get()); } }
const ModelList kModelLists[] = {
    MODEL_LIST("PaperSize", pPaperInfo),
    MODEL_LIST("OutPaperSize", pOutPaperSize),
    MODEL_LIST("InTray", pInTray),
    MODEL_LIST("FCoverTray", pFCoverTray),
    MODEL_LIST("BCoverTray", pBCoverTray),
    MODEL_LIST("SeparatePageTray", pSeparatePageTray),
    MODEL_LIST("OHPIntTray", pOHPIntTray),
    MODEL_LIST("PIFrontCover_op", pPIFrontCover),
    MODEL_LIST("PIBackCover_op", pPIBackCover),
    MODEL_LIST("MediaType", pMediaType),
    MODEL_LIST("MediaType_Tray1", pMediaType),
    MODEL_LIST("MediaType_Tray2", pMediaType),
    MODEL_LIST("MediaType_Tray3", pMediaType),
    MODEL_LIST("MediaType_Tray4", pMediaType),
    MODEL_LIST("MediaType_LCT", pMediaType),
    MODEL_LIST("MediaType_Manual", pMediaType),
    MODEL_LIST("Resolution", pResolution),
    MODEL_LIST("Combination_op", pCombination),
    MODEL_LIST("Staple_op", pStaple),
    MODEL_LIST("HolePunch_op", pHolePunch),
    MODEL_LIST("Folding_op", pFolding),
    MODEL_LIST("OutputTray", pOutputTray),
    MODEL_LIST("OutputOrder", pOutputOrder),
    MODEL_LIST("Collate", pCollate),
    MODEL_LIST("OHP_Interleave_op", pOHP_Interleave),
    MODEL_LIST("PaperArrangement", pPaperArrangement),
};
#undef MODEL_LIST

// Sources are tried in a fixed order: devproc for rows flagged bDevList, then the model's own
// lists, then the built-in table. The result only points at rows owned elsewhere, so those must
// outlive the items.
OptionRows option_list(const ControlTableRow& row, const ModelInfo* info) {
  if (row.bDevList) {
    // devproc's answer; its export takes no arguments and names no list.
    auto items = devproc_calls().DDProc_FeatureNameItemTable;
    // A missing export and a null answer both end as null bytes, which count() reports as 0 rows.
    return OptionRows::of(static_cast<const OptionItem*>(items ? items() : nullptr));
  }
  // A feature listed here never falls through to the built-in table: without a model its list is
  // simply empty.
  for (const ModelList& list : kModelLists)
    if (named(row.szFeature, list.feature)) return info ? list.rows(*info) : OptionRows{};
  return feature_options(row.szFeature);
}

// Fills only what the row itself decides. The option list is left to the caller, and the field
// binding and pending value stay at their defaults.
ConstraintItem item_of(const ControlTableRow& row, const ModelInfo* info) {
  ConstraintItem item;
  item.nCtrlId = row.nCtrlId;
  item.nCompanionIds = row.nCompanionIds;
  item.nStopIconId = RowStopIconId(row, info);
  item.nPageIds = row.nPageIds;
  item.nType = row.nType;
  item.feature = row.szFeature;
  item.option = row.szOption;
  item.bDevList = row.bDevList;
  return item;
}

// The slot is overwritten at each match, so when several items share a feature the last one is
// remembered: matches at 3 and 7 leave 7. The lookups by name or id below return the first
// instead.
void remember(const ConstraintItem& item, int32_t at) {
  struct Remembered {
    std::string_view feature;
    int32_t ConstraintItemPositions::*slot;
  };
  // nBindingEdge has no row here because binding_edge_item finds it by control id.
  static constexpr Remembered kRemembered[] = {
      {"PaperSize", &ConstraintItemPositions::nPaperSize},
      {"OutPaperSize", &ConstraintItemPositions::nOutPaperSize},
      {"Resolution", &ConstraintItemPositions::nResolution},
      {"Staple_op", &ConstraintItemPositions::nStaple_op},
      {"HolePunch_op", &ConstraintItemPositions::nHolePunch_op},
      {"UserPaper_Width", &ConstraintItemPositions::nUserPaper_Width},
      {"UserPaper_Length", &ConstraintItemPositions::nUserPaper_Length},
      {"OutUserPaper_Width", &ConstraintItemPositions::nOutUserPaper_Width},
      {"OutUserPaper_Length", &ConstraintItemPositions::nOutUserPaper_Length},
      {"ColAdj_Smoothing", &ConstraintItemPositions::nColAdj_Smoothing},
      {"HeaderFooter", &ConstraintItemPositions::nHeaderFooter},
  };
  for (const Remembered& r : kRemembered)
    if (item.feature == r.feature) g_positions.*r.slot = at;
}

bool dropped(const ControlTableRow& row, const ModelInfo* info) {
  if (row.szFeature == "NME_Color" || row.szFeature == "NME_Density") return true;
  const bool numbering =
      row.szFeature == "NME_Type" || row.szFeature == "NME_PagetoPrint" || row.szFeature == "NME_StartNumber";
  // Without a model the numbering rows are dropped too, as if the model lacked the feature.
  return numbering && !(info && info->fsHeaderFooterNumber_Number);
}

}  // namespace

std::span<const ControlTableRow> control_table() { return kControlTable; }

// The icon goes to 0 only for the features named here; a null model counts as lacking them all,
// while other rows keep their icon.
int32_t RowStopIconId(const ControlTableRow& row, const ModelInfo* info) {
  const std::string_view f = row.szFeature;
  const bool missing = (f == "PaperOption1" && !(info && info->fsPaperOption1)) ||
                       (f == "PaperOption2" && !(info && info->fsPaperOption2)) ||
                       ((f == "OHP_Interleave" || f == "OHP_Interleave_op" || f == "OHPIntTray") &&
                        !(info && info->fsOHP_Interleave)) ||
                       (f == "TonerSave" && !(info && info->fsTonerSave)) ||
                       (f == "ColorSeparation" && !(info && info->fsColorSeparation));
  return missing ? 0 : row.nStopIconId;
}

// The list has no stored length: its end is the first row with an empty keyword. A new list must
// therefore carry such a row, or the walk runs past its memory. Each call walks the whole list, so
// loops should keep the result.
size_t OptionRows::count() const {
  if (!bytes) return 0;
  size_t n = 0;
  while (!keyword(n).empty()) ++n;
  return n;
}

// The view points into the row itself and lives only as long as the list. i is not checked here;
// callers stay below count().
std::string_view OptionRows::keyword(size_t i) const {
  const char* field = reinterpret_cast<const char*>(bytes + i * row_size + offsetof(OptionHead, szKeyword));
  // strnlen stops at the field's size, so a keyword that fills the field without a NUL is still
  // read whole.
  return std::string_view(field, strnlen(field, sizeof OptionHead{}.szKeyword));
}

int32_t OptionRows::value(size_t i) const {
  int32_t v = 0;
  // Copied bytewise because rows are addressed as raw bytes at a variable stride, which avoids
  // reading through a pointer of the wrong type or alignment.
  std::memcpy(&v, bytes + i * row_size + offsetof(OptionHead, nValue), sizeof v);
  return v;
}

std::unique_ptr<ConstraintItemTable> BuildConstraintItems(const ModelInfo* info, const DevOptFeature* features) {
  try {
    auto items = std::make_unique<ConstraintItemTable>();
    for (const ControlTableRow& row : kControlTable) {
      if (row.szFeature == "OptionSetting") {
        // The row acts as a template: three device-option features give three consecutive items
        // with the same control id, companions and pages, differing in feature and options.
        for (const DevOptFeature& f : table_rows(features)) {
          ConstraintItem item = item_of(row, info);
          item.feature = read_ansi_field(f.head.szKeyword);
          item.option.clear();
          item.bDevOption = 1;
          // Borrowed from the feature table, which must stay alive as long as the items do.
          item.options = OptionRows::of(f.pOptions.get());
          items->push_back(std::move(item));
        }
        continue;
      }
      if (dropped(row, info)) continue;
      ConstraintItem item = item_of(row, info);
      item.options = option_list(row, info);
      // Taken before the push, when the size equals the index the item is about to get: with 12
      // items stored, this one becomes 12. Dropped rows take no index, so item positions differ
      // from row numbers.
      remember(item, static_cast<int32_t>(items->size()));
      items->push_back(std::move(item));
    }
    return items;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool IsOptionDisabled(const ConstraintItem& item, size_t option) {
  return option < item.option_disabled.size() && item.option_disabled[option] != 0;
}

void SetOptionDisabled(ConstraintItem& item, size_t option, bool disabled) {
  if (option >= item.option_disabled.size()) {
    // Positions past the end already read as enabled, so enabling one needs no storage.
    if (!disabled) return;
    // Disabling option 5 on an empty vector makes six flags, the first five 0.
    item.option_disabled.resize(option + 1, 0);
  }
  item.option_disabled[option] = disabled ? 1 : 0;
}

bool IsControlOptionDisabled(const ConstraintItemTable* items, int32_t control_id, int32_t value) {
  const int at = items ? FindConstraintItem(*items, control_id) : -1;
  if (at < 0) return false;
  const ConstraintItem& item = (*items)[static_cast<size_t>(at)];
  for (size_t i = 0, n = item.options.count(); i < n; ++i)
    if (item.options.value(i) == value) return IsOptionDisabled(item, i);
  return false;
}

int find_constraint_item(const ConstraintItemTable& items, std::string_view feature) {
  for (size_t i = 0; i < items.size(); ++i)
    if (named(items[i].feature, feature)) return static_cast<int>(i);
  return -1;
}

int FindConstraintItem(const ConstraintItemTable& items, int32_t control_id) {
  // Only the low 16 bits count, so 66582 (65536 + 1046) finds the item of control 1046.
  for (size_t i = 0; i < items.size(); ++i)
    if (static_cast<uint16_t>(items[i].nCtrlId) == static_cast<uint16_t>(control_id)) return static_cast<int>(i);
  return -1;
}

ConstraintItemPositions& constraint_item_positions() { return g_positions; }
// The build writes only the slots of features it meets; this is what puts the others back to -1.
void reset_constraint_item_positions() { g_positions = {}; }

int binding_edge_item(const ConstraintItemTable& items) {
  const int32_t at = g_positions.nBindingEdge;
  // The remembered position is used only if it still lies inside this table and names the binding
  // control, so a rebuilt table leads to a new search. A miss stores -1, which fails this test and
  // searches again next time.
  if (at >= 0 && static_cast<size_t>(at) < items.size() && items[static_cast<size_t>(at)].nCtrlId == IDC_BINDING)
    return at;
  g_positions.nBindingEdge = FindConstraintItem(items, IDC_BINDING);
  return g_positions.nBindingEdge;
}

// The result tells whether the name was recognised, not whether an item changed: a known name
// gives 1 even without items or a binding-edge item. Only the feature name and list are replaced.
int RebindBindingEdgeItem(ConstraintItemTable* items, const ModelInfo* info, std::string_view feature) {
  OptionRows list;
  if (feature == kBindingEdgePortrait)
    list = OptionRows::of(option_name::BindingEdge_PRN_Portrait.data());
  else if (feature == kBindingEdgeLandscape)
    list = OptionRows::of(option_name::BindingEdge_PRN_Landscape.data());
  else if (feature == kBindingEdgeMfp)
    list = OptionRows::of(info ? info->pBindingEdge_MFP.get() : nullptr);
  else
    return 0;
  if (!items) return 1;
  const int at = binding_edge_item(*items);
  if (at < 0) return 1;
  ConstraintItem& item = (*items)[static_cast<size_t>(at)];
  item.feature = feature;
  item.options = list;
  return 1;
}

int SelectBindingEdgeItem(ConstraintItemTable* items, const ModelInfo* info, const OEMDEV* image) {
  if (!image || !items) return 0;
  std::string_view feature = kBindingEdgeMfp;
  if (info && info->fsBindingEdge)
    feature = GetNupSheetLandscape(*image) == 1 ? kBindingEdgeLandscape : kBindingEdgePortrait;
  // The result can be ignored, as the feature is one of the three known names here.
  RebindBindingEdgeItem(items, info, feature);
  return 1;
}

namespace {

// Names in the rule file compare exactly, over the 32 characters a name holds.
bool same_name(std::string_view item_name, std::string_view name) {
  return item_name.substr(0, 32) == name.substr(0, 32);
}

// Lets rules find the binding-edge item whichever name it currently carries, so positions in a
// rule index stay right when the item is rebound between portrait and landscape.
bool answers_binding_edge(const ConstraintItem& item, const ModelInfo* info, std::string_view feature) {
  if (!(info && info->fsBindingEdge) || item.nCtrlId != IDC_BINDING) return false;
  return feature == kBindingEdgePortrait || feature == kBindingEdgeLandscape || feature == "BindingEdge_PS";
}

bool is_user_paper_dimension(std::u16string_view feature) {
  return feature == u"UserPaper_Width" || feature == u"UserPaper_Length" || feature == u"OutUserPaper_Width" ||
         feature == u"OutUserPaper_Length";
}

bool is_user_paper_choice(std::u16string_view feature, std::u16string_view option) {
  return (feature == u"PaperSize" && option == u"UserPaper") ||
         (feature == u"OutPaperSize" && option == u"OutUserPaper");
}

bool names_user_paper(const ConstraintRule& rule) {
  for (const ConstraintCond& cond : rule.conds) {
    const std::u16string feature = cond.feature();
    if (is_user_paper_dimension(feature) || is_user_paper_choice(feature, cond.option())) return true;
  }
  // The feature is read from TargetA in either case; only the option moves to TargetB for a
  // prohibition rule.
  const ConstraintCond& keyed = rule.nKind == CST_KIND_PROHIBIT ? rule.TargetB : rule.TargetA;
  return is_user_paper_choice(rule.TargetA.feature(), keyed.option());
}

}  // namespace

int FindItemByFeature(const ConstraintItemTable& items, const ModelInfo* info, std::u16string_view feature,
                      std::u16string_view option) {
  if (feature.empty()) return -1;
  const std::string name = platform::to_utf8(feature.substr(0, 32));
  const std::string key = platform::to_utf8(option.substr(0, 32));
  for (size_t i = 0; i < items.size(); ++i) {
    const ConstraintItem& item = items[i];
    if (item.feature.empty()) break;
    if (!same_name(item.feature, name) && !answers_binding_edge(item, info, name)) continue;
    // An empty option on either side matches anything. An item without an option answers for every
    // option of its feature, while a radio button's item needs its own option or a rule that names
    // none.
    if (key.empty() || item.option.empty() || same_name(item.option, key)) return static_cast<int>(i);
  }
  return -1;
}

const RuleGroup& RuleIndex::group(int32_t kind) const {
  for (size_t g = 0; g < kRuleGroupKinds.size(); ++g)
    if (kRuleGroupKinds[g] == kind) return groups[g];
  // groups has one row more than kRuleGroupKinds, and that last row is the sentinel with count 0.
  return groups.back();
}

std::unique_ptr<RuleIndex> BuildRuleIndex(const ConstraintSet& rules, int32_t rule_count,
                                          const ConstraintItemTable* items, const ModelInfo* info) {
  if (rule_count <= 0 || !items || items->empty()) return nullptr;
  try {
    auto index = std::make_unique<RuleIndex>();
    // The smaller count wins: 10 announced with 7 present indexes 7. Entry r belongs to rule r, so
    // the two are read side by side.
    const size_t n = std::min(static_cast<size_t>(rule_count), rules.rules.size());
    index->rules.reserve(n);
    for (size_t r = 0; r < n; ++r) {
      const ConstraintRule& rule = rules.rules[r];
      RuleIndexEntry entry;
      entry.conds.reserve(rule.conds.size());
      // Conditions without an item are stored as -1 rather than skipped, which keeps each entry at
      // its condition's position.
      for (const ConstraintCond& cond : rule.conds)
        entry.conds.push_back(FindItemByFeature(*items, info, cond.feature(), cond.option()));
      entry.target = FindItemByFeature(*items, info, rule.TargetA.feature(), rule.TargetA.option());
      entry.user_paper = names_user_paper(rule);
      index->rules.push_back(std::move(entry));
    }
    for (size_t g = 0; g < kRuleGroupKinds.size(); ++g) index->groups[g] = {kRuleGroupKinds[g], 0, 0};
    // A kind that comes back replaces its earlier run; an unknown kind ends
    // the grouping, leaving the run before it closed.
    RuleGroup* open = nullptr;
    for (size_t r = 0; r < n; ++r) {
      const int32_t kind = rules.rules[r].nKind;
      // Kinds change, change, prohibit, change give prohibit first 2 count 1, and change first 3
      // count 1, its earlier run of two being replaced.
      if (open && open->kind == kind) {
        ++open->count;
        continue;
      }
      open = nullptr;
      for (size_t g = 0; g < kRuleGroupKinds.size(); ++g)
        if (kRuleGroupKinds[g] == kind) open = &index->groups[g];
      if (!open) break;
      *open = {kind, static_cast<int32_t>(r), 1};
    }
    return index;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void FreeRuleIndex(std::unique_ptr<RuleIndex>& index) { index.reset(); }
