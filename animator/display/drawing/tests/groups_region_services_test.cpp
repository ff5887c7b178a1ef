/*
 * Checks that the region and vertex-list operations reached through the GroupsServices interface
 * give real results. A stub subclass fills in the remaining virtual operations with empty bodies
 * or false, zero and null answers, so it can be instantiated. The test then builds boxes from
 * corners and from a list, and finishes with the list helpers.
 */
#include "animator/display/drawing/groups_region_services.h"

#include <gtest/gtest.h>

#include <memory>

#include "animator/display/vertex/vertex_list.h"

namespace {

// The group element's own operations are not this library's.
struct RegionOnlyGroups : GroupsRegionServices {
  void MarkPlugInChannelChanged(Element*, int32_t) override {}
  bool Region_BuildBox(const RegionBox&, BoxIndexArray**, VertexList**) override { return false; }
  void BoxIndexArray_Free(BoxIndexArray*) override {}
  VertexList* MeshGetVertices(GroupDisplayMesh*) override { return nullptr; }
  int32_t MeshPolygonCount(GroupDisplayMesh*) override { return 0; }
  VertexList* MeshGetVertexNormals(GroupDisplayMesh*) override { return nullptr; }
  VertexList* MeshGetUVList(GroupDisplayMesh*, int32_t) override { return nullptr; }
  void MeshApplyNormalFlips(GroupDisplayMesh*) override {}
  MeshSurface* MeshGetDeformedCopy(GroupDisplayMesh*) override { return nullptr; }
  bool MeshHasSourceRecord(GroupDisplayMesh*) override { return false; }
  bool MeshGetFlag(GroupDisplayMesh*, int32_t) override { return false; }
  VertexList* MeshSurface_Vertices(MeshSurface*) override { return nullptr; }
  bool MeshSurface_IsSurface(MeshSurface*) override { return false; }
  void MeshSurface_Tessellate(MeshSurface*, int32_t, int32_t, int32_t, const double[3]) override {}
  ElementPrimitive* NewGroupPrimitive(Element*) override { return nullptr; }
  Atlas::ObjectNode* GroupMapEntryList_Copy(Atlas::ObjectNode*, Element*) override { return nullptr; }
  void FreeGroupMapEntryList(Atlas::ObjectNode*) override {}
  void GroupMapEntry_Resize(Atlas::ObjectNode*, int32_t) override {}
  void Layout_MarkRow(Element*, int32_t) override {}
};

TEST(GroupsRegionServicesTest, TheSlotsRegionAndListOperationsAreTheRealOnes) {
  RegionOnlyGroups services;
  // Calls go through the base reference, so virtual dispatch has to find the implementations under
  // test.
  GroupsServices& slot = services;
  RegionBox box;
  // The centre expected below averages the first and fourth numbers, (1 + -1) / 2 = 0, and the
  // second and fifth, (3 + 0) / 2 = 1.5.
  slot.RegionSetBox(&box, 1, 3, 0, -1, 0, 0);
  EXPECT_EQ(box.kind, 2);
  EXPECT_EQ(box.corners[2][1], 3.0f);
  double centre[3];
  slot.RegionGetCenter(box, centre);
  EXPECT_EQ(centre[0], 0.0);
  EXPECT_EQ(centre[1], 1.5);

  CVertexListVec<Fxyzw> list;
  const double a[3] = {0, 0, 0}, b[3] = {2, 2, 2};
  list.PushBack(a);
  list.PushBack(b);
  RegionBox fromList;
  slot.Region_FromVertexList(&list, 1, &fromList);
  EXPECT_EQ(fromList.kind, 3);
  EXPECT_EQ(fromList.value, 1);
  RegionBox empty;
  // A null list is valid input and yields kind -1.
  slot.Region_FromVertexList(nullptr, 1, &empty);
  EXPECT_EQ(empty.kind, -1);
  EXPECT_FALSE(slot.RegionEquals(fromList, empty));

  EXPECT_EQ(slot.VertexList_Count(&list), 2);
  // The size is that of the stored element, 16 bytes, not of the three doubles pushed.
  EXPECT_EQ(slot.VertexList_ElementSize(&list), 16);
  VertexList* copy = slot.VertexList_Clone(&list);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Count(), 2);
  // The clone belongs to the caller and is handed back here.
  slot.VertexList_Delete(copy);
  EXPECT_EQ(slot.VertexList_Clone(nullptr), nullptr);
}

}  // namespace
