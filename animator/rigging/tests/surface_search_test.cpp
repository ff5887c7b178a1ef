// The surface search of the Geometry and Normal constraints on a flat quad
// (the unit square in z = 0, normals +z) and its edges.
#include <gtest/gtest.h>

#include <vector>

#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/rigging/surface_search.h"
#include "animator/rigging/tests/unit_quad.h"

namespace {

TEST(SurfaceSearch, NearestPointOverTheMiddleAnEdgeAndACorner) {
  UnitQuad quad;
  const struct {
    Atlas::Vector3 query, point;
  } cases[] = {
      {{0.5, 0.25, 3}, {0.5, 0.25, 0}},   // over the middle: on the surface
      {{1.5, 0.5, 0.5}, {1, 0.5, 0}},     // beyond an edge: on the edge
      {{2, -1, 0}, {1, 0, 0}},            // beyond a corner: the corner vertex
  };
  for (const auto& c : cases) {
    SurfaceCandidate out;
    ASSERT_TRUE(SurfaceNearestPoint(quad.vertices, &quad.normals, quad.polygons, quad.edges, c.query, out));
    EXPECT_NEAR(out.point.x, c.point.x, 1e-6);
    EXPECT_NEAR(out.point.y, c.point.y, 1e-6);
    EXPECT_NEAR(out.point.z, c.point.z, 1e-6);
    EXPECT_NEAR(out.normal.z, 1.0, 1e-6);
  }
}

TEST(SurfaceSearch, WithoutVertexNormalsTheFaceNormalServes) {
  UnitQuad quad;
  SurfaceCandidate out;
  ASSERT_TRUE(NearestPointOnPolygons(quad.vertices, nullptr, quad.polygons, {0.5, 0.5, 2}, out));
  EXPECT_EQ(out.normal.z, 1.0f);
}

TEST(SurfaceSearch, TiesKeepTheEarlierCandidate) {
  const Atlas::Vector3 q(0, 0, 0);
  SurfaceCandidate best{{1, 0, 0}, {0, 0, 1}};
  bool have = true;
  KeepNearerCandidate(q, {{0, 1, 0}, {1, 0, 0}}, have, best);  // as near: the polygon point stays
  EXPECT_EQ(best.point.x, 1.0);
  KeepNearerCandidate(q, {{0, 0.5, 0}, {1, 0, 0}}, have, best);
  EXPECT_EQ(best.point.y, 0.5);
  have = false;
  KeepNearerCandidate(q, {{0, 9, 0}, {1, 0, 0}}, have, best);
  EXPECT_TRUE(have);
  EXPECT_EQ(best.point.y, 9.0);
}

// Mended: an empty vertex list offers no vertex instead of reading vertex 0.
TEST(SurfaceSearch, AnEmptyMeshFindsNothing) {
  CVertexListVec<Fxyz> none;
  PolygonSet polygons;
  SurfaceCandidate out;
  EXPECT_EQ(NearestVertex(none, nullptr, {1, 2, 3}, out), -1);
  EXPECT_FALSE(SurfaceNearestPoint(none, nullptr, polygons, {}, {1, 2, 3}, out));
}

TEST(SurfaceSearch, OneVertexPolygonTakesThatVertexAndItsNormal) {
  CVertexListVec<Fxyz> vertices(1), normals(1);
  const double p[4] = {2, 3, 4, 0}, n[4] = {0, 1, 0, 0};
  vertices.Set(0, p);
  normals.Set(0, n);
  PolygonSet polygons;
  polygons.indices.push_back({0});
  polygons.normals.push_back(Fxyz{0, 0, 1});
  polygons.attributes.push_back(0);
  polygons.colours.push_back({});
  SurfaceCandidate out;
  ASSERT_TRUE(NearestPointOnPolygons(vertices, &normals, polygons, {0, 0, 0}, out));
  EXPECT_EQ(out.point.y, 3.0);
  EXPECT_EQ(out.normal.y, 1.0);
}

}  // namespace
