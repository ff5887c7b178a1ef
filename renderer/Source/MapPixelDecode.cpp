// A stored map pixel the caller holds, with the map's background behind it.
#include "renderer/Source/MapSampling.h"
#include "renderer/Source/TextureMap.h"

void DecodeMapPixel(const MapBuffer* map, const void* pixel, float out[4]) {
  if (!DecodeStoredTexel(map, pixel, out)) return;
  if (map->noAlpha) return;
  const float a = out[0];
  for (int k = 1; k < 4; ++k) {
    const float bg = map->backColour[k];
    if (a <= 0)
      out[k] = bg;
    else if (a < 1)
      out[k] = bg + (out[k] - bg) * a;
  }
}

