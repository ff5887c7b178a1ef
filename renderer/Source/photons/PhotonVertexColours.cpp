/*
 * Adds photon light to packed vertex colours and turns vertex normals to one side of a group's
 * surface. The two functions share no state. OrientVertexNormals walks the facets twice, first to
 * choose the side, then to rewrite the normals in place.
 */
#include "renderer/Source/photons/PhotonVertexColours.h"

#include <cstring>
#include <limits>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/services/math/ValueHelpers.h"

void AddPackedColour(unsigned char slot[4], const float c[3]) {
  float r, g, b;
  UnpackRGB(slot, &r, &g, &b);
  PackRGB(slot, r + c[0], g + c[1], b + c[2]);
}

void OrientVertexNormals(GroupRec* g) {
  // The polygon whose centroid lies nearest the camera decides which side is the front.
  bool flip = false;
  double nearest = std::numeric_limits<double>::infinity();
  FacetWalk facets = WalkFacets(g);
  for (std::uint32_t i = 0; i < g->facetCount; ++i) {
    const Facet* f = facets.At(i);
    const std::uint32_t n = FacetVertexCount(f);
    if (n < 3) continue;
    double c[3] = {0, 0, 0};
    for (std::uint32_t k = 0; k < n; ++k)
      for (int a = 0; a < 3; ++a) c[a] += f->vertex[k]->eyePosition[a] / n;
    // Eye positions are relative to the camera, so the squared length is enough to compare
    // distances.
    const double d = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
    if (d < nearest) {
      nearest = d;
      flip = (f->flags & kFacetFlipped) != 0;
    }
  }
  facets = WalkFacets(g);
  for (std::uint32_t i = 0; i < g->facetCount; ++i) {
    const Facet* f = facets.At(i);
    const std::uint32_t n = FacetVertexCount(f);
    if (n < 3) continue;
    double normal[3] = {f->plane[0], f->plane[1], f->plane[2]};
    // A facet whose flag differs from the nearest one's is reversed, so neighbours of mixed
    // winding agree.
    if (flip != ((f->flags & kFacetFlipped) != 0))
      for (double& x : normal) x = -x;
    for (std::uint32_t k = 0; k < n; ++k) {
      float v[3];
      unsigned char* at = reinterpret_cast<unsigned char*>(f->vertex[k]) + g->normalOffset;
      std::memcpy(v, at, sizeof v);
      // A vertex that several facets point to is tested for each; a product of 0 leaves it alone.
      if (normal[0] * v[0] + normal[1] * v[1] + normal[2] * v[2] < 0) {
        for (float& x : v) x = -x;
        std::memcpy(at, v, sizeof v);
      }
    }
  }
}
