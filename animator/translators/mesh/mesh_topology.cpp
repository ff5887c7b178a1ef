/*
 * Builds and cleans the connectivity of a PolyMesh: it welds vertices, builds the edge table,
 * labels connected pieces and drops unused or duplicate entries. MeshBuildEdges fills mesh.edges
 * and the e slots of the facets, and MeshSeamFree and MeshLabelPieces read them, so it has to run
 * first. MeshWeldVertices clears the table when it merges, which means welding belongs before the
 * build. Unused entries go by one pattern: compute a newIndex table, rewrite the corners, then
 * pack the list.
 */
#include "animator/translators/mesh/mesh_topology.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <new>
#include <numeric>
#include <stdexcept>

namespace {

constexpr float kCompactTolerance = 0.00001f;

const float* PositionOf(const MeshVertex& v) { return &v.x; }

bool SameVertexSet(const MeshFacet& a, const MeshFacet& b) {
  if (a.count != b.count) return false;
  for (int k = 0; k < a.count; ++k)
    if (MeshFacetCornerOf(b, a.v[k]) < 0) return false;
  return true;
}

// The used entries of a value list, renumbered in ascending order; false
// when every one is used.
bool Renumber(const std::vector<char>& used, std::vector<int>& newIndex) {
  // Used flags {1,0,1} give newIndex {0,-1,1} and true. When the answer is false the table is the
  // identity, so callers can leave their indices alone.
  newIndex.assign(used.size(), -1);
  int next = 0;
  for (std::size_t i = 0; i < used.size(); ++i)
    if (used[i]) newIndex[i] = next++;
  return next != static_cast<int>(used.size());
}

template <class V>
void CompactValues(std::vector<V>& values, const std::vector<int>& newIndex) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < values.size(); ++i)
    if (newIndex[i] >= 0) values[out++] = values[i];
  values.resize(out);
}

template <class V>
void RemoveUnusedValues(MeshMap<V>& map) {
  std::vector<char> used(map.values.size(), 0);
  for (const MapFacet& f : map.facets)
    for (int k = 0; k < f.count && k < 4; ++k) used.at(f.idx[k]) = 1;
  std::vector<int> newIndex;
  if (!Renumber(used, newIndex)) return;
  for (MapFacet& f : map.facets)
    for (int k = 0; k < f.count && k < 4; ++k) f.idx[k] = newIndex[f.idx[k]];
  CompactValues(map.values, newIndex);
}

// Exact duplicates merge; the distinct values ascending.
template <class V, class Less>
void MergeEqualValues(MeshMap<V>& map, Less less) {
  // Values {5,2,5} sort as indices 1, 0, 2, leaving distinct {2,5} and newIndex {1,0,1}. Two
  // values count as equal when neither is less than the other.
  std::vector<int> order(map.values.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(map.values[a], map.values[b]); });
  std::vector<int> newIndex(map.values.size());
  std::vector<V> distinct;
  for (int i : order) {
    if (distinct.empty() || less(distinct.back(), map.values[i])) distinct.push_back(map.values[i]);
    newIndex[i] = static_cast<int>(distinct.size()) - 1;
  }
  for (MapFacet& f : map.facets)
    for (int k = 0; k < f.count && k < 4; ++k) f.idx[k] = newIndex.at(f.idx[k]);
  map.values = std::move(distinct);
}

bool PointValueLess(const MeshPoint3& a, const MeshPoint3& b) { return PointLess(a.data(), b.data()); }

// Merges normals per position rather than over the whole map: corners are sorted by position, then
// normal, and a corner opens a new value when either is not nearly equal to the run's first entry.
// Comparing with the first entry keeps small differences from adding up. Values no corner uses
// drop out, since the list is rebuilt from corners.
void CompactNormals(const PolyMesh& mesh, PointMap& map) {
  if (map.facets.size() != mesh.facets.size())
    std::printf("%ld, %ld\n", static_cast<long>(mesh.facets.size()), static_cast<long>(map.facets.size()));
  struct Entry {
    MeshPoint3 position;
    MeshPoint3 normal;
    int facet;
    int corner;
  };
  std::vector<Entry> entries;
  for (int i = 0; i < mesh.FacetCount(); ++i) {
    const MeshFacet& f = mesh.facets[i];
    const MapFacet& mf = map.facets.at(i);
    for (int k = 0; k < f.count && k < 4; ++k) {
      const MeshVertex& v = mesh.vertices.at(f.v[k]);
      entries.push_back({{v.x, v.y, v.z}, map.values.at(mf.idx[k]), i, k});
    }
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (PointValueLess(a.position, b.position)) return true;
    if (PointValueLess(b.position, a.position)) return false;
    return PointValueLess(a.normal, b.normal);
  });
  std::vector<MeshPoint3> values;
  const Entry* first = nullptr;
  for (const Entry& e : entries) {
    if (!first || !Vector3NearlyEqual(e.position.data(), first->position.data(), kCompactTolerance) ||
        !Vector3NearlyEqual(e.normal.data(), first->normal.data(), kCompactTolerance)) {
      first = &e;
      values.push_back(e.normal);
    }
    map.facets[e.facet].idx[e.corner] = static_cast<int>(values.size()) - 1;
  }
  map.values = std::move(values);
}

}  // namespace

