// The reflection, refraction and transparency rays of a shading point.
#include <algorithm>
#include <cmath>

#include "renderer/Source/CalcShade.h"
#include "renderer/Source/MapShading.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayShading.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RayTracer/RayUtilities.h"
#include "renderer/Source/RayTracer/ReflectionBlur.h"
#include "renderer/Source/RayTracer/ReflectionRays.h"
#include "renderer/Source/RayTracer/ShadeBackground.h"
#include "renderer/Source/RenderScene.h"

namespace {

// Spawns the one reflected, refracted or straight-through ray of a sample and adds what it brings
// back to the caller's target. Each spawner sets the ray's weight first and gives up below the
// threshold, then Prepare fills the record, the volume list and differentials follow, and the ray
// is either handed to the blur code or cast by CastSingle. The refraction and transparency rays
// also edit the sample itself: its innermost refraction index, its reflectivity words and its
// inner-surface flag. The volume lists must therefore be built before these run.
constexpr std::uint32_t kMapMode = 0x1000000;           // render flags: reflection from the map only
constexpr std::uint32_t kInnerSurface = 0x80000000u;    // render flags: the inner surface is in effect
constexpr std::uint32_t kMapFallback = 0x10000000;      // mapFlags: a miss takes the reflection map's colour
constexpr std::uint32_t kAbsorbing = 0x4000;            // attribute word 55
constexpr std::uint32_t kInnerSurfaceMaterial = 0x2000; // attribute word 55
constexpr std::uint32_t kSharedVertexSides = 0;         // cull side of groups whose rays skip shared vertices

float Largest(const float w[3]) { return std::max({w[0], w[1], w[2]}); }
bool Blurred(const float pair[2]) { return pair[0] * pair[1] > 0; }

// Whether a record of the thread's pool below the ray is a reflection.
bool BelowReflects(const RayRecord* r, std::uint32_t thread) {
  // Slots are compared by address, so r must belong to this thread's pool; the slots before it are
  // the rays that led here.
  const RayTracerFrame& f = theRayFrame;
  if (!f.rayPools) return false;
  for (const RayRecord* q = f.rayPools[thread]; q < r && q < f.rayPools[thread] + f.recursionDepth; ++q)
    if (q->kindMask & kRayReflection) return true;
  return false;
}

// Step B: the record starts at the sample's point in a unit direction.
void Prepare(RayRecord* r, ShaderVarsRec* s, const double d[3], std::uint32_t kind) {
  // A zero vector yields a zero direction instead of a division by 0.
  const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (int k = 0; k < 3; ++k) {
    r->origin[k] = s->position[k];
    r->direction[k] = length > 0 ? d[k] / length : 0;
    r->hitPoint[k] = 0;
  }
  // Distance and window start at the scene's diameter, so no result of the record's previous use
  // is left in them.
  r->hitDistance = r->hitWindowLow = r->hitWindowHigh = theRayFrame.sceneDiameter;
  r->hitU = r->hitV = 0;
  r->hitFacet = nullptr;
  r->originFacet = r->skipFacet = s->facet;
  r->kindMask = kind;
  r->sharedVertexTest = 0;
  ShaderVarsRec& v = r->shade;
  v.parent = s;
  v.threadIndex = s->threadIndex;
  v.differential[0] = s->differential[0];
  v.differential[1] = s->differential[1];
  v.efxOrigin[0] = s->efxOrigin[0];
  v.efxOrigin[1] = s->efxOrigin[1];
  v.slabRect = s->slabRect;
  v.frameRect = s->frameRect;
  v.pixelX = s->pixelX;
  v.pixelY = s->pixelY;
  // A sample that is itself a ray hit passes on the sampling data and tint of its ray; a camera
  // sample supplies its own block position, with weight 1 when it has none, and a neutral tint.
  if (const RayRecord* up = EnclosingRay(s)) {
    r->sampleColumn = up->sampleColumn;
    r->sampleRow = up->sampleRow;
    r->sampleWeight = up->sampleWeight;
    r->sampleWord = up->sampleWord;
    std::copy(up->effectTint, up->effectTint + 3, r->effectTint);
  } else {
    r->sampleColumn = s->blockX;
    r->sampleRow = s->blockY;
    r->sampleWeight = s->raySampleWeight > 0 ? s->raySampleWeight : 1;
    r->sampleWord = s->firstLayer;
    std::fill(r->effectTint, r->effectTint + 3, 1.0f);
  }
}

void SetWeight(RayRecord* r, const float w[3], float maximum) {
  std::copy(w, w + 3, r->weight);
  r->weightMax = maximum;
}

// Step C for reflection and refraction rays.
bool BlurHere(const RayRecord* r, const ShaderVarsRec* s, const float pair[2]) {
  // The flag is set while BlurRay runs, so rays spawned by its samples are cast singly and the
  // grids do not multiply with depth.
  if (ThreadFlag(BlurRayActive, s->threadIndex) || !Blurred(pair)) return false;
  if (!s->parent || r->weightMax > 0.1f) return true;
  const RayTracerFrame& f = theRayFrame;
  // A deeper ray of small weight is blurred only if the thread's first ray weighs less than half
  // as much. With weight 0.08, a first ray of 0.03 passes (0.03 < 0.04) and one of 0.5 does not.
  return f.rayPools && f.rayPools[s->threadIndex][0].weightMax < 0.5f * r->weightMax;
}

// Step D: cast, shade the hit or take what lies beyond; the ray's colour
// is left in its shade.  `absorbs` adds the segment to the sample's sums; a
// miss takes the fallback colour or, with `environment`, what the sample's
// group's reflection maps show along the ray, before the background.  False
// when nothing is to be added.
bool CastSingle(RayRecord* r, ShaderVarsRec* s, bool absorbs, bool mapMode, const float* fallback,
                bool environment = false) {
  if (CastRay(r)) {
    if (absorbs) {
      s->volumeDistance += static_cast<float>(r->hitDistance);
      ++s->volumeSegments;
    }
    // In map mode a hit only blocks the reflection map: nothing is shaded or added, while a miss
    // goes on to the fallback below.
    if (mapMode) return false;
    ShadeRay(r);
    return true;
  }
  ShaderVarsRec& v = r->shade;
  // Passes of a nonzero layer see black beyond the scene, so this test comes before the fallback,
  // the environment maps and the background.
  if (gRenderScene.currentLayer != 0) {
    v.alpha = 1;
    v.colour[0] = v.colour[1] = v.colour[2] = 0;
  } else if (fallback) {
    v.alpha = 1;
    std::copy(fallback, fallback + 3, v.colour);
  } else if (environment && gRenderScene.matteGroup == 0 &&
             GroupEnvironmentColour(s, r->origin, r->direction, &v.seed, v.colour)) {
    v.alpha = 1;
  } else {
    ShadeBackground(r);
  }
  return true;
}

void AddColour(const RayRecord* r, float target[3]) {
  for (int k = 0; k < 3; ++k) target[k] += r->shade.colour[k];
}

// The surface list is the origin list with the own group toggled. If the group is now the
// innermost entry the ray goes in; if the toggle removed it the ray comes out.
bool EntersOwnGroup(const ShaderVarsRec* s) {
  const VolumeList& l = s->surfaceVolumes;
  return l.count > 0 && s->group && l.entry[std::min(l.count, kMaxVolumes)].group == s->group;
}

// These are the three words ReflectionRay reads, so a reflection started from this sample
// afterwards gets weight 0.
void ClearReflectivity(ShaderVarsRec* s) {
  for (int k = 12; k < 15; ++k) s->attributes->word[k] = 0;
}

// The flag is cleared in the other case too, so that no earlier state of the sample lingers.
void MarkInnerSurface(ShaderVarsRec* s, bool leaving) {
  if (leaving && (s->attributes->Bits(55) & kInnerSurfaceMaterial))
    s->groupFlags |= kInnerSurface;
  else
    s->groupFlags &= ~kInnerSurface;
}

}  // namespace

