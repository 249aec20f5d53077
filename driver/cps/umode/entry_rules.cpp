#include "entry_rules.h"

#include "job_values.h"

#include <common/binding_rules.h>
#include <common/tray_tables.h>

#include <array>
#include <string>

namespace {

using Sink = const ItemSink&;

struct Rules {
  EntryRuleContext& c;
  Sink emit;

  OEMDEV& dm() const { return c.dm; }
  const ModelInfo* m() const { return c.model; }
  int model_flag(int32_t ModelInfo::*field) const { return c.model ? c.model->*field : 0; }
  bool v1() const { return model_flag(&ModelInfo::fsZQPJLVer) == 1; }
  bool custom_color() const { return dm().nColorMatch == 8; }

  void item(std::string_view name) const { emit(name); }
  void on_off(BYTE value, std::string_view off, std::string_view on) const { item(value ? on : off); }
  void items(std::initializer_list<std::string_view> names) const {
    for (auto n : names) item(n);
  }

  bool selected(std::string_view feature, std::string_view option) const {
    return IsDevOptionSelected(c.devoption, c.features, feature, option);
  }
  bool has_storage() const { return !(selected("OpHDD", "DisOpHDD") && selected("OpMemoryCard1", "DisOpMemoryCard1")); }
  bool auth_disabled() const { return selected("DevUserAuthentication", "DevUserAuthentic_Dis"); }
  bool interim_server() const { return selected("DevUserAuthentication", "DevUserAuthentic_InterSV"); }

  // The item that the active preset names for entry; empty without one.
  std::string preset_item(std::string_view entry) const {
    if (!c.preset) return {};
    const size_t i = FindColorPresetRow(*c.preset, entry);
    return i < c.preset->rows.size() ? c.preset->rows[i].value : std::string();
  }
  // Preset entries: the preset's item, or the custom rule with nColorMatch 8.
  template <class Custom>
  void preset_or(std::string_view entry, Custom custom) const {
    if (custom_color()) {
      custom();
      return;
    }
    const std::string p = preset_item(entry);
    if (!p.empty()) item(p);
  }

  bool booklet_in_printer() const {
    return dm().nDuplex == 3 || dm().nDuplex == 4 ? GetModelFeatureFlag(m(), 0) == 0 : false;
  }

  // HF-off: the model's header/footer-or-number switch.
  bool hf_off() const {
    if (model_flag(&ModelInfo::fsHeaderFooterNumber_HeaderFooter)) return dm().bHeadFooter == 0;
    if (model_flag(&ModelInfo::fsHeaderFooterNumber_Number)) return false;
    return true;
  }
  bool copy_protect() const {
    const OEMDEV& d = dm();
    return d.bCopyProtect && (d.bStamp || d.bTimeDate || d.bSerialNo || d.bDistributionNumber || d.bJobNumber);
  }

  static std::string_view colour(int n) {
    static constexpr std::string_view kColours[] = {"Red", "Green", "Blue", "Yellow", "Magenta", "Cyan"};
    return n >= 2 && n <= 7 ? kColours[n - 2] : "Black";
  }
  static std::string_view position(int n) {
    static constexpr std::string_view kPositions[] = {"Top",   "TopRight", "Left",        "Center",
                                                      "Right", "BottomLeft", "Bottom", "BottomRight"};
    return n >= 2 && n <= 9 ? kPositions[n - 2] : "TopLeft";
  }
  void joined(std::string_view head, std::string_view tail) const { item(std::string(head) + std::string(tail)); }

