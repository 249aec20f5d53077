/*
 * Gathers what the built-in checks need to know about the model, the settings record, the current
 * call and the dialog's sheet, and passes it with the shared item table to the layout, change and
 * balloon code. The change checks leave their result in one static list, which the apply step uses
 * up, so a change is checked first and applied after its confirmation. Without an item table the
 * checks answer false and the apply step just empties the list.
 */
#include "constraint_hooks.h"

#include "balloons.h"
#include "builtin_checks.h"
#include "computed_balloons.h"
#include "constraint_eval.h"
#include "page_tables.h"
#include "uiproc_sheet.h"
#include "uiproc_tables.h"

#include <common/host/system_version.h>
#include <common/rules/spool_layout_rules.h>

#include <vector>

namespace {

// The change list of the last change checks, until the pass applies it.
std::vector<ChangeListEntry>& pending_changes() {
  // A function-local static, so the list outlives the check that fills it; there is one for the
  // module, not one per dialog.
  static std::vector<ChangeListEntry> list;
  return list;
}

ConstraintItemTable* items() { return uiproc_tables().constraint_items.get(); }

}  // namespace

bool RunBuiltinLayoutChecks(HWND dialog, int32_t changed_control, RuleMessageLines* warning) {
  ConstraintItemTable* table = items();
  if (!table) return false;
  const ConstraintCallFacts& call = constraint_call_facts();
  LayoutFacts facts;
  facts.model = uiproc_model_info();
  facts.record = call.oemdev;
  facts.bRawOnly = call.bRawOnly;
  // The dialog's DWLP_USER slot holds its sheet; without one the feature query gets a null
  // context.
  const SheetHandle sheet = reinterpret_cast<SheetHandle>(GetWindowLongPtrW(dialog, DWLP_USER));
  facts.bAdvPrintOn = IsAdvPrintFeaturesOn(sheet ? sheet_document_context(sheet) : nullptr);
  return CheckLayoutRestrictions(*table, facts, changed_control, warning);
}

void ClearBuiltinCheckFlags() {
  if (ConstraintItemTable* table = items()) ClearLayoutOptionFlags(*table);
}

bool RunBuiltinChangeChecks(HWND, int32_t changed_control, RuleMessageLines& change) {
  std::vector<ChangeListEntry>& list = pending_changes();
  // Cleared before the early return below, so a change these checks do not cover cannot later
  // apply the entries of an earlier one.
  list.clear();
  ConstraintItemTable* table = items();
  const OEMDEV* record = constraint_call_facts().oemdev;
  const ModelInfo* model = uiproc_model_info();
  if (!table || !record || !BuiltinChangeControl(model, changed_control)) return false;
  return CheckBuiltinChanges(*table, model, *record, changed_control, change, list);
}

void ApplyBuiltinChangeLists(HWND dialog) {
  std::vector<ChangeListEntry>& list = pending_changes();
  if (ConstraintItemTable* table = items()) ApplyChangeList(dialog, *table, list);
  // Emptied even when there was no table, so a repeated call has nothing left to apply.
  list.clear();
}

void RunComputedBalloons(HWND dialog) {
  const ConstraintCallFacts& call = constraint_call_facts();
  BalloonFacts facts;
  facts.model = uiproc_model_info();
  facts.record = call.oemdev;
  facts.work = call.work;
  facts.bConnection = call.bConnection;
  facts.bNT6 = call.bNT6;
  facts.fit = watermark_fit_notice();
  facts.dialog = dialog;
  const SheetHandle sheet = reinterpret_cast<SheetHandle>(GetWindowLongPtrW(dialog, DWLP_USER));
  const DocumentSheetContext* doc = sheet ? sheet_document_context(sheet) : nullptr;
  facts.bExcelJob = doc && IsHostExcel() && doc->dwExcelJobCtrl == 1;
  facts.favourites = ReadFavouriteFacts(dialog, sheet);
  facts.bAdmin = call.bPrinterAdmin;
  facts.options = sheet ? Sheet_GetDevOption(sheet) : nullptr;
  // Administrator rights do not count for watermarks when an application's document sheet is open
  // on a connection.
  facts.bWatermarkAdmin = call.bPrinterAdmin && !(sheet && Sheet_IsAppDocument(sheet) && call.bConnection);
  if (ConstraintItemTable* table = items()) {
    const int at = find_constraint_item(*table, "Resolution");
    facts.bResolutionLocked = at >= 0 && (*table)[static_cast<size_t>(at)].bLocked;
    const int ohp = FindConstraintItem(*table, 1214);
    // An item the model lacks counts as unlocked, just as a missing "Resolution" above leaves its
    // locked fact unset.
    facts.bOhpItemUnlocked = ohp < 0 || !(*table)[static_cast<size_t>(ohp)].bLocked;
    facts.bFavouriteOptionsFixed = IsCtrlFixed(2551, 2555, table) != 0;
  }
  // The sheet's own record: the call's facts hold it read-only.
  UpdateComputedBalloons(dialog, stop_icon_table(), facts, const_cast<OEMDEV*>(call.oemdev));
}
void DrawPassBalloon(HWND dialog, int32_t icon_id) { DrawStopInfoIcon(dialog, icon_id, nullptr, stop_icon_table()); }
