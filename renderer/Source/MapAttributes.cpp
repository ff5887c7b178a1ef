// Attribute maps: a map's alpha or colour changes one of the sample's
// surface attributes, or the scratch colour an old-style map works on, and
// a map with its own attribute block pulls whole attribute groups to it.
#include <algorithm>

#include "renderer/Source/BumpRoutines.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/MapFilters.h"
#include "renderer/Source/MapShading.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/TextureMap.h"

namespace {


// The words a type 5 to 14 map scales by its alpha.
struct Scaled {
  int first, count;  // a run of words
  int extra;         // one more word, or -1
};
constexpr Scaled kScaledWords[15] = {
    {}, {}, {}, {}, {},  // types 0 to 4 scale nothing
    {0, 3, -1}, {3, 3, -1}, {6, 3, -1}, {12, 3, -1}, {31, 1, -1}, {18, 3, 34}, {32, 1, -1}, {21, 3, -1},
    {57, 1, -1}, {58, 1, -1},
};

// The scratch alpha and colour blended to the map's filtered alpha and
// colour by their covered weight.
void BlendScratch(ShaderVarsRec* v, const TextureMapRec* map, float u, float vv, float sw, float sh, float exposure) {
  const MapThreadState& st = map->threadStates[v->threadIndex];
  float c[4] = {0, 0, 0, 0}, w = st.weight;
  SampleMapAlphaColor(&map->buffer, c, &w, u, vv, sw, sh, &v->seed, exposure, v->mapPages);
  v->mapAlpha = BlendToward(v->mapAlpha, c[0], w);
  for (int k = 0; k < 3; ++k) v->mapColour[k] = BlendToward(v->mapColour[k], c[1 + k], w);
}

// Type 4 with the bump bit: the alpha's slope tilts the normal.
void BumpFromAlpha(ShaderVarsRec* v, const TextureMapRec* map, bool onScratch) {
  const MapThreadState& st = map->threadStates[v->threadIndex];
  const float du = std::max(st.sw, 1.0f), dv = std::max(st.sh, 1.0f), W = st.weight;
  if (onScratch)
    BlendScratch(v, map, st.u, st.v, du, dv, 1);
  else
    v->mapAlpha = BlendMapAlpha(map, st.u, st.v, du, dv, W, v->mapAlpha, &v->seed, v->mapPages);
  const float h0 = v->mapAlpha;
  const float h1 = BlendMapAlpha(map, st.u - du, st.v, du, dv, W, h0, &v->seed, v->mapPages);
  const float h2 = BlendMapAlpha(map, st.u, st.v + dv, du, dv, W, h0, &v->seed, v->mapPages);
  if (h1 != h0 || h2 != h0) ApplyBump(v, du, dv, h1 - h0, h2 - h0, &v->normal[0], &v->normal[1], &v->normal[2]);
}

// A map's own attribute block pulled into the sample's by the amount.
void CalcAttributes(ShaderVarsRec* v, const TextureMapRec* map, float x) {
  if (!(x > 0) || !map->attributes || !v->attributes) return;
  struct Group {
    std::uint32_t bit;
    int first, count, extra;
  };
  static constexpr Group kGroups[] = {
      {0x8000, 0, 3, -1}, {0x4000, 3, 3, -1}, {0x2000, 6, 3, 33}, {0x1000, 36, 1, -1}, {0x800, 9, 3, 31},
      {0x400, 37, 1, -1}, {0x200, 12, 3, -1}, {0x100, 18, 3, 34}, {0x80, 47, 1, -1},  {0x40, 15, 3, 32},
      {0x20, 21, 3, -1},  {0x10, 38, 1, -1},  {0x08, 39, 1, -1},
  };
  const std::uint32_t bits = map->attributes->Bits(54);
  float* a = v->attributes->word;
  const float* r = map->attributes->word;
  auto pull = [&](int k) { a[k] = x == 1 ? r[k] : a[k] + (r[k] - a[k]) * x; };
  for (const Group& g : kGroups) {
    if (!(bits & g.bit)) continue;
    for (int k = 0; k < g.count; ++k) pull(g.first + k);
    if (g.extra >= 0) pull(g.extra);
  }
}

}  // namespace

void AlphaTexture(ShaderVarsRec* v, bool onScratch, float exposure) {
  const TextureMapRec* map = v->currentMap;
  const MapThreadState& st = map->threadStates[v->threadIndex];
  const MapBuffer* b = &map->buffer;
  GroupAttributes* attributes = v->attributes;
  const std::uint32_t type = map->modeHigh;
  float c[4] = {0, 0, 0, 0};
  switch (type) {
    case 1:
    case 2:
      if (!onScratch) break;
      v->mapAlpha = 0;
      if (type == 1 || b->noAlpha)
        SampleMapColor(b, c, st.weight, st.u, st.v, st.sw, st.sh, &v->seed, exposure, v->mapPages);
      else
        SampleMapMaskColor(b, c, st.weight, st.u, st.v, st.sw, st.sh, &v->seed, exposure, v->mapPages);
      if (type == 2 && c[0] > 0) v->mapAlpha = c[0];
      for (int k = 0; k < 3; ++k) v->mapColour[k] = BlendToward(v->mapColour[k], c[1 + k], c[0]);
      break;
    case 3:
      if (!attributes) break;
      if (!onScratch) {
        attributes->word[30] =
            BlendMapAlpha(map, st.u, st.v, st.sw, st.sh, st.weight, attributes->word[30], &v->seed, v->mapPages);
        break;
      }
      v->mapAlpha = attributes->word[30];
      BlendScratch(v, map, st.u, st.v, st.sw, st.sh, exposure);
      attributes->word[30] = v->mapAlpha;
      break;
    case 4:
      v->mapAlpha = 0;
      if (map->flags & kMapNeedsBumpFrame)
        BumpFromAlpha(v, map, onScratch);
      else
        BlendScratch(v, map, st.u, st.v, st.sw, st.sh, 1);
      break;
    default: {
      if (type < 5 || type > 14) break;
      v->mapAlpha = 1;
      if (onScratch) {
        const bool exposed = type == 5 || type == 10 || type == 12;
        BlendScratch(v, map, st.u, st.v, st.sw, st.sh, exposed ? exposure : 1);
      } else {
        v->mapAlpha = BlendMapAlpha(map, st.u, st.v, st.sw, st.sh, st.weight, 1, &v->seed, v->mapPages);
      }
      const Scaled& s = kScaledWords[type];
      if (v->mapAlpha < 1 && attributes) {
        for (int k = 0; k < s.count; ++k) attributes->word[s.first + k] *= v->mapAlpha;
        if (s.extra >= 0) attributes->word[s.extra] *= v->mapAlpha;
      }
      break;
    }
  }
  if (map->flags & kMapHasAttributes) CalcAttributes(v, map, v->mapAlpha);
}
