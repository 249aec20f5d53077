// The built-in layout and finishing checks of the constraint pass.
#include "builtin_checks.h"
#include "control_ids.h"

#include <common/rules/binding_rules.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/text.h>
#include <platform/window.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The nBinding value for automatic binding, where the edge follows from other settings; see
// CheckBuiltinChanges.
constexpr int32_t kAutomaticBinding = 14;
constexpr int32_t kFirstPosition = 15;  // left; 16 right, 17 top
constexpr int32_t kLastPosition = 17;

LayoutOptionEntry find_item_option(const ConstraintItemTable& items, std::string_view feature,
                                   std::u16string_view key) {
  const int at = find_constraint_item(items, feature);
  if (at < 0) return {};
  const int32_t option = OptionKeyToIndex(key, items[static_cast<size_t>(at)]);
  if (option == UNKNOWN_OPTION) return {};
  return {at, option};
}

// Entries with a negative or too large item index are ignored, so callers may pass on the result
// of a search that found nothing.
void set_flag(ConstraintItemTable& items, LayoutOptionEntry e, bool disabled) {
  if (e.item < 0 || static_cast<size_t>(e.item) >= items.size()) return;
  SetOptionDisabled(items[static_cast<size_t>(e.item)], static_cast<size_t>(e.option), disabled);
}

// The switch counts as well as the number: nNup 8 with bNup off is no poster.
bool poster_nup(const OEMDEV& r) { return r.bNup && r.nNup >= 7 && r.nNup <= 9; }
bool booklet(const OEMDEV& r) { return r.nDuplex == 3 || r.nDuplex == 4; }

const FinishingItem* entry_of(const FinishingItem* table, int32_t value) {
  for (const FinishingItem& row : table_rows(table))
    if (row.head.nValue == value) return &row;
  return nullptr;
}

// Reads a row's nFinishPos as three consecutive blocks, one for each edge: position 15 gives block
// 0, 16 block 1 and 17 block 2. Other positions and unknown values give null.
const FinishBindingBlock* block_of(const FinishingItem* table, int32_t value, int32_t position) {
  if (position < kFirstPosition || position > kLastPosition) return nullptr;
  const FinishingItem* row = entry_of(table, value);
  if (!row) return nullptr;
  // The cast below relies on exactly three blocks filling the array; a change to either type stops
  // the build here.
  static_assert(sizeof(FinishBindingBlock) * 3 == sizeof(FinishingItem::nFinishPos));
  return reinterpret_cast<const FinishBindingBlock*>(row->nFinishPos) + (position - kFirstPosition);
}

// Returns the message slot for a change of binding, 0 for no rule. The replacement is written only
// when the block is present, so the caller must set it beforehand.
int32_t binding_rule(const FinishingItem* table, int32_t value, int32_t position, int32_t* replacement) {
  const FinishBindingBlock* b = block_of(table, value, position);
  if (!b || !b->bPresent) return 0;
  if (replacement) *replacement = b->nReplacement;
  return b->nChgSlot;
}

int32_t binding_position(const ModelInfo* model, const OEMDEV& r) { return GetBindingEdge(model, r.nOrientation, r); }

// Selects the combo entry whose item data (its option row) holds value.
void select_value(HWND combo, int32_t value) {
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
    if (data == CB_ERR || data == 0) continue;
    if (reinterpret_cast<const OptionHead*>(data)->nValue != value) continue;
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    return;
  }
}

}  // namespace

// The four searches by name run once and are kept for the table's address and size. The items must
// therefore keep their order while both stay the same. There is one cache for all callers: a call
// with another table overwrites the entries an earlier reference points to.
const LayoutOptionEntries& layout_option_entries(const ConstraintItemTable& items) {
  static const ConstraintItemTable* found_for = nullptr;
  static size_t found_size = 0;
  static LayoutOptionEntries entries;
  if (found_for != &items || found_size != items.size()) {
    entries.booklet = find_item_option(items, "DoubleSides", u"Booklet");
    entries.nup2 = find_item_option(items, "Nup_op", u"2x2");
    entries.nup3 = find_item_option(items, "Nup_op", u"3x3");
    entries.nup4 = find_item_option(items, "Nup_op", u"4x4");
    found_for = &items;
    found_size = items.size();
  }
  return entries;
}

