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
// Together with RollOf this gives roll y and side z for axis x, roll x and side z for axis y, and
// roll y and side x for axis z. The three directions always differ.
int SideOf(int a) { return a == 2 ? 0 : 2; }
// A setting other than 0 or 2 is read as y, so the result is always a valid index into a point.
int AxisOf(const DeformerSettings& d) { return d.axis == 0 ? 0 : d.axis == 2 ? 2 : 1; }

// Storage index of layer l, roll r, side s.
int LatticeIndex(int a, int l, int r, int s) {
  // In all three cases x varies slowest and z fastest, and the 16 points fill slots 0 to 15
  // without overlap. Axis y with l = 2, r = 1, s = 0 lands in slot 12.
  if (a == 0) return 4 * l + 2 * r + s;
  if (a == 1) return 8 * r + 2 * l + s;
  return 8 * s + 4 * r + l;
}

void Sub(const double a[3], const double b[3], double out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}
double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A lattice as the two kinds share it: its extent, its points and where
// layer l's corner (r, s) is stored.
struct LatticeView {
  // Both pointers borrow from a work block, which must outlive the view. The extent must be set
  // before layers are built or evaluated.
  const double* extent;
  double (*points)[3];
  int (*index)(int a, int l, int r, int s);
};

// The axis plays no part here: layers follow one another, four corners each, so the lattice can
// grow with the segment count.
int Bezier2Index(int, int l, int r, int s) { return 4 * l + 2 * r + s; }

void Normalised(const double extent[3], const DeformRegionBox& box, const double p[3], double out[3]) {
  // The box maps to 0 at its minimum and 1 at its maximum. This divides by the extent, which is
  // why SetExtent never leaves a 0 there.
  for (int k = 0; k < 3; ++k) out[k] = (p[k] - box.minimum[k]) / extent[k];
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
  // At full strength the image is copied as it is, which avoids the rounding of p + (q - p).
  if (factor == 1.0) {
    std::copy(q, q + 3, p);
    return;
  }
  for (int k = 0; k < 3; ++k) p[k] += factor * (q[k] - p[k]);
}

// The layers of one control point at its knot: the knot K with its roll
// handle R, the control point towards the inside of the curve (incoming:
// it comes before the knot).  The knot's layer is set when asked, the
// control's always.
void BuildLayers(const LatticeView& lattice, int a, const DeformRegionBox& box, const DeformPoint& K,
                 const DeformPoint& control, const DeformPoint& R, bool incoming, bool setKnot, bool follows,
                 int knotLayer, int controlLayer) {
  const int roll = RollOf(a), side = SideOf(a);
  double T[3], U[3], W[3], check[3];
  // T runs from the knot to its control, so for an incoming control it points back against the
  // curve.
  Sub(control.data(), K.data(), T);
  Sub(R.data(), K.data(), U);
  // A roll handle that gives no direction across the tangent keeps the
  // box's own roll direction.
  CrossProduct(T, U, check);
  // Two fallbacks in turn: first the roll handle gives way to the box's roll direction, then, if
  // the tangent is zero or lies along that direction, it is replaced by the axis. After that both
  // lengths divided by below are nonzero.
  if (VectorLength(U) == 0.0 || VectorLength(check) == 0.0) {
    U[0] = U[1] = U[2] = 0;
    U[roll] = 1;
    CrossProduct(T, U, check);
    if (VectorLength(check) == 0.0) {
      T[0] = T[1] = T[2] = 0;
      T[a] = incoming ? -1 : 1;
    }
  }
  // The operands are swapped for an incoming control to cancel its reversed T, so W has the same
  // sense on both sides of a knot.
  if (incoming)
    CrossProduct(U, T, W);
  else
    CrossProduct(T, U, W);
  const double* extent = lattice.extent;
  // U and W become half the box's width in their directions: with an extent of 4 across the roll,
  // U gets length 2 and the corners lie 2 to either side of the knot.
  VectorScale(U, std::fabs(extent[roll] * 0.5 / VectorLength(U)));
  const double sideFactor = std::fabs(extent[side] * 0.5 / VectorLength(W));
  // For a straight curve the cross product points to +z with axis x, but to -z with axis y and -x
  // with axis z. The sign turns W towards the positive side each time, so corner s = 1 is the
  // upper one.
  VectorScale(W, a == 0 ? sideFactor : -sideFactor);
  double e[3], u[3], w[3], t[3], c[3];
  Normalised(extent, box, K.data(), e);
  Normalised(extent, box, control.data(), c);
  for (int k = 0; k < 3; ++k) u[k] = U[k] / extent[k], w[k] = W[k] / extent[k], t[k] = T[k] / extent[k];
  for (int r = 0; r < 2; ++r)
    for (int s = 0; s < 2; ++s) {
      // When setKnot is false these corners must already have been written by an earlier call,
      // because the following branch below reads them.
      double* corner = lattice.points[lattice.index(a, knotLayer, r, s)];
      if (setKnot)
        for (int k = 0; k < 3; ++k) corner[k] = e[k] + (r ? u[k] : -u[k]) + (s ? w[k] : -w[k]);
      double* inner = lattice.points[lattice.index(a, controlLayer, r, s)];
      if (follows) {
        // The control's layer is the knot's cross-section shifted along the tangent, so it keeps
        // the knot's tilt and twist.
        for (int k = 0; k < 3; ++k) inner[k] = corner[k] + t[k];
      } else {
        std::copy(c, c + 3, inner);
        // Otherwise the layer is a square aligned to the box, one box width across and centred on
        // the control: r = 0 and 1 give -0.5 and +0.5.
        inner[roll] += r - 0.5;
        inner[side] += s - 0.5;
      }
    }
}

