#pragma once
// The entry points of soft-shadow lights (area, radial and parallel lights
// with soft-shadow data) that light evaluation and shadow rays call; each
// picks the calling thread's soft-shadow record of the light.
#include <cstdint>

#include "renderer/Source/LaterStage.h"

struct Facet;
struct LightRec;
struct RayRecord;
struct ShaderVarsRec;

// A shading position of a GI point and the facet it lies on.
struct TPosFacet {
  double position[3];
  Facet* facet;
};

// Binds the light's samples to the shading point; false when no sample lights it.
bool InitSoftShadowPoint(ShaderVarsRec* sample, LightRec* light);
// The soft shadow at the point: filters the light's entry colour; false when no light arrives.
bool SampleSoftShadow(ShaderVarsRec* sample, LightRec* light, std::int32_t thread);
// A rectangular area light's samples at a point that computes no shadow.
bool SampleAreaLightNoShadow(ShaderVarsRec* sample, LightRec* light);
// Inside GI: the mean colour of the light's samples into its entry; false when none lights.
bool AverageSoftShadowColor(ShaderVarsRec* sample, LightRec* light, std::int32_t thread);
// Whether the thread's record of the light samples an object light.
LATER_STAGE bool SamplesObjectLight(LightRec* light, std::int32_t thread);
// An object light's portal test at a shadow-ray hit: filters the colour;
// true when the ray ends there with light.
LATER_STAGE bool CalcPortal(RayRecord* ray, LightRec* light, float colour[3], std::int32_t thread);
// The thread's light shading record, set up for a surface point that the
// shading pass never visited (a GI point).
ShaderVarsRec* InitLightShaderVarsPixel(std::int32_t thread, Facet* facet, const double point[3],
                                                    const float normal[3]);
// Binds the light's samples to a GI point shaded from the positions given;
// false when none of the light can reach it.
bool InitSoftShadowPointVars(ShaderVarsRec* vars, LightRec* light, const float normal[3],
                                         std::int32_t seed, std::int32_t thread, const TPosFacet* positions,
                                         std::int32_t count);
// The diffuse and the specular light of the bound point: a colour and a unit
// direction towards the light; false when none arrives.
bool SoftShadowResultDiffuse(LightRec* light, float colour[3], float direction[3], std::int32_t thread);
bool SoftShadowResultSpecular(LightRec* light, float colour[3], float direction[3], std::int32_t thread);
// Whether the shading pass takes the light's highlight at the point from
// the sums of its samples (an area light sampled there, outside GI) rather
// than from its mean direction; the sum, black when no sample gives one.
bool SampledHighlight(const ShaderVarsRec* sample, LightRec* light, float colour[3]);
