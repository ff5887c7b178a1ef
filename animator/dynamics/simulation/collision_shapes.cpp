/*
 * Turns an element's geometry into Bullet collision shapes and its strength maps into polygon and
 * vertex weights. Vertices and faces are copied into a triangle mesh with z negated, then cleaned,
 * and RigidBodyBuildParts makes parts of the result in a RigidBodyShapeList. Dynamic bodies get
 * convex hulls, one part each, with their shapes ready at once. Other bodies get a single triangle
 * part, unless decomposition is forced; its shape exists after BuildShape, which must follow any
 * Append.
 */
#include "animator/dynamics/simulation/collision_shapes.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <ConvexDecomposition/ConvexBuilder.h>
#include <ConvexDecomposition/ConvexDecomposition.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>

#include "animator/display/mesh/display_mesh.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_caches.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/group_element.h"
#include "animator/translators/mesh/mesh_checks.h"
#include "animator/translators/mesh/mesh_topology.h"
#include "base/object_list.h"

namespace {

constexpr float kWeldTolerance = 0.00001f;
// Replaces Bullet's default margin of 0.04 on the hulls made here.
constexpr float kHullMargin = 0.01f;

const PolygonSet* PolygonsOf(const Element* element) {
  const GroupElement* g = Atlas::ObjectNodeKind(element) == kKindGroup ? Group_Record(element) : nullptr;
  return g && g->mesh ? g->mesh->faceSet.get() : nullptr;
}

void AddTriangle(PolyMesh& mesh, std::int32_t a, std::int32_t b, std::int32_t c) {
  MeshFacet f;
  f.count = 3;
  f.v[0] = a;
  f.v[1] = b;
  f.v[2] = c;
  mesh.facets.push_back(f);
}

// Reads three corners whatever f.count says, so callers must pass triangles.
bool InRange(const MeshFacet& f, std::int32_t vertexCount) {
  for (int k = 0; k < 3; ++k)
    if (f.v[k] < 0 || f.v[k] >= vertexCount) return false;
  return true;
}

// Receives the hulls of one decomposition.
class TWConvexDecomposition : public ConvexDecomposition::ConvexDecompInterface {
 public:
  explicit TWConvexDecomposition(RigidBodyShapeList& list) : list_(list) {}
  void ConvexDecompResult(ConvexDecomposition::ConvexResult& result) override {
    auto part = std::make_unique<CShapePart>();
    part->volume = result.mHullVolume;
    // The hull is stored around its own centroid and the part remembers where that was. With a
    // centre of (2,0,0), a vertex at (3,0,0) is stored as (1,0,0), so whoever places the part has
    // to add the centre back.
    const btVector3 centre =
        HullCentroid(result.mHullVertices, result.mHullVcount, result.mHullIndices, result.mHullTcount);
    for (int i = 0; i < 3; ++i) part->centre[i] = centre[i];
    btAlignedObjectArray<btVector3> points;
    points.reserve(int(result.mHullVcount));
    for (std::uint32_t i = 0; i < result.mHullVcount; ++i) {
      const float* p = result.mHullVertices + 3 * i;
      points.push_back(btVector3(p[0], p[1], p[2]) - centre);
    }
    // btConvexHullShape copies the points, so the local array may go at the end of the call. The
    // size test avoids taking the address of an element of an empty array.
    auto* hull = new btConvexHullShape(points.size() ? &points[0][0] : nullptr, points.size(), sizeof(btVector3));
    hull->setMargin(kHullMargin);
    part->shape = hull;
    list_.parts.push_back(std::move(part));
  }

 private:
  RigidBodyShapeList& list_;
};

}  // namespace

RigidBodyMesh& RigidBodyMeshRecordInit(RigidBodyMesh& record, Element* element) {
  record = RigidBodyMesh{};
  record.element = element;
  return record;
}

// A null list leaves the mesh with no vertices. Negating z mirrors the scene's points into the
// space of the simulation: (1,2,3) becomes (1,2,-3). Code that mixes these vertices with scene
// matrices or offsets has to allow for that, as Append and RigidBodyBuildParts do.
void RigidBodyMeshCopyVertices(RigidBodyMesh& record, const VertexList* points) {
  const std::int32_t n = points ? points->Count() : 0;
  record.mesh.vertices.assign(std::size_t(n), MeshVertex{});
  for (std::int32_t i = 0; i < n; ++i) {
    double p[4];
    points->Get(i, p);
    MeshVertex& v = record.mesh.vertices[std::size_t(i)];
    v.x = float(p[0]);
    v.y = float(p[1]);
    v.z = float(-p[2]);
  }
}

