// The constraint items: the control table, the items start-up builds from
// it on the compiled model, the feature option lists, the binding-edge item
// and the per-call binding of every item to its field.
#include "settings/model_image.h"
#include "uiproc_state.h"

#include <constraint_items.h>
#include <option_name_tables.h>
#include <page_tables.h>
#include <settings_rules.h>
#include <uiproc_tables.h>

#include <common/records/record_text.h>
#include <common/rules/oemdev_fields.h>
#include <common/tables/user_papers.h>

#include <platform/dialog.h>
#include <platform/text.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using settings_test::ModelImage;

// The control table's (feature[/option], control id) pairs as the engine's
// rules know them, in order.
constexpr const char* kExpectedPairs =
    "JobRetention 1138; UserSetting 1285; Orientation/Portrait 1020; Orientation/Landscape 1023; "
    "PaperSize 1000; OutPaperSize 1040; Zoom/ZoomAuto 1227; Zoom/ZoomManual 1228; ZoomValue 1033; "
    "Copies 1011; Collate 1014; JobOffset 1018; InTray 1006; PaperSettingAuto 1898; "
    "PaperSourceTraySetting 1287; MediaType 1003; MediaType_Tray1 1003; MediaType_Tray2 1003; "
    "MediaType_Tray3 1003; MediaType_Tray4 1003; MediaType_LCT 1003; MediaType_Manual 1003; "
    "PaperOption1 1193; PaperOption2 1194; AuthenticationSetting 2170; UserPaper_Width 1336; "
    "UserPaper_Length 1337; OutUserPaper_Width 1336; OutUserPaper_Length 1337; "
    "UserPaper_Unit/UserPaper_MM 1240; UserPaper_Unit/UserPaper_Inch 1241; MediaWeight 1086; "
    "MediaColor 1091; MediaPrePunched 1094; DevStatusCopy 1899; JobName/JobNameAuto 1414; "
    "JobName/JobNameCustom 1416; SecPassword 2027; HidePassword 1418; AuthenticationSVSetting 2174; "
    "Verify 2177; ServerSetting 2180; TreeDomainName 2182; ExpenseCode 2184; ExpenseCodePassword 2186; "
    "Nup 1779; Nup_op 1025; SetNupStyle 1124; Combination 1296; Combination_op 1031; Rotate180 1289; "
    "SaveBlankPaper 1290; Chapter 1294; DoubleSides 1286; AdhesiveBind 1230; DriverBooklet 1128; "
    "BindingEdge 1046; BindingShift 1288; SetBindingShift 1052; ImageShift 1291; SetImageShift 1212; "
    "PrintPositionSetting 1204; NupStyle 1405; BorderLine 1837; BorderLine_op 1578; "
    "PosterMarginLine 1580; BookletBinding 1590; BookletBorder 1406; "
    "BindShift_Mode/BindShift_Parallel 1242; BindShift_Mode/BindShift_Auto 1243; BindShift_Front 1362; "
    "BindShift_Back 1365; BindShift_Same 1423; BindShift_Unit/BindShift_MM 1240; "
    "BindShift_Unit/BindShift_Inch 1241; ImgShiftPrn_FrontH 1258; ImgShiftPrn_FrontV 1269; "
    "ImgShiftPrn_BackH 1265; ImgShiftPrn_BackV 1363; ImgShiftPrn_Unit/ImgShiftPrn_MM 1240; "
    "ImgShiftPrn_Unit/ImgShiftPrn_Inch 1241; PrintPosition/PrnPos_TopEdge 1892; "
    "PrintPosition/PrnPos_Center 1893; PrintPosition/PrnPos_BackEdge 1894; Staple 1026; Staple_op 1047; "
    "HolePunch 1029; HolePunch_op 1050; CenterStaple 1780; CenterErase 1781; OutputTray 1179; "
    "OutputOrder 1144; Folding 1037; Folding_op 1053; Trim 1044; DivideOutput 1182; DivideFinish 1184; "
    "PileMode 1183; Tandem 1055; PerfectBinding 2304; SetPerfectBinding 2305; TABImageShift 2306; "
    "SetTABImageShift 2307; PaperArrangement 2118; FrontCover 1148; FrontCover_op 1305; FCoverTray 1311; "
    "BackCover 1150; BackCover_op 1314; BCoverTray 1316; OHP_Interleave 1214; OHP_Interleave_op 1320; "
    "OHPIntTray 1322; SeparatePage 1149; SeparatePage_op 1317; SeparatePageTray 1327; Watermark 1208; "
    "Watermark_op 1280; WM_AddEdit 1255; WM_Transparent 1056; WM_FirstPage 1054; WM_Repeat 1234; "
    "HeaderFooter 1202; HeaderFooterDetail 1162; Numbering 2338; NumberingDetail 2339; CopyProtect 1164; "
    "CopyProtectDetail 1166; Overlay 1205; Overlay_op 1326; Ovl_Create 1276; Overlay_Switch 3103; "
    "Overlay_Switch_op 3104; DevOvlSurfacePrint 3114; DevOvlSurfaceSelName 3116; "
    "DevOvlSurfaceSelColor 3119; DevOvlSurfaceSelDensity 3121; DevOvlSurfaceSelPlacement 3125; "
    "DevOvlBackPrint 3126; DevOvlBackSelName 3128; DevOvlBackSelColor 3131; DevOvlBackSelDensity 3133; "
    "DevOvlBackSelPlacement 3137; DevOvlSameSurface 3138; DevOvlPages 3140; Ovl_ManageForm 1143; "
    "Ovl_Download 1210; Ovl_hostDevice_Info 3107; Ovl_Del 1278; Ovl_Pages 1272; Ovl_Placement 1275; "
    "WM_Name 1677; WM_String 1678; WM_Add 1602; WM_Delete 1684; WM_Font 1350; WM_Style 1352; "
    "WM_Color 1351; WM_Size 1689; WM_Box 1692; WM_Pos_X 1443; WM_Pos_Y 1447; WM_Pos_Center 1342; "
    "WM_Angle 1344; WM_Sharing 1581; NME_Type 1706; NME_PagetoPrint 1708; NME_StartNumber 1714; "
    "NME_Color 1039; NME_Density 2342; HF_Numbering 1579; HF_Type 1706; HF_PagetoPrint 1708; "
    "HF_StartNumber 1714; HF_Color 1039; HFE_PrintHeader 2247; HFE_PrintFooter 2248; HFE_TextColor 2255; "
    "HFE_HeaderPosition 2565; HFE_FooterPosition 2567; CP_StampText 1720; "
    "CP_StampType/CP_FixedStamp 1721; CP_StampType/CP_RecordStamp 1722; CP_FixedStamp_op 1727; "
    "CP_RegistStamp_op 1709; CP_DateTime 1723; CP_SerialNumber 1726; CP_Color 1728; CP_Pattern 1731; "
    "CP_PatternSize 1736; CP_PatternOverWrite 1738; CP_Angle 1745; OvlForm_Add 1564; "
    "OvlForm_AddAll 1565; OvlForm_Remove 1566; OvlForm_New 1569; OvlForm_FileName 1572; "
    "OvlForm_FormName 1574; OvlForm_Location 1619; SelectColor 1833; TwoColors 1835; "
    "SelectColor_RB/FullColor 1060; SelectColor_RB/Grayscale 1061; ColorAdjustment 1295; "
    "ColorSetting 1028; Color_Detail 1007; Resolution 1013; Pattern 1307; ImageCompression 1300; "
    "GlossyMode 1298; EdgeType 2347; EdgeType_op 2348; TonerSave 1009; PrintWithBlack 2355; "
    "PrintWithBlack_op 2356; Point4Character 2256; DiminBarcode 2258; ColorSeparation 1310; "
    "FontSetting 1301; ColAdj_Brightness 1453; ColAdj_Contrast 1459; ColAdj_Saturation 1478; "
    "ColAdj_Object/ColAdj_AllObject 1740; ColAdj_Object/ColAdj_EachObject 1741; "
    "ColAdj_EachObject_op 1739; ColAdj_ColorMatchType 1744; ColAdj_Cyan 1756; ColAdj_Magenta 1761; "
    "ColAdj_Yellow 1771; ColAdj_Black 1487; ColAdj_PureBlack 1777; ColAdj_Screen 1748; "
    "ColAdj_Smoothing 1752; ColAdj_MatchBalance 1887; ColAdj_ScreenSmooth 1889; RGBProf 1634; "
    "Img_RGBProf 1504; Img_RGBColorMatch 1354; Img_RGBGray 1335; Img_Destination 1599; "
    "Img_Halftone 1332; Text_RGBProf 1509; Text_RGBColorMatch 1353; Text_RGBGray 1334; "
    "Text_Destination 1592; Text_Halftone 1330; Graphics/Graph_MatchImage 1477; "
    "Graphics/Graph_MatchText 1475; Graph_RGBProf 1513; Graph_RGBColorMatch 1516; Graph_RGBGray 1519; "
    "Graph_Destination 1584; Graph_Halftone 1522; Img_Edge 2509; Text_Edge 2510; Graph_Edge 2511; "
    "SimulationProf 1524; MatchPaperColor 1526; Simu_CMYKGray 1627; DestinationProf 1525; "
    "ManageProfile 1528; Profile_Download 1393; Prof_Add 1534; Prof_AddAll 1535; Prof_Remove 1536; "
    "Prof_New 1540; Prof_FileName 1543; Prof_ProfName 1545; Prof_Location 1624; Prof_Remove 1536; "
    "Prof_New 1540; Prof_FileName 1543; Prof_ProfName 1545; Prof_Location 1624; "
    "ICM_Method/ICM_Host 1355; ICM_Method/ICM_Printer 1356; ICM_Method/ICM_PrinterCalib 1357; "
    "ICM_Intent/ICM_Pictures 1358; ICM_Intent/ICM_Graphics 1359; ICM_Intent/ICM_Proof 1360; "
    "ICM_Intent/ICM_Match 1361; FontDownload 1491; FontSubstitute 1492; UserAuthentication 1866; "
    "UserAuthenticationSetting 1867; AccountTrack 1229; AccountTrackSetting 1220; "
    "DepartmentPassword 1875; EmailNotify 1218; EmailAddress 1880; "
    "UserAuthentication_RB/PublicUser 1871; UserAuthentication_RB/RecipientUser 1872; "
    "RecipientUserName 1874; RecipientPassword 2028; DepartmentName 1870; DepartmentPassword 2029; "
    "OptionSetting 1081; RefreshOption 1062; AcquisitionSetting 1858; Vistaweb 1841; StartUp 1842; "
    "AutoAcquisition 1851; DestCustomize/DestPrinterPort 1852; DestCustomize/DestPrinterName 1855; "
    "DestPrinterName_op 1857; DisplayConstMsg 1106; UseServerForm 1238; FirstSheetAll 1864; "
    "HardSecurityMode 1863; CustomPaperList 1547; Paper_Add 1549; Paper_Del 1550; Paper_Name 1553; "
    "Paper_Width 1555; Paper_Length 1559; Paper_Unit/Paper_MM 1240; Paper_Unit/Paper_Inch 1241; "
    "EditEasy_Sharing 1904; EditEasy_Import 1911; SaveEasy_Sharing 1904; "
    "CPE_CompositeMethod/CPE_CopyProtect 2147; CPE_CompositeMethod/CPE_Stamp 2148; CPE_SS_Color 2105; "
    "DateTime 2113; PageNumber 2114; DPE_DateTimeColor 2064; DPE_PageNumStartPage 2240; "
    "DPE_PageNumStartNum 2241; DPE_PageNumStartNum2Edit 2550; DPE_PN_PageNumFormat 2553; "
    "DPE_PN_ChapterNum 2555; DPE_DateTime 2237; DPE_DateTimePagetoPrint 2238; DPE_PageNumber 2239; "
    "DPE_PageNumColor 2080; CPE_DistributionNumber 2135; ColAdj_RGBProf 2268; "
    "ColAdj_DestinationProf 2270; ColAdj_SimulationProf 2273; ColAdj_MatchPaperColor 2274; "
    "ColAdj_Simu_CMYKGray 2276; PBCoverMode 2311; PBCoverTray 2313; PBCoverDuplex 2314; "
    "PBCoverTriming 2315; PBSpinWidth 2319; TABImageShiftValue 2325; EMFSpool 2266; ";