// CheckLayoutRestrictions only sets these flags, so they must be cleared here before a new pass or
// an option once disabled would stay so.
void ClearLayoutOptionFlags(ConstraintItemTable& items) {
  const LayoutOptionEntries& e = layout_option_entries(items);
  for (LayoutOptionEntry entry : {e.booklet, e.nup2, e.nup3, e.nup4}) set_flag(items, entry, false);
}

// Does two separate jobs: it refuses the change just made, with a message, and it disables the
// options that are not to be chosen. With a null warning only the flags are set. The return value
// tells whether a message refused the change.
bool CheckLayoutRestrictions(ConstraintItemTable& items, const LayoutFacts& facts, int32_t changed_control,
                             RuleMessageLines* warning) {
  if (!facts.model || !facts.record) return false;
  const ModelInfo& m = *facts.model;
  const OEMDEV& r = *facts.record;
  bool refused = false;
  // The binding message is tried only on models without fsBindingEdge, and its result survives the
  // early return further down.
  if (warning && (changed_control == IDC_STAPLE_MODE || changed_control == IDC_PUNCH_MODE) && !m.fsBindingEdge)
    refused = AppendBindingFinishMessage(facts.model, r, changed_control, *warning);

  const bool driver_booklet = m.fsBookletPrint != 0;
  const bool nup_change = changed_control == IDC_NUP_COMBO && poster_nup(r);
  const bool booklet_change = changed_control == IDC_LAYOUT_DUPLEX && booklet(r) && driver_booklet;
  int32_t slot = 0;
  // The first condition that holds picks the message: a raw-only printer gives 71 even when
  // advanced printing is off, which alone would give 70. If the change was neither to a poster nor
  // to a booklet, the slot stays 0.
  if (facts.bRawOnly) {
    slot = nup_change || booklet_change ? 71 : 0;
  } else if (!facts.bAdvPrintOn) {
    slot = nup_change || booklet_change ? 70 : 0;
  } else if (r.bScaleAuto) {
    return refused;  // automatic zoom takes posters and booklets: nothing to flag
  } else {
    // With fsPoster clear, a change to a poster gives no message here, though the options are
    // still disabled below.
    slot = (nup_change && m.fsPoster) || booklet_change ? 72 : 0;
  }
  if (warning && slot != 0) {
    warning->add(slot);
    refused = true;
  }
  const LayoutOptionEntries& e = layout_option_entries(items);
  // These flags do not depend on which control changed. The booklet option is touched only where
  // the driver prints booklets itself.
  if (driver_booklet) set_flag(items, e.booklet, true);
  for (LayoutOptionEntry entry : {e.nup2, e.nup3, e.nup4}) set_flag(items, entry, true);
  return refused;
}

int32_t GetStapleBindingRule(const ModelInfo* model, int32_t value, int32_t position, int32_t* replacement) {
  return model ? binding_rule(model->pStaple.get(), value, position, replacement) : 0;
}

int32_t GetPunchBindingRule(const ModelInfo* model, int32_t value, int32_t position, int32_t* replacement) {
  return model ? binding_rule(model->pHolePunch.get(), value, position, replacement) : 0;
}

// Uses the block's nCstSlot, the message against choosing this staple or punch mode at the present
// edge; the two rule functions above return nChgSlot, the message for a change of binding.
bool AppendBindingFinishMessage(const ModelInfo* model, const OEMDEV& record, int32_t changed_control,
                                RuleMessageLines& warning) {
  if (!model) return false;
  const FinishingItem* table = nullptr;
  int32_t value = 0;
  if (changed_control == IDC_STAPLE_MODE) {
    table = model->pStaple.get();
    value = record.nStapleMode;
  } else if (changed_control == IDC_PUNCH_MODE) {
    table = model->pHolePunch.get();
    value = record.nPunchNum;
  } else {
    return false;
  }
  const FinishBindingBlock* b = block_of(table, value, binding_position(model, record));
  if (!b || b->nCstSlot == 0) return false;
  warning.add(b->nCstSlot);
  return true;
}