// Facet numbers do not match polygon numbers afterwards: faces with fewer than three corners
// vanish, a quad gives two triangles and a face of five corners gives three, (0,1,2), (0,2,3) and
// (0,3,4). A null polygon set leaves no facets.
void RigidBodyMeshCopyFacets(RigidBodyMesh& record, const PolygonSet* polygons) {
  PolyMesh& mesh = record.mesh;
  mesh.facets.clear();
  if (!polygons) return;
  mesh.facets.reserve(std::size_t(polygons->PolygonCount()));
  for (std::int32_t p = 0; p < polygons->PolygonCount(); ++p) {
    const std::int32_t n = polygons->VertexCountOf(p);
    const std::int32_t* i = polygons->IndicesOf(p);
    if (n < 3) continue;
    if (n == 4) {
      AddTriangle(mesh, i[0], i[1], i[2]);
      AddTriangle(mesh, i[2], i[3], i[0]);
      continue;
    }
    // Every triangle of the fan: faces of more corners keep no holes.
    for (std::int32_t k = 1; k + 1 < n; ++k) AddTriangle(mesh, i[0], i[k], i[k + 1]);
  }
}

// Returns what MeshRemoveDoubleSided reports; the three counts from the planarity check are not
// passed on.
int RigidBodyMeshClean(RigidBodyMesh& record) {
  PolyMesh& mesh = record.mesh;
  // The clean-up reads vertices by index: triangles naming none go first.
  const std::int32_t count = mesh.VertexCount();
  // The loop prints one message per bad corner, so a triangle with two bad indices is reported
  // twice but erased once.
  std::erase_if(mesh.facets, [count](const MeshFacet& f) {
    if (InRange(f, count)) return false;
    for (int k = 0; k < 3; ++k)
      if (f.v[k] < 0 || f.v[k] >= count) std::printf("invalid index %d (%ld)\n", int(f.v[k]), long(count));
    return true;
  });
  // Welding precedes the check because joining two corners of a thin triangle leaves it with a
  // repeated vertex.
  MeshWeldVertices(mesh, kWeldTolerance);
  int coincident = 0, repeated = 0, degenerate = 0;
  MeshCheckPlanar(mesh, true, coincident, repeated, degenerate);
  return MeshRemoveDoubleSided(mesh);
}

// Vertices have to be copied before cleaning, which measures facet indices against their count. A
// record without an element ends up with an empty mesh.
int RigidBodyMeshPrepare(RigidBodyMesh& record) {
  RigidBodyMeshCopyVertices(record, record.element ? RigidBodyVertices(record.element) : nullptr);
  RigidBodyMeshCopyFacets(record, record.element ? PolygonsOf(record.element) : nullptr);
  return RigidBodyMeshClean(record);
}

// The group's own vertex list wins over the mesh's, so shapes and weights follow the deformed
// points where there are some. Gives null for an element that is not a group.
const VertexList* RigidBodyVertices(const Element* element) {
  const GroupElement* g = Atlas::ObjectNodeKind(element) == kKindGroup ? Group_Record(element) : nullptr;
  if (!g) return nullptr;
  if (const VertexList* deformed = Group_GetVertexList(element)) return deformed;
  return g->mesh ? g->mesh->vertices.get() : nullptr;
}

// Uses the same limit of three corners as the facet copy, so true means at least one triangle will
// be copied. Cleaning may still remove it.
bool RigidBodyHasGeometry(const Element* element) {
  if (!element || Atlas::ObjectNodeKind(element) != kKindGroup) return false;
  const VertexList* points = RigidBodyVertices(element);
  const PolygonSet* polygons = PolygonsOf(element);
  if (!points || points->Count() == 0 || !polygons) return false;
  for (std::int32_t p = 0; p < polygons->PolygonCount(); ++p)
    if (polygons->VertexCountOf(p) >= 3) return true;
  return false;
}

