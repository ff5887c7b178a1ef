// The build of the secondary cache from its points: duplicate candidates
// dropped, the points sorted, grouped into nodes and computed, and the
// computed ones filed in the point octree for the lookups.
#include <algorithm>
#include <cmath>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/IrradianceCache.h"

namespace {

// The first point of the octree that covers candidate c.
struct PackSearch {
  CIPoint* c;
  CIPoint* found = nullptr;
  bool Found(const float*, CIPoint* p) {
    if (p == c || JoinWeight(c, p) < 0.999) return false;
    const double a = p->RelRadius(c->position), b = c->RelRadius(p->position);
    if (a > 1 || b > 1) return false;
    if (float(std::min(a, b)) > 0.1f && !(GlossyDotWeight(c->view[0] * p->view[0] + c->view[1] * p->view[1] +
                                                         c->view[2] * p->view[2]) > 0))
      return false;
    found = p;
    return true;
  }
};

void Scale(CChunkArray<CIPoint>& points, float f) {
  for (std::uint32_t i = 0; i < points.Count(); ++i) {
    points[i].octagon.Scale(f);
    points[i].radius *= f;
  }
}

// Keeps the points `keep` accepts, in their order.
template <class F>
void Compact(CChunkArray<CIPoint>& points, F&& keep) {
  std::uint32_t n = 0;
  for (std::uint32_t i = 0; i < points.Count(); ++i)
    if (keep(points[i])) {
      if (n != i) points[n] = points[i];
      ++n;
    }
  points.SetCount(n);
  const std::int32_t chunks = std::int32_t((std::uint64_t(n) + CChunkArray<CIPoint>::kPerChunk - 1) /
                                           CChunkArray<CIPoint>::kPerChunk);
  if (chunks < points.ChunkCount()) points.ResizeTable(chunks);
}

COctBox BoxOf(const CChunkArray<CIPoint>& points) {
  COctBox box{};
  for (std::uint32_t i = 0; i < points.Count(); ++i)
    for (int k = 0; k < 3; ++k) {
      const float v = float(points[i].position[k]);
      box.min[k] = i == 0 ? v : std::min(box.min[k], v);
      box.max[k] = i == 0 ? v : std::max(box.max[k], v);
    }
  return box;
}

}  // namespace

std::int32_t PackIrradCandidates(CBufferGI& b, float f) {
  IrradianceCacheState& c = b.mCache;
  CChunkArray<CIPoint>& points = c.points;
  COcTree<CIPoint>& octree = c.octree;
  Scale(points, 1 / f);
  bool ok = true;
  for (std::uint32_t i = 0; i < points.Count() && ok; ++i)
    if (points[i].flags & kPointComputed) ok = octree.AddPoint(&points[i]);
  for (std::uint32_t i = 0; i < points.Count() && ok; ++i) {
    CIPoint* p = &points[i];
    if (p->flags & kPointComputed) continue;
    p->SetTemp(nullptr);
    PackSearch search{p};
    const float at[3] = {float(p->position[0]), float(p->position[1]), float(p->position[2])};
    octree.Lookup(at, search);
    p->SetTemp(search.found);
    if (!search.found) ok = octree.AddPoint(p);
  }
  // The footprints and the empty octree come back whether or not the
  // packing could finish; only a finished packing drops points.
  Scale(points, f);
  octree.FreeAll();
  if (!ok) return 0;
  Compact(points, [](const CIPoint& p) { return (p.flags & kPointComputed) || !p.Temp(); });
  return 1;
}

std::int32_t BuildIrradPoints(CBufferGI& b) {
  IrradianceCacheState& c = b.mCache;
  CChunkArray<CIPoint>& points = c.points;
  c.computed = 0;
  gIrradColorLimit = b.mRayStep2;
  gIrradGlossyLimit = b.mRayStep2 / 2;
  if (!NumberGroups(c)) return 0;
  // The file's order is the order in which threads took its lock: the
  // points are sorted first, so that the packing sees them in one order.
  SortIrradPoints(points);
  if (!PackIrradCandidates(b, 4.0f * float(b.mQuadSize))) return GIMemoryError(-9, 16);
  SortIrradPoints(points);
  c.octree.FreeAll();
  c.octree.SetBox(BoxOf(points));
  {
    CIPointList list;
    if (!IrradBuildNodes(b, list)) return 0;
  }
  Compact(points, [](const CIPoint& p) { return (p.flags & kPointComputed) != 0; });
  c.octree.FreeAll();
  for (std::uint32_t i = 0; i < points.Count(); ++i)
    if (!c.octree.AddPoint(&points[i])) return GIMemoryError(-9, sizeof(CIPoint));
  c.computed = std::int32_t(points.Count());
  return 1;
}
