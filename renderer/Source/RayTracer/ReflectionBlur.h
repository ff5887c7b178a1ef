#pragma once
// The per-thread storage of blurred reflection and refraction rays: one
// sample vector and one list of samples still to cast per render thread,
// made at each frame's set-up and freed at its tear-down.
#include <cstdint>

#include "renderer/Util_Libs/TVector.h"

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
