// Mesh import, topology, normals and write-back on the test host's groups.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <tuple>

#include "plugins/cloth/model_transform_state.h"
#include "plugins/cloth/object_mesh.h"
#include "plugins/cloth/tests/cloth_test_host.h"
#include "plugins/kit/plugin_shell.h"
#include "plugins/kit/tag_stream.h"

namespace {

// Runs ObjectMesh against a fake host: most tests fill TestGroup records, hand them over through
// Import, and inspect the mesh inside the call, because it is gone when the call returns.
// WriteMeshToHost fills the host's addedVertices and addedFaces, which the tests read afterwards.
// Tests of edges, normals and colours build the mesh by hand instead, with no group behind it.
// Host vertex numbers start at 1 and mesh indices at 0, so the helpers translate between them.
// Matrices sent with SendSetModel outlast the test's own calls and have to be put back.
HostGroupBlock BlockOf(const TestGroup& g) {
  HostGroupBlock b{};
  b.group = g.id;
  b.selector = 1;
  b.flags = g.flags;
  b.vertexCount = std::int32_t(g.vertices.size());
  b.faceCount = std::int32_t(g.faces.size());
  return b;
}

// Imports the host's first child inside a call and hands the mesh to check.
void Import(TestHost& host, std::uint32_t options, const std::function<void(ObjectMesh&)>& check,
            const std::int32_t* weights = nullptr) {
  // The mesh lives on this lambda's stack, so check must not keep a reference to it. A failed
  // build is reported with EXPECT, which means check still runs and needs its own assertions
  // before it indexes anything.
  RunInCall(host, [&] {
    const HostGroupBlock block = BlockOf(host.children.at(0));
    ObjectMesh mesh(&block);
    EXPECT_TRUE(mesh.BuildObjectMesh(&block, weights, options, nullptr));
    check(mesh);
  });
}

using Triple = std::tuple<float, float, float>;
Triple At(const ObjectMesh& m, std::int32_t v) { return {m.vertices.At(v).x, m.vertices.At(v).y, m.vertices.At(v).z}; }
// Takes a 1-based host number: number 1 reads vertices[0], and number 0 makes at() throw. The
// doubles are narrowed to float so that they can be compared exactly with the mesh's float
// coordinates.
Triple HostAt(const TestGroup& g, int number) {
  const double* p = g.vertices.at(std::size_t(number - 1)).position;
  return {float(p[0]), float(p[1]), float(p[2])};
}

// Sends a full record in which matrices 3, 4 and 5 are the caller's and the others are identities.
void SendSetModel(TestHost& host, const double (&m3)[16], const double (&m4)[16], const double (&m5)[16]) {
  PlugInSetModelRecord setm{};
  // Elements 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix, the multiples of 5, so this loop
  // writes identities. It has to run before the copies below, which overwrite three of them.
  for (auto& m : setm.matrix)
    for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0;
  // The parameters are references to arrays, so sizeof gives the full 16 doubles and not the size
  // of a pointer.
  std::memcpy(setm.matrix[3], m3, sizeof m3);
  std::memcpy(setm.matrix[4], m4, sizeof m4);
  std::memcpy(setm.matrix[5], m5, sizeof m5);
  TestHost::Instance& instance = host.NewInstance();
  EXPECT_EQ(host.CallRecord(instance, kPlugIn_SETM, &setm, sizeof setm), 0);
}
constexpr double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Sends identities again when the scope ends, also after a failed ASSERT, so the next test does
// not inherit this one's matrices. Declare it after the TestHost it refers to: it is then
// destroyed first, while the host still exists.
struct IdentityAfter {
  TestHost& host;
  ~IdentityAfter() { SendSetModel(host, kIdentity, kIdentity, kIdentity); }
};

// Both option values contain 0x13 and differ only in 0x20, which turns the diagonal of the split
// quad 3, 4, 8, 7: without it the cut runs from 3 to 8, with it from 4 to 7. The triangle 1, 2, 5
// comes through unchanged either way.
TEST(ObjectMeshTest, FacetOptionsDropAndSplit) {
  struct Case {
    std::uint32_t options;
    int expected[3][3];  // host vertex numbers of each facet
  } cases[] = {{19, {{1, 2, 5}, {3, 4, 8}, {3, 8, 7}}}, {0x33, {{1, 2, 5}, {3, 4, 7}, {4, 8, 7}}}};
  for (const Case& c : cases) {
    TestHost host;
    host.children = {MixedGroup(2001)};
    Import(host, c.options, [&](ObjectMesh& m) {
      ASSERT_EQ(m.facets.Count(), 3);
      for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(m.facets.At(i).cornerCount, 3);
        for (int j = 0; j < 3; ++j)
          EXPECT_EQ(At(m, m.facets.At(i).corners[j]), HostAt(host.children[0], c.expected[i][j]))
              << c.options << " facet " << i << " corner " << j;
        EXPECT_EQ(m.facets.At(i).color, 0x1E140AFFu);
      }
    });
  }
}

