// The script shaper over fribidi (levels) and HarfBuzz (scripts, shaping,
// the font's layout tables). HarfBuzz reads the shared FreeType faces, so
// every call that touches a font runs under text_mutex().
#include <platform/usp.h>

#include "font_engine.h"

#include <fribidi.h>
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

using namespace platform::gdi;

namespace {

// Pairs a HarfBuzz script with the choice that shape_item() makes for it: the full shaper, or one
// nominal glyph per character.
struct ScriptEntry {
  hb_script_t script;
  bool complex;
};

// eScript values: an index into this table. Scripts missing here are items
// of the undefined script (nominal glyphs). Complex scripts need shaping
// beyond one glyph per character: contextual forms, ligatures, reordering
// or right-to-left runs.
constexpr ScriptEntry kScripts[] = {
    {HB_SCRIPT_COMMON, false},     {HB_SCRIPT_LATIN, false},      {HB_SCRIPT_GREEK, false},
    {HB_SCRIPT_CYRILLIC, false},   {HB_SCRIPT_ARMENIAN, false},   {HB_SCRIPT_GEORGIAN, false},
    {HB_SCRIPT_HAN, false},        {HB_SCRIPT_HIRAGANA, false},   {HB_SCRIPT_KATAKANA, false},
    {HB_SCRIPT_HANGUL, false},     {HB_SCRIPT_HEBREW, true},      {HB_SCRIPT_ARABIC, true},
    {HB_SCRIPT_SYRIAC, true},      {HB_SCRIPT_THAANA, true},      {HB_SCRIPT_DEVANAGARI, true},
    {HB_SCRIPT_BENGALI, true},     {HB_SCRIPT_GURMUKHI, true},    {HB_SCRIPT_GUJARATI, true},
    {HB_SCRIPT_ORIYA, true},       {HB_SCRIPT_TAMIL, true},       {HB_SCRIPT_TELUGU, true},
    {HB_SCRIPT_KANNADA, true},     {HB_SCRIPT_MALAYALAM, true},   {HB_SCRIPT_SINHALA, true},
    {HB_SCRIPT_THAI, true},        {HB_SCRIPT_LAO, true},         {HB_SCRIPT_TIBETAN, true},
    {HB_SCRIPT_MYANMAR, true},     {HB_SCRIPT_KHMER, true},       {HB_SCRIPT_MONGOLIAN, true},
};
// Script ids run from 0 to kScriptCount - 1. The table's order is therefore part of the interface:
// moving a row changes the eScript value that callers hold and the property record that
// ScriptGetProperties() lists at that index.
constexpr int kScriptCount = static_cast<int>(std::size(kScripts));

// One record per row of kScripts, built on the first call. The table is static, so its addresses
// stay valid until the program ends; ScriptGetProperties() hands out pointers into it.
const std::array<SCRIPT_PROPERTIES, kScriptCount>& script_properties() {
  static const auto table = [] {
    std::array<SCRIPT_PROPERTIES, kScriptCount> t{};
    for (int i = 0; i < kScriptCount; ++i) {
      t[i].fComplex = kScripts[i].complex ? 1 : 0;
      t[i].fNeedsCaretInfo = kScripts[i].complex ? 1 : 0;
      t[i].fClusterSizeVaries = kScripts[i].complex ? 1 : 0;
      t[i].bCharSet = DEFAULT_CHARSET;
    }
    return t;
  }();
  return table;
}

// The search starts at 1 because row 0 is HB_SCRIPT_COMMON. Text with no script of its own thus
// ends up as SCRIPT_UNDEFINED, just like a script that has no row.
WORD script_id(hb_script_t s) {
  for (int i = 1; i < kScriptCount; ++i)
    if (kScripts[i].script == s) return static_cast<WORD>(i);
  return SCRIPT_UNDEFINED;
}

// The range check matters because eScript comes from the caller's SCRIPT_ANALYSIS, and a value
// past the table must not index it. Such an id counts as simple and gets nominal glyphs.
bool is_complex(WORD id) { return id < kScriptCount && kScripts[id].complex; }

// Tells scripts that can start a run from the values that borrow a neighbour's script in
// ScriptItemize(): spaces, digits and punctuation (common), combining marks (inherited) and
// unassigned characters (unknown).
bool own_script(hb_script_t s) { return s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN; }

// The OS writes tags with their first letter in the lowest byte; HarfBuzz
// with it in the highest.
OPENTYPE_TAG to_os_tag(hb_tag_t t) { return __builtin_bswap32(t); }
// A byte swap is its own inverse, so both directions use the same operation. For "latn" HarfBuzz
// has 0x6C61746E and the OS form is 0x6E74616C.
hb_tag_t to_hb_tag(OPENTYPE_TAG t) { return __builtin_bswap32(t); }

// What a SCRIPT_CACHE points to: a HarfBuzz font for one face at one size. with_cache() creates
// and replaces it, and ScriptFreeCache() deletes it. The face and the two em values are the key
// that decides whether it still fits the DC's font.
struct ShapeCache {
  // Kept for comparison. The HarfBuzz face made from it holds a FreeType reference, so this
  // address cannot be reused for another face while the cache lives.
  FT_Face face = nullptr;
  // Pixel size of the em vertically; em_x is the horizontal one. They are separate because a font
  // can be stretched in width.
  int em = 0;
  int em_x = 0;
  hb_font_t* font = nullptr;
  // Font units per em, at least 1, because the pixel conversions divide by it.
  int upem = 1;

