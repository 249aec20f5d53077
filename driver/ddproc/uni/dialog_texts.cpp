/*
 * Holds one shared set of keyword tables for devproc's dialogs and lets callers rebuild it and
 * load texts into it. ResetDevprocTextTables must run before ReadDevprocTextTables, because the
 * reading step works on rows whose keywords are already in place. Control ids and keywords come
 * from the lists below, while the texts come from the reader's sections. Texts of tray-setting
 * rows without a control move on into the titles of the media list's columns, which the media-type
 * dialog reads when it builds its list.
 */
#include "dialog_texts.h"

#include <platform/text.h>

#include <cstring>
#include <initializer_list>
#include <span>
#include <string_view>

namespace {

struct RowDef {
  std::string_view keyword;
  std::initializer_list<int32_t> controls;
};

// Zeroes the whole table before copying the rows, so old texts go, unused control ids stay 0 and
// the entries after the last row form the end row. The number of rows must stay below N: 16 rows
// in a table of 17 leave index 16 as the end. A new row therefore needs a larger array in the
// header.
template <size_t N>
void fill(std::array<DispStringItem, N>& table, std::initializer_list<RowDef> rows) {
  std::memset(table.data(), 0, sizeof table);
  size_t i = 0;
  for (const RowDef& def : rows) {
    DispStringItem& row = table[i++];
    platform::copy_to_fixed(std::span<char>(row.szKeyword), def.keyword);
    size_t c = 0;
    for (int32_t id : def.controls) row.nCtrlId[c++] = id;
  }
}

// The order is fixed by the media-type dialog, which finds titles by index: tray at 0, then size,
// orientation, type, weight, color and hole at 1 to 6. The keys must equal the MediaTypeList_
// keywords of the tray-setting table, or a text read for that column finds no header.
constexpr std::string_view kMediaColumns[][2] = {
    {"MediaTypeList_Tray", "Tray"},     {"MediaTypeList_Size", "Size"},     {"MediaTypeList_Orient", "Orientation"},
    {"MediaTypeList_Type", "Type"},     {"MediaTypeList_Weight", "Weight"}, {"MediaTypeList_Color", "Color"},
    {"MediaTypeList_Hole", "Hole"},
};

}  // namespace

// Built on the first call and all zero until ResetDevprocTextTables fills it. Callers get the
// shared object itself, so a reset also changes what earlier holders of the reference see.
DevprocTextTables& devproc_text_tables() {
  static DevprocTextTables tables{};
  return tables;
}

void ResetDevprocTextTables() {
  DevprocTextTables& t = devproc_text_tables();
  fill(t.common, {{"ViewPrinter", {1130}},
                  {"ViewPaper", {1130}},
                  {"ViewCover", {1130}},
                  {"ViewOverlay", {1130}},
                  {"ViewWatermark", {1130}},
                  {"ViewQuality", {1130}},
                  {"PrinterInfoBT", {1201}},
                  {"EasySet", {1131}},
                  {"EasySetDefaults", {-1}},
                  {"EasySetUntitled", {-1}},
                  {"SaveEasySet", {1133}},
                  {"EditEasySet", {1134}},
                  {"OK", {1}},
                  {"Cancel", {2}},
                  {"Default", {1032}},
                  {"Help", {9}}});
  fill(t.color, {{"Dlg_ColorSetting", {122, 123, 124, 125, 128, 2505, 2506, 2507, 2508, 2529, 2530, 2589, 2590}},
                 {"RGBProf", {1632}},
                 {"Text", {1506}},
                 {"Text_RGBProf", {1507}},
                 {"Text_RGBColorMatch", {1465}},
                 {"Text_RGBGray", {1466}},
                 {"Text_Halftone", {1467}},
                 {"Text_Destination", {1589}},
                 {"Image", {1501}},
                 {"Img_RGBProf", {1502}},
                 {"Img_RGBColorMatch", {1468}},
                 {"Img_RGBGray", {1469}},
                 {"Img_Halftone", {1471}},
                 {"Img_Destination", {1597}},
                 {"Graphics", {1473}},
                 {"Graph_MatchText", {1475}},
                 {"Graph_MatchImage", {1477}},
                 {"Graph_RGBProf", {1511}},
                 {"Graph_RGBColorMatch", {1514}},
                 {"Graph_RGBGray", {1517}},
                 {"Graph_Halftone", {1520}},
                 {"Graph_Destination", {1582}},
                 {"PSProfile", {1523}},
                 {"SimulationProf", {1398}},
                 {"MatchPaperColor", {1526}},
                 {"Simu_CMYKGray", {1625}},
                 {"PSProfile2", {1630}},
                 {"DestinationProf", {1408}},
                 {"Profile_Download", {1393}},
                 {"ManageProfile", {1528}},
                 {"Text_Edge", {2510}},
                 {"Img_Edge", {2509}},
                 {"Graph_Edge", {2511}}});
  fill(t.tray_setting, {{"Dlg_PaperSourceTraySetting", {155}},
                        {"MediaType_Info", {1845}},
                        {"MediaTypeList_Tray", {-1}},
                        {"MediaTypeList_Size", {-1}},
                        {"MediaTypeList_Orient", {-1}},
                        {"MediaTypeList_Type", {-1}},
                        {"MediaTypeList_Weight", {-1}},
                        {"MediaTypeList_Color", {-1}},
                        {"MediaTypeList_Hole", {-1}},
                        {"MediaType_Size", {1859}},
                        {"MediaType_Orientation", {1861}},
                        {"MediaType_Paper", {1005}},
                        {"MediaType_Weight", {1084}},
                        {"MediaType_Color", {1089}},
                        {"MediaType_Hole", {1097}}});
  // Eight entries for seven columns: the zeroed last one is the end row.
  std::memset(t.media_headers.data(), 0, sizeof t.media_headers);
  for (size_t i = 0; i < std::size(kMediaColumns); ++i) {
    platform::copy_to_fixed(std::span<char>(t.media_headers[i].szKey), kMediaColumns[i][0]);
    platform::copy_to_fixed(std::span<char16_t>(t.media_headers[i].szTitle), platform::to_utf16(kMediaColumns[i][1]));
  }
}

void ReadDevprocTextTables(const VpdReader& reader) {
  DevprocTextTables& t = devproc_text_tables();
  FillDispStringTable(reader, "Property_0", t.common);
  FillDispStringTable(reader, "Dlg_ColorSetting", t.color);
  FillDispStringTable(reader, "Dlg_PaperSourceTraySetting", t.tray_setting);
  for (const DispStringItem& row : disp_string_rows(t.tray_setting)) {
    const std::u16string_view text = platform::from_fixed(std::span<const char16_t>(row.szText));
    // A row with a control keeps its text for that control, and an empty text leaves the English
    // title standing. With the text "Format" in the row MediaTypeList_Size, the header at index 1
    // changes from "Size" to "Format".
    if (row.nCtrlId[0] != -1 || text.empty()) continue;
    const std::string_view keyword = platform::from_fixed(std::span<const char>(row.szKeyword));
    for (MediaListHeader& header : t.media_headers) {
      if (platform::from_fixed(std::span<const char>(header.szKey)) != keyword) continue;
      // Clears the full field, so that a short title leaves no tail of a longer one such as
      // "Orientation".
      std::memset(header.szTitle, 0, sizeof header.szTitle);
      platform::copy_to_fixed(std::span<char16_t>(header.szTitle), text);
      break;
    }
  }
}
