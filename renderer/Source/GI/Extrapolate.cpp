// The light of the marked points no mesh triangle reached: from the nearest
// open mesh edges, blended with the nearest computed points, or from the
// points alone.
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/Interpolate.h"
#include "renderer/Source/GI/MeshLookups.h"
#include "renderer/Source/GI/MeshRepair.h"
#include "renderer/Source/GI/OcTree.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/services/errors/UError.h"

namespace {

// The XY box grown point by point, with Z left at 0. The first Grow replaces the inverted start
// corners by the point itself: Grow(10, 4, 2) on an empty extent gives 8..12 by 2..6.
struct Extent {
  COctBox box{{1e12f, 1e12f, 0}, {-1e12f, -1e12f, 0}};
  bool empty = true;
  void Grow(std::int32_t x, std::int32_t y, double r) {
    const float p[2] = {float(x), float(y)};
    if (empty) {
      for (int k = 0; k < 2; ++k) box.min[k] = box.max[k] = p[k];
      empty = false;
    }
    for (int k = 0; k < 2; ++k) {
      box.min[k] = std::min(box.min[k], float(p[k] - r));
      box.max[k] = std::max(box.max[k], float(p[k] + r));
    }
  }
};

struct Counters {
  std::atomic<std::int32_t> failed{0}, pointsOnly{0};
};

// Filled by one thread before the parallel loop starts; inside the loop they are only looked up.
struct Trees {
  COcTree<CREdge> edges{8};
  COcTree<CSPoint> points{8};
};

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Drops the hits at the edge's ends and those beyond the edge's line seen
// from the sample, keeping the order of the rest.
void RemoveEdge(CPointLookup* look, const CREdge& e, const CSPoint& q0) {
  const double ex = e.sp1.x - e.sp0.x, ey = e.sp1.y - e.sp0.y;
  std::uint32_t kept = 0;
  for (std::uint32_t i = 0; i < look->mNumHits; ++i) {
    const CPointHit& h = look->mHits[i];
    const CSPoint& c = h.candidate;
    bool drop = e.Has01(c.mRPoint);
    if (!drop) {
      const double D = Cross(ex, ey, c.x - q0.x, c.y - q0.y);
      // s is how far along the way from the sample to the candidate the edge's line is met. With
      // the sample at (0, 0) and the edge on x = 2, a candidate at (4, 0) gives 0.5 and stays, one
      // at (1, 0) gives 2 and goes. A way parallel to the edge has no crossing and counts as 0, so
      // it stays.
      const double s = std::abs(D) < 1e-6 ? 0 : Cross(ex, ey, e.sp0.x - q0.x, e.sp0.y - q0.y) / D;
      drop = s > 1;
    }
    if (!drop) look->mHits[kept++] = h;
  }
  look->mNumHits = kept;
}

double SumWeight(const CPointLookup& look) {
  double s = 0;
  for (std::uint32_t i = 0; i < look.mNumHits; ++i) s += look.mHits[i].w;
  return s;
}

// h.t is the share of sp0, so t = 1 takes that end alone. With f0 = 1, f1 = 0.5 and t = 0.25 the
// weight is 0.25 + 0.375 = 0.625.
void EdgeDatum(const CREdgeHit& h, CIData* d, double* weight) {
  CIData::Interpolate(h.edge->sp0.mRPoint, h.f0 * h.t, h.edge->sp1.mRPoint, (1 - h.t) * h.f1, d);
  *weight = h.f0 * h.t + (1 - h.t) * h.f1;
}

// The weighted mean of the hits' triples into out (three triples).
void PointMean(const CPointLookup& look, double sum, float irradiance[3], float direction[3], float glossy[3]) {
  for (int k = 0; k < 3; ++k) irradiance[k] = direction[k] = glossy[k] = 0;
  for (std::uint32_t i = 0; i < look.mNumHits; ++i) {
    const CRPoint* p = look.mHits[i].candidate.mRPoint;
    const float w = float(look.mHits[i].w / sum);
    for (int k = 0; k < 3; ++k) {
      irradiance[k] += w * p->irradiance[k];
      direction[k] += w * p->lightDirection[k];
      if (gGlossyGI) glossy[k] += w * GlossyColour(p)[k];
    }
  }
}

// Atomic because threads of the sample loop change flags words; the other bits of the word are
// kept.
void SetFlag(CAPoint* p, std::uint32_t bit, bool on) {
  std::atomic_ref<std::uint32_t> f(p->flags);
  if (on)
    f.fetch_or(bit, std::memory_order_relaxed);
  else
    f.fetch_and(~bit, std::memory_order_relaxed);
}

// Lights one sample and marks it visited, or returns false with its light untouched. The nearer of
// edges and points decides the path, and 1000 stands for "no edge".
bool ExtrapolateSample(CBufferGI& b, const CSPoint& sample, Trees& trees, Counters& counters) {
  // An OpenMP loop cannot be left early, so after an abort the remaining samples fall through
  // here.
  if (UEAborted()) return false;
  CRPoint* P = sample.mRPoint;
  const float q0[3] = {float(sample.x), float(sample.y), 0};
  CREdgeLookup edges(&sample, b.mNumCols - 1, b.mNumLines - 1, b.mQuadSize);
  CPointLookup points(&sample, b.mNumCols - 1, b.mNumLines - 1, b.mQuadSize);
  trees.edges.Lookup(q0, edges);
  trees.points.Lookup(q0, points);
  const double d1 = edges.mMinRE.edge ? edges.mMinRE.distance : 1000;
  const double d2 = edges.mMaxRE.edge ? edges.mMaxRE.distance : 1000;
  const double sum = SumWeight(points);
  const bool usable = points.mNumHits > 0 && sum >= 0.25;
  // The nearest point by distance over factor. Hits with factor 0 are passed over, which avoids
  // the division; if no other is left, 1e300 lets an edge win.
  double dmin = 1e300;
  if (usable)
    for (std::uint32_t i = 0; i < points.mNumHits; ++i)
      if (points.mHits[i].factor > 0) dmin = std::min(dmin, points.mHits[i].distance / points.mHits[i].factor);
  const bool glossy = gGlossyGI;
  if (d1 >= 1000 && !usable) {
    counters.failed.fetch_add(1, std::memory_order_relaxed);
    SetFlag(P, kPointMeshMarked, false);
    return false;
  }
  // With dmin = 2, an edge at 3 leaves the sample to the points alone, while one at 1.5 goes on
  // below. Past this branch d1 is under 1000, so mMinRE.edge is set.
  if (usable && (d1 >= 1000 || d1 > dmin)) {
    float unused[3];
    PointMean(points, sum, P->irradiance, P->lightDirection, glossy ? GlossyColour(P) : unused);
    SetFlag(P, kPointMeshVisited, true);
    counters.pointsOnly.fetch_add(1, std::memory_order_relaxed);
    return true;
  }
  CIData e1(true, glossy), e2(true, glossy);
  double v = 0, v2 = 0;
  EdgeDatum(edges.mMinRE, &e1, &v);
  const bool second = d2 < 1000 && (!usable || d2 < dmin);
  if (second) {
    EdgeDatum(edges.mMaxRE, &e2, &v2);
    e1.mWeight *= 1 / std::max(d1, 1e-4);
    e2.mWeight *= 1 / std::max(d2, 1e-4);
    CIData::Interpolate(e1, e2, P);
    // Brings the second weight to the scale of d1, because v is divided by d1 further down. With v
    // = 0.6, d1 = 2, v2 = 0.3, d2 = 4, v becomes 0.75, and 0.75 / 2 equals 0.6 / 2 + 0.3 / 4.
    v += v2 * std::max(d1, 1e-4) / std::max(d2, 1e-4);
  } else {
    e1.Get(P);
  }
  if (usable) {
    RemoveEdge(&points, *edges.mMinRE.edge, sample);
    if (second) RemoveEdge(&points, *edges.mMaxRE.edge, sample);
    // Summed again because RemoveEdge may have taken hits away; below 0.25 the edges' light stands
    // unblended.
    const double S = SumWeight(points);
    if (S >= 0.25) {
      float mean[3][3];
      PointMean(points, S, mean[0], mean[1], mean[2]);
      double wp = 0;
      for (std::uint32_t i = 0; i < points.mNumHits; ++i)
        wp += points.mHits[i].w / std::max(points.mHits[i].distance, 1e-6);
      const double we = v / std::max(d1, 1e-6);
      // The shares add up to 1: we = 0.375 and wp = 0.125 give a = 0.75 and c = 0.25.
      const float a = float(we / (we + wp)), c = float(wp / (we + wp));
      for (int k = 0; k < 3; ++k) {
        P->irradiance[k] = P->irradiance[k] * a + mean[0][k] * c;
        P->lightDirection[k] = P->lightDirection[k] * a + mean[1][k] * c;
        if (glossy) GlossyColour(P)[k] = GlossyColour(P)[k] * a + mean[2][k] * c;
      }
    }
  }
  SetFlag(P, kPointMeshVisited, true);
  return true;
}

}  // namespace

