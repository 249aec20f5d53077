/*
 * Tests a 2D affine matrix through what it does to points as well as through its raw elements.
 * Operations return a status that the matrix also keeps in its status field, and each starts by
 * clearing what the last one left there. A refused operation leaves the six elements as they were.
 * The map() helper works out the image of a point independently of the class, so that rotation
 * order and inversion are checked against plain arithmetic. The last test requires products to
 * stay finite even when their operands overflow or are not numbers.
 */
#include "xd_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct Point {
  double x, y;
};
// Treats the point as a row vector in front of the matrix, so in a product a x b the matrix a acts
// first.
Point map(const CXDMatrix& m, Point p) {
  return {p.x * m.m11 + p.y * m.m21 + m.dx, p.x * m.m12 + p.y * m.m22 + m.dy};
}
CXDMatrix translation(double x, double y) {
  CXDMatrix m;
  m.dx = x;
  m.dy = y;
  return m;
}

TEST(CXDMatrix, StartsAsIdentity) {
  const CXDMatrix m;
  const Point p = map(m, {3, 4});
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 4);
  EXPECT_EQ(m.status, 0);
}

TEST(CXDMatrix, RotateMultipliesInTheGivenOrder) {
  const struct {
    const char* name;
    int order;
    // With the offset (10, 0), rotating first takes (1, 0) to (0, 1) and then to (10, 1).
    // Translating first gives (11, 0), which the quarter turn takes to (0, 11).
    Point want;  // image of (1, 0)
  } rows[] = {
      {"prepend: rotate first, then translate", CXDMatrix::kOrderPrepend, {10, 1}},
      {"append: translate first, then rotate", CXDMatrix::kOrderAppend, {0, 11}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    CXDMatrix m = translation(10, 0);
    EXPECT_EQ(m.Rotate(90, r.order), 0);
    const Point p = map(m, {1, 0});
    EXPECT_NEAR(p.x, r.want.x, 1e-12);
    EXPECT_NEAR(p.y, r.want.y, 1e-12);
  }
}

TEST(CXDMatrix, RotationElements) {
  CXDMatrix m;
  m.Rotate(30, 0);
  // The factor turns degrees into radians. The sine is positive in m12 and negative in m21, which
  // takes (1, 0) towards positive y.
  EXPECT_DOUBLE_EQ(m.m11, std::cos(30 * 0.017453292519943295));
  EXPECT_DOUBLE_EQ(m.m12, std::sin(30 * 0.017453292519943295));
  EXPECT_DOUBLE_EQ(m.m21, -std::sin(30 * 0.017453292519943295));
  EXPECT_DOUBLE_EQ(m.m22, m.m11);
  EXPECT_EQ(m.dx, 0);
  EXPECT_EQ(m.dy, 0);
}

TEST(CXDMatrix, BadOrderLeavesTheValues) {
  // Only 0 and 1 are orders; the values just outside that range and a far one are refused.
  for (int order : {2, -1, 100}) {
    SCOPED_TRACE(order);
    CXDMatrix m = translation(5, 6);
    EXPECT_EQ(m.Rotate(90, order), 2);
    EXPECT_EQ(m.status, 2);
    EXPECT_EQ(m.m11, 1);
    EXPECT_EQ(m.dx, 5);
    // The next good operation clears the status.
    EXPECT_EQ(m.Rotate(0, 1), 0);
  }
}

TEST(CXDMatrix, MultiplyWithABadOrderLeavesTheValues) {
  CXDMatrix m = translation(5, 6);
  m.m11 = 2;
  EXPECT_EQ(m.Multiply(translation(1, 1), 2), CXDMatrix::kStatusInvalidParameter);
  EXPECT_EQ(m.m11, 2);
  EXPECT_EQ(m.dx, 5);
  EXPECT_EQ(m.dy, 6);
}

TEST(CXDMatrix, Invert) {
  // The initialisers run m11, m12, m21, m22, dx, dy. The quarter turn has determinant 0*0 - 1*(-1)
  // = 1, and its inverse offset is (-1*4 - 0*3, 1*3 - 0*4) = (-4, 3). A determinant of 0, as in
  // 1*4 - 2*2, gives status 2.
  const struct {
    const char* name;
    CXDMatrix m;
    int32_t status;
    CXDMatrix want;
  } cases[] = {
      {"scale and offset", {2, 0, 0, 2, 10, 20}, 0, {0.5, 0, 0, 0.5, -5, -10}},
      {"quarter turn", {0, 1, -1, 0, 3, 4}, 0, {0, -1, 1, 0, -4, 3}},
      {"shear", {1, 0, 2, 1, 0, 0}, 0, {1, 0, -2, 1, 0, 0}},
      {"singular keeps its values", {1, 2, 2, 4, 7, 8}, 2, {1, 2, 2, 4, 7, 8}},
      {"nothing left of a scale by 0", {0, 0, 0, 0, 1, 1}, 2, {0, 0, 0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CXDMatrix m = c.m;
    m.status = 3;  // every operation starts from 0
    EXPECT_EQ(m.Invert(), c.status);
    EXPECT_EQ(m.status, c.status);
    const double got[] = {m.m11, m.m12, m.m21, m.m22, m.dx, m.dy};
    const double want[] = {c.want.m11, c.want.m12, c.want.m21, c.want.m22, c.want.dx, c.want.dy};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << i;
    if (c.status == 0) {
      // The inverse undoes the matrix.
      const Point p = map(c.m, {3, -7});
      const Point back = map(m, p);
      EXPECT_NEAR(back.x, 3, 1e-12);
      EXPECT_NEAR(back.y, -7, 1e-12);
    }
  }
  // A determinant too small for its quotients gives the largest finite
  // values, not infinities.
  CXDMatrix tiny{1, 0, 0, 1e-310, 0, 0};
  EXPECT_EQ(tiny.Invert(), 0);
  EXPECT_EQ(tiny.m11, 1);
  EXPECT_EQ(tiny.m22, std::numeric_limits<double>::max());
}

TEST(CXDMatrix, CloneAndTransformPoints) {
  CXDMatrix m{2, 0, 0, 3, 1, 1};
  // A leftover error shows that Clone clears the status of the source and does not hand it to the
  // copy.
  m.status = 2;
  const auto copy = m.Clone();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->status, 0);
  EXPECT_EQ(m.status, 0);
  EXPECT_EQ(copy->m22, 3);
  EXPECT_EQ(copy->dx, 1);
  copy->dx = 9;
  EXPECT_EQ(m.dx, 1) << "the clone is a matrix of its own";

  // The scale applies before the offset: (1, 1) becomes (2*1 + 1, 3*1 + 1) = (3, 4). The array is
  // changed in place.
  CXDPointF points[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 2}};
  EXPECT_EQ(m.TransformPoints(points), 0);
  const CXDPointF want[4] = {{1, 1}, {3, 1}, {3, 4}, {1, 7}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(points[i].x, want[i].x) << i;
    EXPECT_EQ(points[i].y, want[i].y) << i;
  }
  EXPECT_EQ(m.TransformPoints(nullptr), CXDMatrix::kStatusInvalidParameter);
  EXPECT_EQ(m.status, CXDMatrix::kStatusInvalidParameter);
}

TEST(CXDMatrix, EveryElementOfAProductStaysFinite) {
  constexpr double kMax = std::numeric_limits<double>::max();
  // Overflow is held at the largest finite value of its sign, and NaN becomes 0: in the third row
  // m11 is 1e200*1e200 + 1e200*(-1e200), infinity minus infinity. An empty initialiser is the
  // identity.
  const struct {
    const char* name;
    CXDMatrix a, b;
    double m11;  // what m11 of a x b becomes
  } rows[] = {
      {"overflow towards +infinity", {1e200, 0, 0, 1e200, 0, 0}, {1e200, 0, 0, 1e200, 0, 0}, kMax},
      {"overflow towards -infinity", {-1e200, 0, 0, 1e200, 0, 0}, {1e200, 0, 0, 1e200, 0, 0}, -kMax},
      // +infinity plus -infinity.
      {"NaN from opposite overflows", {1e200, 1e200, 0, 1, 0, 0}, {1e200, 0, -1e200, 1, 0, 0}, 0},
      {"NaN in an operand", {std::nan(""), 0, 0, 1, 0, 0}, {}, 0},
      {"infinity in an operand", {1, 0, 0, 1, -HUGE_VAL, HUGE_VAL}, {}, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    CXDMatrix m = r.a;
    EXPECT_EQ(m.Multiply(r.b, CXDMatrix::kOrderAppend), 0);
    EXPECT_EQ(m.m11, r.m11);
    for (double v : {m.m11, m.m12, m.m21, m.m22, m.dx, m.dy}) EXPECT_TRUE(std::isfinite(v)) << v;
  }
}

}  // namespace
