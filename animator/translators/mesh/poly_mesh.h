#pragma once
// The working copy of one imported polygon group: vertices, facets of one to
// four corners, the edge table and face-varying attribute maps.  The import
// pipeline fills one from a group, cleans it and writes it back.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "animator/translators/tw_point3.h"
#include "base/mesh_import_helpers.h"

constexpr std::uint32_t kVertexMerged = 0x10;
constexpr std::uint32_t kFacetVisited = 0x01;
constexpr std::uint32_t kFacetMarked = 0x10;
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;

struct MeshVertex {
  std::uint32_t flags = 0;
  float x = 0, y = 0, z = 0;
};

struct MeshFacet {
  std::uint32_t flags = 0;
  std::int32_t count = 0;
  std::int32_t v[4] = {0, 0, 0, 0};
  std::uint32_t color = 0;
  std::int32_t material = -1;
  std::int32_t e[4] = {-1, -1, -1, -1};
};

struct MeshEdge {
  std::int32_t kind = 0;
  std::int32_t facet[2] = {-1, -1};
  std::int32_t vertex[2] = {-1, -1};
};

struct MapFacet {
  std::int32_t count = 0;
  std::int32_t idx[4] = {0, 0, 0, 0};
};

// One corner attribute: map facet i belongs to mesh facet i and has its
// corner count and order.
template <class V>
struct MeshMap {
  std::int32_t kind = 0;
  std::vector<MapFacet> facets;
  std::string name;
  std::vector<V> values;
};
using PointMap = MeshMap<MeshPoint3>;
using WeightMap = MeshMap<float>;
using ColorMap = MeshMap<std::uint32_t>;
template <class V>
using MapList = std::vector<std::unique_ptr<MeshMap<V>>>;

constexpr int kNormalSlot = 0;
constexpr int kTexCoordSlot = 1;
constexpr int kAuxPointSlot = 2;

// A collapsed quad carrying texture coordinates, kept out of the checks and
// written back as it was read.
struct FrameQuad {
  bool present = false;
  std::uint32_t color = 0;
  MeshPoint3 position[4] = {};
  MeshPoint3 normal[4] = {};
  MeshPoint3 texCoord[4] = {};
};

struct PolyMesh {
  std::uint32_t word = 0;
  std::vector<MeshFacet> facets;
  std::vector<MeshVertex> vertices;
  std::vector<MeshEdge> edges;
  MapList<MeshPoint3> pointMaps;
  MapList<float> weightMaps;
  MapList<std::uint32_t> colorMaps;
  FrameQuad frame;

  int FacetCount() const { return static_cast<int>(facets.size()); }
  int VertexCount() const { return static_cast<int>(vertices.size()); }
};

// Calls f on every present map of the three lists.
template <class F>
void ForEachMap(PolyMesh& mesh, F&& f) {
  for (auto& m : mesh.pointMaps)
    if (m) f(*m);
  for (auto& m : mesh.weightMaps)
    if (m) f(*m);
  for (auto& m : mesh.colorMaps)
    if (m) f(*m);
}

// Packs a group colour as the four bytes a, r, g, b, lowest byte first.
std::uint32_t PackColor(const BabelLib::Bab_ARGB& c);
BabelLib::Bab_ARGB UnpackColor(std::uint32_t packed);

void MeshAddVertices(PolyMesh& mesh, int count, const TW_Point3<float>* positions, const TW_Point3<float>* normals,
                     const TW_Point3<float>* texCoords, const TW_Point3<float>* auxPoints,
                     const BabelLib::Bab_ARGB* colors);
// Flag bits 0x01..0x08 skip facets of 1..4 corners; 0x10 splits a quad,
// 0x20 with it reverses the two triangles.  The number of facets added.
int MeshAddFacet(PolyMesh& mesh, int count, const std::int32_t* indices, std::uint32_t color, int material,
                 std::uint32_t flags);
// Quiet: 1 at the first fault, else 0.  Verbose: prints and counts.
int MeshValidate(const PolyMesh& mesh, const char* label, bool verbose);
int MeshValidateMaps(const PolyMesh& mesh, const char* label, bool verbose);

void MeshScale(PolyMesh& mesh, float factor);
void MeshFlipAxis(PolyMesh& mesh, int axis);
void MeshExchangeAxes(PolyMesh& mesh, int mode);
void MeshTranslateVertices(PolyMesh& mesh, const MeshPoint3& offset);
// Every facet, or those whose mask entry is non-zero (a short mask raises
// std::out_of_range); the map facets follow.
void MeshReverseFacets(PolyMesh& mesh, const std::vector<int>* mask = nullptr);
// The mesh facet alone (corners and edge slots).
void MeshReverseFacetCorners(MeshFacet& facet);
void MapFacetReverse(MapFacet& facet);

bool MeshCornerNormal(const PolyMesh& mesh, int facet, int corner, MeshPoint3& out);
void MeshFacetNormalSum(const PolyMesh& mesh, int facet, MeshPoint3& out);
float MeshFacetArea(const PolyMesh& mesh, int facet);
void MeshProjectedAreas(const PolyMesh& mesh, float out[6]);
float MeshProjectedArea(const PolyMesh& mesh, const MeshPoint3& direction);
void MeshFacetNormals(const PolyMesh& mesh, std::vector<MeshPoint3>& list);
float MeshCornerCosine(const PolyMesh& mesh, int facet, int corner);
float MeshCornerWeight(const PolyMesh& mesh, int facet, int corner);
// The corner of the facet that holds the vertex, -1 when none.
int MeshFacetCornerOf(const MeshFacet& facet, int vertex);

// The map in that slot when present and whole (one map facet per facet).
template <class V>
MeshMap<V>* MeshGetMap(const PolyMesh& mesh, const MapList<V>& list, int slot) {
  if (slot < 0 || slot >= static_cast<int>(list.size()) || !list[slot]) return nullptr;
  return list[slot]->facets.size() == mesh.facets.size() ? list[slot].get() : nullptr;
}
// The slot, created empty when missing.
template <class V>
MeshMap<V>& MeshMapSlot(MapList<V>& list, int slot) {
  if (static_cast<int>(list.size()) <= slot) list.resize(slot + 1);
  if (!list[slot]) list[slot] = std::make_unique<MeshMap<V>>();
  return *list[slot];
}

void MeshMapsFollowFacets(PolyMesh& mesh);
PointMap& MeshMakePointMap(PolyMesh& mesh, int slot, bool withPositions);
void MeshAppend(PolyMesh& mesh, const PolyMesh& other);
// piece and material: nullopt when not a criterion.
int MeshExtractFacets(PolyMesh& mesh, std::optional<int> piece, std::optional<int> material,
                      const std::vector<int>* pieceOfFacet, PolyMesh& target);
void MeshAssign(PolyMesh& mesh, const PolyMesh& other);
void MeshMaterials(const PolyMesh& mesh, std::vector<int>& list);
void SortedDistinct(const std::vector<int>& input, std::vector<int>& list);

// Removes the facets marked kFacetMarked and their map facets; the edge
// table, whose facet numbers no longer hold, is emptied.  The number removed.
int MeshRemoveMarkedFacets(PolyMesh& mesh);
