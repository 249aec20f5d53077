// The file the overlay information dialog imports: the form file dialog in
// import mode, on the printer of the sheet.
#pragma once

#include "uiproc_sheet.h"

#include <platform/types.h>

#include <string>

// True when the user chose a file (its path in chosen). current_path and
// current_name describe the selected entry (empty for none).
bool ChooseImportFormFile(HWND owner, SheetHandle sheet, std::u16string_view current_path,
                          std::u16string_view current_name, std::u16string& chosen);