namespace {

// Considers just the maps whose flag bit 0 is set. The first whose name contains the pattern wins;
// failing that, the first considered map is the fallback. With maps "a" and "b mass", the pattern
// "mass" picks the second and "x" picks "a". A null pattern goes straight to the fallback.
const GroupMapEntry* StrengthMapFor(const Element* element, const char* pattern) {
  const GroupElement* g = Atlas::ObjectNodeKind(element) == kKindGroup ? Group_Record(element) : nullptr;
  if (!g) return nullptr;
  const GroupMapEntry* first = nullptr;
  for (const Atlas::ObjectNode* n = g->strengthMaps; n; n = n->next) {
    const auto* entry = static_cast<const GroupMapEntry*>(n);
    if (!(entry->flags & 1u)) continue;
    if (pattern && std::string_view(entry->name.Data()).find(pattern) != std::string_view::npos) return entry;
    if (!first) first = entry;
  }
  return first;
}

void AddWeight(std::unique_ptr<RigidBodyWeights>& out, std::int32_t index, float weight) {
  if (!out) out = std::make_unique<RigidBodyWeights>();  // made with the first pair only
  out->push_back({index, weight});
}

}  // namespace

// Weighs each polygon by the mean of its corners' map bytes, scaled to 0..1: bytes 51, 102 and 102
// give 255 / 765, about 0.33. A zero byte at one corner leaves the whole polygon out. The result
// is null, not an empty list, when nothing has weight.
std::unique_ptr<RigidBodyWeights> RigidBodyPolygonWeights(const Element* element, const char* pattern) {
  std::unique_ptr<RigidBodyWeights> out;
  const GroupMapEntry* map = element ? StrengthMapFor(element, pattern) : nullptr;
  const PolygonSet* polygons = map ? PolygonsOf(element) : nullptr;
  if (!polygons || !RigidBodyVertices(element)) return out;
  const std::size_t length = map->data.size();
  for (std::int32_t p = 0; p < polygons->PolygonCount(); ++p) {
    const std::int32_t n = polygons->VertexCountOf(p);
    if (n < 1) continue;
    const std::int32_t* corners = polygons->IndicesOf(p);
    std::uint32_t sum = 0;
    bool zero = false;
    for (std::int32_t k = 0; k < n; ++k) {
      // A corner beyond the map adds nothing to the sum but still counts in n. A triangle with
      // bytes 255 and 255 and one such corner weighs 510 / 765, about 0.67, and is not dropped as
      // it would be for a zero byte.
      if (corners[k] < 0 || std::size_t(corners[k]) >= length) continue;
      const std::uint8_t byte = map->data[std::size_t(corners[k])];
      zero |= byte == 0;
      sum += byte;
    }
    if (zero || sum == 0) continue;
    AddWeight(out, p, float(sum) / float(n * 255));
  }
  return out;
}

// Gives one weight per place rather than per vertex: vertices merged as coincident share one entry
// with the largest of their weights. The entries come out ordered by position, not by index, and
// the result is null when no vertex has weight.
std::unique_ptr<RigidBodyWeights> RigidBodyVertexWeights(const Element* element, const char* pattern) {
  std::unique_ptr<RigidBodyWeights> out;
  const GroupMapEntry* map = element ? StrengthMapFor(element, pattern) : nullptr;
  const VertexList* points = map ? RigidBodyVertices(element) : nullptr;
  if (!points) return out;
  struct Entry {
    double p[3];
    std::int32_t index;
    float weight;
  };
  std::vector<Entry> entries;
  // The map and the vertex list may differ in length, so the walk stops at the shorter.
  const std::int32_t count = std::min<std::int32_t>(points->Count(), std::int32_t(map->data.size()));
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint8_t byte = map->data[std::size_t(i)];
    if (!byte) continue;
    double p[4];
    points->Get(i, p);
    entries.push_back({{p[0], p[1], p[2]}, i, float(byte) / 255.0f});
  }
  // Sorting by x, then y, then z makes vertices at the same position neighbours. Stability keeps
  // the lower index first among equals, so which index survives the merge does not change between
  // runs.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return std::lexicographical_compare(a.p, a.p + 3, b.p, b.p + 3);
  });
  const Entry* current = nullptr;
  RigidBodyWeights kept;
  for (const Entry& e : entries) {
    // Compares with the first vertex of the group, not the previous one, so a chain of close
    // points cannot drift. At x = 0, 0.000008 and 0.000016 the second joins the first and the
    // third starts a new entry.
    if (current && std::fabs(e.p[0] - current->p[0]) <= 0.00001 && std::fabs(e.p[1] - current->p[1]) <= 0.00001 &&
        std::fabs(e.p[2] - current->p[2]) <= 0.00001) {
      kept.back().weight = std::max(kept.back().weight, e.weight);
      continue;
    }
    current = &e;
    kept.push_back({e.index, e.weight});
  }
  for (const RigidBodyWeight& w : kept) AddWeight(out, w.index, w.weight);
  return out;
}

