/*
 * Builds a model's record from its VPD data. Feature switches are driven by a table: the section
 * is read in two passes, and each row goes through the rules that share its key, after defaults
 * have been set. BuildModelInfo runs both passes, then reads ranges, device data and option tables
 * into the same record, in an order that some loaders depend on. Sections that are absent leave
 * the fields as they stood, which is why defaults come before reading. GetDefaultPaperKey works on
 * a finished record and needs its paper table.
 */
#include <common/tables/model_info.h>

#include <common/host/basic_conversions.h>
#include <common/tables/model_sections.h>
#include <common/tables/option_tables.h>
#include <common/tables/paper_tables.h>
#include <common/tables/tray_tables.h>

#include <platform/text.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <string>

namespace {

using platform::iequals_ascii;

// Tells which of the two readings of the "FeatureSetting" section a rule belongs to.
// ReadFeatureSetting runs First and read_feature_setting_extra runs Second. A field's default must
// be set in the function that runs its pass, or it would be written after the section had been
// read.
enum class Pass { First, Second };

// How the text of a row becomes the field's number. Where a rule says "unchanged", an unknown text
// keeps the default or the result of an earlier row with the same key. The other rules write on
// each matching row, so an unknown text replaces the default: "Yes" under Enable gives 0, and
// under NotDisable gives 1.
enum class Rule {
  Enable,             // 1 for "Enable", else 0
  NotDisable,         // 0 for "Disable", else 1
  Driver,             // 1 for "Driver" (the driver does it, not the printer), else 0
  TypeN,              // n for "TYPE<n>" with n in 1..255, else 1
  EnableOrJaLocale,   // "Enable"; "Enable_JALocale" only under a Japanese user locale
  DriverOrDisable,    // 1 for "Driver", 0 for "Disable", else unchanged
  FollowsInterleave,  // starts from the interleave switch; "Enable" 1, "Disable" 0
  IsDevConn,          // 1 for "DevConn"
  ColorSettingType,   // TYPE 6 gives 6, any other TYPE n 4, else unchanged
  ChapterMaxCount,    // 30, or a number in 31..99
  IsFourBind,         // 1 for "4Bind"
  OverlayDialog,      // "SoftOverlay" 1, "PrinterOverlay" 0, uiproc's "SoftAndPrinter2Overlay" 2, else unchanged
  IsHeaderFooter,     // 1 for "HeaderFooter", else 0
  IsNumber,           // 1 for "Number", else 0
  DateTimePageType,   // TYPE n; type 2 narrows the page-number ranges
  PjlVersion,         // 0, or a number above 0
  EditLines,          // a number held to 20..256
  DisableClears,      // 0 for "Disable", else unchanged
};

// Ties a key to one field of the record through a member pointer. A key may stand in several rows
// to feed several fields: "UserAuthentication" sets both fsUserAuthentication and
// fsUserAuthenticationSetting. The rule and the pass belong to the row, not to the key.
struct FeatureRule {
  const char* key;
  int32_t ModelInfo::*field;
  Rule rule;
  Pass pass;
};

// One row per field, in the order each row of the section is tested.
constexpr FeatureRule kFeatureRules[] = {
    {"SeparatePagePrint", &ModelInfo::fsSeparatePagePrint, Rule::NotDisable, Pass::First},
    {"SeparatePagePrint", &ModelInfo::fsSeparatePageByDriver, Rule::DriverOrDisable, Pass::First},
    {"Separator_HostName", &ModelInfo::fsSeparator_HostName, Rule::NotDisable, Pass::First},
    {"Separator_AccessNum", &ModelInfo::fsSeparator_AccessNum, Rule::NotDisable, Pass::First},
    {"OHP_Interleave", &ModelInfo::fsOHP_Interleave, Rule::Enable, Pass::First},
    {"OHP_Interleave_op", &ModelInfo::fsOHP_Interleave_op, Rule::FollowsInterleave, Pass::First},
    {"Dlg_ColorAdjust", &ModelInfo::fsDlg_ColorAdjust, Rule::NotDisable, Pass::First},
    {"Dlg_ColorAdjust", &ModelInfo::fsDlg_ColorAdjustType, Rule::TypeN, Pass::First},
    {"ColorSeparation", &ModelInfo::fsColorSeparation, Rule::Enable, Pass::First},
    {"TonerSave", &ModelInfo::fsTonerSave, Rule::Enable, Pass::First},
    {"Point4Character", &ModelInfo::fsPoint4Character, Rule::Enable, Pass::First},
    {"DiminBarcode", &ModelInfo::fsDiminBarcode, Rule::Enable, Pass::First},
    {"ImageCompression", &ModelInfo::fsImageCompression, Rule::Enable, Pass::First},
    {"QualityOption", &ModelInfo::fsQualityOption, Rule::Enable, Pass::First},
    {"Dnst_TonerSave", &ModelInfo::fsDnst_TonerSave, Rule::Enable, Pass::First},
    {"Dnst_DraftPrint", &ModelInfo::fsDnst_DraftPrint, Rule::Enable, Pass::First},
    {"Smoothing", &ModelInfo::fsSmoothing, Rule::EnableOrJaLocale, Pass::First},
    {"Smoothing_op", &ModelInfo::fsSmoothing_op, Rule::Enable, Pass::First},
    {"Thinning", &ModelInfo::fsThinning, Rule::Enable, Pass::First},
    {"Thinning_op", &ModelInfo::fsThinning_op, Rule::Enable, Pass::First},
    {"EdgeType", &ModelInfo::fsEdgeType, Rule::Enable, Pass::First},
    {"EdgeType_op", &ModelInfo::fsEdgeType_op, Rule::Enable, Pass::First},
    {"PatternQuality", &ModelInfo::fsPatternQuality, Rule::Enable, Pass::First},
    {"ColorProfileSource", &ModelInfo::fsColorProfileSource, Rule::IsDevConn, Pass::First},
    {"ColorAdjustIccProf", &ModelInfo::fsColorAdjustIccProf, Rule::Enable, Pass::First},
    {"Dlg_ColorSetting", &ModelInfo::fsDlg_ColorSetting, Rule::ColorSettingType, Pass::First},
    {"ColorSetting_DLMgr", &ModelInfo::fsColorSetting_DLMgr, Rule::Enable, Pass::Second},
    {"ColorSetting_MngProf", &ModelInfo::fsColorSetting_MngProf, Rule::Enable, Pass::Second},
    {"ColAdj_DLMgr", &ModelInfo::fsColAdj_DLMgr, Rule::Enable, Pass::Second},
    {"ColAdj_MngProf", &ModelInfo::fsColAdj_MngProf, Rule::Enable, Pass::Second},
    {"ColorProfile_FileName", &ModelInfo::fsColorProfile_FileName, Rule::TypeN, Pass::First},
    {"PaperOption1", &ModelInfo::fsPaperOption1, Rule::Enable, Pass::First},
    {"PaperOption2", &ModelInfo::fsPaperOption2, Rule::Enable, Pass::First},
    {"Poster", &ModelInfo::fsPoster, Rule::Enable, Pass::First},
    {"PerPageSetting", &ModelInfo::fsPerPageSetting, Rule::Enable, Pass::First},
    {"PICover", &ModelInfo::fsPICover, Rule::Enable, Pass::First},
    {"MediaTypeDetail", &ModelInfo::fsMediaTypeDetail, Rule::Enable, Pass::First},
    {"MediaWeight", &ModelInfo::fsMediaWeight, Rule::Enable, Pass::First},
    {"MediaColor", &ModelInfo::fsMediaColor, Rule::Enable, Pass::First},
    {"MediaPrePunched", &ModelInfo::fsMediaPrePunched, Rule::Enable, Pass::First},
    {"JobOffset", &ModelInfo::fsJobOffset, Rule::Enable, Pass::First},
    {"BoxSave", &ModelInfo::fsBoxSave, Rule::Enable, Pass::First},
    {"Engine2in1", &ModelInfo::fsEngine2in1, Rule::Enable, Pass::First},
    {"Chapter", &ModelInfo::fsChapter, Rule::Enable, Pass::First},
    {"ChapterMaxCnt", &ModelInfo::fsChapterMaxCnt, Rule::ChapterMaxCount, Pass::First},
    {"BookletPrint", &ModelInfo::fsBookletPrint, Rule::Driver, Pass::First},
    {"BindingEdge", &ModelInfo::fsBindingEdge, Rule::IsFourBind, Pass::First},
    {"BindingShift", &ModelInfo::fsBindingShift, Rule::Enable, Pass::First},
    {"ImageShift", &ModelInfo::fsImageShift, Rule::Enable, Pass::First},
    {"ImageShift_SwitchSetup", &ModelInfo::fsImageShift_SwitchSetup, Rule::Enable, Pass::First},
    {"Staple", &ModelInfo::fsStaple, Rule::Enable, Pass::First},
    {"HolePunch", &ModelInfo::fsHolePunch, Rule::Enable, Pass::First},
    {"CenterStaple", &ModelInfo::fsCenterStaple, Rule::Enable, Pass::First},
    {"CenterErase", &ModelInfo::fsCenterErase, Rule::Enable, Pass::First},
    {"Folding", &ModelInfo::fsFolding, Rule::Enable, Pass::First},
    {"AdhesiveBind", &ModelInfo::fsAdhesiveBind, Rule::Enable, Pass::First},
    {"Trim", &ModelInfo::fsTrim, Rule::Enable, Pass::First},
    {"DivideOutput", &ModelInfo::fsDivideOutput, Rule::Enable, Pass::First},
    {"OutputTray", &ModelInfo::fsOutputTray, Rule::Enable, Pass::First},
    {"OutputOrder", &ModelInfo::fsOutputOrder, Rule::Enable, Pass::First},
    {"PileMode", &ModelInfo::fsPileMode, Rule::Enable, Pass::First},
    {"Tandem", &ModelInfo::fsTandem, Rule::Enable, Pass::First},
    {"PerfectBinding", &ModelInfo::fsPerfectBinding, Rule::Enable, Pass::First},
    {"TABImageShift", &ModelInfo::fsTABImageShift, Rule::Enable, Pass::First},
    {"PaperArrangement", &ModelInfo::fsPaperArrangement, Rule::Enable, Pass::First},
    {"PPS_PaperSrc", &ModelInfo::fsPPS_PaperSrc, Rule::Enable, Pass::First},
    {"PPS_MediaType", &ModelInfo::fsPPS_MediaType, Rule::Enable, Pass::First},
    {"PPS_Staple", &ModelInfo::fsPPS_Staple, Rule::Enable, Pass::First},
    {"PPS_FinishStapling", &ModelInfo::fsPPS_FinishStapling, Rule::Enable, Pass::First},
    {"PPS_HolePunch", &ModelInfo::fsPPS_HolePunch, Rule::Enable, Pass::First},
    {"PPS_TabPaper", &ModelInfo::fsPPS_TabPaper, Rule::Enable, Pass::First},
    {"PPS_TabPosition", &ModelInfo::fsPPS_TabPosition, Rule::Enable, Pass::First},
    {"PPS_TabPaperSetting", &ModelInfo::fsPPS_TabPaperSetting, Rule::Enable, Pass::First},
    {"Dlg_MediaType_DevStatus", &ModelInfo::fsDlg_MediaType_DevStatus, Rule::Enable, Pass::First},
    {"PPS_InsertPage", &ModelInfo::fsPPS_InsertPage, Rule::Enable, Pass::First},
    {"PPS_PunchSetting", &ModelInfo::fsPPS_PunchSetting, Rule::Enable, Pass::First},
    {"PPS_StapleSetting", &ModelInfo::fsPPS_StapleSetting, Rule::Enable, Pass::First},
    {"Overlay_DlgType", &ModelInfo::fsOverlay_DlgType, Rule::OverlayDialog, Pass::Second},
    {"PrinterOverlay_DLMgr", &ModelInfo::fsPrinterOverlay_DLMgr, Rule::Enable, Pass::Second},
    {"HeaderFooter", &ModelInfo::fsHeaderFooter, Rule::Enable, Pass::First},
    {"NumberDlg_Type", &ModelInfo::fsNumberDlg_Type, Rule::Enable, Pass::First},
    {"NumberDlg_Color", &ModelInfo::fsNumberDlg_Color, Rule::Enable, Pass::First},
    {"CopyProtect", &ModelInfo::fsCopyProtect, Rule::Enable, Pass::First},
    {"Overlay", &ModelInfo::fsOverlay, Rule::Enable, Pass::First},
    {"PrinterOverlay_MgrType", &ModelInfo::fsPrinterOverlay_MgrType, Rule::TypeN, Pass::First},
    {"PrinterOverlay_FileName", &ModelInfo::fsPrinterOverlay_FileName, Rule::TypeN, Pass::First},
    {"DateTimePage", &ModelInfo::fsDateTimePage, Rule::Enable, Pass::First},
    {"HeaderFooterNumber", &ModelInfo::fsHeaderFooterNumber_HeaderFooter, Rule::IsHeaderFooter, Pass::First},
    {"HeaderFooterNumber", &ModelInfo::fsHeaderFooterNumber_Number, Rule::IsNumber, Pass::First},
    {"CopyProtect_DlgType", &ModelInfo::fsCopyProtect_DlgType, Rule::TypeN, Pass::First},
    {"DateTimePage_DlgType", &ModelInfo::fsDateTimePage_DlgType, Rule::DateTimePageType, Pass::First},
    {"HeaderFooter_DlgType", &ModelInfo::fsHeaderFooter_DlgType, Rule::TypeN, Pass::First},
    {"PageNumberType", &ModelInfo::fsPageNumberType, Rule::TypeN, Pass::First},
    {"HeaderPosition", &ModelInfo::fsHeaderPosition, Rule::Enable, Pass::First},
    {"FooterPosition", &ModelInfo::fsFooterPosition, Rule::Enable, Pass::First},
    {"PrintWithBlack", &ModelInfo::fsPrintWithBlack, Rule::Driver, Pass::Second},
    {"2Color", &ModelInfo::fs2Color, Rule::Enable, Pass::First},
    {"GlossyMode", &ModelInfo::fsGlossyMode, Rule::Enable, Pass::First},
    {"EMFSpool", &ModelInfo::fsEMFSpool, Rule::Enable, Pass::First},
    {"UserAuthentication", &ModelInfo::fsUserAuthentication, Rule::Enable, Pass::First},
    {"AccountTrack", &ModelInfo::fsAccountTrack, Rule::Enable, Pass::First},
    {"PaperSourceTraySetting", &ModelInfo::fsPaperSourceTraySetting, Rule::Enable, Pass::First},
    {"PrintPosition", &ModelInfo::fsPrintPosition, Rule::Enable, Pass::First},
    {"VWebWebConnect", &ModelInfo::fsVWebWebConnect, Rule::Enable, Pass::First},
    {"VWebDataAdmin", &ModelInfo::fsVWebDataAdmin, Rule::Enable, Pass::First},
    {"VWebPrnComplete", &ModelInfo::fsVWebPrnComplete, Rule::Enable, Pass::First},
    {"FirstSheetAll", &ModelInfo::fsFirstSheetAll, Rule::Enable, Pass::First},
    {"UserData", &ModelInfo::fsUserData, Rule::Enable, Pass::First},
    {"ExcelJobCtrl", &ModelInfo::fsExcelJobCtrl, Rule::Enable, Pass::First},
    {"RectOutMode", &ModelInfo::fsRectOutMode, Rule::Enable, Pass::First},
    {"EncryptionKey", &ModelInfo::fsEncryptionKey, Rule::Enable, Pass::First},
    {"MediaTypeInfo", &ModelInfo::fsMediaTypeInfo, Rule::Enable, Pass::First},
    {"Paper_L_LargerThan_W", &ModelInfo::fsPaper_L_LargerThan_W, Rule::Enable, Pass::First},
    {"VerifyAuthentic", &ModelInfo::fsVerifyAuthentic, Rule::Enable, Pass::First},
    {"UserAuthentication_M", &ModelInfo::fsUserAuthentication_M, Rule::NotDisable, Pass::Second},
    {"ColAdj_Smoothing", &ModelInfo::fsColAdj_Smoothing, Rule::NotDisable, Pass::Second},
    {"CustomPaperType", &ModelInfo::fsCustomPaperType, Rule::TypeN, Pass::First},
    {"ConfirmFaxNumber", &ModelInfo::fsConfirmFaxNumber, Rule::Enable, Pass::First},
    {"ImageShiftPrint", &ModelInfo::fsImageShiftPrint, Rule::Driver, Pass::First},
    {"FCoverPrint", &ModelInfo::fsFCoverPrint, Rule::Driver, Pass::First},
    {"BCoverPrint", &ModelInfo::fsBCoverPrint, Rule::Driver, Pass::First},
    {"OHPPrint", &ModelInfo::fsOHPPrint, Rule::Driver, Pass::First},
    {"AuthenticationServerSetting", &ModelInfo::fsAuthenticationServerSetting, Rule::Enable, Pass::First},
    {"AuthenticationVerify", &ModelInfo::fsAuthenticationVerify, Rule::Enable, Pass::First},
    {"PublicUserAuthentication", &ModelInfo::fsPublicUserAuthentication, Rule::NotDisable, Pass::First},
    {"UserAuthentication", &ModelInfo::fsUserAuthenticationSetting, Rule::Enable, Pass::First},
    {"AccountTrackSetting", &ModelInfo::fsAccountTrackSetting, Rule::Enable, Pass::First},
    {"MultiDepartmentMng", &ModelInfo::fsMultiDepartmentMng, Rule::Enable, Pass::First},
    {"EmailNotify", &ModelInfo::fsEmailNotify, Rule::Enable, Pass::First},
    {"TreeDomainName", &ModelInfo::fsTreeDomainName, Rule::Enable, Pass::First},
    {"ExpenseCode", &ModelInfo::fsExpenseCode, Rule::Enable, Pass::First},
    {"ExpenseCodePassword", &ModelInfo::fsExpenseCodePassword, Rule::Enable, Pass::First},
    {"Watermark_DrawType", &ModelInfo::fsWatermark_DrawType, Rule::TypeN, Pass::First},
    {"Dlg_MediaType", &ModelInfo::fsDlg_MediaType, Rule::TypeN, Pass::First},
    {"InterimAuthenticSetting", &ModelInfo::fsInterimAuthenticSetting, Rule::Enable, Pass::First},
    {"ZQPJLVer", &ModelInfo::fsZQPJLVer, Rule::PjlVersion, Pass::First},
    {"PPS_LVEditLines", &ModelInfo::fsPPS_LVEditLines, Rule::EditLines, Pass::First},
    {"UseDeviceLinkProfile", &ModelInfo::fsUseDeviceLinkProfile, Rule::Enable, Pass::First},
    {"JobRetention", &ModelInfo::fsJobRetention, Rule::DisableClears, Pass::Second},
    {"Collate", &ModelInfo::fsCollate, Rule::DisableClears, Pass::Second},
    {"AddDevInfoToRec", &ModelInfo::fsAddDevInfoToRec, Rule::Enable, Pass::Second},
};

// n for "TYPE<n>" (n in 1..255, written as printf writes it), else nullopt.
std::optional<int32_t> type_number(std::string_view value) {
  // Comparing with each number as printed keeps the match exact apart from case: "type12" gives
  // 12, while "TYPE07", "TYPE0", "TYPE256" and "TYPE 7" give nullopt.
  for (int n = 1; n <= 255; ++n)
    if (iequals_ascii(value, "TYPE" + std::to_string(n))) return n;
  return std::nullopt;
}

// The C library's decimal conversion: white space, a sign, digits; 0 when the
// text does not begin with a number. Saturates instead of overflowing.
int32_t c_decimal(std::string_view text) {
  // Converts by hand in 64 bits, so that long digit strings have a defined result. The scan stops
  // at the first character that is not a digit: " -12x" gives -12, and "x12" gives 0.
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  // The sign is consumed here whichever it is; only a minus sets the flag.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // The cap is one above INT32_MAX so that INT32_MIN can still be reached after negation.
    // Capping at each digit also keeps the next multiplication well inside 64 bits. "-99999999999"
    // ends as -2147483648.
    if (value > int64_t{INT32_MAX} + 1) value = int64_t{INT32_MAX} + 1;
  }
  if (negative) value = -value;
  // Only a positive value can still be one too large here: "99999999999" was held at 2147483648
  // and becomes 2147483647.
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

// Applies one rule to one row's text and writes the field the rule points to. Two rules reach
// beyond that field: FollowsInterleave reads fsOHP_Interleave, and DateTimePageType also writes
// the page-number ranges. The caller has already matched the key and the pass.
void apply_rule(ModelInfo& info, const FeatureRule& r, std::string_view value, const ModelInfoOptions& options,
                LONG country_code) {
  int32_t& field = info.*(r.field);
  switch (r.rule) {
    case Rule::Enable:
      field = iequals_ascii(value, "Enable");
      break;
    case Rule::NotDisable:
      field = !iequals_ascii(value, "Disable");
      break;
    case Rule::Driver:
      field = iequals_ascii(value, "Driver");
      break;
    case Rule::TypeN:
      // A text that is no valid type number counts as type 1, even if the field held another type
      // before.
      field = type_number(value).value_or(1);
      break;
    case Rule::EnableOrJaLocale:
      // The locale form counts only for the UiProc variant with country code 81. In other
      // variants, or under another country, "Enable_JALocale" gives 0 like an unknown text.
      field = iequals_ascii(value, "Enable") ||
              (options.variant == ModelInfoVariant::UiProc && iequals_ascii(value, "Enable_JALocale") &&
               country_code == 81);
      break;
    case Rule::DriverOrDisable:
      if (iequals_ascii(value, "Driver")) field = 1;
      else if (iequals_ascii(value, "Disable")) field = 0;
      break;
    case Rule::FollowsInterleave:
      // Takes the interleave switch as it is at this moment, so the section's "OHP_Interleave" row
      // has to come before its "OHP_Interleave_op" row to have an effect here. With the switch at
      // 1, the text "Disable" gives 0 and an unknown text gives 1.
      field = info.fsOHP_Interleave;
      if (iequals_ascii(value, "Enable")) field = 1;
      else if (iequals_ascii(value, "Disable")) field = 0;
      break;
    case Rule::IsDevConn:
      field = iequals_ascii(value, "DevConn");
      break;
    case Rule::ColorSettingType:
      // "TYPE6" gives 6 and "TYPE2" gives 4. A text with no type number keeps the present value,
      // which is 4 from ReadFeatureSetting unless an earlier row changed it.
      if (auto n = type_number(value)) field = *n == 6 ? 6 : 4;
      break;
    case Rule::ChapterMaxCount: {
      // Setting 30 first covers an empty text and a number outside the range: "45" gives 45, while
      // "12" and "100" give 30. An out-of-range number is dropped, not moved to the nearest limit.
      field = 30;
      if (!value.empty()) {
        const LONG n = ParseIntA(value);
        if (n >= 31 && n <= 99) field = n;
      }
      break;
    }
    case Rule::IsFourBind:
      field = iequals_ascii(value, "4Bind");
      break;
    case Rule::OverlayDialog:
      // An unknown text leaves the 1 that read_feature_setting_extra sets, so it acts as
      // "SoftOverlay" unless an earlier row said otherwise.
      if (iequals_ascii(value, "SoftOverlay")) field = 1;
      else if (iequals_ascii(value, "PrinterOverlay")) field = 0;
      // Host and device overlays: uiproc's pages and dialogs tell this kind
      // apart; its peers treat it as host overlays.
      else if (options.variant == ModelInfoVariant::UiProc && iequals_ascii(value, "SoftAndPrinter2Overlay")) field = 2;
      break;
    case Rule::IsHeaderFooter:
      field = iequals_ascii(value, "HeaderFooter");
      break;
    case Rule::IsNumber:
      field = iequals_ascii(value, "Number");
      break;
    case Rule::DateTimePageType:
      field = type_number(value).value_or(1);
      // ReadFeatureSetting has already put in the wide limits of 1 to 99999. Type 2 lowers the
      // upper ones to 9999, so those defaults must be set before the rows are applied.
      if (field == 2) {
        info.nPageNumStartPageMax = 9999;
        info.nPageNumStartPageMin = 1;
        info.nPageNumStartNumberMax = 9999;
        info.nPageNumStartNumberMin = 1;
      }
      break;
    case Rule::PjlVersion: {
      // Zero is the result for an empty text and for a number that is zero or negative; it also
      // clears what an earlier row with this key had set.
      field = 0;
      if (!value.empty()) {
        const LONG n = ParseIntA(value);
        if (n > 0) field = n;
      }
      break;
    }
    case Rule::EditLines: {
      // Unlike ChapterMaxCount, this moves a number to the nearest limit: "12" gives 20, "64"
      // gives 64 and "300" gives 256. A text without a number converts to 0 and so gives 20.
      const int32_t n = c_decimal(value);
      field = n < 20 ? 20 : (n > 256 ? 256 : n);
      break;
    }
    case Rule::DisableClears:
      if (iequals_ascii(value, "Disable")) field = 0;
      break;
  }
}

// Runs one pass over the whole section. If the section cannot be read it returns before touching a
// field, so the defaults set by the caller stand.
void apply_feature_rows(const VpdReader& reader, ModelInfo& info, Pass pass, const ModelInfoOptions& options) {
  auto rows = read_model_table(reader, info, "FeatureSetting", sizeof(VpdTableRow64));
  if (!rows) return;
  // Looked up once for the pass rather than for each row. A country code given in the options
  // takes the place of the user's own, so a caller can fix the outcome of the locale rule.
  const LONG country_code = options.country_code ? *options.country_code : GetUserCountryCode();
  // Row by row, so a key given twice takes its last value.
  for (const auto& row : *rows) {
    // The loop goes on after a match because several rules may share a key. The pass test keeps
    // one pass from rewriting fields that belong to the other.
    for (const auto& r : kFeatureRules)
      if (r.pass == pass && iequals_ascii(row.key, r.key)) apply_rule(info, r, row.value, options, country_code);
  }
}

// Reads the number that starts at a given position and narrows it to the 16 bits that the PDL type
// fields take.
int16_t number_at(std::string_view text, size_t at) { return static_cast<int16_t>(ParseIntA(text.substr(at))); }

// Copies device facts by key. Keys that are not tested here are ignored, a repeated key takes its
// last value, and a field whose key is absent keeps what it had.
void read_dev_info(const VpdReader& reader, ModelInfo& info) {
  auto rows = read_model_table(reader, info, "DevInfo", sizeof(VpdTableRow64));
  if (!rows) return;
  for (const auto& row : *rows) {
    const std::string_view key = row.key, value = row.value;
    if (iequals_ascii(key, "PrintRatePPM")) info.nPrintRatePPM = ParseIntA(value);
    if (iequals_ascii(key, "PrintRate")) info.nPrintRate = ParseIntA(value);
    if (iequals_ascii(key, "PrintRateUnit")) {
      // An unknown unit falls back to 1, so 2, 3 and 4 are given only for the three units named
      // here.
      info.nPrintRateUnit = iequals_ascii(value, "CPS") ? 2 : iequals_ascii(value, "LPM") ? 3
                            : iequals_ascii(value, "IPM")                                  ? 4
                                                                                           : 1;
    }
    // The result is 1 only for "AES"; an empty or unknown text gives 2.
    if (iequals_ascii(key, "MachineEncryption")) info.nMachineEncryption = iequals_ascii(value, "AES") ? 1 : 2;
    if (iequals_ascii(key, "dmColor")) info.nDmColor = iequals_ascii(value, "DMCOLOR_COLOR") ? 1 : 2;
    if (iequals_ascii(key, "Staple")) info.bStapleDevice = iequals_ascii(value, "TRUE");
    if (iequals_ascii(key, "ColorDevice")) info.bColorDevice = iequals_ascii(value, "TRUE");
    if (iequals_ascii(key, "PDLType")) {
      // The number at the first digit, and the one at the second digit
      // character: "PCL6 PS3" gives 6 and 3, "PS10" gives 10 and 0.
      info.nPDLType1 = 0;
      // Both numbers are cleared before the scan, so a text with a single digit, such as "PCL6",
      // gives 6 and 0 and keeps nothing from an earlier row.
      info.nPDLType2 = 0;
      int digits = 0;
      for (size_t i = 0; i < value.size() && digits < 2; ++i) {
        if (value[i] < '0' || value[i] > '9') continue;
        (digits == 0 ? info.nPDLType1 : info.nPDLType2) = number_at(value, i);
        ++digits;
      }
    }
    // This is the figure for the model as a whole. UpdatePrintableWidth can later replace it with
    // the one for the selected machine type.
    if (iequals_ascii(key, "PrintableWidth")) info.nPrintableWidth = ParseIntA(value);
  }
}

void read_paper_size_figure(const VpdReader& reader, ModelInfo& info) {
  auto rows = read_model_table(reader, info, "PaperSizeFigure", sizeof(VpdTableRow64));
  if (!rows) return;
  // Cleared only once the section has been read. A section without a "FigureType" row therefore
  // gives 0, while a missing section leaves the field alone.
  info.bFigureTypeMFP = 0;
  for (const auto& row : *rows)
    if (iequals_ascii(row.key, "FigureType")) info.bFigureTypeMFP = iequals_ascii(row.value, "MFP");
}

void read_country(const VpdReader& reader, ModelInfo& info) {
  auto section = find_model_section(reader, info, "Country");
  // A section with no items is treated like a missing one, which also makes sure that item 0
  // exists for the offset lookup below.
  if (!section || section->count() == 0) return;
  auto item = vpd_item_offset(reader, *section, 0);
  if (!item) {
    // Damage is recorded in the model record and loading goes on; nCountry keeps its earlier
    // value.
    note_damage(info, item.error());
    return;
  }
  auto word = VPD_ReadDword(reader, *item);
  if (!word) {
    note_damage(info, word.error());
    return;
  }
  info.nCountry = static_cast<int32_t>(*word);
}

// Stores a range in two fields of whatever integer type the record uses. The maximum comes before
// the minimum in the arguments, and swapping them would still compile. Without the range both
// fields stay as they are, so a fallback can be set before the call or tested after it, as is done
// for "Zoom".
template <class T>
void read_range(const VpdReader& reader, ModelInfo& info, std::string_view name, T& max, T& min) {
  if (auto range = read_model_range(reader, info, name)) {
    max = static_cast<T>(range->nMax);
    min = static_cast<T>(range->nMin);
  }
}

}  // namespace