// Splits kExpectedPairs at the semicolons and cuts each piece at its last space, so "Zoom/ZoomAuto
// 1227" becomes the pair {"Zoom/ZoomAuto", 1227}. Order and repeated entries are kept, because the
// table test compares position by position; Prof_Remove 1536, for one, stands in the text twice.
// std::stoi throws when the tail of a piece is not a number.
std::vector<std::pair<std::string, int>> expected_pairs() {
  std::vector<std::pair<std::string, int>> out;
  std::string text(kExpectedPairs);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(';', at);
    // A last entry without a closing semicolon runs to the end of the text.
    if (end == std::string::npos) end = text.size();
    std::string entry = text.substr(at, end - at);
    // The text ends in a semicolon and a blank, which leaves a piece of one space.
    // find_first_not_of then returns npos, erase clears the whole string and the check below skips
    // it.
    entry.erase(0, entry.find_first_not_of(' '));
    if (!entry.empty()) {
      const size_t space = entry.rfind(' ');
      out.emplace_back(entry.substr(0, space), std::stoi(entry.substr(space + 1)));
    }
    // Steps over the semicolon. After a piece that ran to the end of the text, at is size + 1 and
    // the loop stops.
    at = end + 1;
  }
  return out;
}

// Spells a row the way kExpectedPairs does: feature Orientation with option Portrait gives
// "Orientation/Portrait", and a row without an option gives the bare feature name. The tests also
// use it to label their failures.
std::string name_of(const ControlTableRow& row) {
  std::string n(row.szFeature);
  if (!row.szOption.empty()) n += "/" + std::string(row.szOption);
  return n;
}

