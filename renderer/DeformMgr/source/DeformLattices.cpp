// The Bezier lattice and its deformation.
#include "renderer/DeformMgr/source/DeformLattices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/math/matrix.h"
#include "renderer/DeformMgr/source/DeformGeometry.h"

namespace {

// Across the axis: the roll direction (handles point along it by default)
// and the side direction.
int RollOf(int a) { return a == 1 ? 0 : 1; }
int SideOf(int a) { return a == 2 ? 0 : 2; }
int AxisOf(const DeformerSettings& d) { return d.axis == 0 ? 0 : d.axis == 2 ? 2 : 1; }

// Storage index of layer l, roll r, side s.
int LatticeIndex(int a, int l, int r, int s) {
  if (a == 0) return 4 * l + 2 * r + s;
  if (a == 1) return 8 * r + 2 * l + s;
  return 8 * s + 4 * r + l;
}

void Sub(const double a[3], const double b[3], double out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}
double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Normalised(const BezierWork& w, const DeformRegionBox& box, const double p[3], double out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = (p[k] - box.minimum[k]) / w.extent[k];
}

void RotateAbout(Atlas::Matrix4& m, int axis, double angle) {
  if (angle == 0.0) return;
  if (axis == 0) Atlas::MatrixRotateX(m, angle);
  if (axis == 1) Atlas::MatrixRotateY(m, angle);
  if (axis == 2) Atlas::MatrixRotateZ(m, angle);
}

void Translate(Atlas::Matrix4& m, const double v[3], double sign) {
  Atlas::MatrixTranslate(m, sign * v[0], sign * v[1], sign * v[2]);
}

// p moved part of the way to its image under m.
void Blend(const Atlas::Matrix4& m, double factor, double p[3]) {
  double q[3] = {p[0], p[1], p[2]};
  MatrixTransformPoint(m, q);
  if (factor == 1.0) {
    std::copy(q, q + 3, p);
    return;
  }
  for (int k = 0; k < 3; ++k) p[k] += factor * (q[k] - p[k]);
}

// One end of the lattice: end point E, inner point D, roll handle R into
// the end layer and its inner layer.
void BuildEnd(const DeformerSettings& d, const DeformRegionBox& box, BezierWork& w, const DeformPoint& E,
              const DeformPoint& D, const DeformPoint& R, int endLayer, int innerLayer, bool start) {
  const int a = AxisOf(d), roll = RollOf(a), side = SideOf(a);
  double T[3], U[3], W[3];
  Sub(D.data(), E.data(), T);
  Sub(R.data(), E.data(), U);
  // A roll handle that gives no direction across the tangent keeps the
  // box's own roll direction.
  double check[3];
  CrossProduct(T, U, check);
  if (VectorLength(U) == 0.0 || VectorLength(check) == 0.0) {
    U[0] = U[1] = U[2] = 0;
    U[roll] = 1;
    if (VectorLength(T) == 0.0) T[a] = 1;
    CrossProduct(T, U, check);
    if (VectorLength(check) == 0.0) {
      T[0] = T[1] = T[2] = 0;
      T[a] = start ? 1 : -1;
    }
  }
  if (start)
    CrossProduct(T, U, W);
  else
    CrossProduct(U, T, W);
  VectorScale(U, std::fabs(w.extent[roll] * 0.5 / VectorLength(U)));
  const double sideFactor = std::fabs(w.extent[side] * 0.5 / VectorLength(W));
  VectorScale(W, a == 0 ? sideFactor : -sideFactor);
  double e[3], u[3], wn[3], t[3], dn[3];
  Normalised(w, box, E.data(), e);
  Normalised(w, box, D.data(), dn);
  for (int k = 0; k < 3; ++k) u[k] = U[k] / w.extent[k], wn[k] = W[k] / w.extent[k], t[k] = T[k] / w.extent[k];
  for (int r = 0; r < 2; ++r)
    for (int s = 0; s < 2; ++s) {
      double* corner = w.lattice[LatticeIndex(a, endLayer, r, s)];
      for (int k = 0; k < 3; ++k) corner[k] = e[k] + (r ? u[k] : -u[k]) + (s ? wn[k] : -wn[k]);
      double* inner = w.lattice[LatticeIndex(a, innerLayer, r, s)];
      if (d.bezier.followAnchor) {
        for (int k = 0; k < 3; ++k) inner[k] = corner[k] + t[k];
      } else {
        std::copy(dn, dn + 3, inner);
        inner[roll] += r - 0.5;
        inner[side] += s - 0.5;
      }
    }
}

void Evaluate(const DeformerSettings& d, const DeformRegionBox& box, const BezierWork& w, double factor,
              double p[3]) {
  const int a = AxisOf(d), roll = RollOf(a), side = SideOf(a);
  double q[3];
  Normalised(w, box, p, q);
  double g[3] = {0, 0, 0};
  for (int l = 0; l < 4; ++l) {
    const double wl = BernsteinWeight(3, l, q[a]);
    for (int r = 0; r < 2; ++r) {
      const double wr = BernsteinWeight(1, r, q[roll]);
      for (int s = 0; s < 2; ++s) {
        const double weight = wl * wr * BernsteinWeight(1, s, q[side]);
        const double* point = w.lattice[LatticeIndex(a, l, r, s)];
        for (int k = 0; k < 3; ++k) g[k] += weight * point[k];
      }
    }
  }
  for (int k = 0; k < 3; ++k)
    if (d.deformed[k]) q[k] += factor * (g[k] - q[k]);
  for (int k = 0; k < 3; ++k) p[k] = q[k] * w.extent[k] + box.minimum[k];
}

// Beyond an end: carried with the end's displacement, bend and twist.
void BeyondEnd(const DeformerSettings& d, const DeformRegionBox& box, const BezierWork& w, double factor, bool start,
               double p[3]) {
  const int a = AxisOf(d);
  const auto& P = d.bezier.controls;
  const DeformPoint& end = start ? P[0] : P[3];
  double rest[3] = {w.centre[0], w.centre[1], w.centre[2]};
  rest[a] = start ? box.minimum[a] : box.maximum[a];
  for (int k = 0; k < 3; ++k) p[k] += factor * (end[k] - rest[k]);
  double T[3], U[3];
  if (start) {
    Sub(P[1].data(), P[0].data(), T);
    Sub(P[4].data(), P[0].data(), U);
  } else {
    Sub(P[3].data(), P[2].data(), T);
    Sub(P[5].data(), P[3].data(), U);
  }
  BezierEndFrameTransform(T, U, end.data(), factor, a, p);
}

}  // namespace

