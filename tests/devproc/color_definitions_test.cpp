// The colour-dialog lists and devproc's control-text tables: built in, then
// read from small model images and from the compiled model.
#include "settings/model_image.h"
#include "support/temp_root.h"

#include <color_definitions.h>
#include <devproc_state.h>
#include <dialog_texts.h>

#include <common/modeldata/vpd_reader.h>

#include <platform/loader.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using settings_test::ModelImage;

// A plain copy of the fields of a list item that vary between items, so that one comparison covers
// a whole list, its order and its length.
struct Row {
  std::string keyword;
  int32_t value;
  std::string text;
  bool operator==(const Row&) const = default;
};

// Lets a failed comparison print the rows in readable form.
std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << "{" << r.keyword << " " << r.value << " \"" << r.text << "\"}";
}

// The rows in front of the end row, each checked for its fixed fields.
template <size_t N>
std::vector<Row> rows(const std::array<OptionItem, N>& list) {
  std::vector<Row> out;
  size_t i = 0;
  // An empty keyword marks the end row. The index is tested first, so a list without an end row
  // stops at N and fails the check below instead of being read past its end.
  for (; i < N && list[i].head.szKeyword[0]; ++i) {
    EXPECT_EQ(list[i].head.cbSize, 144u);
    EXPECT_EQ(list[i].head.wIconId, 32515);
    EXPECT_EQ(list[i].head.dwFlags, 0u);
    out.push_back({list[i].head.szKeyword, list[i].head.nValue,
                   platform::to_utf8(platform::from_fixed(std::span<const char16_t>(list[i].szDisplay)))});
  }
  EXPECT_LT(i, N) << "the end row is always there";
  return out;
}

// The lists and tables outlive a single test, so they are reset on both sides: before, so that a
// test starts from the built-in state, and after, so that nothing it read reaches the next one.
class ColorDefinitions : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetColorDialogLists();
    ResetDevprocTextTables();
  }
  void TearDown() override {
    ResetColorDialogLists();
    ResetDevprocTextTables();
  }
  // Loads everything from one image. The destination lists need a call for each kind; the other
  // colour lists and the text tables are read in one call each.
  static void read(const ModelImage& image) {
    auto reader = image.open();
    ReadColorDialogLists(*reader.get());
    for (int kind : {1, 2, 4}) ReadDestinationList(*reader.get(), kind);
    ReadDevprocTextTables(*reader.get());
  }
  // Refers to the shared lists themselves, so a test sees what read() changed without fetching
  // them again.
  ColorDialogLists& l = color_dialog_lists();
};

TEST_F(ColorDefinitions, BuiltInLists) {
  EXPECT_EQ(rows(l.common_rgb), (std::vector<Row>{{"DeviceRGB", 0, ""}, {"sRGB", 1, ""}}));
  EXPECT_EQ(rows(l.text_rgb).size(), 16u);
  EXPECT_EQ(rows(l.image_rgb)[15], (Row{"Img_BlueAdjust", 141, ""}));
  // The rows are compared in list order, which is not the order of their values here: 3, 4, 0, 1,
  // 2.
  EXPECT_EQ(rows(l.graph_halftone),
            (std::vector<Row>{{"Graph_HalftoneText", 3, "Same as Text Setting"},
                              {"Graph_HalftoneImage", 4, "Same as Image Setting"},
                              {"Graph_UltraDetail", 0, "UltraDetail"},
                              {"Graph_Detail", 1, "Detail"},
                              {"Graph_Smooth", 2, "Smooth"}}));
  EXPECT_EQ(rows(l.text_halftone).size(), 3u);
  EXPECT_EQ(rows(l.simulation)[5], (Row{"Simu_DIC", 5, ""}));
  EXPECT_EQ(rows(l.text_destination), (std::vector<Row>{{"Text_DestAuto", 0, ""}}));
}