// Returns the ids before the first zero. Rows keep page and companion ids in fixed-size arrays
// whose unused places are 0, so {122, 123, 0, 0} gives two ids, and an array without a zero comes
// back whole.
template <size_t N>
std::vector<int32_t> listed(const std::array<int32_t, N>& ids) {
  std::vector<int32_t> out;
  for (int32_t id : ids) {
    if (id == 0) break;
    out.push_back(id);
  }
  return out;
}

// Walks the control table and the expected list with one index, so an inserted, dropped or moved
// row shows up as a mismatch at its position. The same walk gathers the balloon icons the rows
// name, which are compared with the balloon table afterwards.
TEST(ControlTable, HoldsTheEnginesPairsInOrderWithPagesTypesAndIcons) {
  const auto rows = control_table();
  const auto expected = expected_pairs();
  // Guards the expected text itself against a lost or doubled entry. The size checks are fatal
  // because the loop reads expected[i] for each table row.
  ASSERT_EQ(expected.size(), 348u);
  ASSERT_EQ(rows.size(), expected.size());
  std::set<int32_t> icons;
  // Balloon records with icon id 0 stay out of the set, since 0 in a control row stands for no
  // balloon.
  for (const StopIconRec& rec : stop_icon_table())
    if (rec.nIconId) icons.insert(rec.nIconId);
  std::set<int32_t> used_icons;
  for (size_t i = 0; i < rows.size(); ++i) {
    const ControlTableRow& row = rows[i];
    EXPECT_EQ(name_of(row), expected[i].first) << i;
    EXPECT_EQ(row.nCtrlId, expected[i].second) << i;
    EXPECT_FALSE(listed(row.nPageIds).empty()) << name_of(row);
    // The range check relies on kCombo being the lowest and kPush the highest type value. A new
    // type must lie between them, or this line has to change with it.
    EXPECT_TRUE(row.nType >= kCombo && row.nType <= kPush) << name_of(row);
    // Comparing the two conditions fails in both directions. The option is what tells the buttons
    // of one feature apart, as Portrait on control 1020 and Landscape on 1023.
    EXPECT_EQ(row.nType == kRadio, !row.szOption.empty()) << name_of(row) << ": radio rows and only they name an option";
    EXPECT_EQ(row.bDevList, 0);
    if (row.nStopIconId) {
      EXPECT_TRUE(icons.count(row.nStopIconId)) << name_of(row) << " " << row.nStopIconId;
      used_icons.insert(row.nStopIconId);
    }
    // A companion is another control that goes with the row's own, so the row's own id must not be
    // in the list.
    for (int32_t c : listed(row.nCompanionIds)) EXPECT_NE(c, row.nCtrlId) << name_of(row);
  }
  // The check on each row has shown that the used icons are all in the balloon table. Equality
  // adds the other direction: the table has no icon that no row uses.
  EXPECT_EQ(used_icons, icons) << "every balloon stands beside a constrained control";
  // A feature's radio buttons share one balloon.
  for (const ControlTableRow& a : rows)
    for (const ControlTableRow& b : rows)
      if (a.nType == kRadio && b.nType == kRadio && a.szFeature == b.szFeature && a.nPageIds == b.nPageIds)
        EXPECT_EQ(a.nStopIconId, b.nStopIconId) << name_of(a);
}

