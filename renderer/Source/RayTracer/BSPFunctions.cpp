// Box and facet tests of the BSP build and the ray walks.
#include <cmath>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/BSPHeap.h"
#include "renderer/Source/RayTracer/LeafFacets.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"

namespace {

// Solves p = a e + b f in the plane's two coordinates; false when the
// weights are outside the triangle (NaN weights of a degenerate facet too).
bool SolveInside(const double p[2], const double e[2], const double f[2], double* a, double* b) {
  double wa, wb;
  // An edge with almost no extent in the first coordinate can't be divided by, so b comes straight
  // from p[0] = b f[0]. With e = (0, 2), f = (4, 0) and p = (1, 1), wb is 0.25 and wa is 0.5:
  // inside, as they sum to 0.75.
  if (std::fabs(e[0]) < 1e-10) {
    wb = p[0] / f[0];
    wa = (p[1] - wb * f[1]) / e[1];
  } else {
    // Eliminating a from the two equations leaves b as a ratio of two cross products; a then
    // follows from the first coordinate, where e[0] is known to be large enough to divide by.
    wb = (p[1] * e[0] - p[0] * e[1]) / (f[1] * e[0] - f[0] * e[1]);
    wa = (p[0] - wb * f[0]) / e[0];
  }
  // Written as a negated conjunction so that a NaN weight fails it. wa needs no upper bound of its
  // own, since the bound on the sum and the lower bound on wb already limit it.
  if (!(wb >= -kFacetWeightTolerance && wb <= 1 + kFacetWeightTolerance && wa >= -kFacetWeightTolerance &&
        wa + wb <= 1 + kFacetWeightTolerance))
    return false;
  *a = wa;
  *b = wb;
  return true;
}

// Whether the segment from a to b meets the box: the parameter range 0 to 1 is cut down by each
// axis's slab in turn, and touching a side counts. From -1 to 3 against a slab from 0 to 1, the
// range becomes 0.25 to 0.5.
bool ClipSegment(const double* a, const double* b, const double boxMin[3], const double boxMax[3]) {
  double t0 = 0, t1 = 1;
  for (int k = 0; k < 3; ++k) {
    const double d = b[k] - a[k];
    // A segment parallel to the slab would divide by zero; it is either outside for its whole
    // length or not limited by this axis.
    if (d == 0) {
      if (a[k] < boxMin[k] || a[k] > boxMax[k]) return false;
      continue;
    }
    double lo = (boxMin[k] - a[k]) / d, hi = (boxMax[k] - a[k]) / d;
    if (d < 0) std::swap(lo, hi);
    if (lo > t0) t0 = lo;
    if (hi < t1) t1 = hi;
    if (!(t0 <= t1)) return false;
  }
  return true;
}

}  // namespace

// The coordinate to leave out when the facet is projected to two dimensions. The flags hold the
// axis plus one, so zero means none is stored and the largest component of the plane's normal
// decides, which keeps the projection from collapsing to a line. Ties go to the higher axis: (0.5,
// 0.5, 0) gives 1.
std::int32_t FacetDropAxis(const Facet* facet) {
  const std::uint32_t axis = (facet->flags & kFacetAxisMask) >> kFacetAxisShift;
  if (axis) return static_cast<std::int32_t>(axis) - 1;
  const double ax = std::fabs(facet->plane[0]), ay = std::fabs(facet->plane[1]), az = std::fabs(facet->plane[2]);
  if (az >= ax && az >= ay) return 2;
  return ay >= ax ? 1 : 0;
}

// Narrows the window from *tmin to *tmax to the part of the ray inside the box. Both are inputs as
// well as results, and stay as they were when the ray misses. With origin 0, direction 2 and a
// slab from 4 to 10, a window of 0 to 3 becomes 2 to 3.
bool RayBoxIntersect(const double origin[3], const double direction[3], const double boxMin[3],
                     const double boxMax[3], double* tmin, double* tmax) {
  double lo = *tmin, hi = *tmax;
  for (int k = 0; k < 3; ++k) {
    const double o = origin[k], d = direction[k];
    double entry, exit;
    if (d < 0) {
      exit = (boxMin[k] - o) / d;
      entry = (boxMax[k] - o) / d;
    } else if (d > 0) {
      exit = (boxMax[k] - o) / d;
      entry = (boxMin[k] - o) / d;
    } else if (d == 0) {
      if (o < boxMin[k] || o > boxMax[k]) return false;
      continue;
    } else {
      // Only a NaN component gets here, and it counts as a miss.
      return false;
    }
    if (exit < lo) return false;
    if (exit < hi) hi = exit;
    // An entry before the window's start, as when the origin is already inside the slab, leaves
    // the start alone.
    if (entry >= lo) {
      if (entry > hi) return false;
      lo = entry;
    }
  }
  *tmin = lo;
  *tmax = hi;
  return true;
}

