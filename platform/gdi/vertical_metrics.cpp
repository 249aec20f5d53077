// Vertical metrics of font bytes in memory (the bytes a font part carries,
// not a face found through fontconfig): a FreeType library of the call's
// own, so no shared face or lock is touched.
#include <platform/error_codes.h>
#include <platform/gdi.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <utility>

namespace platform {

HRESULT font_vertical_metrics(std::span<const BYTE> font, std::span<const uint16_t> glyphs, VerticalMetrics* out) {
  if (!out) return E_POINTER;
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib)) return E_OUTOFMEMORY;
  struct Closer {
    FT_Library lib;
    FT_Face face = nullptr;
    ~Closer() {
      if (face) FT_Done_Face(face);
      FT_Done_FreeType(lib);
    }
  } closer{lib};
  FT_Open_Args args{};
  args.flags = FT_OPEN_MEMORY;
  args.memory_base = font.data();
  args.memory_size = static_cast<FT_Long>(font.size());
  if (font.empty() || FT_Open_Face(lib, &args, 0, &closer.face))
    return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
  FT_Face face = closer.face;
  VerticalMetrics metrics;
  metrics.units_per_em = face->units_per_EM;
  if (metrics.units_per_em == 0) return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
  metrics.has_vertical = FT_HAS_VERTICAL(face);
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
    metrics.has_os2 = true;
    metrics.typo_ascender = os2->sTypoAscender;
    metrics.typo_descender = os2->sTypoDescender;
  }
  metrics.advances.reserve(glyphs.size());
  for (uint16_t g : glyphs) {
    if (g >= face->num_glyphs || FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE))
      return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    metrics.advances.push_back(static_cast<int>(face->glyph->metrics.vertAdvance));
  }
  *out = std::move(metrics);
  return S_OK;
}

}  // namespace platform