// Adds to whatever the arrays already hold, so indices are shifted by the old vertex count: with 8
// vertices present, triangle (0,1,2) becomes (8,9,10). Vertices are copied even if no facet uses
// them, which keeps that shift uniform.
void RigidBodyMeshAppendTo(const RigidBodyMesh& record, std::vector<Float3>& vertices,
                           std::vector<std::int32_t>& indices, const float offset[3]) {
  const std::int32_t base = std::int32_t(vertices.size());
  for (const MeshVertex& v : record.mesh.vertices)
    vertices.push_back({v.x + offset[0], v.y + offset[1], v.z + offset[2]});
  const std::int32_t count = record.mesh.VertexCount();
  for (const MeshFacet& f : record.mesh.facets) {
    if (f.count < 3 || !InRange(f, count)) continue;
    for (int k = 0; k < 3; ++k) indices.push_back(f.v[k] + base);
  }
}

// Averages the triangle centroids weighted by area, so fine tessellation on one side does not pull
// the centre there. Triangles of areas 1 and 3 centred at x = 0 and x = 4 give 3.
btVector3 HullCentroid(const float* vertices, std::uint32_t vertexCount, const std::uint32_t* indices,
                       std::uint32_t triangleCount) {
  btVector3 sum(0, 0, 0);
  float total = 0;
  for (std::uint32_t t = 0; t < triangleCount; ++t) {
    btVector3 corner[3];
    bool usable = true;
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t at = indices[3 * t + std::uint32_t(k)];
      if (at >= vertexCount) {
        std::printf("invalid index %d (%ld)\n", int(at), long(vertexCount));
        usable = false;  // never read past the array
        continue;
      }
      const float* p = vertices + 3 * at;
      if (std::isnan(p[0]) || std::isnan(p[1]) || std::isnan(p[2]))
        std::printf("%ld bad vertex %g, %g, %g\n", long(3 * t + std::uint32_t(k)), p[0], p[1], p[2]);
      corner[k] = btVector3(p[0], p[1], p[2]);
    }
    if (!usable) continue;
    // The cross product's length is twice the area; the factor cancels in the final division.
    const btScalar w = (corner[2] - corner[1]).cross(corner[1] - corner[0]).length();
    total += w;
    sum += w * (corner[0] + corner[1] + corner[2]) / 3;
  }
  // Without a usable triangle both sums are zero, and the lower bound gives the origin instead of
  // 0 / 0.
  return sum / std::max(total, 0.00001f);
}

// Defined here, where the full type behind meshInterface is known, as deleting it requires.
CShapePartGeom::~CShapePartGeom() = default;

// The mesh interface keeps pointers into vertices and indices and copies neither. Once the shape
// exists, both vectors must stay unchanged and the part must live as long as the shape. A second
// call would free the interface that the earlier shape still reads.
void CShapePartGeom::BuildShape(const float scaling[3], float margin) {
  meshInterface = std::make_unique<btTriangleIndexVertexArray>(
      int(indices.size() / 3), indices.data(), int(3 * sizeof(std::int32_t)), int(vertices.size()),
      vertices.empty() ? nullptr : &vertices[0].x, int(sizeof(Float3)));
  // The two flags ask for quantized bounds and for the tree to be built in the constructor.
  // Setting a scale other than 1 afterwards makes Bullet rebuild that tree.
  auto* mesh = new btBvhTriangleMeshShape(meshInterface.get(), true, true);
  mesh->setLocalScaling(btVector3(scaling[0], scaling[1], scaling[2]));
  mesh->setMargin(margin);
  shape = mesh;
}

