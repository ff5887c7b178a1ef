#pragma once
// The entry points of soft-shadow lights (area, radial and parallel lights
// with soft-shadow data) that light evaluation and shadow rays call; each
// picks the calling thread's soft-shadow record of the light.
#include <cstdint>

#include "renderer/Source/LaterStage.h"

struct LightRec;
struct RayRecord;
struct ShaderVarsRec;

// Binds the light's samples to the shading point; false when no sample lights it.
LATER_STAGE bool InitSoftShadowPoint(ShaderVarsRec* sample, LightRec* light);
// The soft shadow at the point: filters the light's entry colour; false when no light arrives.
LATER_STAGE bool SampleSoftShadow(ShaderVarsRec* sample, LightRec* light, std::int32_t thread);
// A rectangular area light's samples at a point that computes no shadow.
LATER_STAGE bool SampleAreaLightNoShadow(ShaderVarsRec* sample, LightRec* light);
// Inside GI: the mean colour of the light's samples into its entry; false when none lights.
LATER_STAGE bool AverageSoftShadowColor(ShaderVarsRec* sample, LightRec* light, std::int32_t thread);
// Whether the thread's record of the light samples an object light.
LATER_STAGE bool SamplesObjectLight(LightRec* light, std::int32_t thread);
// An object light's portal test at a shadow-ray hit: filters the colour;
// true when the ray ends there with light.
LATER_STAGE bool CalcPortal(RayRecord* ray, LightRec* light, float colour[3], std::int32_t thread);
