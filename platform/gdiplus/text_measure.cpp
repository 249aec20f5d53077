// GDI+ fonts and string measurement on the faces GDI realises: a font is a
// FreeType face with an em size in pixels, measured as the script shaper
// shapes it.
#include <platform/gdiplus.h>
#include <platform/codepage.h>
#include <platform/text.h>

#include "../gdi/font_engine.h"

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

namespace Gdiplus {

// Provides GDI+ font, family and string-format objects and measures strings with the FreeType
// faces that GDI realises. A font is made from a DC's current font or a LOGFONTA, both ending in
// font_from, which keeps the realised face and its pixel size; a family shares that face, and
// GdipMeasureString scales the face's figures to the size. Creating a graphics or font object,
// fetching the generic format and measuring need an open session, while the getters and deleters
// do not. Face access is guarded by GDI's text_mutex.
struct GpGraphics {
  int dpi_x = 96;
  int dpi_y = 96;
};

struct GpFontFamily {
  FT_Face face = nullptr;
};

// The face is borrowed: deleting a font frees this struct and leaves the face alone.
struct GpFont {
  FT_Face face = nullptr;
  REAL size = 0;  // pixels per em
  INT style = FontStyleRegular;
};

// shared marks the one process-wide format, which callers can neither change nor free.
struct GpStringFormat {
  INT flags = 0;
  bool shared = false;
};

}  // namespace Gdiplus

using namespace Gdiplus;
using platform::gdi::Realised;
using platform::gdi::text_mutex;

namespace {

constexpr INT kGenericTypographicFlags =
    StringFormatFlagsLineLimit | StringFormatFlagsNoClip | StringFormatFlagsNoFitBlackBox;

bool started() { return platform::gdiplus_session_count() > 0; }

// Design figures of a face: the cell (the OS/2 table's Windows ascent and
// descent, else the face's own) and the line spacing GDI gives it.
struct Cell {
  long ascent = 0;
  long descent = 0;
  long line_spacing = 0;
  int em = 1;
};

Cell cell_of(FT_Face f) {
  Cell c;
  // Some faces report no em size; the fallback keeps the division in GdipMeasureString from being
  // by zero.
  c.em = f->units_per_EM ? f->units_per_EM : 2048;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
  // FreeType marks a missing OS/2 table with version 0xFFFF. A table with both Windows figures
  // zero is passed over too, as it would give a cell of no height.
  if (os2 && os2->version != 0xFFFF && (os2->usWinAscent || os2->usWinDescent)) {
    c.ascent = os2->usWinAscent;
    c.descent = os2->usWinDescent;
  } else {
    c.ascent = f->ascender;
    // FreeType's descender is normally negative, below the baseline, whereas descent here is a
    // positive distance.
    c.descent = -f->descender;
  }
  // FreeType's height is the hhea line spacing.
  c.line_spacing = std::max<long>(c.ascent + c.descent, f->height);
  return c;
}

// The DC's state takes part in realising the font, so the same LOGFONTW can give another size on
// another DC. *font is written only on success, and the caller then owns the object.
Status font_from(HDC hdc, const LOGFONTW& lf, GpFont** font) {
  auto dc = platform::gdi::find_dc(hdc);
  if (!dc) return InvalidParameter;
  std::lock_guard lk(text_mutex());
  Realised r;
  if (!platform::gdi::realise(lf, dc->state, r)) return FontFamilyNotFound;
  auto* f = new GpFont;
  f->face = r.face;
  f->size = static_cast<REAL>(r.em);
  // GDI's weight scale is reduced to bold or not: 600 and up count as bold, 500 does not.
  f->style = (lf.lfWeight >= FW_SEMIBOLD ? FontStyleBold : 0) | (lf.lfItalic ? FontStyleItalic : 0);
  *font = f;
  return Ok;
}

}  // namespace

Status GdipCreateFromHDC(HDC hdc, GpGraphics** graphics) {
  if (!started()) return GdiplusNotInitialized;
  if (!graphics || !platform::gdi::find_dc(hdc)) return InvalidParameter;
  // Only the resolution is copied; the object keeps no hold on the DC.
  auto* g = new GpGraphics;
  g->dpi_x = GetDeviceCaps(hdc, LOGPIXELSX);
  g->dpi_y = GetDeviceCaps(hdc, LOGPIXELSY);
  *graphics = g;
  return Ok;
}

Status GdipDeleteGraphics(GpGraphics* graphics) {
  if (!graphics) return InvalidParameter;
  delete graphics;
  return Ok;
}

Status GdipCreateFontFromDC(HDC hdc, GpFont** font) {
  if (!started()) return GdiplusNotInitialized;
  if (!font) return InvalidParameter;
  LOGFONTW lf{};
  HGDIOBJ current = GetCurrentObject(hdc, OBJ_FONT);
  if (!current || !GetObjectW(current, sizeof lf, &lf)) return InvalidParameter;
  return font_from(hdc, lf, font);
}

Status GdipCreateFontFromLogfontA(HDC hdc, const LOGFONTA* logfont, GpFont** font) {
  if (!started()) return GdiplusNotInitialized;
  if (!logfont || !font) return InvalidParameter;
  LOGFONTW lf{};
  // LOGFONTA and LOGFONTW have the same layout up to the face name, so the fields before it are
  // copied as bytes. The name differs in character width and is converted separately.
  std::memcpy(&lf, logfont, offsetof(LOGFONTA, lfFaceName));
  const std::string_view face = platform::from_fixed(std::span<const char>(logfont->lfFaceName));
  platform::copy_to_fixed(std::span<WCHAR>(lf.lfFaceName), platform::mb_to_wide(face));
  return font_from(hdc, lf, font);
}