  // Dropping the font also drops its hold on the HarfBuzz face, and with it the FreeType
  // reference. That is why the cache must be deleted under text_mutex().
  ~ShapeCache() {
    if (font) hb_font_destroy(font);
  }
  hb_face_t* hb_face() const { return hb_font_get_face(font); }
  // Converts font units to whole pixels, with halves rounded away from zero. At 2048 units per em
  // and em_x 16, an advance of 1139 gives 8.9 and so 9 pixels. The product is formed in double so
  // that large values cannot overflow an int.
  int to_pixels_x(hb_position_t v) const { return static_cast<int>(std::lround(static_cast<double>(v) * em_x / upem)); }
  int to_pixels_y(hb_position_t v) const { return static_cast<int>(std::lround(static_cast<double>(v) * em / upem)); }
};

// Runs f on the cache of the context's font under the text lock. Without a
// context the cache must already hold a font (E_PENDING otherwise).
template <class F>
HRESULT with_cache(HDC hdc, SCRIPT_CACHE* psc, F&& f) {
  if (!psc) return E_INVALIDARG;
  // Held until f returns, so the cache cannot be replaced or freed by another thread while f uses
  // it.
  std::lock_guard lk(text_mutex());
  auto* cache = static_cast<ShapeCache*>(*psc);
  if (hdc) {
    auto dc = dc_or_fail(hdc);
    if (!dc) return E_HANDLE;
    Realised r;
    if (!realise(*dc, r)) return E_FAIL;
    // One SCRIPT_CACHE may be used with changing fonts: a different face or size in either
    // direction rebuilds it. Alternating between two fonts on one cache therefore costs a rebuild
    // at each switch.
    if (!cache || cache->face != r.face || cache->em != r.em || cache->em_x != r.em_x) {
      hb_face_t* face = hb_ft_face_create_referenced(r.face);
      hb_font_t* font = hb_font_create(face);
      // The font holds its own reference to the face, so the one from creation is given up here.
      hb_face_destroy(face);
      if (!font) return E_OUTOFMEMORY;
      // Lets HarfBuzz read glyph ids and advances from the font's own tables. The results then do
      // not depend on the size currently set on the shared FreeType face.
      hb_ot_font_set_funcs(font);
      auto* fresh = new ShapeCache;
      fresh->face = r.face;
      fresh->em = r.em;
      fresh->em_x = r.em_x;
      fresh->font = font;
      fresh->upem = static_cast<int>(std::max(1u, hb_face_get_upem(hb_font_get_face(font))));
      // With the scale equal to the units per em, HarfBuzz reports positions in plain font units.
      // Rounding to pixels is left to to_pixels_x() and to_pixels_y().
      hb_font_set_scale(font, fresh->upem, fresh->upem);
      // The old cache goes once its successor is complete. The error returns above leave the
      // caller's cache as it was.
      delete cache;
      cache = fresh;
      *psc = cache;
    }
  } else if (!cache) {
    return E_PENDING;
  }
  return f(*cache);
}

// Reads the character at i and reports in *units how far to advance. The caller must keep i below
// n. A lone surrogate becomes U+FFFD and counts as one unit, so loops still move on and positions
// keep matching the UTF-16 text.
char32_t code_point_at(const WCHAR* s, int n, int i, int* units) {
  const char16_t c = s[i];
  if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
    *units = 2;
    // Each half carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
  }
  *units = 1;
  return c >= 0xD800 && c < 0xE000 ? 0xFFFD : c;
}

