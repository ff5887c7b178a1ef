// Reflection and environment maps at a sample of the shading pass and at a
// ray hit: looked up by the reflected direction rather than by position.
#include <algorithm>
#include <bit>

#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/MapBlending.h"
#include "renderer/Source/MapFilters.h"
#include "renderer/Source/MapShading.h"
#include "renderer/Source/ReflectionLookup.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/TextureMap.h"

namespace {

// Computes what the reflection maps add at a shading sample, at a ray hit, or along a free
// direction. CalcReflection and CalcReflectionRT work on the current map and this thread's state
// in it: Begin resets the scratch colour, LookUp turns the reflected direction into map
// coordinates and samples there, and Apply scales the scratch by a strength and blends it into the
// running reflection. Screen-aligned maps bypass that path and add straight to the reflection.
// GroupEnvironmentColour touches no thread state and walks the group's reflection maps itself.
constexpr std::uint32_t kAlphaMap = 1u << 13;
constexpr std::uint32_t kScreenAligned = 5;
// The reflection's footprint for the neighbours' spread.
constexpr float kFootprintScale = 1;

bool Cubic(std::uint32_t projection) { return projection == 4 || projection == 9; }

// The footprint code of a reflection projection: the cylinder and sphere
// forms unwrap their seam like the texture projections 2 and 3.
std::int32_t AngularCode(std::uint32_t projection) {
  if (projection == 2 || projection == 10) return 2;
  if (projection == 3 || projection == 7 || projection == 8 || projection == 11) return 3;
  return 0;
}

void SetSlots(float* u, float* v, float* w, const float io[3]) { *u = io[0], *v = io[1], *w = io[2]; }

// Reflects one neighbour's point about its normal into its slots.
void NeighbourPos(const TextureMapRec* map, std::int32_t* face, const float n[3], float* u, float* v, float* w) {
  // Works on a copy, so a neighbour whose direction meets nothing keeps the slots it had.
  float io[3] = {*u, *v, *w};
  if (ReflectionPos(map, face, n, io)) SetSlots(u, v, w, io);
}

// The screen position of the sample, 0 to 1 across the frame, upward.
void ScreenPosition(const ShaderVarsRec* v, float* s, float* t) {
  // In a frame 200 wide and 100 high at the origin, sample (50, 25) gives s = 0.25 and t = 0.75.
  // An empty frame gives 0 rather than a division by zero.
  const LRect& r = v->frameRect;
  const float width = float(r.right - r.left), height = float(r.bottom - r.top);
  *s = width > 0 ? (v->sampleX - float(r.left)) / width : 0;
  *t = height > 0 ? 1 - (v->sampleY - float(r.top)) / height : 0;
}

void ScreenAligned(ShaderVarsRec* v, TextureMapRec* map, MapThreadState& st, bool leftValid, bool upValid) {
  const bool filtered = (map->flags & kMapFootprintFromNeighbours) != 0;
  float s, t;
  ScreenPosition(v, &s, &t);
  st.face = 0;
  st.u = map->scaleU * s + map->offsetU, st.v = map->scaleV * t + map->offsetV;
  // The neighbours are not looked up here: a valid one lies exactly one scale step away, and a
  // missing one is put one smallest footprint away. With the footprint taken from neighbours, a
  // missing one leaves its slots as they stand.
  if (leftValid)
    st.uLeft = st.u - map->scaleU, st.vLeft = st.v;
  else if (!filtered)
    st.uLeft = st.u - st.minFootprint, st.vLeft = st.v;
  if (upValid)
    st.uUp = st.u, st.vUp = st.v - map->scaleV;
  else if (!filtered)
    st.uUp = st.u, st.vUp = st.v - st.minFootprint;
  st.minFootprint = map->minBlur * kFootprintScale;
  MapFootprint(map, st, false, 0);
  float c[4] = {v->mapAlpha, v->mapColour[0], v->mapColour[1], v->mapColour[2]};
  SampleMapBackColor(&map->buffer, c, st.u, st.v, st.sw, st.sh, &v->seed);
  // Adds directly by the state's weight, so neither the map's blend mode nor its shaderMode has a
  // say here, and CalcReflection returns without calling Apply.
  for (int k = 0; k < 3; ++k) v->reflection[k] += c[1 + k] * st.weight;
}

// An effects source: the covered share weighted by the reflectivity's
// luminance goes to the effects value or to one channel with the position.
void ReflectionEfx(ShaderVarsRec* v, const TextureMapRec* map, const MapThreadState& st) {
  // Without attributes the luminance is 0, so the sample is taken with no weight.
  const float* r = v->attributes ? v->attributes->word + 12 : nullptr;
  const float luminance = r ? 0.299f * r[0] + 0.587f * r[1] + 0.114f * r[2] : 0;
  float c = 0;
  SampleMapValue(&map->buffer, &c, luminance * st.weight, st.u, st.v, st.sw, st.sh, &v->seed);
  // Written as a negation so that a NaN is dropped along with zero and negative shares.
  if (!(c > 0)) return;
  if (map->source == 1) {
    v->efxValue += c;
    return;
  }
  if (map->source > 4) return;
  float px, py;
  EfxMapPosition(map, st, !gRenderScene.efxOption, &px, &py);
  // Sources 2, 3 and 4 go to entries 0, 1 and 2. The weights of several maps add up, while the
  // position words keep those of the last map that covered the sample.
  ShaderVarsRec::EfxContribution& e = v->efx[map->source - 2];
  e.weight += c;
  e.words[0] = std::bit_cast<std::uint32_t>(px);
  e.words[1] = std::bit_cast<std::uint32_t>(py);
}

// The image's colour at the state's coordinates into the scratch colour.
void SampleImage(ShaderVarsRec* v, const TextureMapRec* map, const MapThreadState& st) {
  const MapBuffer* b = &map->buffer;
  float c[4] = {0, 0, 0, 0};
  // The order of the tests matters: a map without alpha is sampled for colour even when its
  // shaderMode asks for an alpha map. In the last case the coverage comes back through weight, not
  // c[0], and multiplies the alpha Begin set to 1.
  if (b->noAlpha) {
    SampleMapColor(b, c, 1, st.u, st.v, st.sw, st.sh, &v->seed, v->mapExposure);
    v->mapAlpha = c[0];
  } else if (map->shaderMode & kAlphaMap) {
    float grey = 0;
    SampleMapAlpha(b, &grey, &v->mapAlpha, st.u, st.v, st.sw, st.sh, &v->seed);
    c[1] = c[2] = c[3] = grey;
  } else {
    float weight = 1;
    SampleMapAlphaColor(b, c, &weight, st.u, st.v, st.sw, st.sh, &v->seed, v->mapExposure);
    v->mapAlpha *= weight;
  }
  std::copy(c + 1, c + 4, v->mapColour);
}

// Steps common to both entries: the scratch colour of a non-screen map.
// atHit: no neighbours, the hit's incidence from its point along the ray.
void LookUp(ShaderVarsRec* v, TextureMapRec* map, MapThreadState& st, bool leftValid, bool upValid, bool atHit) {
  // A ray hit has no neighbouring samples, so the map's footprint flag is ignored there.
  const bool filtered = !atHit && (map->flags & kMapFootprintFromNeighbours);
  float io[3] = {st.u, st.v, st.w};
  bool met;
  if (atHit) {
    const float p[3] = {float(v->position[0]), float(v->position[1]), float(v->position[2])};
    // The stored view direction is reversed before the look-up, replacing whatever the thread
    // state held in u, v and w.
    io[0] = -v->view[0], io[1] = -v->view[1], io[2] = -v->view[2];
    st.face = Cubic(map->projection) ? 6 : 0;
    met = ReflectionPosAt(map, &st.face, p, v->normal, io);
  } else {
    // Cube faces are numbered 0 to 5, so 6 names none of them before the look-up.
    st.face = Cubic(map->projection) ? 6 : 0;
    met = ReflectionPos(map, &st.face, v->normal, io);
  }
  // On a miss the coordinates in the state stay untouched and the scratch keeps Begin's values,
  // alpha 1 and black.
  if (!met) return;
  const float kept[3] = {io[0], io[1], io[2]};
  if (filtered) {
    // Must follow the sample's own look-up, because the neighbours are passed the face it left in
    // the state.
    if (leftValid) NeighbourPos(map, &st.face, v->leftNormal, &st.uLeft, &st.vLeft, &st.wLeft);
    if (upValid) NeighbourPos(map, &st.face, v->upNormal, &st.uUp, &st.vUp, &st.wUp);
  }
  if (Cubic(map->projection)) {
    // The sample and both neighbours are converted for one and the same face, so that their
    // differences can measure a footprint.
    ReflectionCubicPos(map, st.face, &io[0], &io[1], io[2]);
    st.u = io[0], st.v = io[1];
    if (filtered) {
      ReflectionCubicPos(map, st.face, &st.uLeft, &st.vLeft, st.wLeft);
      ReflectionCubicPos(map, st.face, &st.uUp, &st.vUp, st.wUp);
    }
  } else {
    SetSlots(&st.u, &st.v, &st.w, io);
  }
  if (filtered) {
    st.minFootprint = map->minBlur * kFootprintScale;
    MapFootprint(map, st, true, AngularCode(map->projection));
  } else {
    st.sw = st.sh = map->minBlur;
  }
  // Cube maps return before the source is tested. SetupMap matches this by refusing a reflection
  // map of projection 4 with an effects source.
  if (Cubic(map->projection)) {
    float c[4] = {v->mapAlpha, v->mapColour[0], v->mapColour[1], v->mapColour[2]};
    CalcMapCubicColor(&map->buffer, st.face, c, st.u, st.v, st.sw, st.sh, &v->seed, atHit ? v->mapExposure : 1);
    v->mapAlpha = c[0];
    std::copy(c + 1, c + 4, v->mapColour);
    // The row cache keeps the direction, not the face's coordinates.
    if (!atHit) SetSlots(&st.u, &st.v, &st.w, kept);
    return;
  }
  if (map->source == 0)
    SampleImage(v, map, st);
  else
    ReflectionEfx(v, map, st);
}

void Begin(ShaderVarsRec* v) {
  v->mapAlpha = 1;
  std::fill(v->mapColour, v->mapColour + 3, 0.0f);
}

void Apply(ShaderVarsRec* v, const TextureMapRec* map, float strength) {
  v->mapAlpha *= strength;
  // With either low blend bit set the reflection is left alone, and the scaled alpha and the
  // colour remain in the scratch fields.
  if (map->blend & 3) return;
  const float result[4] = {v->mapAlpha, v->mapColour[0], v->mapColour[1], v->mapColour[2]};
  ApplyShaderColor(v->reflection, result, map->shaderMode);
}

}  // namespace

