// A texture map applied at a sample of the shading pass or at a ray hit:
// its coordinates and footprint, the attenuation of its strength, and the
// operation its channel selects.
#include <algorithm>
#include <cmath>

#include "renderer/Source/HDRI/HDRMapValues.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/MapBlending.h"
#include "renderer/Source/MapClip.h"
#include "renderer/Source/MapFilters.h"
#include "renderer/Source/MapPositions.h"
#include "renderer/Source/MapShading.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShadowBuffers.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/services/math/Matrix.h"

namespace {

constexpr std::uint32_t kAlphaMap = 1u << 13;
constexpr std::uint32_t kMaskColour = 1u << 14;
constexpr float kHalfPi = 1.5707964f;

std::uint32_t Channel(const TextureMapRec* map) { return map->shaderMode & 0x1F; }
// Bits 2 and 3 of the blend word. ApplyMap folds value 2 into the weight, and value 1 sends even a
// bump-flagged map down the image path.
std::uint32_t ReactiveMode(std::uint32_t blend) { return (blend >> 2) & 3; }

// The projection code of the sample: the face the facet set-up chose for a
// map that picks its axis per facet.
std::int32_t CodeOf(const TextureMapRec* map, const MapThreadState& st) {
  // With the per-sample flag the code lives in the thread's scratch word, so the facet set-up must
  // have filled it before the map is applied.
  return (map->flags & kMapAxisPerSample) ? std::int32_t(st.scratch0) : std::int32_t(map->projection);
}

// The linear fade of the falloff box at the point (in the group's space);
// false when the point lies on or outside the box.
bool MapFalloff(const TextureMapRec* map, const double p[3], float* weight) {
  for (int k = 0; k < 3; ++k) {
    // An axis with a size of zero or less has no limit. Otherwise the fade runs from the centre to
    // the face: size 10 at distance 4 gives 0.6, and the factors of the axes multiply.
    if (!(map->falloff[k] > 0)) continue;
    const float f = map->falloff[k] - float(std::fabs(p[k]));
    // The weight may already carry the factors of earlier axes here, so a caller must drop the
    // sample on false.
    if (f <= 0) return false;
    *weight *= f / map->falloff[k];
  }
  return true;
}

}  // namespace

bool SampleFalloff(const ShaderVarsRec* v, const TextureMapRec* map, float* weight) {
  double p[3] = {v->seedPosition[0], v->seedPosition[1], v->seedPosition[2]};
  // The sample's own matrix wins over its group's; with neither, the position is tested as it
  // stands.
  const Matrix4* m = v->cameraToModel ? v->cameraToModel : (v->group ? &v->group->cameraToModel : nullptr);
  if (m) TransformXPoint(&p[0], &p[1], &p[2], m);
  return MapFalloff(map, p, weight);
}

// Neighbours across a silhouette can give a zero or negative spread: at
// least one texel's worth of the smallest footprint, at most the map.
void MapFootprint(const TextureMapRec* map, MapThreadState& st, bool computedHere, std::int32_t code) {
  // The signs are chosen so that the two differences of a coordinate add up to left minus up,
  // which lets size() take the diagonal spread into account as a + b.
  float dux = st.uLeft - st.u, duy = st.u - st.uUp, dvx = st.vLeft - st.v, dvy = st.v - st.vUp;
  // For these two codes u can jump by a whole period between neighbours. With angleScaleU 128 and
  // angleScaleU2 256, a difference of -250 becomes 6. Coordinates supplied from outside are not
  // unwrapped.
  if (computedHere && (code == 2 || code == 3)) {
    for (float* d : {&dux, &duy}) {
      if (*d < -map->angleScaleU) *d += map->angleScaleU2;
      else if (*d > map->angleScaleU) *d -= map->angleScaleU2;
    }
    // If the u differences still disagree this much, the samples surround a pole. The v spread
    // becomes the largest distance of the three samples from scaleV times a quarter turn, and dvy
    // is cleared so that this distance alone counts.
    if (code == 3 && std::fabs(duy - dux) >= map->angleScaleU) {
      const float v = st.v - map->offsetV;
      dvx = map->scaleV * kHalfPi - std::min({std::fabs(v), std::fabs(dvx + v), std::fabs(v - dvy)});
      dvy = 0;
    }
  }
  const float least = std::max(st.minFootprint, 1.0f);
  auto size = [least](float a, float b, float most) {
    const float s = std::max({std::fabs(a), std::fabs(b), std::fabs(a + b), least});
    // The upper limit is raised to the lower one for a map smaller than the least footprint, and a
    // spread that is not finite falls back to the least.
    return std::isfinite(s) ? std::min(s, std::max(most, least)) : least;
  };
  st.sw = size(dux, duy, map->buffer.useWidth);
  st.sh = size(dvx, dvy, map->buffer.useHeight);
}

