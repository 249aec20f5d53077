/*
 * Turns a text into glyph indices and cluster entries through Uniscribe. ShapeText splits the text
 * into items, merges simple neighbours, asks for their visual order, and then shapes and places
 * the runs one by one, appending to a single result. Sideways runs have their glyphs swapped for
 * vertical forms between shaping and placing. All Uniscribe calls that take a cache share one,
 * which is tied to the font selected in the context, so that font must not change while a text is
 * being shaped.
 */
#include "text_shaping.h"

#include <platform/usp.h>

#include <algorithm>
#include <memory>

namespace {

// The script shaper's cache of one shaping, freed with it.
struct ScriptCacheHolder {
  // Uniscribe expects a null cache on first use and fills it itself.
  SCRIPT_CACHE cache = nullptr;
  ~ScriptCacheHolder() { ScriptFreeCache(&cache); }
};

// Packs the first character into the lowest byte: 'v','e','r','t' gives 0x74726576. The casts
// through uint8_t keep a negative char from spreading into the upper bytes.
constexpr OPENTYPE_TAG os_tag(char a, char b, char c, char d) {
  return static_cast<OPENTYPE_TAG>(static_cast<uint8_t>(a)) | static_cast<OPENTYPE_TAG>(static_cast<uint8_t>(b)) << 8 |
         static_cast<OPENTYPE_TAG>(static_cast<uint8_t>(c)) << 16 | static_cast<OPENTYPE_TAG>(static_cast<uint8_t>(d)) << 24;
}

// A tag list that the shaper fills, grown while it answers E_OUTOFMEMORY.
template <class Fill>
HRESULT tag_list(Fill&& fill, std::vector<OPENTYPE_TAG>* out) {
  // Doubles from 16 up to 4096 entries; if that is still too small, E_OUTOFMEMORY goes back to the
  // caller.
  std::vector<OPENTYPE_TAG> tags(16);
  for (;;) {
    int count = 0;
    const HRESULT hr = fill(static_cast<int>(tags.size()), tags.data(), &count);
    if (hr == E_OUTOFMEMORY && tags.size() < 4096) {
      tags.resize(tags.size() * 2);
      continue;
    }
    if (FAILED(hr)) return hr;
    if (count < 0 || static_cast<size_t>(count) > tags.size()) return E_FAIL;
    tags.resize(static_cast<size_t>(count));
    *out = std::move(tags);
    return S_OK;
  }
}

// Swaps glyphs in place one for one, so the glyph count and the cluster array of the run stay
// valid. A failure to list tags fails the shaping, but a glyph without a vertical form is simply
// kept.
HRESULT substitute_vertical(HDC dc, SCRIPT_CACHE* cache, SCRIPT_ANALYSIS* sa, std::span<WORD> glyphs) {
  std::vector<OPENTYPE_TAG> scripts;
  if (HRESULT hr = tag_list([&](int max, OPENTYPE_TAG* tags, int* n) {
        return ScriptGetFontScriptTags(dc, cache, sa, max, tags, n);
      }, &scripts);
      FAILED(hr))
    return hr;
  // The order matters: "vert" is tried when "vrt2" leaves the glyph unchanged.
  static constexpr OPENTYPE_TAG kFeatures[] = {os_tag('v', 'r', 't', '2'), os_tag('v', 'e', 'r', 't')};
  for (OPENTYPE_TAG script : scripts) {
    std::vector<OPENTYPE_TAG> languages;
    if (HRESULT hr = tag_list([&](int max, OPENTYPE_TAG* tags, int* n) {
          return ScriptGetFontLanguageTags(dc, cache, sa, script, max, tags, n);
        }, &languages);
        FAILED(hr))
      return hr;
    for (OPENTYPE_TAG language : languages)
      for (WORD& glyph : glyphs)
        for (OPENTYPE_TAG feature : kFeatures) {
          WORD out = glyph;
          if (SUCCEEDED(ScriptSubstituteSingleGlyph(dc, cache, sa, script, language, feature, 1, glyph, &out)) &&
              out != glyph) {
            glyph = out;
            // Leaves the feature loop alone; the glyph already swapped is still tried under the
            // remaining languages and scripts.
            break;
          }
        }
  }
  return S_OK;
}

}  // namespace