// Shown by dialogres's own templates: where a template places a balloon icon,
// the row of a control on that template carries it, and every control a row
// names on a template it lists is on it.
TEST_F(AttachedModelTest, ControlTableAgreesWithTheIconsDialogresPlaces) {
  std::set<int32_t> icons;
  for (const StopIconRec& rec : stop_icon_table())
    if (rec.nIconId) icons.insert(rec.nIconId);
  // Returning FALSE leaves each message to the default dialog handling. No page code runs to fill,
  // hide or move controls, so the test sees the bare template.
  const DLGPROC quiet = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; };
  for (int id : {122, 123, 124, 125, 128, 2505, 2506, 2507, 2508, 2529, 2530, 2589, 2590, 155, 165, 166}) {
    // The dialog is modeless, has no parent and belongs to one turn of the loop, so the lookups
    // below see one template's controls at a time.
    UniqueHwnd dialog(CreateDialogParamW(folder_module_.get(), MAKEINTRESOURCEW(id), nullptr, quiet, 0));
    ASSERT_TRUE(dialog) << id;
    std::set<int32_t> placed;
    // Finds the balloons by probing the template for each known icon id. An icon control whose id
    // is not in the balloon table is not noticed here.
    for (int32_t icon : icons)
      if (GetDlgItem(dialog.get(), icon)) placed.insert(icon);
    // Gathers the icons of the rows that list this template, for the check from template back to
    // rows after the loop.
    std::set<int32_t> carried;
    for (const ControlTableRow& row : control_table()) {
      const auto pages = listed(row.nPageIds);
      // A row that does not list this template says nothing about it, even if a control of the
      // same id happens to be there.
      if (std::find(pages.begin(), pages.end(), id) == pages.end()) continue;
      EXPECT_NE(GetDlgItem(dialog.get(), row.nCtrlId), nullptr) << id << " " << name_of(row);
      if (row.nStopIconId) carried.insert(row.nStopIconId);
      // A template that places balloons places its controls' own.
      if (row.nStopIconId && !placed.empty())
        EXPECT_TRUE(placed.count(row.nStopIconId)) << id << " " << name_of(row);
    }
    // The loop above goes from the rows to the template; this goes back. A placed icon that no row
    // of the template carries would belong to no constrained control.
    for (int32_t icon : placed) EXPECT_TRUE(carried.count(icon)) << id << " places icon " << icon;
  }
}

