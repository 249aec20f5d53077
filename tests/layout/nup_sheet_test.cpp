// The N-up sheet: grids and reading orders, how the first page sets the
// sheet, where each page lands, and the composed sheet on real pages.
#include "nup_sheet.h"

#include "feature_keywords.h"
#include "sheet_fixture.h"

#include <platform/xps_package.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

using namespace layout_test;
using namespace xd_keywords;

constexpr int32_t P = int32_t(Orientation::Portrait);
constexpr int32_t L = int32_t(Orientation::Landscape);
// A4 at 600 dpi in page units, margin 100 dots.
constexpr XDSize kA4{793.6, 1122.4};
// A page unit is 1/96 inch, so one dot at 600 dpi is 0.16: 4960 x 7015 dots make 793.6 x 1122.4,
// and the margin of 100 dots is 16. The printable size is the paper less two margins, 793.6 - 32 =
// 761.6 and 1122.4 - 32 = 1090.4.
constexpr XDRect kA4Content{16, 16, 761.6, 1090.4};

// Makes settings with N-up switched on, since a sheet refuses pages under settings where it is
// off.
NupSettings nup_of(Nin1Type type, Nin1Order order, int32_t border = 0, BorderType border_type = BorderType::Frame) {
  NupSettings nup;
  nup.enabled = 1;
  nup.type = int32_t(type);
  nup.order = int32_t(order);
  nup.border = border;
  nup.border_type = int32_t(border_type);
  return nup;
}

LayoutSettings page_settings(const NupSettings& nup, int32_t orientation, int32_t rotate180 = 0) {
  LayoutSettings s;
  s.nup = nup;
  s.orientation = orientation;
  s.rotate180 = rotate180;
  return s;
}

// A page's own sheet as the filter makes it: the output paper, turned for
// landscape.
std::unique_ptr<CXDSheetComposer> page_sheet(int32_t orientation, IFixedPage* page = nullptr) {
  // Landscape swaps the sides of the paper and of the printable area together; the corner stays at
  // 16,16 because the margins are equal all round. Without a page the composer still has a size,
  // which is enough for the tests that look at grids and placement.
  if (orientation == P) return std::make_unique<CXDPageComposer>(kA4, kA4Content, page);
  return std::make_unique<CXDPageComposer>(XDSize{kA4.height, kA4.width},
                                           XDRect{16, 16, kA4Content.height, kA4Content.width}, page);
}

class NupSheetTest : public SheetTest {
 protected:
  // The composers get this field's address. The frame test sets it for each case, and the outer
  // lines then lie 0.32 or 0.16 inside the printable area.
  int32_t resolution_ = 0;
};

