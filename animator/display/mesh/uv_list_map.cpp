/*
 * Copies, measures and looks up entries keyed by number. The two regions of an entry act as a
 * cache of its list: a negative kind means not yet measured, a region request fills both at once,
 * and setting a list clears both so that the next request measures again. Copy construction and
 * copy assignment share one routine that gives the destination a list of its own, so two entries
 * do not end up owning the same one.
 */
#include "animator/display/mesh/uv_list_map.h"

#include "animator/display/drawing/region.h"
#include "animator/display/vertex/vertex_copy.h"

UVListEntry::UVListEntry() {
  RegionClear(&region);
  RegionClear(&roundedRegion);
}

UVListEntry::UVListEntry(const UVListEntry& other) : UVListEntry() { UVListEntryAssign(*this, other); }

UVListEntry& UVListEntry::operator=(const UVListEntry& other) {
  if (this != &other) UVListEntryAssign(*this, other);
  return *this;
}

void UVListEntryAssign(UVListEntry& destination, const UVListEntry& source) {
  if (&destination == &source) return;
  if (!source.list) {
    destination.list.reset();
  } else if (destination.list) {
    // The destination keeps its list object and only the contents change, so a pointer obtained
    // earlier from UVListEntryGetList still points at the entry's list.
    CopyVertexList(source.list.get(), destination.list.get());
  } else {
    std::unique_ptr<VertexList> made = VertexList_New(source.list->ElementSize(), 0);
    // When VertexList_New gives nothing for the source's element size, an Fxyz list takes the copy
    // instead.
    if (!made) made = std::make_unique<CVertexListVec<Fxyz>>();
    CopyVertexList(source.list.get(), made.get());
    destination.list = std::move(made);
  }
  destination.name.Set(source.name.Data(), source.name.Length());
  destination.region = source.region;
  destination.roundedRegion = source.roundedRegion;
}

void UVListEntryFree(UVListEntry& entry) {
  entry.list.reset();
  entry.name.Set("", 0);
}

VertexList* UVListEntryGetList(const UVListEntry& entry) { return entry.list.get(); }

void UVListEntrySetList(UVListEntry& entry, std::unique_ptr<VertexList> list) {
  entry.list = std::move(list);
  RegionClear(&entry.region);
  RegionClear(&entry.roundedRegion);
}

void UVListEntryGetRegion(UVListEntry& entry, std::int32_t which, RegionBox* out) {
  // Only the kind is tested, so coordinates changed in place through the list pointer keep the old
  // box until UVListEntrySetList clears it.
  if (entry.region.kind < 0 && entry.list && entry.list->Count() > 0) {
    RegionFromVertexList(&entry.region, 0, entry.list.get(), nullptr);
    entry.roundedRegion = entry.region;
    RegionRoundOut(&entry.roundedRegion);
  }
  if (which == 0) *out = entry.region;
  else if (which == 1) *out = entry.roundedRegion;
  else RegionClear(out);
}

UVListEntry* UVListMapFind(UVListMap& map, std::int32_t number) {
  auto it = map.find(number);
  return it == map.end() ? nullptr : &it->second;
}

const UVListEntry* UVListMapFind(const UVListMap& map, std::int32_t number) {
  auto it = map.find(number);
  return it == map.end() ? nullptr : &it->second;
}

VertexList* UVListMapList(const UVListMap& map, std::int32_t number) {
  const UVListEntry* entry = UVListMapFind(map, number);
  return entry ? entry->list.get() : nullptr;
}

bool UVListMapErase(UVListMap& map, std::int32_t number) { return map.erase(number) > 0; }

void UVListMapClear(UVListMap& map) { map.clear(); }

void UVListMapCompact(UVListMap& map) {
  for (auto& [number, entry] : map)
    if (entry.list) entry.list->Compact();
}
