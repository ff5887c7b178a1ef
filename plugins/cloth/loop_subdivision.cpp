// The Loop step on the mesh's edge list.  Facets that are not triangles are
// kept as they stand.
#include "plugins/cloth/loop_subdivision.h"

#include <cmath>
#include <numbers>

#include "plugins/cloth/object_mesh.h"

namespace {

// A working mark that LoopSubdivide sets on the ends of edges with fewer than two facets and
// clears again before it returns.
constexpr std::uint32_t kVertexBoundary = 0x40;

bool IsBoundary(const MeshVertex& v) { return (v.flags & kVertexBoundary) != 0; }

// The edge's new value index as the facet sees it: the first facet's, or the
// second's where the map has a seam on that edge.
struct EdgeValues {
  // Indices into the map's value list; -1 means that no midpoint was made for the edge.
  std::int32_t first = -1, second = -1;
};

// The map values at the edge's ends in the facet, in the facet's corner order.
bool EndsInFacet(const ObjectMesh& mesh, const VertexMap& map, std::int32_t edge, std::int32_t facet,
                 std::int32_t& a, std::int32_t& b) {
  // Edge j of a facet runs from corner j to the next one, so for j = 2 in a triangle the second
  // end wraps round to corner 0.
  const std::int32_t j = mesh.FindEdgeInFacet(facet, edge);
  if (j < 0) return false;
  const MapFacet& f = map.facets.At(facet);
  if (f.cornerCount < 2) return false;
  a = f.values[j];
  b = f.values[(j + 1) % f.cornerCount];
  return true;
}

Vec3f Mid(const Vec3f& a, const Vec3f& b) { return Vec3Scaled(Vec3Add(a, b), 0.5); }
float Mid(float a, float b) { return (a + b) * 0.5f; }

// Appends the midpoints to the map's own values and returns one entry per mesh edge, in edge
// order. An edge that yields no midpoint still gets its entry, otherwise later edges would be
// looked up at the wrong index.
template <typename Value>
TVector<EdgeValues> SplitMapEdges(const ObjectMesh& mesh, VertexMap& map, TVector<Value>& values) {
  TVector<EdgeValues> out(mesh.edges.Count());
  for (std::int32_t e = 0; e < mesh.edges.Count(); ++e) {
    EdgeValues& ev = *out.ElemNew();
    const MeshEdge& edge = mesh.edges.At(e);
    std::int32_t a, b;
    if (edge.facetA < 0 || !EndsInFacet(mesh, map, e, edge.facetA, a, b)) continue;
    const auto mid = [&](std::int32_t x, std::int32_t y) {
      // Both values are copied before the list grows, so growth cannot disturb them.
      const Value vx = values.At(x), vy = values.At(y);
      *values.ElemNew() = Mid(vx, vy);
      return values.Count() - 1;
    };
    ev.first = mid(a, b);
    // Without a seam both facets share one midpoint. Neighbours usually run along an edge in
    // opposite directions, so (4, 7) against (7, 4) counts as equal; (4, 7) against (7, 12) is a
    // seam, and the second facet gets its own midpoint.
    ev.second = ev.first;
    std::int32_t c, d;
    if (edge.facetB >= 0 && EndsInFacet(mesh, map, e, edge.facetB, c, d) && !((c == a && d == b) || (c == b && d == a)))
      ev.second = mid(c, d);
  }
  return out;
}

// The four triangles of a split triangle in corner terms: 0-2 the old
// corners, 3-5 the new points on edges 0 (A-B), 1 (B-C) and 2 (C-A).
constexpr std::int32_t kSplit[4][3] = {{0, 3, 5}, {3, 1, 4}, {4, 2, 5}, {3, 4, 5}};

bool IsSplit(const ObjectMesh& mesh, std::int32_t facet) { return mesh.facets.At(facet).cornerCount == 3; }

// Needs the facets' edge indices from before the split, so it must run ahead of SplitFacets. Both
// use kSplit in the same order, which keeps the new map triangles lined up with the new mesh
// triangles.
void SplitMapFacets(const ObjectMesh& mesh, VertexMap& map, const TVector<EdgeValues>& edgeValues) {
  TVector<MapFacet> fresh(map.facets.Count() * 4);
  for (std::int32_t i = 0; i < map.facets.Count(); ++i) {
    const MapFacet& old = map.facets.At(i);
    if (!IsSplit(mesh, i) || old.cornerCount != 3) {
      *fresh.ElemNew() = old;
      continue;
    }
    const MeshFacet& f = mesh.facets.At(i);
    std::int32_t points[6] = {old.values[0], old.values[1], old.values[2]};
    for (int k = 0; k < 3; ++k) {
      const std::int32_t e = f.edgeIndices[k];
      const EdgeValues& ev = edgeValues.At(e);
      // Picks the value for this facet's side of a seam: facet A takes the first, the other facet
      // the second.
      points[3 + k] = mesh.edges.At(e).facetA == i ? ev.first : ev.second;
    }
    for (const auto& tri : kSplit) {
      MapFacet& m = *fresh.ElemNew();
      m.cornerCount = 3;
      for (int k = 0; k < 3; ++k) m.values[k] = points[tri[k]];
    }
  }
  map.facets = fresh;
}

// A map whose facets follow the mesh's facets one for one.
bool Follows(const ObjectMesh& mesh, const VertexMap* map) {
  // A missing map, or one whose facet count differs from the mesh, is left unsplit, since its
  // facets could not be matched by index.
  return map && map->facets.Count() == mesh.facets.Count();
}

// Moves the existing vertices to a weighted mean of themselves and their edge neighbours. All
// positions are read from the old copy, so the result does not depend on the order in which
// vertices are moved.
void MoveEvenVertices(ObjectMesh& mesh, const TVector<MeshVertex>& old) {
  const std::int32_t n = old.Count();
  TVector<Vec3f> sums(n);
  TVector<std::int32_t> counts(n);
  for (std::int32_t i = 0; i < n; ++i) {
    *sums.ElemNew() = Vec3f{};
    *counts.ElemNew() = 0;
  }
  const auto add = [&](std::int32_t from, std::int32_t to) {
    // A boundary vertex listens only to boundary neighbours, so the outline is not pulled inwards
    // by the interior.
    if (IsBoundary(old.At(to)) && !IsBoundary(old.At(from))) return;
    const MeshVertex& p = old.At(from);
    sums.At(to) = Vec3Add(sums.At(to), Vec3f{p.x, p.y, p.z});
    ++counts.At(to);
  };
  for (std::int32_t e = 0; e < mesh.edges.Count(); ++e) {
    add(mesh.edges.At(e).vertexA, mesh.edges.At(e).vertexB);
    add(mesh.edges.At(e).vertexB, mesh.edges.At(e).vertexA);
  }
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t k = counts.At(i);
    if (k == 0) continue;  // no neighbour: it keeps its place
    const MeshVertex& v = old.At(i);
    const Vec3f p{v.x, v.y, v.z};
    double w;
    if (IsBoundary(v)) {
      // With two boundary neighbours the total weight is 8: the vertex keeps 6/8 and each
      // neighbour adds 1/8.
      w = 6;
    } else {
      // Loop's weight for an interior vertex with k neighbours. For k = 6 the cosine is 0.5, c is
      // 4, alpha is 0.375 and w is 10, so the vertex counts 10/16 and each neighbour 1/16.
      const double c = 3 + 2 * std::cos(2 * std::numbers::pi / k);
      const double alpha = 0.625 - c * c * 0.015625;
      w = (1 - alpha) * k / alpha;
    }
    const Vec3f q = Vec3Scaled(Vec3Add(Vec3Scaled(p, w), sums.At(i)), 1.0 / (w + k));
    MeshVertex& out = mesh.vertices.At(i);
    out.x = q.x;
    out.y = q.y;
    out.z = q.z;
  }
}

