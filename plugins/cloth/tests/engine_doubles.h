#pragma once
// Doubles of the engine's tests: an object with only the base's topology,
// and the process heap behind the kit's containers.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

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
    HostAllocHook = [](std::int64_t n) { return std::malloc(std::size_t(n)); };
    HostFreeHook = [](void* p) { std::free(p); };
  }
  ~HeapHooks() {
    HostAllocHook = nullptr;
    HostFreeHook = nullptr;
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
