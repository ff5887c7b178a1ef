// Displacement of a group's vertices by a shader: each vertex shaded as a
// camera sample of its own, moved by the vector the shader answers.
#include <cmath>
#include <cstring>
#include <memory>

#include "renderer/Source/Displacement.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/GroupSetup.h"
#include "renderer/Source/MapBlending.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/ShaderShading.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/math/Matrix.h"

namespace {

constexpr std::uint32_t kNoColourWeight = 0x2000;  // group flags: vertex colours do not weigh shaders

unsigned char* Field(Coord* c, std::uint32_t offset) { return reinterpret_cast<unsigned char*>(c) + offset; }

// T's shading frame inverse(placement) x frame x modelToCamera and its
// row-normalised 3 x 3 as the direction matrix.
void FrameFromBump(ShaderCallRecord& T, const GroupRec* g, const float frame[9]) {
  Matrix4 placement, inverse, f;
  IdentityMatrix4(&f);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) placement[i][k] = T.placement[4 * i + k];
  // A placement without an inverse counts as the identity, leaving frame x modelToCamera.
  if (!InvertMatrix4(&inverse, &placement)) IdentityMatrix4(&inverse);
  // Only the 3 x 3 part is filled; the fourth row and column stay those of the identity, so the
  // frame adds no translation.
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) f[i][k] = frame[3 * i + k];
  // The order matters: the inverse placement comes first, then the frame, then the step to camera
  // space.
  AppendMatrix4(&inverse, &f);
  AppendMatrix4(&inverse, &g->modelToCamera);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) T.combined[4 * i + k] = float(inverse[i][k]);
  for (int i = 0; i < 3; ++i) {
    const double l = std::sqrt(inverse[i][0] * inverse[i][0] + inverse[i][1] * inverse[i][1] + inverse[i][2] * inverse[i][2]);
    // A row (0, 3, 4) becomes (0, 0.6, 0.8); a row of length zero becomes zeros instead of a
    // division by zero.
    for (int k = 0; k < 3; ++k) T.bumpAxes[3 * i + k] = float(l > 0 ? inverse[i][k] / l : 0);
  }
}

}  // namespace