namespace {

// The depth range's factor on the weight; false when the sample is outside.
bool DepthRange(const TextureMapRec* map, MapThreadState& st, bool filtered) {
  if (map->flags & kMapNoDepthRange) return true;
  const float w = st.w;
  // The depth spread is the largest of the two neighbour differences and their sum, as in
  // MapFootprint; without neighbours the map's minimum blur stands in.
  const float dw = filtered ? std::max({std::fabs(w - st.wUp), std::fabs(st.wLeft - w),
                                        std::fabs((st.wLeft - w) + (w - st.wUp))}) * st.minFootprint
                            : map->minBlur;
  // A zero spread is a hard edge.
  const float k = dw > 0 && std::isfinite(dw) ? 1 / dw : 1e30f;
  // Each edge is a ramp one spread wide, centred on the limit. For the range 0 to 1 and a spread
  // of 0.1, w = -0.05 gives f1 = 0, w = 0 gives 0.5 and w = 0.05 gives 1. The range is -1 to 1 for
  // per-sample axes and -1 to 0 for a negative scaleW.
  float f1, f2;
  if (map->flags & kMapAxisPerSample) {
    f1 = (w + 1) * k + 0.5f, f2 = (1 - w) * k + 0.5f;
  } else if (map->scaleW < 0) {
    f1 = 0.5f - w * k, f2 = (w + 1) * k + 0.5f;
  } else {
    f1 = w * k + 0.5f, f2 = (1 - w) * k + 0.5f;
  }
  // Written as negated comparisons so that a NaN depth is rejected as well.
  if (!(f1 > 0) || !(f2 > 0)) return false;
  if (f1 < 1) st.weight *= f1;
  if (f2 < 1) st.weight *= f2;
  return true;
}

// The map's value from its image, through the filter its mode asks for.
void SampleImage(ShaderVarsRec* v, const TextureMapRec* map, MapThreadState& st, float exposure, float out[4]) {
  const MapBuffer* b = &map->buffer;
  if (map->shaderMode & kAlphaMap) {
    // The weight goes in through a local copy, so st.weight keeps its value. The result then holds
    // the weight in slot 0 and the alpha in the other three.
    float alpha = 0, weight = st.weight;
    SampleMapAlpha(b, &alpha, &weight, st.u, st.v, st.sw, st.sh, &v->seed, v->mapPages);
    out[0] = weight, out[1] = out[2] = out[3] = alpha;
  } else if (map->shaderMode & kMaskColour) {
    SampleMapMaskColor(b, out, st.weight, st.u, st.v, st.sw, st.sh, &v->seed, exposure, v->mapPages);
  } else {
    SampleMapColor(b, out, st.weight, st.u, st.v, st.sw, st.sh, &v->seed, exposure, v->mapPages);
  }
}

// An old-style map (channel 31): the attribute map on the attribute block or
// on the scratch colour loaded from one of its colours.
void ApplyOldStyleMap(ShaderVarsRec* v) {
  const TextureMapRec* map = v->currentMap;
  GroupAttributes* a = v->attributes;
  const std::uint32_t mode = map->modeLow;
  if (mode == 1) {
    AlphaTexture(v, false, v->mapExposure);
    return;
  }
  // Words of the colour each mode works on; mode 7 adds to its colour.
  static constexpr int kFirstWord[10] = {-1, -1, 0, 3, 6, 12, 9, 18, 15, 21};
  // Modes 2 to 9 each own three consecutive words, not in rising order: mode 5 starts at word 12,
  // mode 6 at word 9. Without an attribute block these modes do nothing, while mode 1 has already
  // been handled without one.
  if (mode > 9 || kFirstWord[mode] < 0 || !a) return;
  float* colour = a->word + kFirstWord[mode];
  const bool adds = mode == 7;
  v->mapAlpha = 0;
  // Mode 7 starts from black and its result is added to the stored colour at the end; the others
  // start from the stored colour and replace it.
  for (int k = 0; k < 3; ++k) v->mapColour[k] = adds ? 0 : colour[k];
  const bool exposed = mode == 2 || mode == 7 || mode == 9;
  AlphaTexture(v, true, exposed ? v->mapExposure : 1);
  for (int k = 0; k < 3; ++k) colour[k] = adds ? colour[k] + v->mapColour[k] : v->mapColour[k];
}

// A coordinate of an effects position folded by the edge mode.
float EfxFold(float c, std::int32_t mode, float size) {
  // Mode 2 repeats and mode 3 mirrors; other modes just clamp. With size 100, mode 3 turns 130
  // into 70. fmod keeps the sign of its input, so -30 first becomes 170 and then 30.
  if (mode == 2 || mode == 3) {
    const float period = mode == 3 ? 2 * size : size;
    c = std::fmod(c, period);
    if (c < 0) c += period;
    if (mode == 3 && c >= size) c = 2 * size - c;
  }
  return std::clamp(c, 0.0f, std::max(size - 1, 0.0f));
}

}  // namespace

