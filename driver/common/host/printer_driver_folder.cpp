// The driver folder as the spooler names it, apart from the rest of the
// locator: the readers that only look beside their module link no spooler.
#include <common/host/model_files.h>

#include <platform/spooler.h>

DriverFolder DriverFolder::printer_driver_directory() {
  WCHAR dir[MAX_PATH] = {};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &needed) ||
      dir[0] == u'\0')
    return DriverFolder(Error::win32(GetLastError() ? GetLastError() : ERROR_PATH_NOT_FOUND,
                                     "printer-driver directory not available"));
  return DriverFolder(Folder{std::u16string(dir) + u"\\3\\", true});
}
