/*
 * Runs the checks that repair a mesh in place on meshes of a few facets, then the triangulation of
 * single outlines. The mesh tests build a PolyMesh through MeshOf, add a map by hand where the
 * repair has to keep one in step, run the check and compare its counts with the facets and
 * vertices that remain. The map has to exist before the check runs, or nothing would show whether
 * it followed the facets. The triangulation tests use bare point lists and judge most results by
 * signed area, which exposes lost or reversed triangles.
 */
#include "animator/translators/mesh/mesh_checks.h"

#include <gtest/gtest.h>

#include <cmath>

#include "animator/translators/mesh/face_triangulation.h"
#include "animator/translators/mesh/mesh_topology.h"
#include "animator/translators/mesh/tests/mesh_fixtures.h"

namespace {

GroupSpec Spec(std::vector<TW_Point3<float>> points, Polygons polygons) {
  GroupSpec s;
  s.points = std::move(points);
  s.polygons = std::move(polygons);
  return s;
}

TEST(MeshChecks, AnLShapedQuadIsSplitThroughItsReflexCornerAndAFlatConvexOneIsLeft) {
  PolyMesh mesh =
      MeshOf(Spec({{0, 0, 0}, {2, 0, 0}, {0.5f, 0.5f, 0}, {0, 2, 0}, {5, 0, 0}, {6, 0, 0}, {6, 1, 0}, {5, 1, 0}},
                  {{0, 1, 2, 3}, {4, 5, 6, 7}}));
  int concave = -1, nonPlanar = -1;
  MeshBreakQuads(mesh, true, concave, nonPlanar);
  EXPECT_EQ(concave, 1);
  EXPECT_EQ(nonPlanar, 0);
  // The first piece takes the quad's place and the second goes to the end, so the flat quad keeps
  // index 1.
  ASSERT_EQ(mesh.FacetCount(), 3);
  EXPECT_EQ(mesh.facets[1].count, 4);
  // Split at corner 2, the reflex one: (2, 3, 0) and (0, 1, 2), both wound as the quad.
  EXPECT_EQ(std::vector<int>(mesh.facets[0].v, mesh.facets[0].v + 3), (std::vector<int>{2, 3, 0}));
  EXPECT_EQ(std::vector<int>(mesh.facets[2].v, mesh.facets[2].v + 3), (std::vector<int>{0, 1, 2}));
  // Either diagonal gives this sum: through corners 0 and 2 the pieces are 0.5 each, through 1 and
  // 3 they are 2 and -1. The corner lists above pin the diagonal; the area shows that no piece was
  // lost or reversed.
  EXPECT_NEAR(SignedAreaZ(mesh), 1.0 + 1.0, 1e-6);
}

TEST(MeshChecks, ANonPlanarQuadIsSplitOnlyWhenAsked) {
  const GroupSpec s = Spec({{0, 0, 0}, {1, 0, 0}, {1, 1, 0.2f}, {0, 1, 0}}, {{0, 1, 2, 3}});
  for (bool asked : {false, true}) {
    PolyMesh mesh = MeshOf(s);
    // Neither count has a starting value, so the call must write nonPlanar even when no split is
    // asked for.
    int concave, nonPlanar;
    MeshBreakQuads(mesh, asked, concave, nonPlanar);
    EXPECT_EQ(nonPlanar, asked ? 1 : 0);
    EXPECT_EQ(mesh.FacetCount(), asked ? 2 : 1);
  }
}

TEST(MeshChecks, RepeatedCornersRemoveATriangleAndShortenAQuad) {
  PolyMesh mesh =
      MeshOf(Spec({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 1, 0}, {5, 1, 0}, {6, 2, 0}},
                  {{5, 5, 7}, {5, 5, 7, 8}, {5, 6, 7}}));
  // Made before the check, so its facets must be removed and shortened along with those of the
  // mesh.
  MeshMakePointMap(mesh, kTexCoordSlot, true);
  int coincident, repeated, degenerate;
  EXPECT_EQ(MeshCheckPlanar(mesh, true, coincident, repeated, degenerate), 1);
  // Both (5, 5, 7) and (5, 5, 7, 8) count as repeated, but just the triangle is removed; the quad
  // lives on as a triangle.
  EXPECT_EQ(repeated, 2);
  ASSERT_EQ(mesh.FacetCount(), 2);
  EXPECT_EQ(mesh.facets[0].count, 3);
  EXPECT_EQ(MeshValidateMaps(mesh, nullptr, false), 0);
  EXPECT_EQ(mesh.pointMaps[kTexCoordSlot]->facets[0].count, 3);
  // The orphans left behind are removed too: vertices 5, 6, 7, 8 remain.
  EXPECT_EQ(mesh.VertexCount(), 4);
  // Vertices were renumbered when 0 to 4 went, so the corner is checked by its position rather
  // than by its old index 5.
  EXPECT_EQ(mesh.vertices[mesh.facets[0].v[0]].x, 5);
}

