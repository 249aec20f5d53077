// uiproc's start-up and shutdown: what loading the library through the
// platform loader builds, that unloading leaves no library loaded, and that
// repeated attaches in one process build the same tables each time and
// detach puts the built-in ones back.
#include "uiproc_state.h"

#include "support/temp_root.h"

#include <builtin_state.h>
#include <devproc_binding.h>
#include <index_lists.h>
#include <message_tables.h>
#include <model_limits.h>
#include <module_startup.h>
#include <option_name_tables.h>
#include <page_tables.h>
#include <resource_libraries.h>
#include <uiproc_tables.h>
#include <version_texts.h>
#include <watermark_presets.h>

#include <common/records/record_text.h>

#include <platform/loader.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>
#include <filesystem>
#include <fstream>
#include <utility>

namespace {

namespace fs = std::filesystem;
using testing_support::RootTest;
using testing_support::TempRoot;

// Loader calls take UTF-16 names, while the paths are built from narrow strings.
std::u16string wide(const fs::path& p) { return platform::to_utf16(p.string()); }

// Replaces a linked file of the driver folder with a file of its own.
void put_file(const fs::path& from, const fs::path& to) {
  // copy_file fails when the target exists, so the old entry goes first; removing it also means a
  // link is replaced and the file behind it stays as it was. A missing target is no error, which
  // lets the bare folder of StartupAlone use this too.
  fs::remove(to);
  fs::copy_file(from, to);
}

// GetModuleHandleW adds no load of its own, so asking never keeps a library in memory.
bool loaded(const char16_t* name) { return GetModuleHandleW(name) != nullptr; }

class Startup : public RootTest {
 protected:
  void SetUp() override { keep_builtin_state(); }
  // Runs after a failed ASSERT as well, so filled tables do not reach the next test. Most tests
  // have detached by then, so detach has to cope with nothing being attached.
  void TearDown() override { ProcessAttachDetach(nullptr, DLL_PROCESS_DETACH); }
  fs::path driver() const { return root_.driver_dir(); }
  // Has to run before devproc is bound, because binding loads whatever file stands there at that
  // moment.
  void add_dlg_only_devproc() { put_file(DLG_ONLY_DEVPROC, driver() / "devproc.so"); }
  // A module of the driver folder: attach finds its files beside it.
  HMODULE folder_module() {
    // Loaded on first use and then reused, so a test holds exactly one load of dialogres however
    // often it asks. The load counts expected below rely on that.
    if (!dialogres_) dialogres_.reset(LoadLibraryW(wide(driver() / "dialogres.so").c_str()));
    return dialogres_.get();
  }
  // Destroyed after TearDown but before the base class, so the library is released while the
  // folder in root_ still exists.
  UniqueHModule dialogres_;
};

// Goes through the loader alone, with no direct attach call. A load left behind in one round would
// show in the checks after FreeLibrary, or as a count one too high in the next round.
TEST_F(Startup, TwentyLoadsThroughTheLoaderLeaveNoLibraryLoaded) {
  const std::u16string uiproc = wide(driver() / "uiproc.so");
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    HMODULE module = LoadLibraryW(uiproc.c_str());
    ASSERT_NE(module, nullptr);
    // devproc holds dialogres for its own dialogs beside uiproc's load.
    for (const auto& [name, count] : {std::pair{u"imageres.so", 1}, {u"dialogres.so", 2}, {u"devproc.so", 1}}) {
      HMODULE held = GetModuleHandleW(name);
      ASSERT_NE(held, nullptr) << platform::to_utf8(name);
      EXPECT_EQ(platform::module_load_count(held), count) << platform::to_utf8(name);
    }
    // Gives back the only load this round took. The other three libraries were loaded by uiproc
    // and devproc, so they can only disappear if detach releases them in turn.
    ASSERT_TRUE(FreeLibrary(module));
    EXPECT_FALSE(loaded(u"uiproc.so"));
    EXPECT_FALSE(loaded(u"imageres.so"));
    EXPECT_FALSE(loaded(u"dialogres.so"));
    EXPECT_FALSE(loaded(u"devproc.so"));
  }
}