// A quad is tested as two triangles that share vertex 0 and the edge e2. *s is the number of the
// matching triangle's last vertex, *ws1 the weight of the edge before it and *ws that of its own
// edge. A point on the shared diagonal goes to the first triangle, and a miss leaves all three
// results unwritten.
bool ReducedFacetContains(const double p[2], const double e1[2], const double e2[2], const double* e3,
                          std::int32_t* s, double* ws1, double* ws) {
  if (SolveInside(p, e1, e2, ws1, ws)) {
    *s = 2;
    return true;
  }
  if (!e3 || !SolveInside(p, e2, e3, ws1, ws)) return false;
  *s = 3;
  return true;
}

// Judges the projection alone, so the caller must pass a point that already lies in the facet's
// plane.
bool FacetContainsPoint(const Facet* facet, const double point[3], std::int32_t* s, double* ws1, double* ws) {
  const std::int32_t drop = FacetDropAxis(facet);
  const int u = drop == 0 ? 1 : 0, v = drop == 2 ? 1 : 2;
  const double* v0 = facet->vertex[0]->eyePosition;
  auto reduce = [&](const double* q, double out[2]) {
    out[0] = q[u] - v0[u];
    out[1] = q[v] - v0[v];
  };
  double p[2], e1[2], e2[2], e3[2];
  reduce(point, p);
  reduce(facet->vertex[1]->eyePosition, e1);
  reduce(facet->vertex[2]->eyePosition, e2);
  const bool quad = FacetVertexCount(facet) == 4;
  if (quad) reduce(facet->vertex[3]->eyePosition, e3);
  return ReducedFacetContains(p, e1, e2, quad ? e3 : nullptr, s, ws1, ws);
}

// Runs from cheap to costly: a vertex in the box, all vertices below it on one axis, an edge
// through it, and last the box's diagonals against the facet's inside. The array p has room for
// four vertices at most.
bool FacetNodeIntersect(const Facet* facet, const double boxMin[3], const double boxMax[3]) {
  const std::uint32_t n = FacetVertexCount(facet);
  const double* p[4];
  for (std::uint32_t i = 0; i < n; ++i) p[i] = facet->vertex[i]->eyePosition;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (p[i][0] >= boxMin[0] && p[i][0] <= boxMax[0] && p[i][1] >= boxMin[1] && p[i][1] <= boxMax[1] &&
        p[i][2] >= boxMin[2] && p[i][2] <= boxMax[2])
      return true;
  }
  for (int k = 0; k < 3; ++k) {
    bool allBelow = true;
    for (std::uint32_t i = 0; i < n && allBelow; ++i) allBelow = p[i][k] < boxMin[k];
    if (allBelow) return false;
  }
  if (ClipSegment(p[n - 1], p[0], boxMin, boxMax)) return true;
  for (std::uint32_t i = 0; i + 1 < n; ++i)
    if (ClipSegment(p[i], p[i + 1], boxMin, boxMax)) return true;
  // With no edge in the box, the facet can still cut through its middle. A plane that meets a box
  // crosses at least one of the four diagonals, so testing those crossing points is enough.
  const double diagonals[4][2][3] = {
      {{boxMin[0], boxMin[1], boxMin[2]}, {boxMax[0], boxMax[1], boxMax[2]}},
      {{boxMax[0], boxMin[1], boxMin[2]}, {boxMin[0], boxMax[1], boxMax[2]}},
      {{boxMax[0], boxMax[1], boxMin[2]}, {boxMin[0], boxMin[1], boxMax[2]}},
      {{boxMin[0], boxMax[1], boxMin[2]}, {boxMax[0], boxMin[1], boxMax[2]}},
  };
  const double* plane = facet->plane;
  for (const auto& diagonal : diagonals) {
    const double d[3] = {diagonal[1][0] - diagonal[0][0], diagonal[1][1] - diagonal[0][1],
                         diagonal[1][2] - diagonal[0][2]};
    const double nd = plane[0] * d[0] + plane[1] * d[1] + plane[2] * d[2];
    // A diagonal nearly parallel to the plane has no usable crossing point.
    if (!(std::fabs(nd) > 1e-10)) continue;
    const double* a = diagonal[0];
    // For the plane z = 1, stored as (0, 0, 1, -1), and a box from 0 to 2, the first diagonal
    // gives nd = 2 and t = 0.5, so q = (1, 1, 1).
    const double t = -(plane[0] * a[0] + plane[1] * a[1] + plane[2] * a[2] + plane[3]) / nd;
    if (!(t >= 0 && t <= 1)) continue;
    const double q[3] = {a[0] + t * d[0], a[1] + t * d[1], a[2] + t * d[2]};
    std::int32_t s;
    double w1, w2;
    if (FacetContainsPoint(facet, q, &s, &w1, &w2)) return true;
  }
  return false;
}

