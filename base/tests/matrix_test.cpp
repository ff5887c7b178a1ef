/*
 * Runs the matrix helpers on small inputs whose results can be worked out by hand, and compares
 * entries or transformed points, with a tolerance where rounding enters. Points are row vectors,
 * so the left factor of a product acts first and translation sits in row 3. A fresh Matrix4 is the
 * identity, which the tests rely on when they chain helpers onto it or set a few entries. Euler
 * tests build a matrix from an order and three angles, decompose it, then compare angles where
 * they are unique and rebuilt matrices where they are not.
 */
#include "base/math/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "base/math/rotation_order.h"
#include "base/tests/math_test_util.h"

namespace Atlas {
namespace {

using testing::MatricesNear;
using testing::SampleAffine;
constexpr double kPi = std::numbers::pi;

// Returns the mapped point by value so it can be used in an expression. Translation counts, which
// the product and camera tests depend on.
Vector3 Transformed(const Vector3& p, const Matrix4& m) {
  Vector3 out;
  Vector3TransformedPoint(out, p, m);
  return out;
}

// A quarter turn must carry X to Y, Y to Z and Z to X; the opposite handedness would give -1
// instead of 1. The tolerance is needed because the cosine of the rounded kPi / 2 is about 6e-17,
// not zero.
TEST(Matrix, AxisRotationsAreRightHandedForRowVectors) {
  struct Case {
    void (*rotate)(Matrix4&, double);
    Vector3 from, to;
  };
  const Case cases[] = {
      {MatrixRotateZ, {1, 0, 0}, {0, 1, 0}},
      {MatrixRotateX, {0, 1, 0}, {0, 0, 1}},
      {MatrixRotateY, {0, 0, 1}, {1, 0, 0}},
  };
  for (const auto& c : cases) {
    Matrix4 m;
    c.rotate(m, kPi / 2);
    const Vector3 p = Transformed(c.from, m);
    EXPECT_NEAR(p.x, c.to.x, 1e-15);
    EXPECT_NEAR(p.y, c.to.y, 1e-15);
    EXPECT_NEAR(p.z, c.to.z, 1e-15);
  }
}

// The origin tells the two orders apart: turning first would leave it in place and the move would
// then end at (1,0,0), not (0,1,0).
TEST(Matrix, ProductAppliesTheLeftOperandFirst) {
  Matrix4 move, turn, both;
  MatrixTranslate(move, 1, 0, 0);
  MatrixRotateZ(turn, kPi / 2);
  MatrixMultiply(move, turn, both);
  const Vector3 p = Transformed({0, 0, 0}, both);  // moved to (1,0,0), then turned to (0,1,0)
  EXPECT_NEAR(p.x, 0, 1e-15);
  EXPECT_NEAR(p.y, 1, 1e-15);

  // Aliased outputs and the in-place forms agree.
  Matrix4 a = SampleAffine(), b = turn, expected;
  MatrixMultiply(a, b, expected);
  Matrix4 aliased = a;
  // The output is also the left input, so a product that stored entries as it went would read
  // overwritten values for the later columns of a row.
  MatrixMultiply(aliased, b, aliased);
  EXPECT_TRUE(aliased.Equals(expected));
  Matrix4 post = a;
  MatrixPostMultiply(post, b);
  EXPECT_TRUE(post.Equals(expected));
  Matrix4 pre = b;
  // Starts from b and puts a on the left, giving a·b again, whereas the post form starts from a.
  MatrixPreMultiply(pre, a);
  EXPECT_TRUE(pre.Equals(expected));
  Matrix4 member;
  Matrix4::Multiply(member, a, b);
  EXPECT_TRUE(member.Equals(expected));
}

// Picks the angles of each order's slots so that the middle rotation is away
// from the singular configurations.
struct EulerCase {
  int order;
  double x, y, z;
};

// The middle slot is y for orders 1, 6, 7 and 12, z for 2, 4, 8 and 10, and x for the rest. It
// stays within ±π/2 for orders 1-6 and between 0 and π for 7-12, and the outer angles stay within
// ±π. Outside these ranges another triple describes the same rotation, and comparing angles would
// fail.
const EulerCase kEulerCases[] = {
    {1, 0.3, -0.7, 2.5},  {2, -1.2, 0.4, -0.6},  {3, 0.9, 2.8, -1.4},  {4, 2.2, -0.5, 1.1},
    {5, -0.4, 1.3, 0.2},  {6, 1.7, 0.6, -2.9},   {7, 0.3, 1.2, -2.1},  {8, -1.1, 2.9, 0.8},
    {9, 0.7, -0.4, 2.6},  {10, -2.3, 1.5, 1.9},  {11, 0.2, -1.7, 0.6}, {12, 2.7, 0.5, -0.9},
};

TEST(RotationOrder, DecomposeInvertsRotateEulerForEveryOrder) {
  // Must be the same rounded factor the decomposition uses. The closer value 57.2957795 would
  // shift 2.5 radians by about 1.7e-6 degrees, far beyond the 1e-9 tolerance.
  constexpr double toDegrees = 57.295780181884766;
  for (const auto& c : kEulerCases) {
    Matrix4 m;
    MatrixRotateEuler(m, c.order, c.x, c.y, c.z);
    // Scale (applied first) and translation do not disturb the angles.
    m.Scale(2, 0.5, 3);
    MatrixTranslate(m, 4, 5, 6);
    double x = 0, y = 0, z = 0;
    MatrixDecompose(m, c.order, x, y, z);
    EXPECT_NEAR(x, c.x * toDegrees, 1e-9) << "order " << c.order;
    EXPECT_NEAR(y, c.y * toDegrees, 1e-9) << "order " << c.order;
    EXPECT_NEAR(z, c.z * toDegrees, 1e-9) << "order " << c.order;
  }
}

TEST(RotationOrder, SequenceFollowsTheOrderTable) {
  // Each order against its axis rotations applied one by one, with the
  // angle slots (x, y, z) = (0.1, 0.2, 0.3).
  using Rotate = void (*)(Matrix4&, double);
  // Axes are listed in the order they are applied, each with its angle. When an axis repeats, its
  // last turn takes the slot of the unused axis: YZY uses y = 0.2, z = 0.3, then x = 0.1.
  struct Case {
    int order;
    Rotate axes[3];
    double angles[3];
  };
  const Case cases[] = {
      {kRotateXZY, {MatrixRotateX, MatrixRotateZ, MatrixRotateY}, {0.1, 0.3, 0.2}},
      {kRotateZXY, {MatrixRotateZ, MatrixRotateX, MatrixRotateY}, {0.3, 0.1, 0.2}},
      {kRotateYZY, {MatrixRotateY, MatrixRotateZ, MatrixRotateY}, {0.2, 0.3, 0.1}},
      {kRotateZYZ, {MatrixRotateZ, MatrixRotateY, MatrixRotateZ}, {0.3, 0.2, 0.1}},
  };
  for (const auto& c : cases) {
    Matrix4 expected, m;
    for (int i = 0; i < 3; ++i) c.axes[i](expected, c.angles[i]);
    MatrixRotateEuler(m, c.order, 0.1, 0.2, 0.3);
    // Zero tolerance demands the same rounding as the chained axis calls, not just the same
    // rotation.
    EXPECT_TRUE(MatricesNear(m, expected, 0)) << "order " << c.order;
  }

  Matrix4 unchanged = SampleAffine();
  // 13 is past the last order. Starting from a non-identity matrix shows that the call neither
  // rotates nor resets it.
  MatrixRotateEuler(unchanged, 13, 1, 2, 3);
  EXPECT_TRUE(unchanged.Equals(SampleAffine()));
}

// A reflection has no Euler angles of its own. Negating all nine entries of R·diag(-1, 1, 1) gives
// R·diag(1, -1, -1), which is R followed by a half turn about X. Matrices are compared because the
// resulting angles may leave the unique ranges.
TEST(RotationOrder, MirroredMatrixDecomposesAsAHalfTurnAboutX) {
  for (const auto& c : kEulerCases) {
    Matrix4 r;
    MatrixRotateEuler(r, c.order, c.x, c.y, c.z);
    Matrix4 mirrored = r;
    MatrixScale(mirrored, -1, 1, 1);  // R·diag(-1, 1, 1)
    double x, y, z;
    MatrixDecompose(mirrored, c.order, x, y, z);
    constexpr double toRadians = 1 / 57.295780181884766;
    Matrix4 rebuilt;
    MatrixRotateEuler(rebuilt, c.order, x * toRadians, y * toRadians, z * toRadians);
    Matrix4 expected = r;
    MatrixRotateX(expected, kPi);
    EXPECT_TRUE(MatricesNear(rebuilt, expected, 1e-9)) << "order " << c.order;
  }
}

TEST(RotationOrder, RoundingPastOneIsClamped) {
  // A half turn about Y for order 7 puts m00 at -1; nudge it past.
  Matrix4 m;
  MatrixRotateY(m, kPi);
  // Doubles just beyond 1 are 2.2e-16 apart, so 1e-15 really passes the limit, and an arc cosine
  // of this entry would be NaN.
  m.m[0][0] = -1 - 1e-15;
  m.m[1][1] = 1 + 1e-15;
  double x, y, z;
  MatrixDecompose(m, kRotateXYX, x, y, z);
  EXPECT_FALSE(std::isnan(x) || std::isnan(y) || std::isnan(z));
  EXPECT_NEAR(y, kPi * 57.295780181884766, 1e-6);

}

TEST(RotationOrder, SingularConfigurationsStillReproduceTheRotation) {
  // Middle angles where the outer axes line up: ±90 degrees for orders 1-6,
  // 0 and 180 for orders 7-12.  Only the outer sum is defined there; the
  // decomposition must still describe the same rotation.
  constexpr double toRadians = 1 / 57.295780181884766;
  for (int order = 1; order <= 12; ++order) {
    const double middles[2] = {order <= 6 ? kPi / 2 : 0.0, order <= 6 ? -kPi / 2 : kPi};
    for (double middle : middles) {
      double angles[3] = {0.4, 0.4, 0.4};
      // Finds the slot holding the middle rotation, the one that makes the order singular. Order 1
      // with the first middle angle thus becomes (0.4, π/2, 0.4).
      const int middleSlot = order == 1 || order == 6 || order == 7 || order == 12 ? 1
                             : order == 2 || order == 4 || order == 8 || order == 10 ? 2
                                                                                      : 0;
      angles[middleSlot] = middle;
      Matrix4 m;
      MatrixRotateEuler(m, order, angles[0], angles[1], angles[2]);
      double x, y, z;
      MatrixDecompose(m, order, x, y, z);
      Matrix4 rebuilt;
      MatrixRotateEuler(rebuilt, order, x * toRadians, y * toRadians, z * toRadians);
      // Looser than the other round trips because sine and cosine are flat at their extremes: an
      // entry off by 1e-16 can move the recovered angle by about 1e-8.
      EXPECT_TRUE(MatricesNear(rebuilt, m, 1e-6)) << "order " << order << " middle " << middle;
    }
  }
}

TEST(MatrixInvert, InvertsGeneralAndAffineMatrices) {
  Matrix4 general = SampleAffine();
  // Nonzero entries in the last column rule out any shortcut that assumes it is (0, 0, 0, 1).
  general.m[0][3] = 0.25;  // not affine
  general.m[2][3] = -0.5;
  for (const Matrix4& m : {SampleAffine(), general}) {
    Matrix4 inverse;
    ASSERT_TRUE(MatrixInvert(m, inverse));
    Matrix4 product;
    MatrixMultiply(m, inverse, product);
    EXPECT_TRUE(MatricesNear(product, kIdentityMatrix4, 1e-12));
    MatrixMultiply(inverse, m, product);
    EXPECT_TRUE(MatricesNear(product, kIdentityMatrix4, 1e-12));

    Matrix4 inPlace = m;
    // Input and output are the same object, so the source must be read in full before results are
    // stored over it.
    ASSERT_TRUE(MatrixInvert(inPlace, inPlace));
    EXPECT_TRUE(inPlace.Equals(inverse));
    Matrix4 member = m;
    ASSERT_TRUE(member.Invert());
    EXPECT_TRUE(member.Equals(inverse));
  }
}

TEST(MatrixInvert, OrthonormalInverseIsTheTranspose) {
  Matrix4 r;
  MatrixRotateEuler(r, kRotateYZX, 0.4, -1.3, 2.1);
  Matrix4 inverse, transpose;
  ASSERT_TRUE(MatrixInvert(r, inverse));
  MatrixTranspose(r, transpose);
  EXPECT_TRUE(MatricesNear(inverse, transpose, 1e-15));
}

// Elimination without a row exchange would divide by the zero at m00. The permutation is its own
// inverse and holds just zeros and ones, so the result can be exact.
TEST(MatrixInvert, NeedsARowExchangeForAZeroLeadingEntry) {
  Matrix4 swap;  // permutation of the first two axes: m00 is 0
  swap.m[0][0] = 0, swap.m[0][1] = 1, swap.m[1][0] = 1, swap.m[1][1] = 0;
  Matrix4 inverse;
  ASSERT_TRUE(MatrixInvert(swap, inverse));
  EXPECT_TRUE(MatricesNear(inverse, swap, 0));
}

TEST(MatrixInvert, HardScaledMatricesStayInvertible) {
  // A zero scale is stored as 1e-16 precisely so that inverses exist; on
  // either side of a rotation the inverse must still be found.
  Matrix4 turn, turnBack;
  MatrixRotateZ(turn, 0.7);
  MatrixTranspose(turn, turnBack);
  Matrix4 squash, stretch;
  MatrixScale(squash, 0, 1, 1);
  stretch.m[0][0] = 1e16;
  struct Case {
    Matrix4 m, expected;
  };
  Case cases[3];
  cases[0] = {squash, stretch};
  // The inverse of a product reverses the factors: squash·turn is undone by turnBack·stretch, and
  // turn·squash by stretch·turnBack.
  MatrixMultiply(squash, turn, cases[1].m);
  MatrixMultiply(turnBack, stretch, cases[1].expected);
  MatrixMultiply(turn, squash, cases[2].m);
  MatrixMultiply(stretch, turnBack, cases[2].expected);
  for (const Case& c : cases) {
    Matrix4 inverse;
    // The determinant is only about 1e-16, so a fixed cut-off on its size would wrongly refuse
    // these matrices.
    ASSERT_TRUE(MatrixInvert(c.m, inverse));
    // The tolerance grows with the expected entry: one near 7.6e15 may be off by about 7.6e9,
    // while entries up to 1 get 1e-6.
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(inverse.m[r][k], c.expected.m[r][k], 1e-6 * std::fmax(1.0, std::fabs(c.expected.m[r][k])));
  }
}

TEST(MatrixInvert, SingularMatricesAreReportedAndLeaveTheOutputAlone) {
  Matrix4 zeroColumn = SampleAffine();
  for (int r = 0; r < 4; ++r) zeroColumn.m[r][1] = 0;
  // Row 3 is twice row 2 minus row 1, but elimination can leave a tiny pivot instead of zero. A
  // test for exact zero could miss it, while the squashed matrices above must still pass.
  Matrix4 rankTwo;  // rows 1 2 3 / 4 5 6 / 7 8 9: dependent only up to rounding
  const double values[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) rankTwo.m[r][c] = values[r][c];
  Matrix4 projection = SampleAffine();  // flattened onto the z = 0 plane
  MatrixScale(projection, 1, 1, 1);
  for (int r = 0; r < 4; ++r) projection.m[r][2] = 0;
  Matrix4 zeroRow = SampleAffine();
  for (int c = 0; c < 4; ++c) zeroRow.m[2][c] = 0;
  Matrix4 notFinite = SampleAffine();
  // Ordered comparisons with NaN are false, so a check that asks whether a pivot is too small
  // would let this one through.
  notFinite.m[1][1] = std::numeric_limits<double>::quiet_NaN();

  for (const Matrix4& m : {zeroColumn, rankTwo, projection, zeroRow, notFinite}) {
    // Prefilled with recognisable values, so a partial write before the failure is noticed would
    // show up.
    Matrix4 out = SampleAffine();
    EXPECT_FALSE(MatrixInvert(m, out));
    EXPECT_TRUE(out.Equals(SampleAffine()));
    Matrix4 member = m;
    EXPECT_FALSE(member.Invert());
    Matrix4 normal = SampleAffine();
    EXPECT_FALSE(MatrixNormalMatrix(m, normal));
    EXPECT_TRUE(normal.Equals(SampleAffine()));
  }
}

// Normals need the inverse transpose, since (t·M)·(n·M⁻ᵀ) equals t·n. Passing both vectors through
// m would give a dot product of about -3.5 before any normalising, because m scales unevenly.
TEST(Matrix, NormalMatrixKeepsNormalsPerpendicular) {
  Matrix4 m = SampleAffine();
  Matrix4 normal;
  ASSERT_TRUE(MatrixNormalMatrix(m, normal));
  // A surface tangent and its normal stay perpendicular after transforming.
  Vector3 tangent(1, 2, 0), n(2, -1, 0.5);
  ASSERT_NEAR(tangent.Dot(n), 0, 1e-15);
  tangent.TransformDirection(m);
  n.TransformDirection(normal);
  EXPECT_NEAR(tangent.Dot(n), 0, 1e-12);
  EXPECT_EQ(normal.m[3][0], 0);
  EXPECT_EQ(normal.m[3][3], 1);
}

TEST(Matrix, ScalingReplacesZeroFactors) {
  Matrix4 m;
  MatrixScale(m, 0, 2, 3);
  EXPECT_EQ(m.m[0][0], 1e-16);
  EXPECT_EQ(m.m[1][1], 2);
  Matrix4 n;
  // This variant raises small factors to a magnitude of 1e-10 and keeps the sign: -1e-12 becomes
  // -1e-10, zero becomes the positive limit, and 5 is left alone.
  MatrixScaleNonZero(n, -1e-12, 0, 5);
  EXPECT_EQ(n.m[0][0], -1e-10);
  EXPECT_EQ(n.m[1][1], 1e-10);
  EXPECT_EQ(n.m[2][2], 5);
  Matrix4 member;
  member.Scale(0, 1, 1);
  EXPECT_EQ(member.m[0][0], 1e-16);

  // MatrixScale scales columns (after), Matrix4::Scale scales rows (before).
  Matrix4 post = SampleAffine(), pre = SampleAffine();
  // Scaling afterwards also scales the translation, so m30 goes from 3 to 6. Scaling first leaves
  // it at 3 and doubles row 0 instead.
  MatrixScale(post, 2, 1, 1);
  pre.Scale(2, 1, 1);
  EXPECT_EQ(post.m[3][0], 2 * SampleAffine().m[3][0]);
  EXPECT_EQ(pre.m[3][0], SampleAffine().m[3][0]);
  EXPECT_EQ(pre.m[0][1], 2 * SampleAffine().m[0][1]);
}

TEST(Matrix, TranslationsAfterAndAlongOwnAxes) {
  Matrix4 turn;
  MatrixRotateZ(turn, kPi / 2);
  Matrix4 after = turn;
  MatrixTranslate(after, 1, 0, 0);  // world move after the turn
  EXPECT_NEAR(after.m[3][0], 1, 1e-15);
  EXPECT_NEAR(after.m[3][1], 0, 1e-15);
  Matrix4 along = turn;
  along.Translate(1, 0, 0);  // move along the turned x axis
  EXPECT_NEAR(along.m[3][0], 0, 1e-15);
  EXPECT_NEAR(along.m[3][1], 1, 1e-15);

  double x, y, z;
  MatrixTranslationPart(SampleAffine(), x, y, z);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, -4);
  EXPECT_EQ(z, 5);
  Matrix4 t;
  MatrixSetTranslation(SampleAffine(), t);
  EXPECT_EQ(t.m[3][2], 5);
  EXPECT_EQ(t.m[0][1], 0);
  Matrix4 r;
  // Keeps the whole 3x3 block, scale included, so joining it with t restores the sample exactly.
  MatrixRotationPart(SampleAffine(), r);
  EXPECT_EQ(r.m[0][1], 0.3);
  EXPECT_EQ(r.m[3][0], 0);
  Matrix4 both;
  MatrixFromRotationAndTranslation(both, r, t);
  EXPECT_TRUE(both.Equals(SampleAffine()));
}

TEST(Matrix, ColumnsAxesAndRemapping) {
  Matrix4 m;
  // Values are listed column by column: 2 lands at [1][0] and 5 at [0][1].
  MatrixFromColumns(m, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  EXPECT_EQ(m.m[0][0], 1);
  EXPECT_EQ(m.m[1][0], 2);
  EXPECT_EQ(m.m[0][1], 5);
  EXPECT_EQ(m.m[3][3], 16);

  double x = -1, y = -1, z = -1;
  // Code 2 reads down column 1, giving 5 and 7 at its ends, while code 4 reads along row 2: 3, 7,
  // 11.
  MatrixGetAxis(m, 2, x, y, z);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(z, 7);
  MatrixGetAxis(m, 4, x, y, z);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 7);
  EXPECT_EQ(z, 11);
  MatrixGetAxis(m, 9, x, y, z);
  EXPECT_EQ(x, 3);  // unknown code writes nothing

  Matrix4 negated = m;
  MatrixRemapAxes(negated, 6);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(negated.m[r][2], -m.m[r][2]);
  Matrix4 mapped = m;
  // Code 6 negates column 2 and code 3 swaps columns 1 and 2. Columns (a, b, c) become (a, b, -c),
  // then (a, -c, b), then (a, -c, -b).
  for (int code : {6, 3, 6}) MatrixRemapAxes(mapped, code);
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(mapped.m[r][1], -m.m[r][2]);
    EXPECT_EQ(mapped.m[r][2], -m.m[r][1]);
    EXPECT_EQ(mapped.m[r][0], m.m[r][0]);
  }
  Matrix4 same = m;
  MatrixRemapAxes(same, 7);
  EXPECT_TRUE(same.Equals(m));
}

