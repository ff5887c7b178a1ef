#pragma once
// The texture-coordinate sets of a group's display mesh as the places a
// map can be put on (the regions of map_region.h come from them).
#include <cstdint>

struct Element;
struct RegionBox;

// The region of the group's coordinate set 0 or 1 (set 0 widened to whole
// texture tiles while the group's normalise option is on); false, with
// `out` unspecified, when the set is missing or holds no coordinates.
bool GroupCoordinateSetRegion(const Element* group, std::int32_t set, RegionBox* out);

// The coordinate set a map of these flags is placed on, -1 for the group's
// bounds: none with flag 1, else set 1 without the group's coordinate-list
// option or with flag 9, else set 0; a set the mesh lacks gives -1.
std::int32_t GroupMapCoordinateSet(const Element* group, std::uint32_t mapFlags);
