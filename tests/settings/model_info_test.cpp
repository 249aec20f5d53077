/*
 * Checks how the fields of a ModelInfo record follow from the sections of a model file. The tests
 * describe a file with ModelImage, and the helpers below write it to a temporary folder, open it
 * through the VPD reader and build the record. Expected values are mostly held in tables that pair
 * a member pointer with a number, so one loop can check many fields and name the one that differs.
 * Two tests leave that path: one calls the two feature passes directly on a prepared record, and
 * the last one overwrites a word in the image before it is opened.
 */
#include "settings/model_image.h"
#include "support/model_edit.h"
#include "support/temp_root.h"

#include <common/tables/model_info.h>

#include <platform/text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using settings_test::MachineDef;
using settings_test::ModelImage;
using testing_support::TempRoot;

// The function returns a value, so it cannot use ASSERT: a failed open is recorded with its
// message and an empty reader comes back. Callers have to test the reader before using it.
UniqueVpdReader open_image(const ModelImage& image, const TempRoot& root) {
  const auto path = image.write(root.path());
  auto reader = VPD_OpenFile(platform::to_utf16(path.string()));
  EXPECT_TRUE(reader) << (reader ? "" : reader.error().message);
  return reader ? std::move(*reader) : UniqueVpdReader();
}

// Gives null when the file could not be opened, so each caller asserts on the result before
// reading fields. The reader and the temporary folder object are gone by the time the record is
// returned; whatever the tests look at, the machine table included, must therefore be held by the
// record itself. root is declared first so that the reader is released before it.
std::unique_ptr<ModelInfo> build(const ModelImage& image, const ModelInfoOptions& options = {}) {
  TempRoot root(false);
  auto reader = open_image(image, root);
  if (!reader.get()) return nullptr;
  auto info = BuildModelInfo(*reader.get(), options);
  EXPECT_NE(info, nullptr);
  return info;
}

// The rows keep their order in the file, which matters to the cases that repeat a key.
std::unique_ptr<ModelInfo> with_features(const ModelImage::Pairs& rows, const ModelInfoOptions& options = {}) {
  return build(ModelImage().table_section("FeatureSetting", rows), options);
}

// Describes one expected field. The member pointer lets a loop read the field from any record, and
// the name is there only for the failure message. It fits int32_t members only; pointers and lists
// need checks of their own.
struct FieldValue {
  const char* name;
  int32_t ModelInfo::*field;
  int32_t value;
};
// Takes the bare member name and uses it twice, as text and as member pointer, so that the two
// cannot drift apart.
#define FIELD(name, value) FieldValue{#name, &ModelInfo::name, value}

// The image has one unrelated section, so the file is valid but contains no feature rows, ranges
// or machines. The fields that expect a number other than 0, such as 400 and 25 for the zoom, show
// that defaults are really set and not just left over from a zeroed record.
TEST(ModelInfoBuild, WithoutFeatureSettingEveryFieldHasItsDefault) {
  auto info = build(ModelImage().text_section("Property_1", {{"Title", "General"}}));
  ASSERT_NE(info, nullptr);
  const FieldValue defaults[] = {
      FIELD(fsSeparator_HostName, 1),      FIELD(fsSeparator_AccessNum, 1),   FIELD(fsDlg_ColorSetting, 4),
      FIELD(fsColorSetting_DLMgr, 1),      FIELD(fsColorSetting_MngProf, 1),  FIELD(fsColAdj_DLMgr, 1),
      FIELD(fsColAdj_MngProf, 1),          FIELD(fsColorProfile_FileName, 1), FIELD(fsDlg_MediaType_DevStatus, 1),
      FIELD(fsOverlay_DlgType, 1),         FIELD(fsPrinterOverlay_DLMgr, 1),  FIELD(fsPrinterOverlay_FileName, 1),
      FIELD(fsPageNumberType, 1),          FIELD(fsMediaTypeInfo, 1),         FIELD(fsVerifyAuthentic, 1),
      FIELD(fsUserAuthentication_M, 1),    FIELD(fsColAdj_Smoothing, 1),      FIELD(fsPublicUserAuthentication, 1),
      FIELD(fsPPS_LVEditLines, 20),        FIELD(fsJobRetention, 1),          FIELD(fsCollate, 1),
      FIELD(fsStaple, 0),                  FIELD(fsChapterMaxCnt, 0),         FIELD(fsZQPJLVer, 0),
      FIELD(fsSeparatePagePrint, 0),       FIELD(fsDlg_ColorAdjustType, 0),   FIELD(fsHardSecurityMode, 0),
      FIELD(fsPrintWithBlack, 0),          FIELD(fsBindingEdge, 0),           FIELD(fsWatermark_DrawType, 0),
      FIELD(nZoomMax, 400),                FIELD(nZoomMin, 25),               FIELD(nPageNumStartPageMax, 99999),
      FIELD(nPageNumStartPageMin, 1),      FIELD(nPageNumStartNumberMax, 99999),
      FIELD(nPageNumStartNumberMin, 1),    FIELD(nMachineInfo, 0),            FIELD(nCountry, 0),
      FIELD(nDnst_DensityMax, 0),          FIELD(bColorDevice, 0),
  };
  for (const auto& d : defaults) EXPECT_EQ((*info).*(d.field), d.value) << d.name;
  EXPECT_EQ(info->nCopiesMax, 0);
  EXPECT_EQ(info->pOutputTray, nullptr);
  EXPECT_EQ(info->pMachineInfo, nullptr);
  // A section that is simply absent must not be reported as damaged.
  EXPECT_TRUE(info->damaged_sections.empty());
}

