/*
 * Keeps one shared set of fixed-size option lists for the colour dialogs, along with the tables
 * that tie keywords to numeric values. Resetting writes the built-in rows, and reading the model
 * data then overwrites the lists whose sections are present, so a reset has to come first for the
 * others to hold their defaults. Lists end at an all-zero row, which is why the filling helpers
 * clear a list first and leave its last row unused. The destination lists differ: their current
 * rows decide which items of a section are accepted.
 */
#include "color_definitions.h"

#include <common/modeldata/text_section.h>

#include <platform/text.h>

#include <cstring>
#include <optional>

namespace {

using List = std::span<OptionItem>;

// Values are not positions: the third row is 128, not 2. The 16 rows before the -1 row exactly
// fill the 17-row RGB lists, whose last row is the end, so a new row here needs a larger capacity
// there.
constexpr ColorKeywordRow kRgbSourceMap[] = {
    {0, "Text_DeviceRGB", "Img_DeviceRGB", "Graph_DeviceRGB"},
    {1, "Text_sRGB", "Img_sRGB", "Graph_sRGB"},
    {128, "Text_AdobeRGB1998", "Img_AdobeRGB1998", "Graph_AdobeRGB1998"},
    {129, "Text_AppleRGB", "Img_AppleRGB", "Graph_AppleRGB"},
    {130, "Text_CIERGB", "Img_CIERGB", "Graph_CIERGB"},
    {131, "Text_ColorMatchRGB", "Img_ColorMatchRGB", "Graph_ColorMatchRGB"},
    {132, "Text_NTSC1953", "Img_NTSC1953", "Graph_NTSC1953"},
    {133, "Text_PAL", "Img_PAL", "Graph_PAL"},
    {134, "Text_SMPTE_C", "Img_SMPTE_C", "Graph_SMPTE_C"},
    {135, "Text_sRGB_MS", "Img_sRGB_MS", "Graph_sRGB_MS"},
    {136, "Text_WideGamutRGB", "Img_WideGamutRGB", "Graph_WideGamutRGB"},
    {137, "Text_SMPTE_240M", "Img_SMPTE_240M", "Graph_SMPTE_240M"},
    {138, "Text_EFIRGB", "Img_EFIRGB", "Graph_EFIRGB"},
    {139, "Text_sRGB_Standard", "Img_sRGB_Standard", "Graph_sRGB_Standard"},
    {140, "Text_ProPhotoRGB", "Img_ProPhotoRGB", "Graph_ProPhotoRGB"},
    {141, "Text_BlueAdjust", "Img_BlueAdjust", "Graph_BlueAdjust"},
    {-1, "", "", ""},
};
constexpr ColorKeywordRow kColorMatchMap[] = {
    {0, "Text_Vivid", "Img_Vivid", "Graph_Vivid"},
    {1, "Text_Photographic", "Img_Photographic", "Graph_Photographic"},
    {2, "Text_Proof", "Img_Proof", "Graph_Proof"},
    {3, "Text_Match", "Img_Match", "Graph_Match"},
    {-1, "", "", ""},
};
constexpr ColorKeywordRow kGrayMap[] = {
    {0, "Text_4Color", "Img_4Color", "Graph_4Color"},
    {1, "Text_BandG", "Img_BandG", "Graph_BandG"},
    {2, "Text_BlackOnly", "Img_BlackOnly", "Graph_BlackOnly"},
    {-1, "", "", ""},
};
// Values 3 and 4 have a keyword for graphics only. The text and image lists therefore need 4 rows
// with their end row, the graphics list 6.
constexpr ColorKeywordRow kHalftoneMap[] = {
    {0, "Text_UltraDetail", "Img_UltraDetail", "Graph_UltraDetail"},
    {1, "Text_Detail", "Img_Detail", "Graph_Detail"},
    {2, "Text_Smooth", "Img_Smooth", "Graph_Smooth"},
    {3, "", "", "Graph_HalftoneText"},
    {4, "", "", "Graph_HalftoneImage"},
    {-1, "", "", ""},
};

std::string_view column_of(const ColorKeywordRow& row, ColorColumn column) {
  switch (column) {
    case ColorColumn::Text: return platform::from_fixed(std::span<const char>(row.szText));
    case ColorColumn::Image: return platform::from_fixed(std::span<const char>(row.szImage));
    case ColorColumn::Graphics: return platform::from_fixed(std::span<const char>(row.szGraph));
  }
  return {};
}

// Cuts the map before its -1 row, or at the end of the span if it has none, so callers never take
// the end row for a value.
std::span<const ColorKeywordRow> map_rows(std::span<const ColorKeywordRow> map) {
  size_t n = 0;
  while (n < map.size() && map[n].nValue != -1) ++n;
  return map.first(n);
}

OptionItem make_row(std::string_view keyword, int32_t value, std::u16string_view text) {
  OptionItem row{};
  row.head.cbSize = sizeof(OptionItem);
  platform::copy_to_fixed(std::span<char>(row.head.szKeyword), keyword);
  row.head.nValue = value;
  row.head.wIconId = kOptionIconId;
  platform::copy_to_fixed(std::span<char16_t>(row.szDisplay), text);
  return row;
}

// Zeroes the whole capacity, not just the rows in use, so no row of a longer earlier list survives
// behind a shorter new one.
void clear(List list) { std::memset(list.data(), 0, list.size_bytes()); }

// The map's keywords of one column, each with its value, in map order.
void fill_from_map(List list, std::span<const ColorKeywordRow> map, ColorColumn column) {
  clear(list);
  size_t i = 0;
  for (const auto& row : map_rows(map)) {
    const std::string_view keyword = column_of(row, column);
    // A row without a keyword in this column is skipped without advancing i, so it leaves no empty
    // row that would end the list early. For the text column of kHalftoneMap, rows 0 to 2 are
    // filled, values 3 and 4 are skipped and row 3 stays zero.
    if (keyword.empty() || i + 1 >= list.size()) continue;
    list[i++] = make_row(keyword, row.nValue, u"");
  }
}

// Values are the positions, counted from 0. There is no capacity check: the caller must pass fewer
// rows than the list holds, as with the 6 simulation rows for a capacity of 7.
void fill(List list, std::initializer_list<std::pair<std::string_view, std::u16string_view>> rows) {
  clear(list);
  int32_t value = 0;
  size_t i = 0;
  for (const auto& [keyword, text] : rows) list[i++] = make_row(keyword, value++, text);
}

// Keywords are compared without regard to ASCII case and only within the given column: "img_srgb"
// gives 1 for Image but is unknown for Text.
int32_t map_value(std::span<const ColorKeywordRow> map, ColorColumn column, std::string_view keyword) {
  for (const auto& row : map_rows(map))
    if (platform::iequals_ascii(column_of(row, column), keyword)) return row.nValue;
  return 0;  // an unknown keyword takes the value of the map's first entry
}

struct ListSource {
  std::span<const ColorKeywordRow> map;  // empty: the value is the position
  ColorColumn column = ColorColumn::Text;
};

// Fills list (cleared first) from items; past capacity minus one the items
// are dropped, so the end row stays.
void fill_from_items(List list, const std::vector<VpdText>& items, const ListSource& source) {
  clear(list);
  // Writing the test as i + 1 < size avoids the unsigned wrap that size - 1 would have for an
  // empty list. A capacity of 3 takes items 0 and 1.
  for (size_t i = 0; i < items.size() && i + 1 < list.size(); ++i) {
    const int32_t value = source.map.empty() ? static_cast<int32_t>(i)
                                             : map_value(source.map, source.column, items[i].keyword);
    list[i] = make_row(items[i].keyword, value, items[i].text);
  }
}

// A missing section returns false before the list is touched. A section that is present but has no
// items does clear it.
bool read_list(const VpdReader& reader, std::string_view section, List list, const ListSource& source) {
  auto items = read_text_section(reader, section);
  if (!items) return false;
  fill_from_items(list, *items, source);
  return true;
}

// The short list takes the section's first two items, the full list all.
void read_rgb_lists(const VpdReader& reader, std::string_view section, List short_list, List full_list,
                    ColorColumn column, bool clear_when_missing) {
  auto items = read_text_section(reader, section);
  if (!items) {
    if (clear_when_missing) {
      clear(short_list);
      clear(full_list);
    }
    return;
  }
  // Both lists take their values from the map, so a section may list its keywords in any order:
  // "Text_AdobeRGB1998" gets 128 wherever it stands.
  const ListSource source{kRgbSourceMap, column};
  fill_from_items(full_list, *items, source);
  std::vector<VpdText> first(items->begin(), items->begin() + std::min<size_t>(items->size(), 2));
  fill_from_items(short_list, first, source);
}

}  // namespace