// Inside the box: through the Bernstein volume of the degree along the axis.
void Evaluate(const LatticeView& lattice, const DeformerSettings& d, const DeformRegionBox& box, int degree,
              double factor, double p[3]) {
  const int a = AxisOf(d), roll = RollOf(a), side = SideOf(a);
  double q[3];
  Normalised(lattice.extent, box, p, q);
  // Degree 1 weights are just 1 - t and t. A point outside the box across the axis is therefore
  // extrapolated linearly, not cut off.
  const double across[2][2] = {{BernsteinWeight(1, 0, q[roll]), BernsteinWeight(1, 1, q[roll])},
                               {BernsteinWeight(1, 0, q[side]), BernsteinWeight(1, 1, q[side])}};
  double g[3] = {0, 0, 0};
  for (int l = 0; l <= degree; ++l) {
    // At the middle of a degree 3 lattice the layers weigh 0.125, 0.375, 0.375 and 0.125. With the
    // default layers at 0, 1/3, 2/3 and 1 the sum is 0.5 again, so an untouched lattice moves
    // nothing.
    const double wl = BernsteinWeight(degree, l, q[a]);
    for (int r = 0; r < 2; ++r)
      for (int s = 0; s < 2; ++s) {
        const double weight = wl * across[0][r] * across[1][s];
        const double* point = lattice.points[lattice.index(a, l, r, s)];
        for (int k = 0; k < 3; ++k) g[k] += weight * point[k];
      }
  }
  // Components that are not marked as deformed keep their own coordinate; the others go the
  // fraction factor towards the lattice's point.
  for (int k = 0; k < 3; ++k)
    if (d.deformed[k]) q[k] += factor * (g[k] - q[k]);
  for (int k = 0; k < 3; ++k) p[k] = q[k] * lattice.extent[k] + box.minimum[k];
}

// Beyond an end: carried with the end knot's displacement, bend and twist;
// the tangent runs from the inside of the curve outwards.
void BeyondEnd(const DeformRegionBox& box, const double centre[3], int a, double factor, bool start,
               const DeformPoint& knot, const DeformPoint& control, const DeformPoint& roll, double p[3]) {
  double rest[3] = {centre[0], centre[1], centre[2]};
  // rest is the middle of the end face, where the knot lies by default; its offset from there is
  // the displacement. This shift comes first because the turns that follow are about the moved
  // knot.
  rest[a] = start ? box.minimum[a] : box.maximum[a];
  for (int k = 0; k < 3; ++k) p[k] += factor * (knot[k] - rest[k]);
  double T[3], U[3];
  // Both differences run with the curve from the first knot towards the last, so a default end has
  // T along the positive axis and gets no bend.
  if (start)
    Sub(control.data(), knot.data(), T);
  else
    Sub(knot.data(), control.data(), T);
  Sub(roll.data(), knot.data(), U);
  BezierEndFrameTransform(T, U, knot.data(), factor, a, p);
}

