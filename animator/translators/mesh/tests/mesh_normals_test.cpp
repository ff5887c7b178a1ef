/*
 * Checks the normals that MeshCalcVertexNormals writes to the normal map for flat grids, cubes and
 * segments. The angle passed in decides whether facets meeting at a vertex share one normal or get
 * their own, so the number of values is tested as well as their direction. Values must be reached
 * through the map's facets wherever a vertex may have several.
 */
#include "animator/translators/mesh/mesh_normals.h"

#include <gtest/gtest.h>

#include <cmath>

#include "animator/translators/mesh/tests/mesh_fixtures.h"

namespace {

GroupSpec Grid() {
  GroupSpec s;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) s.points.push_back({float(x), float(y), 0});
  for (unsigned long y = 0; y < 2; ++y)
    for (unsigned long x = 0; x < 2; ++x) {
      // Lower left corner of the cell: x = 1, y = 1 gives 4 and the quad (4, 5, 8, 7),
      // counter-clockwise, so it faces up.
      const unsigned long a = y * 3 + x;
      s.polygons.push_back({a, a + 1, a + 4, a + 3});
    }
  return s;
}

MeshPoint3 CornerNormal(const PolyMesh& mesh, int facet, int corner) {
  const PointMap& n = *mesh.pointMaps[kNormalSlot];
  // Goes through the map's own index, because after a split it no longer equals the vertex number.
  return n.values[n.facets[facet].idx[corner]];
}

TEST(VertexNormals, AFlatGridGetsOneUpwardNormalPerVertex) {
  PolyMesh mesh = MeshOf(Grid());
  MeshCalcVertexNormals(mesh, 40);
  const PointMap& n = *mesh.pointMaps[kNormalSlot];
  ASSERT_EQ(n.values.size(), 9u);
  for (const MeshPoint3& v : n.values) {
    EXPECT_NEAR(v[0], 0, 1e-6);
    EXPECT_NEAR(v[1], 0, 1e-6);
    EXPECT_NEAR(v[2], 1, 1e-6);
  }
}

// Finite positions whose squares or differences pass the float range: the
// grid far out still faces up, and none of its normals is NaN or infinite.
TEST(VertexNormals, AFlatGridAtAnyScaleGetsFiniteUpwardNormals) {
  for (const float scale : {1e20f, 1e30f, 3e38f}) {
    GroupSpec grid = Grid();
    // Centring on the middle vertex keeps coordinates within plus or minus scale. At 1e20 the
    // squares exceed the float range; at 3e38 even the difference of two opposite points, 6e38,
    // does.
    for (auto& p : grid.points) p = {float((p.x - 1.0) * scale), float((p.y - 1.0) * scale), 0};
    PolyMesh mesh = MeshOf(grid);
    MeshCalcVertexNormals(mesh, 40);
    for (const MeshPoint3& v : mesh.pointMaps[kNormalSlot]->values) {
      EXPECT_TRUE(std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2])) << scale;
      EXPECT_NEAR(v[2], 1, 1e-6) << scale;
    }
  }
}

TEST(VertexNormals, ACubeAt40DegreesHasOneNormalPerFaceAtEachCorner) {
  PolyMesh mesh = MeshOf(CubeQuads("c"));
  MeshCalcVertexNormals(mesh, 40);
  // Three faces meet at 90 degrees at each of the 8 vertices. Beyond 40 degrees none are merged,
  // so 3 * 8 = 24 values are needed: one per vertex plus 16 more.
  ASSERT_EQ(mesh.pointMaps[kNormalSlot]->values.size(), 8u + 16u);
  std::vector<MeshPoint3> faces;
  MeshFacetNormals(mesh, faces);
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 4; ++k) {
      const MeshPoint3 n = CornerNormal(mesh, f, k);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(n[c], faces[f][c], 1e-6) << f << "," << k;
    }
}

TEST(VertexNormals, ACubeAt100DegreesHasOneDiagonalNormalPerCorner) {
  PolyMesh mesh = MeshOf(CubeQuads("c"));
  MeshCalcVertexNormals(mesh, 100);
  const PointMap& n = *mesh.pointMaps[kNormalSlot];
  ASSERT_EQ(n.values.size(), 8u);
  // At 100 degrees the three faces of a corner merge, and the sum of three unit axes has length
  // sqrt(3).
  const float d = 1 / std::sqrt(3.0f);
  for (int v = 0; v < 8; ++v) {
    const MeshVertex& p = mesh.vertices[v];
    EXPECT_NEAR(n.values[v][0], p.x > 0.5f ? d : -d, 1e-5) << v;
    EXPECT_NEAR(n.values[v][1], p.y > 0.5f ? d : -d, 1e-5) << v;
    EXPECT_NEAR(n.values[v][2], p.z > 0.5f ? d : -d, 1e-5) << v;
  }
}

TEST(VertexNormals, SegmentsPointDownAndUnusedVerticesStayZero) {
  GroupSpec s = Grid();
  s.points.push_back({9, 9, 9});
  s.points.push_back({8, 8, 8});
  s.points.push_back({7, 7, 7});
  // Uses vertices 10 and 11 and leaves 9 without a facet. A segment has no area to take a normal
  // from, so its ends get the downward default, while vertex 9 stays zero.
  s.polygons.push_back({10, 11});
  PolyMesh mesh = MeshOf(s);
  MeshCalcVertexNormals(mesh, 40);
  const PointMap& n = *mesh.pointMaps[kNormalSlot];
  EXPECT_EQ(n.values[9], (MeshPoint3{0, 0, 0}));
  EXPECT_EQ(n.values[10], (MeshPoint3{0, 0, -1}));
  EXPECT_EQ(n.values[11], (MeshPoint3{0, 0, -1}));
}

}  // namespace
