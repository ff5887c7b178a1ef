// The ray stage of shading a point: the Fresnel term, the transparency, and
// the secondary rays the surface asks for; whether to light the surface.
#include "renderer/Source/CalcShade.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayShading.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RenderScene.h"

namespace {

constexpr std::uint32_t kLightAfterRays = 0x200;       // group flags
constexpr std::uint32_t kRefraction = 0x4000000;       // render flags of the sample
constexpr std::uint32_t kReflection = 0x2000000 | 0x1000000;

bool Transmits(const ShaderVarsRec* v) { return v->transmission[0] + v->transmission[1] + v->transmission[2] > 0; }
bool Reflects(const ShaderVarsRec* v) {
  const float* w = v->attributes->word;
  return (v->groupFlags & kReflection) && w[12] + w[13] + w[14] > 0;
}

// The ray through the surface: refraction, or below the camera plain transparency.
void Through(RayRecord* r, ShaderVarsRec* v) {
  if (v->groupFlags & kRefraction)
    RefractionRay(r, v, v->transmitted);
  else if (v->parent)
    TransparencyRay(r, v, v->transmitted);
}

}  // namespace

bool ShadeRays(ShaderVarsRec* v) {
  const RenderScene& s = gRenderScene;
  if (s.gGatherGI) return true;
  v->transmissionScale = CalcFresnelTerm(v);
  v->volumeDistance = 0;
  v->volumeSegments = 0;
  if (ThreadFlag(GIRayActive, v->threadIndex)) return CalcTransparency(v);
  if (s.LayersOutput && !v->parent) AddLayerValue(7, v->reflection[0], v->reflection[1], v->reflection[2], 1, v->threadIndex);
  if (!v->parent && v->group && v->group->samplingGrid > 1) return AntialiasedRays(v);
  const bool lightAfter = v->group && (v->group->flags & kLightAfterRays);
  const bool visible = CalcTransparency(v);
  RayRecord* r = NewRay2(static_cast<std::int32_t>(v->threadIndex));
  if (!r) return visible && lightAfter;
  bool answer = false;
  if (visible) {
    if (Transmits(v)) Through(r, v);
    if (Reflects(v)) {
      float c[3] = {0, 0, 0};
      ReflectionRay(r, v, c);
      for (int k = 0; k < 3; ++k) v->reflection[k] = c[k];
    }
    answer = lightAfter;
  } else {
    Through(r, v);
  }
  DisposeRay(r);
  return answer;
}
