// The colour of a ray that leaves the scene.
#include "renderer/Source/RayTracer/ShadeBackground.h"

#include <cmath>

#include "renderer/Source/BackgroundFill.h"
#include "renderer/Source/GI/FunctionsGI.h"
#include "renderer/Source/GI/SecondaryGI.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/SegmentVolumes.h"
#include "renderer/Source/RenderScene.h"

namespace {

// Colours a ray that hit nothing and leaves alpha and colour in its shade. A matte pass gives
// opaque black, a frame environment comes next, and otherwise the background is taken and the
// volumes on the way out are laid over it. The volumes need the colour set first, because they
// blend it in place.
constexpr double kFarAway = 1e100;

void SetResult(ShaderVarsRec* v, const float c[4]) {
  v->alpha = c[0];
  for (int k = 0; k < 3; ++k) v->colour[k] = c[1 + k];
}

}  // namespace

bool RayEnvironment(RayRecord* r) {
  float c[4];
  if (!CalcSkyRT(r, c)) return false;
  SetResult(&r->shade, c);
  return true;
}

void AddEscapingVolumes(RayRecord* r, bool opacityOnly) {
  const RenderScene& s = gRenderScene;
  if (!s.GlowPass || !StageReady(CalcLightVolume)) return;
  const double* d = r->direction;
  const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // A direction of zero or NaN length has no far point, so hitPoint and colour stay as they were.
  if (!(length > 0)) return;
  for (int k = 0; k < 3; ++k) r->hitPoint[k] = d[k] * (kFarAway / length);
  SegmentVolumeSum sum;
  AddSegmentVolumes(s.lights, r->origin, r->hitPoint, 1, opacityOnly, !opacityOnly, &r->shade.seed, &sum);
  sum.ApplyTo(r->shade.colour);
}

void ShadeBackground(RayRecord* r) {
  const RenderScene& s = gRenderScene;
  ShaderVarsRec* v = &r->shade;
  if (s.matteGroup != 0) {
    const float black[4] = {1, 0, 0, 0};
    SetResult(v, black);
    return;
  }
  // An environment colour is final: no volumes or glows are added to it.
  if (RayEnvironment(r)) return;
  float c[4];
  CalcRayBackground(c, static_cast<float>(r->direction[0]), static_cast<float>(r->direction[1]),
                    static_cast<float>(r->direction[2]), &v->seed, &v->samplingGridF);
  SetResult(v, c);
  AddEscapingVolumes(r, false);
}
