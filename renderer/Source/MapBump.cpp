// Bump and normal maps: the shading normal tilted by the slope of a map's
// heights, or replaced by the normal its colour encodes.
#include <algorithm>
#include <cmath>

#include "renderer/Source/BumpRoutines.h"
#include "renderer/Source/MapFilters.h"
#include "renderer/Source/MapSampling.h"
#include "renderer/Source/MapShading.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/TextureMap.h"

namespace {

constexpr std::uint32_t kMaskColour = 1u << 14;

std::uint32_t Channel(const TextureMapRec* map) { return map->shaderMode & 0x1F; }

}  // namespace

void CalcBumpRGB(ShaderVarsRec* v, float* nx, float* ny, float* nz) {
  const TextureMapRec* map = v->currentMap;
  const MapThreadState& st = map->threadStates[v->threadIndex];
  float c[4] = {0, 0, 0, 0};
  // With the mask bit the sampler also hands back the covered weight through w, and the map's
  // alpha later scales the strength. Without it alpha is 1 and c[0] serves as the colour's weight.
  if (map->shaderMode & kMaskColour) {
    float w = st.weight;
    SampleMapAlphaColor(&map->buffer, c, &w, st.u, st.v, st.sw, st.sh, &v->seed, 1, v->mapPages);
    v->mapAlpha = BlendToward(v->mapAlpha, c[0], w);
    for (int k = 0; k < 3; ++k) v->mapColour[k] = BlendToward(v->mapColour[k], c[1 + k], w);
  } else {
    SampleMapColor(&map->buffer, c, st.weight, st.u, st.v, st.sw, st.sh, &v->seed, 1, v->mapPages);
    v->mapAlpha = 1;
    for (int k = 0; k < 3; ++k) v->mapColour[k] = BlendToward(v->mapColour[k], c[1 + k], c[0]);
  }
  // Colour components are centred on 0.5, with red and blue negated. The colour (0.5, 0.5, 1)
  // gives (0, 0, -0.5), a normal purely along the third axis.
  const double d[3] = {0.5 - v->mapColour[0], v->mapColour[1] - 0.5, 0.5 - v->mapColour[2]};
  const float* t = st.tangent;
  const float* b = st.bitangent;
  // The third axis is bitangent cross tangent, in that order; swapping them would reverse it and
  // so the meaning of blue.
  const double w[3] = {double(b[1]) * t[2] - double(b[2]) * t[1], double(b[2]) * t[0] - double(b[0]) * t[2],
                       double(b[0]) * t[1] - double(b[1]) * t[0]};
  float n[3];
  for (int k = 0; k < 3; ++k) n[k] = float(d[0] * t[k] + d[1] * b[k] + d[2] * w[k]);
  auto length = [](const float a[3]) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); };
  if (float l = length(n); l > 5e-6f) {
    for (float& x : n) x /= l;
    // The normal is first turned to the facet normal's side, so that a negative strength below
    // reverses a known direction.
    if (n[0] * v->facetNormal[0] + n[1] * v->facetNormal[1] + n[2] * v->facetNormal[2] < 0)
      for (float& x : n) x = -x;
    float s = map->value * v->mapAlpha;
    if (s < 0) {
      s = -s;
      for (float& x : n) x = -x;
    }
    // Below full strength the normal is mixed with the incoming one, a quarter of the map's at s
    // 0.25. Mixing unit vectors shortens them, hence the second normalisation.
    if (s < 1) {
      const float current[3] = {*nx, *ny, *nz};
      for (int k = 0; k < 3; ++k) n[k] = s * n[k] + (1 - s) * current[k];
      if (float m = length(n); m > 5e-6f)
        for (float& x : n) x /= m;
    }
  }
  *nx = n[0], *ny = n[1], *nz = n[2];
}

void CalcBump(ShaderVarsRec* v, float* nx, float* ny, float* nz, PageSet* pages) {
  TextureMapRec* map = v->currentMap;
  if (Channel(map) == 27) {
    CalcBumpRGB(v, nx, ny, nz);
    return;
  }
  MapThreadState& st = map->threadStates[v->threadIndex];
  st.weight = map->opacity;
  // When the falloff reports false the normal stays as it came in.
  if ((map->flags & kMapFalloff) && !SampleFalloff(v, map, &st.weight)) return;
  // Steps of at least 1 keep the neighbouring samples apart even when the filter area is tiny.
  const float du = std::max(st.sw, 1.0f), dv = std::max(st.sh, 1.0f), W = st.weight;
  // The three heights are one operation on the map: its pages are held once.
  const OperationPages held(pages);
  PageSet* set = held.Set();
  float h0, h1, h2;
  if (Channel(map) == 31) {
    h0 = BlendMapAlpha(map, st.u, st.v, st.sw, st.sh, W, 0, &v->seed, set);
    h1 = BlendMapAlpha(map, st.u - du, st.v, du, dv, W, h0, &v->seed, set);
    h2 = BlendMapAlpha(map, st.u, st.v + dv, du, dv, W, h0, &v->seed, set);
  } else {
    // Centre, one step left and one step up, the order in which the heights are read back below.
    const float centres[3][2] = {{st.u, st.v}, {st.u - du, st.v}, {st.u, st.v + dv}};
    float h[3];
    MapHeights(map, centres, 3, st.sw, st.sh, W, &v->seed, h, set);
    h0 = h[0], h1 = h[1], h2 = h[2];
  }
  // Equal heights mean no slope, so the normal isn't touched.
  const float d1 = h1 - h0, d2 = h2 - h0;
  if (d1 != 0 || d2 != 0) ApplyBump(v, du, dv, d1, d2, nx, ny, nz);
}

void CalcBumpFourSamples(ShaderVarsRec* v) {
  const TextureMapRec* map = v->currentMap;
  const MapThreadState& st = map->threadStates[v->threadIndex];
  const float du = std::max(st.sw, 1.0f), dv = std::max(st.sh, 1.0f), W = st.weight;
  // Left, up, right, down.
  const float centres[4][2] = {{st.u - du, st.v}, {st.u, st.v + dv}, {st.u + du, st.v}, {st.u, st.v - dv}};
  float h[4];
  MapHeights(map, centres, 4, st.sw, st.sh, W, &v->seed, h, v->mapPages);
  // Opposite samples lie two steps apart, so half their difference is the slope per step, with the
  // same signs as in CalcBump. Left 0.6 and right 0.2 give 0.2. Unlike there, the result goes
  // straight into the sample's own normal.
  const float gu = (h[0] - h[2]) * 0.5f, gv = (h[1] - h[3]) * 0.5f;
  if (gu != 0 || gv != 0) ApplyBump(v, du, dv, gu, gv, &v->normal[0], &v->normal[1], &v->normal[2]);
}
