// The model data pass on small model images: the lists it makes from whole
// sections, the watermark presets, the finishing positions, the limits and
// the settings texts it takes from the 288-byte tables, and what it refuses.
// Each test puts the built-in state back as detach does.
#include "settings/model_image.h"

#include <builtin_state.h>
#include <index_lists.h>
#include <model_data_pass.h>
#include <model_limits.h>
#include <model_table_settings.h>
#include <device_login_settings.h>
#include <option_name_fill.h>
#include <option_name_tables.h>
#include <uiproc_tables.h>
#include <watermark_presets.h>

#include <common/records/record_text.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using settings_test::ModelImage;
using settings_test::OptionDef;
using settings_test::WatermarkDef;

std::string keyword(const OptionItem& row) { return std::string(read_ansi_field(row.head.szKeyword)); }

struct Row {
  std::string keyword;
  int32_t value;
  bool operator==(const Row&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Row& r) { return os << r.keyword << "=" << r.value; }

// Collects rows up to the first empty keyword, or up to the array's end if no row is empty. Rows
// behind the first empty one go unseen, which is why end_row_clear checks the last row separately.
// The checks inside are EXPECTs, so a wrong row is reported and still collected.
template <size_t N>
std::vector<Row> rows(const std::array<OptionItem, N>& list) {
  std::vector<Row> out;
  for (const auto& row : list) {
    if (row.head.szKeyword[0] == '\0') break;
    EXPECT_EQ(row.head.cbSize, sizeof(OptionItem));
    EXPECT_EQ(row.head.wIconId, kOptionIconId);
    out.push_back({keyword(row), row.head.nValue});
  }
  return out;
}

// Compares all bytes of the last row with a zeroed one, so a leftover value, icon or display text
// fails as well as a leftover keyword.
template <size_t N>
bool end_row_clear(const std::array<OptionItem, N>& list) {
  const OptionItem zero{};
  return std::memcmp(&list[N - 1], &zero, sizeof zero) == 0;
}

// The pass writes to process-wide lists and records, so each test here runs between a saved and a
// restored built-in state. A test that runs the pass more than once has to clean up between runs
// itself, as TearDown comes only after the whole body.
class ModelPass : public ::testing::Test {
 protected:
  void SetUp() override { keep_builtin_state(); }
  void TearDown() override {
    FreeModelTables();
    restore_builtin_state();
  }
  void run(const ModelImage& image) {
    auto reader = image.open();
    run_model_data_pass(*reader.get());
  }
};

std::string numbered(const char* prefix, int i) {
  return prefix + std::string(i < 10 ? "0" : "") + std::to_string(i);
}

// Derives the fields from the item number, so that a swapped field or a shifted item shows up as a
// wrong value. Item 5 gets style 5 % 4 + 1 = 2, size 15, angle -5, position (5, -5) and frame 5 %
// 3 + 1 = 3. The default none_at of -1 matches no item, since numbering starts at 1.
std::vector<WatermarkDef> watermarks(int count, int none_at = -1) {
  std::vector<WatermarkDef> out;
  for (int i = 1; i <= count; ++i) {
    const std::string key = i == none_at ? "wm_NONE" : numbered("WM_", i);
    out.push_back({key, platform::to_utf16(key), u"Text " + platform::to_utf16(key), u"Arial",
                   static_cast<int16_t>(i % 4 + 1), static_cast<uint16_t>(10 + i), static_cast<int16_t>(-i), i, -i,
                   static_cast<uint16_t>(i % 3 + 1)});
  }
  return out;
}

std::vector<std::string> preset_keys() {
  std::vector<std::string> out;
  for (const WMInfo& w : watermark_preset_list()) out.emplace_back(read_ansi_field(w.szKey));
  return out;
}

// The limit of twenty counts items read, not items kept. With 25 items and none at 3, items 1 to
// 20 are looked at and 19 stay; item 21 does not move up to fill the gap.
TEST_F(ModelPass, WatermarkPresetsTakeTwentyItemsAndSkipNone) {
  const struct {
    int items, none_at;
    std::vector<int> kept;
  } cases[] = {
      {25, -1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
      {25, 3, {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
      {3, 1, {2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.items) + " items, none at " + std::to_string(c.none_at));
    run(ModelImage().watermark_section(watermarks(c.items, c.none_at)));
    std::vector<std::string> expected;
    for (int i : c.kept) expected.push_back(numbered("WM_", i));
    EXPECT_EQ(preset_keys(), expected);
    const uint32_t color = default_oemdev().WmkInfo.crColor.get();
    for (size_t n = 0; n < c.kept.size(); ++n) {
      const WMInfo& w = watermark_presets()[n];
      // n is the place in the preset list and i the item number in the section; they drift apart
      // after a skipped item. With none at 3, n = 2 holds item 4: style 1, size 14, frame 2.
      const int i = c.kept[n];
      EXPECT_EQ(read_wide_field(w.szWmkTitle), platform::to_utf16(numbered("WM_", i)));
      EXPECT_EQ(read_wide_field(w.szWmkStr), u"Text " + platform::to_utf16(numbered("WM_", i)));
      EXPECT_EQ(w.nStyle.get(), i % 4 + 1);
      EXPECT_EQ(w.wSize.get(), 10 + i);
      EXPECT_EQ(w.nAngle.get(), -i);
      EXPECT_EQ(static_cast<int32_t>(w.ptWmkPos.x.get()), i);
      EXPECT_EQ(static_cast<int32_t>(w.ptWmkPos.y.get()), -i);
      EXPECT_EQ(w.wFrame.get(), i % 3 + 1);
      EXPECT_EQ(w.crColor.get(), color) << "the entry's own colour is never taken";
    }
    // Entries past the kept ones must be empty. Three items with one skipped fill two entries, and
    // the built-in third to sixth presets must not show through behind them.
    for (size_t n = c.kept.size(); n < kWatermarkPresets; ++n)
      EXPECT_EQ(watermark_presets()[n].szKey[0], '\0') << n;
    EXPECT_EQ(default_watermark_record().crColor.get(), color);
    FreeModelTables();
    restore_builtin_state();
  }
}

// The built-in keys have three digits, as in WM_001, while numbered() makes two, as in WM_01, so
// presets left over from another test could not pass for these.
TEST_F(ModelPass, WithoutAWatermarkSectionTheSixBuiltInPresetsStand) {
  run(ModelImage().text_section("Property_1", {{"Prop_Basic", "Basic"}}));
  EXPECT_EQ(preset_keys(), (std::vector<std::string>{"WM_001", "WM_002", "WM_003", "WM_004", "WM_005", "WM_006"}));
  const WMInfo& w = watermark_presets()[3];
  EXPECT_EQ(read_wide_field(w.szWmkTitle), u"DO NOT COPY");
  EXPECT_EQ(read_wide_field(w.szWmkStr), u"Do Not Copy");
  EXPECT_EQ(read_wide_field(w.szFontName), u"Arial");
  EXPECT_EQ(w.nStyle.get(), 3);
  EXPECT_EQ(w.wSize.get(), 48);
  EXPECT_EQ(w.nAngle.get(), -45);
  EXPECT_EQ(static_cast<int32_t>(w.ptWmkPos.x.get()), 50);
  EXPECT_EQ(static_cast<int32_t>(w.ptWmkPos.y.get()), -50);
  EXPECT_EQ(w.wFrame.get(), 3);
  EXPECT_EQ(w.crColor.get(), 0x0000FFu);
}

// Each watermark text is longer than its field: key, title and font name keep 31 characters, the
// text 128. The last argument of the font section is the default item, counted from 0; 1 picks
// "Font_Long", so the default watermark's font must be a run of G and not "Arial".
TEST_F(ModelPass, PresetAndFontTextsStayInsideTheirFields) {
  const std::string long_key(40, 'K');
  const std::u16string long_title(40, u'T'), long_text(200, u'x'), long_font(40, u'F');
  run(ModelImage()
          .watermark_section({{long_key, long_title, long_text, long_font, 1, 72, 0, 0, 0, 1}})
          .text_section("WM_Font", {{"Font_A", "Arial"}, {"Font_Long", std::string(40, 'G')}}, 1));
  const WMInfo& w = watermark_presets()[0];
  EXPECT_EQ(std::string(read_ansi_field(w.szKey)), long_key.substr(0, 31));
  EXPECT_EQ(read_wide_field(w.szWmkTitle), long_title.substr(0, 31));
  EXPECT_EQ(read_wide_field(w.szWmkStr), long_text.substr(0, 128));
  EXPECT_EQ(read_wide_field(w.szFontName), long_font.substr(0, 31));
  EXPECT_EQ(read_wide_field(default_watermark_record().szFontName), std::u16string(31, u'G'))
      << "the default item's font, cut to the field";
}

// The unknown keyword is dropped without leaving a gap, so the third item moves up to the second
// row. Values belong to keywords, not positions: the device print item comes first and still has
// 2. Matching ignores letter case, while the row keeps the model's spelling.
TEST_F(ModelPass, OverlaySwitchTakesOnlyItsKeywordsUpToItsCapacity) {
  run(ModelImage().text_section(
      "Overlay_Switch", {{"Ovl_Device_Print", "Printer"}, {"Ovl_Elsewhere", "?"}, {"ovl_host_create", "Create"}}));
  EXPECT_EQ(rows(index_list::Overlay_Switch), (std::vector<Row>{{"Ovl_Device_Print", 2}, {"ovl_host_create", 0}}));
  EXPECT_EQ(std::u16string(index_list::Overlay_Switch[0].szDisplay), u"Printer");
  restore_builtin_state();

  // A section longer than the list fills its rows and keeps the end row.
  run(ModelImage().text_section("Overlay_Switch", {{"Ovl_Host_Print", "a"},
                                                   {"Ovl_Host_Create", "b"},
                                                   {"Ovl_Device_Print", "c"},
                                                   {"Ovl_Host_Print", "d"},
                                                   {"Ovl_Host_Create", "e"}}));
  EXPECT_EQ(rows(index_list::Overlay_Switch),
            (std::vector<Row>{{"Ovl_Host_Print", 1}, {"Ovl_Host_Create", 0}, {"Ovl_Device_Print", 2}}));
  EXPECT_TRUE(end_row_clear(index_list::Overlay_Switch));
}

// The third RGB profile gets 133, not its position, and the short list leaves it out although both
// lists read the same section. Unknown keywords are treated differently by list: ColorSetting
// keeps the row with value 0, PrintWithBlack drops it.
TEST_F(ModelPass, ColourListsTakeTheirValuesFromTheKeywordMaps) {
  run(ModelImage()
          .text_section("Text_RGBProf", {{"Text_sRGB", "sRGB"}, {"Text_AdobeRGB1998", "Adobe"}, {"Text_PAL", "PAL"}})
          .text_section("ColorSetting", {{"Color_Photo", "Photo"}, {"Color_Disable", "Off"}, {"Color_Else", "?"}})
          .text_section("Graph_Halftone", {{"Graph_HalftoneImage", "I"}, {"Graph_Smooth", "S"}})
          .text_section("PrintWithBlack_op", {{"PrnBk_Text", "Text"}, {"PrnBk_Nothing", "?"}, {"PrnBk_All", "All"}}));
  const auto& text = index_list::color_lists(ColorObject::Text);
  EXPECT_EQ(rows(text.rgb_long), (std::vector<Row>{{"Text_sRGB", 1}, {"Text_AdobeRGB1998", 128}, {"Text_PAL", 133}}));
  EXPECT_EQ(rows(text.rgb_short), (std::vector<Row>{{"Text_sRGB", 1}, {"Text_AdobeRGB1998", 128}}));
  EXPECT_EQ(rows(index_list::ColorSetting),
            (std::vector<Row>{{"Color_Photo", 2}, {"Color_Disable", 9}, {"Color_Else", 0}}));
  EXPECT_EQ(rows(index_list::color_lists(ColorObject::Graphics).halftone),
            (std::vector<Row>{{"Graph_HalftoneImage", 4}, {"Graph_Smooth", 2}}));
  EXPECT_EQ(rows(index_list::PrintWithBlack), (std::vector<Row>{{"PrnBk_Text", 2}, {"PrnBk_All", 1}}));
  // No "Img_RGBProf": the image lists stay as built; no "Graph_RGBProf": the
  // graphics lists are emptied all the same.
  const auto& image = index_list::color_lists(ColorObject::Image);
  EXPECT_EQ(rows(image.rgb_long).size(), 16u);
  EXPECT_EQ(rows(image.rgb_short), (std::vector<Row>{{"Img_DeviceRGB", 0}, {"Img_sRGB", 1}}));
  EXPECT_TRUE(rows(index_list::color_lists(ColorObject::Graphics).rgb_long).empty());
  EXPECT_TRUE(rows(index_list::color_lists(ColorObject::Graphics).rgb_short).empty());
}

// Here the value is the position, counted from 0. Of twelve simulation items six fit, so the last
// one kept is "Simu_05" with value 5. The destination list has room for one item, and "Dest_B" is
// lost.
TEST_F(ModelPass, ProfileListsAreNumberedByPositionAndCutAtTheirCapacity) {
  std::vector<std::pair<std::string, std::string>> many;
  for (int i = 0; i < 12; ++i) many.push_back({numbered("Simu_", i), "s"});
  run(ModelImage().text_section("SimulationProf", many).text_section("DestinationProf", {{"Dest_A", "a"}, {"Dest_B", "b"}}));
  ASSERT_EQ(rows(index_list::SimulationProf).size(), 6u);
  EXPECT_EQ(rows(index_list::SimulationProf)[5], (Row{"Simu_05", 5}));
  EXPECT_TRUE(end_row_clear(index_list::SimulationProf));
  EXPECT_EQ(rows(index_list::DestinationProf), (std::vector<Row>{{"Dest_A", 0}}));
}

// For TYPE3 the built-in rows are put into the model's order rather than rewritten: "cpe_copy"
// finds the row spelled "CPE_COPY", and the values 7 and 2 travel with their rows. Built-in
// strings that the section leaves out are no longer listed.
TEST_F(ModelPass, StampStringsInTheModelsOrderForTheThirdDialogType) {
  const auto strings = [] {
    std::vector<std::string> out;
    for (const auto& row : option_name::CPE_String) {
      if (row.item.szKeyword[0] == '\0') break;
      out.emplace_back(read_ansi_field(row.item.szKeyword));
    }
    return out;
  };
  const ModelImage stamps = ModelImage().text_section(
      "CPE_StringTYPE3_op", {{"CPE_TopSecret", "Top Secret"}, {"CPE_DRAFT", "Draft"}, {"cpe_copy", "Copy"}});
  run(ModelImage(stamps).table_section("FeatureSetting", {{"CopyProtect_DlgType", "TYPE3"}}));
  EXPECT_EQ(strings(), (std::vector<std::string>{"CPE_TopSecret", "CPE_DRAFT", "CPE_COPY"}));
  EXPECT_EQ(option_name::CPE_String[0].item.nValue.get(), 7);
  EXPECT_EQ(option_name::CPE_String[2].item.nValue.get(), 2);
  EXPECT_EQ(std::memcmp(&option_name::CPE_StringCopy, &option_name::CPE_String, sizeof option_name::CPE_String), 0);
  FreeModelTables();
  restore_builtin_state();
  run(stamps);
  EXPECT_EQ(strings().size(), 16u) << "other dialog types keep every built-in string";
}

TEST(OptionNamesInOrder, AFullTableKeepsItsEndRow) {
  // Three rows and no room for more: the section's three items must leave
  // the last row empty rather than fill it.
  std::array<OptionItem, 3> full{option_name::row("A", 1), option_name::row("B", 2), option_name::row("C", 3)};
  // The section names the rows in reverse, so their places show the reordering. With the end row
  // kept free there is room for two, and "A", named last, is the one lost.
  auto reader = ModelImage().text_section("Order", {{"C", "c"}, {"B", "b"}, {"A", "a"}}).open();
  ASSERT_TRUE(FillOptionNamesInOrder(*reader.get(), "Order", option_name::table("Order", 1, full)));
  EXPECT_EQ(keyword(full[0]), "C");
  EXPECT_EQ(keyword(full[1]), "B");
  EXPECT_EQ(full[2].head.szKeyword[0], '\0');
  EXPECT_FALSE(FillOptionNamesInOrder(*reader.get(), "Missing", option_name::table("Order", 1, full)));
  EXPECT_EQ(keyword(full[0]), "C") << "a missing section changes nothing";
}

// Each item has twelve position values. Counted from 0, the left-top staple fills places 4 to 7
// and the top pair places 0 to 7; the rest stay 0. With the binding edge set to "4Bind" the same
// staple data gives twelve zeros for each of the three items.
TEST_F(ModelPass, FinishingPositionsUnlessTheModelBindsAtFourPositions) {
  const ModelImage staples = ModelImage().option_section(
      "Staple", {{"OneStapleLeftTop", u"Left", 1, ""}, {"TwoStaplesTop", u"Top", 2, ""}, {"TwoStaplesCenter", u"C", 3, ""}});
  run(staples);
  const FinishingItem* table = uiproc_model_info()->pStaple.get();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(std::vector<int32_t>(table[0].nFinishPos, table[0].nFinishPos + 12),
            (std::vector<int32_t>{0, 0, 0, 0, 1, 110, 4, 110, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<int32_t>(table[1].nFinishPos, table[1].nFinishPos + 12),
            (std::vector<int32_t>{1, 114, 5, 114, 1, 114, 6, 112, 0, 0, 0, 0}));
  FreeModelTables();
  run(ModelImage(staples).table_section("FeatureSetting", {{"BindingEdge", "4Bind"}}));
  // Fetched again, because the first table went with FreeModelTables and the second run built its
  // own.
  table = uiproc_model_info()->pStaple.get();
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(std::vector<int32_t>(table[i].nFinishPos, table[i].nFinishPos + 12), std::vector<int32_t>(12, 0)) << i;
}

// The low and high ends of a range become the limits. The image shift of -20 to 20 is multiplied
// by ten, while the binding shift and the spin width are taken as they are.
TEST_F(ModelPass, RangesBecomeFieldLimits) {
  run(ModelImage()
          .range_section("BindShift_Front", 0, 40, 0)
          .range_section("ImgShiftPrn_FrontH", -20, 20, 0)
          .range_section("PBSpinWidth", 2, 250, 10));
  const FieldLimits& limits = field_limits();
  EXPECT_EQ(limits.BindShiftFront, (FieldLimit{0, 40}));
  EXPECT_EQ(limits.ImgShiftFrontH, (FieldLimit{-200, 200})) << "image shifts are kept in tenths";
  EXPECT_EQ(limits.PBSpinWidth, (FieldLimit{2, 250}));
  EXPECT_EQ(limits.BindShiftBack, FieldLimits{}.BindShiftBack) << "a missing range keeps the built-in limits";
}

// Each text is judged by itself: in the last case the maker name is taken although file name and
// address are refused. A maker name that is empty or holds a backslash or control character gives
// way to the built-in one. A file name with a folder or drive part, or "..", becomes empty, as
// does an address with another scheme, no host or a blank in it.
TEST_F(ModelPass, SettingsTextsOnlyWhereTheyCanServeTheirUse) {
  const struct {
    const char* vendor;
    const char* file;
    const char* url;
    std::u16string_view maker, download;
    std::string_view address;
  } cases[] = {
      {"Acme Print", "DLMGR.EXE", "https://shop.example/tarvin", u"Acme Print", u"DLMGR.EXE", "https://shop.example/tarvin"},
      {"ACME\\Evil", "..\\x.exe", "file:///etc/passwd", u"ARVELON", u"", ""},
      {"Acme\x01", "sub/x.exe", "javascript:alert(1)", u"ARVELON", u"", ""},
      {"", "..", "http://", u"ARVELON", u"", ""},
      {"Acme", "C:x.exe", "https://a b", u"Acme", u"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vendor);
    // The two vendor entries differ in the letter case of their key, and the later one counts.
    // When that one is refused the result is the built-in name, not "First".
    run(ModelImage()
            .table_section("RegistryKeySetting", {{"VendorName", "First"}, {"vendorname", c.vendor}}, 288)
            .table_section("DLManagerSetting", {{"DLFileName", c.file}}, 288)
            .table_section("ConsumSetting", {{"URL", c.url}}, 288));
    EXPECT_EQ(maker_name(), c.maker);
    EXPECT_EQ(download_manager_file_name(), c.download);
    EXPECT_EQ(supplies_page_address(), c.address);
    FreeModelTables();
    restore_builtin_state();
  }
}

// Paper numbers follow Windows: 9 is A4 and 1 is Letter. The tab paper with the same number
// supplies the size and the value after it, 2230, 2970 and 125 for A4. Some of the remaining
// settings also depend on the paper: 34, 34 and 10 for A4 against 15, 15 and 5 for Letter.
TEST(TabPaperDefaults, ComeFromTheTabPaperOfTheLocalesPaper) {
  auto reader = ModelImage()
                    .short_section("TabPaperPaperSize", {{"LetterTab", u"Letter Tab", 1, {2286, 2794, 127}},
                                                         {"A4Tab", u"A4 Tab", 9, {2230, 2970, 125}}})
                    .open();
  auto info = BuildModelInfo(*reader.get());
  default_tab_paper_settings() = {};
  ApplyTabPaperDefaults(info.get(), 9);
  EXPECT_EQ(default_tab_paper_settings(), (TabPaperSettings{9, 2230, 2970, 125, 5, 34, 34, 10, 0}));
  ApplyTabPaperDefaults(info.get(), 1);
  EXPECT_EQ(default_tab_paper_settings(), (TabPaperSettings{1, 2286, 2794, 127, 5, 15, 15, 5, 0}));
  ApplyTabPaperDefaults(info.get(), 11);
  EXPECT_EQ(default_tab_paper_settings()[0], 1) << "no tab paper of that paper: the settings stay";
  // The settings are shared and no fixture restores them here, so the test clears them itself.
  default_tab_paper_settings() = {};
}

}  // namespace
