// The default settings record built from small model images: each step's
// rule, the order in which later steps read earlier ones, bounded copies, and
// damaged model data leaving the built-in values.
#include "settings/model_image.h"

#include <common/tables/default_oemdev.h>
#include <common/tables/model_info.h>
#include <common/rules/oemdev_fields.h>
#include <common/records/record_text.h>

#include <platform/text.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using settings_test::ModelImage;
using settings_test::OptionDef;
using settings_test::OutPaperDef;
using settings_test::PaperDef;
using settings_test::ResolutionDef;
using settings_test::ShortDef;
using settings_test::TrayDef;
using settings_test::WatermarkDef;

// What one build leaves behind: the record itself, the per-page defaults that are returned beside
// it, and the model info, which this struct owns. build() fills it by position, so the order of
// the fields matters.
struct Built {
  OEMDEV dev;
  DefaultOEMDevExtras extras;
  std::unique_ptr<ModelInfo> info;
};

// Starts from the built-in record and lets BuildDefaultOEMDev change it in place, so a field no
// step touches keeps its built-in value. The model info must be built first because the defaults
// read it. The reader ends with this function, while tests go on using the info.
Built build(const ModelImage& image, int flag = 0, std::optional<std::string_view> paper = std::nullopt) {
  auto reader = image.open();
  Built b{builtin_oemdev(), {}, BuildModelInfo(*reader.get(), {ModelInfoVariant::UiProc, 1})};
  b.extras = BuildDefaultOEMDev(*reader.get(), b.info.get(), flag, paper, b.dev);
  return b;
}

// The record's fields that differ from the built-in image, as name = value.
std::map<std::string, std::string> changed_fields(const OEMDEV& dev) {
  std::map<std::string, std::string> out;
  // Values are compared in their text form, the same one the expectations use. The checksum is
  // left out because it changes along with the other fields and would appear in every difference.
  for (const auto& f : oemdev_fields())
    if (format_oemdev_value(dev, f) != format_oemdev_value(builtin_oemdev(), f) && f.name != "dwChecksum")
      out[f.name] = format_oemdev_value(dev, f);
  return out;
}

// The length counts 16-bit characters, not bytes, and must be the size of the field being read: 32
// for a title or font name, 129 for the watermark text, 41 for a profile name.
std::u16string wide(const Le<char16_t>* field, size_t n) { return read_wide_field({field, n}); }

// Width and length are in tenths of a millimetre, so A4 is 2100 x 2970. One margin is used for all
// sides, which lets a test check a pair of them and still know what to expect.
PaperDef paper(std::string keyword, int32_t id, int32_t width, int32_t length, int32_t margin) {
  PaperDef p;
  p.keyword = std::move(keyword);
  p.id = id;
  p.width = width;
  p.length = length;
  for (auto& m : p.margins) m = margin;
  return p;
}

// The image holds one section that none of the expected changes come from, so what differs is the
// work of steps that run without model data.
TEST(DefaultOEMDev, WithoutModelDataOnlyTheUnconditionalStepsChangeTheImage) {
  Built b = build(ModelImage().text_section("Property_1", {{"Title", "Basic"}}));
  // This is the complete set of differences. A new step that writes without model data, or one
  // that stops doing so, makes this comparison fail.
  EXPECT_EQ(changed_fields(b.dev), (std::map<std::string, std::string>{
                                       {"WmkInfo.crColor", "8421504"},          // 0x808080
                                       {"DateTimePageNo.nPN_PrintCover", "0"},  // no dialog type 1
                                       {"nBinding", "14"},                      // automatic
                                       {"nFrontCoverMode", "4"},                // the printer's covers
                                       {"nBackCoverMode", "4"},
                                   }));
  EXPECT_TRUE(is_valid_oemdev(b.dev));  // the checksum follows
  EXPECT_EQ(b.info->nExcelJobCtrlDefault, 0);
  // The per-page defaults are optional values: without their section they stay unset, which is
  // distinct from a default of 0.
  EXPECT_FALSE(b.extras.per_page.nStaple);
  EXPECT_FALSE(b.extras.per_page.nInsertPages);
}

