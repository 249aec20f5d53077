// The fixture fonts (made at build time by tests/fixtures/make_fonts.py from
// DejaVu Sans) and a FreeType view of font bytes, to check fonts that the code
// under test writes.
#pragma once

#include <platform/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace testing_support {

// The folder of the fixture fonts: "Fixture Twin" (a collection of a Regular
// and a Bold face), "Fixture Restricted" (fsType 0x2), "Fixture Whole"
// (fsType 0x100), "Fixture Overlong" (a collection whose Bold face's
// directory claims an hmtx table past the end of the file) and "Fixture
// Vertical" (vertical metrics and "vert"/"vrt2" forms of its own).
std::filesystem::path fixture_fonts_dir();
// A folder of its own with "Fixture Late", for a test of fonts added while
// the process runs; nothing else adds it.
std::filesystem::path late_fonts_dir();
// Makes the fixture fonts findable by family name in this process.
void use_fixture_fonts();

// Font bytes opened with FreeType (face 0 unless given).
class FontView {
 public:
  // Null when FreeType refuses the bytes.
  static std::unique_ptr<FontView> open(std::span<const BYTE> bytes, long face = 0);
  ~FontView();
  FontView(const FontView&) = delete;
  FontView& operator=(const FontView&) = delete;

  long glyph_count() const;
  std::string style_name() const;
  // The glyph the character map gives for c (0 when none).
  unsigned glyph_of(char32_t c) const;
  // The glyph loads and has contours or points (a blank has none).
  bool has_outline(unsigned glyph) const;

 private:
  FontView() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace testing_support