TEST_F(Startup, RepeatedAttachesBuildTheSameTablesAndDetachRestoresTheBuiltInOnes) {
  HMODULE module = folder_module();
  // Taken before the first attach, as the value each detach has to bring back.
  const uint64_t builtin = uiproc_state_digest();
  uint64_t first = 0;
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    // Attach is called directly here, with dialogres as the module whose folder is searched.
    ProcessAttachDetach(module, DLL_PROCESS_ATTACH);
    ASSERT_NE(uiproc_model_info(), nullptr);
    // A count of 1 in round two or later also proves that the detach before it gave its load back.
    EXPECT_EQ(platform::module_load_count(imageres_module()), 1);
    EXPECT_EQ(platform::module_load_count(devproc_module()), 1);
    const uint64_t digest = uiproc_state_digest();
    // Round 0 is compared with itself, so it only sets the value that the other nineteen rounds
    // must repeat.
    if (i == 0) first = digest;
    EXPECT_EQ(digest, first);
    // Without this check an attach that built nothing would pass, since its digest would be equal
    // in every round.
    EXPECT_NE(digest, builtin);
    ProcessAttachDetach(module, DLL_PROCESS_DETACH);
    EXPECT_EQ(uiproc_state_digest(), builtin);
    EXPECT_FALSE(loaded(u"imageres.so"));
    EXPECT_FALSE(loaded(u"devproc.so"));
    EXPECT_EQ(platform::module_load_count(module), 1) << "dialogres: only the test's own load";
  }
}

// Uses no fixture, so the test keeps the built-in state, makes its folder and detaches by itself.
TEST(StartupAlone, AFolderWithOnlyUiprocKeepsEveryBuiltInTable) {
  keep_builtin_state();
  TempRoot root(false);
  put_file(testing_support::build_driver_dir() / "uiproc.so", root.driver_dir() / "uiproc.so");
  const std::u16string path = wide(root.driver_dir() / "uiproc.so");
  UniqueHModule uiproc(LoadLibraryW(path.c_str()));
  ASSERT_TRUE(uiproc) << "attach never refuses the library";
  // What attach makes whatever the folder holds: empty message tables and
  // hint blocks.
  allocate_message_tables();
  allocate_hint_blocks();
  // The digest is taken while the empty tables and hint blocks exist, because attach makes them
  // even in a bare folder. They are freed again at once so that attach allocates its own.
  const uint64_t builtin = uiproc_state_digest();
  free_message_tables();
  free_hint_blocks();
  ProcessAttachDetach(uiproc.get(), DLL_PROCESS_ATTACH);
  EXPECT_EQ(uiproc_model_info(), nullptr);
  EXPECT_EQ(imageres_module(), nullptr);
  EXPECT_EQ(dialogres_module(), nullptr);
  EXPECT_EQ(devproc_module(), nullptr);
  devproc_calls().each([](std::string_view name, bool bound) { EXPECT_FALSE(bound) << name; });
  ASSERT_NE(message_table(MsgTable::HintStr), nullptr) << "the message tables are there, empty";
  EXPECT_EQ(message_text(message_table(MsgTable::MessageStr), 1), u"");
  // The built-in list has six presets and the compiled model's has five, so the count tells which
  // of them is in use.
  EXPECT_EQ(watermark_preset_list().size(), 6u);
  EXPECT_EQ(maker_name(), u"ARVELON");
  EXPECT_EQ(std::u16string(version_texts().szCst), u"5");
  EXPECT_EQ(uiproc_tables().constraint_items, nullptr);
  // Covers the state that the single checks above do not name.
  EXPECT_EQ(uiproc_state_digest(), builtin);
  ProcessAttachDetach(uiproc.get(), DLL_PROCESS_DETACH);
  // Detach must clear the pointer as well as free the table, or later readers would follow a dead
  // address.
  EXPECT_EQ(message_table(MsgTable::HintStr), nullptr);
  // The handle would otherwise hold the library until the end of the test and the next check would
  // fail.
  uiproc.reset();
  EXPECT_FALSE(loaded(u"uiproc.so"));
}

