// The constraint engine's start-up tables and its binding to the settings:
// the built-in control table (one row per constrained control), the feature
// option lists, the constraint items built from both, their remembered
// positions, the binding-edge item, the per-call binding of every item to its
// field of the sheet's records, the media dialogs' process-wide values and
// the per-rule index.
#pragma once

#include <common/modeldata/constraint_file.h>
#include <common/records/devoption_record.h>
#include <common/records/oemdev_record.h>
#include <common/records/sheet_context.h>
#include <common/tables/devoption_table.h>
#include <common/tables/model_info.h>
#include <common/tables/tray_tables.h>

#include <platform/types.h>

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
  int32_t value(size_t i) const;
  bool operator==(const OptionRows&) const = default;
};

// ---------------------------------------------------------------------------
// The control table.

enum ConstraintControlType : int32_t {
  kCombo = 1,
  kList = 2,
  kRadio = 3,
  kEdit = 4,  // numeric
  kCheck = 5,
  kPush = 6,
};

// Room for the templates of one control: a colour control sits on all
// thirteen colour templates, and the engine finds a control only on a
// template its item lists.
inline constexpr size_t kControlPageSlots = 16;

// One constrained control: the templates that show it (ended by 0), its id
// and kind, the feature it sets (a radio button: and the option it stands
// for), the balloon icon beside it, the controls enabled and disabled with it
// (ended by 0) and whether devproc owns its list and field.
struct ControlTableRow {
  std::array<int32_t, kControlPageSlots> nPageIds;
  int32_t nCtrlId;
  int32_t nType;
  std::string_view szFeature;
  std::string_view szOption;
  int32_t nStopIconId;
  std::array<int32_t, 10> nCompanionIds;
  int32_t bDevList;
};

// The 348 rows, read-only, in the engine's order.
std::span<const ControlTableRow> control_table();

// The row's balloon icon, or 0 where the model lacks the feature the icon
// explains: "PaperOption1", "PaperOption2", the OHP interleave rows,
// "TonerSave" and "ColorSeparation".
int32_t RowStopIconId(const ControlTableRow& row, const ModelInfo* info);

// ---------------------------------------------------------------------------
// Feature option lists.

// A feature's built-in option list.
struct FeatureOptionRow {
  std::string_view szFeature;
  OptionRows options;
};
// Every item feature whose list is neither the model's nor devproc's: the
// option-name tables, the lists made from a section, the values the record
// stores for radio buttons, "<feature>Off" 0 / "<feature>On" 1 for check
// boxes, and the lists start-up takes from the model.
std::span<FeatureOptionRow> feature_option_table();
OptionRows feature_options(std::string_view feature);  // none: empty
// The default settings builder's choice of cover lists goes into the rows
// "FrontCover_op" and "BackCover_op"; nothing else changes.
void set_cover_option_lists(const CoverOptionLists& lists);
// The rows start-up fills from the model ("DoubleSides" and the media
// weight, colour, punching and numbering density lists); null empties them.
void set_model_option_lists(const ModelInfo* info);

// A "DoubleSides" option: the value the combo box of the Layout page keeps
// as the row's item data, and whether the model offers it.
struct DuplexOptionItem {
  OptionItem item;
  int32_t nComboValue;
  uint8_t bEnabled;
};

// ---------------------------------------------------------------------------
// Constraint items.

// How a bound field is read and written.
enum ConstraintWidthCode : int32_t {
  kWidthInt32 = 8,  // 1, 2, 3 and 7 read the same
  kWidthUInt8 = 4,
  kWidthInt16 = 5,
  kWidthUInt16 = 6,
  kWidthInt8 = 9,
  kWidthInt32ReadOnly = 10,
};
size_t width_code_bytes(int32_t code);  // 0 for no code

struct ConstraintItem {
  int32_t nCtrlId = 0;
  std::array<int32_t, 10> nCompanionIds{};
  int32_t nStopIconId = 0;
  std::array<int32_t, kControlPageSlots> nPageIds{};
  int32_t nType = 0;
  std::string feature;
  std::string option;
  int32_t bDevOption = 0;  // one feature of the model's device options
  int32_t bDevList = 0;
  std::byte* pField = nullptr;  // bound per call into the sheet's records
  int32_t nWidth = 0;
  int32_t nPending = -1;
  int32_t bLocked = 0;
  int32_t bPrinterSheet = 0;  // a printer-level setting
  OptionRows options;
  // The disabled flag of each option of the list, by position, kept here:
  // the lists are read-only tables and the model's rows use their flags
  // field for values of their own.
  std::vector<uint8_t> option_disabled;
};
// Positions past the flags read as enabled; setting grows them.
bool IsOptionDisabled(const ConstraintItem& item, size_t option);
void SetOptionDisabled(ConstraintItem& item, size_t option, bool disabled);
using ConstraintItemTable = std::vector<ConstraintItem>;
// The disabled flag of the option of value on the item of a control (its
// first option of that value); false without an item or such an option.
// Pages ask this for a row they draw: the rows' own flags field belongs to
// the model, not to the engine.
bool IsControlOptionDisabled(const ConstraintItemTable* items, int32_t control_id, int32_t value);

// One item per row, in order: the "OptionSetting" row one per device-option
// feature (none without a table); "NME_Color" and "NME_Density" left out,
// and the numbering rows unless the model's "HeaderFooterNumber" is
// "Number". Null when memory is short.
std::unique_ptr<ConstraintItemTable> BuildConstraintItems(const ModelInfo* info, const DevOptFeature* features);
// The first item of feature (ASCII case ignored), or -1.
int find_constraint_item(const ConstraintItemTable& items, std::string_view feature);
// The first item whose control id matches in its low 16 bits, or -1.
int FindConstraintItem(const ConstraintItemTable& items, int32_t control_id);