// Looks an item up by feature and returns a reference into the table. A failed lookup is recorded
// as a test failure and index -1 is raised to 0, so the caller goes on with the first item instead
// of reading outside the table; the table must therefore not be empty.
const ConstraintItem& item_named(const ConstraintItemTable& items, std::string_view feature) {
  const int at = find_constraint_item(items, feature);
  EXPECT_GE(at, 0) << feature;
  return items[static_cast<size_t>(std::max(at, 0))];
}

// Copies the keywords into strings, so lists from tables with different row sizes can be compared
// by their text alone.
std::vector<std::string> keywords(const OptionRows& rows) {
  std::vector<std::string> out;
  for (size_t i = 0; i < rows.count(); ++i) out.emplace_back(rows.keyword(i));
  return out;
}

// Replays the build rules against the finished items. The cursor next advances by one for an
// ordinary control row, by the number of device options for the OptionSetting row, and not at all
// for a row that gets no item. One wrong insertion or omission shifts the comparisons that follow.
TEST_F(AttachedModelTest, ItemsFollowTheTableWithTheModelsDeviceOptions) {
  const ConstraintItemTable& items = *uiproc_tables().constraint_items;
  const ModelInfo& info = *uiproc_model_info();
  const auto features = table_rows(uiproc_devoption_table());
  ASSERT_FALSE(features.empty());
  size_t next = 0;
  for (const ControlTableRow& row : control_table()) {
    // This one row stands for a whole run of items. With three device-option features it takes
    // three items in a row, all on control 1081, each named after its feature and not after the
    // row.
    if (row.szFeature == "OptionSetting") {
      for (const DevOptFeature& f : features) {
        const ConstraintItem& item = items[next++];
        EXPECT_EQ(item.feature, read_ansi_field(f.head.szKeyword));
        EXPECT_EQ(item.bDevOption, 1);
        EXPECT_EQ(item.nCtrlId, 1081);
        EXPECT_EQ(item.options, OptionRows::of(f.pOptions.get()));
        // An item starts with nothing pending, which is stored as -1 because 0 is a valid option
        // index.
        EXPECT_EQ(item.nPending, -1);
      }
      continue;
    }
    // The numbering rows have items only on a model with the number setting, so here the cursor
    // must stay where it is.
    if (row.szFeature.starts_with("NME_") && !info.fsHeaderFooterNumber_Number) continue;
    // These two rows get no item on any model, whatever the number setting says, although the
    // control table lists them.
    if (row.szFeature == "NME_Color" || row.szFeature == "NME_Density") continue;
    // Fatal, because the next line indexes with the cursor; a table that is too short must stop
    // the test here.
    ASSERT_LT(next, items.size());
    const ConstraintItem& item = items[next++];
    EXPECT_EQ(item.nCtrlId, row.nCtrlId);
    // The item of control 1046 is left out because its feature name differs from the row's; the
    // end of the test checks it by its prefix.
    if (row.nCtrlId != 1046) EXPECT_EQ(item.feature, row.szFeature);
    EXPECT_EQ(item.option, row.szOption);
    EXPECT_EQ(item.nPageIds, row.nPageIds);
    EXPECT_EQ(item.nCompanionIds, row.nCompanionIds);
    // The expected icon is the row's icon after RowStopIconId has weighed it against the model,
    // not the raw number in the table.
    EXPECT_EQ(item.nStopIconId, RowStopIconId(row, &info));
    EXPECT_EQ(item.nPending, -1);
    EXPECT_EQ(item.bDevOption, 0);
  }
  // Catches surplus items at the end, which the walk over the rows would not reach.
  EXPECT_EQ(next, items.size());
  // The control table itself keeps its names: the binding-edge feature lives
  // in the item.
  for (const ControlTableRow& row : control_table())
    if (row.nCtrlId == 1046) EXPECT_EQ(row.szFeature, "BindingEdge");
  const int edge = FindConstraintItem(items, 1046);
  ASSERT_GE(edge, 0);
  EXPECT_TRUE(items[static_cast<size_t>(edge)].feature.starts_with("BindingEdge_"));
}

