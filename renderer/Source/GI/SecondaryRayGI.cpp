// The sources of the secondary cache: made from gather samples on mirrors
// and glass, and re-traced through the ray tracer so that the hits of
// their reflected and refracted rays reach the cache file.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/Source/Facets.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/FunctionsGI.h"
#include "renderer/Source/GI/IrradianceCache.h"
#include "renderer/Source/GI/SecondaryGI.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayShading.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RayTracer/ReflectionRays.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/SharedExpColor.h"
#include "renderer/services/errors/UError.h"

namespace {

constexpr std::uint32_t kReflective = 0x2000000 | 0x1000000;  // either kind of mirror
// Tested in the group's attribute flags, like the mirror bits.
constexpr std::uint32_t kRefractive = 0x4000000;

float Largest(const float* c) { return std::max({c[0], c[1], c[2]}); }

// A refractive group keeps its source while the gather pass hides it.
bool Refractive(const CBufferGI& b, const GroupRec* g) {
  // While refraction is hidden the group's transparent flag stands in for the attribute bit.
  return (g->attributeFlags & kRefractive) || (b.mCache.refractionHidden && (g->flags & kGroupTransparent));
}

}  // namespace

// Stores what a later trace needs to rebuild the sample: place, normal, facet, weight and the
// packed colours. A sample without a group, attributes or a facet makes no source, nor does one
// that neither reflects nor refracts.
void MakeIrradCacheSource(ShaderVarsRec* v, bool kept) {
  CBufferGI& b = theBufferGI;
  const GroupRec* g = v->group ? v->group : (v->facet ? v->facet->group : nullptr);
  if (!g || !v->attributes || !v->facet) return;
  const float* w = v->attributes->word;
  IrradCacheSource s{};
  // Words 12 to 14 are the reflection colour; a black one would give a ray that adds nothing, so
  // it sets no flag.
  if ((g->attributeFlags & kReflective) && Largest(w + 12) > 0) {
    s.reflection = PackSharedExpColor(w + 12);
    s.flags |= kIPointReflected;
  }
  // The gather pass does not trace, so the material's transparency stands
  // for the refraction colour.
  const float* through = Largest(v->transmission) > 0 ? v->transmission : w + 9;
  if (Refractive(b, g) && Largest(through) > 0) {
    s.refraction = PackSharedExpColor(through);
    s.flags |= kIPointRefracted;
  }
  if (!s.flags) return;
  if (kept) s.flags |= kIPointKeptSource;
  if (ThreadFlag(BlurRayActive, v->threadIndex)) s.flags |= kSourceBlurred;
  // Three channel weights are reduced to their largest, which SecondaryRayGI puts back into all
  // three.
  s.weight = Largest(v->transmissionWeights);
  std::memcpy(s.position, v->position, sizeof s.position);
  std::memcpy(s.normal, v->normal, sizeof s.normal);
  s.facet = v->facet;
  // The slot is taken only once the source is complete. When none can be had the error is reported
  // and this source is dropped.
  IrradCacheSource* slot = b.mCache.sources.Alloc();
  if (!slot) {
    GIMemoryError(-9, sizeof(IrradCacheSource));
    return;
  }
  *slot = s;
}

// Builds a shading sample from the source alone and sends its rays through the ordinary tracer.
// The useful outcome is the hits that UpdateICacheGI writes on the way.
std::int32_t SecondaryRayGI(IrradCacheSource* src) {
  CBufferGI& b = theBufferGI;
  if (UEAborted()) return 0;
  const std::int32_t t = omp_get_thread_num();
  GroupRec* g = src->facet ? src->facet->group : nullptr;
  // A source without a group or a ray flag is passed over, yet still counts as traced and returns
  // 1, so progress moves on.
  if (g && (src->flags & (kIPointReflected | kIPointRefracted))) {
    const RenderScene& scene = gRenderScene;
    ShaderVarsRec v{};
    // A private copy, since the reflection colour is written into it below and the group's own
    // attributes must stay as they are for other users.
    GroupAttributes attributes = g->attributes;
    v.attributes = &attributes;
    v.group = g;
    v.groupPointers[0] = v.groupPointers[1] = g;
    v.facet = src->facet;
    v.groupFlags = g->attributeFlags;
    v.cameraToModel = &g->cameraToModel;
    v.samplingGridF = float(std::max(1, scene.SubsampleCount));
    v.threadIndex = std::uint32_t(t);
    // The neighbour positions all equal the point itself, and the neighbour normals below equal
    // its normal, so the sample has no extent and no curvature.
    for (double* p : {v.position, v.leftPosition, v.upPosition, v.seedPosition, v.leftFine, v.upFine})
      std::memcpy(p, src->position, sizeof v.position);
    // Positions are relative to the eye, so the length is the viewing distance and the negated
    // unit vector is the view. A point at the eye gets a zero view instead of a division by zero.
    const double d = std::sqrt(src->position[0] * src->position[0] + src->position[1] * src->position[1] +
                               src->position[2] * src->position[2]);
    v.distance = float(d);
    for (int k = 0; k < 3; ++k) {
      v.view[k] = d > 0 ? float(-src->position[k] / d) : 0.0f;
      v.normal[k] = v.baseNormal[k] = v.leftNormal[k] = v.upNormal[k] = src->normal[k];
      v.facetNormal[k] = float(src->facet->plane[k]);
      v.transmissionWeights[k] = src->weight;
      v.efxScale[k] = 1;
    }
    v.opacity = v.coverage = v.alpha = 1;
    v.mapExposure = 1;
    v.lightsOn = 1;
    const FrameWindow& fw = scene.frameWindow;
    SetLRect(&v.frameRect, fw.firstColumn, fw.firstRow, fw.endColumn, fw.endRow);
    // The slab is the whole frame, as the source is traced apart from any slab.
    v.slabRect = v.frameRect;
    v.efxOrigin[0] = fw.firstRow;
    v.efxOrigin[1] = fw.firstColumn;
    // The volume lists are built from the sample, so its position, view and facet must be set
    // before this and the rays cast after it.
    BuildOriginVolumeList(&v);
    BuildSurfaceVolumeList(&v);
    // From here on the record must reach DisposeRay, which is why an abort below skips the
    // refraction but does not return.
    RayRecord* r = NewRay2(t);
    if (!r) return 0;
    // Receives the traced light and is then discarded.
    float colour[3] = {0, 0, 0};
    if (src->flags & kIPointReflected) {
      // The gather sample's colour replaces the group's, so that the ray carries the weight it had
      // at that sample.
      UnpackSharedExpColor(src->reflection, attributes.word + 12);
      ReflectionRay(r, &v, colour);
    }
    if ((src->flags & kIPointRefracted) && !UEAborted()) {
      UnpackSharedExpColor(src->refraction, v.transmission);
      RefractionRay(r, &v, colour);
    }
    DisposeRay(r);
  }
  // The count is taken from the increment itself, so the host is told this call's number and not a
  // later one.
  const std::int32_t done = ++b.mCache.traced;
  PollHost(std::uint32_t(done));
  return 1;
}

void UpdateICacheGI(RayRecord* ray) {
  // Outside a capture this does nothing. EvalSecondaryPoint tests the same flag and adds no
  // indirect light while it is set.
  if (gICacheCapture.load(std::memory_order_relaxed)) Write2ICacheFile(theBufferGI, ray);
}

std::int32_t HideRefractionGI(bool hide) { return HideRefraction(theBufferGI, hide); }
