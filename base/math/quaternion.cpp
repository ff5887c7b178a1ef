/*
 * Converts rotations between axis and angle, quaternion and matrix form, and composes them. The
 * signs in ToMatrix, FromMatrix and Multiply agree with the row-vector matrices, so they must be
 * changed together or not at all. RotateVector goes through ToMatrix, and SetRotationBetween ends
 * in SetAxisAngle.
 */
#include "base/math/quaternion.h"

#include <algorithm>
#include <cmath>

#include "base/math/euler_angles.h"

namespace Atlas {

QuaternionD::QuaternionD(const EulerAngles& angles) { angles.ToQuaternion(*this); }

QuaternionD QuaternionD::FromAxisAngle(double angle, const Vector3& axis) {
  QuaternionD q;
  q.SetAxisAngle(axis, angle);
  return q;
}

QuaternionD& QuaternionD::SetAxisAngle(const Vector3& axis, double angle) {
  const double squared = axis.LengthSquared();
  if (squared <= 1e-10) return *this = kIdentityQuaternionD;
  double k = std::sin(angle / 2.0);
  // Dividing by the length here lets the axis have other lengths than 1: axis (0, 0, 2) with angle
  // pi gives k = 1/2, so z = 1 and w = 0.
  if (squared != 1.0) k /= std::sqrt(squared);
  x = k * axis.x;
  y = k * axis.y;
  z = k * axis.z;
  w = std::cos(angle / 2.0);
  return *this;
}

QuaternionD& QuaternionD::SetRotationBetween(const Vector3& a, const Vector3& b) {
  *this = kIdentityQuaternionD;
  const double lengths = a.Length() * b.Length();
  if (lengths <= 1e-10) return *this;
  // Rounding can push the cosine just past 1 in magnitude, where acos would return NaN.
  const double c = std::clamp(a.Dot(b) / lengths, -1.0, 1.0);
  Vector3 axis;
  a.Cross(axis, b);
  if (c < 0.0 && axis.Length() < 1e-10) {
    // Opposite vectors: any axis across a will do; build one from a itself.
    const double components[3] = {a.x, a.y, a.z};
    const int i = a.LargestAxis(), j = (i + 1) % 3;
    double perpendicular[3] = {0.0, 0.0, 0.0};
    // Swapping two components and negating one gives a zero dot product with a. For a = (0, 0, 1),
    // i = 2 and j = 0 yield (1, 0, 0).
    perpendicular[i] = -components[j];
    perpendicular[j] = components[i];
    axis.Set(perpendicular[0], perpendicular[1], perpendicular[2]);
  }
  return SetAxisAngle(axis, std::acos(c));
}

// Expects a pure rotation in the upper 3x3; scale is not removed first. For a rotation t equals
// 4w², so the identity gives t = 4, f = 0.25 and w = 1.
QuaternionD& QuaternionD::FromMatrix(const Matrix4& matrix) {
  const auto& m = matrix.m;
  const double t = m[0][0] + m[1][1] + m[2][2] + 1.0;
  if (t > 0.0) {
    const double f = 0.5 / std::sqrt(t);
    w = 0.25 / f;
    x = f * (m[1][2] - m[2][1]);
    y = f * (m[2][0] - m[0][2]);
    z = f * (m[0][1] - m[1][0]);
    return *this;
  }
  // Near a half turn: start from the largest diagonal entry.
  int i = m[1][1] > m[0][0] ? 1 : 0;
  if (m[2][2] > m[i][i]) i = 2;
  const int j = (i + 1) % 3, k = (j + 1) % 3;
  // A half turn about X, diag(1, -1, -1), has t = 0 and arrives here with i = 0: g = 2, so x = 1
  // and the rest are 0.
  const double g = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0);
  double q[3];
  q[i] = g / 2.0;
  w = (0.5 / g) * (m[j][k] - m[k][j]);
  q[j] = (0.5 / g) * (m[i][j] + m[j][i]);
  q[k] = (0.5 / g) * (m[i][k] + m[k][i]);
  x = q[0];
  y = q[1];
  z = q[2];
  return *this;
}

void QuaternionD::ToMatrix(Matrix4& out) const {
  Matrix4 r;
  const double n = x * x + y * y + z * z + w * w;
  if (n > 0.0) {
    // Dividing by the squared length makes a quaternion that is not of unit length give the same
    // rotation as its unit form. The null quaternion leaves r the identity.
    const double e = 2.0 / n;
    r.m[0][0] = 1.0 - e * (y * y + z * z);
    r.m[0][1] = e * (x * y + z * w);
    r.m[0][2] = e * (x * z - y * w);
    r.m[1][0] = e * (x * y - z * w);
    r.m[1][1] = 1.0 - e * (x * x + z * z);
    r.m[1][2] = e * (y * z + x * w);
    r.m[2][0] = e * (x * z + y * w);
    r.m[2][1] = e * (y * z - x * w);
    r.m[2][2] = 1.0 - e * (x * x + y * y);
  }
  out = r;
}

QuaternionD& QuaternionD::MultiplyBy(const QuaternionD& q) { return Multiply(*this, *this, q); }

QuaternionD& QuaternionD::Multiply(QuaternionD& out, const QuaternionD& a, const QuaternionD& b) {
  // The cross terms are ordered so that a is applied first, then b, matching the matrix product
  // A·B. The separate product lets out be a or b.
  const QuaternionD product(a.x * b.w + a.w * b.x + a.z * b.y - a.y * b.z, a.y * b.w + a.w * b.y + a.x * b.z - a.z * b.x,
                            a.z * b.w + a.w * b.z + a.y * b.x - a.x * b.y,
                            a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z));
  out = product;
  return out;
}

// Adds component by component without normalizing; q and -q cancel although they stand for the
// same rotation.
QuaternionD& QuaternionD::Sum(QuaternionD& out, const QuaternionD& a, const QuaternionD& b) {
  out = QuaternionD(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
  return out;
}

double QuaternionD::Length() const { return std::sqrt(x * x + y * y + z * z + w * w); }

QuaternionD& QuaternionD::Normalize() {
  const double n = Length();
  // A quaternion too short to divide by is left as it is.
  if (n > 1e-20) {
    x /= n;
    y /= n;
    z /= n;
    w /= n;
  }
  return *this;
}

void QuaternionD::RotateVector(Vector3& v) const {
  Matrix4 m;
  ToMatrix(m);
  v.TransformDirection(m);
}

QuaternionD& QuaternionD::AddAngle(float delta) {
  // w is clamped: rounding can leave a unit quaternion's w just past ±1.
  const double h = std::acos(std::clamp(w, -1.0, 1.0));
  const double s = std::sin(h);
  // With w = 1 there is no axis to turn about, so the quaternion stays unchanged.
  if (s == 0.0) return *this;
  const double turned = (2.0 * h + delta) / 2.0;
  // The vector part is the axis times sin(h), so this factor rescales it to the new half angle.
  // From a quarter turn about Z, adding pi/2 makes turned = pi/2, z = 1 and w = 0.
  const double k = std::sin(turned) / s;
  x *= k;
  y *= k;
  z *= k;
  w = std::cos(turned);
  return *this;
}

void QuaternionToMatrix(const QuaternionWXYZ& q, Matrix4& out) { QuaternionD(q.x, q.y, q.z, q.w).ToMatrix(out); }

void MatrixToQuaternion(const Matrix4& m, QuaternionWXYZ& q) {
  QuaternionD d;
  d.FromMatrix(m);
  q.w = d.w;
  q.x = d.x;
  q.y = d.y;
  q.z = d.z;
}

}  // namespace Atlas
