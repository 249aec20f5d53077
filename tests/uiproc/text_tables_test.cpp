// The built-in text and option-name tables, walked whole: every table in load
// order with its number of rows and its row size, the end row, control ids
// that the dialog code can rely on, and the rows the settings builder shares.
#include "support/deliverable.h"
#include "support/temp_root.h"

#include <option_name_tables.h>
#include <ui_text_tables.h>

#include <common/tables/builtin_option_lists.h>
#include <common/records/record_text.h>

#include <platform/resources.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>

namespace {

// One expected table. Section and number name it together, since a section such as
// "Dlg_ColorAdjust" has several tables. The UI text list leaves the row size at its default, and
// its test does not compare it; the option list gives one for each table.
struct TableShape {
  std::string_view section;
  int number;
  size_t rows;  // the end row not counted
  size_t row_size = sizeof(DispStringItem);
};

// The position in this list is itself an expectation: the test compares entry t with table t, so a
// table added in the middle of the load order needs its entry at the same place here. Numbers
// count up within a section, as for "Dlg_InterimAuthenticSetting" 1 and 2.
constexpr TableShape kUiTextShapes[] = {
    {"Property_0", 1, 16}, {"Dlg_SaveEasySet", 1, 5}, {"Dlg_EditEasySet", 1, 18}, {"Dlg_EasySetOpt", 1, 11},
    {"Dlg_ImportEasySet", 1, 4}, {"Dlg_ExportEasySet", 1, 4}, {"Property_1", 1, 23}, {"Dlg_UserPaper", 1, 6},
    {"Dlg_MediaTypeAuto", 1, 7}, {"Dlg_MediaType", 1, 8}, {"Dlg_UserSetting", 1, 8},
    {"Dlg_AuthenticationSetting", 1, 11}, {"Dlg_AuthenticationSVSetting", 1, 5},
    {"Dlg_InterimAuthenticSetting", 1, 5}, {"Dlg_InterimAuthenticSetting", 2, 8}, {"Property_2", 1, 19},
    {"Dlg_SetNupStyle", 1, 5}, {"Dlg_SetBookletStyle", 1, 3}, {"Dlg_SetBindShift", 1, 10},
    {"Dlg_SetImgShiftPrn", 1, 10}, {"Dlg_PrintPosition", 1, 5}, {"Property_12", 1, 17},
    {"Dlg_PerfectBinding", 1, 7}, {"Dlg_TABImageShift", 1, 3}, {"Property_3", 1, 9}, {"Property_4", 1, 18},
    {"Dlg_HeaderFooterEdit", 1, 23}, {"Dlg_NumberingEdit", 1, 7}, {"Dlg_CopyProtectEdit", 1, 30},
    {"Dlg_CopyProtectEdit", 2, 3}, {"Dlg_CreateOvlForm", 1, 2}, {"Dlg_ImportOvlForm", 1, 2},
    {"Dlg_ManageOvlForm", 1, 14}, {"Dlg_OverlayInfo", 1, 18}, {"Dlg_DevOverlayInfo", 1, 63},
    {"Dlg_DevOvlDevFile", 1, 9}, {"Dlg_Watermark", 1, 27}, {"Dlg_DateTimeFormat", 1, 4},
    {"Dlg_DateTimePageEdit", 1, 17}, {"Dlg_DateTimePageEdit", 2, 9}, {"Dlg_PageNumStartNum", 1, 8},
    {"Dlg_CPE_CP_ColorSetting", 1, 10}, {"Dlg_CPE_SS_ColorSetting", 1, 6}, {"Dlg_DistributionNumEdit", 1, 6},
    {"Property_6", 1, 20}, {"Dlg_ColorAdjust", 1, 5}, {"Dlg_ColorAdjust", 2, 6}, {"Dlg_ColorAdjust", 3, 5},
    {"Dlg_ColorAdjust", 4, 4}, {"Dlg_ColorAdjust", 5, 3}, {"Dlg_ColorAdjust_T1", 1, 4}, {"Dlg_ICM", 1, 10},
    {"Dlg_ManageProfile", 1, 17}, {"Dlg_FontSetting", 1, 10}, {"Property_Other", 1, 6},
    {"Dlg_VersionInfo", 1, 7}, {"Property_13", 1, 10}, {"Dlg_UserAuthenticationSetting", 1, 5},
    {"Dlg_AccountTrackSetting", 1, 6}, {"Dlg_EmailAddressSetting", 1, 2}, {"Property_10", 1, 23},
    {"Dlg_AcquisitionSetting", 1, 5}, {"Dlg_Consumables", 1, 20}, {"Property_11", 1, 8}, {"Dlg_CustomPaper", 1, 11},
};

// The last value is the row size in bytes, which differs because some tables carry extra fields
// behind the common option row of 144. Tables of one section need not be neighbours: the second
// "CPE_CP_Color" comes after "CPE_CP_Pattern".
constexpr TableShape kOptionNameShapes[] = {
    {"JobRetention", 1, 5, 144}, {"ServerSetting", 1, 20, 145}, {"InterimSSC", 1, 1, 144}, {"Nup", 1, 8, 146},
    {"NupStyle", 1, 8, 144}, {"BindingEdge_PRN_Portrait", 1, 4, 144}, {"BindingEdge_PRN_Landscape", 1, 4, 144},
    {"BindingEdge_MFP", 1, 4, 144}, {"BorderLine", 1, 2, 144}, {"BookletBinding_Port", 1, 2, 144},
    {"BookletBinding_Land", 1, 2, 144}, {"PBCoverMode", 1, 4, 144}, {"PBCoverTray", 1, 8, 144},
    {"FrontCover", 1, 3, 144}, {"FrontCover", 2, 2, 144}, {"BackCover", 1, 3, 144}, {"BackCover", 2, 2, 144},
    {"SeparatePage", 1, 3, 144}, {"PerPageSetting", 1, 10, 144}, {"HFE_SelectDevSetting", 1, 20, 145},
    {"HFE_PagetoPrint", 1, 2, 144}, {"HFE_TextColor", 1, 7, 144}, {"HFE_HeaderPosition", 1, 3, 144},
    {"HFE_FooterPosition", 1, 3, 144}, {"Ovl_Pages", 1, 4, 144}, {"Ovl_Placement", 1, 2, 144},
    {"DevOvlSurfaceSelName", 1, 80, 144}, {"DevOvlSurfaceSelName", 2, 80, 144},
    {"DevOvlSurfaceSelColor", 1, 9, 144}, {"DevOvlSurfaceSelPlacement", 1, 3, 144},
    {"DevOvlBackSelColor", 1, 9, 144}, {"DevOvlBackSelPlacement", 1, 3, 144}, {"DevOvlPages", 1, 2, 144},
    {"WM_Style", 1, 4, 144}, {"WM_Color", 1, 8, 144}, {"WM_Box", 1, 3, 144}, {"NME_Type", 1, 2, 144},
    {"NME_PagetoPrint", 1, 2, 144}, {"NME_Color", 1, 3, 144}, {"DateFormat", 1, 5, 144},
    {"TimeFormat", 1, 2, 144}, {"DPE_DateTimePagetoPrint", 1, 2, 144}, {"DPE_DateTimeColor", 1, 7, 144},
    {"DPE_DateTimePosition", 1, 9, 144}, {"DPE_PageNumPrintCover", 1, 2, 144},
    {"DPE_PageNumSkipPages", 1, 3, 144}, {"DPE_PageNumColor", 1, 7, 144}, {"DPE_PageNumPosition", 1, 9, 144},
    {"DPE_PN_PageNumFormat", 1, 5, 144}, {"CPE_CP_Color", 1, 3, 144}, {"CPE_String", 1, 16, 146},
    {"CPE_TextSize", 1, 3, 144}, {"CPE_TextAngle", 1, 3, 144}, {"CPE_CP_Effect", 1, 2, 144},
    {"CPE_CP_Placement", 1, 2, 144}, {"CPE_CP_Pattern", 1, 8, 146}, {"CPE_CP_Color", 2, 3, 144},
    {"CPE_SS_Placement", 1, 2, 144}, {"CPE_SS_Color", 1, 3, 144}, {"ColAdj_RGBProf", 1, 16, 241},
    {"ColAdj_DestinationProf", 1, 11, 241}, {"ColAdj_SimulationProf", 1, 16, 241},
    {"ColAdj_Simu_CMYKGray", 1, 3, 144}, {"ColAdj_EachObject", 1, 3, 144}, {"ColAdj_ColorMatchType", 1, 4, 144},
    {"ColAdj_PureBlack", 1, 3, 144}, {"ColAdj_Screen", 1, 4, 144}, {"ColAdj_Smoothing", 1, 5, 144},
    {"ColAdj_MatchBalance", 1, 3, 144}, {"ColAdj_ScreenSmooth", 1, 3, 144}, {"SelectColor", 1, 3, 144},
    {"TwoColors", 1, 6, 144}, {"Pattern", 1, 2, 144}, {"EdgeType_op", 1, 3, 144},
    {"ImageCompression", 1, 2, 144}, {"FontDownload", 1, 4, 144}, {"Vistaweb", 1, 1, 144},
};

// The result is a view, not a copy, so the table row must outlive it.
std::string_view keyword_of(const DispStringItem& row) {
  return platform::from_fixed(std::span<const char>(row.szKeyword));
}

// Makes the label for failure traces, for example "Dlg_ColorAdjust #3", because the section alone
// does not tell its tables apart.
std::string name_of(std::string_view section, int number) {
  return std::string(section) + " #" + std::to_string(number);
}

// The caller must make sure that n bytes can be read at p. With n = 0 the answer is true.
bool all_zero(const std::byte* p, size_t n) {
  return std::all_of(p, p + n, [](std::byte b) { return b == std::byte{0}; });
}

// Walks both lists side by side. For each table it first fixes the size and the end row, then
// checks the rules that hold between the rows before it.
TEST(UiTextTables, EveryTableInLoadOrderWithItsRowsAndEndRow) {
  const auto tables = ui_text::all_tables();
  // Fatal on purpose: the loop takes its bound from the tables but also indexes the expected
  // shapes, so unequal lengths would read past the shorter list.
  ASSERT_EQ(tables.size(), std::size(kUiTextShapes));
  for (size_t t = 0; t < tables.size(); ++t) {
    const auto& table = tables[t];
    const auto& shape = kUiTextShapes[t];
    SCOPED_TRACE(name_of(table.section, table.number));
    EXPECT_EQ(table.section, shape.section);
    EXPECT_EQ(table.number, shape.number);
    // The stored rows include the end row, so "Property_0" with 16 rows must hold 17. A wrong size
    // stops the test here, before back() is used on what might be an empty table.
    ASSERT_EQ(table.rows.size(), shape.rows + 1);
    // This count comes from the walk that stops at an end row. An empty row in the middle would
    // make it smaller than the stored size suggests.
    EXPECT_EQ(disp_string_rows(table.rows).size(), shape.rows) << "a lookup must stop at the end row";
    const DispStringItem& end = table.rows.back();
    EXPECT_EQ(end.szKeyword[0], '\0');
    EXPECT_EQ(end.nCtrlId[0], 0);

    // Both of these belong to one table and start afresh for the next: the flag stays set once a
    // row without a control was seen, and the set collects the keywords met so far.
    bool past_controls = false;
    std::set<std::string> keywords;
    for (const auto& row : disp_string_rows(table.rows)) {
      const auto keyword = keyword_of(row);
      SCOPED_TRACE(std::string(keyword));
      EXPECT_LE(keyword.size(), 31u);
      EXPECT_EQ(row.szText[0], u'\0') << "texts come from the model data only";
      // The controls are set up to the first row without one: such rows
      // must stand last.
      if (row.nCtrlId[0] == 0) {
        past_controls = true;
      } else {
        // Control ids 5, 7, 0, 0 pass. With 5, 0, 7 the second row sets the flag and the third
        // fails here, as a walk that stops at the first row without a control would not reach it.
        EXPECT_FALSE(past_controls) << "a row with a control behind one without";
      }
      // A row's list of controls ends at its first 0.
      EXPECT_EQ(row.nCtrlId[1], 0);
      // Keywords are compared without regard to case, so two rows that differ only in capitals
      // count as duplicates.
      std::string lower(keyword);
      std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return char(std::tolower(c)); });
      // The model data fills the first row of a keyword; a second one with
      // the same keyword stays empty. Only this dialog has one, behind its
      // controls.
      if (!keywords.insert(lower).second) {
        // insert reports false for a keyword already in the set, so this runs for repeats only.
        // The repeat must also lack a control, which places it behind the rows that have one.
        EXPECT_TRUE(table.section == "Dlg_AccountTrackSetting" && row.nCtrlId[0] == 0);
      }
    }
    // The comparison works both ways: it fails when one of the two named tables loses its kind,
    // and also when a further table takes the kind Common or Continuation. The template test
    // relies on there being two such tables.
    const bool ordinary_first_row = table.kind == UiTextKind::Common || table.kind == UiTextKind::Continuation;
    EXPECT_EQ(ordinary_first_row, table.section == "Property_0" || (table.section == "Dlg_InterimAuthenticSetting" &&
                                                                     table.number == 2));
  }
}

