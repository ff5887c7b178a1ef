#pragma once
// The per-thread storage of blurred reflection and refraction rays: one
// sample vector and one list of samples still to cast per render thread,
// made at each frame's set-up and freed at its tear-down.
#include <cstdint>

#include "renderer/services/memory/TVector.h"

struct CRBVertex {
  double mDir[3];
  float mColor[3];
  std::int32_t mValid;
};

extern TVector<TVector<CRBVertex>> theVecRB;
// Sample indices into the same thread's vector of theVecRB (it may move as it grows).
extern TVector<TVector<std::uint32_t>> theVecPtrRB;

constexpr std::uint32_t kBlurSamplesInitial = 2501;
constexpr std::uint32_t kBlurListInitial = 10004;

// Makes every thread's vectors with their first capacities; 'RBLR' 1 on failure.
void InitReflectionBlur();
// Frees every thread's vectors and empties both outer vectors.
void DoneReflectionBlur();

struct RayRecord;
struct ShaderVarsRec;

// A prepared central ray turned into a jittered n x n grid of sample rays
// inside the surface's blur cone, refined where neighbours disagree; the
// mean colour is added to `colour`.  1 when it completed (also in the GI
// cache-fill pass, which adds nothing), 0 on abort or lack of memory.  The
// thread's BlurRayActive is set while it runs and clear on every return.
std::int32_t BlurRay(RayRecord* ray, ShaderVarsRec* sample, bool refraction, float colour[3]);
std::int32_t ReflectionBlurRay(RayRecord* ray, ShaderVarsRec* sample, float colour[3]);
std::int32_t RefractionBlurRay(RayRecord* ray, ShaderVarsRec* sample, float colour[3]);

// The grid side for a samples setting and the ray's largest weight: the
// setting thinned by the ray's importance, then clamped to [2, 50].
std::int32_t BlurGridSide(std::int32_t samples, float weightMax, bool primary);
// The 3 x 3 rotation carrying (0, -1, 0) onto the unit direction d.
void BlurRotation(const double d[3], double m[3][3]);
