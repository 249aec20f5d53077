// The preview's pictures in the real imageres: every picture the paper
// preview composes for a wide sweep of settings exists, and every image it
// draws with a mask has a 1-bit mask of the image's own size.
#include "support/deliverable.h"
#include "support/temp_root.h"

#include <paper_preview.h>
#include <preview_pane.h>

#include <platform/gdi.h>
#include <platform/resources.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

struct Shape {
  int width = 0, height = 0, bits = 0;
};

// An empty result means either that the id has no bitmap or that it did not load as a DIB section.
// LR_CREATEDIBSECTION matters here: without it the bitmap would be made to suit the display, and
// its bit depth would no longer tell a 1-bit mask from a colour image.
std::optional<Shape> shape_of(HMODULE module, int id) {
  UniqueHBitmap b(static_cast<HBITMAP>(
      LoadImageW(module, MAKEINTRESOURCEW(static_cast<WORD>(id)), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  DIBSECTION ds{};
  if (!b || GetObjectW(b.get(), sizeof ds, &ds) != sizeof ds) return std::nullopt;
  return Shape{ds.dsBm.bmWidth, ds.dsBm.bmHeight, ds.dsBm.bmBitsPixel};
}

// The pairs and line pictures the composer names over a sweep of settings:
// the layouts with every page order and zoom, then the finishing marks by
// binding value, booklet order, staple mode and hole count.
std::map<int, int> named_pictures() {
  // Keyed by image, so an image named by several steps is listed once, with the mask of the last
  // step that named it.
  std::map<int, int> pictures;  // image -> mask (0: a line picture)
  ModelInfo model{};
  model.nZoomMin = 25;
  model.nZoomMax = 400;
  // Holds model by reference, so a change to model between two calls shows in the next
  // composition.
  const auto collect = [&](const OEMDEV& r) {
    PaperPreviewInput in;
    in.record = &r;
    in.model = &model;
    in.item = {0, 0, 230, 300};
    // One background tile is enough here.
    const auto steps = ComposePaperPreview(
        in, [](int id) { return std::optional<SIZE>(id == 204 ? SIZE{1000, 1000} : SIZE{20, 20}); },
        [](std::u16string_view, int) { return SIZE{10, 10}; });
    for (const PreviewStep& s : steps)
      if (s.kind == PreviewStepKind::Picture) pictures[s.image] = s.mask;
  };
  // nup 0 turns n-up off. A layout of -1 clears bLayout and stores mode 0, since the BYTE field
  // cannot hold a negative number.
  const auto base = [](int orientation, int nup, int duplex, int layout, int colour) {
    OEMDEV r{};
    r.nOrientation = static_cast<BYTE>(orientation);
    r.sizPaper.cx.set(2100);
    r.sizPaper.cy.set(2970);
    r.bNup = nup ? 1 : 0;
    r.nNup = static_cast<BYTE>(nup);
    r.nDuplex = static_cast<BYTE>(duplex);
    r.bLayout = layout >= 0;
    r.nLayoutMode = static_cast<BYTE>(layout < 0 ? 0 : layout);
    r.nColorMode = static_cast<BYTE>(colour);
    r.bNupBorder_ui = 1, r.bPageBorder = 1, r.bBookletBorder = 1;
    return r;
  };
  // 2 x 10 x 2 x 7 x 3 gives 840 base records, each composed ten times: eight page layouts, then
  // two zooms.
  for (int orientation : {1, 2})
    for (int nup = 0; nup <= 9; ++nup)
      for (int duplex : {0, 3})
        for (int layout = -1; layout <= 5; ++layout)
          for (int colour : {0, 1, 2}) {
            OEMDEV r = base(orientation, nup, duplex, layout, colour);
            // Ties the colour choice to the loops already running instead of adding another. The +
            // 1 makes up for layout -1, so the value stays within 0 to 5: nup 9 with layout 5
            // gives 15 % 6 = 3.
            r.nSelectTwoColors = static_cast<BYTE>((nup + layout + 1) % 6);
            // Layout -1 also has its low bit set, so the line is on there as well as for layouts
            // 1, 3 and 5.
            r.nPosterMarginLine = static_cast<BYTE>(layout & 1);
            r.bOverlay = colour == 1;
            for (int page_layout = 0; page_layout <= 7; ++page_layout) {
              r.nPageLayout = static_cast<BYTE>(page_layout);
              collect(r);
            }
            r.nPageLayout = 4;
            for (int zoom : {50, 150}) {
              r.bScaleAuto = 0;
              r.nScale.set(static_cast<int16_t>(zoom));
              collect(r);
            }
          }
  // 864 records with 28 compositions each: two shades by four orders, eight staple modes and
  // twelve punch values.
  for (int booklet_model : {0, 1})
    for (int four_bind : {0, 1})
      for (int orientation : {1, 2})
        for (int duplex : {0, 2, 3})
          for (int colour : {0, 1})
            for (int binding = 0; binding <= 17; ++binding) {
              model.fsBookletPrint = booklet_model;
              model.fsBindingEdge = four_bind;
              OEMDEV r = base(orientation, 0, duplex, -1, colour);
              r.nBinding = static_cast<BYTE>(binding);
              // Derived from binding so that the marks mix: binding 3 has no staple but both
              // folds, binding 4 has a staple and no fold.
              r.bPunch = 1, r.bStaple = binding % 3 != 0, r.bFolding = binding & 1, r.bCenterStapleFold = binding == 3;
              r.bMusenToji = binding == 5 || binding == 16;
              for (int shade : {0, 1}) {
                r.bBinding = static_cast<BYTE>(shade);
                for (int order = 1; order <= 4; ++order) {
                  r.nBookletOrder = static_cast<BYTE>(order);
                  collect(r);
                }
              }
              // Cleared before the staple modes, so these and the punch values are composed
              // without it for every binding. Order 4 and shade 1 stay from the loops above.
              r.bMusenToji = 0;
              for (int mode = 1; mode <= 8; ++mode) {
                r.nStapleMode = static_cast<BYTE>(mode);
                collect(r);
              }
              for (int punch = 1; punch <= 12; ++punch) {
                r.nPunchNum = static_cast<BYTE>(punch);
                collect(r);
              }
            }
  return pictures;
}

class PreviewPictures : public testing_support::RootTest {
 protected:
  testing_support::Deliverable imageres_{"imageres"};
};

// A missing picture ends the test at once, with its pair in the trace; a wrong size or depth is
// reported and the loop goes on.
TEST_F(PreviewPictures, EveryNamedPairHasAnImageAndAOneBitMaskOfItsSize) {
  ASSERT_TRUE(imageres_);
  const auto pictures = named_pictures();
  // The sweep reaches the tables' corners: posters, stacks, legends, curls.
  for (int id : {538, 9977, 9974, 9968, 11054, 11048, 427, 10028, 11064, 509, 507, 766, 258})
    EXPECT_TRUE(pictures.contains(id)) << id;
  for (const auto& [image, mask] : pictures) {
    SCOPED_TRACE(testing::Message() << image << " / " << mask);
    const auto i = shape_of(imageres_.module(), image);
    ASSERT_TRUE(i);
    if (!mask) continue;
    const auto m = shape_of(imageres_.module(), mask);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->bits, 1);
    // Catches a pair whose image and mask ids are swapped.
    EXPECT_NE(i->bits, 1);
    EXPECT_EQ(std::pair(i->width, i->height), std::pair(m->width, m->height));
  }
}

// The sizes are exact and their order counts: 213 is 83 wide and 109 high, 215 the reverse.
TEST_F(PreviewPictures, SheetsAndSketchesHaveTheirShapes) {
  ASSERT_TRUE(imageres_);
  const struct {
    int id, width, height;
  } cases[] = {
      {213, 83, 109}, {214, 83, 109}, {215, 109, 83}, {530, 109, 83}, {529, 109, 83}, {538, 83, 109},
      // Sketches fit the sheet's paper (79 x 105 in a portrait sheet).
      {217, 67, 91},  {219, 91, 67},  {246, 75, 101}, {231, 69, 51},  {551, 91, 67},  {766, 51, 69},
      // Numbers are small.
      {307, 9, 11},   {326, 9, 11},   {528, 9, 11},
  };
  for (const auto& c : cases) {
    const auto s = shape_of(imageres_.module(), c.id);
    ASSERT_TRUE(s) << c.id;
    EXPECT_EQ(std::pair(s->width, s->height), std::pair(c.width, c.height)) << c.id;
  }
}

}  // namespace