// Each case is a model of its own, so nothing carries over between them. Switches differ in the
// word they accept: Staple needs the whole word Enable in either case, so Enabled gives 0;
// BookletPrint needs Driver; Separator_HostName is on for text other than Disable. TYPE values
// give their number, but Fancy and TYPE256 both give 1.
TEST(ModelInfoBuild, FeatureSettingRowsFollowTheirRules) {
  // The two numeric settings treat bad input differently. ChapterMaxCnt falls back to 30 when out
  // of range, so 10, 100 and an empty text all give 30, while 31 and 99 are kept. PPS_LVEditLines
  // is clamped instead: 5 becomes 20, and 300 or a number too large for an int becomes 256.
  // Leading blanks and trailing letters are tolerated, as "  99th" gives 99. Some rows also depend
  // on others: OHP_Interleave_op with an unknown word takes the value of OHP_Interleave, giving 1
  // after Enable and 0 alone.
  const struct {
    const char* name;
    ModelImage::Pairs rows;
    std::vector<FieldValue> want;
  } cases[] = {
      {"Enable ignores case", {{"Staple", "enable"}, {"HolePunch", "Enabled"}},
       {FIELD(fsStaple, 1), FIELD(fsHolePunch, 0)}},
      {"the last row of a key wins", {{"Staple", "Enable"}, {"Staple", "Disable"}}, {FIELD(fsStaple, 0)}},
      {"not Disable", {{"PublicUserAuthentication", "Disable"}, {"Separator_HostName", "Anything"}},
       {FIELD(fsPublicUserAuthentication, 0), FIELD(fsSeparator_HostName, 1)}},
      {"Driver", {{"BookletPrint", "Driver"}, {"FCoverPrint", "Enable"}},
       {FIELD(fsBookletPrint, 1), FIELD(fsFCoverPrint, 0)}},
      {"separator pages by the driver", {{"SeparatePagePrint", "Driver"}},
       {FIELD(fsSeparatePagePrint, 1), FIELD(fsSeparatePageByDriver, 1)}},
      {"separator pages by the printer", {{"SeparatePagePrint", "Enable"}},
       {FIELD(fsSeparatePagePrint, 1), FIELD(fsSeparatePageByDriver, 0)}},
      {"no separator pages", {{"SeparatePagePrint", "Disable"}},
       {FIELD(fsSeparatePagePrint, 0), FIELD(fsSeparatePageByDriver, 0)}},
      {"TYPE n", {{"Watermark_DrawType", "TYPE3"}, {"CopyProtect_DlgType", "type12"}},
       {FIELD(fsWatermark_DrawType, 3), FIELD(fsCopyProtect_DlgType, 12)}},
      {"TYPE n without a type gives 1", {{"Watermark_DrawType", "Fancy"}, {"CustomPaperType", "TYPE256"}},
       {FIELD(fsWatermark_DrawType, 1), FIELD(fsCustomPaperType, 1)}},
      {"one key, two fields", {{"Dlg_ColorAdjust", "TYPE2"}, {"UserAuthentication", "Enable"}},
       {FIELD(fsDlg_ColorAdjust, 1), FIELD(fsDlg_ColorAdjustType, 2), FIELD(fsUserAuthentication, 1),
        FIELD(fsUserAuthenticationSetting, 1)}},
      {"colour setting TYPE 3", {{"Dlg_ColorSetting", "TYPE3"}}, {FIELD(fsDlg_ColorSetting, 4)}},
      {"colour setting TYPE 6", {{"Dlg_ColorSetting", "TYPE6"}}, {FIELD(fsDlg_ColorSetting, 6)}},
      {"colour setting type 6 in lower case", {{"Dlg_ColorSetting", "type6"}}, {FIELD(fsDlg_ColorSetting, 6)}},
      {"colour setting TYPE alone keeps", {{"Dlg_ColorSetting", "TYPE"}}, {FIELD(fsDlg_ColorSetting, 4)}},
      {"colour setting TYPE 6 then unknown", {{"Dlg_ColorSetting", "TYPE6"}, {"Dlg_ColorSetting", "TYPE06"}},
       {FIELD(fsDlg_ColorSetting, 6)}},
      {"chapters 10", {{"ChapterMaxCnt", "10"}}, {FIELD(fsChapterMaxCnt, 30)}},
      {"chapters 31", {{"ChapterMaxCnt", "31"}}, {FIELD(fsChapterMaxCnt, 31)}},
      {"chapters 99 with blanks and text", {{"ChapterMaxCnt", "  99th"}}, {FIELD(fsChapterMaxCnt, 99)}},
      {"chapters 100", {{"ChapterMaxCnt", "100"}}, {FIELD(fsChapterMaxCnt, 30)}},
      {"chapters empty", {{"ChapterMaxCnt", ""}}, {FIELD(fsChapterMaxCnt, 30)}},
      {"edit lines 5", {{"PPS_LVEditLines", "5"}}, {FIELD(fsPPS_LVEditLines, 20)}},
      {"edit lines 300", {{"PPS_LVEditLines", "300"}}, {FIELD(fsPPS_LVEditLines, 256)}},
      {"edit lines letters", {{"PPS_LVEditLines", "abc"}}, {FIELD(fsPPS_LVEditLines, 20)}},
      {"edit lines after a tab", {{"PPS_LVEditLines", "\t64"}}, {FIELD(fsPPS_LVEditLines, 64)}},
      {"edit lines overflow", {{"PPS_LVEditLines", "99999999999999"}}, {FIELD(fsPPS_LVEditLines, 256)}},
      {"PJL version", {{"ZQPJLVer", "3"}}, {FIELD(fsZQPJLVer, 3)}},
      {"PJL version not above 0", {{"ZQPJLVer", "-2"}}, {FIELD(fsZQPJLVer, 0)}},
      {"date and page numbers TYPE 2", {{"DateTimePage_DlgType", "TYPE2"}},
       {FIELD(fsDateTimePage_DlgType, 2), FIELD(nPageNumStartPageMax, 9999), FIELD(nPageNumStartPageMin, 1),
        FIELD(nPageNumStartNumberMax, 9999), FIELD(nPageNumStartNumberMin, 1)}},
      {"date and page numbers TYPE 1", {{"DateTimePage_DlgType", "TYPE1"}},
       {FIELD(fsDateTimePage_DlgType, 1), FIELD(nPageNumStartPageMax, 99999),
        FIELD(nPageNumStartNumberMax, 99999)}},
      {"interleave option follows the interleave", {{"OHP_Interleave", "Enable"}, {"OHP_Interleave_op", "Maybe"}},
       {FIELD(fsOHP_Interleave, 1), FIELD(fsOHP_Interleave_op, 1)}},
      {"interleave option alone", {{"OHP_Interleave_op", "Maybe"}}, {FIELD(fsOHP_Interleave_op, 0)}},
      {"interleave option disabled", {{"OHP_Interleave", "Enable"}, {"OHP_Interleave_op", "Disable"}},
       {FIELD(fsOHP_Interleave_op, 0)}},
      {"overlay dialog", {{"Overlay_DlgType", "PrinterOverlay"}}, {FIELD(fsOverlay_DlgType, 0)}},
      {"overlay dialog unknown keeps", {{"Overlay_DlgType", "Other"}}, {FIELD(fsOverlay_DlgType, 1)}},
      {"header, footer or number", {{"HeaderFooterNumber", "number"}},
       {FIELD(fsHeaderFooterNumber_Number, 1), FIELD(fsHeaderFooterNumber_HeaderFooter, 0)}},
      {"retention and collate", {{"JobRetention", "Disable"}, {"Collate", "Enable"}},
       {FIELD(fsJobRetention, 0), FIELD(fsCollate, 1)}},
      {"second-pass switches", {{"PrintWithBlack", "Driver"}, {"ColAdj_Smoothing", "Disable"}},
       {FIELD(fsPrintWithBlack, 1), FIELD(fsColAdj_Smoothing, 0)}},
      {"binding edge and profile source", {{"BindingEdge", "4Bind"}, {"ColorProfileSource", "DevConn"}},
       {FIELD(fsBindingEdge, 1), FIELD(fsColorProfileSource, 1)}},
      {"unknown keys are ignored", {{"NoSuchFeature", "Enable"}}, {FIELD(fsStaple, 0)}},
  };
  for (const auto& c : cases) {
    // Adds the case name to failures, which would otherwise show only a field and two numbers.
    SCOPED_TRACE(c.name);
    auto info = with_features(c.rows);
    ASSERT_NE(info, nullptr);
    for (const auto& w : c.want) EXPECT_EQ((*info).*(w.field), w.value) << w.name;
  }
}

