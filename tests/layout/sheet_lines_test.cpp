// Frames, N-up dividing lines and poster cut lines as the sheet markup
// carries them.
#include "sheet_lines.h"

#include "sheet_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using layout_test::utf8;

// The rectangle is given as x, y, width and height, and the path turns it into corners: right is
// 10 + 30.25 = 40.25 and bottom is 20 + 40 = 60. The text opens with ">" and stops at "/", so it
// becomes whole markup when it stands between a start tag still lacking its ">" and a ">" written
// after it.
TEST(SheetLines, FramePath) {
  CXDString text;
  ASSERT_EQ(BuildFramePath(u"#FF000000", 0.5, {10, 20, 30.25, 40}, &text), S_OK);
  EXPECT_EQ(utf8(text),
            "><Path Stroke=\"#FF000000\" StrokeThickness=\"0.500000\" Data=\"M 10.000000,20.000000 "
            "L 40.250000,20.000000 L 40.250000,60.000000 L 10.000000,60.000000 z\"/");
  // A null result pointer is refused with an error code, even though the rectangle is empty as
  // well.
  EXPECT_EQ(BuildFramePath(u"#000000", 1, {}, nullptr), E_POINTER);
}

// The line lies inside the printable rectangle by an inset that depends on the resolution. For
// case 0 it is 0.32, so left is 16 + 0.32 = 16.32 and right is 16 + 761.6 - 0.32 = 777.28; for
// case 1 it is 0.16, which gives 16.16 and 777.44. The dashes halve as well, while the stroke
// keeps its thickness.
TEST(SheetLines, PosterCutLineAtBothResolutions) {
  const struct {
    int32_t resolution;
    const char* want;
  } cases[] = {
      {0,
       "<Path Stroke=\"#000000\" StrokeThickness=\"0.160000\" StrokeDashArray=\"2.400000 4.800000\" "
       "Data=\"M 16.320000,16.320000 L 777.280000,16.320000 L 777.280000,1106.080000 L 16.320000,1106.080000 z\"/>"},
      {1,
       "<Path Stroke=\"#000000\" StrokeThickness=\"0.160000\" StrokeDashArray=\"1.200000 2.400000\" "
       "Data=\"M 16.160000,16.160000 L 777.440000,16.160000 L 777.440000,1106.240000 L 16.160000,1106.240000 z\"/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.resolution);
    CXDPageComposer tile({793.6, 1122.4}, {16, 16, 761.6, 1090.4}, nullptr);
    CXDString text;
    ASSERT_EQ(BuildPosterCutLine(&tile, c.resolution, &text), S_OK);
    EXPECT_EQ(utf8(text), c.want);
  }
}

// Segments are named by grid points, and the path keeps the order in which each was first offered,
// always drawn rightwards or downwards. In the last case sixteen segments go in: eight lie on the
// outside and are dropped, and the inner four come twice each, which leaves four lines.
TEST(SheetLines, GridDrawsEachEdgeOnce) {
  const struct {
    const char* name;
    bool outer;
    std::vector<std::array<int32_t, 4>> segments;
    const char* data;
  } cases[] = {
      {"a segment offered twice and backwards", true, {{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}},
       "M 5.000000,7.000000 L 15.000000,7.000000 "},
      {"vertical segment given upwards", true, {{1, 2, 1, 1}}, "M 15.000000,47.000000 L 15.000000,87.000000 "},
      // Two cells side by side share their middle edge.
      {"two cells, frame", true,
       {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 0, 0}, {1, 0, 2, 0}, {2, 0, 2, 1}, {2, 1, 1, 1}, {1, 1, 1, 0}},
       "M 5.000000,7.000000 L 15.000000,7.000000 M 15.000000,7.000000 L 15.000000,47.000000 "
       "M 5.000000,47.000000 L 15.000000,47.000000 M 5.000000,7.000000 L 5.000000,47.000000 "
       "M 15.000000,7.000000 L 25.000000,7.000000 M 25.000000,7.000000 L 25.000000,47.000000 "
       "M 15.000000,47.000000 L 25.000000,47.000000 "},
      // On a 2 x 2 grid without the outer edges only the two inner lines
      // remain, each of two segments.
      {"two by two, lines", false,
       {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 0, 0}, {1, 0, 2, 0}, {2, 0, 2, 1}, {2, 1, 1, 1}, {1, 1, 1, 0},
        {0, 1, 1, 1}, {1, 1, 1, 2}, {1, 2, 0, 2}, {0, 2, 0, 1}, {1, 1, 2, 1}, {2, 1, 2, 2}, {2, 2, 1, 2}, {1, 2, 1, 1}},
       "M 15.000000,7.000000 L 15.000000,47.000000 M 5.000000,47.000000 L 15.000000,47.000000 "
       "M 15.000000,47.000000 L 25.000000,47.000000 M 15.000000,47.000000 L 15.000000,87.000000 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The origin is (5, 7) and a cell measures 10 by 40, so grid point (1, 2) lands at 5 + 10 = 15
    // and 7 + 80 = 87.
    LineGrid grid(5, 7, 10, 40, 2, 2, c.outer);
    for (const auto& s : c.segments) grid.AddSegment(s[0], s[1], s[2], s[3]);
    CXDString text;
    ASSERT_EQ(grid.BuildPath(&text), S_OK);
    EXPECT_EQ(utf8(text),
              std::string("><Path Stroke=\"#000000\" StrokeThickness=\"0.320000\" Data=\"") + c.data + "\"/");
  }
}

}  // namespace
