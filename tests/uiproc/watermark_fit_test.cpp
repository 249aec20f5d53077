// Fitting the watermark text to the resolutions: the sizes per entry, the
// notice for the selected resolution, the watermark off, an unknown face, a
// text that fits nowhere, a list longer than the array and the repeated
// stamp's pattern test. Fonts are the fixture fonts, measured by the
// platform's GDI.
#include "support/fixture_fonts.h"

#include <watermark_fit.h>

#include <common/records/oemdev_record.h>
#include <common/records/option_rows.h>

#include <platform/gdi.h>
#include <platform/text.h>
#include <platform/utf8.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

ResolutionItem resolution(int index, int dpi) {
  ResolutionItem row{};
  row.head.cbSize = sizeof row;
  const std::string keyword = std::to_string(dpi) + "dpi_" + std::to_string(index);
  std::memcpy(row.head.szKeyword, keyword.data(), keyword.size());
  row.head.nValue = index;
  row.nResoH = row.nResoV = static_cast<int16_t>(dpi);
  row.nColorBits = 24;
  return row;
}

// The model's list: 1200 dpi first, then 600 dpi.
const std::vector<ResolutionItem> kModelList = {resolution(0, 1200), resolution(1, 600)};

void set_text(std::span<Le<char16_t>> field, std::u16string_view text) {
  for (auto& c : field) c.set(u'\0');
  for (size_t i = 0; i < text.size() && i < field.size(); ++i) field[i].set(text[i]);
}

std::unique_ptr<OEMDEV> watermark_record(std::u16string_view text, std::u16string_view face, int size, int dpi) {
  auto r = std::make_unique<OEMDEV>();
  std::memset(r.get(), 0, sizeof *r);
  r->bWmk = 1;
  set_text(r->WmkInfo.szWmkStr, text);
  set_text(r->WmkInfo.szFontName, face);
  r->WmkInfo.wSize.set(static_cast<uint16_t>(size));
  r->WmkInfo.nStyle.set(1);
  r->nResoH.set(static_cast<int16_t>(dpi));
  r->nResoV.set(static_cast<int16_t>(dpi));
  r->sizPaper.cx.set(2100);
  r->sizPaper.cy.set(2970);
  return r;
}

// A stand-in for the glyph test that a text of the given em height no
// longer passes (the real one depends only on the glyphs the font has).
int g_limit = 0;
int g_probes = 0;
bool fits_below_limit(const WatermarkFitProbe& probe) {
  ++g_probes;
  return probe.metrics->tmHeight - probe.metrics->tmInternalLeading <= g_limit;
}

class WatermarkFit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing_support::use_fixture_fonts(); }
  void SetUp() override { g_probes = 0; }
};

// 72 points is 600 pixels at 600 dpi and 1200 at 1200 dpi: with a limit of
// 700 pixels the text keeps its size at 600 dpi only.
TEST_F(WatermarkFit, ShrinksOnlyWhereTheTextDoesNotFit) {
  g_limit = 700;
  for (int selected : {1200, 600}) {
    SCOPED_TRACE(selected);
    auto r = watermark_record(u"CONFIDENTIAL", u"Fixture Twin", 72, selected);
    std::array<uint16_t, 36> sizes{};
    WatermarkFitNotice notice{5, 5};
    fit_watermark_sizes(*r, kModelList, sizes, notice, fits_below_limit);
    EXPECT_EQ(sizes[1], 72);
    EXPECT_GE(sizes[0], 40);
    EXPECT_LE(sizes[0], 43);
    EXPECT_EQ(sizes[2], 0) << "only as many sizes as entries";
    if (selected == 1200) {
      EXPECT_EQ(notice.nFirst, 1200);
      EXPECT_EQ(notice.nSecond, sizes[0]);
    } else {
      EXPECT_EQ(notice.nFirst, 0);
      EXPECT_EQ(notice.nSecond, 0);
    }
    // Each one-point step is one more test; 600 dpi needs one.
    EXPECT_EQ(g_probes, (72 - sizes[0]) + 1 + 1);
    g_probes = 0;
  }
}

TEST_F(WatermarkFit, WatermarkOffTakesTheSizeAndLeavesTheNotice) {
  auto r = watermark_record(u"DRAFT", u"Fixture Twin", 48, 1200);
  r->bWmk = 0;
  std::array<uint16_t, 36> sizes{};
  sizes[2] = 9;
  WatermarkFitNotice notice{1200, 30};
  fit_watermark_sizes(*r, kModelList, sizes, notice, fits_below_limit);
  EXPECT_EQ(sizes[0], 48);
  EXPECT_EQ(sizes[1], 48);
  EXPECT_EQ(sizes[2], 9);
  EXPECT_EQ(notice.nFirst, 1200);
  EXPECT_EQ(notice.nSecond, 30);
  EXPECT_EQ(g_probes, 0);
}

TEST_F(WatermarkFit, UnknownFaceKeepsTheSizesAndClearsTheNotice) {
  auto r = watermark_record(u"DRAFT", u"No Such Face Anywhere", 48, 1200);
  std::array<uint16_t, 36> sizes{};
  sizes.fill(17);
  WatermarkFitNotice notice{1200, 30};
  fit_watermark_sizes(*r, kModelList, sizes, notice);
  EXPECT_EQ(sizes[0], 17);
  EXPECT_EQ(sizes[1], 17);
  EXPECT_EQ(notice.nFirst, 0);
  EXPECT_EQ(notice.nSecond, 0);
}

