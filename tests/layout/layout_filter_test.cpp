// layoutfilter.so on the eight-page job: which pages land on which sheets,
// the blank pages that keep duplex sides and covers right, the trays and
// other values the sheets' tickets take, the transforms that scale and shift
// a page, posters, booklets, the tickets of the sequence, bad tickets and
// sheets the consumer refuses.
#include "layout_job.h"

#include "support/temp_root.h"

#include <platform/text.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace layout_test;

// Runs whole print jobs through the layout filter and judges them by what comes out: sent pages,
// tickets, part names and the result code. Settings strings fill a JobSpec, run_layout_jobs takes
// a batch of specs, and results are matched to their specs by index, so the order of both must
// stay the same. describe and describe_halves turn the sent pages into short strings that the
// tables can spell out, while placements, page_size and first_canvas_transform read positions,
// sizes and matrices from the markup. The tests share only the constants and helpers below, so
// each can run alone.
class LayoutFilterTest : public testing_support::RootTest {};

// Page markup measures in 1/96 inch and the tickets in dots, here 600 to the inch, so one dot is
// 0.16 units. A margin of 100 dots is 16 units, and A4's 4960 x 7015 dots are 793.6 x 1122.4.
constexpr double kPageUnitsPerDot = 96.0 / 600;
constexpr double kMargin = 100 * kPageUnitsPerDot;  // every paper of the ticket script
// A4 at 600 dpi in page units.
constexpr double kA4Width = 4960 * kPageUnitsPerDot, kA4Height = 7015 * kPageUnitsPerDot;

// Applies a six-number matrix to a row vector, so m[4] and m[5] are the offsets. The half turn
// {-1, 0, 0, -1, 793.6, 1122.4} takes (16, 16) to (777.6, 1106.4).
std::pair<double, double> map(const std::vector<double>& m, double x, double y) {
  return {x * m[0] + y * m[2] + m[4], x * m[1] + y * m[3] + m[5]};
}

// Runs one job per row of a table (spec_of makes the row's job) in one
// go, then checks each row's result under the row's name.
template <class Row, size_t N, class SpecOf, class Check>
void for_each_job(const Row (&rows)[N], SpecOf spec_of, Check check) {
  std::vector<JobSpec> specs;
  for (const Row& row : rows) specs.push_back(spec_of(row));
  const std::vector<JobResult> results = run_layout_jobs(specs);
  // Fatal, because the loop below indexes results by row number.
  ASSERT_EQ(results.size(), N);
  for (size_t i = 0; i < N; ++i) {
    SCOPED_TRACE(rows[i].name);
    // A fatal assertion inside check returns from that callable alone, so the rows after a failing
    // one are still checked.
    check(rows[i], results[i]);
  }
}

// Checks both directions: a page with no placed content must carry the BlankPage mark, and a page
// with content must have no such option. The page number in a failure message counts from 1 in
// sending order.
void expect_blanks_marked(const JobResult& r) {
  for (size_t i = 0; i < r.pages.size(); ++i) {
    const bool blank = placements(r.pages[i].markup).empty();
    EXPECT_EQ(option_of(r.pages[i].ticket, "PageFilterInsertPageType"), blank ? "BlankPage" : "") << "page " << i + 1;
  }
}

// On a duplex job a simplex page needs a front with nothing behind it. In "D S S D" page 1 lies on
// a front, so a blank fills its back before page 2, which gets a blank back of its own; page 3
// does the same, and page 4 starts the normal pairs again.
TEST_F(LayoutFilterTest, DuplexDocumentsKeepSimplexPagesOnSheetsOfTheirOwn) {
  const Settings S = {"duplex=Simplex"};
  const struct {
    const char* name;
    Settings job;
    std::vector<Settings> pages;
    // Sides in sending order: a space separates sides, | separates the pages on one N-up side, and
    // b is a blank side.
    const char* sheets;
  } cases[] = {
      {"D S S D", {"duplex=Duplex"}, {{}, S, S, {}}, "1 b 2 b 3 b 4 5 6 7 8"},
      {"D D S S D", {"duplex=Duplex"}, {{}, {}, S, S, {}}, "1 2 3 b 4 b 5 6 7 8"},
      {"a simplex page from another tray", {"duplex=Duplex"}, {{}, {"duplex=Simplex", "PageZQdmInputTray=TRAY2"}},
       "1 2 3 4 5 6 7 8"},
      {"simplex job", {"duplex=Simplex"}, {{}, {"duplex=Duplex"}, {}}, "1 2 3 4 5 6 7 8"},
      // The second sheet of the run lies on a back, so the simplex page
      // after it needs no blank.
      {"a simplex page after an N-up run", {"duplex=Duplex", "nup=4in1"},
       {{}, {}, {}, {}, {}, {}, {}, {"duplex=Simplex", "PageZQdmNin1=OFF"}}, "1|2|3|4 5|6|7 8"},
      {"a simplex page after an N-up run's first sheet", {"duplex=Duplex", "nup=4in1"},
       {{}, {}, {}, {}, {"duplex=Simplex", "PageZQdmNin1=OFF"}}, "1|2|3|4 b 5 b 6|7|8"},
  };
  for_each_job(
      cases, [](const auto& c) { return JobSpec{.job = c.job, .pages = c.pages}; },
      [](const auto& c, const JobResult& r) {
        ASSERT_EQ(r.result, S_OK);
        EXPECT_EQ(describe(r.pages), c.sheets);
        expect_blanks_marked(r);
      });
}

