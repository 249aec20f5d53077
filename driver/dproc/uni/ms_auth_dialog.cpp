// The middle-server login dialog: its item states, checks, answers and the
// dialog procedure.
#include "ms_auth_dialog.h"

#include <platform/dialog.h>
#include <platform/window.h>

#include <vector>

namespace {

// The controls that show an item: for a date-time item only those its
// layout shows.
std::vector<int> item_controls(const MSAuthItemNode& node) {
  switch (node.nKind) {
    case 1:
    case 2:
    case 9:
    case 10:
      // An item without an edit field contributes no controls, not even its label.
      if (!MSAuth_HasEdit(node)) return {};
      return {node.nCtrlId, node.nLabelId};
    // This kind has two controls with consecutive ids, followed by their label.
    case 3: return {node.nCtrlId, node.nCtrlId + 1, node.nLabelId};
    case 4: {
      const BYTE layout = MSAuth_DateLayout(node);
      std::vector<int> ids;
      // The field value serves as the offset from both base ids, so the dialog's ids must be
      // numbered in the order of MSAuthDateField.
      for (int f = kDateYear; f <= kDateZone; ++f)
        if (MSAuth_DateShows(layout, static_cast<MSAuthDateField>(f))) {
          ids.push_back(node.nCtrlId + f);
          ids.push_back(node.nLabelId + f);
        }
      // Month, day and minute each have a further label, at offsets 6 to 8 from the label base,
      // shown together with the field.
      if (MSAuth_DateShows(layout, kDateMonth)) ids.push_back(node.nLabelId + 6);
      if (MSAuth_DateShows(layout, kDateDay)) ids.push_back(node.nLabelId + 7);
      if (MSAuth_DateShows(layout, kDateMinute)) ids.push_back(node.nLabelId + 8);
      ids.push_back(node.nExtraId);
      return ids;
    }
    case 5: return {node.nLabelId, node.nCtrlId};
    case 6: return {node.nCtrlId, node.nLabelId};
    default: return {};
  }
}

}  // namespace

void MSAuth_ApplyItemStates(HWND dialog, const MSAuthItemNode* head, bool is_public) {
  for (const MSAuthItemNode* n = head; n; n = n->next.get()) {
    const MiddleServerItem& item = *n->pItem;
    // Hiding takes precedence: an item with display mode 2 stays hidden even when is_public is set
    // or its input mode is 4.
    const bool hidden = item.byDisplayMode == 2 || item.byInputMode == 2;
    const bool enabled = !(item.byInputMode == 4 || is_public);
    for (int id : item_controls(*n)) {
      HWND control = GetDlgItem(dialog, id);
      // An id that this dialog does not contain is skipped, and the item's remaining controls are
      // still updated.
      if (!control) continue;
      if (hidden) {
        ShowWindow(control, SW_HIDE);
        continue;
      }
      ShowWindow(control, SW_SHOW);
      EnableWindow(control, enabled ? TRUE : FALSE);
    }
  }
}
