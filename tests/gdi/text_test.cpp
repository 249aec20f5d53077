// Text through fontconfig and FreeType: DejaVu Sans metrics at a given
// height, the Liberation stand-ins for the common faces, drawing, rotation,
// enumeration.
#include <platform/gdi.h>
#include <platform/text.h>

#include "support/fixture_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

struct FontDc {
  UniqueMemDC dc{CreateCompatibleDC(nullptr)};
  UniqueHFont font;
  HGDIOBJ old = nullptr;
  explicit FontDc(LONG height, std::u16string_view face, LONG weight = FW_NORMAL, LONG escapement = 0) {
    font = UniqueHFont(CreateFontW(height, 0, escapement, escapement, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                                   std::u16string(face).c_str()));
    old = SelectObject(dc.get(), font.get());
  }
  ~FontDc() { SelectObject(dc.get(), old); }
};

TEST(Text, DejaVuSansMetricsAtMinus20AreStableAndSane) {
  FontDc f(-20, u"DejaVu Sans");
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(f.dc.get(), &tm));
  // The face's usWinAscent 1901 and usWinDescent 483 over 2048 units, at a
  // 20-pixel em.
  EXPECT_EQ(tm.tmAscent, 19);
  EXPECT_EQ(tm.tmDescent, 5);
  EXPECT_EQ(tm.tmHeight, 24);
  EXPECT_EQ(tm.tmInternalLeading, 4);
  EXPECT_GE(tm.tmAveCharWidth, 9);
  EXPECT_LE(tm.tmAveCharWidth, 13);
  EXPECT_GT(tm.tmMaxCharWidth, tm.tmAveCharWidth);
  EXPECT_EQ(tm.tmWeight, FW_NORMAL);
  EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
  // Stable: the same font measured again gives the same numbers.
  TEXTMETRICW again{};
  ASSERT_TRUE(GetTextMetricsW(f.dc.get(), &again));
  EXPECT_EQ(std::memcmp(&tm, &again, sizeof tm), 0);
  // A positive height asks for the cell height instead of the em.
  FontDc cell(24, u"DejaVu Sans");
  TEXTMETRICW tc{};
  ASSERT_TRUE(GetTextMetricsW(cell.dc.get(), &tc));
  EXPECT_EQ(tc.tmHeight, 24);

  SIZE one{}, two{};
  ASSERT_TRUE(GetTextExtentPoint32W(f.dc.get(), u"Hello", 5, &one));
  ASSERT_TRUE(GetTextExtentPoint32W(f.dc.get(), u"HelloHello", 10, &two));
  EXPECT_EQ(one.cy, 24);
  EXPECT_EQ(two.cx, 2 * one.cx);
  EXPECT_GT(one.cx, 40);
  EXPECT_LT(one.cx, 70);
  ABC abc{};
  ASSERT_TRUE(GetCharABCWidthsW(f.dc.get(), 'W', 'W', &abc));
  INT w = 0;
  ASSERT_TRUE(GetCharWidth32W(f.dc.get(), 'W', 'W', &w));
  EXPECT_EQ(abc.abcA + static_cast<int>(abc.abcB) + abc.abcC, w);
  EXPECT_GT(abc.abcB, 0u);
}