TEST(DefaultOEMDev, PaperOutputPaperAndUserDefinedSizes) {
  ModelImage image;
  // The "MFP" figure type makes the inch sizes thousandths: 2100 tenths of a millimetre become
  // 8268 here and 827 in the plain model below. Letter, at index 0, is the section's default
  // entry.
  image.table_section("PaperSizeFigure", {{"FigureType", "MFP"}})
      .paper_section({paper("Letter", 1, 2159, 2794, 42), paper("A4", 9, 2100, 2970, 50)}, 0)
      .outpaper_section({OutPaperDef{"Same", u"", 357, 1111, 2222, 0, 0}});
  const struct {
    const char* name;
    std::optional<std::string_view> keyword;
    int16_t id, cx, cy, margin;
    uint32_t in_cx, in_cy;
  } cases[] = {
      {"the locale's paper", "A4", 9, 2100, 2970, 50, 8268, 11693},
      {"a keyword the model lacks", "Tabloid", 1, 2159, 2794, 42, 8500, 11000},
      {"no keyword", std::nullopt, 1, 2159, 2794, 42, 8500, 11000},
  };
  // An unknown keyword and no keyword both fall back to the default entry, Letter. Its 2159 x 2794
  // convert to exactly 8500 x 11000.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Built b = build(image, 0, c.keyword);
    EXPECT_EQ(b.dev.nPaperSize.get(), c.id);
    EXPECT_EQ(b.dev.sizPaper.cx.get(), c.cx);
    EXPECT_EQ(b.dev.sizPaper.cy.get(), c.cy);
    EXPECT_EQ(b.dev.rcMargin.left.get(), c.margin);
    EXPECT_EQ(b.dev.rcMargin.bottom.get(), c.margin);
    // 357 is the document's own paper, whatever size the entry gives.
    EXPECT_EQ(b.dev.nOutPaperSize.get(), 357);
    // The output paper entry gives 1111 x 2222; these checks show that the size is taken from the
    // chosen input paper instead, so the paper step has to come before the output paper step.
    EXPECT_EQ(b.dev.sizOutPaper.cx.get(), c.cx);
    EXPECT_EQ(b.dev.sizOutPaper.cy.get(), c.cy);
    // The user-defined sizes for input and output and the server paper start out as the same
    // paper, so a change to the chosen paper must reach all three.
    for (const ShortSize* mm : {&b.dev.sizInUserDefPaperMM, &b.dev.sizOutUserDefPaperMM, &b.dev.sizServerPaper}) {
      EXPECT_EQ(mm->cx.get(), c.cx);
      EXPECT_EQ(mm->cy.get(), c.cy);
    }
    EXPECT_EQ(b.dev.sizInUserDefPaperIN.cx.get(), c.in_cx);
    EXPECT_EQ(b.dev.sizOutUserDefPaperIN.cy.get(), c.in_cy);
  }
  // Without the multifunction paper figures inches are hundredths.
  Built plain = build(ModelImage()
                          .paper_section({paper("A4", 9, 2100, 2970, 50)})
                          .outpaper_section({OutPaperDef{"A3", u"", 8, 2970, 4200, 0, 0}}));
  // 2100 x 100 / 254 is 826.8, rounded to 827. The output paper here is an ordinary one, so its
  // own number and size are kept.
  EXPECT_EQ(plain.dev.sizInUserDefPaperIN.cx.get(), 827u);
  EXPECT_EQ(plain.dev.sizInUserDefPaperIN.cy.get(), 1169u);
  EXPECT_EQ(plain.dev.nOutPaperSize.get(), 8);
  EXPECT_EQ(plain.dev.sizOutPaper.cx.get(), 2970);
  EXPECT_EQ(plain.dev.sizOutPaper.cy.get(), 4200);
}

