#pragma once
// Kinds of map that placement treats apart.
#include "animator/scene/map_record.h"

// A flat map of the frame types 21 to 23: placed by its offset alone.
inline bool MapRecordIsRotatedFlat(const MapRecord& map) {
  return map.projection == 1 && map.mapType >= 21 && map.mapType <= 23;
}
// A shader map of type 11 or 18 to 22 is projected spherically, without
// offset.
inline bool MapRecordIsSphericalShader(const MapRecord& map) {
  return map.projection == kProjectionShaderMap && (map.mapType == 11 || (map.mapType >= 18 && map.mapType <= 22));
}
