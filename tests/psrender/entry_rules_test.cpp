// The entry rules over the compiled model: which items each entry chooses,
// in order, for the settings, the device options, the job's credentials and
// the active colour preset; the colour rule and what it writes into the
// call's settings copy.
#include "psrender_fixture.h"

#include <entry_rules.h>
#include <job_call.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Items = std::vector<std::string>;

class EntryRules : public psrender_test::LoadedModel {
 protected:
  void SetUp() override {
    LoadedModel::SetUp();
    ASSERT_TRUE(psrender_state().model);
    devoption = default_options();
  }
  // The model's default options: authentication and account track off,
  // hard disk installed.
  DevOption default_options() {
    DevOption d{};
    auto reader = VPD_OpenFile(psrender_test::folder_of(root_.driver_dir()) + u"devproc.VPD", kVpdWholeFile);
    EXPECT_TRUE(reader);
    if (reader) LoadDevOptionTable(*reader->get(), psrender_state().model.get(), d);
    return d;
  }
  void select(std::string_view feature, std::string_view option) {
    const DevOptFeature* f = psrender_state().model.devoptions.get();
    for (size_t i = 0; f[i].head.szKeyword[0]; ++i) {
      if (feature != f[i].head.szKeyword) continue;
      const auto options = table_rows(f[i].pOptions.get());
      for (size_t o = 0; o < options.size(); ++o)
        if (option == options[o].head.szKeyword) devoption.Option[i].set(static_cast<uint32_t>(o));
    }
    ASSERT_TRUE(IsDevOptionSelected(devoption, f, feature, option)) << option;
  }
  EntryRuleContext context() {
    return EntryRuleContext{dm,       &job, nullptr, psrender_state().model.get(), devoption,
                            features ? features : psrender_state().model.devoptions.get(),
                            preset,   registry, user_auth, answers};
  }
  Items items(std::string_view entry, bool color = false) {
    Items out;
    EntryRuleContext c = context();
    const ItemSink sink = [&](std::string_view item) { out.emplace_back(item); };
    if (color) SelectColorItem(c, entry, sink);
    else ApplyEntryRule(c, entry, sink);
    return out;
  }

  OEMDEV dm{};
  OEMPDEV job{};
  DevOption devoption{};
  const DevOptFeature* features = nullptr;
  const ColorPresetEntry* preset = nullptr;
  bool registry = false;
  UserAuthRecord user_auth{};
  InterimUIRecord answers{};
};