// Brings another part's triangles into this one through a scene matrix, with row vectors and the
// translation in m[12] to m[14]. Stored points are mirrored, so z is flipped before the transform
// and back after it: stored z -1 becomes 1, a move of 5 makes it 6, and -6 is stored. The other
// part must not be this one, since the loops read its vectors while these grow.
void CShapePartGeom::Append(const CShapePartGeom& other, const double m[16]) {
  const std::int32_t base = std::int32_t(vertices.size());
  for (const Float3& p : other.vertices) {
    const double q[3] = {p.x, p.y, -p.z};
    double r[3];
    for (int c = 0; c < 3; ++c) r[c] = q[0] * m[c] + q[1] * m[4 + c] + q[2] * m[8 + c] + m[12 + c];
    vertices.push_back({float(r[0]), float(r[1]), float(-r[2])});
  }
  for (std::int32_t i : other.indices) indices.push_back(i + base);
}

void RigidBodyShapeListInit(RigidBodyShapeList& list, std::int32_t group) {
  list.parts.clear();
  list.group = group;
}
void RigidBodyShapeListDeleteParts(RigidBodyShapeList& list) { list.parts.clear(); }
// Also asks for the vector's capacity to be given back, which RigidBodyShapeListDeleteParts does
// not.
void RigidBodyShapeListFree(RigidBodyShapeList& list) {
  list.parts.clear();
  list.parts.shrink_to_fit();
}

namespace {

btVector3 PointOf(const std::vector<Float3>& vertices, std::int32_t i) {
  const Float3& p = vertices[std::size_t(i)];
  return btVector3(p.x, p.y, p.z);
}

// Every used vertex on one side of every triangle's plane (whatever the
// winding): the piece is its own hull.
bool PieceIsConvex(const std::vector<Float3>& vertices, const std::vector<std::int32_t>& indices) {
  // Walks the indices rather than the vertices, because the shared array may also hold the points
  // of other pieces.
  btVector3 low(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), high = -low;
  for (std::int32_t i : indices) {
    low.setMin(PointOf(vertices, i));
    high.setMax(PointOf(vertices, i));
  }
  // Scales with the piece's bounding box, so the test does not depend on units: a diagonal of 100
  // allows a deviation of 0.001.
  const btScalar tolerance = 1e-5f * (high - low).length();
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    const btVector3 a = PointOf(vertices, indices[t]);
    btVector3 n = (PointOf(vertices, indices[t + 1]) - a).cross(PointOf(vertices, indices[t + 2]) - a);
    // A triangle without area has no plane, and normalizing its zero normal would divide by zero.
    if (n.length2() == 0) continue;
    n.normalize();
    bool above = false, below = false;
    for (std::int32_t i : indices) {
      const btScalar d = n.dot(PointOf(vertices, i) - a);
      above = above || d > tolerance;
      below = below || d < -tolerance;
    }
    if (above && below) return false;
  }
  return true;
}

// A convex piece as one hull of its own points and triangles.
void HullOfConvexPiece(const std::vector<Float3>& vertices, const std::vector<std::int32_t>& indices,
                       ConvexDecomposition::ConvexDecompInterface& receiver) {
  std::map<std::int32_t, unsigned> local;
  std::vector<float> points;
  std::vector<unsigned> triangles;
  for (std::int32_t i : indices) {
    // The map's size before insertion is the next free number, so a new vertex is numbered in
    // order of first use and a known one keeps its number: 7, 9, 7 becomes 0, 1, 0.
    auto [at, added] = local.emplace(i, unsigned(local.size()));
    if (added) points.insert(points.end(), {vertices[std::size_t(i)].x, vertices[std::size_t(i)].y, vertices[std::size_t(i)].z});
    triangles.push_back(at->second);
  }
  ConvexDecomposition::ConvexResult result(unsigned(local.size()), points.data(), unsigned(triangles.size() / 3),
                                           triangles.data());
  double volume = 0;
  // Each term is six times the signed volume of the tetrahedron between a triangle and the origin.
  // Over a closed, evenly wound surface the parts outside cancel; a unit cube sums to 6 and so
  // gives 1. The absolute value removes the sign that the winding brings.
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3)
    volume += PointOf(vertices, indices[t]).dot(PointOf(vertices, indices[t + 1]).cross(PointOf(vertices, indices[t + 2])));
  result.mHullVolume = float(std::fabs(volume) / 6);
  receiver.ConvexDecompResult(result);
}

