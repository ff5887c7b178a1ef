/*
 * Converts Euler triples to and from matrices and builds the other operations on that pair.
 * Quaternion conversion, composition and a change of order go through ToMatrix and SetFromMatrix,
 * so their results come from atan2 and whole turns in the old angles are lost. SetClosestTo
 * chooses turns again by comparing the triple and its alternate with a reference.
 */
#include "base/math/euler_angles.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

#include "base/math/matrix.h"
#include "base/math/quaternion.h"

namespace Atlas {

namespace {

constexpr double kPi = std::numbers::pi;
// Compared with r, which stands for the cosine of the middle angle in orders 1-6 and its sine in
// orders 7-12.
constexpr double kSingular = 1e-10;

double WrapAngle(double a) {
  // fmod keeps the sign and leaves less than one full turn, so a single correction is enough: 3.5
  // pi becomes 1.5 pi, then -0.5 pi.
  a = std::fmod(a, 2.0 * kPi);
  if (a > kPi) return a - 2.0 * kPi;
  if (a < -kPi) return a + 2.0 * kPi;
  return a;
}

// a moved by whole turns to lie within half a turn of ref.
double NearestTurn(double a, double ref) {
  // The factor is 1 / (2 pi), so floor counts whole turns. With a = 0 and ref = 7 it yields 1 and
  // the result is about 6.28.
  return a + 2.0 * kPi * std::floor((ref - a + kPi) * 0.15915494309189535);
}

double AbsoluteSum(const EulerAngles& e) { return std::fabs(e.x) + std::fabs(e.y) + std::fabs(e.z); }

}  // namespace

void EulerAngles::ToMatrix(Matrix4& out) const {
  if (!IsRotationOrder(order)) return;
  Matrix4 m;
  MatrixRotateEuler(m, order, x, y, z);
  out = m;
}

EulerAngles& EulerAngles::SetFromMatrix(const Matrix4& matrix) {
  if (!IsRotationOrder(order)) return *this;
  const auto& m = matrix.m;
  const double r = EulerSingularity(matrix, order);
  double a[3];  // x, y, z
  // The outer angles divide out the factor they share with the middle angle. That needs the factor
  // to be positive, which is why r enters as the cosine in cases 1-6 and as the sine in the rest.
  // The order check above leaves 12 for the default case.
  switch (order) {
    case 1: a[0] = std::atan2(m[1][2], m[2][2]), a[1] = std::atan2(-m[0][2], r), a[2] = std::atan2(m[0][1], m[0][0]); break;
    case 2: a[0] = std::atan2(-m[2][1], m[1][1]), a[2] = std::atan2(m[0][1], r), a[1] = std::atan2(-m[0][2], m[0][0]); break;
    case 3: a[1] = std::atan2(-m[0][2], m[2][2]), a[0] = std::atan2(m[1][2], r), a[2] = std::atan2(-m[1][0], m[1][1]); break;
    case 4: a[1] = std::atan2(m[2][0], m[0][0]), a[2] = std::atan2(-m[1][0], r), a[0] = std::atan2(m[1][2], m[1][1]); break;
    case 5: a[2] = std::atan2(m[0][1], m[1][1]), a[0] = std::atan2(-m[2][1], r), a[1] = std::atan2(m[2][0], m[2][2]); break;
    case 6: a[2] = std::atan2(-m[1][0], m[0][0]), a[1] = std::atan2(m[2][0], r), a[0] = std::atan2(-m[2][1], m[2][2]); break;
    case 7: a[0] = std::atan2(m[1][0], m[2][0]), a[1] = std::atan2(r, m[0][0]), a[2] = std::atan2(m[0][1], -m[0][2]); break;
    case 8: a[0] = std::atan2(m[2][0], -m[1][0]), a[1] = std::atan2(m[0][2], m[0][1]), a[2] = std::atan2(r, m[0][0]); break;
    case 9: a[0] = std::atan2(r, m[1][1]), a[1] = std::atan2(m[0][1], -m[2][1]), a[2] = std::atan2(m[1][0], m[1][2]); break;
    case 10: a[0] = std::atan2(m[1][2], -m[1][0]), a[1] = std::atan2(m[2][1], m[0][1]), a[2] = std::atan2(r, m[1][1]); break;
    case 11: a[0] = std::atan2(r, m[2][2]), a[1] = std::atan2(m[2][0], -m[2][1]), a[2] = std::atan2(m[0][2], m[1][2]); break;
    default: a[0] = std::atan2(m[2][1], m[2][0]), a[1] = std::atan2(r, m[2][2]), a[2] = std::atan2(m[1][2], -m[0][2]); break;
  }
  // Where the outer axes line up the formulas above read noise (or signed
  // zeros): only the combined outer turn is defined.
  if (r <= kSingular) EulerResolveSingular(matrix, order, a);
  x = a[0];
  y = a[1];
  z = a[2];
  return *this;
}

EulerAngles& EulerAngles::FromQuaternion(const QuaternionD& q) {
  Matrix4 m;
  q.ToMatrix(m);
  return SetFromMatrix(m);
}

void EulerAngles::ToQuaternion(QuaternionD& out) const {
  Matrix4 m;
  ToMatrix(m);
  out.FromMatrix(m);
}

void EulerAngles::RotateVector(Vector3& v) const {
  Matrix4 m;
  ToMatrix(m);
  v.TransformDirection(m);
}

// Vectors are rows (v·M), so this rotation acts first and m after it.
EulerAngles& EulerAngles::ComposeMatrix(const Matrix4& m) {
  Matrix4 r;
  ToMatrix(r);
  MatrixPostMultiply(r, m);
  return SetFromMatrix(r);
}

// Only the matrix of other is used, so its order may differ from this one.
EulerAngles& EulerAngles::Compose(const EulerAngles& other) {
  Matrix4 m;
  other.ToMatrix(m);
  return ComposeMatrix(m);
}

EulerAngles& EulerAngles::SetOrder(std::int16_t newOrder) {
  // An equal order keeps the angles exactly, whole turns included; Difference relies on this for
  // triples of the same order.
  if (newOrder == order) return *this;
  Matrix4 m;
  // The matrix must be built before the order changes, as ToMatrix reads the stored order. A new
  // order outside 1..12 is stored with the angles left as they are.
  ToMatrix(m);
  order = newOrder;
  return SetFromMatrix(m);
}

void EulerAngles::Wrap() {
  x = WrapAngle(x);
  y = WrapAngle(y);
  z = WrapAngle(z);
}

void EulerAngles::Alternate(EulerAngles& out) {
  Wrap();
  out = *this;
  // The middle axis is y for orders 1 and 6, z for 2 and 4, x for 3 and 5. Its angle is mirrored
  // about a quarter turn while the outer two gain half a turn: order 1 with (0, 0.5, 0) gives (pi,
  // pi - 0.5, pi).
  switch (order) {
    case 1:
    case 6: out.x = x + kPi, out.y = kPi - y, out.z = z + kPi; break;
    case 2:
    case 4: out.x = x + kPi, out.y = y + kPi, out.z = kPi - z; break;
    case 3:
    case 5: out.x = kPi - x, out.y = y + kPi, out.z = z + kPi; break;
    default: break;
  }
  out.Wrap();
}

EulerAngles& EulerAngles::Difference(const EulerAngles& other) {
  // Works on a copy so that other keeps its order. The differences are not wrapped and may exceed
  // pi.
  EulerAngles converted = other;
  converted.SetOrder(order);
  x -= converted.x;
  y -= converted.y;
  z -= converted.z;
  return *this;
}

EulerAngles& EulerAnglesDifference(EulerAngles& out, const EulerAngles& a, const EulerAngles& b) {
  // out is written before b is read, so b must be a different object from out.
  out = a;
  return out.Difference(b);
}

EulerAngles& EulerAngles::SetClosestTo(const EulerAngles& reference) {
  EulerAngles a = *this, b;
  a.Alternate(b);
  for (EulerAngles* e : {&a, &b}) {
    e->x = NearestTurn(e->x, reference.x);
    e->y = NearestTurn(e->y, reference.y);
    e->z = NearestTurn(e->z, reference.z);
  }
  // For order 1, (pi, pi - 0.1, pi) against (0, 0.2, 0) sums to about 9.1, its alternate (0, 0.1,
  // 0) to 0.1, so the alternate wins. In orders 7-12 both candidates are equal and a tie changes
  // nothing.
  EulerAngles da, db;
  EulerAnglesDifference(da, a, reference);
  EulerAnglesDifference(db, b, reference);
  *this = AbsoluteSum(db) > AbsoluteSum(da) ? a : b;  // ties choose the alternate
  return *this;
}

}  // namespace Atlas
