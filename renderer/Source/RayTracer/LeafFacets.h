#pragma once
// A facet laid out for the ray test: its plane and the reduced vertices of
// its point-in-facet test side by side in one record, so that testing a leaf
// reads a record per facet instead of following every facet to its group and
// its vertices.  One record per facet, made with the walk's layout of the
// tree (BSPLayout.h) and pointed to by the copies of the leaves that hold the
// facet, from the same figures the facet test computes: the hits are those of
// RayFacetGeometry on the facets themselves.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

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
// past the last row; then the facet and its group, rows that only a lane the
// test leaves in reads.  The figures of the records; the facet and group rows
// let a lane the test leaves in be judged and taken without its record.
// Packed by the count, not by whole fours: most leaves of a large scene hold
// six or seven facets, for which fours would leave one lane in four or in
// eight empty.
constexpr std::uint32_t kRowCount = 15;
constexpr std::uint32_t kRowFlags = 0;   // kQuadUFromY | kQuadVFromY | kQuadIsQuad | kQuadFlipped, as int64
constexpr std::uint32_t kRowPlane = 1;   // four rows
constexpr std::uint32_t kRowOrigin = 5;  // two
constexpr std::uint32_t kRowEdge = 7;    // edge e's coordinate k at 7 + 2e + k
constexpr std::uint32_t kRowFacet = 13;  // Facet*
constexpr std::uint32_t kRowGroup = 14;  // GroupRec*
constexpr std::int64_t kQuadUFromY = 1;  // the first kept coordinate is y, not x
constexpr std::int64_t kQuadVFromY = 2;  // the second is y, not z
constexpr std::int64_t kQuadIsQuad = 4;
constexpr std::int64_t kQuadFlipped = 8;
inline std::uint64_t RowBytes(std::uint32_t count) { return (kRowCount * std::uint64_t(count) + 3) * 8; }
// Where a row starts.  The zeros stand before the pointer rows, not after
// them: the lanes past the count would read pointers as doubles, subnormal
// ones, and every operation on them takes the processor's slow assist (a
// shadow ray through a leaf of seven quads cost half as much again).
inline std::uint64_t LeafRowOffset(std::uint32_t row, std::uint32_t count) {
  return 8 * (std::uint64_t(row) * count + (row >= kRowFacet ? 3 : 0));
}

// Right after the copy's header, so that its first lines hold what the test
// reads first; the record pointers follow the rows.
constexpr std::uint64_t kRowsOffset = (sizeof(BSPLeaf) + 31) / 32 * 32;
inline const unsigned char* LeafRows(const BSPLeaf* copy) {
  return reinterpret_cast<const unsigned char*>(copy) + kRowsOffset;
}
// Facet `i`'s entry of a row.
template <class T>
inline T LeafRowEntry(const BSPLeaf* copy, std::uint32_t row, std::uint32_t i) {
  T value;
  std::memcpy(&value, LeafRows(copy) + LeafRowOffset(row, copy->count) + 8 * i, sizeof value);
  return value;
}

// The ways of testing four facets at once that this machine can run; kScalar
// tests the records one by one.
enum class LeafTestPath : std::uint8_t { kScalar, kSse4, kAvx2 };
LeafTestPath BestLeafTestPath();
// The path the leaf tests take from now on (at most the best); for the tests
// and benchmarks that compare them, while no ray is cast.
void UseLeafTestPath(LeafTestPath path);

// A call of the four-at-once test takes two fours: their chains of
// dependent operations overlap, and a leaf of the usual six or seven facets
// is one call.
constexpr std::uint32_t kLanesPerCall = 8;

// What the four-at-once test found for the lanes it leaves in, lane by lane:
// the plane's normal along the ray, the ray's parameter there and the weights
// of the triangle (the quad's second where `second` has the lane's bit), the
// figures the one-facet test computes with the same operations.
struct LaneFigures {
  double along[kLanesPerCall], t[kLanesPerCall], u[kLanesPerCall], v[kLanesPerCall];
  std::uint32_t second = 0;
};

// The kLanesPerCall facets of a leaf copy from `first` on (bit i for facet
// first + i, none beyond the leaf's count) that the ray may meet inside the
// leaf: the plane's side test without the group's culling, the window below
// the ray's hitWindowHigh as the call finds it, the leaf box and the point in
// the facet, each with the operations of the one-facet test, so that a lane
// it leaves out is one that test refuses; their figures in `out`.  Null on
// the scalar path.
using QuadLaneTest = std::uint32_t (*)(const RayRecord* ray, const BSPLeaf* leaf, std::uint32_t first,
                                       LaneFigures* out);
extern QuadLaneTest theQuadLaneTest;

// The one-facet test's verdict on a lane the four-at-once test left in, from
// its figures: the group's culling and the window as they stand now (a hit
// since the four's test narrows it), and the shared-vertex test.
inline bool LaneFacetGeometry(const RayRecord* ray, const LaneFigures& lanes, std::uint32_t lane, const Facet* facet,
                              const GroupRec* group, bool flipped, FacetHit* hit) {
  const double t = lanes.t[lane];
  if (!PlaneFacesRay(lanes.along[lane], group, flipped) || !(t < ray->hitWindowHigh)) return false;
  if (SharesOriginVertex(ray, facet)) return false;
  const double* o = ray->origin;
  const double* d = ray->direction;
  hit->t = t;
  hit->point[0] = o[0] + t * d[0];
  hit->point[1] = o[1] + t * d[1];
  hit->point[2] = o[2] + t * d[2];
  hit->triangle = lanes.second >> lane & 1 ? 3 : 2;
  hit->u = lanes.u[lane];
  hit->v = lanes.v[lane];
  return true;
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

// Hands `take(facet, group, hit)` the hits of a leaf copy's facets of the
// `kinds` in the leaf's order, of those the four-at-once test leaves in,
// until it answers true (then true).  A lane is judged from the test's
// figures and the facet and group rows; a window that grew since a call's
// test (a hit at the distance of the last, RecordFacetHit) hands on the rest
// of its lanes untested, to the records.
template <class Take>
inline bool EachLeafHit(const RayRecord* ray, const BSPLeaf* leaf, QuadLaneTest lanesOf, std::uint32_t kinds,
                        Take&& take) {
  const std::uint32_t n = leaf->count;
  LaneFigures figures;
  for (std::uint32_t first = 0; first < n; first += kLanesPerCall) {
    const double high = ray->hitWindowHigh;
    const std::uint32_t tested = lanesOf(ray, leaf, first, &figures);
    // Only a take grows the window: the lanes before the first one left in
    // (all of them, for most calls) need no look.
    if (!tested) continue;
    const std::uint32_t end = std::min(n, first + kLanesPerCall);
    for (std::uint32_t i = first + static_cast<std::uint32_t>(std::countr_zero(tested)); i < end; ++i) {
      const bool grown = ray->hitWindowHigh > high;
      if (!grown && !(tested >> (i - first) & 1)) continue;
      auto* facet = LeafRowEntry<Facet*>(leaf, kRowFacet, i);
      auto* group = LeafRowEntry<GroupRec*>(leaf, kRowGroup, i);
      if (facet == ray->skipFacet || (group->flags & kinds) == 0) continue;
      FacetHit h;
      const bool met = grown ? LeafFacetGeometry(ray, leaf, *leaf->facetTests[i], &h)
                             : LaneFacetGeometry(ray, figures, i - first, facet, group,
                                                 (LeafRowEntry<std::int64_t>(leaf, kRowFlags, i) & kQuadFlipped) != 0, &h);
      if (met && take(facet, group, h)) return true;
    }
  }
  return false;
}