// One output glyph before it is split into the caller's arrays. Several glyphs may share a
// cluster, and a cluster may cover several characters.
struct ShapedGlyph {
  WORD glyph;
  int cluster;  // first character of its cluster
};

// The glyph the font's character map gives for cp, without any substitution, or 0 (the missing
// glyph) when the font has none.
hb_codepoint_t nominal(hb_font_t* font, hb_codepoint_t cp) {
  hb_codepoint_t g = 0;
  return hb_font_get_nominal_glyph(font, cp, &g) ? g : 0;
}

// The glyphs of one item in visual order with the first character of their
// clusters: complex scripts through HarfBuzz, anything else one nominal
// glyph per character.
HRESULT shape_item(hb_font_t* font, const WCHAR* chars, int count, const SCRIPT_ANALYSIS& sa,
                   std::vector<ShapedGlyph>& glyphs) {
  glyphs.clear();
  if (is_complex(sa.eScript)) {
    const hb_script_t script = kScripts[sa.eScript].script;
    hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
    for (int i = 0; i < count;) {
      int units = 1;
      const char32_t cp = code_point_at(chars, count, i, &units);
      // Only characters of the run's own script can fail the run. A space or digit that was drawn
      // into an Arabic run may be missing from the font without that. The caller can repeat the
      // call with SCRIPT_UNDEFINED, as shaped_advance() does, and gets glyph 0 for what is
      // missing.
      if (hb_unicode_script(uf, cp) == script && nominal(font, cp) == 0) return USP_E_SCRIPT_NOT_IN_FONT;
      i += units;
    }
    hb_buffer_t* buf = hb_buffer_create();
    // Cluster values become UTF-16 indices counted from chars, the same numbering as in the
    // nominal branch below. ScriptShape() relies on that to map characters to glyphs.
    hb_buffer_add_utf16(buf, reinterpret_cast<const uint16_t*>(chars), count, 0, count);
    // For a right-to-left run HarfBuzz delivers the glyphs already in visual order, so this branch
    // needs no reversal.
    hb_buffer_set_direction(buf, sa.fRTL ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buf, script);
    hb_buffer_set_language(buf, hb_language_get_default());
    hb_shape(font, buf, nullptr, 0);
    unsigned int n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    for (unsigned int k = 0; k < n; ++k)
      glyphs.push_back({static_cast<WORD>(info[k].codepoint), static_cast<int>(info[k].cluster)});
    // Asked before the buffer is destroyed. HarfBuzz records a failed allocation in the buffer
    // instead of stopping, so the glyph list cannot be relied on without this check.
    const bool ok = hb_buffer_allocation_successful(buf);
    hb_buffer_destroy(buf);
    return ok ? S_OK : E_OUTOFMEMORY;
  }
  for (int i = 0; i < count;) {
    int units = 1;
    const char32_t cp = code_point_at(chars, count, i, &units);
    glyphs.push_back({static_cast<WORD>(nominal(font, cp)), i});
    i += units;
  }
  // The loop went through the text in logical order. Reversing it gives a right-to-left run the
  // visual order that HarfBuzz gives for complex scripts.
  if (sa.fRTL) std::reverse(glyphs.begin(), glyphs.end());
  return S_OK;
}

}  // namespace

// Both results point to static data, so the caller frees nothing. Either output may be null, but
// not both.
HRESULT ScriptGetProperties(const SCRIPT_PROPERTIES*** ppSp, int* piNumScripts) {
  static const auto pointers = [] {
    std::array<const SCRIPT_PROPERTIES*, kScriptCount> p{};
    for (int i = 0; i < kScriptCount; ++i) p[i] = &script_properties()[i];
    return p;
  }();
  if (!ppSp && !piNumScripts) return E_INVALIDARG;
  if (ppSp) *ppSp = const_cast<const SCRIPT_PROPERTIES**>(pointers.data());
  if (piNumScripts) *piNumScripts = kScriptCount;
  return S_OK;
}

