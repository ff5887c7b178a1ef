/*
 * Checks the geometric queries on single polygons: the closest point, coordinates within a
 * triangle, normals and surface points, followed by a few vector and vertex list helpers. The
 * polygon tests start from a fresh Square and take views of its polygons, passing the vertex list
 * along because a view is looked up by index.
 */
#include "animator/display/polygons/polygon_surface.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A 2 by 2 square in the plane z = 0 with a fifth point far from it. The three polygons are a
// quad, a single vertex and a segment, one for each case the closest point search tells apart.
struct Square {
  Square() {
    const double p[][3] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {5, 5, 5}};
    for (const auto& q : p) vertices.PushBack(q);
    const double up[3] = {0, 0, 1}, tilt[3] = {1, 0, 0};
    // Vertex 2 alone leans along x, so an x component in an interpolated normal proves that this
    // vertex was weighed in.
    for (int i = 0; i < 5; ++i) normals.PushBack(i == 2 ? tilt : up);
    PolygonSetAddPolygon(&set, 0, 1, 2, 3);
    PolygonSetAddPolygon(&set, 4, -1, -1, -1);
    PolygonSetAddPolygon(&set, 0, 1, -1, -1);
    set.ComputeNormals(vertices, nullptr);
  }
  CVertexListVec<Cxyz> vertices, normals;
  PolygonSet set;
};

TEST(PolygonSurfaceTest, ClosestPointsOnEachPolygonSize) {
  Square s;
  PolygonView quad, single, segment;
  s.set.GetPolygon(0, &quad);
  s.set.GetPolygon(1, &single);
  s.set.GetPolygon(2, &segment);
  double out[3], normal[3] = {9, 9, 9};
  const double above[3] = {1.5, 1.5, 3};
  ASSERT_TRUE(ClosestPointOnPolygon(quad, s.vertices, nullptr, above, out, normal));
  EXPECT_DOUBLE_EQ(out[0], 1.5);
  EXPECT_DOUBLE_EQ(out[2], 0.0);
  // The second triangle of the quad, with interpolated vertex normals.
  const double corner[3] = {0.5, 1.9, 1};
  ASSERT_TRUE(ClosestPointOnPolygon(quad, s.vertices, &s.normals, corner, out, normal));
  EXPECT_GT(normal[0], 0.0);
  ASSERT_TRUE(ClosestPointOnPolygon(single, s.vertices, nullptr, above, out, normal));
  EXPECT_EQ(out[0], 5.0);
  // The segment runs from x = 0 to x = 2. The first point projects to x = 1, inside it; the second
  // projects to x = 3, which is refused and not clamped to the end.
  const double beside[3] = {1, 3, 0}, beyond[3] = {3, 1, 0};
  ASSERT_TRUE(ClosestPointOnPolygon(segment, s.vertices, nullptr, beside, out, normal));
  EXPECT_DOUBLE_EQ(out[1], 0.0);
  EXPECT_FALSE(ClosestPointOnPolygon(segment, s.vertices, nullptr, beyond, out, normal));
  EXPECT_TRUE(PolygonUsesVertex(quad, 3));
  EXPECT_FALSE(PolygonUsesVertex(quad, 4));
}

TEST(PolygonSurfaceTest, TriangleCoordinatesIncludeTheEdges) {
  Square s;
  const double n[3] = {0, 0, 1}, onEdge[3] = {1, 1, 0}, outside[3] = {1.5, 1.5, 0};
  double u, v;
  // In the triangle (0,0), (2,0), (0,2) the point (1,1) has u = v = 0.5, on the slanted edge. The
  // outside point sums to 1.5.
  ASSERT_TRUE(TriangleCoordinates(onEdge, n, 0, 1, 3, s.vertices, &u, &v));
  EXPECT_DOUBLE_EQ(u + v, 1.0);
  EXPECT_FALSE(TriangleCoordinates(outside, n, 0, 1, 3, s.vertices, &u, &v));
  double normal[3];
  TriangleNormal(0, 1, 2, s.vertices, normal);
  EXPECT_DOUBLE_EQ(std::fabs(normal[2]), 1.0);
}

TEST(PolygonSurfaceTest, SurfacePointModesAndHelpers) {
  Square s;
  PolygonView quad;
  s.set.GetPolygon(0, &quad);
  double out[3], normal[3];
  const double p[3] = {0.5, 0.5, 0};
  EXPECT_TRUE(PolygonSurfacePoint(quad, &s.vertices, nullptr, p, 1, out, normal));
  EXPECT_TRUE(PolygonSurfacePoint(quad, &s.vertices, nullptr, p, 0, out, normal));
  // Mode 0 answers with the centre of the quad, x = 1, and not with the x = 0.5 of the point
  // passed in.
  EXPECT_DOUBLE_EQ(out[0], 1.0);
  EXPECT_FALSE(PolygonSurfacePoint(quad, nullptr, nullptr, p, 0, out, normal));

  float v[3] = {0, 3, 4};
  EXPECT_TRUE(Vec3f::NormalizeIfLonger(v, 1.0f));
  // The length of (0, 3, 4) is 5, so z becomes 4 / 5. The tiny vector below is shorter than its
  // limit and must stay unchanged.
  EXPECT_FLOAT_EQ(v[2], 0.8f);
  float tiny[3] = {0, 0, 1e-4f};
  EXPECT_FALSE(Vec3f::NormalizeIfLonger(tiny, 1e-3f));
  EXPECT_EQ(tiny[2], 1e-4f);

  CVertexListVec<Fxyzw> list(1);
  VertexList::SetElementFromDoubles(&list, 0, 1, 2, 3, 0.25);
  float got[4];
  list.GetFloat4(0, got);
  // 0.25 has an exact float form, so the trip from double to float can be compared without a
  // tolerance.
  EXPECT_EQ(got[3], 0.25f);
}

}  // namespace