// Controls in the first list count on every model, those in the second only while fsBindingEdge is
// clear. A null model is treated as clear, so 1000 then answers true.
bool BuiltinChangeControl(const ModelInfo* model, int32_t changed_control) {
  static constexpr int32_t kAlways[] = {1078, 1081, 1149, 1208, 1610, 2189, 2190, 2266, 2585};
  static constexpr int32_t kUnlessFourBind[] = {1000, 1020, 1023, 1025, 1040, 1046, 1296, 1779};
  if (std::find(std::begin(kAlways), std::end(kAlways), changed_control) != std::end(kAlways)) return true;
  const bool four_bind = model && model->fsBindingEdge;
  return !four_bind && std::find(std::begin(kUnlessFourBind), std::end(kUnlessFourBind), changed_control) !=
                           std::end(kUnlessFourBind);
}

// Finds the staple and punch modes that do not go with the present edge and lists their
// replacements. Nothing is written to the record here; ApplyChangeList does that with the list,
// which is emptied first even when the check does not apply.
bool CheckBuiltinChanges(ConstraintItemTable& items, const ModelInfo* model, const OEMDEV& record,
                         int32_t changed_control, RuleMessageLines& change, std::vector<ChangeListEntry>& list) {
  list.clear();
  // With a fixed edge only a change of the binding control itself can upset the modes. With
  // automatic binding (14) the edge may move with another setting, so any control leads to the
  // check.
  if (!model || (changed_control != IDC_BINDING && record.nBinding != kAutomaticBinding)) return false;
  const int32_t position = binding_position(model, record);
  bool added = false;
  struct Mode {
    const char* feature;
    int32_t control;
    int32_t value;
    bool on;
    int32_t (*rule)(const ModelInfo*, int32_t, int32_t, int32_t*);
  };
  const Mode modes[] = {
      {"Staple_op", IDC_STAPLE_MODE, record.nStapleMode, record.bStaple != 0, GetStapleBindingRule},
      {"HolePunch_op", IDC_PUNCH_MODE, record.nPunchNum, record.bPunch != 0, GetPunchBindingRule},
  };
  for (const Mode& mode : modes) {
    const int at = find_constraint_item(items, mode.feature);
    if (at < 0) continue;
    const ConstraintItem& item = items[static_cast<size_t>(at)];
    if (item.nPending != -1) continue;  // the rules already change it
    // Must start at 0, since the rule leaves it alone when it has no block to read.
    int32_t replacement = 0;
    const int32_t slot = mode.rule(model, mode.value, position, &replacement);
    if (slot == 0) continue;
    // The message is added before the earlier result is considered, so a staple message does not
    // suppress the punch one. A mode that is switched off is still replaced below, but silently.
    if (mode.on) added = change.add(slot) || added;
    // A replacement of 0 means there is a message but no value to change to.
    if (replacement != 0) list.push_back({mode.control, item.pField, item.nWidth, replacement, at});
  }
  return added;
}

// Writes the listed values and brings the dialog into line. The pField pointers were copied from
// the items when the list was made, so what they point to must still exist.
bool ApplyChangeList(HWND dialog, const ConstraintItemTable& items, const std::vector<ChangeListEntry>& list) {
  bool applied = false;
  for (const ChangeListEntry& e : list) {
    if (e.nItem < 0 || static_cast<size_t>(e.nItem) >= items.size()) continue;
    // The value is written before the control is looked up, so it also takes effect when this page
    // does not show the control.
    WriteItemValue(items[static_cast<size_t>(e.nItem)], e.pField, e.nValue);
    applied = true;
    HWND control = GetDlgItem(dialog, e.nCtrlId);
    if (!control) continue;
    switch (e.nCtrlId) {
      case IDC_STAPLE_MODE:
      case IDC_PUNCH_MODE:
      case IDC_CONFIGURE_COMBO:
        // Combos are set by option value, not by position, as their entries need not follow the
        // table's order.
        select_value(control, e.nValue);
        break;
      case 1159:
      case IDC_OVERLAY:
      case IDC_CREATE:
      case 2189:
      case 2190:
      case IDC_SETTINGS_USE_EMF_SPOOLING:
        // BM_SETCHECK wants a check state, so each nonzero value becomes BST_CHECKED.
        SendMessageW(control, BM_SETCHECK, e.nValue ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
      default:
        break;
    }
  }
  return applied;
}
