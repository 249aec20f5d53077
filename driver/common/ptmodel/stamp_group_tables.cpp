// The Stamp group: watermarks, header and footer, numbering, date and page
// stamps, copy protection and overlays.
// Generated once from the table text, then reviewed; edit it as source.
#include <common/ptmodel/print_ticket_tables.h>
#include <common/ptmodel/group_table_source.h>

#include <iterator>

namespace tc = table_checks;

// Four constant tables describe the stamp settings of a print ticket, and compile-time checks hold
// them together. The feature name is the key that joins them: the option map pairs option names
// with stored numbers and driver keywords, the feature list gives the kind of value, the field
// rows name the OEMDEV member, and the parameter definitions give defaults and limits. In the map
// a kFeatureRowValue row opens a block that runs to the next such row, so row order carries
// meaning. A row without a name closes each table. Nothing executes here; a broken rule stops the
// build.
constexpr OptionMapRow StampOptionMap[] = {
    {"PageZQdmWatermark", kFeatureRowValue, "Watermark"},  // 0
    {"OFF", 0, "WatermarkOFF"},
    {"ON", 1, "WatermarkON"},
    {"PageZQdmWatermarkList", kFeatureRowValue, "Watermark"},  // 3
    {"PageZQdmWatermarkTextFontName", kFeatureRowValue, "WM_Font"},  // 4
    {"PageZQdmWatermarkTextFontStyle", kFeatureRowValue, "WM_Style"},  // 5
    {"Regular", 1, "WM_Style_R"},
    {"Italic", 2, "WM_Style_I"},
    {"Bold", 3, "WM_Style_B"},
    {"BoldItalic", 4, "WM_Style_BI"},
    {"PageZQdmWatermarkTextFontColor", kFeatureRowValue, "WM_Color"},  // 10
    {"Custom", -1, "WM_TextDensity"},
    {"PageZQdmWatermarkTextFontBox", kFeatureRowValue, "WM_Box"},  // 12
    {"OFF", 1, "WM_NoBox"},
    {"ON", 2, "WM_Circle"},
    {"ON", 3, "WM_Square"},
    {"PageZQdmWatermarkTextFontBoxType", kFeatureRowValue, "WM_Box"},  // 16
    {"Circle", 2, "WM_Circle"},
    {"Square", 3, "WM_Square"},
    {"PageZQdmWatermarkTransparent", kFeatureRowValue, "WM_Transparent"},  // 19
    {"OFF", 0, "WM_TransparentOFF"},
    {"ON", 1, "WM_TransparentON"},
    {"PageZQdmWatermarkFirstPageOnly", kFeatureRowValue, "WM_FirstPage"},  // 22
    {"OFF", 0, "WM_FirstPageOFF"},
    {"ON", 1, "WM_FirstPageON"},
    {"PageZQdmWatermarkRepeat", kFeatureRowValue, "WM_Repeat"},  // 25
    {"OFF", 0, "WM_RepeatOFF"},
    {"ON", 1, "WM_RepeatON"},
    {"PageZQdmWatermarkSharing", kFeatureRowValue, "WM_Sharing"},  // 28
    {"ON", 0, "WM_Public"},
    {"OFF", 1, "WM_Private"},
    {"JobZQdmHeaderFooter", kFeatureRowValue, "HeaderFooter"},  // 31
    {"OFF", 0, "HeaderFooterOFF"},
    {"ON", 1, "HeaderFooterON"},
    {"JobZQdmNumbering", kFeatureRowValue, "Numbering"},  // 34
    {"OFF", 0, "NumberingOFF"},
    {"ON", 1, "NumberingON"},
    {"JobZQdmNumberingType", kFeatureRowValue, "NME_Type"},  // 37
    {"Stamp", 0, "NME_Type_Stamp"},
    {"WaterMark", 1, "NME_Type_WM"},
    {"JobZQdmNumberingDensity", kFeatureRowValue, "NME_Density"},  // 40
    {"Light", 1, "NME_Density_Light"},
    {"Normal", 2, "NME_Density_Normal"},
    {"Dark", 3, "NME_Density_Dark"},
    {"JobZQdmNumberingColor", kFeatureRowValue, "NME_Color"},  // 44
    {"Black", 0, "NME_Color_Black"},
    {"Red", 1, "NME_Color_Red"},
    {"Blue", 2, "NME_Color_Blue"},
    {"JobZQdmNumberingMode", kFeatureRowValue, "NME_PagetoPrint"},  // 48
    {"AllPages", 0, "NME_PTP_AllPages"},
    {"FirstPageOnly", 1, "NME_PTP_1stPageOnly"},
    {"JobZQdmDataStamp", kFeatureRowValue, "DateTime"},  // 51
    {"OFF", 0, "HF_DateTimeOFF"},
    {"ON", 1, "HF_DateTimeON"},
    {"JobZQdmDataStampMode", kFeatureRowValue, "DPE_DateTimePagetoPrint"},  // 54
    {"AllPages", 1, "DPE_DateTimeAllPages"},
    {"FrontCoverOnly", 2, "DPE_DateTime1stPageOnly"},
    {"JobZQdmPageStamp", kFeatureRowValue, "PageNumber"},  // 57
    {"OFF", 0, "HF_PageNumberOFF"},
    {"ON", 1, "HF_PageNumberON"},
    {"JobZQdmPageStampMode", kFeatureRowValue, "HF_PrintPage"},  // 60
    {"AllPages", 0, "PageAllPages"},
    {"NotFrontCover", 1, "PageNotFCover"},
    {"NotFrontBackCover", 2, "PageNotFBCover"},
    {"JobZQdmHeaderFooterList", kFeatureRowValue, "HFE_SelectDevSetting"},  // 64
    {"List01", 1, "HFE_DevSetting01"},
    {"List02", 2, "HFE_DevSetting02"},
    {"List03", 3, "HFE_DevSetting03"},
    {"List04", 4, "HFE_DevSetting04"},
    {"List05", 5, "HFE_DevSetting05"},
    {"List06", 6, "HFE_DevSetting06"},
    {"List07", 7, "HFE_DevSetting07"},
    {"List08", 8, "HFE_DevSetting08"},
    {"List09", 9, "HFE_DevSetting09"},
    {"List10", 10, "HFE_DevSetting10"},
    {"List11", 11, "HFE_DevSetting11"},
    {"List12", 12, "HFE_DevSetting12"},
    {"List13", 13, "HFE_DevSetting13"},
    {"List14", 14, "HFE_DevSetting14"},
    {"List15", 15, "HFE_DevSetting15"},
    {"List16", 16, "HFE_DevSetting16"},
    {"List17", 17, "HFE_DevSetting17"},
    {"List18", 18, "HFE_DevSetting18"},
    {"List19", 19, "HFE_DevSetting19"},
    {"List20", 20, "HFE_DevSetting20"},
    {"JobZQdmHeaderFooterPrintHeader", kFeatureRowValue, "HFE_PrintHeader"},  // 85
    {"OFF", 0, "HFE_PrintHeaderOFF"},
    {"ON", 1, "HFE_PrintHeaderON"},
    {"JobZQdmHeaderFooterPrintFooter", kFeatureRowValue, "HFE_PrintFooter"},  // 88
    {"OFF", 0, "HFE_PrintFooterOFF"},
    {"ON", 1, "HFE_PrintFooterON"},
    {"JobZQdmHeaderFooterDigit", kFeatureRowValue, "StartNumber"},  // 91
    {"8DigitFix", 0, "StartNumber8DigitFix"},
    {"RequireDigit", 1, "StartNumberRequireDigit"},
    {"JobZQdmHeaderFooterPages", kFeatureRowValue, "HFE_PagetoPrint"},  // 94
    {"All", 0, "HFE_AllPages"},
    {"1stPageOnly", 1, "HFE_1stPageOnly"},
    {"JobZQdmHeaderFooterTextColor", kFeatureRowValue, "HFE_TextColor"},  // 97
    {"Black", 1, "HFE_Black"},
    {"Red", 2, "HFE_Red"},
    {"Green", 3, "HFE_Green"},
    {"Blue", 4, "HFE_Blue"},
    {"Yellow", 5, "HFE_Yellow"},
    {"Magenta", 6, "HFE_Magenta"},
    {"Cyan", 7, "HFE_Cyan"},
    {"JobZQdmHeaderPosition", kFeatureRowValue, "HFE_HeaderPosition"},  // 105
    {"Left", 1, "HFE_HeaderLeft"},
    {"Center", 2, "HFE_HeaderCenter"},
    {"Right", 3, "HFE_HeaderRight"},
    {"JobZQdmFooterPosition", kFeatureRowValue, "HFE_FooterPosition"},  // 109
    {"Left", 1, "HFE_FooterLeft"},
    {"Center", 2, "HFE_FooterCenter"},
    {"Right", 3, "HFE_FooterRight"},
    {"JobZQdmCopyProtect", kFeatureRowValue, "CopyProtect"},  // 113
    {"OFF", 0, "CopyProtectOFF"},
    {"ON", 1, "CopyProtectON"},
    {"JobZQdmCopyProtectString", kFeatureRowValue, "CPE_String"},  // 116
    {"OFF", 0, "CPE_StringOFF"},
    {"ON", 1, "CPE_StringON"},
    {"JobZQdmCopyProtectStringType", kFeatureRowValue, "CPE_String"},  // 119
    {"InvalidCopy", 1, "CPE_InvalidCopy"},
    {"COPY", 2, "CPE_COPY"},
    {"Invalid", 3, "CPE_Invalid"},
    {"InternalUse", 4, "CPE_InternalUse"},
    {"Confidential", 5, "CPE_Confidential"},
    {"DRAFT", 6, "CPE_DRAFT"},
    {"TopSecret", 7, "CPE_TopSecret"},
    {"IllegalCopy", 8, "CPE_IllegalCopy"},
    {"JobZQdmCopyProtectStringTypeMachine", kFeatureRowValue, "CPE_String"},  // 128
    {"MachineSetting1", 1, "CPE_MachineSetting1"},
    {"MachineSetting2", 2, "CPE_MachineSetting2"},
    {"MachineSetting3", 3, "CPE_MachineSetting3"},
    {"MachineSetting4", 4, "CPE_MachineSetting4"},
    {"MachineSetting5", 5, "CPE_MachineSetting5"},
    {"MachineSetting6", 6, "CPE_MachineSetting6"},
    {"MachineSetting7", 7, "CPE_MachineSetting7"},
    {"MachineSetting8", 8, "CPE_MachineSetting8"},
    {"JobZQdmCopyProtectDateTime", kFeatureRowValue, "CPE_DateTime"},  // 137
    {"OFF", 0, "CPE_DateTimeOFF"},
    {"ON", 1, "CPE_DateTimeON"},
    {"JobZQdmCopyProtectCopyProtectEffect", kFeatureRowValue, "CPE_CP_Effect"},  // 140
    {"Text", 0, "CPE_CP_EmbossText"},
    {"Background", 1, "CPE_CP_EmbossBackground"},
    {"JobZQdmCopyProtectTextSize", kFeatureRowValue, "CPE_TextSize"},  // 143
    {"Small", 0, "CPE_TextSize_Small"},
    {"Normal", 1, "CPE_TextSize_Normal"},
    {"Large", 3, "CPE_TextSize_Large"},
    {"JobZQdmCopyProtectTextAngle", kFeatureRowValue, "CPE_TextAngle"},  // 147
    {"P45", 0, "CPE_TextAngle_P45"},
    {"None", 1, "CPE_TextAngle_0"},
    {"M45", 2, "CPE_TextAngle_M45"},
    {"JobZQdmCopyProtectSerialNumber", kFeatureRowValue, "CPE_SerialNumber"},  // 151
    {"OFF", 0, "CPE_SerialNumberOFF"},
    {"ON", 1, "CPE_SerialNumberON"},
    {"JobZQdmCopyProtectDistributionNumber", kFeatureRowValue, "CPE_DistributionNumber"},  // 154
    {"OFF", 0, "CPE_DistributionNumOFF"},
    {"ON", 1, "CPE_DistributionNumON"},
    {"JobZQdmCopyProtectJobNumber", kFeatureRowValue, "CPE_JobNumber"},  // 157
    {"OFF", 0, "CPE_JobNumberOFF"},
    {"ON", 1, "CPE_JobNumberON"},
    {"JobZQdmCopyProtectComposite", kFeatureRowValue, "CPE_CompositeMethod"},  // 160
    {"CopyProtect", 1, "CPE_CopyProtect"},
    {"Stamp", 0, "CPE_Stamp"},
    {"JobZQdmCopyProtectCopyProtectPlacement", kFeatureRowValue, "CPE_CP_Placement"},  // 163
    {"Front", 0, "CPE_CP_Front"},
    {"Back", 1, "CPE_CP_Back"},
    {"JobZQdmCopyProtectStampPlacement", kFeatureRowValue, "CPE_SS_Placement"},  // 166
    {"Front", 0, "CPE_SS_Front"},
    {"Back", 1, "CPE_SS_Back"},
    {"JobZQdmCopyProtectCopyProtectPattern", kFeatureRowValue, "CPE_CP_Pattern"},  // 169
    {"Pattern1", 1, "CPE_CP_Pattern1"},
    {"Pattern2", 2, "CPE_CP_Pattern2"},
    {"Pattern3", 3, "CPE_CP_Pattern3"},
    {"Pattern4", 4, "CPE_CP_Pattern4"},
    {"Pattern5", 5, "CPE_CP_Pattern5"},
    {"Pattern6", 6, "CPE_CP_Pattern6"},
    {"Pattern7", 7, "CPE_CP_Pattern7"},
    {"Pattern8", 8, "CPE_CP_Pattern8"},
    {"JobZQdmCopyProtectCopyProtectColor", kFeatureRowValue, "CPE_CP_Color"},  // 178
    {"Black", 1, "CPE_CP_Black"},
    {"Magenta", 6, "CPE_CP_Magenta"},
    {"Cyan", 7, "CPE_CP_Cyan"},
    {"JobZQdmCopyProtectStampColor", kFeatureRowValue, "CPE_SS_Color"},  // 182
    {"Black", 1, "CPE_SS_Black"},
    {"Magenta", 6, "CPE_SS_Magenta"},
    {"Cyan", 7, "CPE_SS_Cyan"},
    {"JobZQdmDateTime", kFeatureRowValue, "DPE_DateTime"},  // 186
    {"OFF", 0, "DPE_DateTimeOFF"},
    {"ON", 1, "DPE_DateTimeON"},
    {"JobZQdmDateTimePages", kFeatureRowValue, "DPE_DateTimePagetoPrint"},  // 189
    {"AllPage", 1, "DPE_DateTimeAllPages"},
    {"1stPageOnly", 2, "DPE_DateTime1stPageOnly"},
    {"JobZQdmDateTimeColor", kFeatureRowValue, "DPE_DateTimeColor"},  // 192
    {"Black", 1, "DPE_DateTimeBlack"},
    {"Red", 2, "DPE_DateTimeRed"},
    {"Green", 3, "DPE_DateTimeGreen"},
    {"Blue", 4, "DPE_DateTimeBlue"},
    {"Yellow", 5, "DPE_DateTimeYellow"},
    {"Magenta", 6, "DPE_DateTimeMagenta"},
    {"Cyan", 7, "DPE_DateTimeCyan"},
    {"JobZQdmDateTimePosition", kFeatureRowValue, "DPE_DateTimePosition"},  // 200
    {"TopLeft", 1, "DPE_DateTimeTopLeft"},
    {"Top", 2, "DPE_DateTimeTop"},
    {"TopRight", 3, "DPE_DateTimeTopRight"},
    {"Left", 4, "DPE_DateTimeLeft"},
    {"Center", 5, "DPE_DateTimeCenter"},
    {"Right", 6, "DPE_DateTimeRight"},
    {"BottomLeft", 7, "DPE_DateTimeBottomLeft"},
    {"Bottom", 8, "DPE_DateTimeBottom"},
    {"BottomRight", 9, "DPE_DateTimeBottomRight"},
    {"PageZQdmNumber", kFeatureRowValue, "DPE_PageNumber"},  // 210
    {"OFF", 0, "DPE_PageNumberOFF"},
    {"ON", 1, "DPE_PageNumberON"},
    {"PageZQdmNumberPageNumFormat", kFeatureRowValue, "DPE_PN_PageNumFormat"},  // 213
    {"Pn", 0, "DPE_PN_PageNum_Pn"},
    {"n_n", 1, "DPE_PN_PageNum_n_n"},
    {"n", 2, "DPE_PN_PageNum_n"},
    {"-n-", 3, "DPE_PN_PageNum_-n-"},
    {"n-n", 4, "DPE_PN_PageNum_n-n"},
    {"PageZQdmNumberPrintCover", kFeatureRowValue, "DPE_PageNumPrintCover"},  // 219
    {"OFF", 0, "DPE_PageNumPrintCoverOFF"},
    {"ON", 1, "DPE_PageNumPrintCoverON"},
    {"PageZQdmNumberPrintCoverType", kFeatureRowValue, "DPE_PageNumPrintCover"},  // 222
    {"FrontBackCover", 1, "DPE_PageNumPrintFBCover"},
    {"BackCover", 2, "DPE_PageNumPrintBCover"},
    {"PageZQdmNumberTextColor", kFeatureRowValue, "DPE_PageNumColor"},  // 225
    {"Black", 1, "DPE_PageNumBlack"},
    {"Red", 2, "DPE_PageNumRed"},
    {"Green", 3, "DPE_PageNumGreen"},
    {"Blue", 4, "DPE_PageNumBlue"},
    {"Yellow", 5, "DPE_PageNumYellow"},
    {"Magenta", 6, "DPE_PageNumMagenta"},
    {"Cyan", 7, "DPE_PageNumCyan"},
    {"PageZQdmNumberPosition", kFeatureRowValue, "DPE_PageNumPosition"},  // 233
    {"TopLeft", 1, "DPE_PageNumTopLeft"},
    {"Top", 2, "DPE_PageNumTop"},
    {"TopRight", 3, "DPE_PageNumTopRight"},
    {"Left", 4, "DPE_PageNumLeft"},
    {"Center", 5, "DPE_PageNumCenter"},
    {"Right", 6, "DPE_PageNumRight"},
    {"BottomLeft", 7, "DPE_PageNumBottomLeft"},
    {"Bottom", 8, "DPE_PageNumBottom"},
    {"BottomRight", 9, "DPE_PageNumBottomRight"},
    {"JobZQdmCopyProtectDateTimeDateFormat", kFeatureRowValue, "DateFormat"},  // 243
    {"YYMMDD", 0, "DateFormat_YYMMDD"},
    {"DDMYYYY", 3, "DateFormat_DDMYYYY"},
    {"MDDYYYY", 1, "DateFormat_MDDYYYY"},
    {"DDMMYY", 4, "DateFormat_DDMMYY"},
    {"MMDDYY", 2, "DateFormat_MMDDYY"},
    {"JobZQdmCopyProtectDateTimeTimeFormat", kFeatureRowValue, "TimeFormat"},  // 249
    {"OFF", 0, "TimeFormatOFF"},
    {"ON", 1, "TimeFormatON"},
    {"JobZQdmCopyProtectDateTimeTimeFormatType", kFeatureRowValue, "TimeFormat"},  // 252
    {"HMMI", 1, "TimeFormat_HMMI"},
    {"HHMM", 2, "TimeFormat_HHMM"},
    {"JobZQdmDateTimeDateTimeDateFormat", kFeatureRowValue, "DateFormat"},  // 255
    {"YYMMDD", 0, "DateFormat_YYMMDD"},
    {"DDMYYYY", 3, "DateFormat_DDMYYYY"},
    {"MDDYYYY", 1, "DateFormat_MDDYYYY"},
    {"DDMMYY", 4, "DateFormat_DDMMYY"},
    {"MMDDYY", 2, "DateFormat_MMDDYY"},
    {"JobZQdmDateTimeDateTimeTimeFormat", kFeatureRowValue, "TimeFormat"},  // 261
    {"OFF", 0, "TimeFormatOFF"},
    {"ON", 1, "TimeFormatON"},
    {"JobZQdmDateTimeDateTimeTimeFormatType", kFeatureRowValue, "TimeFormat"},  // 264
    {"HMMI", 1, "TimeFormat_HMMI"},
    {"HHMM", 2, "TimeFormat_HHMM"},
    {"JobZQdmCopyProtectDistributionNumberStartNumberType", kFeatureRowValue, "StartNumber8DigitFix"},  // 267
    {"Fixed8digit", 0, "StartNumber8DigitFix"},
    {"RequiredDigit", 1, "StartNumberRequireDigit"},
    {"JobZQdmOverlayPrint", kFeatureRowValue, "Overlay"},  // 270
    {"OFF", 0, "OverlayOFF"},
    {"ON", 1, "OverlayON"},
    {"JobZQdmOverlayList", kFeatureRowValue, "Ovl_SelectForm"},  // 273
    {"JobZQdmOverlayCreate", kFeatureRowValue, "Ovl_Create"},  // 274
    {"OFF", 0, "Ovl_CreateOFF"},
    {"ON", 1, "Ovl_CreateON"},
    {"JobZQdmOverlayPrintPages", kFeatureRowValue, "Ovl_Pages"},  // 277
    {"AllPage", 2, "Ovl_AllPage"},
    {"1stPageOnly", 3, "Ovl_FirstPage"},
    {"EvenPage", 4, "Ovl_EvenPage"},
    {"OddPage", 5, "Ovl_OddPage"},
    {"JobZQdmOverlayPrintPlacement", kFeatureRowValue, "Ovl_Placement"},  // 282
    {"Back", 0, "Ovl_Back"},
    {"Front", 1, "Ovl_Front"},
    {"FrontTransparent", 2, "Ovl_Transparent"},
    {"JobZQdmOverlay", kFeatureRowValue, "Overlay"},  // 286
    {"OFF", 0, "Overlay_SwitchOFF"},
    {"ON", 1, "Overlay_SwitchON"},
    {"JobZQdmOverlayMode", kFeatureRowValue, "Overlay_Switch"},  // 289
    {"HostCreate", 0, "Ovl_Host_Create"},
    {"HostPrint", 1, "Ovl_Host_Print"},
    {"DevicePrint", 2, "Ovl_Device_Print"},
    {"JobZQdmOverlayDevOvlSurfacePrint", kFeatureRowValue, "DevOvlSurfacePrint"},  // 293
    {"OFF", 0, "DevOvlSurfacePrint_OFF"},
    {"ON", 1, "DevOvlSurfacePrint_ON"},
    {"JobZQdmOverlayDevOvlSurfaceSelName", kFeatureRowValue, "DevOvlSurfaceSelName"},  // 296
    {"DevSetting01", 1, "DevOvlDevSetting01"},
    {"DevSetting02", 2, "DevOvlDevSetting02"},
    {"DevSetting03", 3, "DevOvlDevSetting03"},
    {"DevSetting04", 4, "DevOvlDevSetting04"},
    {"DevSetting05", 5, "DevOvlDevSetting05"},
    {"DevSetting06", 6, "DevOvlDevSetting06"},
    {"DevSetting07", 7, "DevOvlDevSetting07"},
    {"DevSetting08", 8, "DevOvlDevSetting08"},
    {"DevSetting09", 9, "DevOvlDevSetting09"},
    {"DevSetting10", 10, "DevOvlDevSetting10"},
    {"DevSetting11", 11, "DevOvlDevSetting11"},
    {"DevSetting12", 12, "DevOvlDevSetting12"},
    {"DevSetting13", 13, "DevOvlDevSetting13"},
    {"DevSetting14", 14, "DevOvlDevSetting14"},
    {"DevSetting15", 15, "DevOvlDevSetting15"},
    {"DevSetting16", 16, "DevOvlDevSetting16"},
    {"DevSetting17", 17, "DevOvlDevSetting17"},
    {"DevSetting18", 18, "DevOvlDevSetting18"},
    {"DevSetting19", 19, "DevOvlDevSetting19"},
    {"DevSetting20", 20, "DevOvlDevSetting20"},
    {"DevSetting21", 21, "DevOvlDevSetting21"},
    {"DevSetting22", 22, "DevOvlDevSetting22"},
    {"DevSetting23", 23, "DevOvlDevSetting23"},
    {"DevSetting24", 24, "DevOvlDevSetting24"},
    {"DevSetting25", 25, "DevOvlDevSetting25"},
    {"DevSetting26", 26, "DevOvlDevSetting26"},
    {"DevSetting27", 27, "DevOvlDevSetting27"},
    {"DevSetting28", 28, "DevOvlDevSetting28"},
    {"DevSetting29", 29, "DevOvlDevSetting29"},
    {"DevSetting30", 30, "DevOvlDevSetting30"},
    {"DevSetting31", 31, "DevOvlDevSetting31"},
    {"DevSetting32", 32, "DevOvlDevSetting32"},
    {"DevSetting33", 33, "DevOvlDevSetting33"},
    {"DevSetting34", 34, "DevOvlDevSetting34"},
    {"DevSetting35", 35, "DevOvlDevSetting35"},
    {"DevSetting36", 36, "DevOvlDevSetting36"},
    {"DevSetting37", 37, "DevOvlDevSetting37"},
    {"DevSetting38", 38, "DevOvlDevSetting38"},
    {"DevSetting39", 39, "DevOvlDevSetting39"},
    {"DevSetting40", 40, "DevOvlDevSetting40"},
    {"DevSetting41", 41, "DevOvlDevSetting41"},
    {"DevSetting42", 42, "DevOvlDevSetting42"},
    {"DevSetting43", 43, "DevOvlDevSetting43"},
    {"DevSetting44", 44, "DevOvlDevSetting44"},
    {"DevSetting45", 45, "DevOvlDevSetting45"},
    {"DevSetting46", 46, "DevOvlDevSetting46"},
    {"DevSetting47", 47, "DevOvlDevSetting47"},
    {"DevSetting48", 48, "DevOvlDevSetting48"},
    {"DevSetting49", 49, "DevOvlDevSetting49"},
    {"DevSetting50", 50, "DevOvlDevSetting50"},
    {"DevSetting51", 51, "DevOvlDevSetting51"},
    {"DevSetting52", 52, "DevOvlDevSetting52"},
    {"DevSetting53", 53, "DevOvlDevSetting53"},
    {"DevSetting54", 54, "DevOvlDevSetting54"},
    {"DevSetting55", 55, "DevOvlDevSetting55"},
    {"DevSetting56", 56, "DevOvlDevSetting56"},
    {"DevSetting57", 57, "DevOvlDevSetting57"},
    {"DevSetting58", 58, "DevOvlDevSetting58"},
    {"DevSetting59", 59, "DevOvlDevSetting59"},
    {"DevSetting60", 60, "DevOvlDevSetting60"},
    {"DevSetting61", 61, "DevOvlDevSetting61"},
    {"DevSetting62", 62, "DevOvlDevSetting62"},
    {"DevSetting63", 63, "DevOvlDevSetting63"},
    {"DevSetting64", 64, "DevOvlDevSetting64"},
    {"DevSetting65", 65, "DevOvlDevSetting65"},
    {"DevSetting66", 66, "DevOvlDevSetting66"},
    {"DevSetting67", 67, "DevOvlDevSetting67"},
    {"DevSetting68", 68, "DevOvlDevSetting68"},
    {"DevSetting69", 69, "DevOvlDevSetting69"},
    {"DevSetting70", 70, "DevOvlDevSetting70"},
    {"DevSetting71", 71, "DevOvlDevSetting71"},
    {"DevSetting72", 72, "DevOvlDevSetting72"},
    {"DevSetting73", 73, "DevOvlDevSetting73"},
    {"DevSetting74", 74, "DevOvlDevSetting74"},
    {"DevSetting75", 75, "DevOvlDevSetting75"},
    {"DevSetting76", 76, "DevOvlDevSetting76"},
    {"DevSetting77", 77, "DevOvlDevSetting77"},
    {"DevSetting78", 78, "DevOvlDevSetting78"},
    {"DevSetting79", 79, "DevOvlDevSetting79"},
    {"DevSetting80", 80, "DevOvlDevSetting80"},
    {"DevSetting81", 81, "DevOvlDevSetting81"},
    {"DevSetting82", 82, "DevOvlDevSetting82"},
    {"DevSetting83", 83, "DevOvlDevSetting83"},
    {"DevSetting84", 84, "DevOvlDevSetting84"},
    {"DevSetting85", 85, "DevOvlDevSetting85"},
    {"DevSetting86", 86, "DevOvlDevSetting86"},
    {"DevSetting87", 87, "DevOvlDevSetting87"},
    {"DevSetting88", 88, "DevOvlDevSetting88"},
    {"DevSetting89", 89, "DevOvlDevSetting89"},
    {"DevSetting90", 90, "DevOvlDevSetting90"},
    {"DevSetting91", 91, "DevOvlDevSetting91"},
    {"DevSetting92", 92, "DevOvlDevSetting92"},
    {"DevSetting93", 93, "DevOvlDevSetting93"},
    {"DevSetting94", 94, "DevOvlDevSetting94"},
    {"DevSetting95", 95, "DevOvlDevSetting95"},
    {"DevSetting96", 96, "DevOvlDevSetting96"},
    {"DevSetting97", 97, "DevOvlDevSetting97"},
    {"DevSetting98", 98, "DevOvlDevSetting98"},
    {"DevSetting99", 99, "DevOvlDevSetting99"},
    {"DevSetting100", 100, "DevOvlDevSetting100"},
    {"JobZQdmOverlayDevOvlSurfaceSelColor", kFeatureRowValue, "DevOvlSurfaceSelColor"},  // 397
    {"DevSetting", 0, "DevOvlSurfaceDevSetting"},
    {"Full", 1, "DevOvlSurfaceFull"},
    {"Black", 2, "DevOvlSurfaceBlack"},
    {"Red", 3, "DevOvlSurfaceRed"},
    {"Green", 4, "DevOvlSurfaceGreen"},
    {"Blue", 5, "DevOvlSurfaceBlue"},
    {"Yellow", 6, "DevOvlSurfaceYellow"},
    {"Magenta", 7, "DevOvlSurfaceMagenta"},
    {"Cyan", 8, "DevOvlSurfaceCyan"},
    {"JobZQdmOverlayDevOvlSurfaceSelPlacement", kFeatureRowValue, "DevOvlSurfaceSelPlacement"},  // 407
    {"Placement", 0, "DevOvlSurfacePlacement"},
    {"Back", 1, "DevOvlSurfaceBack"},
    {"Front", 2, "DevOvlSurfaceFront"},
    {"JobZQdmOverlayDevOvlBackPrint", kFeatureRowValue, "DevOvlBackPrint"},  // 411
    {"OFF", 0, "DevOvlBackPrint_OFF"},
    {"ON", 1, "DevOvlBackPrint_ON"},
    {"JobZQdmOverlayDevOvlBackSelName", kFeatureRowValue, "DevOvlBackSelName"},  // 414
    {"DevSetting01", 1, "DevOvlDevSetting01"},
    {"DevSetting02", 2, "DevOvlDevSetting02"},
    {"DevSetting03", 3, "DevOvlDevSetting03"},
    {"DevSetting04", 4, "DevOvlDevSetting04"},
    {"DevSetting05", 5, "DevOvlDevSetting05"},
    {"DevSetting06", 6, "DevOvlDevSetting06"},
    {"DevSetting07", 7, "DevOvlDevSetting07"},
    {"DevSetting08", 8, "DevOvlDevSetting08"},
    {"DevSetting09", 9, "DevOvlDevSetting09"},
    {"DevSetting10", 10, "DevOvlDevSetting10"},
    {"DevSetting11", 11, "DevOvlDevSetting11"},
    {"DevSetting12", 12, "DevOvlDevSetting12"},
    {"DevSetting13", 13, "DevOvlDevSetting13"},
    {"DevSetting14", 14, "DevOvlDevSetting14"},
    {"DevSetting15", 15, "DevOvlDevSetting15"},
    {"DevSetting16", 16, "DevOvlDevSetting16"},
    {"DevSetting17", 17, "DevOvlDevSetting17"},
    {"DevSetting18", 18, "DevOvlDevSetting18"},
    {"DevSetting19", 19, "DevOvlDevSetting19"},
    {"DevSetting20", 20, "DevOvlDevSetting20"},
    {"DevSetting21", 21, "DevOvlDevSetting21"},
    {"DevSetting22", 22, "DevOvlDevSetting22"},
    {"DevSetting23", 23, "DevOvlDevSetting23"},
    {"DevSetting24", 24, "DevOvlDevSetting24"},
    {"DevSetting25", 25, "DevOvlDevSetting25"},
    {"DevSetting26", 26, "DevOvlDevSetting26"},
    {"DevSetting27", 27, "DevOvlDevSetting27"},
    {"DevSetting28", 28, "DevOvlDevSetting28"},
    {"DevSetting29", 29, "DevOvlDevSetting29"},
    {"DevSetting30", 30, "DevOvlDevSetting30"},
    {"DevSetting31", 31, "DevOvlDevSetting31"},
    {"DevSetting32", 32, "DevOvlDevSetting32"},
    {"DevSetting33", 33, "DevOvlDevSetting33"},
    {"DevSetting34", 34, "DevOvlDevSetting34"},
    {"DevSetting35", 35, "DevOvlDevSetting35"},
    {"DevSetting36", 36, "DevOvlDevSetting36"},
    {"DevSetting37", 37, "DevOvlDevSetting37"},
    {"DevSetting38", 38, "DevOvlDevSetting38"},
    {"DevSetting39", 39, "DevOvlDevSetting39"},
    {"DevSetting40", 40, "DevOvlDevSetting40"},
    {"DevSetting41", 41, "DevOvlDevSetting41"},
    {"DevSetting42", 42, "DevOvlDevSetting42"},
    {"DevSetting43", 43, "DevOvlDevSetting43"},
    {"DevSetting44", 44, "DevOvlDevSetting44"},
    {"DevSetting45", 45, "DevOvlDevSetting45"},
    {"DevSetting46", 46, "DevOvlDevSetting46"},
    {"DevSetting47", 47, "DevOvlDevSetting47"},
    {"DevSetting48", 48, "DevOvlDevSetting48"},
    {"DevSetting49", 49, "DevOvlDevSetting49"},
    {"DevSetting50", 50, "DevOvlDevSetting50"},
    {"DevSetting51", 51, "DevOvlDevSetting51"},
    {"DevSetting52", 52, "DevOvlDevSetting52"},
    {"DevSetting53", 53, "DevOvlDevSetting53"},
    {"DevSetting54", 54, "DevOvlDevSetting54"},
    {"DevSetting55", 55, "DevOvlDevSetting55"},
    {"DevSetting56", 56, "DevOvlDevSetting56"},
    {"DevSetting57", 57, "DevOvlDevSetting57"},
    {"DevSetting58", 58, "DevOvlDevSetting58"},
    {"DevSetting59", 59, "DevOvlDevSetting59"},
    {"DevSetting60", 60, "DevOvlDevSetting60"},
    {"DevSetting61", 61, "DevOvlDevSetting61"},
    {"DevSetting62", 62, "DevOvlDevSetting62"},
    {"DevSetting63", 63, "DevOvlDevSetting63"},
    {"DevSetting64", 64, "DevOvlDevSetting64"},
    {"DevSetting65", 65, "DevOvlDevSetting65"},
    {"DevSetting66", 66, "DevOvlDevSetting66"},
    {"DevSetting67", 67, "DevOvlDevSetting67"},
    {"DevSetting68", 68, "DevOvlDevSetting68"},
    {"DevSetting69", 69, "DevOvlDevSetting69"},
    {"DevSetting70", 70, "DevOvlDevSetting70"},
    {"DevSetting71", 71, "DevOvlDevSetting71"},
    {"DevSetting72", 72, "DevOvlDevSetting72"},
    {"DevSetting73", 73, "DevOvlDevSetting73"},
    {"DevSetting74", 74, "DevOvlDevSetting74"},
    {"DevSetting75", 75, "DevOvlDevSetting75"},
    {"DevSetting76", 76, "DevOvlDevSetting76"},
    {"DevSetting77", 77, "DevOvlDevSetting77"},
    {"DevSetting78", 78, "DevOvlDevSetting78"},
    {"DevSetting79", 79, "DevOvlDevSetting79"},
    {"DevSetting80", 80, "DevOvlDevSetting80"},
    {"DevSetting81", 81, "DevOvlDevSetting81"},
    {"DevSetting82", 82, "DevOvlDevSetting82"},
    {"DevSetting83", 83, "DevOvlDevSetting83"},
    {"DevSetting84", 84, "DevOvlDevSetting84"},
    {"DevSetting85", 85, "DevOvlDevSetting85"},
    {"DevSetting86", 86, "DevOvlDevSetting86"},
    {"DevSetting87", 87, "DevOvlDevSetting87"},
    {"DevSetting88", 88, "DevOvlDevSetting88"},
    {"DevSetting89", 89, "DevOvlDevSetting89"},
    {"DevSetting90", 90, "DevOvlDevSetting90"},
    {"DevSetting91", 91, "DevOvlDevSetting91"},
    {"DevSetting92", 92, "DevOvlDevSetting92"},
    {"DevSetting93", 93, "DevOvlDevSetting93"},
    {"DevSetting94", 94, "DevOvlDevSetting94"},
    {"DevSetting95", 95, "DevOvlDevSetting95"},
    {"DevSetting96", 96, "DevOvlDevSetting96"},
    {"DevSetting97", 97, "DevOvlDevSetting97"},
    {"DevSetting98", 98, "DevOvlDevSetting98"},
    {"DevSetting99", 99, "DevOvlDevSetting99"},
    {"DevSetting100", 100, "DevOvlDevSetting100"},
    {"JobZQdmOverlayDevOvlBackSelColor", kFeatureRowValue, "DevOvlBackSelColor"},  // 515
    {"DevSetting", 0, "DevOvlBackDevSetting"},
    {"Full", 1, "DevOvlBackFull"},
    {"Black", 2, "DevOvlBackBlack"},
    {"Red", 3, "DevOvlBackRed"},
    {"Green", 4, "DevOvlBackGreen"},
    {"Blue", 5, "DevOvlBackBlue"},
    {"Yellow", 6, "DevOvlBackYellow"},
    {"Magenta", 7, "DevOvlBackMagenta"},
    {"Cyan", 8, "DevOvlBackCyan"},
    {"JobZQdmOverlayDevOvlBackSelPlacement", kFeatureRowValue, "DevOvlBackSelPlacement"},  // 525
    {"Placement", 0, "DevOvlBackPlacement"},
    {"Back", 1, "DevOvlBackBack"},
    {"Front", 2, "DevOvlBackFront"},
    {"JobZQdmOverlayDevOvlSameSurface", kFeatureRowValue, "DevOvlSameSurface"},  // 529
    {"OFF", 0, "DevOvlSameSurfaceOFF"},
    {"ON", 1, "DevOvlSameSurfaceON"},
    {"JobZQdmOverlayDevOvlPages", kFeatureRowValue, "DevOvlPages"},  // 532
    {"AllPage", 0, "DevOvlAllPage"},
    {"FirstPage", 1, "DevOvlFirstPage"},
    {},  // 535
};