// Appends exactly one vertex per edge, in edge order. SplitFacets relies on this to find the
// vertex of edge e at the old vertex count plus e.
void AddOddVertices(ObjectMesh& mesh, const TVector<MeshVertex>& old) {
  const auto at = [&](std::int32_t v) { return Vec3f{old.At(v).x, old.At(v).y, old.At(v).z}; };
  for (std::int32_t e = 0; e < mesh.edges.Count(); ++e) {
    const MeshEdge& edge = mesh.edges.At(e);
    const Vec3f ab = Vec3Add(at(edge.vertexA), at(edge.vertexB));
    Vec3f p;
    // The vertices facing the edge on either side, or -1 where there is none. With both, the ends
    // weigh 3/8 each and these 1/8 each: ends at x = 0 and 8 with facing vertices at 2 and 10 give
    // 4.5. With one missing, the plain midpoint 4 is used.
    const std::int32_t c = edge.facetA >= 0 ? mesh.FacetVertexOffEdge(e, edge.facetA) : -1;
    const std::int32_t d = edge.facetB >= 0 ? mesh.FacetVertexOffEdge(e, edge.facetB) : -1;
    if (c >= 0 && d >= 0)
      p = Vec3Scaled(Vec3Add(Vec3Scaled(ab, 3), Vec3Add(at(c), at(d))), 0.125);
    else
      p = Vec3Scaled(ab, 0.5);
    *mesh.vertices.ElemNew() = MeshVertex{0, p.x, p.y, p.z};
  }
}

