// The simulated objects' base: the edge list built from an entry's facets,
// and the table's colour conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "plugins/cloth/engine/engine_services.h"
#include "plugins/cloth/engine/veltrix_object.h"
#include "plugins/cloth/tests/engine_doubles.h"
#include "plugins/cloth/veltrix_tag.h"

namespace {

// Checks the edge list that BuildEdgeList makes from small hand-written facets, the state of an
// object that was never loaded, and two colour conversions. The edge tests build a Triangles
// entry, take a copy of its edges and look records up by their end vertices, in either direction.
// The returned pointer leads into that copy, so the vector must outlive it. Expected orders follow
// from facets being taken from the last to the first.
const EdgeRecord* Pair(const std::vector<EdgeRecord>& edges, std::int32_t p, std::int32_t q, int nth = 0) {
  // nth drops only when the ends match, since && stops before it otherwise; nth = 1 thus skips the
  // first matching record and returns the second.
  for (const EdgeRecord& e : edges)
    if (((e.a == p && e.b == q) || (e.a == q && e.b == p)) && nth-- == 0) return &e;
  return nullptr;
}

TEST(EdgeList, OneTriangleHasThreeBorderEdgesInCornerOrder) {
  Triangles t(3, {{0, 1, 2}});
  const auto edges = t.Edges();
  ASSERT_EQ(edges.size(), 3u);
  // Edge k runs from corner k to the next, wrapping at the end, and the corner left over is its
  // opposite: edge 2 runs 2 -> 0, opposite 1.
  const std::int32_t ends[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};  // a, b, opposite
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(edges[std::size_t(k)].a, ends[k][0]);
    EXPECT_EQ(edges[std::size_t(k)].b, ends[k][1]);
    EXPECT_EQ(edges[std::size_t(k)].oppositeA, ends[k][2]);
    EXPECT_EQ(edges[std::size_t(k)].cornerA, k);
    EXPECT_EQ(edges[std::size_t(k)].cornerB, -1);
    EXPECT_EQ(edges[std::size_t(k)].faceCount, 1);
  }
}

TEST(EdgeList, SharedEdgeKeepsTheHigherFacetsDirectionAndBothOpposites) {
  // Facet 0 runs 0 -> 1 -> 2, facet 1 runs 2 -> 1 -> 3: the shared edge
  // (1, 2) is met first in facet 1, as 2 -> 1.
  Triangles t(4, {{0, 1, 2}, {2, 1, 3}});
  const auto edges = t.Edges();
  // Six facet sides less the one shared.
  ASSERT_EQ(edges.size(), 5u);
  // Facet 1's edges come first.
  EXPECT_EQ(edges[0].faceA, 1);
  const EdgeRecord* shared = Pair(edges, 1, 2);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->a, 2);
  EXPECT_EQ(shared->b, 1);
  EXPECT_EQ(shared->faceCount, 2);
  EXPECT_EQ(shared->faceA, 1);
  EXPECT_EQ(shared->faceB, 0);
  EXPECT_EQ(shared->oppositeA, 3);
  EXPECT_EQ(shared->oppositeB, 0);
  EXPECT_EQ(shared->cornerA, 0);
  // Corner numbers tell where the edge starts in each facet: facet 1 has 2 -> 1 at corner 0, facet
  // 0 has 1 -> 2 at corner 1.
  EXPECT_EQ(shared->cornerB, 1);
  EXPECT_EQ(Pair(edges, 1, 2, 1), nullptr);
}

TEST(EdgeList, ThirdFacetOnAnEdgeMakesASecondRecord) {
  // All three facets hold the edge 0-1. Facets 2 and 1 fill the two sides of the first record, so
  // facet 0 opens another: nine sides less one shared pair leave 8 records.
  Triangles t(5, {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}});
  const auto edges = t.Edges();
  ASSERT_EQ(edges.size(), 8u);
  const EdgeRecord* first = Pair(edges, 0, 1);
  const EdgeRecord* second = Pair(edges, 0, 1, 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->faceCount, 2);
  EXPECT_EQ(first->faceA, 2);
  EXPECT_EQ(first->faceB, 1);
  EXPECT_EQ(second->faceCount, 1);
  EXPECT_EQ(second->faceA, 0);
}

TEST(EdgeList, FacetNamingAVertexOutsideTheCountIsLeftOut) {
  Triangles t(3, {{0, 1, 2}, {0, 1, 7}});
  // The bad facet goes as a whole: keeping its sides 1-7 and 7-0 would give 5 records.
  EXPECT_EQ(t.Edges().size(), 3u);
}

TEST(VeltrixObject, NeverLoadedObjectHasNoTopologyAndReleasesTwice) {
  TopologyOnly object;
  object.ReleaseTopology();
  object.ReleaseTopology();
  EXPECT_EQ(object.EdgeCount(), 0);
  EXPECT_EQ(object.FaceCount(), 0);
  EXPECT_EQ(object.VertexCount(), 0);
  EXPECT_EQ(object.AsCollisionMesh(), static_cast<VUtils::CollisionMesh*>(&object));
  const Matrix34& m = object.Transform();
  // The transform of an object that was never loaded is the identity.
  EXPECT_EQ(m.Apply({1, 2, 3}), (Vec3{1, 2, 3}));
}

TEST(TableColours, PackedColourBytesBecomeHighBytes) {
  const std::uint8_t bytes[4] = {0xFF, 0x40, 0x40, 0x80};
  std::uint32_t packed;
  // Copying the bytes keeps their order in memory the same whatever the machine's byte order.
  std::memcpy(&packed, bytes, 4);
  RGB16 out;
  EXPECT_EQ(ColorToRGB16(&out, packed), &out);
  // The first byte takes no part; each of the other three moves up by 8 bits, so 0x40 becomes
  // 0x4000.
  EXPECT_EQ(out.red, 0x4000);
  EXPECT_EQ(out.green, 0x4000);
  EXPECT_EQ(out.blue, 0x8000);
  const std::uint8_t white[4] = {0, 0xFF, 0xFF, 0xFF};
  std::memcpy(&packed, white, 4);
  ColorToRGB16(&out, packed);
  // The low byte stays zero, so full white is 0xFF00 and not 0xFFFF.
  EXPECT_EQ(out.red, 0xFF00);
}

TEST(TableColours, HueSaturationLightness) {
  struct Case {
    std::uint8_t in[4], out[4];
  };
  // Bytes are alpha, hue, saturation, lightness going in, and alpha, red, green, blue coming out.
  const Case cases[] = {
      {{7, 10, 200, 0}, {7, 0, 0, 0}},            // no lightness: black, alpha kept
      {{9, 0, 0, 255}, {9, 255, 255, 255}},       // full lightness: white
      {{1, 255, 255, 128}, {1, 0, 0, 0}},         // hue 255 falls past the sixth sextant: black
  };
  for (const Case& c : cases) {
    std::uint32_t packed, expected;
    std::memcpy(&packed, c.in, 4);
    std::memcpy(&expected, c.out, 4);
    // Comparing the packed words checks all four bytes at once, the kept alpha included.
    EXPECT_EQ(HSLToRGB(packed), expected) << int(c.in[1]) << " " << int(c.in[2]) << " " << int(c.in[3]);
  }
}

}  // namespace