void EfxMapPosition(const TextureMapRec* map, const MapThreadState& st, bool roundTexels, float* px, float* py) {
  const MapBuffer& b = map->buffer;
  // The vertical coordinate is shifted by one and then counted upwards from the bottom of the used
  // rectangle: with bottom 100, a v of 1 lands on row 99.
  const float x = EfxFold(st.u, b.repeatU, b.useWidth), y = EfxFold(st.v - 1, b.repeatV, b.useHeight);
  *px = float(b.useRect.left) + x, *py = float(b.useRect.bottom) - 1 - y;
  // The unit of the result depends on this branch: a fraction of the image size, at most 0.995 for
  // 200 texels, or else texels. Adding and subtracting 10000 snaps texel positions below 6384 to
  // steps of 1/1024, the float spacing at that size.
  if (!gRenderScene.efxOption && b.entry) {
    const float iw = float(b.entry->imageRect.right - b.entry->imageRect.left);
    const float ih = float(b.entry->imageRect.bottom - b.entry->imageRect.top);
    if (iw > 0) *px = std::clamp(*px / iw, 0.0f, (iw - 1) / iw);
    if (ih > 0) *py = std::clamp(*py / ih, 0.0f, (ih - 1) / ih);
  } else if (roundTexels) {
    *px = (*px + 10000) - 10000, *py = (*py + 10000) - 10000;
  }
}

namespace {

// An effects source: the map's covered share goes to the effects value or
// to one of the three effects channels with the map position.
void ApplyEfx(ShaderVarsRec* v, const TextureMapRec* map, MapThreadState& st) {
  float c = 0;
  SampleMapValue(&map->buffer, &c, st.weight, st.u, st.v, st.sw, st.sh, &v->seed);
  if (!(c > 0)) return;
  if (map->source == 1) {
    v->efxValue += c;
    return;
  }
  const std::uint32_t mode = map->shaderMode;
  const bool additive = Channel(map) == 16 || ((mode & 0x8000) && ((mode >> 8) & 0xF) == 0xF);
  float px, py;
  EfxMapPosition(map, st, true, &px, &py);
  // ApplyMap lets sources 1 to 4 through and 1 has returned above, so k stays within 0 to 2.
  const std::uint32_t k = map->source - 2;
  v->efx[k].weight += c;
  // A covering map takes its share from the other two channels, not below zero: a share of 0.3
  // leaves 0.2 of a weight of 0.5. An additive map leaves them alone.
  if (!additive) {
    for (std::uint32_t o = 0; o < 3; ++o)
      if (o != k) v->efx[o].weight = std::max(v->efx[o].weight - c, 0.0f);
    if (v->efx[k].weight > 1.000001f) v->efx[k].weight = 1;
  }
  // The position is kept as raw float bits, so a reader must cast it back. A later map on the same
  // channel replaces it, while the weights accumulate.
  v->efx[k].words[0] = std::bit_cast<std::uint32_t>(px);
  v->efx[k].words[1] = std::bit_cast<std::uint32_t>(py);
  if (!additive && v->attributes)
    for (int i = 0; i < 3; ++i) v->attributes->word[i] = c == 1 ? 0 : v->attributes->word[i] * (1 - c);
}

}  // namespace

