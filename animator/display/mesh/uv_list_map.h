#pragma once
// The texture-coordinate sets of a display mesh, one per map number: each a
// named list of coordinates (one per mesh vertex) with the box they cover,
// found on first need, and that box widened to whole numbers, which a map
// placed on the coordinates spans.
#include <cstdint>
#include <map>
#include <memory>

#include "animator/display/vertex/vertex_list.h"
#include "animator/scene/region_box.h"
#include "base/fw_string.h"

struct UVListEntry {
  FWDynamicString name;
  RegionBox region;         // empty until first asked for
  RegionBox roundedRegion;  // the region widened outward to whole numbers
  std::unique_ptr<VertexList> list;

  UVListEntry();
  UVListEntry(const UVListEntry& other);
  UVListEntry& operator=(const UVListEntry& other);
  UVListEntry(UVListEntry&&) noexcept = default;
  UVListEntry& operator=(UVListEntry&&) noexcept = default;
  ~UVListEntry() = default;
};

// Ascending by map number, one entry a number.
using UVListMap = std::map<std::int32_t, UVListEntry>;

// Name and both regions as they are; the list copied into one of the
// destination's own (of the source's form when it has none), or the
// destination's list freed when the source has none.
void UVListEntryAssign(UVListEntry& destination, const UVListEntry& source);
void UVListEntryFree(UVListEntry& entry);
VertexList* UVListEntryGetList(const UVListEntry& entry);
// The entry takes the list (freeing its own); its regions are found again
// on the next request.
void UVListEntrySetList(UVListEntry& entry, std::unique_ptr<VertexList> list);
// Region 0 is the coordinates' box, 1 the rounded one; both are computed
// on the first request while the box is empty (an entry without a list
// stays empty).  Any other number gives an empty region.
void UVListEntryGetRegion(UVListEntry& entry, std::int32_t which, RegionBox* out);

UVListEntry* UVListMapFind(UVListMap& map, std::int32_t number);
const UVListEntry* UVListMapFind(const UVListMap& map, std::int32_t number);
// The list of entry n, or null.
VertexList* UVListMapList(const UVListMap& map, std::int32_t number);
// True when an entry was removed.
bool UVListMapErase(UVListMap& map, std::int32_t number);
void UVListMapClear(UVListMap& map);
// Each list gives back spare capacity.
void UVListMapCompact(UVListMap& map);