// Puts many sections in one image, so that steps which read the result of earlier ones are tested
// along with the plain copies. Default indexes count from 0: with index 1, the media type is
// "Heavy", 260, and the source tray is "InTray1", 257.
TEST(DefaultOEMDev, EntryAndRangeDefaults) {
  ModelImage image;
  image.tray_section("MediaType", {TrayDef{"Plain", u"", 257, 0, ""}, TrayDef{"Heavy", u"", 260, 0, ""}}, 1)
      .option_section("MediaWeight", {{"W", u"", 300, ""}})
      .option_section("MediaColor", {{"C", u"", 301, ""}})
      .option_section("MediaPrePunched", {{"P", u"", 0x103, ""}})
      .tray_section("InTray", {TrayDef{"InTrayAuto", u"", 7, 1, ""}, TrayDef{"InTray1", u"", 257, 1, ""}}, 1)
      .range_section("Copies", 1, 999, 3)
      .tray_section("Collate", {TrayDef{"CollateOn", u"", 1, 1, ""}})
      .range_section("Zoom", 25, 400, 90)
      .short_section("PaperOption1", {ShortDef{"On", u"", 1, {}}})
      .option_section("OutputTray", {{"Finisher", u"", 0x10002, ""}})
      .option_section("PerPageListStaple", {{"Off", u"", 0, ""}, {"On", u"", 1, ""}}, 1)
      .text_section("PerPageListPaperSrc", {{"PPSTray1", "Tray 1"}, {"PPSMANUAL", "Bypass"}}, 1)
      .range_section("PPSInsertPage", 1, 99, 2)
      .range_section("BindShift_Front", 0, 300, 5)
      .range_section("BindShift_Back", 0, 300, 5)
      .range_section("ImgShiftPrn_FrontH", -50, 50, -3)
      .range_section("ImgShiftPrn_BackV", -50, 50, 7)
      .range_section("Dnst_Density", -3, 3, -2)
      .short_section("RectOutMode", {ShortDef{"Off", u"", 0, {}}});
  Built b = build(image);
  const OEMDEV& d = b.dev;
  EXPECT_EQ(d.nMediaType.get(), 260);
  EXPECT_EQ(d.PTInfoAuto.nPaperType2.get(), 260);
  EXPECT_EQ(d.PTInfoAuto.nPaperWeight.get(), 300);
  EXPECT_EQ(d.PTInfoAuto.nPaperColor.get(), 301);
  // 0x103 keeps just 0x03, as the field is narrower than the entry's value.
  EXPECT_EQ(d.PTInfoAuto.nPaperPrePunched, 3);  // the low byte
  EXPECT_EQ(d.nDefaultSource.get(), 257);
  EXPECT_EQ(d.nCopies.get(), 3);
  EXPECT_EQ(d.bCollate, 1);
  EXPECT_EQ(d.nScale.get(), 90);
  EXPECT_EQ(d.bPaperOption1, 1);
  // 0x10002 is cut to 2 in the same way.
  EXPECT_EQ(d.nOutBin.get(), 2);  // the low 16 bits
  // The range gives 5 mm, which is 19.7 hundredths of an inch and rounds to 20.
  EXPECT_EQ(d.nBindingUp_Inch.get(), 20);
  EXPECT_EQ(d.nBindingDown_Inch.get(), 20);
  // Set because front and back shifts are both 5; the second model below, with 5 and 6, clears it.
  EXPECT_EQ(d.bBindingSame, 1);
  // The range counts whole millimetres and the record tenths, so -3 is stored as -30. The inch
  // field beside it holds hundredths.
  EXPECT_EQ(d.nFrontImgShiftX.get(), -30);
  EXPECT_EQ(d.nFrontImgShiftX_Inch.get(), -12);  // -3 mm rounds as +3 mm does: 11.8 hundredths
  EXPECT_EQ(d.nBackImgShiftY.get(), 70);
  // 7 mm is 27.6 hundredths of an inch.
  EXPECT_EQ(d.nBackImgShiftY_Inch.get(), 28);
  EXPECT_EQ(d.nMonoDensity, -2);
  EXPECT_EQ(d.bRectOutMode, 0);
  // The trays take the automatic tray's media of the steps before.
  EXPECT_STREQ(d.PTInfoEach[0].szKey, "InTray1");
  EXPECT_EQ(d.PTInfoEach[0].nPaperType2.get(), 260);
  EXPECT_EQ(d.PTInfoEach[0].nPaperColor.get(), 301);
  EXPECT_EQ(b.extras.per_page.nStaple, std::optional<int32_t>(1));
  // The default entry, at index 1, is the keyword "PPSMANUAL". A text section carries no numbers,
  // so the 4 comes from the keyword and not from the model data.
  EXPECT_EQ(b.extras.per_page.nPaperSource, std::optional<int16_t>(4));
  EXPECT_EQ(b.extras.per_page.nInsertPages, std::optional<int32_t>(2));
  // There is no print type section in the image, so this one stays unset while its neighbours are
  // filled.
  EXPECT_FALSE(b.extras.per_page.nPrintType);

  Built unequal = build(ModelImage().range_section("BindShift_Front", 0, 300, 5).range_section("BindShift_Back", 0, 300, 6));
  EXPECT_EQ(unequal.dev.bBindingSame, 0);
}