TEST_F(EntryRules, SettingsChooseTheirItems) {
  const struct {
    const char* entry;
    std::function<void(OEMDEV&)> set;
    Items expected;
  } rows[] = {
      {"LowDensity", [](OEMDEV&) {}, {"LowDensityLevel6"}},
      {"LowDensity", [](OEMDEV& d) { d.nMonoDensity = -5; }, {"LowDensityLevel1"}},
      {"LowDensity", [](OEMDEV& d) { d.nMonoDensity = -1; }, {"LowDensityLevel5"}},
      {"LowDensity", [](OEMDEV& d) { d.nMonoDensity = 1; }, {"LowDensityLevel7"}},
      {"LowDensity", [](OEMDEV& d) { d.nMonoDensity = 2; }, {"LowDensityLevel6"}},
      {"JobName", [](OEMDEV&) {}, {"JobNameAuto"}},
      {"JobName", [](OEMDEV& d) { d.byJobNameMode = 1; }, {"JobNameCustom"}},
      {"JobRetention", [](OEMDEV& d) { d.nOutputMethod = 3; }, {"SecurePrint", "SecurePrint2"}},
      {"OutputMethod", [](OEMDEV& d) { d.nOutputMethod = 3; }, {"SecurePrint", "SecurePrintId", "SecPassword"}},
      {"OutputMethod", [](OEMDEV& d) { d.nOutputMethod = 1; }, {}},
      {"BoxHold", [](OEMDEV& d) { d.nOutputMethod = 8; }, {"BoxNum", "BoxFileName"}},
      {"NonUI2", [](OEMDEV&) {}, {"OsType64bit", "DrvVersion", "DrvLanguageEnglishUSA"}},
      {"Collate", [](OEMDEV& d) { d.bCollate = 1; }, {"CollateON"}},
      {"TwoColors", [](OEMDEV& d) { d.nColorMode = 2; d.nSelectTwoColors = 4; }, {"BlackMagenta"}},
      {"TwoColors", [](OEMDEV& d) { d.nSelectTwoColors = 4; }, {}},
      {"Resolution", [](OEMDEV& d) { d.byResolution = 1; }, {"1200dpi_2"}},
      {"Resolution", [](OEMDEV& d) { d.byResolution = 7; }, {}},
      {"TonerSave", [](OEMDEV& d) { d.bDraftPrint = 1; }, {"DraftPrintON"}},
      {"DivideFinish", [](OEMDEV&) {}, {}},
      {"Nup", [](OEMDEV& d) { d.bNup = 1; d.nNup = 5; }, {"16up"}},
      {"Nup", [](OEMDEV& d) { d.bNup = 1; d.nNup = 8; }, {}},
      {"Duplex", [](OEMDEV& d) { d.nDuplex = 4; }, {"DuplexON"}},  // the driver imposes booklets
      {"Finish", [](OEMDEV& d) { d.bStaple = 1; d.nStapleMode = 8; }, {"CenterStaple"}},
      {"HolePunch", [](OEMDEV& d) { d.bPunch = 1; d.nPunchNum = 11; }, {"FourHoles"}},
      {"Folding", [](OEMDEV& d) { d.bFolding = 1; d.nFoldingMode = 15; }, {"MHalfFold"}},
      {"Folding", [](OEMDEV& d) { d.bCenterStapleFold = 1; }, {"FoldCntrFoldIn"}},
      {"Layout", [](OEMDEV& d) { d.bMusenToji = 1; }, {"LayoutAdhesive"}},
      {"Layout", [](OEMDEV& d) { d.bLayout = 1; d.nLayoutMode = 9; }, {"LayoutNormal2in1"}},
      // The driver prints this model's covers.
      {"FrontCover", [](OEMDEV& d) { d.bFrontCover = 1; d.nFrontCoverMode = 5; }, {"FrontCoverOFF"}},
      {"Chapter", [](OEMDEV& d) { d.bChapterMode = 1; }, {"ChapterOFF"}},
      {"Smoothing", [](OEMDEV& d) { d.bSmoothing = 1; d.nSmoothing = 2; }, {"SmoothingType2"}},
      {"TrayChain", [](OEMDEV& d) { d.nDefaultSource = 7; }, {"TrayChainYES"}},
      {"BindingEdge", [](OEMDEV& d) { d.nBinding = 16; }, {"RightBinding"}},
      {"ImageShift", [](OEMDEV&) {}, {}},
      {"NoSuchEntry", [](OEMDEV&) {}, {}},
      // Stamps on this model: header/footer-or-number is "HeaderFooter", date
      // dialog type 2, page numbers type 1, job language version 2.
      {"DateStamp", [](OEMDEV&) {}, {}},
      {"DPE_DateTime", [](OEMDEV& d) { d.DateTimePageNo.bDateTime = 1; }, {"DPE_DateTimeON"}},
      {"DPE_DateTimeColor", [](OEMDEV& d) { d.DateTimePageNo.bDateTime = 1; d.DateTimePageNo.nDT_Color = 6; },
       {"DPE_DateTimeMagenta"}},
      {"DPE_DateTimePosition", [](OEMDEV& d) { d.DateTimePageNo.bDateTime = 1; d.DateTimePageNo.nDT_Position = 1; },
       {"DPE_DateTimeTopLeft"}},
      {"DPE_PageNumSkipPages", [](OEMDEV& d) { d.DateTimePageNo.bPageNo = 1; d.DateTimePageNo.nPN_PrintCover = 2; },
       {"DPE_PageNumSkip1stLast"}},
      {"DPE_PageNumber", [](OEMDEV& d) { d.DateTimePageNo.bPageNo = 1; }, {"DPE_PageNumberOFF"}},
      {"Numbering", [](OEMDEV& d) { d.bNumbering = 1; }, {"NumberingNone"}},  // no header/footer
      {"Numbering", [](OEMDEV& d) { d.bNumbering = 1; d.bHeadFooter = 1; d.nNumberingType = 2; }, {"WatermarkNumber"}},
      {"CopyProtect", [](OEMDEV& d) { d.bCopyProtect = 1; }, {"CopyProtectOFF"}},
      {"CPE_CP_Pattern", [](OEMDEV& d) { d.bCopyProtect = 1; d.bJobNumber = 1; d.bCompositeMethod = 1; d.nBackPattern = 9; },
       {"CPE_CP_Pattern1"}},
      {"StartNumber", [](OEMDEV& d) { d.bCopyProtect = 1; d.bDistributionNumber = 1; d.bDigit = 1; },
       {"StartNumberRequireDigit"}},
      {"HFE_FootDistNum", [](OEMDEV& d) { d.bHeadFooter = 1; d.bHFE_PrintFooter = 1; }, {"HFE_FootDistNumFixed"}},
      {"HFE_TextColor", [](OEMDEV& d) { d.bHeadFooter = 1; d.nHFE_TextColor = 3; }, {"HFE_TextColorGreen"}},
      {"HFE_TextColor", [](OEMDEV& d) { d.nHFE_TextColor = 3; }, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.entry + (" " + std::to_string(&r - rows)));
    dm = OEMDEV{};
    r.set(dm);
    EXPECT_EQ(items(r.entry), r.expected);
  }
}