// Splits text into runs of one script and one bidi level. It decodes the UTF-16 into code points,
// lets fribidi find the levels, gives each code point a script, and then cuts wherever either
// value changes. Item positions are converted back to UTF-16 units through starts.
HRESULT ScriptItemize(const WCHAR* pwcInChars, int cInChars, int cMaxItems, const SCRIPT_CONTROL*,
                      const SCRIPT_STATE* psState, SCRIPT_ITEM* pItems, int* pcItems) {
  // At least two slots are needed: one for an item and one for the closing entry.
  if (!pwcInChars || cInChars <= 0 || cMaxItems < 2 || !pItems) return E_INVALIDARG;
  // Code points with the UTF-16 position each starts at.
  std::vector<FriBidiChar> cps;
  std::vector<int> starts;
  for (int i = 0; i < cInChars;) {
    int units = 1;
    cps.push_back(code_point_at(pwcInChars, cInChars, i, &units));
    starts.push_back(i);
    i += units;
  }
  const auto n = static_cast<FriBidiStrIndex>(cps.size());
  std::vector<FriBidiCharType> types(cps.size());
  std::vector<FriBidiBracketType> brackets(cps.size());
  std::vector<FriBidiLevel> levels(cps.size());
  fribidi_get_bidi_types(cps.data(), n, types.data());
  // Bracket pairs must resolve to the same direction, which fribidi can do only when it is given
  // their types along with the bidi types.
  fribidi_get_bracket_types(cps.data(), n, types.data(), brackets.data());
  // The lowest bit of the caller's level sets the paragraph direction, and no state means left to
  // right. Both values are firm, so the first strong letter of the text does not change the base.
  FriBidiParType base = psState && (psState->uBidiLevel & 1) ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
  if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()))
    return E_OUTOFMEMORY;
  // Characters of no script of their own take the script before them, or
  // the first one after them at the start of the text.
  hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
  std::vector<hb_script_t> scripts(cps.size(), HB_SCRIPT_COMMON);
  hb_script_t last = HB_SCRIPT_COMMON;
  // In "a", space, Greek alpha, the space takes Latin from the "a", so the text makes two runs and
  // not three.
  for (size_t i = 0; i < cps.size(); ++i) {
    const hb_script_t s = hb_unicode_script(uf, cps[i]);
    if (own_script(s)) last = s;
    scripts[i] = last;
  }
  // Since last never goes back to common, common entries can be left only at the start. Text
  // without any script of its own stays common throughout and becomes SCRIPT_UNDEFINED.
  for (size_t i = 0; i < cps.size() && scripts[i] == HB_SCRIPT_COMMON; ++i) {
    size_t j = i;
    while (j < cps.size() && scripts[j] == HB_SCRIPT_COMMON) ++j;
    if (j < cps.size())
      for (size_t k = i; k < j; ++k) scripts[k] = scripts[j];
    break;
  }
  int count = 0;
  for (size_t i = 0; i < cps.size();) {
    size_t j = i + 1;
    while (j < cps.size() && levels[j] == levels[i] && scripts[j] == scripts[i]) ++j;
    // Leaves room for the closing entry: with cMaxItems 2, a second run fails. The caller can then
    // retry with a larger array; *pcItems is not set in that case.
    if (count + 1 >= cMaxItems) return E_OUTOFMEMORY;
    SCRIPT_ITEM item{};
    item.iCharPos = starts[i];
    item.a.eScript = script_id(scripts[i]);
    item.a.fRTL = levels[i] & 1;
    item.a.fLayoutRTL = levels[i] & 1;
    item.a.s.uBidiLevel = levels[i] & 0x1F;
    pItems[count++] = item;
    i = j;
  }
  // The closing entry holds the end of the text but is not counted in *pcItems. It lets callers
  // take the length of any item k as items[k + 1].iCharPos - items[k].iCharPos.
  pItems[count] = SCRIPT_ITEM{};
  pItems[count].iCharPos = cInChars;
  if (pcItems) *pcItems = count;
  return S_OK;
}

// Orders whole runs for display by reversing stretches of them, level by level. Levels {1, 2, 2,
// 1} start as 0 1 2 3; level 2 turns the middle to 0 2 1 3, and level 1 turns all of it to 3 1 2
// 0. The level 2 runs thus read forwards again inside the right-to-left text.
HRESULT ScriptLayout(int cRuns, const BYTE* pbLevel, int* piVisualToLogical, int* piLogicalToVisual) {
  if (cRuns < 0 || (cRuns > 0 && !pbLevel)) return E_INVALIDARG;
  std::vector<int> order(static_cast<size_t>(cRuns));
  for (int i = 0; i < cRuns; ++i) order[i] = i;
  if (cRuns > 0) {
    const BYTE highest = *std::max_element(pbLevel, pbLevel + cRuns);
    // 0xFF stands for "no odd level found". With even levels alone nothing is reversed and the
    // order stays logical.
    BYTE lowest_odd = 0xFF;
    for (int i = 0; i < cRuns; ++i)
      if (pbLevel[i] & 1) lowest_odd = std::min(lowest_odd, pbLevel[i]);
    // From the highest level down to the lowest odd one, every run of items
    // at that level or above turns round.
    for (int level = highest; lowest_odd != 0xFF && level >= lowest_odd; --level) {
      for (int i = 0; i < cRuns;) {
        // Levels are looked up through order, because earlier passes have already moved runs away
        // from their logical places.
        if (pbLevel[order[i]] < level) {
          ++i;
          continue;
        }
        int j = i;
        while (j < cRuns && pbLevel[order[j]] >= level) ++j;
        std::reverse(order.begin() + i, order.begin() + j);
        i = j;
      }
    }
  }
  // The second array is the inverse of the first. Either may be null when the caller needs just
  // one direction.
  for (int v = 0; v < cRuns; ++v) {
    if (piVisualToLogical) piVisualToLogical[v] = order[v];
    if (piLogicalToVisual) piLogicalToVisual[order[v]] = v;
  }
  return S_OK;
}

