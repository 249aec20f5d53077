// Evaluating the model's constraint rules against the bound items: option
// keys to indexes and values, the bound fields, a rule's conditions and its
// postfix tokens, and the user-defined papers' second try.
#pragma once

#include "constraint_items.h"

#include "message_tables.h"

#include <common/records/sheet_context.h>

#include <platform/types.h>

#include <cstddef>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Option index and value codes.
inline constexpr int32_t UNKNOWN_OPTION = 0xFFFF;  // the key is not in the item's list, or it has none
inline constexpr int32_t NO_OPTION_LIST = 0xFFFE;  // the value of an index of an item without list
inline constexpr int32_t NO_OPTION = 0xFFFD;       // the block names no option
inline constexpr int32_t NO_OPTION_VALUE = 0xFFFC; // the value of NO_OPTION
inline constexpr int32_t DEFAULT_PAPER = 65519;    // the key "DefaultPaper": the locale's paper

// What EvalRuleConditions answers besides an abort code.
inline constexpr int32_t kRuleEvaluated = 110;
inline constexpr int32_t kRuleWithoutChangedControl = 111;

// What one DoConstraints call knows of its sheet, read by the pass.
struct ConstraintCallFacts {
  int32_t nDevOptIndex = -1;              // the device option being changed, -1 for none
  bool bPaperListsLoaded = false;         // the sheet's paper lists are hooked into the paper items
  std::span<const std::byte> fixed_list;  // the sheet's fixed settings ("DD-FixSetting")
  bool bPrinterSheet = false;
  int16_t nDisplayConstMsg = 1;  // 0: change rules ask nothing
  bool bPrinterAdmin = false;
  bool bRawOnly = false;
  bool bNT6 = true;
  bool bConnection = false;
  bool bStandby = false;  // the sheet has no sheet object
  PageWorkData* work = nullptr;  // the sheet's work area, for its page flags
  const OEMDEV* oemdev = nullptr;  // the sheet's settings (the paper source tray dialog's tray)
};
ConstraintCallFacts& constraint_call_facts();

// The number an edit item's key stands for, read as the engine always has:
// the digits before the first '.' (after the first character when the key
// holds a '-' anywhere), plus the value of the one digit after the '.', then
// negated for a '-': "12.5" gives 17. None when the digits pass 32 bits.
std::optional<int32_t> ParseOptionNumber(std::u16string_view key);
// The key's position in the item's list (ASCII case ignored), the number of
// an edit item's key, DEFAULT_PAPER for "DefaultPaper"; else UNKNOWN_OPTION.
int32_t OptionKeyToIndex(std::u16string_view key, const ConstraintItem& item);
// The value the settings record stores for the option at index (see the
// codes above); an index past the list gives NO_OPTION_LIST.
int32_t OptionIndexToValue(const ConstraintItem& item, int32_t index);

// The bound field by the item's width code; a missing field reads 0, and
// the read-only code writes nothing.
int32_t ReadItemValue(const std::byte* field, const ConstraintItem& item);
void WriteItemValue(const ConstraintItem& item, std::byte* field, int32_t value);

// current <op> value, signed; operators outside the table never hold.
bool CompareValues(int32_t current, int32_t value, int32_t op);
// The rule's postfix tokens over its conditions' results. A list without the
// end token, an operator short of operands, a condition number the results
// do not hold or a stack deeper than 20 gives false.
bool EvalRulePostfix(std::span<const int32_t> tokens, std::span<const uint8_t> results);

// A user paper (512 to 522) or a server form (bit 0x1000).
bool IsUserOrFormPaper(int32_t value);
// For the paper items only: both values are user-defined papers (custom
// size 256, user papers, server forms).
bool IsUserDefinedPaperPair(const ConstraintItem& item, int32_t a, int32_t b);
// The selected user paper or server form of the paper item behind a user
// paper dimension item, in the paper item's hooked list: its width or
// length (when not 0) <op> number.
bool CompareUserPaperDim(const ConstraintItemTable& items, int32_t item, int32_t number, int32_t op);

// The item of the changed control: on the dialog's own template, or the
// device option feature at the call's index (no item past the table).
// UNKNOWN_OPTION for none.
int32_t ResolveChangedFeature(const ConstraintItemTable& items, HWND dialog, int32_t changed_control,
                              const DevOptFeature* features);