void BezierSetExtent(BezierWork& w, const DeformRegionBox& box) {
  for (int k = 0; k < 3; ++k) {
    w.extent[k] = box.maximum[k] - box.minimum[k];
    if (w.extent[k] == 0.0) w.extent[k] = 1e-6;
    w.centre[k] = (box.maximum[k] + box.minimum[k]) * 0.5;
  }
}

void BezierDefaultPoints(DeformerSettings& d, const DeformRegionBox& box, BezierWork* work) {
  if (d.axis < 0 || d.axis > 2) d.axis = 1;
  const int a = d.axis, roll = RollOf(a);
  const double length = box.maximum[a] - box.minimum[a], f = length / 3, h = f / 4;
  auto& P = d.bezier.controls;
  for (int k = 0; k < 3; ++k) P[0][k] = P[3][k] = (box.minimum[k] + box.maximum[k]) * 0.5;
  P[0][a] = box.minimum[a];
  P[3][a] = box.maximum[a];
  P[1] = P[0];
  P[1][a] += f;
  P[2] = P[3];
  P[2][a] -= f;
  P[4] = P[0];
  P[4][roll] += h;
  P[5] = P[3];
  P[5][roll] += h;
  d.bezier.value = h;
  if (work) BezierSetExtent(*work, box);
}

void BezierBuildLattice(const DeformerSettings& d, const DeformRegionBox& box, BezierWork& w) {
  const auto& P = d.bezier.controls;
  BuildEnd(d, box, w, P[0], P[1], P[4], 0, 1, true);
  BuildEnd(d, box, w, P[3], P[2], P[5], 3, 2, false);
  for (int i = 0; i < 6; ++i) std::copy(P[std::size_t(i)].begin(), P[std::size_t(i)].end(), w.points[i]);
}

