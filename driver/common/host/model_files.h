// Where the driver's data files are found. They lie in the driver folder,
// which a library reaches one of two ways: beside its own module (the folder
// it was loaded from), or as the "3" folder of the printer-driver directory
// (how the plug-in finds the files of the libraries it hosts). Neither is a
// default: a caller that looked beside the wrong module, or in the system's
// folder instead of its own, would read another driver's model.
#pragma once

#include <platform/result.h>
#include <platform/types.h>

#include <string>
#include <string_view>
#include <variant>

// The compiled model files (Linux names are case-sensitive).
enum class ModelFile {
  ModelData,    // "devproc.VPD": sections, texts, ranges, tables
  Constraints,  // "psuiplug.VPD": the constraint rules
  Commands,     // "cmdmodel.VPD": the job-command templates
  Common,       // "drvcommon.VPD": the common version data
};
std::u16string_view model_file_name(ModelFile file);

// The driver folder, as the caller reaches it.
class DriverFolder {
 public:
  // The folder of module's own file.
  static DriverFolder beside(HMODULE module) { return DriverFolder(Beside{module}); }
  // "<printer-driver directory>\3\", asked of the spooler now (in a file of
  // its own, so that code which never asks links no spooler).
  static DriverFolder printer_driver_directory();
  // A folder named outright, ending in its separator (a library told where
  // its files are, as psrender's tests do).
  static DriverFolder at(std::u16string folder) { return DriverFolder(Folder{std::move(folder), false}); }

  // The path of the file name in the folder. Fails when the folder could not
  // be found, or (beside a module, in the printer-driver directory) when the
  // path does not fit a path buffer: a cut path would open another file.
  Result<std::u16string> file(std::u16string_view name) const;
  Result<std::u16string> file(ModelFile model_file) const { return file(model_file_name(model_file)); }

 private:
  struct Beside {
    HMODULE module;
  };
  struct Folder {
    std::u16string path;
    bool bounded;  // the whole path must fit MAX_PATH with its NUL
  };
  using Where = std::variant<Beside, Folder, Error>;
  explicit DriverFolder(Where where) : where_(std::move(where)) {}
  Where where_;
};

// The path of a model file; where is the caller's to say.
inline Result<std::u16string> model_file_path(ModelFile file, const DriverFolder& where) { return where.file(file); }
