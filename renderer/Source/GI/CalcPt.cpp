// The irradiance of one GI point: the rays of one of the thread's ray sets,
// cast from the point, each bringing sky light and the light bounced off
// the surfaces it meets.
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GI/FunctionsGI.h"
#include "renderer/Source/GI/Octagon.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/lights/LightCustomize.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/services/errors/UError.h"

namespace {

std::uint32_t Step(std::uint32_t v) { return v * 1103515245u + 12345u; }

// The point's seed from its screen position, so that a point gets the same
// turn of its rays whichever thread computes it.
std::int32_t PointSeed(const CRPoint* p) {
  double x = p->position[0], y = p->position[1], z = p->position[2];
  PointPerspective(&x, &y, &z);
  const FrameWindow& w = gRenderScene.frameWindow;
  const std::uint32_t a = Step(std::uint32_t(std::int32_t(x) + w.firstColumn));
  const std::uint32_t b = Step(std::uint32_t(std::int32_t(y) + w.firstRow));
  return static_cast<std::int32_t>(a ^ b);
}

// The set of a secondary point by its quality: arrays fall in ray count
// from index 1; the one whose count is nearest to quality x the first's.
CRayArray& ChooseArray(TVector<CRayArray>& arrays, bool primary, float quality) {
  if (primary || arrays.Count() < 2) return arrays[0];
  if (quality >= 1.0f) return arrays[1];
  const std::int32_t h = static_cast<std::int32_t>(quality * float(arrays[1].requestedCount));
  std::uint32_t i = 1;
  while (i < arrays.Count() && h < arrays[i].requestedCount) ++i;
  if (i >= arrays.Count()) return arrays[arrays.Count() - 1];
  const std::int32_t later = arrays[i].requestedCount - h, earlier = arrays[i - 1].requestedCount - h;
  return std::abs(later) <= std::abs(earlier) ? arrays[i] : arrays[i - 1];
}

}  // namespace