// Compares a vertex with the first of its sorted run, so with tolerance 1 the x values 0, 0.6 and
// 1.2 give a run of two and a new run at 1.2. Map facets are untouched because they index their
// own values. A facet may end up naming one vertex twice.
bool MeshWeldVertices(PolyMesh& mesh, float tolerance, std::vector<int>* keptOut) {
  const int n = mesh.VertexCount();
  if (keptOut) keptOut->clear();
  if (n == 0) return true;
  std::vector<int> sorted(n);
  std::iota(sorted.begin(), sorted.end(), 0);
  std::sort(sorted.begin(), sorted.end(),
            [&](int a, int b) { return PointLess(PositionOf(mesh.vertices[a]), PositionOf(mesh.vertices[b])); });
  std::vector<int> keeper(n);
  std::iota(keeper.begin(), keeper.end(), 0);
  bool merged = false;
  for (int start = 0; start < n;) {
    const float* first = PositionOf(mesh.vertices[sorted[start]]);
    int end = start + 1;
    while (end < n && Vector3NearlyEqual(PositionOf(mesh.vertices[sorted[end]]), first, tolerance)) ++end;
    if (end - start > 1) {
      const int low = *std::min_element(sorted.begin() + start, sorted.begin() + end);
      for (int i = start; i < end; ++i) {
        if (sorted[i] == low) continue;
        keeper[sorted[i]] = low;
        mesh.vertices[sorted[i]].flags |= kVertexMerged;
        merged = true;
      }
    }
    start = end;
  }
  if (!merged) {
    if (keptOut) keptOut->resize(n), std::iota(keptOut->begin(), keptOut->end(), 0);
    return true;
  }
  std::vector<int> newIndex(n, -1);
  int next = 0;
  for (int i = 0; i < n; ++i) {
    if (keeper[i] == i) {
      newIndex[i] = next++;
      if (keptOut) keptOut->push_back(i);
    }
  }
  for (int i = 0; i < n; ++i)
    if (keeper[i] != i) newIndex[i] = newIndex[keeper[i]];
  for (MeshFacet& f : mesh.facets)
    for (int k = 0; k < f.count && k < 4; ++k)
      if (f.v[k] >= 0 && f.v[k] < n) f.v[k] = newIndex[f.v[k]];
  // Removal goes by the flag while the numbering goes by keeper, so the two agree only if no
  // vertex arrives with kVertexMerged set.
  std::erase_if(mesh.vertices, [](const MeshVertex& v) { return (v.flags & kVertexMerged) != 0; });
  mesh.edges.clear();
  return true;
}

namespace {

// +1 when the corner at `to` follows the one at `from`, -1 when it precedes
// it (cyclically), 0 when they are not neighbours.
int EdgeDirection(int from, int to, int count) {
  // With count 4, corner 3 to corner 0 gives (0 - 3 + 4) % 4 = 1, so the step over the end counts
  // as forward.
  if ((to - from + count) % count == 1) return 1;
  if ((from - to + count) % count == 1) return -1;
  return 0;
}

}  // namespace

