// The capability record and option tables of the tarvin 6275 as its compiled
// model data gives them, in both builds.
#include "support/temp_root.h"

#include <common/tables/devoption_table.h>
#include <common/tables/media_lists.h>
#include <common/tables/model_info.h>
#include <common/tables/option_tables.h>
#include <common/tables/tray_tables.h>
#include <common/modeldata/vpd_section.h>

#include <platform/text.h>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace {

// Builds the capability record and the option, paper, tray and media tables from the compiled
// model data and checks them against fixed values and against each other. Each test opens the file
// itself and asserts that the reader is not null before using it. BuildModelInfo then makes the
// record; the default lookups, the device option table and the media lists take that record or its
// tables together with the same reader, so they come after it. The feature switches are tested
// apart, by running the two reading passes by hand on a record filled with a marker value.
UniqueVpdReader open_model() {
  const auto path = testing_support::build_driver_dir() / "devproc.VPD";
  auto reader = VPD_OpenFile(platform::to_utf16(path.string()));
  // A function that returns a value cannot use ASSERT, so a failed open is recorded here, with the
  // error text, and an empty reader goes back. Callers stop at their own null check.
  EXPECT_TRUE(reader) << path << (reader ? "" : ": " + reader.error().message);
  return reader ? std::move(*reader) : UniqueVpdReader();
}

// The value of the feature's default option in its table.
template <class Row>
std::optional<int32_t> default_value(const VpdReader& reader, const char* section, const Row* table) {
  // The section's own string is the keyword of its default option, and the table turns that
  // keyword into a number. An empty result covers both a section with no string and a keyword with
  // no row, so a default of 0, as MediaPrePunched has, cannot be mistaken for a missing one.
  auto keyword = VPD_GetSectionString(reader, section, 128);
  if (!keyword) return std::nullopt;
  const Row* row = find_option_row(table, *keyword);
  if (!row) return std::nullopt;
  return row->head.nValue;
}

TEST(TarvinModel, CapabilityRecord) {
  auto reader = open_model();
  ASSERT_NE(reader.get(), nullptr);
  auto info = BuildModelInfo(*reader.get(), {ModelInfoVariant::UiProc, 1});
  ASSERT_NE(info, nullptr);
  // A build may return a record while noting sections that were damaged. Each one is reported
  // without stopping, so a single run lists them all.
  for (const auto& e : info->damaged_sections) ADD_FAILURE() << e.message;

  EXPECT_EQ(info->fsSeparatePagePrint, 1);
  EXPECT_EQ(info->fsSeparatePageByDriver, 1);
  EXPECT_EQ(info->fsBookletPrint, 1);
  EXPECT_EQ(info->fsStaple, 1);
  EXPECT_EQ(info->fsChapterMaxCnt, 50);
  EXPECT_EQ(info->fsPPS_LVEditLines, 64);
  EXPECT_EQ(info->fsDateTimePage_DlgType, 2);
  EXPECT_EQ(info->nPageNumStartPageMax, 9999);
  EXPECT_EQ(info->fsCopyProtect_DlgType, 3);
  EXPECT_EQ(info->fsPrintWithBlack, 1);
  // Zero here is the number for the text "MFP", not a switch that is off; the binding edge list
  // checked below is the MFP one.
  EXPECT_EQ(info->fsBindingEdge, 0);
  EXPECT_EQ(info->fsZQPJLVer, 2);
  EXPECT_EQ(info->nCopiesMin, 1);
  EXPECT_EQ(info->nCopiesMax, 9999);
  EXPECT_EQ(info->nUserPaperWidthMax, 3200);
  EXPECT_EQ(info->nZoomMin, 25);
  EXPECT_EQ(info->nZoomMax, 400);
  EXPECT_EQ(info->nDnst_DensityMin, -3);
  EXPECT_EQ(info->nPrintRatePPM, 62);
  EXPECT_EQ(info->nPrintRateUnit, 1);
  EXPECT_EQ(info->nPDLType1, 6);
  EXPECT_EQ(info->nPDLType2, 3);
  EXPECT_EQ(info->bColorDevice, 1);
  EXPECT_EQ(info->nDmColor, 1);
  EXPECT_EQ(info->nMachineEncryption, 1);
  EXPECT_EQ(info->bFigureTypeMFP, 1);
  EXPECT_EQ(info->nCountry, 0x0409);
  // The count includes a closing entry: 3 means two machines, at indexes 0 and 1, and a loop has
  // to stop one short of it. It is asserted because the next lines index the array.
  ASSERT_EQ(info->nMachineInfo, 3);
  EXPECT_STREQ(info->pMachineInfo[1].szMachine, "TV6275");
  EXPECT_STREQ(info->pMachineInfo[1].pPairs[0].szValue, "3130");

  const OptionItem* binding = info->pBindingEdge_MFP.get();
  ASSERT_EQ(table_rows(binding).size(), 4u);
  EXPECT_EQ(binding[1].head.nValue, 15);
  // The same data built for Peer gives the second binding edge row the value 0 where UiProc gives
  // 15, so a number taken from one variant must not be looked up in the other's table. The staple
  // switch is the same in both.
  auto peer = BuildModelInfo(*reader.get(), {ModelInfoVariant::Peer, 1});
  ASSERT_NE(peer, nullptr);
  EXPECT_EQ(peer->pBindingEdge_MFP[1].head.nValue, 0);
  EXPECT_EQ(peer->fsStaple, 1);
}