// Takes one or more features for each place an option list can come from: the model's tables, the
// built-in name tables, the cover defaults, generated radio and check box lists, and no list at
// all.
TEST_F(AttachedModelTest, EveryListSourceGivesItsRows) {
  const ConstraintItemTable& items = *uiproc_tables().constraint_items;
  const ModelInfo& info = *uiproc_model_info();
  EXPECT_EQ(item_named(items, "PaperSize").options, OptionRows::of(info.pPaperInfo.get()));
  EXPECT_EQ(item_named(items, "MediaType_Tray3").options, OptionRows::of(info.pMediaType.get()));
  EXPECT_EQ(item_named(items, "Staple_op").options, OptionRows::of(info.pStaple.get()));
  EXPECT_EQ(item_named(items, "Collate").options, OptionRows::of(info.pCollate.get()));
  EXPECT_EQ(item_named(items, "MediaWeight").options, OptionRows::of(info.pMediaWeight.get()));
  EXPECT_EQ(item_named(items, "Nup_op").options, OptionRows::of(option_name::Nup.data()));
  // The built-in tables have rows of different sizes, 146 bytes here and 241 below. The list
  // carries the size with it, and stepping with the wrong one would read keywords from the middle
  // of a row.
  EXPECT_EQ(item_named(items, "Nup_op").options.row_size, 146u);
  EXPECT_EQ(item_named(items, "ColAdj_RGBProf").options.row_size, 241u);
  // SetCoverModeDefaults wants a settings record to work on. A zeroed local one keeps the call
  // away from any record in use.
  OEMDEV scratch{};
  EXPECT_EQ(item_named(items, "FrontCover_op").options, OptionRows::of(SetCoverModeDefaults(&info, scratch).front));
  EXPECT_EQ(item_named(items, "UserSetting").options, OptionRows{}) << "a push button has no list";
  EXPECT_EQ(item_named(items, "ZoomValue").options, OptionRows{});

  // Radio buttons: the values the record stores.
  const OptionRows orientation = item_named(items, "Orientation").options;
  // Looking up Orientation finds one item, yet its list names both buttons of the feature. The
  // stored values are 1 and 2, so an option's index is not its value.
  ASSERT_EQ(keywords(orientation), (std::vector<std::string>{"Portrait", "Landscape"}));
  EXPECT_EQ(orientation.value(0), 1);
  EXPECT_EQ(orientation.value(1), 2);
  const OptionRows icm = item_named(items, "ICM_Method").options;
  // Fatal, because value(0) below needs a row. Here too index and value part: ICM_Host is the
  // first row, index 0.
  ASSERT_EQ(icm.count(), 3u);
  EXPECT_EQ(icm.value(0), 2) << "the host's method is stored as 2";
  // Check boxes: off 0, on 1.
  const OptionRows rotate = item_named(items, "Rotate180").options;
  // The keywords are the feature name with Off and On appended, and here index and value agree.
  ASSERT_EQ(keywords(rotate), (std::vector<std::string>{"Rotate180Off", "Rotate180On"}));
  EXPECT_EQ(rotate.value(0), 0);
  EXPECT_EQ(rotate.value(1), 1);
  EXPECT_EQ(keywords(item_named(items, "Vistaweb").options), keywords(OptionRows::of(option_name::Vistaweb.data())))
      << "a check box with a list of its own keeps it";

  // "DoubleSides": the model's rows with their combo values and enabled bytes.
  const OptionRows duplex = item_named(items, "DoubleSides").options;
  // Must hold before the cast in the loop, which reads the bytes as an array of DuplexOptionItem;
  // with another row size the second element would already be misplaced.
  ASSERT_EQ(duplex.row_size, sizeof(DuplexOptionItem));
  const auto model_rows = table_rows(info.pDoubleSides.get());
  // Without this an empty model list would let the loop pass without checking anything.
  ASSERT_FALSE(model_rows.empty());
  ASSERT_EQ(duplex.count(), model_rows.size());
  for (size_t i = 0; i < model_rows.size(); ++i) {
    const auto& row = reinterpret_cast<const DuplexOptionItem*>(duplex.bytes)[i];
    EXPECT_EQ(duplex.keyword(i), read_ansi_field(model_rows[i].head.szKeyword));
    EXPECT_EQ(duplex.value(i), model_rows[i].head.nValue);
    // The combo value is the row's position in the list, while value(i) is the model's own number
    // for the option. The two must not be swapped.
    EXPECT_EQ(row.nComboValue, static_cast<int32_t>(i));
    EXPECT_EQ(row.bEnabled, 1);
  }
  // No feature has two rows in the feature option table.
  std::set<std::string> seen;
  // Rows with an empty feature are skipped. insert().second is false for a name already in the
  // set, so the second row of a feature fails.
  for (const FeatureOptionRow& row : feature_option_table())
    if (!row.szFeature.empty()) EXPECT_TRUE(seen.insert(std::string(row.szFeature)).second) << row.szFeature;
}