TEST(DefaultOEMDev, WatermarkPresetAndGrey) {
  // Title and font longer than their 32-character fields, cut before a
  // surrogate pair they would otherwise split.
  const std::u16string long_title = std::u16string(30, u'T') + u"\U0001F600" + u"tail";
  // A 32-character field holds 31 and a terminator. After 30 letters there is room for one more
  // unit, but the next character needs two, so the title ends at 30. The font name has no such
  // pair and fills 31.
  const std::vector<WatermarkDef> presets = {
      {"WM_None", u"", u"", u"", 0, 0, 0, 0, 0, 0},
      {"WM_Draft", long_title, u"DRAFT", std::u16string(40, u'F'), 2, 96, 30, -100, 200, 1},
  };
  // Densities outside the range are held to its ends: 300 gives black as the highest density, and
  // -5 white as the lowest. Without a density section the colour is the mid grey 0x808080.
  const struct {
    const char* name;
    int default_item;
    std::optional<int32_t> density;
    uint32_t color;
  } cases[] = {
      {"a preset, density 300", 1, 300, 0x000000},
      {"no preset, density -5", 0, -5, 0xFFFFFF},
      {"no density section", 1, std::nullopt, 0x808080},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ModelImage image;
    image.watermark_section(presets, c.default_item);
    // The section is left out, not given some neutral value, because its absence is the case being
    // tested.
    if (c.density) image.range_section("WM_TextDensity", 0, 255, *c.density);
    Built b = build(image);
    const WMInfo& w = b.dev.WmkInfo;
    EXPECT_EQ(w.crColor.get(), c.color);
    EXPECT_EQ(b.dev.wWmkListPos.get(), c.default_item);
    // The comparison with the built-in watermark stops before crColor, since the grey is written
    // whether or not a preset is chosen. The list position is checked above for both kinds of row.
    if (c.default_item == 0) {
      // "WM_None" keeps the image's watermark.
      EXPECT_EQ(std::memcmp(&w, &builtin_oemdev().WmkInfo, offsetof(WMInfo, crColor)), 0);
      continue;
    }
    EXPECT_EQ(wide(w.szWmkTitle, 32), std::u16string(30, u'T'));
    EXPECT_EQ(wide(w.szWmkStr, 129), u"DRAFT");
    EXPECT_EQ(wide(w.szFontName, 32), std::u16string(31, u'F'));
    EXPECT_EQ(w.szFontName[31].get(), u'\0');
    EXPECT_EQ(w.nStyle.get(), 2);
    EXPECT_EQ(w.wSize.get(), 96);
    EXPECT_EQ(w.nAngle.get(), 30);
    // The position is stored unsigned, so a negative offset has to be cast back before it can be
    // compared.
    EXPECT_EQ(static_cast<int32_t>(w.ptWmkPos.x.get()), -100);
    EXPECT_EQ(w.ptWmkPos.y.get(), 200u);
    EXPECT_EQ(w.wFrame.get(), 1);
  }
}