// Brackets the weld tolerance. Points 0.5e-5 apart on all three axes become one, points 2e-5 apart
// stay two. In the third case each neighbour is 0.6e-5 away but the ends are 1.2e-5 apart, and two
// vertices remain: welding does not chain along a row of close points.
TEST(ObjectMeshTest, WeldThresholds) {
  struct Case {
    std::vector<double> xs, ys;
    int welded;
  } cases[] = {{{0, 0.5e-5}, {0, 0.5e-5}, 1}, {{0, 2e-5}, {0, 0}, 2}, {{0, 0.6e-5, 1.2e-5}, {0, 0, 0}, 2}};
  for (const Case& c : cases) {
    TestHost host;
    TestGroup g;
    g.id = 2001;
    for (std::size_t i = 0; i < c.xs.size(); ++i) {
      TestVertex v;
      v.position[0] = c.xs[i];
      v.position[1] = c.ys[i];
      // z repeats y, so the first case is offset on every axis, a distance of about 0.87e-5.
      v.position[2] = c.ys[i];
      g.vertices.push_back(v);
    }
    host.children = {g};
    Import(host, 19, [&](ObjectMesh& m) { EXPECT_EQ(m.vertices.Count(), c.welded); });
  }
}

TEST(ObjectMeshTest, RepeatedCornersAndBadHostNumbers) {
  TestHost host;
  TestGroup g = MixedGroup(2001);
  // An offset of 2e-6 lies well inside the weld tolerance, so the triangle 1, 2, 5 loses a
  // distinct corner.
  g.vertices[4].position[0] = g.vertices[0].position[0] + 2e-6;  // vertex 5 on vertex 1
  g.vertices[4].position[1] = g.vertices[0].position[1];
  TestFace outside;
  outside.count = 3;
  // Only one corner is bad in each added face. The face must go as a whole, even though 2 and 3
  // name real vertices.
  outside.index[0] = 0, outside.index[1] = 2, outside.index[2] = 3;  // host numbers start at 1
  TestFace beyond = outside;
  beyond.index[0] = 9;  // count + 1
  g.faces.push_back(outside);
  g.faces.push_back(beyond);
  host.children = {g};
  // Option 0x10 without the two low bits lets facets of one and two corners through, which options
  // 19 and 0x33 do not.
  Import(host, 0x10, [&](ObjectMesh& m) {
    // The triangle with two coincident corners went, the line kept one
    // corner, the point stayed, the two faces naming no vertex were dropped.
    ASSERT_EQ(m.facets.Count(), 4);
    EXPECT_EQ(m.facets.At(0).cornerCount, 1);
    EXPECT_EQ(m.facets.At(1).cornerCount, 2);
    EXPECT_EQ(m.facets.At(2).cornerCount, 3);
    EXPECT_EQ(m.facets.At(3).cornerCount, 3);
    EXPECT_TRUE(m.CheckIndices());
  });
}