TEST_F(ColorDefinitions, SectionsReplaceTheirLists) {
  ModelImage image;
  image.text_section("Text_RGBProf", {{"Text_AdobeRGB1998", "Adobe"}, {"Text_Unknown", "Mine"}, {"text_srgb", "s"}})
      .text_section("Img_RGBColorMatch", {{"Img_Proof", "Proof"}})
      .text_section("SimulationProf", {{"Simu_DIC", "DIC"}, {"Anything", "Other"}})
      .text_section("Text_Destination", {{"Nope", "x"}})
      .text_section("Img_Destination", {{"img_destauto", ""}})
      .text_section("Graph_Destination", {{"Graph_DestAuto", "Automatic"}});
  read(image);
  // An unknown keyword takes value 0; keywords match whatever their case.
  EXPECT_EQ(rows(l.text_rgb),
            (std::vector<Row>{{"Text_AdobeRGB1998", 128, "Adobe"}, {"Text_Unknown", 0, "Mine"}, {"text_srgb", 1, "s"}}));
  // The short list holds the first two items whatever they are.
  EXPECT_EQ(rows(l.text_rgb_short),
            (std::vector<Row>{{"Text_AdobeRGB1998", 128, "Adobe"}, {"Text_Unknown", 0, "Mine"}}));
  // Fewer items than built in: only the read ones stay.
  EXPECT_EQ(rows(l.image_match), (std::vector<Row>{{"Img_Proof", 2, "Proof"}}));
  // In this list the value follows the position, not the keyword: Simu_DIC, 5 when built in,
  // becomes 0 as the first row, and an unknown keyword gets 1 as the second.
  EXPECT_EQ(rows(l.simulation), (std::vector<Row>{{"Simu_DIC", 0, "DIC"}, {"Anything", 1, "Other"}}));
  // Missing sections: built in, but the graphics RGB-source lists end up empty.
  EXPECT_EQ(rows(l.image_rgb).size(), 16u);
  // The image has no section for this list, so its four built-in rows stay, although the image
  // list of the same sort was replaced.
  EXPECT_EQ(rows(l.text_match).size(), 4u);
  EXPECT_TRUE(rows(l.graph_rgb).empty());
  EXPECT_TRUE(rows(l.graph_rgb_short).empty());
  EXPECT_EQ(rows(l.graph_halftone).size(), 5u);
  // Destinations: an unknown keyword leaves its row empty, ending the list.
  EXPECT_TRUE(rows(l.text_destination).empty());
  // The section wrote img_destauto, but the row shows the built-in spelling. The text list above
  // differs: it keeps text_srgb as the section wrote it.
  EXPECT_EQ(rows(l.image_destination), (std::vector<Row>{{"Img_DestAuto", 0, ""}}));
  EXPECT_EQ(rows(l.graph_destination), (std::vector<Row>{{"Graph_DestAuto", 0, "Automatic"}}));
}

TEST_F(ColorDefinitions, ListsStopAtCapacityAndFieldsAreCut) {
  ModelImage::Pairs many;
  // Nine items are more than the list can hold, so the last three must be dropped without touching
  // the end row.
  for (int i = 0; i < 9; ++i) many.push_back({"Simu_" + std::to_string(i), "t"});
  const std::string long_keyword(40, 'K');
  // 46 characters and a pair of surrogates: the 47th unit would split it.
  const std::u16string long_text = std::u16string(46, u'x') + u"\U0001F600";
  ModelImage image;
  image.text_section("SimulationProf", many).wide_text_section("RGBProf", {{long_keyword, long_text}});
  read(image);
  EXPECT_EQ(rows(l.simulation).size(), 6u);  // capacity 7 with the end row
  // Stops the test if the list is empty or longer, since the next lines rely on row 0.
  ASSERT_EQ(rows(l.common_rgb).size(), 1u);
  // The 40 characters of the keyword are cut to 31.
  EXPECT_EQ(rows(l.common_rgb)[0].keyword, std::string(31, 'K'));
  // The source has 48 units, the last two forming one character. The cut drops both, so 46 remain
  // and no half character is left.
  EXPECT_EQ(rows(l.common_rgb)[0].text, std::string(46, 'x'));
}

TEST_F(ColorDefinitions, TextTablesAndColumnTitles) {
  ModelImage image;
  image.text_section("Dlg_ColorSetting", {{"dlg_colorsetting", "Colour"}, {"Text_Edge", "Edges"}})
      .text_section("Dlg_PaperSourceTraySetting",
                    {{"MediaTypeList_Size", "Paper"}, {"MediaTypeList_Type", ""}, {"MediaType_Size", "Size:"}})
      .text_section("Property_0", {{"OK", "Fine"}});
  read(image);
  const DevprocTextTables& t = devproc_text_tables();
  EXPECT_EQ(disp_string_count(t.common), 16u);
  EXPECT_EQ(disp_string_count(t.color), 33u);
  EXPECT_EQ(disp_string_count(t.tray_setting), 15u);
  // The section gave this keyword in lower case, yet its text arrives in the row that is looked up
  // as Dlg_ColorSetting.
  EXPECT_EQ(std::u16string(find_disp_string(t.color, "Dlg_ColorSetting")->szText), u"Colour");
  EXPECT_EQ(find_disp_string(t.color, "Dlg_ColorSetting")->nCtrlId[12], 2590);
  EXPECT_EQ(std::u16string(find_disp_string(t.color, "Text_Edge")->szText), u"Edges");
  // Texts for the common table come from the section Property_0, while the two dialog sections
  // feed the colour and tray tables.
  EXPECT_EQ(std::u16string(find_disp_string(t.common, "OK")->szText), u"Fine");
  auto title = [&](size_t i) { return std::u16string(t.media_headers[i].szTitle); };
  // No item names the row behind this header, so the built-in title stays. The next header takes
  // "Paper" from MediaTypeList_Size; the "Size:" of MediaType_Size belongs to another keyword and
  // does not reach it.
  EXPECT_EQ(title(0), u"Tray");
  EXPECT_EQ(title(1), u"Paper");  // the row's text
  EXPECT_EQ(title(3), u"Type");   // an empty text keeps the built-in title
  // Headers 0 to 6 are filled, and an empty key at 7 ends them.
  EXPECT_EQ(t.media_headers[7].szKey[0], '\0');
}

