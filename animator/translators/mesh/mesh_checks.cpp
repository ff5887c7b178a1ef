/*
 * Finds and repairs faulty facets in a working mesh: collapsed, concave, bent, repeated or wrongly
 * wound ones. Facets to be dropped are first flagged with kFacetMarked and then removed in one go,
 * so each check clears old marks before setting its own. Point maps run parallel to the facet
 * list, and a change to a facet's corners has to be repeated in every map or the attributes slip
 * to other corners. Facets refer to edges by index, so splitting a quad discards the edge table,
 * and MeshFixWinding builds it again when it is empty.
 */
#include "animator/translators/mesh/mesh_checks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <numeric>

#include "animator/translators/mesh/mesh_topology.h"
#include "animator/translators/mesh/mesh_vector.h"

namespace {

constexpr float kCoincident = 0.00001f;
constexpr float kNonPlanar = 0.000005f;

MeshPoint3 Position(const PolyMesh& mesh, int vertex) {
  const MeshVertex& v = mesh.vertices.at(vertex);
  return {v.x, v.y, v.z};
}

// Closes the gap at k; the slot just past the new count keeps its old value.
template <class Slot>
void RemoveCorner(Slot* slots, std::int32_t& count, int k) {
  for (int j = k; j + 1 < count; ++j) slots[j] = slots[j + 1];
  --count;
}

template <class Slot>
void RotateByOne(Slot* slots, int count) {
  std::rotate(slots, slots + 1, slots + count);
}

// Triangles (c, c+1, c+2) and (c+2, c+3, c) of a quad, modulo 4.
template <class Slot>
void SplitSlots(Slot* slots, Slot* second, int c, Slot last) {
  // Copied first because slots is overwritten before second is filled. With c = 1, corners A B C D
  // give B C D and D A B, cut along B-D and both running in the quad's direction.
  const Slot s[4] = {slots[0], slots[1], slots[2], slots[3]};
  slots[0] = s[c], slots[1] = s[(c + 1) % 4], slots[2] = s[(c + 2) % 4], slots[3] = last;
  second[0] = s[(c + 2) % 4], second[1] = s[(c + 3) % 4], second[2] = s[c], second[3] = last;
}

// The first triangle stays at i and the second goes to the end, in the mesh and its maps alike, so
// existing facet indices stay valid. References into mesh.facets do not survive the call, as
// push_back may reallocate.
void SplitQuadAt(PolyMesh& mesh, int i, int c) {
  MeshFacet copy = mesh.facets[i];
  SplitSlots(mesh.facets[i].v, copy.v, c, -1);
  mesh.facets[i].count = copy.count = 3;
  std::fill(std::begin(copy.e), std::end(copy.e), -1);
  std::fill(std::begin(mesh.facets[i].e), std::end(mesh.facets[i].e), -1);
  mesh.facets.push_back(copy);
  ForEachMap(mesh, [&](auto& map) {
    if (static_cast<std::size_t>(i) >= map.facets.size()) return;
    MapFacet second = map.facets[i];
    SplitSlots(map.facets[i].idx, second.idx, c, -1);
    map.facets[i].count = second.count = 3;
    map.facets.push_back(second);
  });
  // Both triangles now have -1 as edge indices, and the old table still describes the quad.
  mesh.edges.clear();
}

}  // namespace

// Takes the first quad whose four corners coincide out of the mesh and keeps its corner data in
// mesh.frame. The texture map must already have one entry per facet, as it is indexed without a
// check; MeshCheckTexCoords sees to that.
void MeshSetAsideFrameQuad(PolyMesh& mesh) {
  mesh.frame.present = false;
  const PointMap* tex = MeshGetMap(mesh, mesh.pointMaps, kTexCoordSlot);
  if (!tex) return;
  for (int i = 0; i < mesh.FacetCount(); ++i) {
    if (tex->facets[i].count != 4 || mesh.facets[i].count != 4) continue;
    const MeshFacet& f = mesh.facets[i];
    bool collapsed = true;
    for (int k = 0; k < 4 && collapsed; ++k)
      collapsed = Length3(Sub3(Position(mesh, f.v[k]), Position(mesh, f.v[(k + 1) % 4]))) <= kCoincident;
    if (!collapsed) continue;
    const PointMap* normals = MeshGetMap(mesh, mesh.pointMaps, kNormalSlot);
    for (int k = 0; k < 4; ++k) {
      mesh.frame.position[k] = Position(mesh, f.v[k]);
      mesh.frame.normal[k] = normals ? normals->values.at(normals->facets[i].idx[k]) : MeshPoint3{0, 0, -1};
      mesh.frame.texCoord[k] = tex->values.at(tex->facets[i].idx[k]);
    }
    mesh.frame.present = true;
    mesh.frame.color = f.color;
    // Leftover marks would take other facets along with the quad.
    for (auto& m : mesh.facets) m.flags &= ~kFacetMarked;
    mesh.facets[i].flags |= kFacetMarked;
    MeshRemoveMarkedFacets(mesh);
    // Removal changes the facet list, so the loop cannot go on with i.
    return;
  }
}

