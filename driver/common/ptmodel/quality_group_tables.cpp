// The Quality group: colour modes and colour adjustment, resolution and
// rendering, colour profiles.
// Generated once from the table text, then reviewed; edit it as source.
#include <common/ptmodel/print_ticket_tables.h>
#include <common/ptmodel/group_table_source.h>

#include <iterator>

namespace tc = table_checks;

// Ties the Quality group's print ticket names to numbers and places in the settings record. The
// option map turns a feature's option names into stored values, the feature list says whether a
// name has options or takes a parameter, the field rows say where its value sits, and the
// parameter definitions give its range. The JobZQdm name is the key that joins the tables, so it
// must be spelled alike wherever it is used. Nothing here runs: the static_asserts cross-check the
// tables during compilation, so an edit to one table often needs matching edits in others and in
// the expected counts.
constexpr OptionMapRow QualityOptionMap[] = {
    {"JobZQdmPrintQualityColorMode", kFeatureRowValue, "SelectColor"},  // 0
    {"FullColor", 0, "FullColor"},
    {"Grayscale", 1, "Grayscale"},
    {"2Color", 2, "2Color"},
    {"JobZQdmPrintQualityColormatchingType", kFeatureRowValue, "ColorSetting"},  // 4
    {"Auto", 0, "Color_Auto"},
    {"Doc", 1, "Color_Doc"},
    {"Photo", 2, "Color_Photo"},
    {"Presen", 3, "Color_Presen"},
    {"DTP", 4, "Color_DTP"},
    {"Web", 5, "Color_Web"},
    {"CAD", 6, "Color_CAD"},
    {"ICM", 7, "Color_ICM"},
    {"Custom", 8, "Color_Custom"},
    {"Disable", 9, "Color_Disable"},
    {"JobZQdmPrintQualityColoradjustObject", kFeatureRowValue, "ColAdj_Object"},  // 15
    {"AllObject", 0, "ColAdj_AllObject"},
    {"EachObject", 1, "ColAdj_EachObject"},
    {"JobZQdmPrintQualityColoradjustTarget", kFeatureRowValue, "ColAdj_EachObject"},  // 18
    {"Text", 0, "CM_ObjectText"},
    {"Photo", 1, "CM_ObjectPhoto"},
    {"Figure", 2, "CM_ObjectFigure"},
    {"JobZQdmPrintQualityColoradjustColormatchingType", kFeatureRowValue, "ColAdj_ColorMatchType"},  // 22
    {"Auto", 0, "CM_TypeAuto"},
    {"Vivid", 1, "CM_TypeVivid"},
    {"Photo", 2, "CM_TypePhoto"},
    {"Color", 3, "CM_TypeColor"},
    {"JobZQdmPrintQualityColoradjustPureblack", kFeatureRowValue, "ColAdj_PureBlack"},  // 27
    {"Auto", 0, "OT_Auto"},
    {"OFF", 1, "OT_PureBlack_OFF"},
    {"ON", 2, "OT_PureBlack_ON"},
    {"JobZQdmPrintQualityColoradjustScreen", kFeatureRowValue, "ColAdj_Screen"},  // 31
    {"Auto", 0, "OT_ScreenAuto"},
    {"Gradation", 1, "OT_ScreenGrad"},
    {"Resolution", 2, "OT_ScreenReso"},
    {"Text", 3, "OT_ScreenHiReso"},
    {"JobZQdmPrintQualityColoradjustSmoothing", kFeatureRowValue, "ColAdj_Smoothing"},  // 36
    {"Auto", 0, "OT_SmoothAuto"},
    {"OFF", 1, "OT_Smooth_OFF"},
    {"Dark", 2, "OT_SmoothDark"},
    {"Medium", 3, "OT_SmoothMedium"},
    {"Light", 4, "OT_SmoothLight"},
    {"JobZQdmPrintQualityColoradjustColormatchingTypeForText", kFeatureRowValue, "ColAdj_ColorMatchType"},  // 42
    {"Auto", 0, "CM_TypeAuto"},
    {"Vivid", 1, "CM_TypeVivid"},
    {"Photo", 2, "CM_TypePhoto"},
    {"Color", 3, "CM_TypeColor"},
    {"JobZQdmPrintQualityColoradjustPureblackForText", kFeatureRowValue, "ColAdj_PureBlack"},  // 47
    {"Auto", 0, "OT_Auto"},
    {"OFF", 1, "OT_PureBlack_OFF"},
    {"ON", 2, "OT_PureBlack_ON"},
    {"JobZQdmPrintQualityColoradjustScreenForText", kFeatureRowValue, "ColAdj_Screen"},  // 51
    {"Auto", 0, "OT_ScreenAuto"},
    {"Gradation", 1, "OT_ScreenGrad"},
    {"Resolution", 2, "OT_ScreenReso"},
    {"Text", 3, "OT_ScreenHiReso"},
    {"JobZQdmPrintQualityColoradjustSmoothingForText", kFeatureRowValue, "ColAdj_Smoothing"},  // 56
    {"Auto", 0, "OT_SmoothAuto"},
    {"OFF", 1, "OT_Smooth_OFF"},
    {"Dark", 2, "OT_SmoothDark"},
    {"Medium", 3, "OT_SmoothMedium"},
    {"Light", 4, "OT_SmoothLight"},
    {"JobZQdmPrintQualityColoradjustColormatchingTypeForPhoto", kFeatureRowValue, "ColAdj_ColorMatchType"},  // 62
    {"Auto", 0, "CM_TypeAuto"},
    {"Vivid", 1, "CM_TypeVivid"},
    {"Photo", 2, "CM_TypePhoto"},
    {"Color", 3, "CM_TypeColor"},
    {"JobZQdmPrintQualityColoradjustPureblackForPhoto", kFeatureRowValue, "ColAdj_PureBlack"},  // 67
    {"Auto", 0, "OT_Auto"},
    {"OFF", 1, "OT_PureBlack_OFF"},
    {"ON", 2, "OT_PureBlack_ON"},
    {"JobZQdmPrintQualityColoradjustScreenForPhoto", kFeatureRowValue, "ColAdj_Screen"},  // 71
    {"Auto", 0, "OT_ScreenAuto"},
    {"Gradation", 1, "OT_ScreenGrad"},
    {"Resolution", 2, "OT_ScreenReso"},
    {"Text", 3, "OT_ScreenHiReso"},
    {"JobZQdmPrintQualityColoradjustSmoothingForPhoto", kFeatureRowValue, "ColAdj_Smoothing"},  // 76
    {"Auto", 0, "OT_SmoothAuto"},
    {"OFF", 1, "OT_Smooth_OFF"},
    {"Dark", 2, "OT_SmoothDark"},
    {"Medium", 3, "OT_SmoothMedium"},
    {"Light", 4, "OT_SmoothLight"},
    {"JobZQdmPrintQualityColoradjustColormatchingColorbalanceForGraph", kFeatureRowValue, "ColAdj_MatchBalance"},  // 82
    {"Auto", 1, "Each_MB_Auto"},
    {"Text", 2, "Each_MB_Text"},
    {"Photo", 3, "Each_MB_Photo"},
    {"JobZQdmPrintQualityColoradjustScreenSmoothingForGraph", kFeatureRowValue, "ColAdj_ScreenSmooth"},  // 86
    {"Auto", 1, "Each_SS_Auto"},
    {"Text", 2, "Each_SS_Text"},
    {"Photo", 3, "Each_SS_Photo"},
    {"JobZQdmPrintQualityColorMode2Color", kFeatureRowValue, "TwoColors"},  // 90
    {"BlackRed", 0, "BlackRed"},
    {"BlackGreen", 1, "BlackGreen"},
    {"BlackBlue", 2, "BlackBlue"},
    {"BlackCyan", 3, "BlackCyan"},
    {"BlackMagenta", 4, "BlackMagenta"},
    {"BlackYellow", 5, "BlackYellow"},
    {"JobZQdmPrintQualityICMMethod", kFeatureRowValue, "ICM_Method"},  // 97
    {"Host", 2, "ICM_Host"},
    {"Printer", 3, "ICM_Printer"},
    {"PrinterCalib", 4, "ICM_PrinterCalib"},
    {"JobZQdmPrintQualityICMTarget", kFeatureRowValue, "ICM_Intent"},  // 101
    {"Pictures", 2, "ICM_Pictures"},
    {"Graphics", 1, "ICM_Graphics"},
    {"Proof", 3, "ICM_Proof"},
    {"Match", 4, "ICM_Match"},
    {"JobZQdmPrintQualityResolution", kFeatureRowValue, "Resolution"},  // 106
    {"1200dpi_3", 0, "1200dpi_3"},
    {"1200dpi_2", 1, "1200dpi_2"},
    {"1200dpi_1", 2, "1200dpi_1"},
    {"1200dpi1bit", 3, "1200dpi_8bit"},
    {"600dpi8bit", 4, "600dpi_8bit"},
    {"600dpi4bit", 5, "600dpi_4bit"},
    {"600dpi1bit", 6, "600dpi_1bit"},
    {"300dpi", 7, "300dpi"},
    {"200dpi", 8, "200dpi"},
    {"JobZQdmPrintQualityPattern", kFeatureRowValue, "Pattern"},  // 116
    {"Fine", 0, "Pattern_Fine"},
    {"Coarse", 1, "Pattern_Coarse"},
    {"JobZQdmPrintQualityImageCompression", kFeatureRowValue, "ImageCompression"},  // 119
    {"DeltaRow", 3, "Comp_DeltaRow"},
    {"JPEG", 4, "Comp_JPEG"},
    {"JobZQdmPrintQualityTonerSave", kFeatureRowValue, "TonerSave"},  // 122
    {"OFF", 0, "TonerSaveOFF"},
    {"ON", 1, "TonerSaveON"},
    {"JobZQdmPrintQualityGlossyMode", kFeatureRowValue, "GlossyMode"},  // 125
    {"OFF", 0, "GlossyModeOFF"},
    {"ON", 1, "GlossyModeON"},
    {"JobZQdmPoint4Character", kFeatureRowValue, "Point4Character"},  // 128
    {"OFF", 0, "Point4CharacterOFF"},
    {"ON", 1, "Point4CharacterON"},
    {"JobZQdmDiminBarcode", kFeatureRowValue, "DiminBarcode"},  // 131
    {"OFF", 0, "DiminBarcodeOFF"},
    {"ON", 1, "DiminBarcodeON"},
    {"JobZQdmPrintQualityColorSeparation", kFeatureRowValue, "ColorSeparation"},  // 134
    {"OFF", 0, "ColorSeparationOFF"},
    {"ON", 1, "ColorSeparationON"},
    {"JobZQdmSmoothing", kFeatureRowValue, "Smoothing"},  // 137
    {"OFF", 0, "SmoothingOFF"},
    {"ON", 1, "SmoothingON"},
    {"JobZQdmSmoothingType", kFeatureRowValue, "Smoothing_op"},  // 140
    {"TYPE1", 0, "Smooth_TYPE1"},
    {"TYPE2", 1, "Smooth_TYPE2"},
    {"TYPE3", 2, "Smooth_TYPE3"},
    {"JobZQdmDraftPrint", kFeatureRowValue, "Dnst_DraftPrint"},  // 144
    {"OFF", 0, "Dnst_DraftPrintOFF"},
    {"ON", 1, "Dnst_DraftPrintON"},
    {"JobZQdmThinning", kFeatureRowValue, "Thinning"},  // 147
    {"OFF", 0, "ThinningOFF"},
    {"ON", 1, "ThinningON"},
    {"JobZQdmThinningType", kFeatureRowValue, "Thinning_op"},  // 150
    {"LEVEL1", 0, "Thinning_LEVEL1"},
    {"LEVEL2", 1, "Thinning_LEVEL2"},
    {"LEVEL3", 2, "Thinning_LEVEL3"},
    {"LEVEL4", 3, "Thinning_LEVEL4"},
    {"JobZQdmPrintWithBlack", kFeatureRowValue, "PrintWithBlack"},  // 155
    {"OFF", 0, "PrintWithBlackOFF"},
    {"ON", 1, "PrintWithBlackON"},
    {"JobZQdmPrintWithBlackTarget", kFeatureRowValue, "PrintWithBlack_op"},  // 158
    {"TextAndGraphics", 0, "PrnBk_TextAndGraphics"},
    {"All", 1, "PrnBk_All"},
    {"Text", 2, "PrnBk_Text"},
    {"JobZQdmEdgeEmphasis", kFeatureRowValue, "EdgeType"},  // 162
    {"OFF", 0, "EdgeTypeOFF"},
    {"ON", 1, "EdgeTypeON"},
    {"JobZQdmEdgeEmphasisType", kFeatureRowValue, "EdgeType_op"},  // 165
    {"B", 0, "EdgeB"},
    {"C", 1, "EdgeC"},
    {"D", 2, "EdgeD"},
    {"JobZQdmPrintQualityColoradjustImageRGBColorMatch", kFeatureRowValue, "Img_RGBColorMatch"},  // 169
    {"Vivid", 0, "Img_Vivid"},
    {"PhotoGraphic", 1, "Img_Photographic"},
    {"Proof", 2, "Img_Proof"},
    {"Match", 3, "Img_Match"},
    {"JobZQdmPrintQualityColoradjustImageScreen", kFeatureRowValue, "Img_Halftone"},  // 174
    {"UltraDetail", 0, "Img_UltraDetail"},
    {"Detail", 1, "Img_Detail"},
    {"Smooth", 2, "Img_Smooth"},
    {"JobZQdmPrintQualityColoradjustImageRGBGray", kFeatureRowValue, "Img_RGBGray"},  // 178
    {"4Color", 0, "Img_4Color"},
    {"BandBlack", 1, "Img_BandG"},
    {"BlackOnly", 2, "Img_BlackOnly"},
    {"JobZQdmPrintQualityColoradjustTextRGBColorMatch", kFeatureRowValue, "Text_RGBColorMatch"},  // 182
    {"Vivid", 0, "Text_Vivid"},
    {"PhotoGraphic", 1, "Text_Photographic"},
    {"Proof", 2, "Text_Proof"},
    {"Match", 3, "Text_Match"},
    {"JobZQdmPrintQualityColoradjustTextScreen", kFeatureRowValue, "Text_Halftone"},  // 187
    {"UltraDetail", 0, "Text_UltraDetail"},
    {"Detail", 1, "Text_Detail"},
    {"Smooth", 2, "Text_Smooth"},
    {"JobZQdmPrintQualityColoradjustTextRGBGray", kFeatureRowValue, "Text_RGBGray"},  // 191
    {"4Color", 0, "Text_4Color"},
    {"BandBlack", 1, "Text_BandG"},
    {"BlackOnly", 2, "Text_BlackOnly"},
    {"JobZQdmPrintQualityColoradjustGraphRGBColorMatch", kFeatureRowValue, "Graph_RGBColorMatch"},  // 195
    {"Vivid", 0, "Graph_Vivid"},
    {"PhotoGraphic", 1, "Graph_Photographic"},
    {"Proof", 2, "Graph_Proof"},
    {"Match", 3, "Graph_Match"},
    {"JobZQdmPrintQualityColoradjustGraphScreen", kFeatureRowValue, "Graph_Halftone"},  // 200
    {"UltraDetail", 0, "Graph_UltraDetail"},
    {"Detail", 1, "Graph_Detail"},
    {"Smooth", 2, "Graph_Smooth"},
    {"Text", 3, "Graph_HalftoneText"},
    {"Image", 4, "Graph_HalftoneImage"},
    {"JobZQdmPrintQualityColoradjustGraphRGBGray", kFeatureRowValue, "Graph_RGBGray"},  // 206
    {"4Color", 0, "Graph_4Color"},
    {"BandBlack", 1, "Graph_BandG"},
    {"BlackOnly", 2, "Graph_BlackOnly"},
    {"JobZQdmPrintQualityColoradjustGraphicsType", kFeatureRowValue, "Graphics"},  // 210
    {"MatchText", 0, "Graph_MatchText"},
    {"MatchImage", 1, "Graph_MatchImage"},
    {"JobZQdmPrintQualityColoradjustSimulationProfileMode", kFeatureRowValue, "SimulationProf"},  // 213
    {"None", 0, "Simu_None"},
    {"SWOP", 1, "Simu_SWOP"},
    {"Euroscale", 2, "Simu_Euroscale"},
    {"CommercialPress", 3, "Simu_CommercialPress"},
    {"TOYO", 4, "Simu_TOYO"},
    {"DIC", 5, "Simu_DIC"},
    {"JobZQdmPrintQualityColoradjustRGBColorProfileModeForPhoto", kFeatureRowValue, "Img_RGBProf"},  // 220
    {"DeviceRGB", 0, "Img_DeviceRGB"},
    {"sRGB", 1, "Img_sRGB"},
    {"AdobeRGB1998", 128, "Img_AdobeRGB1998"},
    {"AppleRGB", 129, "Img_AppleRGB"},
    {"CIERGB", 130, "Img_CIERGB"},
    {"ColorMatchRGB", 131, "Img_ColorMatchRGB"},
    {"NTSC1953", 132, "Img_NTSC1953"},
    {"PAL", 133, "Img_PAL"},
    {"SMPTE_C", 134, "Img_SMPTE_C"},
    {"sRGB_MS", 135, "Img_sRGB_MS"},
    {"WideGamutRGB", 136, "Img_WideGamutRGB"},
    {"SMPTE_240M", 137, "Img_SMPTE_240M"},
    {"EFIRGB", 138, "Img_EFIRGB"},
    {"sRGB_Standard", 139, "Img_sRGB_Standard"},
    {"ProPhotoRGB", 140, "Img_ProPhotoRGB"},
    {"BlueAdjust", 141, "Img_BlueAdjust"},
    {"JobZQdmPrintQualityColoradjustRGBColorProfileModeForGraph", kFeatureRowValue, "Graph_RGBProf"},  // 237
    {"DeviceRGB", 0, "Graph_DeviceRGB"},
    {"sRGB", 1, "Graph_sRGB"},
    {"AdobeRGB1998", 128, "Graph_AdobeRGB1998"},
    {"AppleRGB", 129, "Graph_AppleRGB"},
    {"CIERGB", 130, "Graph_CIERGB"},
    {"ColorMatchRGB", 131, "Graph_ColorMatchRGB"},
    {"NTSC1953", 132, "Graph_NTSC1953"},
    {"PAL", 133, "Graph_PAL"},
    {"SMPTE_C", 134, "Graph_SMPTE_C"},
    {"sRGB_MS", 135, "Graph_sRGB_MS"},
    {"WideGamutRGB", 136, "Graph_WideGamutRGB"},
    {"SMPTE_240M", 137, "Graph_SMPTE_240M"},
    {"EFIRGB", 138, "Graph_EFIRGB"},
    {"sRGB_Standard", 139, "Graph_sRGB_Standard"},
    {"ProPhotoRGB", 140, "Graph_ProPhotoRGB"},
    {"BlueAdjust", 141, "Graph_BlueAdjust"},
    {"JobZQdmPrintQualityColoradjustRGBColorProfileModeForText", kFeatureRowValue, "Text_RGBProf"},  // 254
    {"DeviceRGB", 0, "Text_DeviceRGB"},
    {"sRGB", 1, "Text_sRGB"},
    {"AdobeRGB1998", 128, "Text_AdobeRGB1998"},
    {"AppleRGB", 129, "Text_AppleRGB"},
    {"CIERGB", 130, "Text_CIERGB"},
    {"ColorMatchRGB", 131, "Text_ColorMatchRGB"},
    {"NTSC1953", 132, "Text_NTSC1953"},
    {"PAL", 133, "Text_PAL"},
    {"SMPTE_C", 134, "Text_SMPTE_C"},
    {"sRGB_MS", 135, "Text_sRGB_MS"},
    {"WideGamutRGB", 136, "Text_WideGamutRGB"},
    {"SMPTE_240M", 137, "Text_SMPTE_240M"},
    {"EFIRGB", 138, "Text_EFIRGB"},
    {"sRGB_Standard", 139, "Text_sRGB_Standard"},
    {"ProPhotoRGB", 140, "Text_ProPhotoRGB"},
    {"BlueAdjust", 141, "Text_BlueAdjust"},
    {"JobZQdmPrintQualityColoradjustDestinationProfileModeForText", kFeatureRowValue, "Text_Destination"},  // 271
    {"Auto", 0, "Text_DestAuto"},
    {"JobZQdmPrintQualityColoradjustDestinationProfileModeForPhoto", kFeatureRowValue, "Img_Destination"},  // 273
    {"Auto", 0, "Img_DestAuto"},
    {"JobZQdmPrintQualityColoradjustDestinationProfileModeForGraph", kFeatureRowValue, "Graph_Destination"},  // 275
    {"Auto", 0, "Graph_DestAuto"},
    {"JobZQdmPrintQualityColoradjustDestinationLocationForText", kFeatureRowValue, "Prof_Location"},  // 277
    {"HDD", 0, "Prof_HDD"},
    {"Flash", 1, "Prof_Flash"},
    {"Memory", 2, "Prof_Memory"},
    {"MemoryCard", 3, "Prof_MemoryCard1"},
    {"JobZQdmPrintQualityColoradjustDestinationLocationForPhoto", kFeatureRowValue, "Prof_Location"},  // 282
    {"HDD", 0, "Prof_HDD"},
    {"Flash", 1, "Prof_Flash"},
    {"Memory", 2, "Prof_Memory"},
    {"MemoryCard", 3, "Prof_MemoryCard1"},
    {"JobZQdmPrintQualityColoradjustDestinationLocationForGraph", kFeatureRowValue, "Prof_Location"},  // 287
    {"HDD", 0, "Prof_HDD"},
    {"Flash", 1, "Prof_Flash"},
    {"Memory", 2, "Prof_Memory"},
    {"MemoryCard", 3, "Prof_MemoryCard1"},
    {"JobZQdmPrintQualityColoradjustImageEdgeEnhance", kFeatureRowValue, "Img_Edge"},  // 292
    {"OFF", 0, "Img_EdgeOFF"},
    {"ON", 1, "Img_EdgeON"},
    {"JobZQdmPrintQualityColoradjustTextEdgeEnhance", kFeatureRowValue, "Text_Edge"},  // 295
    {"OFF", 0, "Text_EdgeOFF"},
    {"ON", 1, "Text_EdgeON"},
    {"JobZQdmPrintQualityColoradjustGraphEdgeEnhance", kFeatureRowValue, "Graph_Edge"},  // 298
    {"OFF", 0, "Graph_EdgeOFF"},
    {"ON", 1, "Graph_EdgeON"},
    {"JobZQdmPrintQualityColoradjustSimulationMatchPaperColor", kFeatureRowValue, "MatchPaperColor"},  // 301
    {"OFF", 0, "MatchPaperColorOFF"},
    {"ON", 1, "MatchPaperColorON"},
    {"JobZQdmPrintQualityColoradjustSimulationCMYKGray", kFeatureRowValue, "Simu_CMYKGray"},  // 304
    {"4Color", 0, "Simu_4Color"},
    {"BandG", 1, "Simu_BandG"},
    {"BlackOnly", 2, "Simu_BlackOnly"},
    {},  // 308
};