// Blanks keep the sides after a cover in step. A blank front cover on a duplex job takes two
// blanks, so that page 1 lands on a front, while a blank back cover needs one, since nothing
// follows it. With a one-side front cover, pages 2 to 8 end on a front, so a plain blank fills
// that sheet's back before the back cover.
TEST_F(LayoutFilterTest, CoversComeFromTheirTraysWithTheirBlankSides) {
  const std::string front = "cover=front:", back = "cover=back:";
  const struct {
    const char* name;
    Settings job;
    const char* sheets;
    // Rows that leave this at 0 get the full eight pages. The one-page rows make the front and
    // back cover compete for the same page.
    size_t pages = 0;
  } cases[] = {
      {"front blank, simplex", {front + "Blank:TRAY2@zq:Tray2"}, "b:Tray2 1 2 3 4 5 6 7 8"},
      {"front blank, duplex", {"duplex=Duplex", front + "Blank:TRAY2@zq:Tray2"}, "b:Tray2 b:Tray2 1 2 3 4 5 6 7 8"},
      {"front printed on one side, simplex", {front + "PrintSimplex:TRAY2@zq:Tray2"}, "1:Tray2 2 3 4 5 6 7 8"},
      {"front printed on one side, duplex",
       {"duplex=Duplex", front + "PrintSimplex:TRAY2@zq:Tray2"},
       "1:Tray2 b:Tray2 2 3 4 5 6 7 8"},
      {"front printed on both sides, duplex",
       {"duplex=Duplex", front + "PrintDuplex:TRAY2@zq:Tray2"},
       "1:Tray2 2:Tray2 3 4 5 6 7 8"},
      {"front printed on both sides, simplex: no cover", {front + "PrintDuplex:TRAY2@zq:Tray2"}, "1 2 3 4 5 6 7 8"},
      {"back blank, simplex", {back + "Blank:TRAY3@zq:Tray3"}, "1 2 3 4 5 6 7 8 b:Tray3"},
      {"back blank, duplex, the last page on a back", {"duplex=Duplex", back + "Blank:TRAY3@zq:Tray3"},
       "1 2 3 4 5 6 7 8 b:Tray3"},
      {"back blank, duplex, the last page on a front",
       {"duplex=Duplex", front + "PrintSimplex:TRAY2@zq:Tray2", back + "Blank:TRAY3@zq:Tray3"},
       "1:Tray2 b:Tray2 2 3 4 5 6 7 8 b b:Tray3"},
      {"back printed on one side, simplex", {back + "PrintSimplex:TRAY3@zq:Tray3"}, "1 2 3 4 5 6 7 8:Tray3"},
      {"back printed on one side, duplex", {"duplex=Duplex", back + "PrintSimplex:TRAY3@zq:Tray3"},
       "1 2 3 4 5 6 7 b b:Tray3 8:Tray3"},
      {"back printed on both sides, duplex", {"duplex=Duplex", back + "PrintDuplex:TRAY3@zq:Tray3"},
       "1 2 3 4 5 6 7:Tray3 8:Tray3"},
      // A tray of its own starts a new sheet anyway.
      {"back printed on both sides after an N-up run",
       {"duplex=Duplex", "nup=2in1", back + "PrintDuplex:TRAY3@zq:Tray3"},
       "1|2 3|4 5|6 7:Tray3 8:Tray3"},
      {"back printed on both sides from the same tray, its inside due on a back",
       {"duplex=Duplex", front + "PrintSimplex:TRAY2@zq:Tray2", back + "PrintDuplex:AutoSelect"},
       "1:Tray2 b:Tray2 2 3 4 5 6 b 7:AutoSelect 8:AutoSelect"},
      {"one page, the front cover: a printed back cover is dropped",
       {front + "PrintSimplex:TRAY2@zq:Tray2", back + "PrintSimplex:TRAY3@zq:Tray3"}, "1:Tray2", 1},
      {"one page, the front cover: a blank back cover stays",
       {front + "PrintSimplex:TRAY2@zq:Tray2", back + "Blank:TRAY3@zq:Tray3"}, "1:Tray2 b:Tray3", 1},
  };
  for_each_job(
      cases, [](const auto& c) { return JobSpec{.job = c.job, .page_count = c.pages}; },
      [](const auto& c, const JobResult& r) {
        ASSERT_EQ(r.result, S_OK);
        // The second argument adds the tray after the colon, so a blank drawn from the wrong tray
        // fails too.
        EXPECT_EQ(describe(r.pages, true), c.sheets);
        expect_blanks_marked(r);
      });
}

