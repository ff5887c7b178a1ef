/*
 * Composes rotations from three angles in twelve axis orders and recovers the angles from a
 * matrix. The step table drives MatrixRotateEuler and EulerResolveSingular, while MatrixDecompose
 * has separate formulas per order that must agree with it. Decomposition works on a copy without
 * scale and shear, and EulerSingularity then decides whether EulerResolveSingular replaces the
 * outer angles. Angles go in as radians, but MatrixDecompose returns degrees.
 */
#include "base/math/rotation_order.h"

#include <algorithm>
#include <cmath>

#include "base/math/matrix.h"

namespace Atlas {

namespace {

enum Axis { kX = 0, kY = 1, kZ = 2 };

// Axis and slot differ only where a sequence repeats an axis: order 7 turns about X, Y, X, and its
// last step reads slot 2.
struct Step {
  Axis axis;
  int slot;  // 0, 1, 2: the x, y, z angle
};

// Index order - 1.
constexpr Step kSequences[12][3] = {
    {{kX, 0}, {kY, 1}, {kZ, 2}}, {{kX, 0}, {kZ, 2}, {kY, 1}}, {{kY, 1}, {kX, 0}, {kZ, 2}},
    {{kY, 1}, {kZ, 2}, {kX, 0}}, {{kZ, 2}, {kX, 0}, {kY, 1}}, {{kZ, 2}, {kY, 1}, {kX, 0}},
    {{kX, 0}, {kY, 1}, {kX, 2}}, {{kX, 0}, {kZ, 2}, {kX, 1}}, {{kY, 1}, {kX, 0}, {kY, 2}},
    {{kY, 1}, {kZ, 2}, {kY, 0}}, {{kZ, 2}, {kX, 0}, {kZ, 1}}, {{kZ, 2}, {kY, 1}, {kZ, 0}},
};

// The single-precision factor the element angles are stored with.
constexpr double kDegreesPerRadian = 57.295780181884766;

constexpr double kSingular = 1e-10;

double ClampedAsin(double v) { return std::asin(std::clamp(v, -1.0, 1.0)); }
double ClampedAcos(double v) { return std::acos(std::clamp(v, -1.0, 1.0)); }

void RotateAbout(Matrix4& m, Axis axis, double angle) {
  switch (axis) {
    case kX: MatrixRotateX(m, angle); break;
    case kY: MatrixRotateY(m, angle); break;
    case kZ: MatrixRotateZ(m, angle); break;
  }
}

}  // namespace

double EulerSingularity(const Matrix4& rotation, int order) {
  // The pair of entries that both vanish where the outer axes line up.
  static constexpr int kPairs[12][2][2] = {
      {{0, 0}, {0, 1}}, {{0, 0}, {0, 2}}, {{1, 0}, {1, 1}}, {{1, 1}, {1, 2}}, {{2, 0}, {2, 2}}, {{2, 1}, {2, 2}},
      {{0, 1}, {0, 2}}, {{0, 1}, {0, 2}}, {{1, 0}, {1, 2}}, {{1, 0}, {1, 2}}, {{2, 0}, {2, 1}}, {{2, 0}, {2, 1}},
  };
  // The 0 for an unknown order also reads as singular, so a caller has to test the order itself.
  if (!IsRotationOrder(order)) return 0.0;
  const auto& pair = kPairs[order - 1];
  // Both entries lie in the row of the first axis, which the first rotation leaves alone, so the
  // root is |cos| of the middle angle for orders 1-6 and |sin| for 7-12.
  const double a = rotation.m[pair[0][0]][pair[0][1]], b = rotation.m[pair[1][0]][pair[1][1]];
  return std::sqrt(a * a + b * b);
}

void EulerResolveSingular(const Matrix4& rotation, int order, double (&angles)[3]) {
  if (!IsRotationOrder(order)) return;
  const Step(&sequence)[3] = kSequences[order - 1];
  Matrix4 first = rotation;  // R1(a)·R2(b) with the last rotation 0
  // Undoing the middle rotation leaves R1 alone, so the middle slot must already be filled. Order
  // 1 with x = 30, y = 90, z = 10 degrees fixes only x - z, and the result is 20, 90, 0.
  RotateAbout(first, sequence[1].axis, -angles[sequence[1].slot]);
  const auto& n = first.m;
  double a = 0.0;
  switch (sequence[0].axis) {
    case kX: a = std::atan2(n[1][2], n[1][1]); break;
    case kY: a = std::atan2(n[2][0], n[2][2]); break;
    case kZ: a = std::atan2(n[0][1], n[0][0]); break;
  }
  angles[sequence[0].slot] = a;
  angles[sequence[2].slot] = 0.0;
}

void MatrixRotateEuler(Matrix4& m, int order, double x, double y, double z) {
  if (!IsRotationOrder(order)) return;
  const double angles[3] = {x, y, z};
  for (const Step& step : kSequences[order - 1]) RotateAbout(m, step.axis, angles[step.slot]);
}

void MatrixDecompose(const Matrix4& m, int order, double& x, double& y, double& z) {
  if (!IsRotationOrder(order)) return;
  Matrix4 r;
  MatrixRotationPart(m, r);
  double sx, sy, sz, sxy, sxz, syz;
  MatrixExtractScaleShear(r, sx, sy, sz, sxy, sxz, syz);
  const auto& e = r.m;
  double ax = 0.0, ay = 0.0, az = 0.0;
  // The middle angle comes from the one entry holding its sine or cosine. The outer ones are
  // ratios in which its common factor cancels: in order 1, e[1][2] = sin x cos y and e[2][2] = cos
  // x cos y give x.
  switch (order) {
    case 1:
      ay = ClampedAsin(-e[0][2]), ax = ArcTangent2(e[1][2], e[2][2]), az = ArcTangent2(e[0][1], e[0][0]);
      break;
    case 2:
      az = ClampedAsin(e[0][1]), ax = ArcTangent2(-e[2][1], e[1][1]), ay = ArcTangent2(-e[0][2], e[0][0]);
      break;
    case 3:
      ax = ClampedAsin(e[1][2]), ay = ArcTangent2(-e[0][2], e[2][2]), az = ArcTangent2(-e[1][0], e[1][1]);
      break;
    case 4:
      az = ClampedAsin(-e[1][0]), ay = ArcTangent2(e[2][0], e[0][0]), ax = ArcTangent2(e[1][2], e[1][1]);
      break;
    case 5:
      ax = ClampedAsin(-e[2][1]), ay = ArcTangent2(e[2][0], e[2][2]), az = ArcTangent2(e[0][1], e[1][1]);
      break;
    case 6:
      ay = ClampedAsin(e[2][0]), ax = ArcTangent2(-e[2][1], e[2][2]), az = ArcTangent2(-e[1][0], e[0][0]);
      break;
    case 7:
      ay = ClampedAcos(e[0][0]), ax = ArcTangent2(e[1][0], e[2][0]), az = ArcTangent2(e[0][1], -e[0][2]);
      break;
    case 8:
      az = ClampedAcos(e[0][0]), ax = ArcTangent2(e[2][0], -e[1][0]), ay = ArcTangent2(e[0][2], e[0][1]);
      break;
    case 9:
      ax = ClampedAcos(e[1][1]), ay = ArcTangent2(e[0][1], -e[2][1]), az = ArcTangent2(e[1][0], e[1][2]);
      break;
    case 10:
      az = ClampedAcos(e[1][1]), ay = ArcTangent2(e[2][1], e[0][1]), ax = ArcTangent2(e[1][2], -e[1][0]);
      break;
    case 11:
      ax = ClampedAcos(e[2][2]), az = ArcTangent2(e[0][2], e[1][2]), ay = ArcTangent2(e[2][0], -e[2][1]);
      break;
    case 12:
      ay = ClampedAcos(e[2][2]), az = ArcTangent2(e[1][2], -e[0][2]), ax = ArcTangent2(e[2][1], e[2][0]);
      break;
  }
  double angles[3] = {ax, ay, az};
  // Near a singular configuration the outer arc tangents are mostly rounding noise, so they are
  // replaced while still in radians.
  if (EulerSingularity(r, order) <= kSingular) EulerResolveSingular(r, order, angles);
  // The factor is slightly above 180/pi: a quarter turn comes out as about 90.000001.
  x = angles[0] * kDegreesPerRadian;
  y = angles[1] * kDegreesPerRadian;
  z = angles[2] * kDegreesPerRadian;
}

}  // namespace Atlas