// Enable_JALocale turns smoothing on only when the variant is UiProc and the country is 81. Plain
// Enable needs neither, as the Peer row with country 1 shows.
TEST(ModelInfoBuild, JapaneseLocaleSmoothingOnlyInUiProc) {
  // The second and third rows each change one condition of the first, the country and then the
  // variant, so a failure tells which of the two checks broke. The last row shows that case is
  // ignored.
  const struct {
    const char* value;
    ModelInfoVariant variant;
    LONG country;
    int32_t want;
  } cases[] = {
      {"Enable_JALocale", ModelInfoVariant::UiProc, 81, 1}, {"Enable_JALocale", ModelInfoVariant::UiProc, 1, 0},
      {"Enable_JALocale", ModelInfoVariant::Peer, 81, 0},   {"Enable", ModelInfoVariant::Peer, 1, 1},
      {"enable_jalocale", ModelInfoVariant::UiProc, 81, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " country " + std::to_string(c.country));
    auto info = with_features({{"Smoothing", c.value}}, {c.variant, c.country});
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->fsSmoothing, c.want);
  }
}

// Runs the two passes by hand on a record that already has values, to show that each pass resets
// its own fields and leaves the other's alone.
TEST(ModelInfoBuild, PassesSetTheirDefaultsAgain) {
  TempRoot root(false);
  auto reader = open_image(ModelImage().table_section("FeatureSetting", {{"Staple", "Enable"}}), root);
  ASSERT_NE(reader.get(), nullptr);
  ModelInfo info{};
  // 9 is neither zero nor the default of 4, so finding 4 afterwards proves that the pass wrote the
  // field.
  info.fsDlg_ColorSetting = 9;
  info.fsJobRetention = 0;
  info.fsHardSecurityMode = 1;
  ReadFeatureSetting(*reader.get(), &info);
  EXPECT_EQ(info.fsDlg_ColorSetting, 4);
  EXPECT_EQ(info.fsHardSecurityMode, 0);
  // The row from the file has to be applied after the defaults are reset, or Staple would end up
  // 0.
  EXPECT_EQ(info.fsStaple, 1);
  EXPECT_EQ(info.fsJobRetention, 0);  // the second pass's own
  ReadFeatureSettingExtra(*reader.get(), &info);
  EXPECT_EQ(info.fsJobRetention, 1);
  // Both passes must accept a null record and do nothing; the check is simply that the calls
  // return.
  ReadFeatureSetting(*reader.get(), nullptr);
  ReadFeatureSettingExtra(*reader.get(), nullptr);
}

