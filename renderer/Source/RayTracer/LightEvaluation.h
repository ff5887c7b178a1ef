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
// sample's thread, which doubles as a cache for the same facet, pixel and
// normal.
bool CalcLight(ShaderVarsRec* sample, LightRec* light, float nx, float ny, float nz);
// Shadows a light that CalcLight reached without shadowing it: a shadow
// buffer in a frame whose group does not shadow while lighting.
void ApplyLightShadow(ShaderVarsRec* sample, LightRec* light);
// 1 minus the shadowed share of the light reaching a primary sample, over
// the lights that cast shadows; 1 for rays and GI points.
float CalcShadowMask2(ShaderVarsRec* sample);
// The colour divided by the scale (null: none) and passed through the light's customisation curve.
void LightCustomizeDirect(LightRec* light, const float* scale, float* red, float* green, float* blue);
// Whether the light's volume (glow or glow smoke) contributes along the
// eye-space segment; its opacity and colour.  Mode 0 is a camera ray, open
// beyond its end point; any other a closed segment.  May advance the seed.
bool CalcLightVolume(LightRec* light, GlowRec* volume, std::int32_t mode, float* opacity, float* red,
                     float* green, float* blue, const double start[3], const double end[3], std::uint32_t* seed);
// The fog amount at an eye distance.
float CalcFogFactor(float depth);
// The reflected and transmitted fractions of the sample's surface.
void CalcFresnelWeights(ShaderVarsRec* sample, float* reflected, float* transmitted);
// The ray stage of a camera sample: the Fresnel term, the transparency, the
// reflected and refracted rays; whether the surface is to be lit next.
bool ShadeRays(ShaderVarsRec* sample);
// The colour of a sample on a thread that casts the rays of a GI point.
void CalcShadeRayBuffer(ShaderVarsRec* sample);
// Evaluates an object light for the sample into the light's entry of the
// sample's thread.
LATER_STAGE void AccumulateLightObject(ShaderVarsRec* sample, LightRec* light);
