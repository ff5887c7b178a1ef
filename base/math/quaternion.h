#pragma once
// Quaternions.  QuaternionD stores x, y, z, w (vector part first) and is not
// kept normalised.  For a unit quaternion, ToMatrix gives the row-vector
// matrix of its rotation, and the product a·b has the matrix
// ToMatrix(a)·ToMatrix(b): rotate by a, then by b.
#include "base/math/matrix4.h"
#include "base/math/vector3.h"

namespace Atlas {

struct EulerAngles;

struct QuaternionD {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double w = 1.0;

  constexpr QuaternionD() = default;
  constexpr QuaternionD(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}
  // The quaternion of the angles' rotation.
  explicit QuaternionD(const EulerAngles& angles);
  // The rotation by `angle` about `axis` (see SetAxisAngle).
  static QuaternionD FromAxisAngle(double angle, const Vector3& axis);

  // A right-handed rotation by `angle` about `axis` (any length); the identity
  // for an axis of squared length 1e-10 or less.
  QuaternionD& SetAxisAngle(const Vector3& axis, double angle);
  // The rotation turning a into b; a half turn about a perpendicular axis for
  // opposite vectors; the identity for parallel or null ones.
  QuaternionD& SetRotationBetween(const Vector3& a, const Vector3& b);
  // The rotation part of m.
  QuaternionD& FromMatrix(const Matrix4& m);
  // out := the rotation matrix; divided by the norm, so any non-zero
  // quaternion gives a rotation; the identity for a zero quaternion.
  void ToMatrix(Matrix4& out) const;

  // this := this·q.
  QuaternionD& MultiplyBy(const QuaternionD& q);
  // out := a·b (out may be a or b).
  static QuaternionD& Multiply(QuaternionD& out, const QuaternionD& a, const QuaternionD& b);
  static QuaternionD& Sum(QuaternionD& out, const QuaternionD& a, const QuaternionD& b);

  double Length() const;
  // Divides by the norm when it exceeds 1e-20.
  QuaternionD& Normalize();
  // v := v rotated by this (v·ToMatrix).
  void RotateVector(Vector3& v) const;
  // Turns a unit quaternion further by delta radians about its own axis.
  QuaternionD& AddAngle(float delta);
};

inline constexpr QuaternionD kIdentityQuaternionD{};

// Single-precision quaternion record (x, y, z, w), the identity by default.
struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;
};

inline constexpr Quaternion kIdentityQuaternion{};

// The w-first layout of the matrix module's quaternion functions.
struct QuaternionWXYZ {
  double w = 1.0;
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

// out := the rotation matrix of q (unit length expected).
void QuaternionToMatrix(const QuaternionWXYZ& q, Matrix4& out);
// q := the quaternion of the rotation in m.
void MatrixToQuaternion(const Matrix4& m, QuaternionWXYZ& q);

}  // namespace Atlas
