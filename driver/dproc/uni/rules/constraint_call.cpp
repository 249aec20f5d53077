// A DoConstraints call: the items bound to the dialog's sheet, what the pass
// needs to know of the sheet and its printer, then the pass.
#include "constraint_engine.h"

#include "constraint_hooks.h"
#include "core_item_sync.h"
#include "printer_queries.h"
#include "ui_utilities.h"
#include "uiproc_tables.h"

#include <common/host/system_version.h>
#include <common/ui/sheet_accessors.h>

#include <platform/dialog.h>
#include <platform/window.h>

#include <array>

namespace {

// The tests run in this order because each protects the next: lParam is read only from a sheet
// that exists, and it is treated as a context only when it is set and the sheet is not on standby.
bool is_printer_sheet(SheetHandle sheet) {
  if (!sheet || !sheet->lParam || Sheet_IsStandby(sheet)) return false;
  return reinterpret_cast<const SheetContext*>(sheet->lParam)->byKind == kSheetPrinter;
}

// Fills the facts the engine reads during the pass, so it has to run before RunConstraintPass.
void record_sheet_facts(SheetHandle sheet, int devopt_index) {
  ConstraintCallFacts& facts = constraint_call_facts();
  // The facts are shared between calls. Starting from empty keeps a sheet without work data or
  // printer from inheriting the last one's answers.
  facts = {};
  facts.nDevOptIndex = devopt_index < 0 ? -1 : devopt_index;
  facts.work = Sheet_GetWorkData(sheet);
  facts.oemdev = Sheet_GetOEMDev(sheet);
  if (facts.work) {
    facts.bPaperListsLoaded = facts.work->bPaperListsLoaded != 0;
    // This is a view of the list inside the work data, not a copy.
    facts.fixed_list = std::as_bytes(std::span(facts.work->FixSettingList));
  }
  facts.bStandby = Sheet_IsStandby(sheet);
  facts.bNT6 = IsNT6OrLater();
  HANDLE printer = Sheet_GetPrinter(sheet);
  if (printer && printer != INVALID_HANDLE_VALUE) {
    facts.bRawOnly = IsRawOnlyPrinter(printer);
    facts.bConnection = IsConnectedPrinter(printer);
    std::array<char16_t, 260> name{};
    // If the name cannot be fetched, bPrinterAdmin keeps its starting value.
    if (GetPrinterNameByHandle(printer, name.data(), static_cast<DWORD>(name.size())))
      facts.bPrinterAdmin = IsPrinterAdmin(name.data());
  }
}

}  // namespace

// Expects bound items and recorded facts, and adds the last two facts itself before the rules run.
// The core items are synchronised whatever the result.
int RunConstraintPass(HWND dialog, int32_t changed_control, bool printer_sheet, int16_t display_const_msg) {
  ConstraintCallFacts& facts = constraint_call_facts();
  facts.bPrinterSheet = printer_sheet;
  facts.nDisplayConstMsg = display_const_msg;
  if (changed_control != 0) InvalidateRect(dialog, nullptr, TRUE);
  const int result = EvalConstraints(uiproc_rule_tables(), dialog, changed_control);
  if (!printer_sheet && !facts.bStandby)
    SyncCoreDriverItems(dialog, reinterpret_cast<SheetHandle>(GetWindowLongPtrW(dialog, DWLP_USER)));
  return result;
}

int DoConstraints(int mode, HWND dialog, HWND /*tooltip*/, WORD changed_control, int devopt_index) {
  const auto sheet = reinterpret_cast<SheetHandle>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (!sheet) return kConstraintsBound;
  UiprocModelTables& tables = uiproc_tables();
  DevOption* devoption = Sheet_GetDevOption(sheet);
  BindConstraintFields(uiproc_model_info(), dialog, changed_control, tables.constraint_items.get(),
                       Sheet_GetOEMDev(sheet), devoption, Sheet_GetWorkData(sheet), uiproc_devoption_table());
  // A nonzero mode asks for the bindings alone: no facts are recorded and no rule runs.
  if (mode != 0) return kConstraintsBound;
  record_sheet_facts(sheet, devopt_index);
  // Without device options (a dialog without a sheet) change messages stay on.
  const int16_t display = devoption ? devoption->DisplayConstMsg.get() : int16_t{1};
  return RunConstraintPass(dialog, changed_control, is_printer_sheet(sheet), display);
}