// The 24 host vertices, four for each of six faces, weld to 8 positions, while the normal map
// keeps 24 values. Writing back splits the positions again wherever corners differ in a value,
// which restores the 24 vertices.
TEST(ObjectMeshTest, TheCubeWeldsAndKeepsItsSeams) {
  TestHost host;
  host.children = {CubeGroup(2001)};
  Import(host, 0, [&](ObjectMesh& m) {
    EXPECT_EQ(m.vertices.Count(), 8);
    ASSERT_NE(m.AttributeMap(kMapNormal), nullptr);
    EXPECT_EQ(m.AttributeMap(kMapNormal)->values.Count(), 24);
    EXPECT_EQ(m.AttributeMap(kMapTexture)->values.Count(), 4);
    // An attribute the group does not supply has no map at all, not an empty one, so callers must
    // test for null.
    EXPECT_EQ(m.AttributeMap(kMapColour), nullptr);
    EXPECT_EQ(m.attributeMaps.Count(), 2);
    EXPECT_EQ(m.WriteMeshToHost(), 0);
  });
  EXPECT_EQ(host.addedVertices.size(), 24u);
  EXPECT_EQ(host.addedFaces.size(), 6u);
  for (const HostAddVertexBlock& v : host.addedVertices) EXPECT_EQ(v.colour[0], 255);
  EXPECT_EQ(host.addedFaces[0].vertexCount, 4);
}

TEST(ObjectMeshTest, SmoothNormalsShareOneVertexPerPosition) {
  // Split quads give each corner twice, interleaved with the others.
  for (std::uint32_t options : {0u, 19u})
  for (bool smooth : {false, true}) {
    TestHost host;
    TestGroup g = CubeGroup(2001);
    // The assignment replaces the flags CubeGroup set, so normals alone decide whether corners at
    // one position can share a written vertex.
    g.flags = kGenerateNormals;
    // Normals pointing away from the centre (0.5, 0.5, 0.5) depend on position only. The three
    // faces meeting at (1, 1, 1) all get (0.5, 0.5, 0.5), so their corners merge and 8 vertices
    // are written instead of 24.
    if (smooth)
      for (TestVertex& v : g.vertices)
        for (int a = 0; a < 3; ++a) v.normal[a] = v.position[a] - 0.5;
    host.children = {g};
    Import(host, options, [&](ObjectMesh& m) { EXPECT_EQ(m.WriteMeshToHost(), 0); });
    EXPECT_EQ(host.addedVertices.size(), smooth ? 8u : 24u) << options;
    // Without a colour map every vertex is white.
    for (const HostAddVertexBlock& v : host.addedVertices)
      EXPECT_EQ(v.colour[0] & v.colour[1] & v.colour[2] & v.colour[3], 255);
    // Each face's corners name the written vertices, 1-based.
    for (const HostAddFaceBlock& f : host.addedFaces)
      for (int j = 0; j < f.vertexCount; ++j) {
        EXPECT_GE(f.index[j], 1);
        EXPECT_LE(f.index[j], std::int32_t(host.addedVertices.size()));
      }
  }
}