// Only one page of each cover asks for A3, and the other must follow it, since both are printed on
// one sheet. The remaining six pages must stay A4, which shows that the larger paper does not
// spread past the cover.
TEST_F(LayoutFilterTest, CoversPrintedOnBothSidesShareTheirSheet) {
  const Settings a3 = {"output=A3"};
  const std::vector<JobResult> results = run_layout_jobs({
      {.job = {"duplex=Duplex", "cover=front:PrintDuplex:TRAY2@zq:Tray2"}, .pages = {a3}},
      {.job = {"duplex=Duplex", "cover=back:PrintDuplex:TRAY3@zq:Tray3"}, .pages = {{}, {}, {}, {}, {}, {}, {}, a3}},
  });
  // A3's short side is as long as A4's long side: 7015 dots, or 1122.4 units.
  const double a3_width = 7015 * kPageUnitsPerDot;
  const struct {
    const char* name;
    size_t first;  // the cover's pages: first and first + 1
  } cases[] = {{"front cover: the second page takes the first's paper", 1}, {"back cover: the inside takes the outside's paper", 7}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const JobResult& r = results[i];
    ASSERT_EQ(r.result, S_OK);
    ASSERT_EQ(r.pages.size(), 8u);
    for (size_t p = 1; p <= 8; ++p) {
      const bool cover = p == cases[i].first || p == cases[i].first + 1;
      EXPECT_NEAR(page_size(r.pages[p - 1].markup).first, cover ? a3_width : kA4Width, 1e-4) << "page " << p;
    }
  }
}

TEST_F(LayoutFilterTest, PagesAreFittedScaledAndShifted) {
  // Letter printable 4900 x 6400 dots onto A4's 4760 x 6815: the fit is
  // 4760 / 4900 and the page is centred vertically, 298.93 dots down.
  const double fit = 4760.0 / 4900, centring = (6815 - fit * 6400) / 2 * kPageUnitsPerDot;
  // 100 and 200 thousandths of an inch on the front, 300 and 400 on the back.
  const Settings image_shift = {"duplex=Duplex", "PageZQdmImageShift=ON",
                                "PageZQdmImageShiftLengthFrontHorizontal.Ref=100",
                                "PageZQdmImageShiftLengthFrontVertical.Ref=200",
                                "PageZQdmImageShiftLengthBackHorizontal.Ref=300",
                                "PageZQdmImageShiftLengthBackVertical.Ref=400"};
  // At 50 percent the corner offset becomes 0.5 * 16 = 8, but the vertical centring stays at the
  // fitted page's 47.83 instead of being worked out again for the smaller page. Shifts convert as
  // thousandths of an inch times 0.096, so 100 gives 9.6 and 400 gives 38.4.
  const struct {
    const char* name;
    Settings job;
    std::vector<Settings> pages;
    // Counts sent pages from 1. On a plain duplex job the second is a back and takes the Back
    // lengths; where its layout differs from the first page's, it starts a front and takes the
    // Front lengths.
    size_t page;
    std::vector<double> transform;
  } cases[] = {
      {"fitted", {"paper=Letter"}, {}, 1, {fit, 0, 0, fit, (1 - fit) * kMargin, (1 - fit) * kMargin + centring}},
      {"scaled to 50 keeps the fit's offsets",
       {"paper=Letter", "scaling=50"}, {}, 1, {0.5, 0, 0, 0.5, 0.5 * kMargin, 0.5 * kMargin + centring}},
      {"the same paper, no change", {}, {}, 1, {1, 0, 0, 1, 0, 0}},
      {"image shift, front", image_shift, {}, 1, {1, 0, 0, 1, 9.6, 19.2}},
      {"image shift, back", image_shift, {}, 2, {1, 0, 0, 1, 28.8, 38.4}},
      {"image shift left to the printer", {"PageZQdmImageShift=ON", "PageZQdmImageShiftLengthFrontHorizontal.Ref=100",
        "$ZQdmImageShiftPrint=Printer"}, {}, 1, {1, 0, 0, 1, 0, 0}},
      {"a page of another layout starts on a front",
       image_shift, {{}, {"PageZQdmOutputTray=Bin1"}}, 2, {1, 0, 0, 1, 9.6, 19.2}},
      {"turned by half", {}, {{"PageZQdmRotate180=ON"}}, 1, {-1, 0, 0, -1, kA4Width, kA4Height}},
  };
  for_each_job(
      cases, [](const auto& c) { return JobSpec{.job = c.job, .pages = c.pages}; },
      [](const auto& c, const JobResult& r) {
        ASSERT_EQ(r.result, S_OK);
        ASSERT_GE(r.pages.size(), c.page);
        const auto [w, h] = page_size(r.pages[c.page - 1].markup);
        // The sheet has the output paper's size, so the Letter rows expect A4 here as well.
        EXPECT_NEAR(w, kA4Width, 1e-4);
        EXPECT_NEAR(h, kA4Height, 1e-4);
        const std::vector<double> m = first_canvas_transform(r.pages[c.page - 1].markup);
        ASSERT_EQ(m.size(), 6u);
        for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(m[i], c.transform[i], 1e-4) << "element " << i;
      });
}

