/*
 * Combines, rotates, inverts and applies affine matrices to points taken as row vectors. Each
 * operation first resets the status field and then records its own outcome there, so the field
 * tells only about the latest call. Rotate goes through Multiply, and computed elements are
 * clamped to stay finite.
 */
#include "xd_matrix.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

// Products of huge scale factors must not turn into infinities, nor sums of
// opposite infinities into NaN, that would then be written into page markup:
// every element stays a finite number.
double keep_finite(double v) {
  if (std::isnan(v)) return 0.0;
  return std::clamp(v, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
}

// With row vectors the result applies a first and b second: a scale by 2 times a shift of 10 takes
// x = 3 to 16, the reverse order takes it to 26.
CXDMatrix product(const CXDMatrix& a, const CXDMatrix& b) {
  CXDMatrix r;
  r.m11 = keep_finite(a.m11 * b.m11 + a.m12 * b.m21);
  r.m12 = keep_finite(a.m11 * b.m12 + a.m12 * b.m22);
  r.m21 = keep_finite(a.m21 * b.m11 + a.m22 * b.m21);
  r.m22 = keep_finite(a.m21 * b.m12 + a.m22 * b.m22);
  r.dx = keep_finite(a.dx * b.m11 + a.dy * b.m21 + b.dx);
  r.dy = keep_finite(a.dx * b.m12 + a.dy * b.m22 + b.dy);
  return r;
}

}  // namespace

int32_t CXDMatrix::Multiply(const CXDMatrix& other, int order) {
  status = kStatusOk;
  if (order != kOrderPrepend && order != kOrderAppend) {
    status = kStatusInvalidParameter;
    return status;
  }
  // The product is complete before a member is written, so other may be this same matrix.
  const CXDMatrix r = order == kOrderPrepend ? product(other, *this) : product(*this, other);
  m11 = r.m11;
  m12 = r.m12;
  m21 = r.m21;
  m22 = r.m22;
  dx = r.dx;
  dy = r.dy;
  return status;
}

int32_t CXDMatrix::Rotate(double degrees, int order) {
  const double radians = degrees * 0.017453292519943295;
  CXDMatrix rotation;
  rotation.m11 = std::cos(radians);
  rotation.m12 = std::sin(radians);
  rotation.m21 = -std::sin(radians);
  rotation.m22 = std::cos(radians);
  Multiply(rotation, order);
  return status;
}

std::unique_ptr<CXDMatrix> CXDMatrix::Clone() {
  status = kStatusOk;
  try {
    auto copy = std::make_unique<CXDMatrix>(*this);
    copy->status = kStatusOk;
    return copy;
  } catch (const std::bad_alloc&) {
    status = kStatusOutOfMemory;
    return nullptr;
  }
}

int32_t CXDMatrix::Invert() {
  status = kStatusOk;
  const double det = keep_finite(m11 * m22 - m21 * m12);
  if (det == 0.0) {
    status = kStatusInvalidParameter;
    return status;
  }
  // The formulas need the old values throughout. A scale of 2 with dx 10 has determinant 4 and
  // gives m11 = 2 / 4 = 0.5 and dx = -20 / 4 = -5.
  const CXDMatrix old = *this;
  m11 = keep_finite(old.m22 / det);
  m12 = keep_finite(-old.m12 / det);
  m21 = keep_finite(-old.m21 / det);
  m22 = keep_finite(old.m11 / det);
  dx = keep_finite((old.m21 * old.dy - old.m22 * old.dx) / det);
  dy = keep_finite((old.m12 * old.dx - old.m11 * old.dy) / det);
  return status;
}

int32_t CXDMatrix::TransformPoints(CXDPointF* four_points) {
  status = kStatusOk;
  if (!four_points) {
    status = kStatusInvalidParameter;
    return status;
  }
  for (int i = 0; i < 4; ++i) {
    CXDPointF& p = four_points[i];
    // The new p.y needs the x from before p.x is overwritten.
    const double x = p.x;
    p.x = keep_finite(x * m11 + p.y * m21 + dx);
    p.y = keep_finite(x * m12 + p.y * m22 + dy);
  }
  return status;
}
