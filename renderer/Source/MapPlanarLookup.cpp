// The planar look-up that the sky's flat images take: the nearest texel;
// the map filters are not applied.
#include <cmath>

#include "renderer/Source/MapSampling.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/Util_Libs/ValueHelpers.h"

void SampleMapAt(TextureMapRec* map, float out[4], float u, float v, float, float, std::uint32_t*, float scale) {
  const MapBuffer& b = map->buffer;
  const LRect& use = b.useRect;
  out[0] = 0;
  if (!std::isfinite(u) || !std::isfinite(v)) return;
  const double x = std::floor(double(u) * (use.right - use.left)), y = std::floor(double(v) * (use.bottom - use.top));
  if (!(std::fabs(x) < 1e15 && std::fabs(y) < 1e15)) return;
  float texel[4];
  if (!GetMapAlphaColor(&b, static_cast<std::int64_t>(x), static_cast<std::int64_t>(y), texel)) return;
  if (b.noAlpha) texel[0] = 1;
  out[0] = texel[0];
  for (int k = 1; k < 4; ++k) out[k] = texel[k] * scale;
}
