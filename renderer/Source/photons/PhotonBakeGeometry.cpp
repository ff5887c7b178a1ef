// The baker's mesh of a group: one primitive per facet whose corners are
// shared points, one per distinct position and normal, each baked.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/photons/PhotonBaker.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/services/errors/UError.h"

namespace {

constexpr ModuleTag kBakeTag = Atlas::MakeFourCC("PHBK");
// Stands in for the facet normal when the group's facets have no plane.
const float kNoNormal[3] = {0, 0, -1};

// Orders by position, then by normal, component by component. Equal pointers skip the comparison,
// which is common where corners share a facet normal.
bool PointLess(const CPoint* a, const CPoint* b) {
  if (a->pos != b->pos)
    for (int k = 0; k < 3; ++k)
      if (a->pos[k] != b->pos[k]) return a->pos[k] < b->pos[k];
  if (a->normal != b->normal)
    for (int k = 0; k < 3; ++k)
      if (a->normal[k] != b->normal[k]) return a->normal[k] < b->normal[k];
  return false;
}

// Equality is exact, without a tolerance: corners that differ in the last bit stay two points.
bool SamePoint(const CPoint* a, const CPoint* b) { return !PointLess(a, b) && !PointLess(b, a); }

// The lookup radius the baker's block test works from.
float RadiusQuarter(std::uint32_t entry) {
  // A result of 0 means that no usable radius exists. No squared distance is below 0, so
  // BuildGeometry then bakes point by point. Radii of 8 and 12 give 2.
  if (entry >= thePhotonManager.Lights().Count()) return 0;
  const PhotonLightEntry& e = thePhotonManager.Lights()[entry];
  if (e.blocks.Count() == 0 || e.blocks[0].lists.Count() < 2) return 0;
  return 0.25f * std::min(e.blocks[0].lists[0].radius, e.blocks[0].lists[1].radius);
}

}  // namespace

// Stores the result twice: in d, which blurring leaves alone, and in the output record, where
// blurring starts from it. Baking a point again discards the blur it had gathered. The thread
// number is handed to the lookup.
void BakeAt(CControlBlock& cb, const double position[3], const float normal[3], CPointData* d,
            std::uint32_t thread) {
  const float q[3] = {float(position[0]), float(position[1]), float(position[2])};
  float fb[6];
  thePhotonManager.Calc1Bake(cb.mMapEntry, q, normal, fb, thread);
  std::memcpy(d->front, fb, sizeof d->front);
  std::memcpy(d->back, fb + 3, sizeof d->back);
  std::memcpy(d->out->front, fb, sizeof d->front);
  std::memcpy(d->out->back, fb + 3, sizeof d->back);
}