// Fonts are realised once per size on the device: the same font under
// another mapping, at another height or with another name must not come
// back as the first one.
TEST(Text, OneFontUnderOtherMappingsAndNamesMeasuresAfresh) {
  FontDc f(-20, u"DejaVu Sans");
  TEXTMETRICW plain{};
  ASSERT_TRUE(GetTextMetricsW(f.dc.get(), &plain));
  SetMapMode(f.dc.get(), MM_ANISOTROPIC);
  SetWindowExtEx(f.dc.get(), 1, 1, nullptr);
  SetViewportExtEx(f.dc.get(), 2, 2, nullptr);
  TEXTMETRICW doubled{};
  ASSERT_TRUE(GetTextMetricsW(f.dc.get(), &doubled));
  // Metrics come back in logical units: the font is twice as many pixels.
  EXPECT_NEAR(doubled.tmAscent, plain.tmAscent, 1);
  SIZE wide{};
  ASSERT_TRUE(GetTextExtentPoint32W(f.dc.get(), u"Hello", 5, &wide));
  SetMapMode(f.dc.get(), MM_TEXT);
  SIZE narrow{};
  ASSERT_TRUE(GetTextExtentPoint32W(f.dc.get(), u"Hello", 5, &narrow));
  EXPECT_NEAR(wide.cx, narrow.cx, 2);
  TEXTMETRICW back{};
  ASSERT_TRUE(GetTextMetricsW(f.dc.get(), &back));
  EXPECT_EQ(std::memcmp(&plain, &back, sizeof plain), 0);

  // Whatever follows the name's terminator is not part of the font.
  LOGFONTW lf{};
  lf.lfHeight = -20;
  lf.lfWeight = FW_NORMAL;
  std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), u'x');
  std::u16string_view name = u"DejaVu Sans";
  std::copy(name.begin(), name.end(), lf.lfFaceName);
  lf.lfFaceName[name.size()] = u'\0';
  UniqueHFont dirty(CreateFontIndirectW(&lf));
  UniqueMemDC dc(CreateCompatibleDC(nullptr));
  HGDIOBJ old = SelectObject(dc.get(), dirty.get());
  TEXTMETRICW same{};
  ASSERT_TRUE(GetTextMetricsW(dc.get(), &same));
  WCHAR face[LF_FACESIZE] = {};
  ASSERT_GT(GetTextFaceW(dc.get(), LF_FACESIZE, face), 0);
  SelectObject(dc.get(), old);
  EXPECT_EQ(std::memcmp(&plain, &same, sizeof plain), 0);
  EXPECT_EQ(std::u16string_view(face), u"DejaVu Sans");

  // The same height and mapping in another face is another font.
  FontDc serif(-20, u"Liberation Serif");
  SIZE serif_size{};
  ASSERT_TRUE(GetTextExtentPoint32W(serif.dc.get(), u"Hello", 5, &serif_size));
  EXPECT_NE(serif_size.cx, narrow.cx);
}

// A face name no font answered is looked for again once a font folder is
// added: kept fonts do not hide the new face.
TEST(Text, AFontFolderAddedLaterAnswersItsFaceName) {
  const auto face_of = [] {
    FontDc f(-20, u"Fixture Late");
    std::vector<unsigned char> buf(GetOutlineTextMetricsW(f.dc.get(), 0, nullptr));
    auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(buf.data());
    if (buf.size() < sizeof *otm || !GetOutlineTextMetricsW(f.dc.get(), static_cast<UINT>(buf.size()), otm)) return std::u16string();
    return std::u16string(reinterpret_cast<const WCHAR*>(buf.data() + reinterpret_cast<uintptr_t>(otm->otmpFamilyName)));
  };
  EXPECT_NE(face_of(), u"Fixture Late") << "the folder is added by this test alone";
  ASSERT_TRUE(platform::add_font_folder(testing_support::late_fonts_dir()));
  EXPECT_EQ(face_of(), u"Fixture Late");
}

TEST(Text, CommonFacesUseTheirMetricCompatibleStandIns) {
  const struct {
    std::u16string_view face, family;
  } cases[] = {{u"Arial", u"Liberation Sans"}, {u"Times New Roman", u"Liberation Serif"}, {u"Courier New", u"Liberation Mono"}};
  for (const auto& c : cases) {
    FontDc a(-16, c.face), b(-16, c.family);
    SIZE sa{}, sb{};
    GetTextExtentPoint32W(a.dc.get(), u"The quick brown fox", 19, &sa);
    GetTextExtentPoint32W(b.dc.get(), u"The quick brown fox", 19, &sb);
    EXPECT_EQ(sa.cx, sb.cx) << platform::to_utf8(c.face);
    WCHAR name[LF_FACESIZE] = {};
    GetTextFaceW(a.dc.get(), LF_FACESIZE, name);
    EXPECT_EQ(std::u16string_view(name), c.face);
  }
  FontDc mono(-16, u"Courier New");
  TEXTMETRICW tm{};
  GetTextMetricsW(mono.dc.get(), &tm);
  EXPECT_FALSE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);  // the OS's inverted bit: fixed pitch
}

