// Option keywords and numbers built into the libraries for the colour, stamp
// and quality features whose choices the settings record stores by number.
// The default settings builder looks the model's default keywords up here;
// uiproc's option-name tables and the lists it builds from the model data
// start from the same rows, and take their display names from the model data.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// One choice of a feature: the keyword the model data uses and the number the settings record
// stores for it. The keyword is a view, so it must refer to text that outlives the row, as the
// literals below do. Rows that give no flag get 0.
struct BuiltinOption {
  std::string_view keyword;
  int32_t value;
  // Stamp strings and copy-protection patterns: 1 for a slot the machine
  // registers a text in, 0 for a fixed text.
  uint8_t flag = 0;
};

// The first row with that keyword (ignoring ASCII case), or null.
const BuiltinOption* find_builtin_option(std::span<const BuiltinOption> list, std::string_view keyword);

// Text, image and graphics each have their own keywords for the same choices.
enum class ColorObject { Text, Image, Graphics };

// The number comes from the row and not from its position, so rows may be reordered, but a changed
// number would alter the meaning of stored records.
inline constexpr BuiltinOption kColorSettingOptions[] = {
    {"Color_Auto", 0}, {"Color_Doc", 1}, {"Color_Photo", 2},  {"Color_Presen", 3}, {"Color_DTP", 4},
    {"Color_Web", 5},  {"Color_CAD", 6}, {"Color_ICM", 7},    {"Color_Custom", 8},
};

// Adjacent literals join, so the prefix "Text_" gives the row "Text_Vivid" with 0. One macro keeps
// the numbers equal for the three objects.
#define BUILTIN_COLOR_MATCH(P) {{P "Vivid", 0}, {P "Photographic", 1}, {P "Proof", 2}, {P "Match", 3}}
inline constexpr BuiltinOption kTextColorMatchOptions[] = BUILTIN_COLOR_MATCH("Text_");
inline constexpr BuiltinOption kImageColorMatchOptions[] = BUILTIN_COLOR_MATCH("Img_");
inline constexpr BuiltinOption kGraphicsColorMatchOptions[] = BUILTIN_COLOR_MATCH("Graph_");
#undef BUILTIN_COLOR_MATCH

inline constexpr BuiltinOption kTextHalftoneOptions[] = {
    {"Text_UltraDetail", 0}, {"Text_Detail", 1}, {"Text_Smooth", 2}};
inline constexpr BuiltinOption kImageHalftoneOptions[] = {
    {"Img_UltraDetail", 0}, {"Img_Detail", 1}, {"Img_Smooth", 2}};
// Graphics has two more choices than text and image. They stand first but have 3 and 4, so that
// detail and smooth keep the numbers 0 to 2 they have in the other lists.
inline constexpr BuiltinOption kGraphicsHalftoneOptions[] = {
    {"Graph_HalftoneText", 3}, {"Graph_HalftoneImage", 4}, {"Graph_UltraDetail", 0},
    {"Graph_Detail", 1},       {"Graph_Smooth", 2},
};

// The same three numbers serve each object: "Img_BlackOnly" and "Graph_BlackOnly" are both 2.
#define BUILTIN_GRAY(P) {{P "4Color", 0}, {P "BandG", 1}, {P "BlackOnly", 2}}
inline constexpr BuiltinOption kTextGrayOptions[] = BUILTIN_GRAY("Text_");
inline constexpr BuiltinOption kImageGrayOptions[] = BUILTIN_GRAY("Img_");
inline constexpr BuiltinOption kGraphicsGrayOptions[] = BUILTIN_GRAY("Graph_");
#undef BUILTIN_GRAY

// These keywords carry no object prefix: they belong to the setting common to all objects, which
// the record keeps apart from the three separate ones.
inline constexpr BuiltinOption kRgbSourceAllOptions[] = {{"DeviceRGB", 0}, {"sRGB", 1}};

// The short list is the start of the long one with the same numbers, so a stored 0 or 1 means the
// same under both.
#define BUILTIN_RGB_SHORT(P) {{P "DeviceRGB", 0}, {P "sRGB", 1}}
inline constexpr BuiltinOption kTextRgbSourceShortOptions[] = BUILTIN_RGB_SHORT("Text_");
inline constexpr BuiltinOption kImageRgbSourceShortOptions[] = BUILTIN_RGB_SHORT("Img_");
inline constexpr BuiltinOption kGraphicsRgbSourceShortOptions[] = BUILTIN_RGB_SHORT("Graph_");
#undef BUILTIN_RGB_SHORT