TEST_F(EntryRules, SecurePrintWithHardSecurityWritesOneItem) {
  dm.nOutputMethod = 3;
  devoption.HardSecurityMode.set(1);
  EXPECT_EQ(items("JobRetention"), Items{"SecurePrint"});
}

TEST_F(EntryRules, ColourPresetsAndCustomColour) {
  dm.nColorMatch = 2;
  preset = FindActivePreset(dm.nColorMatch);
  ASSERT_NE(preset, nullptr);
  EXPECT_EQ(preset->name, "Color_Photo");
  EXPECT_EQ(items("Img_RGBProf"), Items{"ColAdj_RGBProf"});
  EXPECT_EQ(dm.nImageRGBColor.get(), 0x87);  // the preset's "Img_sRGB_MS"
  EXPECT_EQ(items("Text_RGBProf"), Items{"ColAdj_RGBProf"});
  EXPECT_EQ(dm.nCharRGBColor.get(), 1);  // "Text_sRGB" has no code of its own
  EXPECT_EQ(items("Img_RGBGray"), Items{"Img_4Color"});
  EXPECT_EQ(items("Graph_Edge"), Items{"Graph_EdgeOFF"});

  // Custom colour: settings, never the preset; profile codes stay.
  dm = OEMDEV{};
  dm.nColorMatch = 8;
  dm.nImageRGBColor = 0x55;
  dm.ColorImage.nMkBlack = 1;
  dm.ColorChar.nMkBlack = 2;
  dm.nTextEdge = 1;
  preset = FindActivePreset(dm.nColorMatch);
  ASSERT_NE(preset, nullptr);
  EXPECT_EQ(preset->name, "Color_Auto");
  EXPECT_EQ(items("Img_RGBProf"), Items{"ColAdj_RGBProf"});
  EXPECT_EQ(dm.nImageRGBColor.get(), 0x55);
  EXPECT_EQ(items("Img_RGBGray"), Items{"Img_BandG"});
  EXPECT_EQ(items("Text_RGBGray"), Items{"Text_BlackOnly"});
  EXPECT_EQ(items("Graph_RGBGray"), Items{"Graph_4Color"});
  EXPECT_EQ(items("Text_Edge"), Items{"Text_EdgeON"});

  // Without an active preset: nothing, except the edge entries.
  dm = OEMDEV{};
  dm.bTonerSave = 1;
  preset = nullptr;
  EXPECT_EQ(items("Img_RGBProf"), Items{});
  EXPECT_EQ(items("Img_RGBGray"), Items{});
  EXPECT_EQ(items("Img_Edge"), Items{"Img_EdgeOFF"});
  EXPECT_EQ(items("Text_Edge"), Items{"Text_EdgeON"});
  EXPECT_EQ(items("Graph_Edge"), Items{"Graph_EdgeON"});
}