// Sets the defaults of the first pass, then applies the section over them. Only fields that need a
// given starting value are listed; the others rely on the state of the record passed in, so a
// reused record keeps its old values wherever the section has no row.
void ReadFeatureSetting(const VpdReader& reader, ModelInfo* info, const ModelInfoOptions& options) {
  if (!info) return;
  info->fsSeparator_HostName = 1;
  info->fsSeparator_AccessNum = 1;
  info->fsDlg_ColorSetting = 4;
  info->fsColorProfile_FileName = 1;
  info->fsPrinterOverlay_FileName = 1;
  info->fsPageNumberType = 1;
  info->fsDlg_MediaType_DevStatus = 1;
  info->fsMediaTypeInfo = 1;
  info->fsVerifyAuthentic = 1;
  info->fsPublicUserAuthentication = 1;
  // The default equals the lowest number of lines that the EditLines rule lets through.
  info->fsPPS_LVEditLines = 20;
  info->nPageNumStartPageMax = 99999;
  info->nPageNumStartPageMin = 1;
  info->nPageNumStartNumberMax = 99999;
  info->nPageNumStartNumberMin = 1;
  // No row of kFeatureRules names this field, so the section cannot change it.
  info->fsHardSecurityMode = 0;
  apply_feature_rows(reader, *info, Pass::First, options);
}

