// The smoothing of a slab's computed points along the mesh: each takes the
// weighted mean of itself and its neighbours of one surface and like
// colour, so that noise goes and real edges of the light stay.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/MeshRepair.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/services/errors/UError.h"

namespace {

constexpr std::uint32_t kDirections = 64;
constexpr double kWideGap = 1.5533430342749535;  // 89 degrees
constexpr double kMinSide = 0.5235987755982988;  // 30 degrees

// The sums one point gathers: irradiance and glossy are added to in place, glossy is null without
// glossy light, and limit is the greatest colour difference a neighbour may have.
struct Accumulator {
  float* irradiance;
  float* glossy;
  double weight;
  float limit;
};

// Join weights from 0.5 to 1 are stretched to 0 to 1, so a neighbour of weight 0.75 counts half as
// much as the point itself. The negated comparisons also turn away a NaN.
void DoAveragePoint(const CRPoint* p, const CRPoint* n, Accumulator* a) {
  const double w = JoinWeight(p, n);
  if (!(w > 0.5) || !(ColorDiff(p, n) <= a->limit)) return;
  const float v = float((w - 0.5) * 2);
  for (int k = 0; k < 3; ++k) {
    a->irradiance[k] += v * n->irradiance[k];
    if (a->glossy) a->glossy[k] += v * GlossyColour(n)[k];
  }
  a->weight += v;
}

}  // namespace

// Adds to the caller's arrays, which must be zero on entry, and divides by the summed weight at
// the end. The point's own colour starts that weight at 1, so a point without links keeps its
// colour and the division is never by zero.
void AveragePoint(CBufferGI* buffer, CRPoint* p, float irradiance[3], float* glossy) {
  if (UEAborted()) return;
  Accumulator a{irradiance, glossy, 1, 2 * buffer->mRayStep};
  for (int k = 0; k < 3; ++k) {
    irradiance[k] += p->irradiance[k];
    if (glossy) glossy[k] += GlossyColour(p)[k];
  }
  CRLink* links = LinksOf(p);
  if (links) {
    const CSPoint c = links->mREdge->sp0.mRPoint == p ? links->mREdge->sp0 : links->mREdge->sp1;
    struct Direction {
      CREdge* edge;
      double angle;
    } table[kDirections];
    std::uint32_t n = 0;
    for (CRLink* l = links; l; l = l->next) {
      const CSPoint& o = l->mREdge->Other01(c);
      DoAveragePoint(p, o.mRPoint, &a);
      table[n] = {l->mREdge, o.Angle(c)};
      n = (n + 1) % kDirections;
    }
    // Where two successive directions leave more than 89 degrees open, the point across the facing
    // edge is a neighbour that no link reaches. It joins the mean only if it is near enough and at
    // least 30 degrees inside both sides.
    if (n >= 2) {
      // Equal directions keep their link order.
      std::stable_sort(table, table + n, [](const Direction& l, const Direction& r) { return l.angle < r.angle; });
      for (std::uint32_t i = 0; i < n; ++i) {
        const double lo = table[i].angle, next = table[(i + 1) % n].angle;
        // The last direction is paired with the first, a full turn on. With directions at 10 and
        // 170 degrees, the second gap runs from 170 to 370; a point at 0 becomes 360, only 10 from
        // the side, and is refused.
        const double hi = lo > next ? next + 2 * std::numbers::pi : next;
        if (!(hi - lo > kWideGap)) continue;
        const CSPoint& a1 = table[i].edge->Other01(c);
        const CSPoint& b1 = table[(i + 1) % n].edge->Other01(c);
        const CREdge* f = a1.LookREdge(b1);
        if (!f) continue;
        const CSPoint& d = f->sp2.mRPoint == p ? f->sp3 : f->sp2;
        if (d.IsEmpty()) continue;
        if (c.Distance2(d) > 1.4143 * std::min(c.Distance2(a1), c.Distance2(b1))) continue;
        double phi = d.Angle(c);
        if (phi < lo) phi += 2 * std::numbers::pi;
        if (!(phi - lo >= kMinSide && hi - phi >= kMinSide)) continue;
        DoAveragePoint(p, d.mRPoint, &a);
      }
    }
  }
  const float w = float(a.weight);
  for (int k = 0; k < 3; ++k) {
    irradiance[k] /= w;
    if (glossy) glossy[k] /= w;
  }
}

bool AverageEdges(CBufferGI* buffer) {
  CBufferGI& b = *buffer;
  CChunkArray<CRPoint*> points;
  for (std::int32_t y = b.mFirstLine; y <= b.mNumLines - 2; ++y)
    for (std::int32_t x = 0; x < b.mNumCols; ++x)
      for (CAPoint* a = b.mLines[std::uint32_t(y)][x]; IsPointLink(a); a = a->link)
        if ((a->flags & (kPointRemoved | kPointComputed)) == kPointComputed) {
          CRPoint** slot = points.Alloc();
          if (!slot) return GIMemoryError(-8, 8) != 0;
          *slot = static_cast<CRPoint*>(a);
        }
  const std::uint32_t n = points.Count();
  if (n == 0) return !UEAborted();
  const bool glossy = gGlossyGI;
  TVector<float> irradiance, gloss;
  if (!irradiance.SetCapacity(3 * n) || (glossy && !gloss.SetCapacity(3 * n)))
    return GIMemoryError(-8, 12 * std::int64_t(n)) != 0;
  for (std::uint32_t i = 0; i < 3 * n; ++i) {
    irradiance.Append(0.0f);
    if (glossy) gloss.Append(0.0f);
  }
  b.BeginCalcPhase(2, std::int32_t(n));
#pragma omp parallel for schedule(static) num_threads(b.TeamSize())
  // Results go to side arrays, since the threads read their neighbours' colours from the points.
  // Writing back at once would mix smoothed and raw colours, depending on thread timing.
  for (std::int32_t k = 0; k < std::int32_t(n); ++k) {
    AveragePoint(buffer, points.At(std::uint32_t(k)), &irradiance[3 * std::uint32_t(k)],
                 glossy ? &gloss[3 * std::uint32_t(k)] : nullptr);
    if (k > 0 && k % 100 == 0) b.UpdateCalcPhase(100);
  }
  for (std::uint32_t k = 0; k < n; ++k) {
    CRPoint* p = points.At(k);
    for (int c = 0; c < 3; ++c) {
      p->irradiance[c] = irradiance[3 * k + std::uint32_t(c)];
      if (glossy) GlossyColour(p)[c] = gloss[3 * k + std::uint32_t(c)];
    }
  }
  return !UEAborted();
}