TEST(Text, OutlineMetricsNamesAndFontData) {
  FontDc f(-32, u"DejaVu Sans");
  const UINT need = GetOutlineTextMetricsW(f.dc.get(), 0, nullptr);
  ASSERT_GT(need, sizeof(OUTLINETEXTMETRICW));
  std::vector<unsigned char> buf(need);
  auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(buf.data());
  ASSERT_EQ(GetOutlineTextMetricsW(f.dc.get(), need, otm), need);
  EXPECT_EQ(otm->otmEMSquare, 2048u);
  EXPECT_EQ(otm->otmfsType & 0x2, 0u);  // embedding allowed
  const auto* family = reinterpret_cast<const WCHAR*>(buf.data() + reinterpret_cast<uintptr_t>(otm->otmpFamilyName));
  EXPECT_EQ(std::u16string_view(family), u"DejaVu Sans");
  const DWORD kHead = 'h' | ('e' << 8) | ('a' << 16) | ('d' << 24);
  EXPECT_EQ(GetFontData(f.dc.get(), kHead, 0, nullptr, 0), 54u);
  EXPECT_EQ(GetFontData(f.dc.get(), 0x7A7A7A7A, 0, nullptr, 0), GDI_ERROR);
}

TEST(Text, MissingGlyphsFailAbcWidths) {
  FontDc f(-16, u"Liberation Sans");
  ABC abc[3]{};
  EXPECT_TRUE(GetCharABCWidthsW(f.dc.get(), 'a', 'c', abc));
  // A private-use character no test font has.
  EXPECT_FALSE(GetCharABCWidthsW(f.dc.get(), 0xF8FF, 0xF8FF, abc));
}

TEST(Text, DrawingPutsTextPixelsWhereTheCellIs) {
  FontDc f(-20, u"DejaVu Sans");
  HDC dc = f.dc.get();
  UniqueHBitmap bmp(CreateBitmap(120, 80, 1, 32, nullptr));
  HGDIOBJ old = SelectObject(dc, bmp.get());
  RECT all{0, 0, 120, 80};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  TextOutW(dc, 10, 10, u"IIII", 4);
  auto p = platform::bitmap_pixels(bmp.get());
  int black = 0, outside = 0;
  SIZE sz{};
  GetTextExtentPoint32W(dc, u"IIII", 4, &sz);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x)
      if (p.at(x, y) == 0) {
        ++black;
        if (x < 10 || x >= 10 + sz.cx || y < 10 || y >= 10 + sz.cy) ++outside;
      }
  EXPECT_GT(black, 40);
  EXPECT_EQ(outside, 0);
  // Turned 90 degrees counter-clockwise, the text runs upward from its point.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  UniqueHFont up(CreateFontW(-20, 0, 900, 900, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans"));
  SelectObject(dc, up.get());
  TextOutW(dc, 40, 70, u"IIII", 4);
  p = platform::bitmap_pixels(bmp.get());
  int above = 0, right = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x)
      if (p.at(x, y) == 0) {
        if (y < 70) ++above;
        if (x > 40 + 24) ++right;
      }
  EXPECT_GT(above, 40);
  EXPECT_EQ(right, 0);
  SelectObject(dc, f.font.get());
  // DrawTextW measures wrapped lines with DT_CALCRECT.
  RECT r{0, 0, 60, 0};
  const int h = DrawTextW(dc, u"one two three four", -1, &r, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_GE(h, 2 * 24);
  EXPECT_LE(r.right, 60);
  // A line ends at the last space up to which it fits, never inside the
  // word that runs over, also when a space follows that word.
  auto extent = [&](std::u16string_view s) {
    SIZE sz{};
    GetTextExtentPoint32W(dc, s.data(), static_cast<int>(s.size()), &sz);
    return static_cast<LONG>(sz.cx);
  };
  RECT words{0, 0, extent(u"aaaa b c"), 0};
  DrawTextW(dc, u"aaaa b cc d", -1, &words, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(words.right, std::max(extent(u"aaaa b"), extent(u"cc d")));
  SelectObject(dc, old);
}

// The same glyphs at the same size, plain, bold and italic, and plain
// again: each look keeps its own pixels however often the glyphs were drawn
// before.
TEST(Text, BoldAndItalicKeepTheirOwnPixels) {
  auto draw = [](LONG weight, DWORD italic) {
    UniqueMemDC dc(CreateCompatibleDC(nullptr));
    UniqueHFont font(CreateFontW(-24, 0, 0, 0, weight, italic, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                                 u"DejaVu Sans Mono"));
    UniqueHBitmap bmp(CreateBitmap(80, 40, 1, 32, nullptr));
    HGDIOBJ old_bmp = SelectObject(dc.get(), bmp.get());
    HGDIOBJ old_font = SelectObject(dc.get(), font.get());
    RECT all{0, 0, 80, 40};
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc.get(), TRANSPARENT);
    TextOutW(dc.get(), 4, 4, u"lIl", 3);
    std::vector<bool> ink;
    const auto p = platform::bitmap_pixels(bmp.get());
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 80; ++x) ink.push_back(p.at(x, y) != 0xFFFFFF);
    SelectObject(dc.get(), old_font);
    SelectObject(dc.get(), old_bmp);
    return ink;
  };
  const auto plain = draw(FW_NORMAL, 0);
  const auto bold = draw(FW_BOLD, 0);
  const auto italic = draw(FW_NORMAL, 1);
  EXPECT_GT(std::count(bold.begin(), bold.end(), true), std::count(plain.begin(), plain.end(), true));
  EXPECT_NE(italic, plain);
  EXPECT_EQ(draw(FW_NORMAL, 0), plain);
  EXPECT_EQ(draw(FW_BOLD, 0), bold);
}

