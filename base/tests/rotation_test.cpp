/*
 * Checks Euler angles and quaternions mainly through the matrices they produce, because one
 * rotation can have several angle triples and two quaternions of opposite sign. The MatrixOf
 * overloads do the conversion and MatricesNear compares the results within a given tolerance.
 * Loops over orders 1 to 12 cover every rotation order, since the middle angle and its range
 * depend on the order. Single components are compared only where the expected numbers are unique
 * or deliberately pinned.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "base/math/euler_angles.h"
#include "base/math/matrix.h"
#include "base/math/quaternion.h"
#include "base/tests/math_test_util.h"

namespace Atlas {
namespace {

using testing::MatricesNear;
constexpr double kPi = std::numbers::pi;

// ToMatrix writes nothing for order 0, so with that order this returns just the
// default-constructed matrix.
Matrix4 MatrixOf(const EulerAngles& e) {
  Matrix4 m;
  e.ToMatrix(m);
  return m;
}

Matrix4 MatrixOf(const QuaternionD& q) {
  Matrix4 m;
  q.ToMatrix(m);
  return m;
}

TEST(EulerAngles, MatrixMatchesRotateEuler) {
  for (std::int16_t order = 1; order <= 12; ++order) {
    Matrix4 expected;
    MatrixRotateEuler(expected, order, 0.4, -0.9, 1.3);
    // Tolerance 0 asks for equal elements, so both routes must do the same arithmetic and not
    // merely agree closely.
    EXPECT_TRUE(MatricesNear(MatrixOf(EulerAngles(0.4, -0.9, 1.3, order)), expected, 0)) << "order " << order;
  }
  Matrix4 untouched = testing::SampleAffine();
  EulerAngles(1, 2, 3, 0).ToMatrix(untouched);
  EXPECT_TRUE(untouched.Equals(testing::SampleAffine()));
}

TEST(EulerAngles, SetFromMatrixReproducesTheRotationIncludingSingularOnes) {
  // Each of x, y and z is somewhere at a quarter turn, at 0 and at a half turn, because each is
  // the middle angle in some order. Those are the positions where a decomposition becomes
  // singular.
  const double triples[][3] = {
      {0.4, -0.9, 1.3}, {-2.8, 0.2, 3.0}, {kPi / 2, kPi / 2, 0.3}, {0.7, -kPi / 2, -1.2}, {-kPi / 2, 0.5, kPi / 2},
      {0, 0, 0},        {kPi, 0.1, -kPi}, {1.0, kPi, -0.5},
  };
  for (std::int16_t order = 1; order <= 12; ++order) {
    for (const auto& t : triples) {
      const Matrix4 m = MatrixOf(EulerAngles(t[0], t[1], t[2], order));
      // The 9s are stale values outside both ranges checked below, so a middle angle left
      // unwritten shows up.
      EulerAngles back(9, 9, 9, order);
      back.SetFromMatrix(m);
      // The matrices are compared and not the triples: in a singular position only the sum or
      // difference of the outer angles is determined, so other numbers can be just as right.
      EXPECT_TRUE(MatricesNear(MatrixOf(back), m, 1e-9)) << "order " << order << " angles " << t[0] << " " << t[1]
                                                         << " " << t[2];
      // The field holding the middle angle follows the order: y for 1, 6, 7 and 12, z for 2, 4, 8
      // and 10, x for 3, 5, 9 and 11.
      const double middle = order <= 6 ? (order == 1 || order == 6 ? back.y : order == 2 || order == 4 ? back.z : back.x)
                                       : (order == 7 || order == 12   ? back.y
                                          : order == 8 || order == 10 ? back.z
                                                                      : back.x);
      // Orders 1 to 6 keep the middle angle within a quarter turn either side of 0, the others
      // between 0 and a half turn. The 1e-12 leaves room for rounding at the limit.
      if (order <= 6) {
        EXPECT_LE(std::fabs(middle), kPi / 2 + 1e-12);
      } else {
        EXPECT_GE(middle, 0);
        EXPECT_LE(middle, kPi);
      }
    }
  }
}

TEST(EulerAngles, SetOrderKeepsTheRotation) {
  EulerAngles e(0.3, 1.1, -2.0, kRotateZXY);
  const Matrix4 before = MatrixOf(e);
  // Each SetOrder starts from the result of the one before, yet all are held against the first
  // matrix, so errors that pile up along the chain are caught too.
  e.SetOrder(kRotateXYZ);
  EXPECT_EQ(e.order, kRotateXYZ);
  EXPECT_TRUE(MatricesNear(MatrixOf(e), before, 1e-12));
  e.SetOrder(kRotateZXY);
  EXPECT_TRUE(MatricesNear(MatrixOf(e), before, 1e-12));
  e.SetOrder(kRotateZYZ);
  EXPECT_TRUE(MatricesNear(MatrixOf(e), before, 1e-12));
}

TEST(EulerAngles, WrapAlternateAndClosest) {
  EulerAngles w(3 * kPi / 2, -3 * kPi / 2, 7 * kPi, kRotateXYZ);
  w.Wrap();
  // Whole turns are taken off: 3/2 pi - 2 pi = -pi/2, and -3/2 pi + 2 pi = pi/2. 7 pi lands on the
  // boundary, where rounding may give either sign, hence the fabs below.
  EXPECT_NEAR(w.x, -kPi / 2, 1e-15);
  EXPECT_NEAR(w.y, kPi / 2, 1e-15);
  EXPECT_NEAR(std::fabs(w.z), kPi, 1e-14);

  for (std::int16_t order = 1; order <= 12; ++order) {
    EulerAngles e(0.4, -0.9, 1.3, order), alternate;
    e.Alternate(alternate);
    EXPECT_EQ(alternate.order, order);
    EXPECT_TRUE(MatricesNear(MatrixOf(alternate), MatrixOf(e), 1e-12)) << "order " << order;
    if (order >= 7) {
      EXPECT_EQ(alternate.x, e.x);
      EXPECT_EQ(alternate.z, e.z);
    }
  }

  // A rotation passing through y = 90 degrees in order 1: the decomposition
  // flips to the alternate triple; SetClosestTo brings back the continuous one.
  const EulerAngles previous(0.2, kPi / 2 - 0.01, 0.3, kRotateXYZ);
  // With y just past a quarter turn, the decomposition yields y = pi/2 - 0.01 and moves x and z by
  // half a turn. That puts x about 3.14 away from 0.2, which the check for more than 1 detects.
  const EulerAngles next(0.2, kPi / 2 + 0.01, 0.3, kRotateXYZ);
  EulerAngles decomposed(0, 0, 0, kRotateXYZ);
  decomposed.SetFromMatrix(MatrixOf(next));
  EXPECT_GT(std::fabs(decomposed.x - next.x), 1);  // the flipped form
  decomposed.SetClosestTo(previous);
  EXPECT_NEAR(decomposed.x, next.x, 1e-9);
  EXPECT_NEAR(decomposed.y, next.y, 1e-9);
  EXPECT_NEAR(decomposed.z, next.z, 1e-9);

  // Whole turns follow the reference.
  EulerAngles turned(0.1, 0.2, 0.3, kRotateXYZ);
  // The reference lies two turns up in x and one turn down in z, so 0.1 becomes 0.1 + 4 pi and 0.3
  // becomes 0.3 - 2 pi while the rotation stays the same.
  turned.SetClosestTo(EulerAngles(0.1 + 4 * kPi, 0.2, 0.3 - 2 * kPi, kRotateXYZ));
  EXPECT_NEAR(turned.x, 0.1 + 4 * kPi, 1e-12);
  EXPECT_NEAR(turned.z, 0.3 - 2 * kPi, 1e-12);
}

TEST(EulerAngles, ComposeAndDifference) {
  const EulerAngles a(0.3, -0.4, 0.5, kRotateYXZ), b(-1.0, 0.2, 0.7, kRotateZYX);
  EulerAngles composed = a;
  composed.Compose(b);
  Matrix4 expected;
  MatrixMultiply(MatrixOf(a), MatrixOf(b), expected);
  // The result keeps the order of the left operand, although b is given in another one.
  EXPECT_EQ(composed.order, kRotateYXZ);
  EXPECT_TRUE(MatricesNear(MatrixOf(composed), expected, 1e-12));

  // The difference is taken angle by angle once b is expressed in a's order. It is not the
  // rotation leading from b to a.
  EulerAngles converted = b;
  converted.SetOrder(a.order);
  EulerAngles d;
  EulerAnglesDifference(d, a, b);
  EXPECT_NEAR(d.x, a.x - converted.x, 1e-12);
  EXPECT_NEAR(d.y, a.y - converted.y, 1e-12);
  EXPECT_NEAR(d.z, a.z - converted.z, 1e-12);

  Vector3 v(1, 2, 3), w(1, 2, 3);
  a.RotateVector(v);
  w.TransformDirection(MatrixOf(a));
  EXPECT_TRUE(Vector3Equal(v, w));
}

TEST(Quaternion, ProductMatchesMatrixProduct) {
  const QuaternionD a = QuaternionD::FromAxisAngle(0.8, Vector3(1, 2, -1));
  const QuaternionD b = QuaternionD::FromAxisAngle(-1.4, Vector3(0, 3, 1));
  QuaternionD ab;
  QuaternionD::Multiply(ab, a, b);
  Matrix4 expected;
  MatrixMultiply(MatrixOf(a), MatrixOf(b), expected);
  EXPECT_TRUE(MatricesNear(MatrixOf(ab), expected, 1e-12));
  QuaternionD inPlace = a;
  inPlace.MultiplyBy(b);
  // The in-place product must equal the three-argument one exactly, so it may not overwrite
  // components it still has to read.
  EXPECT_TRUE(MatricesNear(MatrixOf(inPlace), MatrixOf(ab), 0));

  // A positive angle turns the same way as MatrixRotateZ.
  Matrix4 z;
  MatrixRotateZ(z, 0.6);
  EXPECT_TRUE(MatricesNear(MatrixOf(QuaternionD::FromAxisAngle(0.6, Vector3(0, 0, 5))), z, 1e-15));
}

TEST(Quaternion, AxisAngleEdgeCases) {
  // The squared length of this axis is about 1e-11, which counts as no direction: the identity
  // comes back. The axis (3, 4, 0) below has length 5 and must be normalized for a unit quaternion
  // to result.
  const QuaternionD tiny = QuaternionD::FromAxisAngle(1.0, Vector3(std::sqrt(1e-11), 0, 0));
  EXPECT_EQ(tiny.w, 1);
  EXPECT_EQ(tiny.x, 0);
  EXPECT_NEAR(QuaternionD::FromAxisAngle(2.0, Vector3(3, 4, 0)).Length(), 1, 1e-15);
}

TEST(Quaternion, RotationBetweenVectors) {
  QuaternionD q;
  // Opposite vectors have a zero cross product and so no axis of their own. Any perpendicular
  // would do, but the test pins +y, giving the half turn (0, 1, 0, 0).
  q.SetRotationBetween(Vector3(1, 0, 0), Vector3(-1, 0, 0));
  EXPECT_NEAR(q.w, 0, 1e-15);
  EXPECT_NEAR(q.y, 1, 1e-15);  // the perpendicular axis (0, 1, 0)
  q.SetRotationBetween(Vector3(1, 0, 0), Vector3(2, 0, 0));
  EXPECT_EQ(q.w, 1);
  // A zero vector has no direction to turn from, so the identity is expected.
  q.SetRotationBetween(Vector3(0, 0, 0), Vector3(2, 0, 0));
  EXPECT_EQ(q.w, 1);

  const Vector3 from(1, 2, 3), to(-2, 0.5, 1);
  q.SetRotationBetween(from, to);
  Vector3 turned = from;
  q.RotateVector(turned);
  // A rotation keeps the length of from while to has another one, so only the directions can be
  // compared.
  turned.Normalize();
  Vector3 unit = to;
  unit.Normalize();
  EXPECT_NEAR(turned.x, unit.x, 1e-12);
  EXPECT_NEAR(turned.y, unit.y, 1e-12);
  EXPECT_NEAR(turned.z, unit.z, 1e-12);
}

TEST(Quaternion, MatrixConversions) {
  // ToMatrix allows for the length, so w = 2 is still the identity; the zero quaternion, with no
  // length to divide by, gives the identity as well.
  EXPECT_TRUE(MatrixOf(QuaternionD(0, 0, 0, 2)).Equals(kIdentityMatrix4));
  EXPECT_TRUE(MatrixOf(QuaternionD(0, 0, 0, 0)).Equals(kIdentityMatrix4));

  // At a half turn w is 0, so x, y and z cannot be recovered by dividing by w; the conversion
  // needs another component to start from.
  Matrix4 halfTurn;
  MatrixRotateX(halfTurn, kPi);
  QuaternionD q;
  q.FromMatrix(halfTurn);
  EXPECT_NEAR(q.x, 1, 1e-15);
  EXPECT_NEAR(q.y, 0, 1e-15);
  EXPECT_NEAR(q.z, 0, 1e-15);
  EXPECT_NEAR(q.w, 0, 1e-15);

  for (std::int16_t order = 1; order <= 12; ++order) {
    const EulerAngles e(2.9, -1.2, 0.4, order);
    const QuaternionD fromEuler(e);
    EXPECT_NEAR(fromEuler.Length(), 1, 1e-12);
    EXPECT_TRUE(MatricesNear(MatrixOf(fromEuler), MatrixOf(e), 1e-12)) << "order " << order;
    EulerAngles back(0, 0, 0, order);
    back.FromQuaternion(fromEuler);
    EXPECT_TRUE(MatricesNear(MatrixOf(back), MatrixOf(e), 1e-12)) << "order " << order;
  }

  // The w-first layout of the matrix module converts the same way.
  Matrix4 r;
  MatrixRotateEuler(r, kRotateZXY, 0.3, 2.0, -2.5);
  QuaternionWXYZ wxyz;
  MatrixToQuaternion(r, wxyz);
  Matrix4 back;
  QuaternionToMatrix(wxyz, back);
  EXPECT_TRUE(MatricesNear(back, r, 1e-12));
}

TEST(Quaternion, NormalizeSumAndAddAngle) {
  QuaternionD q(0, 0, 3, 4);
  q.Normalize();
  EXPECT_DOUBLE_EQ(q.z, 0.6);
  // A zero quaternion has no length to divide by and must stay zero instead of turning into NaN.
  QuaternionD zero(0, 0, 0, 0);
  zero.Normalize();
  EXPECT_EQ(zero.w, 0);
  QuaternionD sum;
  QuaternionD::Sum(sum, QuaternionD(1, 2, 3, 4), QuaternionD(1, 1, 1, 1));
  EXPECT_EQ(sum.x, 2);
  EXPECT_EQ(sum.w, 5);

  QuaternionD turning = QuaternionD::FromAxisAngle(0.5, Vector3(0, 1, 0));
  // The angle grows about the axis already present: 0.5 + 0.25 = 0.75 radians about y.
  turning.AddAngle(0.25f);
  const QuaternionD expected = QuaternionD::FromAxisAngle(0.75, Vector3(0, 1, 0));
  EXPECT_NEAR(turning.y, expected.y, 1e-7);
  EXPECT_NEAR(turning.w, expected.w, 1e-7);
  QuaternionD identity;
  identity.AddAngle(1.0f);  // no axis: unchanged
  EXPECT_EQ(identity.w, 1);
  QuaternionD past(0, 0, 0, 1 + 1e-16);
  past.AddAngle(0.5f);
  EXPECT_FALSE(std::isnan(past.w));
}

}  // namespace
}  // namespace Atlas