float CalcProjectorLightIntensity(ShaderVarsRec* v, TextureMapRec* map) {
  LightRec* light = map->instance;
  double p[3] = {v->position[0], v->position[1], v->position[2]};
  double n[3] = {v->baseNormal[0], v->baseNormal[1], v->baseNormal[2]};
  // The point takes the translation in m[12] to m[14]; the normal, being a direction, does not.
  if (const double* m = map->instanceMatrix) {
    const double q[3] = {p[0], p[1], p[2]}, d[3] = {n[0], n[1], n[2]};
    for (int k = 0; k < 3; ++k) {
      p[k] = q[0] * m[k] + q[1] * m[4 + k] + q[2] * m[8 + k] + m[12 + k];
      n[k] = d[0] * m[k] + d[1] * m[4 + k] + d[2] * m[8 + k];
    }
  }
  const double toLight = (light->position[0] - p[0]) * n[0] + (light->position[1] - p[1]) * n[1] +
                         (light->position[2] - p[2]) * n[2];
  // Only the sign matters, so the vector to the light is not normalised. A light behind the
  // surface ends here without a shadow lookup.
  if (toLight < 0) return 0;
  // The sample carries the transformed position just for the shadow call. It must be put back
  // before returning, because later work on the sample uses the same field.
  double saved[3];
  std::copy(v->position, v->position + 3, saved);
  std::copy(p, p + 3, v->position);
  const float lit = SampleShadow(v, light);
  std::copy(saved, saved + 3, v->position);
  return std::clamp(lit, 0.0f, 1.0f);
}

namespace {

// DoTexture, for a footprint from the neighbours (filtered) or not.
void ApplyMap(ShaderVarsRec* v, bool filtered) {
  TextureMapRec* map = v->currentMap;
  MapThreadState& st = map->threadStates[v->threadIndex];
  const std::uint32_t channel = Channel(map);
  const bool hdr = map->buffer.hdri && map->buffer.hdri->modulate;
  // Exposure reaches the image filter only for a modulating HDR image on channel 10, 11 or 16;
  // otherwise it is 1.
  const float e = hdr && v->mapExposure != 1 && (channel == 10 || channel == 11 || channel == 16) ? v->mapExposure : 1;
  if (!DepthRange(map, st, filtered)) return;
  std::uint32_t blend = map->blend;
  float f = 1;
  // Once the factor is in the weight the blend word is cleared, so ApplyShader does not see the
  // reactive setting again.
  if (ReactiveMode(blend) == 2) {
    f = CalcReactiveFactor(v, map->shaderMode, blend);
    st.weight *= f;
    if (!(st.weight > 0)) return;
    blend = 0;
  }
  if (map->instance) {
    st.weight *= CalcProjectorLightIntensity(v, map);
    if (!(st.weight > 0)) return;
  }
  // A map with an effects source never reaches the shader; a source above 4 has no effect at all.
  if (map->source != 0) {
    if (map->source <= 4) ApplyEfx(v, map, st);
    return;
  }
  if (channel == 31) {
    ApplyOldStyleMap(v);
    return;
  }
  const bool bump = (map->flags & kMapNeedsBumpFrame) != 0;
  if (!bump || ReactiveMode(blend) == 1) {
    if (channel == 3 && map->clipThreshold > 0 && ReactiveMode(blend) != 1) {
      float kept = 1;
      auto clip = (map->shaderMode & (kAlphaMap | kMaskColour)) ? CalcMapClip : CalcMapClipColor;
      clip(&map->buffer, map->clipThreshold, &kept, st.u, st.v, st.sw, st.sh, &v->seed, v->mapPages);
      // The factor blends between no clipping and full clipping: with f = 0.5 and nothing kept,
      // the opacity is halved.
      v->opacity *= kept * f + 1 - f;
      return;
    }
    float result[4] = {0, 0, 0, 0};
    SampleImage(v, map, st, e, result);
    ApplyShader(v, result, map->shaderMode & 0xFFFF, blend);
    return;
  }
  st.weight *= f;
  if (channel == 27)
    CalcBumpRGB(v, &v->normal[0], &v->normal[1], &v->normal[2]);
  else
    CalcBumpFourSamples(v);
}

}  // namespace