// Only Zoom replaces its limits: 0..0 and -5..-1 both turn into 25..400, while 10..200 is kept.
// Density, brightness and contrast have ranges around zero, so their negative minimum must come
// through unchanged.
TEST(ModelInfoBuild, RangesAndTheirFallbacks) {
  const struct {
    const char* name;
    int32_t min, max;
    std::vector<FieldValue> want;
  } cases[] = {
      {"Zoom", 0, 0, {FIELD(nZoomMax, 400), FIELD(nZoomMin, 25)}},
      {"Zoom", -5, -1, {FIELD(nZoomMax, 400), FIELD(nZoomMin, 25)}},
      {"Zoom", 10, 200, {FIELD(nZoomMax, 200), FIELD(nZoomMin, 10)}},
      {"Dnst_Density", -3, 3, {FIELD(nDnst_DensityMax, 3), FIELD(nDnst_DensityMin, -3)}},
      {"ColAdj_Brightness", -10, 10, {FIELD(nColAdj_BrightnessMax, 10), FIELD(nColAdj_BrightnessMin, -10)}},
      {"ColAdj_Contrast", -8, 8, {FIELD(nColAdj_ContrastMax, 8), FIELD(nColAdj_ContrastMin, -8)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.min) + ".." + std::to_string(c.max));
    // The section's own default is set to the minimum just to fill the field; none of these cases
    // checks it.
    auto info = build(ModelImage().range_section(c.name, c.min, c.max, c.min));
    ASSERT_NE(info, nullptr);
    for (const auto& w : c.want) EXPECT_EQ((*info).*(w.field), w.value) << w.name;
  }
  // Four range sections share one file, which shows that each is found by its name and not by its
  // position. With 112 bytes per section the headers lie at 8, 120, 232 and 344. The limits differ
  // from each other, so a swapped minimum and maximum would be noticed.
  auto info = build(ModelImage()
                        .range_section("Copies", 1, 9999, 1)
                        .range_section("UserPaper_Width", 900, 3200, 2100)
                        .range_section("UserPaper_Length", 1270, 12000, 2970)
                        .range_section("NME_StartNumber", 1, 9999, 1));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->nCopiesMax, 9999);
  EXPECT_EQ(info->nCopiesMin, 1);
  EXPECT_EQ(info->nUserPaperWidthMin, 900);
  EXPECT_EQ(info->nUserPaperWidthMax, 3200);
  EXPECT_EQ(info->nUserPaperLengthMin, 1270);
  EXPECT_EQ(info->nUserPaperLengthMax, 12000);
  EXPECT_EQ(info->nNME_StartNumberMax, 9999);
  EXPECT_EQ(info->nNME_StartNumberMin, 1);
}

