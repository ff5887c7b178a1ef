// One gathering ray of the GI: the bounce light of the surfaces it meets and
// how much of the pre-set sky light reaches the point.
#include <algorithm>
#include <cmath>

#include "renderer/Source/GI/FunctionsGI.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayShading.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RayTracer/TraceSegment.h"
#include "renderer/Source/ShadeContext.h"

namespace {

float Largest(const float c[3]) { return std::max({c[0], c[1], c[2]}); }
float Smoothstep(float x) { return x * x * (3 - 2 * x); }

void Transparency(const RayRecord* r, float T[3]) {
  for (int k = 0; k < 3; ++k) T[k] = std::clamp(r->shade.transmission[k], 0.0f, 1.0f);
}

// One surface at `distance` that stops a share `k` of the ray, combined
// harmonically with those before it (none while *hit is negative).
void CombineHit(float* hit, float distance, float k) {
  if (k < 0.000001f) return;
  const float q = distance / k;
  *hit = *hit < 0 ? q : q * *hit / (q + *hit);
}

// The hit distance of the nearest surface that stops the ray, combined
// harmonically over partly transparent ones.
void CombineDistance(float* hit, double distance, const float T[3], float weight) {
  CombineHit(hit, float(distance), (1 - std::min({T[0], T[1], T[2]})) * weight);
}

}  // namespace

std::int32_t CastRayGI(std::uint32_t flags, Facet* start, const double origin[3], const float direction[3],
                       float limit, float result[6], float* hitDistance, std::int32_t thread) {
  const float S[3] = {result[0], result[1], result[2]};
  float* sky = result;
  float* reverse = result + 3;
  if (hitDistance) *hitDistance = -1;
  float V[3] = {1, 1, 1};
  float f = 0;
  bool stop = !(flags & kCastSky);
  const double d[3] = {direction[0], direction[1], direction[2]};
  const double unlimited = theRayFrame.sceneDiameter > 0 ? theRayFrame.sceneDiameter : 1e30;
  RayRecord* r = NewRay2(thread);
  // Every way out gives the record back.
  struct Release {
    RayRecord* r;
    ~Release() {
      if (r) DisposeRay(r);
    }
  } release{r};

  if ((flags & kCastScene) && r) {
    PrepareSegmentRay(r, origin, d, unlimited, start, thread);
    if (!CastRay(r)) return 1;
    ShadeRay(r);
    float T[3];
    Transparency(r, T);
    double travelled = r->hitDistance;
    if (hitDistance) CombineDistance(hitDistance, travelled, T, 1);
    for (int k = 0; k < 3; ++k) reverse[k] = r->shade.colour[k];
    f = float(travelled);
    auto fade = [&](float distance, const float through[3], float out[3]) {
      if (limit > 0) {
        const float x = distance / limit;
        const float s = x < 1 ? Smoothstep(x) : 1;
        for (int k = 0; k < 3; ++k) out[k] = through[k] * (1 - s) + s;
      } else {
        for (int k = 0; k < 3; ++k) out[k] = through[k];
      }
    };
    if (!stop) {
      if (limit > 0 && f >= limit) {
        stop = true;
      } else {
        fade(f, T, V);
      }
    }
    // Through transparent surfaces, from beyond each hit, at most so many.
    for (std::int32_t n = 1; Largest(T) > 0.0001f; ++n) {
      if (n >= kMaxSegmentSurfaces) {
        stop = true;
        break;
      }
      const double from[3] = {r->hitPoint[0], r->hitPoint[1], r->hitPoint[2]};
      Facet* last = r->hitFacet;
      PrepareSegmentRay(r, from, d, unlimited, last, thread);
      if (!CastRay(r)) {
        stop = true;
        break;
      }
      ShadeRay(r);
      travelled += r->hitDistance;
      for (int k = 0; k < 3; ++k) reverse[k] += r->shade.colour[k] * T[k];
      float next[3];
      Transparency(r, next);
      if (hitDistance) CombineDistance(hitDistance, travelled, next, 1);
      for (int k = 0; k < 3; ++k) T[k] *= next[k];
      if ((flags & kCastSky) && !stop) {
        float U[3];
        fade(float(travelled), next, U);
        for (int k = 0; k < 3; ++k) V[k] *= U[k];
      }
    }
  }
  if (!(flags & kCastSky)) return 1;
  if (stop || Largest(V) < 0.0001f) {
    for (int k = 0; k < 3; ++k) sky[k] = S[k] * V[k];
    return 1;
  }
  if (!r) {
    // No record left for the thread: the sky is taken as it was pre-set.
    return 1;
  }
  TraceSegment(r, origin, d, limit > 0 ? limit : unlimited, start, thread, sky);
  const RayHistoryRec& h = RayHistory(thread);
  if (hitDistance && h.count > 1) {
    // The surfaces the segment met, combined as the scene's hits are.
    float sum = 0, combined = -1;
    for (std::int32_t i = 1; i < h.count; ++i) {
      sum += h.entries[i].distance;
      CombineHit(&combined, sum, h.entries[i].weight);
    }
    if (combined > 0) *hitDistance = combined;
  }
  if (limit > 0 && f == 0 && h.count > 1) f = h.entries[1].distance;
  if (limit > 0 && f > 0) {
    const float x = f / limit;
    const float s = x <= 1 ? Smoothstep(x) : 1;
    for (int k = 0; k < 3; ++k) sky[k] = sky[k] * (1 - s) + S[k] * s;
  }
  return 1;
}
