// One Loop step on small meshes whose new positions are known by hand.
#include "plugins/cloth/loop_subdivision.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>

#include "plugins/cloth/object_mesh.h"
#include "plugins/cloth/tests/cloth_test_host.h"

namespace {

void AddVertex(ObjectMesh& m, float x, float y, float z) { *m.vertices.ElemNew() = MeshVertex{0, x, y, z}; }
void AddTriangle(ObjectMesh& m, std::int32_t a, std::int32_t b, std::int32_t c, std::uint32_t color = 0) {
  const std::int32_t corners[4] = {a, b, c, 0};
  m.facets.ElemNew();
  m.SetFacet(m.facets.Count() - 1, color, 3, corners);
}

void ExpectAt(const ObjectMesh& m, std::int32_t v, double x, double y, double z) {
  SCOPED_TRACE(v);
  EXPECT_NEAR(m.vertices.At(v).x, x, 1e-6);
  EXPECT_NEAR(m.vertices.At(v).y, y, 1e-6);
  EXPECT_NEAR(m.vertices.At(v).z, z, 1e-6);
}

// The new vertex on the edge between old vertices a and b: the one new
// vertex that every split triangle holding both a and b also holds.
std::int32_t EdgeVertex(const ObjectMesh& m, std::int32_t oldCount, std::int32_t a, std::int32_t b) {
  for (std::int32_t v = oldCount; v < m.vertices.Count(); ++v) {
    bool nearA = false, nearB = false;
    for (std::int32_t f = 0; f < m.facets.Count(); ++f)
      for (int k = 0; k < 3; ++k)
        if (m.facets.At(f).corners[k] == v)
          for (int j = 0; j < 3; ++j) {
            nearA |= m.facets.At(f).corners[j] == a;
            nearB |= m.facets.At(f).corners[j] == b;
          }
    if (nearA && nearB) return v;
  }
  return -1;
}

TEST(LoopSubdivisionTest, ASingleTriangleSplitsIntoFourWithBoundaryWeights) {
  TestHost host;
  RunInCall(host, [&] {
    ObjectMesh m;
    AddVertex(m, 0, 0, 0);
    AddVertex(m, 4, 0, 0);
    AddVertex(m, 0, 8, 0);
    AddVertex(m, 9, 9, 9);  // in no facet: keeps its place
    AddTriangle(m, 0, 1, 2, 0xFF102030);
    VertexMap& uv = m.GetAttributeMap(kMapTexture, 3);
    m.CopyFacetsInto(uv);
    for (float u : {0.0f, 1.0f, 0.5f}) *uv.values.ElemNew() = Vec3f{u, 2 * u, 0};
    *uv.values.ElemNew() = Vec3f{};

    ASSERT_TRUE(LoopSubdivide(m));
    EXPECT_EQ(m.facets.Count(), 4);
    EXPECT_EQ(m.vertices.Count(), 7);
    EXPECT_EQ(m.edges.Count(), 0);
    EXPECT_TRUE(m.CheckIndices());
    for (std::int32_t f = 0; f < 4; ++f) {
      EXPECT_EQ(m.facets.At(f).cornerCount, 3);
      EXPECT_EQ(m.facets.At(f).color, 0xFF102030u);
    }
    // Every corner is a boundary vertex with two neighbours: (6P + S) / 8.
    ExpectAt(m, 0, 0.5, 1, 0);
    ExpectAt(m, 1, 3, 1, 0);
    ExpectAt(m, 2, 0.5, 6, 0);
    ExpectAt(m, 3, 9, 9, 9);
    ExpectAt(m, EdgeVertex(m, 4, 1, 2), 2, 4, 0);
    ExpectAt(m, EdgeVertex(m, 4, 0, 2), 0, 4, 0);
    for (std::int32_t v = 0; v < m.vertices.Count(); ++v) EXPECT_EQ(m.vertices.At(v).flags, 0u);
    // The map splits with the mesh, its new values the edges' averages.
    ASSERT_EQ(uv.facets.Count(), 4);
    ASSERT_EQ(uv.values.Count(), 7);
    std::set<float> us;
    for (std::int32_t i = 4; i < 7; ++i) us.insert(uv.values.At(i).x);
    EXPECT_EQ(us, (std::set<float>{0.5f, 0.75f, 0.25f}));
  });
}

TEST(LoopSubdivisionTest, AClosedOctahedronUsesTheInteriorWeights) {
  TestHost host;
  RunInCall(host, [&] {
    ObjectMesh m;
    const float t = 10;  // moved off the origin so the weights' sum shows
    AddVertex(m, t + 1, 0, 0);
    AddVertex(m, t - 1, 0, 0);
    AddVertex(m, t, 1, 0);
    AddVertex(m, t, -1, 0);
    AddVertex(m, t, 0, 1);
    AddVertex(m, t, 0, -1);
    for (std::int32_t x : {0, 1})
      for (std::int32_t y : {2, 3})
        for (std::int32_t z : {4, 5}) {
          // Outward winding: flip when an odd number of minus signs.
          if ((x + y + z) % 2 == 0)
            AddTriangle(m, x, y, z);
          else
            AddTriangle(m, x, z, y);
        }
    ASSERT_TRUE(LoopSubdivide(m));
    EXPECT_EQ(m.facets.Count(), 32);
    EXPECT_EQ(m.vertices.Count(), 18);
    ASSERT_TRUE(m.BuildEdges());
    EXPECT_EQ(m.edges.Count(), 48);
    for (std::int32_t e = 0; e < m.edges.Count(); ++e) EXPECT_GE(m.edges.At(e).facetB, 0);
    // Valence 4: alpha = 0.625 - 9/64; the vertex keeps 1 - alpha of its
    // offset, its neighbours' mean being the centre.
    const double keep = 1 - (0.625 - 9.0 / 64);
    ExpectAt(m, 0, t + keep, 0, 0);
    ExpectAt(m, 3, t, -keep, 0);
    // An interior edge: 3/8 of each end, 1/8 of each opposite corner.
    ExpectAt(m, EdgeVertex(m, 6, 0, 2), t + 0.375, 0.375, 0);
  });
}

TEST(LoopSubdivisionTest, ASeamKeepsOneNewValuePerSide) {
  struct Case {
    const char* name;
    std::int32_t secondFace[3];  // the second facet's map values
    std::int32_t values, seamValues;
  };
  // Facets (0 1 2) and (2 1 3) share the edge 1-2.
  const Case cases[] = {{"shared values", {2, 1, 3}, 4, 4 + 5}, {"seam", {5, 4, 3}, 6, 6 + 5 + 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host;
    RunInCall(host, [&] {
      ObjectMesh m;
      AddVertex(m, 0, 0, 0);
      AddVertex(m, 1, 0, 0);
      AddVertex(m, 0, 1, 0);
      AddVertex(m, 1, 1, 0);
      AddTriangle(m, 0, 1, 2);
      AddTriangle(m, 2, 1, 3);
      VertexMap& uv = m.GetAttributeMap(kMapTexture, c.values);
      *uv.facets.ElemNew() = MapFacet{3, {0, 1, 2}};
      *uv.facets.ElemNew() = MapFacet{3, {c.secondFace[0], c.secondFace[1], c.secondFace[2]}};
      for (std::int32_t i = 0; i < c.values; ++i) *uv.values.ElemNew() = Vec3f{float(i), 0, 0};
      ASSERT_TRUE(LoopSubdivide(m));
      ASSERT_EQ(uv.values.Count(), c.seamValues);
      ASSERT_EQ(uv.facets.Count(), 8);
      // The new value each side sees on the shared edge: the average of
      // its own two values there.
      const std::int32_t mid = EdgeVertex(m, 4, 1, 2);
      ASSERT_GE(mid, 0);
      std::set<float> seen;
      for (std::int32_t f = 0; f < 8; ++f)
        for (int k = 0; k < 3; ++k)
          if (m.facets.At(f).corners[k] == mid) seen.insert(uv.values.At(uv.facets.At(f).values[k]).x);
      if (c.seamValues == 4 + 5)
        EXPECT_EQ(seen, (std::set<float>{1.5f}));
      else
        EXPECT_EQ(seen, (std::set<float>{1.5f, 4.5f}));
    });
  }
}

}  // namespace