// Turns one run into glyphs in visual order, plus the map from characters to glyphs. The output
// arrays are filled only after shaping has succeeded and the glyphs are known to fit.
HRESULT ScriptShape(HDC hdc, SCRIPT_CACHE* psc, const WCHAR* pwcChars, int cChars, int cMaxGlyphs,
                    SCRIPT_ANALYSIS* psa, WORD* pwOutGlyphs, WORD* pwLogClust, SCRIPT_VISATTR* psva, int* pcGlyphs) {
  if (!pwcChars || cChars <= 0 || !psa || !pwOutGlyphs || !pwLogClust || !pcGlyphs || cMaxGlyphs < 0)
    return E_INVALIDARG;
  return with_cache(hdc, psc, [&](ShapeCache& cache) -> HRESULT {
    std::vector<ShapedGlyph> glyphs;
    if (HRESULT hr = shape_item(cache.font, pwcChars, cChars, *psa, glyphs); FAILED(hr)) return hr;
    // Nothing has been written to the output arrays yet, so the caller can enlarge them and call
    // again.
    if (glyphs.size() > static_cast<size_t>(cMaxGlyphs)) return E_OUTOFMEMORY;
    // The lowest glyph position of every cluster; each character belongs to
    // the cluster that starts at or before it.
    std::map<int, int> first_glyph;
    for (size_t k = 0; k < glyphs.size(); ++k) {
      auto [it, added] = first_glyph.emplace(glyphs[k].cluster, static_cast<int>(k));
      if (!added) it->second = std::min(it->second, static_cast<int>(k));
    }
    // With clusters starting at characters 0 and 2, characters 0 to 3 belong to clusters 0, 0, 2,
    // 2. If a right-to-left run has glyph 0 for cluster 2 and glyph 1 for cluster 0, the values
    // written are 1, 1, 0, 0.
    for (int i = 0; i < cChars; ++i) {
      auto it = first_glyph.upper_bound(i);
      if (it != first_glyph.begin()) --it;
      pwLogClust[i] = static_cast<WORD>(it == first_glyph.end() ? 0 : it->second);
    }
    for (size_t k = 0; k < glyphs.size(); ++k) {
      pwOutGlyphs[k] = glyphs[k].glyph;
      if (psva) {
        psva[k] = SCRIPT_VISATTR{};
        // Exactly one glyph per cluster is marked: the leftmost, which is also the one pwLogClust
        // refers to.
        psva[k].fClusterStart = first_glyph.at(glyphs[k].cluster) == static_cast<int>(k) ? 1 : 0;
        // The class comes from the font's glyph definition table, so a font without one marks no
        // diacritics.
        psva[k].fDiacritic =
            hb_ot_layout_get_glyph_class(cache.hb_face(), glyphs[k].glyph) == HB_OT_LAYOUT_GLYPH_CLASS_MARK ? 1 : 0;
      }
    }
    *pcGlyphs = static_cast<int>(glyphs.size());
    return S_OK;
  });
}

// Takes the advance of each glyph from the font and converts it to pixels. The glyph ids must come
// from the same font as the one behind the DC or cache.
HRESULT ScriptPlace(HDC hdc, SCRIPT_CACHE* psc, const WORD* pwGlyphs, int cGlyphs, const SCRIPT_VISATTR*,
                    SCRIPT_ANALYSIS* psa, int* piAdvance, GOFFSET* pGoffset, ABC* pABC) {
  if (!pwGlyphs || cGlyphs < 0 || !psa || !piAdvance) return E_INVALIDARG;
  return with_cache(hdc, psc, [&](ShapeCache& cache) -> HRESULT {
    int total = 0;
    for (int k = 0; k < cGlyphs; ++k) {
      // Each advance is rounded by itself and the total adds the rounded values. The width in pABC
      // therefore equals the sum of piAdvance exactly.
      piAdvance[k] = cache.to_pixels_x(hb_font_get_glyph_h_advance(cache.font, pwGlyphs[k]));
      if (pGoffset) pGoffset[k] = GOFFSET{0, 0};
      total += piAdvance[k];
    }
    if (pABC) *pABC = ABC{0, static_cast<UINT>(total), 0};
    return S_OK;
  });
}