// Finds the record by the address of its embedded shade. The bound is inclusive, so a pool holds
// recursionDepth + 1 records; a camera sample lies in none and gives null.
RayRecord* EnclosingRay(const ShaderVarsRec* s) {
  const RayTracerFrame& f = theRayFrame;
  if (!f.rayPools || s->threadIndex >= f.threadCount) return nullptr;
  RayRecord* pool = f.rayPools[s->threadIndex];
  for (std::uint32_t i = 0; i <= f.recursionDepth; ++i)
    if (&pool[i].shade == s) return &pool[i];
  return nullptr;
}

const float* SampleWeights(const ShaderVarsRec* s) {
  const RayRecord* r = EnclosingRay(s);
  return r ? r->weight : s->transmissionWeights;
}

float SampleWeightMax(const ShaderVarsRec* s) {
  const RayRecord* r = EnclosingRay(s);
  return r ? r->weightMax : Largest(s->transmissionWeights);
}

float MediumIndex(const ShaderVarsRec* s) {
  const VolumeList& l = s->originVolumes;
  return l.entry[std::min(l.count, kMaxVolumes)].refractionIndex;
}

bool RefractDirection(const double I[3], const float N[3], double eta, double out[3]) {
  const double c = I[0] * N[0] + I[1] * N[1] + I[2] * N[2];
  const double sign = c > 0 ? -1 : 1;
  const double k = c > 0 ? c : -c;
  const double m = eta * eta * (c * c - 1) + 1;
  if (m < 0) {
    for (int i = 0; i < 3; ++i) out[i] = I[i] - 2 * c * N[i];
    return false;
  }
  const double b = eta * k - std::sqrt(m);
  for (int i = 0; i < 3; ++i) out[i] = eta * I[i] + b * sign * N[i];
  return true;
}

