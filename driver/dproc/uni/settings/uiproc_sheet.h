// uiproc's side of the sheet accessors: the stand-by context it owns, the
// page structure of a dialog, and its model's default record.
#pragma once

#include "uiproc_tables.h"

#include <common/ui/sheet_accessors.h>

#include <platform/types.h>

// The page structure stored under DWLP_USER, else the stand-by page
// structure (zero-filled on every such call, its lParam the stand-by context).
SheetHandle Sheet_FromDialog(HWND dialog);

// The default record with uiproc's model.
inline OEMDEV* Sheet_GetDefaultOEMDev(SheetHandle sheet) { return Sheet_GetDefaultOEMDev(sheet, uiproc_model_info()); }

// The device address of the sheet's printer into its work data.
void Sheet_UpdateDeviceAddress(void* reserved, SheetHandle sheet);

// The module's stand-by context, for tests and the dialogs that clear it.
StandbySheetContext& standby_context();
