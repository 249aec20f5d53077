/*
 * Cuts a module's own file path back to its folder, keeping the separator, and appends the wanted
 * name.
 */
#include <common/host/module_folder.h>

#include <platform/loader.h>

Result<std::u16string> module_sibling_path(HMODULE module, std::u16string_view name) {
  WCHAR buffer[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameW(module, buffer, MAX_PATH + 1);
  // The buffer has one character to spare, so a cut path gives n = MAX_PATH + 1 and is told from
  // one that fits.
  if (n == 0 || n > MAX_PATH) return Error::win32(n == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE,
                                                  "module path not available");
  std::u16string path(buffer, n);
  const auto slash = path.find_last_of(u"/\\");
  path.erase(slash == std::u16string::npos ? 0 : slash + 1);
  if (path.size() + name.size() > MAX_PATH) return Error::win32(ERROR_FILENAME_EXCED_RANGE, "path too long");
  path += name;
  return path;
}