// The last column tells where a feature's values are described. Zero or more is the number of
// option rows under that name in StampOptionMap: PageZQdmWatermark has 2, OFF and ON, and
// PageZQdmWatermarkList has 0 because no options follow its feature row. A negative number marks a
// parameter with a row in StampParameterDefs: here -6 goes with the rows measured in characters,
// -7 and -8 with the numeric ones. Adding or removing an option in the map means changing the
// count here as well.
constexpr FeatureListRow StampFeatureList[] = {
    {"PageZQdmWatermark", kFieldInRecord, 2},
    {"PageZQdmWatermarkList", kFieldInRecord, 0},
    {"PageZQdmWatermarkName", kFieldInRecord, -6},
    {"PageZQdmWatermarkText", kFieldInRecord, -6},
    {"PageZQdmWatermarkTextFontName", kFieldInRecord, 0},
    {"PageZQdmWatermarkTextFontStyle", kFieldInRecord, 4},
    {"PageZQdmWatermarkTextFontSizePoint", kFieldInRecord, -8},
    {"PageZQdmWatermarkTextFontColor", kFieldInRecord, 1},
    {"PageZQdmWatermarkAngle", kFieldInRecord, -7},
    {"PageZQdmWatermarkPositionX", kFieldInRecord, -7},
    {"PageZQdmWatermarkPositionY", kFieldInRecord, -7},
    {"PageZQdmWatermarkTextFontBox", kFieldInRecord, 3},
    {"PageZQdmWatermarkTextFontBoxType", kFieldInRecord, 2},
    {"PageZQdmWatermarkTransparent", kFieldInRecord, 2},
    {"PageZQdmWatermarkTransparentPercent", kFieldComputed, -7},
    {"PageZQdmWatermarkFirstPageOnly", kFieldInRecord, 2},
    {"PageZQdmWatermarkRepeat", kFieldInRecord, 2},
    {"PageZQdmWatermarkSharing", kFieldComputed, 2},
    {"JobZQdmHeaderFooter", kFieldInRecord, 2},
    {"JobZQdmNumbering", kFieldInRecord, 2},
    {"JobZQdmNumberingType", kFieldInRecord, 2},
    {"JobZQdmNumberingDensity", kFieldInRecord, 3},
    {"JobZQdmNumberingColor", kFieldInRecord, 3},
    {"JobZQdmNumberingMode", kFieldInRecord, 2},
    {"JobZQdmNumberingStartNum", kFieldInRecord, -7},
    {"JobZQdmDataStamp", kFieldInRecord, 2},
    {"JobZQdmDataStampMode", kFieldInRecord, 2},
    {"JobZQdmPageStamp", kFieldInRecord, 2},
    {"JobZQdmPageStampMode", kFieldInRecord, 3},
    {"JobZQdmPageStampStartPage", kFieldInRecord, -7},
    {"JobZQdmPageStampStartNum", kFieldInRecord, -7},
    {"JobZQdmHeaderFooterList", kFieldInRecord, 20},
    {"JobZQdmHeaderFooterPrintHeader", kFieldInRecord, 2},
    {"JobZQdmHeaderFooterPrintFooter", kFieldInRecord, 2},
    {"JobZQdmHeaderFooterStartNumber", kFieldInRecord, -8},
    {"JobZQdmHeaderFooterDigit", kFieldInRecord, 2},
    {"JobZQdmHeaderFooterPages", kFieldInRecord, 2},
    {"JobZQdmHeaderFooterTextColor", kFieldInRecord, 7},
    {"JobZQdmHeaderPosition", kFieldInRecord, 3},
    {"JobZQdmFooterPosition", kFieldInRecord, 3},
    {"JobZQdmCopyProtect", kFieldInRecord, 2},
    {"JobZQdmCopyProtectString", kFieldInRecord, 2},
    {"JobZQdmCopyProtectStringType", kFieldInRecord, 8},
    {"JobZQdmCopyProtectStringTypeMachine", kFieldInRecord, 8},
    {"JobZQdmCopyProtectDateTime", kFieldInRecord, 2},
    {"JobZQdmCopyProtectCopyProtectEffect", kFieldInRecord, 2},
    {"JobZQdmCopyProtectTextSize", kFieldInRecord, 3},
    {"JobZQdmCopyProtectTextAngle", kFieldInRecord, 3},
    {"JobZQdmCopyProtectSerialNumber", kFieldInRecord, 2},
    {"JobZQdmCopyProtectDistributionNumber", kFieldInRecord, 2},
    {"JobZQdmCopyProtectJobNumber", kFieldInRecord, 2},
    {"JobZQdmCopyProtectComposite", kFieldInRecord, 2},
    {"JobZQdmCopyProtectCopyProtectPlacement", kFieldInRecord, 2},
    {"JobZQdmCopyProtectStampPlacement", kFieldInRecord, 2},
    {"JobZQdmCopyProtectCopyProtectPattern", kFieldInRecord, 8},
    {"JobZQdmCopyProtectCopyProtectColor", kFieldInRecord, 3},
    {"JobZQdmCopyProtectDensity", kFieldInRecord, -7},
    {"JobZQdmCopyProtectPatternContrast", kFieldInRecord, -7},
    {"JobZQdmCopyProtectStampColor", kFieldInRecord, 3},
    {"JobZQdmCopyProtectStampDensity", kFieldInRecord, -7},
    {"JobZQdmDateTime", kFieldInRecord, 2},
    {"JobZQdmDateTimePages", kFieldInRecord, 2},
    {"JobZQdmDateTimeColor", kFieldInRecord, 7},
    {"JobZQdmDateTimePosition", kFieldInRecord, 9},
    {"PageZQdmNumber", kFieldInRecord, 2},
    {"PageZQdmNumberStartPage", kFieldInRecord, -7},
    {"PageZQdmNumberStartNum", kFieldInRecord, -7},
    {"PageZQdmNumberStartChapterNum", kFieldInRecord, -7},
    {"PageZQdmNumberPageNumFormat", kFieldInRecord, 5},
    {"PageZQdmNumberPrintCover", kFieldInRecord, 2},
    {"PageZQdmNumberPrintCoverType", kFieldInRecord, 2},
    {"PageZQdmNumberTextColor", kFieldInRecord, 7},
    {"PageZQdmNumberPosition", kFieldInRecord, 9},
    {"JobZQdmCopyProtectDateTimeDateFormat", kFieldInRecord, 5},
    {"JobZQdmCopyProtectDateTimeTimeFormat", kFieldInRecord, 2},
    {"JobZQdmCopyProtectDateTimeTimeFormatType", kFieldInRecord, 2},
    {"JobZQdmDateTimeDateTimeDateFormat", kFieldInRecord, 5},
    {"JobZQdmDateTimeDateTimeTimeFormat", kFieldInRecord, 2},
    {"JobZQdmDateTimeDateTimeTimeFormatType", kFieldInRecord, 2},
    {"JobZQdmCopyProtectDistributionNumberStartNumber", kFieldInRecord, -8},
    {"JobZQdmCopyProtectDistributionNumberStartNumberType", kFieldInRecord, 2},
    {"JobZQdmOverlayPrint", kFieldInRecord, 2},
    {"JobZQdmOverlayList", kFieldInRecord, 0},
    {"JobZQdmOverlayCreate", kFieldInRecord, 2},
    {"JobZQdmOverlayPrintPages", kFieldInRecord, 4},
    {"JobZQdmOverlayPrintPlacement", kFieldInRecord, 3},
    {"JobZQdmOverlay", kFieldInRecord, 2},
    {"JobZQdmOverlayMode", kFieldInRecord, 3},
    {"JobZQdmOverlayDevOvlSurfacePrint", kFieldInRecord, 2},
    {"JobZQdmOverlayDevOvlSurfaceSelName", kFieldInRecord, 100},
    {"JobZQdmOverlayDevOvlSurfaceSelColor", kFieldInRecord, 9},
    {"JobZQdmOverlayDevOvlSurfaceSelDensity", kFieldInRecord, -8},
    {"JobZQdmOverlayDevOvlSurfaceSelPlacement", kFieldInRecord, 3},
    {"JobZQdmOverlayDevOvlBackPrint", kFieldInRecord, 2},
    {"JobZQdmOverlayDevOvlBackSelName", kFieldInRecord, 100},
    {"JobZQdmOverlayDevOvlBackSelColor", kFieldInRecord, 9},
    {"JobZQdmOverlayDevOvlBackSelDensity", kFieldInRecord, -8},
    {"JobZQdmOverlayDevOvlBackSelPlacement", kFieldInRecord, 3},
    {"JobZQdmOverlayDevOvlSameSurface", kFieldInRecord, 2},
    {"JobZQdmOverlayDevOvlPages", kFieldInRecord, 2},
    {"JobZQdmOverlayFileName", kFieldComputed, -6},
    {"JobZQdmOverlayOverlayName", kFieldComputed, -6},
    {},
};

