// The surface's highlight shaders run for one light at a point.
#include "renderer/Source/lights/LightHighlight.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/ShaderShading.h"
#include "renderer/services/math/Matrix.h"

namespace {

// Runs a surface's marked highlight shaders for one light and returns how many ran.
// ShadeLightHighlight picks the shaders and fills the caller's pixel record once with positions,
// texture points and bump frames; InitPixelUV derives these from the facet's vertices.
// ShaderShadeHighlight then lends them to the thread's call record for one call and restores it.
constexpr std::uint32_t kUsesLighting = 0x1;
constexpr std::uint32_t kCastsRays = 0x40000;
constexpr std::uint32_t kSecondTextureSet = 0x20;   // shader kind word
constexpr std::uint32_t kCoordinateFrames = 0x40000000;  // group mapFlags: bump frames on the vertices

// The position points into the vertex record, which must outlive this; texture and frame are
// copies, left zero when absent.
struct Vertex {
  const double* position;
  double texture[3];
  float frame[9];
};

Vertex VertexOf(const GroupRec* g, const Coord* c, std::int32_t a, std::int32_t b) {
  Vertex v{c->eyePosition, {0, 0, 0}, {}};
  const auto* bytes = reinterpret_cast<const unsigned char*>(c);
  if (a >= 0) {
    float t[3];
    // Offsets are in bytes and differ by group, so the values are copied out rather than read
    // through a cast pointer.
    std::memcpy(t, bytes + g->textureOffset[a], sizeof t);
    for (int k = 0; k < 3; ++k) v.texture[k] = t[k];
  }
  if (b >= 0) std::memcpy(v.frame, bytes + g->bumpOffset[b], sizeof v.frame);
  return v;
}

double Distance(const double* p, const double* q) {
  return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

// Twice the area of the triangle; the factor of two cancels in the ratio InitPixelUV takes.
double CrossLength(const double* o, const double* a, const double* b) {
  const double u[3] = {a[0] - o[0], a[1] - o[1], a[2] - o[2]}, v[3] = {b[0] - o[0], b[1] - o[1], b[2] - o[2]};
  const double c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

bool AnyNonZero(const float m[9]) {
  for (int k = 0; k < 9; ++k)
    if (m[k] != 0) return true;
  return false;
}

}  // namespace

// Interpolates texture set a and bump frame b at p[0], with p[1] and p[2] as its neighbours. The
// matrix is written only when b is not negative and the point could be weighted; otherwise the
// caller's values remain.
void InitPixelUV(const Facet* facet, std::int32_t a, std::int32_t b, const double p[3][3], double out[3][3],
                 float matrix[9]) {
  const GroupRec* g = facet->group;
  const std::uint32_t n = FacetVertexCount(facet);
  // Room for four vertices, the most a facet may have here.
  Vertex v[4];
  for (std::uint32_t i = 0; i < n; ++i) v[i] = VertexOf(g, facet->vertex[i], a, b);
  double t[3] = {0, 0, 0};
  float m[9] = {};
  bool frame = false;
  auto mix = [&](const Vertex& x, double w, bool withFrame) {
    for (int k = 0; k < 3; ++k) t[k] += w * x.texture[k];
    if (withFrame)
      for (int k = 0; k < 9; ++k) m[k] += float(w) * x.frame[k];
  };
  if (n == 1) {
    mix(v[0], 1, true);
    frame = true;
  } else if (n == 2) {
    const double d0 = Distance(p[0], v[0].position), d1 = Distance(p[0], v[1].position);
    // The nearer end weighs more: distances 1 and 3 give 0.75 and 0.25. Two coincident ends share
    // equally instead of dividing by zero.
    const double w0 = d0 + d1 > 0 ? d1 / (d0 + d1) : 0.5;
    mix(v[0], w0, true);
    mix(v[1], 1 - w0, true);
    frame = true;
  } else {
    std::int32_t s = 2;
    double ws1 = 0, ws = 0;
    // The point lies in the triangle of vertices 0, s - 1 and s, so s tells which half of a quad
    // was hit.
    if (FacetContainsPoint(facet, p[0], &s, &ws1, &ws)) {
      mix(v[0], 1 - ws1 - ws, true);
      mix(v[s - 1], ws1, true);
      mix(v[s], ws, ws > 0 && AnyNonZero(v[s].frame));
      frame = true;
    } else {
      // Off the facet, the plain mean of the texture points is used and no frame is produced.
      for (std::uint32_t i = 0; i < n; ++i) mix(v[i], 1.0 / n, false);
    }
  }
  // Both neighbours start at the point itself, and stay there for facets of one or two vertices.
  for (int i = 0; i < 3; ++i) std::copy(t, t + 3, out[i]);
  if (n >= 3) {
    // Texture units per unit of distance, from the first three vertices:
    // the square root of the ratio of the two triangles' areas.
    const double P = CrossLength(v[0].position, v[1].position, v[2].position);
    const double T = CrossLength(v[0].texture, v[1].texture, v[2].texture);
    // The floor keeps a degenerate triangle from dividing by zero. With P = 8 and T = 2, r is 0.5,
    // so a neighbour 0.1 away moves 0.05 in texture space.
    const double r = std::sqrt(T / std::max(P, 1e-12));
    out[1][0] = t[0] + r * Distance(p[1], p[0]);
    out[2][1] = t[1] + r * Distance(p[2], p[0]);
  }
  if (b >= 0 && frame) std::copy(m, m + 9, matrix);
}

void ShaderShadeHighlight(ShaderInstance* s, ShaderVarsRec* v, bool hasTexture, std::uint32_t mark,
                          const double tp[3][3], const float* matrix) {
  ShaderCallRecord* r = ShaderThread(s, v->threadIndex);
  if (!r) return;
  ShaderCallRecord saved;
  std::memcpy(static_cast<void*>(&saved), r, sizeof saved);
  // The shader sees only the highlight mark and the carried top bit, not the flags of its earlier
  // pass.
  r->resultFlags = mark;
  if (hasTexture) {
    for (int k = 0; k < 3; ++k) {
      r->point[k] = float(tp[0][k]);
      r->neighbourX[k] = float(tp[1][k]);
      r->neighbourY[k] = float(tp[2][k]);
    }
    if (matrix) {
      // The frame's rows of unit length.
      for (int row = 0; row < 3; ++row) {
        const float* q = matrix + 3 * row;
        const float l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        // A zero row is copied as it is; (0, 3, 4) becomes (0, 0.6, 0.8).
        for (int k = 0; k < 3; ++k) r->bumpAxes[3 * row + k] = l > 0 ? q[k] / l : q[k];
      }
    }
  } else {
    double p[3] = {v->position[0], v->position[1], v->position[2]};
    // Without texture coordinates the shader works from the point in model space, passed on
    // through its placement.
    if (v->group) TransformXPoint(&p[0], &p[1], &p[2], &v->group->cameraToModel);
    const float q[3] = {float(p[0]), float(p[1]), float(p[2])};
    TransformShaderPoint(r->placement, q, r->point);
    // Neighbours equal to the point give the shader a footprint of zero size.
    std::copy(r->point, r->point + 3, r->neighbourX);
    std::copy(r->point, r->point + 3, r->neighbourY);
  }
  ShaderShadeLightHighlight(s, v);
  // The shading pass's next call finds the record as it left it.
  std::memcpy(static_cast<void*>(r), &saved, sizeof saved);
}

std::int32_t ShadeLightHighlight(ShaderVarsRec* v, LightHighlightPixel* pixel) {
  GroupRec* g = v->group;
  if (!g || !v->facet) return 0;
  std::int32_t count = 0;
  for (GroupAttachment* a = g->attachments; a; a = a->next) {
    if (a->kind != kAttachShader) continue;
    // The cast is valid only after the kind test above, since other attachments share this list.
    auto* s = reinterpret_cast<ShaderInstance*>(a);
    const ShaderCallRecord* r = ShaderThread(s, v->threadIndex);
    if (!r || !s->opened) continue;
    const std::uint32_t state = r->resultFlags;
    // Only marked shaders that neither use lighting nor cast rays are run again here.
    if (!(state & kShaderHighlightMark) || (state & (kUsesLighting | kCastsRays))) continue;
    const std::uint32_t mark = kShaderHighlightMark | (state & 0x80000000u);
    // The texture set is 0 or 1, or -1 when the group stores no texture coordinates.
    const std::int32_t set =
        (g->flags & kGroupStoresTexture) ? std::int32_t((s->kindWord & kSecondTextureSet) ? 1 : 0) : -1;
    const std::int32_t bump = set >= 0 && (g->mapFlags & kCoordinateFrames) ? set : -1;
    if (count == 0) {
      // Cleared for the first matching shader only, so later ones do not wipe its result; with no
      // match the specular colour is left alone.
      v->specular[0] = v->specular[1] = v->specular[2] = 0;
      if (!pixel->set) {
        std::copy(v->position, v->position + 3, pixel->positions[0]);
        std::copy(v->leftPosition, v->leftPosition + 3, pixel->positions[1]);
        std::copy(v->upPosition, v->upPosition + 3, pixel->positions[2]);
        pixel->set = true;
      }
    }
    // Worked out once per set and kept in the pixel, so several shaders and calls share it; a new
    // shading point needs a fresh pixel.
    if (set >= 0 && !pixel->coordinatesDone[set]) {
      InitPixelUV(v->facet, set, bump, pixel->positions, pixel->texturePoints[set],
                  pixel->matrix[bump >= 0 ? bump : 0]);
      pixel->coordinatesDone[set] = true;
    }
    ShaderShadeHighlight(s, v, set >= 0, mark, set >= 0 ? pixel->texturePoints[set] : pixel->positions,
                         bump >= 0 ? pixel->matrix[bump] : nullptr);
    ++count;
  }
  return count;
}
