#pragma once
// The simulated objects' common base: the integrator drives an object as a
// DynamicObject, the detector reads and pushes it as a collision mesh.  The
// base keeps the object's id, owner, transform and friction, loads the host
// mesh's topology and frames the classes' geometry operations with the
// shell's calls.
#include <cstdint>
#include <functional>
#include <vector>

#include "plugins/abi/plugin_records.h"
#include "plugins/cloth/engine/collision_mesh.h"
#include "plugins/cloth/object_mesh.h"

struct CMeshTW;
struct VeltrixToTW;

// Three axis rows and a translation row; a point p is placed at
// p.x ax + p.y ay + p.z az + t.
struct Matrix34 {
  Vec3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Vec3 translation{};
  Vec3 Apply(const Vec3& p) const { return axis[0] * p.x + axis[1] * p.y + axis[2] * p.z + translation; }
};

// A host vertex's position as the engine computes with it.
inline Vec3 HostPosition(const MeshVertex& v) { return {v.x, v.y, v.z}; }

class DynamicObject {
 public:
  virtual ~DynamicObject() = default;
  virtual void ClearForces() = 0;
  virtual void AddInternalForces() = 0;
  virtual void AddGravity(const Vec3* g) = 0;
  virtual std::int32_t StateSize() = 0;
  virtual void SetTime(float t) = 0;
  virtual void PrepareResidual(float) {}
  virtual void ComputeResidual(float* out, float h) = 0;
  virtual void ApplyStep(const float* d, float s) = 0;
  virtual void EndSubstep() = 0;
  virtual VUtils::CollisionMesh* AsCollisionMesh() = 0;
};

// An edge of the face list; face B and its opposite vertex mean nothing
// while the edge has one face (face B is then -1 or a stale value).
struct EdgeRecord {
  std::int32_t a = 0, b = 0;
  std::int32_t faceA = 0, faceB = -1;
  std::int32_t cornerA = 0, cornerB = -1;
  std::int32_t oppositeA = 0, oppositeB = 0;
  std::int32_t faceCount = 0;
};

struct FaceRecord {
  std::int32_t v[3] = {};
  Vec3 normal{};
  float normalLength = 0;
  float inverseNormalLength = 0;
};

class VeltrixObject : public DynamicObject, public VUtils::CollisionMesh {
 public:
  VeltrixObject() = default;
  ~VeltrixObject() override { ReleaseTopology(); }
  VeltrixObject(const VeltrixObject&) = delete;
  VeltrixObject& operator=(const VeltrixObject&) = delete;

  // Owner and id; the friction and scale from the object's settings and tag.
  void Attach(VeltrixToTW* owner, PlugInObjectId id);
  // Imports the mesh and builds the class's data; an object whose import
  // failed keeps an empty topology (the run state holds the error).
  void Load();
  void ReadHostFrame();
  void WriteHostFrame();
  void ReleaseTopology();

  VUtils::CollisionMesh* AsCollisionMesh() override { return this; }

  float Friction() override { return friction_; }
  std::int32_t VertexCount() override { return vertexCount_; }
  std::int32_t EdgeCount() override { return std::int32_t(edges_.size()); }
  void GetEdge(std::int32_t e, std::int32_t out[2]) override;
  std::int32_t FaceCount() override { return std::int32_t(faces_.size()); }
  void GetFace(std::int32_t f, std::int32_t out[3]) override;
  void BeginCollisionPass() override {}

  PlugInObjectId Id() const { return id_; }
  VeltrixToTW* Owner() const { return owner_; }
  const Matrix34& Transform() const { return transform_; }
  float Scale() const { return scale_; }
  const std::vector<EdgeRecord>& Edges() const { return edges_; }
  std::vector<FaceRecord>& Faces() { return faces_; }

 protected:
  virtual void LoadGeometry(CMeshTW* entry, const Matrix34* m) = 0;
  virtual void ReadFrame(CMeshTW* entry, const Matrix34* m) = 0;
  virtual void WriteGeometry(CMeshTW* entry, const Matrix34* m) = 0;

  // The run state takes e unless it already holds an error.
  void KeepRunError(std::int32_t e);
  // Writes m applied to positionOf(i) into the entry's vertex i, for the
  // vertices both have.
  static void WriteHostPositions(CMeshTW* entry, const Matrix34* m, std::int32_t count,
                                 const std::function<Vec3(std::int32_t)>& positionOf);

 private:
  PlugInObjectId id_ = 0;
  Matrix34 transform_{};
  VeltrixToTW* owner_ = nullptr;
  std::int32_t vertexCount_ = 0;
  std::vector<EdgeRecord> edges_;
  std::vector<FaceRecord> faces_;
  float friction_ = 0;
  float scale_ = 1;

  friend void BuildEdgeList(const CMeshTW& entry, VeltrixObject& object);
};

// The edges of the entry's facets: edges first met in the last facet come
// first, each with the direction of the facet that made it; a third facet
// on an edge makes a second record for the pair.
void BuildEdgeList(const CMeshTW& entry, VeltrixObject& object);
