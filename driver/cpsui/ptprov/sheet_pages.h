// The pages of the two property sheets: the libraries they come from
// (dialogres for the templates, uiproc for the page procedures) and adding one
// page of the table to the host's sheet.
#pragma once

#include <cpsui/ptprov/property_sheets.h>

#include <platform/print_oem.h>
#include <platform/types.h>

#include <string_view>

namespace property_sheet {

// A sibling library the sheet keeps until it goes (freed with free_module).
HMODULE load_sibling(std::u16string_view name);
void free_module(HMODULE& module);
// dialogres and uiproc into the sheet, in place of any it held.
void load_sheet_libraries(SheetContext& doc);
void set_document_header(SheetContext& doc, const PROPSHEETUI_INFO& info);
// Adds one page of the table to the host's sheet at info.hComPropSheet.
void AddSheetPage(PROPSHEETUI_INFO& info, SheetContext& doc, const SheetPageRow& row, SheetContext* page_context);

}  // namespace property_sheet
