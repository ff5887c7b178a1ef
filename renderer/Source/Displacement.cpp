// Displacement of a group's vertices before its facets are prepared.
#include "renderer/Source/Displacement.h"

#include <cmath>
#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/GroupSetup.h"
#include "renderer/Source/MapBlending.h"
#include "renderer/Source/MapFilters.h"
#include "renderer/Source/MapPositions.h"
#include "renderer/Source/MapShading.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/VertexJoin.h"
#include "renderer/services/errors/UError.h"

namespace {

constexpr std::uint32_t kNoColourWeight = 0x2000;  // group flags: vertex colours do not weigh maps
constexpr std::uint32_t kSeed = 1911;

// out = a x b (3 x 3, rows).
void Multiply3(const float a[9], const float b[9], float out[9]) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[3 * r + c] = a[3 * r] * b[c] + a[3 * r + 1] * b[3 + c] + a[3 * r + 2] * b[6 + c];
}

// A row of length zero is left as it is, which avoids a division by zero.
void NormaliseRows(float m[9]) {
  for (int r = 0; r < 3; ++r) {
    const float l = std::sqrt(m[3 * r] * m[3 * r] + m[3 * r + 1] * m[3 * r + 1] + m[3 * r + 2] * m[3 * r + 2]);
    if (l > 0)
      for (int c = 0; c < 3; ++c) m[3 * r + c] /= l;
  }
}

// p x M (row vector, translation in the fourth row).
void Transform(const float M[16], const float p[3], float out[3]) {
  for (int c = 0; c < 3; ++c) out[c] = p[0] * M[c] + p[1] * M[4 + c] + p[2] * M[8 + c] + M[12 + c];
}

// The group's camera-to-model matrix times the map's transform, as floats.
void PointMatrix(const GroupRec* g, const TextureMapRec* map, float M[16]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // Summed in double and rounded to float once, at the end.
      double s = 0;
      for (int k = 0; k < 4; ++k) s += g->cameraToModel.m[r][k] * double(map->transform[4 * k + c]);
      M[4 * r + c] = float(s);
    }
}

const unsigned char* Field(const Coord* c, std::uint32_t offset) {
  return reinterpret_cast<const unsigned char*>(c) + offset;
}

}  // namespace

