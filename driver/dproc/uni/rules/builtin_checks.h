// Restrictions of the model that are not rule data but run inside every
// constraint pass: N-up posters and driver booklets against the printer and
// zoom, finishing against the binding edge, and the staple and punch modes
// that follow a new binding edge.
#pragma once

#include "constraint_eval.h"

#include <common/records/oemdev_record.h>
#include <common/tables/model_info.h>

#include <platform/types.h>

#include <cstdint>
#include <vector>

// The "Booklet" option of "DoubleSides" and "2x2", "3x3", "4x4" of "Nup_op":
// item and option positions, -1 for one the table lacks.
struct LayoutOptionEntry {
  int32_t item = -1;
  int32_t option = -1;
};
struct LayoutOptionEntries {
  LayoutOptionEntry booklet, nup2, nup3, nup4;
};
// Found once per item table (feature and keyword compared ignoring case).
const LayoutOptionEntries& layout_option_entries(const ConstraintItemTable& items);

// A page's first pass: the four options enabled again.
void ClearLayoutOptionFlags(ConstraintItemTable& items);

// What the layout checks read besides the items.
struct LayoutFacts {
  const ModelInfo* model = nullptr;
  const OEMDEV* record = nullptr;
  bool bRawOnly = false;
  bool bAdvPrintOn = true;
};
// With warning (a change): whether the change is refused, its lines added;
// without (the pass's flag step): the options' flags only.
bool CheckLayoutRestrictions(ConstraintItemTable& items, const LayoutFacts& facts, int32_t changed_control,
                             RuleMessageLines* warning);

// The block of a staple or punch mode for binding position 15, 16 or 17.
struct FinishBindingBlock {
  int32_t bPresent;
  int32_t nCstSlot;
  int32_t nReplacement;
  int32_t nChgSlot;
};
// The "ChgMessageStr" slot of the block of the mode's entry at position, with
// its replacement value; 0 when the entry, position or block is missing.
int32_t GetStapleBindingRule(const ModelInfo* model, int32_t value, int32_t position, int32_t* replacement);
int32_t GetPunchBindingRule(const ModelInfo* model, int32_t value, int32_t position, int32_t* replacement);

// Control 1047 (staple) or 1050 (punch): the mode's block at the binding edge
// names a "CstMessageStr" line; whether one was added.
bool AppendBindingFinishMessage(const ModelInfo* model, const OEMDEV& record, int32_t changed_control,
                                RuleMessageLines& warning);

struct ChangeListEntry {
  int32_t nCtrlId;
  std::byte* pField;
  int32_t nWidth;
  int32_t nValue;
  int32_t nItem;  // position in the item table
};
// Whether the pass runs the change checks for this changed control.
bool BuiltinChangeControl(const ModelInfo* model, int32_t changed_control);
// The staple and punch modes a new binding edge replaces: lines into change
// (heading first) for a mode that is on, entries into list either way.
// Whether a line was added.
bool CheckBuiltinChanges(ConstraintItemTable& items, const ModelInfo* model, const OEMDEV& record,
                         int32_t changed_control, RuleMessageLines& change, std::vector<ChangeListEntry>& list);
// Writes each entry's value and shows it on its control; whether any was.
bool ApplyChangeList(HWND dialog, const ConstraintItemTable& items, const std::vector<ChangeListEntry>& list);