// The number in the third column has two meanings. A positive one is the count of option rows
// under that name in the option map: JobZQdmPrintQualityColorMode has 3, for FullColor, Grayscale
// and 2Color. A negative one marks a parameter and gives its kind: the -7 names have numeric
// ranges in the parameter definitions, the -6 names have limits in characters. The last named
// entry is the one marked kFieldComputed, so it has no field row. The empty row ends the list.
constexpr FeatureListRow QualityFeatureList[] = {
    {"JobZQdmPrintQualityColorMode", kFieldInRecord, 3},
    {"JobZQdmPrintQualityColormatchingType", kFieldInRecord, 10},
    {"JobZQdmPrintQualityColoradjustObject", kFieldInRecord, 2},
    {"JobZQdmPrintQualityColoradjustTarget", kFieldInRecord, 3},
    {"JobZQdmPrintQualityColoradjustColormatchingType", kFieldInRecord, 4},
    {"JobZQdmPrintQualityColoradjustBrightness", kFieldInRecord, -7},
    {"JobZQdmPrintQualityColoradjustContrast", kFieldInRecord, -7},
    {"JobZQdmPrintQualityColoradjustSaturation", kFieldInRecord, -7},
    {"JobZQdmPrintQualityColoradjustCyan", kFieldInRecord, -7},
    {"JobZQdmPrintQualityColoradjustMagenta", kFieldInRecord, -7},
    {"JobZQdmPrintQualityColoradjustYellow", kFieldInRecord, -7},
    {"JobZQdmPrintQualityColoradjustBlack", kFieldInRecord, -7},
    {"JobZQdmPrintQualityColoradjustPureblack", kFieldInRecord, 3},
    {"JobZQdmPrintQualityColoradjustScreen", kFieldInRecord, 4},
    {"JobZQdmPrintQualityColoradjustSmoothing", kFieldInRecord, 5},
    {"JobZQdmPrintQualityColoradjustColormatchingTypeForText", kFieldInRecord, 4},
    {"JobZQdmPrintQualityColoradjustBrightnessForText", kFieldInRecord, -7},
    {"JobZQdmPrintQualityColoradjustContrastForText", kFieldInRecord, -7},
    {"JobZQdmPrintQualityColoradjustSaturationForText", kFieldInRecord, -7},
    {"JobZQdmPrintQualityColoradjustCyanForText", kFieldInRecord, -7},
    {"JobZQdmPrintQualityColoradjustMagentaForText", kFieldInRecord, -7},
    {"JobZQdmPrintQualityColoradjustYellowForText", kFieldInRecord, -7},
    {"JobZQdmPrintQualityColoradjustBlackForText", kFieldInRecord, -7},
    {"JobZQdmPrintQualityColoradjustPureblackForText", kFieldInRecord, 3},
    {"JobZQdmPrintQualityColoradjustScreenForText", kFieldInRecord, 4},
    {"JobZQdmPrintQualityColoradjustSmoothingForText", kFieldInRecord, 5},
    {"JobZQdmPrintQualityColoradjustColormatchingTypeForPhoto", kFieldInRecord, 4},
    {"JobZQdmPrintQualityColoradjustBrightnessForPhoto", kFieldInRecord, -7},
    {"JobZQdmPrintQualityColoradjustContrastForPhoto", kFieldInRecord, -7},
    {"JobZQdmPrintQualityColoradjustSaturationForPhoto", kFieldInRecord, -7},
    {"JobZQdmPrintQualityColoradjustCyanForPhoto", kFieldInRecord, -7},
    {"JobZQdmPrintQualityColoradjustMagentaForPhoto", kFieldInRecord, -7},
    {"JobZQdmPrintQualityColoradjustYellowForPhoto", kFieldInRecord, -7},
    {"JobZQdmPrintQualityColoradjustBlackForPhoto", kFieldInRecord, -7},
    {"JobZQdmPrintQualityColoradjustPureblackForPhoto", kFieldInRecord, 3},
    {"JobZQdmPrintQualityColoradjustScreenForPhoto", kFieldInRecord, 4},
    {"JobZQdmPrintQualityColoradjustSmoothingForPhoto", kFieldInRecord, 5},
    {"JobZQdmPrintQualityColoradjustColormatchingColorbalanceForGraph", kFieldInRecord, 3},
    {"JobZQdmPrintQualityColoradjustScreenSmoothingForGraph", kFieldInRecord, 3},
    {"JobZQdmPrintQualityColoradjustMonochromeDensity", kFieldInRecord, -7},
    {"JobZQdmPrintQualityColoradjustMonochromeBrightness", kFieldInRecord, -7},
    {"JobZQdmPrintQualityColoradjustMonochromeConstrast", kFieldInRecord, -7},
    {"JobZQdmPrintQualityColorMode2Color", kFieldInRecord, 6},
    {"JobZQdmPrintQualityICMMethod", kFieldInRecord, 3},
    {"JobZQdmPrintQualityICMTarget", kFieldInRecord, 4},
    {"JobZQdmPrintQualityResolution", kFieldInRecord, 9},
    {"JobZQdmPrintQualityPattern", kFieldInRecord, 2},
    {"JobZQdmPrintQualityImageCompression", kFieldInRecord, 2},
    {"JobZQdmPrintQualityTonerSave", kFieldInRecord, 2},
    {"JobZQdmPrintQualityGlossyMode", kFieldInRecord, 2},
    {"JobZQdmPoint4Character", kFieldInRecord, 2},
    {"JobZQdmDiminBarcode", kFieldInRecord, 2},
    {"JobZQdmPrintQualityColorSeparation", kFieldInRecord, 2},
    {"JobZQdmSmoothing", kFieldInRecord, 2},
    {"JobZQdmSmoothingType", kFieldInRecord, 3},
    {"JobZQdmDraftPrint", kFieldInRecord, 2},
    {"JobZQdmThinning", kFieldInRecord, 2},
    {"JobZQdmThinningType", kFieldInRecord, 4},
    {"JobZQdmPrintWithBlack", kFieldInRecord, 2},
    {"JobZQdmPrintWithBlackTarget", kFieldInRecord, 3},
    {"JobZQdmEdgeEmphasis", kFieldInRecord, 2},
    {"JobZQdmEdgeEmphasisType", kFieldInRecord, 3},
    {"JobZQdmPrintQualityColoradjustImageRGBColorMatch", kFieldInRecord, 4},
    {"JobZQdmPrintQualityColoradjustImageScreen", kFieldInRecord, 3},
    {"JobZQdmPrintQualityColoradjustImageRGBGray", kFieldInRecord, 3},
    {"JobZQdmPrintQualityColoradjustTextRGBColorMatch", kFieldInRecord, 4},
    {"JobZQdmPrintQualityColoradjustTextScreen", kFieldInRecord, 3},
    {"JobZQdmPrintQualityColoradjustTextRGBGray", kFieldInRecord, 3},
    {"JobZQdmPrintQualityColoradjustGraphRGBColorMatch", kFieldInRecord, 4},
    {"JobZQdmPrintQualityColoradjustGraphScreen", kFieldInRecord, 5},
    {"JobZQdmPrintQualityColoradjustGraphRGBGray", kFieldInRecord, 3},
    {"JobZQdmPrintQualityColoradjustGraphicsType", kFieldInRecord, 2},
    {"JobZQdmPrintQualityColoradjustSimulationProfileMode", kFieldInRecord, 6},
    {"JobZQdmPrintQualityColoradjustRGBColorProfileModeForPhoto", kFieldInRecord, 16},
    {"JobZQdmPrintQualityColoradjustRGBColorProfileModeForGraph", kFieldInRecord, 16},
    {"JobZQdmPrintQualityColoradjustRGBColorProfileModeForText", kFieldInRecord, 16},
    {"JobZQdmPrintQualityColoradjustDestinationProfileModeForText", kFieldInRecord, 1},
    {"JobZQdmPrintQualityColoradjustDestinationProfileModeForPhoto", kFieldInRecord, 1},
    {"JobZQdmPrintQualityColoradjustDestinationProfileModeForGraph", kFieldInRecord, 1},
    {"JobZQdmPrintQualityColoradjustDestinationProfileNameForText", kFieldInRecord, -6},
    {"JobZQdmPrintQualityColoradjustDestinationFileNameForText", kFieldInRecord, -6},
    {"JobZQdmPrintQualityColoradjustDestinationLocationForText", kFieldInRecord, 4},
    {"JobZQdmPrintQualityColoradjustDestinationProfileNameForPhoto", kFieldInRecord, -6},
    {"JobZQdmPrintQualityColoradjustDestinationFileNameForPhoto", kFieldInRecord, -6},
    {"JobZQdmPrintQualityColoradjustDestinationLocationForPhoto", kFieldInRecord, 4},
    {"JobZQdmPrintQualityColoradjustDestinationProfileNameForGraph", kFieldInRecord, -6},
    {"JobZQdmPrintQualityColoradjustDestinationFileNameForGraph", kFieldInRecord, -6},
    {"JobZQdmPrintQualityColoradjustDestinationLocationForGraph", kFieldInRecord, 4},
    {"JobZQdmPrintQualityColoradjustImageEdgeEnhance", kFieldInRecord, 2},
    {"JobZQdmPrintQualityColoradjustTextEdgeEnhance", kFieldInRecord, 2},
    {"JobZQdmPrintQualityColoradjustGraphEdgeEnhance", kFieldInRecord, 2},
    {"JobZQdmPrintQualityColoradjustSimulationMatchPaperColor", kFieldInRecord, 2},
    {"JobZQdmPrintQualityColoradjustSimulationCMYKGray", kFieldInRecord, 3},
    {"JobZQdmPrintQualityICMProfileName", kFieldComputed, -6},
    {},
};

