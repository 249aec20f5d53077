/*
 * Finds a built-in option row by its keyword, and picks the keyword list that belongs to text,
 * image or graphics. Each picker hands its three lists to one shared switch. The spans view
 * constant tables, so they and the rows found in them stay valid for the life of the program.
 */
#include <common/tables/builtin_option_lists.h>

#include <platform/text.h>

namespace {

// The three lists have the same type, so a swapped pair would still compile; callers must keep the
// order text, image, graphics.
std::span<const BuiltinOption> by_object(ColorObject object, std::span<const BuiltinOption> text,
                                         std::span<const BuiltinOption> image,
                                         std::span<const BuiltinOption> graphics) {
  switch (object) {
    case ColorObject::Text: return text;
    case ColorObject::Image: return image;
    case ColorObject::Graphics: return graphics;
  }
  // A number outside the enum gets an empty list, in which every lookup finds nothing.
  return {};
}

}  // namespace

const BuiltinOption* find_builtin_option(std::span<const BuiltinOption> list, std::string_view keyword) {
  for (const auto& row : list)
    if (platform::iequals_ascii(row.keyword, keyword)) return &row;
  // Null leaves the choice to the caller, which usually keeps the value it had.
  return nullptr;
}

std::span<const BuiltinOption> color_match_options(ColorObject object) {
  return by_object(object, kTextColorMatchOptions, kImageColorMatchOptions, kGraphicsColorMatchOptions);
}
std::span<const BuiltinOption> halftone_options(ColorObject object) {
  return by_object(object, kTextHalftoneOptions, kImageHalftoneOptions, kGraphicsHalftoneOptions);
}
std::span<const BuiltinOption> gray_options(ColorObject object) {
  return by_object(object, kTextGrayOptions, kImageGrayOptions, kGraphicsGrayOptions);
}
std::span<const BuiltinOption> rgb_source_short_options(ColorObject object) {
  return by_object(object, kTextRgbSourceShortOptions, kImageRgbSourceShortOptions, kGraphicsRgbSourceShortOptions);
}
std::span<const BuiltinOption> rgb_source_long_options(ColorObject object) {
  return by_object(object, kTextRgbSourceLongOptions, kImageRgbSourceLongOptions, kGraphicsRgbSourceLongOptions);
}
std::span<const BuiltinOption> destination_options(ColorObject object) {
  return by_object(object, kTextDestinationOptions, kImageDestinationOptions, kGraphicsDestinationOptions);
}