void CalcReflection(ShaderVarsRec* v, bool leftValid, bool upValid) {
  TextureMapRec* map = v->currentMap;
  MapThreadState& st = map->threadStates[v->threadIndex];
  st.weight = map->opacity;
  Begin(v);
  if (map->projection == kScreenAligned) {
    ScreenAligned(v, map, st, leftValid, upValid);
    return;
  }
  LookUp(v, map, st, leftValid, upValid, false);
  Apply(v, map, map->opacity);
}

void CalcReflectionRT(ShaderVarsRec* v) {
  TextureMapRec* map = v->currentMap;
  // Screen-aligned maps are placed by the sample's screen position, which a ray hit does not have.
  if (map->projection == kScreenAligned) return;
  MapThreadState& st = map->threadStates[v->threadIndex];
  Begin(v);
  LookUp(v, map, st, false, false, true);
  Apply(v, map, st.weight);
}

bool GroupEnvironmentColour(const ShaderVarsRec* v, const double origin[3], const double direction[3],
                            std::uint32_t* seed, float colour[3]) {
  const float p[3] = {float(origin[0]), float(origin[1]), float(origin[2])};
  const float d[3] = {float(direction[0]), float(direction[1]), float(direction[2])};
  float sum[3] = {0, 0, 0};
  bool met = false;
  // Without a group the loop does not run, and the caller's colour stays as it was.
  for (const GroupAttachment* a = v->group ? v->group->attachments : nullptr; a; a = a->next) {
    if (a->kind != kAttachReflectionMap) continue;
    const auto* map = reinterpret_cast<const TextureMapRec*>(a);
    float c[4];
    if ((map->flags & kMapDisabled) || !ReflectionLookupRT(map, p, d, map->opacity, seed, c)) continue;
    // A map met counts even if its blend mode keeps it out of the sum, so the result can be true
    // with black.
    met = true;
    if (!(map->blend & 3)) ApplyShaderColor(sum, c, map->shaderMode);
  }
  if (met) std::copy(sum, sum + 3, colour);
  return met;
}