// Counts facets whose corners all have the same coordinate, plus surplus map entries, and fits the
// map to the mesh. For 12 facets and 10 entries, two are added, both pointing at one new value (0,
// 0, 0). The scan runs first, so these added entries are not counted as collapsed.
int MeshCheckTexCoords(PolyMesh& mesh, int slot) {
  if (slot < 0 || slot >= static_cast<int>(mesh.pointMaps.size()) || !mesh.pointMaps[slot]) return 0;
  PointMap& map = *mesh.pointMaps[slot];
  int faulty = 0;
  for (const MapFacet& f : map.facets) {
    if (f.count < 3 || f.count > 4) continue;
    bool same = true;
    // Values are compared, not indices, as different indices can hold equal coordinates.
    for (int k = 1; k < f.count && same; ++k) same = map.values.at(f.idx[k]) == map.values.at(f.idx[0]);
    faulty += same ? 1 : 0;
  }
  const std::size_t n = mesh.facets.size();
  if (map.facets.size() > n) {
    faulty += static_cast<int>(map.facets.size() - n);
    map.facets.resize(n);
  } else if (map.facets.size() < n) {
    map.values.push_back({0, 0, 0});
    const int zero = static_cast<int>(map.values.size()) - 1;
    for (std::size_t i = map.facets.size(); i < n; ++i) {
      MapFacet f;
      f.count = mesh.facets[i].count;
      std::fill(std::begin(f.idx), std::end(f.idx), zero);
      map.facets.push_back(f);
    }
  }
  return faulty;
}

void MeshBreakQuads(PolyMesh& mesh, bool breakNonPlanar, int& concaveCount, int& nonPlanarCount) {
  concaveCount = nonPlanarCount = 0;
  // Fixed before the loop, because each split appends a triangle.
  const int present = mesh.FacetCount();
  for (int i = 0; i < present; ++i) {
    if (mesh.facets[i].count != 4) continue;
    MeshPoint3 n[4];
    bool formed = true;
    // The call stands left of && so that all four normals are computed even after one fails.
    for (int k = 0; k < 4; ++k) formed = MeshCornerNormal(mesh, i, k, n[k]) && formed;
    if (!formed) {
      // A quad lacking a corner normal cannot be judged; it is split at corner 0 and added to
      // neither count.
      SplitQuadAt(mesh, i, 0);
      continue;
    }
    static constexpr int kPairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    float smallest = 2.0f;
    int votes[4] = {0, 0, 0, 0};
    int best = 0, split = 0;
    for (const auto& p : kPairs) {
      const float d = Dot3(n[p[0]], n[p[1]]);
      smallest = std::min(smallest, d);
      if (d >= 0) continue;
      // Each opposed pair votes for both its corners, and the reflex corner collects the most. If
      // only corner 2 points the other way, pairs 0-2, 1-2 and 2-3 give it three votes and the
      // others one each. Cutting from there keeps the diagonal inside the quad.
      for (int j : p)
        if (++votes[j] > best) best = votes[j], split = j;
    }
    if (smallest < 0) {
      ++concaveCount;
      SplitQuadAt(mesh, i, split);
      continue;
    }
    const MeshFacet& f = mesh.facets[i];
    // Measures how far corners 0 and 3 are apart along the normal at corner 1.
    if (breakNonPlanar && std::fabs(Dot3(n[1], Sub3(Position(mesh, f.v[0]), Position(mesh, f.v[3])))) > kNonPlanar) {
      ++nonPlanarCount;
      SplitQuadAt(mesh, i, 0);
    }
  }
}