// The first and the last knot, each with its control point and roll handle.
struct Ends {
  // Each triple holds the knot, its control and its roll handle, in the order BeyondEnd takes
  // them.
  const DeformPoint* start[3];
  const DeformPoint* end[3];
};

// Before the box, after it, or through the volume, by the axis coordinate.
void Deform(const LatticeView& lattice, const double centre[3], const DeformerSettings& d, const DeformRegionBox& box,
            int degree, const Ends& ends, double p[3]) {
  // The amount is a percentage: 25 gives 0.25, and values below 0 or above 100 are held at the
  // ends.
  const double factor = std::clamp(d.amount * 0.01, 0.0, 1.0);
  const int a = AxisOf(d);
  // The tests are strict, so a point lying exactly on an end face still goes through the volume.
  if (p[a] < box.minimum[a])
    BeyondEnd(box, centre, a, factor, true, *ends.start[0], *ends.start[1], *ends.start[2], p);
  else if (p[a] > box.maximum[a])
    BeyondEnd(box, centre, a, factor, false, *ends.end[0], *ends.end[1], *ends.end[2], p);
  else
    Evaluate(lattice, d, box, degree, factor, p);
}

void SetExtent(double extent[3], double centre[3], const DeformRegionBox& box) {
  for (int k = 0; k < 3; ++k) {
    extent[k] = box.maximum[k] - box.minimum[k];
    // A flat box would otherwise make Normalised divide by 0.
    if (extent[k] == 0.0) extent[k] = 1e-6;
    centre[k] = (box.maximum[k] + box.minimum[k]) * 0.5;
  }
}

// The slot of knot i's point (0), roll (1), outgoing (2) and incoming (-1).
std::size_t Slot(int i, int which) { return std::size_t(4 * i + which); }

}  // namespace

void BezierSetExtent(BezierWork& w, const DeformRegionBox& box) { SetExtent(w.extent, w.centre, box); }

void BezierDefaultPoints(DeformerSettings& d, const DeformRegionBox& box, BezierWork* work) {
  if (d.axis < 0 || d.axis > 2) d.axis = 1;
  const int a = d.axis, roll = RollOf(a);
  // A length of 12 gives f = 4 and h = 1: controls 4 inside each end and roll handles 1 off their
  // knots. Controls at thirds make the default curve run evenly along the axis.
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
  // Only the extent and centre are refreshed; the lattice itself still has to be built from the
  // new points.
  if (work) BezierSetExtent(*work, box);
}

void BezierBuildLattice(const DeformerSettings& d, const DeformRegionBox& box, BezierWork& w) {
  const auto& P = d.bezier.controls;
  const LatticeView lattice{w.extent, w.lattice, LatticeIndex};
  const int a = AxisOf(d);
  const bool follows = d.bezier.followAnchor != 0;
  // Needs w.extent set beforehand. The first knot fills layers 0 and 1, the last one layers 3 and
  // 2.
  BuildLayers(lattice, a, box, P[0], P[1], P[4], false, true, follows, 0, 1);
  BuildLayers(lattice, a, box, P[3], P[2], P[5], true, true, follows, 3, 2);
  // Keeps the points the lattice was built from, for BezierLatticeCurrent to compare.
  for (int i = 0; i < 6; ++i) std::copy(P[std::size_t(i)].begin(), P[std::size_t(i)].end(), w.points[i]);
}

// The comparison is exact and covers the six points only. A change of axis, box or followAnchor
// does not show here, so it calls for an explicit rebuild.
bool BezierLatticeCurrent(const DeformerSettings& d, const BezierWork& w) {
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 3; ++k)
      if (d.bezier.controls[std::size_t(i)][std::size_t(k)] != w.points[i][k]) return false;
  return true;
}

