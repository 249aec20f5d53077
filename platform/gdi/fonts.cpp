// Fonts: faces by name through fontconfig, metrics through FreeType, the
// font enumeration, and the metric calls of GDI.
#include "font_engine.h"

#include <platform/sfnt.h>
#include <platform/system.h>
#include <platform/text.h>

#include FT_SFNT_NAMES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>

namespace platform::gdi {
namespace {

// The OS's common faces and what stands in for them: the metric-compatible
// Liberation families, and for the dialog faces the sans one.
struct Alias {
  // The name a program asks for; family_for compares it without regard to case.
  std::u16string_view face;
  // The family handed to fontconfig in place of the face name.
  std::u16string_view family;
  bool enumerated;  // listed by EnumFontFamilies as a face of its own
};
constexpr Alias kAliases[] = {
    {u"Arial", u"Liberation Sans", true},
    {u"Times New Roman", u"Liberation Serif", true},
    {u"Courier New", u"Liberation Mono", true},
    {u"Courier", u"Liberation Mono", false},
    {u"MS Shell Dlg", u"Liberation Sans", false},
    {u"MS Shell Dlg 2", u"Liberation Sans", false},
    {u"MS Sans Serif", u"Liberation Sans", false},
    {u"Microsoft Sans Serif", u"Liberation Sans", false},
    {u"Tahoma", u"Liberation Sans", false},
    {u"Segoe UI", u"Liberation Sans", false},
    {u"System", u"Liberation Sans", false},
    {u"", u"Liberation Sans", false},
};

// The first matching alias wins, and an unknown name passes through for fontconfig to resolve. The
// result may view the caller's own string, so that string must outlive it.
std::u16string_view family_for(std::u16string_view face) {
  for (const auto& a : kAliases)
    if (iequals(a.face, face)) return a.family;
  return face;
}

// Identifies a face by file and by its index within that file, since a collection holds several.
// The ordering is what std::map needs.
struct FaceKey {
  std::string file;
  int index = 0;
  bool operator<(const FaceKey& o) const { return std::tie(file, index) < std::tie(o.file, o.index); }
};

// The state shared by font lookups; text_mutex guards it. The faces belong to the engine, and
// callers must not release them.
struct Engine {
  // Null when FreeType did not start, in which case open_face finds nothing.
  FT_Library lib = nullptr;
  // A null entry records a file that could not be used, so it is not opened again.
  std::map<FaceKey, FT_Face> faces;
  // Keyed by family, bold and italic. add_font_folder clears it, because new files can change the
  // answers.
  std::map<std::tuple<std::u16string, bool, bool>, FaceKey> matches;
};

Engine& engine() {
  // Leaked on purpose: text may be measured from static destructors.
  static Engine* e = [] {
    auto* p = new Engine;
    if (FT_Init_FreeType(&p->lib)) p->lib = nullptr;
    FcInit();
    // An unset or empty variable adds no folder.
    if (const char* dir = std::getenv("PRINTHOST_FONT_DIR"); dir && *dir)
      FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(dir));
    return p;
  }();
  return *e;
}

FT_Face open_face(const FaceKey& k) {
  auto& e = engine();
  if (!e.lib) return nullptr;
  auto it = e.faces.find(k);
  if (it != e.faces.end()) return it->second;
  FT_Face f = nullptr;
  if (FT_New_Face(e.lib, k.file.c_str(), k.index, &f)) f = nullptr;
  // Fonts made of fixed bitmaps are turned away, because the code sizes a face to whatever pixel
  // height is asked for.
  if (f && !FT_IS_SCALABLE(f)) {
    FT_Done_Face(f);
    f = nullptr;
  }
  // Failures are stored too, as null, so a bad file costs one attempt.
  e.faces.emplace(k, f);
  return f;
}

// Asks fontconfig for the nearest scalable font, which need not belong to the family named. Weight
// is reduced to bold or regular; realise_uncached simulates a style that the found face lacks.
std::optional<FaceKey> match(std::u16string_view family, bool bold, bool italic) {
  auto& e = engine();
  const auto key = std::make_tuple(std::u16string(family), bold, italic);
  if (auto it = e.matches.find(key); it != e.matches.end()) return it->second;
  FcPattern* pat = FcPatternCreate();
  const std::string name = to_utf8(family);
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  // FcFontMatch expects both substitutions first: the configuration's rules and then the defaults
  // for fields left unset.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* found = FcFontMatch(nullptr, pat, &res);
  FcPatternDestroy(pat);
  std::optional<FaceKey> out;
  if (found) {
    FcChar8* file = nullptr;
    int index = 0;
    // The file string belongs to the found pattern, so it is copied into the FaceKey before the
    // pattern is destroyed.
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(found, FC_INDEX, 0, &index);
      out = FaceKey{reinterpret_cast<const char*>(file), index};
    }
    FcPatternDestroy(found);
  }
  // A failed match is not kept, so the next request asks fontconfig again.
  if (out) e.matches.emplace(key, *out);
  return out;
}

// Font units to pixels, rounded to the nearest: 1854 units at an em of 16 in a 2048-unit font are
// 14.48, so 14.
int scale(long v, int em, int upem) {
  return static_cast<int>(std::lround(static_cast<double>(v) * em / upem));
}

// Values in font units, before scaling; scale turns them into pixels for a given em. The descent
// is positive downward.
struct DesignMetrics {
  int upem = 2048;
  long win_ascent = 0;
  long win_descent = 0;
  long line_extra = 0;  // hhea line spacing beyond the win height
  long avg_width = 0;
  long max_width = 0;
  int weight = FW_NORMAL;
  bool fixed = false;
};

