#pragma once
// The region and vertex-list operations of the groups' service slot, filled
// with the real operations.  The groups code derives its service from this
// and adds the group element's own operations.
#include "animator/scene/groups_services.h"

class GroupsRegionServices : public GroupsServices {
 public:
  void RegionSetBox(RegionBox* region, double x0, double y0, double z0, double x1, double y1, double z1) override;
  void RegionInit(RegionBox* region, int32_t value) override;
  bool RegionEquals(const RegionBox& a, const RegionBox& b) override;
  void RegionGetCenter(const RegionBox& region, double out[3]) override;
  void Region_FromVertexList(const VertexList* list, int32_t value, RegionBox* out) override;

  int32_t VertexList_Count(const VertexList* list) override;
  int32_t VertexList_ElementSize(const VertexList* list) override;
  // Null when the copy cannot be made.
  VertexList* VertexList_Clone(const VertexList* list) override;
  void VertexList_Delete(VertexList* list) override;
};
