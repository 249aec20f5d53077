// Fonts realised for a DC: a FreeType face found through fontconfig, sized
// in device pixels, with the metrics GDI reports. Everything here runs under
// text_mutex(): FreeType faces are shared and not thread-safe.
#pragma once

#include "gdi_internal.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

namespace platform::gdi {

struct Realised {
  FT_Face face = nullptr;
  LOGFONTW lf{};
  int em = 0;    // pixels per em, vertically
  int em_x = 0;  // horizontally (lfWidth can stretch a font)
  bool embolden = false;
  bool oblique = false;
  double angle = 0;  // escapement, radians counter-clockwise
  int ascent = 0;
  int descent = 0;
  int internal_leading = 0;
  int external_leading = 0;
  int ave_width = 0;
  int max_width = 0;
  int weight = FW_NORMAL;
  bool fixed_pitch = false;
  std::u16string family;
};

// The font selected into the DC, sized for its mapping. False when no font
// file can be found at all.
bool realise(const Dc& dc, Realised& out);
// The same for a LOGFONTW under a DC's mapping. Realised fonts are kept per
// logical font and device size.
bool realise(const LOGFONTW& lf, const DcState& state, Realised& out);
// Drops the kept fonts: new font files may answer a face name now.
void forget_realised_fonts();
// Sets the face's size for r (faces are shared between sizes).
void apply_size(const Realised& r);
FT_UInt glyph_of(const Realised& r, char32_t c);
// The hinted advance of a glyph in device pixels.
int advance_of(const Realised& r, FT_UInt glyph);
// A glyph as unturned text draws it: its one-bit coverage (rows of pitch
// bytes) and its offset from the pen. Empty when the glyph does not load.
struct GlyphImage {
  int left = 0;
  int top = 0;
  unsigned width = 0;
  unsigned rows = 0;
  int pitch = 0;
  std::vector<unsigned char> bits;
};
// The glyph's image for r's face, size and simulations, rendered once and
// kept: dialogs draw the same few glyphs over and over.
const GlyphImage& glyph_image(const Realised& r, FT_UInt glyph);
// The advance of text shaped as the script shaper shapes it (items of
// complex scripts through HarfBuzz, others one nominal glyph a character),
// in ems of face, unhinted and without kerning.
double shaped_advance(FT_Face face, std::u16string_view text);
// UTF-16 to code points (unpaired surrogates become U+FFFD).
std::u32string code_points(std::u16string_view text);

}  // namespace platform::gdi
