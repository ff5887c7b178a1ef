// Deformer geometry routines.
#include "renderer/DeformMgr/source/DeformGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

std::int32_t Factorial(std::int32_t n) {
  std::int32_t f = 1;
  for (std::int32_t i = 2; i <= n; ++i) f *= i;
  return f;
}

// Exponent 0 gives 1 even at t = 0, so the end weights of a Bernstein sum come out exact at t = 0
// and t = 1.
double Power(double t, std::int32_t e) {
  switch (e) {
    case 0: return 1.0;
    case 1: return t;
    case 2: return t * t;
    case 3: return t * t * t;
    default: return std::pow(t, e);
  }
}

}  // namespace

double BinomialCoefficient(std::int32_t n, std::int32_t k) {
  if (n < k) return 1.0;
  return double(Factorial(n)) / (double(Factorial(n - k)) * double(Factorial(k)));
}

double BernsteinWeight(std::int32_t n, std::int32_t k, double t) {
  // n = 3, k = 1, t = 0.5 gives 3 · 0.5 · 0.25 = 0.375. t is not clamped, so values outside 0 to 1
  // extrapolate.
  return BinomialCoefficient(n, k) * Power(t, k) * Power(1.0 - t, n - k);
}

void VectorScale(double v[3], double s) {
  for (int i = 0; i < 3; ++i) v[i] *= s;
}

double VectorLength(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void VectorSetLength(double v[3], double length) {
  const double n = VectorLength(v);
  if (n != 0.0) VectorScale(v, length / n);
}

double AngleOfVector(double y, double x) {
  const double a = std::atan2(y, x);
  // atan2 answers in -π to π; the negative half is moved up a full turn, so y = -1, x = 0 gives
  // 3π/2.
  return a < 0.0 ? a + 6.283185307179586 : a;
}

double RegionTolerance(const double minimum[3], const double maximum[3]) {
  double largest = 0.0;
  // A NaN extent fails the comparison and counts as 0.
  for (int i = 0; i < 3; ++i) largest = std::max(largest, std::fabs(maximum[i] - minimum[i]));
  // A box of 2 by 10 by 4 gives 0.01; a box without extent gives 0.
  return largest / 1000.0;
}

void MatrixTransformPoint(const Atlas::Matrix4& m, double p[3]) { TransformPointXYZ(p[0], p[1], p[2], m); }

void MatrixTransformDirection(const Atlas::Matrix4& m, double v[3]) { TransformDirectionXYZ(v[0], v[1], v[2], m); }

const Atlas::Matrix4& TransformPointXYZ(double& x, double& y, double& z, const Atlas::Matrix4& m) {
  Atlas::Vector3 p(x, y, z);
  p.TransformPoint(m);
  x = p.x, y = p.y, z = p.z;
  return m;
}

void TransformDirectionXYZ(double& x, double& y, double& z, const Atlas::Matrix4& m) {
  Atlas::Vector3 v(x, y, z);
  v.TransformDirection(m);
  x = v.x, y = v.y, z = v.z;
}

bool CoordInBounds(const double p[3], const double minimum[3], const double maximum[3], std::uint32_t mask) {
  for (int i = 0; i < 3; ++i) {
    // The comparisons are negated so that a NaN coordinate fails each side the mask selects. Mask
    // 8 tests only y against its maximum.
    if ((mask & (1u << (2 * i))) && !(p[i] >= minimum[i])) return false;
    if ((mask & (2u << (2 * i))) && !(p[i] <= maximum[i])) return false;
  }
  return true;
}

void PerpendicularVector(const double v[3], double length, double out[3]) {
  // Two components are set to 1 and the one over a nonzero v component is solved so that the dot
  // product is 0. v = (2, 1, 3) gives (-2, 1, 1) before it is rescaled.
  if (v[0] != 0.0) {
    out[0] = -(v[1] + v[2]) / v[0], out[1] = 1.0, out[2] = 1.0;
  } else if (v[1] != 0.0) {
    out[0] = 1.0, out[1] = -(v[0] + v[2]) / v[1], out[2] = 1.0;
  } else if (v[2] != 0.0) {
    out[0] = 1.0, out[1] = 1.0, out[2] = -(v[0] + v[1]) / v[2];
  } else {
    out[0] = out[1] = out[2] = 0.0;
    return;
  }
  VectorSetLength(out, length);
}

void CrossProduct(const double a[3], const double b[3], double out[3]) {
  // All three components are computed before out is written, so out may be the same array as a or
  // b.
  const double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  out[0] = x, out[1] = y, out[2] = z;
}