// Welding joins vertices 1 and 4, whose weights are 51 and 178. The map first holds four weights,
// then MaxCornerValuesToVertices reduces it to one per mesh vertex and keeps the larger, 178 / 255
// or about 0.698.
TEST(ObjectMeshTest, WeightsAndTheirMaximumPerVertex) {
  TestHost host;
  TestGroup g;
  g.id = 2001;
  for (int i = 0; i < 4; ++i) {
    TestVertex v;
    v.position[0] = i < 3 ? i : 0;  // vertex 4 lies on vertex 1
    v.position[1] = i == 2 ? 1 : 0;
    g.vertices.push_back(v);
  }
  TestFace a, b;
  a.index[0] = 1, a.index[1] = 2, a.index[2] = 3;
  b.index[0] = 4, b.index[1] = 2, b.index[2] = 3;
  g.faces = {a, b};
  g.weightMaps = {{51, 128, 255, 178}};
  host.children = {g};
  const std::int32_t weights[] = {1, -1, 0};
  Import(
      host, 19,
      [&](ObjectMesh& m) {
        VertexMap* map = m.WeightMap(0);
        ASSERT_NE(map, nullptr);
        // Still four entries although the mesh has three vertices: until the reduction the map is
        // indexed by its own values, not by mesh vertex.
        ASSERT_EQ(map->weights.Count(), 4);
        EXPECT_NEAR(map->weights.At(1), 0.50196, 1e-5);
        EXPECT_NEAR(map->weights.At(2), 1.0, 1e-6);
        m.MaxCornerValuesToVertices(*map);
        ASSERT_EQ(map->weights.Count(), 3);
        // Sorting makes the check independent of vertex order. The expected sequence is 0.502,
        // 0.698, 1.0; had the welded vertex kept 51, its 0.2 would come first.
        std::multiset<float> values;
        for (int i = 0; i < 3; ++i) values.insert(map->weights.At(i));
        EXPECT_NEAR(*values.begin(), 0.50196, 1e-5);
        EXPECT_NEAR(*std::next(values.begin()), 178 / 255.0, 1e-5);  // not 51's 0.2
      },
      weights);
}

// Reads a group again through the sources recorded by the build. Moved vertices are taken over,
// but a changed vertex count makes the read fail and leaves the mesh's positions as they were.
TEST(ObjectMeshTest, AGrownHostGroupReportsMinus77) {
  TestHost host;
  host.children = {GridGroup(2001, 3)};
  RunInCall(host, [&] {
    const HostGroupBlock block = BlockOf(host.children[0]);
    ObjectMesh mesh(&block);
    // Filled by the build with one entry per mesh vertex, nine for the 3 by 3 grid, and handed
    // back to find each vertex in the host's group later.
    TVector<std::int32_t> sources;
    ASSERT_TRUE(mesh.BuildObjectMesh(&block, nullptr, 19, &sources));
    EXPECT_EQ(sources.Count(), 9);
    host.children[0].vertices[4].position[1] = 3;
    EXPECT_TRUE(mesh.ReadHostGroupVertices(sources));
    float highest = 0;
    for (int i = 0; i < 9; ++i) highest = std::max(highest, mesh.vertices.At(i).y);
    EXPECT_EQ(highest, 3);
    host.children[0].vertices.push_back(TestVertex{});
    // A copy, not a reference, since the comparison below must show that the failed read changed
    // nothing.
    const MeshVertex before = mesh.vertices.At(0);
    EXPECT_FALSE(mesh.ReadHostGroupVertices(sources));
    EXPECT_EQ(PlugInShell_Current()->lastError, kHostGroupChanged);
    EXPECT_EQ(mesh.vertices.At(0).x, before.x);
    // The error was provoked on purpose, so both fields are cleared before the call ends.
    PlugInShell_Current()->lastError = PlugInShell_Current()->savedError = 0;
  });
}

