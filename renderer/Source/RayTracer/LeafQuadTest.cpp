// The test of four facets of a leaf copy at once, two fours a call, built
// for SSE4.1 and AVX2 and chosen when the program starts by what the
// processor runs.
#include <cstring>

#include "renderer/Source/RayTracer/LeafFacets.h"

// The helpers below take and give 32-byte vectors; they are always inlined
// into the two entries, so no call passes one in the default ABI.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// W lanes of doubles and their masks: 4 for AVX2, 2 for SSE4.1 (which takes
// four facets in two halves).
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

// A mask's lanes (all ones or zeros) as bits, from their signs: one
// instruction per two lanes, where taking them lane by lane cost a dozen.
template <int W, class Mask>
[[gnu::always_inline]] inline std::uint32_t Bits(Mask m) {
  using Pair = double __attribute__((vector_size(16)));
  if constexpr (W == 2) {
    return static_cast<std::uint32_t>(__builtin_ia32_movmskpd((Pair)m));
  } else {
    return static_cast<std::uint32_t>(__builtin_ia32_movmskpd((Pair)__builtin_shufflevector(m, m, 0, 1)) |
                                      __builtin_ia32_movmskpd((Pair)__builtin_shufflevector(m, m, 2, 3)) << 2);
  }
}

// SolveInside of BSPFunctions.cpp lane by lane for the `live` lanes, each
// taking the branch the scalar test takes; the branch of an edge along an
// axis only when a live lane needs it, as the divisions are the dearest part.
// The weights in `wa` and `wb`.
template <int W, class Lanes, class Mask>
[[gnu::always_inline]] inline Mask Inside(Mask live, Lanes p0, Lanes p1, Lanes e0, Lanes e1, Lanes f0, Lanes f1,
                                          Lanes* wa, Lanes* wb) {
  const Mask small = Abs<Lanes, Mask>(e0) < 1e-10;
  *wb = (p1 * e0 - p0 * e1) / (f1 * e0 - f0 * e1);
  *wa = (p0 - *wb * f0) / e0;
  if (Bits<W>(small & live)) {
    const Lanes wbSmall = p0 / f0;
    const Lanes waSmall = (p1 - wbSmall * f1) / e1;
    *wb = small ? wbSmall : *wb;
    *wa = small ? waSmall : *wa;
  }
  return (*wb >= -kFacetWeightTolerance) & (*wb <= 1 + kFacetWeightTolerance) & (*wa >= -kFacetWeightTolerance) &
         (*wa + *wb <= 1 + kFacetWeightTolerance);
}

template <int W, class Lanes>
[[gnu::always_inline]] inline void Store(double* to, Lanes x) {
  std::memcpy(to, &x, 8 * W);
}

// TwoPlanesAlongRay, PlaneFacesRay (less the culling), RayPointInWindow and
// ReducedFacetContains with their operations in their order, on the facets
// `first` to `first + W - 1` of the leaf copy, their figures from lane
// `lane` of `out` on: the build contracts no multiply-add, and neither target
// below offers one.  Lanes past the count read the next row (or the spare
// zeros) and are left out.
template <int W>
[[gnu::always_inline]] inline std::uint32_t QuadLanes(const RayRecord* ray, const BSPLeaf* leaf, std::uint32_t first,
                                                      LaneFigures* out, std::uint32_t lane) {
  using Lanes = typename Vec<W>::Lanes;
  using Mask = typename Vec<W>::Mask;
  const std::uint32_t n = leaf->count;
  if (first >= n) return 0;
  const std::uint32_t valid = n - first >= W ? (1u << W) - 1 : (1u << (n - first)) - 1;
  const unsigned char* rows = LeafRows(leaf);
  const Lanes zero{};
  const auto load = [&](std::uint32_t row) { return Load<W>(zero, rows + LeafRowOffset(row, n) + 8 * first); };
  const double* o = ray->origin;
  const double* d = ray->direction;
  const Lanes n0 = load(kRowPlane), n1 = load(kRowPlane + 1), n2 = load(kRowPlane + 2), n3 = load(kRowPlane + 3);
  const Lanes along = n0 * d[0] + n1 * d[1] + n2 * d[2];
  const Lanes dot = n0 * o[0] + n1 * o[1] + n2 * o[2] + n3;
  const Lanes t = -dot / along;
  Mask m = (Abs<Lanes, Mask>(along) > 1e-10) & (t > 1e-6) & (t < ray->hitWindowHigh);
  const Lanes p0 = o[0] + t * d[0], p1 = o[1] + t * d[1], p2 = o[2] + t * d[2];
  m &= (p0 >= leaf->boxMin[0]) & (p0 <= leaf->boxMax[0]) & (p1 >= leaf->boxMin[1]) & (p1 <= leaf->boxMax[1]) &
       (p2 >= leaf->boxMin[2]) & (p2 <= leaf->boxMax[2]);
  const std::uint32_t planes = Bits<W>(m) & valid;
  if (!planes) return 0;
  const Mask flags = Load<W>(Mask{}, rows + LeafRowOffset(kRowFlags, n) + 8 * first);
  const Lanes u = ((flags & kQuadUFromY) != 0 ? p1 : p0) - load(kRowOrigin);
  const Lanes v = ((flags & kQuadVFromY) != 0 ? p1 : p2) - load(kRowOrigin + 1);
  const Lanes e1u = load(kRowEdge), e1v = load(kRowEdge + 1);
  const Lanes e2u = load(kRowEdge + 2), e2v = load(kRowEdge + 3);
  Lanes wa, wb;
  const Mask firstTriangle = Inside<W>(m, u, v, e1u, e1v, e2u, e2v, &wa, &wb);
  // A quad's second triangle only for the lanes its first leaves out.
  const Mask secondTriangle = m & ((flags & kQuadIsQuad) != 0) & ~firstTriangle;
  Mask in = firstTriangle;
  std::uint32_t second = 0;
  if (Bits<W>(secondTriangle)) {
    Lanes wa2, wb2;
    const Mask inSecond =
        secondTriangle & Inside<W>(secondTriangle, u, v, e2u, e2v, load(kRowEdge + 4), load(kRowEdge + 5), &wa2, &wb2);
    in |= inSecond;
    wa = inSecond ? wa2 : wa;
    wb = inSecond ? wb2 : wb;
    second = Bits<W>(inSecond);
  }
  const std::uint32_t lanes = Bits<W>(m & in) & planes;
  if (!lanes) return 0;
  Store<W>(out->along + lane, along);
  Store<W>(out->t + lane, t);
  Store<W>(out->u + lane, wa);
  Store<W>(out->v + lane, wb);
  out->second = (out->second & ~(((1u << W) - 1) << lane)) | second << lane;
  return lanes;
}

[[gnu::target("avx2")]] std::uint32_t QuadLanesAvx2(const RayRecord* ray, const BSPLeaf* leaf, std::uint32_t first,
                                                  LaneFigures* out) {
  return QuadLanes<4>(ray, leaf, first, out, 0) | QuadLanes<4>(ray, leaf, first + 4, out, 4) << 4;
}

[[gnu::target("sse4.1")]] std::uint32_t QuadLanesSse4(const RayRecord* ray, const BSPLeaf* leaf, std::uint32_t first,
                                                    LaneFigures* out) {
  std::uint32_t lanes = 0;
  for (std::uint32_t lane = 0; lane < kLanesPerCall; lane += 2)
    lanes |= QuadLanes<2>(ray, leaf, first + lane, out, lane) << lane;
  return lanes;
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