// Works in two steps about P: a bend that takes the axis to the tangent T, then a twist about T
// that takes the default roll direction, A, to U. F scales how far p follows each step.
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
      // The bend is a single turn between two opposite ones: the first lines up the plane of the
      // bend, the last undoes it, so the bend adds no twist. For T = (1, 1, 0) turn is 0 and the
      // bend is π/4.
      const double turn = -AngleOfVector(T[2], T[1]);
      RotateAbout(B, 0, turn);
      RotateAbout(B, 2, std::acos(std::clamp(T[0] / length, -1.0, 1.0)));
      RotateAbout(B, 0, -turn);
    } else if (a == 1) {
      const double turn = AngleOfVector(T[2], T[0]);
      RotateAbout(B, 1, turn);
      // The clamp keeps rounding from pushing the quotient past 1, where acos would give NaN.
      RotateAbout(B, 2, -std::acos(std::clamp(T[1] / length, -1.0, 1.0)));
      RotateAbout(B, 1, -turn);
    } else {
      const double turn = AngleOfVector(T[1], T[0]);
      // The quarter turn about x lets the z axis use the same scheme as y; the last rotation takes
      // it back.
      RotateAbout(B, 0, kHalfPi);
      RotateAbout(B, 1, turn);
      RotateAbout(B, 2, std::acos(std::clamp(T[2] / length, -1.0, 1.0)));
      RotateAbout(B, 1, -turn);
      RotateAbout(B, 0, -kHalfPi);
    }
    Translate(B, P, 1);
    Blend(B, F, p);
    // A takes the full bend whatever F is, so the twist below is measured against the finished
    // frame.
    MatrixTransformDirection(B, A);
  }
  const double lu = VectorLength(U), la = VectorLength(A);
  if (lu == 0.0 || la == 0.0) return;
  double phi = std::acos(std::clamp(Dot(U, A) / (lu * la), -1.0, 1.0));
  if (phi <= 1e-5) return;
  double axu[3];
  CrossProduct(A, U, axu);
  // acos gives no direction of turn; the side of T on which A × U falls supplies the sign.
  if (Dot(T, axu) < 0) phi = -phi;
  Atlas::Matrix4 Q;
  Translate(Q, P, -1);
  // These two angles line T up with z, so the twist can be a plain rotation about z, and are then
  // undone in reverse order.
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
  // A rebuild below changes only this copy, so the caller's block stays as it was and the lattice
  // is rebuilt on each call until the caller updates it.
  std::memcpy(&work, c.work, sizeof work);
  // Points moved since the lattice was built: deform through the lattice
  // they make, not a stale one.
  if (!BezierLatticeCurrent(d, work)) BezierBuildLattice(d, *c.region, work);
  const auto& P = d.bezier.controls;
  const Ends ends{{&P[0], &P[1], &P[4]}, {&P[3], &P[2], &P[5]}};
  Deform(LatticeView{work.extent, work.lattice, LatticeIndex}, work.centre, d, *c.region, 3, ends, c.point);
  return 0;
}

std::int32_t Bezier2SegmentCount(const DeformerSettings& d) {
  const std::int32_t n = d.bezier2.segments;
  // 0 stands for a count out of range, on which the functions below do no work, so the slots they
  // reach stay within the limit.
  return n >= 1 && n <= kBezier2MostSegments ? n : 0;
}

void Bezier2SetExtent(Bezier2Work& w, const DeformRegionBox& box) { SetExtent(w.extent, w.centre, box); }

