// The lists the colour-setting dialogs draw from: built in, replaced at attach
// by the model data's sections, kept until detach puts the built-in ones back.
#pragma once

#include <common/tables/option_tables.h>
#include <common/modeldata/vpd_reader.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// A value and its keyword for each object kind; a map ends at value -1.
struct ColorKeywordRow {
  int32_t nValue;
  char szText[32];
  char szImage[32];
  char szGraph[32];
};
static_assert(sizeof(ColorKeywordRow) == 100);
static_assert(offsetof(ColorKeywordRow, szText) == 4);
static_assert(offsetof(ColorKeywordRow, szImage) == 36);
static_assert(offsetof(ColorKeywordRow, szGraph) == 68);

enum class ColorColumn { Text, Image, Graphics };

std::span<const ColorKeywordRow> rgb_source_map();
std::span<const ColorKeywordRow> color_match_map();
std::span<const ColorKeywordRow> gray_map();
std::span<const ColorKeywordRow> halftone_map();

// Capacities count the end row: a list holds one entry fewer.
struct ColorDialogLists {
  std::array<OptionItem, 3> common_rgb;
  std::array<OptionItem, 3> text_rgb_short;
  std::array<OptionItem, 17> text_rgb;
  std::array<OptionItem, 3> image_rgb_short;
  std::array<OptionItem, 17> image_rgb;
  std::array<OptionItem, 3> graph_rgb_short;
  std::array<OptionItem, 17> graph_rgb;
  std::array<OptionItem, 5> text_match;
  std::array<OptionItem, 5> image_match;
  std::array<OptionItem, 5> graph_match;
  std::array<OptionItem, 4> text_gray;
  std::array<OptionItem, 4> image_gray;
  std::array<OptionItem, 4> graph_gray;
  std::array<OptionItem, 4> text_halftone;
  std::array<OptionItem, 4> image_halftone;
  std::array<OptionItem, 6> graph_halftone;
  std::array<OptionItem, 7> simulation;
  std::array<OptionItem, 2> destination_profile;
  std::array<OptionItem, 4> cmyk_gray;
  std::array<OptionItem, 2> text_destination;
  std::array<OptionItem, 2> image_destination;
  std::array<OptionItem, 2> graph_destination;
};

ColorDialogLists& color_dialog_lists();
// Puts every list back to its built-in rows.
void ResetColorDialogLists();
// Reads the list sections of the model data into the lists; a missing section
// leaves its list built in, except the graphics RGB-source lists, which end
// up empty.
void ReadColorDialogLists(const VpdReader& reader);

// The destination list of one kind (1 text, 2 image, 4 graphics) from its
// section: an item whose keyword is the built-in row's keeps that row's
// keyword and value and takes the item's text (the built-in text when it has
// none); another item leaves its row empty, which ends the list there.
void ReadDestinationList(const VpdReader& reader, int kind);
