/*
 * Classifies a map record by its projection, type, role, flag bits and owner, and looks up the
 * icon and list flag that follow from them. The tests read the record afresh on each call, so a
 * change of projection or type shows at once. The one function that changes a record replaces a
 * shader map's value set, under the same projection test as its reader.
 */
#include "animator/materials/maps/map_record_kinds.h"

#include <initializer_list>
#include <utility>

#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"

namespace {

bool IsFrameType(std::int16_t mapType) { return mapType >= 21 && mapType <= 23; }

}  // namespace

bool MapRecordIsRotatedFlat(const MapRecord& map) { return map.projection == 1 && IsFrameType(map.mapType); }

bool MapRecordIsSphericalShader(const MapRecord& map) {
  return map.projection == kProjectionShaderMap && (map.mapType == 11 || (map.mapType >= 18 && map.mapType <= 22));
}

ShaderValueSet* MapRecordGetShader(const MapRecord& map) {
  return map.projection == kProjectionShaderMap ? map.params.shaderValues.get() : nullptr;
}

void MapRecordSetShader(MapRecord& map, std::unique_ptr<ShaderValueSet> values) {
  // For other projections the values stay in the parameter and are destroyed on return, so the
  // caller has given them up either way.
  if (map.projection == kProjectionShaderMap) map.params.shaderValues = std::move(values);
}

namespace {

// Maps of these types never show the layered icons.
bool TypeShowsLayers(std::int16_t type) { return type != 0 && type != 11 && (type < 18 || type > 23); }

std::int16_t IconOfProjection(std::int16_t projection,
                              std::initializer_list<std::pair<std::int16_t, std::int16_t>> table) {
  // A projection absent from the role's table gives 0, the same answer as no icon.
  for (const auto& [p, icon] : table)
    if (p == projection) return icon;
  return 0;
}

}  // namespace

std::int16_t MapRecordGetIconID(const MapRecord* map) {
  if (!map) return 0;
  const std::int16_t p = map->projection;
  // Bits 16 and 17 are read as one number and only the value 1 counts: 0x10000 is layered, 0x30000
  // is not.
  const bool layered = ((map->mapFlags >> 16) & 3u) == 1;
  // Tested before the tables: a layered role 1 map of type 5 and projection 2 gets 758, not 751.
  if ((map->role == 1 || map->role == 2) && TypeShowsLayers(map->mapType) && layered)
    return p == kProjectionShaderMap ? 759 : 758;
  switch (map->role) {
    case 1: return IconOfProjection(p, {{1, 753}, {2, 751}, {3, 750}, {4, 752}, {kProjectionShaderMap, 754}});
    case 2:
      return IconOfProjection(p, {{1, 753}, {2, 751}, {3, 750}, {7, 756}, {8, 755}, {9, 757},
                                  {kProjectionShaderMap, 754}, {1001, 752}});
    case 4: return IconOfProjection(p, {{1, 753}, {2, 751}, {3, 750}, {4, 752}});
    default: return 0;
  }
}

bool MapRecordIsEnvironmentMap(const MapRecord& map) {
  return (map.mapType >= 18 && map.mapType <= 22) ||
         (map.mapType == 11 && map.owner && Atlas::ObjectNodeKind(map.owner) == kKindWorld);
}

int MapRecordListFlagBit(const MapRecord& map) {
  // The environment test comes first, so a type 18 map on a camera answers 15, not 23.
  if (MapRecordIsEnvironmentMap(map)) return 15;
  return map.owner && Atlas::ObjectNodeKind(map.owner) == kKindCamera ? 23 : 7;
}

