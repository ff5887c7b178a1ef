// Scattered points: spacing, bounds, the two-point disc and fixed seeds.
#include "base/math/random_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

using Atlas::RandomDiscPoints;
using Atlas::RandomSquarePoints;

double Squared(double ax, double ay, double bx, double by) { return (ax - bx) * (ax - bx) + (ay - by) * (ay - by); }

// The spacing covers half the disc, close to what random placing can fill:
// the first half of the points always finds room, the last ones may take
// the farthest of their capped trials.
TEST(RandomPoints, DiscPointsStartAtTheCentreKeepTheirSpacingAndStayInTheDisc) {
  for (std::int32_t n : {1, 5, 20, 60}) {
    SCOPED_TRACE(n);
    const auto points = RandomDiscPoints(n, 1.0, 7);
    ASSERT_EQ(points.size(), std::size_t(n));
    EXPECT_EQ(points[0].radius, 0);
    EXPECT_EQ(points[0].upper, 1);
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_LE(std::fabs(points[i].radius), 1.0);
      if (n > 5 && i >= points.size() / 2) continue;
      const double xi = points[i].radius * std::cos(points[i].angle), yi = points[i].radius * std::sin(points[i].angle);
      for (std::size_t j = 0; j < i; ++j) {
        const double xj = points[j].radius * std::cos(points[j].angle), yj = points[j].radius * std::sin(points[j].angle);
        EXPECT_GT(Squared(xi, yi, xj, yj), 2.0 / n) << i << " " << j;
      }
    }
  }
  // Two points: the second cannot lie inside, so it lies on the rim.
  const auto two = RandomDiscPoints(2, 1.0, 3);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(std::fabs(two[1].radius), 1.0);
  EXPECT_TRUE(RandomDiscPoints(0, 1.0, 3).empty());
  EXPECT_TRUE(RandomDiscPoints(-4, 1.0, 3).empty());
}

TEST(RandomPoints, SquarePointsStayInTheSquareAndOneSeedGivesOnePattern) {
  const auto a = RandomSquarePoints(30, 2.0, 11), b = RandomSquarePoints(30, 2.0, 11), c = RandomSquarePoints(30, 2.0, 12);
  ASSERT_EQ(a.size(), 30u);
  EXPECT_EQ(a[0].x, 0);
  EXPECT_EQ(a[0].z, 0);
  bool differs = false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_LE(std::fabs(a[i].x), 2.0);
    EXPECT_LE(std::fabs(a[i].z), 2.0);
    EXPECT_EQ(a[i].x, b[i].x);
    EXPECT_EQ(a[i].z, b[i].z);
    differs = differs || a[i].x != c[i].x;
  }
  EXPECT_TRUE(differs) << "another seed, another pattern";
}

TEST(RandomPoints, ACrowdedSetIsStillCompleted) {
  // Far more points than fit at the spacing: the capped trials place each.
  EXPECT_EQ(RandomDiscPoints(1000, 1.0, 5).size(), 1000u);
  EXPECT_EQ(RandomSquarePoints(1000, 1.0, 5).size(), 1000u);
}

}  // namespace

namespace {

// The scatter patterns draw from rand: the seed is the test's.
TEST(ScatterPatterns, CentreFirstSpacingKeptAndUnmeetableCountsEnd) {
  std::srand(5);
  for (const auto& disc : {Atlas::ScatterDisc(1, 2.0), Atlas::ScatterDisc(9, 2.0)}) {
    EXPECT_EQ(disc[0].angle, 0);
    EXPECT_EQ(disc[0].radius, 0);
    EXPECT_EQ(disc[0].upper, 0);
  }
  EXPECT_EQ(Atlas::ScatterDisc(1, 2.0).size(), 1u);
  const auto one = Atlas::ScatterSquare(1, 2.0);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].x, 0);
  EXPECT_EQ(one[0].z, 0);
  for (unsigned seed : {1u, 2u, 3u}) {
    std::srand(seed);
    const auto square = Atlas::ScatterSquare(16, 1.0);
    ASSERT_EQ(square.size(), 16u);
    for (std::size_t i = 0; i < square.size(); ++i) {
      EXPECT_LE(std::fabs(square[i].x), 1.0);
      EXPECT_LE(std::fabs(square[i].z), 1.0);
      for (std::size_t j = 0; j < i; ++j)
        EXPECT_GT(Squared(square[i].x, square[i].z, square[j].x, square[j].z), 0.125) << seed << ": " << i << " " << j;
    }
    const auto disc = Atlas::ScatterDisc(12, 1.0);
    ASSERT_EQ(disc.size(), 12u);
    bool upper = false, lower = false;
    for (const auto& p : disc) upper |= p.upper == 1, lower |= p.upper == 0;
    EXPECT_TRUE(upper && lower);
  }
  // Two disc points: no place is far enough, yet the pattern ends.
  const auto two = Atlas::ScatterDisc(2, 1.0);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_LE(std::fabs(two[1].radius), 1.0);
  EXPECT_TRUE(Atlas::ScatterSquare(0, 1.0).empty());
  EXPECT_TRUE(Atlas::ScatterDisc(-3, 1.0).empty());
}

}  // namespace

namespace {

// Counts and radii at their edges: every pattern ends with its count of
// points (none for counts below 1), the first at the centre; a radius of 0
// puts every point there.
TEST(ScatterPatterns, EdgeCountsAndRadiiEnd) {
  const double nan = std::nan(""), inf = INFINITY;
  struct Case {
    std::int32_t n;
    double r;
  } cases[] = {{0, 1}, {-1, 1}, {INT32_MIN, 1}, {1, nan}, {1, 0}, {2, 0}, {2, nan}, {2, inf},
               {5, 0}, {5, nan}, {5, -1}, {5, inf}, {3, 1e-300}, {3, 1e300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " points, radius " << c.r);
    std::srand(7);
    const auto disc = Atlas::ScatterDisc(c.n, c.r);
    const auto square = Atlas::ScatterSquare(c.n, c.r);
    const std::size_t count = std::size_t(std::max(c.n, 0));
    ASSERT_EQ(disc.size(), count);
    ASSERT_EQ(square.size(), count);
    if (count == 0) continue;
    EXPECT_EQ(disc[0].radius, 0);
    EXPECT_EQ(square[0].x, 0);
    EXPECT_EQ(square[0].z, 0);
    if (c.r == 0)
      for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(disc[i].radius, 0);
        EXPECT_EQ(square[i].x, 0);
        EXPECT_EQ(square[i].z, 0);
      }
  }
}

}  // namespace
