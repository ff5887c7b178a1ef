/*
 * Finds the box a map is laid over and the axis along which an element is flat. A map's own bounds
 * come first, then the region of the texture-coordinate set its flags choose, then the group's
 * bounds. A negative box kind means that there is no region, and MapOwnerRegion turns that into
 * false.
 */
#include "animator/materials/maps/map_owner_region.h"

#include <cmath>

#include "animator/display/drawing/region.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/display/mesh/uv_list_map.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/map_record.h"
#include "animator/scene/map_region.h"
#include "animator/elements/records/effector_region.h"
#include "base/object_list.h"

namespace {

constexpr std::uint32_t kMapFlagCustomBounds = 1u << 22;
// The reference a map is placed on: the owner's bounds (bit 1), else the
// second texture-coordinate set (bit 9), else the first.
constexpr std::uint32_t kMapFlagOwnerBounds = 1u << 1;
constexpr std::uint32_t kMapFlagSecondSet = 1u << 9;

bool IsGroup(const Element* element) { return element && Atlas::ObjectNodeKind(element) == kKindGroup; }

// Bounds that are flagged but empty count as none, so the caller goes on to the group's region.
bool CustomBounds(const MapRecord& map, RegionBox* out) {
  if (!(map.mapFlags & kMapFlagCustomBounds)) return false;
  if (map.bounds.IsEmpty()) return false;
  const float* b = map.bounds.values;
  RegionSetBox(out, b[0], b[1], b[2], b[3], b[4], b[5]);
  return true;
}

}  // namespace

// Gives 0 when no axis is thin or the box kind is below 2. Extents of 10, 8 and 0.5 in x, y and z
// give 1, because 0.5 is under a tenth of both 10 and 8.
std::int32_t Element_ThinAxis(const Element* element, std::uint32_t mapFlags) {
  RegionBox box;
  if (IsGroup(element)) GroupMapRegion(element, mapFlags, &box);
  else EffectorGetRegion(element, &box);
  if (box.kind < 2) return 0;
  double e[3];
  RegionGetExtentVector(box, e);
  for (double& v : e) v = std::fabs(v);
  // z, y, x: the answer 1, 2, 3 names them in that order.
  for (int axis = 2; axis >= 0; --axis) {
    const double a = e[(axis + 1) % 3], b = e[(axis + 2) % 3];
    // Kind 2 asks for an extent of exactly zero; other kinds compare with both remaining axes, so
    // a long rod is not taken for a sheet.
    const bool thin = box.kind == 2 ? e[axis] == 0 : e[axis] < 0.1 * a && e[axis] < 0.1 * b;
    if (thin) return 3 - axis;
  }
  return 0;
}

bool GroupCoordinateSetRegion(const Element* group, std::int32_t set, RegionBox* out) {
  const GroupElement* g = IsGroup(group) ? Group_Record(group) : nullptr;
  UVListEntry* entry = g && g->mesh ? UVListMapFind(g->mesh->textureVertices, set) : nullptr;
  const VertexList* list = entry ? UVListEntryGetList(*entry) : nullptr;
  if (!list || list->Count() == 0) return false;
  // The file's set spans whole texture tiles while the group normalises it.
  UVListEntryGetRegion(*entry, set == 0 && g->coordinateNormalise ? 1 : 0, out);
  return out->kind >= 0;
}

std::int32_t GroupMapCoordinateSet(const Element* group, std::uint32_t mapFlags) {
  if (mapFlags & kMapFlagOwnerBounds) return -1;
  // The chosen set is only tested for coordinates; when it has none the answer is -1, and the
  // other set is not tried.
  const std::int32_t set = !Group_UsesCoordinateList(group) || (mapFlags & kMapFlagSecondSet) ? 1 : 0;
  RegionBox unused;
  return GroupCoordinateSetRegion(group, set, &unused) ? set : -1;
}

void GroupMapRegion(const Element* group, std::uint32_t mapFlags, RegionBox* out) {
  // Cleared first, so an element that is not a group leaves an empty box for the caller to test.
  RegionClear(out);
  if (!IsGroup(group)) return;
  // A map placed on a texture-coordinate set spans that set's region.
  const std::int32_t set = GroupMapCoordinateSet(group, mapFlags);
  if (set >= 0 && GroupCoordinateSetRegion(group, set, out)) return;
  Group_GetBoundsRecord(const_cast<Element*>(group), out);
}

// Each output may be null, and on false none of them is written.
bool MapOwnerRegion(const Element* element, const MapRecord& map, double* centre, double* radius,
                    RegionBox* region) {
  RegionBox box;
  if (!CustomBounds(map, &box)) GroupMapRegion(element, map.mapFlags, &box);
  if (box.kind < 0) return false;
  if (centre) RegionGetCenter(box, centre);
  if (radius) *radius = RegionGetRadius(box);
  if (region) *region = box;
  return true;
}
