// Casting a ray through the frame's BSP tree, and the test of one facet.
#include <cmath>
#include <cstring>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/BSPHeap.h"
#include "renderer/Source/RayTracer/BSPWalk.h"
#include "renderer/Source/RayTracer/FacetPlaneTest.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RayTracer/ReflectionRays.h"

namespace {

// The normal a shared-vertex test compares: the stored vertex normal, or
// the facet's own for a group without vertex normals (its edges are hard).
void VertexNormal(const Facet* facet, const Coord* c, float out[3]) {
  const GroupRec* g = facet->group;
  if (g->normalOffset) {
    std::memcpy(out, reinterpret_cast<const unsigned char*>(c) + g->normalOffset, 3 * sizeof(float));
  } else {
    for (int k = 0; k < 3; ++k) out[k] = static_cast<float>(facet->plane[k]);
  }
}

// Facets that point to the same Coord share it at once, without a look at the normals. Two
// separate Coords must match exactly, with no tolerance, in position and then in normal, so
// duplicates along a hard edge stay apart.
bool SameVertex(const Facet* fa, const Coord* a, const Facet* fb, const Coord* b) {
  if (a == b) return true;
  if (a->position[0] != b->position[0] || a->position[1] != b->position[1] || a->position[2] != b->position[2])
    return false;
  float na[3], nb[3];
  VertexNormal(fa, a, na);
  VertexNormal(fb, b, nb);
  return na[0] == nb[0] && na[1] == nb[1] && na[2] == nb[2];
}

bool SharesVertex(const Facet* facet, const Facet* origin) {
  const std::uint32_t n = FacetVertexCount(facet), m = FacetVertexCount(origin);
  for (std::uint32_t i = 0; i < n; ++i)
    for (std::uint32_t j = 0; j < m; ++j)
      if (SameVertex(facet, facet->vertex[i], origin, origin->vertex[j])) return true;
  return false;
}

}  // namespace

// An origin facet that is neither a triangle nor a quad does not count as sharing, so its
// neighbours stay open to the ray.
bool SharesOriginVertex(const RayRecord* ray, const Facet* facet) {
  if (!ray->sharedVertexTest || !ray->originFacet) return false;
  const std::uint32_t m = FacetVertexCount(ray->originFacet);
  return (m == 3 || m == 4) && SharesVertex(facet, ray->originFacet);
}

// Sets t and the point only on success; triangle, u and v may already be overwritten when the
// shared-vertex test rejects the facet.
bool RayFacetGeometry(const RayRecord* ray, const BSPLeaf* leaf, const Facet* facet, FacetHit* hit) {
  double t, p[3];
  if (!RayPlaneHit(ray, leaf, facet->plane, facet->group, (facet->flags & kFacetFlipped) != 0, &t, p)) return false;
  if (!FacetContainsPoint(facet, p, &hit->triangle, &hit->u, &hit->v)) return false;
  if (SharesOriginVertex(ray, facet)) return false;
  hit->t = t;
  for (int k = 0; k < 3; ++k) hit->point[k] = p[k];
  return true;
}

bool RayFacetIntersect(RayRecord* ray, const BSPLeaf* leaf, Facet* facet) {
  FacetHit h;
  return RayFacetGeometry(ray, leaf, facet, &h) && RecordFacetHit(ray, facet, h);
}

bool RecordFacetHit(RayRecord* ray, Facet* facet, const FacetHit& h) {
  const double t = h.t;
  const double* p = h.point;
  const std::int32_t s = h.triangle;
  const double u = h.u, v = h.v;
  // With a recorded t of 2 the window starts at 1.999998: a facet at 1.9 is plainly nearer and
  // just marks the volume list stale, while one at 1.999999 is a tie and must pass the volume test
  // below.
  if (t < ray->hitWindowLow) {
    ray->volumesStale = 1;
  } else {
    // The same distance as the recorded hit: touching objects.
    if (!ray->hitFacet || facet->group == ray->hitFacet->group) return false;
    // Say the ray starts inside G, which touches T. If T was recorded first, the list becomes G,
    // T; G is listed and takes over the hit. If G was first, its toggle empties the list and T is
    // refused. Either order ends with G.
    VolumeList* list = &ray->shade.surfaceVolumes;
    if (ray->volumesStale) {
      CopyVolume(list, &ray->shade.originVolumes);
      AddVolume(list, ray->hitFacet->group);
      ray->volumesStale = 0;
    }
    // Accepted only for an object that contains the ray beyond the recorded
    // surface; toggling twice keeps the members and moves it to the end.
    const bool listed = AddVolume(list, facet->group) == 1;
    AddVolume(list, facet->group);
    if (!listed) return false;
  }
  // An accepted tie re-centres the window, so the distance can move slightly up as well as down.
  ray->hitDistance = t;
  ray->hitWindowLow = t - 1e-6 * t;
  ray->hitWindowHigh = t + 1e-6 * t;
  ray->hitPoint[0] = p[0];
  ray->hitPoint[1] = p[1];
  ray->hitPoint[2] = p[2];
  ray->hitFacet = facet;
  ray->hitU = u;
  ray->hitV = v;
  ray->hitTriangle = s;
  return true;
}

bool CastRay(RayRecord* ray) {
  // Read before the walk, because each leaf visited resets hitDistance to this value.
  const double maximum = ray->hitDistance;
  ray->volumesStale = 1;
  GroupRec* group = nullptr;
  const bool hit = WalkBSP(ray, maximum, [ray, maximum, &group](BSPLeaf* leaf) {
    ray->hitFacet = nullptr;
    ray->hitDistance = ray->hitWindowLow = ray->hitWindowHigh = maximum;
    return RayNodeIntersect(ray, leaf, &group);
  });
  if (!hit) return false;
  // Still stale means that no tie had to build the list. Toggling the hit group removes it when
  // the ray leaves it and appends it when the ray enters.
  if (ray->volumesStale) {
    CopyVolume(&ray->shade.surfaceVolumes, &ray->shade.originVolumes);
    AddVolume(&ray->shade.surfaceVolumes, group);
  }
  return true;
}
