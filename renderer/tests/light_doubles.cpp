#include "light_doubles.h"

#include <cmath>

#include "renderer/Source/CalcShade.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/ShadeContext.h"

LightDoubles gLights;

// The light evaluation of a point light without falloff, dropoff or shadow.
bool CalcLight(ShaderVarsRec* v, LightRec* light, float nx, float ny, float nz) {
  ++gLights.calcLightCalls;
  if (!light->threadSlots) return false;  // a light the frame's reader did not make
  LightPixel& e = light->threadSlots[v->threadIndex];
  const bool primary = !v->parent && !ThreadFlag(GIRayActive, v->threadIndex);
  e.lit = 0;
  if (v->opacity <= 0.0001f) return false;
  const float t = (v->groupFlags & 0x80) ? -1.0f : 0.0f;
  e.facet = v->facet;
  e.pixelX = v->pixelX;
  e.pixelY = v->pixelY;
  e.normal[0] = nx, e.normal[1] = ny, e.normal[2] = nz;
  e.threshold = t;
  if (primary) e.unshadowedColour[0] = e.unshadowedColour[1] = e.unshadowedColour[2] = 0;
  e.attenuation = 1;
  for (int k = 0; k < 3; ++k) e.colour[k] = light->colour[k];
  double D[3];
  for (int k = 0; k < 3; ++k) D[k] = light->position[k] - v->position[k];
  const double J = nx * D[0] + ny * D[1] + nz * D[2];
  if (J <= 0 && t >= 0) return false;
  const double d = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
  for (int k = 0; k < 3; ++k) e.direction[k] = static_cast<float>(D[k] / d);
  e.cosine = static_cast<float>(J / d);
  if (primary)
    for (int k = 0; k < 3; ++k) e.unshadowedColour[k] = e.colour[k];
  e.lit = 1;
  return true;
}

bool ShadeRays(ShaderVarsRec* v) {
  ++gLights.shadeRaysCalls;
  CalcFresnelTerm(v);
  if (!CalcTransparency(v)) return false;
  return (v->group->flags & 0x200) != 0;
}

float CalcFogFactor(float) { return gLights.fogAmount; }

bool CalcLightVolume(LightRec* light, GlowRec* volume, std::int32_t, float* opacity, float* red, float* green,
                     float* blue, const double* start, const double* end, std::uint32_t*) {
  ++gLights.volumeCalls;
  float c[3] = {0, 0, 0};
  if (!gLights.volume || !gLights.volume(light, volume, start, end, opacity, c)) return false;
  *red = c[0], *green = c[1], *blue = c[2];
  return true;
}
