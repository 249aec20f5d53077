// The dialog text tables, each with its rows: the keyword the model data
// gives the text under and the controls that show it. Listed in the order
// the model data pass fills them; where one section fills several tables
// they are numbered in that order.
#pragma once

#include <common/tables/disp_string_table.h>

#include <array>
#include <span>

namespace ui_text {

// The row count is part of the array's type, so the definition must repeat it: adding a row means
// changing the number here and there together. Too many initialisers fail to compile, but with too
// few the remaining rows are silently initialised from empty braces. The arrays are not const, and
// all code that includes this header shares the one copy.
extern std::array<DispStringItem, 17> Property_0;
// Tables with different counts are different types: a reference to this 6-row array cannot bind to
// the 19-row one below. Code that treats tables alike has to take a span or a pointer with a
// length.
extern std::array<DispStringItem, 6> Dlg_SaveEasySet;
extern std::array<DispStringItem, 19> Dlg_EditEasySet;
extern std::array<DispStringItem, 12> Dlg_EasySetOpt;
extern std::array<DispStringItem, 5> Dlg_ImportEasySet;
extern std::array<DispStringItem, 5> Dlg_ExportEasySet;
extern std::array<DispStringItem, 24> Property_1;
extern std::array<DispStringItem, 7> Dlg_UserPaper;
extern std::array<DispStringItem, 8> Dlg_MediaTypeAuto;
extern std::array<DispStringItem, 9> Dlg_MediaType;
extern std::array<DispStringItem, 9> Dlg_UserSetting;
extern std::array<DispStringItem, 12> Dlg_AuthenticationSetting;
extern std::array<DispStringItem, 6> Dlg_AuthenticationSVSetting;
// The two parts are separate arrays, so indexes start again at 0: the first has rows 0 to 5, the
// second rows 0 to 8.
extern std::array<DispStringItem, 6> Dlg_InterimAuthenticSetting_1;
extern std::array<DispStringItem, 9> Dlg_InterimAuthenticSetting_2;
extern std::array<DispStringItem, 20> Property_2;
extern std::array<DispStringItem, 6> Dlg_SetNupStyle;
extern std::array<DispStringItem, 4> Dlg_SetBookletStyle;
extern std::array<DispStringItem, 11> Dlg_SetBindShift;
extern std::array<DispStringItem, 11> Dlg_SetImgShiftPrn;
extern std::array<DispStringItem, 6> Dlg_PrintPosition;
// Position in this list gives the order, not the number in the name: Property_12 stands between
// Property_2 and Property_3, and Property_13 comes before Property_10.
extern std::array<DispStringItem, 18> Property_12;
extern std::array<DispStringItem, 8> Dlg_PerfectBinding;
extern std::array<DispStringItem, 4> Dlg_TABImageShift;
extern std::array<DispStringItem, 10> Property_3;
extern std::array<DispStringItem, 19> Property_4;
extern std::array<DispStringItem, 24> Dlg_HeaderFooterEdit;
extern std::array<DispStringItem, 8> Dlg_NumberingEdit;
extern std::array<DispStringItem, 31> Dlg_CopyProtectEdit_1;
extern std::array<DispStringItem, 4> Dlg_CopyProtectEdit_2;
extern std::array<DispStringItem, 3> Dlg_CreateOvlForm;
extern std::array<DispStringItem, 3> Dlg_ImportOvlForm;
extern std::array<DispStringItem, 15> Dlg_ManageOvlForm;
extern std::array<DispStringItem, 19> Dlg_OverlayInfo;
extern std::array<DispStringItem, 64> Dlg_DevOverlayInfo;
extern std::array<DispStringItem, 10> Dlg_DevOvlDevFile;
extern std::array<DispStringItem, 28> Dlg_Watermark;
extern std::array<DispStringItem, 5> Dlg_DateTimeFormat;
extern std::array<DispStringItem, 18> Dlg_DateTimePageEdit_1;
extern std::array<DispStringItem, 10> Dlg_DateTimePageEdit_2;
extern std::array<DispStringItem, 9> Dlg_PageNumStartNum;
extern std::array<DispStringItem, 11> Dlg_CPE_CP_ColorSetting;
extern std::array<DispStringItem, 7> Dlg_CPE_SS_ColorSetting;
extern std::array<DispStringItem, 7> Dlg_DistributionNumEdit;
extern std::array<DispStringItem, 21> Property_6;
// Six parts belong together here, _1 to _5 and then T1, with 6, 7, 6, 5, 4 and 5 rows, 33 in all.
extern std::array<DispStringItem, 6> Dlg_ColorAdjust_1;
extern std::array<DispStringItem, 7> Dlg_ColorAdjust_2;
extern std::array<DispStringItem, 6> Dlg_ColorAdjust_3;
extern std::array<DispStringItem, 5> Dlg_ColorAdjust_4;
extern std::array<DispStringItem, 4> Dlg_ColorAdjust_5;
extern std::array<DispStringItem, 5> Dlg_ColorAdjust_T1;
extern std::array<DispStringItem, 11> Dlg_ICM;
extern std::array<DispStringItem, 18> Dlg_ManageProfile;
extern std::array<DispStringItem, 11> Dlg_FontSetting;
extern std::array<DispStringItem, 7> Property_Other;
extern std::array<DispStringItem, 8> Dlg_VersionInfo;
extern std::array<DispStringItem, 11> Property_13;
extern std::array<DispStringItem, 6> Dlg_UserAuthenticationSetting;
extern std::array<DispStringItem, 7> Dlg_AccountTrackSetting;
extern std::array<DispStringItem, 3> Dlg_EmailAddressSetting;
extern std::array<DispStringItem, 24> Property_10;
extern std::array<DispStringItem, 6> Dlg_AcquisitionSetting;
extern std::array<DispStringItem, 21> Dlg_Consumables;
extern std::array<DispStringItem, 9> Property_11;
// A table added to this list also needs a definition and its place in all_tables(). The
// declaration alone compiles, and the linker stays quiet as long as no code uses the array.
extern std::array<DispStringItem, 12> Dlg_CustomPaper;

// Every table, in load order.
std::span<const UiTextTable> all_tables();

}  // namespace ui_text
