// The paper picture as composed steps: which sheet, sketch, frame, numbers
// and finishing marks a setting draws and where; the size label's lines; the
// paper names and decimal sizes; the printer view's block; records that hold
// values no table knows.
#include <paper_preview.h>
#include <preview_pane.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace {

// Fixed sizes, so positions follow from the rules alone.
std::optional<SIZE> fake_size(int id) {
  // Upright sheets and their masks share one size, 83 x 109: the sheet checks expect mask 214 with
  // sheet 213 and mask 537 with sheet 538. The position tests repeat these numbers as literals, so
  // a changed size has to be changed there too.
  if (id == 213 || id == 214 || (id >= 535 && id <= 540) || (id >= 9982 && id <= 9987) || id == 9972 ||
      id == 9973 || id == 9974 || id == 9975)
    return SIZE{83, 109};
  // The same pairs lying down, 109 x 83. The layout mode test takes 4 off each side for the shadow
  // and so works with a content of 105 x 79.
  if (id == 215 || id == 216 || (id >= 529 && id <= 534) || (id >= 9976 && id <= 9981) || id == 9968 || id == 9969)
    return SIZE{109, 83};
  if (id == 204) return SIZE{16, 16};
  // Page frames for a lying sheet. The layout mode test rebuilds this one around the content's
  // centre as -40 to +41 by -30 to +31, which is 81 x 61.
  if (id == 348 || id == 295) return SIZE{81, 61};
  if (id == 350 || id == 296) return SIZE{61, 81};
  // The page numbers, upright and upside down. One common size keeps the numbers of a row on the
  // same y, which sorting by reading order relies on.
  if ((id >= 307 && id <= 326) || (id >= 491 && id <= 528)) return SIZE{7, 9};
  // Everything not named above, such as the sketches, staples and punch holes. The tests rely on
  // it: half a sketch is the 5 in the sheet test, a whole staple the 10 in the corner test.
  return SIZE{10, 10};
}
SIZE fake_text(std::u16string_view text, int points) {
  // With a point size a character is that many units wide and the line twice as high. Zero points
  // means the label's font, 6 x 12 per character, so "x12" measures 18 x 12.
  return points ? SIZE{static_cast<LONG>(text.size()) * points, points * 2} : SIZE{6 * static_cast<LONG>(text.size()), 12};
}

// Copies the characters alone, with no terminator and no length check. The field must already be
// zeroed and have room for at least one more character than the text.
void set_name(char16_t* field, std::u16string_view text) {
  std::copy(text.begin(), text.end(), field);
}

std::unique_ptr<ModelInfo> make_model() {
  auto model = std::make_unique<ModelInfo>();
  // make_unique zeroes the array. Two entries are filled, and the third stays empty after them,
  // which also gives the names their terminators.
  model->pPaperInfo = std::make_unique<PaperInfo[]>(3);
  const struct {
    const char* key;
    int id;
    std::u16string_view display, second;
  } papers[] = {{"A4", 9, u"A4", u"A4 210x297"}, {"UserPaper", 256, u"User", u"User Defined"}};
  for (size_t i = 0; i < std::size(papers); ++i) {
    PaperInfo& p = model->pPaperInfo[i];
    std::strcpy(p.head.szKeyword, papers[i].key);
    p.head.nValue = papers[i].id;
    set_name(p.szDisplay, papers[i].display);
    set_name(p.szDisplay2, papers[i].second);
    // Tenths of a millimetre, so 2100 x 2970 is 210 x 297 mm.
    p.nWidth = 2100;
    p.nLength = 2970;
  }
  model->pOutPaperSize = std::make_unique<OutPaperInfo[]>(3);
  model->pOutPaperSize[0].head.nValue = 8;
  // The long and short names differ so that a test can tell which one was used: the size label
  // shows "A3", while PaperDisplayName returns "A3 out".
  set_name(model->pOutPaperSize[0].szDisplay, u"A3 out");
  set_name(model->pOutPaperSize[0].szDisplay2, u"A3");
  model->pOutPaperSize[1].head.nValue = 256;
  set_name(model->pOutPaperSize[1].szDisplay, u"User out");
  // Limits in tenths of a millimetre. The custom paper test has one row exactly at the minimum and
  // one exactly at the maximum, because rounding to inches changes direction there.
  model->nUserPaperWidthMin = 900;
  model->nUserPaperWidthMax = 3200;
  model->nUserPaperLengthMin = 1480;
  model->nUserPaperLengthMax = 4570;
  model->nZoomMin = 25;
  model->nZoomMax = 400;
  model->fsOverlay_DlgType = 1;
  return model;
}

// Portrait A4, one page per sheet, 100 %.
OEMDEV base_record() {
  OEMDEV r{};
  r.nOrientation = 1;
  r.nPaperSize.set(9);
  r.sizPaper.cx.set(2100);
  r.sizPaper.cy.set(2970);
  // 357 makes the label's second line repeat the first, so the output paper needs no list entry of
  // its own.
  r.nOutPaperSize.set(357);
  r.bScaleAuto = 1;
  r.nScale.set(100);
  r.nCopies.set(1);
  // Order 4 numbers the pages across and then down, starting at the top left.
  r.nPageLayout = 4;
  return r;
}