TEST(MeshChecks, CoincidentCornersCountOnlyWithWelding) {
  const GroupSpec s = Spec({{0, 0, 0}, {0.000001f, 0, 0}, {1, 1, 0}}, {{0, 1, 2}});
  for (bool weld : {true, false}) {
    PolyMesh mesh = MeshOf(s);
    int coincident, repeated, degenerate;
    EXPECT_EQ(MeshCheckPlanar(mesh, weld, coincident, repeated, degenerate), 1);
    EXPECT_EQ(coincident, weld ? 1 : 0);
    // The facet goes either way; the weld flag decides which counter it lands in. Corners 0 and 1
    // are 0.000001 apart, so without welding they are distinct corners of a sliver.
    EXPECT_EQ(degenerate, weld ? 0 : 1);
  }
}

TEST(MeshChecks, TheLaterOfTwoFacetsOnOneVertexSetGoes) {
  // The third facet uses vertices 1, 2, 3 like the first, in reverse order, so neither order nor
  // winding may matter to the comparison.
  PolyMesh mesh = MeshOf(Spec({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{1, 2, 3}, {0, 1, 2}, {3, 2, 1}}));
  EXPECT_EQ(MeshRemoveDoubleSided(mesh), 1);
  ASSERT_EQ(mesh.FacetCount(), 2);
  EXPECT_EQ(mesh.facets[0].v[0], 1);
  EXPECT_EQ(mesh.facets[1].v[0], 0);
}

TEST(MeshChecks, TexCoordMapsAreMadeToFitTheFacets) {
  PolyMesh mesh = MeshOf(CubeTriangles("c"));
  PointMap& tex = MeshMakePointMap(mesh, kTexCoordSlot, true);
  // Facet 1 (0, 2, 1) keeps two distinct values, since value 1 is untouched.
  tex.values[3] = tex.values[0] = tex.values[2];  // facet 0 (0, 3, 2) collapses
  // Leaves 10 map facets for 12 mesh facets; the check has to fill in the last two.
  tex.facets.resize(tex.facets.size() - 2);
  const std::size_t values = tex.values.size();
  EXPECT_EQ(MeshCheckTexCoords(mesh, kTexCoordSlot), 1);
  EXPECT_EQ(tex.facets.size(), 12u);
  EXPECT_EQ(tex.values.size(), values + 1);
  // The one added value sits at the old end of the list, and the filled-in facet points to it.
  EXPECT_EQ(tex.facets[11].idx[0], static_cast<int>(values));
}