TEST(Matrix, AxisAngleAndAlignZ) {
  Matrix4 reflection;
  MatrixFromAxisAngle(reflection, 0, 0, 0, 1);
  Matrix4 expected;
  expected.m[0][0] = expected.m[1][1] = expected.m[2][2] = -1;
  EXPECT_TRUE(reflection.Equals(expected));

  // The axis-angle matrix turns by -angle for row vectors.
  Matrix4 r, z;
  // The axis has length 2, yet the result is a pure rotation, so the length must be divided out.
  MatrixFromAxisAngle(r, 0, 0, 2, 0.6);
  MatrixRotateZ(z, -0.6);
  EXPECT_TRUE(MatricesNear(r, z, 1e-15));

  Matrix4 out;
  // True means a matrix was needed to reach the direction. A direction already along +Z, or of
  // zero length, returns false and still writes the identity.
  EXPECT_TRUE(MatrixAlignZ(out, 0, 0, -5));
  EXPECT_TRUE(out.Equals(expected));
  EXPECT_FALSE(MatrixAlignZ(out, 0, 0, 2));
  EXPECT_TRUE(out.Equals(kIdentityMatrix4));
  EXPECT_FALSE(MatrixAlignZ(out, 0, 0, 0));
  EXPECT_TRUE(out.Equals(kIdentityMatrix4));
  ASSERT_TRUE(MatrixAlignZ(out, 1, -2, 3));
  const Vector3 p = Transformed({0, 0, 1}, out);
  const double n = std::sqrt(14.0);
  EXPECT_NEAR(p.x, 1 / n, 1e-15);
  EXPECT_NEAR(p.y, -2 / n, 1e-15);
  EXPECT_NEAR(p.z, 3 / n, 1e-15);
}