// Holds one row for each feature marked kFieldInRecord, in the order of the feature list.
// Transparent percent, sharing, overlay file name and overlay name are kFieldComputed and have no
// row, so 102 named features leave 98 fields. PT_FIELD takes a member path, so members of nested
// structures can be named directly. The closing row spells out -1 twice because 0 could be a real
// offset, while -1 can be neither an offset nor a size.
constexpr FieldLayoutRow StampFieldRows[] = {
    PT_FIELD("PageZQdmWatermark", bWmk),
    PT_FIELD("PageZQdmWatermarkList", wWmkListPos),
    PT_FIELD("PageZQdmWatermarkName", WmkInfo.szWmkTitle),
    PT_FIELD("PageZQdmWatermarkText", WmkInfo.szWmkStr),
    PT_FIELD("PageZQdmWatermarkTextFontName", WmkInfo.szFontName),
    PT_FIELD("PageZQdmWatermarkTextFontStyle", WmkInfo.nStyle),
    PT_FIELD("PageZQdmWatermarkTextFontSizePoint", WmkInfo.wSize),
    PT_FIELD("PageZQdmWatermarkTextFontColor", WmkInfo.crColor),
    PT_FIELD("PageZQdmWatermarkAngle", WmkInfo.nAngle),
    PT_FIELD("PageZQdmWatermarkPositionX", WmkInfo.ptWmkPos.x),
    PT_FIELD("PageZQdmWatermarkPositionY", WmkInfo.ptWmkPos.y),
    PT_FIELD("PageZQdmWatermarkTextFontBox", WmkInfo.wFrame),
    PT_FIELD("PageZQdmWatermarkTextFontBoxType", WmkInfo.wFrame),
    PT_FIELD("PageZQdmWatermarkTransparent", WmkInfo.bBkGrnd),
    PT_FIELD("PageZQdmWatermarkFirstPageOnly", WmkInfo.bFstPg),
    PT_FIELD("PageZQdmWatermarkRepeat", WmkInfo.bMultiStamp),
    PT_FIELD("JobZQdmHeaderFooter", bHeadFooter),
    PT_FIELD("JobZQdmNumbering", bNumbering),
    PT_FIELD("JobZQdmNumberingType", nNumberingType),
    PT_FIELD("JobZQdmNumberingDensity", nNumberingDensity),
    PT_FIELD("JobZQdmNumberingColor", nNumberingColor),
    PT_FIELD("JobZQdmNumberingMode", nNumberingMode),
    PT_FIELD("JobZQdmNumberingStartNum", nNumberingStartNum),
    PT_FIELD("JobZQdmDataStamp", bDateStamp),
    PT_FIELD("JobZQdmDataStampMode", nDateStampMode),
    PT_FIELD("JobZQdmPageStamp", bPageStamp),
    PT_FIELD("JobZQdmPageStampMode", nPageStampMode),
    PT_FIELD("JobZQdmPageStampStartPage", nPageStampStartPage),
    PT_FIELD("JobZQdmPageStampStartNum", nPageStampStartNum),
    PT_FIELD("JobZQdmHeaderFooterList", nHFE_DevSetting),
    PT_FIELD("JobZQdmHeaderFooterPrintHeader", bHFE_PrintHeader),
    PT_FIELD("JobZQdmHeaderFooterPrintFooter", bHFE_PrintFooter),
    PT_FIELD("JobZQdmHeaderFooterStartNumber", dwHFE_StartNumber),
    PT_FIELD("JobZQdmHeaderFooterDigit", bHFE_Digit),
    PT_FIELD("JobZQdmHeaderFooterPages", nHFE_PagetoPrint),
    PT_FIELD("JobZQdmHeaderFooterTextColor", nHFE_TextColor),
    PT_FIELD("JobZQdmHeaderPosition", nHFE_HeaderPos),
    PT_FIELD("JobZQdmFooterPosition", nHFE_FooterPos),
    PT_FIELD("JobZQdmCopyProtect", bCopyProtect),
    PT_FIELD("JobZQdmCopyProtectString", bStamp),
    PT_FIELD("JobZQdmCopyProtectStringType", nFixedStamp),
    PT_FIELD("JobZQdmCopyProtectStringTypeMachine", nRecordStamp),
    PT_FIELD("JobZQdmCopyProtectDateTime", bTimeDate),
    PT_FIELD("JobZQdmCopyProtectCopyProtectEffect", nPattern),
    PT_FIELD("JobZQdmCopyProtectTextSize", nPatternSize),
    PT_FIELD("JobZQdmCopyProtectTextAngle", nAngle),
    PT_FIELD("JobZQdmCopyProtectSerialNumber", bSerialNo),
    PT_FIELD("JobZQdmCopyProtectDistributionNumber", bDistributionNumber),
    PT_FIELD("JobZQdmCopyProtectJobNumber", bJobNumber),
    PT_FIELD("JobZQdmCopyProtectComposite", bCompositeMethod),
    PT_FIELD("JobZQdmCopyProtectCopyProtectPlacement", nCPE_CP_Placement),
    PT_FIELD("JobZQdmCopyProtectStampPlacement", nCPE_SS_Placement),
    PT_FIELD("JobZQdmCopyProtectCopyProtectPattern", nBackPattern),
    PT_FIELD("JobZQdmCopyProtectCopyProtectColor", nCPE_CP_Color),
    PT_FIELD("JobZQdmCopyProtectDensity", nCPE_CP_Density),
    PT_FIELD("JobZQdmCopyProtectPatternContrast", nCPE_CP_Contrast),
    PT_FIELD("JobZQdmCopyProtectStampColor", nCPE_SS_Color),
    PT_FIELD("JobZQdmCopyProtectStampDensity", nCPE_SS_Density),
    PT_FIELD("JobZQdmDateTime", DateTimePageNo.bDateTime),
    PT_FIELD("JobZQdmDateTimePages", DateTimePageNo.nDT_PagetoPrint),
    PT_FIELD("JobZQdmDateTimeColor", DateTimePageNo.nDT_Color),
    PT_FIELD("JobZQdmDateTimePosition", DateTimePageNo.nDT_Position),
    PT_FIELD("PageZQdmNumber", DateTimePageNo.bPageNo),
    PT_FIELD("PageZQdmNumberStartPage", DateTimePageNo.nPN_StartPage),
    PT_FIELD("PageZQdmNumberStartNum", DateTimePageNo.nPN_StartNum),
    PT_FIELD("PageZQdmNumberStartChapterNum", DateTimePageNo.nPN_ChapterNum),
    PT_FIELD("PageZQdmNumberPageNumFormat", DateTimePageNo.bPN_PageNumFormat),
    PT_FIELD("PageZQdmNumberPrintCover", DateTimePageNo.bPN_PrintCoverCK),
    PT_FIELD("PageZQdmNumberPrintCoverType", DateTimePageNo.nPN_PrintCover),
    PT_FIELD("PageZQdmNumberTextColor", DateTimePageNo.nPN_PrintNumColor),
    PT_FIELD("PageZQdmNumberPosition", DateTimePageNo.nPN_PrintNumPos),
    PT_FIELD("JobZQdmCopyProtectDateTimeDateFormat", CP_DateTime.wDateFormat),
    PT_FIELD("JobZQdmCopyProtectDateTimeTimeFormat", CP_DateTime.bTimeFormat),
    PT_FIELD("JobZQdmCopyProtectDateTimeTimeFormatType", CP_DateTime.wTimeFormat),
    PT_FIELD("JobZQdmDateTimeDateTimeDateFormat", DPE_DateTime.wDateFormat),
    PT_FIELD("JobZQdmDateTimeDateTimeTimeFormat", DPE_DateTime.bTimeFormat),
    PT_FIELD("JobZQdmDateTimeDateTimeTimeFormatType", DPE_DateTime.wTimeFormat),
    PT_FIELD("JobZQdmCopyProtectDistributionNumberStartNumber", dwStartNumber),
    PT_FIELD("JobZQdmCopyProtectDistributionNumberStartNumberType", bDigit),
    PT_FIELD("JobZQdmOverlayPrint", bOverlay),
    PT_FIELD("JobZQdmOverlayList", nFormListPos),
    PT_FIELD("JobZQdmOverlayCreate", bCreateForm),
    PT_FIELD("JobZQdmOverlayPrintPages", nOverlay),
    PT_FIELD("JobZQdmOverlayPrintPlacement", nFormLaying),
    PT_FIELD("JobZQdmOverlay", bOverlay_Switch),
    PT_FIELD("JobZQdmOverlayMode", nOverlay_Switch_op),
    PT_FIELD("JobZQdmOverlayDevOvlSurfacePrint", DevOvlInfo.bDevOvlSurfacePrint),
    PT_FIELD("JobZQdmOverlayDevOvlSurfaceSelName", DevOvlInfo.DevOvlSurface.nDevOvlNo),
    PT_FIELD("JobZQdmOverlayDevOvlSurfaceSelColor", DevOvlInfo.DevOvlSurface.nDevOvlColor),
    PT_FIELD("JobZQdmOverlayDevOvlSurfaceSelDensity", DevOvlInfo.DevOvlSurface.nDevOvlDensity),
    PT_FIELD("JobZQdmOverlayDevOvlSurfaceSelPlacement", DevOvlInfo.DevOvlSurface.nDevOvlPlacement),
    PT_FIELD("JobZQdmOverlayDevOvlBackPrint", DevOvlInfo.bDevOvlBackPrint),
    PT_FIELD("JobZQdmOverlayDevOvlBackSelName", DevOvlInfo.DevOvlBack.nDevOvlNo),
    PT_FIELD("JobZQdmOverlayDevOvlBackSelColor", DevOvlInfo.DevOvlBack.nDevOvlColor),
    PT_FIELD("JobZQdmOverlayDevOvlBackSelDensity", DevOvlInfo.DevOvlBack.nDevOvlDensity),
    PT_FIELD("JobZQdmOverlayDevOvlBackSelPlacement", DevOvlInfo.DevOvlBack.nDevOvlPlacement),
    PT_FIELD("JobZQdmOverlayDevOvlSameSurface", DevOvlInfo.bDevOvlSameSurface),
    PT_FIELD("JobZQdmOverlayDevOvlPages", DevOvlInfo.nDevOvlPages),
    {nullptr, -1, -1},
};

