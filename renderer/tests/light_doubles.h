#pragma once
// A stand-in for the effects' map groups, and a fixed depth fog: the fog
// amount and the map samples are what a test sets.
#include <cstdint>
#include <functional>

#include "thread_shared_value.h"

struct GroupRec;

struct LightDoubles {
  // EvalMapGroup: (holder, mode, coordinates, sample out); the sample stays
  // {0, 0, 0, 0} (nothing found) without it.
  std::function<void(GroupRec*, std::int32_t, const double*, float*)> mapGroup;
  ThreadSharedValue<int> mapGroupCalls;  // counted on the shading threads
};
extern LightDoubles gLights;
// A fog of one amount at every depth (the depth fog curve reads the background record).
void SetFogAmount(float amount);
