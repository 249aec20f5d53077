/*
 * Defines the built-in option-name tables and the list through which general code reaches them.
 * The arrays are writable, because the model data pass puts display names into their rows, while
 * keywords and values come from here. all_tables describes the arrays by section name, number and
 * address, and find_table searches that list. A few arrays at the end are outside the list and are
 * reached by their own names only.
 */
#include "option_name_tables.h"

namespace option_name {

namespace {

// A table whose rows come from a list known only at run time, with the end row.
template <size_t N>
std::array<OptionItem, N> copy_rows(std::span<const OptionItem> rows) {
  // Starts as all zeros, and the loop stops one short of N, so the last row remains the end row:
  // with N = 5 at most four rows are copied, and a shorter list leaves more zero rows.
  std::array<OptionItem, N> out{};
  for (size_t i = 0; i < rows.size() && i + 1 < N; ++i) out[i] = rows[i];
  return out;
}

}  // namespace

// The array size is the number of choices plus one: five choices and the empty row make 6. That
// empty row has no keyword, which is where scans of the table stop, so it must stay last. A new
// choice needs the size raised with it.
std::array<OptionItem, 6> JobRetention{{
    row("NoStore", 0),
    row("StoreJob", 1),
    row("PrintHold", 2),
    row("SecuredJob", 3),
    row("ProofPrint", 4),
    {},
}};

// Twenty numbered slots, each with its device flag at 0 to start with. The number in the keyword
// has two digits, and keywords are matched as text, so an item named "Server1" would not find
// "Server01".
std::array<OptionDeviceItem, 21> ServerSetting{{
    device_row("Server01", 1),
    device_row("Server02", 2),
    device_row("Server03", 3),
    device_row("Server04", 4),
    device_row("Server05", 5),
    device_row("Server06", 6),
    device_row("Server07", 7),
    device_row("Server08", 8),
    device_row("Server09", 9),
    device_row("Server10", 10),
    device_row("Server11", 11),
    device_row("Server12", 12),
    device_row("Server13", 13),
    device_row("Server14", 14),
    device_row("Server15", 15),
    device_row("Server16", 16),
    device_row("Server17", 17),
    device_row("Server18", 18),
    device_row("Server19", 19),
    device_row("Server20", 20),
    {},
}};

// A single choice and the end row.
std::array<OptionItem, 2> InterimSSC{{
    row("InterimSSCNone", 0),
    {},
}};

// The values leave out 6: "16up" is 5 and "2x2" is 7, so a value cannot be used as a row index.
// These rows carry a display text from the start, so they have a name even when the model data
// gives none. The last three have name id 0 because the core driver has no matching choice.
std::array<NupOptionItem, 9> Nup{{
    nup_row("2up", 1, 64866, u"2up"),
    nup_row("4up", 2, 64867, u"4up"),
    nup_row("6up", 3, 64868, u"6up"),
    nup_row("9up", 4, 64869, u"9up"),
    nup_row("16up", 5, 64870, u"16up"),
    nup_row("2x2", 7, 0, u"2 x 2"),
    nup_row("3x3", 8, 0, u"3 x 3"),
    nup_row("4x4", 9, 0, u"4 x 4"),
    {},
}};

// The values 0 to 7 happen to equal the row index here. The three NupOrder tables further down
// repeat these keywords and values in groups, so a change to one has to be made in both places.
std::array<OptionItem, 9> NupStyle{{
    row("LeftToRight", 0),
    row("RightToLeft", 1),
    row("TopToBottom", 2),
    row("BottomToTop", 3),
    row("UpperLeft_Rows", 4),
    row("UpperLeft_Colum", 5),
    row("UpperRight_Rows", 6),
    row("UpperRight_Colum", 7),
    {},
}};

// Portrait and landscape share one range of values without overlap: 0, 1, 6 and 7 here, 2 to 5 in
// the landscape table. A stored value therefore tells the edge without the orientation.
std::array<OptionItem, 5> BindingEdge_PRN_Portrait{{
    row("LongEdgeLeft", 0),
    row("LongEdgeRight", 1),
    row("ShortEdgeTop", 6),
    row("ShortEdgeBottom", 7),
    {},
}};

std::array<OptionItem, 5> BindingEdge_PRN_Landscape{{
    row("LongEdgeTop", 2),
    row("LongEdgeBottom", 3),
    row("ShortEdgeLeft", 4),
    row("ShortEdgeRight", 5),
    {},
}};

// The rows come from a function, so they are copied rather than written out. Size 5 leaves room
// for four choices; further ones would be dropped without notice.
std::array<OptionItem, 5> BindingEdge_MFP = copy_rows<5>(builtin_binding_table());

// Values start at 1, so a stored 0 matches no row of this table.
std::array<OptionItem, 3> BorderLine{{
    row("BorderLine_Frame", 1),
    row("BorderLine_Line", 2),
    {},
}};

// The values go on in the landscape table: 1 and 2 here, 3 and 4 there, so the two never share
// one.
std::array<OptionItem, 3> BookletBinding_Port{{
    row("BookletLeft", 1),
    row("BookletRight", 2),
    {},
}};

std::array<OptionItem, 3> BookletBinding_Land{{
    row("BookletTop", 3),
    row("BookletBottom", 4),
    {},
}};

// The value is one more than the digit in the keyword: "Cover_Print_1" is 2 and "Cover_Print_3" is
// 4, because the blank cover takes 1.
std::array<OptionItem, 5> PBCoverMode{{
    row("Cover_Blank", 1),
    row("Cover_Print_1", 2),
    row("Cover_Print_2", 3),
    row("Cover_Print_3", 4),
    {},
}};

// Values follow the tray, not the row: after 5 come 9, 10 and 14. A tray has to be looked up by
// its value; row 5 holds 9.
std::array<OptionItem, 9> PBCoverTray{{
    row("Cover_Tray_1", 1),
    row("Cover_Tray_2", 2),
    row("Cover_Tray_3", 3),
    row("Cover_Tray_4", 4),
    row("Cover_Tray_5", 5),
    row("Cover_Tray_PI1", 9),
    row("Cover_Tray_PI2", 10),
    row("Cover_Tray_PB", 14),
    {},
}};

// First of two tables named by the one section "FrontCover". Values 1 to 3 are here and 4 and 5 in
// the second table, so a value belongs to one of them only.
std::array<OptionItem, 4> FrontCover_1{{
    row("Blank_FCover", 1),
    row("Print_S_FCover", 2),
    row("Print_D_FCover", 3),
    {},
}};

std::array<OptionItem, 3> FrontCover_2{{
    row("Blank_FCover_PJL", 4),
    row("Print_FCover_PJL", 5),
    {},
}};

// Split like the front cover, with the same values: blank is 1 here and 4 in the second table.
// Front and back differ only by keyword, so a value alone does not tell which cover is meant.
std::array<OptionItem, 4> BackCover_1{{
    row("Blank_BCover", 1),
    row("Print_S_BCover", 2),
    row("Print_D_BCover", 3),
    {},
}};

std::array<OptionItem, 3> BackCover_2{{
    row("Blank_BCover_PJL", 4),
    row("Print_BCover_PJL", 5),
    {},
}};

std::array<OptionItem, 4> SeparatePage{{
    row("HeaderEachJob", 1),
    row("HeaderEachCopy", 2),
    row("TrailerEachCopy", 3),
    {},
}};

// The numbers in these keywords have no leading zero, unlike the server slots: "PerPageList1"
// matches, "PerPageList01" does not.
std::array<OptionItem, 11> PerPageSetting{{
    row("PerPageList1", 1),
    row("PerPageList2", 2),
    row("PerPageList3", 3),
    row("PerPageList4", 4),
    row("PerPageList5", 5),
    row("PerPageList6", 6),
    row("PerPageList7", 7),
    row("PerPageList8", 8),
    row("PerPageList9", 9),
    row("PerPageList10", 10),
    {},
}};

// Built like ServerSetting, with twenty slots whose device flags start at 0.
// HFE_SelectDevSettingCopy below begins as a copy of these rows.
std::array<OptionDeviceItem, 21> HFE_SelectDevSetting{{
    device_row("HFE_DevSetting01", 1),
    device_row("HFE_DevSetting02", 2),
    device_row("HFE_DevSetting03", 3),
    device_row("HFE_DevSetting04", 4),
    device_row("HFE_DevSetting05", 5),
    device_row("HFE_DevSetting06", 6),
    device_row("HFE_DevSetting07", 7),
    device_row("HFE_DevSetting08", 8),
    device_row("HFE_DevSetting09", 9),
    device_row("HFE_DevSetting10", 10),
    device_row("HFE_DevSetting11", 11),
    device_row("HFE_DevSetting12", 12),
    device_row("HFE_DevSetting13", 13),
    device_row("HFE_DevSetting14", 14),
    device_row("HFE_DevSetting15", 15),
    device_row("HFE_DevSetting16", 16),
    device_row("HFE_DevSetting17", 17),
    device_row("HFE_DevSetting18", 18),
    device_row("HFE_DevSetting19", 19),
    device_row("HFE_DevSetting20", 20),
    {},
}};

// Counts from 0, while DPE_DateTimePagetoPrint gives the same two choices as 1 and 2; the values
// of the two tables must not be mixed.
std::array<OptionItem, 3> HFE_PagetoPrint{{
    row("HFE_AllPages", 0),
    row("HFE_1stPageOnly", 1),
    {},
}};

// Black is 1 and cyan is 7. The date and page number colours further down use the same seven
// numbers under their own keywords.
std::array<OptionItem, 8> HFE_TextColor{{
    row("HFE_Black", 1),
    row("HFE_Red", 2),
    row("HFE_Green", 3),
    row("HFE_Blue", 4),
    row("HFE_Yellow", 5),
    row("HFE_Magenta", 6),
    row("HFE_Cyan", 7),
    {},
}};

std::array<OptionItem, 4> HFE_HeaderPosition{{
    row("HFE_HeaderLeft", 1),
    row("HFE_HeaderCenter", 2),
    row("HFE_HeaderRight", 3),
    {},
}};

std::array<OptionItem, 4> HFE_FooterPosition{{
    row("HFE_FooterLeft", 1),
    row("HFE_FooterCenter", 2),
    row("HFE_FooterRight", 3),
    {},
}};

// Values start at 2, so "all pages" is 2 and the first page is 3; 0 and 1 match no row.
std::array<OptionItem, 5> Ovl_Pages{{
    row("Ovl_AllPage", 2),
    row("Ovl_FirstPage", 3),
    row("Ovl_EvenPage", 4),
    row("Ovl_OddPage", 5),
    {},
}};

// Back is 0 and front is 1, the reverse of CPE_CP_Placement and CPE_SS_Placement.
std::array<OptionItem, 3> Ovl_Placement{{
    row("Ovl_Back", 0),
    row("Ovl_Front", 1),
    {},
}};

// Eighty slots and the end row make 81. The value of each row equals the number in its keyword, so
// slot 80 is row 79 with value 80.
std::array<OptionItem, 81> DevOvlSurfaceSelName_1{{
    row("DevOvlDevSetting01", 1),
    row("DevOvlDevSetting02", 2),
    row("DevOvlDevSetting03", 3),
    row("DevOvlDevSetting04", 4),
    row("DevOvlDevSetting05", 5),
    row("DevOvlDevSetting06", 6),
    row("DevOvlDevSetting07", 7),
    row("DevOvlDevSetting08", 8),
    row("DevOvlDevSetting09", 9),
    row("DevOvlDevSetting10", 10),
    row("DevOvlDevSetting11", 11),
    row("DevOvlDevSetting12", 12),
    row("DevOvlDevSetting13", 13),
    row("DevOvlDevSetting14", 14),
    row("DevOvlDevSetting15", 15),
    row("DevOvlDevSetting16", 16),
    row("DevOvlDevSetting17", 17),
    row("DevOvlDevSetting18", 18),
    row("DevOvlDevSetting19", 19),
    row("DevOvlDevSetting20", 20),
    row("DevOvlDevSetting21", 21),
    row("DevOvlDevSetting22", 22),
    row("DevOvlDevSetting23", 23),
    row("DevOvlDevSetting24", 24),
    row("DevOvlDevSetting25", 25),
    row("DevOvlDevSetting26", 26),
    row("DevOvlDevSetting27", 27),
    row("DevOvlDevSetting28", 28),
    row("DevOvlDevSetting29", 29),
    row("DevOvlDevSetting30", 30),
    row("DevOvlDevSetting31", 31),
    row("DevOvlDevSetting32", 32),
    row("DevOvlDevSetting33", 33),
    row("DevOvlDevSetting34", 34),
    row("DevOvlDevSetting35", 35),
    row("DevOvlDevSetting36", 36),
    row("DevOvlDevSetting37", 37),
    row("DevOvlDevSetting38", 38),
    row("DevOvlDevSetting39", 39),
    row("DevOvlDevSetting40", 40),
    row("DevOvlDevSetting41", 41),
    row("DevOvlDevSetting42", 42),
    row("DevOvlDevSetting43", 43),
    row("DevOvlDevSetting44", 44),
    row("DevOvlDevSetting45", 45),
    row("DevOvlDevSetting46", 46),
    row("DevOvlDevSetting47", 47),
    row("DevOvlDevSetting48", 48),
    row("DevOvlDevSetting49", 49),
    row("DevOvlDevSetting50", 50),
    row("DevOvlDevSetting51", 51),
    row("DevOvlDevSetting52", 52),
    row("DevOvlDevSetting53", 53),
    row("DevOvlDevSetting54", 54),
    row("DevOvlDevSetting55", 55),
    row("DevOvlDevSetting56", 56),
    row("DevOvlDevSetting57", 57),
    row("DevOvlDevSetting58", 58),
    row("DevOvlDevSetting59", 59),
    row("DevOvlDevSetting60", 60),
    row("DevOvlDevSetting61", 61),
    row("DevOvlDevSetting62", 62),
    row("DevOvlDevSetting63", 63),
    row("DevOvlDevSetting64", 64),
    row("DevOvlDevSetting65", 65),
    row("DevOvlDevSetting66", 66),
    row("DevOvlDevSetting67", 67),
    row("DevOvlDevSetting68", 68),
    row("DevOvlDevSetting69", 69),
    row("DevOvlDevSetting70", 70),
    row("DevOvlDevSetting71", 71),
    row("DevOvlDevSetting72", 72),
    row("DevOvlDevSetting73", 73),
    row("DevOvlDevSetting74", 74),
    row("DevOvlDevSetting75", 75),
    row("DevOvlDevSetting76", 76),
    row("DevOvlDevSetting77", 77),
    row("DevOvlDevSetting78", 78),
    row("DevOvlDevSetting79", 79),
    row("DevOvlDevSetting80", 80),
    {},
}};

// An array of its own that starts with the same eighty rows. Display names written into one do not
// appear in the other, so each has its own entry in all_tables, with numbers 1 and 2.
std::array<OptionItem, 81> DevOvlSurfaceSelName_2 = DevOvlSurfaceSelName_1;

// Two choices stand in front of the plain colours, so each colour is one higher than in
// HFE_TextColor: red is 3 here and 2 there.
std::array<OptionItem, 10> DevOvlSurfaceSelColor{{
    row("DevOvlSurfaceDevSetting", 0),
    row("DevOvlSurfaceFull", 1),
    row("DevOvlSurfaceBlack", 2),
    row("DevOvlSurfaceRed", 3),
    row("DevOvlSurfaceGreen", 4),
    row("DevOvlSurfaceBlue", 5),
    row("DevOvlSurfaceYellow", 6),
    row("DevOvlSurfaceMagenta", 7),
    row("DevOvlSurfaceCyan", 8),
    {},
}};

// 0 leaves the placement to the device setting row, so back and front are 1 and 2, one higher than
// in Ovl_Placement.
std::array<OptionItem, 4> DevOvlSurfaceSelPlacement{{
    row("DevOvlSurfacePlacement", 0),
    row("DevOvlSurfaceBack", 1),
    row("DevOvlSurfaceFront", 2),
    {},
}};

// The same values as the surface colours under other keywords: red is 3 in both. The keywords
// differ because each table has its own section.
std::array<OptionItem, 10> DevOvlBackSelColor{{
    row("DevOvlBackDevSetting", 0),
    row("DevOvlBackFull", 1),
    row("DevOvlBackBlack", 2),
    row("DevOvlBackRed", 3),
    row("DevOvlBackGreen", 4),
    row("DevOvlBackBlue", 5),
    row("DevOvlBackYellow", 6),
    row("DevOvlBackMagenta", 7),
    row("DevOvlBackCyan", 8),
    {},
}};

std::array<OptionItem, 4> DevOvlBackSelPlacement{{
    row("DevOvlBackPlacement", 0),
    row("DevOvlBackBack", 1),
    row("DevOvlBackFront", 2),
    {},
}};

// The first page is 1 here but 3 in Ovl_Pages, so the values of the two overlay kinds cannot be
// exchanged.
std::array<OptionItem, 3> DevOvlPages{{
    row("DevOvlAllPage", 0),
    row("DevOvlFirstPage", 1),
    {},
}};

std::array<OptionItem, 5> WM_Style{{
    row("WM_Style_R", 1),
    row("WM_Style_I", 2),
    row("WM_Style_B", 3),
    row("WM_Style_BI", 4),
    {},
}};

// The values are Windows COLORREF numbers, with red in the lowest byte: red is 0x0000FF, blue
// 0xFF0000, and yellow, red plus green, 0x00FFFF. Black is therefore 0, so 0 cannot mean "not set"
// here. The last choice has -1, which no 24-bit colour can equal.
std::array<OptionItem, 9> WM_Color{{
    row("WM_Red", 0x0000FF),
    row("WM_Yellow", 0x00FFFF),
    row("WM_Blue", 0xFF0000),
    row("WM_Green", 0x00FF00),
    row("WM_Magenta", 0xFF00FF),
    row("WM_Cyan", 0xFFFF00),
    row("WM_Black", 0x000000),
    row("WM_ColorSetting", -1),
    {},
}};

// "No box" is 1, not 0, so a test for zero does not find it.
std::array<OptionItem, 4> WM_Box{{
    row("WM_NoBox", 1),
    row("WM_Circle", 2),
    row("WM_Square", 3),
    {},
}};

std::array<OptionItem, 3> NME_Type{{
    row("NME_Type_Stamp", 0),
    row("NME_Type_WM", 1),
    {},
}};

std::array<OptionItem, 3> NME_PagetoPrint{{
    row("NME_PTP_AllPages", 0),
    row("NME_PTP_1stPageOnly", 1),
    {},
}};

// Numbered apart from the other colour tables: black is 0, red 1 and blue 2, where HFE_TextColor
// has 1, 2 and 4.
std::array<OptionItem, 4> NME_Color{{
    row("NME_Color_Black", 0),
    row("NME_Color_Red", 1),
    row("NME_Color_Blue", 2),
    {},
}};

// The rows are in display order, not in the order of their values, which run 0, 3, 1, 4, 2.
// Sorting the rows would change what the user sees; using the row index as the value would pick
// another format, since row 1 is value 3.
std::array<OptionItem, 6> DateFormat{{
    row("DateFormat_YYMMDD", 0),
    row("DateFormat_DDMYYYY", 3),
    row("DateFormat_MDDYYYY", 1),
    row("DateFormat_DDMMYY", 4),
    row("DateFormat_MMDDYY", 2),
    {},
}};

// Values are 1 and 2, so a stored 0 selects neither format.
std::array<OptionItem, 3> TimeFormat{{
    row("TimeFormat_HMMI", 1),
    row("TimeFormat_HHMM", 2),
    {},
}};

std::array<OptionItem, 3> DPE_DateTimePagetoPrint{{
    row("DPE_DateTimeAllPages", 1),
    row("DPE_DateTime1stPageOnly", 2),
    {},
}};

std::array<OptionItem, 8> DPE_DateTimeColor{{
    row("DPE_DateTimeBlack", 1),
    row("DPE_DateTimeRed", 2),
    row("DPE_DateTimeGreen", 3),
    row("DPE_DateTimeBlue", 4),
    row("DPE_DateTimeYellow", 5),
    row("DPE_DateTimeMagenta", 6),
    row("DPE_DateTimeCyan", 7),
    {},
}};

// The nine positions are numbered row by row from the top left: 3 times the row plus the column
// plus 1. The right of the middle row is 3 * 1 + 2 + 1 = 6.
std::array<OptionItem, 10> DPE_DateTimePosition{{
    row("DPE_DateTimeTopLeft", 1),
    row("DPE_DateTimeTop", 2),
    row("DPE_DateTimeTopRight", 3),
    row("DPE_DateTimeLeft", 4),
    row("DPE_DateTimeCenter", 5),
    row("DPE_DateTimeRight", 6),
    row("DPE_DateTimeBottomLeft", 7),
    row("DPE_DateTimeBottom", 8),
    row("DPE_DateTimeBottomRight", 9),
    {},
}};

std::array<OptionItem, 3> DPE_PageNumPrintCover{{
    row("DPE_PageNumPrintFBCover", 1),
    row("DPE_PageNumPrintBCover", 2),
    {},
}};

// Unlike the cover choices above, this table has a value 0, for skipping nothing.
std::array<OptionItem, 4> DPE_PageNumSkipPages{{
    row("DPE_PageNumSkipNoPages", 0),
    row("DPE_PageNumSkip1st", 1),
    row("DPE_PageNumSkip1stLast", 2),
    {},
}};

std::array<OptionItem, 8> DPE_PageNumColor{{
    row("DPE_PageNumBlack", 1),
    row("DPE_PageNumRed", 2),
    row("DPE_PageNumGreen", 3),
    row("DPE_PageNumBlue", 4),
    row("DPE_PageNumYellow", 5),
    row("DPE_PageNumMagenta", 6),
    row("DPE_PageNumCyan", 7),
    {},
}};

// Numbered like the date positions, so the centre is 5 in both, but with keywords of its own
// because keywords name the rows within a separate section.
std::array<OptionItem, 10> DPE_PageNumPosition{{
    row("DPE_PageNumTopLeft", 1),
    row("DPE_PageNumTop", 2),
    row("DPE_PageNumTopRight", 3),
    row("DPE_PageNumLeft", 4),
    row("DPE_PageNumCenter", 5),
    row("DPE_PageNumRight", 6),
    row("DPE_PageNumBottomLeft", 7),
    row("DPE_PageNumBottom", 8),
    row("DPE_PageNumBottomRight", 9),
    {},
}};

// "n_n" with value 1 and "n-n" with value 4 differ in one character only. Keyword matching ignores
// case and nothing else, so the two stay apart and the hyphens must be kept exactly.
std::array<OptionItem, 6> DPE_PN_PageNumFormat{{
    row("DPE_PN_PageNum_Pn", 0),
    row("DPE_PN_PageNum_n_n", 1),
    row("DPE_PN_PageNum_n", 2),
    row("DPE_PN_PageNum_-n-", 3),
    row("DPE_PN_PageNum_n-n", 4),
    {},
}};

// Three of the seven colours with their usual numbers: 1, 6 and 7. The gap is intended to be seen
// by code that searches by value; row 1 holds 6.
std::array<OptionItem, 4> CPE_CP_Color_1{{
    row("CPE_CP_Black", 1),
    row("CPE_CP_Magenta", 6),
    row("CPE_CP_Cyan", 7),
    {},
}};

// Built from the list the settings builder also reads, so the two cannot drift apart. The list's
// flag becomes bDeviceSlot and bDeviceText starts at 0. Size 17 fixes the list at sixteen entries;
// another length does not compile.
std::array<StampOptionItem, 17> CPE_String = stamp_rows_of(kStampStringOptions);

// Large is 3, not 2, so the values cannot be counted up from the row index.
std::array<OptionItem, 4> CPE_TextSize{{
    row("CPE_TextSize_Small", 0),
    row("CPE_TextSize_Normal", 1),
    row("CPE_TextSize_Large", 3),
    {},
}};

// The value is a choice number, not an angle: "CPE_TextAngle_0" is 1, and 0 belongs to
// "CPE_TextAngle_P45".
std::array<OptionItem, 4> CPE_TextAngle{{
    row("CPE_TextAngle_P45", 0),
    row("CPE_TextAngle_0", 1),
    row("CPE_TextAngle_M45", 2),
    {},
}};

std::array<OptionItem, 3> CPE_CP_Effect{{
    row("CPE_CP_EmbossText", 0),
    row("CPE_CP_EmbossBackground", 1),
    {},
}};

// Front is 0 and back is 1, the other way round from Ovl_Placement.
std::array<OptionItem, 3> CPE_CP_Placement{{
    row("CPE_CP_Front", 0),
    row("CPE_CP_Back", 1),
    {},
}};

// Eight patterns from the shared list and the end row; the length is checked by the compiler as
// for CPE_String.
std::array<StampOptionItem, 9> CPE_CP_Pattern = stamp_rows_of(kCopyProtectPatternOptions);

// Second table of the section "CPE_CP_Color", with rows of its own, so its names have to be filled
// separately from those of the first.
std::array<OptionItem, 4> CPE_CP_Color_2 = CPE_CP_Color_1;

std::array<OptionItem, 3> CPE_SS_Placement{{
    row("CPE_SS_Front", 0),
    row("CPE_SS_Back", 1),
    {},
}};

std::array<OptionItem, 4> CPE_SS_Color{{
    row("CPE_SS_Black", 1),
    row("CPE_SS_Magenta", 6),
    row("CPE_SS_Cyan", 7),
    {},
}};

// The built-in profiles have unordered values: 0, 1, 129, 128, 131, 141. The ten download slots
// start at 256, so slot n is 255 + n and slot 10 is 265. They are built hidden and have rows from
// the start, so showing one needs only its flag cleared.
std::array<ProfileOptionItem, 17> ColAdj_RGBProf{{
    profile_row("ColAdj_DeviceRGB", 0, false),
    profile_row("ColAdj_sRGB", 1, false),
    profile_row("ColAdj_AppleRGB", 129, false),
    profile_row("ColAdj_AdobeRGB1998", 128, false),
    profile_row("ColAdj_ColorMatchRGB", 131, false),
    profile_row("ColAdj_BlueAdjust", 141, false),
    profile_row("ColAdj_RGBProf_DL01", 256, true),
    profile_row("ColAdj_RGBProf_DL02", 257, true),
    profile_row("ColAdj_RGBProf_DL03", 258, true),
    profile_row("ColAdj_RGBProf_DL04", 259, true),
    profile_row("ColAdj_RGBProf_DL05", 260, true),
    profile_row("ColAdj_RGBProf_DL06", 261, true),
    profile_row("ColAdj_RGBProf_DL07", 262, true),
    profile_row("ColAdj_RGBProf_DL08", 263, true),
    profile_row("ColAdj_RGBProf_DL09", 264, true),
    profile_row("ColAdj_RGBProf_DL10", 265, true),
    {},
}};

// Download slots start at 128 here, so slot n is 127 + n: slot 1 is 128 and slot 10 is 137. In
// ColAdj_RGBProf 128 is a built-in profile, so a profile value has a meaning only together with
// its table.
std::array<ProfileOptionItem, 12> ColAdj_DestinationProf{{
    profile_row("ColAdj_DestAuto", 0, false),
    profile_row("ColAdj_DestProf_DL01", 128, true),
    profile_row("ColAdj_DestProf_DL02", 129, true),
    profile_row("ColAdj_DestProf_DL03", 130, true),
    profile_row("ColAdj_DestProf_DL04", 131, true),
    profile_row("ColAdj_DestProf_DL05", 132, true),
    profile_row("ColAdj_DestProf_DL06", 133, true),
    profile_row("ColAdj_DestProf_DL07", 134, true),
    profile_row("ColAdj_DestProf_DL08", 135, true),
    profile_row("ColAdj_DestProf_DL09", 136, true),
    profile_row("ColAdj_DestProf_DL10", 137, true),
    {},
}};

// Six built-in choices, 0 to 5, then download slots with the same numbers as in the destination
// table, 128 to 137. The jump from 5 to 128 means that the first slot, row 6, is not value 6.
std::array<ProfileOptionItem, 17> ColAdj_SimulationProf{{
    profile_row("ColAdj_Simu_None", 0, false),
    profile_row("ColAdj_Simu_SWOP", 1, false),
    profile_row("ColAdj_Simu_Euroscale", 2, false),
    profile_row("ColAdj_Simu_CommercialPress", 3, false),
    profile_row("ColAdj_Simu_TOYO", 4, false),
    profile_row("ColAdj_Simu_DIC", 5, false),
    profile_row("ColAdj_SimuProf_DL01", 128, true),
    profile_row("ColAdj_SimuProf_DL02", 129, true),
    profile_row("ColAdj_SimuProf_DL03", 130, true),
    profile_row("ColAdj_SimuProf_DL04", 131, true),
    profile_row("ColAdj_SimuProf_DL05", 132, true),
    profile_row("ColAdj_SimuProf_DL06", 133, true),
    profile_row("ColAdj_SimuProf_DL07", 134, true),
    profile_row("ColAdj_SimuProf_DL08", 135, true),
    profile_row("ColAdj_SimuProf_DL09", 136, true),
    profile_row("ColAdj_SimuProf_DL10", 137, true),
    {},
}};

std::array<OptionItem, 4> ColAdj_Simu_CMYKGray{{
    row("ColAdj_Simu_4Color", 0),
    row("ColAdj_Simu_BandG", 1),
    row("ColAdj_Simu_BlackOnly", 2),
    {},
}};

std::array<OptionItem, 4> ColAdj_EachObject{{
    row("CM_ObjectText", 0),
    row("CM_ObjectPhoto", 1),
    row("CM_ObjectFigure", 2),
    {},
}};

std::array<OptionItem, 5> ColAdj_ColorMatchType{{
    row("CM_TypeAuto", 0),
    row("CM_TypeVivid", 1),
    row("CM_TypePhoto", 2),
    row("CM_TypeColor", 3),
    {},
}};

// 0 is automatic, so off is 1 and on is 2; the value cannot be read as a yes or no. The keywords
// begin with "OT_" although the section is "ColAdj_PureBlack".
std::array<OptionItem, 4> ColAdj_PureBlack{{
    row("OT_Auto", 0),
    row("OT_PureBlack_OFF", 1),
    row("OT_PureBlack_ON", 2),
    {},
}};

std::array<OptionItem, 5> ColAdj_Screen{{
    row("OT_ScreenAuto", 0),
    row("OT_ScreenGrad", 1),
    row("OT_ScreenReso", 2),
    row("OT_ScreenHiReso", 3),
    {},
}};

// As with pure black, 0 is automatic and 1 is off; the strengths run from dark, 2, to light, 4.
std::array<OptionItem, 6> ColAdj_Smoothing{{
    row("OT_SmoothAuto", 0),
    row("OT_Smooth_OFF", 1),
    row("OT_SmoothDark", 2),
    row("OT_SmoothMedium", 3),
    row("OT_SmoothLight", 4),
    {},
}};

// Counts from 1, although its first choice is automatic, which is 0 in the tables just above.
std::array<OptionItem, 4> ColAdj_MatchBalance{{
    row("Each_MB_Auto", 1),
    row("Each_MB_Text", 2),
    row("Each_MB_Photo", 3),
    {},
}};

std::array<OptionItem, 4> ColAdj_ScreenSmooth{{
    row("Each_SS_Auto", 1),
    row("Each_SS_Text", 2),
    row("Each_SS_Photo", 3),
    {},
}};

std::array<OptionItem, 4> SelectColor{{
    row("FullColor", 0),
    row("Grayscale", 1),
    row("2Color", 2),
    {},
}};

std::array<OptionItem, 7> TwoColors{{
    row("BlackRed", 0),
    row("BlackGreen", 1),
    row("BlackBlue", 2),
    row("BlackCyan", 3),
    row("BlackMagenta", 4),
    row("BlackYellow", 5),
    {},
}};

std::array<OptionItem, 3> Pattern{{
    row("Pattern_Fine", 0),
    row("Pattern_Coarse", 1),
    {},
}};

// Three choices taken from the list shared with the settings builder; as with the stamp tables, a
// list of another length does not compile.
std::array<OptionItem, 4> EdgeType_op = rows_of(kEdgeTypeOptions);

// Only 3 and 4 have rows; a lower stored value matches no choice.
std::array<OptionItem, 3> ImageCompression{{
    row("Comp_DeltaRow", 3),
    row("Comp_JPEG", 4),
    {},
}};

std::array<OptionItem, 5> FontDownload{{
    row("FontDownloadAuto", 0),
    row("OutlineDownload", 1),
    row("BitmapDownload", 2),
    row("NativeTTDownload", 3),
    {},
}};

std::array<OptionItem, 2> Vistaweb{{
    row("WebConnection", 0),
    {},
}};

// These three copies are not in all_tables, so a pass over that list leaves them as built. Names
// written into the originals have to be copied over or filled in separately. For Nup the built-in
// texts come along with the copy.
std::array<NupOptionItem, 9> NupOlderSystems = Nup;
std::array<OptionDeviceItem, 21> HFE_SelectDevSettingCopy = HFE_SelectDevSetting;
std::array<StampOptionItem, 17> CPE_StringCopy = CPE_String;

// The NupStyle choices in three groups, with values 0 and 1, 2 and 3, and 4 to 7. The values are
// those of the full table, so a choice from a group can be stored as it is. These tables are
// outside all_tables too.
std::array<OptionItem, 3> NupOrderAcross{{
    row("LeftToRight", 0),
    row("RightToLeft", 1),
    {},
}};

std::array<OptionItem, 3> NupOrderDown{{
    row("TopToBottom", 2),
    row("BottomToTop", 3),
    {},
}};

std::array<OptionItem, 5> NupOrderCorner{{
    row("UpperLeft_Rows", 4),
    row("UpperLeft_Colum", 5),
    row("UpperRight_Rows", 6),
    row("UpperRight_Colum", 7),
    {},
}};

// The entries point at the arrays above and do not copy them, so a name written through an entry
// is seen by code that uses the array directly. A new table has to be entered here to be found.
std::span<const OptionNameTable> all_tables() {
  // Order matters to whoever loads the tables one after another. The number tells apart tables
  // that share a section: FrontCover, BackCover, DevOvlSurfaceSelName and CPE_CP_Color appear as 1
  // and 2, the last pair not next to each other. The name is that of the section, so it lacks the
  // _1 or _2 of the array.
  static const OptionNameTable tables[] = {
      table("JobRetention", 1, JobRetention),
      table("ServerSetting", 1, ServerSetting),
      table("InterimSSC", 1, InterimSSC),
      table("Nup", 1, Nup),
      table("NupStyle", 1, NupStyle),
      table("BindingEdge_PRN_Portrait", 1, BindingEdge_PRN_Portrait),
      table("BindingEdge_PRN_Landscape", 1, BindingEdge_PRN_Landscape),
      table("BindingEdge_MFP", 1, BindingEdge_MFP),
      table("BorderLine", 1, BorderLine),
      table("BookletBinding_Port", 1, BookletBinding_Port),
      table("BookletBinding_Land", 1, BookletBinding_Land),
      table("PBCoverMode", 1, PBCoverMode),
      table("PBCoverTray", 1, PBCoverTray),
      table("FrontCover", 1, FrontCover_1),
      table("FrontCover", 2, FrontCover_2),
      table("BackCover", 1, BackCover_1),
      table("BackCover", 2, BackCover_2),
      table("SeparatePage", 1, SeparatePage),
      table("PerPageSetting", 1, PerPageSetting),
      table("HFE_SelectDevSetting", 1, HFE_SelectDevSetting),
      table("HFE_PagetoPrint", 1, HFE_PagetoPrint),
      table("HFE_TextColor", 1, HFE_TextColor),
      table("HFE_HeaderPosition", 1, HFE_HeaderPosition),
      table("HFE_FooterPosition", 1, HFE_FooterPosition),
      table("Ovl_Pages", 1, Ovl_Pages),
      table("Ovl_Placement", 1, Ovl_Placement),
      table("DevOvlSurfaceSelName", 1, DevOvlSurfaceSelName_1),
      table("DevOvlSurfaceSelName", 2, DevOvlSurfaceSelName_2),
      table("DevOvlSurfaceSelColor", 1, DevOvlSurfaceSelColor),
      table("DevOvlSurfaceSelPlacement", 1, DevOvlSurfaceSelPlacement),
      table("DevOvlBackSelColor", 1, DevOvlBackSelColor),
      table("DevOvlBackSelPlacement", 1, DevOvlBackSelPlacement),
      table("DevOvlPages", 1, DevOvlPages),
      table("WM_Style", 1, WM_Style),
      table("WM_Color", 1, WM_Color),
      table("WM_Box", 1, WM_Box),
      table("NME_Type", 1, NME_Type),
      table("NME_PagetoPrint", 1, NME_PagetoPrint),
      table("NME_Color", 1, NME_Color),
      table("DateFormat", 1, DateFormat),
      table("TimeFormat", 1, TimeFormat),
      table("DPE_DateTimePagetoPrint", 1, DPE_DateTimePagetoPrint),
      table("DPE_DateTimeColor", 1, DPE_DateTimeColor),
      table("DPE_DateTimePosition", 1, DPE_DateTimePosition),
      table("DPE_PageNumPrintCover", 1, DPE_PageNumPrintCover),
      table("DPE_PageNumSkipPages", 1, DPE_PageNumSkipPages),
      table("DPE_PageNumColor", 1, DPE_PageNumColor),
      table("DPE_PageNumPosition", 1, DPE_PageNumPosition),
      table("DPE_PN_PageNumFormat", 1, DPE_PN_PageNumFormat),
      table("CPE_CP_Color", 1, CPE_CP_Color_1),
      table("CPE_String", 1, CPE_String),
      table("CPE_TextSize", 1, CPE_TextSize),
      table("CPE_TextAngle", 1, CPE_TextAngle),
      table("CPE_CP_Effect", 1, CPE_CP_Effect),
      table("CPE_CP_Placement", 1, CPE_CP_Placement),
      table("CPE_CP_Pattern", 1, CPE_CP_Pattern),
      table("CPE_CP_Color", 2, CPE_CP_Color_2),
      table("CPE_SS_Placement", 1, CPE_SS_Placement),
      table("CPE_SS_Color", 1, CPE_SS_Color),
      table("ColAdj_RGBProf", 1, ColAdj_RGBProf),
      table("ColAdj_DestinationProf", 1, ColAdj_DestinationProf),
      table("ColAdj_SimulationProf", 1, ColAdj_SimulationProf),
      table("ColAdj_Simu_CMYKGray", 1, ColAdj_Simu_CMYKGray),
      table("ColAdj_EachObject", 1, ColAdj_EachObject),
      table("ColAdj_ColorMatchType", 1, ColAdj_ColorMatchType),
      table("ColAdj_PureBlack", 1, ColAdj_PureBlack),
      table("ColAdj_Screen", 1, ColAdj_Screen),
      table("ColAdj_Smoothing", 1, ColAdj_Smoothing),
      table("ColAdj_MatchBalance", 1, ColAdj_MatchBalance),
      table("ColAdj_ScreenSmooth", 1, ColAdj_ScreenSmooth),
      table("SelectColor", 1, SelectColor),
      table("TwoColors", 1, TwoColors),
      table("Pattern", 1, Pattern),
      table("EdgeType_op", 1, EdgeType_op),
      table("ImageCompression", 1, ImageCompression),
      table("FontDownload", 1, FontDownload),
      table("Vistaweb", 1, Vistaweb),
  };
  // The list is static, so the span stays valid after the return.
  return tables;
}

// Both parts must match, and the section name is compared exactly, case included. "FrontCover"
// with 2 gives FrontCover_2, while "Nup" with 2 gives null, which callers have to expect.
const OptionNameTable* find_table(std::string_view section, int number) {
  // The loop variable is a reference, so the address returned is that of the static entry and not
  // of a local copy.
  for (const auto& t : all_tables())
    if (t.section == section && t.number == number) return &t;
  return nullptr;
}

}  // namespace option_name