TEST(MeshChecks, ACollapsedQuadWithTexCoordsIsSetAsideOnce) {
  PolyMesh mesh = MeshOf(Spec({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                              {{0, 1, 2, 3}, {0, 4, 5}, {3, 2, 1, 0}}));
  PointMap& tex = MeshMakePointMap(mesh, kTexCoordSlot, false);
  // A distinct x per vertex shows which corner each frame coordinate came from: corner 2 must give
  // (2, 1, 0).
  for (int i = 0; i < 4; ++i) tex.values[i] = {float(i), 1, 0};
  MeshSetAsideFrameQuad(mesh);
  ASSERT_TRUE(mesh.frame.present);
  EXPECT_EQ(mesh.frame.texCoord[2], (MeshPoint3{2, 1, 0}));
  EXPECT_EQ(mesh.frame.normal[0], (MeshPoint3{0, 0, -1}));
  EXPECT_EQ(mesh.FacetCount(), 2);
  // The second collapsed quad, (3, 2, 1, 0), stays in the mesh because the frame is already taken
  // by the first.
  EXPECT_EQ(mesh.facets[1].count, 4);
  EXPECT_EQ(MeshValidateMaps(mesh, nullptr, false), 0);
}

// One run of the winding test: flipped is the index, 0 to 11, of the triangle turned inside out,
// and name becomes the test's suffix.
struct WindingCase {
  const char* name;
  int flipped;
};

class MeshFixWindingTest : public testing::TestWithParam<WindingCase> {};

TEST_P(MeshFixWindingTest, AClosedCubeWithOneFlippedTriangleEndsConsistent) {
  PolyMesh mesh = MeshOf(CubeTriangles("c"));
  PointMap& tex = MeshMakePointMap(mesh, kTexCoordSlot, true);
  const int f = GetParam().flipped;
  // Two reversals cancel, so a mask of 1 everywhere but f leaves f as the single reversed facet.
  MeshReverseFacets(mesh, nullptr);  // reverse all, then restore all but f
  std::vector<int> mask(12, 1);
  mask[f] = 0;
  MeshReverseFacets(mesh, &mask);
  int shared = -1;
  const int reversed = MeshFixWinding(mesh, false, shared);
  EXPECT_EQ(shared, 0);
  // Facet 0 sets the winding for its neighbours. If facet 5 is the odd one, it alone turns; if
  // facet 0 is, the other 11 turn to match it and the cube ends consistent but inside out.
  EXPECT_EQ(reversed, f == 0 ? 11 : 1);
  ASSERT_TRUE(MeshBuildEdges(mesh));
  for (const MeshEdge& e : mesh.edges) EXPECT_TRUE(MeshWindingOpposite(mesh, e.facet[0], e.facet[1]));
  for (int i = 0; i < 12; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(tex.facets[i].idx[k], mesh.facets[i].v[k]);  // the maps followed
  // The visited flag must be cleared again before the call returns.
  for (const MeshFacet& facet : mesh.facets) EXPECT_EQ(facet.flags & kFacetVisited, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshFixWindingTest, testing::Values(WindingCase{"Facet5", 5}, WindingCase{"Facet0", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeshFixWinding, NormalsVoteAWhollyInsideOutPatchBack) {
  PolyMesh mesh = MeshOf(CubeTriangles("c"));
  PointMap& normals = MeshMakePointMap(mesh, kNormalSlot, true);
  // The values start as vertex positions, so subtracting the centre turns (0, 0, 0) into (-0.5,
  // -0.5, -0.5), pointing away from the cube.
  for (MeshPoint3& n : normals.values) n = {n[0] - 0.5f, n[1] - 0.5f, n[2] - 0.5f};  // outward
  MeshReverseFacets(mesh);
  int shared;
  // All facets agree with their neighbours, so the count stays 0 even though the vote turns the
  // whole patch.
  EXPECT_EQ(MeshFixWinding(mesh, true, shared), 0);
  MeshPoint3 n;
  MeshFacetNormalSum(mesh, 1, n);  // facet 1 lies in z = 0
  EXPECT_FLOAT_EQ(n[2], -1);
}

// --- face triangulation ---

double Area(const std::vector<MeshPoint3>& p, const FaceTriangle& t) {
  // Half the cross product of the two sides leaving corner 0: positive when counter-clockwise in x
  // and y. The z coordinate is ignored.
  return 0.5 * ((p[t[1]][0] - p[t[0]][0]) * (p[t[2]][1] - p[t[0]][1]) -
                (p[t[2]][0] - p[t[0]][0]) * (p[t[1]][1] - p[t[0]][1]));
}

TEST(FaceTriangulation, KeyholeOutlinesBecomeAHoleAtAnyScale) {
  for (float scale : {1e-3f, 1.0f, 1e3f}) {
    const GroupSpec s = Keyhole(scale);
    std::vector<MeshPoint3> points;
    for (const auto& p : s.points) points.push_back({p.x, p.y, p.z});
    std::vector<FaceTriangle> triangles;
    TriangulateFace(points, triangles);
    ASSERT_FALSE(triangles.empty()) << scale;
    double area = 0;
    for (const FaceTriangle& t : triangles) {
      const double a = Area(points, t);
      EXPECT_GT(a, 0) << scale;
      area += a;
      // The centroid is divided by the scale so that the hole is 3 to 7 in every pass.
      const double cx = (points[t[0]][0] + points[t[1]][0] + points[t[2]][0]) / 3 / scale;
      const double cy = (points[t[0]][1] + points[t[1]][1] + points[t[2]][1]) / 3 / scale;
      EXPECT_FALSE(cx > 3 && cx < 7 && cy > 3 && cy < 7) << scale << ": a triangle in the hole";
    }
    EXPECT_NEAR(area / (scale * scale), 100 - 16, 1e-2) << scale;
  }
}

TEST(FaceTriangulation, ClockwiseAndDegenerateOutlines) {
  std::vector<MeshPoint3> hexagon;
  for (int i = 0; i < 6; ++i)
    hexagon.push_back({std::cos(-i * 3.14159265f / 3), std::sin(-i * 3.14159265f / 3), 0});  // clockwise
  std::vector<FaceTriangle> triangles;
  TriangulateFace(hexagon, triangles);
  ASSERT_EQ(triangles.size(), 4u);
  EXPECT_EQ(hexagon.size(), 6u);
  // The outline is clockwise, so negative areas show that the triangles were handed back in the
  // order of the input.
  for (const FaceTriangle& t : triangles) EXPECT_LT(Area(hexagon, t), 0);  // still the input's winding

  std::vector<MeshPoint3> line = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  // The list still holds the hexagon's four triangles, so the call must replace them. With no area
  // to cut, five points give a fan of three from corner 0.
  TriangulateFace(line, triangles);
  EXPECT_EQ(triangles, (std::vector<FaceTriangle>{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}));
}

TEST(FaceTriangulation, OutlineCleanUpDropsTheRepeatAndTheMidpointAndTurnsCounterClockwise) {
  // Runs clockwise; (0, 1) lies midway on a side and the last point repeats the first, so 6 - 2 =
  // 4 corners remain.
  std::vector<TriangulationPoint> square = {{0, 0}, {0, 1}, {0, 2}, {2, 2}, {2, 0}, {0, 0}};
  OutlineClean2D(square);
  ASSERT_EQ(square.size(), 4u);
  TriangulationInput in;
  in.points = square;
  EXPECT_FALSE(FaceIsClockwise2D(in));
}

}  // namespace
