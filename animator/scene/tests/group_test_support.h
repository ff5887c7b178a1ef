#pragma once
// Doubles of the display meshes, vertex lists and group parts that the
// group records and caches reach through their owners' interfaces.
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "animator/scene/display_mesh_services.h"
#include "animator/scene/tests/scene_test_support.h"

// The test's own forms of the records the owners keep.
struct GroupDisplayMesh {
  int32_t uses = 0;
  VertexList* vertices = nullptr;
  VertexList* normals = nullptr;
  bool flag2 = false;
};
struct VertexList {
  std::vector<double> values;  // three per vertex
  int32_t elementSize = 24;
};
struct BoxIndexArray {
  int n = 0;
};

namespace scene_test {

// Meshes and lists as plain records, counted so leaks show; each pass is
// recorded with the list it got.
class MeshDoubles : public DisplayMeshServices {
 public:
  ~MeshDoubles() override {
    for (GroupDisplayMesh* m : made) delete m;
  }
  GroupDisplayMesh* GroupDisplayMesh_New() override {
    made.push_back(new GroupDisplayMesh);
    return made.back();
  }
  void MeshCopy(const GroupDisplayMesh*, GroupDisplayMesh*) override {
    if (failCopy) throw std::runtime_error("mesh copy");
  }
  void MeshDelete(GroupDisplayMesh* mesh) override {
    std::erase(made, mesh);
    delete mesh;
  }
  void MeshListAdd(GroupDisplayMesh*, GroupDisplayMesh* mesh) override { listed.push_back(mesh); }
  int32_t MeshUseCount(const GroupDisplayMesh* mesh) override { return mesh->uses; }
  void MeshSetUseCount(GroupDisplayMesh* mesh, int32_t count) override { mesh->uses = count; }
  bool MeshApplySkin(Element*, const Atlas::Matrix4*, VertexList* v, VertexList* n) override {
    passes.push_back({"skin", v, n});
    return true;
  }
  bool MeshApplyMorphPoints(Element*, Element*, int32_t mode, const Atlas::Matrix4*, VertexList* list) override {
    passes.push_back({mode == 2 ? "morph vertices" : "morph normals", list, nullptr});
    return true;
  }
  bool MeshApplyMorph(Element*, Element*, bool, const Atlas::Matrix4*, VertexList* v, VertexList* n) override {
    passes.push_back({"morph both", v, n});
    return true;
  }
  bool MeshApplyDeformers(DeformerContext*, int32_t mode, Element*, const Atlas::Matrix4*, VertexList* v,
                          VertexList* n) override {
    passes.push_back({mode == 1 ? "deform vertices" : "deform normals", v, n});
    return !failDeformers;
  }

  struct Pass {
    std::string what;
    VertexList* list;
    VertexList* second;
  };
  std::vector<GroupDisplayMesh*> made;
  std::vector<GroupDisplayMesh*> listed;
  std::vector<Pass> passes;
  bool failCopy = false;
  bool failDeformers = false;
};

// Regions, mesh readers and vertex lists over the records above.
class GroupDoubles : public NiceMockGroups {
 public:
  // Out of line: the mock tables are built once, in group_test_support.cpp.
  GroupDoubles();
  ~GroupDoubles() override;
  VertexList* NewList(int n, int32_t elementSize = 24) {
    ++lists;
    auto* l = new VertexList;
    l->values.assign(std::size_t(n) * 3, 0.0);
    l->elementSize = elementSize;
    return l;
  }
  int lists = 0;  // alive through this double
  bool failClone = false;
};

}  // namespace scene_test
