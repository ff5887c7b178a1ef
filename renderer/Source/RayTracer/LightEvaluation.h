#pragma once
// The ray tracer's light and ray services that the shading pass calls: the
// answer of one light at a shading point, the shadows and filters on it,
// light volumes and fog, Fresnel weights, the secondary rays of a sample and
// the reduced shading of a thread that traces blurred secondary rays.
#include <cstddef>
#include <cstdint>

#include "renderer/Source/LaterStage.h"

struct GlowRec;
struct LightRec;
struct ShaderVarsRec;

// The answer of one light at the current shading point of one render thread
// (each light holds one per thread, LightRec::threadSlots).  A thread touches
// only its own entry, which is written for every sample: entries take whole
// cache lines so that threads do not share one.
constexpr std::size_t kCacheLine = 64;
struct alignas(kCacheLine) LightPixel {
  const void* facet;         // cache key: facet, pixel and normal of the last evaluation
  std::int32_t pixelX, pixelY;
  float normal[3];
  float threshold;           // 0, or -1 when light from behind counts
  float attenuation;         // spot, distance and shadow-buffer factors
  float colour[3];           // the light colour reaching the point
  float unshadowedColour[3];
  float cosine;              // normal . direction, negative behind
  float direction[3];        // unit, from the point to the light
  std::int32_t lit;
  std::int32_t spare;
};

// Whether the light reaches the sample; fills the light's entry of the
// sample's thread.
LATER_STAGE bool CalcLight(ShaderVarsRec* sample, LightRec* light, float nx, float ny, float nz);
// Scales the light's entry colour of the sample's thread by the light's shadow at the sample.
LATER_STAGE void ApplyLightShadow(ShaderVarsRec* sample, LightRec* light);
// The shadow at the sample summed over the shadowing lights that reach it.
LATER_STAGE float SampleShadowAmount(ShaderVarsRec* sample);
// The colour divided by the scale (null: none) and passed through the light's colour filter.
LATER_STAGE void ApplyLightFilter(LightRec* light, const float* scale, float* red, float* green, float* blue);
// Whether the light's volume (glow or glow smoke) contributes along the
// segment; its opacity and colour.  May advance the seed.
LATER_STAGE bool CalcLightVolume(LightRec* light, GlowRec* volume, std::int32_t mode, float* opacity, float* red,
                                 float* green, float* blue, const double start[3], const double end[3],
                                 std::uint32_t* seed);
// The fog amount at an eye distance.
LATER_STAGE float CalcFogFactor(float depth);
// The reflected and transmitted fractions of the sample's surface.
void CalcFresnelWeights(ShaderVarsRec* sample, float* reflected, float* transmitted);
// The ray stage of a camera sample: the Fresnel term, the transparency, the
// reflected and refracted rays; whether the surface is to be lit next.
LATER_STAGE bool ShadeRays(ShaderVarsRec* sample);
// The colour of a sample on a thread that traces blurred secondary rays.
LATER_STAGE void ShadeSecondarySample(ShaderVarsRec* sample);