// One row for each feature marked kFieldInRecord, in the order of the feature list. PT_FIELD rows
// name a member of the record, so they follow the structure when it changes. The three PT_BYTES
// rows for edge enhancement give the position as plain numbers, 4670 to 4672, one byte each; if
// members move in the record, these numbers have to be checked by hand. The member names differ
// from the feature names: Photo destination settings live in ImageDestSc and Text ones in
// CharDestSc. The last row uses -1 because 0 could be a real offset.
constexpr FieldLayoutRow QualityFieldRows[] = {
    PT_FIELD("JobZQdmPrintQualityColorMode", nColorMode),
    PT_FIELD("JobZQdmPrintQualityColormatchingType", nColorMatch),
    PT_FIELD("JobZQdmPrintQualityColoradjustObject", ColorAdjustMFP.nMatchSettings),
    PT_FIELD("JobZQdmPrintQualityColoradjustTarget", ColorAdjustMFP.nMatchType),
    PT_FIELD("JobZQdmPrintQualityColoradjustColormatchingType", ColorAdjustMFP.MatchAll.nType),
    PT_FIELD("JobZQdmPrintQualityColoradjustBrightness", ColorAdjustMFP.MatchAll.nBrightness),
    PT_FIELD("JobZQdmPrintQualityColoradjustContrast", ColorAdjustMFP.MatchAll.nContrast),
    PT_FIELD("JobZQdmPrintQualityColoradjustSaturation", ColorAdjustMFP.MatchAll.nSaturation),
    PT_FIELD("JobZQdmPrintQualityColoradjustCyan", ColorAdjustMFP.BalanceAll.nCyan),
    PT_FIELD("JobZQdmPrintQualityColoradjustMagenta", ColorAdjustMFP.BalanceAll.nMagenta),
    PT_FIELD("JobZQdmPrintQualityColoradjustYellow", ColorAdjustMFP.BalanceAll.nYellow),
    PT_FIELD("JobZQdmPrintQualityColoradjustBlack", ColorAdjustMFP.BalanceAll.nBlack),
    PT_FIELD("JobZQdmPrintQualityColoradjustPureblack", ColorAdjustMFP.OthersAll.nPureBlack),
    PT_FIELD("JobZQdmPrintQualityColoradjustScreen", ColorAdjustMFP.OthersAll.nScreen),
    PT_FIELD("JobZQdmPrintQualityColoradjustSmoothing", ColorAdjustMFP.OthersAll.nSmoothing),
    PT_FIELD("JobZQdmPrintQualityColoradjustColormatchingTypeForText", ColorAdjustMFP.EachText.Match.nType),
    PT_FIELD("JobZQdmPrintQualityColoradjustBrightnessForText", ColorAdjustMFP.EachText.Match.nBrightness),
    PT_FIELD("JobZQdmPrintQualityColoradjustContrastForText", ColorAdjustMFP.EachText.Match.nContrast),
    PT_FIELD("JobZQdmPrintQualityColoradjustSaturationForText", ColorAdjustMFP.EachText.Match.nSaturation),
    PT_FIELD("JobZQdmPrintQualityColoradjustCyanForText", ColorAdjustMFP.EachText.Balance.nCyan),
    PT_FIELD("JobZQdmPrintQualityColoradjustMagentaForText", ColorAdjustMFP.EachText.Balance.nMagenta),
    PT_FIELD("JobZQdmPrintQualityColoradjustYellowForText", ColorAdjustMFP.EachText.Balance.nYellow),
    PT_FIELD("JobZQdmPrintQualityColoradjustBlackForText", ColorAdjustMFP.EachText.Balance.nBlack),
    PT_FIELD("JobZQdmPrintQualityColoradjustPureblackForText", ColorAdjustMFP.EachText.Others.nPureBlack),
    PT_FIELD("JobZQdmPrintQualityColoradjustScreenForText", ColorAdjustMFP.EachText.Others.nScreen),
    PT_FIELD("JobZQdmPrintQualityColoradjustSmoothingForText", ColorAdjustMFP.EachText.Others.nSmoothing),
    PT_FIELD("JobZQdmPrintQualityColoradjustColormatchingTypeForPhoto", ColorAdjustMFP.EachPhoto.Match.nType),
    PT_FIELD("JobZQdmPrintQualityColoradjustBrightnessForPhoto", ColorAdjustMFP.EachPhoto.Match.nBrightness),
    PT_FIELD("JobZQdmPrintQualityColoradjustContrastForPhoto", ColorAdjustMFP.EachPhoto.Match.nContrast),
    PT_FIELD("JobZQdmPrintQualityColoradjustSaturationForPhoto", ColorAdjustMFP.EachPhoto.Match.nSaturation),
    PT_FIELD("JobZQdmPrintQualityColoradjustCyanForPhoto", ColorAdjustMFP.EachPhoto.Balance.nCyan),
    PT_FIELD("JobZQdmPrintQualityColoradjustMagentaForPhoto", ColorAdjustMFP.EachPhoto.Balance.nMagenta),
    PT_FIELD("JobZQdmPrintQualityColoradjustYellowForPhoto", ColorAdjustMFP.EachPhoto.Balance.nYellow),
    PT_FIELD("JobZQdmPrintQualityColoradjustBlackForPhoto", ColorAdjustMFP.EachPhoto.Balance.nBlack),
    PT_FIELD("JobZQdmPrintQualityColoradjustPureblackForPhoto", ColorAdjustMFP.EachPhoto.Others.nPureBlack),
    PT_FIELD("JobZQdmPrintQualityColoradjustScreenForPhoto", ColorAdjustMFP.EachPhoto.Others.nScreen),
    PT_FIELD("JobZQdmPrintQualityColoradjustSmoothingForPhoto", ColorAdjustMFP.EachPhoto.Others.nSmoothing),
    PT_FIELD("JobZQdmPrintQualityColoradjustColormatchingColorbalanceForGraph", ColorAdjustMFP.EachEtc.nMatchBalance),
    PT_FIELD("JobZQdmPrintQualityColoradjustScreenSmoothingForGraph", ColorAdjustMFP.EachEtc.nScreenSmooth),
    PT_FIELD("JobZQdmPrintQualityColoradjustMonochromeDensity", nMonoDensity),
    PT_FIELD("JobZQdmPrintQualityColoradjustMonochromeBrightness", nMonoBrightness),
    PT_FIELD("JobZQdmPrintQualityColoradjustMonochromeConstrast", nMonoContrast),
    PT_FIELD("JobZQdmPrintQualityColorMode2Color", nSelectTwoColors),
    PT_FIELD("JobZQdmPrintQualityICMMethod", ColorICM.nMethod),
    PT_FIELD("JobZQdmPrintQualityICMTarget", ColorICM.nIntent),
    PT_FIELD("JobZQdmPrintQualityResolution", byResolution),
    PT_FIELD("JobZQdmPrintQualityPattern", nColorPattern),
    PT_FIELD("JobZQdmPrintQualityImageCompression", nCompressMode),
    PT_FIELD("JobZQdmPrintQualityTonerSave", bTonerSave),
    PT_FIELD("JobZQdmPrintQualityGlossyMode", bGlossyMode),
    PT_FIELD("JobZQdmPoint4Character", bPoint4Char),
    PT_FIELD("JobZQdmDiminBarcode", bDiminBarcode),
    PT_FIELD("JobZQdmPrintQualityColorSeparation", bColorSeparation),
    PT_FIELD("JobZQdmSmoothing", bSmoothing),
    PT_FIELD("JobZQdmSmoothingType", nSmoothing),
    PT_FIELD("JobZQdmDraftPrint", bDraftPrint),
    PT_FIELD("JobZQdmThinning", bThinning),
    PT_FIELD("JobZQdmThinningType", nThinning),
    PT_FIELD("JobZQdmPrintWithBlack", bPrintBlack),
    PT_FIELD("JobZQdmPrintWithBlackTarget", nPrintBlack),
    PT_FIELD("JobZQdmEdgeEmphasis", bEdgeType),
    PT_FIELD("JobZQdmEdgeEmphasisType", nEdgeType),
    PT_FIELD("JobZQdmPrintQualityColoradjustImageRGBColorMatch", ColorImage.nColorChg),
    PT_FIELD("JobZQdmPrintQualityColoradjustImageScreen", ColorImage.nScreen),
    PT_FIELD("JobZQdmPrintQualityColoradjustImageRGBGray", ColorImage.nMkBlack),
    PT_FIELD("JobZQdmPrintQualityColoradjustTextRGBColorMatch", ColorChar.nColorChg),
    PT_FIELD("JobZQdmPrintQualityColoradjustTextScreen", ColorChar.nScreen),
    PT_FIELD("JobZQdmPrintQualityColoradjustTextRGBGray", ColorChar.nMkBlack),
    PT_FIELD("JobZQdmPrintQualityColoradjustGraphRGBColorMatch", ColorGraphics.nColorChg),
    PT_FIELD("JobZQdmPrintQualityColoradjustGraphScreen", ColorGraphics.nScreen),
    PT_FIELD("JobZQdmPrintQualityColoradjustGraphRGBGray", ColorGraphics.nMkBlack),
    PT_FIELD("JobZQdmPrintQualityColoradjustGraphicsType", nColorGraphics),
    PT_FIELD("JobZQdmPrintQualityColoradjustSimulationProfileMode", nSimProfileMode),
    PT_FIELD("JobZQdmPrintQualityColoradjustRGBColorProfileModeForPhoto", nImageRGBColor),
    PT_FIELD("JobZQdmPrintQualityColoradjustRGBColorProfileModeForGraph", nGraphicsRGBColor),
    PT_FIELD("JobZQdmPrintQualityColoradjustRGBColorProfileModeForText", nCharRGBColor),
    PT_FIELD("JobZQdmPrintQualityColoradjustDestinationProfileModeForText", nCharDestColor),
    PT_FIELD("JobZQdmPrintQualityColoradjustDestinationProfileModeForPhoto", nImageDestColor),
    PT_FIELD("JobZQdmPrintQualityColoradjustDestinationProfileModeForGraph", nGraphDestColor),
    PT_FIELD("JobZQdmPrintQualityColoradjustDestinationProfileNameForText", CharDestSc.szProfileName),
    PT_FIELD("JobZQdmPrintQualityColoradjustDestinationFileNameForText", CharDestSc.szDownloadName),
    PT_FIELD("JobZQdmPrintQualityColoradjustDestinationLocationForText", CharDestSc.dwSrcType),
    PT_FIELD("JobZQdmPrintQualityColoradjustDestinationProfileNameForPhoto", ImageDestSc.szProfileName),
    PT_FIELD("JobZQdmPrintQualityColoradjustDestinationFileNameForPhoto", ImageDestSc.szDownloadName),
    PT_FIELD("JobZQdmPrintQualityColoradjustDestinationLocationForPhoto", ImageDestSc.dwSrcType),
    PT_FIELD("JobZQdmPrintQualityColoradjustDestinationProfileNameForGraph", GraphDestSc.szProfileName),
    PT_FIELD("JobZQdmPrintQualityColoradjustDestinationFileNameForGraph", GraphDestSc.szDownloadName),
    PT_FIELD("JobZQdmPrintQualityColoradjustDestinationLocationForGraph", GraphDestSc.dwSrcType),
    PT_BYTES("JobZQdmPrintQualityColoradjustImageEdgeEnhance", 4670, 1),
    PT_BYTES("JobZQdmPrintQualityColoradjustTextEdgeEnhance", 4671, 1),
    PT_BYTES("JobZQdmPrintQualityColoradjustGraphEdgeEnhance", 4672, 1),
    PT_FIELD("JobZQdmPrintQualityColoradjustSimulationMatchPaperColor", bMatchPaperColor),
    PT_FIELD("JobZQdmPrintQualityColoradjustSimulationCMYKGray", nSimCMYKGray),
    {nullptr, -1, -1},
};

