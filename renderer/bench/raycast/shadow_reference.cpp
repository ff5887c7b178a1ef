/*
 * Tests a segment against a whole list of flat facets by brute force in double precision, with no
 * tree and nothing kept between calls. ExactSegment finds where the segment crosses each facet's
 * plane, and InsideMargin then says whether that point lies within the outline and how close it is
 * to an edge. FacetGap applies the same margin to a point chosen by the caller and joins it with
 * the height above the plane.
 */
#include "renderer/bench/raycast/shadow_reference.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "renderer/Source/Facets.h"
#include "renderer/bench/raycast/bench_scenes.h"

namespace {

void Sub(const double a[3], const double b[3], double out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}
void Cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double Length(const double a[3]) { return std::sqrt(Dot(a, a)); }

// The signed distance in the plane of the convex polygon from p to each of
// its edges (positive inside), the smallest; the sides follow the corners'
// winding, which the stored plane's normal, turned to the eye, need not.
double InsideMargin(const double* const* corners, int count, const double p[3]) {
  double e1[3], e2[3], n[3];
  Sub(corners[1], corners[0], e1);
  Sub(corners[2], corners[0], e2);
  Cross(e1, e2, n);
  const double area2 = Length(n);
  double margin = std::numeric_limits<double>::infinity();
  for (int i = 0; i < count; ++i) {
    const double* u = corners[i];
    const double* v = corners[(i + 1) % count];
    double edge[3], to[3], c[3];
    Sub(v, u, edge);
    Sub(p, u, to);
    Cross(edge, to, c);
    // The cross product's part along n is the edge's length times p's distance from the edge's
    // line, so both lengths are divided out. In a unit square, p = (0.25, 0.5) gives 0.25, 0.5,
    // 0.75 and 0.5, hence a margin of 0.25.
    margin = std::min(margin, Dot(c, n) / area2 / Length(edge));
  }
  return margin;
}

// The facet's corners as CastRay meets them; their count.
int FlatCorners(const Facet* f, double flat[4][3], const double* corners[4]) {
  const int n = static_cast<int>(FacetVertexCount(f));
  for (int k = 0; k < n; ++k) {
    FlatCorner(f, k, flat[k]);
    corners[k] = flat[k];
  }
  return n;
}

}  // namespace

SegmentReference ExactSegment(const std::vector<Facet*>& facets, const Facet* start, const double from[3],
                              const double to[3]) {
  SegmentReference r;
  double d[3];
  Sub(to, from, d);
  const double length = Length(d);
  r.t = 1;
  r.nearestEdge = std::numeric_limits<double>::infinity();
  for (const Facet* f : facets) {
    if (f == start) continue;
    double flat[4][3];
    const double* corners[4];
    const int n = FlatCorners(f, flat, corners);
    const double* normal = f->plane;
    double ao[3];
    const double nd = Dot(normal, d);
    // A segment parallel to the plane has no single crossing, and the division below would fail.
    if (nd == 0) continue;
    Sub(from, corners[0], ao);
    const double t = -Dot(normal, ao) / nd;
    // Written as a negation so that a NaN t is skipped too, along with crossings at or beyond
    // either end.
    if (!(t > 0 && t < 1)) continue;
    const double p[3] = {from[0] + t * d[0], from[1] + t * d[1], from[2] + t * d[2]};
    const double margin = InsideMargin(corners, n, p);
    // Taken before the hit test so that near misses count; it stays infinite when no plane is
    // crossed.
    r.nearestEdge = std::min(r.nearestEdge, std::fabs(margin));
    if (margin >= 0 && t < r.t) {
      r.blocked = true;
      r.t = t;
      r.fromEnd = std::min(t, 1 - t) * length;
      r.edgeDistance = margin;
    }
  }
  // t began at 1 as the upper bound for the nearest hit; without a hit that bound must not pass
  // for one.
  if (!r.blocked) r.t = 0;
  return r;
}

double FacetGap(const Facet* facet, const double from[3], const double to[3], double t) {
  double flat[4][3];
  const double* corners[4];
  const int n = FlatCorners(facet, flat, corners);
  const double* normal = facet->plane;
  double ap[3];
  const double p[3] = {from[0] + t * (to[0] - from[0]), from[1] + t * (to[1] - from[1]),
                       from[2] + t * (to[2] - from[2])};
  Sub(p, corners[0], ap);
  const double off = Dot(normal, ap) / Length(normal);
  const double outside = std::max(0.0, -InsideMargin(corners, n, p));
  return std::sqrt(off * off + outside * outside);
}
