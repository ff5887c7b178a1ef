/*
 * Exercises the group record and its corner index list: how they grow, insert, transform and give
 * up their data. Polygons lie back to back in one flat list of corners, with a second list holding
 * where each run starts, so an insertion has to keep both in step. A corner index list can be
 * attached to give normals and texture coordinates runs of their own, which changes what the
 * per-point accessors return.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "animator/translators/group.h"

using GroupSpace::Group;

namespace {

TEST(GroupVector, SetPadsWithZeroValuesUpToTheIndex) {
  Group group;
  group.SetPoint(3, {1, 2, 3});
  ASSERT_EQ(group.points->items.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(group.points->items[i], (TW_Point3<float>{0, 0, 0}));
  EXPECT_EQ(group.points->items[3], (TW_Point3<float>{1, 2, 3}));
  // Setting an index inside the list overwrites that item and leaves the length alone.
  group.SetPoint(1, {5, 5, 5});
  EXPECT_EQ(group.points->items.size(), 4u);
  EXPECT_EQ(group.points->items[1], (TW_Point3<float>{5, 5, 5}));
}

// A count already at 0 when the list goes is a holder's fault: a destructor
// that raised for it would end the process.
TEST(GroupVectorDeathTest, DestroyingAListWhoseCountIsZero) {
  auto destroyReleased = [] {
    auto* list = new GroupSpace::GroupVector<int>;
    list->DropReference();
    delete list;
  };
#ifdef NDEBUG
  // With NDEBUG defined the deletion has to pass quietly; otherwise the process has to die with
  // this message, which is why a death test is used.
  EXPECT_NO_FATAL_FAILURE(destroyReleased());
#else
  EXPECT_DEATH(destroyReleased(), "Negative reference count");
#endif
}

TEST(Group, AListHeldElsewhereOutlivesItsGroup) {
  GroupSpace::PointList* shared;
  {
    Group group;
    group.SetPoint(0, {1, 1, 1});
    shared = group.points;
    // The extra reference is what keeps the list alive when the group's destructor gives up its
    // own; the count of 1 left afterwards belongs to this test, which then deletes the list.
    shared->AddReference();
  }
  EXPECT_EQ(shared->References(), 1);
  EXPECT_EQ(shared->items.size(), 1u);
  delete shared;
}

TEST(Group, PerPointAttributesOnlyWhenTheyAreOnePerPoint) {
  Group group;
  EXPECT_EQ(group.PointData(), nullptr);
  for (int i = 0; i < 5; ++i) {
    group.SetPoint(i, {float(i), 0, 0});
    group.SetNormal(i, {0, 0, 1});
    group.SetTexCoord(i, {0, 0, 0});
  }
  EXPECT_NE(group.PointNormalData(), nullptr);
  EXPECT_NE(group.PointTexCoordData(), nullptr);
  // No colour was ever set, so there isn't one for each of the five points.
  EXPECT_EQ(group.PointColorData(), nullptr);
  auto* corners = new GroupSpace::CornerIndexList;
  const unsigned run[3] = {0, 1, 2};
  corners->AppendPolygon(3, run);
  group.SetCornerIndices(corners);
  // There are still five normals for five points, but they now have corner runs of their own, so
  // they can't be read by point index any more.
  EXPECT_EQ(group.PointNormalData(), nullptr);
  EXPECT_NE(group.PointTexCoordData(), nullptr);  // the texture set has no runs
}

TEST(Group, PolygonRunsAndTheirAccessors) {
  Group group;
  group.AddPolygon({0, 1, 2}, {255, 1, 2, 3}, 4);
  const unsigned long quad[4] = {2, 3, 0, 1};
  // The second run follows the first directly, so the two polygons occupy corners 0 to 2 and 3 to
  // 6.
  group.AddPolygonPoints(4, quad, {}, 7);
  unsigned count = 0;
  BabelLib::Bab_ARGB color;
  int material = -1;
  const unsigned long* first = group.GetPolygon(1, &count, &color, &material);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(first[0], 2u);
  EXPECT_EQ(material, 7);
  EXPECT_EQ(group.GetPolygonSize(0), 3u);
  std::vector<unsigned long> corners;
  EXPECT_EQ(group.GetPolygonPoints(0, corners), 3u);
  EXPECT_EQ(corners, (std::vector<unsigned long>{0, 1, 2}));
  group.GetPolygonColor(0, &color);
  EXPECT_EQ(color, (BabelLib::Bab_ARGB{255, 1, 2, 3}));
  // The count covers everything from the given polygon to the end of the list: 3 + 4 = 7 corners.
  EXPECT_NE(group.GetCornersFrom(0, &count), nullptr);
  EXPECT_EQ(count, 7u);
  EXPECT_EQ(group.GetCornersFrom(2, &count), nullptr);
  group.SetAllPolygonMaterials(9);
  EXPECT_EQ(group.GetPolygonMaterial(0), 9);
  // Past the last polygon the material accessor throws, whereas GetCornersFrom above returns null.
  EXPECT_THROW(group.GetPolygonMaterial(2), std::out_of_range);
}

TEST(Group, InsertPolygonPointsEndsThePolygonsRunWithTheNewPoints) {
  Group group;
  for (int i = 0; i < 4; ++i) {
    group.SetPoint(i, {float(i), 0, 0});
    group.SetNormal(i, {0, 0, 1});
  }
  group.AddPolygon({0, 1, 2}, {}, 0);
  group.AddPolygon({2, 3, 0}, {}, 0);
  auto* corners = new GroupSpace::CornerIndexList;
  const unsigned runs[6] = {0, 1, 2, 2, 3, 0};
  corners->AppendPolygon(3, runs);
  corners->AppendPolygon(3, runs + 3);
  group.SetCornerIndices(corners);
  const TW_Point3<float> point{9, 9, 9}, normal{0, 1, 0};
  // The new point goes to the end of the point list as index 4, while that index is inserted after
  // polygon 0's last corner. Polygon 1's run then starts at 4 instead of 3.
  group.InsertPolygonPoints(0, 1, &point, &normal, nullptr, nullptr);
  EXPECT_EQ(group.polygonPoints->items, (std::vector<unsigned long>{0, 1, 2, 4, 2, 3, 0}));
  EXPECT_EQ(group.polygonStarts->items, (std::vector<unsigned>{0, 4}));
  EXPECT_EQ(group.points->items.size(), 5u);
  // The normal runs have to move in the same way, or polygon 1 would read its normals one corner
  // off.
  EXPECT_EQ(corners->normalCorners, (std::vector<unsigned>{0, 1, 2, 4, 2, 3, 0}));
  EXPECT_EQ(corners->normalStarts, (std::vector<unsigned>{0, 4}));
  // A null texture coordinate pointer adds nothing to that list.
  EXPECT_TRUE(group.texCoords->items.empty());
}

TEST(Group, BoundsOfAnEmptyListAreInverted) {
  Group group;
  TW_Point3<float> min, max;
  group.GetPointBounds(min, max);
  // The minimum starts at the largest float and the maximum at the lowest, so the first point
  // replaces both on every axis.
  EXPECT_FLOAT_EQ(min.x, 3.4028235e38f);
  EXPECT_FLOAT_EQ(max.z, -3.4028235e38f);
  group.SetPoint(0, {1, -2, 3});
  group.SetPoint(1, {-1, 2, 0});
  group.GetPointBounds(min, max);
  // Each axis is taken by itself: the minimum has x from the second point and y from the first.
  EXPECT_EQ(min, (TW_Point3<float>{-1, -2, 0}));
  EXPECT_EQ(max, (TW_Point3<float>{1, 2, 3}));
}

void ExpectNear(const TW_Point3<float>& got, double x, double y, double z) {
  EXPECT_NEAR(got.x, x, 1e-6);
  EXPECT_NEAR(got.y, y, 1e-6);
  EXPECT_NEAR(got.z, z, 1e-6);
}

// Normals are directions: a move leaves them, a stretch tilts them away from
// the stretched axis; points and auxVectors take the whole matrix.
TEST(Group, TransformTurnsNormalsByTheInverseTranspose) {
  // The matrix has its translation in elements 12 to 14, and x is computed as m[0]x + m[4]y +
  // m[8]z + m[12].
  struct Case {
    const char* name;
    double m[16];
    TW_Point3<float> normal;
    double expected[3];
  };
  const double r2 = std::sqrt(2.0), r5 = std::sqrt(5.0);
  // For the scale, (1, 1, 0) has its x divided by 2, giving (0.5, 1, 0), which normalises to (1,
  // 2, 0) / √5. The flattened matrix has no inverse and the zero normal no length; both normals
  // have to come back unchanged rather than as NaN.
  const Case cases[] = {
      {"translation", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1}, {1, 0, 0}, {1, 0, 0}},
      {"scale 2, 1, 1", {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {float(1 / r2), float(1 / r2), 0},
       {1 / r5, 2 / r5, 0}},
      {"mirror x", {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 0, 0}, {-1, 0, 0}},
      {"rotation z 90", {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {"flattened z", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 1}, {0, 0, 1}},
      {"zero normal", {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Group group;
    group.SetPoint(0, {1, 1, 1});
    group.SetNormal(0, c.normal);
    group.auxVectors->Set(0, {1, 1, 1});
    group.SetTexCoord(0, {0.5f, 0.5f, 0});
    group.Transform(c.m);
    ExpectNear(group.normals->items[0], c.expected[0], c.expected[1], c.expected[2]);
    // For the point (1, 1, 1) the products reduce to sums of matrix elements; the translation case
    // gives (11, 1, 1).
    const double px = c.m[0] + c.m[4] + c.m[8] + c.m[12], py = c.m[1] + c.m[5] + c.m[9] + c.m[13],
                 pz = c.m[2] + c.m[6] + c.m[10] + c.m[14];
    ExpectNear(group.points->items[0], px, py, pz);
    ExpectNear(group.auxVectors->items[0], px, py, pz);
    // Texture coordinates are no positions in space, so no matrix may move them.
    ExpectNear(group.texCoords->items[0], 0.5, 0.5, 0);
  }
}

TEST(Group, NamesAndSmoothingAngle) {
  Group group;
  float angle = 0;
  // Until an angle has been set, the return value is the sign that there is none.
  EXPECT_FALSE(group.GetSmoothingAngle(&angle));
  group.SetSmoothingAngle(30);
  EXPECT_TRUE(group.GetSmoothingAngle(&angle));
  EXPECT_EQ(angle, 30);
  group.name = "Body:Arm";
  // Five characters take off "Body:". The later call asks for 10 of the 3 that remain and has to
  // leave an empty name instead of failing.
  group.RemoveNamePrefix(5);
  EXPECT_EQ(group.name, "Arm");
  group.RemoveNamePrefix(10);
  EXPECT_EQ(group.name, "");
}

TEST(CornerIndexList, PolygonRuns) {
  GroupSpace::CornerIndexList list;
  unsigned count = 0;
  // An empty list answers with null rather than a pointer to no corners.
  EXPECT_EQ(list.GetCorners(&count), nullptr);
  const unsigned a[3] = {0, 1, 2}, b[4] = {3, 4, 5, 6};
  list.AppendPolygon(3, a);
  list.AppendPolygon(4, b);
  EXPECT_EQ(list.GetPolygonCount(), 2u);
  const unsigned* second = list.GetPolygonCorners(1, &count);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(second[0], 3u);
  // Polygon 2 is one past the last, and the result is null, not an exception.
  EXPECT_EQ(list.GetPolygonCorners(2, &count), nullptr);
  list.ClearNormalSet();
  // The polygon count follows the normal runs, so clearing that set brings it to 0.
  EXPECT_EQ(list.GetPolygonCount(), 0u);
}

}  // namespace