// Takes each vertex into the map's space, samples a height there through thread 0's state and
// moves the vertex by that height along the direction DisplacementPos gives. Vertices already
// moved stay moved when an abort ends the loop.
std::uint32_t DisplaceTextureVertices(GroupRec* g, TextureMapRec* map) {
  const std::int32_t set = GetMapIndexUV(g, map), bumpSet = GetMapIndexBumpUV(g, map);
  float saved[9];
  std::memcpy(saved, map->normalTransform, sizeof saved);
  static constexpr float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // The map's own normal transform is replaced by the identity during the walk and put back after
  // the loop. A return added in between would leave the map altered.
  std::memcpy(map->normalTransform, kIdentity, sizeof saved);
  float G[9];
  // A copy is normalised, so the map's matrix keeps its scale.
  std::memcpy(G, map->modelToEye, sizeof G);
  NormaliseRows(G);
  float M[16];
  // Without bump coordinates the vertex position is the input and must first go from camera to
  // model space. With them the vertex's stored texture coordinates are the input, and the map's
  // transform alone applies.
  if (bumpSet < 0)
    PointMatrix(g, map, M);
  else
    std::memcpy(M, map->transform, sizeof M);
  const bool normals = (g->flags & kGroupStoresNormals) != 0;
  // Bits 2 and 3 of the blend word must hold 2: a blend of 11 gives 11 >> 2 = 2 and is weighed, a
  // blend of 4 gives 1 and is not.
  const bool weighed = ((map->blend >> 2) & 3) == 2 && (g->flags & kGroupStoresColours) && !(g->flags & kNoColourWeight);
  // Thread 0's state is borrowed here, so this must not run while that thread shades with the same
  // map.
  MapThreadState& st = map->threadStates[0];
  // The seed starts anew for each map, so nothing of it carries over from the map before.
  std::uint32_t seed = kSeed, dropped = 0;
  CoordWalk coords = WalkCoords(g);
  for (std::uint32_t i = 0; i < g->coordCount && !UEAborted(); ++i) {
    Coord* c = coords.At(i);
    float p[3], D[9];
    if (bumpSet < 0) {
      for (int k = 0; k < 3; ++k) p[k] = float(c->position[k]);
      std::memcpy(D, map->eyeAxes, sizeof D);
    } else {
      std::memcpy(p, Field(c, g->textureOffset[set]), sizeof p);
      float frame[9], t[9];
      std::memcpy(frame, Field(c, g->bumpOffset[bumpSet]), sizeof frame);
      Multiply3(map->modelAxes, frame, t);
      // The axes are modelAxes x frame x G, built per vertex because the frame is the vertex's
      // own.
      Multiply3(t, G, D);
    }
    float q[3];
    Transform(M, p, q);
    std::int32_t code = std::int32_t(map->projection);
    // The axis is chosen from the vertex normal, measured along the rows of D. A group without
    // normals keeps the map's projection code.
    if (normals && (map->flags & kMapAxisPerSample)) {
      float n[3];
      std::memcpy(n, Field(c, g->normalOffset), sizeof n);
      code = FindTextureAxis(map, D[0] * n[0] + D[1] * n[1] + D[2] * n[2], D[3] * n[0] + D[4] * n[1] + D[5] * n[2],
                             D[6] * n[0] + D[7] * n[1] + D[8] * n[2]);
    }
    // A vertex behind the map's plane is not moved by it.
    if (!(map->flags & kMapNoDepthRange) && !(q[2] >= -5e-6f * (std::fabs(q[0]) + std::fabs(q[1])))) continue;
    float d[3];
    // The coordinates are passed by address, so they are copied to the thread state only after
    // this call.
    DisplacementPos(map, code, D, &q[0], &q[1], &q[2], d);
    st.u = q[0], st.v = q[1], st.w = q[2];
    // A lone vertex has no neighbouring samples to measure a footprint from, so the map's minimum
    // blur is used.
    st.sw = st.sh = map->minBlur;
    st.weight = map->opacity;
    float h = 0;
    CalcDisplacement(map, &h, 0, &seed);
    if (weighed) {
      const unsigned char* rgb = Field(c, g->colorOffset);
      // The colour weight is applied before the test for a finite height, so a weight that is no
      // number is caught as well.
      h *= CalcReactiveChannel(map->blend, 1, ByteToUnitTable[rgb[0]], ByteToUnitTable[rgb[1]], ByteToUnitTable[rgb[2]]);
    }
    // An HDR map or an extreme amount would send the vertex to infinity,
    // which no facet preparation or tree build survives.
    if (!std::isfinite(h)) {
      ++dropped;
      continue;
    }
    // The stored position itself changes, so a later map without bump coordinates samples at the
    // moved place.
    for (int k = 0; k < 3; ++k) c->position[k] += double(h * d[k]);
    // The blur floats get the same offset, which keeps their difference from the position.
    if (g->flags & kGroupObjectBlur) {
      auto* blur = reinterpret_cast<float*>(reinterpret_cast<unsigned char*>(c) + g->blurOffset);
      for (int k = 0; k < 3; ++k) blur[k] += h * d[k];
    }
  }
  std::memcpy(map->normalTransform, saved, sizeof saved);
  return dropped;
}

std::uint32_t DisplaceVertices(GroupRec* g) {
  VertexJoin join;
  // The join has to be set up before anything moves, while shared positions can still be
  // recognised. If it fails, no vertex is moved and the answer is 0.
  if (!join.Init(g)) {
    UEMemoryError(Atlas::MakeFourCC("DSPL"), 2, std::int64_t(join.RequestedSize()), nullptr);
    return 0;
  }
  std::uint32_t dropped = 0;
  for (GroupAttachment* a = g->attachments; a && !UEAborted(); a = a->next) {
    if (a->kind == kAttachTextureMap) {
      auto* map = reinterpret_cast<TextureMapRec*>(a);
      if ((map->flags & kMapDisplaces) && !(map->flags & kMapDisabled)) dropped += DisplaceTextureVertices(g, map);
    } else if (a->kind == kAttachShader) {
      auto* shader = reinterpret_cast<ShaderInstance*>(a);
      ShaderGroupWords w{};
      GetShaderGroupWords(shader, 0, &w);
      if (!(w.flags & kShaderDisplaces)) continue;
      dropped += DisplaceTWShaderVertices(g, shader);
    }
  }
  // Reached after an abort too, so vertices moved by then are still joined.
  join.Done(g);
  return dropped;
}