// A character the font lacks fails the real glyph test at every size: the
// steps end at one point, and a requested size of 0 is not lowered. A
// repeated stamp whose margins leave no printable area has no cell to test,
// so the pattern test (not the single cell) passes it at once.
TEST_F(WatermarkFit, TextThatFitsNowhere) {
  const std::u16string missing = u"A\uE000B";
  struct Case {
    int size;
    bool multi;
    int expected;
  } cases[] = {{12, false, 1}, {0, false, 0}, {12, true, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << (c.multi ? " repeated" : ""));
    auto r = watermark_record(missing, u"Fixture Twin", c.size, 600);
    r->WmkInfo.bMultiStamp = c.multi ? 1 : 0;
    if (c.multi) {
      r->rcMargin.left.set(15000);
      r->rcMargin.right.set(15000);
      r->rcMargin.top.set(15000);
      r->rcMargin.bottom.set(15000);
    }
    std::array<uint16_t, 36> sizes{};
    WatermarkFitNotice notice{};
    fit_watermark_sizes(*r, kModelList, sizes, notice);
    EXPECT_EQ(sizes[0], c.expected);
    EXPECT_EQ(sizes[1], c.expected);
  }
}

// 40 entries and room for 36: the entries past the room are neither fitted
// nor looked at by the notice, and nothing is written past the array.
TEST_F(WatermarkFit, LongListFitsAsManyAsTheArrayHolds) {
  std::vector<ResolutionItem> list;
  for (int i = 0; i < 36; ++i) list.push_back(resolution(i, 600));
  for (int i = 36; i < 40; ++i) list.push_back(resolution(i, 1200));
  auto r = watermark_record(u"DRAFT", u"Fixture Twin", 72, 1200);
  g_limit = 700;
  std::array<uint16_t, 37> store{};
  store[36] = 0xBEEF;
  WatermarkFitNotice notice{3, 3};
  fit_watermark_sizes(*r, list, std::span(store).first(36), notice, fits_below_limit);
  for (int i = 0; i < 36; ++i) EXPECT_EQ(store[i], 72) << i;
  EXPECT_EQ(store[36], 0xBEEF);
  EXPECT_EQ(notice.nFirst, 0);
  EXPECT_EQ(notice.nSecond, 0);
  EXPECT_EQ(g_probes, 36);
}

// What each probe saw: the font selected into its context, its alignment,
// and whether the face was said to have no bold of its own.
struct Seen {
  LOGFONTW font{};
  UINT align = 0;
  BOOL no_bold = FALSE;
};
std::vector<Seen> g_seen;
bool record_probe(const WatermarkFitProbe& p) {
  Seen s;
  GetObjectW(GetCurrentObject(p.dc, OBJ_FONT), sizeof s.font, &s.font);
  s.align = GetTextAlign(p.dc);
  s.no_bold = p.no_distinct_bold;
  g_seen.push_back(s);
  return true;
}

// The text is measured as it will print: at the watermark's angle, on the
// baseline, italic for the italic styles, and bold for the bold ones where
// the face has a bold of its own (a face without one is measured at normal
// weight and the test told so, since the bold is then made up when printing).
TEST_F(WatermarkFit, ProbeSeesTheFontAsItWillPrint) {
  const struct {
    const char16_t* face;
    int style;
    bool italic;
    LONG weight;
    BOOL no_bold;
  } cases[] = {
      {u"Fixture Twin", 1, false, 0, FALSE},
      {u"Fixture Twin", 2, true, 0, FALSE},
      {u"Fixture Twin", 3, false, FW_BOLD, FALSE},
      {u"Fixture Twin", 4, true, FW_BOLD, FALSE},
      {u"Fixture Restricted", 3, false, FW_NORMAL, TRUE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << platform::to_utf8(c.face) << " style " << c.style);
    auto r = watermark_record(u"DRAFT", c.face, 36, 600);
    r->WmkInfo.nStyle.set(static_cast<int16_t>(c.style));
    r->WmkInfo.nAngle.set(45);
    std::array<uint16_t, 36> sizes{};
    WatermarkFitNotice notice{};
    g_seen.clear();
    fit_watermark_sizes(*r, std::span(kModelList).subspan(1), sizes, notice, record_probe);
    ASSERT_EQ(g_seen.size(), 1u);
    const Seen& s = g_seen[0];
    EXPECT_EQ(s.font.lfHeight, -300);
    EXPECT_EQ(s.font.lfEscapement, 450);
    EXPECT_EQ(s.font.lfOrientation, 450);
    EXPECT_EQ(s.font.lfItalic != 0, c.italic);
    EXPECT_EQ(s.font.lfWeight, c.weight);
    EXPECT_EQ(s.no_bold, c.no_bold);
    EXPECT_EQ(s.align, static_cast<UINT>(TA_BASELINE));
    EXPECT_EQ(sizes[0], 36);
  }
}

// A text field without terminator is measured up to the field's end.
TEST_F(WatermarkFit, UnterminatedTextIsReadWithinItsField) {
  auto r = watermark_record(u"", u"Fixture Twin", 20, 600);
  for (auto& c : r->WmkInfo.szWmkStr) c.set(u'W');
  for (auto& c : r->WmkInfo.szFontName) c.set(u'Z');  // no such face: sizes stay
  std::array<uint16_t, 36> sizes{};
  WatermarkFitNotice notice{};
  fit_watermark_sizes(*r, kModelList, sizes, notice);
  EXPECT_EQ(sizes[0], 0);
  set_text(r->WmkInfo.szFontName, u"Fixture Twin");
  fit_watermark_sizes(*r, kModelList, sizes, notice, [](const WatermarkFitProbe& p) {
    EXPECT_EQ(std::u16string_view(p.text).size(), 129u);
    return true;
  });
  EXPECT_EQ(sizes[0], 20);
}

}  // namespace