// Limits are kept as text, also where they are numbers. In a colour adjustment row the texts "0",
// "-9", "9", "1" are the default, the lowest value, the highest value and the step, so 19 settings
// are possible. In a text parameter the two limits are lengths: a profile name takes 0 to 30
// characters, a file name 0 to 12, and the default is the word _Undefined_. The three monochrome
// rows have "0" for both limits and for the step. Several rows share a display name, such as
// ColAdj_Cyan, so only the first column identifies a row.
constexpr ParameterDefRow QualityParameterDefs[] = {
    {"JobZQdmPrintQualityColoradjustBrightness", "ColAdj_Brightness", "", "0", "-9", "9", "1", "", "", ""},
    {"JobZQdmPrintQualityColoradjustContrast", "ColAdj_Contrast", "", "0", "-9", "9", "1", "", "", ""},
    {"JobZQdmPrintQualityColoradjustSaturation", "ColAdj_Saturation", "", "0", "-9", "9", "1", "", "", ""},
    {"JobZQdmPrintQualityColoradjustCyan", "ColAdj_Cyan", "", "0", "-9", "9", "1", "", "", ""},
    {"JobZQdmPrintQualityColoradjustMagenta", "ColAdj_Magenta", "", "0", "-9", "9", "1", "", "", ""},
    {"JobZQdmPrintQualityColoradjustYellow", "ColAdj_Yellow", "", "0", "-9", "9", "1", "", "", ""},
    {"JobZQdmPrintQualityColoradjustBlack", "ColAdj_Black", "", "0", "-9", "9", "1", "", "", ""},
    {"JobZQdmPrintQualityColoradjustBrightnessForText", "ColAdj_Brightness", "", "0", "-9", "9", "1", "", "", ""},
    {"JobZQdmPrintQualityColoradjustContrastForText", "ColAdj_Contrast", "", "0", "-9", "9", "1", "", "", ""},
    {"JobZQdmPrintQualityColoradjustSaturationForText", "ColAdj_Saturation", "", "0", "-9", "9", "1", "", "", ""},
    {"JobZQdmPrintQualityColoradjustCyanForText", "ColAdj_Cyan", "", "0", "-9", "9", "1", "", "", ""},
    {"JobZQdmPrintQualityColoradjustMagentaForText", "ColAdj_Magenta", "", "0", "-9", "9", "1", "", "", ""},
    {"JobZQdmPrintQualityColoradjustYellowForText", "ColAdj_Yellow", "", "0", "-9", "9", "1", "", "", ""},
    {"JobZQdmPrintQualityColoradjustBlackForText", "ColAdj_Black", "", "0", "-9", "9", "1", "", "", ""},
    {"JobZQdmPrintQualityColoradjustBrightnessForPhoto", "ColAdj_Brightness", "", "0", "-9", "9", "1", "", "", ""},
    {"JobZQdmPrintQualityColoradjustContrastForPhoto", "ColAdj_Contrast", "", "0", "-9", "9", "1", "", "", ""},
    {"JobZQdmPrintQualityColoradjustSaturationForPhoto", "ColAdj_Saturation", "", "0", "-9", "9", "1", "", "", ""},
    {"JobZQdmPrintQualityColoradjustCyanForPhoto", "ColAdj_Cyan", "", "0", "-9", "9", "1", "", "", ""},
    {"JobZQdmPrintQualityColoradjustMagentaForPhoto", "ColAdj_Magenta", "", "0", "-9", "9", "1", "", "", ""},
    {"JobZQdmPrintQualityColoradjustYellowForPhoto", "ColAdj_Yellow", "", "0", "-9", "9", "1", "", "", ""},
    {"JobZQdmPrintQualityColoradjustBlackForPhoto", "ColAdj_Black", "", "0", "-9", "9", "1", "", "", ""},
    {"JobZQdmPrintQualityColoradjustMonochromeDensity", "Dnst_Density", "", "0", "0", "0", "0", "Percent", "", ""},
    {"JobZQdmPrintQualityColoradjustMonochromeBrightness", "ColAdj_Brightness", "", "0", "0", "0", "0", "Percent", "", ""},
    {"JobZQdmPrintQualityColoradjustMonochromeConstrast", "ColAdj_Contrast", "", "0", "0", "0", "0", "Percent", "", ""},
    {"JobZQdmPrintQualityColoradjustDestinationProfileNameForText", "Prof_ProfName", "", "_Undefined_", "0", "30", "", "Characters", "", ""},
    {"JobZQdmPrintQualityColoradjustDestinationFileNameForText", "Prof_FileName", "", "_Undefined_", "0", "12", "", "Characters", "", ""},
    {"JobZQdmPrintQualityColoradjustDestinationProfileNameForPhoto", "Prof_ProfName", "", "_Undefined_", "0", "30", "", "Characters", "", ""},
    {"JobZQdmPrintQualityColoradjustDestinationFileNameForPhoto", "Prof_FileName", "", "_Undefined_", "0", "12", "", "Characters", "", ""},
    {"JobZQdmPrintQualityColoradjustDestinationProfileNameForGraph", "Prof_ProfName", "", "_Undefined_", "0", "30", "", "Characters", "", ""},
    {"JobZQdmPrintQualityColoradjustDestinationFileNameForGraph", "Prof_FileName", "", "_Undefined_", "0", "12", "", "Characters", "", ""},
    {"JobZQdmPrintQualityICMProfileName", "", "", "_Undefined_", "0", "260", "", "Characters", "", ""},
    {},
};

