// The download manager: found through its "App Paths" entry of the machine's
// registry, started without waiting for it, and the balloons that tell the
// user it is missing.
#include "support/temp_root.h"

#include <computed_balloons.h>
#include <dl_manager.h>
#include <message_tables.h>
#include <model_table_settings.h>
#include <module_startup.h>
#include <uiproc_tables.h>

#include <common/records/sheet_context.h>
#include <common/tables/default_oemdev.h>
#include <common/tables/model_info.h>

#include <platform/loader.h>
#include <platform/msgbox.h>
#include <platform/registry.h>
#include <platform/root.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The trailing backslash is needed because register_entry appends the program name directly,
// giving a key that ends in "App Paths\PRFAGENT.EXE". Wow6432Node is the 32-bit view of the
// registry on 64-bit Windows.
constexpr char16_t kAppPaths[] = u"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

// Copies the text so that it compares by value. Expected balloons are read from the message table
// itself, so a test names a slot and does not depend on the wording. The slot is not range checked
// here.
std::u16string tip(int slot) { return std::u16string(message_table(MsgTable::ToolChipStr)->slot[slot]); }

// Gives each test an attached dialog module, an empty program folder and no App Paths entry. Tests
// add the entry and the program themselves, because most cases are about one of the two being
// absent.
class DLManager : public testing_support::RootTest {
 protected:
  void SetUp() override {
    module_.reset(LoadLibraryW(platform::to_utf16((root_.driver_dir() / "dialogres.so").string()).c_str()));
    ASSERT_TRUE(module_);
    ProcessAttachDetach(module_.get(), DLL_PROCESS_ATTACH);
    // The tests switch features by writing into the model record in place, hence the cast. The
    // record outlives a single change, so whatever a test writes must be put back in TearDown.
    model_ = const_cast<ModelInfo*>(uiproc_model_info());
    ASSERT_NE(model_, nullptr);
    // The order here is the one TearDown relies on: colour switch, overlay switch, overlay dialog
    // kind.
    kept_ = {model_->fsColorSetting_DLMgr, model_->fsPrinterOverlay_DLMgr, model_->fsOverlay_DlgType};
    folder_ = root_.path() / "Download Manager";
    fs::create_directories(folder_);
  }
  void TearDown() override {
    model_->fsColorSetting_DLMgr = kept_[0];
    model_->fsPrinterOverlay_DLMgr = kept_[1];
    model_->fsOverlay_DlgType = kept_[2];
    ProcessAttachDetach(nullptr, DLL_PROCESS_DETACH);
  }
  // The program's entry with its "Path" value; a null folder leaves the
  // value out.
  void register_entry(const char16_t* folder, std::u16string_view program = u"PRFAGENT.EXE", DWORD type = REG_SZ) {
    HKEY raw = nullptr;
    const std::u16string key = kAppPaths + std::u16string(program);
    // Opens the key if it already exists, so a later call in the same test replaces the Path value
    // instead of adding a second entry.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw, nullptr),
              ERROR_SUCCESS);
    UniqueHKey k(raw);
    // Returns with the key created but no value written. A Path value set by an earlier call would
    // stay in place.
    if (!folder) return;
    const std::u16string text(folder);
    // The size is in bytes and counts the terminator: a folder of 10 characters is written as (10
    // + 1) * 2 = 22 bytes.
    ASSERT_EQ(RegSetValueExW(k.get(), u"Path", 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * sizeof(char16_t))),
              ERROR_SUCCESS);
  }
  std::u16string folder_text() const { return platform::os_path(folder_); }
  // A program that leaves a mark when it runs.
  fs::path install_program(std::string_view name = "PRFAGENT.EXE") {
    // The program is a shell script, so it needs the execute permission set below before it can be
    // started. Its marker lies outside the program folder and is never removed, so within one test
    // the checks that nothing started must come before the one that expects a start.
    const fs::path program = folder_ / name;
    std::ofstream(program) << "#!/bin/sh\ntouch '" << marker().string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
    return program;
  }
  fs::path marker() const { return root_.path() / "started"; }
  // Polls because the launch does not wait for the program: 20 looks a second, 50 ms apart, so 10
  // seconds allow 200 looks. Success returns at once, while a negative check always costs the full
  // time.
  bool started_within_seconds(int seconds) const {
    for (int i = 0; i < seconds * 20; ++i) {
      if (fs::exists(marker())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Drops the status code, so a failure shows only as the empty text the tests compare with.
  std::u16string path() {
    char16_t out[kDLManagerPathChars];
    GetDLManagerPath(out);
    return out;
  }

  UniqueHModule module_;
  ModelInfo* model_ = nullptr;
  std::array<int32_t, 3> kept_{};  // the switches the tests change
  fs::path folder_;
};

TEST_F(DLManager, PathJoinsFolderAndProgramWithOneBackslash) {
  for (const std::u16string& folder : {folder_text(), folder_text() + u"\\"}) {
    SCOPED_TRACE(platform::to_utf8(folder));
    register_entry(folder.c_str());
    EXPECT_EQ(path(), folder_text() + u"\\PRFAGENT.EXE");
  }
  // A model that names no program looks for the same one.
  reset_download_manager_file_name();
  EXPECT_EQ(path(), folder_text() + u"\\PRFAGENT.EXE");
}

TEST_F(DLManager, InstalledOnlyWhenTheEntryNamesAnExistingFile) {
  // Goes through the exported name, as a caller outside the module would. The handle must live as
  // long as the function pointer taken from it.
  const UniqueHModule uiproc(LoadLibraryW(platform::to_utf16((root_.driver_dir() / "uiproc.so").string()).c_str()));
  const auto installed = GetProcAddressAs<BOOL (*)()>(uiproc.get(), "IsInstalledDLManager");
  ASSERT_TRUE(installed);
  EXPECT_EQ(path(), u"") << "no entry";
  EXPECT_FALSE(installed());
  register_entry(nullptr);
  EXPECT_EQ(path(), u"") << "an entry without Path";
  EXPECT_FALSE(installed());
  register_entry(folder_text().c_str());
  EXPECT_FALSE(installed()) << "the folder exists, the file does not";
  fs::create_directories(folder_ / "PRFAGENT.EXE");
  EXPECT_FALSE(installed()) << "a folder of the program's name";
  // The folder has to go first, since the script could not be written to a path that is a
  // directory.
  fs::remove(folder_ / "PRFAGENT.EXE");
  install_program();
  EXPECT_TRUE(installed());
  // A path too long for the buffer is none, not a cut one.
  register_entry((u"/" + std::u16string(kDLManagerPathChars, u'x')).c_str());
  // The slash and the x's alone make kDLManagerPathChars + 1 characters, too long even before the
  // program name and terminator are added.
  EXPECT_EQ(path(), u"");
  EXPECT_FALSE(installed());
}

TEST_F(DLManager, LaunchStartsTheProgramUnlessTheModelLeavesItOut) {
  EXPECT_FALSE(LaunchDLManager()) << "not installed";
  register_entry(folder_text().c_str());
  install_program();
  model_->fsColorSetting_DLMgr = 0;
  // The call reports success although nothing is started, so only the marker tells the two cases
  // apart.
  EXPECT_TRUE(LaunchDLManager());
  EXPECT_FALSE(started_within_seconds(1)) << "the model's switch is off: nothing starts";
  model_->fsColorSetting_DLMgr = 1;
  EXPECT_TRUE(LaunchDLManager());
  EXPECT_TRUE(started_within_seconds(10));
}

// The program is started from an absolute folder only: a relative one
// would start whatever the sheet's current folder holds under that name,
// and a folder with variables is not expanded. Either is refused with the
// reason, and nothing starts.
TEST_F(DLManager, ARelativeOrExpandableFolderIsRefusedWithItsReason) {
  install_program();
  model_->fsColorSetting_DLMgr = 1;
  const fs::path kept = fs::current_path();
  // From here the relative folder "Download Manager" really leads to the installed script, so a
  // refusal cannot be mistaken for a file that was not found.
  fs::current_path(folder_.parent_path());
  const struct {
    const char* name;
    std::u16string folder;
    DWORD type;
    const char16_t* reason;
  } rows[] = {
      {"relative", platform::os_path(folder_.filename()), REG_SZ, u"is no absolute path (Download Manager)"},
      {"relative with dots", u"./" + platform::os_path(folder_.filename()), REG_SZ, u"is no absolute path (./"},
      {"expandable", folder_text(), REG_EXPAND_SZ, u"holds variables ("},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    register_entry(row.folder.c_str(), u"PRFAGENT.EXE", row.type);
    char16_t out[kDLManagerPathChars];
    std::u16string reason;
    EXPECT_EQ(GetDLManagerPath(out, &reason), ERROR_BAD_PATHNAME);
    // The buffer was left uninitialised, so this also shows that a refusal still writes an empty
    // string.
    EXPECT_EQ(std::u16string(out), u"");
    EXPECT_FALSE(IsInstalledDLManagerImpl());
    // Emptied so that the text checked next can only come from the launch.
    reason.clear();
    EXPECT_FALSE(LaunchDLManager(&reason));
    EXPECT_NE(reason.find(row.reason), std::u16string::npos) << platform::to_utf8(reason);
    // Recorded boxes add up across rows; clearing them keeps the expected count at one.
    platform::clear_message_box_calls();
    ShowDLManagerNotStarted(nullptr, reason);
    const auto boxes = platform::message_box_calls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"The Download Manager was not started: its App Paths folder"), std::u16string::npos)
        << platform::to_utf8(boxes[0].text);
  }
  fs::current_path(kept);
  EXPECT_FALSE(started_within_seconds(1));
  // The same folder written absolute starts the program.
  register_entry(folder_text().c_str());
  // Filled beforehand to show that a successful launch empties the reason.
  std::u16string reason = u"untouched";
  EXPECT_TRUE(LaunchDLManager(&reason));
  EXPECT_EQ(reason, u"");
  EXPECT_TRUE(started_within_seconds(10));
}

