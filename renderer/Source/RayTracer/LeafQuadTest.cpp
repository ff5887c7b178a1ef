// The test of four facets of a leaf copy at once, built for SSE4.1 and AVX2
// and chosen when the program starts by what the processor runs.
#include <cstring>

#include "renderer/Source/RayTracer/LeafFacets.h"

// The helpers below take and give 32-byte vectors; they are always inlined
// into the two entries, so no call passes one in the default ABI.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// W lanes of doubles and their masks: 4 for AVX2, 2 for SSE4.1 (which takes
// a quad in two halves).
template <int W>
struct Vec;
template <>
struct Vec<4> {
  using Lanes = double __attribute__((vector_size(32)));
  using Mask = std::int64_t __attribute__((vector_size(32)));
};
template <>
struct Vec<2> {
  using Lanes = double __attribute__((vector_size(16)));
  using Mask = std::int64_t __attribute__((vector_size(16)));
};

template <int W, class T>
[[gnu::always_inline]] inline T Load(const T& like, const void* p) {
  T v = like;
  std::memcpy(&v, p, 8 * W);
  return v;
}

template <class Lanes, class Mask>
[[gnu::always_inline]] inline Lanes Abs(Lanes x) {
  return (Lanes)((Mask)x & 0x7FFFFFFFFFFFFFFF);
}

// SolveInside of BSPFunctions.cpp lane by lane: both of its branches, each
// lane taking the one the scalar test takes.
template <class Lanes, class Mask>
[[gnu::always_inline]] inline Mask Inside(Lanes p0, Lanes p1, Lanes e0, Lanes e1, Lanes f0, Lanes f1) {
  const Mask small = Abs<Lanes, Mask>(e0) < 1e-10;
  const Lanes wbSmall = p0 / f0;
  const Lanes waSmall = (p1 - wbSmall * f1) / e1;
  const Lanes wbLarge = (p1 * e0 - p0 * e1) / (f1 * e0 - f0 * e1);
  const Lanes waLarge = (p0 - wbLarge * f0) / e0;
  const Lanes wb = small ? wbSmall : wbLarge;
  const Lanes wa = small ? waSmall : waLarge;
  return (wb >= -kFacetWeightTolerance) & (wb <= 1 + kFacetWeightTolerance) & (wa >= -kFacetWeightTolerance) &
         (wa + wb <= 1 + kFacetWeightTolerance);
}

template <int W, class Mask>
[[gnu::always_inline]] inline std::uint32_t Bits(Mask m) {
  std::uint32_t bits = 0;
  for (int i = 0; i < W; ++i) bits |= static_cast<std::uint32_t>(m[i] & (1 << i));
  return bits;
}

// TwoPlanesAlongRay, PlaneFacesRay (less the culling), RayPointInWindow and
// ReducedFacetContains with their operations in their order, on lanes
// `first` to `first + W - 1` of the quad: the build contracts no
// multiply-add, and neither target below offers one.
template <int W>
[[gnu::always_inline]] inline std::uint32_t QuadLanes(const RayRecord* ray, const BSPLeaf* leaf, const FacetQuad& q,
                                                      int first) {
  using Lanes = typename Vec<W>::Lanes;
  using Mask = typename Vec<W>::Mask;
  const Lanes zero{};
  const auto load = [&](const double* lanes) { return Load<W>(zero, lanes + first); };
  const double* o = ray->origin;
  const double* d = ray->direction;
  const Lanes n0 = load(q.plane[0]), n1 = load(q.plane[1]), n2 = load(q.plane[2]), n3 = load(q.plane[3]);
  const Lanes along = n0 * d[0] + n1 * d[1] + n2 * d[2];
  const Lanes dot = n0 * o[0] + n1 * o[1] + n2 * o[2] + n3;
  const Lanes t = -dot / along;
  Mask m = (Abs<Lanes, Mask>(along) > 1e-10) & (t > 1e-6) & (t < ray->hitWindowHigh);
  const Lanes p0 = o[0] + t * d[0], p1 = o[1] + t * d[1], p2 = o[2] + t * d[2];
  m &= (p0 >= leaf->boxMin[0]) & (p0 <= leaf->boxMax[0]) & (p1 >= leaf->boxMin[1]) & (p1 <= leaf->boxMax[1]) &
       (p2 >= leaf->boxMin[2]) & (p2 <= leaf->boxMax[2]);
  if (!Bits<W>(m)) return 0;
  const Mask flags = Load<W>(Mask{}, q.lanes + first);
  const Lanes u = ((flags & kQuadUFromY) != 0 ? p1 : p0) - load(q.origin[0]);
  const Lanes v = ((flags & kQuadVFromY) != 0 ? p1 : p2) - load(q.origin[1]);
  const Lanes e1u = load(q.edge[0][0]), e1v = load(q.edge[0][1]);
  const Lanes e2u = load(q.edge[1][0]), e2v = load(q.edge[1][1]);
  const Lanes e3u = load(q.edge[2][0]), e3v = load(q.edge[2][1]);
  m &= Inside<Lanes, Mask>(u, v, e1u, e1v, e2u, e2v) |
       (((flags & kQuadIsQuad) != 0) & Inside<Lanes, Mask>(u, v, e2u, e2v, e3u, e3v));
  return Bits<W>(m);
}

[[gnu::target("avx2")]] std::uint32_t QuadLanesAvx2(const RayRecord* ray, const BSPLeaf* leaf, const FacetQuad& q) {
  return QuadLanes<4>(ray, leaf, q, 0);
}

[[gnu::target("sse4.1")]] std::uint32_t QuadLanesSse4(const RayRecord* ray, const BSPLeaf* leaf, const FacetQuad& q) {
  return QuadLanes<2>(ray, leaf, q, 0) | QuadLanes<2>(ray, leaf, q, 2) << 2;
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

}  // namespace

QuadLaneTest theQuadLaneTest = PathTest(BestLeafTestPath());

LeafTestPath BestLeafTestPath() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return LeafTestPath::kAvx2;
  if (__builtin_cpu_supports("sse4.1")) return LeafTestPath::kSse4;
  return LeafTestPath::kScalar;
}

void UseLeafTestPath(LeafTestPath path) {
  theQuadLaneTest = PathTest(std::min(path, BestLeafTestPath()));
}
