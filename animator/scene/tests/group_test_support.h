#pragma once
// Doubles of the display meshes, vertex lists and group parts that the
// group records and caches reach through their owners' interfaces.
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "animator/files/display_mesh_services.h"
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
  bool MeshApplyDeformers(DeformerData*, int32_t mode, Element*, const Atlas::Matrix4*, VertexList* v,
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
class GroupDoubles : public ::testing::NiceMock<MockGroups> {
 public:
  GroupDoubles() {
    using ::testing::_;
    ON_CALL(*this, RegionInit(_, _)).WillByDefault([](RegionBox* r, int32_t value) {
      *r = RegionBox{};
      r->value = value;
    });
    ON_CALL(*this, RegionEquals(_, _)).WillByDefault([](const RegionBox& a, const RegionBox& b) {
      return a.kind == b.kind && std::equal(&a.corners[0][0], &a.corners[0][0] + 24, &b.corners[0][0]);
    });
    ON_CALL(*this, Region_BuildBox(_, _, _)).WillByDefault([this](const RegionBox&, BoxIndexArray** i, VertexList** c) {
      *i = new BoxIndexArray;
      *c = NewList(8);
      return true;
    });
    ON_CALL(*this, BoxIndexArray_Free(_)).WillByDefault([](BoxIndexArray* i) { delete i; });
    ON_CALL(*this, MeshGetVertices(_)).WillByDefault([](GroupDisplayMesh* m) { return m->vertices; });
    ON_CALL(*this, MeshGetVertexNormals(_)).WillByDefault([](GroupDisplayMesh* m) { return m->normals; });
    ON_CALL(*this, MeshGetFlag(_, _)).WillByDefault([](GroupDisplayMesh* m, int32_t n) { return n == 2 && m->flag2; });
    ON_CALL(*this, VertexList_Count(_)).WillByDefault([](const VertexList* l) { return int32_t(l->values.size() / 3); });
    ON_CALL(*this, VertexList_ElementSize(_)).WillByDefault([](const VertexList* l) { return l->elementSize; });
    ON_CALL(*this, VertexList_Clone(_)).WillByDefault([this](const VertexList* l) -> VertexList* {
      if (failClone) return nullptr;
      ++lists;
      return new VertexList(*l);
    });
    ON_CALL(*this, VertexList_Delete(_)).WillByDefault([this](VertexList* l) {
      --lists;
      delete l;
    });
  }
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
