/*
 * Computes vertex normals from facet normals so that edges sharper than a given angle stay hard.
 * MeshCalcVertexNormals rebuilds the normal map, collects the facets around a vertex and hands
 * that list to ClusterFacets, which splits it into groups whose normals lie pairwise within the
 * limit. A group then gets one weighted normal, and its facets' map corners are pointed at that
 * value. The mesh's own vertices and facets stay as they are; a sharp edge shows up as extra map
 * values.
 */
#include "animator/translators/mesh/mesh_normals.h"

#include <cmath>

#include "animator/translators/mesh/mesh_vector.h"

namespace {

// The smallest dot product of the facet's normal with the cluster's; 2 for
// an empty cluster.  Stops at the first one below the limit.
float SmallestDot(int facet, const std::list<int>& cluster, float cosLimit, const std::vector<MeshPoint3>& normals) {
  float smallest = 2.0f;
  for (int other : cluster) {
    smallest = std::min(smallest, Dot3(normals[facet], normals[other]));
    if (smallest < cosLimit) break;
  }
  return smallest;
}

bool FitsAny(int facet, const std::vector<std::list<int>>& clusters, float cosLimit,
             const std::vector<MeshPoint3>& normals) {
  for (const auto& c : clusters)
    if (SmallestDot(facet, c, cosLimit, normals) >= cosLimit) return true;
  return false;
}

// Moves every node that fits no cluster into a cluster of its own, until none is left.
void SeparateUnfitting(std::list<int>& facets, float cosLimit, const std::vector<MeshPoint3>& normals,
                       std::vector<std::list<int>>& clusters) {
  for (;;) {
    auto it = facets.begin();
    while (it != facets.end() && FitsAny(*it, clusters, cosLimit, normals)) ++it;
    if (it == facets.end()) return;
    clusters.push_back({*it});
    facets.erase(it);
  }
}

}  // namespace

// Seeds two clusters with the first pair of normals whose dot product is below cosLimit; with no
// such pair the whole list is one cluster. The other facets join greedily, best fit first. A fit
// is judged by the worst member, so a chain of gentle bends cannot join facets that differ too
// much.
int ClusterFacets(std::list<int>& facets, float cosLimit, const std::vector<MeshPoint3>& normals,
                  std::vector<std::list<int>>& clusters) {
  clusters.clear();
  bool paired = false;
  for (auto a = facets.begin(); a != facets.end() && !paired;) {
    auto b = std::next(a);
    while (b != facets.end() && Dot3(normals[*a], normals[*b]) >= cosLimit) ++b;
    if (b == facets.end()) {
      ++a;
      continue;
    }
    clusters.push_back({*b});
    clusters.push_back({*a});
    facets.erase(b);
    facets.erase(a);
    paired = true;
  }
  if (!paired) {
    clusters.push_back(std::move(facets));
    facets.clear();
    return 1;
  }
  if (facets.empty()) return static_cast<int>(clusters.size());
  SeparateUnfitting(facets, cosLimit, normals, clusters);
  while (!facets.empty()) {
    auto bestNode = facets.end();
    std::size_t bestCluster = 0;
    float bestValue = -3.0f;
    for (auto it = facets.begin(); it != facets.end(); ++it) {
      for (std::size_t c = 0; c < clusters.size(); ++c) {
        const float value = SmallestDot(*it, clusters[c], cosLimit, normals);
        if (value < cosLimit) continue;
        if (bestNode == facets.end() || value > bestValue) bestNode = it, bestCluster = c, bestValue = value;
        if (value > 0.99f) break;
      }
    }
    if (bestNode != facets.end()) {
      clusters[bestCluster].push_front(*bestNode);
      facets.erase(bestNode);
      // The cluster that just grew is stricter now, so a facet that fitted it before may fit
      // nothing and need its own cluster.
      if (!facets.empty()) SeparateUnfitting(facets, cosLimit, normals, clusters);
    } else {
      clusters.push_back({facets.front()});
      facets.pop_front();
    }
  }
  return static_cast<int>(clusters.size());
}

void MeshCalcVertexNormals(PolyMesh& mesh, float angle) {
  const float cosLimit = static_cast<float>(std::cos(angle * 3.141592653589793 / 180.0));
  // The map facets copy the mesh facets, so at first a corner's index is its vertex index and
  // value p belongs to vertex p.
  PointMap& normals = MeshMakePointMap(mesh, kNormalSlot, false);
  for (int i = 0; i < mesh.FacetCount(); ++i) {
    const MeshFacet& f = mesh.facets[i];
    if (f.count == 1 || f.count == 2)
      for (int k = 0; k < f.count; ++k) normals.values.at(f.v[k]) = {0, 0, -1};
  }
  std::vector<MeshPoint3> facetNormals;
  MeshFacetNormals(mesh, facetNormals);
  std::vector<std::list<int>> around(mesh.vertices.size());
  for (int j = 0; j < static_cast<int>(normals.facets.size()); ++j) {
    MapFacet& mf = normals.facets[j];
    if (mf.count > 4 || mf.count < 1) {
      mf.count = 0;
      continue;
    }
    if (mf.count < 3) continue;
    for (int k = 0; k < mf.count; ++k) around.at(mesh.facets[j].v[k]).push_front(j);
  }
  std::vector<std::list<int>> clusters;
  for (int p = 0; p < mesh.VertexCount(); ++p) {
    if (around[p].empty()) continue;
    const int m = ClusterFacets(around[p], cosLimit, facetNormals, clusters);
    int target = p;
    for (int k = 0; k < m; ++k) {
      MeshPoint3 sum{0, 0, 0};
      for (int b : clusters[k]) {
        const int c = MeshFacetCornerOf(mesh.facets[b], p);
        // The weight grows with the corner angle: 0.5 at 60 degrees, 0.9 at 90 degrees.
        sum = Add3(sum, Mul3(facetNormals[b], MeshCornerWeight(mesh, b, c)));
        normals.facets[b].idx[c] = target;
      }
      Normalize3(sum);
      normals.values[target] = sum;
      // The first cluster keeps slot p and the others append: if nothing was appended before,
      // vertex 5 of 8 with three clusters uses values 5, 8 and 9.
      if (k < m - 1) {
        normals.values.push_back({0, 0, 0});
        target = static_cast<int>(normals.values.size()) - 1;
      }
    }
  }
}