// Makes a temporary point per facet corner, sorts them, keeps one per distinct position and
// normal, and points the corners at the kept ones. Returns null on failure or abort; otherwise the
// caller owns the block.
CPrim* BuildGeometry(CControlBlock& cb) {
  GroupRec* g = cb.mGroup;
  const std::uint32_t n = g->facetCount;
  if (!FacetIndexReady(g)) return nullptr;
  // At least one element is requested, so a group without facets still gets a block and null keeps
  // meaning failure.
  auto* prims = static_cast<CPrim*>(AllocateMemoryBlock(std::max<std::uint64_t>(n, 1) * sizeof(CPrim)));
  if (!prims) return nullptr;
  CChunkArray<CPoint> temp;
  CPoint** sorted = nullptr;
  auto fail = [&]() -> CPrim* {
    if (sorted) ReleaseMemoryBlock(sorted);
    ReleaseMemoryBlock(prims);
    return nullptr;
  };
  const float q = RadiusQuarter(cb.mMapEntry);
  std::uint64_t pairs = 0, shortPairs = 0;
  const bool hasPlane = g->facetSize >= kFacetRayTracedSize;
  for (std::uint32_t i = 0; i < n; ++i) {
    Facet* f = GetFacetIndex(g, i);
    CPrim& prim = prims[i];
    prim.count = FacetVertexCount(f);
    float* facetNormal = nullptr;
    if (!cb.mSmooth) {
      CBakeNormal* nn = cb.mNormal.Alloc();
      if (!nn) return fail();
      const float sign = (f->flags & kFacetFlipped) ? -1.0f : 1.0f;
      for (int k = 0; k < 3; ++k) nn->v[k] = hasPlane ? sign * float(f->plane[k]) : kNoNormal[k];
      facetNormal = nn->v;
    }
    for (std::uint32_t c = 0; c < prim.count; ++c) {
      CPoint* p = temp.Alloc();
      if (!p) return fail();
      Coord* v = f->vertex[c];
      // The point refers to the vertex's own position and does not copy it, so the coordinates
      // must stay in place while points are in use.
      p->pos = v->eyePosition;
      p->normal = cb.mSmooth ? reinterpret_cast<float*>(reinterpret_cast<unsigned char*>(v) + g->normalOffset)
                             : facetNormal;
      p->out = temp.Count() - 1;
      prim.corner[c] = p;
      // Counts neighbouring corners closer than q. The closing side is left out: a triangle gives
      // 2 pairs, a quad 3.
      if (c > 0) {
        const double* a = prim.corner[c - 1]->pos;
        double d2 = 0;
        for (int k = 0; k < 3; ++k) d2 += (p->pos[k] - a[k]) * (p->pos[k] - a[k]);
        ++pairs;
        if (d2 < double(q) * q) ++shortPairs;
      }
    }
  }
  const std::uint32_t count = temp.Count();
  sorted = static_cast<CPoint**>(AllocateMemoryBlock(std::max<std::uint64_t>(count, 1) * sizeof(CPoint*)));
  if (!sorted) return fail();
  for (std::uint32_t i = 0; i < count; ++i) sorted[i] = &temp[i];
  std::sort(sorted, sorted + count, PointLess);
  // Numbers by merged position and normal, kept in each temporary point's out.
  std::uint32_t number = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Sorted points A A B C C get the numbers 0 0 1 2 2. A number equal to the count of kept
    // points is new, which requires mPoint to be empty on entry.
    if (i > 0 && !SamePoint(sorted[i - 1], sorted[i])) ++number;
    sorted[i]->out = number;
    if (i == 0 || number == cb.mPoint.Count()) {
      CPoint* kept = cb.mPoint.Alloc();
      if (!kept) return fail();
      *kept = *sorted[i];
    }
  }
  // Must come before temp is freed, because the numbers are read through the old corner pointers.
  for (std::uint32_t i = 0; i < n; ++i)
    for (std::uint32_t c = 0; c < prims[i].count; ++c) prims[i].corner[c] = &cb.mPoint[prims[i].corner[c]->out];
  ReleaseMemoryBlock(sorted);
  // Later failures go through fail(), which would otherwise release this block a second time.
  sorted = nullptr;
  temp.FreeAll();

  // More than half of the pairs must be short: 3 of 5 are enough, and no pairs at all give false.
  const bool dense = shortPairs > pairs / 2;
  float box[6] = {0, 0, 0, 0, 0, 0};
  for (std::uint32_t k = 0; k < cb.mPoint.Count(); ++k) {
    CPoint& p = cb.mPoint[k];
    CPointData* d = cb.mData.Alloc();
    if (!d) {
      UEMemoryError(kBakeTag, -1, 40, nullptr);
      return fail();
    }
    CPointOut* o = cb.mOut.Alloc();
    if (!o) {
      UEMemoryError(kBakeTag, -2, 24, nullptr);
      return fail();
    }
    p.data = d;
    d->out = o;
    // This index is what the triangle pass writes into the FACE words.
    p.out = cb.mOut.Count() - 1;
    p.next = nullptr;
    if (dense)
      for (int a = 0; a < 3; ++a) {
        const float x = float(p.pos[a]);
        box[a] = k == 0 ? x : std::min(box[a], x);
        box[3 + a] = k == 0 ? x : std::max(box[3 + a], x);
      }
  }
  if (dense) {
    BakeVertexBlock(cb, box, q);
  } else {
    const std::int64_t points = cb.mPoint.Count();
#pragma omp parallel for schedule(static)
    for (std::int64_t k = 0; k < points; ++k) {
      // An OpenMP loop cannot be left with break, so after an abort the remaining rounds pass
      // without work.
      if (UEAborted()) continue;
      CPoint* p = &cb.mPoint[std::uint32_t(k)];
      BakeAt(cb, p->pos, p->normal, p->data, static_cast<std::uint32_t>(omp_get_thread_num()));
      // Full weight for now; BakeEdges lowers it to 0.1 for the ends of border edges.
      p->data->own = p->data->acc = 1.0f;
      Update10(cb, std::uint32_t(k), 1);
    }
  }
  if (UEAborted()) return fail();
  return prims;
}
