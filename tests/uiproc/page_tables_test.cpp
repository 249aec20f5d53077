// The page framework's start-up services: the tab titles and tooltips, the
// rule index of the compiled model, the stop icons' tooltip windows at
// detach, the fixed-setting lookup, the host check and the font lookup.
#include "settings/model_image.h"
#include "support/temp_root.h"

#include <builtin_state.h>
#include <constraint_items.h>
#include <module_startup.h>
#include <option_name_tables.h>
#include <page_helpers.h>
#include <page_tables.h>
#include <uiproc_tables.h>

#include <common/records/record_text.h>

#include <platform/common_controls.h>
#include <platform/loader.h>
#include <platform/text.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using settings_test::ModelImage;

// The tab table is shared by the whole program, so the test keeps the built-in state first and
// puts it back at the end. The model is built in memory: Property_1 gives the titles, and one Tab_
// section per page gives up to three tooltip lines.
TEST(TabTips, TitlesByKeyAndTooltipsJoinedWithinTheirField) {
  keep_builtin_state();
  const std::string long_line(260, 'x');
  auto reader = ModelImage()
                    .text_section("Property_1", {{"Prop_Other", "Other"}, {"PROP_BASIC", "Basic"}})
                    .text_section("Tab_Prop_Basic", {{"L1", "Paper and copies"}, {"L2", ""}, {"L3", "Output"}})
                    .text_section("Tab_Prop_Layout", {{"L1", long_line}, {"L2", long_line}, {"L3", "short"}})
                    // Two lines and their line break fill the field's 511
                    // characters exactly; one more character does not fit.
                    .text_section("Tab_Prop_FinishingPage", {{"L1", std::string(254, 'a')}, {"L2", std::string(255, 'b')}})
                    .text_section("Tab_Prop_CoverPage", {{"L1", std::string(254, 'a')}, {"L2", std::string(256, 'b')}})
                    .open();
  // The key PROP_BASIC and the section Tab_Prop_Basic differ in case, yet both must land in row 0.
  // The empty L2 is skipped there and leaves no blank line between its neighbours.
  LoadTabTipTexts(*reader.get());
  const auto tabs = sheet_tab_table();
  EXPECT_EQ(std::u16string(tabs[0].szTitle), u"Basic");
  EXPECT_EQ(std::u16string(tabs[0].szTip), u"Paper and copies\r\nOutput");
  // 260 + 2 + 260 characters make 522, so the second line is dropped whole. "short" would still
  // fit after the first (267), but joining ends at the first line that does not fit.
  EXPECT_EQ(std::u16string(tabs[1].szTip), platform::to_utf16(long_line))
      << "the joined text stops before it would pass 511 characters";
  // 254 + 2 + 255 is exactly 511 and stays. In the next row 254 + 2 + 256 is 512, so the second
  // line goes, together with its line break.
  EXPECT_EQ(std::u16string(tabs[2].szTip), std::u16string(254, u'a') + u"\r\n" + std::u16string(255, u'b'));
  EXPECT_EQ(std::u16string(tabs[3].szTip), std::u16string(254, u'a'));
  // This page has a tooltip section but no entry in Property_1: a tip is loaded even where the
  // title stays empty.
  EXPECT_EQ(tabs[2].szTitle[0], u'\0');
  EXPECT_EQ(tabs[8].szSection[0], '\0') << "eight rows and the end row";
  restore_builtin_state();
  EXPECT_EQ(sheet_tab_table()[0].szTitle[0], u'\0');
}