// Tests the leaf's facets by one of three routes, depending on what the layout prepared. In each,
// a facet counts only once RecordFacetHit or RayFacetIntersect accepts it, and the last one
// accepted supplies the group.
bool RayNodeIntersect(RayRecord* ray, BSPLeaf* leaf, GroupRec** hitGroup) {
  bool hit = false;
  GroupRec* group = nullptr;
  const LeafFacet* const* tests = leaf->facetTests;
  const QuadLaneTest lanesOf = theQuadLaneTest;
  if (tests && lanesOf && theRayFrame.layout.quads) {
    // Only the facets the four-at-once test leaves in are judged, in the
    // leaf's order, as a hit narrows the window for the next.
    EachLeafHit(ray, leaf, lanesOf, ray->kindMask, [&](Facet* facet, GroupRec* facetGroup, const FacetHit& h) {
      if (RecordFacetHit(ray, facet, h)) {
        hit = true;
        group = facetGroup;
      }
      return false;
    });
  } else if (tests) {
    PrefetchLeafFacets(leaf);
    // Two facets' planes in one step; the rest of each test in the leaf's
    // order, as a hit narrows the window for the next.
    const std::uint32_t n = leaf->count;
    for (std::uint32_t i = 0; i < n; i += 2) {
      // An odd last facet is paired with itself to fill both places; the bound on i + k below
      // keeps it from being judged twice. With n = 5, i = 4 loads tests[4] twice and stops after k
      // = 0.
      const LeafFacet* pair[2] = {tests[i], tests[i + 1 < n ? i + 1 : i]};
      double nd[2], t[2];
      TwoPlanesAlongRay(ray, pair[0]->plane, pair[1]->plane, nd, t);
      for (std::uint32_t k = 0; k < 2 && i + k < n; ++k) {
        const LeafFacet& f = *pair[k];
        if (f.facet == ray->skipFacet || (f.group->flags & ray->kindMask) == 0) continue;
        FacetHit h;
        if (LeafFacetGeometryFrom(ray, leaf, f, nd[k], t[k], &h) && RecordFacetHit(ray, f.facet, h)) {
          hit = true;
          group = f.group;
        }
      }
    }
  } else {
    // Without prepared tests, the facets are read through the leaf's own list, with the same skip
    // and kind conditions.
    Facet** facets = leaf->Facets();
    for (std::uint32_t i = 0; i < leaf->count; ++i) {
      Facet* f = facets[i];
      if (f == ray->skipFacet || (f->group->flags & ray->kindMask) == 0) continue;
      if (RayFacetIntersect(ray, leaf, f)) {
        hit = true;
        group = f->group;
      }
    }
  }
  // The leaf keeps its order, also on a lone thread: moving the hit facet to
  // the front would let the order of earlier rays choose between facets met
  // at the same distance (a shared edge), and one thread would render other
  // pixels than many.
  if (!hit) return false;
  // Written only on a hit, so a caller's earlier group survives a leaf that gives none; null is
  // allowed.
  if (hitGroup) *hitGroup = group;
  return true;
}