TEST_F(NupSheetTest, CellOrders) {
  // The orientation is that of the pages. Two portrait pages stand side by side (two columns, one
  // row), two landscape pages one above the other. In a 2x2 grid, UpperLeftColumns gives {1, 3, 2,
  // 4}: page 2 is below page 1. Orders that don't fit the grid read as plain rows, such as
  // BottomToTop on two columns or RightToLeft on 4x4.
  const struct {
    Nin1Type type;
    Nin1Order order;
    int32_t orientation;
    int32_t columns, rows;
    std::vector<int32_t> cells;  // page number per cell, row by row from the top left
  } cases[] = {
      {Nin1Type::FourUp, Nin1Order::UpperLeftColumns, P, 2, 2, {1, 3, 2, 4}},
      {Nin1Type::SixUp, Nin1Order::UpperRightRows, P, 3, 2, {3, 2, 1, 6, 5, 4}},
      {Nin1Type::TwoUp, Nin1Order::BottomToTop, L, 1, 2, {2, 1}},
      {Nin1Type::TwoUp, Nin1Order::UpperLeftRows, P, 2, 1, {1, 2}},
      {Nin1Type::TwoUp, Nin1Order::UpperLeftRows, L, 1, 2, {1, 2}},
      {Nin1Type::TwoUp, Nin1Order::RightToLeft, P, 2, 1, {2, 1}},
      {Nin1Type::TwoUp, Nin1Order::RightToLeft, L, 1, 2, {1, 2}},
      {Nin1Type::TwoUp, Nin1Order::BottomToTop, P, 2, 1, {1, 2}},
      {Nin1Type::FourUp, Nin1Order::UpperRightColumns, L, 2, 2, {3, 1, 4, 2}},
      {Nin1Type::SixUp, Nin1Order::UpperLeftColumns, L, 2, 3, {1, 4, 2, 5, 3, 6}},
      {Nin1Type::NineUp, Nin1Order::UpperRightColumns, P, 3, 3, {7, 4, 1, 8, 5, 2, 9, 6, 3}},
      {Nin1Type::NineUp, Nin1Order::TopToBottom, P, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {Nin1Type::SixteenUp, Nin1Order::RightToLeft, L, 4, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " order " << int(c.order) << " orientation "
                                    << c.orientation);
    CXDNupSheetComposer sheet(nup_of(c.type, c.order), &copier_, &resolution_);
    auto page = page_sheet(c.orientation);
    // The grid depends on the page's orientation, so columns and rows are read after the first
    // page is in.
    ASSERT_EQ(sheet.AddPage(page, page_settings(nup_of(c.type, c.order), c.orientation)), S_OK);
    EXPECT_EQ(sheet.columns(), c.columns);
    EXPECT_EQ(sheet.rows(), c.rows);
    // The order is taken from the sheet and not from the case, because the sheet replaces one that
    // doesn't fit. BottomToTop on two columns comes out as {1, 2} here, while nup_cell_order given
    // BottomToTop itself for that grid returns nothing, as the end of this test shows.
    EXPECT_EQ(nup_cell_order(sheet.nup().order, sheet.columns(), sheet.rows()), c.cells);
  }
  // Every type, order and orientation: a grid of N cells holding each page
  // once.
  const int32_t counts[] = {2, 4, 6, 9, 16};
  for (int32_t type = 0; type < 5; ++type) {
    for (int32_t order = 0; order < int32_t(Nin1Order::Count); ++order) {
      for (int32_t orientation : {P, L}) {
        SCOPED_TRACE(testing::Message() << "type " << type << " order " << order << " orientation " << orientation);
        NupSettings nup = nup_of(Nin1Type(type), Nin1Order(order));
        CXDNupSheetComposer sheet(nup, &copier_, &resolution_);
        auto page = page_sheet(orientation);
        ASSERT_EQ(sheet.AddPage(page, page_settings(nup, orientation)), S_OK);
        // Stops the test on a wrong grid, since the comparison below needs exactly this many
        // cells.
        ASSERT_EQ(sheet.columns() * sheet.rows(), counts[type]);
        auto cells = nup_cell_order(sheet.nup().order, sheet.columns(), sheet.rows());
        // Sorted, the cells must read 1 to N; a page that is missing or placed twice would break
        // the run.
        std::sort(cells.begin(), cells.end());
        std::vector<int32_t> all(static_cast<size_t>(counts[type]));
        std::iota(all.begin(), all.end(), 1);
        EXPECT_EQ(cells, all);
      }
    }
  }
  // Count is one past the last order. An order that can't be read on the grid gives an empty list,
  // which callers have to expect.
  EXPECT_TRUE(nup_cell_order(int32_t(Nin1Order::Count), 2, 2).empty());
  EXPECT_TRUE(nup_cell_order(int32_t(Nin1Order::BottomToTop), 2, 1).empty()) << "BottomToTop reads one column";
}

TEST_F(NupSheetTest, FirstPageSetsTheSheet) {
  const struct {
    const char* name;
    // Picks the constructor. The first sheet of a run takes its orientation from its first page,
    // so base_orientation isn't used in those rows; a later sheet is given the orientation of the
    // run.
    bool first_of_run;
    int32_t base_orientation;
    Nin1Type type;
    int32_t page_orientation;
    int32_t sheet_orientation;
    XDSize sheet_size;
    XDSize placed_size;  // the page's own sheet after adding
  } cases[] = {
      {"2in1 of portrait pages lies across", true, 1, Nin1Type::TwoUp, P, L, {1122.4, 793.6}, {793.6, 1122.4}},
      {"4in1 keeps the page's shape", true, 1, Nin1Type::FourUp, L, L, {1122.4, 793.6}, {1122.4, 793.6}},
      {"a later 2in1 sheet follows the run", false, L, Nin1Type::TwoUp, P, L, {1122.4, 793.6}, {793.6, 1122.4}},
      {"a landscape page on a portrait run is turned into its cell", false, P, Nin1Type::FourUp, L, P,
       {793.6, 1122.4}, {793.6, 1122.4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const NupSettings nup = nup_of(c.type, Nin1Order::UpperLeftRows);
    auto sheet = c.first_of_run ? std::make_unique<CXDNupSheetComposer>(nup, &copier_, &resolution_)
                                : std::make_unique<CXDNupSheetComposer>(nup, c.base_orientation, &copier_,
                                                                        &resolution_);
    auto page = page_sheet(c.page_orientation);
    ASSERT_EQ(sheet->AddPage(page, page_settings(nup, c.page_orientation)), S_OK);
    // AddPage takes the pointer by reference and empties it on success. From here on the page is
    // reached through placed().
    EXPECT_FALSE(page) << "the N-up sheet owns the page now";
    EXPECT_EQ(sheet->sheet_settings().orientation, c.sheet_orientation);
    // The orientation in the sheet's settings and the one in its ticket values must agree, or the
    // ticket would describe a sheet lying the other way from the markup.
    SheetTicketSettings paper;
    ASSERT_EQ(sheet->GetSheetPaper(&paper), S_OK);
    EXPECT_EQ(paper.orientation, c.sheet_orientation);
    XDSize size;
    sheet->GetPageSize(&size);
    EXPECT_NEAR(size.width, c.sheet_size.width, 1e-9);
    EXPECT_NEAR(size.height, c.sheet_size.height, 1e-9);
    // The page's own sheet is turned where it would lie across its cell: in the last row a
    // landscape page, 1122.4 wide, on a portrait 4in1 becomes 793.6 wide. In the 2in1 rows the
    // sheet turns instead and the page keeps its shape.
    sheet->placed(0)->GetPageSize(&size);
    EXPECT_NEAR(size.width, c.placed_size.width, 1e-9);
    EXPECT_NEAR(size.height, c.placed_size.height, 1e-9);
  }
}

TEST_F(NupSheetTest, RefusedPages) {
  const NupSettings two = nup_of(Nin1Type::TwoUp, Nin1Order::LeftToRight);
  CXDNupSheetComposer sheet(two, &copier_, &resolution_);
  // An empty pointer is told apart from a page with bad sizes: E_POINTER here, E_FAIL below.
  std::unique_ptr<CXDSheetComposer> none;
  EXPECT_EQ(sheet.AddPage(none, page_settings(two, P)), E_POINTER);
  const struct {
    const char* name;
    XDSize size;
    XDRect content;
  } bad_sizes[] = {
      {"no width", {0, 1122.4}, kA4Content},
      {"negative height", {793.6, -1}, kA4Content},
      {"no printable width", kA4, {16, 16, 0, 1090.4}},
      {"infinite size", {std::numeric_limits<double>::infinity(), 1122.4}, kA4Content},
  };
  for (const auto& c : bad_sizes) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CXDSheetComposer> page = std::make_unique<CXDPageComposer>(c.size, c.content, nullptr);
    // The sizes are checked before anything is taken over. A refusal leaves both the caller's
    // pointer and the page count as they were, so this same sheet can still be filled with good
    // pages below.
    EXPECT_EQ(sheet.AddPage(page, page_settings(two, P)), E_FAIL);
    EXPECT_TRUE(page) << "a refused page stays the caller's";
    EXPECT_EQ(sheet.page_count(), 0);
  }
  for (int i = 0; i < 2; ++i) {
    auto page = page_sheet(P);
    ASSERT_EQ(sheet.AddPage(page, page_settings(two, P)), S_OK);
  }
  // Two pages fill a 2in1 sheet. IsReady is the sign to send it, as one more page is refused and
  // stays with the caller.
  EXPECT_TRUE(sheet.IsReady());
  auto third = page_sheet(P);
  EXPECT_EQ(sheet.AddPage(third, page_settings(two, P)), E_FAIL);
  EXPECT_TRUE(third);
  EXPECT_EQ(sheet.page_count(), 2);

  // Posters, booklets and settings with N-up off have no grid of cells here. The constructor
  // accepts them, and it is AddPage that refuses, so such a sheet doesn't get ready.
  for (NupSettings nup : {nup_of(Nin1Type::Poster2x2, Nin1Order::LeftToRight),
                          nup_of(Nin1Type::Booklet, Nin1Order::LeftToRight), NupSettings{}}) {
    CXDNupSheetComposer other(nup, &copier_, &resolution_);
    auto page = page_sheet(P);
    EXPECT_EQ(other.AddPage(page, page_settings(nup, P)), E_FAIL);
    EXPECT_FALSE(other.IsReady());
  }
  EXPECT_EQ(CXDNupSheetComposer(two, &copier_, &resolution_).LayoutCells(), E_FAIL) << "no page";
  // A constructor has no result to return, so a missing copier is reported by a CXDException whose
  // hr says what was wrong.
  try {
    CXDNupSheetComposer without(two, nullptr, &resolution_);
    ADD_FAILURE() << "an N-up sheet needs the resource copier";
  } catch (const CXDException& e) {
    EXPECT_EQ(e.hr, E_POINTER);
  }
  // Margins wider than the sheet leave nothing to lay the cells in.
  CXDNupSheetComposer tight(two, &copier_, &resolution_);
  // The printable size of 10 by 10 is positive, so AddPage accepts the page. The cells are worked
  // out later from the margins: 100 - 2 x 60 = -20, and LayoutCells is the one to fail.
  std::unique_ptr<CXDSheetComposer> page = std::make_unique<CXDPageComposer>(XDSize{100, 100}, XDRect{60, 60, 10, 10},
                                                                             nullptr);
  ASSERT_EQ(tight.AddPage(page, page_settings(two, P)), S_OK);
  EXPECT_EQ(tight.LayoutCells(), E_FAIL);
}

TEST_F(NupSheetTest, PagesLandInTheCentresOfTheirCells) {
  const NupSettings nup = nup_of(Nin1Type::FourUp, Nin1Order::UpperLeftColumns);
  CXDNupSheetComposer sheet(nup, &copier_, &resolution_);
  // Three pages of four, the last asking for a half turn. LayoutCells must cope with a sheet that
  // isn't full, as at the end of a job.
  for (int32_t rotate : {0, 0, 1}) {
    auto page = page_sheet(P);
    ASSERT_EQ(sheet.AddPage(page, page_settings(nup, P, rotate)), S_OK);
  }
  ASSERT_EQ(sheet.LayoutCells(), S_OK);
  // Cells are (page number) 1 3 / 2 4; their centres on the sheet:
  const double a = (kA4.width - 32) / 2, b = (kA4.height - 32) / 2;
  const struct {
    double cx, cy;
  } centres[] = {{16 + a / 2, 16 + b / 2}, {16 + a / 2, 16 + 1.5 * b}, {16 + 1.5 * a, 16 + b / 2}};
  // The smaller ratio wins so that the page fits both ways: 761.6 / 1587.2 is about 0.480 and
  // 1090.4 / 2244.8 about 0.486, so the width decides. The scale is taken from the whole paper,
  // margins included, and not from the page's printable part.
  const double scale = std::min(761.6 / (2 * kA4.width), 1090.4 / (2 * kA4.height));
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k + 1);
    CXDMatrix m;
    sheet.placed(k)->GetTransform(&m);
    // Maps the middle of the page through its matrix. The middle must land on the cell's centre
    // whether the page is turned or not; the half turn shows in the signs of m11 and m22 alone.
    const double x = kA4.width / 2, y = kA4.height / 2;
    EXPECT_NEAR(x * m.m11 + y * m.m21 + m.dx, centres[k].cx, 1e-9);
    EXPECT_NEAR(x * m.m12 + y * m.m22 + m.dy, centres[k].cy, 1e-9);
    // The third page is turned by a half in its cell: it asked for it and
    // the first did not.
    EXPECT_NEAR(m.m11, k == 2 ? -scale : scale, 1e-12);
    EXPECT_NEAR(m.m22, k == 2 ? -scale : scale, 1e-12);
  }
  EXPECT_FALSE(sheet.IsReady());
}

