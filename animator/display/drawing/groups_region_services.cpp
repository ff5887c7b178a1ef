/*
 * Forwards the service's region calls to the free region functions and its vertex-list calls to
 * the list itself. Null lists are accepted, and a copy that runs out of memory comes back as null
 * instead of as an exception.
 */
#include "animator/display/drawing/groups_region_services.h"

#include <new>

#include "animator/display/drawing/region.h"

// The leading :: matters: inside the class the bare name finds this member, which would call
// itself without end.
void GroupsRegionServices::RegionSetBox(RegionBox* region, double x0, double y0, double z0, double x1, double y1,
                                        double z1) {
  ::RegionSetBox(region, x0, y0, z0, x1, y1, z1);
}

void GroupsRegionServices::RegionInit(RegionBox* region, int32_t value) { ::RegionInit(region, value); }

bool GroupsRegionServices::RegionEquals(const RegionBox& a, const RegionBox& b) { return ::RegionEquals(a, b); }

void GroupsRegionServices::RegionGetCenter(const RegionBox& region, double out[3]) {
  ::RegionGetCenter(region, out);
}

void GroupsRegionServices::Region_FromVertexList(const VertexList* list, int32_t value, RegionBox* out) {
  // A list's region starts from a fresh record carrying the value.
  ::RegionInit(out, value);
  ::RegionFromVertexList(out, value, list, nullptr);
}

int32_t GroupsRegionServices::VertexList_Count(const VertexList* list) { return list ? list->Count() : 0; }

int32_t GroupsRegionServices::VertexList_ElementSize(const VertexList* list) {
  return list ? list->ElementSize() : 0;
}

// The caller owns the returned copy: release() gives up the smart pointer's hold, so it has to be
// freed through VertexList_Delete.
VertexList* GroupsRegionServices::VertexList_Clone(const VertexList* list) {
  if (!list) return nullptr;
  try {
    return list->Clone().release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void GroupsRegionServices::VertexList_Delete(VertexList* list) { delete list; }