// The shape the registration relies on; a padded or cut table fails here.
static_assert(std::size(QualityOptionMap) == 309 && tc::map_well_formed(QualityOptionMap));
// Of the 309 rows, 63 open a feature and one is the empty end row, which leaves 245 option rows.
// That is also the sum of the positive counts in the feature list. Adding a feature with two
// options therefore raises the size from 309 to 312 and this number from 63 to 64, and moves the
// index of each later feature by 3.
static_assert(tc::feature_rows(QualityOptionMap) == 63);
// Uniqueness concerns feature names, not option names. Option names repeat with different numbers:
// OFF is 0 under JobZQdmPrintQualityTonerSave but 1 under JobZQdmPrintQualityColoradjustPureblack,
// and Text is 0, 2 or 3 depending on the feature. An option can only be looked up inside the block
// of its feature, and a second block under the same feature name would make that lookup ambiguous.
static_assert(tc::blocks_unique(QualityOptionMap, {}));
// 94 features and the empty end row: 63 that have options and 31 that take a parameter. A new
// feature of either sort changes this number.
static_assert(std::size(QualityFeatureList) == 95 && tc::feature_list_well_formed(QualityFeatureList));
// 93 fields and the end row. That is one field fewer than there are features, because
// JobZQdmPrintQualityICMProfileName is computed and has no place of its own in the record.
static_assert(std::size(QualityFieldRows) == 94 && tc::fields_well_formed(QualityFieldRows));
// The product counts single texts, not rows: 31 definitions and the empty end row make 32 rows,
// and 32 times 10 texts is 320. The line fails when a row is added or dropped, and also when the
// number of texts in a row changes.
static_assert(std::size(QualityParameterDefs) * kParameterDefTexts == 320);
// Because limits and defaults are string literals, the compiler would accept a mistyped number in
// them without complaint. This check reads the texts at compile time, before other code has to
// turn them into numbers.
static_assert(tc::parameters_well_formed(QualityParameterDefs));
// Ties the positive counts in the feature list to the real blocks in the map.
// JobZQdmPrintQualityColormatchingType has 10 in the list, and rows 5 to 14 of the map are its
// options, Auto to Disable. Adding an option to the map without raising the count, or the reverse,
// makes the two disagree. Parameter features have no block in the map.
static_assert(tc::features_match_map(QualityFeatureList, QualityOptionMap));
// A feature marked kFieldInRecord needs a field row and a computed one must do without. Changing
// the marker in the feature list therefore goes together with adding or removing a row in
// QualityFieldRows.
static_assert(tc::fields_match_features(QualityFieldRows, QualityFeatureList));
// The 31 features with a negative count and the 31 named definitions are the same set of names.
// JobZQdmPrintQualityICMProfileName belongs to it too: being computed removes its field row but
// not its definition, which allows up to 260 characters.
static_assert(tc::parameters_match_features(QualityParameterDefs, QualityFeatureList));
// Needs the four tables together, since the room a field must have depends on what goes into it.
// For a feature with options that is the largest number in its block, for example 141 for the RGB
// profiles, which goes beyond a signed byte but fits an unsigned one. For a parameter it is the
// limit in its definition, such as 30 characters for a profile name. Raising a limit or adding a
// larger option value can thus fail here although the field row was not touched.
static_assert(tc::field_widths_fit(QualityFieldRows, QualityFeatureList, QualityOptionMap, QualityParameterDefs));
// The parameters are of two kinds only: 24 are -7 and 7 are -6, which together make the 31. Adding
// the first decimal parameter means changing this line on purpose.
static_assert(tc::parameters_of_kind(QualityFeatureList, -4) == 0);  // no decimal parameter

