// Shadow rays from a shading point (or one of its sub-samples) to a light.
#include "renderer/Source/RayTracer/ShadowRays.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/LightSources.h"
#include "renderer/Source/RayTracer/BSPWalk.h"
#include "renderer/Source/RayTracer/LeafFacets.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RayTracer/ReflectionRays.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/lights/SoftShadowSampling.h"

namespace {

float Max3(const float c[3]) { return std::max({c[0], c[1], c[2]}); }

void Zero(float c[3]) { c[0] = c[1] = c[2] = 0; }

// The end of a shadow ray: the light, or far along a parallel light's direction.
void LightTarget(const ShaderVarsRec* v, const LightRec* light, double L[3]) {
  // A parallel light has no position to aim at. With a scene diameter of 100 and direction (0, 0,
  // 1), a point at the origin gets the target (0, 0, 100).
  if (light->flags & kLightParallel) {
    const double far = theRayFrame.sceneDiameter;
    for (int k = 0; k < 3; ++k) L[k] = v->position[k] + light->direction[k] * far;
  } else {
    for (int k = 0; k < 3; ++k) L[k] = light->position[k];
  }
}

bool PortalTest(const LightRec* light) { return (light->secondFlags & kAreaObjectLight) != 0; }

}  // namespace

// The set is a bit array with the highest bit of each byte first: light 10 is in byte 1 under the
// mask 0x80 >> 2 = 0x20. A group without a set, or a light with a negative index, excludes
// nothing.
bool ShadowExcluded(const GroupRec* group, const LightRec* light) {
  const std::uint8_t* set = group->lightExclusion;
  const std::int32_t i = light->index;
  return set && i >= 0 && (set[i / 8] & (0x80u >> (i % 8))) != 0;
}

// Blends between no filtering (a = 0) and the full transmission colour. Below a maximum of 1 the
// colour is scaled so that its largest component becomes its square root, which keeps the hue but
// dims less: a = 1 and T = 0.25 in each channel give a2 = 2 and a factor of 0.5. A black T leaves
// only the part 1 - a.
void FilterShadowColour(float a, const float T[3], float C[3]) {
  if (a <= 0) return;
  const float m = Max3(T);
  if (m > 0) {
    const float a2 = m < 1 ? a * std::sqrt(m) / m : a;
    for (int k = 0; k < 3; ++k) C[k] *= T[k] * a2 + (1 - a);
  } else {
    for (int k = 0; k < 3; ++k) C[k] *= 1 - a;
  }
}

// The direction is the whole segment, not a unit vector, so parameter 1 is its end and the hit
// window starts at 1. The origin volumes and medium index are not set here; callers that go from
// hit to hit with CastRay fill them in afterwards.
RayRecord* PrepareShadowRecord(ShaderVarsRec* v, const double P[3], const double D[3], float weightMax) {
  RayRecord* r = NewShadowRay(static_cast<std::int32_t>(v->threadIndex));
  if (!r) return nullptr;
  for (int k = 0; k < 3; ++k) {
    r->origin[k] = P[k];
    r->direction[k] = D[k];
    r->hitPoint[k] = 0;
  }
  r->hitDistance = r->hitWindowLow = r->hitWindowHigh = 1;
  r->hitU = r->hitV = 0;
  r->hitFacet = nullptr;
  r->originFacet = r->skipFacet = v->facet;
  r->kindMask = kRayShadow;
  const GroupRec* g = v->group;
  r->sharedVertexTest = g && g->cullSide == 0 && (g->flags & kGroupStoresNormals);
  r->shade.parent = v;
  r->shade.threadIndex = v->threadIndex;
  r->shade.pixelX = v->pixelX;
  r->shade.pixelY = v->pixelY;
  r->shade.seed = v->seed;
  r->weightMax = weightMax;
  return r;
}

