#pragma once
// Cloth objects of the engine's tests, built straight from positions and
// facets as the base's load would: no host, no tag.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "plugins/cloth/engine/cloth_object.h"
#include "plugins/cloth/engine/substep_integrator.h"
#include "plugins/cloth/tests/engine_doubles.h"
#include "plugins/cloth/vx_item.h"

// Settings with every model off and no drag: a test switches on what it
// looks at.
inline CVXItem BareClothSettings() {
  CVXItem item;
  item.Role = kRoleCloth;
  item.Param1 = 1;
  item.Param3 = 0;
  item.Model = 0;
  item.SecondModel = 1;
  return item;
}

struct ClothRig {
  HeapHooks heap;
  CMeshTW entry;
  ClothObject object;
  std::vector<std::vector<std::int32_t>> faces;

  ClothRig(const std::vector<Vec3>& at, std::vector<std::vector<std::int32_t>> facets)
      : faces(std::move(facets)) {
    for (const Vec3& p : at) *entry.mesh.vertices.ElemNew() = MeshVertex{0, p.x, p.y, p.z};
    for (const auto& f : faces) {
      MeshFacet* facet = entry.mesh.facets.ElemNew();
      *facet = MeshFacet{};
      facet->cornerCount = std::int32_t(f.size());
      for (std::size_t k = 0; k < f.size(); ++k) facet->corners[k] = f[k];
    }
  }
  // Weight map n (0: pins, 1: lightens) with one value per vertex.
  void SetMap(std::int32_t n, const std::vector<float>& values) {
    VertexMap& map = entry.mesh.GetWeightMap(n, std::int32_t(values.size()));
    map.weights.Free();
    for (float v : values) *map.weights.ElemNew() = v;
  }
  // The base's load: edges, faces, the cloth's data at the identity.
  ClothObject& Load(const CVXItem& settings, VeltrixToTW* owner = nullptr) {
    object.Attach(owner, 0);
    object.Configure(settings);
    BuildEdgeList(entry, object);
    for (const auto& f : faces) {
      FaceRecord r;
      for (std::size_t k = 0; k < 3; ++k) r.v[k] = f[k % f.size()];
      object.Faces().push_back(r);
    }
    const Matrix34 identity;
    object.LoadGeometry(&entry, &identity);
    object.ClearForces();
    return object;
  }
  // Forces of the working state.
  std::vector<Vec3> Forces() {
    object.ClearForces();
    object.AddInternalForces();
    std::vector<Vec3> out;
    for (const ClothVertex& v : object.Vertices()) out.push_back(v.force);
    return out;
  }
  void SetWorking(const std::vector<Vec3>& positions, const std::vector<Vec3>& velocities) {
    auto& v = object.Vertices();
    for (std::size_t i = 0; i < v.size(); ++i) {
      v[i].workPosition = positions[i];
      v[i].workVelocity = velocities[i];
    }
  }
};

// A side x side grid of edge length `edge` in the XY plane, top row at
// y = 0, hanging downwards; two triangles per square.
inline std::vector<Vec3> GridPositions(int side, float edge) {
  std::vector<Vec3> at;
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) at.push_back({c * edge, -r * edge, 0});
  return at;
}
inline std::vector<std::vector<std::int32_t>> GridFaces(int side) {
  std::vector<std::vector<std::int32_t>> faces;
  for (int r = 0; r + 1 < side; ++r)
    for (int c = 0; c + 1 < side; ++c) {
      const std::int32_t i = r * side + c;
      faces.push_back({i, i + side, i + 1});
      faces.push_back({i + 1, i + side, i + side + 1});
    }
  return faces;
}

// The integrator over one object with a detector that makes no contacts.
struct OneObjectRun {
  EngineTestConnection owner;
  SubstepIntegrator integrator;
  OneObjectRun(VeltrixObject& object, float tolerance, float gravity = 500) {
    owner.objects = {&object};
    owner.settings.tolerance = tolerance;
    owner.settings.collisionCheck = 0;
    owner.settings.gravity = {0, -gravity, 0};
    integrator.SetOwner(&owner);
    integrator.Build(std::make_unique<EngineTestDetector>());
  }
  ~OneObjectRun() { integrator.Release(); }
};

inline bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