namespace {

// The second pass for the build of one variant (the overlay kind differs).
void read_feature_setting_extra(const VpdReader& reader, ModelInfo* info, const ModelInfoOptions& options) {
  // Most of these features start switched on, so a model has to turn them off with an explicit
  // row. The defaults have to be written before the pass, which would otherwise have its results
  // overwritten.
  if (!info) return;
  info->fsPrintWithBlack = 0;
  info->fsAddDevInfoToRec = 0;
  info->fsUserAuthentication_M = 1;
  info->fsColAdj_Smoothing = 1;
  info->fsJobRetention = 1;
  info->fsCollate = 1;
  info->fsPrinterOverlay_DLMgr = 1;
  info->fsColorSetting_DLMgr = 1;
  info->fsColorSetting_MngProf = 1;
  info->fsColAdj_DLMgr = 1;
  info->fsColAdj_MngProf = 1;
  info->fsOverlay_DlgType = 1;
  apply_feature_rows(reader, *info, Pass::Second, options);
}

}  // namespace

// Passes default options, so the overlay kind is read for the default variant. BuildModelInfo
// calls the inner function instead, to keep the variant its caller chose.
void ReadFeatureSettingExtra(const VpdReader& reader, ModelInfo* info) { read_feature_setting_extra(reader, info, {}); }

