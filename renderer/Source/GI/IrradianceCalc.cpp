// Irradiance of cache points by rays: a cache point is shown to the ray
// evaluation of the grid points as a grid point whose octagon is its own.
#include <omp.h>

#include <algorithm>
#include <cstring>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/IrradianceCache.h"

// Runs CalcPt for each cache point on a zeroed stack record, which borrows the point's CAPoint
// part and hands the result back, while the link, the reserved field and the low flag byte outlast
// the round trip. IrradCalcIPoints spreads the tail of a list over the threads, and each call
// takes the thread state of its own OpenMP number, so one team never shares a state. SecPoints2Box
// separately bounds the cache points.
void CalcIPoint(CBufferGI& b, CIPoint* p) {
  if (UEAborted()) return;
  const std::int32_t t = omp_get_thread_num();
  if (t >= std::int32_t(b.mThreads.Count())) return;
  const std::uint64_t reserved = p->reserved;
  const std::uint32_t low = p->flags & 0xFF;
  // The low byte holds the pass id only during the evaluation; kPointComputed is cleared first, so
  // its value afterwards comes from CalcPt.
  p->flags = (p->flags & ~(kPointComputed | 0xFFu)) | (std::uint32_t(b.mPassId) & 0xFF);
  alignas(CRPoint) unsigned char storage[kSamplePointBytes] = {};
  auto* r = reinterpret_cast<CRPoint*>(storage);
  std::memcpy(static_cast<CAPoint*>(r), static_cast<const CAPoint*>(p), sizeof(CAPoint));
  r->link = nullptr;
  r->octagon = &p->octagon;
  p->mILink = nullptr;
  CThreadGI& th = b.mThreads[std::uint32_t(t)];
  th.mShadeWeight = 1.0f;
  std::copy(p->view, p->view + 3, th.mViewDir);
  b.CalcPt(r, false, t);
  ++th.mStatistics[31];
  const CAPoint* link = p->link;
  std::memcpy(static_cast<CAPoint*>(p), static_cast<const CAPoint*>(r), sizeof(CAPoint));
  p->link = const_cast<CAPoint*>(link);
  p->flags = (p->flags & ~0xFFu) | low;
  p->reserved = reserved;
  if (b.mGlossySky || b.mGlossyReverse || b.mGlossyLights) std::copy(GlossyColour(r), GlossyColour(r) + 3, p->glossy);
}

bool IrradCalcIPoints(CBufferGI& b, CIPointList& list, std::uint32_t first) {
  const std::int32_t n = std::int32_t(list.Count()) - std::int32_t(first);
  if (n > 0) {
#pragma omp parallel for schedule(static) num_threads(b.TeamSize())
    for (std::int32_t i = 0; i < n; ++i) {
      CalcIPoint(b, list[first + std::uint32_t(i)]);
      b.UpdateCalcPhase(1);
    }
  }
  return !UEAborted();
}

void SecPoints2Box(CBufferGI& b, IrradBox* box) {
  CChunkArray<CIPoint>& points = b.mCache.points;
  for (std::uint32_t i = 0; i < points.Count(); ++i)
    for (int k = 0; k < 3; ++k) {
      const double v = points[i].position[k];
      box->min[k] = i == 0 ? v : std::min(box->min[k], v);
      box->max[k] = i == 0 ? v : std::max(box->max[k], v);
    }
  for (int k = 0; k < 3; ++k) {
    // Widens by 0.1% about the centre, so extreme points lie inside: 0 to 10 becomes -0.005 to
    // 10.005.
    const double c = (box->min[k] + box->max[k]) / 2, h = (box->max[k] - box->min[k]) / 2 * 1.001;
    box->min[k] = c - h;
    box->max[k] = c + h;
  }
}