DesignMetrics design_metrics(FT_Face f) {
  DesignMetrics m;
  m.upem = f->units_per_EM ? f->units_per_EM : 2048;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(f, FT_SFNT_HHEA));
  // FreeType marks a missing OS/2 table with version 0xFFFF. Such a font, or one whose win heights
  // are both zero, falls back to the face's general ascender and descender.
  if (os2 && os2->version != 0xFFFF && (os2->usWinAscent || os2->usWinDescent)) {
    m.win_ascent = os2->usWinAscent;
    m.win_descent = os2->usWinDescent;
    m.avg_width = os2->xAvgCharWidth;
    m.weight = os2->usWeightClass ? os2->usWeightClass : FW_NORMAL;
  } else {
    m.win_ascent = f->ascender;
    // FreeType gives the descender as a negative number below the baseline, hence the sign change.
    m.win_descent = -f->descender;
  }
  // Without an average in the font, half the widest advance serves as an estimate.
  if (!m.avg_width) m.avg_width = f->max_advance_width / 2;
  m.max_width = f->bbox.xMax - f->bbox.xMin;
  // The spacing that hhea asks for beyond the win height, never negative. With 1854, -434 and a
  // gap of 67 the hhea line is 2355; a win height of 2288 leaves 67.
  if (hhea) m.line_extra = std::max<long>(0, (hhea->Ascender - hhea->Descender + hhea->Line_Gap) - (m.win_ascent + m.win_descent));
  m.fixed = FT_IS_FIXED_WIDTH(f);
  return m;
}

// The em that gives a cell (ascent plus descent) of the height asked for.
int em_for_cell(const DesignMetrics& m, double cell_height) {
  // A 16-pixel cell in a 2048-unit font with a win height of 2288 gives 14.32, so an em of 14.
  return static_cast<int>(std::lround(cell_height * m.upem / (m.win_ascent + m.win_descent)));
}

// A face's full name: the family, with the style unless it is the plain one.
std::u16string full_name(const std::u16string& family, const std::u16string& style) {
  return style.empty() || style == u"Regular" || style == u"Book" ? family : family + u" " + style;
}

// Sets the face and its scaled metrics; em_x, the weight and the LOGFONTW remain the caller's to
// fill.
void fill_realised(Realised& r, FT_Face f, const DesignMetrics& m, int em) {
  r.face = f;
  // An em of at least one pixel keeps a tiny height from asking FreeType for size zero.
  r.em = std::max(1, em);
  r.ascent = scale(m.win_ascent, r.em, m.upem);
  r.descent = scale(m.win_descent, r.em, m.upem);
  // What the cell has beyond the em. At an em of 14, win values of 1854 and 434 in a 2048-unit
  // font scale to 13 and 3, leaving 2. Taking it from the rounded values keeps the sum exact.
  r.internal_leading = r.ascent + r.descent - r.em;
  r.external_leading = scale(m.line_extra, r.em, m.upem);
  r.ave_width = scale(m.avg_width, r.em, m.upem);
  r.max_width = scale(m.max_width, r.em, m.upem);
  r.fixed_pitch = m.fixed;
}

}  // namespace

// Guards the engine, the shared faces and the glyph caches. It is not recursive: code that runs
// under it, such as a with_font callback, must not call a function that locks it again.
std::mutex& text_mutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

std::u32string code_points(std::u16string_view text) {
  std::u32string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // A high surrogate counts only with a low one right after it. D83D DE00 gives 0x10000 + 0xF400
    // + 0x200, which is 1F600, and the extra step skips the second half.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      out.push_back(0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      // A lone surrogate half still yields one character, so it is measured like the rest of the
      // text.
      out.push_back(0xFFFD);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool realise(const Dc& dc, Realised& out) {
  auto o = find_object(dc.state.font, OBJ_FONT);
  // A font handle that no longer resolves gives a zeroed LOGFONTW, whose zero height selects the
  // default 16-pixel cell.
  return realise(o ? o->font : LOGFONTW{}, dc.state, out);
}

namespace {

// A font as realised for one device size. Dialogs measure and draw with the
// same few fonts over and over; finding the face and reading its tables each
// time cost more than the text itself.
struct RealiseKey {
  // Logical heights and widths stay in here too, so two fonts that reach the same device size by
  // different mappings get separate entries.
  LOGFONTW lf{};
  // Device pixels without a sign; whether it means the em or the cell is read from the sign of
  // lfHeight.
  int height = 0;
  int width = 0;
  bool flipped = false;
  bool operator==(const RealiseKey& o) const {
    // Compares the LOGFONTW byte by byte, so leftovers behind the face name would tell equal fonts
    // apart; realise blanks them first.
    return std::memcmp(&lf, &o.lf, sizeof lf) == 0 && height == o.height && width == o.width && flipped == o.flipped;
  }
};

struct RealiseKeyHash {
  size_t operator()(const RealiseKey& k) const {
    // FNV-1a over the members one at a time. Hashing the whole struct would take in padding bytes
    // after the bool, which can differ between equal keys.
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](const void* p, size_t n) {
      for (const auto* b = static_cast<const unsigned char*>(p); n--; ++b) h = (h ^ *b) * 1099511628211ull;
    };
    mix(&k.lf, sizeof k.lf);
    mix(&k.height, sizeof k.height);
    mix(&k.width, sizeof k.width);
    mix(&k.flipped, sizeof k.flipped);
    return static_cast<size_t>(h);
  }
};

// Bounded: a program that makes fonts of ever new sizes must not grow it.
constexpr size_t kRealisedCacheMax = 256;

// Has its own mutex, taken after text_mutex where both are held, as in add_font_folder. Keep that
// order to avoid a deadlock.
struct RealisedCache {
  std::mutex mu;
  std::unordered_map<RealiseKey, Realised, RealiseKeyHash> fonts;
};

RealisedCache& realised_cache() {
  static auto* cache = new RealisedCache;
  return *cache;
}

// h and w are unsigned device pixels; the LOGFONTW supplies their meaning and the style. Returns
// false when neither the wanted family nor the fallback leads to a usable face.
bool realise_uncached(const LOGFONTW& lf, int h, int w, bool flipped, Realised& out) {
  out = Realised{};
  out.lf = lf;
  const std::u16string face_name(from_fixed(std::span<const char16_t>(lf.lfFaceName)));
  const bool bold = lf.lfWeight >= FW_SEMIBOLD;
  const bool italic = lf.lfItalic != 0;
  auto key = match(family_for(face_name), bold, italic);
  // Reached when fontconfig names no file for the family, not when it merely picks a different
  // one.
  if (!key) key = match(u"Liberation Sans", bold, italic);
  FT_Face f = key ? open_face(*key) : nullptr;
  if (!f) return false;
  const DesignMetrics m = design_metrics(f);
  int em;
  // A negative lfHeight asks for the em itself, a positive one for the whole cell, and zero for a
  // cell of 16 pixels. In a font with a win height of 2288 on 2048 units, 16 means an em of 16 or
  // of 14 depending on the sign.
  if (lf.lfHeight < 0)
    em = h;
  else if (lf.lfHeight > 0)
    em = em_for_cell(m, h);
  else
    em = em_for_cell(m, 16);
  fill_realised(out, f, m, em);
  out.em_x = out.em;
  // lfWidth asks for an average character width, so the horizontal em is worked back from it: 8
  // pixels with an average of 1000 units in a 2000-unit font need an em of 16.
  if (lf.lfWidth != 0 && m.avg_width > 0)
    out.em_x = std::max(1, static_cast<int>(std::lround(static_cast<double>(w) * m.upem / m.avg_width)));
  // Bold and slant are simulated where the face found lacks them; doing it for a face that has the
  // style would apply it twice.
  out.embolden = bold && !(f->style_flags & FT_STYLE_FLAG_BOLD);
  out.oblique = italic && !(f->style_flags & FT_STYLE_FLAG_ITALIC);
  out.weight = lf.lfWeight ? lf.lfWeight : m.weight;
  // lfEscapement counts tenths of a degree, so 900 becomes 90 degrees, or about 1.571 radians.
  out.angle = lf.lfEscapement / 10.0 * M_PI / 180.0;
  // A y axis that grows upward turns the text the other way on the device.
  if (flipped) out.angle = -out.angle;
  out.family = f->family_name ? to_utf16(f->family_name) : u"";
  return true;
}

}  // namespace