// The hint panel finds a page's row by the page's id: a second row of one id
// would leave another page without its hints.
TEST(HintPageTable, OneRowPerPageAndTheEndRow) {
  const auto rows = hint_page_table();
  ASSERT_FALSE(rows.empty());
  std::set<int32_t> seen;
  // The last row is left out of the loop because it is the end row, whose id 0 is checked
  // afterwards. A 0 any earlier would look like the end of the table.
  for (size_t i = 0; i + 1 < rows.size(); ++i) {
    EXPECT_NE(rows[i].nPageId, 0) << "row " << i;
    EXPECT_TRUE(seen.insert(rows[i].nPageId).second) << "page " << rows[i].nPageId << " has two rows";
  }
  EXPECT_EQ(rows.back().nPageId, 0);
}

// Gives each test the tables of the compiled model by loading the driver's library and running the
// attach routine on it by hand. The module handle is a member, so it is released only after
// TearDown has run the detach that uses it.
class CompiledModel : public testing_support::RootTest {
 protected:
  void SetUp() override {
    keep_builtin_state();
    const std::u16string path = platform::to_utf16((root_.driver_dir() / "dialogres.so").string());
    module_.reset(LoadLibraryW(path.c_str()));
    ASSERT_TRUE(module_);
    ProcessAttachDetach(module_.get(), DLL_PROCESS_ATTACH);
    ASSERT_NE(uiproc_model_info(), nullptr);
  }
  void TearDown() override { ProcessAttachDetach(module_.get(), DLL_PROCESS_DETACH); }
  UniqueHModule module_;
};

TEST_F(CompiledModel, TheRuleIndexHasARowPerRuleAndAGroupPerKind) {
  const UiprocModelTables& tables = uiproc_tables();
  ASSERT_NE(tables.rule_index, nullptr);
  const RuleIndex& index = *tables.rule_index;
  ASSERT_EQ(index.rules.size(), static_cast<size_t>(tables.constraints.rule_count()));
  int32_t covered = 0;
  for (int32_t kind : kRuleGroupKinds) {
    const RuleGroup& group = index.group(kind);
    EXPECT_EQ(group.kind, kind);
    // A group is the half-open range from first to first + count in the model's own rule order. A
    // rule has one kind, so the ranges of different kinds cannot overlap, and counts that add up
    // to the number of rules leave none out.
    for (int32_t r = group.first; r < group.first + group.count; ++r)
      EXPECT_EQ(tables.constraints.rules[static_cast<size_t>(r)].nKind, kind) << r;
    covered += group.count;
  }
  EXPECT_EQ(covered, tables.constraints.rule_count()) << "the model's kinds lie together";
  for (size_t r = 0; r < index.rules.size(); ++r)
    EXPECT_EQ(index.rules[r].conds.size(), tables.constraints.rules[r].conds.size()) << r;
}

TEST_F(CompiledModel, DetachDestroysTheStopIconTooltips) {
  InitCommonControls();
  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(tip, nullptr);
  auto icons = stop_icon_table();
  ASSERT_EQ(icons.size(), 163u);
  EXPECT_EQ(icons[42].nIconId, 1120);
  EXPECT_EQ(icons[86].nIconId, 1120) << "1120 has two rows";
  EXPECT_EQ(icons[161].nIconId, 3105);
  EXPECT_EQ(icons[14].wImageId, 202) << "2279's balloon points right";
  // The window goes into the second of the two rows of icon 1120: a detach that looked rows up by
  // id and stopped at the first match would miss it.
  icons[86].hToolTip = tip;
  ProcessAttachDetach(module_.get(), DLL_PROCESS_DETACH);
  EXPECT_FALSE(IsWindow(tip));
  EXPECT_EQ(icons[86].hToolTip, nullptr);
  // TearDown detaches once more, so the model is attached again to give that call something to
  // undo.
  ProcessAttachDetach(module_.get(), DLL_PROCESS_ATTACH);
}

