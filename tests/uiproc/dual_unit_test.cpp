// Millimetre and inch forms of a typed length: the conversions both ways and
// the inch range of a millimetre range.
#include <dual_unit.h>

#include <gtest/gtest.h>

namespace {

using dual_unit::Range;

TEST(DualUnit, ConvertsBothWaysRoundingHalfAwayFromZero) {
  const struct {
    LONG tenth_mm, k, inch;
  } to_inch[] = {
      {984, 100, 387},      {500, 100, 197},   {-10, 100, -4},   {10, 100, 4},   {1, 100, 0},
      {-1, 100, 0},         {2, 100, 1},       {-2, 100, -1},    {900, 1000, 3543}, {3200, 1000, 12598},
      {-32768, 1000, -129008}, {32767, 1000, 129004},
  };
  for (const auto& r : to_inch) {
    SCOPED_TRACE(testing::Message() << r.tenth_mm << " k " << r.k);
    EXPECT_EQ(dual_unit::TenthMmToInch(r.tenth_mm, r.k), r.inch);
  }
  const struct {
    LONG inch, k, tenth_mm;
  } to_mm[] = {
      {4, 100, 10},   {-4, 100, -10},  {196, 100, 498},   {-196, 100, -498}, {3544, 1000, 900},
      {12598, 1000, 3200}, {1, 1000, 0}, {2, 1000, 1}, {-2, 1000, -1},
      // A 32-bit inch value far beyond any paper does not overflow.
      {2000000000, 1000, 508000000},
  };
  for (const auto& r : to_mm) {
    SCOPED_TRACE(testing::Message() << r.inch << " k " << r.k);
    EXPECT_EQ(dual_unit::InchToTenthMm(r.inch, r.k), r.tenth_mm);
  }
}

TEST(DualUnit, InchRangeLiesInsideTheMillimetreRange) {
  const struct {
    Range mm;
    LONG k;
    Range inch;
  } rows[] = {
      // Minimum width 98.4 mm: the lower end rounds up, the upper end down.
      {{984, 3200}, 100, {388, 1259}},
      {{900, 3200}, 1000, {3544, 12598}},
      {{0, 500}, 100, {0, 196}},
      {{-1000, 1000}, 100, {-393, 393}},
      {{-100, 100}, 100, {-39, 39}},
      // A negative lower end is rounded up too (toward 0).
      {{-999, 1000}, 100, {-393, 393}},
      {{-1000, 500}, 100, {-393, 196}},
      {{0, 0}, 100, {0, 0}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mm.nMin << ".." << r.mm.nMax << " k " << r.k);
    EXPECT_EQ(dual_unit::InchRange(r.mm, r.k), r.inch);
  }
}

TEST(DualUnit, BoundLowersThenRaises) {
  EXPECT_EQ(dual_unit::Bound(197, {0, 196}), 196);
  EXPECT_EQ(dual_unit::Bound(-5, {0, 196}), 0);
  EXPECT_EQ(dual_unit::Bound(7, {0, 196}), 7);
  // An empty range (minimum above maximum) ends at its minimum.
  EXPECT_EQ(dual_unit::Bound(7, {10, 5}), 10);
}

}  // namespace