// Callers hold copies of Realised, so clearing the map leaves none of them dangling. The faces
// themselves stay open.
void forget_realised_fonts() {
  RealisedCache& cache = realised_cache();
  std::lock_guard lk(cache.mu);
  cache.fonts.clear();
}

// Builds a key from the font and its device size, answers from the cache if it can, and otherwise
// realises the font and stores a copy. The cache lock is not held during the slow part.
bool realise(const LOGFONTW& lf, const DcState& state, Realised& out) {
  RealiseKey key;
  key.lf = lf;
  // What follows the face name's terminator is not part of the font.
  const auto name = std::span<WCHAR>(key.lf.lfFaceName);
  const auto end = std::find(name.begin(), name.end(), u'\0');
  std::fill(end, name.end(), u'\0');
  // The mapping is applied before the lookup, so a change of extents leads to a different entry
  // and not to a stale size.
  key.height = height_to_device(state, std::abs(lf.lfHeight));
  key.width = lf.lfWidth != 0 ? width_to_device(state, std::abs(lf.lfWidth)) : 0;
  // The y axis runs upward when the two vertical extents differ in sign, as with a window of 254
  // and a viewport of -96.
  key.flipped = (state.viewport_ext.cy < 0) != (state.window_ext.cy < 0);

  RealisedCache& cache = realised_cache();
  {
    std::lock_guard lk(cache.mu);
    if (auto it = cache.fonts.find(key); it != cache.fonts.end()) {
      out = it->second;
      // The stored LOGFONTW came from whichever caller was first; this one gets its own back.
      out.lf = lf;
      return true;
    }
  }
  // A failure is not stored, so a font that becomes available later can be found.
  if (!realise_uncached(lf, key.height, key.width, key.flipped, out)) return false;
  std::lock_guard lk(cache.mu);
  // The cache is emptied whole at its limit, which needs no record of use; fonts still wanted are
  // realised again.
  if (cache.fonts.size() >= kRealisedCacheMax) cache.fonts.clear();
  cache.fonts.try_emplace(key, out);
  return true;
}

// Call this before loading glyphs. The face is shared, so it still has the size and transform of
// its last user, and both are set afresh here.
void apply_size(const Realised& r) {
  FT_Set_Pixel_Sizes(r.face, static_cast<FT_UInt>(r.em_x), static_cast<FT_UInt>(r.em));
  FT_Set_Transform(r.face, nullptr, nullptr);
}

// Gives 0 when the font has no glyph for the character.
FT_UInt glyph_of(const Realised& r, char32_t c) { return FT_Get_Char_Index(r.face, c); }

namespace {

// A glyph of a face at a size with its simulations. Faces stay open for the
// life of the process, so a face's address names it.
struct GlyphKey {
  // Together with both ems and the two flags this names one rendered form of a glyph.
  FT_Face face;
  int em_x;
  int em;
  FT_UInt glyph;
  bool embolden;
  bool oblique;
  bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
  size_t operator()(const GlyphKey& k) const {
    size_t h = std::hash<const void*>{}(k.face);
    // The two flags share one number: embolden counts 2 and oblique 1, so the four combinations
    // hash differently.
    for (const size_t v : {size_t(k.em_x), size_t(k.em), size_t(k.glyph), size_t(k.embolden) << 1 | size_t(k.oblique)})
      h = (h ^ v) * 1099511628211ull;
    return h;
  }
};

template <class Value>
using GlyphCache = std::unordered_map<GlyphKey, Value, GlyphKeyHash>;

// Enough for every glyph a session of dialogs shows; dropped whole beyond.
constexpr size_t kGlyphCacheMax = 20000;

// Finds or creates the entry for key; fresh tells the caller that it must fill the value. The
// reference stays valid until a later call empties the cache, so it should not be kept across
// lookups of other glyphs.
template <class Value>
Value& cached(GlyphCache<Value>& cache, const GlyphKey& key, bool& fresh) {
  // A key already present does not trigger the clearing, so a full cache still answers for what it
  // holds.
  if (cache.size() >= kGlyphCacheMax && !cache.contains(key)) cache.clear();
  auto [it, inserted] = cache.try_emplace(key);
  fresh = inserted;
  return it->second;
}

}  // namespace

// Needs apply_size for r first and text_mutex held, since a miss loads the glyph into the shared
// face.
int advance_of(const Realised& r, FT_UInt glyph) {
  static auto* advances = new GlyphCache<int>;
  bool fresh = false;
  // The flags are left false because the stored advance is the plain one; the extra pixel for bold
  // is added on return, and both forms share the entry.
  int& adv = cached(*advances, GlyphKey{r.face, r.em_x, r.em, glyph, false, false}, fresh);
  // FreeType's advance is in 64ths of a pixel, and adding 32 before the shift rounds it: 600
  // becomes 632 >> 6, which is 9. A glyph that does not load is remembered with width 0.
  if (fresh)
    adv = FT_Load_Glyph(r.face, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO)
              ? 0
              : static_cast<int>((r.face->glyph->advance.x + 32) >> 6);
  // Emboldening widens each glyph by a pixel, as the OS's simulated bold does.
  return adv && r.embolden ? adv + 1 : adv;
}

