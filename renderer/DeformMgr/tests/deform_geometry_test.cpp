// The deformer geometry routines.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "renderer/DeformMgr/source/DeformGeometry.h"

namespace {

TEST(DeformGeometryTest, BinomialAndBernsteinWeights) {
  // The arguments run n, then k; a k above n yields 1 here.
  EXPECT_EQ(BinomialCoefficient(3, 5), 1.0);
  EXPECT_EQ(BinomialCoefficient(4, 2), 6.0);
  EXPECT_EQ(BinomialCoefficient(12, 6), 924.0);
  // At t = 0 the weight of k = 0 must still be 1, so 0 to the power 0 has to count as 1. At t =
  // 0.5 the k = 1 weight is 3 · 0.5 · 0.25 = 0.375.
  EXPECT_EQ(BernsteinWeight(3, 0, 0), 1.0);
  EXPECT_EQ(BernsteinWeight(3, 3, 0), 0.0);
  EXPECT_DOUBLE_EQ(BernsteinWeight(3, 1, 0.5), 0.375);
  // The weights of one degree sum to 1 at any t, the library power included.
  double sum = 0;
  for (int k = 0; k <= 5; ++k) sum += BernsteinWeight(5, k, 0.3);
  EXPECT_NEAR(sum, 1.0, 1e-12);
}

TEST(DeformGeometryTest, VectorsAnglesAndTolerance) {
  double zero[3] = {0, 0, 0};
  VectorSetLength(zero, 5);
  EXPECT_EQ(zero[0] + zero[1] + zero[2], 0.0);
  double v[3] = {3, 0, 4};
  VectorSetLength(v, 10);
  EXPECT_DOUBLE_EQ(v[0], 6);
  EXPECT_DOUBLE_EQ(v[2], 8);
  // The angle runs from the second argument's axis towards the first's and is wrapped to be
  // non-negative: -π/2 becomes 3π/2.
  EXPECT_DOUBLE_EQ(AngleOfVector(-1, 0), 3 * std::numbers::pi / 2);
  EXPECT_GE(AngleOfVector(-1e-9, 1), 0.0);
  const double lo[3] = {0, 0, 0}, hi[3] = {5, 20, 1};
  // A thousandth of the longest side, 20.
  EXPECT_DOUBLE_EQ(RegionTolerance(lo, hi), 0.02);
  const double nanLo[3] = {NAN, 0, 0}, nanHi[3] = {1, 0, 0};
  EXPECT_EQ(RegionTolerance(nanLo, nanHi), 0.0);
}

TEST(DeformGeometryTest, PerpendicularVectorAndBoxSides) {
  struct Case {
    double v[3];
  } cases[] = {{{1, 2, 3}}, {{0, 2, 3}}, {{0, 0, -4}}};
  for (const Case& c : cases) {
    double t[3];
    PerpendicularVector(c.v, 2.0, t);
    EXPECT_NEAR(t[0] * c.v[0] + t[1] * c.v[1] + t[2] * c.v[2], 0.0, 1e-12);
    EXPECT_NEAR(VectorLength(t), 2.0, 1e-12);
  }
  const double none[3] = {0, 0, 0};
  // Filled with 9s, so that a zero length proves the zeros were written.
  double t[3] = {9, 9, 9};
  PerpendicularVector(none, 1.0, t);
  EXPECT_EQ(VectorLength(t), 0.0);

  // Each mask bit turns on one side test, from the low bit up: x low, x high, y low, y high, z
  // low. Mask 0 tests nothing, so this outside point passes.
  const double lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1}, p[3] = {2, 0.5, -1};
  EXPECT_TRUE(CoordInBounds(p, lo, hi, 0));
  EXPECT_TRUE(CoordInBounds(p, lo, hi, 0b001101));   // x >= 0, y both sides
  EXPECT_FALSE(CoordInBounds(p, lo, hi, 0b000010));  // x <= 1
  EXPECT_FALSE(CoordInBounds(p, lo, hi, 0b010000));  // z >= 0
}

TEST(DeformGeometryTest, TransformsFollowRowVectors) {
  Atlas::Matrix4 m;
  m.m[3][0] = 5;  // translation
  m.m[0][1] = 1;  // x feeds y
  double p[3] = {1, 0, 0}, d[3] = {1, 0, 0};
  MatrixTransformPoint(m, p);
  MatrixTransformDirection(m, d);
  // 1 · 1 + 5; the direction skips the translation row and keeps its 1.
  EXPECT_EQ(p[0], 6);
  EXPECT_EQ(p[1], 1);
  EXPECT_EQ(d[0], 1);
  EXPECT_EQ(d[1], 1);
}

}  // namespace
