#include "xd_matrix.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Products of huge scale factors must not turn into infinities, nor sums of
// opposite infinities into NaN, that would then be written into page markup:
// every element stays a finite number.
double finite(double v) {
  if (std::isnan(v)) return 0.0;
  return std::clamp(v, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
}

CXDMatrix product(const CXDMatrix& a, const CXDMatrix& b) {
  CXDMatrix r;
  r.m11 = finite(a.m11 * b.m11 + a.m12 * b.m21);
  r.m12 = finite(a.m11 * b.m12 + a.m12 * b.m22);
  r.m21 = finite(a.m21 * b.m11 + a.m22 * b.m21);
  r.m22 = finite(a.m21 * b.m12 + a.m22 * b.m22);
  r.dx = finite(a.dx * b.m11 + a.dy * b.m21 + b.dx);
  r.dy = finite(a.dx * b.m12 + a.dy * b.m22 + b.dy);
  return r;
}

}  // namespace

int32_t CXDMatrix::Multiply(const CXDMatrix& other, int order) {
  status = kStatusOk;
  if (order != kOrderPrepend && order != kOrderAppend) {
    status = kStatusInvalidParameter;
    return status;
  }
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