  void user_authentication() const;
  void middle_server_answers() const;
  void account_track() const;
  void output_method() const;
  void date_and_page_stamps(std::string_view entry) const;
  void copy_protection(std::string_view entry) const;
  void header_footer(std::string_view entry) const;
  void rgb_profile(std::string_view entry) const;
};

void Rules::user_authentication() const {
  bool a = auth_disabled();
  const bool i = interim_server();
  if (!a && i && model_flag(&ModelInfo::fsInterimAuthenticSetting) == 0) a = true;
  if (model_flag(&ModelInfo::fsUserAuthentication_M) == 1 && !a) {
    const BYTE type = c.registry_credentials ? c.user_auth.byUserType : dm().byUserType;
    if (type == 1) {
      item("RecipientUser");
      if (!i && has_storage()) items({"RecipientUserName", "RecipientPassword"});
      if (selected("DevUserAuthentication", "DevUserAuthentic_Engin")) item("UserAuthSVType_None");
      else if (selected("DevUserAuthentication", "DevUserAuthentic_GeneralSV")) items({"UserAuthSVType_Numb", "ServerSetting"});
      else if (i) middle_server_answers();
    } else {
      items({"PublicUser", "PublicUserPassword", "UserAuthSVType_None"});
    }
    return;
  }
  const BYTE method = dm().nOutputMethod;
  if (method != 3 && method != 9 && method != 10) item("UserAuthenticationOFF");
}

void Rules::middle_server_answers() const {
  const InterimUIRecord& r = c.answers;
  items({"Interim_SelectType_Flex", "Interim_ControlCount"});
  if (c.job) {
    c.job->wInterimIndex = 0;
    c.job->wInterimSkipped = 0;
  }
  const int count = std::min<int>(r.nCount.get(), int(kMiddleServerMaxItems));
  for (int index = 0; index < count; ++index) {
    const InterimAnswer& answer = r.answers[index];
    if (answer.byKind == 5) {
      if (c.job) c.job->wInterimSkipped = uint16_t(c.job->wInterimSkipped.get() + 1);
    } else {
      items({"Interim_ControlID", "Interim_ControlType"});
      switch (answer.byKind) {
        case 1: case 9: case 10: item("Interim_String"); break;
        case 2: item("Interim_Numeric"); break;
        case 3: item("Interim_Toggle"); break;
        case 6: item("Interim_Select"); break;
        case 4:
          switch (answer.value[0]) {  // the date layout
            case 1: items({"Interim_Year", "Interim_Month", "Interim_Day", "Interim_Hour", "Interim_Minute"}); break;
            case 2: items({"Interim_Year", "Interim_Month", "Interim_Day"}); break;
            case 3: items({"Interim_Hour", "Interim_Minute"}); break;
            case 4:
              items({"Interim_Year", "Interim_Month", "Interim_Day", "Interim_Hour", "Interim_Minute",
                     "Interim_TimeZoneHour", "Interim_TimeZoneMinute"});
              break;
            default: break;
          }
          break;
        default: break;
      }
    }
    if (c.job) c.job->wInterimIndex = uint16_t(c.job->wInterimIndex.get() + 1);
  }
  item("Interim_ScreenID");
}

void Rules::account_track() const {
  if (selected("DevAccountTrack", "DevAccountTrack_Dis") || !has_storage()) return;
  if (auth_disabled() || dm().byUserType == 1) items({"DepartmentName", "DepartmentPassword"});
}

void Rules::output_method() const {
  switch (dm().nOutputMethod) {
    case 0: item("NormalPrint"); break;
    case 3: items({"SecurePrint", "SecurePrintId", "SecPassword"}); break;
    case 7: item("SaveBox"); break;
    case 8: item("SaveBoxAndPrint"); break;
    case 9: item("WaitMode"); break;
    case 10: item("ProofAndPrint"); break;
    case 11: item("TouchAndPrint"); break;
    default: break;
  }
}

void Rules::date_and_page_stamps(std::string_view e) const {
  const DateTimePageNoInfo& d = dm().DateTimePageNo;
  const int32_t dlg = model_flag(&ModelInfo::fsDateTimePage_DlgType);
  const int32_t pn_type = model_flag(&ModelInfo::fsPageNumberType);
  if (e == "DateStamp") {
    if (!v1()) return;
    if (hf_off() || !d.bDateTime) item("DateStampNone");
    else item(d.nDT_PagetoPrint.get() == 2 ? "DateStampFrntCvr" : "DateStampAllPages");
  } else if (e == "DPE_DateTime") {
    if (!v1()) on_off(d.bDateTime, "DPE_DateTimeOFF", "DPE_DateTimeON");
  } else if (e.substr(0, 12) == "DPE_DateTime") {
    if (v1() || !d.bDateTime) return;
    if (e == "DPE_DateTimeDate" || e == "DPE_DateTimeTime") item(e);
    else if (e == "DPE_DateTimePagetoPrint")
      item(d.nDT_PagetoPrint.get() == 2 ? "DPE_DateTime1stPageOnly" : "DPE_DateTimeAllPages");
    else if (e == "DPE_DateTimePosition") joined("DPE_DateTime", position(d.nDT_Position.get()));
    else if (e == "DPE_DateTimeColor") joined("DPE_DateTime", colour(d.nDT_Color.get()));
  } else if (e == "PageStamp") {
    if (dm().bHeadFooter && dm().bPageStamp) {
      item(dm().nPageStampMode == 1 ? "PageStampNoFrntCvr"
           : dm().nPageStampMode == 2 ? "PageStampNoCvr"
                                       : "PageStampAllPages");
    } else if (!v1()) {
      item("PageStampNone");
    }
  } else if (e == "DPE_PageNumSkipPages") {
    if (dlg == 2 && d.bPageNo)
      item(d.nPN_PrintCover.get() == 1   ? "DPE_PageNumSkip1st"
           : d.nPN_PrintCover.get() == 2 ? "DPE_PageNumSkip1stLast"
                                         : "DPE_PageNumSkipNoPages");
  } else if (e == "DPE_PageNumber") {
    if (dlg == 1 && d.bPageNo) {
      if (!d.bPN_PrintCoverCK) item("DPE_PageNumPrintNotCover");
      else item(d.nPN_PrintCover.get() == 2 ? "DPE_PageNumPrintBCover" : "DPE_PageNumPrintFBCover");
    } else if (!v1()) {
      item("DPE_PageNumberOFF");
    }
  } else if (e == "DPE_PageNumPosition") {
    if (!v1() && d.bPageNo) joined("DPE_PageNum", position(d.nPN_PrintNumPos.get()));
  } else if (e == "DPE_PageNumColor") {
    if (!v1() && d.bPageNo) joined("DPE_PageNum", colour(d.nPN_PrintNumColor.get()));
  } else if (e == "DPE_PN_PageNumFormat") {
    if (pn_type != 2 || !d.bPageNo) return;
    static constexpr std::string_view kFormats[] = {"DPE_PN_PageNum_n_n", "DPE_PN_PageNum_n", "DPE_PN_PageNum_-n-",
                                                    "DPE_PN_PageNum_n-n"};
    const int f = d.bPN_PageNumFormat;
    item(f >= 1 && f <= 4 ? kFormats[f - 1] : "DPE_PN_PageNum_Pn");
  } else if (e == "DPE_PN_ChapterNum") {
    if (pn_type == 2 && d.bPageNo) item("DPE_PN_ChapterNum");
  } else if (e == "Numbering") {
    if (hf_off() || !dm().bNumbering) item("NumberingNone");
    else if (dm().nNumberingType == 0) item(dm().nNumberingMode == 1 ? "NumberingFrntCvr" : "NumberingAllPages");
    else item("WatermarkNumber");
  }
}

void Rules::copy_protection(std::string_view e) const {
  const OEMDEV& d = dm();
  const bool cp = copy_protect();
  if (e == "CopyProtect") item(cp ? "CopyProtectON" : "CopyProtectOFF");
  else if (e == "CPE_CompositeMethod") {
    if (!v1() && cp) item(d.bCompositeMethod ? "CPE_CopyProtect" : "CPE_Stamp");
  } else if (e == "CP_Pattern") {
    if (cp || v1()) item("CP_PatternON");
  } else if (e == "CP_PatternIndex") {
    if ((d.bCopyProtect && d.bStamp) || v1()) item("CP_PatternIndex");
  } else if (e == "CP_DateTime") {
    if (d.bCopyProtect && d.bTimeDate) item("CP_DateTimeON");
    else if (v1()) item("CP_DateTimeOFF");
  } else if (e == "StartNumber") {
    if (!v1() && d.bCopyProtect && d.bDistributionNumber)
      item(d.bDigit.get() == 0 ? "StartNumber8DigitFix" : "StartNumberRequireDigit");
  } else if (e == "CP_StampText") {
    if (cp) item("CP_StampTextON");
    else if (v1()) item("CP_StampTextOFF");
  } else if (e == "CPE_CP_Pattern") {
    if (!v1() && cp && d.bCompositeMethod) {
      const int n = d.nBackPattern;
      item(n >= 2 && n <= 8 ? "CPE_CP_Pattern" + std::to_string(n) : std::string("CPE_CP_Pattern1"));
    }
  }
}

void Rules::header_footer(std::string_view e) const {
  const OEMDEV& d = dm();
  if (e == "HeaderFooter") {
    if (!v1()) on_off(d.bHeadFooter, "HeaderFooterOFF", "HeaderFooterON");
    return;
  }
  if (!d.bHeadFooter) return;
  if (e == "HFE_HeaderPosition") {
    item(d.nHFE_HeaderPos == 2 ? "HFE_HeaderCenter" : d.nHFE_HeaderPos == 3 ? "HFE_HeaderRight" : "HFE_HeaderLeft");
    return;
  }
  if (e == "HFE_FooterPosition") {
    item(d.nHFE_FooterPos == 2 ? "HFE_FooterCenter" : d.nHFE_FooterPos == 3 ? "HFE_FooterRight" : "HFE_FooterLeft");
    return;
  }
  if (v1()) return;
  if (e == "HFE_SelectDevSetting") item(e);
  else if (e == "HFE_HeadDistNum") {
    if (!d.bHFE_PrintHeader) item("HFE_HeadDistNumOFF");
    else item(d.bHFE_Digit ? "HFE_HeadDistNumNumOnly" : "HFE_HeadDistNumFixed");
  } else if (e == "HFE_FootDistNum") {
    if (!d.bHFE_PrintFooter) item("HFE_FootDistNumOFF");
    else item(d.bHFE_Digit ? "HFE_FootDistNumNumOnly" : "HFE_FootDistNumFixed");
  } else if (e == "HFE_HeadStartNum") {
    if (d.bHFE_PrintHeader) item(e);
  } else if (e == "HFE_FootStartNum") {
    if (d.bHFE_PrintFooter) item(e);
  } else if (e == "HFE_PagetoPrint") {
    item(d.nHFE_PagetoPrint == 1 ? "HFE_PagetoPrintFirstPage" : "HFE_PagetoPrintAllPages");
  } else if (e == "HFE_TextColor") {
    joined("HFE_TextColor", colour(d.nHFE_TextColor.get()));
  }
}

void Rules::rgb_profile(std::string_view e) const {
  OEMDEV& d = dm();
  if (!custom_color() && d.ColorAdjustMFP.nMatchSettings != 1) {
    if (!c.preset) return;
    const std::string p = preset_item(e);
    if (!p.empty()) {
      Le<int16_t>& field = e == "Img_RGBProf"    ? d.nImageRGBColor
                           : e == "Text_RGBProf" ? d.nCharRGBColor
                                                 : d.nGraphicsRGBColor;
      field = ProfileCode(p);
    }
  }
  item("ColAdj_RGBProf");
}

using EntryHandler = void (*)(const Rules&, std::string_view);
struct EntryRow {
  std::string_view name;
  EntryHandler apply;
};

#define RULE(...) [](const Rules& r, [[maybe_unused]] std::string_view e) __VA_ARGS__

const EntryRow kEntryRules[] = {
    {"NonUI1", RULE({ r.items({"StartJob", "Comment", "UserName", "ZQCOE", "DriverJobId_XPS", "StringCodeSet", "DateStamp"}); })},
    {"NonUI2", RULE({
       r.items({"OsType64bit", "DrvVersion"});
       r.item(LanguageItem(r.c.model ? r.c.model->nCountry : 0));
     })},
    {"JobName", RULE({ r.item(r.dm().byJobNameMode == 1 ? "JobNameCustom" : "JobNameAuto"); })},
    {"ZqDriver", RULE({ if (!r.v1()) r.item("ZqDriver"); })},
    {"JobRetention", RULE({
       switch (r.dm().nOutputMethod) {
         case 0: r.item("NormalPrint"); break;
         case 1: r.item("StoreJob"); break;
         case 2: r.item("PrintHold"); break;
         case 3:
           r.item("SecurePrint");
           if (r.c.devoption.HardSecurityMode.get() == 0) r.item("SecurePrint2");
           break;
         case 4: r.item("ProofPrint"); break;
         case 5: r.item("SaveBox"); break;
         case 6: r.item("SaveBoxAndPrint"); break;
         default: break;
       }
     })},
    {"OutputMethod", RULE({ r.output_method(); })},
    {"BoxHold", RULE({ if (r.dm().nOutputMethod == 7 || r.dm().nOutputMethod == 8) r.items({"BoxNum", "BoxFileName"}); })},
    {"HostName", RULE({ r.item(e); })},
    {"AccessNumber", RULE({ r.item(e); })},
    {"InTray", RULE({ r.item(e); })},
    {"MediaType", RULE({ r.item(e); })},
    {"MediaWeight", RULE({ r.item(e); })},
    {"MediaColor", RULE({ r.item(e); })},
    {"OutputTray", RULE({ r.item(e); })},
    {"MediaType_cb", RULE({ r.item("MediaType_XPS"); })},
    {"TrayMapping", RULE({ r.item("TrayMappingOFF"); })},
    {"PIFrontCover", RULE({ r.item("PIFrontCoverOFF"); })},
    {"PIBackCover", RULE({ r.item("PIBackCoverOFF"); })},
    {"EmailNotify", RULE({ r.on_off(r.dm().byEmailNotify, "EmailNotifyOFF", "EmailNotifyON"); })},
    {"Collate", RULE({
       const bool on = r.dm().bCollate || (r.c.public_dm && r.c.public_dm->dmCollate);
       r.item(on ? "CollateON" : "CollateOFF");
     })},
    {"SelectColor", RULE({ r.item(r.dm().nColorMode == 0 ? "FullColor" : "GrayScale"); })},
    {"SelectColorMFP", RULE({
       const BYTE mode = r.dm().nColorMode;
       r.item(mode == 2 ? "2Color" : mode == 0 ? "FullColor" : "GrayScale");
     })},
    {"TwoColors", RULE({
       if (r.dm().nColorMode != 2) return;
       static constexpr std::string_view kTwo[] = {"BlackGreen", "BlackBlue", "BlackCyan", "BlackMagenta", "BlackYellow"};
       const int n = r.dm().nSelectTwoColors;
       r.item(n >= 1 && n <= 5 ? kTwo[n - 1] : "BlackRed");
     })},
    {"Resolution", RULE({
       if (const auto i = FindResolutionIndex(r.m(), r.dm()))
         r.item(table_rows(r.m()->pResolution.get())[*i].head.szKeyword);
     })},
    {"ColorSeparation", RULE({ r.on_off(r.dm().bColorSeparation, "ColorSeparationOFF", "ColorSeparationON"); })},
    {"Point4Character", RULE({ r.on_off(r.dm().bPoint4Char, "Point4CharacterOFF", "Point4CharacterON"); })},
    {"DiminBarcode", RULE({ r.on_off(r.dm().bDiminBarcode, "DiminBarcodeOFF", "DiminBarcodeON"); })},
    {"PaperOption1", RULE({
       if (r.model_flag(&ModelInfo::fsPaperOption1)) r.on_off(r.dm().bPaperOption1, "PaperOption1OFF", "PaperOption1ON");
     })},
    {"Trim", RULE({ r.on_off(r.dm().bTrim, "TrimOFF", "TrimON"); })},
    {"PileMode", RULE({ r.on_off(r.dm().bPileMode, "PileModeOFF", "PileModeON"); })},
    {"JobOffset", RULE({ r.on_off(r.dm().bJobOffset, "JobOffsetOFF", "JobOffsetON"); })},
    {"GlossyMode", RULE({
       if (r.model_flag(&ModelInfo::fsGlossyMode)) r.on_off(r.dm().bGlossyMode, "GlossyModeOFF", "GlossyModeON");
     })},
    {"Tandem", RULE({ r.on_off(r.dm().bTandem, "TandemOFF", "TandemON"); })},
    {"TonerSave", RULE({ r.item(r.dm().bTonerSave ? "TonerSaveON" : r.dm().bDraftPrint ? "DraftPrintON" : "TonerSaveOFF"); })},
    {"ColAdj_Brightness", RULE({ r.item(e); })},
    {"ColAdj_Contrast", RULE({ r.item(e); })},
    {"DivideFinish", RULE({ if (r.dm().bPageLoop) r.item(e); })},
    {"Img_RGBProf", RULE({ r.rgb_profile(e); })},
    {"Text_RGBProf", RULE({ r.rgb_profile(e); })},
    {"Graph_RGBProf", RULE({ r.rgb_profile(e); })},
    {"Img_RGBColorMatch", RULE({
       r.preset_or(e, [&] {
         const BYTE v = r.dm().ColorImage.nColorChg;
         r.item(v == 0 ? "Img_Vivid" : v == 2 ? "Img_Proof" : v == 3 ? "Img_Match" : "Img_Photographic");
       });
     })},
    {"Text_RGBColorMatch", RULE({
       r.preset_or(e, [&] {
         const BYTE v = r.dm().ColorChar.nColorChg;
         r.item(v == 0 ? "Text_Vivid" : v == 2 ? "Text_Proof" : v == 3 ? "Text_Match" : "Text_Photographic");
       });
     })},
    {"Graph_RGBColorMatch", RULE({
       r.preset_or(e, [&] {
         const BYTE v = r.dm().ColorGraphics.nColorChg;
         r.item(v == 0 ? "Graph_Vivid" : v == 2 ? "Graph_Proof" : v == 3 ? "Graph_Match" : "Graph_Photographic");
       });
     })},
    {"Img_RGBGray", RULE({
       r.preset_or(e, [&] {
         const BYTE v = r.dm().ColorImage.nMkBlack;
         r.item(v == 0 ? "Img_4Color" : v == 1 ? "Img_BandG" : "Img_BlackOnly");
       });
     })},
    {"Text_RGBGray", RULE({
       r.preset_or(e, [&] {
         const BYTE v = r.dm().ColorChar.nMkBlack;
         r.item(v == 0 ? "Text_4Color" : v == 1 ? "Text_BandG" : "Text_BlackOnly");
       });
     })},
    {"Graph_RGBGray", RULE({
       r.preset_or(e, [&] {
         const BYTE v = r.dm().ColorGraphics.nMkBlack;
         r.item(v == 0 ? "Graph_4Color" : v == 1 ? "Graph_BandG" : "Graph_BlackOnly");
       });
     })},
    {"Img_Halftone", RULE({
       r.preset_or(e, [&] {
         const BYTE v = r.dm().ColorImage.nScreen;
         r.item(v == 1 ? "Img_Detail" : v == 0 ? "Img_UltraDetail" : "Img_Smooth");
       });
     })},
    {"Text_Halftone", RULE({
       r.preset_or(e, [&] {
         const BYTE v = r.dm().ColorChar.nScreen;
         r.item(v == 1 ? "Text_Detail" : v == 0 ? "Text_UltraDetail" : "Text_Smooth");
       });
     })},
    {"Graph_Halftone", RULE({
       r.preset_or(e, [&] {
         const BYTE v = r.dm().ColorGraphics.nScreen;
         r.item(v == 1 ? "Graph_Detail" : v == 0 ? "Graph_UltraDetail" : "Graph_Smooth");
       });
     })},
    {"Graphics", RULE({
       r.preset_or(e, [&] { r.item(r.dm().nColorGraphics == 0 ? "Graph_MatchText" : "Graph_MatchImage"); });
     })},
    {"Img_Edge", RULE({
       if (r.custom_color()) return r.on_off(r.dm().nImgEdge, "Img_EdgeOFF", "Img_EdgeON");
       const std::string p = r.preset_item(e);
       r.item(r.c.preset ? std::string_view(p) : "Img_EdgeOFF");
     })},
    {"Text_Edge", RULE({
       if (r.custom_color()) return r.on_off(r.dm().nTextEdge, "Text_EdgeOFF", "Text_EdgeON");
       if (r.c.preset) return r.item(r.preset_item(e));
       r.on_off(r.dm().bTonerSave, "Text_EdgeOFF", "Text_EdgeON");
     })},
    {"Graph_Edge", RULE({
       if (r.custom_color()) return r.on_off(r.dm().nGraphEdge, "Graph_EdgeOFF", "Graph_EdgeON");
       if (r.c.preset) return r.item(r.preset_item(e));
       r.on_off(r.dm().bTonerSave, "Graph_EdgeOFF", "Graph_EdgeON");
     })},
    {"EdgeType_op", RULE({
       if (!r.model_flag(&ModelInfo::fsEdgeType_op)) return;
       if (!r.dm().bEdgeType) return r.item("EdgeA");
       r.item(r.dm().nEdgeType == 1 ? "EdgeC" : r.dm().nEdgeType == 2 ? "EdgeD" : "EdgeB");
     })},
    {"HPProfile", RULE({
       r.preset_or(e, [&] { r.item(r.dm().nCommonRGBColor.get() == 0 ? "HPProfile_None" : "HPProfile_sRGB"); });
     })},
    {"ColorMatching", RULE({ r.item(r.dm().nColorMatch == 9 ? "ColorMatchingNO" : "ColorMatchingYES"); })},
    {"WithHeaderPage", RULE({
       const bool by_printer = r.model_flag(&ModelInfo::fsSeparatePagePrint) && !r.model_flag(&ModelInfo::fsSeparatePageByDriver);
       if (by_printer) r.item(r.dm().CoverPrinter.nSeparatorMode == 1 ? "WithHeaderPageON" : "WithHeaderPageOFF");
     })},
    {"TrayChain", RULE({ r.item(r.dm().nDefaultSource.get() == kAutoTrayId ? "TrayChainYES" : "TrayChainNO"); })},
    {"Orientation", RULE({ r.item(r.dm().nOrientation == 2 ? "Landscape" : "Portrait"); })},
    {"OutPaperSize", RULE({
       int32_t id = 0;
       GetOutputPaperEntry(r.m(), r.dm(), r.c.public_dm, &id);
       if (!id) id = r.c.public_dm ? r.c.public_dm->dmPaperSize : r.dm().nPaperSize.get();
       r.item(IsUserDefinedPaper(id) ? "OutPaperCustomM" : "OutPaperSize");
     })},
    {"PrintPositionSetting", RULE({
       if (!r.model_flag(&ModelInfo::fsPrintPosition) || !IsOutputPaperFlagged(r.m(), r.dm())) return;
       const BYTE p = r.dm().nPrintPosition;
       r.item(p == 1 ? "PrnPos_Center" : p == 2 ? "PrnPos_BackEdge" : "PrnPos_TopEdge");
     })},
    {"MediaPrepunched", RULE({
       if (!r.model_flag(&ModelInfo::fsMediaTypeDetail)) return;
       const OEMDEV& d = r.dm();
       const int32_t tray = d.nDefaultSource.get();
       const PTInfo* info = tray == kAutoTrayId ? &d.PTInfoAuto : nullptr;
       if (!info)
         if (const int i = GetTrayInfoIndex(tray, d); i < 10) info = &d.PTInfoEach[i];
       // A tray without media entry holds no pre-punched paper.
       r.on_off(info ? info->nPaperPrePunched : 0, "Punch_OFF", "Punch_ON");
     })},
    {"Nup", RULE({
       const BYTE n = r.dm().nNup;
       if (!r.dm().bNup || n < 1 || n > 5) return;
       static constexpr std::string_view kNup[] = {"2up", "4up", "6up", "9up", "16up"};
       r.item(kNup[n - 1]);
     })},
    {"BindingEdge", RULE({
       switch (GetBindingEdge(r.m(), r.dm().nOrientation, r.dm())) {
         case 1: case 5: case 16: r.item("RightBinding"); break;
         case 2: case 6: case 17: r.item("TopBinding"); break;
         case 3: case 7: r.item("BottomBinding"); break;
         default: r.item("LeftBinding"); break;
       }
     })},
    {"Duplex", RULE({
       const BYTE d = r.dm().nDuplex;
       r.item(d == 1 || r.booklet_in_printer() ? "DuplexOFF" : "DuplexON");
     })},
    {"Finish", RULE({
       const OEMDEV& d = r.dm();
       if (!d.bStaple) return r.item(d.bCenterStapleFold ? "CenterStaple" : "FinishNone");
       switch (d.nStapleMode) {
         case 3: r.item("FinishLeft1Point"); break;
         case 4: r.item("FinishRight1Point"); break;
         case 5: case 6: case 7: r.item("FinishAny2Point"); break;
         case 8: r.item("CenterStaple"); break;
         default: r.item("FinishNone"); break;
       }
     })},
    {"HolePunch", RULE({
       const OEMDEV& d = r.dm();
       if (!d.bPunch) return r.item("HolePunchOFF");
       switch (d.nPunchNum) {
         case 1: case 4: case 5: case 6: r.item("TwoHoles"); break;
         case 2: case 7: case 8: case 9: r.item("ThreeHoles"); break;
         case 3: case 10: case 11: case 12: r.item("FourHoles"); break;
         default: r.item("HolePunchOFF"); break;
       }
     })},
    {"OutputOrder", RULE({
       const BYTE m = r.dm().nOutputMode;
       r.item(m == 1 ? "FaceDownNOne" : m == 2 ? "FaceUpNOne" : m == 3 ? "FaceUpOneN" : "FaceDownOneN");
     })},
    {"CenterErase", RULE({ r.item(r.dm().bCenterErase == 1 ? "CenterEraseON" : "CenterEraseOFF"); })},
    {"Folding", RULE({
       const OEMDEV& d = r.dm();
       if (!d.bFolding) return r.item(d.bCenterStapleFold ? "FoldCntrFoldIn" : "FoldingOFF");
       static constexpr std::string_view kFolds[] = {
           "Z_Fold2",       "Z_Fold1",         "FoldCntrFoldIn", "HalfFoldOut",   "LetterFoldIn",
           "LetterFoldOut", "ZigzagFoldIn",    "ZigzagFoldOut",  "DParallelFoldIn", "DParallelFoldOut",
           "GateFoldIn",    "GateFoldOut",     "MLetterFoldIn",  "MLetterFoldOut", "MHalfFold"};
       const int f = d.nFoldingMode;
       r.item(f >= 1 && f <= 15 ? kFolds[f - 1] : "HalfFoldIn");
     })},
    {"FrontCover", RULE({
       const OEMDEV& d = r.dm();
       if (d.bFrontCover && GetModelFeatureFlag(r.m(), 2) == 0) {
         if (d.nFrontCoverMode == 4) return r.item("Blank_Fcover_PJL");
         if (d.nFrontCoverMode == 5) return r.item("Print_Fcover_PJL");
       }
       r.item("FrontCoverOFF");
     })},
    {"BackCover", RULE({
       const OEMDEV& d = r.dm();
       if (d.bBackCover && GetModelFeatureFlag(r.m(), 3) == 0) {
         if (d.nBackCoverMode == 4) return r.item("Blank_Bcover_PJL");
         if (d.nBackCoverMode == 5) return r.item("Print_Bcover_PJL");
       }
       r.item("BackCoverOFF");
     })},
    {"OHP_Interleave", RULE({
       const OEMDEV& d = r.dm();
       if (d.bOHP && GetModelFeatureFlag(r.m(), 4) == 0) {
         if (d.nOHPMode == 1) return r.item("Blank_OHPInt");
         if (d.nOHPMode == 2) return r.item("Duplicate_OHPInt");
       }
       r.item("OHP_InterleaveOFF");
     })},
    {"PaperArrangement", RULE({ if (r.model_flag(&ModelInfo::fsPaperArrangement)) r.item("PaperArrangement"); })},
    {"Layout", RULE({
       const OEMDEV& d = r.dm();
       if (!d.bLayout) {
         if (r.booklet_in_printer()) return r.item("LayoutBooklet4in1");
         return r.item(d.bMusenToji ? "LayoutAdhesive" : "LayoutNormal");
       }
       static constexpr std::string_view kLayouts[] = {"LayoutRpt2in1", "TwoRepeatR_L", "TwoRepeatR_R",
                                                       "TwoRepeatR_U",  "TwoRepeatR_D", "LayoutAdhesive"};
       const int l = d.nLayoutMode;
       r.item(l >= 1 && l <= 6 ? kLayouts[l - 1] : "LayoutNormal2in1");
     })},
    {"Chapter", RULE({
       r.item(r.dm().bChapterMode && r.dm().szChapterPage[0].get() != 0 ? "ChapterON" : "ChapterOFF");
     })},
    {"ImageShift", [](const Rules&, std::string_view) {}},
    {"UserAuthentication", RULE({ r.user_authentication(); })},
    {"AccountTrack", RULE({ r.account_track(); })},
    {"LowDensity", RULE({
       const int8_t d = r.dm().nMonoDensity;
       if (d >= -5 && d <= -1) r.item("LowDensityLevel" + std::to_string(d + 6));
       else r.item(d == 1 ? "LowDensityLevel7" : "LowDensityLevel6");
     })},
    {"Smoothing", RULE({
       const OEMDEV& d = r.dm();
       if (!d.bSmoothing || d.nSmoothing < 1 || d.nSmoothing > 3) return r.item("SmoothingOFF");
       r.item("SmoothingType" + std::to_string(d.nSmoothing));
     })},
};

constexpr std::string_view kStampEntries[] = {
    "DateStamp",       "DPE_DateTime",       "DPE_DateTimeDate",    "DPE_DateTimeTime",     "DPE_DateTimePagetoPrint",
    "DPE_DateTimePosition", "DPE_DateTimeColor", "PageStamp",       "DPE_PageNumSkipPages", "DPE_PageNumber",
    "DPE_PageNumPosition",  "DPE_PageNumColor",  "DPE_PN_PageNumFormat", "DPE_PN_ChapterNum", "Numbering"};
constexpr std::string_view kCopyProtectEntries[] = {"CopyProtect", "CPE_CompositeMethod", "CP_Pattern",
                                                    "CP_PatternIndex", "CP_DateTime", "StartNumber",
                                                    "CP_StampText", "CPE_CP_Pattern"};
constexpr std::string_view kHeaderFooterEntries[] = {
    "HeaderFooter",     "HFE_SelectDevSetting", "HFE_HeadDistNum",   "HFE_HeadStartNum",  "HFE_FootDistNum",
    "HFE_FootStartNum", "HFE_PagetoPrint",      "HFE_TextColor",     "HFE_HeaderPosition", "HFE_FooterPosition"};

template <size_t N>
bool listed(const std::string_view (&list)[N], std::string_view name) {
  for (auto n : list)
    if (n == name) return true;
  return false;
}

}  // namespace