// Owns the composed steps. The pointers that layer() and picture() return lead into this vector,
// so they hold only while the object lives and is not assigned a new composition.
struct Composed {
  std::vector<PreviewStep> steps;
  std::vector<const PreviewStep*> layer(int n) const {
    std::vector<const PreviewStep*> out;
    for (const PreviewStep& s : steps)
      if (s.layer == n) out.push_back(&s);
    return out;
  }
  // Returns the first picture with this id, or null when it was not drawn, so tests assert the
  // pointer before using it. The kind is checked as well, since text and triangle steps share the
  // same struct.
  const PreviewStep* picture(int id) const {
    for (const PreviewStep& s : steps)
      if (s.kind == PreviewStepKind::Picture && s.image == id) return &s;
    return nullptr;
  }
  // Keeps the order of composition and does not look at the step's kind, so it suits layers that
  // hold pictures alone.
  std::vector<int> ids(int n) const {
    std::vector<int> out;
    for (const PreviewStep* s : layer(n)) out.push_back(s->image);
    return out;
  }
};

// The default item is the pane that the literal positions in the tests assume. One list serves as
// both input and output papers, and without one the names come from the model.
Composed compose(const OEMDEV& r, const ModelInfo* model, RECT item = {0, 0, 230, 300},
                 std::span<const PaperListRow> papers = {}) {
  PaperPreviewInput in;
  in.record = &r;
  in.model = model;
  in.in_papers = papers;
  in.out_papers = papers;
  in.item = item;
  return {ComposePaperPreview(in, fake_size, fake_text)};
}

// The numbers' pictures by reading order (top to bottom, left to right).
std::vector<int> numbers_in_reading_order(const Composed& c) {
  auto steps = c.layer(6);
  // Sorts the pointers and leaves the steps in their drawing order. Comparing y first works
  // because numbers in one row have exactly equal y.
  std::sort(steps.begin(), steps.end(), [](const PreviewStep* a, const PreviewStep* b) {
    return a->at.y != b->at.y ? a->at.y < b->at.y : a->at.x < b->at.x;
  });
  std::vector<int> out;
  for (const PreviewStep* s : steps) out.push_back(s->image);
  return out;
}

// GoogleTest builds a new fixture for each test, so a test may change the model, as the booklet
// and inch tests do, without affecting the next one.
class PaperPreview : public testing::Test {
 protected:
  std::unique_ptr<ModelInfo> model_ = make_model();
};