TEST_F(Startup, ADevprocWithOnlyItsDialogHookFillsThatSlot) {
  add_dlg_only_devproc();
  BindDevprocEntries(folder_module());
  ASSERT_NE(devproc_module(), nullptr);
  std::vector<std::string_view> names;
  devproc_calls().each([&](std::string_view name, bool bound) {
    // Checks both directions: the hook's slot is bound, and every other visited slot is not.
    EXPECT_EQ(bound, name == "DDProc_DlgProc") << name;
    names.push_back(name);
  });
  // Guards the index 13 on the next line; the order of the slots matters as well as their names.
  ASSERT_GE(names.size(), 24u);
  EXPECT_EQ(names[13], "DDProc_DlgProc");
  // The slots must be emptied along with the unload, as their addresses lie inside the library.
  UnbindDevproc();
  EXPECT_EQ(devproc_module(), nullptr);
  EXPECT_EQ(devproc_calls().DDProc_DlgProc, nullptr);
  EXPECT_FALSE(loaded(u"devproc.so"));
}

TEST_F(Startup, TheConstraintVersionKeyIsComparedIgnoringCaseAndWhole) {
  // Ver_Cs is one letter short and Ver_Cst2 one too long, so a prefix comparison in either
  // direction would accept one of them. Both must leave the built-in version 5.
  const struct {
    const char* key;
    std::u16string_view version;
  } cases[] = {{"VER_CST", u"7.01"}, {"ver_cst", u"7.01"}, {"Ver_Cs", u"5"}, {"Ver_Cst2", u"5"}};
  HMODULE module = folder_module();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const fs::path source = root_.path() / "rules.vpds";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the compiler reads it.
    std::ofstream(source) << "format: constraints\nversion: " << c.key << " \"7.01\"\n";
    fs::remove(driver() / "psuiplug.VPD");
    const std::string cmd = (testing_support::build_bin_dir() / "vpdc").string() + " compile -o " +
                            (driver() / "psuiplug.VPD").string() + " " + source.string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ProcessAttachDetach(module, DLL_PROCESS_ATTACH);
    EXPECT_EQ(std::u16string(version_texts().szCst), c.version);
    // Puts version 5 back. Without it the third case would still see 7.01 from the second and fail
    // for the wrong reason.
    ProcessAttachDetach(module, DLL_PROCESS_DETACH);
  }
}