TEST_F(EntryRules, ColourAndQualityEntries) {
  EXPECT_TRUE(IsColorEntry("XPS_Anything"));
  EXPECT_TRUE(IsColorEntry("Staple"));
  EXPECT_FALSE(IsColorEntry("ColorMatching"));
  dm.nColorMatch = 3;
  EXPECT_EQ(items("ColorSetting", true), Items{"Color_Presen"});
  dm.nColorMatch = 10;
  EXPECT_EQ(items("ColorSetting", true), Items{});
  dm.ColorAdjustMFP.nMatchSettings = 1;
  dm.ColorAdjustMFP.EachText.Others.nPureBlack = 2;
  EXPECT_EQ(items("ColAdj_PureBlack", true), (Items{"OT_PureBlack_ON1", "OT_Auto2"}));
  EXPECT_EQ(items("ColAdj_Smoothing", true), Items{"OT_SmoothAuto2"});
  EXPECT_EQ(items("XPS_Unknown", true), Items{});
  dm.bStaple = 1;
  dm.nStapleMode = 7;
  EXPECT_EQ(items("Staple", true), Items{"TwoStaplesTop"});
  dm.nStapleMode = 9;
  EXPECT_EQ(items("Staple", true), Items{"StapleOFF"});
  // Long-edge binding on a portrait sheet: the long edge.
  dm = OEMDEV{};
  dm.nDuplex = 2;
  dm.nOrientation = 1;
  dm.nBinding = 15;
  EXPECT_EQ(items("XPS_Duplex", true), Items{"TwoSidedLongEdge"});
  dm.nBinding = 17;
  EXPECT_EQ(items("XPS_Duplex", true), Items{"TwoSidedShortEdge"});
  dm.nOrientation = 2;
  EXPECT_EQ(items("XPS_Duplex", true), Items{"TwoSidedLongEdge"});
  dm.bMusenToji = 1;
  EXPECT_EQ(items("XPS_Duplex", true), Items{"OneSided"});
  // A destination profile from the preset clears the source type.
  dm = OEMDEV{};
  dm.CharDestSc.dwSrcType = 3;
  preset = FindActivePreset(0);
  EXPECT_EQ(items("XPS_DestinationProf_Text", true), Items{});
  EXPECT_EQ(dm.CharDestSc.dwSrcType.get(), 0u);
}

