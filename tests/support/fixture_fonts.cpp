/*
 * Gives the font folders fixed at build time and looks into font bytes through FreeType. A
 * FontView keeps its own copy of the bytes with the face opened on them, which its other methods
 * query.
 */
#include "support/fixture_fonts.h"

#include <platform/gdi.h>

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace testing_support {

std::filesystem::path fixture_fonts_dir() { return PRINTHOST_FIXTURE_FONTS_DIR; }
std::filesystem::path late_fonts_dir() { return PRINTHOST_LATE_FONTS_DIR; }

void use_fixture_fonts() {
  // Added once per process; a failure is kept and fails each later call too.
  static const bool added = platform::add_font_folder(fixture_fonts_dir());
  ASSERT_TRUE(added) << "fontconfig cannot read " << fixture_fonts_dir();
}

struct FontView::Impl {
  std::vector<BYTE> bytes;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Impl() {
    // The face goes before its library, and bytes, a member, outlives both.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

std::unique_ptr<FontView> FontView::open(std::span<const BYTE> bytes, long face) {
  std::unique_ptr<FontView> view(new FontView);
  view->impl_ = std::make_unique<Impl>();
  Impl& impl = *view->impl_;
  // FreeType reads a memory face from this buffer without copying it, so the buffer must live as
  // long as the face.
  impl.bytes.assign(bytes.begin(), bytes.end());
  if (FT_Init_FreeType(&impl.library)) return nullptr;
  if (FT_New_Memory_Face(impl.library, impl.bytes.data(), static_cast<FT_Long>(impl.bytes.size()), face, &impl.face))
    return nullptr;
  return view;
}

FontView::~FontView() = default;

long FontView::glyph_count() const { return impl_->face->num_glyphs; }

std::string FontView::style_name() const { return impl_->face->style_name ? impl_->face->style_name : ""; }

unsigned FontView::glyph_of(char32_t c) const { return FT_Get_Char_Index(impl_->face, c); }

bool FontView::has_outline(unsigned glyph) const {
  if (FT_Load_Glyph(impl_->face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) return false;
  return impl_->face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && impl_->face->glyph->outline.n_points > 0;
}

}  // namespace testing_support