void DecomposePiece(std::vector<Float3>& vertices, const std::vector<std::int32_t>& indices, RigidBodyShapeList& list) {
  if (indices.empty()) return;
  // The library's planes split even a convex piece now and then (one cube
  // in two on a second call in the same process): its result would differ
  // from run to run.
  if (PieceIsConvex(vertices, indices)) {
    TWConvexDecomposition receiver(list);
    HullOfConvexPiece(vertices, indices, receiver);
    return;
  }
  std::vector<unsigned int> unsignedIndices(indices.begin(), indices.end());
  ConvexDecomposition::DecompDesc desc;
  desc.mVcount = unsigned(vertices.size());
  desc.mVertices = &vertices[0].x;
  desc.mTcount = unsigned(indices.size() / 3);
  desc.mIndices = unsignedIndices.data();
  // The depth bounds the recursive splitting, mMaxVertices caps the points of a hull, and a skin
  // width of zero leaves the hulls unexpanded.
  desc.mDepth = 5;
  desc.mCpercent = 5.0f;
  desc.mPpercent = 15.0f;
  desc.mMaxVertices = 64;
  desc.mSkinWidth = 0.0f;
  TWConvexDecomposition receiver(list);
  desc.mCallback = &receiver;
  ConvexBuilder builder(&receiver);
  builder.process(desc);
}

}  // namespace

void RigidBodyConvexDecompose(const RigidBodyMesh& record, RigidBodyShapeList& list) {
  std::vector<Float3> vertices;
  std::vector<std::int32_t> indices;
  const float zero[3] = {0, 0, 0};
  // Copying also filters out unusable facets, so from here on triangle f owns indices 3f to 3f +
  // 2, which the piece labels rely on.
  RigidBodyMeshAppendTo(record, vertices, indices, zero);
  if (indices.empty()) return;
  // The decomposition splits by planes and never apart: loose pieces of
  // one model are decomposed one by one.
  PolyMesh pieces;
  // Positions stay at their defaults, so pieces are told apart by shared indices alone. Coincident
  // vertices that were not welded beforehand would split one surface into several pieces.
  pieces.vertices.resize(vertices.size());
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    MeshFacet f;
    f.count = 3;
    for (int k = 0; k < 3; ++k) f.v[k] = indices[i + std::size_t(k)];
    pieces.facets.push_back(f);
  }
  std::vector<int> pieceOf;
  // If the edges cannot be built the count is 0, and the mesh is decomposed as a whole.
  const int count = MeshBuildEdges(pieces) ? MeshLabelPieces(pieces, pieceOf, false) : 0;
  if (count <= 1) {
    DecomposePiece(vertices, indices, list);
    return;
  }
  // Labels start at 1. Each piece gets its own index list but shares the full vertex array.
  for (int piece = 1; piece <= count; ++piece) {
    std::vector<std::int32_t> own;
    for (std::size_t f = 0; f < pieceOf.size(); ++f)
      if (pieceOf[f] == piece)
        for (int k = 0; k < 3; ++k) own.push_back(indices[3 * f + std::size_t(k)]);
    DecomposePiece(vertices, own, list);
  }
}

void RigidBodyBuildParts(const RigidBodyMesh& record, bool dynamic, const double pivotOffset[3],
                         RigidBodyShapeList& list, bool forceDecomposition) {
  // Bullet's BVH triangle shape is meant for bodies that are not moved by the solver, so dynamic
  // ones need convex hulls. The pivot offset is not applied on this path; each hull carries its
  // own centre instead.
  if (dynamic || forceDecomposition) {
    RigidBodyConvexDecompose(record, list);
    return;
  }
  auto part = std::make_unique<CShapePartGeom>();
  // Subtracts the pivot in mirrored space, hence the opposite sign on z. With a pivot z of 3, a
  // scene z of 5 is stored as -5 and becomes -2, which is -(5 - 3).
  const float offset[3] = {float(-pivotOffset[0]), float(-pivotOffset[1]), float(pivotOffset[2])};
  RigidBodyMeshAppendTo(record, part->vertices, part->indices, offset);
  // The part is added without a shape, even when it has no triangles, so that others can still be
  // appended before BuildShape.
  list.parts.push_back(std::move(part));
}
