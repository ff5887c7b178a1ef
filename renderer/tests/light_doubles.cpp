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

void EvalMapGroup(GroupRec* holder, const float*, float out[4], std::uint32_t, std::int32_t mode,
                  const double* coordinates, std::uint32_t, std::uint32_t*, float) {
  ++gLights.mapGroupCalls;
  out[0] = out[1] = out[2] = out[3] = 0;
  if (gLights.mapGroup) gLights.mapGroup(holder, mode, coordinates, out);
}