// Returns the number of facets removed. The repeated and coincident counts are per corner fault,
// so one facet can add several, and a quad repaired into a triangle raises them without being
// removed.
int MeshCheckPlanar(PolyMesh& mesh, bool weldOn, int& coincidentCount, int& repeatedCount, int& degenerateCount) {
  coincidentCount = repeatedCount = degenerateCount = 0;
  for (MeshFacet& f : mesh.facets) f.flags &= ~kFacetMarked;
  for (int i = 0; i < mesh.FacetCount(); ++i) {
    MeshFacet& f = mesh.facets[i];
    if (f.count <= 2) continue;
    // k moves on only past a good corner, so the one that slides into its place is tested too.
    // Corners 5 5 5 9 become 5 5 9, fail again at k = 0, and the facet is marked because a
    // triangle has no corner to spare.
    for (int k = 0; k < f.count && !(f.flags & kFacetMarked);) {
      const int a = f.v[k], b = f.v[(k + 1) % f.count];
      bool fault = false;
      if (a == b) {
        ++repeatedCount;
        fault = true;
      } else if (weldOn && Vector3NearlyEqual(Position(mesh, a).data(), Position(mesh, b).data(), kCoincident)) {
        ++coincidentCount;
        fault = true;
      }
      if (!fault) {
        ++k;
        continue;
      }
      if (f.count < 4) {
        f.flags |= kFacetMarked;
        break;
      }
      RemoveCorner(f.v, f.count, k);
      f.v[3] = 0;
      ForEachMap(mesh, [&](auto& map) {
        if (static_cast<std::size_t>(i) >= map.facets.size()) return;
        MapFacet& mf = map.facets[i];
        if (mf.count == 4) RemoveCorner(mf.idx, mf.count, k);
      });
    }
    if (f.flags & kFacetMarked) continue;
    MeshPoint3 n;
    if (MeshCornerNormal(mesh, i, 1, n)) continue;
    if (f.count == 4) {
      // Three corners in line can spoil the normal at corner 1 of a usable quad. Rotating brings
      // the old corner 2 there for a second try without changing the outline, and the maps must
      // turn with it.
      RotateByOne(f.v, 4);
      ForEachMap(mesh, [&](auto& map) {
        if (static_cast<std::size_t>(i) < map.facets.size() && map.facets[i].count == 4)
          RotateByOne(map.facets[i].idx, 4);
      });
      if (MeshCornerNormal(mesh, i, 1, n)) continue;
    }
    ++degenerateCount;
    f.flags |= kFacetMarked;
  }
  const int removed = MeshRemoveMarkedFacets(mesh);
  // Vertices used only by the removed facets would otherwise stay behind.
  if (removed) MeshRemoveOrphans(mesh);
  return removed;
}

// Facets with the same set of vertices count as copies whatever their winding or starting corner,
// and the lowest index is kept. Facets 2 (4 7 9) and 6 (9 7 4) both get the key 9 7 4 -1, so 6
// goes. No vertex is orphaned, since the kept facet uses the same ones.
int MeshRemoveDoubleSided(PolyMesh& mesh) {
  struct Entry {
    int facet;
    std::array<int, 4> key;
  };
  std::vector<Entry> entries;
  for (int i = 0; i < mesh.FacetCount(); ++i) {
    mesh.facets[i].flags &= ~kFacetMarked;
    const MeshFacet& f = mesh.facets[i];
    if (f.count <= 2) continue;
    Entry e{i, {-1, -1, -1, -1}};
    std::copy(f.v, f.v + std::min(f.count, 4), e.key.begin());
    std::sort(e.key.begin(), e.key.begin() + std::min(f.count, 4), std::greater<int>());
    entries.push_back(e);
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.key != b.key) return a.key > b.key;
    return a.facet < b.facet;
  });
  for (std::size_t i = 1; i < entries.size(); ++i)
    if (entries[i].key == entries[i - 1].key) mesh.facets[entries[i].facet].flags |= kFacetMarked;
  return MeshRemoveMarkedFacets(mesh);
}

// Corner normals are summed, not averaged, as only the sign of the dot product matters. Zero
// counts as agreement.
bool MeshNormalAgrees(const PolyMesh& mesh, int facet, const PointMap& normals) {
  const MapFacet& mf = normals.facets.at(facet);
  MeshPoint3 sum{0, 0, 0};
  for (int k = 0; k < mf.count && k < 4; ++k) sum = Add3(sum, normals.values.at(mf.idx[k]));
  MeshPoint3 n;
  MeshFacetNormalSum(mesh, facet, n);
  return Dot3(sum, n) >= 0;
}

