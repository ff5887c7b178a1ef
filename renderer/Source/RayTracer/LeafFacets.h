#pragma once
// A facet laid out for the ray test: its plane and the reduced vertices of
// its point-in-facet test side by side in one record, so that testing a leaf
// reads a record per facet instead of following every facet to its group and
// its vertices.  One record per facet, made with the walk's layout of the
// tree (BSPLayout.h) and pointed to by the copies of the leaves that hold the
// facet, from the same figures the facet test computes: the hits are those of
// RayFacetGeometry on the facets themselves.
#include <algorithm>
#include <cstdint>

#include "renderer/Source/RayTracer/FacetPlaneTest.h"
#include "renderer/Source/RayTracer/RayGeometry.h"

struct Facet;

struct alignas(64) LeafFacet {
  // What the plane, sidedness and window tests read, in the first cache line.
  double plane[4];
  Facet* facet;
  GroupRec* group;
  double origin[2];   // vertex 0 in the two coordinates the facet keeps
  // The rest of the point-in-facet test.
  double edge[3][2];  // vertices 1, 2 and 3 less vertex 0; the third for quads
  std::uint8_t keep[2];
  std::uint8_t quad;
  std::uint8_t flipped;
};
static_assert(sizeof(LeafFacet) == 128);

// The point-in-facet test's allowance on the weights of a triangle's vertices.
constexpr double kFacetWeightTolerance = 3e-7;

// A leaf copy's facets side by side for the test of four at once: row by
// row (the lane flags, the plane's four components, the two kept coordinates
// of vertex 0, the three edges' two), each row the copy's `count` facets in
// its order, then three spare zeros, as the last four a test reads may run
// past the last row.  The figures of the records.  Packed by the count, not
// by whole fours: most leaves of a large scene hold six or seven facets, for
// which fours would leave one lane in four or in eight empty.
constexpr std::uint32_t kRowCount = 13;
constexpr std::uint32_t kRowFlags = 0;   // kQuadUFromY | kQuadVFromY | kQuadIsQuad, as int64
constexpr std::uint32_t kRowPlane = 1;   // four rows
constexpr std::uint32_t kRowOrigin = 5;  // two
constexpr std::uint32_t kRowEdge = 7;    // edge e's coordinate k at 7 + 2e + k
constexpr std::int64_t kQuadUFromY = 1;  // the first kept coordinate is y, not x
constexpr std::int64_t kQuadVFromY = 2;  // the second is y, not z
constexpr std::int64_t kQuadIsQuad = 4;
inline std::uint64_t RowBytes(std::uint32_t count) { return (kRowCount * std::uint64_t(count) + 3) * 8; }

// Right after the copy's header, so that its first lines hold what the test
// reads first; the record pointers follow the rows.
constexpr std::uint64_t kRowsOffset = (sizeof(BSPLeaf) + 31) / 32 * 32;
inline const unsigned char* LeafRows(const BSPLeaf* copy) {
  return reinterpret_cast<const unsigned char*>(copy) + kRowsOffset;
}

// The ways of testing four facets at once that this machine can run; kScalar
// tests the records one by one.
enum class LeafTestPath : std::uint8_t { kScalar, kSse4, kAvx2 };
LeafTestPath BestLeafTestPath();
// The path the leaf tests take from now on (at most the best); for the tests
// and benchmarks that compare them, while no ray is cast.
void UseLeafTestPath(LeafTestPath path);

// The four facets of a leaf copy from `first` on (bit i for facet first + i,
// none beyond the leaf's count) that the ray may meet inside the leaf: the
// plane's side test without the group's culling, the window below the ray's
// hitWindowHigh, the leaf box and the point in the facet, each with the
// operations of the one-facet test, so that a lane it leaves out is one that
// test refuses.  Null on the scalar path.
using QuadLaneTest = std::uint32_t (*)(const RayRecord* ray, const BSPLeaf* leaf, std::uint32_t first);
extern QuadLaneTest theQuadLaneTest;

// Hands `test(i)` the facets of a leaf copy in the leaf's order that the
// four-at-once test leaves in, until one answers true (then true).  A
// window that grew since a four's test (a hit at the distance of the last,
// RecordFacetHit) hands on the rest of that four untested.
template <class Test>
inline bool EachLeafCandidate(const RayRecord* ray, const BSPLeaf* leaf, QuadLaneTest lanesOf, Test&& test) {
  const std::uint32_t n = leaf->count;
  for (std::uint32_t first = 0; first < n; first += 4) {
    const double high = ray->hitWindowHigh;
    std::uint32_t lanes = lanesOf(ray, leaf, first);
    const std::uint32_t end = std::min(n, first + 4);
    for (std::uint32_t i = first; i < end; ++i) {
      if (ray->hitWindowHigh > high) lanes = 0xF;
      if ((lanes >> (i - first) & 1) && test(i)) return true;
    }
  }
  return false;
}

// Asks for the first line of each of a leaf copy's records, before the test
// reads any: their misses then overlap.
inline void PrefetchLeafFacets(const BSPLeaf* leaf) {
  for (std::uint32_t i = 0; i < leaf->count; ++i) __builtin_prefetch(leaf->facetTests[i]);
}

// The point-in-facet and shared-vertex stages of a leaf copy's record, at the
// plane's point `p`, `t` along the ray.
inline bool LeafFacetContains(const RayRecord* ray, const LeafFacet& f, double t, const double p[3], FacetHit* hit) {
  const double q[2] = {p[f.keep[0]] - f.origin[0], p[f.keep[1]] - f.origin[1]};
  if (!ReducedFacetContains(q, f.edge[0], f.edge[1], f.quad ? f.edge[2] : nullptr, &hit->triangle, &hit->u, &hit->v))
    return false;
  if (SharesOriginVertex(ray, f.facet)) return false;
  hit->t = t;
  for (int k = 0; k < 3; ++k) hit->point[k] = p[k];
  return true;
}

// RayFacetGeometry on a leaf copy's record.
inline bool LeafFacetGeometry(const RayRecord* ray, const BSPLeaf* leaf, const LeafFacet& f, FacetHit* hit) {
  double t, p[3];
  return RayPlaneHit(ray, leaf, f.plane, f.group, f.flipped, &t, p) && LeafFacetContains(ray, f, t, p, hit);
}

// The same from the plane's figures along the ray (TwoPlanesAlongRay).
inline bool LeafFacetGeometryFrom(const RayRecord* ray, const BSPLeaf* leaf, const LeafFacet& f, double nd, double t,
                                  FacetHit* hit) {
  double p[3];
  return PlaneFacesRay(nd, f.group, f.flipped) && RayPointInWindow(ray, leaf, t, p) &&
         LeafFacetContains(ray, f, t, p, hit);
}