bool BezierLatticeCurrent(const DeformerSettings& d, const BezierWork& w) {
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 3; ++k)
      if (d.bezier.controls[std::size_t(i)][std::size_t(k)] != w.points[i][k]) return false;
  return true;
}

void BezierEndFrameTransform(const double T[3], const double U[3], const double P[3], double F, int a, double p[3]) {
  constexpr double kHalfPi = 1.5707963267948966;
  double A[3] = {0, 0, 0};
  A[a == 1 ? 0 : 1] = 1;
  const double length = VectorLength(T);
  if (length == 0.0) return;
  const bool leaves = a == 0   ? std::fabs(T[1]) > 1e-4 || std::fabs(T[2]) > 1e-4
                      : a == 1 ? std::fabs(T[0]) > 1e-4 || std::fabs(T[2]) > 1e-4
                               : std::fabs(T[0]) > 1e-4 || std::fabs(T[1]) > 1e-4;
  if (leaves) {
    Atlas::Matrix4 B;
    Translate(B, P, -1);
    if (a == 0) {
      const double turn = -AngleOfVector(T[2], T[1]);
      RotateAbout(B, 0, turn);
      RotateAbout(B, 2, std::acos(std::clamp(T[0] / length, -1.0, 1.0)));
      RotateAbout(B, 0, -turn);
    } else if (a == 1) {
      const double turn = AngleOfVector(T[2], T[0]);
      RotateAbout(B, 1, turn);
      RotateAbout(B, 2, -std::acos(std::clamp(T[1] / length, -1.0, 1.0)));
      RotateAbout(B, 1, -turn);
    } else {
      const double turn = AngleOfVector(T[1], T[0]);
      RotateAbout(B, 0, kHalfPi);
      RotateAbout(B, 1, turn);
      RotateAbout(B, 2, std::acos(std::clamp(T[2] / length, -1.0, 1.0)));
      RotateAbout(B, 1, -turn);
      RotateAbout(B, 0, -kHalfPi);
    }
    Translate(B, P, 1);
    Blend(B, F, p);
    MatrixTransformDirection(B, A);
  }
  const double lu = VectorLength(U), la = VectorLength(A);
  if (lu == 0.0 || la == 0.0) return;
  double phi = std::acos(std::clamp(Dot(U, A) / (lu * la), -1.0, 1.0));
  if (phi <= 1e-5) return;
  double axu[3];
  CrossProduct(A, U, axu);
  if (Dot(T, axu) < 0) phi = -phi;
  Atlas::Matrix4 Q;
  Translate(Q, P, -1);
  const double turnX = AngleOfVector(T[1], T[2]);
  const double turnY = -AngleOfVector(T[0], std::sqrt(T[1] * T[1] + T[2] * T[2]));
  RotateAbout(Q, 0, turnX);
  RotateAbout(Q, 1, turnY);
  RotateAbout(Q, 2, phi);
  RotateAbout(Q, 1, -turnY);
  RotateAbout(Q, 0, -turnX);
  Translate(Q, P, 1);
  Blend(Q, F, p);
}

std::int32_t bezier_deform(const DeformCall& c) {
  const DeformerSettings& d = *c.params;
  if (!c.work) return 1;
  if (std::fabs(d.amount) < 1e-7) return 0;
  // A stream's body lies on a 4-byte boundary only: read through a copy.
  BezierWork work;
  std::memcpy(&work, c.work, sizeof work);
  // Points moved since the lattice was built: deform through the lattice
  // they make, not a stale one.
  if (!BezierLatticeCurrent(d, work)) BezierBuildLattice(d, *c.region, work);
  const BezierWork* w = &work;
  const double factor = std::clamp(d.amount * 0.01, 0.0, 1.0);
  const int a = AxisOf(d);
  const double v = c.point[a];
  if (v < c.region->minimum[a])
    BeyondEnd(d, *c.region, *w, factor, true, c.point);
  else if (v > c.region->maximum[a])
    BeyondEnd(d, *c.region, *w, factor, false, c.point);
  else
    Evaluate(d, *c.region, *w, factor, c.point);
  return 0;
}