// Auto shrinks the page to free the binding strip, and Parallel moves it at full size, even past
// the far edge. Parallel on the left turns 16..716 into 64..764; on the bottom it moves the page
// up, from 16..1016 to -32..968.
TEST_F(LayoutFilterTest, BindingShiftMakesRoomOnTheBindingEdge) {
  // The user paper's printable area is 700 x 1000 units from (16, 16); a
  // length of 500 thousandths of an inch is 48 units.
  const Settings paper = {"paper=UserPaper700", "output=UserPaper700"};
  // The width loses the 48-unit strip, 700 - 48 = 652, and the height shrinks by the same factor
  // to about 931.4. Half of the 68.6 units left over goes above the page, so top is about 50.3 and
  // bottom about 981.7.
  const double s = 652.0 / 700, top = kMargin + (1000 - 1000 * s) / 2, bottom = top + 1000 * s;
  const struct {
    const char* name;
    Settings job;
    size_t page;
    double left, right, top, bottom;  // where the printable area's edges land
  } cases[] = {
      {"auto, left: scaled 652/700, moved 48, centred vertically",
       {"JobZQdmBindingForFilter=Left", "bindshift=Auto:500"}, 1, 64, 716, top, bottom},
      {"auto, right: scaled the same, not moved sideways",
       {"JobZQdmBindingForFilter=Right", "bindshift=Auto:500"}, 1, 16, 668, top, bottom},
      {"parallel, left", {"JobZQdmBindingForFilter=Left", "bindshift=Parallel:500"}, 1, 64, 764, 16, 1016},
      {"parallel, bottom", {"JobZQdmBindingForFilter=Bottom", "bindshift=Parallel:500"}, 1, 16, 716, -32, 968},
      {"the back of a left binding binds right",
       {"duplex=Duplex", "JobZQdmBindingForFilter=LongedgeLeft", "bindshift=Auto:300:500"}, 2, 16, 668, top, bottom},
      {"no binding side, no shift", {"JobZQdmBindingForFilter=Auto", "bindshift=Auto:500"}, 1, 16, 716, 16, 1016},
  };
  for_each_job(
      cases,
      [&](const auto& c) {
        Settings job = paper;
        // The paper settings come first and the row's own follow, so each row names only its
        // binding.
        job.insert(job.end(), c.job.begin(), c.job.end());
        return JobSpec{.job = job};
      },
      [](const auto& c, const JobResult& r) {
        ASSERT_EQ(r.result, S_OK);
        ASSERT_GE(r.pages.size(), c.page);
        const std::vector<double> m = first_canvas_transform(r.pages[c.page - 1].markup);
        ASSERT_EQ(m.size(), 6u);
        // Two opposite corners of the printable area are enough, as the rows expect scaling and
        // moving without a turn. In the Auto:300:500 row the back must use the second length: 668
        // - 16 = 652, which is 700 less 48.
        const auto [left, top] = map(m, kMargin, kMargin);
        const auto [right, bottom] = map(m, kMargin + 700, kMargin + 1000);
        EXPECT_NEAR(left, c.left, 1e-3);
        EXPECT_NEAR(right, c.right, 1e-3);
        EXPECT_NEAR(top, c.top, 1e-3);
        EXPECT_NEAR(bottom, c.bottom, 1e-3);
      });
}

// A run is sent when it is full, when a page with another layout arrives, or when the job ends.
// With N-up off on page 4, pages 1 to 3 go out as an unfilled sheet, page 4 goes alone, and 5 to 8
// form a new run. A sheet's pages are listed by position, row by row, which is why filling by
// columns reads 1|3|2|4.
TEST_F(LayoutFilterTest, NupRunsEndWithTheJobOrWithALayoutChange) {
  const struct {
    const char* name;
    Settings job;
    std::vector<Settings> pages;
    const char* sheets;
  } cases[] = {
      {"4-up", {"nup=4in1"}, {}, "1|2|3|4 5|6|7|8"},
      {"4-up by columns", {"nup=4in1:UpperLeft_Columns"}, {}, "1|3|2|4 5|7|6|8"},
      {"6-up: the last sheet is sent at the end of the job", {"nup=6in1"}, {}, "1|2|3|4|5|6 7|8"},
      {"a page without N-up sends the run before it",
       {"nup=4in1"}, {{}, {}, {}, {"PageZQdmNin1=OFF"}}, "1|2|3 4 5|6|7|8"},
      {"a page of another N-up order starts a run of its own",
       {"nup=2in1"}, {{}, {}, {"nup=2in1:RightToLeft"}}, "1|2 3 4|5 6|7 8"},
      {"N-up booklet on a simplex job is no layout", {"duplex=Simplex", "nup=Booklet"}, {}, "1 2 3 4 5 6 7 8"},
  };
  for_each_job(
      cases, [](const auto& c) { return JobSpec{.job = c.job, .pages = c.pages}; },
      [](const auto& c, const JobResult& r) {
        ASSERT_EQ(r.result, S_OK);
        EXPECT_EQ(describe(r.pages), c.sheets);
      });
}