// Checks the positions remembered at start-up first and resets them afterwards, because the reset
// puts them back to -1.
TEST_F(AttachedModelTest, RememberedIndexesPointAtTheirItems) {
  const ConstraintItemTable& items = *uiproc_tables().constraint_items;
  const ConstraintItemPositions& at = constraint_item_positions();
  const std::pair<int32_t, std::string_view> cases[] = {
      {at.nPaperSize, "PaperSize"},
      {at.nOutPaperSize, "OutPaperSize"},
      {at.nResolution, "Resolution"},
      {at.nStaple_op, "Staple_op"},
      {at.nHolePunch_op, "HolePunch_op"},
      {at.nUserPaper_Width, "UserPaper_Width"},
      {at.nUserPaper_Length, "UserPaper_Length"},
      {at.nOutUserPaper_Width, "OutUserPaper_Width"},
      {at.nOutUserPaper_Length, "OutUserPaper_Length"},
      {at.nColAdj_Smoothing, "ColAdj_Smoothing"},
      {at.nHeaderFooter, "HeaderFooter"},
  };
  for (const auto& [position, feature] : cases) {
    // Fatal, because -1 cast to size_t would index far outside the table.
    ASSERT_GE(position, 0) << feature;
    EXPECT_EQ(items[static_cast<size_t>(position)].feature, feature);
  }
  EXPECT_EQ(binding_edge_item(items), FindConstraintItem(items, 1046));
  EXPECT_EQ(at.nBindingEdge, FindConstraintItem(items, 1046));
  reset_constraint_item_positions();
  EXPECT_EQ(constraint_item_positions().nPaperSize, -1);
  EXPECT_EQ(constraint_item_positions().nBindingEdge, -1);
  EXPECT_EQ(binding_edge_item(items), FindConstraintItem(items, 1046)) << "found again on first use";
  // 0x10000 + 1046 is 66582, whose low 16 bits are 1046 again, so both lookups must give the same
  // item.
  EXPECT_EQ(FindConstraintItem(items, 0x10000 + 1046), FindConstraintItem(items, 1046)) << "16-bit comparison";
  EXPECT_EQ(FindConstraintItem(items, 4242), -1);
}

// Builds a model from an image to which the caller adds just a FeatureSetting section, so a test
// can switch single features. The result is moved out of its pointer, as ModelInfo owns its option
// tables.
ModelInfo model_with(const ModelImage::Pairs& features) {
  auto reader = ModelImage().table_section("FeatureSetting", features).open();
  std::unique_ptr<ModelInfo> info = BuildModelInfo(*reader.get());
  return std::move(*info);
}