// These sections carry keywords and no values; the numbers expected below come from lists in the
// code that map a keyword to a setting.
TEST(DefaultOEMDev, KeywordDefaultsInTheBuiltInLists) {
  // Makes the same model with a different copy-protect dialog type, so that differences between
  // the two builds come from that type or from the flag.
  const auto model = [](const char* dialog_type) {
    ModelImage image;
    // TYPE1 of the date and page number dialog is what turns nPN_PrintCover to 1 below; a model
    // without it gets 0, as the first test shows.
    image.table_section("FeatureSetting", {{"CopyProtect_DlgType", dialog_type}, {"DateTimePage_DlgType", "TYPE1"}})
        .text_section("ColorSetting", {{"Color_Disable", "Off"}})
        .text_section("Text_RGBColorMatch", {{"Text_Proof", ""}})
        .text_section("Img_Halftone", {{"img_smooth", ""}})
        .text_section("Graphics", {{"Graph_MatchText", ""}})
        .text_section("Graph_Halftone", {{"Graph_HalftoneImage", ""}})
        .text_section("Graph_RGBGray", {{"Graph_BlackOnly", ""}})
        .text_section("Text_RGBProf", {{"Text_PAL", ""}})
        .text_section("Img_RGBProf", {{"Img_sRGB", ""}})
        .text_section("SimulationProf", {{"Simu_DIC", ""}})
        .text_section("MatchPaperColor", {{"MatchPaperColorON", ""}})
        .text_section("EdgeType_op", {{"EdgeD", ""}})
        .text_section("CPE_StringTYPE3_op", {{"CPE_MachineSetting3", ""}})
        .text_section("CPE_CP_Pattern", {{"CPE_CP_Pattern6", ""}})
        .text_section("PrintWithBlack_op", {{"PrnBk_All", ""}})
        .text_section("Smoothing_op", {{"Smoothing_Level3", ""}})
        .text_section("BindingEdge_MFP", {{"RightBinding", ""}});
    return image;
  };
  Built b = build(model("TYPE3"));
  const OEMDEV& d = b.dev;
  EXPECT_EQ(d.nColorMatch, 0);  // "Color_Disable" has no row yet
  EXPECT_EQ(d.ColorChar.nColorChg, 2);
  EXPECT_EQ(d.ColorImage.nScreen, 2);
  EXPECT_EQ(d.nColorGraphics, 0);
  EXPECT_EQ(d.ColorGraphics.nScreen, 4);
  EXPECT_EQ(d.ColorGraphics.nMkBlack, 2);
  // With flag 0 "Text_PAL" is found in the long list. The build with flag 1 does not find it and
  // leaves the built-in number.
  EXPECT_EQ(d.nCharRGBColor.get(), 133);  // the long list
  // The text step read a keyword and left the profile name empty. The graphics step had no section
  // to read, so its built-in name stays.
  EXPECT_EQ(wide(d.CharRGBSc.szProfileName, 41), u"");
  EXPECT_EQ(d.nImageRGBColor.get(), 1);
  EXPECT_EQ(wide(d.GraphRGBSc.szProfileName, 41), u"sRGB");  // no section: as built in
  EXPECT_EQ(d.nSimProfileMode.get(), 5);
  EXPECT_EQ(d.bMatchPaperColor, 1);
  EXPECT_EQ(d.nEdgeType, 2);
  // The stamp default is read because the dialog is TYPE3, the type that also appears in the name
  // of the CPE_StringTYPE3_op section. "CPE_MachineSetting3" sets both this field and the record
  // stamp, and leaves the fixed stamp alone.
  EXPECT_EQ(d.nStampType, 1);
  EXPECT_EQ(d.nRecordStamp, 3);
  EXPECT_EQ(d.nFixedStamp, builtin_oemdev().nFixedStamp);
  EXPECT_EQ(d.nBackPattern, 6);
  EXPECT_EQ(d.nPrintBlack, 1);
  EXPECT_EQ(d.nSmoothing, 3);
  // "RightBinding" is 16 for this model. A four-position model maps its keywords differently, as
  // the orientation test below shows.
  EXPECT_EQ(d.nBinding, 16);
  EXPECT_EQ(d.DateTimePageNo.nPN_PrintCover.get(), 1);
  EXPECT_EQ(d.nFontDownLoad, 0);

  // Another copy-protect dialog never reads the stamp default; flag 1 takes
  // the short RGB lists, in which "Text_PAL" is missing.
  Built other = build(model("TYPE2"), 1);
  EXPECT_EQ(other.dev.nStampType, builtin_oemdev().nStampType);
  EXPECT_EQ(other.dev.nRecordStamp, builtin_oemdev().nRecordStamp);
  EXPECT_EQ(other.dev.nCharRGBColor.get(), builtin_oemdev().nCharRGBColor.get());
  // "Img_sRGB" is in the short list too, so this field is the same with both flags.
  EXPECT_EQ(other.dev.nImageRGBColor.get(), 1);
  // The font download setting follows the flag: 0 in the first build, 1 here.
  EXPECT_EQ(other.dev.nFontDownLoad, 1);
}

