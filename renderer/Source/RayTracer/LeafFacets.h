#pragma once
// A facet laid out for the ray test: its plane and the reduced vertices of
// its point-in-facet test side by side in one record, so that testing a leaf
// reads a record per facet instead of following every facet to its group and
// its vertices.  One record per facet, made with the walk's layout of the
// tree (BSPLayout.h) and pointed to by the copies of the leaves that hold the
// facet, from the same figures the facet test computes: the hits are those of
// RayFacetGeometry on the facets themselves.
#include <cstdint>

#include "renderer/Source/RayTracer/FacetPlaneTest.h"
#include "renderer/Source/RayTracer/RayGeometry.h"

struct Facet;

struct alignas(64) LeafFacet {
  // What the plane, sidedness and window tests read, in the first cache line.
  double plane[4];
  Facet* facet;
  GroupRec* group;
  double origin[2];   // vertex 0 in the two coordinates the facet keeps
  // The rest of the point-in-facet test.
  double edge[3][2];  // vertices 1, 2 and 3 less vertex 0; the third for quads
  std::uint8_t keep[2];
  std::uint8_t quad;
  std::uint8_t flipped;
};
static_assert(sizeof(LeafFacet) == 128);

// Asks for the first line of each of a leaf copy's records, before the test
// reads any: their misses then overlap.
inline void PrefetchLeafFacets(const BSPLeaf* leaf) {
  for (std::uint32_t i = 0; i < leaf->count; ++i) __builtin_prefetch(leaf->facetTests[i]);
}

// The point-in-facet and shared-vertex stages of a leaf copy's record, at the
// plane's point `p`, `t` along the ray.
inline bool LeafFacetContains(const RayRecord* ray, const LeafFacet& f, double t, const double p[3], FacetHit* hit) {
  const double q[2] = {p[f.keep[0]] - f.origin[0], p[f.keep[1]] - f.origin[1]};
  if (!ReducedFacetContains(q, f.edge[0], f.edge[1], f.quad ? f.edge[2] : nullptr, &hit->triangle, &hit->u, &hit->v))
    return false;
  if (SharesOriginVertex(ray, f.facet)) return false;
  hit->t = t;
  for (int k = 0; k < 3; ++k) hit->point[k] = p[k];
  return true;
}

// RayFacetGeometry on a leaf copy's record.
inline bool LeafFacetGeometry(const RayRecord* ray, const BSPLeaf* leaf, const LeafFacet& f, FacetHit* hit) {
  double t, p[3];
  return RayPlaneHit(ray, leaf, f.plane, f.group, f.flipped, &t, p) && LeafFacetContains(ray, f, t, p, hit);
}

// The same from the plane's figures along the ray (TwoPlanesAlongRay).
inline bool LeafFacetGeometryFrom(const RayRecord* ray, const BSPLeaf* leaf, const LeafFacet& f, double nd, double t,
                                  FacetHit* hit) {
  double p[3];
  return PlaneFacesRay(nd, f.group, f.flipped) && RayPointInWindow(ray, leaf, t, p) &&
         LeafFacetContains(ray, f, t, p, hit);
}