// These four spans include the closing -1 row, so a caller that walks them has to stop there.
std::span<const ColorKeywordRow> rgb_source_map() { return kRgbSourceMap; }
std::span<const ColorKeywordRow> color_match_map() { return kColorMatchMap; }
std::span<const ColorKeywordRow> gray_map() { return kGrayMap; }
std::span<const ColorKeywordRow> halftone_map() { return kHalftoneMap; }

// The lists start zeroed, thus empty, and hold the built-in rows only once ResetColorDialogLists
// has run. Every caller gets the same object, so a change made through the reference is seen by
// all.
ColorDialogLists& color_dialog_lists() {
  static ColorDialogLists lists = [] {
    ColorDialogLists l{};
    return l;
  }();
  return lists;
}

void ResetColorDialogLists() {
  ColorDialogLists& l = color_dialog_lists();
  fill(l.common_rgb, {{"DeviceRGB", u""}, {"sRGB", u""}});
  // The short lists get their values by position, 0 and 1, which are also the values kRgbSourceMap
  // gives these two keywords.
  fill(l.text_rgb_short, {{"Text_DeviceRGB", u""}, {"Text_sRGB", u""}});
  fill(l.image_rgb_short, {{"Img_DeviceRGB", u""}, {"Img_sRGB", u""}});
  fill(l.graph_rgb_short, {{"Graph_DeviceRGB", u""}, {"Graph_sRGB", u""}});
  fill_from_map(l.text_rgb, kRgbSourceMap, ColorColumn::Text);
  fill_from_map(l.image_rgb, kRgbSourceMap, ColorColumn::Image);
  fill_from_map(l.graph_rgb, kRgbSourceMap, ColorColumn::Graphics);
  fill_from_map(l.text_match, kColorMatchMap, ColorColumn::Text);
  fill_from_map(l.image_match, kColorMatchMap, ColorColumn::Image);
  fill_from_map(l.graph_match, kColorMatchMap, ColorColumn::Graphics);
  fill_from_map(l.text_gray, kGrayMap, ColorColumn::Text);
  fill_from_map(l.image_gray, kGrayMap, ColorColumn::Image);
  fill_from_map(l.graph_gray, kGrayMap, ColorColumn::Graphics);
  fill_from_map(l.text_halftone, kHalftoneMap, ColorColumn::Text);
  fill_from_map(l.image_halftone, kHalftoneMap, ColorColumn::Image);
  // The graphics halftone list offers "same as" first, with texts of its own.
  clear(l.graph_halftone);
  // Position and value differ in this list: row 0 has value 3 and row 2 has value 0, so a
  // selection must be matched by nValue and not by row index. Row 5 remains the end row.
  l.graph_halftone[0] = make_row("Graph_HalftoneText", 3, u"Same as Text Setting");
  l.graph_halftone[1] = make_row("Graph_HalftoneImage", 4, u"Same as Image Setting");
  l.graph_halftone[2] = make_row("Graph_UltraDetail", 0, u"UltraDetail");
  l.graph_halftone[3] = make_row("Graph_Detail", 1, u"Detail");
  l.graph_halftone[4] = make_row("Graph_Smooth", 2, u"Smooth");
  fill(l.simulation, {{"Simu_None", u""},
                      {"Simu_SWOP", u""},
                      {"Simu_Euroscale", u""},
                      {"Simu_CommercialPress", u""},
                      {"Simu_TOYO", u""},
                      {"Simu_DIC", u""}});
  fill(l.destination_profile, {{"Dest_Auto", u""}});
  fill(l.cmyk_gray, {{"Simu_4Color", u""}, {"Simu_BandG", u""}, {"Simu_BlackOnly", u""}});
  fill(l.text_destination, {{"Text_DestAuto", u""}});
  fill(l.image_destination, {{"Img_DestAuto", u""}});
  fill(l.graph_destination, {{"Graph_DestAuto", u""}});
}