// The default entry is "ProfDevice" with value 1. The simulation profile takes it with either
// flag, whereas dwProfSrcType takes it with flag 0 alone.
TEST(DefaultOEMDev, ProfileLocationOnlyForFlagZero) {
  ModelImage image;
  image.option_section("Prof_Location", {{"ProfHost", u"", 0, ""}, {"ProfDevice", u"", 1, ""}}, 1);
  for (int flag : {0, 1}) {
    SCOPED_TRACE(flag);
    Built b = build(image, flag);
    EXPECT_EQ(b.dev.dwProfSrcType.get(), flag == 0 ? 1u : 0u);
    EXPECT_EQ(b.dev.SimProfile.dwSrcType.get(), 1u);  // both builds
  }
}

TEST(DefaultOEMDev, BindingOfFourPositionModelsFollowsTheOrientation) {
  ModelImage image;
  image.table_section("FeatureSetting", {{"BindingEdge", "4Bind"}})
      .text_section("BindingEdge_MFP", {{"TopBinding", ""}});
  // build() is not used here because it starts from the untouched built-in record, and the
  // orientation has to be set before the defaults are worked out.
  auto reader = image.open();
  auto info = BuildModelInfo(*reader.get(), {ModelInfoVariant::UiProc, 1});
  for (int orientation : {1, 2}) {
    SCOPED_TRACE(orientation);
    // A fresh record for each orientation keeps the binding of the first pass from showing up in
    // the second. The model info is shared by both.
    OEMDEV dev = builtin_oemdev();
    dev.nOrientation = static_cast<BYTE>(orientation);
    BuildDefaultOEMDev(*reader.get(), info.get(), 0, std::nullopt, dev);
    // The same "TopBinding" keyword gives 0 for orientation 1 and 2 for orientation 2.
    EXPECT_EQ(dev.nBinding, orientation == 1 ? 0 : 2);
  }
}

// The default index 2 points at "reso1200", but just its keyword is used. The search ignores case
// and finds "Reso1200" at index 1 first, so the numbers come from there and not from the row of
// ones.
TEST(DefaultOEMDev, ResolutionByTheDefaultKeyword) {
  Built b = build(ModelImage().resolution_section(
      "Resolution",
      {ResolutionDef{"Reso600", u"", 600, 600, 848, 24}, ResolutionDef{"Reso1200", u"", 1200, 0x10000 + 1200, 1697, 8},
       ResolutionDef{"reso1200", u"", 1, 1, 1, 1}},
      2));
  EXPECT_EQ(b.dev.byResolution, 1);  // the first entry with the default's keyword
  EXPECT_EQ(b.dev.nResoH.get(), 1200);
  // The entry holds 0x10000 + 1200; the field keeps the low 16 bits, 1200.
  EXPECT_EQ(b.dev.nResoV.get(), 1200);
  EXPECT_EQ(b.dev.nResoHV.get(), 1697);
  EXPECT_EQ(b.dev.nBitsPixel.get(), 24);
}

TEST(DefaultOEMDev, FontTableIsRebuilt) {
  // Starts from a record with stale names, a count of 27 and a number in a slot past the new end,
  // so a step that wrote its own entries and cleared nothing else would be caught.
  OEMDEV dev = builtin_oemdev();
  std::memset(dev.SubTTFontName, 'x', sizeof dev.SubTTFontName);
  dev.SubFontEntryNum = 27;
  dev.SubTTFontNameNumber[20] = 5;
  auto reader = ModelImage().text_section("Property_1", {}).open();
  // The model info is null here: the font table is built without it.
  BuildDefaultOEMDev(*reader.get(), nullptr, 0, std::nullopt, dev);
  EXPECT_EQ(dev.SubFontEntryNum.get(), 9);
  EXPECT_EQ(dev.SubTTFontNameNumber[1].get(), 1059u);
  EXPECT_STREQ(dev.SubTTFontName[1], "Courier New");
  // Nine entries take slots 0 to 8, so slot 9 must be empty and the later slots zero.
  EXPECT_EQ(dev.SubTTFontName[9][0], '\0');
  EXPECT_EQ(dev.SubTTFontNameNumber[20].get(), 0u);
  // Compares the whole array, including the bytes behind each terminator, so none of the old 'x'
  // filling may remain.
  EXPECT_EQ(std::memcmp(dev.SubTTFontName, builtin_oemdev().SubTTFontName, sizeof dev.SubTTFontName), 0);
}