// Every page becomes a block of consecutive tiles, so eight pages give 8 * 4 = 32 sheets for
// Poster22 and 8 * 16 = 128 for Poster44.
TEST_F(LayoutFilterTest, PostersSendTheirTilesRowByRow) {
  const std::vector<JobResult> results = run_layout_jobs({
      {.job = {"nup=Poster22", "PageZQdmNin1/PageZQdmNin1PosterMarginLine=ON"}, .pages = {{"PageZQdmRotate180=OFF"}}},
      {.job = {"nup=Poster44"}},
      {.job = {"duplex=Duplex", "nup=Poster22"}},
  });
  {
    SCOPED_TRACE("Poster22 with cut lines");
    const JobResult& r = results[0];
    ASSERT_EQ(r.result, S_OK);
    ASSERT_EQ(r.pages.size(), 32u);
    // Page 1's block sits in the middle of the page: enlarged twice about
    // the printable area's origin, its centre falls on the inner corner of
    // each tile, top left tile first.
    const double near = kMargin, far_x = kA4Width - kMargin, far_y = kA4Height - kMargin;
    // The printable area is 761.6 units wide, so its middle lies 380.8 from the left margin;
    // doubled, that is 761.6, the right margin of a left tile and the left margin of a right one.
    // Heights work the same way.
    const std::pair<double, double> corners[] = {{far_x, far_y}, {near, far_y}, {far_x, near}, {near, near}};
    for (size_t t = 0; t < 4; ++t) {
      SCOPED_TRACE(t);
      const auto ps = placements(r.pages[t].markup);
      ASSERT_EQ(ps.size(), 1u);
      EXPECT_EQ(ps[0].page, 1);
      EXPECT_NEAR(ps[0].scale, 2, 1e-3);
      EXPECT_NEAR(ps[0].x, corners[t].first, 1);
      EXPECT_NEAR(ps[0].y, corners[t].second, 1);
      EXPECT_NE(r.pages[t].markup.find("StrokeDashArray="), std::string::npos);
      // The modulo compares the last tile with the first, so every neighbouring pair must be sent
      // under different part names.
      EXPECT_NE(r.pages[t].uri, r.pages[(t + 1) % 4].uri);
      // Each tile has a ticket of its own, made from the page's.
      EXPECT_EQ(option_of(r.pages[t].ticket, "PageZQdmRotate180"), "OFF");
    }
    // Index 4 follows the four tiles of page 1, so it is the first tile of page 2.
    EXPECT_EQ(describe(r.pages[4]), "2");
  }
  {
    SCOPED_TRACE("Poster44 without cut lines");
    const JobResult& r = results[1];
    ASSERT_EQ(r.result, S_OK);
    ASSERT_EQ(r.pages.size(), 128u);
    for (size_t t = 0; t < 16; ++t) EXPECT_EQ(r.pages[t].markup.find("<Path Stroke"), std::string::npos) << t;
    // Tile (1, 1) has the middle of the page enlarged four times at its
    // inner corner.
    const auto ps = placements(r.pages[5].markup);
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_NEAR(ps[0].scale, 4, 1e-3);
    EXPECT_NEAR(ps[0].x, kA4Width - kMargin, 2);
    EXPECT_NEAR(ps[0].y, kA4Height - kMargin, 2);
  }
  {
    SCOPED_TRACE("duplex jobs print no posters");
    ASSERT_EQ(results[2].result, S_OK);
    EXPECT_EQ(describe(results[2].pages), "1 2 3 4 5 6 7 8");
  }
}

// The page sequence is padded to a multiple of four, and the two halves of a side add up to that
// length plus one: for eight, 8|1, 2|7, 6|3 and 4|5. Binding on the right mirrors each side.
// Covers take places in the sequence as well: four pages within a blank front and back cover, two
// places each, make eight, while five pages need twelve.
TEST_F(LayoutFilterTest, BookletsFoldPagesOntoSheetSides) {
  const std::string front = "cover=front:", back = "cover=back:";
  const struct {
    const char* name;
    Settings job;
    size_t pages;
    // Each side is written as left half|right half, and + joins pages laid out 2-up within one
    // half.
    const char* sides;
  } cases[] = {
      {"8 pages bound left", {"duplex=Booklet:Left"}, 8, "8|1 2|7 6|3 4|5"},
      {"8 pages bound right", {"duplex=Booklet:Right"}, 8, "1|8 7|2 3|6 5|4"},
      {"5 pages: the sequence is raised to 8", {"duplex=Booklet:Left"}, 5, "b|1 2|b b|3 4|5"},
      {"4 pages with a blank front cover (and so a blank back cover)",
       {"duplex=Booklet:Left", front + "Blank:TRAY2@zq:Tray2"}, 4, "b|b:Tray2 b|b:Tray2 4|1 2|3"},
      {"5 pages with a blank front cover: the blank back cover takes both sides of the last sheet",
       {"duplex=Booklet:Left", front + "Blank:TRAY2@zq:Tray2"}, 5, "b|b:Tray2 b|b:Tray2 b|1 2|b b|3 4|5"},
      {"6 pages printed covers",
       {"duplex=Booklet:Left", front + "PrintSimplex:TRAY2@zq:Tray2", back + "PrintSimplex:TRAY3@zq:Tray3"}, 6,
       "6|1:Tray2 b|b:Tray2 5|2 3|4"},
      {"N-up booklet on a duplex job", {"duplex=Duplex", "nup=Booklet"}, 4, "4|1 2|3"},
      {"2-up booklet: cover pages are never laid out 2-up",
       {"duplex=Booklet:Left", "nup=2in1", front + "PrintDuplex:TRAY2@zq:Tray2"}, 6, "b|1:Tray2 2|b:Tray2 b|3+4 5+6|b"},
  };
  for_each_job(
      cases, [](const auto& c) { return JobSpec{.job = c.job, .page_count = c.pages}; },
      [](const auto& c, const JobResult& r) {
        ASSERT_EQ(r.result, S_OK);
        EXPECT_EQ(describe_halves(r.pages, true), c.sides);
        for (const SentPage& p : r.pages) {
          const bool blank = placements(p.markup).empty();
          // Only a side with both halves empty counts as blank. One sent without a ticket has
          // nowhere to carry the mark, so no option is expected there.
          EXPECT_EQ(option_of(p.ticket, "PageFilterInsertPageType"), blank && !p.ticket.empty() ? "BlankPage" : "");
        }
      });
}

