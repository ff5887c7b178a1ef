/*
 * Builds the matrix that takes points into a map's space and stores it with the opacity, bump
 * scale and display code. Values are read through At and OffsetAt, which start from the map's
 * stored field and let a channel replace it at the given time. The steps depend on their order:
 * centre out, sizes, rotation, offset, and last the owner's world matrix or the caller's append.
 */
#include "animator/materials/maps/map_matrix.h"

#include <algorithm>

#include "animator/display/drawing/region.h"
#include "animator/materials/maps/map_fact_records.h"
#include "animator/materials/maps/map_record_kinds.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_render_codes.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/map_region.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"
#include "base/object_list.h"

namespace {

using namespace MapChannels;

constexpr double kRadiansPerDegree = 0.017453292;
// A size is raised to this before its reciprocal is taken.
constexpr double kLeastSize = 1e-10;

// The stored field goes in as the starting value, so it is also the answer when the lookup writes
// nothing.
double At(const MapRecord& map, std::int32_t id, const MapTime& time, double field) {
  MapChannelScalar(map, id, time, &field);
  return field;
}

// One vector channel is tried first; only when that gives nothing are the three single channels
// asked, each starting from the value already in out.
void OffsetAt(const MapRecord& map, const MapTime& time, double out[3]) {
  std::copy(map.offset, map.offset + 3, out);
  if (MapChannelVector(map, map.placementChannels[kOffset], time, out)) return;
  for (int i = 0; i < 3; ++i) out[i] = At(map, map.placementChannels[kOffsetX + i], time, out[i]);
}

// Where the map is centred for the element: a group's bounds centre, the
// origin of the map's own owner, else the world origin.
void Centre(const Element* element, const MapRecord& map, double out[3]) {
  out[0] = out[1] = out[2] = 0;
  if (!element || element == MapRecordGetOwner(&map)) {
    std::copy(map.origin, map.origin + 3, out);
    return;
  }
  if (Atlas::ObjectNodeKind(element) == kKindGroup) {
    RegionBox box;
    GroupMapRegion(element, map.mapFlags, &box);
    RegionGetCenter(box, out);
  }
}

}  // namespace

void MapRecordBuildMatrix(const Element* element, const MapRecord& map, const Atlas::Matrix4* append,
                          const Atlas::Matrix4* start, MapMatrixRecord* out, const MapTime& time) {
  out->displayCode = std::int16_t(MapRenderClass(map.mapType));
  // A spherical shader map takes no start matrix, centre, offset, world matrix or append; only its
  // sizes and rotation shape the result.
  const bool spherical = MapRecordIsSphericalShader(map);
  const bool follows = map.mapFlags & kMapFlagFollowsOwner;
  Atlas::Matrix4 m = start && !follows && !spherical ? *start : Atlas::Matrix4();
  double centre[3] = {0, 0, 0};
  if (!spherical) Centre(element, map, centre);
  Atlas::MatrixTranslate(m, -centre[0], -centre[1], -centre[2]);
  double size[3];
  for (int i = 0; i < 3; ++i) {
    size[i] = At(map, map.projectionChannels[i], time, map.params.doubles[i]);
    // Zero and negative sizes are raised too: 0 becomes 1e-10, so the scale below is 1e10 instead
    // of a division by zero.
    if (!(size[i] >= kLeastSize)) size[i] = kLeastSize;  // a read NaN as well
  }
  Atlas::MatrixScale(m, 1 / size[0], 1 / size[1], 1 / size[2]);
  double r[3];
  for (int i = 0; i < 3; ++i) r[i] = At(map, map.placementChannels[kRotationX + i], time, map.rotation[i]);
  Atlas::MatrixRotateEuler(m, Atlas::kRotateYXZ, r[0] * kRadiansPerDegree, r[1] * kRadiansPerDegree,
                           r[2] * kRadiansPerDegree);
  if (!spherical) {
    double offset[3];
    OffsetAt(map, time, offset);
    Atlas::MatrixTranslate(m, -offset[0], -offset[1], -offset[2]);
    // The owner stands in for a missing element; when there is neither, a following map falls
    // through to append.
    const Element* world = element ? element : MapRecordGetOwner(&map);
    if (follows && world) {
      Atlas::Matrix4 w;
      Element_GetWorldMatrix(world, &w);
      Atlas::MatrixPreMultiply(m, w);
    } else if (append) {
      Atlas::MatrixPostMultiply(m, *append);
    }
  }
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) out->matrix[4 * row + col] = float(m.m[row][col]);
  out->bumpScale = float(At(map, map.parameterChannels[kBumpScale], time, map.bumpScale));
  out->opacity = float(At(map, map.parameterChannels[kOpacity], time, map.opacity));
}
