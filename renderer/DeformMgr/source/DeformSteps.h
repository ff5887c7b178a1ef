#pragma once
// The deform steps: each moves one point (region space, in place) by its
// kind's closed formula, from the settings and the region box alone, and
// answers 0.  The live handlers and the stream walk call the same steps.
#include <cstdint>

#include "renderer/DeformMgr/source/DeformSettings.h"

// What a step receives.
struct DeformCall {
  const DeformerSettings* params = nullptr;
  const DeformRegionBox* region = nullptr;
  double* point = nullptr;
  std::int32_t vertexIndex = -1;
  // The deformer's work block (its 'WORK' body in the stream), or null.
  const void* work = nullptr;
};

std::int32_t scale_deform(const DeformCall& call);
std::int32_t shear_deform(const DeformCall& call);
std::int32_t twist_deform(const DeformCall& call);
std::int32_t taper_deform(const DeformCall& call);
std::int32_t bend_deform(const DeformCall& call);
std::int32_t bulge_deform(const DeformCall& call);
std::int32_t wave_deform(const DeformCall& call);
std::int32_t circular_wave_deform(const DeformCall& call);
std::int32_t stretch_deform(const DeformCall& call);
std::int32_t circular_wave2_deform(const DeformCall& call);
std::int32_t run_wave_deform(const DeformCall& call);

// The most octaves a Run Wave sums; a stored count above it is damage.
constexpr std::uint32_t kRunWaveMostOctaves = 16;
// Whether the kind's parameters are ones its step can run on (a Run Wave's
// octaves within kRunWaveMostOctaves, a Bezier II of 1 to 4 segments).
bool DeformParametersUsable(const DeformerSettings& settings);

// Whether the kind has a step here (kinds 0 to 13).
bool DeformKindHasStep(std::int32_t kind);
// The step of the kind: 1 for a kind without one (nothing changes).
std::int32_t DMDeformDeform(std::int32_t kind, const DeformCall& call);
// Carries a normal through the call's deformer: the point `base` before the
// step, `deformed` after it; `gap` the finite-difference step.  The normal
// keeps its value when it is zero, when gap is 0 or when the deformed
// tangents are parallel.
void DMDeformVector(const DeformCall& call, const double base[3], const double deformed[3], double normal[3],
                    double gap);
