/*
 * Prepares a form file request in import mode from the sheet's printer and the selected entry,
 * runs the form file dialog on it and hands back the chosen path.
 */
#include "overlay_form_import.h"

#include "form_file_dialog.h"
#include "printer_queries.h"

#include <common/host/user_key.h>
#include <common/ui/sheet_accessors.h>

#include <platform/field_text.h>

namespace {
constexpr DWORD kFormFileImport = 1;
}

bool ChooseImportFormFile(HWND owner, SheetHandle sheet, std::u16string_view current_path,
                          std::u16string_view current_name, std::u16string& chosen) {
  const HANDLE printer = Sheet_GetPrinter(sheet);
  char16_t printer_name[MAX_PATH] = {}, driver_name[MAX_PATH] = {};
  // The dialog looks up and stores its folder by these names, so without a printer or either name
  // it is not shown and chosen stays untouched.
  if (!printer || !GetPrinterNameByHandle(printer, printer_name, MAX_PATH) ||
      !GetDriverNameByHandle(printer, driver_name))
    return false;
  // Kept in a local string because the request holds just a pointer to it, which has to last until
  // the dialog returns.
  const std::u16string maker(maker_name());
  FormFileRequest request{};
  request.dwMode = kFormFileImport;
  request.pszMakerName = maker.c_str();
  request.pszPrinterName = printer_name;
  request.pszDriverName = driver_name;
  request.hOwner = owner;
  // A path that does not fit counts as none: the dialog then starts in the
  // folder it last used.
  if (current_path.size() < kFormPathChars) platform::copy_to_fixed(std::span<char16_t>(request.szFormPath), current_path);
  platform::copy_to_fixed(std::span<char16_t>(request.szFormName), current_name);
  if (!ui_dialogs::GetFormFileName(&request)) return false;
  chosen = std::u16string(platform::from_fixed(std::span<const char16_t>(request.szFormPath)));
  return !chosen.empty();
}
