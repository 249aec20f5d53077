/*
 * Finds the sheet handle behind a dialog, falling back to one shared stand-by page, and refreshes
 * the device address in a sheet's work data.
 */
#include "sheet_accessors.h"

#include "printer_queries.h"

#include <platform/dialog.h>
#include <platform/window.h>

namespace {

StandbySheetContext g_standby{};
PROPSHEETPAGEW g_standby_page{};

}  // namespace

StandbySheetContext& standby_context() { return g_standby; }

SheetHandle Sheet_FromDialog(HWND dialog) {
  if (auto stored = reinterpret_cast<SheetHandle>(GetWindowLongPtrW(dialog, DWLP_USER))) return stored;
  // One structure serves every call without a sheet, so earlier stand-by handles are refilled too.
  g_standby_page = PROPSHEETPAGEW{};
  g_standby_page.lParam = reinterpret_cast<LPARAM>(&g_standby);
  return &g_standby_page;
}

void Sheet_UpdateDeviceAddress(void*, SheetHandle sheet) {
  PageWorkData* work = Sheet_GetWorkData(sheet);
  if (!work) return;
  GetDeviceAddress(Sheet_GetPrinter(sheet), Sheet_GetDevOption(sheet), work->szDeviceAddress);
}