// Evaluates the first `use` conditions of the rule and its tokens: 110 with
// holds written, 111 when require_changed and no condition names the changed
// control's feature, UNKNOWN_OPTION or NO_OPTION_LIST when a condition cannot
// be evaluated. first_item (when given) gets the first condition's item.
struct RuleTables {
  const ConstraintSet* rules = nullptr;
  const RuleIndex* index = nullptr;
  ConstraintItemTable* items = nullptr;  // the pass writes pending values, locks and option flags
  const DevOptFeature* features = nullptr;
};
RuleTables uiproc_rule_tables();
int32_t EvalRuleConditions(const RuleTables& tables, HWND dialog, int32_t changed_control, int32_t rule,
                           int32_t use, bool require_changed, int32_t* first_item, bool* holds);
// The rule's target item; -1 for a rule past the index, a target without
// item, and on a printer sheet an item that is not a printer setting.
int32_t RuleTargetItem(const RuleTables& tables, bool printer_sheet, int32_t rule);

// The lines of a confirmation or a warning, from one message table: the
// first line is slot 1 (its line breaks expanded) with the rule's slot
// directly behind it, later lines the slot alone; a slot already used in the
// pass adds nothing more. Slots outside the table add nothing.
class RuleMessageLines {
 public:
  static constexpr size_t kChars = 1024;
  explicit RuleMessageLines(MsgTable table);
  // Whether the slot counts as a line (also when it was used before).
  bool add(int32_t slot);
  bool empty() const { return text_[0] == u'\0'; }
  // The text with its line breaks expanded.
  std::u16string shown() const;

 private:
  MsgTable table_;
  std::vector<int32_t> used_;
  std::vector<char16_t> text_;
};

// ---------------------------------------------------------------------------
// Driving the dialog.

// Writes the item's pending value into its field and, unless a device option
// is being changed, shows it on the item's control: the combo or list entry
// whose row holds the value (the duplex combo: whose combo value stands for
// it), the feature's radio buttons, the edit field (not for "Paper_Width" and
// "Paper_Length"; the page flags note it) or the check box. A pending value
// of -1 writes nothing. The pending value and *scheduled are cleared in every
// case; FALSE for a control of another kind.
BOOL ApplyPendingValue(HWND dialog, ConstraintItemTable& items, int32_t item, int32_t* scheduled);
// Enables the item's control and companions while it is not locked; a radio
// item: the button of the option at index (every button of its feature for a
// special index), then its companions. A disabled control that had just
// changed gives the focus to the dialog.
void SetItemEnabled(HWND dialog, const ConstraintItemTable& items, int32_t item, int32_t option_index,
                    int32_t changed_control);
// The locked flag of the item of control on page (0: any page); 0 for none.
int IsCtrlFixed(int32_t page_id, int32_t control_id, const ConstraintItemTable* items);
// mode non-zero: enables the control (when visible) unless its item is
// locked and answers whether it is not locked; mode 0 disables it, 0.
int ShowCtrlIfNotFixed(HWND dialog, int32_t page_id, int32_t control_id, const ConstraintItemTable* items,
                       int mode);

// ---------------------------------------------------------------------------
// What the pass leaves for the hint panel and the tooltips.

// Marks every hint row of each page (the first ten the item lists) as having
// hints and appends each "HintStr" slot not yet listed, up to the row's 100;
// slots outside the table are skipped.
void AddPageHints(std::span<const int32_t> page_ids, std::span<const int32_t> slots);
// Clears the has-hints flag and the count of every hint row.
void ResetPageHints();

// Why one option of one control is prohibited, for the drop-down's hover
// tooltip; the newest node first.
struct ProhibitionTipNode {
  int32_t nCtrlId = 0;
  int32_t nValue = 0;
  std::array<char16_t, 4096> szText{};
};
// The node of (control, value), or null.
const ProhibitionTipNode* FindProhibitionTip(int32_t control, int32_t value);
// Appends a line to the node of (control, value), made when missing.
void AppendProhibitionTip(int32_t control, int32_t value, std::u16string_view line);
void FreeProhibitionTips();