// Prepares thread 0's call record for each vertex in turn, lets the shader answer a vector in its
// own frame and turns that vector into camera space before adding it to the position. A shader
// without thread records moves nothing.
std::uint32_t DisplaceTWShaderVertices(GroupRec* g, ShaderInstance* shader) {
  if (!shader->threadRecords) return 0;
  ShaderCallRecord& T = shader->threadRecords[0];
  // The whole record is put back at the end. Without that, its sample and surface pointers would
  // lead to locals that are gone once this function returns.
  const ShaderCallRecord saved = T;
  ShaderGroupWords words{};
  GetShaderGroupWords(shader, 0, &words);
  // Without a status word the blend is 0, so vertex colours do not weigh the result.
  const std::uint32_t blend = words.status ? *words.status : 0;
  const std::int32_t set = GetShaderIndexUV(g, shader), bumpSet = GetShaderIndexBumpUV(g, shader);
  // A local copy, because the loop writes each vertex's colour into it and the group's own
  // attributes must not change.
  GroupAttributes attributes = g->attributes;
  auto v = std::make_unique<ShaderVarsRec>();
  v->attributes = &attributes;
  v->group = g;
  v->cameraToModel = &g->cameraToModel;
  // The normals a group without stored ones is shaded with; otherwise the loop overwrites them at
  // each vertex.
  for (float* n : {v->normal, v->baseNormal, v->leftNormal, v->upNormal, v->facetNormal}) n[2] = 1;
  T.sample = v.get();
  T.surface = attributes.word;
  const bool perspective = gRenderScene.camera.projection.perspective;
  const bool normals = (g->flags & kGroupStoresNormals) != 0;
  const bool colours = (g->flags & kGroupStoresColours) && !(g->flags & kNoColourWeight);
  std::uint32_t dropped = 0;
  CoordWalk coords = WalkCoords(g);
  for (std::uint32_t i = 0; i < g->coordCount && !UEAborted(); ++i) {
    Coord* c = coords.At(i);
    double q[3];
    if (bumpSet < 0) {
      for (int k = 0; k < 3; ++k) q[k] = c->position[k];
      // Positions are kept in camera space, so they are taken to model space before the placement
      // is applied.
      TransformXPoint(&q[0], &q[1], &q[2], &g->cameraToModel);
    } else {
      float t[3], frame[9];
      std::memcpy(t, Field(c, g->textureOffset[set]), sizeof t);
      std::memcpy(frame, Field(c, g->bumpOffset[bumpSet]), sizeof frame);
      for (int k = 0; k < 3; ++k) q[k] = t[k];
      // Only this branch rewrites the combined matrix; without bump coordinates the one already in
      // the record serves all vertices.
      FrameFromBump(T, g, frame);
    }
    const float* P = T.placement;
    // The neighbours equal the point itself, so the shader sees a sample without extent. The
    // placement's last row adds the translation.
    for (int k = 0; k < 3; ++k)
      T.point[k] = T.neighbourX[k] = T.neighbourY[k] =
          float(q[0] * P[k] + q[1] * P[4 + k] + q[2] * P[8 + k] + P[12 + k]);
    if (normals)
      for (float* n : {v->normal, v->baseNormal, v->leftNormal, v->upNormal, v->facetNormal})
        std::memcpy(n, Field(c, g->normalOffset), 3 * sizeof(float));
    for (double* p : {v->position, v->leftPosition, v->upPosition, v->seedPosition})
      std::memcpy(p, c->position, sizeof c->position);
    const double* p = c->position;
    const double distance = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    v->distance = float(distance);
    // The view runs from the vertex to the camera at the origin: a vertex at (3, 0, 4) gives
    // (-0.6, 0, -0.8).
    for (int k = 0; k < 3; ++k) v->view[k] = perspective && distance > 0 ? float(-p[k] / distance) : 0.0f;
    // Parallel projection and a vertex exactly at the camera have no such direction and use (0, 0,
    // -1).
    if (!perspective || !(distance > 0)) v->view[2] = -1;
    float w = 1;
    if (colours) {
      const unsigned char* rgba = Field(c, g->colorOffset);
      for (int k = 0; k < 3; ++k) attributes.word[k] = ByteToUnitTable[rgba[k]];
      attributes.word[30] = ByteToUnitTable[rgba[3]];
      if (((blend >> 2) & 3) == 2) w = CalcReactiveChannel(blend, 1, attributes.word[0], attributes.word[1], attributes.word[2]);
    }
    // Written so that a weight that is no number is skipped too. These vertices are not counted as
    // dropped.
    if (!(w > 0)) continue;
    // A shader that leaves the vector alone must answer no movement, not the previous vertex's.
    std::fill(T.displacement, T.displacement + 3, 0.0f);
    ShaderShadeDisplacement(shader, v.get());
    const float* C = T.combined;
    float d[3];
    // The vector is a direction, so only the 3 x 3 part of the matrix is applied, without its
    // translation.
    for (int k = 0; k < 3; ++k)
      d[k] = w * (T.displacement[0] * C[k] + T.displacement[1] * C[4 + k] + T.displacement[2] * C[8 + k]);
    // A shader may answer no number: the vertex stays where it was.
    if (!std::isfinite(d[0]) || !std::isfinite(d[1]) || !std::isfinite(d[2])) {
      ++dropped;
      continue;
    }
    for (int k = 0; k < 3; ++k) c->position[k] += d[k];
    // The blur floats move with the vertex, so their difference from its position is unchanged.
    if (g->flags & kGroupObjectBlur) {
      auto* b = reinterpret_cast<float*>(Field(c, g->blurOffset));
      for (int k = 0; k < 3; ++k) b[k] += d[k];
    }
  }
  T = saved;
  return dropped;
}