HRESULT ScriptGetFontProperties(HDC hdc, SCRIPT_CACHE* psc, SCRIPT_FONTPROPERTIES* sfp) {
  if (!sfp) return E_INVALIDARG;
  // The caller must set cBytes before the call; a structure of any other size is refused before
  // anything is written to it.
  if (sfp->cBytes != static_cast<int>(sizeof(SCRIPT_FONTPROPERTIES))) return E_INVALIDARG;
  return with_cache(hdc, psc, [&](ShapeCache& cache) -> HRESULT {
    sfp->wgBlank = static_cast<WORD>(nominal(cache.font, U' '));
    sfp->wgDefault = 0;
    sfp->wgInvalid = 0;
    // U+0640 is the Arabic tatweel, the stroke that stretches words when a line is justified. A
    // font without it reports glyph 0xFFFF and width 0.
    const hb_codepoint_t kashida = nominal(cache.font, 0x0640);
    sfp->wgKashida = kashida ? static_cast<WORD>(kashida) : 0xFFFF;
    sfp->iKashidaWidth = kashida ? cache.to_pixels_x(hb_font_get_glyph_h_advance(cache.font, kashida)) : 0;
    return S_OK;
  });
}

namespace {

// The tables the tag queries search, in this order. Tags from GSUB come before those found only in
// GPOS.
constexpr hb_tag_t kTables[] = {HB_OT_TAG_GSUB, HB_OT_TAG_GPOS};

// Reports the full number of tags even when they do not fit, and copies none in that case. A
// caller can size its array from *pcTags and ask again.
HRESULT copy_tags(const std::vector<OPENTYPE_TAG>& found, int cMaxTags, OPENTYPE_TAG* out, int* pcTags) {
  *pcTags = static_cast<int>(found.size());
  if (found.size() > static_cast<size_t>(cMaxTags)) return E_OUTOFMEMORY;
  std::copy(found.begin(), found.end(), out);
  return S_OK;
}

// Keeps the order in which tags were first seen, which a sorted set would lose. The language query
// needs this for its leading 0.
void add_unique(std::vector<OPENTYPE_TAG>& v, OPENTYPE_TAG t) {
  if (std::find(v.begin(), v.end(), t) == v.end()) v.push_back(t);
}

// The glyphs a lookup reaches from glyph, glyph itself left out.
std::vector<hb_codepoint_t> reached(hb_face_t* face, unsigned int lookup, hb_codepoint_t glyph) {
  hb_set_t* set = hb_set_create();
  hb_set_add(set, glyph);
  hb_ot_layout_lookup_substitute_closure(face, lookup, set);
  std::vector<hb_codepoint_t> out;
  // HB_SET_VALUE_INVALID is the value from which hb_set_next() starts; the glyphs then come in
  // ascending order.
  for (hb_codepoint_t g = HB_SET_VALUE_INVALID; hb_set_next(set, &g);)
    if (g != glyph) out.push_back(g);
  hb_set_destroy(set);
  return out;
}

// What a single-substitution lookup puts for glyph (HarfBuzz lists
// alternates only of alternate-substitution lookups): of the glyphs the
// lookup reaches from it, the one that reaches all the others (a lookup may
// substitute its own substitutes again). None for a lookup that does not
// apply to the lone glyph or gives several glyphs for it.
std::optional<hb_codepoint_t> single_substitute(hb_face_t* face, unsigned int lookup, hb_codepoint_t glyph) {
  // The glyph is tested alone and without context, so a ligature lookup that needs a second glyph
  // is turned away here.
  if (!hb_ot_layout_lookup_would_substitute(face, lookup, &glyph, 1, true)) return std::nullopt;
  const auto candidates = reached(face, lookup, glyph);
  // If a lookup turns A into B and B into C, A reaches B and C. B reaches C, so with itself it
  // covers both and is returned; C does not reach B. When two glyphs replace A together and
  // neither leads to the other, no candidate covers both.
  for (hb_codepoint_t c : candidates) {
    auto further = reached(face, lookup, c);
    further.push_back(c);
    if (std::all_of(candidates.begin(), candidates.end(), [&](hb_codepoint_t o) {
          return std::find(further.begin(), further.end(), o) != further.end();
        }))
      return c;
  }
  return std::nullopt;
}

}  // namespace