// Item positions the engine and the built-in checks use, -1 for none. The
// binding-edge item is found on first use.
struct ConstraintItemPositions {
  int32_t nPaperSize = -1;
  int32_t nOutPaperSize = -1;
  int32_t nResolution = -1;
  int32_t nStaple_op = -1;
  int32_t nHolePunch_op = -1;
  int32_t nUserPaper_Width = -1;
  int32_t nUserPaper_Length = -1;
  int32_t nOutUserPaper_Width = -1;
  int32_t nOutUserPaper_Length = -1;
  int32_t nColAdj_Smoothing = -1;
  int32_t nHeaderFooter = -1;
  int32_t nBindingEdge = -1;
};
ConstraintItemPositions& constraint_item_positions();
void reset_constraint_item_positions();
// The item of control 1046, remembered once found; -1 without one.
int binding_edge_item(const ConstraintItemTable& items);

// The three features the binding-edge control stands for.
inline constexpr std::string_view kBindingEdgePortrait = "BindingEdge_PRN_Portrait";
inline constexpr std::string_view kBindingEdgeLandscape = "BindingEdge_PRN_Landscape";
inline constexpr std::string_view kBindingEdgeMfp = "BindingEdge_MFP";

// Makes the binding-edge item stand for the model's binding-edge feature: on
// four-position models the printer's landscape list when the image's sheet is
// landscape after N-up, else the portrait one; on others the model's
// multifunction list. 0 without an image (or without items), else 1.
int SelectBindingEdgeItem(ConstraintItemTable* items, const ModelInfo* info, const OEMDEV* image);
// Makes it stand for feature; 1 when feature is one of the three names.
int RebindBindingEdgeItem(ConstraintItemTable* items, const ModelInfo* info, std::string_view feature);

// ---------------------------------------------------------------------------
// The media dialogs' process-wide values, read by the binding and the engine.

enum MediaDlgStateValue : int32_t { kMediaDlgNone = 0, kMediaDlgAutoTray = 1, kMediaDlgPerTray = 2 };
struct MediaDialogValues {
  int32_t nMediaDlgState = kMediaDlgNone;
  int32_t nTrayId = 0;     // the tray the paper source tray dialog edits
  int32_t nMediaType = 0;  // the media type it edits
  int32_t bAutoTray = 0;   // it edits the automatic tray
};
MediaDialogValues& media_dialog_values();

// ---------------------------------------------------------------------------
// Binding.

// Binds every item to its field of the sheet's records for this call (any
// record may be null): devproc's items through devproc, then the settings
// record's fields, the device options' and the selected custom paper's (when
// a control of a dialog with the custom paper list changed). On four-position
// models the binding-edge item is selected again for the record first.
void BindConstraintFields(const ModelInfo* model, HWND dialog, int32_t changed_control, ConstraintItemTable* items,
                          OEMDEV* oemdev, DevOption* devoption, PageWorkData* work, const DevOptFeature* features);

// The settings record's fields that bind by feature name alone.
struct SimpleFieldBinding {
  std::string_view feature;
  std::string_view field;  // the record's field name
  uint16_t offset;
  int32_t width;
};
std::span<const SimpleFieldBinding> simple_field_bindings();

// ---------------------------------------------------------------------------
// The per-rule index.

// The first item (in table order, up to one with no feature) whose feature
// is feature and whose option is option where both name one; case counts.
// On four-position models the binding-edge item also answers to the
// printer's portrait, landscape and PostScript binding-edge names. -1 for
// none, and for an empty feature.
int FindItemByFeature(const ConstraintItemTable& items, const ModelInfo* info, std::u16string_view feature,
                      std::u16string_view option);

struct RuleIndexEntry {
  std::vector<int32_t> conds;  // item position of each condition, -1 when no item has its feature
  int32_t target = -1;         // of the rule's target block
  bool user_paper = false;     // the rule is about the user-defined paper (see BuildRuleIndex)
};
// The rules of one kind: the run the engine iterates.
struct RuleGroup {
  int32_t kind = CST_SENTINEL;
  int32_t first = 0;
  int32_t count = 0;
};
inline constexpr std::array<int32_t, 4> kRuleGroupKinds = {CST_KIND_CHANGE, CST_KIND_PROHIBIT, CST_KIND_NOTICE,
                                                           CST_KIND_INERT};
struct RuleIndex {
  std::vector<RuleIndexEntry> rules;
  // One row per kind of kRuleGroupKinds, in that order (count 0 for a kind
  // without rules), then the sentinel row.
  std::array<RuleGroup, 5> groups{};
  const RuleGroup& group(int32_t kind) const;  // the sentinel row for another kind
};
// Null when there are no rules, no items, or no memory. A rule names the
// user-defined paper when a condition names "PaperSize" "UserPaper",
// "OutPaperSize" "OutUserPaper" or one of the four user paper dimensions, or
// its target is that paper item with that option in the target block (the
// value block for a prohibition rule). The rules of a kind are expected
// together: a kind met again keeps its last run, and a kind that is none of
// the four ends the grouping.
std::unique_ptr<RuleIndex> BuildRuleIndex(const ConstraintSet& rules, int32_t rule_count,
                                          const ConstraintItemTable* items, const ModelInfo* info);
void FreeRuleIndex(std::unique_ptr<RuleIndex>& index);
