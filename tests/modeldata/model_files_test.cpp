// Where the model files are looked for: beside a module, in the "3" folder of
// the printer-driver directory, or in a folder named outright.
#include <common/host/model_files.h>

#include <platform/loader.h>
#include <platform/root.h>
#include <platform/spooler.h>

#include <support/temp_root.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(ModelFiles, EachFileHasItsOwnName) {
  const struct {
    ModelFile file;
    std::u16string_view name;
  } files[] = {
      {ModelFile::ModelData, u"devproc.VPD"},
      {ModelFile::Constraints, u"psuiplug.VPD"},
      {ModelFile::Commands, u"cmdmodel.VPD"},
      {ModelFile::Common, u"drvcommon.VPD"},
  };
  // Each kind of file maps to one fixed name; the folder is added separately by model_file_path.
  for (const auto& f : files) EXPECT_EQ(model_file_name(f.file), f.name);
}

TEST(ModelFiles, EachWayFindsItsFolder) {
  testing_support::TempRoot root(false);
  const auto dir = root.path() / "lib";
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(std::filesystem::path(MODELDATA_PROBE), dir / "probe.so");
  const std::u16string module_path = platform::os_path(dir / "probe.so");
  HMODULE module = LoadLibraryW(module_path.c_str());
  ASSERT_NE(module, nullptr);
  auto beside = model_file_path(ModelFile::Commands, DriverFolder::beside(module));
  ASSERT_TRUE(beside) << beside.error().message;
  // "probe.so" has 8 characters, so cutting them off leaves the module's folder with its
  // separator.
  EXPECT_EQ(*beside, module_path.substr(0, module_path.size() - 8) + u"cmdmodel.VPD");
  FreeLibrary(module);

  WCHAR system[MAX_PATH] = {};
  DWORD needed = 0;
  // The buffer's size is passed in bytes, as this call expects, not in characters.
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(system), sizeof system,
                                         &needed));
  auto in_system = model_file_path(ModelFile::ModelData, DriverFolder::printer_driver_directory());
  ASSERT_TRUE(in_system) << in_system.error().message;
  EXPECT_EQ(*in_system, std::u16string(system) + u"\\3\\devproc.VPD");

  // The folder already ends in a separator, and the expected path shows that no second one is
  // added.
  auto named = model_file_path(ModelFile::Common, DriverFolder::at(u"/some/folder/"));
  ASSERT_TRUE(named);
  EXPECT_EQ(*named, u"/some/folder/drvcommon.VPD");
}

// A path cut to fit its buffer would name another file: it is refused.
TEST(ModelFiles, APathPastThePathBufferIsRefused) {
  testing_support::TempRoot root(false);
  WCHAR system[MAX_PATH] = {};
  DWORD needed = 0;
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(system), sizeof system,
                                         &needed));
  // What remains of the path buffer for the file name: with a directory of 50 characters, 260 - 1
  // - 50 - 3 = 206.
  const size_t room = MAX_PATH - 1 - std::u16string_view(system).size() - 3;  // "\3\" and the NUL
  const DriverFolder folder = DriverFolder::printer_driver_directory();
  // A name that fills the buffer to the last character is accepted, and one character more is an
  // error instead of a shortened path. Testing both sides of the limit catches a miscount of the
  // separators or of the NUL.
  EXPECT_TRUE(folder.file(std::u16string(room, u'x')));
  auto cut = folder.file(std::u16string(room + 1, u'x'));
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().win32_code(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
}

}  // namespace