// Blocks repeated in full.
static_assert(tc::same_block(QualityOptionMap, "JobZQdmPrintQualityColoradjustColormatchingType",
                             "JobZQdmPrintQualityColoradjustColormatchingTypeForText"));
// Only the options are compared, since the feature names of the two blocks differ. The ForText and
// ForPhoto blocks are each held against the block without a suffix, so the three agree with one
// another too. Renumbering or renaming an option, say ON with value 2, has to be done in the three
// blocks at once.
static_assert(tc::same_block(QualityOptionMap, "JobZQdmPrintQualityColoradjustPureblack",
                             "JobZQdmPrintQualityColoradjustPureblackForText"));
// Four options are shared here, Auto 0, Gradation 1, Resolution 2 and Text 3. The display name of
// the last is OT_ScreenHiReso, not one with Text in it, and it has to be the same in each copy as
// well.
static_assert(tc::same_block(QualityOptionMap, "JobZQdmPrintQualityColoradjustScreen",
                             "JobZQdmPrintQualityColoradjustScreenForText"));
// This five-option smoothing belongs to the colour adjustment and is stored under ColorAdjustMFP.
// It is separate from JobZQdmSmoothing and JobZQdmSmoothingType further down the map, which have
// their own fields bSmoothing and nSmoothing and other options.
static_assert(tc::same_block(QualityOptionMap, "JobZQdmPrintQualityColoradjustSmoothing",
                             "JobZQdmPrintQualityColoradjustSmoothingForText"));