// Compares tables built from two models that differ in one setting, so the difference in size can
// be put down to the numbering rows.
TEST(ConstraintItemsBuild, NumberingRowsOnlyWithTheNumberSettingAndDeviceOptionsOnePerFeature) {
  const ModelInfo without = model_with({{"HeaderFooterNumber", "HeaderFooter"}});
  const ModelInfo with = model_with({{"HeaderFooterNumber", "Number"}});
  ASSERT_TRUE(with.fsHeaderFooterNumber_Number);
  auto a = BuildConstraintItems(&without, nullptr);
  auto b = BuildConstraintItems(&with, nullptr);
  ASSERT_TRUE(a && b);
  for (std::string_view f : {"NME_Type", "NME_PagetoPrint", "NME_StartNumber"}) {
    EXPECT_EQ(find_constraint_item(*a, f), -1) << f;
    EXPECT_GE(find_constraint_item(*b, f), 0) << f;
  }
  for (std::string_view f : {"NME_Color", "NME_Density"}) {
    EXPECT_EQ(find_constraint_item(*b, f), -1) << f;
    EXPECT_EQ(find_constraint_item(*a, f), -1) << f;
  }
  // The three are NME_Type, NME_PagetoPrint and NME_StartNumber; NME_Color and NME_Density add
  // nothing.
  EXPECT_EQ(b->size(), a->size() + 3);
  EXPECT_EQ(find_constraint_item(*a, "OptionSetting"), -1) << "no device options, no items for them";

  // n device-option features, n items in the row's place.
  for (size_t n : {1u, 3u}) {
    // BuildConstraintItems is given no count, so the array has one more entry than features.
    // make_unique value-initialises it, and its empty keyword marks the end.
    auto features = std::make_unique<DevOptFeature[]>(n + 1);
    for (size_t i = 0; i < n; ++i) write_ansi_field(features[i].head.szKeyword, "DevFeature" + std::to_string(i));
    auto items = BuildConstraintItems(&without, features.get());
    ASSERT_TRUE(items);
    EXPECT_EQ(items->size(), a->size() + n);
    // The n items share control 1081 and the lookup returns the first match, which is where the
    // run begins.
    const int first = FindConstraintItem(*items, 1081);
    ASSERT_GE(first, 0);
    for (size_t i = 0; i < n; ++i) {
      const ConstraintItem& item = (*items)[static_cast<size_t>(first) + i];
      EXPECT_EQ(item.feature, "DevFeature" + std::to_string(i));
      EXPECT_EQ(item.bDevOption, 1);
      EXPECT_EQ(item.nCtrlId, 1081);
    }
    // The item after the run comes from the next control row, so the run is neither longer than n
    // nor at the end of the table.
    EXPECT_EQ((*items)[static_cast<size_t>(first) + n].bDevOption, 0);
  }
}

// Gives the icon of the feature's first row as the model leaves it. -1 means no such row, which
// keeps a mistyped name apart from 0, a row without an icon.
int32_t icon_of(std::string_view feature, const ModelInfo* info) {
  for (const ControlTableRow& row : control_table())
    if (row.szFeature == feature) return RowStopIconId(row, info);
  return -1;
}

// Gives the number as the table holds it, for comparison with icon_of.
int32_t table_icon(std::string_view feature) {
  for (const ControlTableRow& row : control_table())
    if (row.szFeature == feature) return row.nStopIconId;
  return -1;
}

// Uses a model with none of the optional features, one with them all and one with a single one,
// and compares each icon with the table's own.
TEST(ConstraintItemsBuild, StopIconsOfFeaturesTheModelLacksAreDropped) {
  const ModelInfo bare = model_with({{"Staple", "Enable"}});
  const ModelInfo full = model_with({{"PaperOption1", "Enable"},
                                     {"PaperOption2", "Enable"},
                                     {"OHP_Interleave", "Enable"},
                                     {"TonerSave", "Enable"},
                                     {"ColorSeparation", "Enable"}});
  for (std::string_view f :
       {"PaperOption1", "PaperOption2", "OHP_Interleave", "OHP_Interleave_op", "OHPIntTray", "TonerSave", "ColorSeparation"}) {
    // The row must have an icon to begin with, or the zeros expected below would prove nothing.
    ASSERT_NE(table_icon(f), 0) << f;
    EXPECT_EQ(icon_of(f, &bare), 0) << f;
    // With no model at all the features count as lacking.
    EXPECT_EQ(icon_of(f, nullptr), 0) << f;
    EXPECT_EQ(icon_of(f, &full), table_icon(f)) << f;
  }
  // The two paper options are decided separately: having the second does not bring back the icon
  // of the first.
  const ModelInfo one = model_with({{"PaperOption2", "Enable"}});
  EXPECT_EQ(icon_of("PaperOption1", &one), 0);
  EXPECT_EQ(icon_of("PaperOption2", &one), table_icon("PaperOption2"));
  // These icons do not hang on a feature setting, so they stay on a model that does not mention
  // PaperSize or Watermark.
  for (std::string_view f : {"PaperSize", "Staple_op", "Watermark"}) EXPECT_EQ(icon_of(f, &bare), table_icon(f)) << f;
}

}  // namespace