// Two matches in a row are at work: from the section to a table row, ignoring case, and from that
// row to a column header, where the spelling must be equal. The first half passes both; the second
// half changes a row so that the latter fails.
TEST_F(ColorDefinitions, ColumnTitlesNeedTheExactKeyword) {
  ModelImage image;
  image.text_section("Dlg_PaperSourceTraySetting", {{"mediatypelist_hole", "Punched"}});
  read(image);
  const DevprocTextTables& t = devproc_text_tables();
  // The row takes the text (keywords of rows match ignoring case) ...
  EXPECT_EQ(std::u16string(find_disp_string(t.tray_setting, "MediaTypeList_Hole")->szText), u"Punched");
  // ... and the header, whose key the row's keyword equals exactly, too.
  EXPECT_EQ(std::u16string(t.media_headers[6].szTitle), u"Punched");
  // A header whose key differs in case from every row stays built in.
  DispStringItem& row = devproc_text_tables().tray_setting[2];
  // Edits the shared table in place, which the const reference t does not allow. TearDown puts the
  // built-in row back.
  std::strcpy(row.szKeyword, "mediatypelist_tray");
  // A title of "Drawer" after the next read would mean that the header had matched the row
  // ignoring case.
  platform::copy_to_fixed(std::span<char16_t>(row.szText), u"Drawer");
  // The opened image is a temporary that lives until the end of this statement, so the reader
  // stays valid during the call.
  ReadDevprocTextTables(*image.open().get());
  EXPECT_EQ(std::u16string(t.media_headers[0].szTitle), u"Tray");
}

TEST_F(ColorDefinitions, CompiledModelThroughAttach) {
  testing_support::TempRoot root;
  // Declared after root, so it is destroyed first: the library is unloaded while the directory
  // object it came from still exists.
  UniqueHModule folder(LoadLibraryW(platform::to_utf16((root.driver_dir() / "dialogres.so").string()).c_str()));
  // Attaching with this module fills the lists and tables from the model, with no call to read().
  ASSERT_TRUE(DevprocAttachDetach(folder.get(), DLL_PROCESS_ATTACH));
  EXPECT_EQ(rows(l.common_rgb), (std::vector<Row>{{"DeviceRGB", 0, "Device RGB"}, {"sRGB", 1, "sRGB"}}));
  EXPECT_EQ(rows(l.text_rgb)[2], (Row{"Text_AdobeRGB1998", 128, "Adobe RGB (1998)"}));
  EXPECT_EQ(rows(l.simulation)[3], (Row{"Simu_CommercialPress", 3, "Commercial Press"}));
  // Built in, this row comes first; here it is fourth. The model decides the order, while the
  // value 3 still goes with the keyword.
  EXPECT_EQ(rows(l.graph_halftone)[3], (Row{"Graph_HalftoneText", 3, "Same as Text"}));
  EXPECT_EQ(rows(l.text_destination), (std::vector<Row>{{"Text_DestAuto", 0, "Auto"}}));
  const DevprocTextTables& t = devproc_text_tables();
  EXPECT_EQ(std::u16string(find_disp_string(t.color, "ManageProfile")->szText), u"Manage Profiles...");
  EXPECT_EQ(std::u16string(t.media_headers[2].szTitle), u"Feed Direction");
  ASSERT_TRUE(DevprocAttachDetach(folder.get(), DLL_PROCESS_DETACH));
  // Detaching brings back the built-in lists and titles. Since t refers to the shared tables,
  // header 2 goes from "Feed Direction" back to "Orientation" without being fetched again.
  EXPECT_EQ(rows(l.common_rgb), (std::vector<Row>{{"DeviceRGB", 0, ""}, {"sRGB", 1, ""}}));
  EXPECT_EQ(std::u16string(t.media_headers[2].szTitle), u"Orientation");
}

}  // namespace