// Collects the script tags of both layout tables, each tag once, in OS byte order. The run
// analysis is not consulted.
HRESULT ScriptGetFontScriptTags(HDC hdc, SCRIPT_CACHE* psc, SCRIPT_ANALYSIS*, int cMaxTags, OPENTYPE_TAG* pScriptTags,
                                int* pcTags) {
  if (cMaxTags <= 0 || !pScriptTags || !pcTags) return E_INVALIDARG;
  return with_cache(hdc, psc, [&](ShapeCache& cache) -> HRESULT {
    std::vector<OPENTYPE_TAG> found;
    for (hb_tag_t table : kTables) {
      // Called without an output array, HarfBuzz just returns the number of tags. The second call
      // fills the array, and got then holds how many were written.
      const unsigned int n = hb_ot_layout_table_get_script_tags(cache.hb_face(), table, 0, nullptr, nullptr);
      std::vector<hb_tag_t> tags(n);
      unsigned int got = n;
      hb_ot_layout_table_get_script_tags(cache.hb_face(), table, 0, &got, tags.data());
      for (unsigned int k = 0; k < got; ++k) add_unique(found, to_os_tag(tags[k]));
    }
    return copy_tags(found, cMaxTags, pScriptTags, pcTags);
  });
}

HRESULT ScriptGetFontLanguageTags(HDC hdc, SCRIPT_CACHE* psc, SCRIPT_ANALYSIS*, OPENTYPE_TAG tagScript, int cMaxTags,
                                  OPENTYPE_TAG* pLangsysTags, int* pcTags) {
  if (cMaxTags <= 0 || !pLangsysTags || !pcTags) return E_INVALIDARG;
  return with_cache(hdc, psc, [&](ShapeCache& cache) -> HRESULT {
    // The script's default language system comes first, as tag 0.
    std::vector<OPENTYPE_TAG> found;
    for (hb_tag_t table : kTables) {
      unsigned int script = 0;
      // A script may appear in one table and not in the other, so a miss moves on to the next
      // table. If neither has it, the result is an empty list and S_OK.
      if (!hb_ot_layout_table_find_script(cache.hb_face(), table, to_hb_tag(tagScript), &script)) continue;
      add_unique(found, 0);
      const unsigned int n = hb_ot_layout_script_get_language_tags(cache.hb_face(), table, script, 0, nullptr, nullptr);
      std::vector<hb_tag_t> tags(n);
      unsigned int got = n;
      hb_ot_layout_script_get_language_tags(cache.hb_face(), table, script, 0, &got, tags.data());
      for (unsigned int k = 0; k < got; ++k) add_unique(found, to_os_tag(tags[k]));
    }
    return copy_tags(found, cMaxTags, pLangsysTags, pcTags);
  });
}

