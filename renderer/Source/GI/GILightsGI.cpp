// The direct light of the GI lights at a GI point: each light is sampled
// with its soft shadows from the point's position, its diffuse light joins
// the point's irradiance and, for glossy surfaces, its specular light the
// point's glossy colour; the light direction follows the added light.
#include "renderer/Source/GI/GILightsGI.h"

#include <algorithm>
#include <cmath>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/lights/LightFunctions.h"

SoftShadowCallsGI gSoftShadowGI;

namespace {

constexpr std::uint32_t kPointAllLights = 0x10000;  // a secondary point that may use every light
constexpr std::uint32_t kGroupSpecular = 0x2;       // the group's surface has highlights

float Largest(const float c[3]) { return std::max({c[0], c[1], c[2]}); }

struct LightSums {
  float colour[3] = {0, 0, 0};
  float direction[3] = {0, 0, 0};
  void Add(const float c[3], const float d[3]) {
    const float w = Largest(c);
    for (int k = 0; k < 3; ++k) {
      colour[k] += c[k];
      direction[k] += d[k] * w;
    }
  }
};

// A secondary point that may not use every light leaves photon-mapped
// lights to the photons.
bool Skipped(const LightRec* l, const CRPoint* p, bool primary) {
  return !primary && !(p->flags & kPointAllLights) && l->photonMapIndex >= 0;
}

}  // namespace

bool CBufferGI::CalcLight(CRPoint* p, std::int32_t* seed, bool primary, std::int32_t thread) {
  const SoftShadowCallsGI& c = gSoftShadowGI;
  if (!c.Ready() || !p || !p->facet) return false;
  const std::int32_t t = thread;
  ShaderVarsRec* v = c.initVars(t, p->facet, p->position, p->normal);
  if (!v) return false;
  if (!primary) v->parent = v;  // lit as a point that a ray reached
  const GroupRec* group = p->facet->group;
  const bool withGlossy = mGlossyLights && gGlossyGI && group && (group->attributeFlags & kGroupSpecular);
  if (withGlossy) std::copy(mThreads[std::uint32_t(t)].mViewDir, mThreads[std::uint32_t(t)].mViewDir + 3, v->view);
  const TPosFacet position{{p->position[0], p->position[1], p->position[2]}, p->facet};
  LightSums diffuse, glossy;
  std::int32_t sampled = 0;
  for (LightRec* list : {gGILights, gGIAreaLights})
    for (LightRec* l = list; l; l = l->next) {
      if (Skipped(l, p, primary) || !l->threadSlots) continue;
      LightPixel& e = l->threadSlots[t];
      e.lit = 0;
      e.attenuation = 1;
      if (group && GroupExcluded(group, l)) continue;
      // No answer cached for another point may be taken for this one.
      e.pixelX = gRenderScene.frameWindow.firstColumn - 1;
      if (!c.initPoint(v, l, p->normal, *seed, t, &position, 1) || !c.sample(v, l, t)) continue;
      ++sampled;
      float colour[3], direction[3];
      if (!c.diffuse(l, colour, direction, t)) continue;
      e.lit = 1;
      if (!(l->flags & kLightNoDiffuse)) diffuse.Add(colour, direction);
    }
  if (sampled == 0) return true;
  float* own = GlossyColour(p);
  float before;
  if (withGlossy) {
    // Highlight shaders of the surface are not run for GI points; the
    // lights' specular answers make the glossy light.
    const bool specularSize = v->attributes && v->attributes->word[39] > 0;
    for (LightRec* list : {specularSize ? gGILights : nullptr, gGIAreaLights})
      for (LightRec* l = list; l; l = l->next) {
        if (Skipped(l, p, primary) || !l->threadSlots || !l->threadSlots[t].lit || (l->flags & kLightNoSpecular))
          continue;
        float colour[3], direction[3];
        if (c.specular(l, colour, direction, t)) glossy.Add(colour, direction);
      }
    before = std::max({p->irradiance[0] + own[0], p->irradiance[1] + own[1], p->irradiance[2] + own[2]});
  } else {
    before = Largest(p->irradiance);
  }
  for (int k = 0; k < 3; ++k) {
    p->irradiance[k] += diffuse.colour[k];
    if (withGlossy) own[k] += glossy.colour[k];
  }
  float sum[3], added[3];
  for (int k = 0; k < 3; ++k) {
    sum[k] = diffuse.direction[k] + glossy.direction[k];
    added[k] = diffuse.colour[k] + glossy.colour[k];
  }
  const float L = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
  if (L < 0.00001f) return true;
  if (before < 0.0001f) {
    for (int k = 0; k < 3; ++k) p->lightDirection[k] = sum[k] / L;
    return true;
  }
  const float w = Largest(withGlossy ? added : diffuse.colour);
  for (int k = 0; k < 3; ++k) p->lightDirection[k] = (p->lightDirection[k] * before + sum[k] / L * w) / (before + w);
  return true;
}
