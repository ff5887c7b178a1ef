#pragma once
// Shadow buffers as light evaluation uses them: the shadow of a light with a
// shadow buffer at a shading point, from the fraction of the point's
// footprint in the light's depth map that nothing closer to the light hides.
#include <cstdint>

struct LightRec;
struct LightShadowState;
struct ShaderVarsRec;

// Scales the light's entry (attenuation or colour) of the sample's thread by
// its shadow buffer at the point; false when the point is in full shadow.
bool CalcShadow(ShaderVarsRec* sample, LightRec* light);
// The lit fraction of the point, in [0, 1]; points outside the map give 1
// or 0 as the thread's outsideLit says.
float SampleShadow(ShaderVarsRec* sample, LightRec* light);
// The same lookup over a plain row-major copy of the light's map, as a
// yardstick for the paged one.
float SampleShadowArray(ShaderVarsRec* sample, LightRec* light, const float* texels);
// One texel of the light's map, read under its tile's read lock; (x, y)
// must lie inside the map.
float ReadShadowTexel(const LightShadowState* state, std::int32_t x, std::int32_t y);
