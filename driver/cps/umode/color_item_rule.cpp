// The colour rule, applied after the entry rules: the "XPS_" entries and a
// fixed list of colour, quality and finishing entries.
#include "entry_rule_rows.h"

#include <common/rules/binding_rules.h>

#include <iterator>

using namespace entry_rules;

// Decides which entries belong to SelectColorItem. A non-"XPS_" entry handled there must also be
// listed here, exactly as spelled.
bool IsColorEntry(std::string_view e) {
  static constexpr std::string_view kNames[] = {"ColorSetting",      "ColAdj_PureBlack", "ColAdj_Screen",
                                                "ColAdj_MatchBalance", "ColAdj_ScreenSmooth", "ColAdj_Smoothing",
                                                "QualityAdjustMode", "RectOutMode",      "PerfectBindMode",
                                                "TABImageShift",     "Staple"};
  // The prefix alone is enough, so an "XPS_" name without a branch below also counts as a colour
  // entry, and SelectColorItem then emits nothing for it.
  return e.substr(0, 4) == "XPS_" || listed(kNames, e);
}

// Matches the entry name against one branch after another and emits what the settings call for.
// Two branches also change the settings: the simulation profile and the destination profiles.
void SelectColorItem(EntryRuleContext& ctx, std::string_view e, const ItemSink& emit) {
  const Rules r{ctx, emit};
  OEMDEV& d = ctx.dm;
  const BYTE ms = d.ColorAdjustMFP.nMatchSettings;
  // Custom colour is reached in two ways: colour match 8, which is "Color_Custom" in kModes below,
  // or separate match settings.
  const bool custom = d.nColorMatch == 8 || ms == 1;
  if (e == "XPS_SimulatioProfile") {
    // A simulation mode left over from an earlier custom setting must not remain once custom
    // colour is off, so it is cleared before the item goes out.
    if (!custom) d.nSimProfileMode = 0;
    r.item("ColAdj_SimProf");
  } else if (e == "XPS_Sim_Black") {
    const int16_t g = d.nSimCMYKGray.get();
    r.item(!custom ? "ColAdj_Simu_4Color" : g == 1 ? "ColAdj_Simu_BandG" : g == 2 ? "ColAdj_Simu_BlackOnly" : "ColAdj_Simu_4Color");
  } else if (e == "XPS_SimIntent") {
    r.item(custom && d.bMatchPaperColor == 1 ? "ColAdj_MatchPaperColorON" : "ColAdj_MatchPaperColorOFF");
  } else if (e == "XPS_DestinationProf_Text" || e == "XPS_DestinationProf_Img" || e == "XPS_DestinationProf_Graph") {
    // With custom colour the user's own destination profile stands, and nothing in the settings is
    // touched.
    if (custom) return r.item("ColAdj_DestinationProf");
    if (!ctx.preset) return;
    ProfileEntry& dest = e == "XPS_DestinationProf_Text" ? d.CharDestSc
                         : e == "XPS_DestinationProf_Img" ? d.ImageDestSc
                                                          : d.GraphDestSc;
    // Cleared before the preset is asked, so the source type is reset even when the preset has no
    // item and nothing is emitted.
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
    // This setting wins over nDuplex: the job is one-sided whatever duplex value is stored.
    if (d.bMusenToji) return r.item("OneSided");
    if (d.nDuplex == 2) {
      const int32_t b = GetBindingEdge(ctx.model, d.nOrientation, d);
      const int32_t o = GetJobSheetOrientation(ctx.model, d.nOrientation, d);
      // These five binding edges form one group, and the sheet orientation decides which way the
      // group is read. Edge 2 gives TwoSidedLongEdge when the orientation is 2 and
      // TwoSidedShortEdge otherwise; edge 0 gives the opposite in both cases.
      const bool long_side = b == 2 || b == 3 || b == 6 || b == 7 || b == 17;
      if (o == 2) return r.item(b == 0 || b == 1 ? "TwoSidedShortEdge" : long_side ? "TwoSidedLongEdge" : "TwoSidedShortEdge");
      return r.item(long_side ? "TwoSidedShortEdge" : "TwoSidedLongEdge");
    }
    // Value 2 has already returned above, so 0, 1 and unknown values are what become OneSided.
    r.item(d.nDuplex == 3 || d.nDuplex == 4 ? "TwoSidedShortEdge" : "OneSided");
  } else if (e == "XPS_OutputColor") {
    // Only mode 1 is gray here; two-colour mode 2 is sent as Color8bit.
    r.item(d.nColorMode == 1 ? "Gray8bit" : "Color8bit");
  } else if (e == "XPS_ColAdj_Screen") {
    r.item(d.nColorPattern == 1 ? "OT_ScreenGrad" : "OT_ScreenHiRes");
  } else if (e == "XPS_Resolution") {
    // The index points into the model's own resolution table, so both must come from the same
    // model. No match emits nothing.
    if (const auto i = FindResolutionIndex(ctx.model, d)) r.item(table_rows(ctx.model->pResolution.get())[*i].head.szKeyword);
  } else if (e == "ColorSetting") {
    static constexpr std::string_view kModes[] = {"Color_Auto", "Color_Doc", "Color_Photo", "Color_Presen", "Color_DTP",
                                                  "Color_Web",  "Color_CAD", "Color_ICM",   "Color_Custom", "Color_Disable"};
    // The bound keeps a value of 10 or more from reading past the table; such a value emits no
    // item.
    if (d.nColorMatch < std::size(kModes)) r.item(kModes[d.nColorMatch]);
  } else if (e == "ColAdj_Smoothing") {
    const auto smooth = [&](int8_t v, std::string_view tail) {
      static constexpr std::string_view kSmooth[] = {"OT_Smooth_OFF", "OT_SmoothDark", "OT_SmoothMedium", "OT_SmoothLight"};
      // The names start at value 1, hence the shift: 2 picks OT_SmoothDark. 0 and anything outside
      // 1 to 4 is automatic.
      r.joined(v >= 1 && v <= 4 ? kSmooth[v - 1] : "OT_SmoothAuto", tail);
    };
    // Match settings 0 use one value for the whole page and an empty tail. Setting 1 uses the
    // photo value with tail "2", and only if the model flag is 1; there is no text item for
    // smoothing.
    if (ms == 0) smooth(d.ColorAdjustMFP.OthersAll.nSmoothing, "");
    else if (ms == 1 && r.model_flag(&ModelInfo::fsColAdj_Smoothing) == 1) smooth(d.ColorAdjustMFP.EachPhoto.Others.nSmoothing, "2");
  } else if (e == "ColAdj_PureBlack") {
    const auto pure = [&](int8_t v, std::string_view tail) {
      r.joined(v == 1 ? "OT_PureBlack_OFF" : v == 2 ? "OT_PureBlack_ON" : "OT_Auto", tail);
    };
    if (ms == 0) pure(d.ColorAdjustMFP.OthersAll.nPureBlack, "");
    else if (ms == 1) {
      // One entry emits two items here, told apart by their tails: "1" for text, then "2" for
      // photos.
      pure(d.ColorAdjustMFP.EachText.Others.nPureBlack, "1");
      pure(d.ColorAdjustMFP.EachPhoto.Others.nPureBlack, "2");
    }
  } else if (e == "ColAdj_Screen") {
    const auto screen = [&](int8_t v, std::string_view tail) {
      r.joined(v == 1 ? "OT_ScreenGrad" : v == 2 ? "OT_ScreenReso" : v == 3 ? "OT_ScreenHiRes" : "OT_ScreenAuto", tail);
    };
    // The same split as for pure black: one untailed item for setting 0, a text and a photo item
    // for setting 1, nothing for other settings.
    if (ms == 0) screen(d.ColorAdjustMFP.OthersAll.nScreen, "");
    else if (ms == 1) {
      screen(d.ColorAdjustMFP.EachText.Others.nScreen, "1");
      screen(d.ColorAdjustMFP.EachPhoto.Others.nScreen, "2");
    }
  } else if (e == "ColAdj_MatchBalance") {
    const int8_t v = d.ColorAdjustMFP.EachEtc.nMatchBalance;
    // Only separate match settings have a balance; value 2 and unknown values both give the text
    // variant.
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
    // The staple position has to be in the model's table. Stapling switched off, a missing model
    // or a mode without a row all end at StapleOFF.
    if (d.bStaple && ctx.model)
      for (const FinishingItem& row : table_rows(ctx.model->pStaple.get()))
        if (row.head.nValue == d.nStapleMode) return r.item(row.head.szKeyword);
    r.item("StapleOFF");
  }
}