TEST_F(EntryRules, AuthenticationAndAccountTrack) {
  // Authentication off on the device: the job says so, unless it stores.
  EXPECT_EQ(items("UserAuthentication"), Items{"UserAuthenticationOFF"});
  dm.nOutputMethod = 9;
  EXPECT_EQ(items("UserAuthentication"), Items{});
  dm.nOutputMethod = 0;
  EXPECT_EQ(items("AccountTrack"), Items{});  // account track off

  select("DevUserAuthentication", "DevUserAuthentic_Engin");
  EXPECT_EQ(items("UserAuthentication"), (Items{"PublicUser", "PublicUserPassword", "UserAuthSVType_None"}));
  dm.byUserType = 1;
  EXPECT_EQ(items("UserAuthentication"),
            (Items{"RecipientUser", "RecipientUserName", "RecipientPassword", "UserAuthSVType_None"}));
  select("DevUserAuthentication", "DevUserAuthentic_GeneralSV");
  EXPECT_EQ(items("UserAuthentication"),
            (Items{"RecipientUser", "RecipientUserName", "RecipientPassword", "UserAuthSVType_Numb", "ServerSetting"}));
  // The job's stored record names the user type when it was read.
  registry = true;
  user_auth.byUserType = 0;
  EXPECT_EQ(items("UserAuthentication"), (Items{"PublicUser", "PublicUserPassword", "UserAuthSVType_None"}));
  registry = false;

  select("DevAccountTrack", "DevAccountTrack_Ena");
  EXPECT_EQ(items("AccountTrack"), (Items{"DepartmentName", "DepartmentPassword"}));
  dm.byUserType = 0;
  EXPECT_EQ(items("AccountTrack"), Items{});
  select("OpHDD", "DisOpHDD");  // the model has no memory card feature: still storage
  dm.byUserType = 1;
  EXPECT_EQ(items("AccountTrack"), (Items{"DepartmentName", "DepartmentPassword"}));
}

// This model offers no interim server (its "InterimAuthenticSetting" is
// off), so the device options here are a table of one feature.
TEST_F(EntryRules, MiddleServerAnswersMoveTheCursor) {
  auto table = std::make_unique<DevOptFeature[]>(2);
  std::snprintf(table[0].head.szKeyword, 32, "DevUserAuthentication");
  table[0].pOptions = std::make_unique<OptionItem[]>(3);
  std::snprintf(table[0].pOptions[0].head.szKeyword, 32, "DevUserAuthentic_Dis");
  std::snprintf(table[0].pOptions[1].head.szKeyword, 32, "DevUserAuthentic_InterSV");
  features = table.get();
  devoption.OptionCount.set(1);
  devoption.Option[0].set(1);
  dm.byUserType = 1;
  // The model's "InterimAuthenticSetting" is off: the interim server counts
  // as no authentication.
  psrender_state().model->fsInterimAuthenticSetting = 0;
  EXPECT_EQ(items("UserAuthentication"), Items{"UserAuthenticationOFF"});
  psrender_state().model->fsInterimAuthenticSetting = 1;

  answers.nCount = 12;  // at most ten are written
  const BYTE kinds[] = {1, 5, 4, 4, 6, 3, 2, 7, 9, 10, 1, 1};
  for (size_t i = 0; i < 10; ++i) answers.answers[i].byKind = kinds[i];
  answers.answers[2].value[0] = 3;  // hour and minute
  answers.answers[3].value[0] = 9;  // a layout without fields
  std::vector<std::pair<std::string, int>> seen;
  EntryRuleContext c = context();
  ApplyEntryRule(c, "UserAuthentication", [&](std::string_view item) {
    seen.emplace_back(std::string(item), job.wInterimIndex.get() * 100 + job.wInterimSkipped.get());
  });
  Items names;
  for (const auto& s : seen) names.push_back(s.first);
  const Items control = {"Interim_ControlID", "Interim_ControlType"};
  Items expected = {"RecipientUser", "Interim_SelectType_Flex", "Interim_ControlCount"};
  const auto add = [&](Items more) {
    expected.insert(expected.end(), control.begin(), control.end());
    expected.insert(expected.end(), more.begin(), more.end());
  };
  add({"Interim_String"});
  add({"Interim_Hour", "Interim_Minute"});
  add({});
  add({"Interim_Select"});
  add({"Interim_Toggle"});
  add({"Interim_Numeric"});
  add({});
  add({"Interim_String"});
  add({"Interim_String"});
  expected.push_back("Interim_ScreenID");
  EXPECT_EQ(names, expected);
  // The cursor: control 2 (after the skipped one) writes its hour.
  const auto hour = std::find_if(seen.begin(), seen.end(), [](const auto& s) { return s.first == "Interim_Hour"; });
  ASSERT_NE(hour, seen.end());
  EXPECT_EQ(hour->second, 201);
  EXPECT_EQ(seen.back().second, 1001);
}

}  // namespace