// Numbers are kept as text here. After the feature name and driver keyword, the fourth to eighth
// columns hold default, minimum, maximum, step and unit: the font size starts at 72 and may run
// from 7 to 200 points in steps of 1. In the rows measured in characters the limits bound the
// length of the text, not a value, so a watermark name takes 1 to 30 characters, while the two
// overlay names may have length 0.
constexpr ParameterDefRow StampParameterDefs[] = {
    {"PageZQdmWatermarkName", "WM_Name", "", "_Undefined_", "1", "30", "", "Characters", "", ""},
    {"PageZQdmWatermarkText", "WM_String", "", "_Undefined_", "1", "128", "", "Characters", "", ""},
    {"PageZQdmWatermarkTextFontSizePoint", "WM_Size", "", "72", "7", "200", "1", "Point", "", ""},
    {"PageZQdmWatermarkTextFontColor", "WM_TextDensity", "", "0", "0", "255", "1", "RGB", "", ""},
    {"PageZQdmWatermarkAngle", "WM_Angle", "", "0", "-100", "100", "1", "Point", "", ""},
    {"PageZQdmWatermarkPositionX", "WM_Pos_X", "", "0", "-100", "100", "1", "Point", "", ""},
    {"PageZQdmWatermarkPositionY", "WM_Pos_Y", "", "0", "-100", "100", "1", "Point", "", ""},
    {"PageZQdmWatermarkTransparentPercent", "", "", "50", "0", "100", "1", "Percent", "", ""},
    {"JobZQdmNumberingStartNum", "NME_StartNumber", "", "1", "1", "9999", "1", "Number", "", ""},
    {"JobZQdmPageStampStartPage", "HF_StartPage", "", "1", "1", "9999", "1", "Number", "", ""},
    {"JobZQdmPageStampStartNum", "HF_PageStartNumber", "", "1", "1", "9999", "1", "Number", "", ""},
    {"JobZQdmHeaderFooterStartNumber", "StartNumber", "", "0", "0", "99999999", "1", "Number", "", ""},
    {"JobZQdmCopyProtectDensity", "CPE_CP_Density", "", "0", "-1", "1", "1", "Percent", "", ""},
    {"JobZQdmCopyProtectPatternContrast", "CPE_CP_Contrast", "", "0", "-2", "2", "1", "Percent", "", ""},
    {"JobZQdmCopyProtectStampDensity", "CPE_SS_Density", "", "0", "-1", "1", "1", "Percent", "", ""},
    {"PageZQdmNumberStartPage", "DPE_PageNumStartPage", "", "1", "1", "99999", "1", "Page", "", ""},
    {"PageZQdmNumberStartNum", "DPE_PageNumStartNum", "", "1", "1", "99999", "1", "Number", "", ""},
    {"PageZQdmNumberStartChapterNum", "DPE_PN_ChapterNum", "", "1", "1", "100", "1", "Number", "", ""},
    {"JobZQdmCopyProtectDistributionNumberStartNumber", "StartNumber", "", "1", "1", "99999999", "1", "Number", "", ""},
    {"JobZQdmOverlayDevOvlSurfaceSelDensity", "DevOvlSurfaceSelDensity", "", "100", "20", "100", "1", "Percent", "", ""},
    {"JobZQdmOverlayDevOvlBackSelDensity", "DevOvlBackSelDensity", "", "100", "20", "100", "1", "Percent", "", ""},
    {"JobZQdmOverlayFileName", "OvlForm_FileName", "", "_Undefined_", "0", "260", "", "Characters", "", ""},
    {"JobZQdmOverlayOverlayName", "OvlForm_FormName", "", "_Undefined_", "0", "260", "", "Characters", "", ""},
    {},
};