TEST_F(LayoutFilterTest, BookletsComeOutAsOneDocumentOfLandscapeSheets) {
  // The listed page numbers split the input into several documents, which the booklet has to join,
  // because one sheet can hold pages from different ones.
  const std::vector<JobResult> results = run_layout_jobs({
      {.job = {"duplex=Booklet:Left"}, .new_documents = {4, 6}},
      {.job = {"duplex=BookletNoreduction:Left"}, .new_documents = {4}, .page_count = 5},
      {.job = {"duplex=Booklet:Left", "PageZQdmDuplexType/PageZQdmBookletBorder=ON"}, .page_count = 5},
      {.job = {"duplex=Booklet:Left", "$ZQdmFeatureBookletPrint=Printer", "half=A5"}},
  });
  {
    SCOPED_TRACE("three documents, reduced");
    const JobResult& r = results[0];
    ASSERT_EQ(r.result, S_OK);
    ASSERT_EQ(r.documents.size(), 1u);
    // Looking backwards from position 0 can only match at 0, so this is a prefix test that leaves
    // the rest of the generated name open.
    EXPECT_EQ(r.documents[0].rfind(u"/ZQLayout_FD_", 0), 0u);
    EXPECT_EQ(r.document_tickets[0], "");
    EXPECT_EQ(describe_halves(r.pages), "8|1 2|7 6|3 4|5");
    for (const SentPage& p : r.pages) {
      const auto [w, h] = page_size(p.markup);
      // Width and height are swapped on purpose: two pages side by side need the A4 sheet in
      // landscape.
      EXPECT_NEAR(w, kA4Height, 1e-4);
      EXPECT_NEAR(h, kA4Width, 1e-4);
    }
    ASSERT_FALSE(r.output.empty());
  }
  {
    SCOPED_TRACE("without reduction: one page a sheet in sequence order");
    const JobResult& r = results[1];
    ASSERT_EQ(r.result, S_OK);
    ASSERT_EQ(r.documents.size(), 1u);
    EXPECT_EQ(r.documents[0], u"/Documents/1/FixedDocument.fdoc");
    // The sequence is still raised from five to eight, so three blanks follow page 5 even though
    // nothing is folded onto shared sides.
    EXPECT_EQ(describe(r.pages), "1 2 3 4 5 b b b");
  }
  {
    SCOPED_TRACE("a frame around every half that holds a page");
    const JobResult& r = results[2];
    ASSERT_EQ(r.result, S_OK);
    // Each frame as the half it lies in, by where it starts.
    std::string frames;
    for (const SentPage& p : r.pages) {
      frames += frames.empty() ? "" : " ";
      const std::string mark = "Stroke=\"#FF000000\"";
      for (size_t at = p.markup.find(mark); at != std::string::npos; at = p.markup.find(mark, at + 1)) {
        const size_t data = p.markup.find("Data=\"M ", at);
        // Without this check npos + 8 would wrap round to 7, and the number would be read from the
        // start of the markup.
        ASSERT_NE(data, std::string::npos);
        // The 8 skips the mark Data="M itself with its trailing space, so stod reads the x of the
        // frame's first point. Left of 561.2, half the landscape width, the frame belongs to the
        // left half.
        frames += std::stod(p.markup.substr(data + 8)) < kA4Height / 2 ? "L" : "R";
      }
    }
    EXPECT_EQ(frames, "R L R LR");
  }
  {
    SCOPED_TRACE("a booklet the printer folds: plain pages on the half-size paper");
    const JobResult& r = results[3];
    ASSERT_EQ(r.result, S_OK);
    EXPECT_EQ(describe(r.pages), "1 2 3 4 5 6 7 8");
    for (const SentPage& p : r.pages) {
      const auto [w, h] = page_size(p.markup);
      // A5 at 600 dpi is 3496 x 4960 dots, so the page is upright, 559.36 x 793.6 units.
      EXPECT_NEAR(w, 3496 * kPageUnitsPerDot, 1e-4);
      EXPECT_NEAR(h, 4960 * kPageUnitsPerDot, 1e-4);
      EXPECT_EQ(option_of(p.ticket, "PageMediaSize"), "ISOA5");
      EXPECT_EQ(option_of(p.ticket, "PageZQdmOutputPaperSize"), "A5");
    }
  }
}

