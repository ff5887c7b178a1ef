#pragma once
// The ray tracer's frame: set-up (InitRays) and tear-down (FinishRays), and
// what a point is being shaded for (the shade modes).
#include <cstdint>

struct ShaderVarsRec;

// Prepares the ray tracer for one frame with recursion depth N: the job
// threads always; for a ray-traced frame the per-thread pools, stacks and
// caches, the BSP tree and the per-frame light set-up.  Failures are
// reported ('RAYT', 'RBSP', 'RBLR') and set the abort flag.
void InitRays(std::uint32_t recursion);
// The deepest recursion a frame asks for: what the output settings hold.
constexpr std::int32_t kMaxRayRecursion = 255;
// Clears the frame state; the blocks go with the frame's sweep.  Harmless
// when repeated.
void FinishRays();

// Shade modes.
constexpr std::int32_t kShadeNoRay = 0;
constexpr std::int32_t kShadeReflection = 3;
constexpr std::int32_t kShadeRefraction = 4;
constexpr std::int32_t kShadeShadow = 5;
constexpr std::int32_t kShadeAllKinds = 6;
constexpr std::int32_t kShadeGISample = 8;
constexpr std::int32_t kShadeNotARay = 13;

std::int32_t ShadeModeOfKind(std::uint32_t kindMask);
// The mode of the ray whose record embeds the shading record.
std::int32_t GetShaderShadeModeRT(const ShaderVarsRec* sample);
// The mode of the first ray of the calling thread's recursion; 0 when none
// (also when no pools exist).
std::int32_t GetRootShadeModeRT();