// The shape the registration relies on; a padded or cut table fails here.
static_assert(std::size(StampOptionMap) == 536 && tc::map_well_formed(StampOptionMap));
// The count follows from the feature list: 102 named features less the 22 with a negative kind,
// which have no block in the map, leaves 80. Three of these blocks, the watermark list, the font
// name and the overlay list, are a lone feature row. A new option feature changes this number
// together with the sizes of the map and the feature list.
static_assert(tc::feature_rows(StampOptionMap) == 80);
// An option name that stands twice in a block cannot be turned into one stored value. The font box
// is passed as an exception because its ON stands for both 2 and 3; naming the block keeps the
// rule in force for the others.
static_assert(tc::blocks_unique(StampOptionMap, {"PageZQdmWatermarkTextFontBox"}));
// 102 named features and the closing row make 103. The feature list is the reference for the cross
// checks further down: map, field rows and parameter definitions are each compared with it, so a
// new feature has to be entered here as well as in the tables that describe it.
static_assert(std::size(StampFeatureList) == 103 && tc::feature_list_well_formed(StampFeatureList));
// 98 field rows and the closing row make 99. The number counts features, not distinct members: the
// two font box features both name WmkInfo.wFrame, so writing one of them changes what the other
// reads.
static_assert(std::size(StampFieldRows) == 99 && tc::fields_well_formed(StampFieldRows));
// This counts texts instead of rows: 23 definitions and the closing row make 24, times ten texts a
// row gives 240. The size of the array says nothing about what a row holds, so a row with texts
// left out would still pass this line.
static_assert(std::size(StampParameterDefs) * kParameterDefTexts == 240);
// The compiler sees only strings in this table, so it cannot notice a limit that is out of order.
// In the numeric rows the default lies within the limits, ends included: 100 is both default and
// maximum of the overlay densities, and 1 is both default and minimum of the page stamp start.
// Move the default along when a limit passes it.
static_assert(tc::parameters_well_formed(StampParameterDefs));
// Ties the counts in the feature list to the blocks in the map. For example,
// JobZQdmCopyProtectStringType has its feature row at 119 and the next feature row is at 128, so
// 128 - 119 - 1 gives the 8 entered in the list.
static_assert(tc::features_match_map(StampFeatureList, StampOptionMap));
// Whether a feature has a field is independent of its kind. Sharing has two options, transparent
// percent is a number and the overlay names are text, yet all of them are computed and so have no
// field row. Changing a feature between kFieldComputed and kFieldInRecord means adding or removing
// its field row in the same edit.
static_assert(tc::fields_match_features(StampFieldRows, StampFeatureList));
// The 22 features of negative kind and the font colour make up the 23 definitions. The colour has
// to be named as an exception because its kind is 1, the count of its options, and that would not
// otherwise go with a parameter definition.
static_assert(tc::parameters_match_features(StampParameterDefs, StampFeatureList, {"PageZQdmWatermarkTextFontColor"}));
// Needs all four tables, because the size of a field stands in one and the values it must hold
// stand in the others. A maximum of 9999 fits a 16-bit field, but 99999 for the page number start
// and 99999999 for the distribution start number both exceed 65535. Raising a maximum can
// therefore call for a wider member in the record. The font colour is left out, as it has both an
// option value of -1 and integer limits.
static_assert(tc::field_widths_fit(StampFieldRows, StampFeatureList, StampOptionMap, StampParameterDefs,
                                   {"PageZQdmWatermarkTextFontColor"}));