// 1530 (colour settings) and 1192 (overlays) say the program is missing,
// each only where the model offers it.
TEST_F(DLManager, BalloonsWhenTheProgramIsMissing) {
  register_entry(folder_text().c_str());
  const OEMDEV record = default_oemdev();
  PageWorkData work{};
  const struct {
    const char* what;
    bool installed;
    int32_t colour_switch, overlay_switch, overlay_dialog;
    int32_t icon;
    bool shown;
  } rows[] = {
      {"colour, missing", false, 1, 1, 1, 1530, true},
      {"colour, installed", true, 1, 1, 1, 1530, false},
      {"colour, switch off", false, 0, 1, 1, 1530, false},
      {"overlay, missing, dialog kind 0", false, 1, 1, 0, 1192, true},
      {"overlay, missing, dialog kind 3", false, 1, 1, 3, 1192, true},
      {"overlay, missing, dialog kind 1", false, 1, 1, 1, 1192, false},
      {"overlay, missing, dialog kind 2", false, 1, 1, 2, 1192, false},
      {"overlay, installed", true, 1, 1, 0, 1192, false},
      {"overlay, switch off", false, 1, 0, 0, 1192, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Undoes the installation of an earlier row; removing a file that is not there is no error.
    fs::remove(folder_ / "PRFAGENT.EXE");
    if (row.installed) install_program();
    model_->fsColorSetting_DLMgr = row.colour_switch;
    model_->fsPrinterOverlay_DLMgr = row.overlay_switch;
    model_->fsOverlay_DlgType = row.overlay_dialog;
    BalloonFacts facts{model_, &record, &work};
    // Both icons share the text in slot 205. For example, icon 1192 with its switch on shows it
    // for dialog kinds 0 and 3, but yields an empty line for kinds 1 and 2.
    EXPECT_EQ(ComputedBalloonLine(row.icon, facts), row.shown ? tip(205) : u"");
  }
}

}  // namespace
