// The per-thread ray pools.
#include "renderer/Source/RayTracer/RayPool.h"

#include <omp.h>

#include "renderer/Source/RayTracer/RayTracerFrame.h"

RayTracerFrame theRayFrame;

namespace {

std::uint32_t ThreadOf(std::int32_t thread) {
  return thread < 0 ? static_cast<std::uint32_t>(omp_get_thread_num()) : static_cast<std::uint32_t>(thread);
}

}  // namespace

// With N = 3, three calls hand out records 0, 1 and 2; further calls return record 3 and leave the
// depth alone, so rays past the limit overwrite each other.
RayRecord* NewRay(std::int32_t thread) {
  const RayTracerFrame& f = theRayFrame;
  if (!f.rayPools || !f.poolDepth) return nullptr;
  const std::uint32_t t = ThreadOf(thread);
  if (f.poolDepth[t] < f.recursionDepth) return &f.rayPools[t][f.poolDepth[t]++];
  return &f.rayPools[t][f.recursionDepth];
}

RayRecord* NewRay2(std::int32_t thread) {
  const RayTracerFrame& f = theRayFrame;
  if (!f.rayPools || !f.poolDepth) return nullptr;
  const std::uint32_t t = ThreadOf(thread);
  if (f.poolDepth[t] >= f.recursionDepth) return nullptr;
  return &f.rayPools[t][f.poolDepth[t]++];
}

// The record is shared per thread: finish with one shadow ray before asking for the next.
RayRecord* NewShadowRay(std::int32_t thread) {
  const RayTracerFrame& f = theRayFrame;
  if (!f.rayPools) return nullptr;
  return &f.rayPools[ThreadOf(thread)][f.recursionDepth];
}

void DisposeRay(RayRecord* ray) {
  const RayTracerFrame& f = theRayFrame;
  if (!ray || !f.rayPools || !f.poolDepth) return;
  // The thread comes from the record, so threadIndex must be set by now. Only the depth drops, so
  // records must go back last first; otherwise NewRay would hand out one still in use.
  const std::uint32_t t = ray->shade.threadIndex;
  if (ray == &f.rayPools[t][f.recursionDepth]) return;
  if (f.poolDepth[t] > 0) --f.poolDepth[t];
}