// Broken model data gives the built-in values of what it would have set.
TEST(DefaultOEMDev, DamagedSectionsLeaveTheBuiltInValues) {
  using Damage = ModelImage::Damage;
  // Each row damages one section and names fields that the section would otherwise have set. One
  // bad entry can cost the whole section: with an input tray past the end, the first tray's key is
  // expected to stay built in as well. A bad watermark count leaves the list position alone too.
  const struct {
    const char* name;
    ModelImage image;
    std::optional<std::string_view> paper;
    // Spelled as in oemdev_fields(), with dots and indexes for nested fields.
    std::vector<std::string> fields;
  } cases[] = {
      {"paper entry past the end",
       ModelImage().paper_section({paper("A4", 9, 1, 1, 1), paper("Letter", 1, 2159, 2794, 42)}).damage(Damage::EntryPastEnd),
       "Letter", {"nPaperSize", "sizPaper.cx", "rcMargin.left", "sizInUserDefPaperIN.cx"}},
      {"paper without a default entry", ModelImage().paper_section({paper("A4", 9, 1, 1, 1)}).damage(Damage::NoDefault),
       std::nullopt, {"nPaperSize", "sizPaper.cx", "sizServerPaper.cy"}},
      {"output paper without a default", ModelImage().outpaper_section({{"A3", u"", 8, 2970, 4200, 0, 0}}).damage(Damage::NoDefault),
       std::nullopt, {"nOutPaperSize", "sizOutPaper.cx"}},
      {"media type without a default",
       ModelImage().tray_section("MediaType", {TrayDef{"Plain", u"", 300, 0, ""}}).damage(Damage::NoDefault),
       std::nullopt, {"nMediaType", "PTInfoAuto.nPaperType2"}},
      {"collate without a default",
       ModelImage().tray_section("Collate", {TrayDef{"CollateOn", u"", 1, 1, ""}}).damage(Damage::NoDefault),
       std::nullopt, {"bCollate"}},
      {"input trays with an entry past the end",
       ModelImage().tray_section("InTray", {TrayDef{"InTray1", u"", 257, 1, ""}, TrayDef{"InTray2", u"", 258, 1, ""}})
           .damage(Damage::EntryPastEnd),
       std::nullopt, {"PTInfoEach[0].szKey", "PTInfoEach[1].nValue"}},
      {"watermarks with a count past the file",
       ModelImage().watermark_section({{"WM_Draft", u"Draft", u"DRAFT", u"Arial", 1, 72, 45, 0, 0, 1}}, 0)
           .damage(Damage::CountPastFile),
       std::nullopt, {"WmkInfo.szWmkTitle", "WmkInfo.wSize", "wWmkListPos"}},
      {"watermark entry past the end",
       ModelImage().watermark_section({{"WM_Draft", u"Draft", u"", u"", 1, 72, 45, 0, 0, 1},
                                       {"WM_Draft", u"Again", u"", u"", 1, 60, 45, 0, 0, 1}}, 0)
           .damage(Damage::EntryPastEnd),
       std::nullopt, {"WmkInfo.szWmkTitle", "WmkInfo.wSize"}},
      {"resolutions with a count past the file",
       ModelImage().resolution_section("Resolution", {ResolutionDef{"R", u"", 300, 300, 424, 1}}).damage(Damage::CountPastFile),
       std::nullopt, {"byResolution", "nResoH", "nBitsPixel"}},
      {"cover tray without a default",
       ModelImage().text_section("FCoverTray", {{"FCover_Tray1", ""}}).damage(Damage::NoDefault), std::nullopt,
       {"nFrontCoverTray"}},
      {"colour setting without a default",
       ModelImage().text_section("ColorSetting", {{"Color_Photo", ""}}).damage(Damage::NoDefault), std::nullopt,
       {"nColorMatch"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The paper keyword matters just for the first row, which asks for "Letter", the second entry
    // of its section; the others pass none.
    Built b = build(c.image, 0, c.paper);
    for (const auto& name : c.fields) {
      SCOPED_TRACE(name);
      const OemField* field = nullptr;
      for (const auto& f : oemdev_fields())
        if (f.name == name) field = &f;
      // A name that matches no field would otherwise lead to a null pointer below. Stopping here
      // also keeps a misspelled name in the table from passing as a success.
      ASSERT_NE(field, nullptr);
      // Compared as text through the field's description, so one loop can check numbers and
      // strings alike.
      EXPECT_EQ(format_oemdev_value(b.dev, *field), format_oemdev_value(builtin_oemdev(), *field));
    }
  }
}

}  // namespace
