/*
 * Counts each wrapped EvalMapGroup call in the shared gLights, then answers it from the test's
 * mapGroup function if one is set, or else passes it on unchanged to the real function. It also
 * writes a fog into gRenderScene whose amount does not depend on depth.
 */
#include "light_doubles.h"

#include "renderer/Source/MapGroups.h"
#include "renderer/Source/RenderScene.h"

LightDoubles gLights;

void SetFogAmount(float amount) {
  BackgroundRec& b = gRenderScene.background;
  b.fogStart = 0;
  b.fogStep = false;
  b.fogInverseRange = 0;
  b.fogStartAmount = amount;
  b.fogAmountRange = 0;
}

extern "C" void __real__Z12EvalMapGroupP8GroupRecPKfPfjiPKdjPjf(GroupRec*, const float*, float*, std::uint32_t, std::int32_t,
                                                      const double*, std::uint32_t, std::uint32_t*, float);

// The renderer's calls of EvalMapGroup come here (the link wraps them).
extern "C" void __wrap__Z12EvalMapGroupP8GroupRecPKfPfjiPKdjPjf(GroupRec* holder, const float* direction, float out[4],
                                                                std::uint32_t channels, std::int32_t mode,
                                                                const double* coordinates, std::uint32_t thread,
                                                                std::uint32_t* seed, float strength) {
  ++gLights.mapGroupCalls;
  if (!gLights.mapGroup) {
    __real__Z12EvalMapGroupP8GroupRecPKfPfjiPKdjPjf(holder, direction, out, channels, mode, coordinates, thread, seed,
                                                   strength);
    return;
  }
  // Cleared before the test's function runs, so one that leaves the sample alone reports four
  // zeros and not whatever the caller had there.
  out[0] = out[1] = out[2] = out[3] = 0;
  gLights.mapGroup(holder, mode, coordinates, out);
}