void DoTexture(ShaderVarsRec* v) { ApplyMap(v, (v->currentMap->flags & kMapFootprintFromNeighbours) != 0); }

void CalcTexture(ShaderVarsRec* v, bool recomputeLeft, bool recomputeUp, const float* frame) {
  TextureMapRec* map = v->currentMap;
  MapThreadState& st = map->threadStates[v->threadIndex];
  // The weight restarts from the map's opacity on each call, since every later stage multiplies it
  // in place.
  st.weight = map->opacity;
  if ((map->flags & kMapFalloff) && !SampleFalloff(v, map, &st.weight)) return;
  // With this flag the thread state already holds the coordinates, so neither the centre nor the
  // neighbours are projected again.
  const bool supplied = (st.flags & kMapTwoTangents) != 0;
  const std::int32_t code = CodeOf(map, st);
  if (!supplied) {
    if (frame)
      BumpPos(map, code, frame, &st.u, &st.v, &st.w, st.tangent, st.bitangent);
    else
      TexturePos(map, code, &st.u, &st.v, &st.w);
  }
  if (map->flags & kMapFootprintFromNeighbours) {
    if (!supplied) {
      // A neighbour that is not recomputed keeps the coordinates already in the thread state, so
      // the caller must clear a flag only when those are valid.
      if (recomputeLeft) TexturePos(map, code, &st.uLeft, &st.vLeft, &st.wLeft);
      if (recomputeUp) TexturePos(map, code, &st.uUp, &st.vUp, &st.wUp);
    }
    MapFootprint(map, st, !supplied, code);
  } else {
    st.sw = st.sh = map->minBlur;
  }
  DoTexture(v);
}

void CalcTextureRT(ShaderVarsRec* v, std::int32_t code, const float* frame, bool filtering) {
  TextureMapRec* map = v->currentMap;
  MapThreadState& st = map->threadStates[v->threadIndex];
  st.weight = map->opacity;
  const float* t = map->transform;
  // On entry u, v and w hold a position, not map coordinates. They are copied first because each
  // output needs all three, and the call overwrites them, so they must be refilled before another
  // one.
  const float x = st.u, y = st.v, z = st.w;
  st.u = t[0] * x + t[4] * y + t[8] * z + t[12];
  st.v = t[1] * x + t[5] * y + t[9] * z + t[13];
  st.w = t[2] * x + t[6] * y + t[10] * z + t[14];
  if (map->flags & kMapFalloff) {
    // The box is tested now because the projection below replaces this position with map
    // coordinates.
    const double p[3] = {st.u, st.v, st.w};
    if (!MapFalloff(map, p, &st.weight)) return;
  }
  if (frame)
    BumpPos(map, code, frame, &st.u, &st.v, &st.w, st.tangent, st.bitangent);
  else
    TexturePos(map, code, &st.u, &st.v, &st.w);
  if (filtering && (map->flags & kMapFootprintFromNeighbours)) {
    TexturePos(map, code, &st.uLeft, &st.vLeft, &st.wLeft);
    TexturePos(map, code, &st.uUp, &st.vUp, &st.wUp);
    MapFootprint(map, st, true, code);
    ApplyMap(v, true);
    return;
  }
  st.wLeft = st.w + 1, st.wUp = st.w - 1;
  // The minimum blur serves as the footprint in both directions, and passing false makes
  // DepthRange use it as the edge width too.
  st.sw = st.sh = map->minBlur;
  ApplyMap(v, false);
}
