#pragma once
// Stand-ins for the ray tracer's light and ray services, which come with
// the ray tracer.  CalcLight is a point light without falloff or shadow;
// ShadeRays casts no ray: it takes the Fresnel term and the transparency and
// answers whether the group belongs to the layer being rendered.  The fog
// amount and the light volumes are what a test sets.
#include <cstdint>
#include <functional>

struct LightRec;
struct GlowRec;

struct LightDoubles {
  int calcLightCalls = 0;
  int shadeRaysCalls = 0;
  float fogAmount = 0;  // CalcFogFactor's answer
  // CalcLightVolume: (light, volume, segment start and end, opacity, colour) -> contributes.
  std::function<bool(LightRec*, GlowRec*, const double*, const double*, float*, float*)> volume;
  int volumeCalls = 0;
};
extern LightDoubles gLights;
