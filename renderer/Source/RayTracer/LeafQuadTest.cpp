// The test of four facets of a leaf copy at once, built for SSE4.1 and AVX2
// and chosen when the program starts by what the processor runs.
#include <cstring>

#include "renderer/Source/RayTracer/LeafFacets.h"

// The helpers below take and give 32-byte vectors; they are always inlined
// into the two entries, so no call passes one in the default ABI.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

using Lanes = double __attribute__((vector_size(32)));
using Mask = std::int64_t __attribute__((vector_size(32)));

[[gnu::always_inline]] inline Lanes Load(const double* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

[[gnu::always_inline]] inline Lanes Abs(Lanes x) { return (Lanes)((Mask)x & 0x7FFFFFFFFFFFFFFF); }

// SolveInside of BSPFunctions.cpp lane by lane: both of its branches, each
// lane taking the one the scalar test takes.
[[gnu::always_inline]] inline Mask Inside(Lanes p0, Lanes p1, Lanes e0, Lanes e1, Lanes f0, Lanes f1) {
  const Mask small = Abs(e0) < 1e-10;
  const Lanes wbSmall = p0 / f0;
  const Lanes waSmall = (p1 - wbSmall * f1) / e1;
  const Lanes wbLarge = (p1 * e0 - p0 * e1) / (f1 * e0 - f0 * e1);
  const Lanes waLarge = (p0 - wbLarge * f0) / e0;
  const Lanes wb = small ? wbSmall : wbLarge;
  const Lanes wa = small ? waSmall : waLarge;
  return (wb >= -kFacetWeightTolerance) & (wb <= 1 + kFacetWeightTolerance) & (wa >= -kFacetWeightTolerance) &
         (wa + wb <= 1 + kFacetWeightTolerance);
}

[[gnu::always_inline]] inline std::uint32_t Bits(Mask m) {
  return static_cast<std::uint32_t>((m[0] & 1) | (m[1] & 2) | (m[2] & 4) | (m[3] & 8));
}

// TwoPlanesAlongRay, PlaneFacesRay (less the culling), RayPointInWindow and
// ReducedFacetContains with their operations in their order: the build
// contracts no multiply-add, and neither target below offers one.
[[gnu::always_inline]] inline std::uint32_t QuadLanes(const RayRecord* ray, const BSPLeaf* leaf, const FacetQuad& q) {
  const double* o = ray->origin;
  const double* d = ray->direction;
  const Lanes n0 = Load(q.plane[0]), n1 = Load(q.plane[1]), n2 = Load(q.plane[2]), n3 = Load(q.plane[3]);
  const Lanes along = n0 * d[0] + n1 * d[1] + n2 * d[2];
  const Lanes dot = n0 * o[0] + n1 * o[1] + n2 * o[2] + n3;
  const Lanes t = -dot / along;
  Mask m = (Abs(along) > 1e-10) & (t > 1e-6) & (t < ray->hitWindowHigh);
  const Lanes p0 = o[0] + t * d[0], p1 = o[1] + t * d[1], p2 = o[2] + t * d[2];
  m &= (p0 >= leaf->boxMin[0]) & (p0 <= leaf->boxMax[0]) & (p1 >= leaf->boxMin[1]) & (p1 <= leaf->boxMax[1]) &
       (p2 >= leaf->boxMin[2]) & (p2 <= leaf->boxMax[2]);
  if (!Bits(m)) return 0;
  Mask flags;
  std::memcpy(&flags, q.lanes, sizeof flags);
  const Lanes u = ((flags & kQuadUFromY) != 0 ? p1 : p0) - Load(q.origin[0]);
  const Lanes v = ((flags & kQuadVFromY) != 0 ? p1 : p2) - Load(q.origin[1]);
  const Lanes e1u = Load(q.edge[0][0]), e1v = Load(q.edge[0][1]);
  const Lanes e2u = Load(q.edge[1][0]), e2v = Load(q.edge[1][1]);
  const Lanes e3u = Load(q.edge[2][0]), e3v = Load(q.edge[2][1]);
  m &= Inside(u, v, e1u, e1v, e2u, e2v) | (((flags & kQuadIsQuad) != 0) & Inside(u, v, e2u, e2v, e3u, e3v));
  return Bits(m);
}

[[gnu::target("avx2")]] std::uint32_t QuadLanesAvx2(const RayRecord* ray, const BSPLeaf* leaf, const FacetQuad& q) {
  return QuadLanes(ray, leaf, q);
}

[[gnu::target("sse4.1")]] std::uint32_t QuadLanesSse4(const RayRecord* ray, const BSPLeaf* leaf, const FacetQuad& q) {
  return QuadLanes(ray, leaf, q);
}

QuadLaneTest PathTest(LeafTestPath path) {
  switch (path) {
    case LeafTestPath::kAvx2:
      return QuadLanesAvx2;
    case LeafTestPath::kSse4:
      return QuadLanesSse4;
    case LeafTestPath::kScalar:
      break;
  }
  return nullptr;
}

LeafTestPath gPath = BestLeafTestPath();

}  // namespace

QuadLaneTest theQuadLaneTest = PathTest(gPath);

LeafTestPath BestLeafTestPath() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return LeafTestPath::kAvx2;
  if (__builtin_cpu_supports("sse4.1")) return LeafTestPath::kSse4;
  return LeafTestPath::kScalar;
}

void UseLeafTestPath(LeafTestPath path) {
  gPath = std::min(path, BestLeafTestPath());
  theQuadLaneTest = PathTest(gPath);
}

LeafTestPath CurrentLeafTestPath() { return gPath; }