// Import carries positions through the three matrices and write-back must undo them. A scale with
// swapped axes, a quarter turn about z and a translation do not commute, so an inverse taken in
// the wrong order would miss the host's positions.
TEST(ObjectMeshTest, TransformsRoundTripToTheHostsPositions) {
  TestHost host;
  IdentityAfter restore{host};
  const double m3[16] = {2, 0, 0, 0, 0, 0, 1, 0, 0, -3, 0, 0, 5, 6, 7, 1};
  const double m4[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const double m5[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 2, 0.5, 1};
  SendSetModel(host, m3, m4, m5);
  TestGroup g = GridGroup(2001, 3);
  g.flags = kGenerateBlur;
  for (TestVertex& v : g.vertices) {
    v.position[1] = v.position[0] * 0.25 + 1;
    // The blur position goes through the same trip and comes back in positionAgain. The offset of
    // 0.5 keeps it apart from the position, so mixing up the two would show.
    for (int a = 0; a < 3; ++a) v.blur[a] = v.position[a] + 0.5;
  }
  host.children = {g};
  Import(host, 0, [&](ObjectMesh& m) { EXPECT_EQ(m.WriteMeshToHost(), 0); });
  ASSERT_EQ(host.addedVertices.size(), 9u);
  for (const HostAddVertexBlock& v : host.addedVertices) {
    // Written vertices need not come in the host's order, so each is searched for among all nine.
    // Position and blur have to match the same host vertex.
    bool found = false;
    for (const TestVertex& h : g.vertices) {
      bool same = true;
      for (int a = 0; a < 3; ++a)
        same = same && std::fabs(v.position[a] - h.position[a]) < 1e-5 && std::fabs(v.positionAgain[a] - h.blur[a]) < 1e-5;
      found = found || same;
    }
    EXPECT_TRUE(found) << v.position[0] << " " << v.position[1] << " " << v.position[2];
  }
}

TEST(ObjectMeshTest, ASingularPlacementImportsFinitePositions) {
  TestHost host;
  IdentityAfter restore{host};
  // The second row is all zeros, so the determinant is zero and the matrix has no inverse.
  const double zeroRow[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  SendSetModel(host, zeroRow, kIdentity, kIdentity);
  host.children = {GridGroup(2001, 3)};
  Import(host, 19, [&](ObjectMesh& m) {
    EXPECT_TRUE(m.CheckVertexPositions());
    // Keeps the position check from passing on an empty mesh.
    EXPECT_GT(m.vertices.Count(), 0);
  });
}

TEST(ObjectMeshTest, EdgesAreSharedWhicheverWayFacetsRun) {
  TestHost host;
  RunInCall(host, [&] {
    struct Case {
      std::vector<std::array<int, 3>> facets;
      // Counts distinct vertex pairs whatever their direction. Two triangles sharing one side give
      // 6 - 1 = 5 edges, and three triangles on the same side give 9 - 2 = 7.
      int edges;
    } cases[] = {{{{0, 1, 2}, {2, 1, 3}}, 5}, {{{0, 1, 2}, {1, 2, 3}}, 5}, {{{0, 1, 2}, {2, 1, 3}, {1, 2, 4}}, 7}};
    for (const Case& c : cases) {
      ObjectMesh m;
      for (int i = 0; i < 5; ++i) *m.vertices.ElemNew() = MeshVertex{0, float(i), float(i * i), 0};
      for (const auto& f : c.facets) {
        MeshFacet* facet = m.facets.ElemNew();
        facet->cornerCount = 3;
        for (int j = 0; j < 3; ++j) facet->corners[j] = f[std::size_t(j)];
      }
      ASSERT_TRUE(m.BuildEdges());
      EXPECT_EQ(m.edges.Count(), c.edges);
      // Entry i of edgeIndices is the side from corner i to the next one, so entry 1 of facet 0
      // joins vertices 1 and 2.
      const MeshEdge& shared = m.edges.At(m.facets.At(0).edgeIndices[1]);  // 1 -> 2
      EXPECT_EQ(shared.facetA, 0);
      // An edge has room for two facets. In the last case the third facet refers to this same
      // edge, but the edge goes on naming facets 0 and 1.
      EXPECT_EQ(shared.facetB, 1);
      int borders = 0;
      // A negative facetB marks a border edge, one with a single facet. All edges but the shared
      // one are borders.
      for (int e = 0; e < m.edges.Count(); ++e) borders += m.edges.At(e).facetB < 0;
      EXPECT_EQ(borders, c.edges - 1);
    }
  });
}

TEST(ObjectMeshTest, EdgeQueriesForTheSubdivision) {
  TestHost host;
  RunInCall(host, [&] {
    ObjectMesh m;
    for (int i = 0; i < 4; ++i) *m.vertices.ElemNew() = MeshVertex{0, float(i), float(i % 2), 0};
    // SetFacet is told to use three corners, so the fourth element is padding.
    const std::int32_t a[4] = {0, 1, 2, 0}, b[4] = {2, 1, 3, 0};
    m.facets.ElemNew();
    m.facets.ElemNew();
    m.SetFacet(0, 0xFF0000FF, 3, a);
    m.SetFacet(1, 0xFF00FF00, 3, b);
    ASSERT_TRUE(m.BuildEdges());
    const std::int32_t shared = m.facets.At(0).edgeIndices[1];  // 1 -> 2
    // The answer is the position of the side within the facet, found even though facet 1 runs it
    // the other way. A side the facet does not have gives -1.
    EXPECT_EQ(m.FindEdgeInFacet(1, shared), 0);  // 2 -> 1
    EXPECT_EQ(m.FindEdgeInFacet(1, m.facets.At(0).edgeIndices[0]), -1);
    EXPECT_EQ(m.FacetVertexOffEdge(shared, 0), 0);
    EXPECT_EQ(m.FacetVertexOffEdge(shared, 1), 3);
    // The blur map takes the mesh's facets and one value per vertex.
    m.EnsureBlurMap();
    VertexMap* blur = m.AttributeMap(kMapBlur);
    ASSERT_NE(blur, nullptr);
    ASSERT_EQ(blur->values.Count(), 4);
    for (int i = 0; i < 4; ++i) blur->values.At(i) = Vec3f{float(10 * i), 0, 2};
    // Edge 1-2 averages the values of its two ends: (10 + 20) / 2 = 15 in x, and 2 in z where both
    // agree.
    const Vec3f mid = m.EdgeMidpointValue(shared, *blur);
    EXPECT_FLOAT_EQ(mid.x, 15);
    EXPECT_FLOAT_EQ(mid.z, 2);
    VertexMap& weights = m.GetWeightMap(0, 0);
    // The weight map needs facets of its own to tell which weight belongs to which corner. The
    // edge then averages weights 0.2 and 0.6 to 0.4.
    m.CopyFacetsInto(weights);
    for (float w : {0.0f, 0.2f, 0.6f, 1.0f}) *weights.weights.ElemNew() = w;
    EXPECT_FLOAT_EQ(m.EdgeMidpointWeight(shared, weights), 0.4f);
    // The direction transform is the placement without its translation.
    for (int i = 0; i < 16; ++i) m.groupBlock.placement[i] = i + 1;
    m.SetDirectionTransform();
    EXPECT_EQ(m.groupBlock.normalRotation[5], 6);
    EXPECT_EQ(m.groupBlock.normalRotation[12], 0);
    // The last element is zero as well, not the 1 of an ordinary placement.
    EXPECT_EQ(m.groupBlock.normalRotation[15], 0);
    m.RemoveFacetsWithFlags(0);  // every facet has all bits of an empty mask
    EXPECT_EQ(m.facets.Count(), 0);
  });
}

// A corner contributes to the normal in proportion to its angle, not to 1 - cosine. At the shared
// value the angles are 90 and 10 degrees, hence shares of 0.9 and 0.1; 1 - cosine would weigh them
// 1 to 0.015.
TEST(ObjectMeshTest, NormalsWeighCornersByTheirAngle) {
  TestHost host;
  RunInCall(host, [&] {
    ObjectMesh m;
    // Vertex 0 is a right angle of a facet in the z = 0 plane and a
    // 10-degree corner of a facet in the x = 0 plane; a 60-degree corner
    // checks the middle of the range.
    const float t = std::tan(10.0f * 3.14159265f / 180.0f);
    const float points[][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, t, 1}, {0.5f, 0.8660254f, 0}};
    for (const auto& p : points) *m.vertices.ElemNew() = MeshVertex{0, p[0], p[1], p[2]};
    const int corners[3][3] = {{0, 1, 2}, {0, 3, 4}, {0, 1, 5}};
    for (const auto& c : corners) {
      MeshFacet* f = m.facets.ElemNew();
      f->cornerCount = 3;
      for (int j = 0; j < 3; ++j) f->corners[j] = c[j];
    }
    EXPECT_NEAR(1 - m.CornerCosine(0, 0), 1.0, 1e-6);
    EXPECT_NEAR(1 - m.CornerCosine(2, 0), 0.5, 1e-6);
    EXPECT_NEAR(1 - m.CornerCosine(1, 0), 1 - std::cos(10 * 3.14159265 / 180), 1e-5);
    VertexMap& normals = m.GetAttributeMap(kMapNormal, 4);
    for (int i = 0; i < 4; ++i) *normals.values.ElemNew() = Vec3f{};
    // Map facet i describes mesh facet i, so both lists are filled in the same order. Corner 0 of
    // the first two facets names value 0, which is where their normals are summed.
    for (int i = 0; i < 2; ++i) {
      MapFacet* f = normals.facets.ElemNew();
      f->cornerCount = 3;
      f->values[0] = 0, f->values[1] = 1, f->values[2] = 2;
    }
    MapFacet* third = normals.facets.ElemNew();
    third->cornerCount = 3;  // its own values, so the shared one sees facets 0 and 1 only
    third->values[0] = 1, third->values[1] = 1, third->values[2] = 1;
    m.ComputeVertexNormals();
    const Vec3f n0 = m.FacetNormal(0), n1 = m.FacetNormal(1);
    const Vec3f expected = Vec3Normalised(Vec3Add(Vec3Scaled(n0, 0.9), Vec3Scaled(n1, 0.1)));
    // The two facets lie in the planes z = 0 and x = 0, so y is zero in both normals and only x
    // and z can differ.
    EXPECT_NEAR(normals.values.At(0).x, expected.x, 1e-5);
    EXPECT_NEAR(normals.values.At(0).z, expected.z, 1e-5);
    // A value no corner adds to sums to nothing and becomes (1, 0, 0).
    EXPECT_EQ(normals.values.At(3).x, 1);
  });
}

// Three distinct points on one line survive welding, but their cross product is zero. Dividing by
// that length would give NaN, so FacetNormal must fall back to (0, 0, -1), and the normals written
// to the host must stay finite.
TEST(ObjectMeshTest, CollinearCornersGiveTheDefaultNormal) {
  TestHost host;
  TestGroup g;
  g.id = 2001;
  g.flags = kGenerateNormals;
  for (int i = 0; i < 3; ++i) {
    TestVertex v;
    for (double& c : v.position) c = i;
    v.normal[2] = 1;
    g.vertices.push_back(v);
  }
  TestFace f;
  f.index[0] = 1, f.index[1] = 2, f.index[2] = 3;
  g.faces = {f};
  host.children = {g};
  Import(host, 19, [&](ObjectMesh& m) {
    ASSERT_EQ(m.facets.Count(), 1);
    const Vec3f n = m.FacetNormal(0);
    EXPECT_EQ(n.x, 0);
    EXPECT_EQ(n.y, 0);
    EXPECT_EQ(n.z, -1);
    m.ComputeVertexNormals();
    EXPECT_EQ(m.WriteMeshToHost(), 0);
  });
  ASSERT_EQ(host.addedVertices.size(), 3u);
  for (const HostAddVertexBlock& v : host.addedVertices)
    for (double c : v.normal) EXPECT_TRUE(std::isfinite(c));
}

// The written vertices are the distinct pairs of position and texture value. Vertex 3 occurs with
// values 0 and 1, the other three with value 2 only, which makes 5. Comparing a corner just with
// the one before it would write vertex 3 with value 0 twice and give 6.
TEST(ObjectMeshTest, OneVertexPerDistinctCornerWhateverTheFacetOrder) {
  TestHost host;
  RunInCall(host, [&] {
    ObjectMesh m;
    for (int i = 0; i < 4; ++i) *m.vertices.ElemNew() = MeshVertex{0, float(i % 2), float(i / 2), 0};
    // Vertex 3, the last, meets its two texture values as A, B, A.
    const int corners[3][3] = {{3, 0, 1}, {3, 1, 2}, {3, 2, 0}};
    const int values[3][3] = {{0, 2, 2}, {1, 2, 2}, {0, 2, 2}};
    VertexMap& uv = m.GetAttributeMap(kMapTexture, 3);
    for (int v = 0; v < 3; ++v) *uv.values.ElemNew() = Vec3f{float(v), 0, 0};
    for (int i = 0; i < 3; ++i) {
      MeshFacet* f = m.facets.ElemNew();
      MapFacet* mf = uv.facets.ElemNew();
      f->cornerCount = mf->cornerCount = 3;
      for (int j = 0; j < 3; ++j) f->corners[j] = corners[i][j], mf->values[j] = values[i][j];
    }
    EXPECT_EQ(m.WriteMeshToHost(), 0);
  });
  EXPECT_EQ(host.addedVertices.size(), 5u);
  ASSERT_EQ(host.addedFaces.size(), 3u);
  EXPECT_EQ(host.addedFaces[0].index[0], host.addedFaces[2].index[0]);
  EXPECT_NE(host.addedFaces[0].index[0], host.addedFaces[1].index[0]);
}

// The mesh has a single vertex while a corner names vertex 5. The refusal must come before the
// first vertex is sent, or the host would be left with half a mesh.
TEST(ObjectMeshTest, InconsistentMeshesAreRefusedBeforeWriting) {
  TestHost host;
  RunInCall(host, [&] {
    ObjectMesh m;
    *m.vertices.ElemNew() = MeshVertex{};
    MeshFacet* f = m.facets.ElemNew();
    f->cornerCount = 3;
    f->corners[1] = 5;
    EXPECT_NE(m.WriteMeshToHost(), 0);
  });
  EXPECT_TRUE(host.addedVertices.empty());
}

// The stream announces three colours but the mesh has two facets, so reading takes 4 + 2 * 4 = 12
// bytes and leaves the last 4 in the stream.
TEST(ObjectMeshTest, FacetColoursStopAtTheFacetCount) {
  TestHost host;
  RunInCall(host, [&] {
    ObjectMesh m;
    for (int i = 0; i < 2; ++i) m.facets.ElemNew();
    std::uint8_t bytes[4 + 3 * 4] = {0, 0, 0, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9};
    CMemStream in(bytes, bytes + sizeof bytes);
    EXPECT_TRUE(m.ReadFacetColors(in));
    EXPECT_EQ(in.Remaining(), 4);
    std::uint8_t first[4];
    // Copied out as bytes, so the check is on memory order and holds whatever the machine's byte
    // order.
    std::memcpy(first, &m.facets.At(0).color, 4);
    EXPECT_EQ(first[0], 1);
    EXPECT_EQ(first[3], 4);
    std::uint8_t out[12];
    CMemStream write(out, out + sizeof out);
    EXPECT_TRUE(m.WriteFacetColors(write));
    // The count written is the mesh's own 2, not the 3 that was read. The data contains zero
    // bytes, hence memcmp, and 8 is no octal digit, hence the hex escape.
    EXPECT_EQ(std::memcmp(out, "\0\0\0\2\1\2\3\4\5\6\7\x08", 12), 0);
    MapFacet facet;
    // A big-endian corner count of five with no data behind it.
    std::uint8_t five[4] = {0, 0, 0, 5};
    CMemStream bad(five, five + 4);
    EXPECT_FALSE(ReadMapFacet(bad, facet));
  });
}

}  // namespace