TEST_F(NupSheetTest, ComposedSheetOnRealPages) {
  auto pages = xps_test::fixture_pages("eight.xps");
  ASSERT_EQ(pages.size(), 8u);
  // The end of a job: three pages of a 4-up grid, framed.
  const NupSettings nup = nup_of(Nin1Type::FourUp, Nin1Order::UpperLeftColumns, 1, BorderType::Frame);
  CXDNupSheetComposer sheet(nup, &copier_, &resolution_);
  for (int i = 0; i < 3; ++i) {
    auto page = page_sheet(P, pages[size_t(i)].get());
    ASSERT_EQ(sheet.AddPage(page, page_settings(nup, P)), S_OK);
  }
  // The flag has to be set before the sheet is composed, since the ticket is written then; the
  // check for psk:Portrait below depends on it.
  sheet.AddTicketFlags(kTicketOrientation);
  // The sheet holds three of its four pages. Composing doesn't wait for IsReady, so the last sheet
  // of a job can go out as it is.
  ASSERT_EQ(sheet.ComposeAndSend(consumer()), S_OK);
  EXPECT_EQ(writer_->pages_written(), 1u);
  IFixedPage* made = nullptr;
  ASSERT_EQ(sheet.GetPage(&made), S_OK);
  ASSERT_TRUE(made);
  const std::string text = text_of(made);
  // rfind with position 0 matches at the start of the text or not at all, so this checks how the
  // markup begins, from the declaration to the sheet's first canvas.
  EXPECT_EQ(text.rfind(std::string(kDeclaration) +
                           "<FixedPage Width=\"793.600000\" Height=\"1122.400000\" "
                           "xmlns=\"http://schemas.microsoft.com/xps/2005/06\" xml:lang=\"und\"><Canvas Clip=",
                       0),
            0u)
      << text.substr(0, 300);
  size_t canvases = 0;
  for (size_t at = text.find("<Canvas "); at != std::string::npos; at = text.find("<Canvas ", at + 1)) ++canvases;
  EXPECT_EQ(canvases, 4u) << "the sheet's canvas and one per page";
  // The frame is written last, after the pages' canvases and inside the sheet's own, so it is
  // drawn over the pages.
  EXPECT_TRUE(text.ends_with("\"/></Canvas></FixedPage>")) << text.substr(text.size() - 200);
  // The frame of three cells: ten edges, none along the empty fourth cell.
  const size_t path = text.rfind("<Path Stroke=\"#000000\" StrokeThickness=\"0.320000\" Data=\"");
  ASSERT_NE(path, std::string::npos);
  const std::string frame = text.substr(path);
  size_t segments = 0;
  for (size_t at = frame.find("M "); at != std::string::npos; at = frame.find("M ", at + 1)) ++segments;
  // The upper two cells have seven edges, the one between them being drawn once. Page 2, below
  // page 1, shares its top edge and adds left, right and bottom: ten in all.
  EXPECT_EQ(segments, 10u) << frame;
  // The right edge lies 0.32 inside the printable area, 16 + 761.6 - 0.32 = 777.28, and stops at
  // the middle, 16 + 545.2 = 561.2. Nothing may reach the lower right corner at 1106.08, where the
  // fourth cell is empty.
  EXPECT_NE(frame.find("M 777.280000,16.320000 L 777.280000,561.200000 "), std::string::npos) << frame;
  EXPECT_EQ(frame.find("L 777.280000,1106.080000"), std::string::npos) << frame;
  // The pages' font came along, and the ticket says how the sheet lies.
  ComPtr<IXpsPartIterator> it;
  ASSERT_EQ(made->GetXpsPartIterator(it.put()), S_OK);
  it->Reset();
  EXPECT_FALSE(it->IsDone());
  ComPtr<IPartPrintTicket> ticket;
  ASSERT_EQ(made->GetPrintTicket(ticket.put()), S_OK);
  EXPECT_NE(text_of(ticket.get()).find("psk:Portrait"), std::string::npos);

  // A blank placed on a sheet leaves its cell empty.
  CXDNupSheetComposer with_blank(nup_of(Nin1Type::TwoUp, Nin1Order::LeftToRight), &copier_, &resolution_);
  std::unique_ptr<CXDSheetComposer> blank = std::make_unique<CXDBlankSheetComposer>(kA4, kA4Content);
  auto page = page_sheet(P, pages[4].get());
  ASSERT_EQ(with_blank.AddPage(blank, page_settings(nup_of(Nin1Type::TwoUp, Nin1Order::LeftToRight), P)), S_OK);
  // The blank came first and holds the left cell, so this page goes to the right one. It adds the
  // one canvas besides the sheet's own, two in all; index 4 is the page that prints a 5.
  ASSERT_EQ(with_blank.AddPage(page, page_settings(nup_of(Nin1Type::TwoUp, Nin1Order::LeftToRight), P)), S_OK);
  ASSERT_EQ(with_blank.ComposeAndSend(consumer()), S_OK);
  ASSERT_EQ(with_blank.GetPage(&made), S_OK);
  const std::string two = text_of(made);
  canvases = 0;
  for (size_t at = two.find("<Canvas "); at != std::string::npos; at = two.find("<Canvas ", at + 1)) ++canvases;
  EXPECT_EQ(canvases, 2u);
  EXPECT_NE(two.find("UnicodeString=\"5\""), std::string::npos);

  const auto out = finish();
  auto provider = platform::xps::open_package(out);
  ASSERT_TRUE(provider) << provider.error().message;
  size_t sheets = 0;
  for (const auto& line : xps_test::walk(provider->get()))
    if (line.text.rfind("page ", 0) == 0) ++sheets;
  // Read back from the finished package: one sheet from the 4in1 and one from the 2in1 with the
  // blank.
  EXPECT_EQ(sheets, 2u);
}