namespace {

// Whether the shadow ray stops at the facet it met at `h`.
bool ShadowRayStops(LightRec* light, RayRecord* ray, Facet* facet, const FacetHit& h, float C[3]) {
  // The hit goes into the record first because ShadeShadowRay reads the facet and the point from
  // there. C keeps the filtering of each transparent facet met so far, and weightMax follows its
  // largest component.
  for (int k = 0; k < 3; ++k) ray->hitPoint[k] = h.point[k];
  ray->hitFacet = facet;
  ray->hitU = h.u;
  ray->hitV = h.v;
  ray->hitTriangle = h.triangle;
  if (!ShadeShadowRay(ray, light)) return true;
  FilterShadowColour(ray->shade.opacity, ray->shade.transmission, C);
  ray->weightMax = Max3(C);
  return Max3(C) < kShadowThreshold;
}

}  // namespace

// Tests neither the skip facet nor the group's shadow flag; the leaf loop below does both before
// it calls this.
bool ShadowRayFacetIntersect(LightRec* light, RayRecord* ray, const BSPLeaf* leaf, Facet* facet, float C[3]) {
  FacetHit h;
  return RayFacetGeometry(ray, leaf, facet, &h) && ShadowRayStops(light, ray, facet, h, C);
}

bool ShadowRayNodeIntersect(LightRec* light, RayRecord* ray, BSPLeaf* leaf, float C[3]) {
  // The leaf keeps its order (see RayNodeIntersect): the facets a shadow
  // ray filters before it stops must not follow the thread count.
  const LeafFacet* const* tests = leaf->facetTests;
  const QuadLaneTest lanesOf = theQuadLaneTest;
  // Of the three ways through a leaf, the first needs the per-facet tests, a lane test and the
  // frame's quad layout together. The others go facet by facet, with or without the prepared
  // tests, and each way stops at the first facet that blocks.
  if (tests && lanesOf && theRayFrame.layout.quads) {
    return EachLeafHit(ray, leaf, lanesOf, kRayShadow, [&](Facet* facet, GroupRec*, const FacetHit& h) {
      return ShadowRayStops(light, ray, facet, h, C);
    });
  }
  if (tests) {
    PrefetchLeafFacets(leaf);
    for (std::uint32_t i = 0; i < leaf->count; ++i) {
      const LeafFacet& f = *tests[i];
      if (f.facet == ray->skipFacet || (f.group->flags & kRayShadow) == 0) continue;
      FacetHit h;
      if (LeafFacetGeometry(ray, leaf, f, &h) && ShadowRayStops(light, ray, f.facet, h, C)) return true;
    }
    return false;
  }
  Facet** facets = leaf->Facets();
  for (std::uint32_t i = 0; i < leaf->count; ++i) {
    Facet* f = facets[i];
    if (f == ray->skipFacet || (f->group->flags & kRayShadow) == 0) continue;
    if (ShadowRayFacetIntersect(light, ray, leaf, f, C)) return true;
  }
  return false;
}

