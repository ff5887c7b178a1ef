// The orbit trackball: where the ball ends, which way a drag turns, and the
// rotation checked against one built independently from a quaternion.
#include "animator/scene/arcball.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/math/matrix.h"

using Atlas::Matrix4;

namespace {

// 200 wide, 100 high, centred on (v 150, h 200): half the diagonal is
// sqrt(100^2 + 50^2).
const FWRect kBounds(100, 100, 300, 200);  // left, top, right, bottom
const double kRadius = std::sqrt(100.0 * 100 + 50.0 * 50);

Matrix4 Prior() {
  Matrix4 m;
  Atlas::MatrixFromAxisAngle(m, 1, 2, 3, 0.7);
  return m;
}

void ExpectEqual(const Matrix4& a, const Matrix4& b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(a.m[r][c], b.m[r][c]) << r << "," << c;
}

bool IsIdentity(const Matrix4& m) { return m.Equals(Matrix4()); }

// The ball point under a mouse point, as the trackball defines it.
void BallPoint(FWPoint p, double out[3]) {
  out[0] = (200.0 - p.h) / kRadius;
  out[1] = (p.v - 150.0) / kRadius;
  out[2] = std::sqrt(std::max(0.0, 1 - out[0] * out[0] - out[1] * out[1]));
}

// The rotation carrying unit vector a onto unit vector b as a quaternion
// (w, x, y, z) = (a.h, a x h) with h the half-way vector, then the matrix of
// that quaternion.
Matrix4 QuaternionRotation(const double a[3], const double b[3]) {
  double h[3] = {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
  const double n = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
  for (double& c : h) c /= n;
  const double w = a[0] * h[0] + a[1] * h[1] + a[2] * h[2];
  const double x = a[1] * h[2] - a[2] * h[1];
  const double y = a[2] * h[0] - a[0] * h[2];
  const double z = a[0] * h[1] - a[1] * h[0];
  Matrix4 m;
  m.m[0][0] = 1 - 2 * (y * y + z * z), m.m[0][1] = 2 * (x * y - w * z), m.m[0][2] = 2 * (x * z + w * y);
  m.m[1][0] = 2 * (x * y + w * z), m.m[1][1] = 1 - 2 * (x * x + z * z), m.m[1][2] = 2 * (y * z - w * x);
  m.m[2][0] = 2 * (x * z - w * y), m.m[2][1] = 2 * (y * z + w * x), m.m[2][2] = 1 - 2 * (x * x + y * y);
  return m;
}

TEST(ArcballTest, NoTurnGivesThePriorOrTheIdentity) {
  const Matrix4 prior = Prior();
  const FWPoint centre(150, 200);
  const FWPoint beyond(150, 200 + std::int16_t(kRadius) + 2);  // past half the diagonal
  const struct {
    const char* name;
    FWPoint from, to;
  } cases[] = {
      {"both at the centre", centre, centre},
      {"the same point off the centre", FWPoint(120, 170), FWPoint(120, 170)},
      {"the first beyond the ball", beyond, centre},
      {"the second beyond the ball", centre, beyond},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Matrix4 out;
    out.m[0][3] = 99;  // overwritten whatever happens
    ArcballRotate(kBounds, c.from, c.to, out, &prior);
    ExpectEqual(out, prior);
    ArcballRotate(kBounds, c.from, c.to, out, nullptr);
    EXPECT_TRUE(IsIdentity(out));
  }
}

TEST(ArcballTest, ACornerLiesOnTheBallAndStillTurns) {
  Matrix4 out;
  ArcballRotate(kBounds, FWPoint(100, 100), FWPoint(150, 200), out, nullptr);
  EXPECT_FALSE(IsIdentity(out));
  // The corner lies on the rim (z = 0): a quarter turn carries it to the
  // pole, the ball point under the centre.
  double corner[3], centre[3];
  BallPoint(FWPoint(100, 100), corner);
  BallPoint(FWPoint(150, 200), centre);
  for (int r = 0; r < 3; ++r) {
    double image = 0;
    for (int k = 0; k < 3; ++k) image += out.m[r][k] * corner[k];
    // The arc sine at 1 keeps only half the digits of its argument.
    EXPECT_NEAR(image, centre[r], 1e-7) << r;
  }
}

TEST(ArcballTest, DragsThroughTheCentreTurnAboutTheAxisAcrossThem) {
  const struct {
    const char* name;
    FWPoint from, to;
    int axis;  // the one component of the axis that is not zero
  } cases[] = {
      {"horizontal", FWPoint(150, 170), FWPoint(150, 230), 1},
      {"vertical", FWPoint(120, 200), FWPoint(180, 200), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Matrix4 out;
    ArcballRotate(kBounds, c.from, c.to, out, nullptr);
    ASSERT_FALSE(IsIdentity(out));
    // The axis is what the rotation keeps: its entry on the diagonal is 1,
    // and the rows and columns through it are otherwise zero.
    EXPECT_NEAR(out.m[c.axis][c.axis], 1, 1e-12);
    for (int k = 0; k < 3; ++k) {
      if (k == c.axis) continue;
      EXPECT_NEAR(out.m[c.axis][k], 0, 1e-12);
      EXPECT_NEAR(out.m[k][c.axis], 0, 1e-12);
      EXPECT_LT(out.m[k][k], 1 - 1e-6);
    }
  }
}

TEST(ArcballTest, TheTurnMatchesAQuaternionAndIsOrthonormal) {
  const Matrix4 prior = Prior();
  const std::pair<FWPoint, FWPoint> drags[] = {
      {FWPoint(140, 190), FWPoint(160, 215)},
      {FWPoint(110, 130), FWPoint(130, 170)},
      {FWPoint(190, 280), FWPoint(175, 240)},
  };
  for (const auto& [from, to] : drags) {
    double p[3], q[3];
    BallPoint(from, p);
    BallPoint(to, q);
    const Matrix4 expected = QuaternionRotation(p, q);
    Matrix4 alone, applied;
    ArcballRotate(kBounds, from, to, alone, nullptr);
    ArcballRotate(kBounds, from, to, applied, &prior);
    Matrix4 product;
    Atlas::MatrixMultiply(expected, prior, product);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(alone.m[r][c], expected.m[r][c], 1e-12) << r << "," << c;
        EXPECT_NEAR(applied.m[r][c], product.m[r][c], 1e-12) << r << "," << c;
        double dot = 0;  // rows r and c of the drag
        for (int k = 0; k < 3; ++k) dot += alone.m[r][k] * alone.m[c][k];
        EXPECT_NEAR(dot, r == c ? 1 : 0, 1e-12);
      }
    }
  }
}

TEST(ArcballTest, TheOutputMayBeThePrior) {
  Matrix4 m = Prior();
  Matrix4 expected;
  ArcballRotate(kBounds, FWPoint(140, 190), FWPoint(160, 215), expected, &m);
  ArcballRotate(kBounds, FWPoint(140, 190), FWPoint(160, 215), m, &m);
  ExpectEqual(m, expected);
}

}  // namespace