std::int32_t CBufferGI::CalcPt(CRPoint* p, bool primary, std::int32_t thread) {
  if (UEAborted() || !p || (p->flags & (kPointRemoved | kPointComputed))) return 0;
  // Neighbours on other threads read the flags meanwhile.
  std::atomic_ref<std::uint32_t>(p->flags).fetch_or(kPointComputed, std::memory_order_relaxed);
  const std::int32_t t = thread < 0 ? omp_get_thread_num() : thread;
  if (t >= std::int32_t(mThreads.Count())) return 0;
  CThreadGI& th = mThreads[std::uint32_t(t)];
  ++th.mStatistics[primary ? 4 : 5];
  th.mFlag = 0;
  // The rays start at the point itself (the coverage bits of the pixels it
  // stands for are not kept yet).
  std::int32_t seed = PointSeed(p);
  // The GI lights come last, with the point's own seed.
  std::int32_t lightSeed = seed;
  auto done = [&] {
    if (gGILights || gGIAreaLights) CalcLight(p, &lightSeed, primary, t);
    return 1;
  };
  if (mGlossySky || mGlossyReverse || mGlossyLights) {
    if (gGlossyGI) std::fill(GlossyColour(p), GlossyColour(p) + 3, 0.0f);
    if (primary) {
      const double l = std::sqrt(p->position[0] * p->position[0] + p->position[1] * p->position[1] +
                                 p->position[2] * p->position[2]);
      for (int k = 0; k < 3; ++k) th.mViewDir[k] = l > 0 ? float(-p->position[k] / l) : 0.0f;
    }
  }
  if (th.mRayArrays.Count() == 0) return done();
  std::uint32_t F = std::uint32_t(mMode);
  if (!primary) F = settings.secondaryRays == 0 ? 0 : (p->flags & 0x10000) ? F : (F & ~2u);
  if (F == 0) {
    std::fill(p->lightDirection, p->lightDirection + 3, 0.0f);
    std::fill(p->irradiance, p->irradiance + 3, 0.0f);
    return done();
  }
  CRayArray& a = ChooseArray(th.mRayArrays, primary, th.mShadeWeight);
  float facetNormal[3] = {p->normal[0], p->normal[1], p->normal[2]};
  if (p->facet)
    for (int k = 0; k < 3; ++k) facetNormal[k] = float(p->facet->plane[k]);
  a.InitRayMatr(&seed, p->normal, facetNormal);
  const GroupRec* group = p->facet ? p->facet->group : nullptr;
  const bool glossyGroup = group && group->glossyGI.mode != 0 && group->glossyGI.glossiness > 0;
  if (glossyGroup)
    InitGlossy(&a, seed, mGlossySky, mGlossyReverse && group->glossyGI.mode == 1, settings, group->glossyGI,
               th.mViewDir);
  else
    a.glossy.active = 0;
  if (GIRayActive) GIRayActive[t] = 1;
  const bool bounced = CustomBouncedActive();
  if (bounced) OpenCustomRevIllum(a.baseCount + a.glossyCount, t);
  // The glossy rays follow the base rays once the base rays (and, in HDRI
  // mode, the environment's share of the glossy cone) are all in.
  std::int32_t count = a.baseCount;
  for (std::int32_t i = 0; i < count && !UEAborted(); ++i) {
    const bool glossyRay = i >= a.baseCount;
    CRayInfo* ray = nullptr;
    if (!a.GetRayInfo(i, &ray)) {
      if (i + 1 == count && !glossyRay && a.glossy.active) count += AddGlossyRays(&a);
      continue;
    }
    std::uint32_t bits = F;
    float result[6] = {0, 0, 0, 0, 0, 0};
    if (bits & kCastSky) {
      const float I = settings.skyIntensity;
      if (settings.colorFrom == 1) {
        for (int k = 0; k < 3; ++k) result[k] = mSkyColor[k] * I;
      } else if (settings.colorFrom == 2) {
        for (int k = 0; k < 3; ++k) result[k] = ray->hdriColour[k] * I;
      } else if (CalcSkyMap(GetGroupIllumSky(), ray->worldDirection, result, t, 0)) {
        for (int k = 0; k < 3; ++k) result[k] *= I;
      } else {
        bits &= ~kCastSky;  // a black sky brings nothing
      }
    }
    if (bits) {
      if (bounced) SetCustomRevIllumRayIndex(i, t);
      float distance = -1;
      CastRayGI(bits, p->facet, p->position, ray->worldDirection, settings.distanceAmount, result, &distance, t);
      ray->hitDistance = distance;
      // A surface the ray met narrows the area the point stands for.
      if (distance >= 0 && p->octagon && !(p->flags & 0x40000))
        AdjustOct2Hit(p, ray->worldDirection, distance, mCos80);
    }
    for (int k = 0; k < 3; ++k) {
      ray->skyLight[k] = result[k];
      ray->reverseLight[k] = result[k + 3];
    }
    if (a.glossy.active) {
      a.glossy.AddSample(*ray, glossyRay);
      if (i + 1 == count && !glossyRay) count += AddGlossyRays(&a);
    }
  }
  // More rays where the bounce light is bright against the point's mean;
  // points of low quality keep their base rays.  The refined rays record the
  // lights' shares in the rays they refine.
  if ((F & kCastScene) && !a.hdriMode && th.mShadeWeight >= 0.1f && !UEAborted())
    a.AdaptiveReversed(CCellCalcInfo{kCastScene, settings.distanceAmount, t, p->facet, p->position});
  // The lights with a bounced curve: each ray's share of them through the
  // gain of their mean share; rays cast after this record nothing.
  if (bounced) {
    CloseCustomRevIllum(t);
    for (std::int32_t i = 0; i < count; ++i) {
      CRayInfo* ray = nullptr;
      if (a.GetRayInfo(i, &ray)) ApplyCustomRevIllum(ray->reverseLight, i, t);
    }
    SelectCustomRevIllumRayIndex(-1, t);
  }
  if (GIRayActive) GIRayActive[t] = 0;
  float glossy[3];
  a.Result(p->irradiance, p->lightDirection, glossy);
  a.glossy.active = 0;
  if (gGlossyGI) std::copy(glossy, glossy + 3, GlossyColour(p));
  return done();
}