// Returns -1 if the edges cannot be built, and 0 if there are fewer than two patches, even when
// the whole mesh was reversed. sharedCount is passed on only when the edges are built here; with a
// table already present it keeps its old value.
int MeshFixWinding(PolyMesh& mesh, bool useNormals, int& sharedCount) {
  if (mesh.edges.empty() && !MeshBuildEdges(mesh, &sharedCount)) return -1;
  const PointMap* normals = useNormals ? MeshGetMap(mesh, mesh.pointMaps, kNormalSlot) : nullptr;
  const int n = mesh.FacetCount();
  std::vector<int> patch(n, 0), flip(n, 0), sizes;
  std::deque<int> queue;
  const auto neighbours = [&](int x, auto&& visit) {
    const MeshFacet& f = mesh.facets[x];
    for (int k = 0; k < f.count && k < 4; ++k) {
      const int g = MeshEdgeOtherFacet(mesh.edges.at(f.e[k]), x);
      if (g >= 0) visit(g);
    }
  };
  // Numbers the patches from 1, leaving 0 for facets not yet reached. A patch grows only across
  // edges whose two facets already agree in winding, so nothing is reversed in this pass.
  for (int s = 0; s < n; ++s) {
    if (mesh.facets[s].count < 3 || patch[s]) continue;
    sizes.push_back(0);
    const int number = static_cast<int>(sizes.size());
    patch[s] = number;
    queue.push_back(s);
    while (!queue.empty()) {
      const int x = queue.front();
      queue.pop_front();
      ++sizes.back();
      neighbours(x, [&](int g) {
        if (patch[g] || !MeshWindingOpposite(mesh, x, g)) return;
        patch[g] = number;
        queue.push_back(g);
      });
    }
  }
  int result = 0;
  if (sizes.size() < 2) {
    if (normals) {
      int disagree = 0;
      for (int i = 0; i < n; ++i) disagree += MeshNormalAgrees(mesh, i, *normals) ? 0 : 1;
      // With a single patch the facets agree among themselves, and only the imported normals can
      // show that all face the wrong way. It takes more than half: 6 of 10, not 5.
      if (disagree > n / 2) MeshReverseFacets(mesh);
    }
    return 0;
  }
  for (;;) {
    const auto largest = std::max_element(sizes.begin(), sizes.end());
    if (*largest == 0) break;
    const int p = static_cast<int>(largest - sizes.begin()) + 1;
    *largest = 0;
    for (int s = 0; s < n; ++s) {
      if (mesh.facets[s].count < 3 || (mesh.facets[s].flags & kFacetVisited)) continue;
      mesh.facets[s].flags |= kFacetVisited;
      queue.push_back(s);
      int counted = 0, disagreeing = 0;
      while (!queue.empty()) {
        const int x = queue.front();
        queue.pop_front();
        ++counted;
        if (normals && !MeshNormalAgrees(mesh, x, *normals)) ++disagreeing;
        neighbours(x, [&](int g) {
          if (mesh.facets[g].flags & kFacetVisited) return;
          mesh.facets[g].flags |= kFacetVisited;
          queue.push_back(g);
          // g is turned before it leaves the queue, so its own neighbours are compared with the
          // corrected winding.
          if (!MeshWindingOpposite(mesh, x, g)) {
            MeshReverseFacetCorners(mesh.facets[g]);
            // Keeps parity: a facet turned twice is back where it started, and its map entries
            // must then stay as they are.
            flip[g] ^= 1;
            ++result;
          }
        });
      }
      if (disagreeing > counted / 2)
        for (int i = 0; i < n; ++i)
          if (patch[i] == p) MeshReverseFacetCorners(mesh.facets[i]), flip[i] ^= 1;
    }
  }
  // Only facet corners were reversed so far. The maps follow once, by final parity, so that
  // attributes stay with their vertices.
  if (std::find(flip.begin(), flip.end(), 1) != flip.end())
    ForEachMap(mesh, [&](auto& map) {
      for (int i = 0; i < n && i < static_cast<int>(map.facets.size()); ++i)
        if (flip[i]) MapFacetReverse(map.facets[i]);
    });
  // The flag is left clear because the next call takes a set one as already handled.
  for (MeshFacet& f : mesh.facets) f.flags &= ~kFacetVisited;
  return result;
}