// The numbers jump from 1 to 128 and run on to 141. Those from 128 do not fit a signed byte; the
// record's fields for them are 16 bits wide.
#define BUILTIN_RGB_LONG(P)                                                                                    \
  {{P "DeviceRGB", 0},       {P "sRGB", 1},          {P "AdobeRGB1998", 128},   {P "AppleRGB", 129},          \
   {P "CIERGB", 130},        {P "ColorMatchRGB", 131}, {P "NTSC1953", 132},     {P "PAL", 133},               \
   {P "SMPTE_C", 134},       {P "sRGB_MS", 135},     {P "WideGamutRGB", 136},   {P "SMPTE_240M", 137},        \
   {P "EFIRGB", 138},        {P "sRGB_Standard", 139}, {P "ProPhotoRGB", 140},  {P "BlueAdjust", 141}}
inline constexpr BuiltinOption kTextRgbSourceLongOptions[] = BUILTIN_RGB_LONG("Text_");
inline constexpr BuiltinOption kImageRgbSourceLongOptions[] = BUILTIN_RGB_LONG("Img_");
inline constexpr BuiltinOption kGraphicsRgbSourceLongOptions[] = BUILTIN_RGB_LONG("Graph_");
#undef BUILTIN_RGB_LONG

// With a single row, any other default keyword finds nothing and the settings builder leaves the
// record's field as it was.
inline constexpr BuiltinOption kTextDestinationOptions[] = {{"Text_DestAuto", 0}};
inline constexpr BuiltinOption kImageDestinationOptions[] = {{"Img_DestAuto", 0}};
inline constexpr BuiltinOption kGraphicsDestinationOptions[] = {{"Graph_DestAuto", 0}};

inline constexpr BuiltinOption kSimulationProfileOptions[] = {
    {"Simu_None", 0}, {"Simu_SWOP", 1}, {"Simu_Euroscale", 2}, {"Simu_CommercialPress", 3},
    {"Simu_TOYO", 4}, {"Simu_DIC", 5},
};
inline constexpr BuiltinOption kDestinationProfileOptions[] = {{"Dest_Auto", 0}};
// The numbers match those of the gray lists above; only the prefix differs.
inline constexpr BuiltinOption kSimulationGrayOptions[] = {{"Simu_4Color", 0}, {"Simu_BandG", 1}, {"Simu_BlackOnly", 2}};
inline constexpr BuiltinOption kEdgeTypeOptions[] = {{"EdgeB", 0}, {"EdgeC", 1}, {"EdgeD", 2}};
// Listed from the narrowest choice to the widest, which is not the order of the numbers: the first
// row is 2.
inline constexpr BuiltinOption kPrintWithBlackOptions[] = {
    {"PrnBk_Text", 2}, {"PrnBk_TextAndGraphics", 0}, {"PrnBk_All", 1}};

// The numbers 1 to 8 occur twice, so a number names a row only together with its flag: 2 with flag
// 0 is "CPE_COPY", 2 with flag 1 is "CPE_MachineSetting2". Code that stores one must store the
// other.
inline constexpr BuiltinOption kStampStringOptions[] = {
    {"CPE_InvalidCopy", 1, 0},     {"CPE_COPY", 2, 0},            {"CPE_Invalid", 3, 0},
    {"CPE_InternalUse", 4, 0},     {"CPE_Confidential", 5, 0},    {"CPE_DRAFT", 6, 0},
    {"CPE_TopSecret", 7, 0},       {"CPE_IllegalCopy", 8, 0},     {"CPE_MachineSetting1", 1, 1},
    {"CPE_MachineSetting2", 2, 1}, {"CPE_MachineSetting3", 3, 1}, {"CPE_MachineSetting4", 4, 1},
    {"CPE_MachineSetting5", 5, 1}, {"CPE_MachineSetting6", 6, 1}, {"CPE_MachineSetting7", 7, 1},
    {"CPE_MachineSetting8", 8, 1},
};
// Every pattern is a registered slot, so here the number alone is enough.
inline constexpr BuiltinOption kCopyProtectPatternOptions[] = {
    {"CPE_CP_Pattern1", 1, 1}, {"CPE_CP_Pattern2", 2, 1}, {"CPE_CP_Pattern3", 3, 1}, {"CPE_CP_Pattern4", 4, 1},
    {"CPE_CP_Pattern5", 5, 1}, {"CPE_CP_Pattern6", 6, 1}, {"CPE_CP_Pattern7", 7, 1}, {"CPE_CP_Pattern8", 8, 1},
};

// Each of these returns a view of a constant table above; nothing is copied or has to be freed.
std::span<const BuiltinOption> color_match_options(ColorObject object);
std::span<const BuiltinOption> halftone_options(ColorObject object);
std::span<const BuiltinOption> gray_options(ColorObject object);
std::span<const BuiltinOption> rgb_source_short_options(ColorObject object);
std::span<const BuiltinOption> rgb_source_long_options(ColorObject object);
std::span<const BuiltinOption> destination_options(ColorObject object);