// Turning a whole sheet also swaps its halves, so 4|1 becomes 1|4. When a single page stays
// upright the sheet cannot turn, so the halves keep their order and only the pages that ask for it
// are turned.
TEST_F(LayoutFilterTest, BookletPagesTurnTogetherOrOneByOne) {
  const std::vector<JobResult> results = run_layout_jobs({
      {.job = {"duplex=Booklet:Left", "PageZQdmRotate180=ON"}, .page_count = 4},
      {.job = {"duplex=Booklet:Left", "PageZQdmRotate180=ON"}, .pages = {{}, {"PageZQdmRotate180=OFF"}}, .page_count = 4},
  });
  const struct {
    const char* name;
    const char* sides;
    const char* angles;  // of pages 1 to 4
  } cases[] = {
      {"every page turned: the sheets turn", "1|4 3|2", "180 180 180 180"},
      {"one page not turned: the others turn in their halves", "4|1 2|3", "180 0 180 180"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const JobResult& r = results[i];
    ASSERT_EQ(r.result, S_OK);
    EXPECT_EQ(describe_halves(r.pages), cases[i].sides);
    // A page that was never placed keeps -1 and so fails the comparison. Four entries match the
    // page count of both jobs, and page numbers start at 1.
    int angle[4] = {-1, -1, -1, -1};
    for (const SentPage& p : r.pages)
      for (const Placement& placed : placements(p.markup)) angle[placed.page - 1] = placed.angle;
    EXPECT_EQ(std::to_string(angle[0]) + " " + std::to_string(angle[1]) + " " + std::to_string(angle[2]) + " " +
                  std::to_string(angle[3]),
              cases[i].angles);
  }
}

TEST_F(LayoutFilterTest, ContainerTicketsTellHowTheSheetsTurn) {
  const struct {
    const char* name;
    Settings job;
    const char* feature;
    // Several rows start from another value, such as TwoSidedLongEdge expected to become
    // TwoSidedShortEdge, so a ticket passed through untouched fails. Others, such as Portrait,
    // must come back as they went in.
    const char* option;
  } cases[] = {
      {"N-up on both sides, long edge", {"duplex=Duplex", "nup=4in1", "JobZQdmBindingForFilter=LongedgeLeft"},
       "JobDuplexAllDocumentsContiguously", "TwoSidedLongEdge"},
      {"N-up on both sides, short edge", {"duplex=Duplex", "nup=4in1", "JobZQdmBindingForFilter=ShortedgeTop"},
       "JobDuplexAllDocumentsContiguously", "TwoSidedShortEdge"},
      {"N-up on one side", {"duplex=Simplex", "nup=4in1", "JobZQdmBindingForFilter=LongedgeLeft",
        "psk:JobDuplexAllDocumentsContiguously=OneSided"}, "JobDuplexAllDocumentsContiguously", "OneSided"},
      {"booklet: landscape sheets", {"duplex=Booklet:Left"}, "PageOrientation", "Landscape"},
      {"booklet: short edge", {"duplex=Booklet:Left", "psk:JobDuplexAllDocumentsContiguously=TwoSidedLongEdge"},
       "JobDuplexAllDocumentsContiguously", "TwoSidedShortEdge"},
      {"booklet: documents short edge", {"duplex=Booklet:Left", "psk:DocumentDuplex=TwoSidedLongEdge"},
       "DocumentDuplex", "TwoSidedShortEdge"},
      {"another output paper", {"output=A3"}, "PageMediaSize", "ISOA3"},
      {"the output paper follows the page", {"output=UsePaperSize"}, "PageZQdmOutputPaperSize", "A4"},
      {"nothing to change", {"psk:PageOrientation=Portrait"}, "PageOrientation", "Portrait"},
  };
  const struct {
    const char* name;
    Settings job;
    const char* feature;
    const char* option;
  } documents[] = {
      {"another output paper", {"output=A3"}, "PageMediaSize", "ISOA3"},
      {"the output paper follows the page", {"output=UsePaperSize"}, "PageZQdmOutputPaperSize", "A4"},
      {"a booklet the printer folds: its paper", {"duplex=Booklet:Left", "$ZQdmFeatureBookletPrint=Printer", "half=A5"},
       "PageZQdmOutputPaperSize", "A5"},
      {"nothing to change: the ticket as it was", {"psk:PageMediaSize=ISOA4"}, "PageMediaSize", "ISOA4"},
  };
  std::vector<JobSpec> specs;
  // These rows put their settings on the sequence alone and leave the job's own empty; the
  // document rows below set both the job and the document.
  for (const auto& c : cases) specs.push_back({.job = {}, .sequence = c.job, .page_count = 1});
  for (const auto& c : documents) specs.push_back({.job = c.job, .document = c.job, .page_count = 1});
  const std::vector<JobResult> results = run_layout_jobs(specs);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const JobResult& r = results[i];
    SCOPED_TRACE(c.name);
    ASSERT_EQ(r.result, S_OK);
    ASSERT_FALSE(r.sequence_ticket.empty());
    EXPECT_EQ(option_of(r.sequence_ticket, c.feature), c.option);
  }
  for (size_t i = 0; i < std::size(documents); ++i) {
    const auto& c = documents[i];
    // Both tables ran as one batch, so the document results start right after the sequence ones.
    const JobResult& r = results[std::size(cases) + i];
    SCOPED_TRACE(std::string("document: ") + c.name);
    ASSERT_EQ(r.result, S_OK);
    ASSERT_EQ(r.document_tickets.size(), 1u);
    EXPECT_EQ(option_of(r.document_tickets[0], c.feature), c.option);
  }
}