TEST_F(PaperPreview, SheetAndSketchByCase) {
  const struct {
    const char* name;
    // A plain function pointer, so the setters in the table cannot capture anything. Each one
    // changes a fresh base record and states only what differs from it.
    void (*set)(OEMDEV&);
    int sheet, sketch;
  } cases[] = {
      {"portrait", [](OEMDEV&) {}, 213, 217},
      {"landscape", [](OEMDEV& r) { r.nOrientation = 2; }, 215, 219},
      {"square paper on landscape counts as portrait",
       [](OEMDEV& r) { r.nOrientation = 2, r.sizPaper.cy.set(2100); }, 213, 217},
      {"2-up turns the sheet", [](OEMDEV& r) { r.bNup = 1, r.nNup = 1; }, 215, 221},
      {"booklet portrait 2-up", [](OEMDEV& r) { r.nDuplex = 3, r.bNup = 1, r.nNup = 1; }, 213, 551 + 18 + 3},
      {"poster 3 x 3 with margin lines, portrait",
       [](OEMDEV& r) { r.bNup = 1, r.nNup = 8, r.nPosterMarginLine = 1; }, 538, 217},
      {"poster 2 x 2 without lines, landscape", [](OEMDEV& r) { r.bNup = 1, r.nNup = 7, r.nOrientation = 2; }, 9977,
       219},
      {"manual zoom above the fit", [](OEMDEV& r) { r.bScaleAuto = 0, r.nScale.set(150); }, 213, 246},
      {"manual zoom below the fit", [](OEMDEV& r) { r.bScaleAuto = 0, r.nScale.set(50); }, 213, 230},
      {"grey set", [](OEMDEV& r) { r.nColorMode = 1, r.bNup = 1, r.nNup = 2; }, 213, 260 + 4},
      {"layout mode 4 on a portrait sheet", [](OEMDEV& r) { r.bLayout = 1, r.nLayoutMode = 4, r.nOrientation = 2; },
       213, 551 + 3 * 4},
      {"layout mode 4 on a landscape sheet has no sketch of its own",
       [](OEMDEV& r) { r.bLayout = 1, r.nLayoutMode = 4; }, 215, 219},
      {"stacked sheet, left binding", [](OEMDEV& r) { r.bMusenToji = 1, r.nBinding = 15; }, 9972, 217},
      {"no sheet for an unknown orientation", [](OEMDEV& r) { r.nOrientation = 5, r.sizPaper.cy.set(1); }, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OEMDEV r = base_record();
    c.set(r);
    const Composed p = compose(r, model_.get());
    const auto sheet = p.layer(2);
    // Sheet 0 stands for a record that draws no sheet at all. The sketch column has no meaning
    // then and is skipped.
    if (c.sheet == 0) {
      EXPECT_TRUE(sheet.empty());
      continue;
    }
    ASSERT_EQ(sheet.size(), 1u);
    EXPECT_EQ(sheet[0]->image, c.sheet);
    // An ordinary sheet is followed by its mask, 213 by 214. For the two poster sheets the mask
    // comes first, so 538 goes with 537 and 9977 with 9976.
    EXPECT_EQ(sheet[0]->mask, c.sheet == 538 || c.sheet == 9977 ? c.sheet - 1 : c.sheet + 1);
    EXPECT_EQ(p.ids(3), std::vector<int>{c.sketch});
  }
}

TEST_F(PaperPreview, SheetSitsBelowTheLabelBandWithItsInset) {
  OEMDEV r = base_record();
  const Composed p = compose(r, model_.get(), {0, 0, 230, 300});
  const PreviewStep* sheet = p.picture(213);
  ASSERT_TRUE(sheet);
  // area 2..228 x 2..298: left = 2 + (226 + 4 - 83 - 0) / 2, top = 2 + 27 + (296 + 4 - 109 - 27) / 2.
  EXPECT_EQ(sheet->at.x, 2 + (226 + 4 - 83) / 2);
  // In numbers, the left edge is 2 + 147 / 2 = 75, with the half dropped, and the top edge is 29 +
  // 164 / 2 = 111.
  EXPECT_EQ(sheet->at.y, 2 + 27 + (296 + 4 - 109 - 27) / 2);
  // The sketch is centred in the content rectangle (the sheet less its shadow).
  const PreviewStep* sketch = p.picture(217);
  ASSERT_TRUE(sketch);
  // The content is 79 wide, and half of that is 39 in whole numbers. With the sheet at 75 and a
  // sketch of 10, the sketch starts at 75 + 39 - 5 = 109.
  EXPECT_EQ(sketch->at.x, sheet->at.x + (83 - 4) / 2 - 5);
  EXPECT_EQ(sketch->rop, SRCCOPY);
  // The background tiles cover the area exactly, cut at its edges.
  long covered = 0;
  // Adds up areas instead of listing tiles, so the check does not depend on the tile's size. A
  // tile running past the edge would push the sum above 66,896, and a gap would leave it below.
  for (const PreviewStep* s : p.layer(1)) covered += s->size.cx * s->size.cy;
  EXPECT_EQ(covered, 226L * 296L);
}

TEST_F(PaperPreview, BookletPageFrameAndNumbers) {
  OEMDEV r = base_record();
  r.nDuplex = 3, r.bNup = 1, r.nNup = 1, r.nPageLayout = 0;
  // The border is set up on both sides, with booklet printing in the model and the border switch
  // in the record.
  model_->fsBookletPrint = 1;
  r.bBookletBorder = 1;
  Composed p = compose(r, model_.get());
  EXPECT_EQ(p.ids(5), std::vector<int>{350});
  // Both halves numbered 1, 2 (left and right within each half).
  EXPECT_EQ(numbers_in_reading_order(p), (std::vector<int>{307, 309, 307, 309}));

  // Four per half with an order that only the N-up rows accept: plain
  // numbering, which has nothing for order 3.
  r.nNup = 2, r.nPageLayout = 3;
  // This frees the first composition's steps, so no pointer taken from it may be used from here
  // on.
  p = compose(r, model_.get());
  EXPECT_TRUE(p.layer(6).empty());
}

TEST_F(PaperPreview, PlainNumberingByPageOrder) {
  const struct {
    // nup is the record's code and not a page count: 1 is two pages, 2 is four, 3 is six and 5 is
    // sixteen. 0 leaves N-up off.
    int nup, page_layout, orientation;
    // Only the corner pages get a number, hence four entries for sixteen pages. Pages 1 to 6 use
    // picture 305 + 2 x page, 13 is 323 and 16 is 325. Order 4 runs across, 5 down, 6 across from
    // the right and 7 down from the right. Four pages in order 7 have 1 and 2 in the right column
    // and 3 and 4 in the left, which reads 3, 1, 4, 2.
    std::vector<int> numbers;  // reading order
  } cases[] = {
      {0, 4, 1, {307}},
      {5, 6, 1, {313, 307, 325, 323}},  // 4, 1, 16, 13
      {5, 4, 1, {307, 313, 323, 325}},
      {2, 7, 1, {311, 307, 313, 309}},  // 3, 1, 4, 2
      {3, 4, 2, {307, 309, 315, 317}},  // 6 on a portrait sheet: 1, 2, 5, 6
      {3, 5, 1, {307, 315, 309, 317}},  // 6 on a landscape sheet: 1, 5, 2, 6
      {1, 1, 1, {309, 307}},            // landscape sheet, reversed
      {1, 1, 2, {307, 309}},            // portrait sheet, only order 3 reverses
      {4, 2, 1, {}},                    // no numbers for other orders
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "nNup " << c.nup << " order " << c.page_layout);
    OEMDEV r = base_record();
    r.bNup = c.nup ? 1 : 0, r.nNup = static_cast<BYTE>(c.nup), r.nPageLayout = static_cast<BYTE>(c.page_layout);
    r.nOrientation = static_cast<BYTE>(c.orientation);
    EXPECT_EQ(numbers_in_reading_order(compose(r, model_.get())), c.numbers);
  }
}

TEST_F(PaperPreview, LayoutModeNumbersHalvesInTheirOuterCorners) {
  OEMDEV r = base_record();
  // Code 5 puts sixteen pages on each half, so the second half holds 17 to 32 and its corners are
  // 17, 20, 29 and 32.
  r.bLayout = 1, r.nLayoutMode = 0, r.bNup = 1, r.nNup = 5, r.nPageLayout = 4;
  const Composed p = compose(r, model_.get());
  const PreviewStep* sheet = p.picture(215);
  ASSERT_TRUE(sheet);
  // The sheet is 109 x 83, and its shadow takes 4 on the right and at the bottom.
  const RECT content{sheet->at.x, sheet->at.y, sheet->at.x + 105, sheet->at.y + 79};
  const POINT c{content.left + 52, content.top + 39};
  // The 81 x 61 page frame centred on the content. Right and bottom lie one past the last pixel,
  // hence 41 and 31 against 40 and 30.
  const RECT frame{c.x - 40, c.y - 30, c.x + 41, c.y + 31};
  // The second half has number pictures of its own: 499 shows 17, 503 shows 20, 505 shows 29 and
  // 507 shows 32.
  const PreviewStep* n17 = p.picture(499);
  const PreviewStep* n20 = p.picture(503);
  const PreviewStep* n29 = p.picture(505);
  const PreviewStep* n32 = p.picture(507);
  ASSERT_TRUE(n17 && n20 && n29 && n32);
  EXPECT_EQ(n17->at.y, frame.top + 1);
  EXPECT_EQ(n20->at.y, frame.top + 1);
  // Numbers keep one pixel away from the frame. Those at the bottom and right are measured from
  // their far edge, which is why the 9 and 7 of the picture's size are added.
  EXPECT_EQ(n29->at.y + 9, frame.bottom - 1);
  EXPECT_EQ(n32->at.x + 7, frame.right - 1);
  EXPECT_EQ(n32->at.y + 9, frame.bottom - 1);
  EXPECT_EQ(n17->at.x, n29->at.x);
  EXPECT_GT(n17->at.x, frame.left + 40);  // the second half
  // The first half keeps 1, 4, 13, 16.
  for (int id : {307, 313, 323, 325}) EXPECT_TRUE(p.picture(id)) << id;
}