TEST(Matrix, LookAtMakesACameraLookingDownMinusZ) {
  Matrix4 view;
  MatrixLookAt(view, 1, 2, 3, 0, -1, -1, 0, 1, 0);
  // The eye goes to the origin and a point ahead lands on -Z.
  Vector3 eye = Transformed({1, 2, 3}, view);
  EXPECT_NEAR(eye.Length(), 0, 1e-15);
  // The eye plus the view direction (0, -1, -1), so it lies √2 ahead.
  Vector3 ahead = Transformed({1, 1, 2}, view);
  EXPECT_NEAR(ahead.x, 0, 1e-15);
  EXPECT_NEAR(ahead.y, 0, 1e-15);
  EXPECT_NEAR(ahead.z, -std::sqrt(2.0), 1e-15);
  Vector3 above = Transformed({1, 3, 3}, view);
  EXPECT_GT(above.y, 0);

  double ex, ey, ez, bx, by, bz, ux, uy, uz;
  ASSERT_TRUE(MatrixGetCameraFrame(view, ex, ey, ez, bx, by, bz, ux, uy, uz));
  EXPECT_NEAR(ex, 1, 1e-14);
  EXPECT_NEAR(ey, 2, 1e-14);
  EXPECT_NEAR(ez, 3, 1e-14);
  EXPECT_NEAR(by, 1 / std::sqrt(2.0), 1e-15);  // backward axis: minus the view direction
  EXPECT_NEAR(bz, 1 / std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(ux * ux + uy * uy + uz * uz, 1, 1e-15);

  Matrix4 degenerate;
  MatrixLookRotation(degenerate, 0, 0, 0, 0, 0, 0);
  for (const auto& row : degenerate.m)
    for (double v : row) EXPECT_FALSE(std::isnan(v));
  // The frame outputs must keep the values of the earlier successful call.
  EXPECT_FALSE(MatrixGetCameraFrame(degenerate, ex, ey, ez, bx, by, bz, ux, uy, uz));
  EXPECT_NEAR(ex, 1, 1e-14);  // untouched
}

TEST(Matrix, ScaleShearExtraction) {
  // Rows of a rotation, scaled by (2, 3, 4) and sheared.
  Matrix4 r;
  MatrixRotateEuler(r, kRotateXYZ, 0.3, 0.5, -0.2);
  Matrix4 m;
  for (int c = 0; c < 3; ++c) {
    m.m[0][c] = 2 * r.m[0][c];
    // Row 0 must be filled first. Half of it is 0.5·2 = 1 unit of the first rotation row, and
    // dividing by sy = 3 gives the shear of 1/3.
    m.m[1][c] = 3 * r.m[1][c] + 0.5 * m.m[0][c];
    m.m[2][c] = 4 * r.m[2][c];
  }
  m.m[3][0] = 7;
  double sx, sy, sz, sxy, sxz, syz;
  Matrix4 work = m;
  MatrixExtractScaleShear(work, sx, sy, sz, sxy, sxz, syz);
  EXPECT_NEAR(sx, 2, 1e-14);
  EXPECT_NEAR(sy, 3, 1e-14);
  EXPECT_NEAR(sz, 4, 1e-14);
  EXPECT_NEAR(sxy, 1.0 / 3, 1e-14);  // 0.5·sx per unit of sy
  EXPECT_NEAR(sxz, 0, 1e-14);
  EXPECT_NEAR(syz, 0, 1e-14);
  // Extraction overwrites its input with the rotation but leaves the translation row, so the
  // expected matrix needs the 7 too.
  r.m[3][0] = 7;
  EXPECT_TRUE(MatricesNear(work, r, 1e-14));

  Matrix4 ortho;
  MatrixOrthonormalize(m, ortho);
  EXPECT_TRUE(MatricesNear(ortho, r, 1e-14));
  // Plain row length would give √10, about 3.16, for row 1; 3 shows the shear is removed first.
  MatrixGetScale(m, sx, sy, sz);
  EXPECT_NEAR(sy, 3, 1e-14);

  // A reflection becomes a rotation: rows and scales are all negated.
  Matrix4 mirror;
  // With negative determinant, all rows and scales flip sign. Row 1 becomes +1 with scale -2, so
  // their product is still -2.
  MatrixScale(mirror, 1, -2, 1);
  MatrixExtractScaleShear(mirror, sx, sy, sz, sxy, sxz, syz);
  EXPECT_EQ(sx, -1);
  EXPECT_EQ(sy, -2);
  EXPECT_EQ(sz, -1);
  EXPECT_EQ(mirror.m[0][0], -1);

  // A null row gives zero scale and no NaN.
  Matrix4 flat;
  for (int c = 0; c < 3; ++c) flat.m[1][c] = 0;
  MatrixExtractScaleShear(flat, sx, sy, sz, sxy, sxz, syz);
  EXPECT_EQ(sy, 0);
  for (double v : {sx, sy, sz, sxy, sxz, syz}) EXPECT_FALSE(std::isnan(v));
}

TEST(Matrix, ComparisonsAndSmallHelpers) {
  Matrix4 a, b;
  // The limit is inclusive: a difference of exactly 1e-6 still counts as equal.
  b.m[2][1] = 1e-6;
  EXPECT_TRUE(MatrixNearlyEqual(a, b));
  EXPECT_TRUE(MatrixIsIdentity(b));
  b.m[2][1] = 1.1e-6;
  EXPECT_FALSE(MatrixNearlyEqual(a, b));
  EXPECT_FALSE(a.Equals(b));

  double x = 1, y = 2, z = 3;
  // The coordinates are both input and output, so x must not be replaced before y and z are
  // computed from it.
  TransformPointInPlace(x, y, z, SampleAffine());
  const Vector3 p = Transformed({1, 2, 3}, SampleAffine());
  EXPECT_EQ(x, p.x);
  EXPECT_EQ(y, p.y);
  EXPECT_EQ(z, p.z);

  Matrix4 m = SampleAffine();
  EXPECT_EQ(ReturnArgument(m)[5], 1.7);
  EXPECT_EQ(m.Row(3)[1], -4);

  EXPECT_EQ(ArcTangent2(0, 0), 0);
  // Differs from std::atan2, which returns +π for a positive zero over a negative number.
  EXPECT_EQ(ArcTangent2(0, -2), -kPi);
  EXPECT_DOUBLE_EQ(ArcTangent2(1, -1), 3 * kPi / 4);
  EXPECT_DOUBLE_EQ(ArcTangent2(-1, -1), -3 * kPi / 4);
  EXPECT_EQ(ArcTangent2(-3, 0), -kPi / 2);
  EXPECT_EQ(ArcTangent2(3, 0), kPi / 2);
}

// Targets hold other values beforehand, so a filler that wrote just the diagonal would fail.
TEST(Matrix, IdentityFillers) {
  Matrix4 m = SampleAffine();
  MatrixSetIdentity(m);
  EXPECT_TRUE(m.Equals(kIdentityMatrix4));
  Matrix4F f;
  f.m[1][2] = 5;
  Matrix44FSetIdentity(f);
  EXPECT_EQ(f.m[1][2], 0);
  EXPECT_EQ(f.m[3][3], 1);
  double d3[3][3] = {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}};
  Matrix33SetIdentity(d3);
  EXPECT_EQ(d3[0][0], 1);
  EXPECT_EQ(d3[0][1], 0);
  float f3[3][3] = {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}};
  Matrix33FSetIdentity(f3);
  EXPECT_EQ(f3[2][2], 1);
  EXPECT_EQ(f3[2][0], 0);
}

}  // namespace
}  // namespace Atlas
