/*
 * Imports one host group into vertex, facet and map arrays and keeps these in agreement while
 * duplicates are merged. BuildObjectMesh drives it: vertices are read first, then facets, then
 * weight maps; repeated corners go, the maps receive a copy of the facets, and only then are
 * vertices welded and map values merged. That copy lets a mesh facet and a map facet carry
 * different indices for the same corner. ReadHostGroupVertices later refreshes positions alone,
 * through the source list the weld filled. The maps are raw pointers into host memory owned by the
 * mesh, so copying and freeing have to treat both map arrays alike.
 */
#include "plugins/cloth/object_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "plugins/cloth/engine/engine_services.h"
#include "plugins/cloth/model_transform_state.h"
#include "plugins/kit/plugin_shell.h"

namespace {

// The bound is strict and absolute, not relative to the size of the values. NaN compares false, so
// it is close to nothing, itself included.
bool Close(float a, float b) { return std::fabs(a - b) < kMeshTolerance; }
bool Close(const Vec3f& a, const Vec3f& b) { return Close(a.x, b.x) && Close(a.y, b.y) && Close(a.z, b.z); }
bool Close(const MeshVertex& a, const MeshVertex& b) {
  return Close(a.x, b.x) && Close(a.y, b.y) && Close(a.z, b.z);
}
// Exact comparison on purpose: "close" is not transitive, and std::sort needs an ordering that is.
// Tolerance comes in afterwards, when the sorted neighbours are compared.
bool Less(const Vec3f& a, const Vec3f& b) {
  if (a.x != b.x) return a.x < b.x;
  if (a.y != b.y) return a.y < b.y;
  return a.z < b.z;
}
Vec3f Position(const MeshVertex& v) { return {v.x, v.y, v.z}; }

void DeleteMap(VertexMap* map) {
  if (!map) return;
  // The map was built by placement new in host memory, so its destructor is called by hand and the
  // memory goes back to the host; a plain delete would use the wrong heap.
  map->~VertexMap();
  PlugInRelease(map);
}

VertexMap* NewMap(std::int32_t capacity) {
  void* memory = PlugInAllocate(sizeof(VertexMap));
  auto* map = new (memory) VertexMap;
  // The host may refuse the values after the map: the map goes back too.
  try {
    // Capacity reserves room for values only. Weights and facets are allocated by whoever fills
    // them.
    if (capacity > 0) map->values.Allocate(capacity);
  } catch (...) {
    DeleteMap(map);
    throw;
  }
  return map;
}

void* CurrentInstance() {
  PlugInCallContext* call = PlugInShell_Current();
  // Null outside a host call, or when the call has no header.
  return call && call->Header() ? call->Header()->refcon : nullptr;
}

Vec3f FromDoubles(const double* d, const double* m) {
  double p[3] = {d[0], d[1], d[2]};
  // The transform runs in double and the result is rounded to float once, at the end. A null
  // matrix means conversion only.
  if (m) TransformPoint(p, m);
  return {float(p[0]), float(p[1]), float(p[2])};
}

// Calls SimProgressTick before every item whose 1-based number is a multiple of n.
bool Tick(std::int32_t number, std::int32_t n) { return number % n != 0 || SimProgressTick(n); }

// Sorts indices 0..count-1 with a comparison, in host memory.
template <class Less>
void SortIndices(TVector<std::int32_t>& order, std::int32_t count, Less less) {
  // Freed first because ElemNew appends: leftover entries would shift the indices away from
  // 0..count-1.
  order.Free();
  order.Allocate(count);
  for (std::int32_t i = 0; i < count; ++i) *order.ElemNew() = i;
  std::sort(order.Data(), order.Data() + count, less);
}

}  // namespace

// ---------------------------------------------------------------- float triples