// The photo blocks repeat the same four checks against the same first block. Equal options do not
// mean a shared setting: the value for text is stored in ColorAdjustMFP.EachText and the one for
// photos in ColorAdjustMFP.EachPhoto, so the two can differ within one job.
static_assert(tc::same_block(QualityOptionMap, "JobZQdmPrintQualityColoradjustColormatchingType",
                             "JobZQdmPrintQualityColoradjustColormatchingTypeForPhoto"));
static_assert(tc::same_block(QualityOptionMap, "JobZQdmPrintQualityColoradjustPureblack",
                             "JobZQdmPrintQualityColoradjustPureblackForPhoto"));
static_assert(tc::same_block(QualityOptionMap, "JobZQdmPrintQualityColoradjustScreen",
                             "JobZQdmPrintQualityColoradjustScreenForPhoto"));
static_assert(tc::same_block(QualityOptionMap, "JobZQdmPrintQualityColoradjustSmoothing",
                             "JobZQdmPrintQualityColoradjustSmoothingForPhoto"));
// There is no location feature without a suffix, so the Text block serves as the model for Photo
// and Graph. The four places are numbered 0 to 3 in each block, while the chosen value goes to
// CharDestSc, ImageDestSc or GraphDestSc.
static_assert(tc::same_block(QualityOptionMap, "JobZQdmPrintQualityColoradjustDestinationLocationForText",
                             "JobZQdmPrintQualityColoradjustDestinationLocationForPhoto"));
static_assert(tc::same_block(QualityOptionMap, "JobZQdmPrintQualityColoradjustDestinationLocationForText",
                             "JobZQdmPrintQualityColoradjustDestinationLocationForGraph"));

// Feature rows where the table places them.
static_assert(tc::feature_row_at(QualityOptionMap, 0, "JobZQdmPrintQualityColorMode", "SelectColor"));
// The row numbers written beside the map are plain comments that the compiler ignores; these lines
// are what holds the positions. A block takes one row for the feature and one for each option, so
// the next feature starts at its index plus the option count plus 1. Here 0 + 3 + 1 gives 4, and
// the ten options of this block put the next feature at 4 + 10 + 1 = 15. An inserted option shifts
// each index after it.
static_assert(tc::feature_row_at(QualityOptionMap, 4, "JobZQdmPrintQualityColormatchingType", "ColorSetting"));
static_assert(tc::feature_row_at(QualityOptionMap, 15, "JobZQdmPrintQualityColoradjustObject", "ColAdj_Object"));
// The display name ColAdj_EachObject occurs twice in a row: row 17 uses it for the option
// EachObject, and row 18 uses it for this feature. A display name alone therefore does not tell a
// feature from an option; the marker kFeatureRowValue in the second column does.
static_assert(tc::feature_row_at(QualityOptionMap, 18, "JobZQdmPrintQualityColoradjustTarget", "ColAdj_EachObject"));
static_assert(tc::feature_row_at(QualityOptionMap, 22, "JobZQdmPrintQualityColoradjustColormatchingType",
                                 "ColAdj_ColorMatchType"));
// This feature has three states, with Auto at 0, so OFF is 1 and ON is 2. The plain switches later
// in the map have OFF 0 and ON 1. Code that treats the stored number as a yes or no would take OFF
// for on here.
static_assert(tc::feature_row_at(QualityOptionMap, 27, "JobZQdmPrintQualityColoradjustPureblack", "ColAdj_PureBlack"));
static_assert(tc::feature_row_at(QualityOptionMap, 31, "JobZQdmPrintQualityColoradjustScreen", "ColAdj_Screen"));
static_assert(tc::feature_row_at(QualityOptionMap, 36, "JobZQdmPrintQualityColoradjustSmoothing", "ColAdj_Smoothing"));
// From here the four adjustment blocks repeat for text. They hold 4, 3, 4 and 5 options, and with
// their four feature rows that makes 20 rows. The sets therefore start at 22, 42 and 62, and the
// graph features follow at 82. An option added to one of the repeated blocks moves these starts
// unevenly unless the other two sets get it as well.
static_assert(tc::feature_row_at(QualityOptionMap, 42, "JobZQdmPrintQualityColoradjustColormatchingTypeForText",
                                 "ColAdj_ColorMatchType"));
static_assert(tc::feature_row_at(QualityOptionMap, 47, "JobZQdmPrintQualityColoradjustPureblackForText",
                                 "ColAdj_PureBlack"));
static_assert(tc::feature_row_at(QualityOptionMap, 51, "JobZQdmPrintQualityColoradjustScreenForText", "ColAdj_Screen"));
static_assert(tc::feature_row_at(QualityOptionMap, 56, "JobZQdmPrintQualityColoradjustSmoothingForText",
                                 "ColAdj_Smoothing"));
// The photo set starts 20 rows after the text set. Brightness, contrast, saturation and the four
// colour balances also exist for photos, but they are parameters and so take no rows in the map.
static_assert(tc::feature_row_at(QualityOptionMap, 62, "JobZQdmPrintQualityColoradjustColormatchingTypeForPhoto",
                                 "ColAdj_ColorMatchType"));
static_assert(tc::feature_row_at(QualityOptionMap, 67, "JobZQdmPrintQualityColoradjustPureblackForPhoto",
                                 "ColAdj_PureBlack"));
static_assert(tc::feature_row_at(QualityOptionMap, 71, "JobZQdmPrintQualityColoradjustScreenForPhoto",
                                 "ColAdj_Screen"));
static_assert(tc::feature_row_at(QualityOptionMap, 76, "JobZQdmPrintQualityColoradjustSmoothingForPhoto",
                                 "ColAdj_Smoothing"));
// Graphs have no set of four blocks; this feature and the next cover them. The values begin at 1,
// with Auto 1, Text 2 and Photo 3, so a stored 0 matches no option. A zeroed record does not mean
// Auto here, although it does for the colour matching type features.
static_assert(tc::feature_row_at(QualityOptionMap, 82,
                                 "JobZQdmPrintQualityColoradjustColormatchingColorbalanceForGraph",
                                 "ColAdj_MatchBalance"));
// Uses the same numbering from 1 as the feature before it, but the display names start with
// Each_SS_ in place of Each_MB_. The two are stored in separate members of ColorAdjustMFP.EachEtc.
static_assert(tc::feature_row_at(QualityOptionMap, 86, "JobZQdmPrintQualityColoradjustScreenSmoothingForGraph",
                                 "ColAdj_ScreenSmooth"));
// Holds the pair of colours, while the choice of two-colour printing is the option 2Color, value
// 2, of JobZQdmPrintQualityColorMode. The two go to different fields, nSelectTwoColors and
// nColorMode, and a stored pair says nothing about the mode. BlackRed is 0, so a zero is a real
// choice here.
static_assert(tc::feature_row_at(QualityOptionMap, 90, "JobZQdmPrintQualityColorMode2Color", "TwoColors"));
// The option values are 2, 3 and 4, so neither 0 nor 1 has a name in this block. The position of a
// row must not be taken for its value: Host is the first option but is stored as 2.
static_assert(tc::feature_row_at(QualityOptionMap, 97, "JobZQdmPrintQualityICMMethod", "ICM_Method"));
// The rows are not sorted by value: Pictures with 2 stands before Graphics with 1. A search has to
// compare the values row by row and cannot assume rising order.
static_assert(tc::feature_row_at(QualityOptionMap, 101, "JobZQdmPrintQualityICMTarget", "ICM_Intent"));
// Nine options put the next feature at 106 + 9 + 1 = 116. The values run from 0 to 8 without a
// gap, and 0 is a 1200 dpi choice, not a neutral setting.
static_assert(tc::feature_row_at(QualityOptionMap, 106, "JobZQdmPrintQualityResolution", "Resolution"));
static_assert(tc::feature_row_at(QualityOptionMap, 116, "JobZQdmPrintQualityPattern", "Pattern"));
// Only the values 3 and 4 are named, DeltaRow and JPEG. If nCompressMode holds something else,
// this block has no option name to give for it.
static_assert(tc::feature_row_at(QualityOptionMap, 119, "JobZQdmPrintQualityImageCompression", "ImageCompression"));
// The first of a run of switches with OFF 0 and ON 1. Each takes three rows, so the features
// follow at 122, 125, 128, 131, 134 and 137. The option names are the same in each block, but the
// display names carry the feature, as in TonerSaveON.
static_assert(tc::feature_row_at(QualityOptionMap, 122, "JobZQdmPrintQualityTonerSave", "TonerSave"));
static_assert(tc::feature_row_at(QualityOptionMap, 125, "JobZQdmPrintQualityGlossyMode", "GlossyMode"));
static_assert(tc::feature_row_at(QualityOptionMap, 128, "JobZQdmPoint4Character", "Point4Character"));
static_assert(tc::feature_row_at(QualityOptionMap, 131, "JobZQdmDiminBarcode", "DiminBarcode"));
static_assert(tc::feature_row_at(QualityOptionMap, 134, "JobZQdmPrintQualityColorSeparation", "ColorSeparation"));
static_assert(tc::feature_row_at(QualityOptionMap, 137, "JobZQdmSmoothing", "Smoothing"));
// The switch and its variant are two features with two fields: bSmoothing holds OFF or ON, and
// nSmoothing holds the type. The same pairing is used for thinning, printing with black and edge
// emphasis. The tables do not link the halves, so a type can be stored while the switch is OFF.
static_assert(tc::feature_row_at(QualityOptionMap, 140, "JobZQdmSmoothingType", "Smoothing_op"));
// A switch without a second feature for a variant, so its block of three rows leads straight to
// thinning at 147.
static_assert(tc::feature_row_at(QualityOptionMap, 144, "JobZQdmDraftPrint", "Dnst_DraftPrint"));
static_assert(tc::feature_row_at(QualityOptionMap, 147, "JobZQdmThinning", "Thinning"));
// The numbers in the option names are one higher than the stored values: LEVEL1 is 0 and LEVEL4 is
// 3. Smoothing types do the same, with TYPE1 stored as 0. Taking the digit from the name would
// pick the next level.
static_assert(tc::feature_row_at(QualityOptionMap, 150, "JobZQdmThinningType", "Thinning_op"));
static_assert(tc::feature_row_at(QualityOptionMap, 155, "JobZQdmPrintWithBlack", "PrintWithBlack"));
// The values follow the table order, not the extent of the target: TextAndGraphics is 0, All is 1
// and Text is 2. A larger number does not mean that more is printed in black.
static_assert(tc::feature_row_at(QualityOptionMap, 158, "JobZQdmPrintWithBlackTarget", "PrintWithBlack_op"));
static_assert(tc::feature_row_at(QualityOptionMap, 162, "JobZQdmEdgeEmphasis", "EdgeType"));
// The letters begin with B, so B is 0, C is 1 and D is 2. Zero is a real type and does not mean
// that emphasis is off; that is stored in bEdgeType.
static_assert(tc::feature_row_at(QualityOptionMap, 165, "JobZQdmEdgeEmphasisType", "EdgeType_op"));
// Starts three groups, for image, text and graph, each with colour match, screen and gray. The
// image and text groups have 4, 3 and 3 options and so take 13 rows each, which gives the starts
// 169, 182 and 195. Their values agree, but the display names begin with Img_ or Text_, so the
// blocks are not equal in full.
static_assert(tc::feature_row_at(QualityOptionMap, 169, "JobZQdmPrintQualityColoradjustImageRGBColorMatch",
                                 "Img_RGBColorMatch"));
