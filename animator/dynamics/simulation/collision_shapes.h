#pragma once
// A group's model geometry as the simulation's collision shapes: a
// triangle mesh in simulation space (the scene's with z negated), one BVH
// triangle-mesh part for bodies that dynamics do not move, convex hulls
// from the Bullet extras' decomposition for dynamic ones.
#include <LinearMath/btVector3.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "animator/translators/mesh/poly_mesh.h"

struct Element;
struct VertexList;
struct PolygonSet;
class btCollisionShape;
class btTriangleIndexVertexArray;

// The mesh record: the element it was read from and its triangles.
struct RigidBodyMesh {
  Element* element = nullptr;
  PolyMesh mesh;
};

RigidBodyMesh& RigidBodyMeshRecordInit(RigidBodyMesh& record, Element* element);
// Reads the group's current vertex list and polygons, welds, drops
// degenerate and double-sided triangles; the last clean-up's count.
int RigidBodyMeshPrepare(RigidBodyMesh& record);
void RigidBodyMeshCopyVertices(RigidBodyMesh& record, const VertexList* points);
// Every polygon of n >= 3 vertices, fanned: (0, 1, 2), (0, 2, 3), ...; a
// quad gives (0, 1, 2), (2, 3, 0).
void RigidBodyMeshCopyFacets(RigidBodyMesh& record, const PolygonSet* polygons);
// The welding, degenerate and double-sided clean-up of a read mesh.
int RigidBodyMeshClean(RigidBodyMesh& record);
// A vertex list with points and a polygon of three or more vertices.
bool RigidBodyHasGeometry(const Element* element);
// The group's deformed vertices while it deforms, else its model's.
const VertexList* RigidBodyVertices(const Element* element);

struct Float3 {
  float x, y, z;
};
// Appends the vertices plus the offset and the triangles' indices rebased;
// a triangle with an index outside the vertices is left out.
void RigidBodyMeshAppendTo(const RigidBodyMesh& record, std::vector<Float3>& vertices,
                           std::vector<std::int32_t>& indices, const float offset[3]);

// The area-weighted centre of the triangles; triangles naming a vertex
// outside the array are reported and left out.
btVector3 HullCentroid(const float* vertices, std::uint32_t vertexCount, const std::uint32_t* indices,
                       std::uint32_t triangleCount);

class CShapePart {
 public:
  virtual ~CShapePart() = default;
  virtual void BuildShape(const float scaling[3], float margin) { (void)scaling, (void)margin; }

  // Not owned: the simulation keeps every shape it makes.
  btCollisionShape* shape = nullptr;
  float centre[3] = {0, 0, 0};
  float volume = 0;
};

class CShapePartGeom : public CShapePart {
 public:
  ~CShapePartGeom() override;
  // A BVH triangle-mesh shape over the arrays, scaled, with the margin.
  void BuildShape(const float scaling[3], float margin) override;
  // The other part's geometry through the row-vector matrix (scene space).
  void Append(const CShapePartGeom& other, const double matrix[16]);

  std::vector<Float3> vertices;
  std::vector<std::int32_t> indices;
  std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
};

struct RigidBodyShapeList {
  std::vector<std::unique_ptr<CShapePart>> parts;
  std::int32_t group = 0;  // the bodies sharing the list
  std::int32_t users = 1;  // how many bodies use it
};
void RigidBodyShapeListInit(RigidBodyShapeList& list, std::int32_t group);
void RigidBodyShapeListDeleteParts(RigidBodyShapeList& list);
void RigidBodyShapeListFree(RigidBodyShapeList& list);

// Weights a force field reads from a group's strength map: the first
// enabled map whose name holds the pattern, else the first enabled one.
// Null without such a map, geometry or any weight.
struct RigidBodyWeight {
  std::int32_t index;
  float weight;  // 0..1
};
using RigidBodyWeights = std::vector<RigidBodyWeight>;
// Per polygon: the mean of its vertices' bytes / 255; a polygon with a zero
// byte is left out.
std::unique_ptr<RigidBodyWeights> RigidBodyPolygonWeights(const Element* element, const char* pattern);
// Per vertex with a non-zero byte; coincident vertices count once, with the
// larger weight, under the index that sorts first.
std::unique_ptr<RigidBodyWeights> RigidBodyVertexWeights(const Element* element, const char* pattern);

// One hull part per convex piece, in the library's order.
void RigidBodyConvexDecompose(const RigidBodyMesh& record, RigidBodyShapeList& list);
// Hulls for a dynamic body (or when forced), else one geometry part with the
// vertices shifted by the negated pivot offset (scene space).
void RigidBodyBuildParts(const RigidBodyMesh& record, bool dynamic, const double pivotOffset[3],
                         RigidBodyShapeList& list, bool forceDecomposition = false);
