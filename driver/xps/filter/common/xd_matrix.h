// The 2-D affine matrix of the filters that place pages on sheets. A point
// (x, y) maps to (x*m11 + y*m21 + dx, x*m12 + y*m22 + dy), the order of an
// XPS RenderTransform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// A point in page or sheet units.
struct CXDPointF {
  double x = 0.0;
  double y = 0.0;
};

struct CXDMatrix {
  static constexpr int32_t kStatusOk = 0;
  static constexpr int32_t kStatusInvalidParameter = 2;
  static constexpr int32_t kStatusOutOfMemory = 3;
  // Order flags of Multiply and Rotate.
  static constexpr int kOrderPrepend = 0;  // result = other x this
  static constexpr int kOrderAppend = 1;   // result = this x other

  double m11 = 1.0;
  double m12 = 0.0;
  double m21 = 0.0;
  double m22 = 1.0;
  double dx = 0.0;
  double dy = 0.0;
  int32_t status = kStatusOk;

  // Multiplies other into this matrix in the given order; any other order
  // sets status 2 and leaves the values. Returns the status.
  int32_t Multiply(const CXDMatrix& other, int order);
  // Multiplies in the rotation by degrees (clockwise on a y-down page).
  int32_t Rotate(double degrees, int order);
  // A copy with status 0; null when memory runs out, which sets this
  // matrix's status to 3.
  std::unique_ptr<CXDMatrix> Clone();
  // The inverse in place; a singular matrix sets status 2 and keeps its
  // values. Returns the status.
  int32_t Invert();
  // Maps four points in place; null sets status 2. Returns the status.
  int32_t TransformPoints(CXDPointF* four_points);
};

static_assert(offsetof(CXDMatrix, m11) == 0);
static_assert(offsetof(CXDMatrix, m12) == 8);
static_assert(offsetof(CXDMatrix, m21) == 16);
static_assert(offsetof(CXDMatrix, m22) == 24);
static_assert(offsetof(CXDMatrix, dx) == 32);
static_assert(offsetof(CXDMatrix, dy) == 40);
static_assert(offsetof(CXDMatrix, status) == 48);
