// The maker's pages on the host's two property sheets: the hidden option
// items of the host's item tree, the seven document pages and the two printer
// pages (page procedures of uiproc on templates of dialogres), and the item
// callbacks that store the printer-wide values when the user applies.
#pragma once

#include <common/records/sheet_context.h>

#include <platform/print_oem.h>
#include <platform/types.h>

#include <span>

// One page of the sheets: its template in dialogres, its page procedure in
// uiproc and where the model data keeps its title.
struct SheetPageRow {
  WORD wTemplateId;
  const char* pszProc;
  const char* pszSection;
  const char* pszKeyword;
  const char16_t* pszCaption;  // the template's own caption, shown without a title
};
// The document pages in the order they are added, then the printer pages.
std::span<const SheetPageRow> DocumentSheetPages();
std::span<const SheetPageRow> PrinterSheetPages();

// The plug-in object's side of the host calls; doc is the object's document
// sheet context, driver_ui the host's services.
HRESULT SheetCommonUIProp(SheetContext& doc, IPrintOemDriverUI* driver_ui, DWORD mode, OEMCUIPPARAM* param);
HRESULT SheetDocumentPropertySheets(SheetContext& doc, PROPSHEETUI_INFO* info, LPARAM lparam);
HRESULT SheetDevicePropertySheets(SheetContext& doc, PROPSHEETUI_INFO* info, LPARAM lparam);
// Frees the sheet's libraries when a sheet was left open as the object goes.
void ReleaseSheetLibraries(SheetContext& doc);

// The item callbacks the option items carry.
LONG DocumentItemCallback(CPSUICBPARAM* param, OEMCUIPPARAM* oem);
LONG PrinterItemCallback(CPSUICBPARAM* param, OEMCUIPPARAM* oem);

// Printer data "DevOption" into buffer when it holds one whole record; the
// buffer stays as it was otherwise.
bool GetDevOptionData(DevOption& buffer, HANDLE printer);
// "ChargeNumber" (wide, at most 10 bytes) into the ANSI field and "Host" (at
// most 34 bytes) as read; true only when both were read. Both fields end
// with a NUL inside their size.
bool ReadChargeAndHost(HostChargeBlock& block, HANDLE printer);
// The model's title of a page, at most 47 characters; false when uiproc or
// its text export is missing (text then stays empty).
bool LoadPageTitle(const char* section, const char* keyword, std::u16string& text);