// The parameter kinds in use are -6, -7 and -8. The first feature entered with -4 stops the build
// here, so this line has to be changed on purpose along with it.
static_assert(tc::parameters_of_kind(StampFeatureList, -4) == 0);  // no decimal parameter

// Blocks repeated in full.
static_assert(tc::same_block(StampOptionMap, "JobZQdmCopyProtectDateTimeDateFormat",
                             "JobZQdmDateTimeDateTimeDateFormat"));
// The copy protection stamp and the date and time stamp keep their settings apart, in CP_DateTime
// and DPE_DateTime, but offer the same options with the same driver keywords. An option changed in
// one block has to be changed in the other in the same way.
static_assert(tc::same_block(StampOptionMap, "JobZQdmCopyProtectDateTimeTimeFormat",
                             "JobZQdmDateTimeDateTimeTimeFormat"));
// HMMI is stored as 1 and HHMM as 2, so a stored 0 matches neither. The type has its own field,
// wTimeFormat, beside the switch bTimeFormat; whether the time is shown and how it is written are
// two separate values.
static_assert(tc::same_block(StampOptionMap, "JobZQdmCopyProtectDateTimeTimeFormatType",
                             "JobZQdmDateTimeDateTimeTimeFormatType"));
// Both lists run from DevSetting01 to DevSetting100. Numbers below 10 carry a leading zero, which
// is part of the name. Lengthening the lists moves what follows: one more entry in each puts the
// surface colour at 398 instead of 397, and the back colour at 517 instead of 515, since two rows
// then stand before it.
static_assert(tc::same_block(StampOptionMap, "JobZQdmOverlayDevOvlSurfaceSelName", "JobZQdmOverlayDevOvlBackSelName"));

