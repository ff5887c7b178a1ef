#pragma once
// One host group as the cloth code sees it: the 'GETG' answer, the link
// transform, the welded vertices, the facets, the edges, up to four attribute
// maps (normals, texture coordinates, colours, blur positions) and the weight
// maps, each map with facets of its own so seams keep their values.
#include <cstdint>

#include "plugins/abi/plugin_records.h"
#include "plugins/kit/matrix_utils.h"
#include "plugins/kit/tvector.h"

namespace plugin_kit {
class CStream;
}
using plugin_kit::CStream;

struct MeshVertex {
  std::uint32_t flags = 0;
  float x = 0, y = 0, z = 0;
};

inline constexpr std::uint32_t kFacetDegenerate = 0x10;
struct MeshFacet {
  std::uint32_t flags = 0;
  std::int32_t cornerCount = 0;
  std::int32_t corners[4] = {};
  std::uint32_t color = 0;  // the 'GETF' bytes in memory order: 255, red, green, blue
  std::int32_t edgeIndices[4] = {};
};

struct MeshEdge {
  std::uint32_t flags = 0;
  std::int32_t facetA = -1, facetB = -1;
  std::int32_t vertexA = 0, vertexB = 0;
};

struct MapFacet {
  std::int32_t cornerCount = 0;
  std::int32_t values[4] = {};
};

// Attribute maps hold float triples, weight maps floats.
struct VertexMap {
  TVector<MapFacet> facets;
  TVector<Vec3f> values;
  TVector<float> weights;
};

enum AttributeKind : std::int32_t { kMapNormal = 0, kMapTexture = 1, kMapColour = 2, kMapBlur = 3 };

// Facet options of the import.
inline constexpr std::uint32_t kFacetSkipPoints = 0x01, kFacetSkipLines = 0x02, kFacetSkipTriangles = 0x04,
                               kFacetSkipQuads = 0x08, kFacetSplitQuads = 0x10, kFacetSplitOtherDiagonal = 0x20;
inline constexpr std::uint32_t kSolverFacetOptions = 19;

// Positions and values closer than this on every coordinate are equal.
inline constexpr float kMeshTolerance = 1e-5f;

// The last 'GETG' group's error that tells a changed host group.
inline constexpr std::int32_t kHostGroupChanged = -77;

class ObjectMesh {
 public:
  // Without a block: the current call's instance, zero counts, identity
  // transforms (the plug-in's own group).
  ObjectMesh() : ObjectMesh(nullptr) {}
  explicit ObjectMesh(const HostGroupBlock* block);
  ObjectMesh(const ObjectMesh& other);
  ObjectMesh& operator=(const ObjectMesh& other);
  ~ObjectMesh();

  // Empties the mesh (arrays and maps), keeping the group block.
  void Clear();
  // The six head words and the three transforms of a 'GETG' answer.
  void SetGroupBlock(const HostGroupBlock& block);
  // The map's facets become the mesh's: its value indices are the vertices'.
  void CopyFacetsInto(VertexMap& map) const;

  // The import.  weightNumbers: a 0-ended list (positive: read, negative:
  // skip) or null.  sourceIndices receives the host vertex (0-based) behind
  // each welded vertex.  False when a host call or the progress tick failed.
  bool BuildObjectMesh(const HostGroupBlock* block, const std::int32_t* weightNumbers, std::uint32_t options,
                       TVector<std::int32_t>* sourceIndices);
  bool ReadHostGroupVertices(const TVector<std::int32_t>& sourceIndices);
  void MaxCornerValuesToVertices(VertexMap& map);
  VertexMap& GetAttributeMap(std::int32_t kind, std::int32_t capacity);
  VertexMap& GetWeightMap(std::int32_t index, std::int32_t capacity);
  VertexMap* AttributeMap(std::int32_t kind) const;
  VertexMap* WeightMap(std::int32_t index) const;

  // Topology, normals and write-back.
  bool BuildEdges();
  Vec3f FacetNormal(std::int32_t facet) const;
  float CornerCosine(std::int32_t facet, std::int32_t corner) const;
  void ComputeVertexNormals();
  void TransformMesh(const double* position, const double* normal, const double* blur);
  bool CheckVertexPositions() const;
  // Every corner of every facet (and of every full map) names an element.
  bool CheckIndices() const;
  void EnsureBlurMap();
  void SetDirectionTransform();
  std::int32_t WriteMeshToHost();

  void SetFacet(std::int32_t facet, std::uint32_t color, std::int32_t cornerCount, const std::int32_t* vertices);
  std::int32_t FindEdgeInFacet(std::int32_t facet, std::int32_t edge) const;
  std::int32_t FacetVertexOffEdge(std::int32_t edge, std::int32_t facet) const;
  Vec3f EdgeMidpointValue(std::int32_t edge, const VertexMap& map) const;
  float EdgeMidpointWeight(std::int32_t edge, const VertexMap& map) const;
  void RemoveFacetsWithFlags(std::uint32_t mask);
  void EraseFacets(std::int32_t first, std::int32_t count);
  bool ReadFacetColors(CStream& stream);
  bool WriteFacetColors(CStream& stream) const;

  TVector<MeshFacet> facets;
  TVector<MeshVertex> vertices;
  TVector<MeshEdge> edges;
  TVector<VertexMap*> attributeMaps;
  TVector<VertexMap*> weightMaps;
  HostGroupBlock groupBlock{};
  double linkTransform[16];

 private:
  void CopyFrom(const ObjectMesh& other);
  void FreeMaps();
  void ReadLinkTransform();
  bool ReadVertices();
  bool ReadFacets(std::uint32_t options);
  void ReadWeightMap(std::int32_t n);
  void RemoveRepeatedCorners();
  bool WeldVertices(bool remap, TVector<std::int32_t>* sourceIndices);
  void MergeMapValues();
};

bool ReadMapFacet(CStream& stream, MapFacet& facet);
bool WriteIntList(CStream& stream, const TVector<std::int32_t>& list);

// Float-triple arithmetic of the mesh code.
Vec3f Vec3Add(const Vec3f& a, const Vec3f& b);
Vec3f Vec3Sub(const Vec3f& a, const Vec3f& b);
Vec3f Vec3Scaled(const Vec3f& a, double s);
Vec3f Vec3Cross(const Vec3f& a, const Vec3f& b);
float Vec3Dot(const Vec3f& a, const Vec3f& b);
float Vec3SquaredLength(const Vec3f& a);
// Unit length; a vector shorter than 1e-12 gives (0, 0, -1), so no NaN
// leaves the mesh code.
Vec3f Vec3Normalised(const Vec3f& a);
// Row vector times a 4x4 matrix, translation row included.
Vec3f Vec3TimesMatrix(const Vec3f& a, const double* m);
