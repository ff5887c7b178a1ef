/*
 * Finds the point of a mesh nearest to a query point, together with the normal there. Separate
 * searches over polygons, edges and vertices produce candidates, and KeepNearerCandidate holds the
 * best one by squared distance. SurfaceNearestPoint runs the three in turn against one shared
 * best, so their order decides only ties, which the earlier search wins.
 */
#include "animator/rigging/surface_search.h"

#include "animator/display/polygons/polygon_set.h"
#include "animator/display/polygons/polygon_surface.h"
#include "animator/display/vertex/vertex_list.h"

namespace {

Atlas::Vector3 At(const VertexList& list, std::int32_t i) {
  double v[4] = {};
  list.Get(i, v);
  return {v[0], v[1], v[2]};
}

// Squared distances order points just as distances do, without a square root.
double SquaredDistance(const Atlas::Vector3& a, const Atlas::Vector3& b) {
  const double x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return x * x + y * y + z * z;
}

SurfaceCandidate FromArrays(const double p[3], const double n[3]) { return {{p[0], p[1], p[2]}, {n[0], n[1], n[2]}}; }

}  // namespace

bool KeepNearerCandidate(const Atlas::Vector3& point, const SurfaceCandidate& candidate, bool& haveBest,
                         SurfaceCandidate& best) {
  // The best is not read until haveBest is set, so a caller may start with an unfilled candidate.
  if (!haveBest || SquaredDistance(candidate.point, point) < SquaredDistance(best.point, point)) {
    best = candidate;
    haveBest = true;
  }
  return true;
}

std::int32_t NearestVertex(const VertexList& vertices, const VertexList* normals, const Atlas::Vector3& point,
                           SurfaceCandidate& out) {
  const std::int32_t count = vertices.Count();
  if (count <= 0) return -1;
  std::int32_t best = 0;
  double nearest = SquaredDistance(At(vertices, 0), point);
  for (std::int32_t i = 1; i < count; ++i) {
    const double d = SquaredDistance(At(vertices, i), point);
    // The strict test keeps the lowest index among equally near vertices.
    if (d < nearest) nearest = d, best = i;
  }
  out.point = At(vertices, best);
  // The normal list may be shorter than the vertex list, hence the check of the index.
  if (normals && best < normals->Count()) out.normal = At(*normals, best);
  return best;
}

bool NearestPointOnPolygons(const VertexList& vertices, const VertexList* normals, PolygonSet& polygons,
                            const Atlas::Vector3& point, SurfaceCandidate& out, std::int32_t vertex) {
  const double q[3] = {point.x, point.y, point.z};
  bool found = false;
  for (std::int32_t i = 0; i < polygons.PolygonCount(); ++i) {
    PolygonView polygon;
    polygons.GetPolygon(i, &polygon);
    if (vertex >= 0 && !PolygonUsesVertex(polygon, vertex)) continue;
    SurfaceCandidate candidate;
    // A single vertex has no area to project onto, so the vertex itself is the candidate.
    if (polygon.vertexCount == 1) {
      const std::int32_t v = polygon.indices[0];
      candidate.point = At(vertices, v);
      if (normals && v < normals->Count()) candidate.normal = At(*normals, v);
    } else {
      double p[3] = {}, n[3] = {};
      // A failed projection drops this polygon only; the search goes on with the next.
      if (!ClosestPointOnPolygon(polygon, vertices, normals, q, p, n)) continue;
      // A mesh without vertex normals stands along its faces.
      if (!normals && polygon.normal) n[0] = polygon.normal->x, n[1] = polygon.normal->y, n[2] = polygon.normal->z;
      candidate = FromArrays(p, n);
    }
    // The flag returned at the end is also the "have a best" flag, so the first candidate is taken
    // whatever its distance.
    KeepNearerCandidate(point, candidate, found, out);
  }
  return found;
}

bool NearestPointOnEdges(const VertexList& vertices, const VertexList* normals, std::span<const SurfaceEdge> edges,
                         const Atlas::Vector3& point, SurfaceCandidate& out, std::int32_t vertex) {
  const double q[3] = {point.x, point.y, point.z};
  bool found = false;
  for (const SurfaceEdge& edge : edges) {
    if (vertex >= 0 && edge.a != vertex && edge.b != vertex) continue;
    double p[3] = {}, n[3] = {};
    if (!ClosestPointOnEdge(edge.a, edge.b, vertices, normals, q, p, n)) continue;
    KeepNearerCandidate(point, FromArrays(p, n), found, out);
  }
  return found;
}

bool SurfaceNearestPoint(const VertexList& vertices, const VertexList* normals, PolygonSet& polygons,
                         std::span<const SurfaceEdge> edges, const Atlas::Vector3& point, SurfaceCandidate& out) {
  bool have = NearestPointOnPolygons(vertices, normals, polygons, point, out);
  // Edge and vertex results go into a candidate of their own. Writing them straight to out would
  // lose a nearer polygon point.
  SurfaceCandidate candidate;
  if (NearestPointOnEdges(vertices, normals, edges, point, candidate)) KeepNearerCandidate(point, candidate, have, out);
  // A query whose projection misses the polygons and edges still gets an answer from the nearest
  // vertex.
  if (NearestVertex(vertices, normals, point, candidate) >= 0) KeepNearerCandidate(point, candidate, have, out);
  return have;
}