// Appends to out without clearing it, which lets ShapeText gather the runs in one list. For
// {0,0,1,3} with 4 glyphs the entries (characters, glyphs) are (2,1), (1,2) and (1,1).
HRESULT ClusterMapOf(std::span<const uint16_t> log_clust, int glyph_count, std::vector<XDCluster>* out) {
  const size_t n = log_clust.size();
  if (n == 0) return S_OK;
  // A falling array such as {3,1,0} is read as 0, 1, 3, so the entries follow the glyphs' visual
  // order. An array with a single cluster counts as forward.
  const bool backwards = log_clust[n - 1] < log_clust[0];
  auto at = [&](size_t k) -> int { return log_clust[backwards ? n - 1 - k : k]; };
  size_t k = 0;
  while (k < n) {
    const int position = at(k);
    size_t end = k;
    while (end < n && at(end) == position) ++end;
    // A cluster's glyphs reach up to the next cluster's first glyph, or up to the run's end for
    // the last one.
    const int next = end < n ? at(end) : glyph_count;
    if (position < 0 || next < position || next > glyph_count) return E_FAIL;
    out->push_back({static_cast<int32_t>(end - k), next - position});
    k = end;
  }
  return S_OK;
}

HRESULT ShapeText(HDC dc, std::u16string_view text, bool sideways, XDShapedText* out) {
  if (!out) return E_POINTER;
  if (text.empty()) return E_INVALIDARG;
  if (text.size() > 0x7FFFFFF) return E_INVALIDARG;
  const int length = static_cast<int>(text.size());
  // Filled run by run and moved to out after the last check, so a failure leaves out unchanged.
  XDShapedText result;
  ScriptCacheHolder cache;

  // Items, with room doubled while the shaper wants more.
  SCRIPT_CONTROL control{};
  control.uDefaultLanguage = 0x0400;
  const SCRIPT_STATE state{};
  std::vector<SCRIPT_ITEM> items(16);
  int count = 0;
  for (;;) {
    const HRESULT hr = ScriptItemize(text.data(), length, static_cast<int>(items.size()), &control, &state,
                                     items.data(), &count);
    // Stops growing once there are more entries than characters: a text of 20 characters goes from
    // 16 to 32 and no further.
    if (hr == E_OUTOFMEMORY && items.size() <= text.size()) {
      items.resize(items.size() * 2);
      continue;
    }
    if (FAILED(hr)) return hr;
    break;
  }
  // Strictly less, because the closing item sits at index count and its position marks the end of
  // the last run.
  if (count <= 0 || static_cast<size_t>(count) >= items.size()) return E_FAIL;
  items.resize(static_cast<size_t>(count) + 1);  // with the closing item

  // Neighbouring simple items become one of the undefined script; each item
  // takes at most one neighbour in.
  const SCRIPT_PROPERTIES** props = nullptr;
  int script_count = 0;
  if (HRESULT hr = ScriptGetProperties(&props, &script_count); FAILED(hr)) return hr;
  auto complex = [&](const SCRIPT_ITEM& item) {
    return item.a.eScript < script_count && props[item.a.eScript]->fComplex;
  };
  // The bound keeps the closing item out of a merge. Four simple items A B C D become AB and CD:
  // after the first merge i moves on to C, so AB is not extended.
  for (size_t i = 0; i + 2 < items.size(); ++i)
    if (!complex(items[i]) && !complex(items[i + 1])) {
      // Erasing the second item is enough to join the two, as an item ends where the next one
      // starts. The joined item keeps the first one's bidi level.
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      items[i].a.eScript = SCRIPT_UNDEFINED;
    }
  const int runs = static_cast<int>(items.size()) - 1;

  std::vector<BYTE> levels(static_cast<size_t>(runs));
  for (int i = 0; i < runs; ++i) levels[i] = static_cast<BYTE>(items[i].a.s.uBidiLevel);
  std::vector<int> visual(static_cast<size_t>(runs));
  // Fills visual so that visual[v] is the logical index of the run shown at place v.
  if (HRESULT hr = ScriptLayout(runs, levels.data(), visual.data(), nullptr); FAILED(hr)) return hr;

  for (int v = 0; v < runs; ++v) {
    const int logical = visual[v];
    if (logical < 0 || logical >= runs) return E_FAIL;
    SCRIPT_ITEM& item = items[logical];
    const int start = item.iCharPos;
    const int chars = items[logical + 1].iCharPos - start;
    if (start < 0 || chars <= 0 || start + chars > length) return E_FAIL;
    // The usual first guess of one and a half glyphs per character plus 16: 10 characters give 31.
    std::vector<WORD> glyphs(static_cast<size_t>(chars) * 3 / 2 + 16);
    std::vector<WORD> clusters(static_cast<size_t>(chars));
    std::vector<SCRIPT_VISATTR> attrs(glyphs.size());
    int glyph_count = 0;
    for (;;) {
      const HRESULT hr = ScriptShape(dc, &cache.cache, text.data() + start, chars, static_cast<int>(glyphs.size()),
                                     &item.a, glyphs.data(), clusters.data(), attrs.data(), &glyph_count);
      // The limit keeps a shaper that never has enough room from looping forever.
      if (hr == E_OUTOFMEMORY && glyphs.size() < static_cast<size_t>(chars) * 64 + 1024) {
        glyphs.resize(glyphs.size() + static_cast<size_t>(chars) * 3 / 2 + 1);
        // The attribute array must hold as many entries as the glyph array, since one size is
        // passed for both.
        attrs.resize(glyphs.size());
        continue;
      }
      // The second test lets this fallback happen once per run; a run already undefined returns
      // the error.
      if (hr == USP_E_SCRIPT_NOT_IN_FONT && item.a.eScript != SCRIPT_UNDEFINED) {
        item.a.eScript = SCRIPT_UNDEFINED;
        continue;
      }
      if (FAILED(hr)) return hr;
      break;
    }
    if (glyph_count < 0 || static_cast<size_t>(glyph_count) > glyphs.size()) return E_FAIL;
    glyphs.resize(static_cast<size_t>(glyph_count));
    attrs.resize(glyphs.size());
    // Must come before ScriptPlace, so that the glyphs placed are the ones returned.
    if (sideways)
      if (HRESULT hr = substitute_vertical(dc, &cache.cache, &item.a, glyphs); FAILED(hr)) return hr;
    std::vector<int> advances(glyphs.size());
    std::vector<GOFFSET> offsets(glyphs.size());
    ABC abc{};
    // The advances and offsets are not kept; from this call the caller gets just a failure, if
    // there is one.
    if (HRESULT hr = ScriptPlace(dc, &cache.cache, glyphs.data(), glyph_count, attrs.data(), &item.a,
                                 advances.data(), offsets.data(), &abc);
        FAILED(hr))
      return hr;
    if (HRESULT hr = ClusterMapOf(clusters, glyph_count, &result.clusters); FAILED(hr)) return hr;
    result.glyphs.insert(result.glyphs.end(), glyphs.begin(), glyphs.end());
  }

  SCRIPT_FONTPROPERTIES fp{};
  fp.cBytes = sizeof fp;
  if (HRESULT hr = ScriptGetFontProperties(dc, &cache.cache, &fp); FAILED(hr)) return hr;
  result.uses_default_glyph =
      std::find(result.glyphs.begin(), result.glyphs.end(), fp.wgDefault) != result.glyphs.end();
  *out = std::move(result);
  return S_OK;
}
