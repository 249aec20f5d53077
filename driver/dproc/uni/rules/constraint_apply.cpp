/*
 * Carries the results of a constraint pass over to the record and the dialog. ApplyPendingValue
 * takes the value waiting in an item, writes it to the item's field and then shows it on the
 * control, while SetItemEnabled turns the item's lock into enabled or disabled windows.
 * IsCtrlFixed and ShowCtrlIfNotFixed answer from the same locks for code that enables a control
 * itself. All of them work on the shared item table, where a radio group is several items with one
 * feature, so handling one item can touch the buttons of others.
 */
#include "constraint_eval.h"
#include "control_visibility.h"

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/messages.h>
#include <platform/window.h>

#include <cstddef>
#include <cstring>

namespace {

bool valid(const ConstraintItemTable& items, int32_t item) {
  return item >= 0 && static_cast<size_t>(item) < items.size();
}

// The radio button item standing for keyword: this item when it carries the
// option, else the item of its feature that does; -1 for none.
int32_t radio_for(const ConstraintItemTable& items, int32_t item, std::string_view keyword) {
  const ConstraintItem& self = items[static_cast<size_t>(item)];
  if (self.option == keyword) return item;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].nType == kRadio && items[i].feature == self.feature && items[i].option == keyword)
      return static_cast<int32_t>(i);
  return -1;
}

// The combo value the duplex combo keeps for an offered option of value.
std::optional<LPARAM> duplex_combo_value(const ConstraintItem& item, int32_t value) {
  // The row size tells whether the options really are duplex rows; any other size gives no value.
  // Rows that match but are not enabled are passed over.
  if (item.options.row_size != sizeof(DuplexOptionItem)) return std::nullopt;
  const size_t n = item.options.count();
  for (size_t i = 0; i < n; ++i) {
    DuplexOptionItem row;
    std::memcpy(&row, item.options.bytes + i * sizeof row, sizeof row);
    if (row.item.head.nValue == value && row.bEnabled) return row.nComboValue;
  }
  return std::nullopt;
}

// The option value of the row an entry's item data points at. Every row kind
// begins with the same head, but some lists (N-up) pack their rows at any
// address, so the value is copied out rather than read through a head
// pointer.
int32_t row_value(LRESULT data) {
  int32_t value = 0;
  std::memcpy(&value, reinterpret_cast<const std::byte*>(data) + offsetof(OptionHead, nValue), sizeof value);
  return value;
}

// Selects the entry of a combo or list box whose row holds value (the duplex
// combo: whose item data is the combo value standing for it, 0 included, as
// the first row's combo value is 0).
void select_entry(HWND control, const ConstraintItem& item, int32_t value, bool combo) {
  const UINT count_msg = combo ? CB_GETCOUNT : LB_GETCOUNT;
  const UINT data_msg = combo ? CB_GETITEMDATA : LB_GETITEMDATA;
  const UINT select_msg = combo ? CB_SETCURSEL : LB_SETCURSEL;
  const bool duplex = item.feature == "DoubleSides";
  const std::optional<LPARAM> wanted = duplex ? duplex_combo_value(item, value) : std::nullopt;
  // With no enabled row for the value, the combo keeps its present selection.
  if (duplex && !wanted) return;
  const LRESULT count = SendMessageW(control, count_msg, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT data = SendMessageW(control, data_msg, static_cast<WPARAM>(i), 0);
    // CB_ERR and LB_ERR are both -1, so one test serves both kinds of control.
    if (data == CB_ERR) continue;
    // Outside the duplex combo the data is a row's address, so 0 must be ruled out before
    // row_value reads through it.
    const bool match = duplex ? data == *wanted : data != 0 && row_value(data) == value;
    if (match) {
      SendMessageW(control, select_msg, static_cast<WPARAM>(i), 0);
      return;
    }
  }
}

void enable(HWND dialog, int32_t control, bool on, int32_t changed_control) {
  if (control <= 0) return;
  HWND window = GetDlgItem(dialog, control);
  if (!window) return;
  EnableWindowIfVisible(window, on);
  // A disabled window would otherwise keep the keyboard focus, so the dialog takes it when the
  // control just changed is the one turned off.
  if (!on && control == changed_control) SetFocus(dialog);
}

void enable_companions(HWND dialog, const ConstraintItem& item, bool on, int32_t changed_control) {
  for (int32_t id : item.nCompanionIds) {
    if (id == 0) break;
    enable(dialog, id, on, changed_control);
  }
}

// These indexes name no single option; SetItemEnabled then treats the whole radio group alike.
bool special_index(int32_t index) {
  return index == UNKNOWN_OPTION || index == NO_OPTION_LIST || index == NO_OPTION || index == NO_OPTION_VALUE ||
         index == DEFAULT_PAPER;
}

}  // namespace

