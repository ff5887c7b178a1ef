#pragma once
// The laws of light evaluation: distance and spot falloff, the dropoff
// table distance, a light's GI mode, and the ray-traced shadow of a
// translucent surface.  CalcLight itself is declared with the ray tracer's
// light services (RayTracer/LightEvaluation.h).
#include <cstdint>

struct LightRec;
struct ShaderVarsRec;

// Option flags (LightRec::internalFlags).
constexpr std::uint32_t kLightTranslucentShadows = 0x20;
// Group flags (ShaderVarsRec::groupFlags) read by the evaluation.
constexpr std::uint32_t kLitBothSides = 0x80;
constexpr std::uint32_t kShadowsWhileLighting = 0x400;
constexpr std::uint32_t kShadowCatcherSoft = 0x1000;
constexpr std::uint32_t kShadowCatcherOther = 0x2000;
constexpr std::uint32_t kTranslucentSurface = 0x40000000;

// Attribute words of a translucent surface (set up with the group): the
// translucency amount, the length scale, the base, the depth and the
// absorption coefficients (natural logarithms, so negative).
constexpr int kWordTranslucency = 76;
constexpr int kWordTranslucencyScale = 77;
constexpr int kWordTranslucencyBase = 81;
constexpr int kWordTranslucencyDepth = 82;
constexpr int kWordAbsorption = 83;

// The thickness of the point's own object that translucent shadow rays
// measure (one record per render thread).
struct ThicknessRec {
  float sum;
  std::uint32_t rays;
};

// The light's distance factor at distance x: its dropoff table, or the
// linear falloff to its range.
double GetLightDropoff(const LightRec* light, double x);
// The spot factor in [0, 1] for the unit direction from the point to the light.
float GetSpotDropoff(const LightRec* light, const float direction[3]);
// Per frame: the dropoff table and the range that ends the light.
void SetupLightDropoffData(LightRec* light);
// Whether the light takes part in the thread's current evaluation.
bool CheckLightModeGI(const LightRec* light, std::uint32_t thread);
// The ray-traced shadow of a light at a point of a translucent surface,
// adding the light that passes through the surface to its ambient light.
bool CalcTranslucentRTShadow(ShaderVarsRec* sample, LightRec* light, float threshold, std::uint32_t thread);
// The thread's thickness record.
ThicknessRec* ThreadThickness();
// Whether the light has soft-shadow data to sample.
inline bool HasSoftShadowData(const LightRec* light);

#include "renderer/Source/LightRec.h"
inline bool HasSoftShadowData(const LightRec* light) { return light->area != nullptr; }
