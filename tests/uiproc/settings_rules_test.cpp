// The settings rules on records and model tables built here: sheet
// orientation and N-up, binding, finishing positions, output papers, half
// sheets and the fit-to-paper zoom, and the record normalisers.
#include <option_name_tables.h>
#include <settings_rules.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string_view>

namespace {

// One row of the table make_model turns into PaperInfo entries. Where related is null the half
// sizes are never copied and bRelatedPaper stays zero, which is how a paper without a half sheet
// is set up.
struct PaperSpec {
  const char* keyword;
  int32_t id;
  int32_t width, length, margin;
  const char* related = nullptr;  // the paper of half this size
  int32_t half_width = 0, half_length = 0;
  // Copied to bFeedFlag. Only A3 sets it, and BindingEdgeAndLongEdge relies on that: automatic
  // binding on portrait A3 gives edge 17 where portrait A4 gives 15.
  bool feed = false;
};

// A4, A3 (which halves to A4), a square paper and the user size, margins 50.
std::unique_ptr<ModelInfo> make_model(bool four_position = false) {
  // Sizes are in tenths of a millimetre, so A4 is 2100 by 2970. Many expected numbers below are
  // worked out from these rows, so a changed size or margin moves them too.
  const PaperSpec specs[] = {
      {"A4", 9, 2100, 2970, 50, "A5", 1480, 2100},
      {"A3", 8, 2970, 4200, 50, "A4", 2100, 2970, true},
      {"Square", 90, 2000, 2000, 1000},
      {"UserPaper", 256, 900, 1390, 40},
  };
  auto model = std::make_unique<ModelInfo>();
  // The extra entry stays zeroed because make_unique value-initialises the array. The rules get
  // the table without a count, so it needs an end row for lookups of ids it lacks, such as 77.
  model->pPaperInfo = std::make_unique<PaperInfo[]>(std::size(specs) + 1);
  for (size_t i = 0; i < std::size(specs); ++i) {
    PaperInfo& p = model->pPaperInfo[i];
    const PaperSpec& s = specs[i];
    p.head.cbSize = sizeof(PaperInfo);
    // Copying one byte less than the field leaves its last byte at the zero it was initialised
    // with, so the keyword is terminated even if it is cut.
    std::strncpy(p.head.szKeyword, s.keyword, sizeof p.head.szKeyword - 1);
    p.head.nValue = s.id;
    p.nWidth = s.width;
    p.nLength = s.length;
    p.rcMargin = {s.margin, s.margin, s.margin, s.margin};
    p.bMargins = 1;
    p.BlockD[3] = s.id;  // tells whose blocks a half sheet copied
    p.bFeedFlag = s.feed;
    if (s.related) {
      p.bRelatedPaper = 1;
      std::strncpy(p.szRelatedPaper, s.related, sizeof p.szRelatedPaper - 1);
      // These two carry the width and length of the half sheet. HalfSheets reads A4's 1480 and
      // 2100 back as nHalfWidth and nHalfLength.
      p.nRelated2 = s.half_width;
      p.nRelated3 = s.half_length;
    }
  }
  model->rcUserPaperMargin = {40, 40, 40, 40};
  // A computed zoom outside the limits matters to FitToPaperZoom, which later raises the minimum
  // to 75 to push a result of 70 below it.
  model->nZoomMin = 25;
  model->nZoomMax = 400;
  // Chooses the family of binding values the normaliser keeps: with the flag set a portrait 3
  // becomes 1, without it the same 3 becomes 14.
  model->fsBindingEdge = four_position;
  return model;
}

// Builds a zeroed record with the given papers. The document size is A4 whatever id is passed, so
// a test whose rule reads sizPaper must set a matching size itself. nDuplex 1 keeps the booklet
// rules out until a test sets 3.
OEMDEV record_on(int16_t paper, int16_t out, BYTE orientation = 1) {
  OEMDEV r{};
  r.nPaperSize = paper;
  r.nOutPaperSize = out;
  r.nOrientation = orientation;
  r.sizPaper.cx = 2100;
  r.sizPaper.cy = 2970;
  r.nDuplex = 1;
  return r;
}

// Checks three answers about one record together. 2-up and 6-up turn the sheet against the page,
// while 4-up and 16-up keep it. The first row leaves nNup at 3 with bNup 0 to show that the switch
// decides, not the leftover layout number.
TEST(SettingsRules, NupLayoutsTurnTheSheetAndPostersCountAsNone) {
  const auto model = make_model();
  const struct {
    const char* name;
    BYTE bNup, nNup, orientation, bLayout;
    // sheet_landscape is 1, 0, or -1 for an undefined layout. layout_kind is 0 for 2-up on a
    // portrait page, 1 for 2-up on a landscape page, 2 for the larger grids and -1 for none.
    // layout_orientation is 1 for portrait and 2 for landscape, and an undefined layout leaves it
    // as passed in.
    int sheet_landscape, layout_kind, layout_orientation;
  } rows[] = {
      {"no N-up, portrait", 0, 3, 1, 0, 0, -1, 1},
      {"2-up portrait", 1, 1, 1, 0, 1, 0, 2},
      {"2-up landscape", 1, 1, 2, 0, 0, 1, 1},
      {"6-up portrait", 1, 3, 1, 0, 1, 2, 2},
      {"4-up landscape", 1, 2, 2, 0, 1, 2, 2},
      {"16-up portrait", 1, 5, 1, 0, 0, 2, 1},
      {"poster 3x3 is no N-up", 1, 8, 1, 0, 0, -1, 1},
      {"poster 2x2 landscape", 1, 7, 2, 0, 1, -1, 2},
      {"undefined layout 6", 1, 6, 1, 0, -1, -1, 1},
      {"undefined layout 10", 1, 10, 2, 0, -1, -1, 2},
      {"combination printing turns once more", 1, 2, 1, 1, 0, 2, 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    OEMDEV rec = record_on(9, 357, r.orientation);
    rec.sizPaper.cx = 2100;
    rec.bNup = r.bNup;
    rec.nNup = r.nNup;
    rec.bLayout = r.bLayout;
    EXPECT_EQ(GetNupSheetLandscape(rec), r.sheet_landscape);
    EXPECT_EQ(GetNupLayoutKind(rec), r.layout_kind);
    // Only this answer follows bLayout. In the combination row 4-up portrait still reports sheet
    // 0, but the orientation becomes 2.
    EXPECT_EQ(GetLayoutOrientation(model.get(), r.orientation, rec), r.layout_orientation);
  }
}

TEST(SettingsRules, SquarePapersCountAsPortrait) {
  OEMDEV rec = record_on(256, 357, 2);
  // For paper 256 the shape comes from this user size, not from sizPaper, which still holds A4
  // here. With equal sides the landscape orientation in the record no longer counts.
  rec.sizInUserDefPaperMM.cx = 1500;
  rec.sizInUserDefPaperMM.cy = 1500;
  rec.bNup = 1;
  rec.nNup = 2;
  EXPECT_EQ(GetNupSheetLandscape(rec), 0);
  rec.nNup = 1;
  EXPECT_EQ(GetNupLayoutKind(rec), 0);
  // One unit of difference is enough to end the square case, so the record's landscape orientation
  // counts again and the kind goes from 0 to 1.
  rec.sizInUserDefPaperMM.cy = 1501;
  EXPECT_EQ(GetNupLayoutKind(rec), 1);
  EXPECT_EQ(GetNupSheetLandscape(rec), 0);  // 2-up on a landscape page lies portrait
  // Any paper whose own size is square.
  rec.nPaperSize = 90;
  // GetNupLayoutKind takes no model, so it cannot look up the square entry; the size has to be in
  // the record.
  rec.sizPaper.cx = 2000;
  rec.sizPaper.cy = 2000;
  EXPECT_EQ(GetNupLayoutKind(rec), 0);
}

// On the four-position model the rows leave a portrait sheet with 0, 1, 6 or 7 and a landscape
// sheet with 2 to 5. A value from the other set moves to its partner, such as 3 to 1, and one
// beyond both falls to the first of the set, such as 9 to 0. An undefined N-up changes nothing.
TEST(SettingsRules, BindingPositionsFollowTheSheet) {
  const auto four = make_model(true);
  const auto two = make_model(false);
  const struct {
    const char* name;
    const ModelInfo* model;
    BYTE nup, orientation, before, after;
  } rows[] = {
      {"portrait keeps 0", four.get(), 0, 1, 0, 0},   {"portrait 2 -> 0", four.get(), 0, 1, 2, 0},
      {"portrait 3 -> 1", four.get(), 0, 1, 3, 1},    {"portrait 4 -> 6", four.get(), 0, 1, 4, 6},
      {"portrait 5 -> 7", four.get(), 0, 1, 5, 7},    {"portrait 7 stays", four.get(), 0, 1, 7, 7},
      {"portrait 9 -> 0", four.get(), 0, 1, 9, 0},    {"landscape 0 -> 2", four.get(), 0, 2, 0, 2},
      {"landscape 1 -> 3", four.get(), 0, 2, 1, 3},   {"landscape 6 -> 4", four.get(), 0, 2, 6, 4},
      {"landscape 7 -> 5", four.get(), 0, 2, 7, 5},   {"landscape 5 stays", four.get(), 0, 2, 5, 5},
      {"landscape 8 -> 2", four.get(), 0, 2, 8, 2},   {"2-up turns portrait", four.get(), 1, 1, 0, 2},
      {"poster as none", four.get(), 8, 1, 2, 0},     {"undefined N-up", four.get(), 6, 1, 3, 3},
      {"two-edge 3 -> auto", two.get(), 0, 1, 3, 14}, {"two-edge 16 stays", two.get(), 0, 1, 16, 16},
      {"two-edge 14 stays", two.get(), 0, 2, 14, 14}, {"two-edge 18 -> auto", two.get(), 0, 1, 18, 14},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    OEMDEV rec = record_on(9, 357, r.orientation);
    // The sheet after N-up decides, not the page: 2-up on a portrait page lies landscape, so 0
    // becomes 2 there.
    rec.bNup = r.nup != 0;
    rec.nNup = r.nup;
    rec.nBinding = r.before;
    // The return value reports a change, so a row whose value is already valid expects 0.
    EXPECT_EQ(NormalizeBindingPosition(r.model, rec), r.before != r.after ? 1 : 0);
    EXPECT_EQ(rec.nBinding, r.after);
  }
}

// Binding 14 is resolved to an edge: 15 left, 16 right or 17 top. Other values come back as they
// are. Whether an edge is the long one depends on the sheet as well, so 17 is long on landscape A4
// but short on portrait A3.
TEST(SettingsRules, BindingEdgeAndLongEdge) {
  const auto model = make_model();
  const struct {
    const char* name;
    int16_t paper;
    BYTE orientation, binding, duplex;
    BYTE edge;
    bool long_edge;
  } rows[] = {
      {"automatic on A4 portrait", 9, 1, 14, 1, 15, true},
      {"automatic on A4 landscape", 9, 2, 14, 1, 17, true},
      {"automatic on short-fed A3 portrait", 8, 1, 14, 1, 17, false},
      {"automatic on an unknown paper", 77, 1, 14, 1, 15, true},
      {"user paper counts as the user size", 512, 1, 14, 1, 15, true},
      {"host booklet ignores the feed", 8, 1, 14, 3, 15, true},
      {"top edge of a landscape sheet", 9, 2, 17, 1, 17, true},
      {"right edge of a portrait sheet", 9, 1, 16, 1, 16, true},
      {"four-position 5", 9, 1, 5, 1, 5, false},
      {"four-position 12", 9, 1, 12, 1, 12, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    OEMDEV rec = record_on(r.paper, 357, r.orientation);
    rec.nBinding = r.binding;
    rec.nDuplex = r.duplex;
    EXPECT_EQ(GetBindingEdge(model.get(), r.orientation, rec), r.edge);
    EXPECT_EQ(IsLongEdgeBinding(model.get(), r.orientation, rec), r.long_edge);
  }
}

TEST(SettingsRules, PageOrderBookletOrderAndLayoutModeNormalise) {
  const auto model = make_model();
  // The kind of N-up fixes the valid range: 0 to 1, 2 to 3, or 4 to 7. Between the two 2-up ranges
  // odd and even are kept, so 3 becomes 1 and 0 becomes 2. Values beyond them take the first of
  // the range, so 9 becomes 0 although it is odd. Without an N-up kind the value is left alone.
  const struct {
    BYTE nup, orientation, before, after;
  } page_rows[] = {
      {1, 1, 0, 0}, {1, 1, 1, 1}, {1, 1, 3, 1}, {1, 1, 2, 0}, {1, 1, 9, 0},  // kind 0
      {1, 2, 2, 2}, {1, 2, 3, 3}, {1, 2, 1, 3}, {1, 2, 0, 2}, {1, 2, 7, 2},  // kind 1
      {2, 1, 4, 4}, {4, 2, 7, 7}, {5, 1, 3, 4}, {3, 1, 8, 4},                // kind 2
      {6, 1, 9, 9}, {8, 1, 9, 9}, {0, 1, 9, 9},                              // none
  };
  for (const auto& r : page_rows) {
    SCOPED_TRACE(testing::Message() << "nNup " << int(r.nup) << " orientation " << int(r.orientation) << " value "
                                    << int(r.before));
    OEMDEV rec = record_on(9, 357, r.orientation);
    rec.bNup = 1;
    rec.nNup = r.nup;
    rec.nPageLayout = r.before;
    EXPECT_EQ(NormalizePageLayoutOrder(rec), r.before != r.after ? 1 : 0);
    EXPECT_EQ(rec.nPageLayout, r.after);
  }
  // Portrait uses 1 and 2, landscape 3 and 4, and a value of the other pair moves by two. Anything
  // else, 0 included, becomes the first of the pair.
  const struct {
    BYTE orientation, before, after;
  } booklet_rows[] = {{1, 1, 1}, {1, 2, 2}, {1, 3, 1}, {1, 4, 2}, {1, 0, 1}, {1, 9, 1},
                      {2, 3, 3}, {2, 4, 4}, {2, 1, 3}, {2, 2, 4}, {2, 0, 3}, {2, 5, 3}};
  for (const auto& r : booklet_rows) {
    SCOPED_TRACE(testing::Message() << "booklet orientation " << int(r.orientation) << " value " << int(r.before));
    OEMDEV rec = record_on(9, 357, r.orientation);
    rec.nBookletOrder = r.before;
    EXPECT_EQ(NormalizeBookletOrder(rec), r.before != r.after ? 1 : 0);
    EXPECT_EQ(rec.nBookletOrder, r.after);
  }
  // Modes 2 and 3 belong to portrait and pair with 4 and 5 for landscape. The turned sheet counts,
  // so 2-up on a portrait page takes 2 to 4. Values outside the pairs, such as 1 and 6, stay.
  const struct {
    BYTE orientation, nup, before, after;
  } mode_rows[] = {{1, 0, 4, 2}, {1, 0, 5, 3}, {1, 0, 2, 2}, {2, 0, 2, 4}, {2, 0, 3, 5},
                   {2, 0, 1, 1}, {1, 1, 2, 4}, {1, 1, 6, 6}};
  for (const auto& r : mode_rows) {
    SCOPED_TRACE(testing::Message() << "mode orientation " << int(r.orientation) << " value " << int(r.before));
    OEMDEV rec = record_on(9, 357, r.orientation);
    rec.bNup = r.nup != 0;
    rec.nNup = r.nup;
    rec.nLayoutMode = r.before;
    EXPECT_EQ(NormalizeLayoutMode(model.get(), rec), r.before != r.after ? 1 : 0);
    EXPECT_EQ(rec.nLayoutMode, r.after);
  }
}

// Builds a finishing row from pairs of slot and value. Judging by the rows below, each edge has
// four slots, left from 0, right from 4 and top from 8: the first enables the move and the third
// holds the new value. Slots not listed stay zero, so that edge is not enabled.
FinishingItem finishing_row(const char* keyword, int32_t value, std::initializer_list<std::pair<int, int32_t>> pos) {
  FinishingItem row{};
  row.head.cbSize = sizeof row;
  std::strncpy(row.head.szKeyword, keyword, sizeof row.head.szKeyword - 1);
  row.head.nValue = value;
  for (auto [at, v] : pos) row.nFinishPos[at] = v;
  return row;
}

TEST(SettingsRules, FinishingPositionsMoveToTheBindingEdge) {
  auto model = make_model();
  // Value 5 moves to 0x109's low byte on the left edge, to 11 on the top
  // edge, and stays on the right edge (not enabled). Value 6 lies past the
  // end row and must never be found.
  model->pStaple = std::make_unique<FinishingItem[]>(4);
  // Entry 1 is deliberately not filled. Its zeroed header ends the table, which puts the row at
  // index 2 out of reach.
  model->pStaple[0] = finishing_row("TopLeft", 5, {{0, 1}, {2, 0x109}, {8, 1}, {10, 11}});
  model->pStaple[2] = finishing_row("Hidden", 6, {{0, 1}, {2, 1}});
  model->pHolePunch = std::make_unique<FinishingItem[]>(2);
  model->pHolePunch[0] = finishing_row("2Holes", 2, {{4, 1}, {6, 3}});
  const struct {
    const char* name;
    BYTE binding, orientation, before, after;
    // 1 means the position was changed. 0 covers a value not found as well as an edge that is not
    // enabled, and the record is then untouched.
    int result;
  } rows[] = {
      {"left edge", 15, 1, 5, 9, 1},
      {"automatic edge of a portrait A4 is left", 14, 1, 5, 9, 1},
      {"top edge", 17, 1, 5, 11, 1},
      {"right edge not enabled", 16, 1, 5, 5, 0},
      {"four-position value is no edge", 3, 1, 5, 5, 0},
      {"value past the end row", 15, 1, 6, 6, 0},
      {"value in no row", 15, 1, 42, 42, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    OEMDEV rec = record_on(9, 357, r.orientation);
    rec.nBinding = r.binding;
    rec.nStapleMode = r.before;
    EXPECT_EQ(NormalizeStaplePosition(model.get(), rec), r.result);
    EXPECT_EQ(rec.nStapleMode, r.after);
  }
  OEMDEV rec = record_on(9, 357);
  rec.nBinding = 16;
  rec.nPunchNum = 2;
  // The right edge is enabled for this row, so 2 becomes 3. The left edge is not, so the same
  // value stays under binding 15.
  EXPECT_EQ(NormalizePunchPosition(model.get(), rec), 1);
  EXPECT_EQ(rec.nPunchNum, 3);
  rec.nBinding = 15;
  rec.nPunchNum = 2;
  EXPECT_EQ(NormalizePunchPosition(model.get(), rec), 0);
  EXPECT_EQ(rec.nPunchNum, 2);
}

// Each size field of the record gets its own numbers, so the result shows which one was read.
// Output 358 doubles the document paper: the old length becomes the width and twice the old width
// the length, so 2000 by 3000 gives 3000 by 4000, and the form's 1300 by 1400 gives 1400 by 2600.
TEST(SettingsRules, OutputPaperSizes) {
  const auto model = make_model();
  const struct {
    const char* name;
    int16_t paper, out;
    bool ok;
    LONG w, l;
  } rows[] = {
      {"twice the user size", 256, 358, true, 3000, 4000},
      {"the output user size", 256, 256, true, 2500, 3500},
      {"same as the user size", 256, 357, true, 2000, 3000},
      {"twice A4 is the model's A3", 9, 358, true, 2970, 4200},
      {"twice A3 has no related paper", 8, 358, true, 2970, 4200},
      {"A4 on A3", 9, 8, true, 2970, 4200},
      {"an unknown model paper", 9, 77, false, 0, 0},
      {"a user paper chosen as output", 9, 515, true, 1100, 1200},
      {"a user paper as document paper", 515, 357, true, 1300, 1400},
      {"twice a spooler form", 0x1003, 358, true, 1400, 2600},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    OEMDEV rec = record_on(r.paper, r.out);
    rec.sizInUserDefPaperMM.cx = 2000;
    rec.sizInUserDefPaperMM.cy = 3000;
    rec.sizOutUserDefPaperMM.cx = 2500;
    rec.sizOutUserDefPaperMM.cy = 3500;
    rec.sizOutPaper.cx = 1100;
    rec.sizOutPaper.cy = 1200;
    rec.sizServerPaper.cx = 1300;
    rec.sizServerPaper.cy = 1400;
    SIZE size{};
    EXPECT_EQ(GetOutputPaperSize(model.get(), rec, &size), r.ok);
    // After a failure the size is not looked at, so the zeros in that row promise nothing about
    // its content.
    if (r.ok) {
      EXPECT_EQ(size.cx, r.w);
      EXPECT_EQ(size.cy, r.l);
    }
  }
}

TEST(SettingsRules, HalfSheets) {
  const auto model = make_model();
  PaperPrintInfo info{};
  // A4 folds to the A5 its entry names, with its own margins and blocks.
  OEMDEV rec = record_on(9, 357);
  // nDuplex is still 1 and bLayout 0, so no half sheet is asked for.
  EXPECT_FALSE(GetBookletPaperInfo(model.get(), rec, &info));
  rec.nDuplex = 3;
  ASSERT_TRUE(GetBookletPaperInfo(model.get(), rec, &info));
  EXPECT_EQ(info.nHalfWidth, 1480);
  EXPECT_EQ(info.nHalfLength, 2100);
  EXPECT_EQ(info.rcMargin.left, 50);
  EXPECT_EQ(info.BlockD[3], 9);
  // Booklets the driver imposes need no half sheet; adhesive binding does.
  model->fsBookletPrint = 1;
  EXPECT_FALSE(GetBookletPaperInfo(model.get(), rec, &info));
  rec.bMusenToji = 1;
  EXPECT_TRUE(GetBookletPaperInfo(model.get(), rec, &info));
  // The user size halves its length and takes the user-size entry's blocks.
  OEMDEV user = record_on(256, 256);
  // Combination printing asks for a half sheet on its own: nDuplex is 1 here and fsBookletPrint is
  // still set from above.
  user.bLayout = 1;
  user.sizPaper.cx = 2000;
  user.sizPaper.cy = 3001;
  user.sizOutPaper.cx = 1000;
  user.sizOutPaper.cy = 1001;
  ASSERT_TRUE(GetBookletPaperInfo(model.get(), user, &info));
  // The sheet is halved along its length and turned, with integer division: 1000 by 1001 gives a
  // width of 1001 / 2 = 500 and a length of 1000.
  EXPECT_EQ(info.nHalfWidth, 500);  // output paper (not 356-358): its size
  EXPECT_EQ(info.nHalfLength, 1000);
  EXPECT_EQ(info.BlockD[3], 256);
  // Here the document paper is halved, not the output paper: 2000 by 3001 gives 1500 by 2000.
  ASSERT_TRUE(GetPaperPrintInfo(model.get(), 256, false, user, &info));
  EXPECT_EQ(info.nHalfWidth, 1500);
  EXPECT_EQ(info.nHalfLength, 2000);
  // A model paper without a related paper has no half sheet.
  info.nHalfWidth = 77;
  EXPECT_FALSE(GetPaperPrintInfo(model.get(), 90, false, user, &info));
  EXPECT_EQ(info.nHalfWidth, 0);
}

TEST(SettingsRules, FitToPaperZoom) {
  auto model = make_model();
  OEMDEV rec = record_on(9, 8);
  // min(MulDiv(2870, 100, 2000), MulDiv(4100, 100, 2870)) = min(144, 143)
  EXPECT_EQ(CalcFitToPaperZoom(model.get(), rec), 143);
  rec.nOutPaperSize = 9;
  EXPECT_EQ(CalcFitToPaperZoom(model.get(), rec), 100);
  // A3 onto A4: 2000 / 2870 = 69.7 and 2870 / 4100 = 70.
  rec.nPaperSize = 8;
  EXPECT_EQ(CalcFitToPaperZoom(model.get(), rec), 70);
  model->nZoomMin = 75;
  // A zoom below the minimum is dropped for 100, not raised to the limit of 75.
  EXPECT_EQ(CalcFitToPaperZoom(model.get(), rec), 100);
  model->nZoomMin = 25;
  // Outputs with no size of their own.
  for (int16_t out : {356, 357, 358, 77}) {
    rec.nOutPaperSize = out;
    EXPECT_EQ(CalcFitToPaperZoom(model.get(), rec), 100) << out;
  }
  // A half sheet as output: A4 folded to A5 in a booklet the host imposes.
  rec = record_on(9, 357);
  rec.nDuplex = 3;
  // A5 less its margins is 1380 by 2000, A4 is 2000 by 2870. The width gives 69 and the length
  // 69.7, rounded to 70, and the smaller wins.
  EXPECT_EQ(CalcFitToPaperZoom(model.get(), rec), 69);
  // A document paper whose margins take its whole width (the square paper's
  // 1000 on each side of 2000): no division, no zoom.
  rec = record_on(90, 9);
  EXPECT_EQ(CalcFitToPaperZoom(model.get(), rec), 100);
}

// Without fsMediaTypeDetail the record's single nMediaType answers for any tray. With it, source 7
// reads PTInfoAuto, other sources search PTInfoEach, and 0x7FFF is first replaced by
// nDefaultSource, here 261.
TEST(SettingsRules, TrayMediaTypes) {
  auto model = make_model();
  OEMDEV rec{};
  rec.nMediaType = 4;
  rec.PTInfoAuto.nPaperType2 = 6;
  rec.PTInfoEach[2].nValue = 261u;
  rec.PTInfoEach[2].nPaperType2 = 8;
  // The same source a second time, with another paper type: the first match must win, so 8 and
  // index 2 are expected, never 9 or 5.
  rec.PTInfoEach[5].nValue = 261u;
  rec.PTInfoEach[5].nPaperType2 = 9;
  rec.nDefaultSource = 261;
  EXPECT_EQ(GetTrayMediaType(model.get(), 7, rec), 4);
  model->fsMediaTypeDetail = 1;
  EXPECT_EQ(GetTrayMediaType(model.get(), 7, rec), 6);
  EXPECT_EQ(GetTrayMediaType(model.get(), 261, rec), 8);
  EXPECT_EQ(GetTrayMediaType(model.get(), 0x7FFF, rec), 8);
  EXPECT_EQ(GetTrayMediaType(model.get(), 262, rec), 0);
  EXPECT_EQ(GetTrayInfoIndex(261, rec), 2);
  // 10 is the answer for no matching entry, and callers must check for it. Source 7 gets it too,
  // since its data is not in PTInfoEach.
  EXPECT_EQ(GetTrayInfoIndex(7, rec), 10);
  EXPECT_EQ(GetTrayInfoIndex(262, rec), 10);
}

// Both tables must hold the same eight choices in this order. Value 6 is skipped, matching the
// undefined layout in the N-up test, and the posters have name id 0.
TEST(SettingsRules, NupTablesOfferEightChoicesWithTheCoreIds) {
  const struct {
    std::string_view keyword;
    int32_t value;
    uint16_t id;
  } rows[] = {{"2up", 1, 64866}, {"4up", 2, 64867}, {"6up", 3, 64868}, {"9up", 4, 64869},
              {"16up", 5, 64870}, {"2x2", 7, 0},    {"3x3", 8, 0},     {"4x4", 9, 0}};
  for (const auto* table : {option_name::Nup.data(), option_name::NupOlderSystems.data()}) {
    for (size_t i = 0; i < std::size(rows); ++i) {
      SCOPED_TRACE(rows[i].keyword);
      EXPECT_EQ(std::string_view(table[i].item.szKeyword), rows[i].keyword);
      EXPECT_EQ(table[i].item.nValue.get(), rows[i].value);
      EXPECT_EQ(table[i].wNameId.get(), rows[i].id);
      EXPECT_EQ(table[i].item.wIconId.get(), kOptionIconId);
    }
    // An empty keyword ends the table, so a ninth choice would need this row moved down.
    EXPECT_EQ(table[8].item.szKeyword[0], '\0');
  }
}

}  // namespace
