// The entry rules of colour and quality: the colour mode, resolution,
// toner and density, and the RGB colour matching each preset or the custom
// setting chooses; and the profile code of an RGB-profile item.
#include "entry_rule_rows.h"

namespace entry_rules {

// Although const, this writes to the job settings through the reference from dm(). With custom
// colour, or with nMatchSettings at 1, the settings stay as they are and ColAdj_RGBProf goes out
// directly. Otherwise the preset decides the profile, and its code is stored before the same item
// is emitted.
void Rules::rgb_profile(std::string_view e) const {
  OEMDEV& d = dm();
  if (!custom_color() && d.ColorAdjustMFP.nMatchSettings != 1) {
    // Neither custom colour nor a preset: the entry emits nothing and no field changes.
    if (!c.preset) return;
    const std::string p = preset_item(e);
    // A preset without an item for this entry leaves the stored profile alone, but ColAdj_RGBProf
    // is still emitted below.
    if (!p.empty()) {
      // Names other than the first two end up at the graphics field, so this relies on the rule
      // table calling it for the three profile entries only.
      Le<int16_t>& field = e == "Img_RGBProf"    ? d.nImageRGBColor
                           : e == "Text_RGBProf" ? d.nCharRGBColor
                                                 : d.nGraphicsRGBColor;
      // For "Img_RGBProf" a preset item "Img_sRGB_MS" stores 0x87 in nImageRGBColor, replacing
      // what the settings held.
      field = ProfileCode(p);
    }
  }
  item("ColAdj_RGBProf");
}

namespace {

// Each row pairs an entry name with the rule that picks its item; e is that name and r gives
// access to settings, model and preset. The same setting can read differently per row: nColorMode
// 2 is GrayScale for SelectColor but 2Color for SelectColorMFP. Some rules emit nothing, such as
// TwoColors outside mode 2 or GlossyMode without the model flag. LowDensity shifts the density by
// 6, so -5 gives level 1 and -1 gives level 5; 1 gives level 7 and everything else level 6.
// Without custom colour or preset, Text_Edge and Graph_Edge follow toner saving, while Img_Edge is
// off.
const EntryRow kEntryRules[] = {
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
    {"GlossyMode", RULE({
       if (r.model_flag(&ModelInfo::fsGlossyMode)) r.on_off(r.dm().bGlossyMode, "GlossyModeOFF", "GlossyModeON");
     })},
    {"TonerSave", RULE({ r.item(r.dm().bTonerSave ? "TonerSaveON" : r.dm().bDraftPrint ? "DraftPrintON" : "TonerSaveOFF"); })},
    {"ColAdj_Brightness", RULE({ r.item(e); })},
    {"ColAdj_Contrast", RULE({ r.item(e); })},
    {"Img_RGBProf", RULE({ r.rgb_profile(e); })},
    {"Text_RGBProf", RULE({ r.rgb_profile(e); })},
    {"Graph_RGBProf", RULE({ r.rgb_profile(e); })},
    {"Img_RGBColorMatch", RULE({
       r.preset_or(e, [&] {
         // Value 1 has no test of its own: it shares Img_Photographic with every value above 3, so
         // an unknown setting still yields a valid item.
         const BYTE v = r.dm().ColorImage.nColorChg;
         r.item(v == 0 ? "Img_Vivid" : v == 2 ? "Img_Proof" : v == 3 ? "Img_Match" : "Img_Photographic");
       });
     })},
    {"Text_RGBColorMatch", RULE({
       r.preset_or(e, [&] {
         // Text has its own nColorChg on the same scale as images, so the two can differ within
         // one job.
         const BYTE v = r.dm().ColorChar.nColorChg;
         r.item(v == 0 ? "Text_Vivid" : v == 2 ? "Text_Proof" : v == 3 ? "Text_Match" : "Text_Photographic");
       });
     })},
    {"Graph_RGBColorMatch", RULE({
       r.preset_or(e, [&] {
         // Graphics use the same scale too; a change to the meaning of a value has to be made in
         // all three rules.
         const BYTE v = r.dm().ColorGraphics.nColorChg;
         r.item(v == 0 ? "Graph_Vivid" : v == 2 ? "Graph_Proof" : v == 3 ? "Graph_Match" : "Graph_Photographic");
       });
     })},
    {"Img_RGBGray", RULE({
       r.preset_or(e, [&] {
         // Here 0 is four colours and 1 is Img_BandG, and anything from 2 up counts as black only.
         // XPS_Sim_Black in the colour rule treats its unknown values the other way, as four
         // colours.
         const BYTE v = r.dm().ColorImage.nMkBlack;
         r.item(v == 0 ? "Img_4Color" : v == 1 ? "Img_BandG" : "Img_BlackOnly");
       });
     })},
    {"Text_RGBGray", RULE({
       r.preset_or(e, [&] {
         // Same reading as for images, taken from the text settings: 2 gives Text_BlackOnly.
         const BYTE v = r.dm().ColorChar.nMkBlack;
         r.item(v == 0 ? "Text_4Color" : v == 1 ? "Text_BandG" : "Text_BlackOnly");
       });
     })},
    {"Graph_RGBGray", RULE({
       r.preset_or(e, [&] {
         // Same reading again, from the graphics settings.
         const BYTE v = r.dm().ColorGraphics.nMkBlack;
         r.item(v == 0 ? "Graph_4Color" : v == 1 ? "Graph_BandG" : "Graph_BlackOnly");
       });
     })},
    {"Img_Halftone", RULE({
       r.preset_or(e, [&] {
         // The scale runs from fine to smooth: 0 is UltraDetail, 1 is Detail, and 2 or more is
         // Smooth.
         const BYTE v = r.dm().ColorImage.nScreen;
         r.item(v == 1 ? "Img_Detail" : v == 0 ? "Img_UltraDetail" : "Img_Smooth");
       });
     })},
    {"Text_Halftone", RULE({
       r.preset_or(e, [&] {
         // An nScreen of 0 means UltraDetail, not "unset", so a zeroed text setting selects the
         // finest screen.
         const BYTE v = r.dm().ColorChar.nScreen;
         r.item(v == 1 ? "Text_Detail" : v == 0 ? "Text_UltraDetail" : "Text_Smooth");
       });
     })},
    {"Graph_Halftone", RULE({
       r.preset_or(e, [&] {
         // As for text and images, values beyond 1 all give the smooth screen.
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

}  // namespace

// The span refers to a static table, so callers may keep it for the life of the module.
std::span<const EntryRow> color_entry_rules() { return kEntryRules; }

}  // namespace entry_rules

// Strips one of the three area prefixes and looks the rest up by exact, case-sensitive name.
// "Text_PAL" loses "Text_" and gives 0x85; a bare "PAL" has no prefix and gives 1.
int16_t ProfileCode(std::string_view item) {
  for (std::string_view prefix : {"Img_", "Text_", "Graph_"}) {
    // An item shorter than the prefix is compared as it is and simply fails to match, so an empty
    // item needs no test of its own.
    if (item.substr(0, prefix.size()) != prefix) continue;
    const std::string_view tail = item.substr(prefix.size());
    static constexpr std::pair<std::string_view, int16_t> kCodes[] = {
        {"DeviceRGB", 0},           {"AdobeRGB1998", 0x80},   {"AppleRGB", 0x81},     {"CIERGB", 0x82},
        {"ColorMatchRGB", 0x83},    {"NTSC1953", 0x84},       {"PAL", 0x85},          {"SMPTE_C", 0x86},
        {"sRGB_MS", 0x87},          {"WideGamutRGB", 0x88},   {"SMPTE_240M", 0x89},   {"EFIRGB", 0x8A},
        {"sRGB_Standard", 0x8B},    {"ProPhotoRGB", 0x8C},    {"BlueAdjust", 0x8D},
    };
    // A miss here lets the outer loop go on, which cannot match again because no item starts with
    // two of these prefixes.
    for (const auto& [name, code] : kCodes)
      if (name == tail) return code;
  }
  // The code for an unknown name is 1, which is not in the table; 0 would have meant DeviceRGB.
  return 1;
}
