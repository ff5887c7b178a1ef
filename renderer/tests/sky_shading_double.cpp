#include "sky_shading_double.h"

#include "renderer/Source/EffectsStage.h"

SkyShadingDouble gSkyShading;

void ShadeSky(GroupRec* group, const float direction[3], float colour[4], std::int32_t mode, bool, bool, std::int32_t,
              std::uint32_t, float weight) {
  gSkyShading.calls.push_back({group, mode, weight});
  if (!group) return;
  if (gSkyShading.byDirection) {
    colour[0] = 1;
    colour[3] = direction[2];
    return;
  }
  for (int k = 0; k < 4; ++k) colour[k] = gSkyShading.colour[k];
}