// Walks from script to language system to feature to its lookups in GSUB, and takes the first
// lookup that yields a replacement. Where the walk ends early, the result is S_OK with the input
// glyph unchanged, so S_OK does not show that a substitution took place.
HRESULT ScriptSubstituteSingleGlyph(HDC hdc, SCRIPT_CACHE* psc, SCRIPT_ANALYSIS*, OPENTYPE_TAG tagScript,
                                    OPENTYPE_TAG tagLangSys, OPENTYPE_TAG tagFeature, LONG lParameter, WORD wGlyphId,
                                    WORD* pwOutGlyphId) {
  if (!pwOutGlyphId) return E_INVALIDARG;
  return with_cache(hdc, psc, [&](ShapeCache& cache) -> HRESULT {
    *pwOutGlyphId = wGlyphId;
    hb_face_t* face = cache.hb_face();
    unsigned int script = 0;
    if (!hb_ot_layout_table_find_script(face, HB_OT_TAG_GSUB, to_hb_tag(tagScript), &script)) return S_OK;
    unsigned int language = HB_OT_LAYOUT_DEFAULT_LANGUAGE_INDEX;
    // Tag 0 selects the default language system, matching the 0 that ScriptGetFontLanguageTags()
    // lists first.
    if (tagLangSys != 0) {
      const hb_tag_t wanted = to_hb_tag(tagLangSys);
      if (!hb_ot_layout_script_select_language(face, HB_OT_TAG_GSUB, script, 1, &wanted, &language)) return S_OK;
    }
    unsigned int feature = 0;
    if (!hb_ot_layout_language_find_feature(face, HB_OT_TAG_GSUB, script, language, to_hb_tag(tagFeature), &feature))
      return S_OK;
    const unsigned int n = hb_ot_layout_feature_get_lookups(face, HB_OT_TAG_GSUB, feature, 0, nullptr, nullptr);
    std::vector<unsigned int> lookups(n);
    unsigned int got = n;
    hb_ot_layout_feature_get_lookups(face, HB_OT_TAG_GSUB, feature, 0, &got, lookups.data());
    // lParameter counts alternates from 1 and HarfBuzz from 0, so 3 asks for index 2. Values of 1
    // or less all take the first alternate.
    const unsigned int pick = lParameter > 1 ? static_cast<unsigned int>(lParameter - 1) : 0;
    for (unsigned int k = 0; k < got; ++k) {
      hb_codepoint_t alternate = 0;
      unsigned int count = 1;
      // The return value is the number of alternates the glyph has, while count becomes the number
      // written. Checking both catches an index past the last alternate, where count comes back as
      // 0.
      if (hb_ot_layout_lookup_get_glyph_alternates(face, lookups[k], wGlyphId, pick, &count, &alternate) > 0 &&
          count == 1) {
        *pwOutGlyphId = static_cast<WORD>(alternate);
        return S_OK;
      }
      if (const auto single = single_substitute(face, lookups[k], wGlyphId)) {
        *pwOutGlyphId = static_cast<WORD>(*single);
        return S_OK;
      }
    }
    return S_OK;
  });
}

// An empty cache is accepted, since deleting null does nothing. The pointer is cleared, so the
// next call with a DC builds a new cache.
HRESULT ScriptFreeCache(SCRIPT_CACHE* psc) {
  if (!psc) return E_INVALIDARG;
  std::lock_guard lk(text_mutex());
  delete static_cast<ShapeCache*>(*psc);
  *psc = nullptr;
  return S_OK;
}

namespace platform::gdi {

// Width of the text in ems, so a caller multiplies by its font size. It itemizes and shapes like
// the Script functions but with a font of its own and no rounding to pixels. It does not take
// text_mutex() although it reads the shared face, so the lock is up to the caller.
double shaped_advance(FT_Face face, std::u16string_view text) {
  if (text.empty()) return 0;
  std::vector<SCRIPT_ITEM> items(16);
  int count = 0;
  const SCRIPT_STATE state{};
  HRESULT hr;
  // Starts with room for 15 runs and doubles the array while ScriptItemize() finds it too small.
  // The closing entry takes the remaining slot.
  while ((hr = ScriptItemize(text.data(), static_cast<int>(text.size()), static_cast<int>(items.size()), nullptr,
                             &state, items.data(), &count)) == E_OUTOFMEMORY)
    items.resize(items.size() * 2);
  if (FAILED(hr)) return 0;
  hb_face_t* hbface = hb_ft_face_create_referenced(face);
  hb_font_t* font = hb_font_create(hbface);
  hb_face_destroy(hbface);
  hb_ot_font_set_funcs(font);
  const int upem = static_cast<int>(std::max(1u, hb_face_get_upem(hb_font_get_face(font))));
  hb_font_set_scale(font, upem, upem);
  double total = 0;
  std::vector<ShapedGlyph> glyphs;
  for (int k = 0; k < count; ++k) {
    SCRIPT_ANALYSIS sa = items[k].a;
    const WCHAR* chars = text.data() + items[k].iCharPos;
    // For the last run, items[k + 1] is the closing entry, which ScriptItemize() writes after the
    // counted items.
    const int n = items[k + 1].iCharPos - items[k].iCharPos;
    // A font that lacks letters of the run's script still gets a width: the run is shaped again as
    // undefined, and the missing letters count with the advance of glyph 0.
    if (shape_item(font, chars, n, sa, glyphs) == USP_E_SCRIPT_NOT_IN_FONT) {
      sa.eScript = SCRIPT_UNDEFINED;
      shape_item(font, chars, n, sa, glyphs);
    }
    for (const auto& g : glyphs) total += hb_font_get_glyph_h_advance(font, g.glyph);
  }
  hb_font_destroy(font);
  // The advances are in font units because the scale equals upem. A total of 1500 at 1000 units
  // per em gives 1.5.
  return total / upem;
}

}  // namespace platform::gdi