// Every switch that "FeatureSetting" sets: its key, the pass that reads it,
// the text the tarvin 6275's model sources give it (10_feature_setting.vpds)
// and the value the record must then hold.
constexpr bool kFirst = false, kSecond = true;
// Ties one key to one int32_t field through a pointer to member, so the test can mark and compare
// each field in a loop without naming it. A key that sets two fields takes two rows.
struct FeatureSwitch {
  const char* key;
  int32_t ModelInfo::*field;
  // True for a switch that ReadFeatureSettingExtra sets; after the first pass alone its field must
  // still hold the marker.
  bool second_pass;
  // Shown in failure messages; the comparison rests on value alone, so the two have to be kept in
  // step by hand.
  const char* text;
  int32_t value;
};
// The number depends on the key as well as on the text. "Enable" gives 1 and "Disable" 0, "TYPE4"
// gives 4 and digits such as "50" give themselves, but "Driver" is 1 for BookletPrint and 0 for
// ColorProfileSource. HeaderFooterNumber has one text and two fields: "HeaderFooter" sets the
// first to 1 and the second to 0. Dlg_ColorAdjust and UserAuthentication also fill two fields
// each.
constexpr FeatureSwitch kTarvinFeatureSwitches[] = {
      {"SeparatePagePrint", &ModelInfo::fsSeparatePagePrint, kFirst, "Driver", 1},
      {"SeparatePagePrint", &ModelInfo::fsSeparatePageByDriver, kFirst, "Driver", 1},
      {"Separator_HostName", &ModelInfo::fsSeparator_HostName, kFirst, "Enable", 1},
      {"Separator_AccessNum", &ModelInfo::fsSeparator_AccessNum, kFirst, "Enable", 1},
      {"OHP_Interleave", &ModelInfo::fsOHP_Interleave, kFirst, "Enable", 1},
      {"OHP_Interleave_op", &ModelInfo::fsOHP_Interleave_op, kFirst, "Enable", 1},
      {"Dlg_ColorAdjust", &ModelInfo::fsDlg_ColorAdjust, kFirst, "TYPE1", 1},
      {"Dlg_ColorAdjust", &ModelInfo::fsDlg_ColorAdjustType, kFirst, "TYPE1", 1},
      {"ColorSeparation", &ModelInfo::fsColorSeparation, kFirst, "Disable", 0},
      {"TonerSave", &ModelInfo::fsTonerSave, kFirst, "Enable", 1},
      {"Point4Character", &ModelInfo::fsPoint4Character, kFirst, "Enable", 1},
      {"DiminBarcode", &ModelInfo::fsDiminBarcode, kFirst, "Disable", 0},
      {"ImageCompression", &ModelInfo::fsImageCompression, kFirst, "Enable", 1},
      {"QualityOption", &ModelInfo::fsQualityOption, kFirst, "Enable", 1},
      {"Dnst_TonerSave", &ModelInfo::fsDnst_TonerSave, kFirst, "Enable", 1},
      {"Dnst_DraftPrint", &ModelInfo::fsDnst_DraftPrint, kFirst, "Disable", 0},
      {"Smoothing", &ModelInfo::fsSmoothing, kFirst, "Enable", 1},
      {"Smoothing_op", &ModelInfo::fsSmoothing_op, kFirst, "Enable", 1},
      {"Thinning", &ModelInfo::fsThinning, kFirst, "Disable", 0},
      {"Thinning_op", &ModelInfo::fsThinning_op, kFirst, "Disable", 0},
      {"EdgeType", &ModelInfo::fsEdgeType, kFirst, "Enable", 1},
      {"EdgeType_op", &ModelInfo::fsEdgeType_op, kFirst, "Enable", 1},
      {"PatternQuality", &ModelInfo::fsPatternQuality, kFirst, "Enable", 1},
      {"ColorProfileSource", &ModelInfo::fsColorProfileSource, kFirst, "Driver", 0},
      {"ColorAdjustIccProf", &ModelInfo::fsColorAdjustIccProf, kFirst, "Enable", 1},
      {"Dlg_ColorSetting", &ModelInfo::fsDlg_ColorSetting, kFirst, "TYPE4", 4},
      {"ColorSetting_DLMgr", &ModelInfo::fsColorSetting_DLMgr, kSecond, "Enable", 1},
      {"ColorSetting_MngProf", &ModelInfo::fsColorSetting_MngProf, kSecond, "Enable", 1},
      {"ColAdj_DLMgr", &ModelInfo::fsColAdj_DLMgr, kSecond, "Enable", 1},
      {"ColAdj_MngProf", &ModelInfo::fsColAdj_MngProf, kSecond, "Enable", 1},
      {"ColorProfile_FileName", &ModelInfo::fsColorProfile_FileName, kFirst, "TYPE1", 1},
      {"PaperOption1", &ModelInfo::fsPaperOption1, kFirst, "Enable", 1},
      {"PaperOption2", &ModelInfo::fsPaperOption2, kFirst, "Disable", 0},
      {"Poster", &ModelInfo::fsPoster, kFirst, "Enable", 1},
      {"PerPageSetting", &ModelInfo::fsPerPageSetting, kFirst, "Enable", 1},
      {"PICover", &ModelInfo::fsPICover, kFirst, "Enable", 1},
      {"MediaTypeDetail", &ModelInfo::fsMediaTypeDetail, kFirst, "Enable", 1},
      {"MediaWeight", &ModelInfo::fsMediaWeight, kFirst, "Enable", 1},
      {"MediaColor", &ModelInfo::fsMediaColor, kFirst, "Enable", 1},
      {"MediaPrePunched", &ModelInfo::fsMediaPrePunched, kFirst, "Enable", 1},
      {"JobOffset", &ModelInfo::fsJobOffset, kFirst, "Enable", 1},
      {"BoxSave", &ModelInfo::fsBoxSave, kFirst, "Enable", 1},
      {"Engine2in1", &ModelInfo::fsEngine2in1, kFirst, "Disable", 0},
      {"Chapter", &ModelInfo::fsChapter, kFirst, "Enable", 1},
      {"ChapterMaxCnt", &ModelInfo::fsChapterMaxCnt, kFirst, "50", 50},
      {"BookletPrint", &ModelInfo::fsBookletPrint, kFirst, "Driver", 1},
      {"BindingEdge", &ModelInfo::fsBindingEdge, kFirst, "MFP", 0},
      {"BindingShift", &ModelInfo::fsBindingShift, kFirst, "Enable", 1},
      {"ImageShift", &ModelInfo::fsImageShift, kFirst, "Enable", 1},
      {"ImageShift_SwitchSetup", &ModelInfo::fsImageShift_SwitchSetup, kFirst, "Enable", 1},
      {"Staple", &ModelInfo::fsStaple, kFirst, "Enable", 1},
      {"HolePunch", &ModelInfo::fsHolePunch, kFirst, "Enable", 1},
      {"CenterStaple", &ModelInfo::fsCenterStaple, kFirst, "Enable", 1},
      {"CenterErase", &ModelInfo::fsCenterErase, kFirst, "Disable", 0},
      {"Folding", &ModelInfo::fsFolding, kFirst, "Enable", 1},
      {"AdhesiveBind", &ModelInfo::fsAdhesiveBind, kFirst, "Disable", 0},
      {"Trim", &ModelInfo::fsTrim, kFirst, "Disable", 0},
      {"DivideOutput", &ModelInfo::fsDivideOutput, kFirst, "Enable", 1},
      {"OutputTray", &ModelInfo::fsOutputTray, kFirst, "Enable", 1},
      {"OutputOrder", &ModelInfo::fsOutputOrder, kFirst, "Enable", 1},
      {"PileMode", &ModelInfo::fsPileMode, kFirst, "Disable", 0},
      {"Tandem", &ModelInfo::fsTandem, kFirst, "Disable", 0},
      {"PerfectBinding", &ModelInfo::fsPerfectBinding, kFirst, "Disable", 0},
      {"TABImageShift", &ModelInfo::fsTABImageShift, kFirst, "Enable", 1},
      {"PaperArrangement", &ModelInfo::fsPaperArrangement, kFirst, "Enable", 1},
      {"PPS_PaperSrc", &ModelInfo::fsPPS_PaperSrc, kFirst, "Enable", 1},
      {"PPS_MediaType", &ModelInfo::fsPPS_MediaType, kFirst, "Enable", 1},
      {"PPS_Staple", &ModelInfo::fsPPS_Staple, kFirst, "Enable", 1},
      {"PPS_FinishStapling", &ModelInfo::fsPPS_FinishStapling, kFirst, "Enable", 1},
      {"PPS_HolePunch", &ModelInfo::fsPPS_HolePunch, kFirst, "Enable", 1},
      {"PPS_TabPaper", &ModelInfo::fsPPS_TabPaper, kFirst, "Enable", 1},
      {"PPS_TabPosition", &ModelInfo::fsPPS_TabPosition, kFirst, "Enable", 1},
      {"PPS_TabPaperSetting", &ModelInfo::fsPPS_TabPaperSetting, kFirst, "Enable", 1},
      {"Dlg_MediaType_DevStatus", &ModelInfo::fsDlg_MediaType_DevStatus, kFirst, "Enable", 1},
      {"PPS_InsertPage", &ModelInfo::fsPPS_InsertPage, kFirst, "Enable", 1},
      {"PPS_PunchSetting", &ModelInfo::fsPPS_PunchSetting, kFirst, "Enable", 1},
      {"PPS_StapleSetting", &ModelInfo::fsPPS_StapleSetting, kFirst, "Enable", 1},
      {"Overlay_DlgType", &ModelInfo::fsOverlay_DlgType, kSecond, "SoftOverlay", 1},
      {"PrinterOverlay_DLMgr", &ModelInfo::fsPrinterOverlay_DLMgr, kSecond, "Enable", 1},
      {"HeaderFooter", &ModelInfo::fsHeaderFooter, kFirst, "Enable", 1},
      {"NumberDlg_Type", &ModelInfo::fsNumberDlg_Type, kFirst, "Enable", 1},
      {"NumberDlg_Color", &ModelInfo::fsNumberDlg_Color, kFirst, "Enable", 1},
      {"CopyProtect", &ModelInfo::fsCopyProtect, kFirst, "Enable", 1},
      {"Overlay", &ModelInfo::fsOverlay, kFirst, "Enable", 1},
      {"PrinterOverlay_MgrType", &ModelInfo::fsPrinterOverlay_MgrType, kFirst, "TYPE1", 1},
      {"PrinterOverlay_FileName", &ModelInfo::fsPrinterOverlay_FileName, kFirst, "TYPE1", 1},
      {"DateTimePage", &ModelInfo::fsDateTimePage, kFirst, "Enable", 1},
      {"HeaderFooterNumber", &ModelInfo::fsHeaderFooterNumber_HeaderFooter, kFirst, "HeaderFooter", 1},
      {"HeaderFooterNumber", &ModelInfo::fsHeaderFooterNumber_Number, kFirst, "HeaderFooter", 0},
      {"CopyProtect_DlgType", &ModelInfo::fsCopyProtect_DlgType, kFirst, "TYPE3", 3},
      {"DateTimePage_DlgType", &ModelInfo::fsDateTimePage_DlgType, kFirst, "TYPE2", 2},
      {"HeaderFooter_DlgType", &ModelInfo::fsHeaderFooter_DlgType, kFirst, "TYPE1", 1},
      {"PageNumberType", &ModelInfo::fsPageNumberType, kFirst, "TYPE1", 1},
      {"HeaderPosition", &ModelInfo::fsHeaderPosition, kFirst, "Enable", 1},
      {"FooterPosition", &ModelInfo::fsFooterPosition, kFirst, "Enable", 1},
      {"PrintWithBlack", &ModelInfo::fsPrintWithBlack, kSecond, "Driver", 1},
      {"2Color", &ModelInfo::fs2Color, kFirst, "Enable", 1},
      {"GlossyMode", &ModelInfo::fsGlossyMode, kFirst, "Enable", 1},
      {"EMFSpool", &ModelInfo::fsEMFSpool, kFirst, "Disable", 0},
      {"UserAuthentication", &ModelInfo::fsUserAuthentication, kFirst, "Enable", 1},
      {"AccountTrack", &ModelInfo::fsAccountTrack, kFirst, "Enable", 1},
      {"PaperSourceTraySetting", &ModelInfo::fsPaperSourceTraySetting, kFirst, "Enable", 1},
      {"PrintPosition", &ModelInfo::fsPrintPosition, kFirst, "Enable", 1},
      {"VWebWebConnect", &ModelInfo::fsVWebWebConnect, kFirst, "Enable", 1},
      {"VWebDataAdmin", &ModelInfo::fsVWebDataAdmin, kFirst, "Disable", 0},
      {"VWebPrnComplete", &ModelInfo::fsVWebPrnComplete, kFirst, "Enable", 1},
      {"FirstSheetAll", &ModelInfo::fsFirstSheetAll, kFirst, "Disable", 0},
      {"UserData", &ModelInfo::fsUserData, kFirst, "Enable", 1},
      {"ExcelJobCtrl", &ModelInfo::fsExcelJobCtrl, kFirst, "Enable", 1},
      {"RectOutMode", &ModelInfo::fsRectOutMode, kFirst, "Enable", 1},
      {"EncryptionKey", &ModelInfo::fsEncryptionKey, kFirst, "Enable", 1},
      {"MediaTypeInfo", &ModelInfo::fsMediaTypeInfo, kFirst, "Enable", 1},
      {"Paper_L_LargerThan_W", &ModelInfo::fsPaper_L_LargerThan_W, kFirst, "Enable", 1},
      {"VerifyAuthentic", &ModelInfo::fsVerifyAuthentic, kFirst, "Enable", 1},
      {"UserAuthentication_M", &ModelInfo::fsUserAuthentication_M, kSecond, "Enable", 1},
      {"ColAdj_Smoothing", &ModelInfo::fsColAdj_Smoothing, kSecond, "Enable", 1},
      {"CustomPaperType", &ModelInfo::fsCustomPaperType, kFirst, "TYPE1", 1},
      {"ConfirmFaxNumber", &ModelInfo::fsConfirmFaxNumber, kFirst, "Disable", 0},
      {"ImageShiftPrint", &ModelInfo::fsImageShiftPrint, kFirst, "Driver", 1},
      {"FCoverPrint", &ModelInfo::fsFCoverPrint, kFirst, "Driver", 1},
      {"BCoverPrint", &ModelInfo::fsBCoverPrint, kFirst, "Driver", 1},
      {"OHPPrint", &ModelInfo::fsOHPPrint, kFirst, "Driver", 1},
      {"AuthenticationServerSetting", &ModelInfo::fsAuthenticationServerSetting, kFirst, "Enable", 1},
      {"AuthenticationVerify", &ModelInfo::fsAuthenticationVerify, kFirst, "Enable", 1},
      {"PublicUserAuthentication", &ModelInfo::fsPublicUserAuthentication, kFirst, "Enable", 1},
      {"UserAuthentication", &ModelInfo::fsUserAuthenticationSetting, kFirst, "Enable", 1},
      {"AccountTrackSetting", &ModelInfo::fsAccountTrackSetting, kFirst, "Enable", 1},
      {"MultiDepartmentMng", &ModelInfo::fsMultiDepartmentMng, kFirst, "Disable", 0},
      {"EmailNotify", &ModelInfo::fsEmailNotify, kFirst, "Enable", 1},
      {"TreeDomainName", &ModelInfo::fsTreeDomainName, kFirst, "Enable", 1},
      {"ExpenseCode", &ModelInfo::fsExpenseCode, kFirst, "Disable", 0},
      {"ExpenseCodePassword", &ModelInfo::fsExpenseCodePassword, kFirst, "Disable", 0},
      {"Watermark_DrawType", &ModelInfo::fsWatermark_DrawType, kFirst, "TYPE2", 2},
      {"Dlg_MediaType", &ModelInfo::fsDlg_MediaType, kFirst, "TYPE2", 2},
      {"InterimAuthenticSetting", &ModelInfo::fsInterimAuthenticSetting, kFirst, "Disable", 0},
      {"ZQPJLVer", &ModelInfo::fsZQPJLVer, kFirst, "2", 2},
      {"PPS_LVEditLines", &ModelInfo::fsPPS_LVEditLines, kFirst, "64", 64},
      {"UseDeviceLinkProfile", &ModelInfo::fsUseDeviceLinkProfile, kFirst, "Disable", 0},
      {"JobRetention", &ModelInfo::fsJobRetention, kSecond, "Enable", 1},
      {"Collate", &ModelInfo::fsCollate, kSecond, "Enable", 1},
      {"AddDevInfoToRec", &ModelInfo::fsAddDevInfoToRec, kSecond, "Enable", 1},
};

