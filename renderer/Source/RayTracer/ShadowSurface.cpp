// The surface at a shadow hit: whether and how it filters the light.
#include <cmath>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/ShadowRays.h"
#include "renderer/Source/lights/LightFunctions.h"

namespace {

constexpr std::uint32_t kCastsShadows = 0x200;       // attribute flags
constexpr std::uint32_t kFullShadowSurface = 0x8000; // group flags: the surface must be shaded

// The surface's verdict once its opacity and transmission are known: it
// passes light when it is see-through in any way.
bool Passes(const ShaderVarsRec& s) {
  return s.opacity <= 0 || s.transmission[0] + s.transmission[1] + s.transmission[2] > 0 || s.opacity < 1;
}

}  // namespace

bool ShadeShadowRay(RayRecord* r, LightRec* light, ShadowShading mode) {
  ShaderVarsRec& s = r->shade;
  const GroupRec* g = r->hitFacet->group;
  const float* w = g->attributes.word;
  const bool photons = mode == kShadeForPhotons;
  if (!(photons || (g->attributeFlags & kCastsShadows)) || ShadowExcluded(g, light)) {
    s.opacity = 0;
    return true;
  }
  const bool full = photons || (g->flags & kFullShadowSurface) != 0;
  const bool translucent = GroupSurfaceTranslucent(g, light);
  if (!photons && (light->flags & kLightReciprocal) && light->shadowDistance > 0) {
    const ShaderVarsRec* p = s.parent;
    double d2 = 0;
    for (int k = 0; k < 3; ++k) {
      const double dk = r->hitPoint[k] - p->position[k];
      d2 += dk * dk;
    }
    const double d = std::sqrt(d2);
    if (d > light->shadowDistance) {
      s.opacity = 0;
      return true;
    }
    s.opacity = static_cast<float>(1 - d / light->shadowDistance) * w[31];
    if (translucent) {
      for (int k = 0; k < 3; ++k) s.transmission[k] = w[9 + k];
      if (w[9] >= 1 && w[10] >= 1 && w[11] >= 1) return true;
    } else {
      s.transmission[0] = s.transmission[1] = s.transmission[2] = 0;
    }
    if (!full) return true;
  } else {
    s.opacity = w[31];
    if (translucent) {
      for (int k = 0; k < 3; ++k) s.transmission[k] = w[9 + k];
      if (!full || (w[9] >= 1 && w[10] >= 1 && w[11] >= 1)) return true;
    } else {
      if (!full) return false;
      s.transmission[0] = s.transmission[1] = s.transmission[2] = 0;
    }
  }
  return Passes(s);
}