Vec3f Vec3Add(const Vec3f& a, const Vec3f& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3f Vec3Sub(const Vec3f& a, const Vec3f& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3f Vec3Scaled(const Vec3f& a, double s) { return {float(a.x * s), float(a.y * s), float(a.z * s)}; }
// Right-handed: (1,0,0) with (0,1,0) gives (0,0,1). Swapping the arguments flips the sign.
Vec3f Vec3Cross(const Vec3f& a, const Vec3f& b) {
  return {a.y * b.z - b.y * a.z, b.x * a.z - a.x * b.z, b.y * a.x - a.y * b.x};
}
float Vec3Dot(const Vec3f& a, const Vec3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Vec3SquaredLength(const Vec3f& a) { return Vec3Dot(a, a); }
Vec3f Vec3Normalised(const Vec3f& a) {
  // Squares are summed in double, since a component of 1e20 would already overflow a float when
  // squared.
  const double length = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
  // Written as a negated >= so that a NaN length also takes the fallback; infinity needs the
  // second test.
  if (!(length >= 1e-12) || !std::isfinite(length)) return {0, 0, -1};
  return Vec3Scaled(a, 1.0 / length);
}
Vec3f Vec3TimesMatrix(const Vec3f& a, const double* m) {
  const double d[3] = {a.x, a.y, a.z};
  return FromDoubles(d, m);
}

// ---------------------------------------------------------------- the mesh

ObjectMesh::ObjectMesh(const HostGroupBlock* block) {
  SetIdentity(linkTransform);
  SetIdentity(groupBlock.placement);
  SetIdentity(groupBlock.normalRotation);
  SetIdentity(groupBlock.placementAgain);
  // Set before the block is applied, so a given block replaces both this refcon and the identity
  // transforms.
  groupBlock.refcon = CurrentInstance();
  if (block) SetGroupBlock(*block);
}

ObjectMesh::ObjectMesh(const ObjectMesh& other) { CopyFrom(other); }

ObjectMesh& ObjectMesh::operator=(const ObjectMesh& other) {
  // Without this test a self-assignment would clear its own source before copying it.
  if (this != &other) {
    Clear();
    CopyFrom(other);
  }
  return *this;
}

ObjectMesh::~ObjectMesh() { FreeMaps(); }

// Appends to the map arrays without emptying them, so the target has to be new or just cleared.
// Each map is duplicated, because both meshes will delete their own.
void ObjectMesh::CopyFrom(const ObjectMesh& other) {
  facets = other.facets;
  vertices = other.vertices;
  edges = other.edges;
  groupBlock = other.groupBlock;
  CopyMatrixRecord(linkTransform, other.linkTransform);
  for (auto [from, to] : {std::pair{&other.attributeMaps, &attributeMaps}, {&other.weightMaps, &weightMaps}}) {
    for (std::int32_t i = 0; i < from->Count(); ++i) {
      VertexMap* copy = nullptr;
      // Null slots are copied as null: a slot's position is its attribute kind or weight number,
      // so none may be dropped.
      if (const VertexMap* map = from->At(i)) {
        copy = NewMap(0);
        *copy = *map;
      }
      *to->ElemNew() = copy;
    }
  }
}

// Frees the pointer arrays too, so a second call, as when the destructor follows Clear, finds
// nothing left to delete.
void ObjectMesh::FreeMaps() {
  for (TVector<VertexMap*>* maps : {&attributeMaps, &weightMaps}) {
    for (std::int32_t i = 0; i < maps->Count(); ++i) DeleteMap(maps->At(i));
    maps->Free();
  }
}

void ObjectMesh::Clear() {
  FreeMaps();
  facets.Free();
  vertices.Free();
  edges.Free();
}

// The two counts taken here set how many vertices, faces and weights the import asks the host for.
void ObjectMesh::SetGroupBlock(const HostGroupBlock& block) {
  groupBlock.refcon = block.refcon;
  groupBlock.selector = block.selector;
  groupBlock.group = block.group;
  groupBlock.flags = block.flags;
  groupBlock.vertexCount = block.vertexCount;
  groupBlock.faceCount = block.faceCount;
  CopyMatrixRecord(groupBlock.placement, block.placement);
  CopyMatrixRecord(groupBlock.normalRotation, block.normalRotation);
  CopyMatrixRecord(groupBlock.placementAgain, block.placementAgain);
}

// Lookup only: an index out of range and a slot left unfilled both give null, and nothing is
// created.
VertexMap* ObjectMesh::AttributeMap(std::int32_t kind) const {
  return kind >= 0 && kind < attributeMaps.Count() ? attributeMaps.At(kind) : nullptr;
}
VertexMap* ObjectMesh::WeightMap(std::int32_t index) const {
  return index >= 0 && index < weightMaps.Count() ? weightMaps.At(index) : nullptr;
}

namespace {
// Creates on demand. Asking an empty array for index 2 adds null slots 0 and 1 and a map in slot
// 2. Capacity counts only when the map is new. Each map has its own allocation, so a reference to
// it survives growth of the array. The index must not be negative.
VertexMap& MapAt(TVector<VertexMap*>& maps, std::int32_t index, std::int32_t capacity) {
  while (maps.Count() <= index) *maps.ElemNew() = nullptr;
  if (!maps.At(index)) maps.At(index) = NewMap(capacity);
  return *maps.At(index);
}
}  // namespace

VertexMap& ObjectMesh::GetAttributeMap(std::int32_t kind, std::int32_t capacity) {
  return MapAt(attributeMaps, kind, capacity);
}
VertexMap& ObjectMesh::GetWeightMap(std::int32_t index, std::int32_t capacity) {
  return MapAt(weightMaps, index, capacity);
}

bool ObjectMesh::BuildObjectMesh(const HostGroupBlock* block, const std::int32_t* weightNumbers,
                                 std::uint32_t options, TVector<std::int32_t>* sourceIndices) {
  Clear();
  if (block) SetGroupBlock(*block);
  // Cannot fail the import: without a link record linkTransform keeps the value it had, as Clear
  // does not reset it.
  ReadLinkTransform();
  // Vertices come first because ReadFacets checks corner indices against their count. After a
  // false return the arrays are only partly filled and the mesh must not be used.
  if (!ReadVertices() || !ReadFacets(options)) return false;
  for (const std::int32_t* n = weightNumbers; n && *n != 0; ++n)
    if (*n > 0) ReadWeightMap(*n);
  // Has to precede the copy into the maps, so that map facets and mesh facets agree in number and
  // in corner counts.
  RemoveRepeatedCorners();
  for (TVector<VertexMap*>* maps : {&attributeMaps, &weightMaps}) {
    for (std::int32_t m = 0; m < maps->Count(); ++m) {
      VertexMap* map = maps->At(m);
      if (!map) continue;
      // Values are still one per host vertex here, so vertex indices serve as value indices. The
      // weld then renumbers the mesh facets only: two host vertices at one place with different
      // texture coordinates become one vertex but keep two values.
      CopyFacetsInto(*map);
    }
  }
  if (!WeldVertices(true, sourceIndices)) return false;
  MergeMapValues();
  return true;
}

void ObjectMesh::ReadLinkTransform() {
  HostRecordBlock block{};
  block.object = groupBlock.group;
  if (!CallHost(kHost_GLNK, sizeof block, &block) || !block.record) {
    // The failed call may have left an error behind, which is cleared because a group without a
    // link is acceptable.
    PlugInShell_ClearErrors();
    return;
  }
  PlugInLinkRecord record;
  std::memcpy(&record, block.record, sizeof record);
  double scale[16];
  MakeScale(scale, record.pivotScale);
  MultiplyMatrices(scale, record.restMatrix, linkTransform);
  // Added after the product, so the offset itself is not scaled by the pivot scale.
  for (int k = 0; k < 3; ++k) linkTransform[12 + k] += record.linkOffset[k];
}

bool ObjectMesh::ReadVertices() {
  const ModelTransformState& state = ModelTransformState::Get();
  // A negative count is read as an empty group.
  const std::int32_t count = groupBlock.vertexCount > 0 ? groupBlock.vertexCount : 0;
  vertices.Allocate(count);
  SetStatusText(PStrFrom("Reading vertices"), count);
  double inverse[3][16];
  // Slots 3, 4 and 5 undo the transform for positions, normals and blur positions in that order.
  for (int i = 0; i < 3; ++i) state.InverseOf(3 + i, inverse[i]);
  static constexpr std::uint32_t kFlagOfKind[4] = {kGenerateNormals, kGenerateTexture, kGenerateColours,
                                                   kGenerateBlur};
  // Only the kinds flagged in the group block get a map. Each loop pass appends one value to every
  // such map, which keeps value i paired with vertex i.
  VertexMap* maps[4] = {};
  for (int kind = 0; kind < 4; ++kind)
    if (groupBlock.flags & kFlagOfKind[kind]) maps[kind] = &GetAttributeMap(kind, count);
  for (std::int32_t number = 1; number <= count; ++number) {
    // False means the run was stopped. With 500 vertices the tick comes at numbers 200 and 400.
    if (!Tick(number, 200)) return false;
    HostVertexBlock v{};
    v.group = groupBlock.group;
    v.number = number;
    if (!CallHost(kHost_GETV, sizeof v, &v)) return false;
    const Vec3f p = FromDoubles(v.position, inverse[0]);
    *vertices.ElemNew() = MeshVertex{0, p.x, p.y, p.z};
    if (maps[kMapNormal]) *maps[kMapNormal]->values.ElemNew() = FromDoubles(v.normal, inverse[1]);
    if (maps[kMapTexture]) *maps[kMapTexture]->values.ElemNew() = FromDoubles(v.texture, nullptr);
    // Byte 0 is left out; the other three are scaled from 0..255 to 0..1, so 51 becomes 0.2.
    if (maps[kMapColour])
      *maps[kMapColour]->values.ElemNew() =
          Vec3f{v.colour[1] * (1.0f / 255), v.colour[2] * (1.0f / 255), v.colour[3] * (1.0f / 255)};
    if (maps[kMapBlur]) *maps[kMapBlur]->values.ElemNew() = FromDoubles(v.positionAgain, inverse[2]);
  }
  return true;
}

bool ObjectMesh::ReadFacets(std::uint32_t options) {
  const std::int32_t count = groupBlock.faceCount > 0 ? groupBlock.faceCount : 0;
  facets.Allocate(count);
  SetStatusText(PStrFrom("Reading facets"), count);
  const std::int32_t vertexCount = vertices.Count();
  for (std::int32_t number = 1; number <= count; ++number) {
    if (!Tick(number, 100)) return false;
    HostFaceBlock f{};
    f.group = groupBlock.group;
    f.number = number;
    if (!CallHost(kHost_GETF, sizeof f, &f)) return false;
    const std::int32_t n = f.vertexCount;
    // Also keeps the shift in the next test within the four skip bits.
    if (n < 1 || n > 4) continue;
    // Bit n-1 skips facets of n corners. kSolverFacetOptions, 19, is 1 + 2 + 16: points and lines
    // are dropped and quads are split. Since faces can be skipped or doubled, a facet's index says
    // nothing reliable about its host number.
    if (options & (1u << (n - 1))) continue;
    // Host numbers outside the group would index past the vertex array.
    bool inside = true;
    for (std::int32_t j = 0; j < n; ++j) inside = inside && f.index[j] >= 1 && f.index[j] <= vertexCount;
    if (!inside) continue;
    std::uint32_t color;
    // Copied as bytes, so the order in memory stays that of the host whatever the processor's byte
    // order.
    std::memcpy(&color, f.colour, 4);
    const auto add = [&](std::int32_t corners, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
      MeshFacet* facet = facets.ElemNew();
      facet->cornerCount = corners;
      const std::int32_t v[4] = {a, b, c, d};
      // Host numbers start at 1, indices at 0. The unused fourth corner of a split triangle
      // becomes -1, so loops must stop at cornerCount.
      for (int j = 0; j < 4; ++j) facet->corners[j] = v[j] - 1;
      facet->color = color;
    };
    const std::int32_t* x = f.index;
    // Quad 1 2 3 4 becomes 1 2 3 and 1 3 4, or with the other diagonal 1 2 4 and 2 3 4. Both keep
    // the quad's winding.
    if (n == 4 && (options & kFacetSplitQuads)) {
      if (options & kFacetSplitOtherDiagonal) {
        add(3, x[0], x[1], x[3], 0);
        add(3, x[1], x[2], x[3], 0);
      } else {
        add(3, x[0], x[1], x[2], 0);
        add(3, x[0], x[2], x[3], 0);
      }
    } else {
      add(n, x[0], x[1], x[2], x[3]);
    }
  }
  return true;
}

void ObjectMesh::ReadWeightMap(std::int32_t n) {
  HostWeightMapBlock block{};
  block.group = groupBlock.group;
  block.number = n;
  if (!CallHost(kHost_GETW, sizeof block, &block) || !block.data) {
    // A map the host does not have is not an error for the import; no slot is made for it.
    PlugInShell_ClearErrors();
    return;
  }
  const std::int32_t count = groupBlock.vertexCount > 0 ? groupBlock.vertexCount : 0;
  VertexMap& map = GetWeightMap(n - 1, 0);
  // A number listed twice reuses its map, and without this the second reading would be appended to
  // the first.
  map.weights.Free();
  map.weights.Allocate(count);
  const auto* bytes = static_cast<const std::uint8_t*>(block.data);
  // The factor is 1/255, so byte 0 gives 0 and byte 255 gives about 1.
  for (std::int32_t i = 0; i < count; ++i) *map.weights.ElemNew() = bytes[i] * 0.003921569f;
}

void ObjectMesh::RemoveRepeatedCorners() {
  bool marked = false;
  for (std::int32_t i = 0; i < facets.Count(); ++i) {
    MeshFacet& f = facets.At(i);
    // Points and lines had fewer than three corners to begin with and are not marked: a line whose
    // ends coincide stays as a facet of one corner.
    const bool wasFacet = f.cornerCount >= 3;
    std::int32_t k = 0;
    // The last remaining corner would be its own neighbour and match itself, hence the stop at
    // one.
    while (k < f.cornerCount && f.cornerCount > 1) {
      const std::int32_t next = (k + 1) % f.cornerCount;
      if (Close(vertices.At(f.corners[next]), vertices.At(f.corners[k]))) {
        // k stays put after a removal, so the corner that moved in is compared as well. Corners A
        // B B C end as A B C, while A A B falls to two corners and is marked.
        for (std::int32_t j = k; j + 1 < f.cornerCount; ++j) f.corners[j] = f.corners[j + 1];
        f.corners[--f.cornerCount] = 0;
        if (wasFacet && f.cornerCount < 3) {
          f.flags |= kFacetDegenerate;
          marked = true;
          break;
        }
      } else {
        ++k;
      }
    }
  }
  // Left until the loop is over, because removing facets would shift the indices it runs on.
  if (marked) RemoveFacetsWithFlags(kFacetDegenerate);
}

bool ObjectMesh::WeldVertices(bool remap, TVector<std::int32_t>* sourceIndices) {
  const std::int32_t count = vertices.Count();
  if (count == 0) return true;
  SetStatusText(PStrFrom("Linking vertices"), count + facets.Count());
  TVector<std::int32_t> order;
  // Sorting brings vertices at one position together, so a single pass over neighbours replaces
  // comparing every pair.
  SortIndices(order, count, [&](std::int32_t a, std::int32_t b) {
    return Less(Position(vertices.At(a)), Position(vertices.At(b)));
  });
  TVector<std::int32_t> newIndex(count);
  for (std::int32_t i = 0; i < count; ++i) *newIndex.ElemNew() = 0;
  TVector<MeshVertex> welded(count);
  std::int32_t representative = -1;
  for (std::int32_t i = 0; i < count; ++i) {
    if (!Tick(i + 1, 500)) return false;
    const std::int32_t v = order.At(i);
    // Compared with the first vertex of the run, not the previous one, so a chain cannot creep.
    // With x at 0, 0.000004 and 0.000012 the second joins the first, but the third starts a new
    // vertex.
    if (representative < 0 || !Close(vertices.At(v), vertices.At(representative))) {
      representative = v;
      *welded.ElemNew() = vertices.At(v);
      // Welded vertices come out in position order, not host order, so this list is the only way
      // back. It is appended to and must arrive empty for entry i to describe vertex i.
      if (sourceIndices) *sourceIndices->ElemNew() = v;
    }
    newIndex.At(v) = welded.Count() - 1;
  }
  if (remap) {
    for (std::int32_t i = 0; i < facets.Count(); ++i) {
      if (!Tick(i + 1, 500)) return false;
      MeshFacet& f = facets.At(i);
      for (std::int32_t j = 0; j < f.cornerCount; ++j) f.corners[j] = newIndex.At(f.corners[j]);
    }
  }
  // Replaced last, since the comparisons above read the old array.
  vertices = welded;
  return true;
}

namespace {

// Facet indices of a map replaced through a table of new indices.
void Reindex(VertexMap& map, const TVector<std::int32_t>& newIndex) {
  for (std::int32_t i = 0; i < map.facets.Count(); ++i) {
    MapFacet& f = map.facets.At(i);
    for (std::int32_t j = 0; j < f.cornerCount; ++j) f.values[j] = newIndex.At(f.values[j]);
  }
}

// Same scheme as the vertex weld, but blind to position: corners far apart on the mesh may share
// one value afterwards. The map's facets are renumbered to match.
void MergeByValue(VertexMap& map) {
  const std::int32_t count = map.values.Count();
  if (count == 0) return;
  TVector<std::int32_t> order;
  SortIndices(order, count, [&](std::int32_t a, std::int32_t b) { return Less(map.values.At(a), map.values.At(b)); });
  TVector<std::int32_t> newIndex(count);
  for (std::int32_t i = 0; i < count; ++i) *newIndex.ElemNew() = 0;
  TVector<Vec3f> merged(count);
  std::int32_t representative = -1;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t v = order.At(i);
    if (representative < 0 || !Close(map.values.At(v), map.values.At(representative))) {
      representative = v;
      *merged.ElemNew() = map.values.At(v);
    }
    newIndex.At(v) = merged.Count() - 1;
  }
  Reindex(map, newIndex);
  map.values = merged;
}

}  // namespace

void ObjectMesh::MergeMapValues() {
  for (std::int32_t kind : {kMapTexture, kMapColour, kMapBlur})
    if (VertexMap* map = AttributeMap(kind)) MergeByValue(*map);
  // Normals are merged only among corners of the same welded vertex, so this needs the welded
  // vertices and the renumbered mesh facets. Two facets meeting smoothly share a normal there;
  // across a hard edge each keeps its own.
  VertexMap* normals = AttributeMap(kMapNormal);
  if (!normals) return;
  // One pair per facet corner: the welded vertex and the corner's normal.
  struct Pair {
    Vec3f position, normal;
    std::int32_t facet, corner;
  };
  static_assert(std::is_trivially_copyable_v<Pair>);
  TVector<Pair> pairs;
  std::int32_t total = 0;
  for (std::int32_t i = 0; i < normals->facets.Count(); ++i) total += normals->facets.At(i).cornerCount;
  pairs.Allocate(total);
  for (std::int32_t i = 0; i < normals->facets.Count(); ++i) {
    const MapFacet& f = normals->facets.At(i);
    for (std::int32_t j = 0; j < f.cornerCount; ++j)
      *pairs.ElemNew() = Pair{Position(vertices.At(facets.At(i).corners[j])), normals->values.At(f.values[j]), i, j};
  }
  // Exact order keeps the sort's comparison consistent; corners of one
  // welded vertex share one exact position, so they lie together.
  std::sort(pairs.Data(), pairs.Data() + pairs.Count(), [](const Pair& a, const Pair& b) {
    if (Less(a.position, b.position) || Less(b.position, a.position)) return Less(a.position, b.position);
    return Less(a.normal, b.normal);
  });
  TVector<Vec3f> merged(total);
  std::int32_t first = -1;
  for (std::int32_t i = 0; i < pairs.Count(); ++i) {
    const Pair& p = pairs.At(i);
    if (first < 0 || !Close(p.position, pairs.At(first).position) || !Close(p.normal, pairs.At(first).normal)) {
      first = i;
      *merged.ElemNew() = p.normal;
    }
    // Written per corner, without a table of new indices. Normals that no facet corner uses drop
    // out here.
    normals->facets.At(p.facet).values[p.corner] = merged.Count() - 1;
  }
  normals->values = merged;
}

// Brings a weight map from host vertices to welded ones. If two host vertices with weights 0.2 and
// 0.8 were welded, the result is 0.8; a vertex no facet uses gets 0.
void ObjectMesh::MaxCornerValuesToVertices(VertexMap& map) {
  TVector<float> perVertex(vertices.Count());
  for (std::int32_t i = 0; i < vertices.Count(); ++i) *perVertex.ElemNew() = 0.0f;
  const std::int32_t n = std::min(facets.Count(), map.facets.Count());
  for (std::int32_t i = 0; i < n; ++i) {
    const MeshFacet& f = facets.At(i);
    const MapFacet& m = map.facets.At(i);
    for (std::int32_t j = 0; j < f.cornerCount && j < m.cornerCount; ++j) {
      if (m.values[j] < 0 || m.values[j] >= map.weights.Count()) continue;
      float& value = perVertex.At(f.corners[j]);
      value = std::max(value, map.weights.At(m.values[j]));
    }
  }
  map.weights = perVertex;
  // Weights are now one per mesh vertex, so the map's old indices no longer apply.
  CopyFacetsInto(map);
}

void ObjectMesh::CopyFacetsInto(VertexMap& map) const {
  map.facets.Free();
  map.facets.Allocate(facets.Count());
  for (std::int32_t i = 0; i < facets.Count(); ++i) {
    MapFacet* m = map.facets.ElemNew();
    m->cornerCount = facets.At(i).cornerCount;
    // Both arrays are four 32-bit integers; entries beyond cornerCount are copied along unread.
    std::memcpy(m->values, facets.At(i).corners, sizeof m->values);
  }
}

bool ObjectMesh::ReadHostGroupVertices(const TVector<std::int32_t>& sourceIndices) {
  const ModelTransformState& state = ModelTransformState::Get();
  HostGroupBlock block{};
  block.selector = groupBlock.selector;
  if (!CallHost(kHost_GETG, sizeof block, &block)) return false;
  // The source list is valid only for the group it was built from. A different handle or count
  // sets an error of its own, so callers can tell it from a failed host call.
  if (block.group != groupBlock.group || block.vertexCount != groupBlock.vertexCount ||
      block.faceCount != groupBlock.faceCount) {
    PlugInShell_SetError(kHostGroupChanged);
    return false;
  }
  SetStatusText(PStrFrom("Reading vertices"), sourceIndices.Count());
  double inverse[16];
  state.InverseOf(3, inverse);
  const std::int32_t n = std::min(sourceIndices.Count(), vertices.Count());
  for (std::int32_t i = 0; i < n; ++i) {
    if (!Tick(i + 1, 200)) return false;
    HostVertexBlock v{};
    v.group = groupBlock.group;
    // The list is 0-based, host numbers 1-based. Only the representative of each welded vertex is
    // read, and nothing is welded again.
    v.number = sourceIndices.At(i) + 1;
    if (!CallHost(kHost_GETV, sizeof v, &v)) return false;
    const Vec3f p = FromDoubles(v.position, inverse);
    vertices.At(i).x = p.x;
    vertices.At(i).y = p.y;
    vertices.At(i).z = p.z;
  }
  return true;
}