// A page's title row and a dialog's caption row carry the template that
// dialogres holds for it; the dialog code opens that template by the id.
class TemplateTest : public testing_support::RootTest {};

// Takes the first control id of each page and dialog table and looks it up as a dialog resource in
// the dialogres module. A renumbered template or a title row moved from first place shows up here.
TEST_F(TemplateTest, FirstIdOfEveryPageAndDialogTableIsATemplate) {
  testing_support::Deliverable dialogres("dialogres");
  ASSERT_TRUE(dialogres);
  size_t checked = 0;
  for (const auto& table : ui_text::all_tables()) {
    if (table.kind != UiTextKind::Page && table.kind != UiTextKind::Dialog) continue;
    SCOPED_TRACE(name_of(table.section, table.number));
    // Only row 0 is the title or caption row. Its id must be above zero before it is turned into
    // an integer resource name.
    const int32_t id = table.rows[0].nCtrlId[0];
    ASSERT_GT(id, 0);
    EXPECT_NE(FindResourceW(dialogres.module(), MAKEINTRESOURCEW(static_cast<WORD>(id)), RT_DIALOG), nullptr)
        << "no template " << id;
    ++checked;
  }
  // The two tables left out are "Property_0" and the second "Dlg_InterimAuthenticSetting", whose
  // first rows are ordinary ones. Without this count the test would still pass if the filter above
  // skipped everything.
  EXPECT_EQ(checked, std::size(kUiTextShapes) - 2);
}