void ApplyEntryRule(EntryRuleContext& ctx, std::string_view entry, const ItemSink& emit) {
  const Rules r{ctx, emit};
  for (const EntryRow& row : kEntryRules)
    if (row.name == entry) return row.apply(r, entry);
  if (listed(kStampEntries, entry)) r.date_and_page_stamps(entry);
  else if (listed(kCopyProtectEntries, entry)) r.copy_protection(entry);
  else if (listed(kHeaderFooterEntries, entry)) r.header_footer(entry);
}

void ApplyJobEventRule(EntryRuleContext& ctx, std::string_view entry, uint32_t flags, const ItemSink& emit) {
  const Rules r{ctx, emit};
  if (entry == "NonUI1") {
    if (flags & kEventDriverJobId) r.item("DriverJobId_XPS");
  } else if (entry == "JobName") {
    r.item(r.dm().byJobNameMode == 1 ? "JobNameCustom" : "JobNameAuto");
  } else if (entry == "OutputMethod") {
    if (!(flags & kEventOutputMethod)) return;
    if (r.dm().nOutputMethod == 3) r.items({"SecurePrint", "SecurePrintId", "SecPassword"});
    else r.item("NormalPrint");
  } else if (entry == "UserAuthentication") {
    if (flags & kEventUserAuthentication) r.user_authentication();
  } else if (entry == "AccountTrack") {
    r.account_track();
  }
}

