// Shading with database photons: the facet's words lead to the small
// triangle of its subdivision tree that holds the hit, whose three baked
// corners are interpolated.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/photons/PhotonBakedTree.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/services/math/ValueHelpers.h"

namespace {

struct BakedColours {
  const unsigned char* bytes;
  bool back;
  void Get(std::int32_t point, float c[3]) const {
    // A point takes 8 bytes, the packed front colour and then the back one: the back of point 3
    // starts at byte 28.
    UnpackRGB(bytes + 8 * std::size_t(point) + (back ? 4 : 0), &c[0], &c[1], &c[2]);
  }
};

double Distance(const double* a, const double* b) {
  double d = 0;
  for (int k = 0; k < 3; ++k) d += (a[k] - b[k]) * (a[k] - b[k]);
  return std::sqrt(d);
}

// The edges of the baked triangles drawn in the edge colour.
void ShowEdges(const float w[3], float c[3]) {
  const CPhotonManager& m = thePhotonManager;
  // The smallest weight falls to 0 at the triangle's border. Below 0.02 the edge colour replaces
  // the light, and up to 0.03 it fades out: 0.025 gives an even mix.
  const float least = std::min({w[0], w[1], w[2]});
  if (!m.showEdges || !(least < 0.03f)) return;
  if (least < 0.02f) {
    std::copy(m.edgeColour, m.edgeColour + 3, c);
    return;
  }
  const float t = (least - 0.02f) / 0.01f;
  for (int k = 0; k < 3; ++k) c[k] = c[k] * t + m.edgeColour[k] * (1 - t);
}

void AddBakedTriangleLight(const std::int32_t* words, const BakedColours& colours, float w[3], bool second,
                           float out[3]) {
  const std::int32_t* p = words;
  // Skips the first triangle's three corner words and its tree. An undivided triangle still has
  // its single 0 word, hence the minimum of 1.
  if (second) p += 3 + std::max<std::int64_t>(BakedTreeWords(p + 3, 4), 1);
  std::int32_t c[3] = {p[0], p[1], p[2]};
  // Replaces the corners and weights of the large triangle by those of the small one that holds
  // the hit; the sum below uses the new values.
  DescendBakedTree(p + 3, c, w);
  out[0] = out[1] = out[2] = 0;
  for (int i = 0; i < 3; ++i) {
    float k[3];
    colours.Get(c[i], k);
    for (int a = 0; a < 3; ++a) out[a] += w[i] * k[a];
  }
  ShowEdges(w, out);
}

}  // namespace

// Finds which side of the facet is seen, then interpolates the baked colours by its number of
// corners: one colour for a point, a blend along a line, the tree for triangles and quads. Does
// nothing if the group or facet has no baked data.
void AddBakedLight(ShaderVarsRec* v, bool) {
  const Facet* f = v->facet;
  const GroupRec* g = v->group;
  if (!f || !g || !BakedDataLoaded(g) || g->facetPhotonOffset == 0) return;
  const std::int32_t* words = nullptr;
  std::memcpy(&words, reinterpret_cast<const unsigned char*>(f) + g->facetPhotonOffset, sizeof words);
  if (!words) return;
  BakedColours colours{static_cast<const unsigned char*>(g->bakedData), false};
  if (g->flags & kGroupStoresNormals) {
    float n[3] = {v->normal[0], v->normal[1], v->normal[2]};
    // Turns the shading normal to the view side first. If it then opposes the first vertex's
    // stored normal, the back is being seen.
    if (n[0] * v->view[0] + n[1] * v->view[1] + n[2] * v->view[2] < 0)
      for (float& x : n) x = -x;
    float corner[3];
    std::memcpy(corner, reinterpret_cast<const unsigned char*>(f->vertex[0]) + g->normalOffset, sizeof corner);
    colours.back = n[0] * corner[0] + n[1] * corner[1] + n[2] * corner[2] < 0;
  } else if (g->facetSize >= kFacetRayTracedSize) {
    // The bake's normal is the model's (the plane turned back when it was flipped to the eye):
    // seen from its other side, the facet shows its back colours.
    const double sign = (f->flags & kFacetFlipped) ? -1 : 1;
    colours.back = sign * (f->plane[0] * v->view[0] + f->plane[1] * v->view[1] + f->plane[2] * v->view[2]) < 0;
  }
  float c[3] = {0, 0, 0};
  const std::uint32_t corners = FacetVertexCount(f);
  if (corners == 1) {
    colours.Get(words[0], c);
  } else if (corners == 2) {
    const double d0 = Distance(v->position, f->vertex[0]->eyePosition);
    const double d1 = Distance(v->position, f->vertex[1]->eyePosition);
    // Each end is weighted by the distance to the other: d0 = 1 and d1 = 3 give the first end 3/4.
    // The lower limit prevents a division by zero.
    const double D = std::max(d0 + d1, 1e-5);
    float c0[3], c1[3];
    colours.Get(words[0], c0);
    colours.Get(words[1], c1);
    for (int k = 0; k < 3; ++k) c[k] = float(c0[k] * d1 / D + c1[k] * d0 / D);
  } else {
    std::int32_t s = 2;
    double u = 0.33333, w = 0.33333;
    // On a miss the values are set again, since the call may have changed them, and the middle of
    // the first triangle is used.
    if (!FacetContainsPoint(f, v->position, &s, &u, &w)) {
      s = 2;
      u = w = 0.33333;
    }
    // Weights of the three corners in word order; s == 3 selects the second triangle of a quad.
    float weights[3] = {float(1 - u - w), float(u), float(w)};
    AddBakedTriangleLight(words, colours, weights, s == 3, c);
  }
  Add2Ambient(v, c);
}