// The option tables have rows of different types, so they are walked as raw bytes with a row size
// and a count, where the UI text tables are spans of one row type.
TEST(OptionNameTables, EveryTableInLoadOrderWithItsRowSizeAndEndRow) {
  const auto tables = option_name::all_tables();
  ASSERT_EQ(tables.size(), std::size(kOptionNameShapes));
  for (size_t t = 0; t < tables.size(); ++t) {
    const auto& table = tables[t];
    const auto& shape = kOptionNameShapes[t];
    SCOPED_TRACE(name_of(table.section, table.number));
    EXPECT_EQ(table.section, shape.section);
    EXPECT_EQ(table.number, shape.number);
    EXPECT_EQ(table.row_size, shape.row_size);
    // The count includes the end row: "JobRetention" has 5 rows and must report 6. Being fatal, it
    // also keeps the byte offsets below inside the table.
    ASSERT_EQ(table.count, shape.rows + 1);
    // For "JobRetention" the end row starts at 5 * 144 = 720 and all its 144 bytes must be zero.
    // This is stricter than for the UI texts, where only the keyword and the first control id are
    // looked at.
    EXPECT_TRUE(all_zero(table.bytes + shape.rows * table.row_size, table.row_size)) << "end row";
    std::set<std::string> keywords;
    for (size_t i = 0; i < shape.rows; ++i) {
      const auto row = table.row(i);
      SCOPED_TRACE(std::string(row.keyword()));
      EXPECT_EQ(row.size(), table.row_size);
      EXPECT_FALSE(row.keyword().empty());
      EXPECT_LE(row.keyword().size(), 31u);
      // No repeated keyword is allowed in an option table. Unlike in the UI text test, the
      // comparison here is exact, so a difference in case makes two keywords.
      EXPECT_TRUE(keywords.insert(std::string(row.keyword())).second);
      // The offset is taken from OptionItem for every table, so each wider row type must keep the
      // icon id at the same place. Rows of 145 or 241 bytes put every second row at an odd offset,
      // which is why the value is loaded from bytes.
      EXPECT_EQ(load_le<uint16_t>(table.bytes + i * table.row_size + offsetof(OptionItem, head.wIconId)), kOptionIconId);
      // Only the N-up choices have names of their own until the model data
      // names them.
      if (table.section != "Nup") {
        EXPECT_TRUE(row.display().empty());
      }
    }
  }
}

