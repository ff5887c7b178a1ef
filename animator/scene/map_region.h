#pragma once
// What a map covers on its owner: the owner's thin axis, and the region of
// a group that a map is placed on.  The materials library answers them.
#include <cstdint>

struct Element;
struct MapRecord;
struct RegionBox;

// 1, 2 or 3 when the bounds of a group or the region of an effector are thin along z, y or x: a plane
// without that extent, or a box whose extent on that axis is below 0.1 of
// both others; else 0 (also for every other kind).
std::int32_t Element_ThinAxis(const Element* element, std::uint32_t mapFlags);

// The region a map with these flags covers on a group: the region of the
// texture-coordinate set it is placed on, else the group's bounds.
// An empty region for any other element.
void GroupMapRegion(const Element* group, std::uint32_t mapFlags, RegionBox* out);

// The region the map covers on the element: the map's own bounds when map
// flag 22 is set and they are not empty, else GroupMapRegion.  Fills the
// outputs given; false, with them untouched, for an empty region.
bool MapOwnerRegion(const Element* element, const MapRecord& map, double* centre, double* radius, RegionBox* region);