void ReadColorDialogLists(const VpdReader& reader) {
  ColorDialogLists& l = color_dialog_lists();
  // An empty source makes each item's value its position. These keywords carry no object prefix,
  // so no map column would match them.
  read_list(reader, "RGBProf", l.common_rgb, {});
  // The List members are spans over the shared arrays, so filling through this local table changes
  // the lists themselves.
  const struct {
    ColorColumn column;
    std::string_view rgb, match, gray, halftone;
    List rgb_short, rgb_full, match_list, gray_list, halftone_list;
  } kinds[] = {
      {ColorColumn::Text, "Text_RGBProf", "Text_RGBColorMatch", "Text_RGBGray", "Text_Halftone", l.text_rgb_short,
       l.text_rgb, l.text_match, l.text_gray, l.text_halftone},
      {ColorColumn::Image, "Img_RGBProf", "Img_RGBColorMatch", "Img_RGBGray", "Img_Halftone", l.image_rgb_short,
       l.image_rgb, l.image_match, l.image_gray, l.image_halftone},
      {ColorColumn::Graphics, "Graph_RGBProf", "Graph_RGBColorMatch", "Graph_RGBGray", "Graph_Halftone",
       l.graph_rgb_short, l.graph_rgb, l.graph_match, l.graph_gray, l.graph_halftone},
  };
  for (const auto& k : kinds) {
    // Only graphics asks for its lists to be cleared when the section is missing; text and image
    // then keep the rows they had.
    read_rgb_lists(reader, k.rgb, k.rgb_short, k.rgb_full, k.column, k.column == ColorColumn::Graphics);
    read_list(reader, k.match, k.match_list, {kColorMatchMap, k.column});
    read_list(reader, k.gray, k.gray_list, {kGrayMap, k.column});
    read_list(reader, k.halftone, k.halftone_list, {kHalftoneMap, k.column});
  }
  read_list(reader, "SimulationProf", l.simulation, {});
  read_list(reader, "DestinationProf", l.destination_profile, {});
  read_list(reader, "Simu_CMYKGray", l.cmyk_gray, {});
}