TEST_F(PaperPreview, TurnedHalfUsesUpsideDownNumbersInReverse) {
  OEMDEV r = base_record();
  // Portrait pages four to a sheet in layout mode lie on a landscape sheet.
  r.bLayout = 1, r.nLayoutMode = 2, r.bNup = 1, r.nNup = 2, r.nPageLayout = 5;
  const Composed p = compose(r, model_.get());
  std::vector<const PreviewStep*> turned;
  // Upside-down numbers start at picture 509, so this leaves out the upright half.
  for (const PreviewStep* s : p.layer(6))
    if (s->image >= 509) turned.push_back(s);
  std::sort(turned.begin(), turned.end(), [](auto a, auto b) { return a->at.y != b->at.y ? a->at.y < b->at.y : a->at.x < b->at.x; });
  std::vector<int> ids;
  for (auto* s : turned) ids.push_back(s->image);
  // Order 5 runs down and then across, so an upright half reads 1, 3 over 2, 4. Turned by 180
  // degrees, the same half reads 4, 2 over 3, 1.
  EXPECT_EQ(ids, (std::vector<int>{515, 511, 513, 509}));  // 4, 2, 3, 1
}

TEST_F(PaperPreview, FinishingMarksByEdge) {
  const struct {
    const char* name;
    void (*set)(OEMDEV&);
    // The layer where the mark belongs: 9 binding shading, 10 punch holes, 11 staples, 12 page
    // curl, 4 overlay. A case compares this one layer and ignores what the setting does to the
    // others.
    int layer;
    // An empty list means that the setting draws no mark there, as for a mode, hole count or
    // binding outside the known values. Bindings 15, 16 and 17 are the left, right and top edges.
    std::vector<int> ids;
  } cases[] = {
      {"staples left edge mode 1", [](OEMDEV& r) { r.bStaple = 1, r.nStapleMode = 1, r.nBinding = 15; }, 11, {9990}},
      {"staples right edge mode 2", [](OEMDEV& r) { r.bStaple = 1, r.nStapleMode = 2, r.nBinding = 16; }, 11, {10000}},
      {"staples top edge mode 4", [](OEMDEV& r) { r.bStaple = 1, r.nStapleMode = 4, r.nBinding = 17; }, 11, {9994}},
      {"staple mode 8 centres on the edge", [](OEMDEV& r) { r.bStaple = 1, r.nStapleMode = 8, r.nBinding = 15; }, 11,
       {10002}},
      {"staples unknown mode", [](OEMDEV& r) { r.bStaple = 1, r.nStapleMode = 9, r.nBinding = 15; }, 11, {}},
      {"punch left two holes", [](OEMDEV& r) { r.bPunch = 1, r.nPunchNum = 1, r.nBinding = 15; }, 10, {10010}},
      {"punch top three holes", [](OEMDEV& r) { r.bPunch = 1, r.nPunchNum = 3, r.nBinding = 17; }, 10, {10028}},
      {"punch unknown count", [](OEMDEV& r) { r.bPunch = 1, r.nPunchNum = 6, r.nBinding = 15; }, 10, {}},
      {"curl left edge", [](OEMDEV& r) { r.nDuplex = 2, r.nBinding = 15; }, 12, {425}},
      {"curl right edge", [](OEMDEV& r) { r.nDuplex = 2, r.nBinding = 16; }, 12, {423}},
      {"curl top edge grey", [](OEMDEV& r) { r.nDuplex = 2, r.nBinding = 17, r.nColorMode = 1; }, 12, {11010}},
      {"curl binding out of range", [](OEMDEV& r) { r.nDuplex = 2, r.nBinding = 30; }, 12, {}},
      {"binding shading right", [](OEMDEV& r) { r.bBinding = 1, r.nBinding = 16; }, 9, {439}},
      {"binding shading top", [](OEMDEV& r) { r.bBinding = 1, r.nBinding = 17; }, 9, {443}},
      {"overlay on", [](OEMDEV& r) { r.bOverlay = 1; }, 4, {332}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OEMDEV r = base_record();
    c.set(r);
    EXPECT_EQ(compose(r, model_.get()).ids(c.layer), c.ids);
  }
  // A staple at the right edge sits in the content's top-right corner.
  OEMDEV r = base_record();
  r.bStaple = 1, r.nStapleMode = 1, r.nBinding = 16;
  const Composed p = compose(r, model_.get());
  const PreviewStep* sheet = p.picture(213);
  // Mode 1 on the right edge uses the same picture as mode 4 on the top edge in the table above.
  const PreviewStep* staple = p.picture(9994);
  ASSERT_TRUE(sheet && staple);
  // The staple is 10 wide, so its right edge lies one pixel inside the content, which ends 4
  // before the sheet does. With the sheet at 75, the staple starts at 143.
  EXPECT_EQ(staple->at.x + 10, sheet->at.x + 83 - 4 - 1);
  EXPECT_EQ(staple->at.y, sheet->at.y + 1);
}

TEST_F(PaperPreview, WatermarkCellsAndAngle) {
  OEMDEV r = base_record();
  r.bWmk = 1, r.bNup = 1, r.nNup = 2;
  r.WmkInfo.nAngle.set(45);
  // A COLORREF keeps red in its lowest byte, so this is pure red.
  r.WmkInfo.crColor.set(0x000000FF);
  r.WmkInfo.bBkGrnd = 1;
  Composed p = compose(r, model_.get());
  auto marks = p.layer(7);
  // Code 2 is four pages to a sheet, and every page cell gets its own mark.
  ASSERT_EQ(marks.size(), 4u);
  EXPECT_EQ(marks[0]->points, 4);
  // The record holds whole degrees and the step tenths of a degree, the unit Windows fonts use.
  EXPECT_EQ(marks[0]->escapement, 450);
  // A mark behind the text is lightened by halving each channel and adding 125: red becomes 127 +
  // 125 = 252, while green and blue become 125.
  EXPECT_EQ(marks[0]->colour, RGB(255 / 2 + 125, 125, 125));

  // Angles an imported record may hold still land in the tables.
  for (int angle : {3000, -3000, 721, 32767, -32768}) {
    r.WmkInfo.nAngle.set(static_cast<int16_t>(angle));
    p = compose(r, model_.get());
    for (const PreviewStep* s : p.layer(7)) {
      EXPECT_GE(s->escapement, 0);
      EXPECT_LE(s->escapement, 3600);
    }
  }
  EXPECT_EQ(PreviewSin(0), 8);  // sin(0.5 degree) * 1000, truncated
  // The argument is in tenths of a degree and the table is read half a degree further on: cos(90.5
  // degrees) x 1000 is about -8.7, cut towards zero to -8. In the same way cos(0.5 degrees) gives
  // 999 and not 1000.
  EXPECT_EQ(PreviewCos(900), -8);
  EXPECT_EQ(PreviewCos(0), 999);
}

// Greyscale shows the mark in the grey the printer would give it (luma
// weights 30/59/11 in hundredths); the other modes keep its colour. Each
// colour's grey moves when any one weight or the divisor is off by one.
TEST_F(PaperPreview, WatermarkColourByColourMode) {
  const struct {
    const char* name;
    int mode;
    DWORD colour;
    // When set, the colour is lightened as well. Blue 250 becomes (125, 125, 250), whose weighted
    // sum 13,875 gives 138. The division drops the remainder, so plain blue's 2,750 gives 27.
    BYTE behind;
    COLORREF drawn;
  } cases[] = {
      {"full colour", 0, RGB(200, 100, 0), 0, RGB(200, 100, 0)},
      {"two colours", 2, RGB(200, 100, 0), 0, RGB(200, 100, 0)},
      {"grey of orange", 1, RGB(200, 100, 0), 0, RGB(119, 119, 119)},    // 6000 + 5900 + 0
      {"grey of blue", 1, RGB(0, 0, 250), 0, RGB(27, 27, 27)},           // 2750
      {"grey of pale blue", 1, RGB(0, 0, 250), 1, RGB(138, 138, 138)},   // 3750 + 7375 + 2750
      {"grey of white", 1, RGB(255, 255, 255), 0, RGB(255, 255, 255)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OEMDEV r = base_record();
    r.bWmk = 1, r.nColorMode = static_cast<BYTE>(c.mode);
    r.WmkInfo.crColor.set(c.colour);
    r.WmkInfo.bBkGrnd = c.behind;
    const Composed p = compose(r, model_.get());
    ASSERT_FALSE(p.layer(7).empty());
    for (const PreviewStep* s : p.layer(7)) EXPECT_EQ(s->colour, c.drawn);
  }
}

TEST_F(PaperPreview, ValuesNoTableKnowsDrawThePlainCase) {
  for (int nup : {6, 10, 200, 255}) {
    SCOPED_TRACE(nup);
    OEMDEV r = base_record();
    // Each of these codes lies outside the N-up and poster layouts. The marks are switched on with
    // it so that their lookups also run with values like binding 30.
    r.bNup = 1, r.nNup = static_cast<BYTE>(nup), r.bNupBorder_ui = 1, r.bPageBorder = 1, r.bWmk = 1;
    r.nBinding = 30, r.bStaple = 1, r.nStapleMode = 1, r.bPunch = 1, r.nDuplex = 2, r.bBinding = 1;
    r.nBookletOrder = 200, r.nLayoutMode = 200, r.bLayout = 1, r.nSelectTwoColors = 99, r.nColorMode = 2;
    const Composed p = compose(r, model_.get());
    // The fallback is a single page: the upright sheet, the number 1 alone and one watermark cell.
    EXPECT_EQ(p.ids(2), std::vector<int>{213});
    EXPECT_EQ(numbers_in_reading_order(p), std::vector<int>{307});
    EXPECT_EQ(p.layer(7).size(), 1u);
  }
}

TEST_F(PaperPreview, SizeLabel) {
  OEMDEV r = base_record();
  r.nCopies.set(12);
  Composed p = compose(r, model_.get());
  // These pointers belong to the present composition and end with the next assignment to p.
  auto texts = p.layer(14);
  ASSERT_EQ(texts.size(), 4u);  // line 1, triangle, line 2, copies
  EXPECT_EQ(texts[0]->text, u"A4 210x297");
  EXPECT_EQ(texts[1]->kind, PreviewStepKind::Triangle);
  EXPECT_EQ(texts[2]->text, u"A4 210x297");  // 357 repeats line 1
  EXPECT_EQ(texts[3]->text, u"x12");
  // The copies text is right-aligned: three characters of 6 end 2 before the area's right edge at
  // 228.
  EXPECT_EQ(texts[3]->at.x + 18, 228 - 2);
  // Triangle: X is 6 x 12; square from (4 + 1, 4 + 12), 12 wide, less 3 on each side.
  EXPECT_EQ(texts[1]->triangle[0].x, 4 + 1 + 3);
  EXPECT_EQ(texts[1]->triangle[0].y, 16 + 3);
  EXPECT_EQ(texts[1]->triangle[2].y, 16 + 12 - 3);
  EXPECT_EQ(texts[2]->at.y, 16 + 12);

  // Too long for the pane: cut to fit, ending in "...".
  p = compose(r, model_.get(), {0, 0, 60, 300});
  // The vector from layer() is gone after this line, but the text lives in p, so the reference
  // stays good until p is assigned again.
  const std::u16string& cut = p.layer(14)[0]->text;
  EXPECT_TRUE(cut.ends_with(u"...")) << std::string(cut.begin(), cut.end());
  EXPECT_LE(static_cast<LONG>(cut.size()) * 6, 56 - 4);
  // Together the two limits demand the longest text that fits. Of the 52 units available, eight
  // characters take 48 and nine would take 54, so five characters remain before the dots.
  EXPECT_GT(static_cast<LONG>(cut.size() + 1) * 6, 56 - 4);

  // A user paper in millimetres and a named output paper.
  r.nPaperSize.set(256);
  // Tenths of a millimetre: 1005 prints as 100.5, and 1480 prints as 148 without a trailing zero.
  r.sizInUserDefPaperMM.cx.set(1005);
  r.sizInUserDefPaperMM.cy.set(1480);
  r.nOutPaperSize.set(8);
  p = compose(r, model_.get());
  EXPECT_EQ(p.layer(14)[0]->text, u"User Defined (100.5x148mm)");
  EXPECT_EQ(p.layer(14)[2]->text, u"A3");
  // The same in inches, as stored.
  r.byUnitInUserDefPaper = 1;
  // Inch sizes have their own fields in hundredths. They are printed from there, not converted
  // from the millimetre fields, which still hold the earlier size.
  r.sizInUserDefPaperIN.cx.set(850);
  r.sizInUserDefPaperIN.cy.set(1100);
  EXPECT_EQ(compose(r, model_.get()).layer(14)[0]->text, u"User Defined (8.5x11\")");
  // Models that give sizes to three places store thousandths.
  model_->bFigureTypeMFP = 1;
  r.sizInUserDefPaperIN.cx.set(8268);
  r.sizInUserDefPaperIN.cy.set(11000);
  EXPECT_EQ(compose(r, model_.get()).layer(14)[0]->text, u"User Defined (8.268x11\")");
}

TEST(PaperNames, FormatRatioDecimal) {
  // Trailing zeros go, zeros inside the fraction stay (805 / 100 is 8.05), and a whole number has
  // no point. The minus sign must survive a whole part of zero, as in -0.5.
  const struct {
    int value, denominator;
    std::u16string_view text;
  } cases[] = {
      {2100, 10, u"210"}, {1005, 10, u"100.5"}, {850, 100, u"8.5"},     {805, 100, u"8.05"},
      {8268, 1000, u"8.268"}, {8200, 1000, u"8.2"}, {8005, 1000, u"8.005"}, {12, 1, u"12"},
      {0, 100, u"0"},       {-5, 10, u"-0.5"},
  };
  for (const auto& c : cases) {
    WCHAR out[64];
    FormatRatioDecimal(c.value, c.denominator, out);
    EXPECT_EQ(std::u16string_view(out), c.text) << c.value << "/" << c.denominator;
  }
}

// Width and length are in tenths of a millimetre and the micro pair in thousandths, so 900 and
// 90000 are both 90 mm. Unit 1 shows inches and 0 millimetres. All rows share one keyword, so they
// can be told apart by id.
PaperListRow row(int id, std::u16string_view name, DWORD w, DWORD l, DWORD wmicro = 0, DWORD lmicro = 0,
                 WORD unit = 0) {
  PaperListRow r{};
  r.dwPaperId = static_cast<DWORD>(id);
  std::strcpy(r.item.head.szKeyword, "P");
  set_name(r.item.szDisplay, name);
  r.dwWidth = w, r.dwLength = l, r.dwWidthMicro = wmicro, r.dwLengthMicro = lmicro, r.wUnit = unit;
  return r;
}

TEST_F(PaperPreview, CustomPapersAndFormsInTheLabel) {
  // 90 mm is 354.3 hundredths of an inch. At the minimum that becomes 3.55, since 3.54 would fall
  // below the limit, while the form with the same size is rounded to the nearest, 3.54. The
  // maximum goes down for the same reason: 1259.8 becomes 12.59.
  const PaperListRow rows[] = {
      row(512, u"Min", 900, 1480, 0, 0, 1),          // at the model's minimum: rounded up
      row(513, u"Max", 3200, 4570, 0, 0, 1),         // at its maximum: rounded down
      row(514, u"Micro", 900, 1480, 90000, 148000, 1),
      row(0x1001, u"Form", 900, 1480, 0, 0, 1),      // a server form: no limit rounding
      row(515, u"Metric", 2100, 2970, 0, 0, 0),
      {},
  };
  const struct {
    int id;
    // Switches the label to thousandths of an inch. The limit rounding then works on the finer
    // unit: 3543.3 goes up to 3.544.
    bool mfp;
    std::u16string_view text;
  } cases[] = {
      {512, false, u"Min (3.55x5.83\")"},   // 354.3 up, 582.6 up
      {513, false, u"Max (12.59x17.99\")"}, // 1259.8 down, 1799.2 down
      {0x1001, false, u"Form (3.54x5.83\")"},
      {512, true, u"Min (3.544x5.827\")"},
      {514, true, u"Micro (3.544x5.827\")"},
      {515, false, u"Metric (210x297mm)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    model_->bFigureTypeMFP = c.mfp;
    OEMDEV r = base_record();
    r.nPaperSize.set(static_cast<int16_t>(c.id));
    EXPECT_EQ(compose(r, model_.get(), {0, 0, 600, 300}, rows).layer(14)[0]->text, c.text);
  }
  // The name alone and its unit; an id without an entry is empty.
  BYTE unit = 9;
  EXPECT_EQ(PaperDisplayName(514, rows, model_.get(), base_record(), 1, &unit), u"Micro");
  EXPECT_EQ(unit, 1);
  // An unknown id also resets the unit, which still holds 1 from the call before.
  EXPECT_EQ(PaperDisplayName(520, rows, model_.get(), base_record(), 1, &unit), u"");
  EXPECT_EQ(unit, 0);
  // Ids that the rows do not hold are looked up in the model, with 2 as the fourth argument
  // choosing its output papers. The unit pointer may be null.
  EXPECT_EQ(PaperDisplayName(9, rows, model_.get(), base_record(), 0, nullptr), u"A4");
  EXPECT_EQ(PaperDisplayName(8, rows, model_.get(), base_record(), 2, nullptr), u"A3 out");
  EXPECT_EQ(PaperDisplayName(77, rows, model_.get(), base_record(), 1, nullptr), u"");
}

// One overload for plain bytes and one for the Le wrapper, so the getter that ROW generates works
// for either kind of field.
int override_value(BYTE field) { return field; }
template <class T>
int override_value(const Le<T>& field) {
  return static_cast<int>(field.get());
}

// Every choice the preview may be told to show ahead of the record is put
// into the record for the drawing, alone, and taken out again on every path
// out of the drawing.
TEST(PreviewOverrides, PutForTheDrawingAndTakenOutOnEveryPath) {
  struct Row {
    const char* field;
    void (*set)(PreviewOverrides&, int);
    int (*get)(const OEMDEV&);
  };
// An override is a flag followed by its value, and the flag 1 puts it in force. The macro builds
// the setter, the getter and the printed name from one field name, so they cannot drift apart.
#define ROW(f) \
  Row { #f, [](PreviewOverrides& o, int v) { o.f = {1, v}; }, [](const OEMDEV& r) { return override_value(r.f); } }
  const Row rows[] = {ROW(nOrientation), ROW(nPaperSize), ROW(nOutPaperSize), ROW(bNup),     ROW(nNup),
                      ROW(bLayout),      ROW(nLayoutMode), ROW(nDuplex),      ROW(nBinding), ROW(bStaple),
                      ROW(nStapleMode),  ROW(bPunch),      ROW(nPunchNum),    ROW(nPageLayout)};
#undef ROW
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    OEMDEV r = base_record();
    const OEMDEV before = r;
    // The value must differ from the one in the record, or a scope that did nothing would pass.
    const int value = row.get(r) == 3 ? 5 : 3;
    PreviewOverrides o{};
    row.set(o, value);
    try {
      PreviewOverrideScope scope(r, o);
      EXPECT_EQ(row.get(r), value);
      for (const Row& other : rows)
        if (&other != &row) EXPECT_EQ(other.get(r), other.get(before)) << other.field << " stays";
      // Leaves the block by an exception, so the record can only be restored by the scope's
      // destructor during unwinding.
      throw 1;
    } catch (int) {
    }
    // Compares the whole record byte by byte, which also covers fields that have no row in the
    // table.
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
  }

  OEMDEV r = base_record();
  PreviewOverrides o{};
  // A size override is the flag, then width and height. All eight numbers differ, so mixing up two
  // fields or two axes would show.
  o.sizInUserDefPaperMM = {1, 1000, 2000};
  o.sizInUserDefPaperIN = {1, 394, 787};
  o.sizOutUserDefPaperMM = {1, 1480, 2100};
  o.sizOutUserDefPaperIN = {1, 583, 827};
  o.nOutBin = {1, 271};  // read by the printer view, not put into the record
  const OEMDEV before = r;
  {
    PreviewOverrideScope scope(r, o);
    EXPECT_EQ(r.sizInUserDefPaperMM.cx.get(), 1000);
    EXPECT_EQ(r.sizInUserDefPaperMM.cy.get(), 2000);
    EXPECT_EQ(r.sizInUserDefPaperIN.cx.get(), 394);
    EXPECT_EQ(r.sizInUserDefPaperIN.cy.get(), 787);
    EXPECT_EQ(r.sizOutUserDefPaperMM.cx.get(), 1480);
    EXPECT_EQ(r.sizOutUserDefPaperMM.cy.get(), 2100);
    EXPECT_EQ(r.sizOutUserDefPaperIN.cx.get(), 583);
    EXPECT_EQ(r.sizOutUserDefPaperIN.cy.get(), 827);
  }
  EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
}

TEST(PrnViewInfoBlock, ByteImages) {
  auto model = make_model();
  model->pInTray = std::make_unique<TrayInfo[]>(3);
  std::strcpy(model->pInTray[0].head.szKeyword, "Tray1");
  model->pInTray[0].head.nValue = 260;
  // Fills 31 characters and relies on the zero that make_unique left behind them as the
  // terminator.
  std::memset(model->pInTray[1].head.szKeyword, 'K', 31);
  model->pInTray[1].head.nValue = 261;
  DevOption devoption{};
  const DevOptFeature* features = reinterpret_cast<const DevOptFeature*>(&devoption);  // only the address is kept

  // Each call starts from a new base record and a zeroed block, so nothing carries over from one
  // check to the next.
  const auto block = [&](BYTE show, auto set, PreviewOverrides o = {}) {
    OEMDEV r = base_record();
    set(r);
    PrnViewInfo info{};
    FillPrnViewInfo(show, r, o, model.get(), features, &devoption, &info);
    return info;
  };
  const auto bytes = [](const PrnViewInfo& i) {
    return std::vector<unsigned char>(reinterpret_cast<const unsigned char*>(&i),
                                      reinterpret_cast<const unsigned char*>(&i) + sizeof i);
  };
  // The block is packed and its integers sit at odd offsets such as 49, so the value is copied out
  // instead of being read through an int pointer.
  const auto int_at = [&](const PrnViewInfo& i, size_t offset) {
    int32_t v;
    std::memcpy(&v, bytes(i).data() + offset, 4);
    return v;
  };

  // Printer pages: the pointers only, whatever the record holds.
  PrnViewInfo i = block(0, [](OEMDEV& r) { r.nOutBin.set(258), r.bTrim = 1, r.nDefaultSource.set(260); });
  const DevOption* kept_devoption = i.pDevOption;  // packed: copied before comparing
  const DevOptFeature* kept_features = i.pDevOptFeature;
  EXPECT_EQ(kept_devoption, &devoption);
  EXPECT_EQ(kept_features, features);
  const auto b = bytes(i);
  // The first 17 bytes are the one-byte flag and two 8-byte pointers. Everything after them must
  // stay zero although the record has a bin, trim and a tray set.
  EXPECT_TRUE(std::all_of(b.begin() + 17, b.end(), [](unsigned char c) { return c == 0; }));

  // Every bin code sets its own flag and nothing else; one outside sets none.
  const int codes[] = {258, 271, 272, 274, 276, 273, 275, 277, 278, 279, 280, 281};
  for (size_t k = 0; k < std::size(codes); ++k) {
    const int code = codes[k];
    i = block(1, [code](OEMDEV& r) { r.nOutBin.set(static_cast<int16_t>(code)); });
    for (size_t j = 0; j < std::size(codes); ++j) EXPECT_EQ(int_at(i, 49 + 4 * j), j == k ? 1 : 0) << code;
  }
  // The neighbours of the valid codes: 257 and 259 around 258, then 270 and 282 just outside 271
  // to 281.
  for (int code : {257, 259, 270, 282}) {
    i = block(1, [code](OEMDEV& r) { r.nOutBin.set(static_cast<int16_t>(code)); });
    for (size_t j = 0; j < 12; ++j) EXPECT_EQ(int_at(i, 49 + 4 * j), 0) << code;
  }
  // Folding modes only with folding on; trim always.
  const struct {
    int mode;
    // The offsets skip 117, which lies between the folding flags but belongs to trim.
    size_t offset;
  } folds[] = {{3, 109}, {5, 113}, {15, 121}, {13, 125}, {14, 129}};
  for (const auto& f : folds) {
    for (BYTE on : {0, 1}) {
      i = block(1, [&](OEMDEV& r) { r.bFolding = on, r.nFoldingMode = static_cast<BYTE>(f.mode); });
      // Checks all five flags each time: with folding off none is set, and with it on just the one
      // for this mode.
      for (const auto& g : folds) EXPECT_EQ(int_at(i, g.offset), on && g.offset == f.offset ? 1 : 0);
    }
  }
  i = block(1, [](OEMDEV& r) { r.bTrim = 1, r.bCenterStapleFold = 1; });
  EXPECT_EQ(int_at(i, 117), 1);
  EXPECT_EQ(int_at(i, 97), 1);
  // The tray keyword, 31 characters with its terminator; none matching: empty.
  i = block(1, [](OEMDEV& r) { r.nDefaultSource.set(261); });
  EXPECT_EQ(std::string(i.szInputTray), std::string(31, 'K'));
  i = block(1, [](OEMDEV& r) { r.nDefaultSource.set(999); });
  EXPECT_EQ(i.szInputTray[0], 0);
  // Overrides come first.
  PreviewOverrides o{};
  o.nDefaultSource = {1, 260};
  o.nOutBin = {1, 271};
  o.bFolding = {1, 1};
  o.nFoldingMode = {1, 5};
  // The value is 0 but the flag is 1, so it must switch off what the record has on. This shows
  // that the flag, not a nonzero value, puts an override in force.
  o.bCenterStapleFold = {1, 0};
  i = block(1, [](OEMDEV& r) { r.nOutBin.set(258), r.bCenterStapleFold = 1, r.nDefaultSource.set(261); }, o);
  EXPECT_EQ(std::string(i.szInputTray), "Tray1");
  // The record's bin 258 would set the flag at 49. The override 271 sets the next one, at 53,
  // instead.
  EXPECT_EQ(int_at(i, 49), 0);
  EXPECT_EQ(int_at(i, 53), 1);
  EXPECT_EQ(int_at(i, 97), 0);
  EXPECT_EQ(int_at(i, 113), 1);
  // No DevOption: nothing written.
  PrnViewInfo untouched{};
  // A pattern other than zero, so that even clearing the block would be noticed.
  std::memset(&untouched, 0xAB, sizeof untouched);
  FillPrnViewInfo(1, base_record(), {}, model.get(), features, nullptr, &untouched);
  EXPECT_EQ(untouched.bShowSelection, 0xAB);
}

}  // namespace
