/*
 * Gives the group mocks default behaviour that works directly on the plain region, mesh and list
 * records, so a test overrides only the calls it cares about. Box building and cloning raise the
 * shared count of live vertex lists and deletion lowers it, which lets a test see a leak as a
 * count that does not return to its start.
 */
#include "animator/scene/tests/group_test_support.h"

#include <algorithm>

namespace scene_test {

GroupDoubles::GroupDoubles() {
  using ::testing::_;
  ON_CALL(*this, RegionInit(_, _)).WillByDefault([](RegionBox* r, int32_t value) {
    *r = RegionBox{};
    r->value = value;
  });
  ON_CALL(*this, RegionEquals(_, _)).WillByDefault([](const RegionBox& a, const RegionBox& b) {
    // Compares the 24 corner values as one flat run; the value field takes no part.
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
    // Fails before the count is raised, so a refused clone leaves nothing to delete.
    if (failClone) return nullptr;
    ++lists;
    return new VertexList(*l);
  });
  ON_CALL(*this, VertexList_Delete(_)).WillByDefault([this](VertexList* l) {
    --lists;
    delete l;
  });
}

GroupDoubles::~GroupDoubles() = default;

}  // namespace scene_test