// Needs the same preparation as advance_of. The image lives in the cache, so use it before asking
// for another glyph.
const GlyphImage& glyph_image(const Realised& r, FT_UInt glyph) {
  static auto* images = new GlyphCache<GlyphImage>;
  bool fresh = false;
  GlyphImage& image = cached(*images, GlyphKey{r.face, r.em_x, r.em, glyph, r.embolden, r.oblique}, fresh);
  // A glyph that fails to load leaves its empty image in the cache and is not tried again.
  if (!fresh || FT_Load_Glyph(r.face, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO)) return image;
  FT_GlyphSlot slot = r.face->glyph;
  // Both simulations work on the outline, so they must come before the rendering.
  if (r.oblique) FT_GlyphSlot_Oblique(slot);
  if (r.embolden) FT_GlyphSlot_Embolden(slot);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO)) return image;
  const FT_Bitmap& b = slot->bitmap;
  image.left = slot->bitmap_left;
  image.top = slot->bitmap_top;
  image.width = b.width;
  image.rows = b.rows;
  // FreeType's pitch can be negative to show the direction of the rows; the copy is kept with a
  // positive pitch.
  image.pitch = b.pitch < 0 ? -b.pitch : b.pitch;
  // The pixels are copied because the slot's buffer is reused when the next glyph is loaded.
  image.bits.resize(static_cast<size_t>(image.pitch) * b.rows);
  for (unsigned row = 0; row < b.rows; ++row)
    std::memcpy(image.bits.data() + static_cast<size_t>(row) * static_cast<size_t>(image.pitch),
                b.buffer + static_cast<ptrdiff_t>(row) * b.pitch, static_cast<size_t>(image.pitch));
  return image;
}

}  // namespace platform::gdi

namespace platform {

// One HFONT per combination of arguments, shared by the callers that ask for it. The lock covers
// lookup and creation, so two threads cannot create the same font twice.
HFONT shared_font(std::u16string_view face, int point_size, int weight, bool italic, BYTE charset) {
  static std::mutex mu;
  static auto* cache = new std::map<std::tuple<std::u16string, int, int, bool, BYTE>, HFONT>;
  std::lock_guard lk(mu);
  // The key holds the arguments as given, so a size of 0 and a size of 8 have separate entries
  // although both give 8 points.
  const auto key = std::make_tuple(std::u16string(face), point_size, weight, italic, charset);
  if (auto it = cache->find(key); it != cache->end()) return it->second;
  LOGFONTW lf{};
  // Points to pixels at 96 dpi, negative to ask for the em height: 8 points are 10.67 pixels, so
  // -11.
  lf.lfHeight = -MulDiv(point_size ? point_size : 8, 96, 72);
  lf.lfWeight = weight ? weight : FW_NORMAL;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfCharSet = charset;
  copy_to_fixed(std::span<WCHAR>(lf.lfFaceName), face);
  HFONT f = CreateFontIndirectW(&lf);
  // Dialogs keep their font for the life of the process; it is never deleted.
  if (auto o = gdi::find_object(f, OBJ_FONT)) o->stock = true;
  cache->emplace(key, f);
  return f;
}

}  // namespace platform

namespace platform {

// Adds the folder's fonts and drops the answers they may change, with text_mutex held so that no
// lookup runs in between.
bool add_font_folder(const std::filesystem::path& dir) {
  std::lock_guard lk(gdi::text_mutex());
  // The first call to engine starts fontconfig, which has to happen before a folder is added.
  auto& e = gdi::engine();
  if (!FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(dir.c_str()))) return false;
  // A family asked for before may now be one of the new fonts.
  e.matches.clear();
  gdi::forget_realised_fonts();
  return true;
}

// Not in an unnamed namespace: SystemParametersInfoW below reads them.
std::mutex& icon_title_lock();
std::u16string& icon_title_face();

std::mutex& icon_title_lock() {
  static std::mutex* m = new std::mutex;
  return *m;
}

// Returns the string itself, so hold icon_title_lock for as long as the reference is used.
std::u16string& icon_title_face() {
  static auto* face = new std::u16string(u"DejaVu Sans");
  return *face;
}

void set_icon_title_face(std::u16string_view face) {
  std::lock_guard lk(icon_title_lock());
  icon_title_face() = face.empty() ? std::u16string(u"DejaVu Sans") : std::u16string(face);
}

}  // namespace platform