void SplitFacets(ObjectMesh& mesh, std::int32_t oldVertexCount) {
  TVector<MeshFacet> fresh(mesh.facets.Count() * 4);
  for (std::int32_t i = 0; i < mesh.facets.Count(); ++i) {
    const MeshFacet& f = mesh.facets.At(i);
    if (!IsSplit(mesh, i)) {
      MeshFacet& kept = *fresh.ElemNew();
      kept = f;
      // The old indices point into an edge list that is about to be freed, so they are not carried
      // over.
      for (auto& e : kept.edgeIndices) e = 0;
      continue;
    }
    // Old corners first, then the new vertices on the three edges: with 100 old vertices, edge 7
    // has vertex 107.
    const std::int32_t points[6] = {f.corners[0], f.corners[1], f.corners[2], oldVertexCount + f.edgeIndices[0],
                                    oldVertexCount + f.edgeIndices[1], oldVertexCount + f.edgeIndices[2]};
    for (const auto& tri : kSplit) {
      MeshFacet& t = *fresh.ElemNew();
      t.cornerCount = 3;
      t.color = f.color;
      for (int k = 0; k < 3; ++k) t.corners[k] = points[tri[k]];
    }
  }
  mesh.facets = fresh;
}

}  // namespace

// The order of the steps is binding: marks first, then positions, maps and finally facets, because
// every step before the last reads the edge list or the old facets. False means that the edges
// could not be built, and no vertex has been moved.
bool LoopSubdivide(ObjectMesh& mesh) {
  if (mesh.edges.Count() == 0 && !mesh.BuildEdges()) return false;
  for (std::int32_t e = 0; e < mesh.edges.Count(); ++e) {
    const MeshEdge& edge = mesh.edges.At(e);
    if (edge.facetB >= 0) continue;
    mesh.vertices.At(edge.vertexA).flags |= kVertexBoundary;
    mesh.vertices.At(edge.vertexB).flags |= kVertexBoundary;
  }
  // Copied after the marking, since the boundary tests read the flags from this copy.
  const TVector<MeshVertex> old = mesh.vertices;
  mesh.vertices.Allocate(old.Count() + mesh.edges.Count());
  MoveEvenVertices(mesh, old);
  AddOddVertices(mesh, old);

  for (VertexMap* map : {mesh.AttributeMap(kMapNormal), mesh.AttributeMap(kMapTexture),
                         mesh.AttributeMap(kMapColour), mesh.AttributeMap(kMapBlur)})
    if (Follows(mesh, map)) SplitMapFacets(mesh, *map, SplitMapEdges(mesh, *map, map->values));
  for (std::int32_t i = 0; i < mesh.weightMaps.Count(); ++i)
    if (VertexMap* map = mesh.weightMaps.At(i); Follows(mesh, map))
      SplitMapFacets(mesh, *map, SplitMapEdges(mesh, *map, map->weights));

  SplitFacets(mesh, old.Count());
  // The edges describe the facets as they were before the split and no longer fit the mesh.
  mesh.edges.Free();
  // A mark left behind would make the vertex count as boundary in the next subdivision, even if it
  // lies inside.
  for (std::int32_t i = 0; i < mesh.vertices.Count(); ++i) mesh.vertices.At(i).flags &= ~kVertexBoundary;
  return true;
}
