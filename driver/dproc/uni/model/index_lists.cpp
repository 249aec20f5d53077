/*
 * Holds the option lists that a model data section can replace. Each list starts with built-in
 * rows; a loader then looks up its section, reads the items in index order and rewrites the same
 * array in place, so pointers held elsewhere stay good. What differs between loaders is the value
 * rule: known_value drops unknown keywords, map_value turns them into 0, and position numbers the
 * items. A section that is absent or unreadable leaves the list as it stands, rows of an earlier
 * load included, except for the RGB lists of the graphics object.
 */
#include "index_lists.h"

#include <common/records/record_text.h>
#include <common/modeldata/vpd_section.h>

#include <platform/text.h>

#include <vector>

namespace index_list {

namespace {

// The display text stays empty in a built-in row; only set_row, working from model data, fills it.
OptionItem builtin_row(const BuiltinOption& option) {
  OptionItem out{};
  out.head.cbSize = sizeof(OptionItem);
  write_ansi_field(out.head.szKeyword, option.keyword);
  out.head.nValue = option.value;
  out.head.wIconId = kOptionIconId;
  return out;
}

// The built-in rows of a list, as many as its capacity leaves room for.
template <size_t N>
std::array<OptionItem, N> builtin(std::span<const BuiltinOption> options) {
  // Starting from zeroed rows and stopping at i + 1 < N keeps the last row as the end row. With N
  // = 4, options 0 to 2 are taken and a fourth would be left out.
  std::array<OptionItem, N> out{};
  for (size_t i = 0; i < options.size() && i + 1 < N; ++i) out[i] = builtin_row(options[i]);
  return out;
}

// Serves twice: as the built-in rows and as the filter of keywords the section may bring in.
constexpr BuiltinOption kOverlaySwitchOptions[] = {
    {"Ovl_Host_Create", 0}, {"Ovl_Host_Print", 1}, {"Ovl_Device_Print", 2}};
constexpr BuiltinOption kPrintWithBlackOptions[] = {
    {"PrnBk_TextAndGraphics", 0}, {"PrnBk_All", 1}, {"PrnBk_Text", 2}};
// The colour setting map: the settings record's choices and the one that
// turns colour settings off.
constexpr BuiltinOption kColorSettingMap[] = {
    {"Color_Auto", 0}, {"Color_Doc", 1}, {"Color_Photo", 2}, {"Color_Presen", 3},  {"Color_DTP", 4},
    {"Color_Web", 5},  {"Color_CAD", 6}, {"Color_ICM", 7},   {"Color_Custom", 8}, {"Color_Disable", 9},
};

ColorObjectLists make_color_lists(ColorObject object) {
  ColorObjectLists out{};
  out.rgb_long = builtin<17>(rgb_source_long_options(object));
  out.rgb_short = builtin<3>(rgb_source_short_options(object));
  out.color_match = builtin<5>(color_match_options(object));
  out.gray = builtin<4>(gray_options(object));
  out.destination = builtin<2>(kDestinationProfileOptions);
  // The array has room for six rows for each object, but the limit depends on the object: five
  // halftones for graphics and three for text and images, plus the end row. As this is known only
  // at run time, the loop below stands in for builtin.
  out.halftone_capacity = object == ColorObject::Graphics ? 6 : 4;
  auto halftone = halftone_options(object);
  for (size_t i = 0; i < halftone.size() && i + 1 < out.halftone_capacity; ++i) out.halftone[i] = builtin_row(halftone[i]);
  return out;
}

// Indexed by the value of ColorObject, as is kPrefix, so both must keep the enum's order.
ColorObjectLists g_color[3] = {make_color_lists(ColorObject::Text), make_color_lists(ColorObject::Image),
                               make_color_lists(ColorObject::Graphics)};

// There is no early return, so a later duplicate overwrites an earlier one. An unknown keyword
// cannot be told from one whose value is 0: "Color_Auto" and a misspelt name both give 0.
int32_t map_value(std::span<const BuiltinOption> map, std::string_view keyword) {
  int32_t value = 0;
  for (const auto& row : map)
    if (platform::iequals_ascii(row.keyword, keyword)) value = row.value;
  return value;
}

// A failed search, an absent section and a failed read all come back as nullopt, so that callers
// treat them alike. A section that is there but has no items gives an empty vector instead, which
// does clear a list.
std::optional<std::vector<VpdText>> index_items(const VpdReader& reader, std::string_view name) {
  auto section = vpd_find_section(reader, name);
  if (!section || !*section) return std::nullopt;
  auto items = vpd_read_text_items(reader, **section, VpdWalk::Index);
  if (!items) return std::nullopt;
  return std::move(*items);
}

void set_row(OptionItem& row, const VpdText& item, int32_t value) {
  row = OptionItem{};
  row.head.cbSize = sizeof(OptionItem);
  row.head.wIconId = kOptionIconId;
  write_ansi_field(row.head.szKeyword, item.keyword);
  platform::copy_to_fixed(std::span<char16_t>(row.szDisplay), item.text);
  row.head.nValue = value;
}

// Clears list and makes a row of each item that value_of gives a value, in
// index order, leaving the end row: a section longer than the list fills it
// and stops.
template <class ValueOf>
void fill_list(const std::vector<VpdText>& items, std::span<OptionItem> list, ValueOf value_of) {
  // Clearing comes first, so that a shorter section leaves no rows of the former list behind its
  // own.
  for (auto& row : list) row = OptionItem{};
  if (list.empty()) return;
  size_t rows = 0;
  // rows counts what was written and i what was read, so a dropped item costs no room. A list of 4
  // stops once rows is 3, because 3 + 1 < 4 fails and the end row is kept.
  for (size_t i = 0; i < items.size() && rows + 1 < list.size(); ++i) {
    std::optional<int32_t> value = value_of(items[i].keyword, i);
    if (!value) continue;
    set_row(list[rows++], items[i], *value);
  }
}

// Returns before fill_list when there is no section; that is what preserves the current rows.
template <class ValueOf>
void load_list(const VpdReader& reader, std::string_view section, std::span<OptionItem> list, ValueOf value_of) {
  auto items = index_items(reader, section);
  if (!items) return;
  fill_list(*items, list, value_of);
}

// Only the keywords of options are taken, each with its value.
std::optional<int32_t> known_value(std::span<const BuiltinOption> options, std::string_view keyword) {
  for (const auto& o : options)
    if (platform::iequals_ascii(o.keyword, keyword)) return o.value;
  return std::nullopt;
}

// Takes each item, whatever its keyword, so the value is also the row's number in the list.
std::optional<int32_t> position(std::string_view, size_t i) { return static_cast<int32_t>(i); }

constexpr std::string_view kPrefix[] = {"Text_", "Img_", "Graph_"};

}  // namespace

// The sizes include the end row: 4 here means three options, and the 2 of DestinationProf just
// one.
std::array<OptionItem, 4> Overlay_Switch = builtin<4>(kOverlaySwitchOptions);
std::array<OptionItem, 10> ColorSetting = builtin<10>(kColorSettingOptions);
std::array<OptionItem, 4> PrintWithBlack = builtin<4>(kPrintWithBlackOptions);
std::array<OptionItem, 3> RGBProf = builtin<3>(kRgbSourceAllOptions);
std::array<OptionItem, 7> SimulationProf = builtin<7>(kSimulationProfileOptions);
std::array<OptionItem, 2> DestinationProf = builtin<2>(kDestinationProfileOptions);
std::array<OptionItem, 4> Simu_CMYKGray = builtin<4>(kSimulationGrayOptions);

// Hands out the list itself, not a copy; object is not range-checked.
ColorObjectLists& color_lists(ColorObject object) { return g_color[static_cast<size_t>(object)]; }

int32_t rgb_source_value(ColorObject object, std::string_view keyword) {
  return map_value(rgb_source_long_options(object), keyword);
}
int32_t color_match_value(ColorObject object, std::string_view keyword) {
  return map_value(color_match_options(object), keyword);
}
int32_t halftone_value(ColorObject object, std::string_view keyword) {
  return map_value(halftone_options(object), keyword);
}
int32_t gray_value(ColorObject object, std::string_view keyword) { return map_value(gray_options(object), keyword); }
int32_t color_setting_value(std::string_view keyword) { return map_value(kColorSettingMap, keyword); }

void LoadOverlaySwitch(const VpdReader& reader) {
  load_list(reader, "Overlay_Switch", Overlay_Switch,
            [](std::string_view keyword, size_t) { return known_value(kOverlaySwitchOptions, keyword); });
}

// Unlike the overlay switch, an unknown keyword still makes a row here, with value 0.
void LoadColorSetting(const VpdReader& reader) {
  load_list(reader, "ColorSetting", ColorSetting, [](std::string_view keyword, size_t) {
    return std::optional<int32_t>(color_setting_value(keyword));
  });
}

void LoadPrintWithBlack(const VpdReader& reader) {
  load_list(reader, "PrintWithBlack_op", PrintWithBlack,
            [](std::string_view keyword, size_t) { return known_value(kPrintWithBlackOptions, keyword); });
}

// Two profiles at most, with the values 0 and 1.
void LoadRGBProf(const VpdReader& reader) { load_list(reader, "RGBProf", RGBProf, position); }

void LoadColorObjectLists(const VpdReader& reader) {
  for (ColorObject object : {ColorObject::Text, ColorObject::Image, ColorObject::Graphics}) {
    ColorObjectLists& lists = color_lists(object);
    const std::string prefix(kPrefix[static_cast<size_t>(object)]);
    auto rgb = index_items(reader, prefix + "RGBProf");
    // Without its section the graphics object offers no RGB source at all;
    // text and images keep their built-in lists.
    if (rgb || object == ColorObject::Graphics) {
      // An empty item list makes fill_list clear both graphics lists and add nothing.
      const std::vector<VpdText> none;
      const auto& items = rgb ? *rgb : none;
      auto value = [&](std::string_view keyword, size_t) {
        return std::optional<int32_t>(rgb_source_value(object, keyword));
      };
      fill_list(items, lists.rgb_long, value);
      // The same items fill both lists: the long one takes up to sixteen, the short one the first
      // two. Values come from the long option map in both cases.
      fill_list(items, lists.rgb_short, value);
    }
    load_list(reader, prefix + "RGBColorMatch", lists.color_match, [&](std::string_view keyword, size_t) {
      return std::optional<int32_t>(color_match_value(object, keyword));
    });
    load_list(reader, prefix + "RGBGray", lists.gray, [&](std::string_view keyword, size_t) {
      return std::optional<int32_t>(gray_value(object, keyword));
    });
    // The span ends at the object's own capacity, so text and images never use the last two rows
    // of the array.
    load_list(reader, prefix + "Halftone", std::span(lists.halftone.data(), lists.halftone_capacity),
              [&](std::string_view keyword, size_t) { return std::optional<int32_t>(halftone_value(object, keyword)); });
    load_list(reader, prefix + "Destination", lists.destination, position);
  }
}

// Values are positions, so the order of the items in each section decides what is stored: up to
// six simulation profiles (0 to 5), one destination and three greys.
void LoadProfileLists(const VpdReader& reader) {
  load_list(reader, "SimulationProf", SimulationProf, position);
  load_list(reader, "DestinationProf", DestinationProf, position);
  load_list(reader, "Simu_CMYKGray", Simu_CMYKGray, position);
}

}  // namespace index_list