// Uses up the pending value: it is set back to -1 before anything is written, so a second call
// changes nothing and returns TRUE. As -1 means nothing is waiting, it cannot itself be applied.
// FALSE means a bad position or a control type with no case below.
BOOL ApplyPendingValue(HWND dialog, ConstraintItemTable& items, int32_t at, int32_t* scheduled) {
  if (!valid(items, at)) {
    if (scheduled) *scheduled = 0;
    return FALSE;
  }
  ConstraintItem& item = items[static_cast<size_t>(at)];
  const int32_t value = item.nPending;
  item.nPending = -1;
  if (scheduled) *scheduled = 0;
  if (value == -1) return TRUE;
  // The record is written before the control is looked up, so an item without a control in this
  // dialog still takes its value.
  WriteItemValue(item, item.pField, value);
  HWND control = GetDlgItem(dialog, item.nCtrlId);
  if (!control || constraint_call_facts().nDevOptIndex >= 0) return TRUE;
  switch (item.nType) {
    case kCombo: select_entry(control, item, value, true); return TRUE;
    case kList: select_entry(control, item, value, false); return TRUE;
    // Each option's button is set or cleared on its own: with option values 1, 2 and 3 and a new
    // value of 2, the second is checked and the other two cleared.
    case kRadio: {
      const size_t n = item.options.count();
      for (size_t i = 0; i < n; ++i) {
        const int32_t radio = radio_for(items, at, item.options.keyword(i));
        if (radio < 0) continue;
        CheckDlgButton(dialog, items[static_cast<size_t>(radio)].nCtrlId,
                       item.options.value(i) == value ? BST_CHECKED : BST_UNCHECKED);
      }
      return TRUE;
    }
    case kEdit:
      // The flag goes up before the text is set, because SetDlgItemInt sends the edit's change
      // notification during the call. The two paper sizes raise it too, though their text is not
      // written here.
      if (PageWorkData* work = constraint_call_facts().work) work->bPageFlags |= kPageFlagEngineWroteEdit;
      if (item.feature != "Paper_Width" && item.feature != "Paper_Length")
        SetDlgItemInt(dialog, item.nCtrlId, static_cast<UINT>(value), TRUE);
      return TRUE;
    case kCheck: CheckDlgButton(dialog, item.nCtrlId, static_cast<UINT>(value)); return TRUE;
    default: return FALSE;
  }
}

void SetItemEnabled(HWND dialog, const ConstraintItemTable& items, int32_t at, int32_t option_index,
                    int32_t changed_control) {
  if (!valid(items, at)) return;
  const ConstraintItem& item = items[static_cast<size_t>(at)];
  const bool on = !item.bLocked;
  if (item.nType != kRadio) {
    enable(dialog, item.nCtrlId, on, changed_control);
  } else if (special_index(option_index)) {
    for (const ConstraintItem& other : items)
      if (other.nType == kRadio && other.feature == item.feature) enable(dialog, other.nCtrlId, on, changed_control);
  } else if (option_index >= 0 && static_cast<size_t>(option_index) < item.options.count()) {
    const int32_t radio = radio_for(items, at, item.options.keyword(static_cast<size_t>(option_index)));
    if (radio >= 0) enable(dialog, items[static_cast<size_t>(radio)].nCtrlId, on, changed_control);
  }
  enable_companions(dialog, item, on, changed_control);
}

int IsCtrlFixed(int32_t page_id, int32_t control_id, const ConstraintItemTable* items) {
  if (!items) return 0;
  for (const ConstraintItem& item : *items) {
    if (item.nCtrlId != control_id) continue;
    // Page 0 stands for any page, so the first item of the control decides. Otherwise the search
    // goes on to the first one listing the page; no match or no table counts as not locked.
    if (page_id == 0) return item.bLocked;
    for (int32_t id : item.nPageIds) {
      if (id == 0) break;
      if (id == page_id) return item.bLocked;
    }
  }
  return 0;
}

int ShowCtrlIfNotFixed(HWND dialog, int32_t page_id, int32_t control_id, const ConstraintItemTable* items,
                       int mode) {
  HWND control = GetDlgItem(dialog, control_id);
  if (!mode) {
    EnableWindowIfVisible(control, FALSE);
    return 0;
  }
  const bool locked = IsCtrlFixed(page_id, control_id, items) != 0;
  // A locked control is left as it is, not disabled. The result is 1 only when mode asks for the
  // control and no lock holds it.
  if (!locked) EnableWindowIfVisible(control, TRUE);
  return locked ? 0 : 1;
}