TEST_F(NupSheetTest, FramesAndDividingLines) {
  ComPtr<IFixedPage> sheet_page = page_from("<FixedPage/>", u"/Pages/sheet.fpage");
  const struct {
    BorderType type;
    int32_t resolution;
    // Lines are inset by 0.32 in the first case and 0.16 in the second, so they start at 16.32 and
    // 16.16. The line between the cells is at 16 + 545.2 = 561.2 in both. Two frames of four edges
    // make seven lines, as the shared edge is drawn once.
    const char* data;
  } cases[] = {
      // Two landscape pages, one above the other, on a portrait sheet: the
      // one line between them, or the frames of both cells.
      {BorderType::Line, 0, "M 16.320000,561.200000 L 777.280000,561.200000 "},
      {BorderType::Frame, 1,
       "M 16.160000,16.160000 L 777.440000,16.160000 M 777.440000,16.160000 L 777.440000,561.200000 "
       "M 16.160000,561.200000 L 777.440000,561.200000 M 16.160000,16.160000 L 16.160000,561.200000 "
       "M 777.440000,561.200000 L 777.440000,1106.240000 M 16.160000,1106.240000 L 777.440000,1106.240000 "
       "M 16.160000,561.200000 L 16.160000,1106.240000 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.type));
    resolution_ = c.resolution;
    const NupSettings nup = nup_of(Nin1Type::TwoUp, Nin1Order::LeftToRight, 1, c.type);
    CXDNupSheetComposer sheet(nup, &copier_, &resolution_);
    for (int i = 0; i < 2; ++i) {
      // Blanks place nothing, so the lines are all there is.
      std::unique_ptr<CXDSheetComposer> blank =
          std::make_unique<CXDBlankSheetComposer>(XDSize{kA4.height, kA4.width}, XDRect{16, 16, 1090.4, 761.6});
      ASSERT_EQ(sheet.AddPage(blank, page_settings(nup, L)), S_OK);
    }
    EXPECT_EQ(sheet.columns(), 1);
    ComPtr<IPrintWriteStream> out;
    ASSERT_EQ(sheet_page->GetWriteStream(out.put()), S_OK);
    ASSERT_EQ(sheet.WriteContentInto(out.get(), sheet_page.get(), &copier_, TRUE), S_OK);
    // Closed before the text is read back, so that the markup is complete in the part.
    out->Close();
    const std::string text = text_of(sheet_page.get());
    // Compared to the very end of the text, so an extra line would fail the test. WriteContentInto
    // writes the content and doesn't close the page, which is why the expected text ends in an
    // unfinished end tag.
    EXPECT_EQ(text.substr(text.find("><Path")),
              std::string("><Path Stroke=\"#000000\" StrokeThickness=\"0.320000\" Data=\"") + c.data + "\"/></Canvas")
        << text;
  }
}

TEST_F(NupSheetTest, ASheetTheConsumerRefusesIsReported) {
  auto pages = xps_test::fixture_pages("eight.xps");
  const NupSettings nup = nup_of(Nin1Type::TwoUp, Nin1Order::LeftToRight);
  CXDNupSheetComposer sheet(nup, &copier_, &resolution_);
  auto page = page_sheet(P, pages[0].get());
  ASSERT_EQ(sheet.AddPage(page, page_settings(nup, P)), S_OK);
  // Aborted before the sheet is sent, so the failure comes from the receiving side. ComposeAndSend
  // has to pass it on to its caller; with no page written, a success here would lose the sheet
  // unnoticed.
  writer_->abort();
  EXPECT_TRUE(FAILED(sheet.ComposeAndSend(consumer())));
  EXPECT_EQ(writer_->pages_written(), 0u);
}

}  // namespace
