#pragma once
// The geometric tests of the BSP build and the BSP walks: a ray against a
// box, a point in a facet, a facet against a box, a ray against one facet
// and against the facets of a leaf, and the walk itself.
#include <cstdint>

struct BSPLeaf;
struct Facet;
struct GroupRec;
struct RayRecord;

// Narrows [tmin, tmax] to the part of the ray inside the closed box; false
// when nothing is left (a NaN direction component meets nothing).
bool RayBoxIntersect(const double origin[3], const double direction[3], const double boxMin[3],
                     const double boxMax[3], double* tmin, double* tmax);
// Whether the point lies in the facet, in the facet's projection plane: the
// triangle s (2: vertices 0, 1, 2; 3: vertices 0, 2, 3) with the weights of
// its vertices s - 1 and s, within 3e-7.
bool FacetContainsPoint(const Facet* facet, const double point[3], std::int32_t* s, double* ws1, double* ws);
// The same test in the facet's two kept coordinates, less vertex 0: the
// point and the edges to vertices 1, 2 and, for a quad, 3 (else null).
bool ReducedFacetContains(const double p[2], const double e1[2], const double e2[2], const double* e3,
                          std::int32_t* s, double* ws1, double* ws);
// Whether the facet meets the closed box.
bool FacetNodeIntersect(const Facet* facet, const double boxMin[3], const double boxMax[3]);
// Where the ray meets a facet that it may hit: the plane, sidedness,
// parameter window, leaf box, point-in-facet and shared-vertex tests.
struct FacetHit {
  double t;
  double point[3];
  std::int32_t triangle;
  double u, v;
};
bool RayFacetGeometry(const RayRecord* ray, const BSPLeaf* leaf, const Facet* facet, FacetHit* hit);
// The shared-vertex test of a ray that asks for it: whether the facet shares
// a vertex (position and normal) with the facet the ray leaves.
bool SharesOriginVertex(const RayRecord* ray, const Facet* facet);
// Whether the facet becomes the recorded hit of the ray; a hit must lie in
// the leaf's box (no box test without a leaf).  The record's surface list
// may change even when the answer is false.
bool RayFacetIntersect(RayRecord* ray, const BSPLeaf* leaf, Facet* facet);
// Its second half: whether the facet met at `hit` becomes the recorded hit.
bool RecordFacetHit(RayRecord* ray, Facet* facet, const FacetHit& hit);
// Runs the ray against the facets of a leaf; true when one became the hit,
// whose group then goes to `hitGroup` (spares the caller the facet's record).
bool RayNodeIntersect(RayRecord* ray, BSPLeaf* leaf, GroupRec** hitGroup = nullptr);
// The nearest facet the prepared ray hits, through the frame's BSP tree.
bool CastRay(RayRecord* ray);

// The projection axis of a facet's point-in-facet test (0 x, 1 y, 2 z): the
// facet's own when its flags hold one, else the largest plane component.
std::int32_t FacetDropAxis(const Facet* facet);