bool IsColorEntry(std::string_view e) {
  static constexpr std::string_view kNames[] = {"ColorSetting",      "ColAdj_PureBlack", "ColAdj_Screen",
                                                "ColAdj_MatchBalance", "ColAdj_ScreenSmooth", "ColAdj_Smoothing",
                                                "QualityAdjustMode", "RectOutMode",      "PerfectBindMode",
                                                "TABImageShift",     "Staple"};
  return e.substr(0, 4) == "XPS_" || listed(kNames, e);
}

void SelectColorItem(EntryRuleContext& ctx, std::string_view e, const ItemSink& emit) {
  const Rules r{ctx, emit};
  OEMDEV& d = ctx.dm;
  const BYTE ms = d.ColorAdjustMFP.nMatchSettings;
  const bool custom = d.nColorMatch == 8 || ms == 1;
  if (e == "XPS_SimulatioProfile") {
    if (!custom) d.nSimProfileMode = 0;
    r.item("ColAdj_SimProf");
  } else if (e == "XPS_Sim_Black") {
    const int16_t g = d.nSimCMYKGray.get();
    r.item(!custom ? "ColAdj_Simu_4Color" : g == 1 ? "ColAdj_Simu_BandG" : g == 2 ? "ColAdj_Simu_BlackOnly" : "ColAdj_Simu_4Color");
  } else if (e == "XPS_SimIntent") {
    r.item(custom && d.bMatchPaperColor == 1 ? "ColAdj_MatchPaperColorON" : "ColAdj_MatchPaperColorOFF");
  } else if (e == "XPS_DestinationProf_Text" || e == "XPS_DestinationProf_Img" || e == "XPS_DestinationProf_Graph") {
    if (custom) return r.item("ColAdj_DestinationProf");
    if (!ctx.preset) return;
    ProfileEntry& dest = e == "XPS_DestinationProf_Text" ? d.CharDestSc
                         : e == "XPS_DestinationProf_Img" ? d.ImageDestSc
                                                          : d.GraphDestSc;
    dest.dwSrcType = 0;
    const std::string p = r.preset_item(e);
    if (!p.empty()) r.item(p);
  } else if (e == "XPS_ICMMethod") {
    const BYTE m = d.ColorICM.nMethod;
    r.item(m == 2 ? "System" : m == 3 ? "Device" : m == 4 ? "Driver" : "None");
  } else if (e == "XPS_ICMIntent") {
    const BYTE i = d.ColorICM.nIntent;
    r.item(i == 1 ? "BusinessGraphics" : i == 3 ? "RelativeColorimetric" : i == 4 ? "AbsoluteColorimetric" : "Photographs");
  } else if (e == "XPS_Copies") {
    r.item("Copies");
  } else if (e == "XPS_Duplex") {
    if (d.bMusenToji) return r.item("OneSided");
    if (d.nDuplex == 2) {
      const int32_t b = GetBindingEdge(ctx.model, d.nOrientation, d);
      const int32_t o = GetJobSheetOrientation(ctx.model, d.nOrientation, d);
      const bool long_side = b == 2 || b == 3 || b == 6 || b == 7 || b == 17;
      if (o == 2) return r.item(b == 0 || b == 1 ? "TwoSidedShortEdge" : long_side ? "TwoSidedLongEdge" : "TwoSidedShortEdge");
      return r.item(long_side ? "TwoSidedShortEdge" : "TwoSidedLongEdge");
    }
    r.item(d.nDuplex == 3 || d.nDuplex == 4 ? "TwoSidedShortEdge" : "OneSided");
  } else if (e == "XPS_OutputColor") {
    r.item(d.nColorMode == 1 ? "Gray8bit" : "Color8bit");
  } else if (e == "XPS_ColAdj_Screen") {
    r.item(d.nColorPattern == 1 ? "OT_ScreenGrad" : "OT_ScreenHiRes");
  } else if (e == "XPS_Resolution") {
    if (const auto i = FindResolutionIndex(ctx.model, d)) r.item(table_rows(ctx.model->pResolution.get())[*i].head.szKeyword);
  } else if (e == "ColorSetting") {
    static constexpr std::string_view kModes[] = {"Color_Auto", "Color_Doc", "Color_Photo", "Color_Presen", "Color_DTP",
                                                  "Color_Web",  "Color_CAD", "Color_ICM",   "Color_Custom", "Color_Disable"};
    if (d.nColorMatch < std::size(kModes)) r.item(kModes[d.nColorMatch]);
  } else if (e == "ColAdj_Smoothing") {
    const auto smooth = [&](int8_t v, std::string_view tail) {
      static constexpr std::string_view kSmooth[] = {"OT_Smooth_OFF", "OT_SmoothDark", "OT_SmoothMedium", "OT_SmoothLight"};
      r.joined(v >= 1 && v <= 4 ? kSmooth[v - 1] : "OT_SmoothAuto", tail);
    };
    if (ms == 0) smooth(d.ColorAdjustMFP.OthersAll.nSmoothing, "");
    else if (ms == 1 && r.model_flag(&ModelInfo::fsColAdj_Smoothing) == 1) smooth(d.ColorAdjustMFP.EachPhoto.Others.nSmoothing, "2");
  } else if (e == "ColAdj_PureBlack") {
    const auto pure = [&](int8_t v, std::string_view tail) {
      r.joined(v == 1 ? "OT_PureBlack_OFF" : v == 2 ? "OT_PureBlack_ON" : "OT_Auto", tail);
    };
    if (ms == 0) pure(d.ColorAdjustMFP.OthersAll.nPureBlack, "");
    else if (ms == 1) {
      pure(d.ColorAdjustMFP.EachText.Others.nPureBlack, "1");
      pure(d.ColorAdjustMFP.EachPhoto.Others.nPureBlack, "2");
    }
  } else if (e == "ColAdj_Screen") {
    const auto screen = [&](int8_t v, std::string_view tail) {
      r.joined(v == 1 ? "OT_ScreenGrad" : v == 2 ? "OT_ScreenReso" : v == 3 ? "OT_ScreenHiRes" : "OT_ScreenAuto", tail);
    };
    if (ms == 0) screen(d.ColorAdjustMFP.OthersAll.nScreen, "");
    else if (ms == 1) {
      screen(d.ColorAdjustMFP.EachText.Others.nScreen, "1");
      screen(d.ColorAdjustMFP.EachPhoto.Others.nScreen, "2");
    }
  } else if (e == "ColAdj_MatchBalance") {
    const int8_t v = d.ColorAdjustMFP.EachEtc.nMatchBalance;
    if (ms == 1) r.item(v == 1 ? "Each_MB_Auto" : v == 3 ? "Each_MB_Photo" : "Each_MB_Text");
  } else if (e == "ColAdj_ScreenSmooth") {
    const int8_t v = d.ColorAdjustMFP.EachEtc.nScreenSmooth;
    if (ms == 1) r.item(v == 1 ? "Each_SS_Auto" : v == 3 ? "Each_SS_Photo" : "Each_SS_Text");
  } else if (e == "QualityAdjustMode") {
    r.item(ms == 1 ? "QAM_Detail" : "QAM_Simple");
  } else if (e == "RectOutMode") {
    r.on_off(d.bRectOutMode, "RectOutModeOFF", "RectOutModeON");
  } else if (e == "PerfectBindMode") {
    r.on_off(d.bPerfectBinding, "PBMode_OFF", "PBMode_ON");
  } else if (e == "TABImageShift") {
    r.on_off(d.bTABImageShift, "TABImageShift_OFF", "TABImageShift_ON");
  } else if (e == "Staple") {
    if (d.bStaple && ctx.model)
      for (const FinishingItem& row : table_rows(ctx.model->pStaple.get()))
        if (row.head.nValue == d.nStapleMode) return r.item(row.head.szKeyword);
    r.item("StapleOFF");
  }
}