TEST(Text, EnumerationListsFamiliesAndTheCommonFaces) {
  UniqueMemDC dc(CreateCompatibleDC(nullptr));
  std::set<std::u16string> faces;
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(
      dc.get(), &lf,
      [](const LOGFONTW* f, const TEXTMETRICW*, DWORD type, LPARAM lp) {
        EXPECT_EQ(type, TRUETYPE_FONTTYPE);
        reinterpret_cast<std::set<std::u16string>*>(lp)->insert(f->lfFaceName);
        return 1;
      },
      reinterpret_cast<LPARAM>(&faces), 0);
  for (auto f : {u"DejaVu Sans", u"Liberation Sans", u"Arial", u"Times New Roman", u"Courier New"})
    EXPECT_TRUE(faces.count(f)) << platform::to_utf8(f);
  // One face name: each of its styles, with the flags of each.
  std::vector<DWORD> flags;
  platform::copy_to_fixed(std::span<WCHAR>(lf.lfFaceName), std::u16string_view(u"Liberation Sans"));
  EnumFontFamiliesExW(
      dc.get(), &lf,
      [](const LOGFONTW*, const TEXTMETRICW* tm, DWORD, LPARAM lp) {
        reinterpret_cast<std::vector<DWORD>*>(lp)->push_back(reinterpret_cast<const NEWTEXTMETRICW*>(tm)->ntmFlags &
                                                            (NTM_BOLD | NTM_ITALIC | NTM_REGULAR));
        return 1;
      },
      reinterpret_cast<LPARAM>(&flags), 0);
  EXPECT_EQ(flags, (std::vector<DWORD>{NTM_REGULAR, NTM_ITALIC, NTM_BOLD, NTM_BOLD | NTM_ITALIC}));
  // Face names match without regard to case; the answer spells the face as
  // it is installed.
  const struct {
    const char16_t* asked;
    const char16_t* shown;
  } spellings[] = {{u"liberation sans", u"Liberation Sans"},
                   {u"LIBERATION SANS", u"Liberation Sans"},
                   {u"arial", u"Arial"},
                   {u"dejavu sans", u"DejaVu Sans"}};
  for (const auto& c : spellings) {
    SCOPED_TRACE(platform::to_utf8(c.asked));
    std::vector<std::u16string> shown;
    platform::copy_to_fixed(std::span<WCHAR>(lf.lfFaceName), std::u16string_view(c.asked));
    EnumFontFamiliesExW(
        dc.get(), &lf,
        [](const LOGFONTW* f, const TEXTMETRICW*, DWORD, LPARAM lp) {
          reinterpret_cast<std::vector<std::u16string>*>(lp)->push_back(f->lfFaceName);
          return 1;
        },
        reinterpret_cast<LPARAM>(&shown), 0);
    ASSERT_FALSE(shown.empty());
    for (const auto& s : shown) EXPECT_EQ(s, c.shown);
  }
  // A callback answering 0 stops the enumeration.
  int calls = 0;
  EnumFontFamiliesW(dc.get(), nullptr, [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM lp) {
    ++*reinterpret_cast<int*>(lp);
    return 0;
  }, reinterpret_cast<LPARAM>(&calls));
  EXPECT_EQ(calls, 1);
}

}  // namespace
