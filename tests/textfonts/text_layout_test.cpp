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

// An item whose font is replaced by a face another item already uses shares
// that item's embedded font under both keys; a face that may not be subset
// collects no glyphs.
TEST_F(TextLayoutTest, ReplacedFontsJoinTheFaceInUseAndWholeFacesCollectNothing) {
  for (bool latin_first : {true, false}) {
    SCOPED_TRACE(latin_first ? "the face's own item first" : "the replaced item first");
    CXDTextItemSet set;
    std::vector<uint16_t> a, b;
    if (latin_first) {
      ASSERT_EQ(set.AddItem(u"latin", u"Hi", u"DejaVu Sans", 20, 0, false), S_OK);
      ASSERT_EQ(set.AddItem(u"arabic", kArabic, u"Arial", 20, 0, false), S_OK);
      ASSERT_EQ(set.GetGlyphIndices(u"latin", &a), S_OK);
      ASSERT_EQ(set.GetGlyphIndices(u"arabic", &b), S_OK);
    } else {
      ASSERT_EQ(set.AddItem(u"arabic", kArabic, u"Arial", 20, 0, false), S_OK);
      ASSERT_EQ(set.AddItem(u"latin", u"Hi", u"DejaVu Sans", 20, 0, false), S_OK);
      ASSERT_EQ(set.GetGlyphIndices(u"arabic", &a), S_OK);
      ASSERT_EQ(set.GetGlyphIndices(u"latin", &b), S_OK);
    }
    ASSERT_EQ(set.layout().fonts().size(), 1u);
    auto& layout = const_cast<CXDTextLayout&>(set.layout());
    EXPECT_EQ(layout.Find(u"arial_0_r"), layout.Find(u"dejavu sans_0"));
    a.insert(a.end(), b.begin(), b.end());
    EXPECT_EQ(layout.fonts()[0]->glyphs(), a);
  }

  CXDTextItemSet whole;
  ASSERT_EQ(whole.AddItem(u"k", u"Hi", u"Fixture Whole", 20, 0, false), S_OK);
  ASSERT_EQ(whole.layout().fonts().size(), 1u);
  EXPECT_TRUE(whole.layout().fonts()[0]->glyphs().empty());
  CXDFontFace* face = nullptr;
  ASSERT_EQ(whole.GetFace(u"k", &face), S_OK);
  EXPECT_TRUE(face->subset_glyphs().empty());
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
      {"31-character name", u"Hi", std::u16string(31, u'A'), 0, u"", S_OK, std::u16string(31, u'A'), 0,
       std::u16string(31, u'a') + u"_0", false},
      {"bold Arabic: the icon-title face has bold", kArabic, u"Arial", 1, u"", S_OK, u"DejaVu Sans", 1, u"arial_1_r",
       false},
      {"italic of a family with bold only", u"Hi", u"Fixture Twin", 2, u"", S_OK, u"Fixture Twin", 0,
       u"fixture twin_2", true},
      {"bold of a family with bold only", u"Hi", u"Fixture Twin", 1, u"", S_OK, u"Fixture Twin", 1,
       u"fixture twin_1", false},
      {"bold italic of a family with bold only", u"Hi", u"Fixture Twin", 3, u"", S_OK, u"Fixture Twin", 0,
       u"fixture twin_3", true},
      {"a face no family has keeps its style", u"Hi", u"No Such Face", 1, u"", S_OK, u"No Such Face", 1,
       u"no such face_1", false},
      // Neither face has Chinese: the face asked for stays, missing glyphs and all.
      {"the icon-title face lacks the glyphs too", u"\u4e2d\u6587", u"Arial", 0, u"", S_OK, u"Arial", 0, u"arial_0",
       false},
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
    const bool drawable = c.text[0] < 0x4e00;
    EXPECT_EQ(std::count(glyphs.begin(), glyphs.end(), 0) == 0, drawable) << "missing glyphs";
  }
}

