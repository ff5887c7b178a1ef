// The simulated objects' common base: topology and the collision-mesh
// operations it serves.  The calls to the shell are in
// veltrix_object_host.cpp, so that the objects' type information (which the
// integrator and the record reach) brings no shell services with it.
#include "plugins/cloth/engine/veltrix_object.h"

#include "plugins/cloth/engine/engine_services.h"
#include "plugins/cloth/veltrix_tag.h"

// Makes EdgeCount() and FaceCount() zero but leaves vertexCount_ as it was; Attach resets that
// itself.
void VeltrixObject::ReleaseTopology() {
  edges_.clear();
  edges_.shrink_to_fit();
  faces_.clear();
  faces_.shrink_to_fit();
}

// An object without an owner has nowhere to record the error, and the call does nothing.
void VeltrixObject::KeepRunError(std::int32_t e) {
  if (owner_ && owner_->runState >= 0) owner_->runState = e;
}

void VeltrixObject::WriteHostPositions(CMeshTW* entry, const Matrix34* m, std::int32_t count,
                                       const std::function<Vec3(std::int32_t)>& positionOf) {
  TVector<MeshVertex>& host = entry->mesh.vertices;
  // The smaller count bounds the loop, so neither the host's vertices nor positionOf is asked for
  // an index it lacks.
  const std::int32_t n = host.Count() < count ? host.Count() : count;
  for (std::int32_t i = 0; i < n; ++i) {
    const Vec3 p = m->Apply(positionOf(i));
    host.At(i).x = p.x;
    host.At(i).y = p.y;
    host.At(i).z = p.z;
  }
}

// The index is not checked here; it must lie between 0 and EdgeCount() - 1.
void VeltrixObject::GetEdge(std::int32_t e, std::int32_t out[2]) {
  out[0] = edges_[std::size_t(e)].a;
  out[1] = edges_[std::size_t(e)].b;
}

void VeltrixObject::GetFace(std::int32_t f, std::int32_t out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = faces_[std::size_t(f)].v[k];
}

// Finds shared edges in a single pass over the facets. Every edge is filed under its lower vertex:
// head holds the start of that vertex's chain in links, and each link carries the higher vertex as
// key. Looking up edge 9-4 thus walks only the chain of vertex 4. The finished list replaces the
// object's edges.
void BuildEdgeList(const CMeshTW& entry, VeltrixObject& object) {
  const TVector<MeshFacet>& facets = entry.mesh.facets;
  const std::int32_t n = facets.Count();
  const std::int32_t vertexCount = entry.mesh.vertices.Count();
  struct Link {
    std::int32_t key, edge, next;
  };
  std::vector<EdgeRecord> records;
  records.reserve(std::size_t(3) * std::size_t(n));
  std::vector<Link> links;
  links.reserve(records.capacity());
  std::vector<std::int32_t> head(std::size_t(vertexCount), -1);
  // For each vertex, the vertex at which a collapsed edge opposite it sits, or -1. The last loop
  // uses it to complete collapsed edges.
  std::vector<std::int32_t> mark(std::size_t(vertexCount), -1);
  // Corner indices come from the shell's import and stay below the count;
  // a facet naming a vertex outside it is left out rather than trusted.
  const auto valid = [&](std::int32_t v) { return v >= 0 && v < vertexCount; };
  // Passes over records that already have two faces, which is why a third facet on an edge gets a
  // new record. A chain ends at -1.
  const auto find = [&](std::int32_t from, std::int32_t key) -> EdgeRecord* {
    for (std::int32_t l = head[std::size_t(from)]; l >= 0; l = links[std::size_t(l)].next)
      if (links[std::size_t(l)].key == key && records[std::size_t(links[std::size_t(l)].edge)].faceCount < 2)
        return &records[std::size_t(links[std::size_t(l)].edge)];
    return nullptr;
  };
  for (std::int32_t f = n - 1; f >= 0; --f) {
    const MeshFacet& facet = facets.At(f);
    const std::int32_t c = facet.cornerCount > 0 ? facet.cornerCount : 1;
    // Corner numbers wrap at the facet's corner count, so a two-corner facet (5, 9) is read as the
    // triangle 5, 9, 5. Of a facet with four corners only the first three are used.
    const auto corner = [&](std::int32_t k) { return facet.corners[k % c]; };
    if (!valid(corner(0)) || !valid(corner(1)) || !valid(corner(2))) continue;
    for (std::int32_t k = 0; k < 3; ++k) {
      const std::int32_t k1 = k == 2 ? 0 : k + 1;
      const std::int32_t o = corner((k + 2) % 3);
      const std::int32_t p = corner(k), q = corner(k1);
      const std::int32_t lo = p < q ? p : q, hi = p < q ? q : p;
      // The edge has both ends on one vertex, as 5-5 in the triangle 5, 9, 5; here mark[9] becomes
      // 5.
      if (p == q) mark[std::size_t(o)] = p;
      // Second facet on this edge: it fills side B and leaves a and b in the direction of the
      // facet that made the record.
      if (EdgeRecord* r = find(lo, hi)) {
        r->faceB = f;
        r->cornerB = k;
        r->oppositeB = o;
        ++r->faceCount;
        continue;
      }
      EdgeRecord r;
      r.a = p;
      r.b = q;
      r.faceA = f;
      r.cornerA = k;
      r.cornerB = -1;
      r.oppositeA = o;
      r.faceCount = 1;
      records.push_back(r);
      // The new link goes to the front of the chain, so it must take the old head before head is
      // overwritten.
      links.push_back({hi, std::int32_t(records.size()) - 1, head[std::size_t(lo)]});
      head[std::size_t(lo)] = std::int32_t(links.size()) - 1;
    }
  }
  for (std::int32_t v = vertexCount - 1; v >= 0; --v) {
    if (mark[std::size_t(v)] == -1) continue;
    // Gives a collapsed edge at v its second opposite vertex. No facet stands behind that side, so
    // such an edge ends with a face count of 2 while faceB is -1.
    if (EdgeRecord* r = find(v, v)) {
      r->faceB = -1;
      r->cornerB = -1;
      r->oppositeB = mark[std::size_t(v)];
      ++r->faceCount;
    }
  }
  object.edges_ = std::move(records);
}