// True when the facets run along their shared edge in opposite directions, as neighbours facing
// the same way do. Facets {0,1,2} and {2,1,3} share 1 and 2, forward in the first and backward in
// the second, so the answer is true. Fewer than two shared vertices give false.
bool MeshWindingOpposite(const PolyMesh& mesh, int i, int j) {
  const MeshFacet& a = mesh.facets.at(i);
  const MeshFacet& b = mesh.facets.at(j);
  int pi1 = -1, pj1 = -1;
  for (int k = 0; k < a.count && k < 4; ++k) {
    const int c = MeshFacetCornerOf(b, a.v[k]);
    if (c < 0) continue;
    if (pi1 < 0) {
      pi1 = k;
      pj1 = c;
      continue;
    }
    // The shared edge's direction in each facet, taken cyclically: an edge
    // through the last and the first corner runs backwards in plain corner
    // numbers though the facets agree.
    const int di = EdgeDirection(pi1, k, a.count), dj = EdgeDirection(pj1, c, b.count);
    if (di && dj) return di != dj;
    return (k - pi1) != (c - pj1);
  }
  return false;
}

// The facet must belong to the edge; for another one this answers facet[0].
int MeshEdgeOtherFacet(const MeshEdge& edge, int facet) {
  return edge.facet[0] == facet ? edge.facet[1] : edge.facet[0];
}

