/*
 * Answers the sky's two map look-ups from gSkyShading, where a test sets the colour before shading
 * and reads the recorded calls or planar point afterwards.
 */
#include "sky_shading_double.h"

#include <algorithm>

#include "renderer/Source/MapSampling.h"
#include "renderer/Source/ShadeSky.h"

SkyShadingDouble gSkyShading;

void LookupReflectionMap(SkyThreadRecord* r) {
  gSkyShading.calls.push_back({r->map, r->shadingKind, r->lookupValue, {r->direction[0], r->direction[1], r->direction[2]}});
  float c[4];
  std::copy(gSkyShading.colour, gSkyShading.colour + 4, c);
  // Blue carries the direction's z under full alpha, so the shaded colour shows which way was
  // looked up.
  if (gSkyShading.byDirection) c[0] = 1, c[1] = c[2] = 0, c[3] = r->direction[2];
  std::copy(c, c + 4, r->lookup);
  std::copy(c, c + 4, r->running);
}

void SampleMapAt(TextureMapRec*, float out[4], float u, float v, float, float, std::uint32_t*, float) {
  gSkyShading.planar[0] = u, gSkyShading.planar[1] = v;
  std::copy(gSkyShading.colour, gSkyShading.colour + 4, out);
}