// Feature rows where the table places them.
static_assert(tc::feature_row_at(StampOptionMap, 0, "PageZQdmWatermark", "Watermark"));
// A feature row stands at the position of the one before it, plus one, plus the number of options
// in between: 0 + 1 + 2 gives 3. A row inserted into the map makes the position checks below it
// fail, and the numbers in the trailing comments of the map have to move with them. This row also
// has the same driver keyword as row 0, so the feature name, not the keyword, tells the blocks
// apart.
static_assert(tc::feature_row_at(StampOptionMap, 3, "PageZQdmWatermarkList", "Watermark"));
// No option rows follow, so the next feature stands directly at 5. The kind in the feature list is
// 0 for the same reason: the font itself is held in WmkInfo.szFontName, and the possible fonts are
// not listed in this table.
static_assert(tc::feature_row_at(StampOptionMap, 4, "PageZQdmWatermarkTextFontName", "WM_Font"));
// The styles are plain numbers from 1 to 4, not flags to be combined. Italic is 2 and Bold is 3,
// but BoldItalic is 4, which is neither their sum nor their bitwise or. A stored 0 matches no
// style.
static_assert(tc::feature_row_at(StampOptionMap, 5, "PageZQdmWatermarkTextFontStyle", "WM_Style"));
// The block has the single option Custom, with the value -1. Its keyword WM_TextDensity is also
// the keyword of the parameter definition for this feature, while the feature row itself carries
// WM_Color; change the first two together.
static_assert(tc::feature_row_at(StampOptionMap, 10, "PageZQdmWatermarkTextFontColor", "WM_Color"));
// OFF is 1 in this block, unlike the plain switches where it is 0, so a frame field of 0 matches
// no option. The two ON rows stand for the two shapes of the frame, and the name ON alone cannot
// tell which one is meant; that is left to the type block that follows.
static_assert(tc::feature_row_at(StampOptionMap, 12, "PageZQdmWatermarkTextFontBox", "WM_Box"));
// Reads the same field as the font box before it. With a frame of 3 the box is ON and the type is
// Square; with 1 the box is OFF and the type has no option to match. The numbers 2 and 3 must stay
// the same in both blocks, or one frame value would mean two different things.
static_assert(tc::feature_row_at(StampOptionMap, 16, "PageZQdmWatermarkTextFontBoxType", "WM_Box"));
// This is only the switch, kept in WmkInfo.bBkGrnd. How transparent the watermark is comes from
// the separate parameter PageZQdmWatermarkTransparentPercent, which runs from 0 to 100 with a
// default of 50 and has no block in the map.
static_assert(tc::feature_row_at(StampOptionMap, 19, "PageZQdmWatermarkTransparent", "WM_Transparent"));
static_assert(tc::feature_row_at(StampOptionMap, 22, "PageZQdmWatermarkFirstPageOnly", "WM_FirstPage"));
static_assert(tc::feature_row_at(StampOptionMap, 25, "PageZQdmWatermarkRepeat", "WM_Repeat"));
static_assert(tc::feature_row_at(StampOptionMap, 28, "PageZQdmWatermarkSharing", "WM_Sharing"));
static_assert(tc::feature_row_at(StampOptionMap, 31, "JobZQdmHeaderFooter", "HeaderFooter"));
static_assert(tc::feature_row_at(StampOptionMap, 34, "JobZQdmNumbering", "Numbering"));
static_assert(tc::feature_row_at(StampOptionMap, 37, "JobZQdmNumberingType", "NME_Type"));
// The densities are stored as 1 to 3, while the type block before and the colour block after both
// start at 0. A default of 0 would be valid for those two but matches no density.
static_assert(tc::feature_row_at(StampOptionMap, 40, "JobZQdmNumberingDensity", "NME_Density"));
// Colour numbers hold only within their own block. Blue is 2 here, 4 among the header and footer
// colours and 5 among the device overlay colours, so a stored colour has to be looked up under the
// feature it belongs to.
static_assert(tc::feature_row_at(StampOptionMap, 44, "JobZQdmNumberingColor", "NME_Color"));
static_assert(tc::feature_row_at(StampOptionMap, 48, "JobZQdmNumberingMode", "NME_PagetoPrint"));
// The spelling DataStamp is part of the key: the map, the feature list and the field rows all use
// it, although the record member is bDateStamp. Respelling it in one table breaks the match by
// name with the others.
static_assert(tc::feature_row_at(StampOptionMap, 51, "JobZQdmDataStamp", "DateTime"));
// Uses the same driver keywords and the same values 1 and 2 as JobZQdmDateTimePages at 189. The
// option names differ, FrontCoverOnly here and 1stPageOnly there, and so do the fields,
// nDateStampMode and DateTimePageNo.nDT_PagetoPrint. A search by driver keyword alone can
// therefore end up in the wrong block.
static_assert(tc::feature_row_at(StampOptionMap, 54, "JobZQdmDataStampMode", "DPE_DateTimePagetoPrint"));
static_assert(tc::feature_row_at(StampOptionMap, 57, "JobZQdmPageStamp", "PageNumber"));
// The values rise with what is left out: 0 stamps all pages, 1 skips the front cover, 2 skips
// front and back cover. Where the stamp starts and with which number are two further parameters,
// each from 1 to 9999, which have no block here.
static_assert(tc::feature_row_at(StampOptionMap, 60, "JobZQdmPageStampMode", "HF_PrintPage"));
// The twenty entries are stored as 1 to 20, so the value equals the position within the block
// counted from the feature row. With 64 + 1 + 20 the next feature falls on 85.
static_assert(tc::feature_row_at(StampOptionMap, 64, "JobZQdmHeaderFooterList", "HFE_SelectDevSetting"));
static_assert(tc::feature_row_at(StampOptionMap, 85, "JobZQdmHeaderFooterPrintHeader", "HFE_PrintHeader"));
static_assert(tc::feature_row_at(StampOptionMap, 88, "JobZQdmHeaderFooterPrintFooter", "HFE_PrintFooter"));
// Chooses how the start number is written; the number itself is the parameter
// JobZQdmHeaderFooterStartNumber. Its maximum of 99999999 is the largest number with eight digits,
// so a higher limit would no longer go with the fixed form of eight digits.
static_assert(tc::feature_row_at(StampOptionMap, 91, "JobZQdmHeaderFooterDigit", "StartNumber"));
// Page choices are numbered and named differently from block to block. The first page alone is 1
// here, 2 in the date and time pages and 3 in the overlay pages, and printing on all pages is
// called All, AllPages or AllPage. Neither numbers nor names can be carried over from one feature
// to another.
static_assert(tc::feature_row_at(StampOptionMap, 94, "JobZQdmHeaderFooterPages", "HFE_PagetoPrint"));
// Black to Cyan are 1 to 7. The date and time colours and the page number colours use the same
// seven numbers, and the shorter colour lists of copy protection take their numbers from the same
// series, but each block has its own driver keywords.
static_assert(tc::feature_row_at(StampOptionMap, 97, "JobZQdmHeaderFooterTextColor", "HFE_TextColor"));
static_assert(tc::feature_row_at(StampOptionMap, 105, "JobZQdmHeaderPosition", "HFE_HeaderPosition"));
// Names and values are those of the header position, but the keywords are the footer's own, such
// as HFE_FooterLeft against HFE_HeaderLeft. The two blocks look alike without being copies, so
// they are not among the blocks compared in full.
static_assert(tc::feature_row_at(StampOptionMap, 109, "JobZQdmFooterPosition", "HFE_FooterPosition"));
static_assert(tc::feature_row_at(StampOptionMap, 113, "JobZQdmCopyProtect", "CopyProtect"));
// Three features in a row share the driver keyword CPE_String: this switch, the fixed texts and
// the texts set up on the machine. Each has its own field, bStamp, nFixedStamp and nRecordStamp,
// so the choice of a text can be stored while the switch is OFF.
static_assert(tc::feature_row_at(StampOptionMap, 116, "JobZQdmCopyProtectString", "CPE_String"));
static_assert(tc::feature_row_at(StampOptionMap, 119, "JobZQdmCopyProtectStringType", "CPE_String"));
// Uses the same numbers 1 to 8 as the fixed texts before it. A stored 4 is InternalUse in
// nFixedStamp but MachineSetting4 in nRecordStamp, so the number has a meaning only together with
// its field.
static_assert(tc::feature_row_at(StampOptionMap, 128, "JobZQdmCopyProtectStringTypeMachine", "CPE_String"));
// Only switches the date on or off. The date order and the time format for copy protection stand
// much further down, in the blocks at 243, 249 and 252, so a change to this stamp's date touches
// two places in the map.
static_assert(tc::feature_row_at(StampOptionMap, 137, "JobZQdmCopyProtectDateTime", "CPE_DateTime"));
// The record member for this effect is nPattern, while the choice among the eight patterns at 169
// is kept in nBackPattern. The two are easily confused when a field row is edited: nPattern takes
// only 0 or 1 from this block, nBackPattern takes 1 to 8.
static_assert(tc::feature_row_at(StampOptionMap, 140, "JobZQdmCopyProtectCopyProtectEffect", "CPE_CP_Effect"));
// Small, Normal and Large are stored as 0, 1 and 3, so position and value part at the third
// option. Use the value column, not the position in the block.
static_assert(tc::feature_row_at(StampOptionMap, 143, "JobZQdmCopyProtectTextSize", "CPE_TextSize"));
// The stored number is a choice, not an angle: 0 is P45, 1 is None and 2 is M45, so a stored 0
// does not mean level text. The field is the record's own nAngle, which is separate from
// WmkInfo.nAngle, the watermark angle with limits of -100 and 100.
static_assert(tc::feature_row_at(StampOptionMap, 147, "JobZQdmCopyProtectTextAngle", "CPE_TextAngle"));
static_assert(tc::feature_row_at(StampOptionMap, 151, "JobZQdmCopyProtectSerialNumber", "CPE_SerialNumber"));
// This switch goes with two more settings. The first number is the parameter
// JobZQdmCopyProtectDistributionNumberStartNumber, kept in dwStartNumber, and the way it is
// written is the block at 267, kept in bDigit.
static_assert(tc::feature_row_at(StampOptionMap, 154, "JobZQdmCopyProtectDistributionNumber",
                                 "CPE_DistributionNumber"));
