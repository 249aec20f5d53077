/*
 * Turns a data file's name into its full path, with one branch for each way the folder can be
 * known: a module, a folder text or an earlier failure.
 */
#include <common/host/model_files.h>

#include <common/host/module_folder.h>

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

Result<std::u16string> DriverFolder::file(std::u16string_view name) const {
  return std::visit(
      [&](const auto& where) -> Result<std::u16string> {
        using W = std::decay_t<decltype(where)>;
        if constexpr (std::is_same_v<W, Beside>) {
          return module_sibling_path(where.module, name);
        } else if constexpr (std::is_same_v<W, Folder>) {
          std::u16string path = where.path + std::u16string(name);
          // The size leaves out the NUL, so 259 characters are the longest that fit a MAX_PATH of
          // 260.
          if (where.bounded && path.size() >= MAX_PATH)
            return Error::win32(ERROR_FILENAME_EXCED_RANGE, "driver file path too long");
          return path;
        } else {
          // A failed folder search is kept as the variant's value and reported here at each
          // request.
          return where;
        }
      },
      where_);
}