void ReadDestinationList(const VpdReader& reader, int kind) {
  ColorDialogLists& l = color_dialog_lists();
  List list;
  std::string_view section;
  // Kinds are 1, 2 and 4, not consecutive; any other number returns without touching a list.
  switch (kind) {
    case 1: list = l.text_destination; section = "Text_Destination"; break;
    case 2: list = l.image_destination; section = "Img_Destination"; break;
    case 4: list = l.graph_destination; section = "Graph_Destination"; break;
    default: return;
  }
  auto items = read_text_section(reader, section);
  if (!items) return;
  // The rows are copied before the clear because they supply the accepted keywords, their values
  // and the fallback texts. A second call thus matches against what the first one left, not
  // against the built-in rows, unless a reset comes between.
  std::vector<OptionItem> builtin(list.begin(), list.end());
  clear(list);
  // With a capacity of 2 only the section's first item is looked at. If it is "Text_DestAuto", row
  // 0 keeps value 0 and takes the item's text; with an unknown keyword row 0 stays zero and the
  // list is empty.
  for (size_t i = 0; i < items->size() && i + 1 < list.size(); ++i) {
    for (const OptionItem& row : builtin) {
      const std::string_view keyword = platform::from_fixed(std::span<const char>(row.head.szKeyword));
      if (keyword.empty() || !platform::iequals_ascii(keyword, (*items)[i].keyword)) continue;
      const std::u16string_view text = (*items)[i].text.empty()
                                           ? platform::from_fixed(std::span<const char16_t>(row.szDisplay))
                                           : std::u16string_view((*items)[i].text);
      list[i] = make_row(keyword, row.head.nValue, text);
      break;
    }
  }
}