// Builds a list as bytes: a 4-byte count, then 64 bytes per entry, 32 for the feature and 32 for
// its value. With two entries the second feature starts at 68 and its value at 100. The vector's
// zeros end each text, so texts must be shorter than 32 characters. The count is passed separately
// so that it can disagree with the entries.
std::vector<std::byte> fixed_list(uint32_t count, const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<std::byte> out(4 + entries.size() * 64);
  std::memcpy(out.data(), &count, 4);
  for (size_t i = 0; i < entries.size(); ++i) {
    std::memcpy(out.data() + 4 + i * 64, entries[i].first.data(), entries[i].first.size());
    std::memcpy(out.data() + 4 + i * 64 + 32, entries[i].second.data(), entries[i].second.size());
  }
  return out;
}

TEST(PageHelpers, FixedSettingsByFeatureNameOnly) {
  const auto list = fixed_list(2, {{"Duplex", "Off"}, {"PaperSize", "A4"}});
  const auto claims_more = fixed_list(5, {{"Duplex", "Off"}});
  const struct {
    std::span<const std::byte> list;
    const char* feature;
    int expected;
  } cases[] = {
      {list, "Duplex", 1},     {list, "papersize", 1}, {list, "Off", 0},       {list, "Paper", 0},
      {list, nullptr, 0},      {{}, "Duplex", 0},      {claims_more, "Duplex", 1},
      {claims_more, "Staple", 0},  // a count beyond the bytes reads only what is there
  };
  // "papersize" is found whatever its case, "Off" is not because it is a value, and "Paper" is not
  // because it is only the start of a name.
  for (const auto& c : cases) EXPECT_EQ(IsFixedSetting(c.list, c.feature), c.expected) << (c.feature ? c.feature : "null");
}

TEST(PageHelpers, TheSpreadsheetHostByItsImageName) {
  const struct {
    std::u16string_view name;
    bool excel;
  } cases[] = {{u"/opt/office/EXCEL.EXE", true}, {u"C:\\Office\\excel.exe", true}, {u"EXCEL", false},
               {u"/usr/bin/excel.exe.bak", false}, {u"NOTEXCEL.EXE", false}};
  // Only the last part of the path counts, after either kind of slash and in any case, and it must
  // match whole: neither a longer ending nor a longer beginning passes.
  for (const auto& c : cases) EXPECT_EQ(is_excel_image_name(c.name), c.excel) << platform::to_utf8(c.name);
  EXPECT_FALSE(IsHostExcel()) << "the test program is no spreadsheet";
}

TEST(PageHelpers, FontsAreFoundByExactTrueTypeFaceAndItalicFlag) {
  HDC dc = GetDC(nullptr);
  LOGFONTW font{};
  // An odd weight is put in beforehand so that the 0 expected below must have been written by the
  // call.
  font.lfWeight = 123;
  ASSERT_EQ(FindFontByFace(dc, u"DejaVu Sans", 0, &font), 1);
  EXPECT_EQ(std::u16string(font.lfFaceName), u"DejaVu Sans");
  EXPECT_EQ(font.lfItalic, 0);
  EXPECT_EQ(font.lfWeight, 0) << "width and weight are left to the caller's font";
  EXPECT_EQ(font.lfWidth, 0);
  // An italic request takes the face's italic style, and a face without one
  // still answers with the flag the caller asked for.
  ASSERT_EQ(FindFontByFace(dc, u"DejaVu Sans", 1, &font), 1);
  EXPECT_EQ(font.lfItalic, 1);
  LOGFONTW untouched{};
  // The height marks the structure: a search that finds nothing must leave it as it was. The faces
  // tried are one in the wrong case, one that is only the start of a name, and one that does not
  // exist.
  untouched.lfHeight = 77;
  for (LPCWSTR face : {u"dejavu sans", u"DejaVu", u"No Such Face Anywhere"}) {
    EXPECT_EQ(FindFontByFace(dc, face, 0, &untouched), 0) << platform::to_utf8(face);
    EXPECT_EQ(untouched.lfHeight, 77);
  }
  EXPECT_EQ(FindFontByFace(dc, nullptr, 0, &font), 0);
  ReleaseDC(nullptr, dc);
}

}  // namespace