// Lacking a paper, an output paper or an orientation is not a failure: the job succeeds and its
// pages keep their names and get no canvas.
TEST_F(LayoutFilterTest, TicketsWithoutPaperPassPagesUnchanged) {
  const Settings cases[] = {{"no-paper"}, {"no-output"}, {"no-orientation"}};
  std::vector<JobSpec> specs;
  for (const auto& c : cases) specs.push_back({.job = c});
  // The first page of a 4-up run has its own ticket and is laid out; the
  // job's ticket cannot lay out the rest.
  specs.push_back({.job = {"no-paper", "no-output"},
                   .pages = {{"paper=A4", "output=A4", "nup=4in1"}}});
  const std::vector<JobResult> results = run_layout_jobs(specs);
  // The bound is the size of cases, not of results, because the extra fourth job is checked
  // separately below.
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i][0]);
    const JobResult& r = results[i];
    ASSERT_EQ(r.result, S_OK);
    ASSERT_EQ(r.pages.size(), 8u);
    for (size_t p = 0; p < 8; ++p) {
      EXPECT_EQ(r.pages[p].uri, u"/Documents/1/Pages/" + platform::to_utf16(std::to_string(p + 1)) + u".fpage");
      EXPECT_EQ(r.pages[p].markup.find("<Canvas"), std::string::npos);
    }
  }
  SCOPED_TRACE("a run ended by pages that cannot be laid out");
  ASSERT_EQ(results[3].result, S_OK);
  EXPECT_EQ(describe(results[3].pages), "1 2 3 4 5 6 7 8");
  // The canvas shows that page 1 was laid out as an unfilled 4-up sheet. The describe string alone
  // could not tell it from a page passed through.
  EXPECT_NE(results[3].pages[0].markup.find("<Canvas"), std::string::npos);
}

// Reaches the size check by different routes: single pages, N-up, booklets and blank covers. The
// margin of 5000 dots takes 10000 from a paper of 4960 x 7015, so nothing is left either way.
TEST_F(LayoutFilterTest, SizesNotAboveZeroEndTheJobWithoutOutput) {
  const struct {
    const char* name;
    Settings job;
  } cases[] = {
      {"printable width of the page's paper 0", {"size:PageZQdmPaperSizePrintableWidthDot=0"}},
      {"printable height of the page's paper -7", {"size:PageZQdmPaperSizePrintableHeightDot=-7"}},
      {"output paper width 0", {"size:PageZQdmOutputPaperSizeWidthDot=0"}},
      {"output paper margin -1", {"size:PageZQdmOutputPaperSizeMarginDot=-1"}},
      {"scaling to 0 percent", {"scaling=0"}},
      {"4-up on an output paper 0 high", {"nup=4in1", "size:PageZQdmOutputPaperSizeHeightDot=0"}},
      {"booklet on an output paper 0 wide", {"duplex=Booklet:Left", "size:PageZQdmOutputPaperSizeWidthDot=0"}},
      {"booklet whose margins eat the paper", {"duplex=Booklet:Left", "size:PageZQdmOutputPaperSizeMarginDot=5000"}},
      {"blank cover on an output paper 0 wide",
       {"cover=front:Blank:TRAY2", "size:PageZQdmOutputPaperSizeWidthDot=0"}},
  };
  for_each_job(
      cases, [](const auto& c) { return JobSpec{.job = c.job}; },
      [](const auto&, const JobResult& r) {
        EXPECT_EQ(r.result, E_FAIL);
        // The failure must come before anything is sent; a failing run prints the sheets that got
        // out.
        EXPECT_TRUE(r.pages.empty()) << describe(r.pages);
        EXPECT_TRUE(r.job_deleted);
        EXPECT_TRUE(r.output.empty());
      });
}

// A page that arrives ahead of the sequence ends the job just as an unusable size does, with
// nothing sent.
TEST_F(LayoutFilterTest, PagesBeforeTheSequenceEndTheJob) {
  const JobResult r = run_layout_job({.job = {"nup=4in1"}, .page_before_sequence = true});
  EXPECT_EQ(r.result, E_FAIL);
  EXPECT_TRUE(r.pages.empty());
  EXPECT_TRUE(r.job_deleted);
}

// A sheet, tile or blank page the consumer refuses ends the job with that
// failure: going on would shift every later page onto the wrong side or
// leave a hole in a poster, and report the job printed.
TEST_F(LayoutFilterTest, RefusedSheetsEndTheJob) {
  const struct {
    const char* name;
    Settings job;
    std::vector<Settings> pages;
    // Counts sends, not source pages: a blank front cover is send 1, a blank back cover is send 9
    // after eight pages, and the unfilled 6-up sheet holding pages 7 and 8 is send 2.
    int refused;
  } cases[] = {
      {"a page rewritten in place", {"scaling=50"}, {}, 3},
      {"the blank back of a simplex page", {"duplex=Duplex"}, {{}, {"duplex=Simplex"}}, 3},
      {"a blank front cover", {"cover=front:Blank:TRAY2"}, {}, 1},
      {"a blank back cover", {"cover=back:Blank:TRAY2"}, {}, 9},
      {"a poster tile", {"nup=Poster22"}, {}, 2},
      {"an N-up sheet", {"nup=4in1"}, {}, 1},
      {"the last, partly filled N-up sheet", {"nup=6in1"}, {}, 2},
      {"a booklet sheet", {"duplex=Booklet:Left"}, {}, 2},
      {"a booklet page without reduction", {"duplex=BookletNoreduction:Left"}, {}, 2},
  };
  for_each_job(
      cases, [](const auto& c) { return JobSpec{.job = c.job, .pages = c.pages, .fail_page_send = c.refused}; },
      [](const auto& c, const JobResult& r) {
        EXPECT_EQ(r.result, kSendFailure);
        // Exactly the pages before the refused one are kept, so the refused one is not recorded
        // and nothing is sent after it.
        EXPECT_EQ(r.pages.size(), size_t(c.refused - 1));
        EXPECT_TRUE(r.job_deleted);
      });
}

}  // namespace
