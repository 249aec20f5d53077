// How pages and dialogs reach a sheet's settings. A sheet handle is the page
// structure a page received; its lParam is the SheetContext of a document or
// printer sheet, or the module's stand-by context for a dialog that runs
// without a sheet. A null handle, or one whose lParam is null, is no sheet.
#pragma once

#include <common/sheet_context.h>

#include <platform/propsheet.h>
#include <platform/types.h>

using SheetHandle = PROPSHEETPAGEW*;

// The page structure stored under DWLP_USER, else the stand-by page
// structure (zero-filled on every such call, its lParam the stand-by context).
SheetHandle Sheet_FromDialog(HWND dialog);

OEMDEV* Sheet_GetOEMDev(SheetHandle sheet);
// The sheet's printer; 0 for the stand-by context, INVALID_HANDLE_VALUE (-1)
// without a sheet.
HANDLE Sheet_GetPrinter(SheetHandle sheet);
DWORD Sheet_GetUIFlags(SheetHandle sheet);
bool Sheet_CanEditDocument(SheetHandle sheet);
bool Sheet_CanEditPrinter(SheetHandle sheet);
bool Sheet_IsAppDocument(SheetHandle sheet);
DEVMODEW* Sheet_GetPublicDM(SheetHandle sheet);
DWORD Sheet_IsChanged(SheetHandle sheet);
PageWorkData* Sheet_GetWorkData(SheetHandle sheet);
OEMDEV* Sheet_GetSavedOEMDev(SheetHandle sheet);
DevOption* Sheet_GetDevOption(SheetHandle sheet);
// The document sheet's buffer filled with the printer's stored default
// record ("DefaultOEMDEV", exactly one record), else the built-in default
// with the locale's paper (and the monochrome values for a "...Mono" driver).
OEMDEV* Sheet_GetDefaultOEMDev(SheetHandle sheet);

// The device address of the sheet's printer into its work data.
void Sheet_UpdateDeviceAddress(void* reserved, SheetHandle sheet);

// The document context a sheet works on (a printer sheet's linked one); null
// for the stand-by context, no sheet or a printer sheet without its link.
DocumentSheetContext* sheet_document_context(SheetHandle sheet);
// The module's stand-by context, for tests and the dialogs that clear it.
StandbySheetContext& standby_context();