// Makes a complete record and hands it to the caller. A null result means that the record itself
// could not be allocated; missing sections do not make it null. Both feature passes get the same
// options, so that the rules that depend on the variant agree.
std::unique_ptr<ModelInfo> BuildModelInfo(const VpdReader& reader, const ModelInfoOptions& options) {
  std::unique_ptr<ModelInfo> record;
  try {
    record = std::make_unique<ModelInfo>();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  ModelInfo* info = record.get();
  ReadFeatureSetting(reader, info, options);
  read_feature_setting_extra(reader, info, options);

  // These ranges have no fallback in this function: without the section, the limits stay as the
  // new record has them.
  read_range(reader, *info, "Copies", info->nCopiesMax, info->nCopiesMin);
  read_range(reader, *info, "UserPaper_Width", info->nUserPaperWidthMax, info->nUserPaperWidthMin);
  read_range(reader, *info, "UserPaper_Length", info->nUserPaperLengthMax, info->nUserPaperLengthMin);
  read_range(reader, *info, "NME_StartNumber", info->nNME_StartNumberMax, info->nNME_StartNumberMin);

  LoadNMEDensity(reader, info);
  read_dev_info(reader, *info);
  LoadMachineInfo(reader, info);
  read_paper_size_figure(reader, *info);
  LoadPaperTable(reader, info);
  LoadOutPaperTable(reader, info);
  LoadMediaTypeTable(reader, info);
  LoadInTrayTable(reader, info);
  // The special-tray lists below take their ids from the updated table; the
  // tray names copy rows of the input tray table.
  UpdateBuiltinTrayTable(reader);
  LoadMediaTypeTrayNames(reader, info);
  LoadOutputTray(reader, info);
  LoadMediaWeight(reader, info);
  LoadMediaColor(reader, info);
  LoadResolution(reader, info);
  read_country(reader, *info);
  LoadCombination(reader, info);
  LoadFolding(reader, info);
  LoadHolePunch(reader, info);
  LoadOutputOrder(reader, info);
  LoadPerPageListPrintType(reader, info);
  LoadMediaPrePunched(reader, info);
  LoadStaple(reader, info);
  LoadPerPageListStaple(reader, info);

  LoadOutputMethod(reader, info);
  LoadOvlFormLocation(reader, info);
  LoadProfLocation(reader, info);
  // One loader serves all these lists and is told by the kind which one to fill. A kind that is
  // not named in this loop is not loaded by it.
  for (SpecialTray kind : {SpecialTray::FCoverTray, SpecialTray::BCoverTray, SpecialTray::SeparatePageTray,
                           SpecialTray::OHPIntTray, SpecialTray::PIFrontCover, SpecialTray::PIBackCover,
                           SpecialTray::PerPageListPaperSrc})
    LoadSpecialTrayList(reader, info, kind);

  LoadTabPaperPaperSize(reader, info);
  LoadCollate(reader, info);
  LoadOHPInterleave(reader, info);
  LoadPaperArrangement(reader, info);
  LoadSmoothingOp(reader, info);
  LoadThinningOp(reader, info);

  read_range(reader, *info, "Dnst_Density", info->nDnst_DensityMax, info->nDnst_DensityMin);
  read_range(reader, *info, "ColAdj_Brightness", info->nColAdj_BrightnessMax, info->nColAdj_BrightnessMin);
  read_range(reader, *info, "ColAdj_Contrast", info->nColAdj_ContrastMax, info->nColAdj_ContrastMin);
  // The last argument is true only for the UiProc variant, so the binding edge list can differ
  // between variants built from the same data.
  LoadBindingEdgeMFP(reader, info, options.variant == ModelInfoVariant::UiProc);
  read_range(reader, *info, "Zoom", info->nZoomMax, info->nZoomMin);
  // Catches a missing "Zoom" range as well as limits of zero or below. Each limit is mended on its
  // own: a range of 0 and 50 becomes a maximum of 400 with the minimum still 50.
  if (info->nZoomMax <= 0) info->nZoomMax = 400;
  if (info->nZoomMin <= 0) info->nZoomMin = 25;
  LoadDoubleSides(reader, info);
  return record;
}

// Leaves the caller's pointer null, so a second call does nothing.
void FreeModelInfo(std::unique_ptr<ModelInfo>& info) { info.reset(); }

// Returns the keyword of the paper that suits the user's country, as a copy that does not depend
// on the model record's lifetime. The country comes straight from the user's settings; a country
// code given to BuildModelInfo has no effect here.
std::string GetDefaultPaperKey(const ModelInfo* info) {
  // The two ids equal DMPAPER_LETTER and DMPAPER_A4, and are compared with the values in the
  // model's paper table.
  constexpr int32_t kLetter = 1;
  constexpr int32_t kA4 = 9;
  if (!info) return {};
  const LONG country = GetUserCountryCode();
  // Country codes 1 and 2 take Letter and the rest take A4: code 81 looks for id 9.
  const int32_t id = country == 1 || country == 2 ? kLetter : kA4;
  // The first row with the id wins. The length is bounded by the field's size, so a keyword that
  // fills the field without a terminator is not read past its end.
  for (const PaperInfo& paper : table_rows(info->pPaperInfo.get()))
    if (paper.head.nValue == id) return std::string(paper.head.szKeyword, strnlen(paper.head.szKeyword, sizeof paper.head.szKeyword));
  // The model has no paper with that id; there is no attempt at the other size, so callers must
  // expect an empty keyword.
  return {};
}