// The compiled model: a few rows of each kind of table, as the model sources
// give them.
TEST_F(Startup, TheCompiledModelFillsEachKindOfTable) {
  ProcessAttachDetach(folder_module(), DLL_PROCESS_ATTACH);
  // Stops here if no model was read, since the checks below would then run on built-in tables.
  ASSERT_NE(uiproc_model_info(), nullptr);
  // 25_option_names.vpds
  EXPECT_EQ(option_name::find_table("Ovl_Pages")->row(1).display(), u"First Page Only");
  EXPECT_EQ(option_name::find_table("WM_Box")->row(2).display(), u"Square");
  // The tables the pass fills from others.
  const OptionNameTable* style = option_name::find_table("NupStyle");
  // If this text were empty, the next comparison could pass with both sides empty.
  EXPECT_FALSE(style->row(4).display().empty());
  EXPECT_EQ(option_name::table("", 1, option_name::NupOrderCorner).row(0).display(), style->row(4).display());
  EXPECT_EQ(option_name::table("", 1, option_name::NupOrderDown).row(1).display(), style->row(3).display());
  // Compares the whole tables byte for byte, so the copy must match in every row.
  EXPECT_EQ(std::memcmp(&option_name::NupOlderSystems, &option_name::Nup, sizeof option_name::Nup), 0);
  EXPECT_EQ(std::memcmp(&option_name::HFE_SelectDevSettingCopy, &option_name::HFE_SelectDevSetting,
                        sizeof option_name::HFE_SelectDevSetting), 0);
  // The values run 1, 0, 2, so a row's position is not its value and the order itself is under
  // test.
  const std::vector<std::pair<std::string, int32_t>> overlay = {
      {"Ovl_Host_Print", 1}, {"Ovl_Host_Create", 0}, {"Ovl_Device_Print", 2}};
  for (size_t i = 0; i < overlay.size(); ++i) {
    EXPECT_EQ(read_ansi_field(index_list::Overlay_Switch[i].head.szKeyword), overlay[i].first);
    EXPECT_EQ(index_list::Overlay_Switch[i].head.nValue, overlay[i].second);
  }
  // 70_color_and_stamps.vpds
  EXPECT_EQ(read_ansi_field(index_list::color_lists(ColorObject::Text).rgb_long[2].head.szKeyword), "Text_AdobeRGB1998");
  EXPECT_EQ(index_list::color_lists(ColorObject::Text).rgb_long[2].head.nValue, 128);
  const auto presets = watermark_preset_list();
  ASSERT_EQ(presets.size(), 5u) << "WM_None makes no preset";
  EXPECT_EQ(std::string(read_ansi_field(presets[0].szKey)), "WM_Confidential");
  EXPECT_EQ(read_wide_field(presets[4].szWmkTitle), u"Urgent");
  EXPECT_EQ(read_wide_field(presets[4].szFontName), u"Times New Roman");
  // The cast makes this a signed comparison, whatever integer type the record field returns.
  EXPECT_EQ(static_cast<int32_t>(presets[4].ptWmkPos.y.get()), -60);
  EXPECT_EQ(presets[4].bFstPg, 1);
  // 42_parameter_rules.vpds, 35_finishing_options.vpds, 40_edit_rules.vpds
  EXPECT_EQ(field_limits().PBSpinWidth, (FieldLimit{10, 300})) << "1.0 to 30.0 mm";
  EXPECT_EQ(field_limits().TABImageShift, (FieldLimit{100, 150})) << "10.0 to 15.0 mm";
  // The limits do not share one unit: 10 to 300 above counts tenths of a millimetre, 0 to 50 here
  // whole ones.
  EXPECT_EQ(field_limits().BindShiftFront, (FieldLimit{0, 50})) << "whole millimetres, as the ticket's 0..1960";
  EXPECT_EQ(field_limits().BindShiftBack, (FieldLimit{0, 50}));
  EXPECT_EQ(field_limits().TABImageShiftValue, (FieldLimit{100, 150}));
  EXPECT_EQ(field_limits().DivideFinish, (FieldLimit{1, 999}));
  // 50_messages.vpds: the slot texts the model gives.
  EXPECT_FALSE(message_text(message_table(MsgTable::MessageStr), 1).empty());
  EXPECT_FALSE(message_text(message_table(MsgTable::HintStr), 150).empty());
  // 10_feature_setting.vpds
  EXPECT_EQ(maker_name(), u"ARVELON");
  EXPECT_NE(uiproc_tables().constraint_items, nullptr);
  EXPECT_NE(uiproc_tables().rule_index, nullptr);
  EXPECT_NE(edit_rule::Find(1011), nullptr) << "the copies edit rule";
  for (const auto& row : hint_page_table()) {
    // A page id of 0 ends the table, and rows behind it need no handles.
    if (row.nPageId == 0) break;
    EXPECT_TRUE(row.hHintList && row.hLayout) << row.nPageId;
  }
}

}  // namespace