// Rows the settings builder reads from its own lists must be those lists.
TEST(OptionNameTables, SharedRowsAreTheSettingsBuildersLists) {
  // Each entry pairs an option table, seen as bytes, with the settings builder's list for it. The
  // flag says whether the rows have a further byte to compare with the list.
  const struct {
    std::span<const std::byte> bytes;
    size_t row_size;
    std::span<const BuiltinOption> list;
    bool flagged;
  } shared[] = {
      {std::as_bytes(std::span(option_name::EdgeType_op)), sizeof(OptionItem), kEdgeTypeOptions, false},
      {std::as_bytes(std::span(option_name::CPE_String)), sizeof(StampOptionItem), kStampStringOptions, true},
      {std::as_bytes(std::span(option_name::CPE_CP_Pattern)), sizeof(StampOptionItem), kCopyProtectPatternOptions,
       true},
  };
  for (const auto& s : shared) {
    // The division counts the end row too: "EdgeType_op" has 4 * 144 = 576 bytes, which makes 4
    // rows for a list of 3. It is fatal because the loop reads as many rows as the list has.
    ASSERT_EQ(s.bytes.size() / s.row_size, s.list.size() + 1);
    for (size_t i = 0; i < s.list.size(); ++i) {
      // The row view wants a pointer to mutable bytes, hence the cast. Nothing may be written
      // through it here, as the bytes belong to the shared tables.
      OptionRowView row(const_cast<std::byte*>(s.bytes.data() + i * s.row_size));
      SCOPED_TRACE(std::string(s.list[i].keyword));
      EXPECT_EQ(row.keyword(), s.list[i].keyword);
      EXPECT_EQ(row.value(), s.list[i].value);
      if (s.flagged) {
        // Offset 144 is the first byte behind the part that a plain option row consists of, so it
        // exists only in the wider rows marked as flagged.
        EXPECT_EQ(std::to_integer<uint8_t>(s.bytes[i * s.row_size + 144]), s.list[i].flag);
      }
    }
  }
  // Every copy-protection pattern is a slot the device may fill; the stamp
  // texts are fixed texts first, then eight device slots.
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(option_name::CPE_CP_Pattern[i].bDeviceSlot, 1);
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(option_name::CPE_String[i].bDeviceSlot, i < 8 ? 0 : 1);

  const auto binding = builtin_binding_table();
  ASSERT_EQ(option_name::BindingEdge_MFP.size(), binding.size() + 1);
  // Whole rows are compared byte for byte, so a difference in any field fails, not just one in
  // keyword or value. The end row is outside this loop.
  for (size_t i = 0; i < binding.size(); ++i)
    EXPECT_EQ(std::memcmp(&option_name::BindingEdge_MFP[i], &binding[i], sizeof(OptionItem)), 0) << i;
}