std::string_view LanguageItem(int32_t language) {
  switch (language) {
    case 0x404: return "DrvLanguageChinese_tw";
    case 0x409: return "DrvLanguageEnglishUSA";
    case 0x804: return "DrvLanguageChinese";
    case 0x809: return "DrvLanguageEnglishUK";
    default: break;
  }
  struct Row {
    int id;
    std::string_view item;
  };
  static constexpr Row kPrimary[] = {
      {1, "DrvLanguageArabic"},     {2, "DrvLanguageBulgarian"},  {3, "DrvLanguageCatalan"},
      {5, "DrvLanguageCzech"},      {6, "DrvLanguageDanish"},     {7, "DrvLanguageGerman"},
      {8, "DrvLanguageGreek"},      {9, "DrvLanguageUSA"},        {10, "DrvLanguageSpanish"},
      {11, "DrvLanguageFinnish"},   {12, "DrvLanguageFrench"},    {13, "DrvLanguageHebrew"},
      {14, "DrvLanguageHungarian"}, {15, "DrvLanguageIcelandic"}, {16, "DrvLanguageItalian"},
      {17, "DrvLanguageJapanese"},  {18, "DrvLanguageKorean"},    {19, "DrvLanguageDutch"},
      {20, "DrvLanguageNorwegian"}, {21, "DrvLanguagePolish"},    {22, "DrvLanguagePortuguese"},
      {24, "DrvLanguageRomanian"},  {25, "DrvLanguageRussian"},   {26, "DrvLanguageCroatian"},
      {27, "DrvLanguageSlovak"},    {29, "DrvLanguageSwedish"},   {30, "DrvLanguageThai"},
      {31, "DrvLanguageTurkish"},   {32, "DrvLanguageUrdu"},      {33, "DrvLanguageIndonesian"},
      {34, "DrvLanguageUkrainian"}, {35, "DrvLanguageBelarusian"}, {36, "DrvLanguageSlovenian"},
      {37, "DrvLanguageEstonian"},  {38, "DrvLanguageLatvian"},   {39, "DrvLanguageLithuanian"},
      {41, "DrvLanguagePersian"},   {42, "DrvLanguageVietnamese"}, {54, "DrvLanguageAfrikaans"},
      {57, "DrvLanguageHindi"},     {58, "DrvLanguageMaltese"},   {62, "DrvLanguageMalay"},
      {80, "DrvLanguageMongolian"},
  };
  const int primary = language & 0x3FF;
  for (const Row& row : kPrimary)
    if (row.id == primary) return row.item;
  return "EnterLang";
}

int16_t ProfileCode(std::string_view item) {
  for (std::string_view prefix : {"Img_", "Text_", "Graph_"}) {
    if (item.substr(0, prefix.size()) != prefix) continue;
    const std::string_view tail = item.substr(prefix.size());
    static constexpr std::pair<std::string_view, int16_t> kCodes[] = {
        {"DeviceRGB", 0},           {"AdobeRGB1998", 0x80},   {"AppleRGB", 0x81},     {"CIERGB", 0x82},
        {"ColorMatchRGB", 0x83},    {"NTSC1953", 0x84},       {"PAL", 0x85},          {"SMPTE_C", 0x86},
        {"sRGB_MS", 0x87},          {"WideGamutRGB", 0x88},   {"SMPTE_240M", 0x89},   {"EFIRGB", 0x8A},
        {"sRGB_Standard", 0x8B},    {"ProPhotoRGB", 0x8C},    {"BlueAdjust", 0x8D},
    };
    for (const auto& [name, code] : kCodes)
      if (name == tail) return code;
  }
  return 1;
}
