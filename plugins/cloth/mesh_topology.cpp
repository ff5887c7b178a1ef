/*
 * Builds a mesh's edge table from its facets, derives normals and edge midpoints, checks indices,
 * and sends the mesh to the host. BuildEdges has to run before the edge queries, which read the
 * edges and the facets' edgeIndices it fills. Map facets run parallel to mesh facets, corner for
 * corner, so one vertex can have several values along a seam. WriteMeshToHost checks the indices,
 * merges equal corners, adds the vertices and only then the faces that refer to them.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "plugins/cloth/engine/key_records.h"
#include "plugins/cloth/engine/engine_services.h"
#include "plugins/cloth/model_transform_state.h"
#include "plugins/cloth/object_mesh.h"
#include "plugins/cloth/run_errors.h"
#include "plugins/kit/plugin_shell.h"
#include "plugins/kit/tag_stream.h"

namespace {

Vec3f CornerPosition(const ObjectMesh& mesh, const MeshFacet& f, std::int32_t j) {
  const MeshVertex& v = mesh.vertices.At(f.corners[j]);
  return {v.x, v.y, v.z};
}

// The normal map's rule for a sum: unit length, or the axis of its largest
// component, or (1, 0, 0) for nothing at all.
Vec3f NormalisedNormal(const Vec3f& v) {
  const float length = std::sqrt(Vec3SquaredLength(v));
  if (length >= 1e-5f) return Vec3Scaled(v, 1.0 / length);
  if (v.x == 0 && v.y == 0 && v.z == 0) return {1, 0, 0};
  // Too short to divide by its length: (0, -2e-6, 1e-6) has y as its largest component and becomes
  // (0, -1, 0). Ties go to x, then y.
  const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
  if (ax >= ay && ax >= az) return {v.x > 0 ? 1.0f : -1.0f, 0, 0};
  if (ay >= az) return {0, v.y > 0 ? 1.0f : -1.0f, 0};
  return {0, 0, v.z > 0 ? 1.0f : -1.0f};
}

// A temporary edge-search node: the edge, the next node of the list and the
// vertex at the list's other end.
struct EdgeNode {
  std::int32_t edge;
  EdgeNode* next;
  std::int32_t other;
};

}  // namespace

// Each vertex heads a list of nodes naming the edges that leave it. A side a to b is looked up in
// b's list as a node leading to a, and a new edge is entered in both lists, so a later facet finds
// it in either direction. For facets (0, 1, 2) and (0, 2, 3), side 2-0 of the first makes edge 2,
// and side 0-2 of the second finds it.
bool ObjectMesh::BuildEdges() {
  edges.Free();
  SetStatusText(PStrFrom("Building edges"), facets.Count());
  const std::int32_t vertexCount = vertices.Count();
  BlockPool pool;
  BlockPool::Init(pool, sizeof(EdgeNode), vertexCount > 0 ? vertexCount : 1);
  TVector<EdgeNode*> heads(vertexCount);
  for (std::int32_t i = 0; i < vertexCount; ++i) *heads.ElemNew() = nullptr;
  // Frees the nodes on both ways out, the finished one and the early return from the loop.
  struct PoolRelease {
    BlockPool& pool;
    ~PoolRelease() { BlockPool::FreeAll(pool); }
  } release{pool};
  for (std::int32_t i = 0; i < facets.Count(); ++i) {
    // Ticks at i = 499, 999 and so on; when the tick returns false, the table covers only the
    // facets before i.
    if ((i + 1) % 500 == 0 && !SimProgressTick(500)) return false;
    MeshFacet& f = facets.At(i);
    // Points and lines get no edges, and their edgeIndices are left as they were.
    if (f.cornerCount < 3) continue;
    for (std::int32_t j = 0; j < f.cornerCount; ++j) {
      const std::int32_t a = f.corners[j], b = f.corners[(j + 1) % f.cornerCount];
      auto* n1 = static_cast<EdgeNode*>(BlockPool::Alloc(pool));
      *n1 = EdgeNode{-1, heads.At(a), b};
      heads.At(a) = n1;
      std::int32_t edge = -1;
      for (EdgeNode* n = heads.At(b); n; n = n->next)
        if (n->other == a) {
          edge = n->edge;
          break;
        }
      if (edge < 0) {
        *edges.ElemNew() = MeshEdge{0, -1, -1, a, b};
        edge = edges.Count() - 1;
        auto* n2 = static_cast<EdgeNode*>(BlockPool::Alloc(pool));
        *n2 = EdgeNode{edge, heads.At(b), a};
        heads.At(b) = n2;
      }
      f.edgeIndices[j] = edge;
      // The node was linked before its edge was known, so the number is filled in here for later
      // searches.
      n1->edge = edge;
      MeshEdge& e = edges.At(edge);
      // The first two facets on an edge are recorded. A boundary edge keeps facetB at -1, and a
      // third facet still gets the edge number but is not named by the edge.
      if (e.facetA < 0)
        e.facetA = i;
      else if (e.facetB < 0)
        e.facetB = i;
    }
  }
  if (edges.Count() > 0) edges.Allocate(edges.Count());
  return true;
}

Vec3f ObjectMesh::FacetNormal(std::int32_t facet) const {
  const MeshFacet& f = facets.At(facet);
  if (f.cornerCount < 3) return {0, 0, -1};
  const Vec3f a = CornerPosition(*this, f, 0), b = CornerPosition(*this, f, 1), c = CornerPosition(*this, f, 2);
  // Each triangle's normal is made unit length before the two halves of a quad are added, so both
  // halves count equally whatever their areas.
  const Vec3f n1 = Vec3Normalised(Vec3Cross(Vec3Sub(b, a), Vec3Sub(c, b)));
  if (f.cornerCount < 4) return n1;
  const Vec3f d = CornerPosition(*this, f, 3);
  const Vec3f n2 = Vec3Normalised(Vec3Cross(Vec3Sub(c, a), Vec3Sub(d, c)));
  return Vec3Normalised(Vec3Add(n1, n2));
}

float ObjectMesh::CornerCosine(std::int32_t facet, std::int32_t corner) const {
  const MeshFacet& f = facets.At(facet);
  const std::int32_t n = f.cornerCount;
  const Vec3f c = CornerPosition(*this, f, corner);
  // Adding n before the remainder keeps the index from going negative: for corner 0 of a triangle
  // the previous corner is (0 + 3 - 1) % 3 = 2.
  const Vec3f p = CornerPosition(*this, f, (corner + n - 1) % n), q = CornerPosition(*this, f, (corner + 1) % n);
  return Vec3Dot(Vec3Normalised(Vec3Sub(p, c)), Vec3Normalised(Vec3Sub(q, c)));
}

// Sums facet normals per map value, not per vertex, so the two sides of a seam keep separate
// normals.
void ObjectMesh::ComputeVertexNormals() {
  VertexMap* normals = AttributeMap(kMapNormal);
  if (!normals) return;
  for (std::int32_t i = 0; i < normals->values.Count(); ++i) normals->values.At(i) = {0, 0, 0};
  const std::int32_t n = std::min(normals->facets.Count(), facets.Count());
  for (std::int32_t i = 0; i < n; ++i) {
    const Vec3f normal = FacetNormal(i);
    const MapFacet& m = normals->facets.At(i);
    for (std::int32_t j = 0; j < m.cornerCount; ++j) {
      // Wider corners weigh more: 60 degrees gives 1 - 0.5 = 0.5, while a right angle gives 1 and
      // is clamped to 0.9. The lower limit lets a very narrow corner still contribute 0.1.
      float w = facets.At(i).cornerCount >= 3 ? 1 - CornerCosine(i, j) : 1;
      w = std::clamp(w, 0.1f, 0.9f);
      Vec3f& value = normals->values.At(m.values[j]);
      value = Vec3Add(value, Vec3Scaled(normal, w));
    }
  }
  // A value that no facet uses is still zero here and becomes (1, 0, 0).
  for (std::int32_t i = 0; i < normals->values.Count(); ++i)
    normals->values.At(i) = NormalisedNormal(normals->values.At(i));
}

// A null matrix leaves its part of the mesh unchanged. Normals are brought back to unit length
// after their matrix, while blur vectors keep the length theirs gives them.
void ObjectMesh::TransformMesh(const double* position, const double* normal, const double* blur) {
  if (position)
    for (std::int32_t i = 0; i < vertices.Count(); ++i) {
      MeshVertex& v = vertices.At(i);
      const Vec3f p = Vec3TimesMatrix({v.x, v.y, v.z}, position);
      v.x = p.x, v.y = p.y, v.z = p.z;
    }
  if (VertexMap* normals = AttributeMap(kMapNormal); normals && normal)
    for (std::int32_t i = 0; i < normals->values.Count(); ++i)
      normals->values.At(i) = NormalisedNormal(Vec3TimesMatrix(normals->values.At(i), normal));
  if (VertexMap* blurs = AttributeMap(kMapBlur); blurs && blur)
    for (std::int32_t i = 0; i < blurs->values.Count(); ++i)
      blurs->values.At(i) = Vec3TimesMatrix(blurs->values.At(i), blur);
}

bool ObjectMesh::CheckVertexPositions() const {
  for (std::int32_t i = 0; i < vertices.Count(); ++i) {
    const MeshVertex& v = vertices.At(i);
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
  }
  return true;
}

bool ObjectMesh::CheckIndices() const {
  for (std::int32_t i = 0; i < facets.Count(); ++i) {
    const MeshFacet& f = facets.At(i);
    if (f.cornerCount < 1 || f.cornerCount > 4) return false;
    for (std::int32_t j = 0; j < f.cornerCount; ++j)
      if (f.corners[j] < 0 || f.corners[j] >= vertices.Count()) return false;
  }
  for (const TVector<VertexMap*>* maps : {&attributeMaps, &weightMaps}) {
    const bool weights = maps == &weightMaps;
    for (std::int32_t m = 0; m < maps->Count(); ++m) {
      const VertexMap* map = maps->At(m);
      // A map with another facet count is skipped, not refused; WriteMeshToHost leaves out the
      // same maps.
      if (!map || map->facets.Count() != facets.Count()) continue;
      const std::int32_t values = weights ? map->weights.Count() : map->values.Count();
      for (std::int32_t i = 0; i < map->facets.Count(); ++i) {
        const MapFacet& f = map->facets.At(i);
        // Corner counts must agree because the writer reads map values by the mesh facet's corner
        // number.
        if (f.cornerCount != facets.At(i).cornerCount) return false;
        for (std::int32_t j = 0; j < f.cornerCount; ++j)
          if (f.values[j] < 0 || f.values[j] >= values) return false;
      }
    }
  }
  return true;
}

// Leaves the blur map with one value per vertex: a short list grows and a long one is cut.
void ObjectMesh::EnsureBlurMap() {
  VertexMap& blur = GetAttributeMap(kMapBlur, vertices.Count());
  CopyFacetsInto(blur);
  while (blur.values.Count() < vertices.Count()) blur.values.ElemNew();
  blur.values.Truncate(vertices.Count());
}

void ObjectMesh::SetDirectionTransform() {
  CopyMatrixRecord(groupBlock.normalRotation, groupBlock.placement);
  // Without elements 12 to 15 the matrix turns directions but does not shift them.
  for (int k = 12; k < 16; ++k) groupBlock.normalRotation[k] = 0;
}

// A host vertex has a single normal, texture, colour and blur value, so corners share one only
// when their vertex and all map indices agree. Two triangles forming a quad have 6 corners and
// send 4 vertices, or 6 if a texture seam runs along the shared edge.
std::int32_t ObjectMesh::WriteMeshToHost() {
  // Corner indices reach the host's arrays: a mesh that names elements it
  // does not hold is refused before anything is sent.
  if (!CheckIndices()) return kRunMeshInconsistent;
  const ModelTransformState& state = ModelTransformState::Get();
  static constexpr std::int32_t kKinds[4] = {kMapNormal, kMapTexture, kMapColour, kMapBlur};
  const VertexMap* maps[4] = {};
  for (int k = 0; k < 4; ++k) {
    const VertexMap* map = AttributeMap(kKinds[k]);
    if (map && map->facets.Count() == facets.Count()) maps[k] = map;
  }
  std::int32_t total = 0;
  for (std::int32_t i = 0; i < facets.Count(); ++i) total += facets.At(i).cornerCount;
  TVector<MeshCorner> corners(total);
  for (std::int32_t i = 0; i < facets.Count(); ++i) {
    const MeshFacet& f = facets.At(i);
    for (std::int32_t j = 0; j < f.cornerCount; ++j) {
      MeshCorner* c = corners.ElemNew();
      ZeroBlock24(c->words);
      // Key words hold index + 1, so 0 means no value from that map. Words 1 to 4 follow kKinds:
      // normal, texture, colour, blur.
      c->words[0] = std::uint32_t(f.corners[j] + 1);
      for (int k = 0; k < 4; ++k)
        if (maps[k]) c->words[1 + k] = std::uint32_t(maps[k]->facets.At(i).values[j] + 1);
    }
  }
  // The first key word is the vertex: bucket the corners by vertex, then
  // sort each small bucket by the whole key.
  TVector<std::int32_t> start(vertices.Count() + 1);
  for (std::int32_t i = 0; i <= vertices.Count(); ++i) *start.ElemNew() = 0;
  for (std::int32_t i = 0; i < total; ++i) ++start.At(std::int32_t(corners.At(i).words[0]));
  for (std::int32_t v = 1; v <= vertices.Count(); ++v) start.At(v) += start.At(v - 1);
  TVector<std::int32_t> order(total);
  for (std::int32_t i = 0; i < total; ++i) *order.ElemNew() = 0;
  // After the running sums start[v] is the end of bucket v, and this pass moves it down to the
  // beginning. For first words 1, 2, 1 the sums are 0, 2, 3, the order becomes 0, 2, 1 and the
  // starts end as 0, 0, 2.
  for (std::int32_t i = total - 1; i >= 0; --i) order.At(--start.At(std::int32_t(corners.At(i).words[0]))) = i;
  const auto keyLess = [&](std::int32_t a, std::int32_t b) { return CompareKey6(corners.At(a).words, corners.At(b).words) < 0; };
  // Bucket w (vertex w - 1) runs from start[w] to the next bucket's start.
  for (std::int32_t w = 1; w <= vertices.Count(); ++w)
    std::sort(order.Data() + start.At(w), order.Data() + (w < vertices.Count() ? start.At(w + 1) : total), keyLess);
  TVector<std::int32_t> kept(total);  // corner -> index of its kept corner
  for (std::int32_t i = 0; i < total; ++i) *kept.ElemNew() = 0;
  TVector<std::int32_t> keptCorners(total);
  for (std::int32_t i = 0; i < total; ++i) {
    const std::int32_t c = order.At(i);
    // Sorting put equal keys side by side, so comparing with the last kept corner finds every
    // duplicate.
    if (keptCorners.Count() == 0 || CompareKey6(corners.At(keptCorners.At(keptCorners.Count() - 1)).words, corners.At(c).words) != 0)
      *keptCorners.ElemNew() = c;
    kept.At(c) = keptCorners.Count() - 1;
  }
  std::int32_t base = 1;
  for (std::int32_t k = 0; k < keptCorners.Count(); ++k) {
    const MeshCorner& c = corners.At(keptCorners.At(k));
    HostAddVertexBlock v{};
    const MeshVertex& p = vertices.At(std::int32_t(c.words[0]) - 1);
    v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
    TransformPoint(v.position, state.matrix[3]);
    // Called only behind a test for a non-zero key word, which also guarantees that maps[k2] is
    // not null.
    const auto value = [&](int k2) { return maps[k2]->values.At(std::int32_t(c.words[1 + k2]) - 1); };
    if (c.words[1]) {
      const Vec3f n = value(0);
      v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
      TransformPoint(v.normal, state.matrix[4]);
    } else {
      // Without a normal map the vertex gets (0, 0, -1), not passed through the matrix.
      v.normal[2] = -1.0;
    }
    if (c.words[2]) {
      const Vec3f t = value(1);
      v.texture[0] = t.x, v.texture[1] = t.y, v.texture[2] = t.z;
    }
    if (c.words[3]) {
      const Vec3f col = value(2);
      // Clamped before the cast, which drops the fraction: 0.5 gives 127, and 1.2 gives 255
      // instead of overflowing the byte.
      const auto channel = [](float x) { return std::uint8_t(std::clamp(x * 255.0f, 0.0f, 255.0f)); };
      v.colour[0] = 255, v.colour[1] = channel(col.x), v.colour[2] = channel(col.y), v.colour[3] = channel(col.z);
    } else {
      std::memset(v.colour, 0xFF, 4);
    }
    if (c.words[4]) {
      const Vec3f b = value(3);
      v.positionAgain[0] = b.x, v.positionAgain[1] = b.y, v.positionAgain[2] = b.z;
      TransformPoint(v.positionAgain, state.matrix[5]);
    }
    if (!CallHost(kHost_ADDV, sizeof v, &v)) return PlugInShell_Current()->lastError;
    // Faces add a kept position to this index, relying on the host numbering the vertices
    // consecutively: if the first is 9, kept corner 2 is 11.
    if (k == 0) base = v.index;
  }
  std::int32_t corner = 0;
  for (std::int32_t i = 0; i < facets.Count(); ++i) {
    const MeshFacet& f = facets.At(i);
    HostAddFaceBlock face{};
    std::memcpy(face.colour, &f.color, 4);
    face.vertexCount = std::int16_t(f.cornerCount);
    // corner runs on across facets in the order the corner list was filled, so it must advance
    // once per corner here too.
    for (std::int32_t j = 0; j < f.cornerCount; ++j) face.index[j] = base + kept.At(corner++);
    if (!CallHost(kHost_ADDF, sizeof face, &face)) return PlugInShell_Current()->lastError;
  }
  return 0;
}

void ObjectMesh::SetFacet(std::int32_t facet, std::uint32_t color, std::int32_t cornerCount,
                          const std::int32_t* corners) {
  MeshFacet& f = facets.At(facet);
  f.color = color;
  f.cornerCount = cornerCount;
  // Copies the whole array whatever cornerCount is, so the caller must pass a full-length one even
  // for a triangle.
  std::memcpy(f.corners, corners, sizeof f.corners);
}

// The result j is also the side's starting corner: the edge runs from corner j to the next one,
// which EdgeEnds relies on.
std::int32_t ObjectMesh::FindEdgeInFacet(std::int32_t facet, std::int32_t edge) const {
  const MeshFacet& f = facets.At(facet);
  for (std::int32_t j = 0; j < f.cornerCount; ++j)
    if (f.edgeIndices[j] == edge) return j;
  return -1;
}

// Gives a vertex number, not a corner position: for edge 0-2 in facet (0, 2, 3) it is 3. In a quad
// it is the first of the two vertices off the edge.
std::int32_t ObjectMesh::FacetVertexOffEdge(std::int32_t edge, std::int32_t facet) const {
  const MeshEdge& e = edges.At(edge);
  const MeshFacet& f = facets.At(facet);
  for (std::int32_t j = 0; j < f.cornerCount; ++j)
    if (f.corners[j] != e.vertexA && f.corners[j] != e.vertexB) return f.corners[j];
  return -1;
}

namespace {
// The map's value indices at the edge's two ends, read in its first facet.
bool EdgeEnds(const ObjectMesh& mesh, std::int32_t edge, const VertexMap& map, std::int32_t& a, std::int32_t& b) {
  const MeshEdge& e = mesh.edges.At(edge);
  // Only facetA is consulted, so along a seam the midpoint takes the values of that facet's side.
  if (e.facetA < 0 || e.facetA >= map.facets.Count()) return false;
  const std::int32_t j = mesh.FindEdgeInFacet(e.facetA, edge);
  if (j < 0) return false;
  const MapFacet& f = map.facets.At(e.facetA);
  a = f.values[j];
  b = f.values[(j + 1) % f.cornerCount];
  return true;
}
}  // namespace

Vec3f ObjectMesh::EdgeMidpointValue(std::int32_t edge, const VertexMap& map) const {
  std::int32_t a, b;
  if (!EdgeEnds(*this, edge, map, a, b)) return {};
  return Vec3Scaled(Vec3Add(map.values.At(a), map.values.At(b)), 0.5);
}

float ObjectMesh::EdgeMidpointWeight(std::int32_t edge, const VertexMap& map) const {
  std::int32_t a, b;
  if (!EdgeEnds(*this, edge, map, a, b)) return 0;
  return (map.weights.At(a) + map.weights.At(b)) * 0.5f;
}

// A facet goes only if it has every bit of mask, so mask 3 keeps flags 1 and mask 0 removes all.
// The others slide down in order and change number; edges and maps are not touched here.
void ObjectMesh::RemoveFacetsWithFlags(std::uint32_t mask) {
  std::int32_t kept = 0;
  for (std::int32_t i = 0; i < facets.Count(); ++i)
    if ((facets.At(i).flags & mask) != mask) facets.At(kept++) = facets.At(i);
  facets.Truncate(kept);
}

void ObjectMesh::EraseFacets(std::int32_t first, std::int32_t count) { facets.Erase(first, count); }

bool ObjectMesh::ReadFacetColors(CStream& stream) {
  std::int32_t count = 0;
  stream.ReadI32(count);
  // The stored count may differ from the mesh's: surplus colours stay unread, and facets beyond a
  // smaller count keep their colour.
  const std::int32_t n = std::min(count, facets.Count());
  for (std::int32_t i = 0; i < n; ++i) stream.ReadBlk(&facets.At(i).color, 4);
  return stream.error == 0;
}

bool ObjectMesh::WriteFacetColors(CStream& stream) const {
  stream.WriteI32(facets.Count());
  for (std::int32_t i = 0; i < facets.Count(); ++i) stream.WriteBlk(&facets.At(i).color, 4);
  return stream.error == 0;
}

bool ReadMapFacet(CStream& stream, MapFacet& facet) {
  if (stream.error != 0) return false;
  std::int32_t n = 0;
  stream.ReadI32(n);
  // Refused before facet is written, so a bad count never indexes past its four values.
  if (n < 1 || n > 4) return false;
  facet.cornerCount = n;
  for (std::int32_t j = 0; j < n; ++j) stream.ReadI32(facet.values[j]);
  return stream.error == 0;
}

bool WriteIntList(CStream& stream, const TVector<std::int32_t>& list) {
  stream.WriteI32(list.Count());
  for (std::int32_t i = 0; i < list.Count(); ++i) stream.WriteI32(list.At(i));
  return stream.error == 0;
}