namespace {

// The common steps of a segment from P to L with colour C.
bool TraceSegment(ShaderVarsRec* v, LightRec* light, const double P[3], const double Lin[3], float C[3]) {
  // Shortens the segment to the light's shadow distance where one applies: a light 10 units away
  // with a shadow distance of 4 scales D by 0.4, so parameter 1 lies 4 units from P and occluders
  // beyond it are not met.
  double D[3] = {Lin[0] - P[0], Lin[1] - P[1], Lin[2] - P[2]};
  const bool limited = (light->flags & kLightReciprocal) && light->shadowDistance > 0;
  if (limited) {
    const double len = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
    if (len > light->shadowDistance)
      for (double& d : D) d *= light->shadowDistance / len;
  }
  RayRecord* r = PrepareShadowRecord(v, P, D, Max3(C));
  if (!r) return true;  // nothing to trace against without the frame's ray tracer
  const std::int32_t thread = static_cast<std::int32_t>(v->threadIndex);
  // These lights need the hits one at a time from P outwards: a portal may settle the result at a
  // hit, and each restart takes over the medium behind the surface just passed. Other lights use
  // the leaf walk below, which keeps no track of media.
  if (limited || PortalTest(light)) {
    // The end is fixed once, so that every restart aims at the same point however many surfaces
    // the ray has passed.
    const double L[3] = {P[0] + D[0], P[1] + D[1], P[2] + D[2]};
    CopyVolume(&r->shade.originVolumes, &v->originVolumes);
    r->mediumIndex = r->shade.originVolumes.entry[r->shade.originVolumes.count].refractionIndex;
    for (;;) {
      // A miss means that the rest of the segment is free, and C holds what the surfaces before
      // let through. Leaving the loop by break is the blocked case, which blackens C.
      if (!CastRay(r)) return true;
      if (PortalTest(light)) {
        std::uint8_t handled = 0;
        if (CalcLightPortal(r, light, C, &handled, thread)) return true;
      }
      if (!ShadeShadowRay(r, light)) break;
      FilterShadowColour(r->shade.opacity, r->shade.transmission, C);
      r->weightMax = Max3(C);
      if (Max3(C) < kShadowThreshold) break;
      // The rest of the segment becomes a new ray with parameters from 0 to 1 again. The facet
      // just passed is skipped, or rounding could find it once more at distance zero.
      for (int k = 0; k < 3; ++k) {
        r->origin[k] = r->hitPoint[k];
        r->direction[k] = L[k] - r->hitPoint[k];
      }
      r->hitDistance = r->hitWindowLow = r->hitWindowHigh = 1;
      r->skipFacet = r->hitFacet;
      r->hitFacet = nullptr;
      r->sharedVertexTest = 0;
      CopyVolume(&r->shade.originVolumes, &r->shade.surfaceVolumes);
      r->mediumIndex = r->shade.originVolumes.entry[r->shade.originVolumes.count].refractionIndex;
    }
    Zero(C);
    return false;
  }
  const bool stopped = WalkBSP(r, 1.0, [r, light, C](BSPLeaf* leaf) {
    // Each leaf is tested over the full segment, since a transparent facet met in an earlier leaf
    // must not shorten the ray.
    r->hitFacet = nullptr;
    r->hitDistance = r->hitWindowLow = r->hitWindowHigh = 1;
    return ShadowRayNodeIntersect(light, r, leaf, C);
  });
  if (!stopped) return true;
  Zero(C);
  return false;
}

}  // namespace

bool ShadowRay(ShaderVarsRec* v, LightRec* light) {
  if (gRenderScene.gGatherGI) return false;
  const std::uint32_t thread = v->threadIndex;
  const bool gi = ThreadFlag(GIRayActive, thread);
  // Soft shadows of area lights and pixel antialiasing are left to outside GI rays. The area light
  // is tested first, so it takes its own sampling even where the grid would ask for antialiasing,
  // and a sample with a parent is never antialiased.
  if (!gi) {
    if (light->flags & kLightAreaValue) {
      if (StageMissing(StageReady(SampleSoftShadow))) return false;
      return SampleSoftShadow(v, light, static_cast<std::int32_t>(thread));
    }
    if (!v->parent && v->group && v->group->samplingGrid > 1) return AntialiasedShadowRay(v, light);
  }
  double L[3];
  LightTarget(v, light, L);
  // The ray filters the thread's own slot in place, so the light's colour must be there before the
  // call.
  float* C = light->threadSlots[thread].colour;
  // In a GI ray the stored soft shadow is averaged first; when that reports false, no ray is
  // traced.
  if (gi && HasSoftShadowData(light)) {
    if (StageMissing(StageReady(AverageSoftShadowColor))) return false;
    if (!AverageSoftShadowColor(v, light, static_cast<std::int32_t>(thread))) return false;
  }
  if (light->internalFlags & kLightTranslucentShadows) return ShadowTranslucentRay(v, light, v->position, L, C);
  return TraceSegment(v, light, v->position, L, C);
}

// Leaves out the soft-shadow, antialiasing and GI choices of ShadowRay and works on the caller's
// colour, not on the light's thread slot.
bool AliasedShadowRay(ShaderVarsRec* v, LightRec* light, const double S[3], const double E[3], float C[3]) {
  if (light->internalFlags & kLightTranslucentShadows) return ShadowTranslucentRay(v, light, S, E, C);
  return TraceSegment(v, light, S, E, C);
}