void ReflectionRay(RayRecord* r, ShaderVarsRec* s, float target[3]) {
  const float* refl = s->attributes->word + 12;
  const float* weight = SampleWeights(s);
  float W[3];
  // Reflectivity is capped at 1, so a mirror cannot raise the weight along a chain and keep it
  // above the threshold.
  for (int k = 0; k < 3; ++k) W[k] = std::min(refl[k], 1.0f) * weight[k] * s->opacity;
  SetWeight(r, W, Largest(W));
  // Written as a negated comparison so that a NaN weight also ends the ray.
  if (!(r->weightMax > kMinRayWeight)) return;
  double I[3], d[3];
  for (int k = 0; k < 3; ++k) I[k] = -s->view[k];
  const double ni = I[0] * s->normal[0] + I[1] * s->normal[1] + I[2] * s->normal[2];
  for (int k = 0; k < 3; ++k) d[k] = I[k] - 2 * ni * s->normal[k];
  Prepare(r, s, d, kRayReflection);
  const GroupRec* g = s->group;
  r->sharedVertexTest = g && g->cullSide == kSharedVertexSides && (g->flags & kGroupStoresNormals);
  r->mediumIndex = MediumIndex(s);
  // A reflected ray stays on the side it came from, hence the origin list and not the surface
  // list.
  CopyVolume(&r->shade.originVolumes, &s->originVolumes);
  // Needs the normalised direction from Prepare. The result is kept in the sample, where the hit
  // finds it through its parent.
  ReflectionRayDifferential(s, r->direction);
  const bool mapMode = (s->groupFlags & kMapMode) != 0;
  if (!mapMode && g && BlurHere(r, s, g->reflectionBlur)) {
    ReflectionBlurRay(r, s, target);
    return;
  }
  const bool fallback = g && (g->mapFlags & kMapFallback);
  if (CastSingle(r, s, false, mapMode, fallback ? s->reflection : nullptr)) {
    ReflectionFilter(s, r->shade.colour);
    AddColour(r, target);
  }
}

