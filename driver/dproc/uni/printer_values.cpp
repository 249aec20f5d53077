#include "printer_values.h"

#include "printer_queries.h"
#include "uiproc_tables.h"
#include "printer_key_name.h"

#include <platform/registry.h>
#include <platform/spooler.h>

#include <cstring>
#include <vector>

DWORD GetExcelJobCtrl(HANDLE printer) {
  const ModelInfo* info = uiproc_model_info();
  DWORD result = info ? static_cast<DWORD>(info->nExcelJobCtrlDefault) : 0;
  char16_t name[kPrinterKeyChars] = {};
  char16_t driver[kPrinterKeyChars] = {};
  if (!GetPrinterNameByHandle(printer, name, kPrinterKeyChars) || !GetDriverNameByHandle(printer, driver))
    return result;
  std::u16string_view printer_name(name);
  while (!printer_name.empty() && printer_name.front() == u'\\') printer_name.remove_prefix(1);
  // The switch lives in the current user's own hive, by the printer's plain
  // name: the user sets it, never the spooler acting for a client.
  const std::u16string path = printer_user_key_path(driver, printer_name);
  UniqueHKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return result;
  DWORD value = 0, size = sizeof value;
  if (RegQueryValueExW(key.get(), u"ExcelJobCtrl", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size) ==
          ERROR_SUCCESS &&
      size == sizeof value)
    result = value;
  return result;
}
