// A background image layer as a ray that leaves the scene sees it.
#include "renderer/Source/BackgroundFill.h"
#include "renderer/Source/MapFilters.h"
#include "renderer/Source/MapSampling.h"
#include "renderer/Source/TextureMap.h"

void SampleBackgroundLayer(BackgroundLayer* layer, float colour[4], float x, float y, const float* /*values*/,
                           void* argument1, void* /*argument2*/) {
  const TextureMapRec* map = layer->map;
  if (!map || (map->flags & kMapDisabled)) return;
  // The caller's first argument is the ray's sampling seed.
  std::uint32_t own = 0;
  auto* seed = argument1 ? static_cast<std::uint32_t*>(argument1) : &own;
  float s[4] = {1, 0, 0, 0};
  CalcMapSkyColorAlpha(map, s, x, y, map->minBlur, map->minBlur, seed);
  const float a = s[0] * map->opacity, A = colour[0];
  if (!(a > 0)) return;
  if (a >= 1 || A == 0) {
    colour[0] = a >= 1 ? 1 : a;
    for (int k = 1; k < 4; ++k) colour[k] = s[k];
  } else if (a + A > 1) {
    colour[0] = 1;
    for (int k = 1; k < 4; ++k) colour[k] = s[k] * a + colour[k] * (1 - a);
  } else {
    colour[0] = a + A;
    for (int k = 1; k < 4; ++k) colour[k] = (s[k] * a + colour[k] * A) / (a + A);
  }
}