// Three kinds of section feed one record here: key and value rows, a figure type, and a bare word
// for the country. The texts are deliberately uneven: " 62" has a leading blank, ipm is in lower
// case, and TRUE and true both have to count as set.
TEST(ModelInfoBuild, DeviceFacts) {
  auto info = build(ModelImage()
                        .table_section("DevInfo", {{"PrintRatePPM", "75"},
                                                   {"PrintRate", " 62"},
                                                   {"PrintRateUnit", "ipm"},
                                                   {"MachineEncryption", "AES"},
                                                   {"dmColor", "DMCOLOR_COLOR"},
                                                   {"Staple", "TRUE"},
                                                   {"ColorDevice", "true"},
                                                   {"PDLType", "PCL6 PS3"},
                                                   {"PrintableWidth", "2970"}})
                        .table_section("PaperSizeFigure", {{"FigureType", "MFP"}})
                        .word_section("Country", 0x0409));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->nPrintRatePPM, 75);
  EXPECT_EQ(info->nPrintRate, 62);
  EXPECT_EQ(info->nPrintRateUnit, 4);
  EXPECT_EQ(info->nMachineEncryption, 1);
  EXPECT_EQ(info->nDmColor, 1);
  EXPECT_EQ(info->bStapleDevice, 1);
  EXPECT_EQ(info->bColorDevice, 1);
  EXPECT_EQ(info->nPDLType1, 6);
  EXPECT_EQ(info->nPDLType2, 3);
  EXPECT_EQ(info->nPrintableWidth, 2970);
  EXPECT_EQ(info->bFigureTypeMFP, 1);
  EXPECT_EQ(info->nCountry, 0x0409);

  // The remaining spellings are tried one per model, so that no row can hide the result of
  // another. For PDLType the number behind each name is taken in order: "PCL6 PS3" gives 6 and 3,
  // PS3 alone gives 3 and 0, PS10 shows that two digits are read, and PS without a number gives 0.
  const struct {
    const char* key;
    const char* value;
    int want1, want2;
  } values[] = {
      {"PDLType", "PS3", 3, 0},  {"PDLType", "PCL6 PS3", 6, 3}, {"PDLType", "PS10", 10, 0},
      {"PDLType", "PS", 0, 0},   {"PrintRateUnit", "CPS", 2, 0}, {"PrintRateUnit", "LPM", 3, 0},
      {"PrintRateUnit", "PPM", 1, 0}, {"MachineEncryption", "DES", 2, 0}, {"dmColor", "DMCOLOR_MONOCHROME", 2, 0},
  };
  for (const auto& v : values) {
    SCOPED_TRACE(std::string(v.key) + " " + v.value);
    auto one = build(ModelImage().table_section("DevInfo", {{v.key, v.value}}));
    ASSERT_NE(one, nullptr);
    // The key decides which field is compared, and want2 matters only for PDLType. The final
    // branch stands for dmColor, so a new key in the table needs a branch of its own or it would
    // be checked against nDmColor.
    if (std::string(v.key) == "PDLType") {
      EXPECT_EQ(one->nPDLType1, v.want1);
      EXPECT_EQ(one->nPDLType2, v.want2);
    } else if (std::string(v.key) == "PrintRateUnit") {
      EXPECT_EQ(one->nPrintRateUnit, v.want1);
    } else if (std::string(v.key) == "MachineEncryption") {
      EXPECT_EQ(one->nMachineEncryption, v.want1);
    } else {
      EXPECT_EQ(one->nDmColor, v.want1);
    }
  }
}

