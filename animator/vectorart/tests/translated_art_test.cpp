/*
 * Exercises paths, hulls and surfaces that share one point list: validity, growing parameters,
 * lookup, insertion, removal and closing. Paths are created under the null id in a shared id
 * space, so the fixture resets both sides around each test. The parameters used are exact in
 * binary, which lets whole vectors be compared with plain equality.
 */
#include "animator/vectorart/translated_art.h"

#include <gtest/gtest.h>

#include "animator/vectorart/tests/side_reset.h"

namespace VUZ {
namespace {

std::vector<double> parameters(const PathPointList& list) {
  std::vector<double> out;
  for (const PathPoint& p : list.pathPoints()) out.push_back(p.parameter);
  return out;
}

// Resetting at both ends keeps a test from seeing objects left by an earlier one and from leaving
// its own behind.
class VectorArtTranslatedObjects : public ::testing::Test {
 protected:
  void SetUp() override { testing::emptySides(); }
  void TearDown() override { testing::emptySides(); }
  ADiscretizedPath& newPath() { return *deref_cast<ADiscretizedPath>(ADiscretizedPath::create(Id<AObject>::NullId)); }
};

TEST_F(VectorArtTranslatedObjects, Validity) {
  ADiscretizedPath& path = newPath();
  EXPECT_FALSE(path.isValid());
  path.setStrokeColor(Color(0, 0, 0));
  EXPECT_TRUE(path.isValid());
  // isValid rejects a width of exactly 1.234. The default 1.2345 is a different value, so the
  // colour alone decided the result above.
  EXPECT_EQ(path.getStrokeWidth(), 1.2345);
  path.setStrokeWidth(1.234);
  EXPECT_FALSE(path.isValid());

  ASurface surface(Id<AObject>::NullId, true);
  EXPECT_FALSE(surface.isValid());
  // Only the third component differs from the unset colour, and that is enough to count as set.
  surface.setFillColor(Color(12.3, 45.6, 0));
  EXPECT_TRUE(surface.isValid());
}

TEST_F(VectorArtTranslatedObjects, AppendedParametersKeepGrowing) {
  const std::vector<PathPoint> range{{0, {0, 0}}, {0.5, {1, 0}}, {1, {2, 0}}};
  ADiscretizedPath& fresh = newPath();
  fresh.append(PathPoint(0, {0, 0}));
  fresh.append(range);
  EXPECT_EQ(parameters(fresh), (std::vector<double>{0, 0.5, 1}));

  // A path already at 10 continues from there, in order, for atParam's search.
  ADiscretizedPath& later = newPath();
  later.append(0, Point(-1, 0));
  later.append(10, Point(0, 0));
  // The offset is 10 - 0, so 0.5 and 1 become 10.5 and 11. The range's first point is dropped.
  later.append(range.begin(), range.end());
  EXPECT_EQ(parameters(later), (std::vector<double>{0, 10, 10.5, 11}));
  EXPECT_EQ(later.atParam(10.5)->point, Point(1, 0));

  // Fewer than two points append nothing.
  later.append(range.begin(), range.begin() + 1);
  // numSegments returns the number of stored points, here still four.
  EXPECT_EQ(later.numSegments(), 4u);

  APolyHull hull;
  hull.append(0, Point(0, 0));
  hull.append(3, Point(0, 1));
  hull.append(range);
  EXPECT_EQ(parameters(hull), (std::vector<double>{0, 3, 3.5, 4}));
}

TEST_F(VectorArtTranslatedObjects, ParametersFindAndInsert) {
  ADiscretizedPath& path = newPath();
  // The first step is ignored because an empty list starts at 0: steps 5, 1, 2 give 0, 1, 3.
  path.append(5, Point(0, 0));
  path.append(1, Point(1, 0));
  path.append(2, Point(1, 1));
  EXPECT_EQ(parameters(path), (std::vector<double>{0, 1, 3}));
  EXPECT_EQ(path.atParam(-0.1), path.afterlast());
  EXPECT_EQ(path.atParam(3.5), path.afterlast());
  EXPECT_EQ(path.atParam(1)->point, Point(1, 0));
  // Between two points the later one is found, not the nearest.
  EXPECT_EQ(path.atParam(0.5)->point, Point(1, 0));

  // 2 goes before the point at 3, 5 lies past the end and is appended, and -1 is ignored.
  path.insert(2, Point(9, 9));
  path.insert(5, Point(8, 8));
  path.insert(-1, Point(7, 7));
  path.insert(1, Point(6, 6));  // before the point of equal parameter
  EXPECT_EQ(parameters(path), (std::vector<double>{0, 1, 1, 2, 3, 5}));
  EXPECT_EQ(path[1].point, Point(6, 6));
  EXPECT_EQ(path[3].point, Point(9, 9));
  EXPECT_EQ(path.numSegments(), 6u);

  EXPECT_EQ(path.popLast().point, Point(8, 8));
  EXPECT_EQ(path.numSegments(), 5u);
  ADiscretizedPath& empty = newPath();
  EXPECT_EQ(empty.popLast().parameter, 0);
  EXPECT_EQ(empty.atParam(0), empty.afterlast());
  // Unlike append, insert keeps the given parameter even on an empty list.
  empty.insert(4, Point(1, 2));
  EXPECT_EQ(parameters(empty), (std::vector<double>{4}));
}

TEST_F(VectorArtTranslatedObjects, ClosedByCoordinatesAndHullRemoval) {
  ADiscretizedPath& path = newPath();
  path.append(0, Point(0, 0));
  path.append(1, Point(1, 0));
  EXPECT_FALSE(path.isClosed());
  path.append(1, Point(0, 0));
  // isClosed compares the first and last coordinates and does not read the close flag.
  EXPECT_FALSE(path.getClosePath());
  EXPECT_TRUE(path.isClosed());

  ASurface surface(Id<AObject>::NullId, true);
  for (double x : {1.0, 2.0, 3.0}) surface.addHull(std::vector<PathPoint>{{0, {x, 0}}, {1, {x, 1}}, {2, {0, x}}});
  // Later hulls move down one index, so the one at x = 2 becomes hull 0.
  surface.removeHull(0);
  ASSERT_EQ(surface.numHulls(), 2u);
  EXPECT_EQ(surface[0][0].point, Point(2, 0));
  EXPECT_EQ(surface[1][0].point, Point(3, 0));
}

}  // namespace
}  // namespace VUZ
