#pragma once
// Doubles of the engine's tests: an object with only the base's topology,
// and the process heap behind the kit's containers.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "plugins/cloth/collision/collision_detector.h"
#include "plugins/cloth/engine/engine_services.h"
#include "plugins/cloth/engine/veltrix_object.h"
#include "plugins/cloth/veltrix_tag.h"
#include "plugins/kit/plugin_memory.h"

// Only the topology the base builds; the class operations answer nothing.
class TopologyOnly : public VeltrixObject {
 public:
  void ClearForces() override {}
  void AddInternalForces() override {}
  void AddGravity(const Vec3*) override {}
  std::int32_t StateSize() override { return 0; }
  void SetTime(float) override {}
  void ComputeResidual(float*, float) override {}
  void ApplyStep(const float*, float) override {}
  void EndSubstep() override {}
  Vec3* VertexPosition(Vec3* out, std::int32_t) override { return out; }
  std::int32_t VertexFlags(std::int32_t) override { return 0; }
  Vec3* VertexPosition2(Vec3* out, std::int32_t) override { return out; }
  Vec3* VertexVelocity(Vec3* out, std::int32_t) override { return out; }
  Vec3* VertexAcceleration(Vec3* out, std::int32_t) override { return out; }
  Vec3* EdgePoint(Vec3* out, std::int32_t, float) override { return out; }
  Vec3* EdgeVelocity(Vec3* out, std::int32_t, float) override { return out; }
  Vec3* EdgeAcceleration(Vec3* out, std::int32_t, float) override { return out; }
  Vec3* FacePoint(Vec3* out, std::int32_t, float, float) override { return out; }
  Vec3* FaceVelocity(Vec3* out, std::int32_t, float, float) override { return out; }
  Vec3* FaceAcceleration(Vec3* out, std::int32_t, float, float) override { return out; }
  void ApplyAtVertex(std::int32_t, const Vec3*, const Vec3*, const Vec3*, const Vec3*) override {}
  void ApplyAtEdge(std::int32_t, float, const Vec3*, const Vec3*, const Vec3*, const Vec3*) override {}
  void ApplyAtFace(std::int32_t, float, float, const Vec3*, const Vec3*, const Vec3*, const Vec3*) override {}
  float VertexResponse(std::int32_t) override { return 1; }
  float EdgeResponse(std::int32_t, float) override { return 1; }
  float FaceResponse(std::int32_t, float, float) override { return 1; }

 protected:
  void LoadGeometry(CMeshTW*, const Matrix34*) override {}
  void ReadFrame(CMeshTW*, const Matrix34*) override {}
  void WriteGeometry(CMeshTW*, const Matrix34*) override {}
};

// The engine's tests run outside a plug-in call: the kit's containers take
// the process heap.
struct HeapHooks {
  HeapHooks() {
    if (Depth()++ > 0) return;
    HostAllocHook = [](std::int64_t n) { return std::malloc(std::size_t(n)); };
    HostFreeHook = [](void* p) { std::free(p); };
  }
  ~HeapHooks() {
    // Fixtures nest: the hooks go when the last of them does.
    if (--Depth() > 0) return;
    HostAllocHook = nullptr;
    HostFreeHook = nullptr;
  }
  HeapHooks(const HeapHooks&) = delete;
  HeapHooks& operator=(const HeapHooks&) = delete;
  static int& Depth() {
    static int depth = 0;
    return depth;
  }
};

// An entry of the given vertex count (all at the origin) and facets.
struct Triangles {
  HeapHooks heap;
  CMeshTW entry;
  Triangles(std::int32_t vertices, std::initializer_list<std::vector<std::int32_t>> faces) {
    for (std::int32_t i = 0; i < vertices; ++i) *entry.mesh.vertices.ElemNew() = MeshVertex{};
    for (const auto& f : faces) {
      MeshFacet* facet = entry.mesh.facets.ElemNew();
      *facet = MeshFacet{};
      facet->cornerCount = std::int32_t(f.size());
      for (std::size_t k = 0; k < f.size(); ++k) facet->corners[k] = f[k];
    }
  }
  std::vector<EdgeRecord> Edges() {
    TopologyOnly object;
    BuildEdgeList(entry, object);
    return object.Edges();
  }
};

// A detector that makes no contacts and reports the intersections asked of it.
class EngineTestDetector : public VUtils::CollisionDetector {
 public:
  bool intersects = false;
  std::vector<std::int32_t> updates;  // the rebuild flag of every update
  void Prepare() override {}
  void Clear() override {}
  std::vector<VUtils::CollisionMesh*> meshes;
  void AddMesh(VUtils::CollisionMesh* mesh) override { meshes.push_back(mesh); }
  void Update(std::int32_t rebuild) override { updates.push_back(rebuild); }
  void CollectContacts(float, std::int32_t, std::int32_t) override {}
  std::int32_t CheckIntersections(std::int32_t) override { return intersects ? 1 : 0; }
  void SubstepDone() override {}
  void ResolveContacts() override {}
  Sequence<CollisionContact>* Contacts() override { return &none_; }

 private:
  Sequence<CollisionContact> none_;
};

// The shell as the integrator sees it: settings given, displays recorded.
class EngineTestConnection : public VeltrixConnection {
 public:
  std::vector<VeltrixObject*> objects;
  SimSettings settings;
  int stopAfterPolls = -1;
  std::vector<std::int32_t> ranges;  // N after every substep
  std::int32_t ObjectCount() override { return std::int32_t(objects.size()); }
  VeltrixObject* ObjectAt(std::int32_t i) override { return objects[std::size_t(i)]; }
  SimSettings* GetSettings(SimSettings* out) override { return &(*out = settings); }
  void ShowMessage(const char*) override {}
  void SetSubstepRange(std::int32_t, std::int32_t last) override { ranges.push_back(last); }
  void SetSubstep(std::int32_t) override {}
  void ShowCollisionCount(std::int32_t) override {}
  void ShowIterationCount(std::int32_t) override {}
  bool IsStopRequested() override { return stopAfterPolls >= 0 && polls_++ >= stopAfterPolls; }

 private:
  int polls_ = 0;
};