static_assert(tc::feature_row_at(StampOptionMap, 157, "JobZQdmCopyProtectJobNumber", "CPE_JobNumber"));
// CopyProtect comes first in the block but has the value 1, and Stamp comes second with 0.
// Position and value are exactly reversed, so an index into the block must not be stored as it is.
static_assert(tc::feature_row_at(StampOptionMap, 160, "JobZQdmCopyProtectComposite", "CPE_CompositeMethod"));
// Front is 0 and Back is 1 in both copy protection placements. The overlay placement at 282 has
// Back as 0 and Front as 1, and the device overlay placements have Back as 1 and Front as 2, so
// placement numbers must not be copied between these blocks.
static_assert(tc::feature_row_at(StampOptionMap, 163, "JobZQdmCopyProtectCopyProtectPlacement", "CPE_CP_Placement"));
static_assert(tc::feature_row_at(StampOptionMap, 166, "JobZQdmCopyProtectStampPlacement", "CPE_SS_Placement"));
// The patterns are stored as 1 to 8. Density and contrast are parameters next to this feature in
// the feature list, with very short ranges: -1 to 1 in steps of 1 allows three densities, and -2
// to 2 allows five contrasts, with 0 as the default in the middle.
static_assert(tc::feature_row_at(StampOptionMap, 169, "JobZQdmCopyProtectCopyProtectPattern", "CPE_CP_Pattern"));
// The three colours keep the numbers they have in the list of seven: Black 1, Magenta 6 and Cyan
// 7. The third option therefore has the value 7, and a stored 2 or 3 matches nothing here,
// although it is a colour in the longer lists.
static_assert(tc::feature_row_at(StampOptionMap, 178, "JobZQdmCopyProtectCopyProtectColor", "CPE_CP_Color"));
// Has the same names and values as the colours of the pattern, but its own keywords and its own
// field, nCPE_SS_Color. The stamp and the pattern can so be given different colours, and an added
// colour has to be entered in each block separately.
static_assert(tc::feature_row_at(StampOptionMap, 182, "JobZQdmCopyProtectStampColor", "CPE_SS_Color"));
static_assert(tc::feature_row_at(StampOptionMap, 186, "JobZQdmDateTime", "DPE_DateTime"));
static_assert(tc::feature_row_at(StampOptionMap, 189, "JobZQdmDateTimePages", "DPE_DateTimePagetoPrint"));
static_assert(tc::feature_row_at(StampOptionMap, 192, "JobZQdmDateTimeColor", "DPE_DateTimeColor"));
// The nine places are numbered row by row from the top left, three to a row. Counting row and
// column from 0, the value is row * 3 + column + 1: BottomRight is 2 * 3 + 2 + 1 = 9 and Center is
// 1 * 3 + 1 + 1 = 5.
static_assert(tc::feature_row_at(StampOptionMap, 200, "JobZQdmDateTimePosition", "DPE_DateTimePosition"));
// From here to 233 the blocks describe the page number. Its fields sit in DateTimePageNo, the same
// nested structure that holds the date and time stamp, so a change to that structure touches both
// stamps.
static_assert(tc::feature_row_at(StampOptionMap, 210, "PageZQdmNumber", "DPE_PageNumber"));
// Two of the names differ in one character only: n_n with an underscore is 1, n-n with a hyphen is
// 4. The field bPN_PageNumFormat has to hold the five values 0 to 4, so it cannot be handled as a
// simple on and off flag.
static_assert(tc::feature_row_at(StampOptionMap, 213, "PageZQdmNumberPageNumFormat", "DPE_PN_PageNumFormat"));
// Switch and type share the driver keyword DPE_PageNumPrintCover but not a field: the switch is in
// bPN_PrintCoverCK and the type in nPN_PrintCover. This differs from the two watermark font box
// features, where one field serves both.
static_assert(tc::feature_row_at(StampOptionMap, 219, "PageZQdmNumberPrintCover", "DPE_PageNumPrintCover"));
// FrontBackCover is 1 and BackCover is 2, so a type of 0 matches no option. Whether covers are
// numbered at all is the question of the switch before it, which has 0 for OFF.
static_assert(tc::feature_row_at(StampOptionMap, 222, "PageZQdmNumberPrintCoverType", "DPE_PageNumPrintCover"));
static_assert(tc::feature_row_at(StampOptionMap, 225, "PageZQdmNumberTextColor", "DPE_PageNumColor"));
// Uses the same three by three numbering as the date and time position, with keywords and a field
// of its own. Since the numbers agree, two stamps with the same stored value are set to the same
// place on the page.
static_assert(tc::feature_row_at(StampOptionMap, 233, "PageZQdmNumberPosition", "DPE_PageNumPosition"));
// The values do not follow the order of the rows: from top to bottom they are 0, 3, 1, 4 and 2.
// The second row, DDMYYYY, is stored as 3, while a stored 2 means MMDDYY, the last row. Sorting
// the rows by value would change their order in the table, and renumbering them by position would
// change the meaning of stored values.
static_assert(tc::feature_row_at(StampOptionMap, 243, "JobZQdmCopyProtectDateTimeDateFormat", "DateFormat"));
static_assert(tc::feature_row_at(StampOptionMap, 249, "JobZQdmCopyProtectDateTimeTimeFormat", "TimeFormat"));
static_assert(tc::feature_row_at(StampOptionMap, 252, "JobZQdmCopyProtectDateTimeTimeFormatType", "TimeFormat"));
// Repeats the options at 243 for the date and time stamp, whose choice is kept in
// DPE_DateTime.wDateFormat. Position 255 follows from the blocks between: six rows of date format
// from 243, then three rows of time switch and three of time type.
static_assert(tc::feature_row_at(StampOptionMap, 255, "JobZQdmDateTimeDateTimeDateFormat", "DateFormat"));
static_assert(tc::feature_row_at(StampOptionMap, 261, "JobZQdmDateTimeDateTimeTimeFormat", "TimeFormat"));
static_assert(tc::feature_row_at(StampOptionMap, 264, "JobZQdmDateTimeDateTimeTimeFormatType", "TimeFormat"));
// Offers the same two choices as JobZQdmHeaderFooterDigit at 91, with the same values and option
// keywords, but spells the names differently: Fixed8digit and RequiredDigit here, 8DigitFix and
// RequireDigit there. Each spelling belongs to its own feature. The number it formats starts at 1
// at the lowest, while the header and footer number may start at 0.
static_assert(tc::feature_row_at(StampOptionMap, 267, "JobZQdmCopyProtectDistributionNumberStartNumberType",
                                 "StartNumber8DigitFix"));
static_assert(tc::feature_row_at(StampOptionMap, 270, "JobZQdmOverlayPrint", "Overlay"));
// A feature row with no options, so the block takes up one position and the next begins at 274. As
// with the watermark list, the record keeps a list position, here in nFormListPos, and the entries
// of the list are not part of this table.
static_assert(tc::feature_row_at(StampOptionMap, 273, "JobZQdmOverlayList", "Ovl_SelectForm"));
static_assert(tc::feature_row_at(StampOptionMap, 274, "JobZQdmOverlayCreate", "Ovl_Create"));
// The four choices are stored as 2 to 5, so a field that holds 0 or 1 matches none of them. The
// pages of the device overlays at 532 are a separate setting that does start at 0.
static_assert(tc::feature_row_at(StampOptionMap, 277, "JobZQdmOverlayPrintPages", "Ovl_Pages"));
// FrontTransparent is a third placement, stored as 2, and not a separate switch added to Front. In
// the device overlay placements the same number 2 means plain Front.
static_assert(tc::feature_row_at(StampOptionMap, 282, "JobZQdmOverlayPrintPlacement", "Ovl_Placement"));
// JobZQdmOverlayPrint at 270 and JobZQdmOverlay here share the driver keyword Overlay, but are two
// settings. The first is kept in bOverlay with the options OverlayOFF and OverlayON, this one in
// bOverlay_Switch with Overlay_SwitchOFF and Overlay_SwitchON. Only the feature name tells the two
// blocks apart.
static_assert(tc::feature_row_at(StampOptionMap, 286, "JobZQdmOverlay", "Overlay"));
static_assert(tc::feature_row_at(StampOptionMap, 289, "JobZQdmOverlayMode", "Overlay_Switch"));
// Begins the device overlay settings for the surface side. A side has five features, switch, name,
// colour, density and placement, but only four blocks, because the density is a parameter from 20
// to 100 percent. The blocks take 3 + 101 + 10 + 4 = 118 rows, so each back side block stands 118
// rows below its surface counterpart.
static_assert(tc::feature_row_at(StampOptionMap, 293, "JobZQdmOverlayDevOvlSurfacePrint", "DevOvlSurfacePrint"));
// The block is the feature row and a hundred settings, which puts the next feature at 296 + 101 =
// 397. The stored value is the setting number itself, from 1 to 100, and 0 matches no setting.
static_assert(tc::feature_row_at(StampOptionMap, 296, "JobZQdmOverlayDevOvlSurfaceSelName", "DevOvlSurfaceSelName"));
// DevSetting and Full take 0 and 1, which moves the seven colours up by one against the other
// lists: Black is 2 and Cyan is 8. Red is stored as 2 for the header and footer, but 2 here is
// Black, so a colour number taken over unchanged gives a different colour.
static_assert(tc::feature_row_at(StampOptionMap, 397, "JobZQdmOverlayDevOvlSurfaceSelColor", "DevOvlSurfaceSelColor"));
// The first option has the name Placement and the value 0, ahead of Back with 1 and Front with 2.
// This moves Back and Front up by one against the plain overlay placement, where they are 0 and 1.
static_assert(tc::feature_row_at(StampOptionMap, 407, "JobZQdmOverlayDevOvlSurfaceSelPlacement",
                                 "DevOvlSurfaceSelPlacement"));
// The back side starts at 293 + 118 = 411. Its settings are kept in DevOvlInfo.DevOvlBack, apart
// from DevOvlInfo.DevOvlSurface, and only the two switches lie directly in DevOvlInfo, so the
// sides can be set independently.
static_assert(tc::feature_row_at(StampOptionMap, 411, "JobZQdmOverlayDevOvlBackPrint", "DevOvlBackPrint"));
// The hundred options have the same driver keywords as those of the surface list, such as
// DevOvlDevSetting01. An option keyword therefore does not show which side it is for; the keyword
// of the feature row, DevOvlBackSelName or DevOvlSurfaceSelName, does.
static_assert(tc::feature_row_at(StampOptionMap, 414, "JobZQdmOverlayDevOvlBackSelName", "DevOvlBackSelName"));
// Names and values match the surface colours, but the keywords are the back side's own,
// DevOvlBackRed against DevOvlSurfaceRed. Full equality is therefore not expected of the two
// colour blocks, and a colour added to one has to be added to the other by hand.
static_assert(tc::feature_row_at(StampOptionMap, 515, "JobZQdmOverlayDevOvlBackSelColor", "DevOvlBackSelColor"));
static_assert(tc::feature_row_at(StampOptionMap, 525, "JobZQdmOverlayDevOvlBackSelPlacement",
                                 "DevOvlBackSelPlacement"));
// Stands after both sides because it concerns the two together: 411 + 118 gives 529. Its field
// lies in DevOvlInfo itself and not in the structure of either side.
static_assert(tc::feature_row_at(StampOptionMap, 529, "JobZQdmOverlayDevOvlSameSurface", "DevOvlSameSurface"));
// The last block of the map. Its feature row and two options fill 532 to 534, which leaves 535 for
// the closing row and gives the 536 rows checked above. A new block goes before the closing row,
// since that row marks the end of the table.
static_assert(tc::feature_row_at(StampOptionMap, 532, "JobZQdmOverlayDevOvlPages", "DevOvlPages"));

// The font box names "ON" twice; a lookup by value 3 finds the second.
static_assert(tc::options_named(StampOptionMap, "PageZQdmWatermarkTextFontBox", "ON") == 2);
// The 2 on the right is an index, not a stored value. The options are counted from 0 without the
// feature row: OFF is 0, the ON for the circle is 1 and the ON for the square is 2. Looking up the
// value 3 therefore gives index 2, and the name and keyword are checked at that index to show that
// it is the square and not the first ON.
static_assert(tc::first_with_value(StampOptionMap, "PageZQdmWatermarkTextFontBox", 3) == 2 &&
              tc::same(tc::block_of(StampOptionMap, "PageZQdmWatermarkTextFontBox")[2].pszName, "ON") &&
              tc::same(tc::block_of(StampOptionMap, "PageZQdmWatermarkTextFontBox")[2].pszDrvKeyword, "WM_Square"));
// Both font box features keep their value in the watermark's frame field.
static_assert(tc::field_at(StampFieldRows, "PageZQdmWatermarkTextFontBox", offsetof(OEMDEV, WmkInfo.wFrame), 2) &&
              tc::field_at(StampFieldRows, "PageZQdmWatermarkTextFontBoxType", offsetof(OEMDEV, WmkInfo.wFrame), 2));
// Sharing stores 0 for a public watermark.
static_assert(tc::option_value(StampOptionMap, "PageZQdmWatermarkSharing", "ON") == 0 &&
              tc::option_value(StampOptionMap, "PageZQdmWatermarkSharing", "OFF") == 1);
// The colour is an option feature that registration defines as an integer.
static_assert(tc::find_feature(StampFeatureList, "PageZQdmWatermarkTextFontColor")->nKind == 1 &&
              tc::text(tc::find_parameter(StampParameterDefs, "PageZQdmWatermarkTextFontColor")->pszMaximum) == "255");