TEST(TarvinModel, EveryFeatureSwitchComesFromItsKeyInItsPass) {
  auto reader = open_model();
  ASSERT_NE(reader.get(), nullptr);
  // Every switch starts from a value no row gives, so a pass that sets a
  // field it should not, or misses one, shows.
  constexpr int32_t kUntouched = -77;
  ModelInfo info{};
  // Without the marker, a switch expected to be 0, such as ColorSeparation, would pass even if no
  // code wrote it, because the braces zero the record first.
  for (const auto& s : kTarvinFeatureSwitches) info.*(s.field) = kUntouched;
  ReadFeatureSetting(*reader.get(), &info, {ModelInfoVariant::UiProc, 1});
  for (const auto& s : kTarvinFeatureSwitches) {
    SCOPED_TRACE(std::string(s.key) + " = " + s.text);
    // Collate, for one, must read -77 here and 1 after the second pass, while Staple must be 1
    // both times.
    EXPECT_EQ(info.*(s.field), s.second_pass ? kUntouched : s.value) << "after the first pass";
  }
  ReadFeatureSettingExtra(*reader.get(), &info);
  // All rows are checked again, not just those of the second pass, so a second pass that overwrote
  // an earlier switch would show.
  for (const auto& s : kTarvinFeatureSwitches) {
    SCOPED_TRACE(std::string(s.key) + " = " + s.text);
    EXPECT_EQ(info.*(s.field), s.value) << "after both passes";
  }
}