// Keeps a linked list per vertex, with head and next as indices into entries, since the vector
// moves when it grows. An edge is entered under both ends, so a later facet finds it whichever way
// it runs. False means memory ran out and the table is incomplete; a corner index outside the
// vertices throws out_of_range, which is not caught here.
bool MeshBuildEdges(PolyMesh& mesh, int* sharedCount) {
  mesh.edges.clear();
  if (sharedCount) *sharedCount = 0;
  struct Entry {
    int edge;
    int next;
    int other;
  };
  try {
    std::vector<int> head(mesh.vertices.size(), -1);
    std::vector<Entry> entries;
    const auto newEdge = [&](int a, int b, int facet) {
      MeshEdge e;
      e.vertex[0] = a;
      e.vertex[1] = b;
      e.facet[0] = facet;
      mesh.edges.push_back(e);
      const int id = static_cast<int>(mesh.edges.size()) - 1;
      entries.push_back({id, head[b], a});
      head[b] = static_cast<int>(entries.size()) - 1;
      return id;
    };
    for (int fi = 0; fi < mesh.FacetCount(); ++fi) {
      const int count = mesh.facets[fi].count;
      if (count < 3) continue;
      for (int k = 0; k < count; ++k) {
        const MeshFacet& f = mesh.facets[fi];
        const int a = f.v[k], b = f.v[(k + 1) % count];
        if (a < 0 || b < 0 || a >= static_cast<int>(head.size()) || b >= static_cast<int>(head.size()))
          throw std::out_of_range("MeshBuildEdges: vertex index");
        // The edge stays -1 until the search is over, which keeps this entry from matching itself
        // when a equals b.
        entries.push_back({-1, head[a], b});
        head[a] = static_cast<int>(entries.size()) - 1;
        const int mine = head[a];
        int taken = -1;
        for (int x = head[b]; x >= 0 && taken < 0; x = entries[x].next) {
          const Entry& entry = entries[x];
          if (entry.other != a || entry.edge < 0) continue;
          const MeshEdge& e = mesh.edges[entry.edge];
          // A facet on the same vertex set, such as the back of a double-sided polygon, is not a
          // neighbour; the two sides get separate edges.
          if (SameVertexSet(mesh.facets[e.facet[0]], f)) continue;
          if (e.facet[1] >= 0 && SameVertexSet(mesh.facets[e.facet[1]], f)) continue;
          taken = entry.edge;
        }
        if (taken < 0) {
          taken = newEdge(a, b, fi);
        } else if (mesh.edges[taken].facet[1] < 0) {
          mesh.edges[taken].facet[1] = fi;
        } else {
          if (sharedCount) ++*sharedCount;
          MeshEdge& e = mesh.edges[taken];
          int displaced = -1;
          // The two facets already here run the same way, so a third running against them makes a
          // better pair: it takes one side, and the displaced facet moves to a new edge of its
          // own.
          if (!MeshWindingOpposite(mesh, e.facet[0], e.facet[1])) {
            for (int side = 0; side < 2 && displaced < 0; ++side)
              if (MeshWindingOpposite(mesh, fi, e.facet[side])) {
                displaced = e.facet[side];
                e.facet[side] = fi;
              }
          }
          const int old = taken;
          taken = newEdge(a, b, displaced >= 0 ? displaced : fi);
          // The displaced facet now reaches the new edge through its own slot.
          if (displaced >= 0)
            for (int s = 0; s < 4; ++s)
              if (mesh.facets[displaced].e[s] == old) mesh.facets[displaced].e[s] = taken;
          if (displaced >= 0) {
            entries[mine].edge = old;
            mesh.facets[fi].e[k] = old;
            continue;
          }
        }
        entries[mine].edge = taken;
        mesh.facets[fi].e[k] = taken;
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Asks whether both facets use the same map values at the two ends of the edge. A border edge, a
// null map or an end vertex missing from a facet gives false.
bool MeshSeamFree(const PolyMesh& mesh, int edge, const PointMap* map) {
  const MeshEdge& e = mesh.edges.at(edge);
  if (e.facet[1] < 0 || !map) return false;
  int values[2][2];
  for (int s = 0; s < 2; ++s) {
    const MeshFacet& f = mesh.facets.at(e.facet[s]);
    const MapFacet& mf = map->facets.at(e.facet[s]);
    for (int v = 0; v < 2; ++v) {
      const int c = MeshFacetCornerOf(f, e.vertex[v]);
      if (c < 0) return false;
      values[s][v] = mf.idx[c];
    }
  }
  return (values[0][0] == values[1][0] && values[0][1] == values[1][1]) ||
         (values[0][0] == values[1][1] && values[0][1] == values[1][0]);
}

int MeshLabelPieces(const PolyMesh& mesh, std::vector<int>& pieceOfFacet, bool bySeams) {
  pieceOfFacet.assign(mesh.facets.size(), 0);
  const PointMap* normals = MeshGetMap(mesh, mesh.pointMaps, kNormalSlot);
  int pieces = 0;
  try {
    std::deque<int> queue;
    for (int s = 0; s < mesh.FacetCount(); ++s) {
      if (mesh.facets[s].count < 3 || pieceOfFacet[s]) continue;
      // Labelling a facet when it is queued, not when it is taken out, keeps it from being queued
      // twice.
      pieceOfFacet[s] = ++pieces;
      queue.push_back(s);
      while (!queue.empty()) {
        const int x = queue.front();
        queue.pop_front();
        const MeshFacet& f = mesh.facets[x];
        for (int k = 0; k < f.count && k < 4; ++k) {
          const MeshEdge& e = mesh.edges.at(f.e[k]);
          // With bySeams and no normal map, each facet of three or more corners becomes its own
          // piece, as MeshSeamFree refuses a null map.
          const bool allowed = bySeams ? MeshSeamFree(mesh, f.e[k], normals) : e.facet[1] >= 0;
          if (!allowed) continue;
          const int g = MeshEdgeOtherFacet(e, x);
          if (g < 0 || pieceOfFacet.at(g)) continue;
          pieceOfFacet[g] = pieces;
          queue.push_back(g);
        }
      }
    }
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return pieces;
}

int MeshRemoveOrphans(PolyMesh& mesh) {
  std::vector<char> used(mesh.vertices.size(), 0);
  for (const MeshFacet& f : mesh.facets)
    for (int k = 0; k < f.count && k < 4; ++k) used.at(f.v[k]) = 1;
  std::vector<int> newIndex;
  int removed = 0;
  if (Renumber(used, newIndex)) {
    for (MeshFacet& f : mesh.facets)
      for (int k = 0; k < f.count && k < 4; ++k) f.v[k] = newIndex[f.v[k]];
    const std::size_t before = mesh.vertices.size();
    CompactValues(mesh.vertices, newIndex);
    removed = static_cast<int>(before - mesh.vertices.size());
  }
  // Maps number their values separately from the vertices, so they are cleaned even when no vertex
  // was removed.
  ForEachMap(mesh, [](auto& map) { RemoveUnusedValues(map); });
  return removed;
}

void MeshCompactMaps(PolyMesh& mesh) {
  // Starts at 1 because slot 0 holds the normals, which CompactNormals merges by position and with
  // a tolerance instead of by exact value.
  for (std::size_t s = 1; s < mesh.pointMaps.size(); ++s)
    if (mesh.pointMaps[s]) MergeEqualValues(*mesh.pointMaps[s], PointValueLess);
  if (!mesh.pointMaps.empty() && mesh.pointMaps[kNormalSlot]) CompactNormals(mesh, *mesh.pointMaps[kNormalSlot]);
  for (auto& m : mesh.weightMaps)
    if (m) MergeEqualValues(*m, [](float a, float b) { return a < b; });
  for (auto& m : mesh.colorMaps)
    if (m) MergeEqualValues(*m, [](std::uint32_t a, std::uint32_t b) { return a < b; });
}
