/*
 * Normalises, multiplies and rotates vectors, measures the distance between two segments, and
 * rounds to integers. LineDistance builds on the file-local Dot, Cross and ClosestAlong, and Cross
 * in turn on VectorProduct. The vector functions work on caller-owned numbers and keep no state.
 */
#include "renderer/services/math/VectorHelpers.h"

#include <cmath>

namespace {

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Cross(const double a[3], const double b[3], double out[3]) {
  VectorProduct(a[0], a[1], a[2], b[0], b[1], b[2], &out[0], &out[1], &out[2]);
}

// P + min(j, g) U for j = (target - P) . U when j > 0, else P.
void ClosestAlong(const double P[3], const double U[3], double g, const double target[3], double out[3]) {
  const double d[3] = {target[0] - P[0], target[1] - P[1], target[2] - P[2]};
  const double j = Dot(d, U);
  const double a = j > 0 ? std::fmin(j, g) : 0;
  for (int k = 0; k < 3; ++k) out[k] = P[k] + a * U[k];
}

}  // namespace

double Normalize(double* x, double* y, double* z) {
  const double s = *x * *x + *y * *y + *z * *z;
  // A NaN sum also fails this test and is returned, with the vector set to (0, 0, 1). Components
  // so small that their squares underflow count as zero.
  if (s > 0) {
    const double length = std::sqrt(s);
    *x /= length;
    *y /= length;
    *z /= length;
    return length;
  }
  *x = *y = 0;
  *z = 1;
  return s;
}

void NormalizeR(float* x, float* y, float* z) {
  const float s = *x * *x + *y * *y + *z * *z;
  if (!(s > 0)) {
    *x = *y = 0;
    *z = 1;
    return;
  }
  float r = 1.0f / std::sqrt(s);
  // One Newton step towards 1 / sqrt(s): for s = 4, an estimate of 0.49 would become about 0.4997.
  r = r * (3 - s * r * r) / 2;
  *x *= r;
  *y *= r;
  *z *= r;
}

void VectorProduct(double ax, double ay, double az, double bx, double by, double bz, double* x, double* y,
                   double* z) {
  *x = ay * bz - az * by;
  *y = az * bx - ax * bz;
  *z = ax * by - ay * bx;
}

void RotR(float s, float c, float* x, float* y) {
  const float x0 = *x, y0 = *y;
  *x = x0 * c - y0 * s;
  *y = x0 * s + y0 * c;
}

// Finds the point of the first line nearest the second, clamps it to its segment, and projects it
// onto the second line. If that projection falls off the second segment, the end there is taken
// and the first point is sought again.
double LineDistance(const double P[3], const double U[3], double g, const double Q[3], const double V[3], double h) {
  double W[3];
  Cross(U, V, W);
  const double w2 = Dot(W, W);
  double p[3] = {P[0], P[1], P[2]};
  // Parallel directions give a zero cross product, so p stays at P. For unit segments along x
  // starting at 0 and 5, t is -5, q becomes Q, and ClosestAlong moves p to 1, for a distance of 4.
  if (w2 > 0) {
    const double QP[3] = {Q[0] - P[0], Q[1] - P[1], Q[2] - P[2]};
    double c[3];
    Cross(QP, V, c);
    const double s = Dot(c, W) / w2;
    if (s > 0)
      for (int k = 0; k < 3; ++k) p[k] = P[k] + std::fmin(s, g) * U[k];
  }
  const double pq[3] = {p[0] - Q[0], p[1] - Q[1], p[2] - Q[2]};
  const double t = Dot(pq, V);
  double q[3];
  if (!(t >= 0)) {
    for (int k = 0; k < 3; ++k) q[k] = Q[k];
    ClosestAlong(P, U, g, q, p);
  } else if (t > h) {
    for (int k = 0; k < 3; ++k) q[k] = Q[k] + h * V[k];
    ClosestAlong(P, U, g, q, p);
  } else {
    for (int k = 0; k < 3; ++k) q[k] = Q[k] + t * V[k];
  }
  const double d[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
  return std::sqrt(Dot(d, d));
}

void IdentityMatrix3(double m[3][3]) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r][c] = r == c ? 1 : 0;
}

// The cast truncates towards zero, so 2.5 becomes 3 and -2.5 becomes -3. The shifted value must
// fit 32 bits, as the conversion is otherwise undefined.
std::int32_t RoundToInt(double x) { return static_cast<std::int32_t>(x < 0 ? x - 0.5 : x + 0.5); }