// The table and each list of pairs end with an extra empty element, and the counts include it. Two
// machines therefore give 3, two pairs give 3, and a machine without pairs still has 1.
TEST(ModelInfoBuild, MachineTable) {
  auto info = build(ModelImage().machine_section(
      {MachineDef{"TV6275", {{"PrintableWidth", "2970"}, {"Finisher", "Booklet"}}},
       MachineDef{"TV6275-LongName", {}}}));
  ASSERT_NE(info, nullptr);
  ASSERT_NE(info->pMachineInfo, nullptr);
  EXPECT_EQ(info->nMachineInfo, 3);
  const MachineRow& first = info->pMachineInfo[0];
  EXPECT_STREQ(first.szMachine, "TV6275");
  // An ASSERT, because the lines below index the pairs up to element 2.
  ASSERT_EQ(first.nPairs, 3);
  EXPECT_STREQ(first.pPairs[0].szKey, "PrintableWidth");
  EXPECT_STREQ(first.pPairs[0].szValue, "2970");
  EXPECT_STREQ(first.pPairs[1].szValue, "Booklet");
  // The empty key marks the end of the list, so code can walk it without using the count.
  EXPECT_EQ(first.pPairs[2].szKey[0], '\0');
  // Names keep at most 15 characters.
  EXPECT_STREQ(info->pMachineInfo[1].szMachine, "TV6275-LongName");
  EXPECT_EQ(info->pMachineInfo[1].nPairs, 1);
  EXPECT_EQ(info->pMachineInfo[2].szMachine[0], '\0');
}

// The pair offset cannot be broken through ModelImage::damage(), whose kinds cover only the
// default, the index, the count and the links. The finished bytes are changed instead, and the
// file is installed and opened here rather than through build(). An intact FeatureSetting section
// follows the broken one, to show that reading goes on past the damage.
TEST(ModelInfoBuild, DamagedSectionsCountAsAbsentAndAreNoted) {
  testing_support::ModelBytes image(ModelImage()
                                        .machine_section({MachineDef{"TV6275", {{"PrintableWidth", "2970"}}}})
                                        .table_section("FeatureSetting", {{"Staple", "Enable"}})
                                        .bytes());
  // Point the machine's pairs far past the end of the file: the pair offset is
  // the last word of the only machine entry, which the test finds by its name.
  image.put_dword(image.find("TV6275") + 20, 0x7FFFFFF0);

  TempRoot root(false);
  const auto path = root.path() / "devproc.VPD";
  image.install(path);
  auto reader = VPD_OpenFile(platform::to_utf16(path.string()));
  // Opening has to succeed, as the bad offset should show up only when the machine table is read.
  ASSERT_TRUE(reader);
  auto info = BuildModelInfo(*reader->get());
  ASSERT_NE(info, nullptr);
  // The same values as for a model with no machine section at all, so only the damage list tells
  // the two apart.
  EXPECT_EQ(info->pMachineInfo, nullptr);
  EXPECT_EQ(info->nMachineInfo, 0);
  // Asserted, since the next line reads element 0. Exactly one entry also means that the intact
  // section was not reported.
  ASSERT_EQ(info->damaged_sections.size(), 1u);
  EXPECT_NE(info->damaged_sections[0].message.find("MachineInfo"), std::string::npos);
  EXPECT_EQ(info->fsStaple, 1);  // the rest of the model still loads
}

}  // namespace
