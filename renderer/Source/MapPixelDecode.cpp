// A stored map pixel the caller holds, with the map's background behind it.
#include "renderer/Source/MapSampling.h"
#include "renderer/Source/TextureMap.h"

void DecodeMapPixel(const MapBuffer* map, const void* pixel, float out[4]) {
  if (DecodeStoredTexel(map, pixel, out)) BlendOntoBackground(map, out);
}
