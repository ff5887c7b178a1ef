#include "animator/materials/maps/map_record_kinds.h"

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
  if (map.projection == kProjectionShaderMap) map.params.shaderValues = std::move(values);
}