static_assert(tc::feature_row_at(QualityOptionMap, 174, "JobZQdmPrintQualityColoradjustImageScreen", "Img_Halftone"));
static_assert(tc::feature_row_at(QualityOptionMap, 178, "JobZQdmPrintQualityColoradjustImageRGBGray", "Img_RGBGray"));
static_assert(tc::feature_row_at(QualityOptionMap, 182, "JobZQdmPrintQualityColoradjustTextRGBColorMatch",
                                 "Text_RGBColorMatch"));
static_assert(tc::feature_row_at(QualityOptionMap, 187, "JobZQdmPrintQualityColoradjustTextScreen", "Text_Halftone"));
static_assert(tc::feature_row_at(QualityOptionMap, 191, "JobZQdmPrintQualityColoradjustTextRGBGray", "Text_RGBGray"));
static_assert(tc::feature_row_at(QualityOptionMap, 195, "JobZQdmPrintQualityColoradjustGraphRGBColorMatch",
                                 "Graph_RGBColorMatch"));
// The graph screen has two options more than the image and text ones, Text 3 and Image 4. The
// graph group therefore takes 15 rows, not 13, and the next feature is at 195 + 15 = 210. Code
// shared by the three groups must not assume that 2 is the highest screen value.
static_assert(tc::feature_row_at(QualityOptionMap, 200, "JobZQdmPrintQualityColoradjustGraphScreen", "Graph_Halftone"));
static_assert(tc::feature_row_at(QualityOptionMap, 206, "JobZQdmPrintQualityColoradjustGraphRGBGray", "Graph_RGBGray"));
// Stored in nColorGraphics, apart from the structure ColorGraphics that holds the graph colour
// match, screen and gray. The names are close, but the fields are different.
static_assert(tc::feature_row_at(QualityOptionMap, 210, "JobZQdmPrintQualityColoradjustGraphicsType", "Graphics"));
static_assert(tc::feature_row_at(QualityOptionMap, 213, "JobZQdmPrintQualityColoradjustSimulationProfileMode",
                                 "SimulationProf"));
// The 16 options are numbered 0, 1 and then 128 to 141, so the values 2 to 127 have no name. The
// values cannot serve as an array index into the block: AdobeRGB1998 is its third option but is
// stored as 128. With 17 rows to a block, the three profile features start at 220, 237 and 254.
static_assert(tc::feature_row_at(QualityOptionMap, 220, "JobZQdmPrintQualityColoradjustRGBColorProfileModeForPhoto",
                                 "Img_RGBProf"));
// Option names and values are the same as in the photo block, while the display names begin with
// Graph_ instead of Img_. For that reason these blocks are not among the same_block checks above,
// and a new profile has to be added to the three of them by hand, with the count of 16 raised for
// each.
static_assert(tc::feature_row_at(QualityOptionMap, 237, "JobZQdmPrintQualityColoradjustRGBColorProfileModeForGraph",
                                 "Graph_RGBProf"));
static_assert(tc::feature_row_at(QualityOptionMap, 254, "JobZQdmPrintQualityColoradjustRGBColorProfileModeForText",
                                 "Text_RGBProf"));
// The order of the objects changes here: the RGB profile blocks go photo, graph, text, and the
// destination blocks go text, photo, graph. Index arithmetic carried over from one run to the
// other would land on the wrong object. Auto is the only option, so each block takes two rows and
// the starts are 271, 273 and 275.
static_assert(tc::feature_row_at(QualityOptionMap, 271, "JobZQdmPrintQualityColoradjustDestinationProfileModeForText",
                                 "Text_Destination"));
static_assert(tc::feature_row_at(QualityOptionMap, 273,
                                 "JobZQdmPrintQualityColoradjustDestinationProfileModeForPhoto", "Img_Destination"));
static_assert(tc::feature_row_at(QualityOptionMap, 275,
                                 "JobZQdmPrintQualityColoradjustDestinationProfileModeForGraph", "Graph_Destination"));
// The place of a destination profile, which goes with the two text parameters for its profile name
// and file name. These are not in the map, so the three location blocks stand next to each other
// although the feature list puts the names between them. Four options and the feature row make 5,
// hence 277, 282 and 287.
static_assert(tc::feature_row_at(QualityOptionMap, 277, "JobZQdmPrintQualityColoradjustDestinationLocationForText",
                                 "Prof_Location"));
static_assert(tc::feature_row_at(QualityOptionMap, 282, "JobZQdmPrintQualityColoradjustDestinationLocationForPhoto",
                                 "Prof_Location"));
static_assert(tc::feature_row_at(QualityOptionMap, 287, "JobZQdmPrintQualityColoradjustDestinationLocationForGraph",
                                 "Prof_Location"));
// The order image, text, graph is also the order of the bytes 4670, 4671 and 4672 in the field
// rows. Since those rows have plain numbers and not member names, exchanging two of them would
// still compile as a table and only swap the settings.
static_assert(tc::feature_row_at(QualityOptionMap, 292, "JobZQdmPrintQualityColoradjustImageEdgeEnhance", "Img_Edge"));
static_assert(tc::feature_row_at(QualityOptionMap, 295, "JobZQdmPrintQualityColoradjustTextEdgeEnhance", "Text_Edge"));
static_assert(tc::feature_row_at(QualityOptionMap, 298, "JobZQdmPrintQualityColoradjustGraphEdgeEnhance",
                                 "Graph_Edge"));
static_assert(tc::feature_row_at(QualityOptionMap, 301, "JobZQdmPrintQualityColoradjustSimulationMatchPaperColor",
                                 "MatchPaperColor"));
// The last block: 304 + 3 + 1 = 308, which is the index of the empty end row and agrees with the
// size of 309. A feature appended after it has to go before that row, because the empty row closes
// the map.
static_assert(tc::feature_row_at(QualityOptionMap, 304, "JobZQdmPrintQualityColoradjustSimulationCMYKGray",
                                 "Simu_CMYKGray"));

// The resolution field holds the option of the resolution feature; its names
// tell 600 from 1200 dpi.
static_assert(tc::field_at(QualityFieldRows, "JobZQdmPrintQualityResolution", 3233, 1));
// The stored value is a number from the table, not a dpi figure: 1200dpi_2 is 1 and 600dpi4bit is
// 5. The names starting with 1200dpi have 0 to 3 and those with 600dpi have 4 to 6, followed by
// 300dpi at 7 and 200dpi at 8. Code that compares the number to tell the resolutions apart depends
// on this order, so a new option should not be placed between them without looking at its users.
static_assert(tc::option_value(QualityOptionMap, "JobZQdmPrintQualityResolution", "1200dpi_2") == 1 &&
              tc::option_value(QualityOptionMap, "JobZQdmPrintQualityResolution", "600dpi4bit") == 5);

// Without a model range the monochrome density has no room at all.
static_assert(tc::text(tc::find_parameter(QualityParameterDefs, "JobZQdmPrintQualityColoradjustMonochromeDensity")
                           ->pszMaximum) == "0");
