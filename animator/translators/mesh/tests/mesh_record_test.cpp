/*
 * Tests the PolyMesh record itself: adding, validating, transforming, reversing, appending and
 * extracting, then welding and edge building. Small meshes are assembled from Points and
 * AddTriangle, changed by one operation or a short chain, and compared index by index. The thread
 * through most tests is that facets, edge slots and maps refer to each other by index, so an
 * operation that moves one has to move the others. MeshValidate and MeshValidateMaps return the
 * number of errors, with 0 for a consistent record.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "animator/translators/mesh/mesh_topology.h"
#include "animator/translators/mesh/poly_mesh.h"
#include "animator/translators/mesh/tests/mesh_fixtures.h"

namespace {

PolyMesh Points(const std::vector<TW_Point3<float>>& points) {
  PolyMesh mesh;
  MeshAddVertices(mesh, static_cast<int>(points.size()), points.data(), nullptr, nullptr, nullptr, nullptr);
  return mesh;
}

void AddTriangle(PolyMesh& mesh, std::int32_t a, std::int32_t b, std::int32_t c) {
  const std::int32_t v[3] = {a, b, c};
  MeshAddFacet(mesh, 3, v, 0, -1, 0);
}

TEST(PolyMesh, ValidationFindsBadCountsAndIndicesAndItsVerboseText) {
  PolyMesh mesh;
  testing::internal::CaptureStdout();
  EXPECT_EQ(MeshValidate(mesh, "empty", true), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "empty (0 vertices)\nno errors\n");

  mesh = Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  AddTriangle(mesh, 0, 1, 2);
  EXPECT_EQ(MeshValidate(mesh, "ok", false), 0);
  // Valid indices run from 0 to 2 here, so 3 is the first one out of range.
  AddTriangle(mesh, 0, 1, 3);  // index equal to the vertex count
  EXPECT_EQ(MeshValidate(mesh, "bad", false), 1);
  mesh.facets.back().count = 5;
  testing::internal::CaptureStdout();
  // Still one error: facet 1 also holds the bad index 3, but with an invalid count its corners are
  // not examined. A null name leaves out the header line.
  EXPECT_EQ(MeshValidate(mesh, nullptr, true), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "facet[1] invalid ver count 5\n1 errors\n");
}

TEST(PolyMesh, AMapWithOneFacetTooFewIsReportedAndNotRead) {
  PolyMesh mesh = Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  AddTriangle(mesh, 0, 1, 2);
  AddTriangle(mesh, 2, 1, 0);
  MeshMakePointMap(mesh, kTexCoordSlot, false);
  EXPECT_EQ(MeshValidateMaps(mesh, "maps", false), 0);
  mesh.pointMaps[kTexCoordSlot]->facets.pop_back();
  EXPECT_EQ(MeshValidateMaps(mesh, "maps", false), 1);
  // A map whose facet count differs from the mesh's is withheld, so a caller indexing it by mesh
  // facet cannot run past its end.
  EXPECT_EQ(MeshGetMap(mesh, mesh.pointMaps, kTexCoordSlot), nullptr);
  testing::internal::CaptureStdout();
  EXPECT_GE(MeshValidateMaps(mesh, "maps", true), 1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("PMap wrong facets count 1 (2)"), std::string::npos);
}

TEST(PolyMesh, SplitQuadFlagsAndSkipFlags) {
  PolyMesh mesh = Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  const std::int32_t q[4] = {0, 1, 2, 3};
  // The return value is the number of facets added: 0 when the flags or a corner count of 5 make
  // the call skip the facet, 2 when a quad is split.
  EXPECT_EQ(MeshAddFacet(mesh, 4, q, 0, -1, 0x08), 0);
  EXPECT_EQ(MeshAddFacet(mesh, 5, q, 0, -1, 0), 0);
  EXPECT_EQ(MeshAddFacet(mesh, 4, q, 0, -1, 0x10), 2);
  EXPECT_EQ(MeshAddFacet(mesh, 4, q, 0, -1, 0x30), 2);
  // Flag 0x10 splits along the diagonal 0-2. With 0x20 added, each piece is reversed: (0, 1, 2)
  // becomes (2, 1, 0) and (2, 3, 0) becomes (0, 3, 2). The unused fourth corner is -1.
  const std::int32_t expected[4][4] = {{0, 1, 2, -1}, {2, 3, 0, -1}, {2, 1, 0, -1}, {0, 3, 2, -1}};
  ASSERT_EQ(mesh.FacetCount(), 4);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(mesh.facets[i].v[k], expected[i][k]) << i << "," << k;
}

TEST(PolyMesh, TransformsTouchTheRightAttributes) {
  const std::vector<TW_Point3<float>> p = {{1, 2, 3}};
  const std::vector<TW_Point3<float>> n = {{0, 0, 1}};
  PolyMesh mesh;
  // The same point serves as position, texture coordinate and auxiliary point, so any difference
  // after scaling comes from how each attribute is treated.
  MeshAddVertices(mesh, 1, p.data(), n.data(), p.data(), p.data(), nullptr);
  MeshScale(mesh, 2);
  EXPECT_EQ(mesh.vertices[0].z, 6);
  EXPECT_EQ(mesh.pointMaps[kNormalSlot]->values[0][2], 1);    // normals are not scaled
  EXPECT_EQ(mesh.pointMaps[kTexCoordSlot]->values[0][2], 3);  // nor texture coordinates
  EXPECT_EQ(mesh.pointMaps[kAuxPointSlot]->values[0][2], 6);
  MeshFlipAxis(mesh, 2);
  EXPECT_EQ(mesh.vertices[0].z, -6);
  EXPECT_EQ(mesh.pointMaps[kNormalSlot]->values[0][2], -1);
  // Axis 3 does not exist, and the values checked below show no change of sign from it.
  MeshFlipAxis(mesh, 3);
  MeshExchangeAxes(mesh, 0);
  EXPECT_EQ(mesh.vertices[0].x, 2);
  MeshExchangeAxes(mesh, 3);
  // The flipped z of -6 has arrived in x, and the normal's -1 went the same way.
  EXPECT_EQ(mesh.vertices[0].x, -6);
  EXPECT_EQ(mesh.pointMaps[kNormalSlot]->values[0][0], -1);
}

TEST(PolyMesh, ReversingAQuadReversesItsCornersEdgeSlotsAndMapFacets) {
  PolyMesh mesh = Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  const std::int32_t q[4] = {0, 1, 2, 3};
  MeshAddFacet(mesh, 4, q, 0, -1, 0);
  MeshMakePointMap(mesh, kTexCoordSlot, true);
  // Slot k belongs to the edge from corner k to k + 1. After reversal to (3, 2, 1, 0), slot 0 is
  // the edge 3-2, which was slot 2, so slots 0 and 2 swap.
  mesh.facets[0].e[0] = 10, mesh.facets[0].e[2] = 12;
  MeshReverseFacets(mesh);
  EXPECT_EQ(std::vector<int>(mesh.facets[0].v, mesh.facets[0].v + 4), (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(mesh.facets[0].e[0], 12);
  EXPECT_EQ(mesh.facets[0].e[2], 10);
  const MapFacet& m = mesh.pointMaps[kTexCoordSlot]->facets[0];
  EXPECT_EQ(std::vector<int>(m.idx, m.idx + 4), (std::vector<int>{3, 2, 1, 0}));
  // An empty mask for a mesh with one facet: a mask must cover the facets, or the call throws.
  const std::vector<int> shortMask;
  EXPECT_THROW(MeshReverseFacets(mesh, &shortMask), std::out_of_range);
}

TEST(PolyMesh, FacetNormalsFallBackToTheOtherCornerThenDown) {
  PolyMesh mesh = Points({{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  const std::int32_t q[4] = {0, 1, 2, 3};
  // Corners 0 and 1 share a position, so the sides at corner 1 have no cross product; those at
  // corner 3 give +1 in z.
  MeshAddFacet(mesh, 4, q, 0, -1, 0);  // corner 1 degenerate, corner 3 sound
  // Has no area at any corner, which leaves the downward default.
  AddTriangle(mesh, 0, 1, 0);
  MeshPoint3 n;
  MeshFacetNormalSum(mesh, 0, n);
  EXPECT_FLOAT_EQ(n[2], 1);
  MeshFacetNormalSum(mesh, 1, n);
  EXPECT_EQ(n, (MeshPoint3{0, 0, -1}));
}

TEST(PolyMesh, AppendingAColourMapToARecordWithoutOneGivesItsVerticesOpaqueWhite) {
  PolyMesh a = Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  AddTriangle(a, 0, 1, 2);
  const std::vector<TW_Point3<float>> p = {{5, 0, 0}, {6, 0, 0}, {5, 1, 0}};
  const std::vector<BabelLib::Bab_ARGB> c(3, {1, 2, 3, 4});
  PolyMesh b;
  MeshAddVertices(b, 3, p.data(), nullptr, nullptr, nullptr, c.data());
  AddTriangle(b, 0, 1, 2);
  MeshMapsFollowFacets(b);
  MeshAppend(a, b);
  ASSERT_NE(MeshGetMap(a, a.colorMaps, 0), nullptr);
  const ColorMap& m = *a.colorMaps[0];
  ASSERT_EQ(m.values.size(), 6u);
  // Vertices that came without colours need values as well, since the map is indexed for the whole
  // mesh. The appended colours start at index 3, and b's facet moves up by 3 in both mesh and map.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m.values[i], kOpaqueWhite);
  EXPECT_EQ(m.values[3], PackColor({1, 2, 3, 4}));
  EXPECT_EQ(a.facets[1].v[0], 3);
  EXPECT_EQ(m.facets[1].idx[0], 3);
  EXPECT_EQ(MeshValidateMaps(a, "maps", false), 0);
}

TEST(PolyMesh, ExtractionTakesTheSelectedFacetsOnceWithOnlyTheirVertices) {
  PolyMesh mesh = MeshOf(TwoCubes("Box"));
  MeshMakePointMap(mesh, kTexCoordSlot, true);
  // Marks the first cube's 12 triangles 0 and the second's 1, so selecting material 1 must bring
  // along just the second cube's 8 vertices, starting at x = 5.
  for (int i = 0; i < mesh.FacetCount(); ++i) mesh.facets[i].material = i < 12 ? 0 : 1;
  PolyMesh part;
  EXPECT_EQ(MeshExtractFacets(mesh, std::nullopt, 1, nullptr, part), 12);
  EXPECT_EQ(part.VertexCount(), 8);
  EXPECT_EQ(part.vertices[0].x, 5);
  EXPECT_EQ(part.pointMaps[kTexCoordSlot]->values.size(), 8u);
  EXPECT_EQ(MeshValidate(part, nullptr, false), 0);
  EXPECT_EQ(MeshValidateMaps(part, nullptr, false), 0);
  PolyMesh again;
  // The facets taken by the first call are not handed out a second time.
  EXPECT_EQ(MeshExtractFacets(mesh, std::nullopt, 1, nullptr, again), 0);
}

// --- welding and topology ---

TEST(MeshWeld, ToleranceZeroMergesNothingEvenExactlyCoincidentVertices) {
  PolyMesh mesh = Points({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}});
  AddTriangle(mesh, 0, 1, 2);
  std::vector<int> kept;
  MeshWeldVertices(mesh, 0, &kept);
  EXPECT_EQ(mesh.VertexCount(), 3);
  // Lists the old index of each vertex that survives, in the new order.
  EXPECT_EQ(kept, (std::vector<int>{0, 1, 2}));
}

TEST(MeshWeld, ARunIsMeasuredFromItsFirstVertexAndKeepsTheLowestIndex) {
  // Sorted by x the run is vertex 3, 2, 0. Vertex 0 is only 0.000006 from vertex 2 but 0.000012
  // from the run's start, beyond the tolerance of 0.00001, so merging does not creep along a
  // chain.
  PolyMesh mesh = Points({{0.000012f, 0, 0}, {5, 5, 5}, {0.000006f, 0, 0}, {0, 0, 0}});
  AddTriangle(mesh, 0, 1, 2);
  AddTriangle(mesh, 3, 1, 0);
  std::vector<int> kept;
  MeshWeldVertices(mesh, 0.00001f, &kept);
  // 0 and 0.000006 merge into vertex 2 (the lower of 2 and 3); 0.000012 stays.
  EXPECT_EQ(kept, (std::vector<int>{0, 1, 2}));
  ASSERT_EQ(mesh.VertexCount(), 3);
  EXPECT_EQ(mesh.facets[1].v[0], 2);
  EXPECT_EQ(mesh.facets[0].v[2], 2);
  EXPECT_EQ(mesh.facets[1].v[2], 0);
}

TEST(MeshTopology, EdgesPiecesAndSharedEdges) {
  PolyMesh mesh = Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {5, 5, 5}, {6, 5, 5}, {5, 6, 5}});
  AddTriangle(mesh, 0, 1, 2);
  AddTriangle(mesh, 2, 1, 3);
  AddTriangle(mesh, 4, 5, 6);
  const std::int32_t seg[2] = {4, 5};
  MeshAddFacet(mesh, 2, seg, 0, -1, 0);
  int shared = -1;
  ASSERT_TRUE(MeshBuildEdges(mesh, &shared));
  EXPECT_EQ(shared, 0);
  // The first two triangles share the edge 1-2, giving 3 + 3 - 1 = 5, and the third adds 3. The
  // segment 4-5 adds none.
  EXPECT_EQ(mesh.edges.size(), 8u);
  const MeshEdge& middle = mesh.edges[mesh.facets[0].e[1]];
  EXPECT_EQ(middle.facet[0], 0);
  EXPECT_EQ(middle.facet[1], 1);
  std::vector<int> pieces;
  EXPECT_EQ(MeshLabelPieces(mesh, pieces, false), 2);
  // Labels start at 1; the segment belongs to no piece and gets 0.
  EXPECT_EQ(pieces, (std::vector<int>{1, 1, 2, 0}));

  AddTriangle(mesh, 1, 2, 4);  // a third facet on the edge 1-2
  ASSERT_TRUE(MeshBuildEdges(mesh, &shared));
  // Counts edges with more than two facets, here the single edge 1-2.
  EXPECT_EQ(shared, 1);
}

TEST(MeshTopology, BackToBackDuplicatesShareNoEdge) {
  PolyMesh mesh = Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  AddTriangle(mesh, 0, 1, 2);
  AddTriangle(mesh, 2, 1, 0);
  ASSERT_TRUE(MeshBuildEdges(mesh));
  // The two triangles run over the same three vertex pairs, yet each keeps its own three edges
  // instead of being paired face to face.
  EXPECT_EQ(mesh.edges.size(), 6u);
  // A repeated corner searches its own vertex's list and must not take the
  // edge it is making.
  AddTriangle(mesh, 0, 0, 1);
  EXPECT_TRUE(MeshBuildEdges(mesh));
}

TEST(MeshTopology, WindingOppositeByCornerPositions) {
  PolyMesh mesh = Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  AddTriangle(mesh, 0, 1, 2);
  AddTriangle(mesh, 1, 0, 3);
  AddTriangle(mesh, 0, 1, 3);
  AddTriangle(mesh, 2, 0, 3);
  // Neighbours are consistent when they run along the shared edge in opposite directions: 0 to 1
  // in facet 0, 1 to 0 in facet 1. Facet 2 also runs 0 to 1, so it disagrees.
  EXPECT_TRUE(MeshWindingOpposite(mesh, 0, 1));
  EXPECT_FALSE(MeshWindingOpposite(mesh, 0, 2));
  // (0, 1, 2) runs 2 -> 0 across its last and first corners, as (2, 0, 3) does.
  EXPECT_FALSE(MeshWindingOpposite(mesh, 0, 3));
  // Checks that the order of the two facets makes no difference, whatever the answer is.
  EXPECT_TRUE(MeshWindingOpposite(mesh, 3, 1) == MeshWindingOpposite(mesh, 1, 3));
}

TEST(MeshTopology, OrphansAndDuplicateMapValuesGo) {
  PolyMesh mesh = Points({{0, 0, 0}, {9, 9, 9}, {1, 0, 0}, {0, 1, 0}});
  AddTriangle(mesh, 0, 2, 3);
  MeshMakePointMap(mesh, kTexCoordSlot, false);  // all values equal
  EXPECT_EQ(MeshRemoveOrphans(mesh), 1);
  // With vertex 1 gone, old vertex 2 becomes 1. Its unused map value goes too, leaving 3 of 4.
  EXPECT_EQ(mesh.facets[0].v[1], 1);
  EXPECT_EQ(mesh.pointMaps[kTexCoordSlot]->values.size(), 3u);
  MeshCompactMaps(mesh);
  // The three remaining values are equal, so compacting keeps one and points all corners to it.
  EXPECT_EQ(mesh.pointMaps[kTexCoordSlot]->values.size(), 1u);
  EXPECT_EQ(MeshValidateMaps(mesh, nullptr, false), 0);
}

}  // namespace
