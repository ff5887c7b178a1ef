/*
 * Implements vector arithmetic in the free functions, to which most members forward. Results are
 * written through Set, whose by-value arguments are computed before any component changes, so
 * outputs may alias inputs. The two normalising functions have different thresholds and are not
 * interchangeable. Points and directions share one 3x3 product, and points then add the matrix's
 * fourth row.
 */
#include "base/math/vector3.h"

#include <cmath>
#include <numbers>

#include "base/math/matrix4.h"

namespace Atlas {

Vector3& Vector3::Add(const Vector3& other) {
  Vector3Add(*this, other, *this);
  return *this;
}

Vector3& Vector3::Scale(double s) {
  Vector3Scaled(*this, s, *this);
  return *this;
}

Vector3& Vector3::Sum(Vector3& out, const Vector3& a, const Vector3& b) {
  Vector3Add(a, b, out);
  return out;
}

Vector3& Vector3::Difference(Vector3& out, const Vector3& a, const Vector3& b) {
  Vector3Subtract(a, b, out);
  return out;
}

Vector3& Vector3::Scaled(Vector3& out, const Vector3& a, double s) {
  Vector3Scaled(a, s, out);
  return out;
}

double Vector3::Dot(const Vector3& other) const { return Vector3Dot(*this, other); }

double Vector3::Length() const { return Vector3Length(*this); }

Vector3& Vector3::Cross(Vector3& out, const Vector3& other) const {
  Vector3Cross(*this, other, out);
  return out;
}

Vector3& Vector3::Normalize() {
  const double squared = LengthSquared();
  // A vector of length 1e-5 or less keeps its length, so the result is not guaranteed to be a unit
  // vector. The free Vector3Normalize scales much shorter ones.
  if (squared > 1e-10) Scale(1.0 / std::sqrt(squared));
  return *this;
}

double Vector3::Angle(const Vector3& other) const {
  const double p = LengthSquared() * other.LengthSquared();
  if (p == 0.0) return 0.0;
  const double c = Dot(other) / std::sqrt(p);
  // Rounding can push the cosine of parallel vectors just past 1, where acos would return NaN.
  if (c >= 1.0) return 0.0;
  if (c <= -1.0) return std::numbers::pi;
  return std::acos(c);
}

int Vector3::LargestAxis() const {
  const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
  // Signs are ignored, so (-5, 2, 3) gives 0. A null vector gives 2.
  if (az >= ax && az >= ay) return 2;
  return ay >= ax ? 1 : 0;
}

Vector3& Vector3::TransformPoint(const Matrix4& m) { return Vector3TransformedPoint(*this, *this, m); }

Vector3& Vector3::TransformDirection(const Matrix4& m) {
  // The copy is needed because x is overwritten before y and z are computed from it.
  const Vector3 v = *this;
  x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0];
  y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1];
  z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2];
  return *this;
}

Vector3& Vector3TransformedPoint(Vector3& out, const Vector3& p, const Matrix4& m) {
  // Copying first lets out and p be the same vector, as in TransformPoint. The matrix's fourth
  // column is not read, so there is no perspective divide.
  out = p;
  out.TransformDirection(m);
  out.x += m.m[3][0];
  out.y += m.m[3][1];
  out.z += m.m[3][2];
  return out;
}

bool Vector3AreParallel(const Vector3& a, const Vector3& b) {
  Vector3 na = a, nb = b;
  na.Normalize();
  nb.Normalize();
  // The tolerance applies to the cosine, which allows an angle of about 1.4e-5 radians. Null
  // vectors, and those too short for Normalize, generally fail the test because their dot product
  // stays near 0.
  return std::fabs(std::fabs(na.Dot(nb)) - 1.0) <= 1e-10;
}

Vector3& Vector3Set(Vector3& v, double x, double y, double z) { return v.Set(x, y, z); }

void Vector3Add(const Vector3& a, const Vector3& b, Vector3& out) { out.Set(a.x + b.x, a.y + b.y, a.z + b.z); }

void Vector3Subtract(const Vector3& a, const Vector3& b, Vector3& out) { out.Set(a.x - b.x, a.y - b.y, a.z - b.z); }

Vector3& Vector3Between(Vector3& out, const Vector3& a, const Vector3& b) {
  Vector3Subtract(b, a, out);
  return out;
}

void Vector3MultiplyAdd(const Vector3& a, const Vector3& b, double s, Vector3& out) {
  out.Set(a.x * s + b.x, a.y * s + b.y, a.z * s + b.z);
}

void Vector3Scaled(const Vector3& v, double s, Vector3& out) {
  // Negation gives the same numbers as multiplying by -1.
  if (s == -1.0)
    out.Set(-v.x, -v.y, -v.z);
  else
    out.Set(v.x * s, v.y * s, v.z * s);
}

void Vector3MultiplyComponents(const Vector3& a, const Vector3& b, Vector3& out) {
  out.Set(a.x * b.x, a.y * b.y, a.z * b.z);
}

double Vector3Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void Vector3Cross(const Vector3& a, const Vector3& b, Vector3& out) {
  out.Set(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

double Vector3Length(const Vector3& v) { return std::sqrt(Vector3Dot(v, v)); }

double Vector3Normalize(Vector3& v) {
  const double squared = Vector3Dot(v, v);
  // Written as a negated comparison so that NaN also returns 0 and leaves v unchanged. For (3, 0,
  // 4) the function returns 5 and v becomes (0.6, 0, 0.8).
  if (!(squared > 0.0)) return 0.0;
  const double length = std::sqrt(squared);
  v.Set(v.x / length, v.y / length, v.z / length);
  return length;
}

double Vector3Distance(const Vector3& a, const Vector3& b) {
  Vector3 d;
  Vector3Subtract(a, b, d);
  return Vector3Length(d);
}

// Exact comparison without tolerance: 0 equals -0, and a vector with a NaN component differs even
// from itself.
bool Vector3Equal(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace Atlas