TEST(TarvinModel, DefaultOptionPerFeature) {
  auto reader = open_model();
  ASSERT_NE(reader.get(), nullptr);
  auto info = BuildModelInfo(*reader.get());
  ASSERT_NE(info, nullptr);
  const VpdReader& r = *reader.get();
  // The got column is worked out while the array is being built, so the record must exist first,
  // and a missing default is held as an empty optional until the loop names its section.
  const struct {
    const char* section;
    std::optional<int32_t> got;
    int32_t want;
  } cases[] = {
      {"OutputTray", default_value(r, "OutputTray", info->pOutputTray.get()), 257},
      {"Staple", default_value(r, "Staple", info->pStaple.get()), 3},
      {"HolePunch", default_value(r, "HolePunch", info->pHolePunch.get()), 4},
      {"MediaWeight", default_value(r, "MediaWeight", info->pMediaWeight.get()), 257},
      {"MediaColor", default_value(r, "MediaColor", info->pMediaColor.get()), 257},
      {"MediaPrePunched", default_value(r, "MediaPrePunched", info->pMediaPrePunched.get()), 0},
      {"Folding", default_value(r, "Folding", info->pFolding.get()), 3},
      {"OutputOrder", default_value(r, "OutputOrder", info->pOutputOrder.get()), 0},
      {"OutputMethod", default_value(r, "OutputMethod", info->pOutputMethod.get()), 0},
      {"OHP_Interleave", default_value(r, "OHP_Interleave", info->pOHP_Interleave.get()), 1},
      {"Resolution", default_value(r, "Resolution", info->pResolution.get()), 4},
      {"Smoothing_op", default_value(r, "Smoothing_op", info->pSmoothing_op.get()), 2},
      {"BindingEdge_MFP", default_value(r, "BindingEdge_MFP", info->pBindingEdge_MFP.get()), 14},
      {"NME_Density", default_value(r, "NME_Density", info->pNME_Density.get()), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section);
    // The value is read with * below, so an empty optional has to end the test here. Zero is a
    // valid default, for OutputOrder among others, hence the separate check.
    ASSERT_TRUE(c.got.has_value());
    EXPECT_EQ(*c.got, c.want);
  }
  // The starting 0 differs from the expected 1, so the call must have written the value. The
  // getters write to the caller's own integer type, here int8_t, then int16_t and int32_t.
  int8_t duplex = 0;
  EXPECT_TRUE(GetSectionDefaultValue(r, "DoubleSides", info->pDoubleSides.get(), duplex));
  EXPECT_EQ(duplex, 1);
  int16_t density = 0;
  std::u16string name;
  // Gives the number and the name of the default row in one call; the 2 agrees with what
  // default_value found for the same section above.
  EXPECT_TRUE(GetSectionDefaultOption(r, "NME_Density", info->pNME_Density.get(), density, &name));
  EXPECT_EQ(density, 2);
  EXPECT_EQ(name, u"Normal");
  int32_t zoom = 0;
  // Zoom is read as a range, with no option table passed, so its default is a plain number. The
  // 100 lies inside the limits 25 and 400 that the capability test checks.
  EXPECT_TRUE(GetSectionDefaultRange(r, "Zoom", zoom));
  EXPECT_EQ(zoom, 100);
}

