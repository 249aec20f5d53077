/*
 * Ties the keywords of the model data to the controls and loose texts of the property pages and
 * dialogs. A row gives a control id, a text that starts empty and a keyword; the id -1 marks a
 * text that belongs to no control and is taken by keyword, as TakeColumnTexts does. The arrays are
 * writable and shared by the whole process, so texts filled in once are read from the same rows
 * afterwards. kTables pairs each array with its section name, and all_tables hands out that list.
 */
#include "ui_text_tables.h"

namespace ui_text {

// The size counts the empty row at the end: 16 rows and the end row make 17. A row added without
// raising the size does not compile, while a size left too large adds more empty rows. Control
// 1130 has six rows, so its id does not pick a text; the keyword does. Ids 1, 2 and 9 are the
// Windows IDOK, IDCANCEL and IDHELP.
std::array<DispStringItem, 17> Property_0{{
    {{1130}, {}, "ViewPrinter"},
    {{1130}, {}, "ViewPaper"},
    {{1130}, {}, "ViewCover"},
    {{1130}, {}, "ViewOverlay"},
    {{1130}, {}, "ViewWatermark"},
    {{1130}, {}, "ViewQuality"},
    {{1201}, {}, "PrinterInfoBT"},
    {{1131}, {}, "EasySet"},
    {{-1}, {}, "EasySetDefaults"},
    {{-1}, {}, "EasySetUntitled"},
    {{1133}, {}, "SaveEasySet"},
    {{1134}, {}, "EditEasySet"},
    {{1}, {}, "OK"},
    {{2}, {}, "Cancel"},
    {{1032}, {}, "Default"},
    {{9}, {}, "Help"},
    {},
}};

// Ids 1900, 1902, 1904 and 1905 return in Dlg_EditEasySet with EditEasy_ keywords, so each dialog
// has its own wording for them. The first row's keyword is the section name, not that of a control
// inside.
std::array<DispStringItem, 6> Dlg_SaveEasySet{{
    {{167}, {}, "Dlg_SaveEasySet"},
    {{1900}, {}, "SaveEasy_Name"},
    {{1905}, {}, "SaveEasy_Comment"},
    {{1902}, {}, "SaveEasy_Icon"},
    {{1904}, {}, "SaveEasy_Sharing"},
    {},
}};

// Control 1914 has two rows, one text to show the settings and one to hide them. Setting the rows'
// texts one after the other would leave EditEasy_HideSetting on the control, so the caption for
// the current state has to be chosen by keyword.
std::array<DispStringItem, 19> Dlg_EditEasySet{{
    {{168}, {}, "Dlg_EditEasySet"},
    {{1917}, {}, "EditEasy_List"},
    {{1918}, {}, "EditEasy_Num"},
    {{1908}, {}, "EditEasy_Up"},
    {{1909}, {}, "EditEasy_Down"},
    {{1910}, {}, "EditEasy_Del"},
    {{1911}, {}, "EditEasy_Import"},
    {{1912}, {}, "EditEasy_Export"},
    {{1900}, {}, "EditEasy_Name"},
    {{1902}, {}, "EditEasy_Icon"},
    {{1904}, {}, "EditEasy_Sharing"},
    {{1905}, {}, "EditEasy_Comment"},
    {{1913}, {}, "EditEasy_Option"},
    {{1914}, {}, "EditEasy_ShowSetting"},
    {{1914}, {}, "EditEasy_HideSetting"},
    {{-1}, {}, "EditEasy_Control"},
    {{-1}, {}, "EditEasy_Value1"},
    {{-1}, {}, "EditEasy_Value2"},
    {},
}};

// Ids 1919 to 1926 run without a gap, but 1927 has no row and the next is 1928. An id cannot be
// worked out from a row's place in the table.
std::array<DispStringItem, 12> Dlg_EasySetOpt{{
    {{170}, {}, "Dlg_EasySetOpt"},
    {{1919}, {}, "EasyOpt_CallItem"},
    {{1920}, {}, "EasyOpt_Paper"},
    {{1921}, {}, "EasyOpt_Copies"},
    {{1922}, {}, "EasyOpt_PaperTypeList"},
    {{1923}, {}, "EasyOpt_OverlayList"},
    {{1924}, {}, "EasyOpt_PerPageList"},
    {{1925}, {}, "EasyOpt_WMList"},
    {{1926}, {}, "EasyOpt_WMPub"},
    {{1928}, {}, "EasyOpt_ColorProfile"},
    {{1034}, {}, "EasyOpt_SelectAll"},
    {},
}};

// Has the same ids as Dlg_ExportEasySet, 169, 1900 and 1905, and differs in its keywords, so an id
// does not tell an import text from an export text. The file filter belongs to no control, hence
// -1.
std::array<DispStringItem, 5> Dlg_ImportEasySet{{
    {{169}, {}, "Dlg_ImportEasySet"},
    {{1900}, {}, "ImportEasyFile_Name"},
    {{1905}, {}, "ImportEasyFile_Comment"},
    {{-1}, {}, "ImportEasyFile_Filter"},
    {},
}};

// Row for row the counterpart of Dlg_ImportEasySet. Neither table refers to the other, so an id
// that changes for both has to be changed twice.
std::array<DispStringItem, 5> Dlg_ExportEasySet{{
    {{169}, {}, "Dlg_ExportEasySet"},
    {{1900}, {}, "ExportEasyFile_Name"},
    {{1905}, {}, "ExportEasyFile_Comment"},
    {{-1}, {}, "ExportEasyFile_Filter"},
    {},
}};

// CopiesRange shows that a -1 row may stand between control rows. MediaType, control 1005, comes
// again with the same keyword in the two media type dialogs: a keyword names a text within its
// section, not across the tables.
std::array<DispStringItem, 24> Property_1{{
    {{100}, {}, "Prop_Basic"},
    {{1001}, {}, "PaperSize"},
    {{1036}, {}, "OutPaperSize"},
    {{1178}, {}, "Zoom"},
    {{1227}, {}, "ZoomAuto"},
    {{1228}, {}, "ZoomManual"},
    {{1063}, {}, "Orientation"},
    {{1020}, {}, "Portrait"},
    {{1023}, {}, "Landscape"},
    {{1005}, {}, "MediaType"},
    {{1008}, {}, "InTray"},
    {{1064}, {}, "Copies"},
    {{-1}, {}, "CopiesRange"},
    {{1014}, {}, "Collate"},
    {{1136}, {}, "JobRetention"},
    {{1285}, {}, "UserSetting"},
    {{2170}, {}, "AuthenticationSetting"},
    {{1193}, {}, "PaperOption1"},
    {{1194}, {}, "PaperOption2"},
    {{1018}, {}, "JobOffset"},
    {{1898}, {}, "PaperSettingAuto"},
    {{1287}, {}, "PaperSourceTraySetting"},
    {{2500}, {}, "FullBleed"},
    {},
}};

// The unit ids 1409, 1240 and 1241 come back in Dlg_SetBindShift, Dlg_SetImgShiftPrn and
// Dlg_CustomPaper, each time with other keywords: UserPaper_MM here, BindShift_MM there. A unit
// label is therefore given once for each section.
std::array<DispStringItem, 7> Dlg_UserPaper{{
    {{151}, {}, "Dlg_UserPaper"},
    {{1379}, {}, "UserPaper_Width"},
    {{1380}, {}, "UserPaper_Length"},
    {{1409}, {}, "UserPaper_Unit"},
    {{1240}, {}, "UserPaper_MM"},
    {{1241}, {}, "UserPaper_Inch"},
    {},
}};

// Apart from the first row, its six rows match Dlg_MediaType in id and keyword, so a change to one
// of them belongs in both tables.
std::array<DispStringItem, 8> Dlg_MediaTypeAuto{{
    {{164}, {}, "Dlg_MediaTypeAuto"},
    {{1845}, {}, "MediaInfo"},
    {{1005}, {}, "MediaType"},
    {{1084}, {}, "MediaWeight"},
    {{1089}, {}, "MediaColor"},
    {{1097}, {}, "MediaPrePunched"},
    {{1899}, {}, "DevStatusCopy"},
    {},
}};

// Control 1846, MediaSettings, is the one row beyond those of Dlg_MediaTypeAuto, hence a size of 9
// against 8.
std::array<DispStringItem, 9> Dlg_MediaType{{
    {{130}, {}, "Dlg_MediaType"},
    {{1845}, {}, "MediaInfo"},
    {{1846}, {}, "MediaSettings"},
    {{1005}, {}, "MediaType"},
    {{1084}, {}, "MediaWeight"},
    {{1089}, {}, "MediaColor"},
    {{1097}, {}, "MediaPrePunched"},
    {{1899}, {}, "DevStatusCopy"},
    {},
}};

// The rows are not sorted by id, as 1418 follows 1422, so a search has to go through them one by
// one.
std::array<DispStringItem, 9> Dlg_UserSetting{{
    {{131}, {}, "Dlg_UserSetting"},
    {{1085}, {}, "UserName"},
    {{1413}, {}, "JobName"},
    {{1414}, {}, "JobNameAuto"},
    {{1416}, {}, "JobNameCustom"},
    {{1420}, {}, "Password"},
    {{1422}, {}, "PasswordDigits"},
    {{1418}, {}, "HidePassword"},
    {},
}};

// The user and department names keep the ids they have in Dlg_UserAuthenticationSetting and
// Dlg_AccountTrackSetting, such as 1871 and 1876. The passwords do not: this dialog holds both, as
// 2173 and 2176, while those two dialogs each use 1340.
std::array<DispStringItem, 12> Dlg_AuthenticationSetting{{
    {{2171}, {}, "Dlg_AuthenticationSetting"},
    {{2172}, {}, "UserAuthentication_M"},
    {{1871}, {}, "PublicUser"},
    {{1872}, {}, "RecipientUser"},
    {{1873}, {}, "RecipientUserName"},
    {{2173}, {}, "RecipientPassword"},
    {{2174}, {}, "AuthenticationSVSetting"},
    {{2175}, {}, "AccountTrack_M"},
    {{1876}, {}, "DepartmentName"},
    {{2176}, {}, "DepartmentPassword"},
    {{2177}, {}, "Verify"},
    {},
}};

// The four control ids go up in steps of 2, from 2179 to 2185. The ids between them have no row
// and get no text from this table.
std::array<DispStringItem, 6> Dlg_AuthenticationSVSetting{{
    {{2178}, {}, "Dlg_AuthenticationSVSetting"},
    {{2179}, {}, "ServerSetting"},
    {{2181}, {}, "TreeDomainName"},
    {{2183}, {}, "ExpenseCode"},
    {{2185}, {}, "ExpenseCodePassword"},
    {},
}};

// OK and Cancel have rows of their own here, so this section can word its buttons apart from those
// of Property_0. Control 2177 is InterimVerify here and Verify in Dlg_AuthenticationSetting.
std::array<DispStringItem, 6> Dlg_InterimAuthenticSetting_1{{
    {{188}, {}, "Dlg_InterimAuthenticSetting"},
    {{999}, {}, "InterimPublicUser"},
    {{2177}, {}, "InterimVerify"},
    {{1}, {}, "InterimAuthentic_OK"},
    {{2}, {}, "InterimAuthentic_Cancel"},
    {},
}};

// Part 2 of its section and the one table of kind Continuation. Its ids just count from 1 to 8 and
// clash with part 1, where 1 and 2 are the OK and Cancel buttons. Set as control texts in that
// dialog, InterimDATCDateY and InterimDATCDateM would replace the button captions. There is no
// first row named after the section either.
std::array<DispStringItem, 9> Dlg_InterimAuthenticSetting_2{{
    {{1}, {}, "InterimDATCDateY"},
    {{2}, {}, "InterimDATCDateM"},
    {{3}, {}, "InterimDATCDateD"},
    {{4}, {}, "InterimDATCTimeH"},
    {{5}, {}, "InterimDATCTimeM"},
    {{6}, {}, "InterimDATCTimeZone"},
    {{7}, {}, "InterimDATCSlush"},
    {{8}, {}, "InterimDATCColon"},
    {},
}};

// Some functions have two controls, such as ImageShift, 1291, and SetImageShift, 1212. Their
// keywords differ by the word Set alone, so a comparison must cover the whole keyword.
std::array<DispStringItem, 20> Property_2{{
    {{101}, {}, "Prop_Layout"},
    {{1779}, {}, "Nup"},
    {{1124}, {}, "SetNupStyle"},
    {{1296}, {}, "Combination"},
    {{1289}, {}, "Rotate180"},
    {{1290}, {}, "SaveBlankPaper"},
    {{1294}, {}, "Chapter"},
    {{1035}, {}, "ChapterText"},
    {{1065}, {}, "DoubleSides"},
    {{1230}, {}, "AdhesiveBind"},
    {{1128}, {}, "DriverBooklet"},
    {{1049}, {}, "BindingEdge"},
    {{1288}, {}, "BindingShift"},
    {{1052}, {}, "SetBindingShift"},
    {{1291}, {}, "ImageShift"},
    {{1212}, {}, "SetImageShift"},
    {{2306}, {}, "TABImageShift"},
    {{2307}, {}, "SetTABImageShift"},
    {{1204}, {}, "PrintPositionSetting"},
    {},
}};

// Nup is control 1022 in this dialog and 1779 in Property_2, under the same keyword. A text has to
// go to the row of the section it was read from.
std::array<DispStringItem, 6> Dlg_SetNupStyle{{
    {{116}, {}, "Dlg_SetNupStyle"},
    {{1022}, {}, "Nup"},
    {{1404}, {}, "NupStyle"},
    {{1837}, {}, "BorderLine"},
    {{1580}, {}, "PosterMarginLine"},
    {},
}};

// The border has its own control and keyword, 1406 and BookletBorder, and does not share 1837,
// BorderLine, with Dlg_SetNupStyle.
std::array<DispStringItem, 4> Dlg_SetBookletStyle{{
    {{134}, {}, "Dlg_SetBookletStyle"},
    {{1586}, {}, "BookletBinding"},
    {{1406}, {}, "BookletBorder"},
    {},
}};

// Front and back have a row each, 1343 and 1345. The three rows before the end reuse the unit ids
// of Dlg_UserPaper.
std::array<DispStringItem, 11> Dlg_SetBindShift{{
    {{117}, {}, "Dlg_SetBindShift"},
    {{1410}, {}, "BindShift_Mode"},
    {{1242}, {}, "BindShift_Parallel"},
    {{1243}, {}, "BindShift_Auto"},
    {{1343}, {}, "BindShift_Front"},
    {{1345}, {}, "BindShift_Back"},
    {{1423}, {}, "BindShift_Same"},
    {{1409}, {}, "BindShift_Unit"},
    {{1240}, {}, "BindShift_MM"},
    {{1241}, {}, "BindShift_Inch"},
    {},
}};

// No fixed offset leads from a front control to its back one: 1262 to 1263 is 1, but 1257 to 1264
// is 7. The ids have to be taken from the rows.
std::array<DispStringItem, 11> Dlg_SetImgShiftPrn{{
    {{135}, {}, "Dlg_SetImgShiftPrn"},
    {{1262}, {}, "ImgShiftPrn_Front"},
    {{1257}, {}, "ImgShiftPrn_FrontH"},
    {{1261}, {}, "ImgShiftPrn_FrontV"},
    {{1263}, {}, "ImgShiftPrn_Back"},
    {{1264}, {}, "ImgShiftPrn_BackH"},
    {{1268}, {}, "ImgShiftPrn_BackV"},
    {{1409}, {}, "ImgShiftPrn_Unit"},
    {{1240}, {}, "ImgShiftPrn_MM"},
    {{1241}, {}, "ImgShiftPrn_Inch"},
    {},
}};

// The four controls have the ids 1892 to 1895 in row order, with one text each.
std::array<DispStringItem, 6> Dlg_PrintPosition{{
    {{163}, {}, "Dlg_PrintPosition"},
    {{1892}, {}, "PrnPos_TopEdge"},
    {{1893}, {}, "PrnPos_Center"},
    {{1894}, {}, "PrnPos_BackEdge"},
    {{1895}, {}, "PrnPos_Direction_ST"},
    {},
}};

// Stands before Property_3, in kTables as well: the number in a table's name gives neither its
// place nor its first id, which is 110 here.
std::array<DispStringItem, 18> Property_12{{
    {{110}, {}, "Prop_Finisher"},
    {{1026}, {}, "Staple"},
    {{1029}, {}, "HolePunch"},
    {{1780}, {}, "CenterStaple"},
    {{1781}, {}, "CenterErase"},
    {{1037}, {}, "Folding"},
    {{1044}, {}, "Trim"},
    {{1182}, {}, "DivideOutput"},
    {{1021}, {}, "DivideFinish"},
    {{1186}, {}, "DivideFinishRange"},
    {{1177}, {}, "OutputTray"},
    {{1142}, {}, "OutputOrder"},
    {{1183}, {}, "PileMode"},
    {{1055}, {}, "Tandem"},
    {{2304}, {}, "PerfectBinding"},
    {{2305}, {}, "SetPerfectBinding"},
    {{2117}, {}, "PaperArrangement"},
    {},
}};

// PBSpinWidthRange has a control, 2321, unlike CopiesRange in Property_1, which is a -1 row.
// Whether a range text has a control is seen from the id, not from the keyword.
std::array<DispStringItem, 8> Dlg_PerfectBinding{{
    {{2308}, {}, "Dlg_PerfectBinding"},
    {{2310}, {}, "PBCoverMode"},
    {{2312}, {}, "PBCoverTray"},
    {{2314}, {}, "PBCoverDuplex"},
    {{2315}, {}, "PBCoverTriming"},
    {{2318}, {}, "PBSpinWidth"},
    {{2321}, {}, "PBSpinWidthRange"},
    {},
}};

// Both control keywords begin with TABImageShift, itself a keyword of Property_2. Comparing just
// the beginning would take the three for one.
std::array<DispStringItem, 4> Dlg_TABImageShift{{
    {{2322}, {}, "Dlg_TABImageShift"},
    {{2324}, {}, "TABImageShiftValue"},
    {{2327}, {}, "TABImageShiftRange"},
    {},
}};

// Each of the four functions is followed by its tray row, for example FrontCover, 1148, by
// FCoverTray, 1308. The first row, 4 * 2 rows and the end row make 10.
std::array<DispStringItem, 10> Property_3{{
    {{112}, {}, "Prop_CoverPage"},
    {{1148}, {}, "FrontCover"},
    {{1308}, {}, "FCoverTray"},
    {{1150}, {}, "BackCover"},
    {{1315}, {}, "BCoverTray"},
    {{1214}, {}, "OHP_Interleave"},
    {{1321}, {}, "OHPIntTray"},
    {{1149}, {}, "SeparatePage"},
    {{1156}, {}, "SeparatePageTray"},
    {},
}};

// Ovl_Info, 1279, and Ovl_hostDevice_Info, 3107, are two controls with one text each, not two
// captions of one control like 1914 in Dlg_EditEasySet.
std::array<DispStringItem, 19> Property_4{{
    {{104}, {}, "Prop_WatermarksForms"},
    {{1208}, {}, "Watermark"},
    {{1255}, {}, "WM_AddEdit"},
    {{1205}, {}, "Overlay"},
    {{1276}, {}, "Ovl_Create"},
    {{3103}, {}, "Overlay_Switch"},
    {{1279}, {}, "Ovl_Info"},
    {{3107}, {}, "Ovl_hostDevice_Info"},
    {{1164}, {}, "CopyProtect"},
    {{1166}, {}, "CopyProtectDetail"},
    {{2113}, {}, "DateTime"},
    {{2114}, {}, "PageNumber"},
    {{2115}, {}, "DateTimePageDetail"},
    {{1202}, {}, "HeaderFooter"},
    {{2116}, {}, "HeaderFooter_op"},
    {{1162}, {}, "HeaderFooterDetail"},
    {{2338}, {}, "Numbering"},
    {{2339}, {}, "NumberingDetail"},
    {},
}};

// Eleven -1 rows stand between the first two rows and the ten last controls: 2 + 11 + 10 and the
// end row make 24. Their ids are alike, so HFE_Detail_ON and HFE_Detail_OFF can be told apart by
// keyword or by place alone, and a row put in between shifts the places of those after it.
std::array<DispStringItem, 24> Dlg_HeaderFooterEdit{{
    {{185}, {}, "Dlg_HeaderFooterEdit"},
    {{2243}, {}, "HFE_DevSetting"},
    {{-1}, {}, "HFE_Detail_PrintItem"},
    {{-1}, {}, "HFE_Detail_Header"},
    {{-1}, {}, "HFE_Detail_Footer"},
    {{-1}, {}, "HFE_Detail_String"},
    {{-1}, {}, "HFE_Detail_DateTime"},
    {{-1}, {}, "HFE_Detail_SerialNum"},
    {{-1}, {}, "HFE_Detail_JobNum"},
    {{-1}, {}, "HFE_Detail_UserName"},
    {{-1}, {}, "HFE_Detail_ON"},
    {{-1}, {}, "HFE_Detail_OFF"},
    {{-1}, {}, "HFE_Detail_Unknown"},
    {{2246}, {}, "HFE_DistributionNumber"},
    {{2247}, {}, "HFE_PrintHeader"},
    {{2248}, {}, "HFE_PrintFooter"},
    {{2249}, {}, "HFE_StartNumber"},
    {{2251}, {}, "HFE_DistributionNumEdit"},
    {{2252}, {}, "HFE_PagetoPrint"},
    {{2254}, {}, "HFE_TextColor"},
    {{2564}, {}, "HFE_HeaderPosition"},
    {{2566}, {}, "HFE_FooterPosition"},
    {{2582}, {}, "HFE_RefreshOption"},
    {},
}};

// The start number and its range are separate controls, 1712 and 1716, so a change of the range
// text leaves the label alone.
std::array<DispStringItem, 8> Dlg_NumberingEdit{{
    {{193}, {}, "Dlg_NumberingEdit"},
    {{1705}, {}, "NME_Type"},
    {{1710}, {}, "NME_PagetoPrint"},
    {{1712}, {}, "NME_StartNumber"},
    {{1716}, {}, "NME_StartNumberRange"},
    {{1717}, {}, "NME_Color"},
    {{2341}, {}, "NME_Density"},
    {},
}};

// Part 1 of section Dlg_CopyProtectEdit. Its first keyword, CPE_CP_Pattern and CPE_String also
// have rows in part 2, so one item of the section may belong in both parts. A search that ended at
// the first hit would leave the row of part 2 empty.
std::array<DispStringItem, 31> Dlg_CopyProtectEdit_1{{
    {{2124}, {}, "Dlg_CopyProtectEdit"},
    {{2126}, {}, "CPE_PrintItem"},
    {{2127}, {}, "CPE_Type"},
    {{2128}, {}, "CPE_String"},
    {{2130}, {}, "CPE_DateTime"},
    {{2131}, {}, "CPE_DateTimeFormat"},
    {{2133}, {}, "CPE_DateTimeEdit"},
    {{2134}, {}, "CPE_SerialNumber"},
    {{2135}, {}, "CPE_DistributionNumber"},
    {{2136}, {}, "CPE_StartNumber"},
    {{2138}, {}, "CPE_DistributionNumEdit"},
    {{2139}, {}, "CPE_JobNumber"},
    {{2140}, {}, "CPE_TextSetting"},
    {{2141}, {}, "CPE_TextSize"},
    {{2143}, {}, "CPE_TextAngle"},
    {{2145}, {}, "CPE_CompositeMethod"},
    {{2147}, {}, "CPE_CopyProtect"},
    {{2148}, {}, "CPE_Stamp"},
    {{2149}, {}, "CPE_CopyProtectSetting"},
    {{2150}, {}, "CPE_CP_Effect"},
    {{2152}, {}, "CPE_CP_Placement"},
    {{2154}, {}, "CPE_CP_Pattern"},
    {{2156}, {}, "CPE_CP_Color"},
    {{2158}, {}, "CPE_CP_DensitySetting"},
    {{2159}, {}, "CPE_StampSetting"},
    {{2160}, {}, "CPE_SS_Placement"},
    {{2162}, {}, "CPE_SS_Color"},
    {{2164}, {}, "CPE_SS_DensitySetting"},
    {{2581}, {}, "CPE_RefreshOption"},
    {{1032}, {}, "CPE_Printitem_Default"},
    {},
}};

// CPE_CP_Pattern keeps control 2154 of part 1, but CPE_String is 2367 here and 2128 there. As the
// section name is the same, the part number in kTables keeps the two tables apart.
std::array<DispStringItem, 4> Dlg_CopyProtectEdit_2{{
    {{198}, {}, "Dlg_CopyProtectEdit"},
    {{2154}, {}, "CPE_CP_Pattern"},
    {{2367}, {}, "CPE_String"},
    {},
}};

// Shares both ids, 108 and 1282, with Dlg_ImportOvlForm. The section decides which wording a row
// holds.
std::array<DispStringItem, 3> Dlg_CreateOvlForm{{
    {{108}, {}, "Dlg_CreateOvlForm"},
    {{1282}, {}, "OvlCreate_FormName"},
    {},
}};

// Control 1282 is OvlImport_FormName here and OvlCreate_FormName in Dlg_CreateOvlForm, one id with
// two wordings.
std::array<DispStringItem, 3> Dlg_ImportOvlForm{{
    {{108}, {}, "Dlg_ImportOvlForm"},
    {{1282}, {}, "OvlImport_FormName"},
    {},
}};

// The three -1 rows hold the heads of the three columns of ColumnList::OverlayForms.
// TakeColumnTexts passes over rows with another id, so giving one of them a control id would leave
// its column head unchanged. OvlForm_FileName, 1571, is a control and not the head
// OvlForm_FileNameList.
std::array<DispStringItem, 15> Dlg_ManageOvlForm{{
    {{127}, {}, "Dlg_ManageOvlForm"},
    {{1562}, {}, "OvlForm_Available"},
    {{1567}, {}, "OvlForm_DrvList"},
    {{-1}, {}, "OvlForm_FileNameList"},
    {{-1}, {}, "OvlForm_FormNameList"},
    {{-1}, {}, "OvlForm_LocationList"},
    {{1564}, {}, "OvlForm_Add"},
    {{1565}, {}, "OvlForm_AddAll"},
    {{1566}, {}, "OvlForm_Remove"},
    {{1569}, {}, "OvlForm_New"},
    {{1570}, {}, "OvlForm_Edit"},
    {{1571}, {}, "OvlForm_FileName"},
    {{1573}, {}, "OvlForm_FormName"},
    {{1617}, {}, "OvlForm_Location"},
    {},
}};

// The seven -1 rows correspond to the seven szOvlInfo labels of SingleTexts, from form name to
// resolution. TakeSingleTexts passes over an empty text, so a row that was not filled leaves the
// English label in place.
std::array<DispStringItem, 19> Dlg_OverlayInfo{{
    {{119}, {}, "Dlg_OverlayInfo"},
    {{2122}, {}, "Ovl_SelectForm"},
    {{1435}, {}, "OvlInfo_Info"},
    {{-1}, {}, "OvlInfo_FormName"},
    {{-1}, {}, "OvlInfo_FileName"},
    {{-1}, {}, "OvlInfo_Folder"},
    {{-1}, {}, "OvlInfo_Paper"},
    {{-1}, {}, "OvlInfo_Orientation"},
    {{-1}, {}, "OvlInfo_Color"},
    {{-1}, {}, "OvlInfo_Resolution"},
    {{1277}, {}, "Ovl_Browse"},
    {{1278}, {}, "Ovl_Del"},
    {{2123}, {}, "Ovl_PrintMethod"},
    {{1271}, {}, "Ovl_Pages"},
    {{1274}, {}, "Ovl_Placement"},
    {{1143}, {}, "Ovl_ManageForm"},
    {{1210}, {}, "Ovl_Download"},
    {{1032}, {}, "Ovl_Default"},
    {},
}};

// 46 of the 63 rows are -1 texts, among them names of papers, orientations and colours. The back
// controls lie 12 above the front ones: 3114 and 3126 for printing, 3124 and 3136 for the
// placement. Keywords are matched by spelling, so DevOvlDCON_L_Sise and DevOvlDCON__2qtr13qtr1
// must stay as they are to be found.
std::array<DispStringItem, 64> Dlg_DevOverlayInfo{{
    {{3108}, {}, "Dlg_DevOverlayInfo"},
    {{3109}, {}, "DevOverlayInfoList"},
    {{-1}, {}, "DevOvlSurface"},
    {{-1}, {}, "DevOvlBack"},
    {{-1}, {}, "DevOvlName"},
    {{-1}, {}, "DevOvlPaper"},
    {{-1}, {}, "DevOvlOrientation"},
    {{-1}, {}, "DevOvlColor"},
    {{-1}, {}, "DevOvlResolution"},
    {{-1}, {}, "DevOvlDate"},
    {{-1}, {}, "DevOvl_OFF"},
    {{-1}, {}, "DevOvl_Unknown"},
    {{-1}, {}, "DevOvlDCON_A3"},
    {{-1}, {}, "DevOvlDCON_B4"},
    {{-1}, {}, "DevOvlDCON_A4"},
    {{-1}, {}, "DevOvlDCON_B5"},
    {{-1}, {}, "DevOvlDCON_A5"},
    {{-1}, {}, "DevOvlDCON_B6"},
    {{-1}, {}, "DevOvlDCON_A6"},
    {{-1}, {}, "DevOvlDCON_8x13"},
    {{-1}, {}, "DevOvlDCON_8qtr13"},
    {{-1}, {}, "DevOvlDCON_8half13"},
    {{-1}, {}, "DevOvlDCON_220330mm"},
    {{-1}, {}, "DevOvlDCON_8half13half"},
    {{-1}, {}, "DevOvlDCON_8hq13qtr"},
    {{-1}, {}, "DevOvlDCON_11x17inch"},
    {{-1}, {}, "DevOvlDCON_8half14"},
    {{-1}, {}, "DevOvlDCON_8half11"},
    {{-1}, {}, "DevOvlDCON_7qtr10half"},
    {{-1}, {}, "DevOvlDCON_5half8half"},
    {{-1}, {}, "DevOvlDCON_JpnPostcard"},
    {{-1}, {}, "DevOvlDCON_4x6Postcard"},
    {{-1}, {}, "DevOvlDCON_8K"},
    {{-1}, {}, "DevOvlDCON_16K"},
    {{-1}, {}, "DevOvlDCON_E_Size"},
    {{-1}, {}, "DevOvlDCON_L_Sise"},
    {{-1}, {}, "DevOvlDCON_9cm13cm"},
    {{-1}, {}, "DevOvlDCON_10cm15cm"},
    {{-1}, {}, "DevOvlDCON_13cm18cm"},
    {{-1}, {}, "DevOvlDCON_4x6inch"},
    {{-1}, {}, "DevOvlDCON_3x5inch"},
    {{-1}, {}, "DevOvlDCON__2qtr13qtr1"},
    {{-1}, {}, "DevOvlDCON_UserPaper"},
    {{-1}, {}, "DevOvlDCON_Portrait"},
    {{-1}, {}, "DevOvlDCON_Landscape"},
    {{-1}, {}, "DevOvlDCON_FullColor"},
    {{-1}, {}, "DevOvlDCON_Black"},
    {{-1}, {}, "DevOvlDCON_600dpi"},
    {{3111}, {}, "DevOvlGetDevInfo"},
    {{3114}, {}, "DevOvlSurfacePrint"},
    {{3115}, {}, "DevOvlSurfaceSelName"},
    {{3117}, {}, "DevOvlSurfaceDev"},
    {{3118}, {}, "DevOvlSurfaceSelColor"},
    {{3120}, {}, "DevOvlSurfaceSelDensity"},
    {{3124}, {}, "DevOvlSurfaceSelPlacement"},
    {{3126}, {}, "DevOvlBackPrint"},
    {{3127}, {}, "DevOvlBackSelName"},
    {{3129}, {}, "DevOvlBackDev"},
    {{3130}, {}, "DevOvlBackSelColor"},
    {{3132}, {}, "DevOvlBackSelDensity"},
    {{3136}, {}, "DevOvlBackSelPlacement"},
    {{3138}, {}, "DevOvlSameSurface"},
    {{3139}, {}, "DevOvlPages"},
    {},
}};

// The seven -1 rows have DevOvlDevList keywords of their own, so a text given for DevOvlName in
// Dlg_DevOverlayInfo does not serve DevOvlDevListName here.
std::array<DispStringItem, 10> Dlg_DevOvlDevFile{{
    {{3141}, {}, "Dlg_DevOvlDevFile"},
    {{3142}, {}, "DevOvlDevFileList"},
    {{-1}, {}, "DevOvlDevListNO"},
    {{-1}, {}, "DevOvlDevListName"},
    {{-1}, {}, "DevOvlDevListPaper"},
    {{-1}, {}, "DevOvlDevListOrientation"},
    {{-1}, {}, "DevOvlDevListColor"},
    {{-1}, {}, "DevOvlDevListResolution"},
    {{-1}, {}, "DevOvlDevListDate"},
    {},
}};

// There is no -1 row: each of the 27 texts has a control id. Degree, point range and density marks
// are controls too, such as 1384 and 1690.
std::array<DispStringItem, 28> Dlg_Watermark{{
    {{111}, {}, "Dlg_Watermark"},
    {{1450}, {}, "WM_Current"},
    {{1682}, {}, "WM_Name"},
    {{1683}, {}, "WM_String"},
    {{1602}, {}, "WM_Add"},
    {{1684}, {}, "WM_Delete"},
    {{1441}, {}, "WM_Position"},
    {{1442}, {}, "WM_Pos_X"},
    {{1446}, {}, "WM_Pos_Y"},
    {{1342}, {}, "WM_Pos_Center"},
    {{1383}, {}, "WM_Angle"},
    {{1384}, {}, "WM_AngleDegree"},
    {{1685}, {}, "WM_Font"},
    {{1686}, {}, "WM_Style"},
    {{1687}, {}, "WM_Color"},
    {{1688}, {}, "WM_Size"},
    {{1690}, {}, "WM_SizePointRange"},
    {{1691}, {}, "WM_Box"},
    {{1385}, {}, "WM_TextDensity"},
    {{1694}, {}, "WM_DensityLight"},
    {{1695}, {}, "WM_DensityThick"},
    {{1581}, {}, "WM_Sharing"},
    {{1679}, {}, "WM_Up"},
    {{1680}, {}, "WM_Down"},
    {{1056}, {}, "WM_Transparent"},
    {{1054}, {}, "WM_FirstPage"},
    {{1234}, {}, "WM_Repeat"},
    {},
}};

// Control 2088 is the preview here and also in Dlg_DistributionNumEdit, with another keyword. An
// id needs its dialog to mean one control.
std::array<DispStringItem, 5> Dlg_DateTimeFormat{{
    {{2083}, {}, "Dlg_DateTimeFormat"},
    {{2084}, {}, "DateFormat"},
    {{2086}, {}, "TimeFormat"},
    {{2088}, {}, "DateTimePreview"},
    {},
}};

// Part 1 of two. Seven controls, among them 2237 and 1392, have the same id and keyword in part 2,
// so a change to one of them belongs in both. DPE_PageNumStartNum and DPE_PageNumStartNum2 differ
// in the last character alone.
std::array<DispStringItem, 18> Dlg_DateTimePageEdit_1{{
    {{2055}, {}, "Dlg_DateTimePageEdit"},
    {{2237}, {}, "DPE_DateTime"},
    {{2058}, {}, "DPE_DateTimeFormat"},
    {{2060}, {}, "DPE_DateTimeEdit"},
    {{1041}, {}, "DPE_DateTimePagetoPrint"},
    {{2063}, {}, "DPE_DateTimeColor"},
    {{2065}, {}, "DPE_DateTimePosition"},
    {{2239}, {}, "DPE_PageNumber"},
    {{1604}, {}, "DPE_PageNumStartPage"},
    {{1390}, {}, "DPE_PageNumStartPageRange"},
    {{1606}, {}, "DPE_PageNumStartNum"},
    {{1392}, {}, "DPE_PageNumStartNumRange"},
    {{2548}, {}, "DPE_PageNumStartNum2"},
    {{2550}, {}, "DPE_PageNumStartNum2Edit"},
    {{2077}, {}, "DPE_PageNumPrintCover"},
    {{2079}, {}, "DPE_PageNumColor"},
    {{2081}, {}, "DPE_PageNumPosition"},
    {},
}};

// DPE_PageNumSkipPages, 2573, has no row in part 1, while the colour and position rows of part 1
// have none here. The first id tells the parts apart: 191 here, 2055 there.
std::array<DispStringItem, 10> Dlg_DateTimePageEdit_2{{
    {{191}, {}, "Dlg_DateTimePageEdit"},
    {{2237}, {}, "DPE_DateTime"},
    {{1041}, {}, "DPE_DateTimePagetoPrint"},
    {{2239}, {}, "DPE_PageNumber"},
    {{1604}, {}, "DPE_PageNumStartPage"},
    {{1390}, {}, "DPE_PageNumStartPageRange"},
    {{1606}, {}, "DPE_PageNumStartNum"},
    {{1392}, {}, "DPE_PageNumStartNumRange"},
    {{2573}, {}, "DPE_PageNumSkipPages"},
    {},
}};

// Controls 1606 and 1392 keep the keywords of Dlg_DateTimePageEdit but are worded in this section.
// DPE_PN_Preview is the text of control 2559; the sample number is not in this table, as
// ReadPageNumPreviewText reads it into SingleTexts from a section that is itself named
// DPE_PN_Preview.
std::array<DispStringItem, 9> Dlg_PageNumStartNum{{
    {{2551}, {}, "Dlg_PageNumStartNum"},
    {{2552}, {}, "DPE_PN_PageNumFormat"},
    {{2554}, {}, "DPE_PN_ChapterNum"},
    {{2557}, {}, "DPE_PN_ChapterNumRange"},
    {{1606}, {}, "DPE_PageNumStartNum"},
    {{1392}, {}, "DPE_PageNumStartNumRange"},
    {{2559}, {}, "DPE_PN_Preview"},
    {{2561}, {}, "DPE_PN_ChapterPreview"},
    {},
}};

// The first keyword is Dlg_CPE_CP_DensitySetting although the section is Dlg_CPE_CP_ColorSetting,
// so this row cannot be found by the section name. Density and contrast have three scale marks
// each: 2097, 2568, 2098 and 2120, 2569, 2121.
std::array<DispStringItem, 11> Dlg_CPE_CP_ColorSetting{{
    {{2090}, {}, "Dlg_CPE_CP_DensitySetting"},
    {{2091}, {}, "CPE_CP_Color"},
    {{2093}, {}, "CPE_CP_Density"},
    {{2097}, {}, "CPE_CP_Density_Light"},
    {{2568}, {}, "CPE_CP_Density_0"},
    {{2098}, {}, "CPE_CP_Density_Dark"},
    {{2120}, {}, "CPE_CP_Contrast_Min"},
    {{2569}, {}, "CPE_CP_Contrast_0"},
    {{2121}, {}, "CPE_CP_Contrast_Max"},
    {{2099}, {}, "CPE_CP_Contrast"},
    {},
}};

// Here too the first keyword says Density where the section says Color. The four contrast rows of
// Dlg_CPE_CP_ColorSetting have no counterpart, hence a size of 7 against 11.
std::array<DispStringItem, 7> Dlg_CPE_SS_ColorSetting{{
    {{2103}, {}, "Dlg_CPE_SS_DensitySetting"},
    {{2104}, {}, "CPE_SS_Color"},
    {{2106}, {}, "CPE_SS_Density"},
    {{2111}, {}, "CPE_SS_Density_Light"},
    {{2570}, {}, "CPE_SS_Density_0"},
    {{2112}, {}, "CPE_SS_Density_Dark"},
    {},
}};

// Ids 2165 to 2168 run without a gap; the preview breaks the run with 2088.
std::array<DispStringItem, 7> Dlg_DistributionNumEdit{{
    {{183}, {}, "Dlg_DistributionNumEdit"},
    {{2165}, {}, "StartNumber"},
    {{2166}, {}, "StartNumberRange"},
    {{2167}, {}, "StartNumber8DigitFix"},
    {{2168}, {}, "StartNumberRequireDigit"},
    {{2088}, {}, "StartNumberPreview"},
    {},
}};

// SelectColor_RB, 1292, and SelectColor, 1832, are two controls whose keywords begin alike, so the
// whole keyword has to be compared.
std::array<DispStringItem, 21> Property_6{{
    {{105}, {}, "Prop_Quality"},
    {{1292}, {}, "SelectColor_RB"},
    {{1060}, {}, "FullColor"},
    {{1061}, {}, "Grayscale"},
    {{1832}, {}, "SelectColor"},
    {{1834}, {}, "TwoColors"},
    {{1295}, {}, "ColorAdjustment"},
    {{1019}, {}, "ColorSetting"},
    {{1007}, {}, "Color_Detail"},
    {{1165}, {}, "Resolution"},
    {{1304}, {}, "Pattern"},
    {{1299}, {}, "ImageCompression"},
    {{1298}, {}, "GlossyMode"},
    {{2347}, {}, "EdgeType"},
    {{1009}, {}, "TonerSave"},
    {{2355}, {}, "PrintWithBlack"},
    {{2256}, {}, "Point4Character"},
    {{2258}, {}, "DiminBarcode"},
    {{1310}, {}, "ColorSeparation"},
    {{1301}, {}, "FontSetting"},
    {},
}};

// Section Dlg_ColorAdjust is spread over five parts, and its name is not a keyword in any of them:
// each part begins with a keyword of its own, here ColAdj_ColMatching.
std::array<DispStringItem, 6> Dlg_ColorAdjust_1{{
    {{147}, {}, "ColAdj_ColMatching"},
    {{1742}, {}, "ColAdj_ColorMatchType"},
    {{1452}, {}, "ColAdj_Brightness"},
    {{1458}, {}, "ColAdj_Contrast"},
    {{1470}, {}, "ColAdj_Saturation"},
    {},
}};

// The first ids of parts 1 to 5 are 147, 189, 148, 149 and 162, so a part's first id does not
// follow from its number.
std::array<DispStringItem, 7> Dlg_ColorAdjust_2{{
    {{189}, {}, "ColAdj_IccProf"},
    {{2267}, {}, "ColAdj_RGBProf"},
    {{2269}, {}, "ColAdj_DestinationProf"},
    {{2272}, {}, "ColAdj_SimulationProf"},
    {{2274}, {}, "ColAdj_MatchPaperColor"},
    {{2275}, {}, "ColAdj_Simu_CMYKGray"},
    {},
}};

// One row for each colour. The ids have no fixed step, 1754, 1759, 1766 and then 1481 for black,
// so a loop over the colours has to take them from the rows.
std::array<DispStringItem, 6> Dlg_ColorAdjust_3{{
    {{148}, {}, "ColAdj_ColBalance"},
    {{1754}, {}, "ColAdj_Cyan"},
    {{1759}, {}, "ColAdj_Magenta"},
    {{1766}, {}, "ColAdj_Yellow"},
    {{1481}, {}, "ColAdj_Black"},
    {},
}};

// Screen and smoothing have a control each here, 1746 and 1750, while part 5 has the single
// control 1885, ColAdj_ScreenSmooth.
std::array<DispStringItem, 5> Dlg_ColorAdjust_4{{
    {{149}, {}, "ColAdj_ColOther"},
    {{1776}, {}, "ColAdj_PureBlack"},
    {{1746}, {}, "ColAdj_Screen"},
    {{1750}, {}, "ColAdj_Smoothing"},
    {},
}};

// The row with the keyword Dummy takes the place that the first row has in the other parts, so the
// control rows begin at the second row here too.
std::array<DispStringItem, 4> Dlg_ColorAdjust_5{{
    {{162}, {}, "Dummy"},
    {{1883}, {}, "ColAdj_MatchBalance"},
    {{1885}, {}, "ColAdj_ScreenSmooth"},
    {},
}};

// A section of its own, not a sixth part of Dlg_ColorAdjust: its part number in kTables is 1.
// Brightness and contrast, 1452 and 1458, have the ids and keywords of that section's part 1 but
// texts of their own.
std::array<DispStringItem, 5> Dlg_ColorAdjust_T1{{
    {{197}, {}, "Dlg_ColorAdjust_T1"},
    {{2357}, {}, "Dnst_Density"},
    {{1452}, {}, "ColAdj_Brightness"},
    {{1458}, {}, "ColAdj_Contrast"},
    {},
}};

// Each label row stands before its choices: 1381 before 1355 to 1357, and 1382 before 1358 to
// 1361. The order is therefore not that of the ids.
std::array<DispStringItem, 11> Dlg_ICM{{
    {{129}, {}, "Dlg_ICM"},
    {{1381}, {}, "ICM_Method"},
    {{1355}, {}, "ICM_Host"},
    {{1356}, {}, "ICM_Printer"},
    {{1357}, {}, "ICM_PrinterCalib"},
    {{1382}, {}, "ICM_Intent"},
    {{1358}, {}, "ICM_Pictures"},
    {{1359}, {}, "ICM_Graphics"},
    {{1360}, {}, "ICM_Proof"},
    {{1361}, {}, "ICM_Match"},
    {},
}};

// The six -1 rows form two groups of three, one for the columns of ColumnList::ProfileKinds and
// one for those of ColumnList::Profiles. TakeColumnTexts can be given the whole table for either
// list, since a column takes the row with its own keyword and passes over the rest.
std::array<DispStringItem, 18> Dlg_ManageProfile{{
    {{126}, {}, "Dlg_ManageProfile"},
    {{-1}, {}, "Prof_RGBColor"},
    {{-1}, {}, "Prof_Simulation"},
    {{-1}, {}, "Prof_Destination"},
    {{1532}, {}, "Prof_Available"},
    {{1534}, {}, "Prof_Add"},
    {{1535}, {}, "Prof_AddAll"},
    {{1536}, {}, "Prof_Remove"},
    {{1537}, {}, "Prof_DrvList"},
    {{-1}, {}, "Prof_FileNameList"},
    {{-1}, {}, "Prof_ProfNameList"},
    {{-1}, {}, "Prof_LocationList"},
    {{1540}, {}, "Prof_New"},
    {{1541}, {}, "Prof_Edit"},
    {{1542}, {}, "Prof_FileName"},
    {{1544}, {}, "Prof_ProfName"},
    {{1621}, {}, "Prof_Location"},
    {},
}};

// PrinterFontNotUse is an entry inside a font list and not a control's caption, hence -1. While
// its text is empty, the English one in SingleTexts stays.
std::array<DispStringItem, 11> Dlg_FontSetting{{
    {{121}, {}, "Dlg_FontSetting"},
    {{1490}, {}, "FontDownload"},
    {{1492}, {}, "FontSubstitute"},
    {{1493}, {}, "FontSubTable"},
    {{1494}, {}, "TrueTypeFontList"},
    {{1495}, {}, "PrinterFontList"},
    {{1497}, {}, "EditFontSubTable"},
    {{1498}, {}, "TrueTypeFont"},
    {{1500}, {}, "PrinterFont"},
    {{-1}, {}, "PrinterFontNotUse"},
    {},
}};

// Controls 1218 and 1865 are in Property_13 as well. 1218 is EmailNotify in both, but 1865 is
// VersionInfo here and DriverVersion there.
std::array<DispStringItem, 7> Property_Other{{
    {{187}, {}, "Prop_Other"},
    {{2263}, {}, "ExcelJobCtrl"},
    {{2261}, {}, "OverlayForPPT"},
    {{1218}, {}, "EmailNotify"},
    {{2527}, {}, "RectOutMode"},
    {{1865}, {}, "VersionInfo"},
    {},
}};

std::array<DispStringItem, 8> Dlg_VersionInfo{{
    {{186}, {}, "Dlg_VersionInfo"},
    {{-1}, {}, "Version_Driver"},
    {{-1}, {}, "Version_Core"},
    {{-1}, {}, "Version_Sub"},
    {{-1}, {}, "Version_VPD"},
    {{1176}, {}, "DriverInfo"},
    {{2265}, {}, "VersionInfo_Close"},
    {},
}};

// DepartmentPassword is control 1868 here, 2176 in Dlg_AuthenticationSetting and 1340 in
// Dlg_AccountTrackSetting. One keyword with three ids has to be looked up together with its
// section.
std::array<DispStringItem, 11> Property_13{{
    {{161}, {}, "Prop_Initialize"},
    {{1866}, {}, "UserAuthentication"},
    {{1867}, {}, "UserAuthenticationSetting"},
    {{1229}, {}, "AccountTrack"},
    {{1220}, {}, "AccountTrackSetting"},
    {{1868}, {}, "DepartmentPassword"},
    {{1869}, {}, "DepartmentPasswordRange"},
    {{1218}, {}, "EmailNotify"},
    {{1233}, {}, "EmailNotificationSetting"},
    {{1865}, {}, "DriverVersion"},
    {},
}};

// The password control is 1340, the id Dlg_AccountTrackSetting uses for the department password;
// the keywords keep them apart.
std::array<DispStringItem, 6> Dlg_UserAuthenticationSetting{{
    {{158}, {}, "Dlg_UserAuthenticationSetting"},
    {{1871}, {}, "PublicUser"},
    {{1872}, {}, "RecipientUser"},
    {{1873}, {}, "RecipientUserName"},
    {{1340}, {}, "RecipientPassword"},
    {},
}};

// DepartmentPassword stands twice, with control 1340 and with id 0, so a keyword need not be
// unique even within a table; a search from the top that stops at the first hit ends at 1340. The
// id 0 is not -1, so the last three rows do not count as text-only in TakeColumnTexts.
std::array<DispStringItem, 7> Dlg_AccountTrackSetting{{
    {{160}, {}, "Dlg_AccountTrackSetting"},
    {{1876}, {}, "DepartmentName"},
    {{1340}, {}, "DepartmentPassword"},
    {{0}, {}, "UserName"},
    {{0}, {}, "HostName"},
    {{0}, {}, "DepartmentPassword"},
    {},
}};

// Two rows and the end row; the address has control 1879, apart from EmailNotify, 1218, of the
// pages.
std::array<DispStringItem, 3> Dlg_EmailAddressSetting{{
    {{159}, {}, "Dlg_EmailAddressSetting"},
    {{1879}, {}, "EmailAddress"},
    {},
}};

// Seven rows with an id come first, then 16 -1 rows with the names of device options, such as
// OpDuplex; with the end row that makes 24. An option's name has no control, so a new one needs a
// -1 row and a size one larger.
std::array<DispStringItem, 24> Property_10{{
    {{102}, {}, "Prop_Configure"},
    {{1329}, {}, "DeviceOption"},
    {{1079}, {}, "OptionSetting"},
    {{1062}, {}, "RefreshOption"},
    {{1858}, {}, "AcquisitionSetting"},
    {{1840}, {}, "Vistaweb"},
    {{1842}, {}, "StartUp"},
    {{-1}, {}, "OpMemory"},
    {{-1}, {}, "OpHDD"},
    {{-1}, {}, "OpManualFeed"},
    {{-1}, {}, "OpDuplex"},
    {{-1}, {}, "OpInTrayUnit"},
    {{-1}, {}, "OpOutTrayUnit"},
    {{-1}, {}, "OpMailBinKit"},
    {{-1}, {}, "OpPunchKit"},
    {{-1}, {}, "OpSaddleKit"},
    {{-1}, {}, "OpMultiFoldUnit"},
    {{-1}, {}, "OpStacker"},
    {{-1}, {}, "OpStaplerUnit"},
    {{-1}, {}, "OpPerfectBinder"},
    {{-1}, {}, "OpGBCStreemPunch"},
    {{-1}, {}, "OpCoverSheetUnit"},
    {{-1}, {}, "OpTrimmerUnit"},
    {},
}};

// DestCustomize, 1853, stands before DestPrinterPort, 1852, so the row order must not be taken for
// the id order.
std::array<DispStringItem, 6> Dlg_AcquisitionSetting{{
    {{154}, {}, "Dlg_AcquisitionSetting"},
    {{1851}, {}, "AutoAcquisition"},
    {{1853}, {}, "DestCustomize"},
    {{1852}, {}, "DestPrinterPort"},
    {{1855}, {}, "DestPrinterName"},
    {},
}};

// The twelve consumables lie four ids apart: number n has 1784 + 4 * (n - 1), so Consumable12 is
// 1784 + 44 = 1828. The five state words, from ConsumEmpty to ConsumReady, are -1 texts and not
// tied to the control of one consumable.
std::array<DispStringItem, 21> Dlg_Consumables{{
    {{152}, {}, "Dlg_Consumables"},
    {{1784}, {}, "Consumable1"},
    {{1788}, {}, "Consumable2"},
    {{1792}, {}, "Consumable3"},
    {{1796}, {}, "Consumable4"},
    {{1800}, {}, "Consumable5"},
    {{1804}, {}, "Consumable6"},
    {{1808}, {}, "Consumable7"},
    {{1812}, {}, "Consumable8"},
    {{1816}, {}, "Consumable9"},
    {{1820}, {}, "Consumable10"},
    {{1824}, {}, "Consumable11"},
    {{1828}, {}, "Consumable12"},
    {{1782}, {}, "ConsumRefresh"},
    {{1783}, {}, "ConsumOrder"},
    {{-1}, {}, "ConsumEmpty"},
    {{-1}, {}, "ConsumNearEmpty"},
    {{-1}, {}, "ConsumNearFull"},
    {{-1}, {}, "ConsumFull"},
    {{-1}, {}, "ConsumReady"},
    {},
}};

// Each of the seven controls has one row and there is no -1 text, so 1 + 7 rows and the end row
// make 9.
std::array<DispStringItem, 9> Property_11{{
    {{107}, {}, "Prop_Settings"},
    {{2266}, {}, "EMFSpool"},
    {{1083}, {}, "UserData"},
    {{1106}, {}, "DisplayConstMsg"},
    {{1238}, {}, "UseServerForm"},
    {{1864}, {}, "FirstSheetAll"},
    {{1863}, {}, "HardSecurityMode"},
    {{1232}, {}, "SetCustomPaper"},
    {},
}};

// The unit rows have the ids of Dlg_UserPaper, 1409, 1240 and 1241, with Paper_ keywords.
std::array<DispStringItem, 12> Dlg_CustomPaper{{
    {{115}, {}, "Dlg_CustomPaper"},
    {{1546}, {}, "CustomPaperList"},
    {{1549}, {}, "Paper_Add"},
    {{1550}, {}, "Paper_Del"},
    {{1551}, {}, "Paper_Setting"},
    {{1552}, {}, "Paper_Name"},
    {{1554}, {}, "Paper_Width"},
    {{1558}, {}, "Paper_Length"},
    {{1409}, {}, "Paper_Unit"},
    {{1240}, {}, "Paper_MM"},
    {{1241}, {}, "Paper_Inch"},
    {},
}};

namespace {

// Section name, part, kind and rows of each table above. A section split over several arrays has
// one entry for each, numbered from 1: Dlg_ColorAdjust stands five times, with parts 1 to 5, so
// name and part together identify a table. The entries refer to the arrays and hold no copies. The
// list is const but the arrays are not. A new table without an entry here is not reached through
// all_tables, even if it compiles.
const UiTextTable kTables[] = {
    {"Property_0", 1, UiTextKind::Common, Property_0},
    {"Dlg_SaveEasySet", 1, UiTextKind::Dialog, Dlg_SaveEasySet},
    {"Dlg_EditEasySet", 1, UiTextKind::Dialog, Dlg_EditEasySet},
    {"Dlg_EasySetOpt", 1, UiTextKind::Dialog, Dlg_EasySetOpt},
    {"Dlg_ImportEasySet", 1, UiTextKind::Dialog, Dlg_ImportEasySet},
    {"Dlg_ExportEasySet", 1, UiTextKind::Dialog, Dlg_ExportEasySet},
    {"Property_1", 1, UiTextKind::Page, Property_1},
    {"Dlg_UserPaper", 1, UiTextKind::Dialog, Dlg_UserPaper},
    {"Dlg_MediaTypeAuto", 1, UiTextKind::Dialog, Dlg_MediaTypeAuto},
    {"Dlg_MediaType", 1, UiTextKind::Dialog, Dlg_MediaType},
    {"Dlg_UserSetting", 1, UiTextKind::Dialog, Dlg_UserSetting},
    {"Dlg_AuthenticationSetting", 1, UiTextKind::Dialog, Dlg_AuthenticationSetting},
    {"Dlg_AuthenticationSVSetting", 1, UiTextKind::Dialog, Dlg_AuthenticationSVSetting},
    {"Dlg_InterimAuthenticSetting", 1, UiTextKind::Dialog, Dlg_InterimAuthenticSetting_1},
    {"Dlg_InterimAuthenticSetting", 2, UiTextKind::Continuation, Dlg_InterimAuthenticSetting_2},
    {"Property_2", 1, UiTextKind::Page, Property_2},
    {"Dlg_SetNupStyle", 1, UiTextKind::Dialog, Dlg_SetNupStyle},
    {"Dlg_SetBookletStyle", 1, UiTextKind::Dialog, Dlg_SetBookletStyle},
    {"Dlg_SetBindShift", 1, UiTextKind::Dialog, Dlg_SetBindShift},
    {"Dlg_SetImgShiftPrn", 1, UiTextKind::Dialog, Dlg_SetImgShiftPrn},
    {"Dlg_PrintPosition", 1, UiTextKind::Dialog, Dlg_PrintPosition},
    {"Property_12", 1, UiTextKind::Page, Property_12},
    {"Dlg_PerfectBinding", 1, UiTextKind::Dialog, Dlg_PerfectBinding},
    {"Dlg_TABImageShift", 1, UiTextKind::Dialog, Dlg_TABImageShift},
    {"Property_3", 1, UiTextKind::Page, Property_3},
    {"Property_4", 1, UiTextKind::Page, Property_4},
    {"Dlg_HeaderFooterEdit", 1, UiTextKind::Dialog, Dlg_HeaderFooterEdit},
    {"Dlg_NumberingEdit", 1, UiTextKind::Dialog, Dlg_NumberingEdit},
    {"Dlg_CopyProtectEdit", 1, UiTextKind::Dialog, Dlg_CopyProtectEdit_1},
    {"Dlg_CopyProtectEdit", 2, UiTextKind::Dialog, Dlg_CopyProtectEdit_2},
    {"Dlg_CreateOvlForm", 1, UiTextKind::Dialog, Dlg_CreateOvlForm},
    {"Dlg_ImportOvlForm", 1, UiTextKind::Dialog, Dlg_ImportOvlForm},
    {"Dlg_ManageOvlForm", 1, UiTextKind::Dialog, Dlg_ManageOvlForm},
    {"Dlg_OverlayInfo", 1, UiTextKind::Dialog, Dlg_OverlayInfo},
    {"Dlg_DevOverlayInfo", 1, UiTextKind::Dialog, Dlg_DevOverlayInfo},
    {"Dlg_DevOvlDevFile", 1, UiTextKind::Dialog, Dlg_DevOvlDevFile},
    {"Dlg_Watermark", 1, UiTextKind::Dialog, Dlg_Watermark},
    {"Dlg_DateTimeFormat", 1, UiTextKind::Dialog, Dlg_DateTimeFormat},
    {"Dlg_DateTimePageEdit", 1, UiTextKind::Dialog, Dlg_DateTimePageEdit_1},
    {"Dlg_DateTimePageEdit", 2, UiTextKind::Dialog, Dlg_DateTimePageEdit_2},
    {"Dlg_PageNumStartNum", 1, UiTextKind::Dialog, Dlg_PageNumStartNum},
    {"Dlg_CPE_CP_ColorSetting", 1, UiTextKind::Dialog, Dlg_CPE_CP_ColorSetting},
    {"Dlg_CPE_SS_ColorSetting", 1, UiTextKind::Dialog, Dlg_CPE_SS_ColorSetting},
    {"Dlg_DistributionNumEdit", 1, UiTextKind::Dialog, Dlg_DistributionNumEdit},
    {"Property_6", 1, UiTextKind::Page, Property_6},
    {"Dlg_ColorAdjust", 1, UiTextKind::Dialog, Dlg_ColorAdjust_1},
    {"Dlg_ColorAdjust", 2, UiTextKind::Dialog, Dlg_ColorAdjust_2},
    {"Dlg_ColorAdjust", 3, UiTextKind::Dialog, Dlg_ColorAdjust_3},
    {"Dlg_ColorAdjust", 4, UiTextKind::Dialog, Dlg_ColorAdjust_4},
    {"Dlg_ColorAdjust", 5, UiTextKind::Dialog, Dlg_ColorAdjust_5},
    {"Dlg_ColorAdjust_T1", 1, UiTextKind::Dialog, Dlg_ColorAdjust_T1},
    {"Dlg_ICM", 1, UiTextKind::Dialog, Dlg_ICM},
    {"Dlg_ManageProfile", 1, UiTextKind::Dialog, Dlg_ManageProfile},
    {"Dlg_FontSetting", 1, UiTextKind::Dialog, Dlg_FontSetting},
    {"Property_Other", 1, UiTextKind::Page, Property_Other},
    {"Dlg_VersionInfo", 1, UiTextKind::Dialog, Dlg_VersionInfo},
    {"Property_13", 1, UiTextKind::Page, Property_13},
    {"Dlg_UserAuthenticationSetting", 1, UiTextKind::Dialog, Dlg_UserAuthenticationSetting},
    {"Dlg_AccountTrackSetting", 1, UiTextKind::Dialog, Dlg_AccountTrackSetting},
    {"Dlg_EmailAddressSetting", 1, UiTextKind::Dialog, Dlg_EmailAddressSetting},
    {"Property_10", 1, UiTextKind::Page, Property_10},
    {"Dlg_AcquisitionSetting", 1, UiTextKind::Dialog, Dlg_AcquisitionSetting},
    {"Dlg_Consumables", 1, UiTextKind::Dialog, Dlg_Consumables},
    {"Property_11", 1, UiTextKind::Page, Property_11},
    {"Dlg_CustomPaper", 1, UiTextKind::Dialog, Dlg_CustomPaper},
};

}  // namespace

// The span covers a static array and stays valid until the program ends. Its length comes from
// kTables, so a new entry needs no count changed.
std::span<const UiTextTable> all_tables() { return kTables; }

}  // namespace ui_text