bool Extrapolate(CBufferGI* buffer, CChunkArray<CREdge>* edgeList) {
  CBufferGI& b = *buffer;
  const std::int32_t q = b.mQuadSize;
  SetMeshSearchSize(q);
  Extent extent;
  CChunkArray<CSPoint> computed, samples;
  for (std::int32_t i = 0; i < b.mNumCols; ++i)
    for (std::int32_t j = 0; j < b.mNumLines; ++j)
      for (CAPoint* a = b.mLines[std::uint32_t(j)][i]; IsPointLink(a); a = a->link) {
        const std::uint32_t f = a->flags;
        if (f & kPointRemoved) continue;
        CSPoint s;
        s.Init(i, j, static_cast<CRPoint*>(a));
        if (f & kPointComputed) {
          extent.Grow(i, j, q);
          CSPoint* c = computed.Alloc();
          if (!c) return GIMemoryError(-8, 16) != 0;
          *c = s;
        }
        if ((f & kPointMeshMarked) && !(f & kPointMeshVisited)) {
          CSPoint* c = samples.Alloc();
          if (!c) return GIMemoryError(-8, 16) != 0;
          *c = s;
        }
      }
  // Leaves before any tree is built or the progress phase is opened.
  if (samples.Count() == 0) return true;
  Trees trees;
  trees.points.SetBox(extent.box);
  for (std::uint32_t k = 0; k < computed.Count(); ++k) {
    CSPoint& c = computed.At(k);
    // Each point is entered with a reach of q on every side, the same margin the extent was grown
    // by, so the tree's box holds it.
    const COctBox larger{{float(c.x - q), float(c.y - q), 0}, {float(c.x + q), float(c.y + q), 0}};
    if (!trees.points.AddPoint(&c, &larger)) return GIMemoryError(-8, 45) != 0;
  }
  // The edges need two passes: the tree's box must be set from all open edges before the first is
  // added.
  for (std::uint32_t k = 0; k < edgeList->Count(); ++k) {
    const CREdge& e = edgeList->At(k);
    if (!e.IsOpened()) continue;
    const double r = std::max(e.sp0.Distance2(e.sp1), double(q));
    extent.Grow(e.sp0.x, e.sp0.y, r);
    extent.Grow(e.sp1.x, e.sp1.y, r);
  }
  trees.edges.SetBox(extent.box);
  for (std::uint32_t k = 0; k < edgeList->Count(); ++k) {
    CREdge& e = edgeList->At(k);
    if (e.IsOpened() && !e.IsDeleted() && !trees.edges.AddPoint(&e)) return GIMemoryError(-8, 45) != 0;
  }
  const std::int32_t n = std::int32_t(samples.Count());
  b.BeginCalcPhase(4, n);
  Counters counters;
#pragma omp parallel for schedule(static) num_threads(b.TeamSize())
  for (std::int32_t k = 0; k < n; ++k) {
    ExtrapolateSample(b, samples.At(std::uint32_t(k)), trees, counters);
    // Counted for failed and aborted samples too, so the phase reaches n.
    b.UpdateCalcPhase(1);
  }
  return true;
}