// Answers two questions, the work area and the icon title font; other actions fail with
// ERROR_INVALID_PARAMETER. For the font, uiParam must be exactly the size of a LOGFONTW.
BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT) {
  if (uiAction == SPI_GETWORKAREA && pvParam) {
    // The work area is the full screen, with nothing set aside at its edges.
    const RECT work{0, 0, kScreenWidth, kScreenHeight};
    std::memcpy(pvParam, &work, sizeof work);
    return TRUE;
  }
  if (uiAction != SPI_GETICONTITLELOGFONT || !pvParam || uiParam != sizeof(LOGFONTW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  LOGFONTW lf{};
  // Nine points at 96 dpi, an em of 12 pixels.
  lf.lfHeight = -MulDiv(9, 96, 72);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  {
    // Held during the copy because set_icon_title_face may replace the string from another thread.
    std::lock_guard lk(platform::icon_title_lock());
    platform::copy_to_fixed(std::span<WCHAR>(lf.lfFaceName), platform::icon_title_face());
  }
  std::memcpy(pvParam, &lf, sizeof lf);
  return TRUE;
}

using namespace platform::gdi;
using namespace platform;

namespace {

// Device lengths back to logical ones, without a sign. In MM_LOMETRIC, 96 pixels give 254 units.
LONG log_h(const DcState& s, int v) { return std::abs(MulDiv(v, s.window_ext.cy, s.viewport_ext.cy)); }
LONG log_w(const DcState& s, int v) { return std::abs(MulDiv(v, s.window_ext.cx, s.viewport_ext.cx)); }

void fill_text_metrics(const Realised& r, const DcState& s, TEXTMETRICW& tm) {
  tm = TEXTMETRICW{};
  tm.tmAscent = log_h(s, r.ascent);
  tm.tmDescent = log_h(s, r.descent);
  // Summed after the conversion; converting the total separately could round to a height that
  // differs from ascent plus descent.
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = log_h(s, r.internal_leading);
  tm.tmExternalLeading = log_h(s, r.external_leading);
  tm.tmAveCharWidth = log_w(s, r.ave_width);
  tm.tmMaxCharWidth = log_w(s, r.max_width);
  tm.tmWeight = r.weight;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  // The character range is a fixed answer and is not read from the font.
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFFFC;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = r.lf.lfItalic ? 0xFF : 0;
  tm.tmUnderlined = r.lf.lfUnderline ? 0xFF : 0;
  tm.tmStruckOut = r.lf.lfStrikeOut ? 0xFF : 0;
  // TMPF_FIXED_PITCH set means a variable pitch, as the OS has it.
  tm.tmPitchAndFamily = static_cast<BYTE>(TMPF_TRUETYPE | TMPF_VECTOR | (r.fixed_pitch ? 0 : TMPF_FIXED_PITCH) |
                                          (r.fixed_pitch ? FF_MODERN : FF_SWISS));
  // DEFAULT_CHARSET is a request and not a charset a font can have, so it is reported as
  // ANSI_CHARSET.
  tm.tmCharSet = r.lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : r.lf.lfCharSet;
}

// The common frame of the metric calls: find the DC, lock, realise its font, size the face, then
// run f. text_mutex is held throughout f, because another thread could otherwise resize the shared
// face between two glyphs.
template <class F>
BOOL with_font(HDC dc, F&& f) {
  auto d = dc_or_fail(dc);
  if (!d) return FALSE;
  std::lock_guard lk(text_mutex());
  Realised r;
  if (!realise(*d, r)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  apply_size(r);
  return f(*d, r);
}

}  // namespace

BOOL GetTextMetricsW(HDC dc, LPTEXTMETRICW metrics) {
  if (!metrics) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return with_font(dc, [&](Dc& d, Realised& r) {
    fill_text_metrics(r, d.state, *metrics);
    return TRUE;
  });
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size) {
  if (!size || count < 0 || (!text && count > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return with_font(dc, [&](Dc& d, Realised& r) {
    // The widths are added in device pixels and converted once at the end, so rounding does not
    // build up with the length of the text.
    int w = 0;
    // A surrogate pair counts as one character here, although count is in UTF-16 units. Empty text
    // has width 0 but still the font's height.
    for (char32_t c : code_points(std::u16string_view(text ? text : u"", static_cast<size_t>(count))))
      w += advance_of(r, glyph_of(r, c));
    size->cx = log_w(d.state, w);
    size->cy = log_h(d.state, r.ascent + r.descent);
    return TRUE;
  });
}

namespace {

// A, B and C of one glyph in logical units; false for a glyph the font does
// not have (glyph 0 is the font's own missing-character glyph).
bool abc_of(const Dc& d, const Realised& r, FT_UInt g, ABC& out) {
  if (g >= static_cast<FT_UInt>(r.face->num_glyphs) ||
      FT_Load_Glyph(r.face, g, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO))
    return false;
  const FT_Glyph_Metrics& gm = r.face->glyph->metrics;
  // The left edge is rounded down and the right edge up, so the box covers the whole glyph. A
  // bearing of 70 and a width of 500, in 64ths, give A = 1 and B = 9 - 1 = 8.
  const int a = static_cast<int>(std::floor(gm.horiBearingX / 64.0));
  const int b = static_cast<int>(std::ceil((gm.horiBearingX + gm.width) / 64.0)) - a;
  // Comes after a and b are worked out: on a cache miss it loads the glyph again, and gm refers to
  // that same slot.
  const int adv = advance_of(r, g);
  // Converted without log_w, which would drop the sign; A is negative for a glyph that reaches
  // left of the pen.
  out.abcA = MulDiv(a, d.state.window_ext.cx, d.state.viewport_ext.cx);
  out.abcB = static_cast<UINT>(log_w(d.state, b));
  // C takes what remains, so that A + B + C equals the logical advance exactly whatever the
  // rounding did.
  out.abcC = log_w(d.state, adv) - out.abcA - static_cast<int>(out.abcB);
  return true;
}

}  // namespace

BOOL GetCharABCWidthsW(HDC dc, UINT first, UINT last, ABC* abc) {
  if (!abc || last < first) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return with_font(dc, [&](Dc& d, Realised& r) -> BOOL {
    // The range includes both ends, so abc needs last - first + 1 entries. One missing character
    // fails the whole call, and entries before it have already been written.
    for (UINT c = first; c <= last; ++c)
      if (const FT_UInt g = glyph_of(r, c); g == 0 || !abc_of(d, r, g, abc[c - first])) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
    return TRUE;
  });
}

BOOL GetCharABCWidthsI(HDC dc, UINT first, UINT count, const WORD* glyphs, ABC* abc) {
  if (!abc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return with_font(dc, [&](Dc& d, Realised& r) -> BOOL {
    // Works on glyph numbers, from the list or counted up from first when there is none. Glyph 0
    // is accepted here, unlike in GetCharABCWidthsW.
    for (UINT k = 0; k < count; ++k)
      if (!abc_of(d, r, glyphs ? glyphs[k] : first + k, abc[k])) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
    return TRUE;
  });
}

BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, INT* widths) {
  if (!widths || last < first) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return with_font(dc, [&](Dc& d, Realised& r) {
    // A character the font lacks gets the width of glyph 0 and does not fail the call.
    for (UINT c = first; c <= last; ++c) widths[c - first] = log_w(d.state, advance_of(r, glyph_of(r, c)));
    return TRUE;
  });
}

int GetTextFaceW(HDC dc, int count, LPWSTR face) {
  int n = 0;
  with_font(dc, [&](Dc&, Realised& r) {
    const std::u16string name(from_fixed(std::span<const char16_t>(r.lf.lfFaceName)));
    // The name the program asked for is preferred, so a font selected as Arial answers Arial and
    // not the family standing in for it.
    const std::u16string& shown = name.empty() ? r.family : name;
    if (!face) {
      // Without a buffer the answer is the size needed, terminator included; with one, it is the
      // length copied, without it.
      n = static_cast<int>(shown.size()) + 1;
      return TRUE;
    }
    if (count <= 0) return FALSE;
    copy_to_fixed(std::span<WCHAR>(face, static_cast<size_t>(count)), shown);
    n = static_cast<int>(str_len(face));
    return TRUE;
  });
  return n;
}

// Reads the charset from the logical font alone, so neither a face nor text_mutex is needed.
int GetTextCharset(HDC dc) {
  auto d = find_dc(dc);
  if (!d) return DEFAULT_CHARSET;
  auto o = find_object(d->state.font, OBJ_FONT);
  const BYTE cs = o ? o->font.lfCharSet : ANSI_CHARSET;
  return cs == DEFAULT_CHARSET ? ANSI_CHARSET : cs;
}

// Answers in three ways: without a buffer, the size needed; with room for the record alone, the
// record without names; with enough room, the record followed by its four strings. A result of 0
// means failure.
UINT GetOutlineTextMetricsW(HDC dc, UINT size, OUTLINETEXTMETRICW* out) {
  UINT result = 0;
  with_font(dc, [&](Dc& d, Realised& r) -> BOOL {
    FT_Face f = r.face;
    const DesignMetrics m = design_metrics(f);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(f, FT_SFNT_HHEA));
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(f, FT_SFNT_POST));
    const std::u16string family = f->family_name ? to_utf16(f->family_name) : u"";
    const std::u16string style = f->style_name ? to_utf16(f->style_name) : u"";
    const std::u16string full = full_name(family, style);
    // The order must match slots below: family, face, style and full name.
    const std::u16string names[4] = {family, full, style, full};
    UINT need = sizeof(OUTLINETEXTMETRICW);
    for (const auto& n : names) need += static_cast<UINT>((n.size() + 1) * sizeof(WCHAR));
    if (!out) {
      result = need;
      return TRUE;
    }
    if (size < sizeof(OUTLINETEXTMETRICW)) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    // log_h returns a size without a sign, so the sign is put back for values below the baseline:
    // -434 units at an em of 14 in a 2048-unit font come out as -3 when the mapping is one to one.
    auto sc = [&](long v) { return log_h(d.state, scale(v, r.em, m.upem)) * (v < 0 ? -1 : 1); };
    OUTLINETEXTMETRICW o{};
    o.otmSize = need;
    fill_text_metrics(r, d.state, o.otmTextMetrics);
    if (os2 && os2->version != 0xFFFF) {
      std::memcpy(&o.otmPanoseNumber, os2->panose, sizeof(PANOSE));
      o.otmfsSelection = os2->fsSelection;
      o.otmfsType = static_cast<UINT>(os2->fsType);
      o.otmAscent = sc(os2->sTypoAscender);
      o.otmDescent = sc(os2->sTypoDescender);
      o.otmLineGap = static_cast<UINT>(sc(os2->sTypoLineGap));
      // Cap height and x-height exist from version 2 of the OS/2 table; older tables get the
      // typographic ascender and half of it.
      o.otmsCapEmHeight = static_cast<UINT>(sc(os2->version >= 2 ? os2->sCapHeight : os2->sTypoAscender));
      o.otmsXHeight = static_cast<UINT>(sc(os2->version >= 2 ? os2->sxHeight : os2->sTypoAscender / 2));
      o.otmptSubscriptSize = POINT{sc(os2->ySubscriptXSize), sc(os2->ySubscriptYSize)};
      o.otmptSubscriptOffset = POINT{sc(os2->ySubscriptXOffset), sc(os2->ySubscriptYOffset)};
      o.otmptSuperscriptSize = POINT{sc(os2->ySuperscriptXSize), sc(os2->ySuperscriptYSize)};
      o.otmptSuperscriptOffset = POINT{sc(os2->ySuperscriptXOffset), sc(os2->ySuperscriptYOffset)};
      o.otmsStrikeoutSize = static_cast<UINT>(sc(os2->yStrikeoutSize));
      o.otmsStrikeoutPosition = sc(os2->yStrikeoutPosition);
    }
    o.otmsCharSlopeRise = 1;
    o.otmsCharSlopeRun = 0;
    // The angle is 16.16 fixed-point degrees and is reported in tenths, so -12 degrees gives -120;
    // the shift drops the fraction.
    o.otmItalicAngle = post ? static_cast<int>(post->italicAngle >> 16) * 10 : 0;
    o.otmEMSquare = static_cast<UINT>(m.upem);
    o.otmrcFontBox = RECT{sc(f->bbox.xMin), sc(f->bbox.yMax), sc(f->bbox.xMax), sc(f->bbox.yMin)};
    if (hhea) {
      o.otmMacAscent = sc(hhea->Ascender);
      o.otmMacDescent = sc(hhea->Descender);
      o.otmMacLineGap = static_cast<UINT>(sc(hhea->Line_Gap));
    }
    o.otmusMinimumPPEM = 9;
    if (post) {
      o.otmsUnderscoreSize = sc(post->underlineThickness);
      o.otmsUnderscorePosition = sc(post->underlinePosition);
    }
    if (size < need) {
      // Room for the record only: no names.
      std::memcpy(out, &o, sizeof o);
      result = sizeof(OUTLINETEXTMETRICW);
      return TRUE;
    }
    auto* base = reinterpret_cast<unsigned char*>(out);
    // The strings follow the record, and the name fields receive offsets from its start, although
    // their type is a pointer.
    size_t at = sizeof(OUTLINETEXTMETRICW);
    LPSTR* slots[4] = {&o.otmpFamilyName, &o.otmpFaceName, &o.otmpStyleName, &o.otmpFullName};
    for (int i = 0; i < 4; ++i) {
      *slots[i] = reinterpret_cast<LPSTR>(at);
      std::memcpy(base + at, names[i].c_str(), (names[i].size() + 1) * sizeof(WCHAR));
      at += (names[i].size() + 1) * sizeof(WCHAR);
    }
    // Copied last, because the loop above is what fills in the name offsets.
    std::memcpy(out, &o, sizeof o);
    result = need;
    return TRUE;
  });
  return result;
}

namespace {

// Where a face's own data starts in its font file, and the file's size. A
// face of a collection starts at its own offset table; a lone font at 0.
struct FaceSpan {
  FT_ULong start = 0;
  FT_ULong file_size = 0;
  bool collection = false;
};

// Asks FreeType for the raw file, using tag 0, and looks for a collection header at its start.
// Gives nothing when the file cannot be read or its numbers do not fit its size.
std::optional<FaceSpan> face_span(FT_Face f) {
  FT_ULong size = 0;
  if (FT_Load_Sfnt_Table(f, 0, 0, nullptr, &size)) return std::nullopt;
  FaceSpan span{0, size, false};
  unsigned char raw[sizeof(TtcHeader)];
  FT_ULong n = sizeof raw;
  // A file too short to hold a collection header is taken as a lone font; the check also keeps the
  // subtraction further down from wrapping.
  if (size < sizeof raw || FT_Load_Sfnt_Table(f, 0, 0, raw, &n)) return span;
  TtcHeader header;
  std::memcpy(&header, raw, sizeof header);
  if (font_table_tag(header.tag) != kCollectionTag) return span;
  // FreeType opened this face from the same header, but its file can change
  // under a running process: every number is checked again.
  const auto index = static_cast<FT_ULong>(f->face_index & 0xFFFF);
  // The index must be below the font count and also below the number of 4-byte offsets that fit in
  // the file, as the count itself comes from the file.
  if (index >= header.numFonts.get() || index >= (size - sizeof header) / 4) return std::nullopt;
  unsigned char at[4];
  n = sizeof at;
  // The table of offsets, one for each face, starts right after the header.
  if (FT_Load_Sfnt_Table(f, 0, static_cast<FT_Long>(sizeof header + 4 * index), at, &n)) return std::nullopt;
  Be<uint32_t> offset;
  std::memcpy(&offset, at, sizeof at);
  if (offset.get() >= size) return std::nullopt;
  return FaceSpan{offset.get(), size, true};
}

}  // namespace

// Copies bytes of one table, of the face's file data or of a whole collection. The result starts
// as GDI_ERROR, so a failure on the way, an unknown DC included, reports it.
DWORD GetFontData(HDC dc, DWORD table, DWORD offset, LPVOID buffer, DWORD size) {
  DWORD result = GDI_ERROR;
  with_font(dc, [&](Dc&, Realised& r) -> BOOL {
    // Tag 0 reads the font file itself; in FreeType it counts from the start
    // of the file, which for a face of a collection is the collection header.
    FT_ULong tag = 0;
    FT_ULong start = 0;
    FT_ULong length = 0;
    if (table == 0 || table == kCollectionTag) {
      const auto span = face_span(r.face);
      if (!span || (table == kCollectionTag && !span->collection)) {
        SetLastError(ERROR_NOT_FOUND);
        return FALSE;
      }
      // Table 0 starts at the face's own offset table, while the collection tag starts at the
      // file's first byte; both run to the end of the file.
      start = table == 0 ? span->start : 0;
      length = span->file_size - start;
    } else {
      // The tag comes as the four bytes in file order read little-endian.
      tag = ((table & 0xFFu) << 24) | ((table & 0xFF00u) << 8) | ((table >> 8) & 0xFF00u) | (table >> 24);
      if (FT_Load_Sfnt_Table(r.face, tag, 0, nullptr, &length)) {
        SetLastError(ERROR_NOT_FOUND);
        return FALSE;
      }
    }
    // An offset equal to the length is allowed and leaves 0 bytes to read.
    if (offset > length) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    const FT_ULong avail = length - offset;
    if (!buffer) {
      result = static_cast<DWORD>(avail);
      return TRUE;
    }
    // A buffer larger than the rest of the data is not an error; the result says how many bytes
    // were copied.
    FT_ULong n = std::min<FT_ULong>(avail, size);
    // FreeType takes a length of 0 as a question for the table's size.
    if (n > 0 && FT_Load_Sfnt_Table(r.face, tag, static_cast<FT_Long>(start + offset), static_cast<FT_Byte*>(buffer), &n)) {
      SetLastError(ERROR_READ_FAULT);
      return FALSE;
    }
    result = static_cast<DWORD>(n);
    return TRUE;
  });
  return result;
}

namespace {

struct ListedFont {
  std::u16string family;
  std::u16string style;
  std::string file;
  int index = 0;
  bool bold = false;
  bool italic = false;
  bool cff = false;
};

// Lists the scalable fonts fontconfig knows, in a fixed order. Needs text_mutex and a started
// engine; enumerate sees to both.
std::vector<ListedFont> installed_fonts() {
  FcPattern* pat = FcPatternCreate();
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_FILE, FC_INDEX, FC_FONTFORMAT, nullptr);
  FcFontSet* set = FcFontList(nullptr, pat, os);
  std::vector<ListedFont> out;
  for (int i = 0; set && i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    FcChar8 *fam = nullptr, *style = nullptr, *file = nullptr, *format = nullptr;
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, index = 0;
    // Without a family or a file a font could be neither named nor opened, so it is left out.
    if (FcPatternGetString(p, FC_FAMILY, 0, &fam) != FcResultMatch || FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch)
      continue;
    FcPatternGetString(p, FC_STYLE, 0, &style);
    FcPatternGetString(p, FC_FONTFORMAT, 0, &format);
    FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(p, FC_SLANT, 0, &slant);
    FcPatternGetInteger(p, FC_INDEX, 0, &index);
    const std::string fmt = format ? reinterpret_cast<const char*>(format) : "";
    // Other font formats are skipped, since enumerate reports what is listed as TrueType or
    // PostScript-flavoured OpenType.
    if (fmt != "TrueType" && fmt != "CFF") continue;
    ListedFont f;
    f.family = to_utf16(reinterpret_cast<const char*>(fam));
    f.style = style ? to_utf16(reinterpret_cast<const char*>(style)) : u"Regular";
    f.file = reinterpret_cast<const char*>(file);
    f.index = index;
    f.bold = weight >= FC_WEIGHT_BOLD;
    f.italic = slant != FC_SLANT_ROMAN;
    f.cff = fmt == "CFF";
    out.push_back(std::move(f));
  }
  // Freed after the loop because the strings read from its patterns point into it; ListedFont
  // holds copies.
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  // The same order every time, whatever order the cache lists files in.
  std::sort(out.begin(), out.end(), [](const ListedFont& a, const ListedFont& b) {
    // Sorting by family first puts a family's styles side by side, which enumerate relies on to
    // visit each family once. False sorts before true, so the plain style leads.
    return std::tie(a.family, a.bold, a.italic, a.style, a.file) < std::tie(b.family, b.bold, b.italic, b.style, b.file);
  });
  return out;
}

// Works in two steps: the list of calls is gathered under text_mutex, then proc is called for each
// entry with the lock released. Returns the last answer of proc, or 1 when it was never called.
int enumerate(const LOGFONTW* filter, FONTENUMPROCW proc, LPARAM lparam, bool one_per_family) {
  const std::u16string wanted(filter ? from_fixed(std::span<const char16_t>(filter->lfFaceName)) : u"");
  // Does not filter the fonts; it is the charset reported for each of them.
  const BYTE charset = filter && filter->lfCharSet != DEFAULT_CHARSET ? filter->lfCharSet : ANSI_CHARSET;
  std::vector<std::pair<std::u16string, ListedFont>> calls;  // face name shown, font
  {
    std::lock_guard lk(text_mutex());
    engine();
    const auto fonts = installed_fonts();
    auto styles_of = [&](std::u16string_view family) {
      std::vector<ListedFont> v;
      for (const auto& f : fonts)
        if (f.family == family) v.push_back(f);
      return v;
    };
    auto add_family = [&](const std::u16string& shown, const std::vector<ListedFont>& styles) {
      if (styles.empty()) return;
      if (!one_per_family) {
        for (const auto& s : styles) calls.emplace_back(shown, s);
        return;
      }
      // Picks the style that is neither bold nor italic, or the first in order when the family has
      // none.
      auto regular = std::find_if(styles.begin(), styles.end(), [](const ListedFont& f) { return !f.bold && !f.italic; });
      calls.emplace_back(shown, regular != styles.end() ? *regular : styles.front());
    };
    if (wanted.empty()) {
      std::u16string last;
      for (const auto& f : fonts)
        if (f.family != last) {
          last = f.family;
          add_family(f.family, styles_of(f.family));
        }
      for (const auto& a : kAliases)
        if (a.enumerated) add_family(std::u16string(a.face), styles_of(a.family));
    } else {
      // Face names match without regard to case, as the OS's do; the call
      // reports the family's own spelling.
      const auto named = std::find_if(fonts.begin(), fonts.end(),
                                      [&](const ListedFont& f) { return platform::iequals_ascii(f.family, wanted); });
      // An installed family takes precedence over an alias of the same name.
      if (named != fonts.end()) {
        const std::u16string family = named->family;
        add_family(family, styles_of(family));
      } else {
        for (const auto& a : kAliases)
          if (a.enumerated && platform::iequals_ascii(a.face, wanted)) add_family(std::u16string(a.face), styles_of(a.family));
      }
    }
  }
  int last = 1;
  for (const auto& [shown, f] : calls) {
    ENUMLOGFONTEXW elf{};
    NEWTEXTMETRICEXW ntm{};
    {
      std::lock_guard lk(text_mutex());
      // The lock was released since the list was made, so the face is looked up again; one that
      // cannot be opened is skipped.
      FT_Face face = open_face(FaceKey{f.file, f.index});
      if (!face) continue;
      const DesignMetrics m = design_metrics(face);
      Realised r;
      // The metrics are given for a 16-pixel cell, the size realise uses when no height is asked
      // for.
      fill_realised(r, face, m, em_for_cell(m, 16));
      r.weight = f.bold ? FW_BOLD : FW_NORMAL;
      r.lf.lfItalic = f.italic;
      r.lf.lfCharSet = charset;
      DcState identity;
      fill_text_metrics(r, identity, ntm.ntmTm);
      ntm.ntmTm.ntmFlags = (f.italic ? NTM_ITALIC : 0) | (f.bold ? NTM_BOLD : 0) | (!f.italic && !f.bold ? NTM_REGULAR : 0) |
                           (f.cff ? NTM_PS_OPENTYPE : NTM_TT_OPENTYPE);
      ntm.ntmTm.ntmSizeEM = static_cast<UINT>(m.upem);
      ntm.ntmTm.ntmCellHeight = static_cast<UINT>(m.win_ascent + m.win_descent);
      ntm.ntmTm.ntmAvgWidth = static_cast<UINT>(m.avg_width);
      ntm.ntmFontSig.fsCsb[0] = 1;  // Latin 1
      elf.elfLogFont.lfHeight = ntm.ntmTm.tmHeight;
      elf.elfLogFont.lfWidth = ntm.ntmTm.tmAveCharWidth;
      elf.elfLogFont.lfWeight = r.weight;
      elf.elfLogFont.lfItalic = f.italic ? 1 : 0;
      elf.elfLogFont.lfCharSet = charset;
      elf.elfLogFont.lfOutPrecision = 3;
      elf.elfLogFont.lfClipPrecision = 2;
      elf.elfLogFont.lfQuality = 1;
      elf.elfLogFont.lfPitchAndFamily = static_cast<BYTE>((m.fixed ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS));
      copy_to_fixed(std::span<WCHAR>(elf.elfLogFont.lfFaceName), shown);
      copy_to_fixed(std::span<WCHAR>(elf.elfFullName), full_name(shown, f.style));
      copy_to_fixed(std::span<WCHAR>(elf.elfStyle), f.style);
      copy_to_fixed(std::span<WCHAR>(elf.elfScript), std::u16string_view(u"Western"));
    }
    // Called without the lock, so that proc can use text functions such as GetTextMetricsW, which
    // take it themselves. A result of 0 ends the enumeration.
    last = proc(&elf.elfLogFont, &ntm.ntmTm, TRUETYPE_FONTTYPE, lparam);
    if (!last) break;
  }
  return last;
}

}  // namespace

int EnumFontFamiliesExW(HDC dc, const LOGFONTW* filter, FONTENUMPROCW proc, LPARAM lparam, DWORD) {
  if (!find_dc(dc) || !proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Without a face name, one font per family; with one, each of its styles.
  const bool one = !filter || filter->lfFaceName[0] == 0;
  return enumerate(filter, proc, lparam, one);
}

int EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW proc, LPARAM lparam) {
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  // Without a family the zeroed face name makes EnumFontFamiliesExW list one font per family.
  if (family) copy_to_fixed(std::span<WCHAR>(lf.lfFaceName), std::u16string_view(family));
  return EnumFontFamiliesExW(dc, &lf, proc, lparam, 0);
}

// GCC tells an AddressSanitizer build by __SANITIZE_ADDRESS__, clang by
// __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define PLATFORM_FONTS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLATFORM_FONTS_ASAN 1
#endif
#endif
#if defined(PLATFORM_FONTS_ASAN)
// fontconfig keeps the configuration it parsed for the life of the process,
// and some of its parser's blocks are only reachable from inside it; the leak
// checker would report them on every run that touched a font.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
