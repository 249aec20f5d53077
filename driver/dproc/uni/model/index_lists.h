// Option lists made wholly from a model data section, row i from item i of
// the section's index: the overlay switch, the colour settings, print with
// black, the RGB profiles, the colour lists of text, images and graphics and
// the simulation and destination profiles. Each has a fixed capacity, its
// zero end row included; the built-in rows stand until the model data gives
// the section.
#pragma once

#include <common/tables/builtin_option_lists.h>
#include <common/tables/option_tables.h>
#include <common/modeldata/vpd_reader.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace index_list {

extern std::array<OptionItem, 4> Overlay_Switch;
extern std::array<OptionItem, 10> ColorSetting;
extern std::array<OptionItem, 4> PrintWithBlack;
extern std::array<OptionItem, 3> RGBProf;
extern std::array<OptionItem, 7> SimulationProf;
extern std::array<OptionItem, 2> DestinationProf;
extern std::array<OptionItem, 4> Simu_CMYKGray;

// The colour lists of one kind of object.
struct ColorObjectLists {
  std::array<OptionItem, 17> rgb_long;
  std::array<OptionItem, 3> rgb_short;
  std::array<OptionItem, 5> color_match;
  std::array<OptionItem, 4> gray;
  std::array<OptionItem, 6> halftone;  // text and images use the first 4 rows, the end row included
  size_t halftone_capacity;
  std::array<OptionItem, 2> destination;  // the object's output profiles
};
ColorObjectLists& color_lists(ColorObject object);

// The value a keyword map gives: every row whose keyword in the object's
// column equals keyword (ignoring ASCII case) sets it, the last one winning;
// 0 when no row does.
int32_t rgb_source_value(ColorObject object, std::string_view keyword);
int32_t color_match_value(ColorObject object, std::string_view keyword);
int32_t halftone_value(ColorObject object, std::string_view keyword);
int32_t gray_value(ColorObject object, std::string_view keyword);
int32_t color_setting_value(std::string_view keyword);

// Every list of this file from its section, in the pass's order (overlay
// switch; colour settings; print with black; RGB profiles; text, image and
// graphics lists; simulation, destination and simulation-grey profiles).
// Split so that the pass can read them where its order puts them.
void LoadOverlaySwitch(const VpdReader& reader);
void LoadColorSetting(const VpdReader& reader);
void LoadPrintWithBlack(const VpdReader& reader);
void LoadRGBProf(const VpdReader& reader);
void LoadColorObjectLists(const VpdReader& reader);
void LoadProfileLists(const VpdReader& reader);

}  // namespace index_list