TEST_F(TextLayoutTest, ClusterMaps) {
  struct Case {
    const char* what;
    std::u16string text;
    std::vector<std::pair<int, int>> clusters;
    std::u16string visual;  // the characters in the order their glyphs are drawn
  };
  const Case cases[] = {
      {"Latin fi stays two glyphs", u"fi", {{1, 1}, {1, 1}}, u"fi"},
      {"lam-alef: one cluster of two characters", kLamAlef, {{2, 1}}, u""},
      {"Hebrew: clusters from the end", kHebrew, {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, u"\u05dd\u05d5\u05dc\u05e9"},
      // Lines run left to right: a Hebrew run turned round in its place.
      {"Hebrew then Latin", u"\u05e9\u05dc AB", {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}, u"\u05dc\u05e9 AB"},
      // Digits after Hebrew nest one level deeper: they are drawn before it.
      {"runs in visual order", u"AB \u05e9\u05dc 12", {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}},
       u"AB 12 \u05dc\u05e9"},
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
    // Glyphs in visual order: the nominal glyphs of the characters as drawn.
    if (!c.visual.empty()) {
      CXDFontFace face(u"DejaVu Sans", 0, 20);
      std::vector<uint16_t> nominal;
      for (char16_t ch : c.visual) {
        WORD g = 0;
        SCRIPT_CACHE cache = nullptr;
        SCRIPT_ANALYSIS sa{};
        WORD clust = 0;
        int n = 0;
        ASSERT_EQ(ScriptShape(face.dc(), &cache, &ch, 1, 1, &sa, &g, &clust, nullptr, &n), S_OK);
        ScriptFreeCache(&cache);
        nominal.push_back(g);
      }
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

// What a simulated italic adds to DejaVu Math TeX Gyre at 48 pixels an em:
// the slant over the font's cell ascent.
double math_slant() {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  double slant = 0;
  if (!FT_Init_FreeType(&lib) &&
      !FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf", 0, &face)) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    slant = std::tan(20.0 * M_PI / 180.0) * 48.0 * os2->usWinAscent / face->units_per_EM;
    FT_Done_Face(face);
  }
  if (lib) FT_Done_FreeType(lib);
  return slant;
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
  const double slant = math_slant();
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

// Sideways text: the overhangs of the thickest glyph move the line across,
// half their difference; simulated styles add to the thickness and length
// and move the line by half of what they add.
TEST_F(TextLayoutTest, SidewaysOverhangsAndSimulatedStyles) {
  CXDTextItemSet set;
  ASSERT_EQ(set.AddItem(u"j", u"j", u"DejaVu Sans", 36, 0, true), S_OK);
  ASSERT_EQ(set.AddItem(u"regular", u"Type", u"DejaVu Math TeX Gyre", 36, 0, true), S_OK);
  ASSERT_EQ(set.AddItem(u"bold", u"Type", u"DejaVu Math TeX Gyre", 36, 1, true), S_OK);
  ASSERT_EQ(set.AddItem(u"italic", u"Type", u"DejaVu Math TeX Gyre", 36, 2, true), S_OK);
  ASSERT_EQ(set.AddItem(u"both", u"Type", u"DejaVu Math TeX Gyre", 36, 3, true), S_OK);

  CXDFontFace face(u"DejaVu Sans", 0, 36);
  std::vector<uint16_t> j;
  ASSERT_EQ(set.GetGlyphIndices(u"j", &j), S_OK);
  ABC abc{};
  ASSERT_TRUE(GetCharABCWidthsI(face.dc(), 0, 1, &j[0], &abc));
  ASSERT_LT(abc.abcA, 0);
  const double c = abc.abcC < 0 ? -abc.abcC : 0;
  XDPointF size, offset;
  ASSERT_EQ(set.Measure(u"j", true, &size, &offset), S_OK);
  EXPECT_DOUBLE_EQ(offset.y, (-abc.abcA - c) / 2);
  EXPECT_DOUBLE_EQ(offset.x, 0);

  XDPointF regular, at_regular, bold, at_bold, italic, at_italic, both, at_both;
  ASSERT_EQ(set.Measure(u"regular", true, &regular, &at_regular), S_OK);
  ASSERT_EQ(set.Measure(u"bold", true, &bold, &at_bold), S_OK);
  ASSERT_EQ(set.Measure(u"italic", true, &italic, &at_italic), S_OK);
  ASSERT_EQ(set.Measure(u"both", true, &both, &at_both), S_OK);
  const double s = 48 * 0.02;
  const double slant = math_slant();
  EXPECT_NEAR(bold.x - regular.x, s, 1e-3);
  EXPECT_NEAR(bold.y - regular.y, 4 * s, 1e-3);
  EXPECT_NEAR(at_bold.x, s / 2, 1e-3);
  EXPECT_DOUBLE_EQ(at_bold.y, 0);  // simulated: no overhang move
  EXPECT_DOUBLE_EQ(italic.x, regular.x);
  EXPECT_NEAR(italic.y - regular.y, slant, 0.05);
  EXPECT_NEAR(at_italic.x, slant / 2, 0.05);
  EXPECT_NEAR(both.x - regular.x, s, 1e-3);
  EXPECT_NEAR(both.y - regular.y, 4 * s + slant, 0.05);
  EXPECT_NEAR(at_both.x, s / 2 + slant / 2, 0.05);
}

// Sideways text takes the font's vertical forms: "vrt2" before "vert", in
// every script and language the font lists; text along the line keeps its
// nominal glyphs. Its length comes from the font's own vertical advances.
TEST_F(TextLayoutTest, SidewaysTakesTheVerticalForms) {
  const auto file = testing_support::fixture_fonts_dir() / "fixture-vertical.ttf";
  const auto bytes = font_test::bytes_of(file);
  const auto view = testing_support::FontView::open(bytes);
  ASSERT_TRUE(view);
  auto g = [&](char32_t c) { return static_cast<uint16_t>(view->glyph_of(c)); };
  struct Case {
    const char* what;
    std::u16string text;
    bool sideways;
    std::vector<uint16_t> glyphs;
  };
  const Case cases[] = {
      {"vrt2 wins over vert; vert where only it maps; a language's own feature", u"ABC", true, {g('a'), g('c'), g('d')}},
      {"no vertical form: the nominal glyph", u"xA", true, {g('x'), g('a')}},
      {"along the line: nominal glyphs", u"ABC", false, {g('A'), g('B'), g('C')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CXDTextItemSet set;
    ASSERT_EQ(set.AddItem(u"k", c.text, u"Fixture Vertical", 36, 0, c.sideways), S_OK);
    std::vector<uint16_t> glyphs;
    ASSERT_EQ(set.GetGlyphIndices(u"k", &glyphs), S_OK);
    EXPECT_EQ(glyphs, c.glyphs);
    std::vector<XDCluster> clusters;
    ASSERT_EQ(set.GetClusterMap(u"k", &clusters), S_OK);
    EXPECT_EQ(clusters.size(), c.text.size());
    if (!c.sideways) continue;
    // 36 points: 48 pixels an em; glyph g advances 1500 + g % 300 units of
    // 2048 down the line.
    double units = 0;
    for (uint16_t glyph : c.glyphs) units += 1500 + glyph % 300;
    XDPointF size, offset;
    ASSERT_EQ(set.Measure(u"k", true, &size, &offset), S_OK);
    EXPECT_NEAR(size.y, 48.0 * units / 2048, 1e-6);
    // Thickness: the widest glyph's black box with its positive sides.
    CXDFontFace face(u"Fixture Vertical", 0, 36);
    long widest = 0;
    for (uint16_t glyph : c.glyphs) {
      ABC abc{};
      ASSERT_TRUE(GetCharABCWidthsI(face.dc(), 0, 1, &glyph, &abc));
      widest = std::max<long>(widest, std::max(abc.abcA, 0) + static_cast<long>(abc.abcB) + std::max(abc.abcC, 0));
    }
    EXPECT_DOUBLE_EQ(size.x, static_cast<double>(widest));
  }
}

}  // namespace
