// Rays that shader plug-ins ask for.
#include "renderer/Source/RayTracer/ShaderRays.h"

#include <algorithm>

#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayShading.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RayTracer/ReflectionRays.h"
#include "renderer/Source/RayTracer/ShadeBackground.h"

// Borrows a record from the pool, casts once and gives the record back before returning. The
// direction is used as given, not normalised, so the distance counts in lengths of that vector: a
// hit 6 units away along a direction of length 2 gives 3.
void ShaderRay(ShaderVarsRec* s, float* colour, double* distance, const double direction[3],
               const double origin[3]) {
  RayRecord* r = NewRay2(static_cast<std::int32_t>(s->threadIndex));
  if (!r) {
    *distance = 0;
    if (colour) std::fill(colour, colour + 3, 0.0f);
    return;
  }
  // Saved only after the early return above, so that path has nothing to restore. The nested
  // shading starts from zeroed effect values, and the sample's own are put back before the record
  // is disposed of.
  const float savedValue = s->efxValue;
  float savedScale[3];
  std::copy(s->efxScale, s->efxScale + 3, savedScale);
  s->efxValue = 0;
  std::fill(s->efxScale, s->efxScale + 3, 0.0f);

  // The ray starts in the medium on the side it leaves towards.
  const float dot = s->normal[0] * direction[0] + s->normal[1] * direction[1] + s->normal[2] * direction[2];
  if (dot >= 0) {
    CopyVolume(&r->shade.originVolumes, &s->originVolumes);
    r->mediumIndex = MediumIndex(s);
  } else {
    VolumeList& l = s->surfaceVolumes;
    // Entry 0 holds the medium that applies when no volume is listed, and entry[count] the
    // innermost one, so count itself is the index. The min holds that index at kMaxVolumes.
    VolumeEntry& last = l.entry[std::min(l.count, kMaxVolumes)];
    if (l.count > 0 && last.group == s->group && s->attributes) last.refractionIndex = s->attributes->word[37];
    CopyVolume(&r->shade.originVolumes, &l);
    r->mediumIndex = last.refractionIndex;
  }
  std::copy(origin, origin + 3, r->origin);
  std::copy(direction, direction + 3, r->direction);
  r->hitDistance = r->hitWindowLow = r->hitWindowHigh = theRayFrame.sceneDiameter;
  r->hitU = r->hitV = 0;
  std::fill(r->hitPoint, r->hitPoint + 3, 0.0);
  r->originFacet = r->skipFacet = s->facet;
  r->hitFacet = nullptr;
  r->shade.parent = s;
  r->shade.threadIndex = s->threadIndex;
  r->kindMask = kRayAll;
  r->sharedVertexTest = 0;
  const RayRecord* up = EnclosingRay(s);
  if (up) {
    r->sampleWeight = up->sampleWeight;
    std::copy(up->effectTint, up->effectTint + 3, r->effectTint);
    r->sampleColumn = up->sampleColumn;
    r->sampleRow = up->sampleRow;
  } else {
    // With no enclosing ray to inherit from, a sample weight of zero or below becomes 1, so the
    // ray still counts in full.
    r->sampleWeight = s->raySampleWeight > 0 ? s->raySampleWeight : 1;
    std::fill(r->effectTint, r->effectTint + 3, 1.0f);
    r->sampleColumn = s->blockX;
    r->sampleRow = s->blockY;
  }
  const float* w = SampleWeights(s);
  std::copy(w, w + 3, r->weight);
  r->weightMax = SampleWeightMax(s);

  if (CastRay(r)) {
    // A null colour asks for the distance alone, so neither the hit nor the background is shaded.
    if (colour) ShadeRay(r);
    *distance = r->hitDistance;
  } else {
    if (colour) ShadeBackground(r);
    *distance = 0;
  }
  if (colour) std::copy(r->shade.colour, r->shade.colour + 3, colour);
  s->efxValue = savedValue;
  std::copy(savedScale, savedScale + 3, s->efxScale);
  DisposeRay(r);
}
