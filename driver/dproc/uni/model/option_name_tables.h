// The option-name tables, each with its rows: keyword and value of every
// choice. Listed in the order the model data pass fills them; where one
// section fills several tables they are numbered in that order.
#pragma once

#include "option_name_row.h"

#include <array>
#include <span>

namespace option_name {

extern std::array<OptionItem, 6> JobRetention;
extern std::array<OptionDeviceItem, 21> ServerSetting;
extern std::array<OptionItem, 2> InterimSSC;
extern std::array<NupOptionItem, 9> Nup;
extern std::array<OptionItem, 9> NupStyle;
extern std::array<OptionItem, 5> BindingEdge_PRN_Portrait;
extern std::array<OptionItem, 5> BindingEdge_PRN_Landscape;
extern std::array<OptionItem, 5> BindingEdge_MFP;
extern std::array<OptionItem, 3> BorderLine;
extern std::array<OptionItem, 3> BookletBinding_Port;
extern std::array<OptionItem, 3> BookletBinding_Land;
extern std::array<OptionItem, 5> PBCoverMode;
extern std::array<OptionItem, 9> PBCoverTray;
extern std::array<OptionItem, 4> FrontCover_1;
extern std::array<OptionItem, 3> FrontCover_2;
extern std::array<OptionItem, 4> BackCover_1;
extern std::array<OptionItem, 3> BackCover_2;
extern std::array<OptionItem, 4> SeparatePage;
extern std::array<OptionItem, 11> PerPageSetting;
extern std::array<OptionDeviceItem, 21> HFE_SelectDevSetting;
extern std::array<OptionItem, 3> HFE_PagetoPrint;
extern std::array<OptionItem, 8> HFE_TextColor;
extern std::array<OptionItem, 4> HFE_HeaderPosition;
extern std::array<OptionItem, 4> HFE_FooterPosition;
extern std::array<OptionItem, 5> Ovl_Pages;
extern std::array<OptionItem, 3> Ovl_Placement;
extern std::array<OptionItem, 81> DevOvlSurfaceSelName_1;
extern std::array<OptionItem, 81> DevOvlSurfaceSelName_2;
extern std::array<OptionItem, 10> DevOvlSurfaceSelColor;
extern std::array<OptionItem, 4> DevOvlSurfaceSelPlacement;
extern std::array<OptionItem, 10> DevOvlBackSelColor;
extern std::array<OptionItem, 4> DevOvlBackSelPlacement;
extern std::array<OptionItem, 3> DevOvlPages;
extern std::array<OptionItem, 5> WM_Style;
extern std::array<OptionItem, 9> WM_Color;
extern std::array<OptionItem, 4> WM_Box;
extern std::array<OptionItem, 3> NME_Type;
extern std::array<OptionItem, 3> NME_PagetoPrint;
extern std::array<OptionItem, 4> NME_Color;
extern std::array<OptionItem, 6> DateFormat;
extern std::array<OptionItem, 3> TimeFormat;
extern std::array<OptionItem, 3> DPE_DateTimePagetoPrint;
extern std::array<OptionItem, 8> DPE_DateTimeColor;
extern std::array<OptionItem, 10> DPE_DateTimePosition;
extern std::array<OptionItem, 3> DPE_PageNumPrintCover;
extern std::array<OptionItem, 4> DPE_PageNumSkipPages;
extern std::array<OptionItem, 8> DPE_PageNumColor;
extern std::array<OptionItem, 10> DPE_PageNumPosition;
extern std::array<OptionItem, 6> DPE_PN_PageNumFormat;
extern std::array<OptionItem, 4> CPE_CP_Color_1;
extern std::array<StampOptionItem, 17> CPE_String;
extern std::array<OptionItem, 4> CPE_TextSize;
extern std::array<OptionItem, 4> CPE_TextAngle;
extern std::array<OptionItem, 3> CPE_CP_Effect;
extern std::array<OptionItem, 3> CPE_CP_Placement;
extern std::array<StampOptionItem, 9> CPE_CP_Pattern;
extern std::array<OptionItem, 4> CPE_CP_Color_2;
extern std::array<OptionItem, 3> CPE_SS_Placement;
extern std::array<OptionItem, 4> CPE_SS_Color;
extern std::array<ProfileOptionItem, 17> ColAdj_RGBProf;
extern std::array<ProfileOptionItem, 12> ColAdj_DestinationProf;
extern std::array<ProfileOptionItem, 17> ColAdj_SimulationProf;
extern std::array<OptionItem, 4> ColAdj_Simu_CMYKGray;
extern std::array<OptionItem, 4> ColAdj_EachObject;
extern std::array<OptionItem, 5> ColAdj_ColorMatchType;
extern std::array<OptionItem, 4> ColAdj_PureBlack;
extern std::array<OptionItem, 5> ColAdj_Screen;
extern std::array<OptionItem, 6> ColAdj_Smoothing;
extern std::array<OptionItem, 4> ColAdj_MatchBalance;
extern std::array<OptionItem, 4> ColAdj_ScreenSmooth;
extern std::array<OptionItem, 4> SelectColor;
extern std::array<OptionItem, 7> TwoColors;
extern std::array<OptionItem, 3> Pattern;
extern std::array<OptionItem, 4> EdgeType_op;
extern std::array<OptionItem, 3> ImageCompression;
extern std::array<OptionItem, 5> FontDownload;
extern std::array<OptionItem, 2> Vistaweb;

// The N-up choices offered instead of "Nup" on older systems: the pass
// copies the rows of "Nup" into it.
extern std::array<NupOptionItem, 9> NupOlderSystems;
// Second copies the pass writes whole once their first table is filled.
extern std::array<OptionDeviceItem, 21> HFE_SelectDevSettingCopy;
extern std::array<StampOptionItem, 17> CPE_StringCopy;
// The page orders of each N-up layout; their texts are those of the
// "NupStyle" rows with the same keywords.
extern std::array<OptionItem, 3> NupOrderAcross;
extern std::array<OptionItem, 3> NupOrderDown;
extern std::array<OptionItem, 5> NupOrderCorner;

// Every table filled from a section of its own, in load order.
std::span<const OptionNameTable> all_tables();
// The table of section (the number-th where one section fills several), or null.
const OptionNameTable* find_table(std::string_view section, int number = 1);

template <class Row, size_t N>
OptionNameTable table(std::string_view section, int number, std::array<Row, N>& rows) {
  return {section, number, sizeof(Row), reinterpret_cast<std::byte*>(rows.data()), N};
}

}  // namespace option_name
