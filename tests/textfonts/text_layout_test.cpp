// Text items on real system and fixture fonts: font resolution and the
// shared embedded fonts, cluster maps of Latin, Arabic and Hebrew lines, and
// measurements against FreeType's own figures.
#include <platform/gdi.h>
#include <platform/usp.h>

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>

#include "font_fixture.h"
#include "gdiplus_session.h"
#include "text_layout.h"

namespace {

using font_test::FontTest;

class TextLayoutTest : public FontTest {
 protected:
  void TearDown() override { platform::set_icon_title_face(u""); }
  CXDGdiplusSession gdiplus_;
};

// 'lam' 'alef' (one ligature glyph in DejaVu Sans), Hebrew "shalom".
constexpr char16_t kLamAlef[] = u"\u0644\u0627";
constexpr char16_t kArabic[] = u"\u0645\u0631\u062d\u0628\u0627";
constexpr char16_t kHebrew[] = u"\u05e9\u05dc\u05d5\u05dd";

TEST_F(TextLayoutTest, ItemsOfOneFontShareOneEmbeddedFont) {
  CXDTextItemSet set;
  ASSERT_EQ(set.AddItem(u"0", u"Hello", u"Arial", 36, 0, false), S_OK);
  ASSERT_EQ(set.AddItem(u"1", u"World", u"Arial", 12, 0, false), S_OK);
  ASSERT_EQ(set.AddItem(u"0", u"ignored", u"Arial", 36, 0, false), S_OK);  // key exists: nothing changes
  ASSERT_EQ(set.layout().fonts().size(), 1u);
  const auto& font = *set.layout().fonts()[0];
  EXPECT_EQ(font.texts(), u"HelloWorld");
  std::vector<uint16_t> a, b;
  ASSERT_EQ(set.GetGlyphIndices(u"0", &a), S_OK);
  ASSERT_EQ(set.GetGlyphIndices(u"1", &b), S_OK);
  std::vector<uint16_t> both = a;
  both.insert(both.end(), b.begin(), b.end());
  EXPECT_EQ(font.glyphs(), both);
  CXDFontFace* f0 = nullptr;
  CXDFontFace* f1 = nullptr;
  ASSERT_EQ(set.GetFace(u"0", &f0), S_OK);
  ASSERT_EQ(set.GetFace(u"1", &f1), S_OK);
  EXPECT_EQ(f0, f1);
  EXPECT_EQ(std::vector<uint16_t>(f0->subset_glyphs().begin(), f0->subset_glyphs().end()), both);
  // Lookups of keys never added, and empty arguments.
  std::vector<uint16_t> none;
  EXPECT_EQ(set.GetGlyphIndices(u"2", &none), E_FAIL);
  EXPECT_EQ(set.GetGlyphIndices(u"", &none), E_INVALIDARG);
  EXPECT_EQ(set.AddItem(u"3", u"", u"Arial", 12, 0, false), E_INVALIDARG);
  EXPECT_EQ(set.AddItem(u"3", u"x", u"", 12, 0, false), E_INVALIDARG);
}

TEST_F(TextLayoutTest, FontResolutionTable) {
  struct Case {
    const char* what;
    std::u16string text;
    std::u16string font;
    int32_t style;
    std::u16string icon;  // empty: the default icon-title face
    HRESULT hr;
    std::u16string face;  // the face the item is drawn with
    int32_t face_style;
    std::u16string key;
    bool simulated;
  };
  const Case cases[] = {
      {"Arabic asked of a face without it", kArabic, u"Arial", 0, u"", S_OK, u"DejaVu Sans", 0, u"arial_0_r", false},
      {"restricted licence replaced", u"Hi", u"Fixture Restricted", 0, u"", S_OK, u"DejaVu Sans", 0,
       u"fixture restricted_0", false},
      {"restricted icon-title face too", u"Hi", u"Fixture Restricted", 0, u"Fixture Restricted", E_FAIL, u"", 0, u"",
       false},
      {"bold of a family without bold", u"Hi", u"DejaVu Math TeX Gyre", 1, u"", S_OK, u"DejaVu Math TeX Gyre", 0,
       u"dejavu math tex gyre_1", true},
      {"bold of a family with bold", u"Hi", u"Liberation Sans", 1, u"", S_OK, u"Liberation Sans", 1,
       u"liberation sans_1", false},
      {"32-character name", u"Hi", std::u16string(32, u'A'), 0, u"", E_INVALIDARG, u"", 0, u"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::set_icon_title_face(c.icon);
    CXDTextItemSet set;
    ASSERT_EQ(set.AddItem(u"k", c.text, c.font, 20, c.style, false), c.hr);
    if (FAILED(c.hr)) {
      EXPECT_FALSE(set.Contains(u"k"));
      continue;
    }
    CXDFontFace* face = nullptr;
    ASSERT_EQ(set.GetFace(u"k", &face), S_OK);
    EXPECT_EQ(face->name(), c.face);
    EXPECT_EQ(face->style(), c.face_style);
    EXPECT_NE(set.layout().fonts().empty(), true);
    EXPECT_NE(const_cast<CXDTextLayout&>(set.layout()).Find(c.key), nullptr);
    bool simulated = false;
    ASSERT_EQ(set.IsStyleSimulated(u"k", &simulated), S_OK);
    EXPECT_EQ(simulated, c.simulated);
    std::vector<uint16_t> glyphs;
    ASSERT_EQ(set.GetGlyphIndices(u"k", &glyphs), S_OK);
    EXPECT_EQ(std::count(glyphs.begin(), glyphs.end(), 0), 0) << "a missing glyph was drawn";
  }
}

TEST_F(TextLayoutTest, ClusterMaps) {
  struct Case {
    const char* what;
    std::u16string text;
    std::vector<std::pair<int, int>> clusters;
    bool reversed;  // glyphs in the opposite order of the characters
  };
  const Case cases[] = {
      {"Latin fi stays two glyphs", u"fi", {{1, 1}, {1, 1}}, false},
      {"lam-alef: one cluster of two characters", kLamAlef, {{2, 1}}, false},
      {"Hebrew: clusters from the end", kHebrew, {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CXDTextItemSet set;
    ASSERT_EQ(set.AddItem(u"k", c.text, u"DejaVu Sans", 20, 0, false), S_OK);
    std::vector<XDCluster> clusters;
    ASSERT_EQ(set.GetClusterMap(u"k", &clusters), S_OK);
    std::vector<std::pair<int, int>> got;
    for (const auto& cl : clusters) got.emplace_back(cl.characters, cl.glyphs);
    EXPECT_EQ(got, c.clusters);
    std::vector<uint16_t> glyphs;
    ASSERT_EQ(set.GetGlyphIndices(u"k", &glyphs), S_OK);
    // Glyphs in visual order: the nominal glyphs of the characters, turned
    // round for a right-to-left line.
    if (c.clusters.size() == c.text.size()) {
      CXDFontFace face(u"DejaVu Sans", 0, 20);
      std::vector<uint16_t> nominal;
      for (char16_t ch : c.text) {
        WORD g = 0;
        SCRIPT_CACHE cache = nullptr;
        SCRIPT_ANALYSIS sa{};
        WORD clust = 0;
        int n = 0;
        ASSERT_EQ(ScriptShape(face.dc(), &cache, &ch, 1, 1, &sa, &g, &clust, nullptr, &n), S_OK);
        ScriptFreeCache(&cache);
        nominal.push_back(g);
      }
      if (c.reversed) std::reverse(nominal.begin(), nominal.end());
      EXPECT_EQ(glyphs, nominal);
    }
  }
}

TEST(ClusterMapTest, WalksAndRefusesArrays) {
  struct Case {
    std::vector<uint16_t> log_clust;
    int glyphs;
    HRESULT hr;
    std::vector<std::pair<int, int>> clusters;
  };
  const Case cases[] = {
      {{0, 1, 1, 3}, 5, S_OK, {{1, 1}, {2, 2}, {1, 2}}},
      {{3, 2, 0, 0}, 4, S_OK, {{2, 2}, {1, 1}, {1, 1}}},  // right to left: from the end
      {{0, 7}, 4, E_FAIL, {}},                              // past the glyphs
  };
  for (const auto& c : cases) {
    std::vector<XDCluster> out;
    EXPECT_EQ(ClusterMapOf(c.log_clust, c.glyphs, &out), c.hr);
    if (FAILED(c.hr)) continue;
    std::vector<std::pair<int, int>> got;
    for (const auto& cl : out) got.emplace_back(cl.characters, cl.glyphs);
    EXPECT_EQ(got, c.clusters);
  }
}

// FreeType's own figures of a face file at a pixel size.
struct FtFigures {
  double advance = 0;  // pixels, unhinted, of the text's nominal glyphs
  double line = 0;     // line spacing in pixels
  double descent = 0;  // the Windows descent in pixels
};

FtFigures ft_figures(const char* file, std::u16string_view text, double em) {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  FtFigures out;
  if (FT_Init_FreeType(&lib) || FT_New_Face(lib, file, 0, &face)) return out;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const double upem = face->units_per_EM;
  for (char16_t c : text) {
    FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_SCALE);
    out.advance += face->glyph->advance.x * em / upem;
  }
  out.line = std::max<double>(os2->usWinAscent + os2->usWinDescent, face->height) * em / upem;
  out.descent = os2->usWinDescent * em / upem;
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return out;
}

TEST_F(TextLayoutTest, MeasureAgainstFreeType) {
  // 36 points at 96 dpi: 48 pixels an em.
  CXDTextItemSet set;
  ASSERT_EQ(set.AddItem(u"plain", u"Type", u"DejaVu Sans", 36, 0, false), S_OK);
  ASSERT_EQ(set.AddItem(u"jf", u"jf", u"DejaVu Sans", 36, 2, false), S_OK);
  ASSERT_EQ(set.AddItem(u"bold", u"Type", u"DejaVu Math TeX Gyre", 36, 1, false), S_OK);
  ASSERT_EQ(set.AddItem(u"italic", u"Type", u"DejaVu Math TeX Gyre", 36, 2, false), S_OK);
  ASSERT_EQ(set.AddItem(u"regular", u"Type", u"DejaVu Math TeX Gyre", 36, 0, false), S_OK);
  const auto dv = ft_figures("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", u"Type", 48);
  XDPointF size, offset;
  ASSERT_EQ(set.Measure(u"plain", true, &size, &offset), S_OK);
  EXPECT_NEAR(size.x, dv.advance, 1.0);
  EXPECT_NEAR(size.y, dv.line, 0.5);
  XDPointF cut;
  ASSERT_EQ(set.Measure(u"plain", false, &cut, nullptr), S_OK);
  EXPECT_NEAR(size.y - cut.y, dv.descent, 1.0);
  EXPECT_EQ(set.Measure(u"plain", true, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(set.Measure(u"", true, &size, nullptr), E_INVALIDARG);

  // An oblique j starts left of its origin and f ends right of its advance: the
  // box grows by both, the offset by the first.
  const auto jf = ft_figures("/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf", u"jf", 48);
  CXDFontFace face(u"DejaVu Sans", 2, 36);
  std::vector<uint16_t> g;
  ASSERT_EQ(set.GetGlyphIndices(u"jf", &g), S_OK);
  ABC first{}, last{};
  ASSERT_TRUE(GetCharABCWidthsI(face.dc(), 0, 1, &g.front(), &first));
  ASSERT_TRUE(GetCharABCWidthsI(face.dc(), 0, 1, &g.back(), &last));
  ASSERT_LT(first.abcA, 0);
  ASSERT_LT(last.abcC, 0);
  ASSERT_EQ(set.Measure(u"jf", true, &size, &offset), S_OK);
  EXPECT_DOUBLE_EQ(offset.x, -first.abcA);
  EXPECT_NEAR(size.x, jf.advance - first.abcA - last.abcC, 1.0);

  // Simulated bold and italic add to the regular figures.
  XDPointF regular, bold, italic;
  ASSERT_EQ(set.Measure(u"regular", true, &regular, nullptr), S_OK);
  ASSERT_EQ(set.Measure(u"bold", true, &bold, nullptr), S_OK);
  ASSERT_EQ(set.Measure(u"italic", true, &italic, nullptr), S_OK);
  const double s = 48 * 0.02;
  EXPECT_NEAR(bold.y - regular.y, s, 1e-3);
  EXPECT_GT(bold.x, regular.x);  // regular adds the ABC overhangs, bold count x s
  const auto math = ft_figures("/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf", u"Type", 48);
  EXPECT_NEAR(bold.x, math.advance + 4 * s, 1.0);
  FT_Library lib = nullptr;
  FT_Face mf = nullptr;
  ASSERT_FALSE(FT_Init_FreeType(&lib));
  ASSERT_FALSE(FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf", 0, &mf));
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(mf, FT_SFNT_OS2));
  const double slant = std::tan(20.0 * M_PI / 180.0) * 48.0 * os2->usWinAscent / mf->units_per_EM;
  FT_Done_Face(mf);
  FT_Done_FreeType(lib);
  EXPECT_NEAR(italic.x, math.advance + slant, 1.0);
}

TEST_F(TextLayoutTest, SidewaysThroughTheVerticalFallback) {
  // DejaVu Sans has no vertical metrics: each glyph advances by the typo
  // ascender plus descender.
  CXDTextItemSet set;
  ASSERT_EQ(set.AddItem(u"v", u"ABC", u"DejaVu Sans", 36, 0, true), S_OK);
  FT_Library lib = nullptr;
  FT_Face f = nullptr;
  ASSERT_FALSE(FT_Init_FreeType(&lib));
  ASSERT_FALSE(FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &f));
  ASSERT_FALSE(FT_HAS_VERTICAL(f));
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
  const double length = 48.0 * 3 * (os2->sTypoAscender - os2->sTypoDescender) / f->units_per_EM;
  FT_Done_Face(f);
  FT_Done_FreeType(lib);
  XDPointF size, offset;
  ASSERT_EQ(set.Measure(u"v", true, &size, &offset), S_OK);
  EXPECT_NEAR(size.y, length, 1e-6);
  EXPECT_GT(size.x, 20);  // the widest of A, B, C at 48 pixels an em
  EXPECT_LT(size.x, 48);
}

}  // namespace
