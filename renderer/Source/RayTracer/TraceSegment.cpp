/*
 * Follows a segment from surface to surface and multiplies a colour by what each one lets through.
 * TraceSegment prepares the same record anew for every stretch, casts and shades it, then goes on
 * from the hit with the length that is left. Along the way it fills a history kept per thread,
 * which RayHistory hands out and the next segment on that thread overwrites.
 */
#include "renderer/Source/RayTracer/TraceSegment.h"

#include <algorithm>

#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayShading.h"
#include "renderer/Source/ShadeContext.h"

void PrepareSegmentRay(RayRecord* r, const double origin[3], const double direction[3], double length, Facet* start,
                       std::int32_t thread) {
  for (int k = 0; k < 3; ++k) {
    r->origin[k] = origin[k];
    r->direction[k] = direction[k];
    r->hitPoint[k] = 0;
  }
  r->hitDistance = r->hitWindowLow = r->hitWindowHigh = length;
  r->hitU = r->hitV = 0;
  r->hitFacet = nullptr;
  r->originFacet = r->skipFacet = start;
  r->kindMask = kRayAll;
  r->sharedVertexTest = 0;
  r->hitTriangle = 0;
  r->shade.threadIndex = std::uint32_t(thread);
  r->shade.parent = nullptr;
  r->shade.originVolumes.count = 0;
  // With a count of 0 the list has no volumes, and entry 0 alone gives the medium around the
  // start.
  r->shade.originVolumes.entry[0] = VolumeEntry{nullptr, 1.0003f};
  std::fill(r->weight, r->weight + 3, 1.0f);
  r->weightMax = 1;
}

namespace {

// Each render thread traces its own segments, so each keeps its own path.
thread_local RayHistoryRec tHistory;

}  // namespace

const RayHistoryRec& RayHistory(std::int32_t) { return tHistory; }

void TraceSegment(RayRecord* r, const double origin[3], const double direction[3], double length, Facet* start,
                  std::int32_t thread, float colour[3]) {
  RayHistoryRec& h = tHistory;
  h.count = 1;
  h.entries[0] = RayHistoryEntry{0, 1};
  double from[3] = {origin[0], origin[1], origin[2]};
  Facet* skip = start;
  double left = length;
  for (std::int32_t n = 0; n < kMaxSegmentSurfaces; ++n) {
    PrepareSegmentRay(r, from, direction, left, skip, thread);
    // Nothing more in the way: the colour keeps the filtering of the surfaces passed so far.
    if (!CastRay(r)) return;
    ShadeRay(r);
    const float* T = r->shade.transmission;
    const float through = std::clamp(std::min({T[0], T[1], T[2]}), 0.0f, 1.0f);
    // The clearest loss counts, not the average: T = (0.2, 0.5, 0.9) lets 0.2 through, so at a
    // weightMax of 1 the entry says 0.8. The array has one place more than the loop has turns, for
    // the start entry.
    h.entries[h.count++] = RayHistoryEntry{float(r->hitDistance), (1 - through) * r->weightMax};
    for (int k = 0; k < 3; ++k) colour[k] *= std::clamp(T[k], 0.0f, 1.0f);
    if (std::max({colour[0], colour[1], colour[2]}) <= 1e-4f) break;
    // On from the hit, never testing the facet just met.
    left -= r->hitDistance;
    if (!(left > 0)) return;
    for (int k = 0; k < 3; ++k) from[k] = r->hitPoint[k];
    skip = r->hitFacet;
  }
  // Reached when the colour has faded out or the surface limit is used up; both count as blocked.
  colour[0] = colour[1] = colour[2] = 0;
}