Status GdipDeleteFont(GpFont* font) {
  if (!font) return InvalidParameter;
  delete font;
  return Ok;
}

Status GdipGetFontSize(GpFont* font, REAL* size) {
  if (!font || !size) return InvalidParameter;
  *size = font->size;
  return Ok;
}

Status GdipGetFontUnit(GpFont* font, Unit* unit) {
  if (!font || !unit) return InvalidParameter;
  *unit = UnitPixel;
  return Ok;
}

Status GdipGetFontStyle(GpFont* font, INT* style) {
  if (!font || !style) return InvalidParameter;
  *style = font->style;
  return Ok;
}

// The family gets its own struct with the same face, so it stays usable after the font is deleted.
// The caller frees it with GdipDeleteFontFamily.
Status GdipGetFamily(GpFont* font, GpFontFamily** family) {
  if (!font || !family) return InvalidParameter;
  *family = new GpFontFamily{font->face};
  return Ok;
}

Status GdipDeleteFontFamily(GpFontFamily* family) {
  if (!family) return InvalidParameter;
  delete family;
  return Ok;
}

namespace {

// figure picks which member of Cell to return, so ascent and descent share one body. The value is
// held to what a UINT16 can carry: -5 gives 0 and 70000 gives 65535, where a bare cast would wrap.
Status family_figure(const GpFontFamily* family, UINT16* out, long Cell::*figure) {
  if (!family || !out) return InvalidParameter;
  std::lock_guard lk(text_mutex());
  const Cell c = cell_of(family->face);
  *out = static_cast<UINT16>(std::clamp<long>(c.*figure, 0, 0xFFFF));
  return Ok;
}

}  // namespace

// The style argument is unused, as a family here holds a single face.
Status GdipGetCellAscent(const GpFontFamily* family, INT, UINT16* ascent) {
  return family_figure(family, ascent, &Cell::ascent);
}

Status GdipGetCellDescent(const GpFontFamily* family, INT, UINT16* descent) {
  return family_figure(family, descent, &Cell::descent);
}

// Cell::em is an int, so it cannot go through family_figure, which takes a pointer to a long
// member.
Status GdipGetEmHeight(const GpFontFamily* family, INT, UINT16* em_height) {
  if (!family || !em_height) return InvalidParameter;
  std::lock_guard lk(text_mutex());
  *em_height = static_cast<UINT16>(cell_of(family->face).em);
  return Ok;
}

Status GdipStringFormatGetGenericTypographic(GpStringFormat** format) {
  if (!started()) return GdiplusNotInitialized;
  if (!format) return InvalidParameter;
  // Made once, on the first successful call, and never freed; every caller gets the same pointer.
  static GpStringFormat* generic = new GpStringFormat{kGenericTypographicFlags, true};
  *format = generic;
  return Ok;
}

// The clone is never shared, even when its source is, so this is the way to get a typographic
// format whose flags can be changed.
Status GdipCloneStringFormat(const GpStringFormat* format, GpStringFormat** clone) {
  if (!format || !clone) return InvalidParameter;
  *clone = new GpStringFormat{format->flags, false};
  return Ok;
}

Status GdipDeleteStringFormat(GpStringFormat* format) {
  if (!format) return InvalidParameter;
  // Deleting the shared format succeeds without freeing it, because other callers may still hold
  // the pointer.
  if (!format->shared) delete format;
  return Ok;
}

Status GdipGetStringFormatFlags(const GpStringFormat* format, INT* flags) {
  if (!format || !flags) return InvalidParameter;
  *flags = format->flags;
  return Ok;
}

Status GdipSetStringFormatFlags(GpStringFormat* format, INT flags) {
  if (!format) return InvalidParameter;
  // The process's generic formats never change under their other users.
  if (format->shared) return InvalidParameter;
  format->flags = flags;
  return Ok;
}

Status GdipMeasureString(GpGraphics* graphics, const WCHAR* string, INT length, const GpFont* font,
                         const RectF* layout_rect, const GpStringFormat* format, RectF* bounding_box,
                         INT* codepoints_fitted, INT* lines_filled) {
  if (!started()) return GdiplusNotInitialized;
  if (!graphics || !string || !font || !layout_rect || !bounding_box) return InvalidParameter;
  // -1 means the string is NUL-terminated; other negative lengths are refused.
  if (length < -1) return InvalidParameter;
  std::u16string_view text(string, length == -1 ? platform::str_len(string) : static_cast<size_t>(length));
  const INT flags = format ? format->flags : 0;
  // Taken before trailing spaces are trimmed, so they still count as fitted. For "ab" and two
  // spaces without the measuring flag, the width is that of "ab" but 4 is reported. A string of
  // spaces alone still has one line and its height.
  const size_t whole = text.size();
  if (!(flags & StringFormatFlagsMeasureTrailingSpaces))
    while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  double width;
  Cell cell;
  {
    std::lock_guard lk(text_mutex());
    // shaped_advance is multiplied by pixels per em, so an advance of 2.5 at size 16 gives 40
    // pixels.
    width = platform::gdi::shaped_advance(font->face, text) * font->size;
    cell = cell_of(font->face);
  }
  // Design units to pixels: a line spacing of 2400 with an em of 2000 at size 20 gives 24. The box
  // takes only its origin from layout_rect, and the text is measured as one line.
  const double height = static_cast<double>(cell.line_spacing) * font->size / cell.em;
  *bounding_box = RectF{layout_rect->X, layout_rect->Y, static_cast<REAL>(width),
                        whole == 0 ? 0.0f : static_cast<REAL>(height)};
  if (codepoints_fitted) *codepoints_fitted = static_cast<INT>(whole);
  if (lines_filled) *lines_filled = whole == 0 ? 0 : 1;
  return Ok;
}