TEST(OptionNameTables, RowsBeyondTheHead) {
  // N-up: the core driver's string ids and the names shown before the model
  // data names them; the posters have neither an id nor a name with "up".
  const struct {
    const char* keyword;
    uint16_t name_id;
    std::u16string_view display;
  } nup[] = {{"2up", 64866, u"2up"},   {"4up", 64867, u"4up"},   {"6up", 64868, u"6up"},
             {"9up", 64869, u"9up"},   {"16up", 64870, u"16up"}, {"2x2", 0, u"2 x 2"},
             {"3x3", 0, u"3 x 3"},     {"4x4", 0, u"4 x 4"}};
  for (size_t i = 0; i < std::size(nup); ++i) {
    // Only the keyword and the display name are read through the view; the name id is a field of
    // the N-up row type and is read from the typed row.
    OptionRowView row(reinterpret_cast<std::byte*>(&option_name::Nup[i]));
    EXPECT_EQ(row.keyword(), nup[i].keyword);
    EXPECT_EQ(option_name::Nup[i].wNameId.get(), nup[i].name_id);
    EXPECT_EQ(row.display(), nup[i].display);
  }
  // The table offered on older systems starts as a copy.
  EXPECT_EQ(std::memcmp(option_name::NupOlderSystems.data(), option_name::Nup.data(), sizeof(option_name::Nup)), 0);

  // The page orders of each layout are "NupStyle" rows.
  for (auto order : {std::span<const OptionItem>(option_name::NupOrderAcross),
                     std::span<const OptionItem>(option_name::NupOrderDown),
                     std::span<const OptionItem>(option_name::NupOrderCorner)}) {
    // The walk stops at the end row of each order table, so these need one just as the tables in
    // load order do.
    for (const auto& row : table_rows(order.data())) {
      // A keyword that stands in both an order table and "NupStyle" must have the same value in
      // both, or the same choice would be stored differently depending on the table it was picked
      // from.
      const OptionItem* style = find_option_row(option_name::NupStyle.data(), read_ansi_field(row.head.szKeyword));
      // Fatal, as the next line reads through the pointer, which is null when no row has the
      // keyword.
      ASSERT_NE(style, nullptr) << row.head.szKeyword;
      EXPECT_EQ(row.head.nValue, style->head.nValue);
    }
  }
  // The loop above has nothing to check in an empty table, so it would not notice missing corner
  // orders; the count does.
  EXPECT_EQ(table_rows(option_name::NupOrderCorner.data()).size(), 4u);

  // Profiles downloaded to the device stay hidden until it reports them.
  for (auto* profiles : {option_name::ColAdj_RGBProf.data(), option_name::ColAdj_DestinationProf.data(),
                         option_name::ColAdj_SimulationProf.data()}) {
    // These rows keep the option row in a member of their own. The loop has no count and depends
    // on the empty keyword of the end row to stop.
    for (size_t i = 0; profiles[i].item.szKeyword[0]; ++i) {
      const std::string_view keyword = read_ansi_field(profiles[i].item.szKeyword);
      // "_DL" counts wherever it stands in the keyword. The check works both ways: such a row must
      // be hidden, and a row without it must not be.
      EXPECT_EQ(profiles[i].bHidden, keyword.find("_DL") != std::string_view::npos ? 1 : 0) << keyword;
    }
  }
}

}  // namespace
