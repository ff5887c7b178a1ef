#pragma once
// The search of the Geometry and Normal constraints for the point of a
// mesh's surface nearest to a query point (all in the mesh's own space):
// polygons first, then edges, then the nearest vertex; a later candidate
// replaces the best only when strictly nearer.
#include <cstdint>
#include <span>

#include "base/math/vector3.h"

struct PolygonSet;
struct VertexList;

// The two vertex indexes of an edge.
struct SurfaceEdge {
  std::int32_t a = 0, b = 0;
};

struct SurfaceCandidate {
  Atlas::Vector3 point;
  Atlas::Vector3 normal;
};

// The best becomes the candidate unless a best exists that is at least as
// near the point; true.
bool KeepNearerCandidate(const Atlas::Vector3& point, const SurfaceCandidate& candidate, bool& haveBest,
                         SurfaceCandidate& best);
// The index of the nearest vertex and its position and normal (when a normal
// list is given); -1 for an empty list, which gives no candidate.
std::int32_t NearestVertex(const VertexList& vertices, const VertexList* normals, const Atlas::Vector3& point,
                           SurfaceCandidate& out);
// The nearest projection over the polygons (or those using the vertex, when
// it is not negative); false when no polygon's projection test succeeds.  A
// one-vertex polygon offers its vertex with that vertex's normal; without a
// normal list a polygon's point takes the polygon's face normal.
bool NearestPointOnPolygons(const VertexList& vertices, const VertexList* normals, PolygonSet& polygons,
                            const Atlas::Vector3& point, SurfaceCandidate& out, std::int32_t vertex = -1);
// The same over the edges (or those with the vertex at either end).
bool NearestPointOnEdges(const VertexList& vertices, const VertexList* normals, std::span<const SurfaceEdge> edges,
                         const Atlas::Vector3& point, SurfaceCandidate& out, std::int32_t vertex = -1);
// The full search; false when the vertex list is empty (nothing found).
bool SurfaceNearestPoint(const VertexList& vertices, const VertexList* normals, PolygonSet& polygons,
                         std::span<const SurfaceEdge> edges, const Atlas::Vector3& point, SurfaceCandidate& out);
