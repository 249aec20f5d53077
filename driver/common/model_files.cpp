/*
 * Names the driver's data files and turns a name into a full path, according to which kind of
 * place the DriverFolder holds.
 */
#include <common/model_files.h>

#include <common/module_folder.h>

#include <platform/spooler.h>

#include <type_traits>

std::u16string_view model_file_name(ModelFile file) {
  switch (file) {
  case ModelFile::ModelData: return u"devproc.VPD";
  case ModelFile::Constraints: return u"psuiplug.VPD";
  case ModelFile::Commands: return u"cmdmodel.VPD";
  case ModelFile::Common: return u"drvcommon.VPD";
  }
  return {};
}

namespace {

Result<std::u16string> in_printer_driver_directory(std::u16string_view name) {
  WCHAR dir[MAX_PATH] = {};
  DWORD needed = 0;
  // The size is passed in bytes, not characters.
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &needed) ||
      dir[0] == u'\0')
    return Error::win32(GetLastError() ? GetLastError() : ERROR_PATH_NOT_FOUND,
                        "printer-driver directory not available");
  std::u16string path(dir);
  // A directory "D:\drv" and the name "devproc.VPD" give "D:\drv\3\devproc.VPD".
  path.append(u"\\3\\").append(name);
  // MAX_PATH counts the NUL, so 259 characters is the longest path accepted.
  if (path.size() >= MAX_PATH) return Error::win32(ERROR_FILENAME_EXCED_RANGE, "driver file path too long");
  return path;
}

}  // namespace

Result<std::u16string> DriverFolder::file(std::u16string_view name) const {
  // The last alternative is joined to the name as it stands, so that folder text has to bring its
  // own trailing separator.
  return std::visit(
      [&](const auto& where) -> Result<std::u16string> {
        using W = std::decay_t<decltype(where)>;
        if constexpr (std::is_same_v<W, Beside>) return module_sibling_path(where.module, name);
        else if constexpr (std::is_same_v<W, DriverDirectory>) return in_printer_driver_directory(name);
        else return where + std::u16string(name);
      },
      where_);
}
