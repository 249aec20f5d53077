/*
 * Owns the module's single stand-by context and page, finds the page structure behind a dialog,
 * and copies the printer's device address into the sheet's work data.
 */
#include "uiproc_sheet.h"

#include "printer_queries.h"

#include <common/host/port_address.h>

#include <platform/dialog.h>
#include <platform/window.h>

#include <cstring>

namespace {

StandbySheetContext g_standby{};
PROPSHEETPAGEW g_standby_page{};

}  // namespace

StandbySheetContext& standby_context() { return g_standby; }

SheetHandle Sheet_FromDialog(HWND dialog) {
  if (auto stored = reinterpret_cast<SheetHandle>(GetWindowLongPtrW(dialog, DWLP_USER))) return stored;
  // The stand-by page is static, so all dialogs without a stored page share one pointer, and each
  // such call resets what an earlier one left there.
  g_standby_page = PROPSHEETPAGEW{};
  g_standby_page.lParam = reinterpret_cast<LPARAM>(&g_standby);
  return &g_standby_page;
}

void Sheet_UpdateDeviceAddress(void*, SheetHandle sheet) {
  PageWorkData* work = Sheet_GetWorkData(sheet);
  if (!work) return;
  // The shared look-up answers up to its own buffer's length; the sheet keeps
  // what fits its field, always terminated.
  char address[kDeviceAddressBuffer] = {};
  GetDeviceAddressForPrinter(Sheet_GetPrinter(sheet), Sheet_GetDevOption(sheet), address);
  const size_t n = strnlen(address, kDeviceAddressChars);
  std::memcpy(work->szDeviceAddress, address, n);
  work->szDeviceAddress[n] = '\0';
}