void RefractionRay(RayRecord* r, ShaderVarsRec* s, float target[3]) {
  float* w = s->attributes->word;
  const float n1 = MediumIndex(s);
  VolumeList& surface = s->surfaceVolumes;
  VolumeEntry& last = surface.entry[std::min(surface.count, kMaxVolumes)];
  const bool into = EntersOwnGroup(s);
  // The sample's own attribute word 37 replaces the index that AddVolume took from the group. It
  // is written into the list itself, so the copy given to the ray carries it on.
  if (into) last.refractionIndex = w[37];
  const float n2 = last.refractionIndex;
  const double eta = double(n1) / double(n2);
  double I[3], d[3];
  for (int k = 0; k < 3; ++k) I[k] = -s->view[k];
  bool passes = true;
  // An index that is no positive number (0, negative, NaN) cannot bend the
  // ray: it goes straight on rather than turning NaN or back.
  if (n1 == n2 || !(eta > 0) || !std::isfinite(eta)) {
    std::copy(I, I + 3, d);
  } else {
    passes = RefractDirection(I, s->normal, eta, d);
  }
  // A totally reflected ray has not gone in, even when the list says it would, and is treated like
  // one that is leaving.
  const bool entering = into && passes;
  const float* weight = SampleWeights(s);
  // Transmission is charged on the way in only. With transmission 0.5 and a full incoming weight,
  // the ray inside weighs 0.5 and the ray leaving the object still weighs 0.5, not 0.25. Here
  // weightMax is the luminance of the weights, not their largest channel.
  if (entering) {
    float W[3];
    for (int k = 0; k < 3; ++k) W[k] = s->transmission[k] * weight[k];
    SetWeight(r, W, 0.299f * W[0] + 0.587f * W[1] + 0.114f * W[2]);
  } else {
    ClearReflectivity(s);
    SetWeight(r, weight, SampleWeightMax(s));
  }
  MarkInnerSurface(s, !entering);
  if (!(r->weightMax > kMinRayWeight)) return;
  // The reflection bit is kept if an earlier ray of the chain was a reflection, so a refraction
  // seen in a mirror carries both bits.
  Prepare(r, s, d, kRayRefraction | (BelowReflects(r, s->threadIndex) ? kRayReflection : 0));
  // After total reflection the ray is still in the medium it came from, so it gets the origin list
  // and index n1.
  CopyVolume(&r->shade.originVolumes, passes ? &s->surfaceVolumes : &s->originVolumes);
  r->mediumIndex = passes ? n2 : n1;
  RefractionRayDifferential(s, r->direction, eta);
  const GroupRec* g = s->group;
  if (g && BlurHere(r, s, g->refractionBlur)) {
    RefractionBlurRay(r, s, target);
    return;
  }
  // Only the segment starting inward runs through the object, so only its length counts for
  // absorption.
  const bool absorbs = entering && (s->attributes->Bits(55) & kAbsorbing);
  if (CastSingle(r, s, absorbs, false, nullptr, true)) AddColour(r, target);
}

// Goes straight on whatever the indices are. Unlike RefractionRay it applies the transmission at
// every crossing, so entry and exit at 0.5 each leave 0.25.
void TransparencyRay(RayRecord* r, ShaderVarsRec* s, float target[3]) {
  float* w = s->attributes->word;
  VolumeList& surface = s->surfaceVolumes;
  VolumeEntry& last = surface.entry[std::min(surface.count, kMaxVolumes)];
  const bool entering = EntersOwnGroup(s);
  if (entering) last.refractionIndex = w[37];
  if (!entering) ClearReflectivity(s);
  MarkInnerSurface(s, !entering);
  const float* weight = SampleWeights(s);
  float W[3];
  for (int k = 0; k < 3; ++k) W[k] = s->transmission[k] * weight[k];
  SetWeight(r, W, Largest(W));
  if (!(r->weightMax > kMinRayWeight)) return;
  double I[3];
  for (int k = 0; k < 3; ++k) I[k] = -s->view[k];
  Prepare(r, s, I, BelowReflects(r, s->threadIndex) ? 6 : 4);
  r->mediumIndex = last.refractionIndex;
  CopyVolume(&r->shade.originVolumes, &s->surfaceVolumes);
  TransparencyRayDifferential(s);
  const GroupRec* g = s->group;
  // Blurs at any depth and weight, without the weight tests of BlurHere; only a blur already
  // running prevents it.
  if (g && !ThreadFlag(BlurRayActive, s->threadIndex) && Blurred(g->refractionBlur)) {
    RefractionBlurRay(r, s, target);
    return;
  }
  const bool absorbs = entering && (s->attributes->Bits(55) & kAbsorbing);
  if (CastSingle(r, s, absorbs, false, nullptr, true)) AddColour(r, target);
}
