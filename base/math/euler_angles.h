#pragma once
// Euler-angle triples with their rotation order (rotation_order.h), radians.
// An EulerAngles value's matrix is the one MatrixRotateEuler builds from the
// identity with the same order and angles.
#include <cstdint>

#include "base/math/matrix4.h"
#include "base/math/rotation_order.h"
#include "base/math/vector3.h"

namespace Atlas {

struct QuaternionD;

struct EulerAngles {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  std::int16_t order = kRotateZXY;

  constexpr EulerAngles() = default;
  constexpr EulerAngles(double x_, double y_, double z_, std::int16_t order_) : x(x_), y(y_), z(z_), order(order_) {}

  void Set(double x_, double y_, double z_, std::int16_t order_) { *this = EulerAngles(x_, y_, z_, order_); }

  // out := the rotation matrix; an order outside 1..12 leaves out untouched.
  void ToMatrix(Matrix4& out) const;
  // The angles of m's rotation part for the stored order, which is kept.
  // Middle angles lie in [-pi/2, pi/2] for orders 1-6 and [0, pi] for 7-12;
  // at the singular configurations of orders 1-6 one outer angle becomes 0.
  EulerAngles& SetFromMatrix(const Matrix4& m);
  EulerAngles& FromQuaternion(const QuaternionD& q);
  void ToQuaternion(QuaternionD& out) const;
  // v := v·ToMatrix.
  void RotateVector(Vector3& v) const;
  // this := the angles of ToMatrix(this)·m, in this order.
  EulerAngles& ComposeMatrix(const Matrix4& m);
  // this := the angles of ToMatrix(this)·ToMatrix(other), in this order.
  EulerAngles& Compose(const EulerAngles& other);
  // Converts the angles so that the rotation is unchanged, then stores the order.
  EulerAngles& SetOrder(std::int16_t newOrder);
  // Brings each angle into [-pi, pi].
  void Wrap();
  // Wraps this, then out := the other triple of the same rotation (the same
  // angles for orders 7-12), wrapped.
  void Alternate(EulerAngles& out);
  // this := this - other, other first converted to this order.
  EulerAngles& Difference(const EulerAngles& other);
  // Picks, between this triple and its alternate, moved by whole turns towards
  // the reference, the one nearest to it; keeps animation continuous.
  EulerAngles& SetClosestTo(const EulerAngles& reference);
};

// out := a, then out.Difference(b).
EulerAngles& EulerAnglesDifference(EulerAngles& out, const EulerAngles& a, const EulerAngles& b);

}  // namespace Atlas