TEST(TarvinModel, PaperTrayAndDeviceOptionTables) {
  auto reader = open_model();
  ASSERT_NE(reader.get(), nullptr);
  const VpdReader& r = *reader.get();
  auto info = BuildModelInfo(r, {ModelInfoVariant::UiProc, 1});
  ASSERT_NE(info, nullptr);
  for (const auto& e : info->damaged_sections) ADD_FAILURE() << e.message;

  // The user paper limits come in two pairs, and after a UiProc build low and high equal the
  // minimum and maximum. Width and length are checked apart, so a swapped pair shows.
  EXPECT_EQ(info->nUserPaperWidthLow, info->nUserPaperWidthMin);
  EXPECT_EQ(info->nUserPaperWidthHigh, info->nUserPaperWidthMax);
  EXPECT_EQ(info->nUserPaperLengthLow, info->nUserPaperLengthMin);
  EXPECT_EQ(info->nUserPaperLengthHigh, info->nUserPaperLengthMax);
  // A3 is checked by name first, so the loop below cannot pass merely because no paper has a
  // related one.
  const PaperInfo* a3 = find_option_row(info->pPaperInfo.get(), "A3");
  ASSERT_NE(a3, nullptr);
  EXPECT_EQ(a3->bRelatedPaper, 1);
  // A related paper is a paper of the model, half the size.
  for (const PaperInfo& paper : table_rows(info->pPaperInfo.get())) {
    if (!paper.bRelatedPaper) continue;
    SCOPED_TRACE(paper.head.szKeyword);
    // The relation is stored twice: as a keyword, and as a copy of the other paper's number, width
    // and length in nRelated1 to nRelated3. Both must agree, so a change to one paper's size has
    // to reach each paper that refers to it.
    const PaperInfo* half = find_option_row(info->pPaperInfo.get(), paper.szRelatedPaper);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->head.nValue, paper.nRelated1);
    EXPECT_EQ(half->nWidth, paper.nRelated2);
    EXPECT_EQ(half->nLength, paper.nRelated3);
    // Two halves should cover the full sheet to within 3 percent, as standard sizes are rounded to
    // whole millimetres. Two A4 sheets cover exactly one A3, 2 * 210 * 297 = 297 * 420 = 124740,
    // but two A5 sheets give 2 * 148 * 210 = 62160 against 62370 for A4. The factors 2.0, 1.0 and
    // 0.03 make the products floating point, so large sheets cannot overflow an integer.
    EXPECT_NEAR(2.0 * half->nWidth * half->nLength, 1.0 * paper.nWidth * paper.nLength, 0.03 * paper.nWidth * paper.nLength);
  }
  std::set<int32_t> out_ids;
  for (const auto& row : table_rows(info->pOutPaperSize.get())) out_ids.insert(row.head.nValue);
  // The document's own paper and the nearest paper the printer holds; no
  // paper twice the document's size, which no PrintTicket option names.
  EXPECT_TRUE(out_ids.count(356) && out_ids.count(357));
  EXPECT_FALSE(out_ids.count(358));
  const OutPaperInfo* same = find_option_row(info->pOutPaperSize.get(), "UsePaperSize");
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->szDisplay2[0], u'\0');  // it has no second name

  // Every special tray the model lists is a tray of the built-in table, and
  // every tray name names an input tray.
  for (auto kind : {SpecialTray::FCoverTray, SpecialTray::BCoverTray, SpecialTray::SeparatePageTray,
                    SpecialTray::OHPIntTray, SpecialTray::PIFrontCover, SpecialTray::PIBackCover,
                    SpecialTray::PerPageListPaperSrc}) {
    // A missing list ends the test, while a tray without a number is reported and the loop goes
    // on, so one run names each unmatched keyword.
    const OptionItem* list = special_tray_list(*info, kind);
    ASSERT_NE(list, nullptr);
    for (const auto& row : table_rows(list)) EXPECT_NE(row.head.nValue, 0) << row.head.szKeyword;
  }
  // The two tables run in parallel: row i of the names belongs to row i of the trays. Equal sizes
  // are asserted first, because the loop takes its bound from one table and indexes the other.
  const auto trays = table_rows(info->pInTray.get());
  const auto names = table_rows(info->pMediaTypeList_Tray.get());
  ASSERT_EQ(names.size(), trays.size());
  for (size_t i = 1; i < names.size(); ++i)  // all but the automatic tray are named
    EXPECT_EQ(std::string(names[i].head.szKeyword), "MediaTypeList_" + std::string(trays[i].head.szKeyword));

  DevOption defaults{};
  DevOptionTable table = LoadDevOptionTable(r, info.get(), defaults);
  ASSERT_NE(table, nullptr);
  // The two numbers agree as long as the model lists at most 64 features; beyond that the table
  // keeps growing and the count stays at 64.
  EXPECT_EQ(defaults.OptionCount.get(), table_rows(table.get()).size());
  EXPECT_TRUE(IsDevOptionSelected(defaults, table.get(), "OpMachine", "TV6275"));
  EXPECT_TRUE(IsDevOptionSelected(defaults, table.get(), "OpDuplex", "EnaOpDuplex"));
  EXPECT_TRUE(IsDevOptionSelected(defaults, table.get(), "DevUserAuthentication", "DevUserAuthentic_Dis"));
  // Each machine type has its machine values; each optional tray its feature.
  for (const auto& machine : table_rows(table.get()[0].pOptions.get())) {
    // The first feature has to be the machine list, as the loop takes it by position. With
    // nMachineInfo at 3, the inner loop compares indexes 0 and 1 and skips the closing entry.
    bool found = false;
    for (int32_t i = 0; i + 1 < info->nMachineInfo; ++i) found = found || keyword_equals(machine.head.szKeyword, info->pMachineInfo[i].szMachine);
    EXPECT_TRUE(found) << machine.head.szKeyword;
  }
  // The feature keyword is the tray keyword behind "Op", so InTray3 is looked up as OpInTray3.
  for (const char* tray : {"InTray3", "InTray4", "InTrayLCT"})
    EXPECT_NE(find_option_row(table.get(), std::string("Op") + tray), nullptr) << tray;

  auto lists = BuildMediaTypeLists(r, info.get());
  ASSERT_NE(lists, nullptr);
  // Orientation has one row more than the values 1 and 2, a last one numbered -1, and the paper
  // size list below likewise has one row more than the record's papers. Code that uses the
  // orientation numbers must allow for the negative one.
  ASSERT_EQ(table_rows(lists->pOrientation.get()).size(), 3u);
  EXPECT_EQ(lists->pOrientation[0].head.nValue, 1);
  EXPECT_EQ(lists->pOrientation[1].head.nValue, 2);
  EXPECT_EQ(lists->pOrientation[2].head.nValue, -1);
  EXPECT_EQ(table_rows(lists->pPaperSize.get()).size(), table_rows(info->pPaperInfo.get()).size() + 1);
}

}  // namespace
