// The first half of CalcColor: the attribute refresh, the sample placed on
// the facet with its neighbours, the stepped normal and vertex colour, and
// the walk over the group's maps and shaders.
#include "renderer/Source/CalcColor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/Source/CalcColorStages.h"
#include "renderer/Source/CalcShade.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/MapClip.h"
#include "renderer/Source/MapSampling.h"
#include "renderer/Source/MapShading.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/ShaderShading.h"
#include "renderer/Source/ShadingPass.h"
#include "renderer/Source/StepperOrder.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/Source/photons/PhotonGlue.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/math/Noise.h"

namespace {

constexpr std::uint32_t kGroupTransparentSurface = 0x8000;  // GroupRec::flags
constexpr std::uint32_t kGroupInLayer = 0x200;
constexpr std::uint32_t kFogged = 0x100;                     // attributeFlags
constexpr std::uint32_t kBlockFootprint = 0x4000;
constexpr std::uint32_t kRemembersGI = 0x40000000;
constexpr std::uint32_t kMapRemembersGI = 0x800000;          // TextureMapRec::flags

// One entry of the neighbour row cache.
struct RowEntry {
  unsigned char* bytes;
  std::int32_t Row() const {
    std::int32_t r;
    std::memcpy(&r, bytes, 4);
    return r;
  }
  const void* Facet() const {
    const void* f;
    std::memcpy(&f, bytes + 8, sizeof f);
    return f;
  }
  void Stamp(const void* facet, std::int32_t row) {
    std::memcpy(bytes, &row, 4);
    std::memcpy(bytes + 8, &facet, sizeof facet);
  }
  float* Slot(std::uint32_t k) const { return reinterpret_cast<float*>(bytes + 16 + 12 * std::size_t(k)); }
  explicit operator bool() const { return bytes != nullptr; }
};
// Fixed slots for a sample's final normal and its position; maps and shaders take the following
// ones in the order of the walk.
constexpr std::uint32_t kNormalSlot = 0, kPositionSlot = 1, kFirstMapSlot = 2;

RowEntry EntryAt(const ShadeContext* ctx, std::int32_t x) {
  if (!ctx->rowCache) return {nullptr};
  // The shift leaves room for neighbours left of the window: with firstColumn 100 and
  // SubsampleCount 4, column 96 has index 0. Columns further left have no entry.
  const std::int64_t i = std::int64_t(x) + gRenderScene.SubsampleCount - gRenderScene.frameWindow.firstColumn;
  return {ctx->rowCache + i * ctx->rowCacheEntryBytes};
}

void Copy3(float* to, const float* from) { std::memcpy(to, from, 3 * sizeof(float)); }
void Copy3(double* to, const double* from) { std::memcpy(to, from, 3 * sizeof(double)); }

// The facet parameters of an eye-space point.
void ParametersOf(const ShadeContext* ctx, const double* p, float* u, float* v) {
  double a, b;
  ProjectOntoAxes(static_cast<std::int32_t>(ctx->facetParam.flags & kUVAxisMask), p, &a, &b);
  CalcUV(&ctx->facetParam, a, b, u, v);
}

void PointAt(const ShadeContext* ctx, double sx, double sy, double p[3]) {
  CalcPos(ctx->facet, &p[0], &p[1], &p[2], sx, sy);
}

// The distance to the eye and the unit vector towards it (along -z without
// perspective) of the sample's position.
void ViewOf(ShaderVarsRec* v) {
  const double* p = v->position;
  v->distance = static_cast<float>(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
  v->depth = v->distance;
  // The eye is the origin, so the view is the negated position over its length: (0, 0, 5) gives
  // (0, 0, -1). A point at the eye itself takes the other branch, which avoids a division by zero.
  if (gRenderScene.camera.projection.perspective && v->distance > 0) {
    for (int k = 0; k < 3; ++k) v->view[k] = static_cast<float>(-p[k] / v->distance);
  } else {
    v->view[0] = v->view[1] = 0;
    v->view[2] = -1;
  }
}

// Step 2: the attribute words the group's maps may have changed come back.
void RefreshAttributes(ShadeContext* ctx) {
  const GroupRec* g = ctx->group;
  const std::uint32_t m = g->modifyFlags;
  // Without modifying maps the words are still those of the group, unless the attribute flag asks
  // for the refresh.
  if (m == 0 && !(g->attributeFlags & 0x80000)) return;
  float* w = ctx->attributes.word;
  const float* G = g->attributes.word;
  // Both ends are included: restore(6, 14) copies nine words.
  auto restore = [&](int first, int last) { std::copy(G + first, G + last + 1, w + first); };
  // These four words come from the facet instead of the group. VertexColours may have overwritten
  // them for the sample before.
  w[30] = ctx->facetColour[0];
  for (int k = 0; k < 3; ++k) w[k] = ctx->facetColour[1 + k];
  restore(6, 14);
  restore(18, 23);
  restore(31, 31);
  // This mask is the union of the four tested below. A bit added to one of them must be added here
  // as well, or its words would not come back.
  if (!(m & 0xFF9FFF82u)) return;
  if (m & 0x70082) {
    restore(3, 5);
    restore(24, 26);
    restore(36, 39);
    restore(57, 58);
    // The cutoff is kept outside the attribute words, so the copies above do not reach it.
    ctx->vars.highlightCutoff = g->highlightCutoff;
  }
  if (m & 0xFF00) {
    restore(32, 32);
    restore(15, 17);
    restore(40, 46);
  }
  if (m & 0x1980000) {
    restore(27, 29);
    restore(33, 35);
  }
  if (m & 0xFE000000u) restore(47, 53);
}

// Step 3.
void ResetSample(ShadeContext* ctx) {
  const RenderScene& s = gRenderScene;
  ShaderVarsRec& v = ctx->vars;
  if (v.groupFlags & 0x2) std::fill(v.specular, v.specular + 3, 0.0f);
  v.transmissionScale = 1;
  std::fill(v.reflection, v.reflection + 3, 0.0f);
  std::fill(v.indirect, v.indirect + 3, 0.0f);
  if (ctx->group->flags & kGroupTransparentSurface) {
    v.opacity = ctx->attributes.word[56];
    std::fill(v.transmission, v.transmission + 3, 0.0f);
    std::fill(v.transmitted, v.transmitted + 3, 0.0f);
  }
  // A starting value: vertex colours of the three-stepper kind replace it later.
  Copy3(v.ambient, s.ambientColour);
  v.alpha = 1;
  std::fill(v.colour, v.colour + 3, 0.0f);
  if (s.EfxOutput) {
    for (auto& e : v.efx) e.weight = 0;
    v.efxValue = 0;
  }
}

// What the map walk needs of the sample's neighbours.
struct Neighbours {
  RowEntry left{nullptr}, current{nullptr};
  float leftUV[2] = {0, 0}, upUV[2] = {0, 0};
  // Counts up as maps and shaders ask for slots. Neighbouring samples of a facet must hand them
  // out in the same order, or a map would read another map's coordinates.
  std::uint32_t nextSlot = kFirstMapSlot;
};

// Step 5: which neighbours are recomputed, and their points.
void PlaceNeighbours(ShadeContext* ctx, std::int32_t x, std::int32_t y, std::int32_t bx, std::int32_t by,
                     Neighbours* n) {
  ShaderVarsRec& v = ctx->vars;
  const std::int32_t d = ctx->group->samplingGrid;
  const double fstep = ctx->group->samplingGridF;
  n->current = EntryAt(ctx, x);
  n->left = EntryAt(ctx, x - d);
  // The left entry serves only if it was stamped for this facet in this row.
  ctx->recomputeLeft = !(n->left && n->left.Facet() == ctx->facet && n->left.Row() == y);
  // The entry of this column still describes the row above. With d = 1 and y = 20 it must say row
  // 19, so this test has to run before the stamp below replaces it with 20.
  ctx->recomputeUp = !(n->current && n->current.Facet() == ctx->facet && n->current.Row() == y - d);
  if (n->current) n->current.Stamp(ctx->facet, y);
  const bool cache = ctx->useRowCache && n->current;
  if (ctx->recomputeLeft) {
    PointAt(ctx, bx - fstep, by, v.leftPosition);
    ParametersOf(ctx, v.leftPosition, &n->leftUV[0], &n->leftUV[1]);
  } else if (cache) {
    // recomputeLeft is false only when the left entry exists, so it can be read without another
    // test.
    const float* p = n->left.Slot(kPositionSlot);
    for (int k = 0; k < 3; ++k) v.leftPosition[k] = p[k];
  }
  if (ctx->recomputeUp) {
    PointAt(ctx, bx, by - fstep, v.upPosition);
    ParametersOf(ctx, v.upPosition, &n->upUV[0], &n->upUV[1]);
  } else if (cache) {
    // The position slot still holds the upper neighbour here. It has to be read before the
    // sample's own position is stored in the same place below.
    const float* p = n->current.Slot(kPositionSlot);
    for (int k = 0; k < 3; ++k) v.upPosition[k] = p[k];
  }
  if (cache) {
    float* p = n->current.Slot(kPositionSlot);
    for (int k = 0; k < 3; ++k) p[k] = static_cast<float>(v.position[k]);
  }
  ctx->neighbourUV[0] = n->leftUV[0];
  ctx->neighbourUV[1] = n->leftUV[1];
  ctx->neighbourUV[2] = n->upUV[0];
  ctx->neighbourUV[3] = n->upUV[1];
}

// Step 7: the corners of the shading block, reusing the block to the left.
void BlockFootprint(ShadeContext* ctx, std::int32_t bx, std::int32_t by) {
  ShaderVarsRec& v = ctx->vars;
  const std::int32_t d = ctx->group->samplingGrid;
  double(*c)[3] = v.blockCorners;  // origin, up, diagonal, left
  double up[3];
  // A point computed for this sample is taken over; otherwise the corner is worked out afresh
  // instead of using what came from the row cache.
  if (ctx->neighbourDiffs && ctx->recomputeUp) {
    Copy3(up, v.upPosition);
  } else {
    PointAt(ctx, bx, by - d, up);
  }
  // With d = 4, a block at column 12 follows the one at column 8 in the same row. That block's
  // origin is this one's left corner and its up corner is this one's diagonal. The copies must
  // come before c[0] and c[1] are overwritten.
  if (v.lastBlockX == bx - d && v.lastBlockY == by) {
    Copy3(c[3], c[0]);
    Copy3(c[2], c[1]);
  } else {
    if (ctx->neighbourDiffs && ctx->recomputeLeft) {
      Copy3(c[3], v.leftPosition);
    } else {
      PointAt(ctx, bx - d, by, c[3]);
    }
    // Completes a parallelogram instead of computing a fourth point: diagonal = left + up -
    // origin.
    for (int k = 0; k < 3; ++k) c[2][k] = c[3][k] + up[k] - v.position[k];
  }
  Copy3(c[0], v.position);
  Copy3(c[1], up);
  v.lastBlockX = bx;
  v.lastBlockY = by;
}

// Step 8: the normal and, for maps that filter, the neighbours' normals.
void Normals(ShadeContext* ctx, std::int32_t x, std::int32_t y, std::int32_t bx, std::int32_t by, float u, float w,
             Neighbours* n) {
  ShaderVarsRec& v = ctx->vars;
  // Reads through a cursor of its own, so CalcColor has to skip the normal steppers in the cursor
  // it passes on.
  StepperCursor normal(ctx);
  float N[3];
  normal.Read(kNormalSteppers, u, w, N);
  if (ctx->normalsVary) NormalizeStepped(N);
  Copy3(v.normal, N);
  Copy3(v.baseNormal, N);
  if (!ctx->needNeighbourCoords) return;
  // Each call starts a new cursor, so that both neighbours read the normal steppers from the
  // beginning.
  auto stepped = [&](const float uv[2], float out[3]) {
    StepperCursor c(ctx);
    c.Read(kNormalSteppers, uv[0], uv[1], out);
    if (ctx->normalsVary) NormalizeStepped(out);
  };
  // The sample lies on its block's own position, so the neighbour points already placed can be
  // used.
  if (x == bx && y == by) {
    // A cached normal was stored after its sample's map walk and already includes the changes made
    // there. Marking just the recomputed ones as valid keeps texture bumps from being applied to
    // it twice.
    ctx->leftValid = ctx->recomputeLeft;
    ctx->upValid = ctx->recomputeUp;
    Copy3(v.leftFine, v.leftPosition);
    Copy3(v.upFine, v.upPosition);
    if (ctx->recomputeLeft || !n->left) {
      stepped(n->leftUV, v.leftNormal);
    } else {
      Copy3(v.leftNormal, n->left.Slot(kNormalSlot));
    }
    if (ctx->recomputeUp || !n->current) {
      stepped(n->upUV, v.upNormal);
    } else {
      Copy3(v.upNormal, n->current.Slot(kNormalSlot));
    }
    return;
  }
  // Away from the block's position the neighbours are one step from the sample itself. They are
  // computed here without the cache, so both need the bumps.
  ctx->leftValid = ctx->upValid = 1;
  const double fstep = ctx->group->samplingGridF;
  PointAt(ctx, x - fstep, y, v.leftFine);
  PointAt(ctx, x, y - fstep, v.upFine);
  ParametersOf(ctx, v.leftFine, &n->leftUV[0], &n->leftUV[1]);
  ParametersOf(ctx, v.upFine, &n->upUV[0], &n->upUV[1]);
  stepped(n->leftUV, v.leftNormal);
  stepped(n->upUV, v.upNormal);
}

// Step 10.
void VertexColours(ShadeContext* ctx, StepperCursor* cursor, float u, float w) {
  ShaderVarsRec& v = ctx->vars;
  float q[4];
  const std::int32_t n = VertexColourSteppers(ctx->group);
  cursor->Read(n, u, w, q);
  if (n == 3) {
    for (int k = 0; k < 3; ++k) v.ambient[k] = std::max(q[k], 0.0f);
  } else {
    ctx->attributes.word[30] = std::clamp(q[0], 0.0f, 1.0f);
    for (int k = 0; k < 3; ++k) ctx->attributes.word[k] = std::clamp(q[1 + k], 0.0f, 1.0f);
  }
}

// Coordinates of a map or shader at the neighbours: recomputed ones from the
// steppers, the others from the row cache slot.
void NeighbourCoordinates(ShadeContext* ctx, const StepperCursor& at, const Neighbours& n, std::uint32_t slot,
                          float left[3], float up[3]) {
  // Works on copies of the cursor, so both neighbours read the same steppers and the caller's
  // cursor does not move.
  StepperCursor c = at;
  if (ctx->recomputeLeft || !n.left || slot >= ctx->rowCacheSlots) {
    c.Read(kCoordinateSteppers, n.leftUV[0], n.leftUV[1], left);
  } else {
    Copy3(left, n.left.Slot(slot));
  }
  c = at;
  if (ctx->recomputeUp || !n.current || slot >= ctx->rowCacheSlots) {
    c.Read(kCoordinateSteppers, n.upUV[0], n.upUV[1], up);
  } else {
    // This slot holds the upper neighbour only until KeepInRowCache stores the current sample
    // there, so that call must come afterwards.
    Copy3(up, n.current.Slot(slot));
  }
}

// Does nothing without a cache entry or when the slots have run out; NeighbourCoordinates then
// falls back to the steppers.
void KeepInRowCache(const ShadeContext* ctx, const Neighbours& n, std::uint32_t slot, const float uvw[3]) {
  if (n.current && slot < ctx->rowCacheSlots) Copy3(n.current.Slot(slot), uvw);
}

// The row cache holds a map's coordinates: a map projected per sample has
// them only once its point is converted (CalcTexture, CalcReflection).
void KeepMapCoordinates(const ShadeContext* ctx, const Neighbours& n, std::uint32_t slot, const MapThreadState& state) {
  const float uvw[3] = {state.u, state.v, state.w};
  KeepInRowCache(ctx, n, slot, uvw);
}

void RememberForGI(ShaderVarsRec* v, bool asked) {
  if (!gRenderScene.gActiveGI || !asked) return;
  Displ2BufferGI(v);
}

// Step 11, kind 0.
void ApplyTextureMap(ShadeContext* ctx, TextureMapRec* map, StepperCursor* cursor, Neighbours* n, float u, float w) {
  ShaderVarsRec& v = ctx->vars;
  MapThreadState& state = map->threadStates[v.threadIndex];
  // A map that does not cover the facet leaves the cursor where it is, and ClipSample does the
  // same.
  if (!(state.flags & kMapCoversFacet)) return;
  v.currentMap = map;
  // Copied before the read below, so that the neighbours' coordinates come from the same steppers
  // as the sample's.
  const StepperCursor coordinates = *cursor;
  float uvw[3];
  cursor->Read(kCoordinateSteppers, u, w, uvw);
  state.u = uvw[0];
  state.v = uvw[1];
  state.w = uvw[2];
  const bool filters = (map->flags & kMapFootprintFromNeighbours) != 0;
  const std::int32_t frameSteppers = TextureFrameSteppers(map, state);
  // A slot is used up only if the map needs neighbours, either for its filter or for bumps. If two
  // such maps follow each other, they take slots 2 and 3.
  const bool keep = filters || (frameSteppers > 0 && ctx->needNeighbourCoords);
  const std::uint32_t slot = keep ? n->nextSlot++ : 0;
  float left[3] = {0, 0, 0}, up[3] = {0, 0, 0};
  if (keep) {
    NeighbourCoordinates(ctx, coordinates, *n, slot, left, up);
    state.uLeft = left[0], state.vLeft = left[1], state.wLeft = left[2];
    state.uUp = up[0], state.vUp = up[1], state.wUp = up[2];
  }
  const bool asked = (map->flags & kMapRemembersGI) || (ctx->group->attributeFlags & kRemembersGI);
  if (frameSteppers == 0) {
    CalcTexture(&v, ctx->recomputeLeft, ctx->recomputeUp, nullptr);
    RememberForGI(&v, asked);
    if (filters) KeepMapCoordinates(ctx, *n, slot, state);
    return;
  }
  float frame[9];
  cursor->Read(frameSteppers, u, w, frame);
  // Tangent steppers go into the map's state and CalcTexture gets no frame; other frames are
  // passed to it directly.
  if (frameSteppers == kTangentSteppers) {
    Copy3(state.tangent, frame);
    Copy3(state.bitangent, frame + 3);
  }
  CalcTexture(&v, ctx->recomputeLeft, ctx->recomputeUp, frameSteppers == kTangentSteppers ? nullptr : frame);
  RememberForGI(&v, asked);
  // Must come before the bumps below, which put the neighbours' coordinates into the same state.
  if (keep) KeepMapCoordinates(ctx, *n, slot, state);
  if (!ctx->needNeighbourCoords) return;
  // The neighbours' normals read the map's pages through the sample's set:
  // one lock a page for all.
  const OperationPages pages(v.mapPages);
  auto bumpAt = [&](const float c[3], float* normal) {
    state.u = c[0], state.v = c[1], state.w = c[2];
    CalcBump(&v, &normal[0], &normal[1], &normal[2], pages.Set());
  };
  // Cached neighbour normals are left alone because they already went through their own walk.
  if (ctx->leftValid) bumpAt(left, v.leftNormal);
  if (ctx->upValid) bumpAt(up, v.upNormal);
  // Gives the state back the sample's stepped coordinates after bumpAt used it for the neighbours.
  state.u = uvw[0], state.v = uvw[1], state.w = uvw[2];
}

// Step 11, kind 1.
void ApplyReflectionMap(ShadeContext* ctx, TextureMapRec* map, Neighbours* n) {
  ShaderVarsRec& v = ctx->vars;
  if ((map->flags & kMapDisabled) || gRenderScene.gGatherGI) return;
  MapThreadState& state = map->threadStates[v.threadIndex];
  v.currentMap = map;
  // seedPosition is the sample's own point, whereas position may have been moved to the block's.
  state.u = static_cast<float>(v.seedPosition[0]);
  state.v = static_cast<float>(v.seedPosition[1]);
  state.w = static_cast<float>(v.seedPosition[2]);
  if (!(map->flags & kMapFootprintFromNeighbours)) {
    CalcReflection(&v, false, false);
    return;
  }
  const std::uint32_t slot = n->nextSlot++;
  // Each direction takes the freshly computed point if there is one and the cached coordinates
  // otherwise.
  const bool cachedLeft = n->left && slot < ctx->rowCacheSlots, cachedUp = n->current && slot < ctx->rowCacheSlots;
  if (ctx->leftValid) {
    state.uLeft = static_cast<float>(v.leftFine[0]), state.vLeft = static_cast<float>(v.leftFine[1]),
    state.wLeft = static_cast<float>(v.leftFine[2]);
  } else if (cachedLeft) {
    const float* c = n->left.Slot(slot);
    state.uLeft = c[0], state.vLeft = c[1], state.wLeft = c[2];
  }
  if (ctx->upValid) {
    state.uUp = static_cast<float>(v.upFine[0]), state.vUp = static_cast<float>(v.upFine[1]),
    state.wUp = static_cast<float>(v.upFine[2]);
  } else if (cachedUp) {
    const float* c = n->current.Slot(slot);
    state.uUp = c[0], state.vUp = c[1], state.wUp = c[2];
  }
  CalcReflection(&v, ctx->leftValid, ctx->upValid);
  // Stored last, since the same slot supplied the upper neighbour's coordinates above.
  KeepMapCoordinates(ctx, *n, slot, state);
}

// (u, v, w, 1) through a shader's projective matrix.
void Project(const float* m, float c[3]) {
  float r[4];
  for (int k = 0; k < 4; ++k) r[k] = c[0] * m[k] + c[1] * m[4 + k] + c[2] * m[8 + k] + m[12 + k];
  // A fourth component of 1 needs no division, and 0 gives the origin instead of dividing by zero.
  // A result of (2, 4, 6, 2) becomes (1, 2, 3).
  if (r[3] == 1) {
    Copy3(c, r);
  } else if (r[3] == 0) {
    c[0] = c[1] = c[2] = 0;
  } else {
    for (int k = 0; k < 3; ++k) c[k] = r[k] / r[3];
  }
}

// Step 11, kind 4; false when the sample's lighting was consumed.
bool ApplyShader(ShadeContext* ctx, GroupAttachment* a, StepperCursor* cursor, Neighbours* n, bool* firstShader,
                 bool lit, float u, float w) {
  ShaderVarsRec& v = ctx->vars;
  auto* shader = reinterpret_cast<ShaderInstance*>(a);
  ShaderGroupWords words{};
  GetShaderGroupWords(shader, v.threadIndex, &words);
  const std::uint32_t f = words.flags;
  ShaderCallRecord* record = ShaderThread(shader, v.threadIndex);
  // Leaves before the cursor moves and keeps the lighting state; ClipSample passes over such a
  // shader in the same way.
  if (!record) return lit;
  record->sample = &v;
  record->surface = ctx->attributes.word;
  // The first shader of a walk that has a call record sets the recursion fields to the top level
  // for those after it.
  if (*firstShader) {
    v.recursionThread = v.threadIndex;
    v.recursionDepth = 0;
    v.recursionWord = 0;
    v.parentPosition = nullptr;
    *firstShader = false;
  }
  if (f & kShaderFootprint)
    CalcPositionVectors(v.position, v.normal, v.sampleX, v.sampleY, v.samplingGridF, v.footprintRight,
                        v.footprintDown);
  const StepperCursor coordinates = *cursor;
  cursor->Read(kCoordinateSteppers, u, w, record->point);
  const float* projective = record->projective ? record->placement : nullptr;
  if (projective) Project(projective, record->point);
  const bool bump = (f & kShaderBump) != 0;
  const bool keeps = (f & kShaderKeepsCoords) != 0;
  const bool neighbours = keeps || (bump && ctx->needNeighbourCoords);
  const std::uint32_t slot = keeps || (bump && ctx->needNeighbourCoords) ? n->nextSlot++ : 0;
  if (neighbours) {
    NeighbourCoordinates(ctx, coordinates, *n, slot, record->neighbourX, record->neighbourY);
    if (projective) {
      // Cached coordinates were stored after projection, so only recomputed ones are projected
      // here.
      if (ctx->recomputeLeft) Project(projective, record->neighbourX);
      if (ctx->recomputeUp) Project(projective, record->neighbourY);
    }
  }
  const std::int32_t frame = ShaderFrameSteppers(ctx->group, shader, f);
  // The frame steppers follow the coordinates directly, so this read must come second.
  if (frame > 0) cursor->Read(frame, u, w, record->bumpAxes);

  if (!(f & kShaderAfterLighting)) {
    // A shader that does not wait for lighting runs at once and leaves lit unchanged.
    ShaderShade(shader, &v);
  } else if (lit && !gRenderScene.gGatherGI) {
    // The first shader that needs finished lighting has it computed here, and its result decides
    // whether the shader runs. Clearing lit afterwards, whatever the result, keeps the sample from
    // being lit a second time.
    SetupShading(&v);
    if (f & kShaderTransparencyOnly) {
      if (CalcTransparency(&v) && (ctx->group->flags & kGroupInLayer)) ShaderShade(shader, &v);
    } else if (ShadeRays(&v)) {
      ShaderShade(shader, &v);
    }
    lit = false;
  }
  if (bump) {
    RememberForGI(&v, (f & kShaderRemembersGI) || (ctx->group->attributeFlags & kRemembersGI));
    // Stored while the record still holds the sample's own point; the bump calls below replace it.
    if (keeps || ctx->needNeighbourCoords) KeepInRowCache(ctx, *n, slot, record->point);
    if (ctx->needNeighbourCoords) {
      float uvw[3];
      Copy3(uvw, record->point);
      // Only a recomputed normal still lacks this shader's bump.
      if (ctx->recomputeLeft) {
        Copy3(record->point, record->neighbourX);
        ShaderShadeBump(shader, &v, &v.leftNormal[0], &v.leftNormal[1], &v.leftNormal[2]);
      }
      if (ctx->recomputeUp) {
        Copy3(record->point, record->neighbourY);
        ShaderShadeBump(shader, &v, &v.upNormal[0], &v.upNormal[1], &v.upNormal[2]);
      }
      // Puts the sample's point back after the neighbours borrowed the field.
      Copy3(record->point, uvw);
    }
  } else if (keeps) {
    KeepInRowCache(ctx, *n, slot, record->point);
  }
  return lit;
}

// Step 11; whether the sample is still to be lit afterwards.
bool MapWalk(ShadeContext* ctx, StepperCursor* cursor, Neighbours* n, bool lit, float u, float w) {
  ShaderVarsRec& v = ctx->vars;
  ResetReactive(&v);
  bool firstShader = true;
  // The texture maps' pages, let go before any other attachment.
  SharedMapPages pages;
  for (GroupAttachment* a = ctx->group->attachments; a && !UEAborted(); a = a->next) {
    if (a->kind != kAttachTextureMap) pages.Release();
    switch (a->kind) {
      case kAttachTextureMap: {
        auto* map = reinterpret_cast<TextureMapRec*>(a);
        // The page set is lent to the sample for this one call and taken back right after it.
        v.mapPages = pages.For(&map->buffer);
        ApplyTextureMap(ctx, map, cursor, n, u, w);
        v.mapPages = nullptr;
        break;
      }
      case kAttachReflectionMap:
        ApplyReflectionMap(ctx, reinterpret_cast<TextureMapRec*>(a), n);
        break;
      case kAttachFile2:
        CalcPositionVectors(v.position, v.normal, v.sampleX, v.sampleY, v.samplingGridF, v.footprintRight,
                            v.footprintDown);
        break;
      case kAttachFile3:
        // Edge transparency takes the place of the lighting, so later attachments and FinishSample
        // find lit false.
        if (lit && !gRenderScene.gGatherGI) {
          SetupEdgeTransparency(&v);
          lit = false;
        }
        break;
      case kAttachShader:
        lit = ApplyShader(ctx, a, cursor, n, &firstShader, lit, u, w);
        break;
      default:
        break;
    }
  }
  return lit;
}

}  // namespace

// Steppers beyond the last one read as zero, yet the cursor moves by the full n. With 8 steppers
// and the cursor at 6, a read of 3 yields two values and a zero and leaves it at 9; later reads
// give zeros.
void StepperCursor::Read(std::int32_t n, float u, float v, float* out) {
  const bool triangle = (ctx_->facetParam.flags & kUVAffine) != 0;
  const std::int32_t end = std::min(next_ + n, ctx_->stepperCount);
  std::int32_t k = 0;
  for (; next_ + k < end; ++k) out[k] = EvalStepper(ctx_->steppers[next_ + k], triangle, u, v);
  for (; k < n; ++k) out[k] = 0;
  next_ += n;
}

// True means that the sample is cut away; the first map or shader that says so ends the search.
// The cursor must pass the steppers in the same order as in CalcColor, though little is shaded
// here.
bool ClipSample(ShadeContext* ctx, std::int32_t x, std::int32_t y) {
  ShaderVarsRec& v = ctx->vars;
  PollHost(gShadedRows.load(std::memory_order_relaxed));
  RefreshAttributes(ctx);
  v.sampleX = static_cast<float>(x);
  v.sampleY = static_cast<float>(y);
  v.pixelX = x;
  v.pixelY = y;
  PointAt(ctx, x, y, v.position);
  // Both neighbours coincide with the sample, so there is no difference between them to filter
  // over.
  Copy3(v.leftPosition, v.position);
  Copy3(v.upPosition, v.position);
  ViewOf(&v);
  float u = 0, w = 0;
  if (ctx->stepperVaries) ParametersOf(ctx, v.position, &u, &w);
  StepperCursor cursor(ctx);
  if (ctx->lit) {
    cursor.Read(kNormalSteppers, u, w, v.normal);
    NormalizeStepped(v.normal);
  }
  // The colours are not needed here, but their steppers lie before those of the maps.
  if (ctx->vertexColours) cursor.Skip(VertexColourSteppers(ctx->group));
  for (GroupAttachment* a = ctx->group->attachments; a && !UEAborted(); a = a->next) {
    switch (a->kind) {
      case kAttachTextureMap: {
        auto* map = reinterpret_cast<TextureMapRec*>(a);
        MapThreadState& state = map->threadStates[v.threadIndex];
        if ((map->flags & kMapDisabled) || !(state.flags & kMapCoversFacet)) break;
        float uvw[3];
        cursor.Read(kCoordinateSteppers, u, w, uvw);
        cursor.Skip(TextureFrameSteppers(map, state));
        // Tested after the cursor has moved, so a map that cannot clip still uses up its steppers.
        if ((map->shaderMode & 0x1F) != 3 || !(map->clipThreshold > 0)) break;
        state.u = uvw[0], state.v = uvw[1], state.w = uvw[2];
        if (!CalcClipShadow(map, v.threadIndex)) return true;
        break;
      }
      case kAttachShader: {
        auto* shader = reinterpret_cast<ShaderInstance*>(a);
        ShaderGroupWords words{};
        GetShaderGroupWords(shader, v.threadIndex, &words);
        ShaderCallRecord* record = ShaderThread(shader, v.threadIndex);
        if (!record) break;
        cursor.Read(kCoordinateSteppers, u, w, record->point);
        if (record->projective) Project(record->placement, record->point);
        // The shader sees neighbours equal to its own point, as with the positions above.
        Copy3(record->neighbourX, record->point);
        Copy3(record->neighbourY, record->point);
        const std::int32_t frame = ShaderFrameSteppers(ctx->group, shader, words.flags);
        if (frame > 0) cursor.Read(frame, u, w, record->bumpAxes);
        if (ShaderShadeClip(shader, &v) == 0) return true;
        break;
      }
      default:
        break;
    }
  }
  return false;
}

// x and y name the sample, bx and by the position of its shading block. The order matters:
// attributes and accumulators are reset first, then position, neighbours, view and normal are set,
// and the walk and FinishSample build on them.
void CalcColor(ShadeContext* ctx, std::int32_t x, std::int32_t y, std::int32_t bx, std::int32_t by) {
  const RenderScene& s = gRenderScene;
  ShaderVarsRec& v = ctx->vars;
  if (s.LayersOutput) {
    if (StageMissing(StageReady(InitLayersPixel))) return;
    InitLayersPixel(v.threadIndex);
  }
  PollHost(gShadedRows.load(std::memory_order_relaxed));
  RefreshAttributes(ctx);
  ResetSample(ctx);

  v.sampleX = static_cast<float>(x);
  v.sampleY = static_cast<float>(y);
  v.pixelX = x;
  v.pixelY = y;
  v.blockX = bx;
  v.blockY = by;
  PointAt(ctx, x, y, v.position);
  // Point and seed are taken before position may move to the block, so samples sharing a block
  // still differ in both.
  Copy3(v.seedPosition, v.position);
  v.seed = XYZ2Seed(v.position[0], v.position[1], v.position[2]);
  float u = 0, w = 0;
  if (ctx->stepperVaries) ParametersOf(ctx, v.position, &u, &w);

  Neighbours n;
  if (ctx->neighbourDiffs) {
    // With neighbour differences, shading takes place at the block's position: for x = 14 and bx =
    // 12 the point and parameters are those of column 12, while sampleX stays 14.
    if (x != bx || y != by) {
      PointAt(ctx, bx, by, v.position);
      if (ctx->stepperVaries) ParametersOf(ctx, v.position, &u, &w);
    }
    PlaceNeighbours(ctx, x, y, bx, by, &n);
  }
  // Must follow the possible move above, since it measures from the final position.
  if (ctx->lit || ctx->hasMaps || (v.groupFlags & kFogged)) ViewOf(&v);
  if (ctx->lit && (ctx->group->attributeFlags & kBlockFootprint)) BlockFootprint(ctx, bx, by);

  StepperCursor cursor(ctx);
  if (ctx->lit) {
    Normals(ctx, x, y, bx, by, u, w, &n);
    // Normals read these steppers through its own cursor, so this one steps over them to reach the
    // colours or the first map.
    cursor.Skip(kNormalSteppers);
  }
  if (!s.gGatherGI && PhotonNormalDataBase(ctx->group, v.threadIndex)) AddBakedLight(&v, false);
  if (ctx->vertexColours) VertexColours(ctx, &cursor, u, w);
  bool lit = ctx->lit;
  if (ctx->hasMaps) lit = MapWalk(ctx, &cursor, &n, lit, u, w);
  // Saved after the walk, with the changes the maps made to the normal. The samples to the right
  // and below read it in Normals as a finished neighbour.
  if (ctx->needNeighbourCoords && n.current) Copy3(n.current.Slot(kNormalSlot), v.normal);
  if (UEAborted()) return;
  // Receives lit as the walk left it, so lighting already done by an attachment is not asked for
  // again.
  FinishSample(ctx, x, y, lit, u, w);
}