void Bezier2DefaultPoints(DeformerSettings& d, const DeformRegionBox& box, Bezier2Work* work) {
  if (d.axis < 0 || d.axis > 2) d.axis = 1;
  const int n = Bezier2SegmentCount(d);
  if (n == 0) return;
  const int a = d.axis, roll = RollOf(a);
  // Two segments over a length of 18 give segment = 9, c = 3 and h = 1.
  const double segment = (box.maximum[a] - box.minimum[a]) / n, c = segment / 3, h = c / 3;
  auto& P = d.bezier2.controls;
  for (int i = 0; i <= n; ++i) {
    DeformPoint& K = P[Slot(i, 0)];
    for (int k = 0; k < 3; ++k) K[std::size_t(k)] = (box.minimum[k] + box.maximum[k]) * 0.5;
    K[std::size_t(a)] = box.minimum[a] + i * segment;
    P[Slot(i, 1)] = K;
    P[Slot(i, 1)][std::size_t(roll)] += h;
    // The first knot has no incoming control and the last no outgoing one. Without these tests
    // slot -1 would be written at the start and a slot past the used range at the end.
    if (i > 0) {
      P[Slot(i, -1)] = K;
      P[Slot(i, -1)][std::size_t(a)] -= c;
    }
    if (i < n) {
      P[Slot(i, 2)] = K;
      P[Slot(i, 2)][std::size_t(a)] += c;
    }
  }
  // Kept as the project and the undo store hold it, in single precision, so
  // that reading it back changes nothing.
  d.bezier2.values[0] = static_cast<float>(h);
  if (work) Bezier2SetExtent(*work, box);
}

void Bezier2BuildLattice(const DeformerSettings& d, const DeformRegionBox& box, Bezier2Work& w) {
  const int n = Bezier2SegmentCount(d);
  if (n == 0) return;
  const auto& P = d.bezier2.controls;
  const LatticeView lattice{w.extent, w.lattice, Bezier2Index};
  const int a = AxisOf(d);
  const bool follows = d.bezier2.latticeFlags & 1;
  for (int i = 0; i <= n; ++i) {
    const DeformPoint &K = P[Slot(i, 0)], &R = P[Slot(i, 1)];
    // Incoming goes first because it sets the knot's layer, which the outgoing call reuses. Knot 0
    // has no incoming call, so there the outgoing one sets it. With n = 2 the knots are layers 0,
    // 3 and 6.
    if (i > 0) BuildLayers(lattice, a, box, K, P[Slot(i, -1)], R, true, true, follows, 3 * i, 3 * i - 1);
    if (i < n) BuildLayers(lattice, a, box, K, P[Slot(i, 2)], R, false, i == 0, follows, 3 * i, 3 * i + 1);
  }
  // The used slots run without gaps up to the last knot's roll handle: for n = 2 that is slot 9,
  // hence 4n + 2 = 10 points.
  for (int i = 0; i < 4 * n + 2; ++i) std::copy(P[std::size_t(i)].begin(), P[std::size_t(i)].end(), w.points[i]);
}

bool Bezier2LatticeCurrent(const DeformerSettings& d, const Bezier2Work& w) {
  const int n = Bezier2SegmentCount(d);
  for (int i = 0; i < 4 * n + 2; ++i)
    for (int k = 0; k < 3; ++k)
      if (d.bezier2.controls[std::size_t(i)][std::size_t(k)] != w.points[i][k]) return false;
  return true;
}

std::int32_t bezier2_deform(const DeformCall& c) {
  const DeformerSettings& d = *c.params;
  const int n = Bezier2SegmentCount(d);
  if (!c.work || n == 0) return 1;
  if (std::fabs(d.amount) <= 1e-4) return 0;
  Bezier2Work work;
  std::memcpy(&work, c.work, sizeof work);
  if (!Bezier2LatticeCurrent(d, work)) Bezier2BuildLattice(d, *c.region, work);
  const auto& P = d.bezier2.controls;
  const Ends ends{{&P[0], &P[Slot(0, 2)], &P[Slot(0, 1)]}, {&P[Slot(n, 0)], &P[Slot(n, -1)], &P[Slot(n, 1)]}};
  // The whole chain is evaluated as one volume of degree 3n, not segment by segment: n = 2 blends
  // seven layers at degree 6, so moving any one of them acts along the entire box.
  Deform(LatticeView{work.extent, work.lattice, Bezier2Index}, work.centre, d, *c.region, 3 * n, ends, c.point);
  return 0;
}
