#include "animator/materials/maps/map_record_values.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/materials/maps/map_record_fields.h"
#include "animator/scene/element_access.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"

namespace {

bool Evaluate(const TextureMapRecord& map, std::int32_t id, const MapTime& time, std::int16_t type, void* out) {
  if (id == 0) return false;
  Channel* channel = map.owner ? Channel_FindById(Element_GetChannels(map.owner), id) : nullptr;
  if (!channel) return false;
  if (!time) return Channel_GetCurrentValue(channel, type, out);
  ChannelTiming request;
  ChannelTiming_Init(&request, 2, TimingNoStoreBit, 0, *time, 0);
  Channel_Evaluate(channel, &request, type, out);
  return true;
}

// A value with a channel takes the channel's value, 0 when it has gone.
void Take(const TextureMapRecord& map, std::int32_t id, const MapTime& time, double& value) {
  double v = 0;
  if (MapChannelScalar(map, id, time, &v)) value = v;
}
void Take(const TextureMapRecord& map, std::int32_t id, const MapTime& time, float& value) {
  double v = 0;
  if (MapChannelScalar(map, id, time, &v)) value = float(v);
}

}  // namespace

bool MapChannelScalar(const TextureMapRecord& map, std::int32_t id, const MapTime& time, double* out) {
  if (id == 0) return false;
  *out = 0;
  Evaluate(map, id, time, ValueTypeDouble, out);
  return true;
}

bool MapChannelVector(const TextureMapRecord& map, std::int32_t id, const MapTime& time, double out[3]) {
  if (id == 0) return false;
  out[0] = out[1] = out[2] = 0;
  Evaluate(map, id, time, ValueTypeThree, out);
  return true;
}

void MapRecordEvaluateAt(TextureMapRecord& map, const MapTime& time) {
  using namespace MapField;
  MapSettings& m = map.settings;
  if (!MapChannelVector(map, PlacementChannel(map, kOffset), time, m.offset) && PlacementChannel(map, kOffsetX) != 0)
    for (int i = 0; i < 3; ++i) Take(map, PlacementChannel(map, PlacementId(kOffsetX + i)), time, m.offset[i]);
  for (int i = 0; i < 3; ++i) Take(map, PlacementChannel(map, PlacementId(kRotationX + i)), time, m.rotation[i]);
  for (int i = 0; i < 3; ++i) Take(map, ParameterChannel(map, ParameterId(kFalloffX + i)), time, m.fal[i]);
  Take(map, ParameterChannel(map, kMmapValue), time, m.mmapValue);
  if (m.mapFlags & kMapFlagMmapZero) m.mmapValue = 0;
  Take(map, ParameterChannel(map, kOpacity), time, m.opacity);
  // Colour scale and displacement scale share one channel.
  Take(map, ParameterChannel(map, kDisplaceScale), time, m.cscl);
  Take(map, ParameterChannel(map, kBumpScale), time, m.bscl);
  Take(map, ParameterChannel(map, kDisplaceScale), time, m.dscl);
  Take(map, ParameterChannel(map, kDisplaceOffset), time, m.dsea);
  MapHdriSettings& h = m.hdri;
  Take(map, h.levels[0].channel, time, h.levels[0].values[0]);
  Take(map, h.levels[1].channel, time, h.levels[1].values[0]);
  double enabled = h.on;
  Take(map, h.channels[0], time, enabled);
  h.on = enabled != 0 ? 1 : 0;
  for (int i = 0; i < 3; ++i) Take(map, h.channels[i + 1], time, h.values[i]);
  const std::int16_t code = Projection(map);
  double* p = map.projection.doubles;
  if (code == 6) return;
  if (code >= 7 && code <= 9) {
    Take(map, ProjectionSlot(map, 1), time, p[0]);
    return;
  }
  const int n = code == 3 ? 4 : 3;
  for (int i = 1; i <= n; ++i) Take(map, ProjectionSlot(map, i), time, p[i - 1]);
}

void MapRecordPlacementAt(const TextureMapRecord& map, const MapTime& time, double out[9]) {
  using namespace MapField;
  for (int i = 0; i < 3; ++i) {
    out[i] = 1.0;
    MapChannelScalar(map, ProjectionSlot(map, i + 1), time, &out[i]);
  }
  if (!MapChannelVector(map, PlacementChannel(map, kOffset), time, out + 3))
    for (int i = 0; i < 3; ++i) out[3 + i] = map.settings.offset[i];
  for (int i = 0; i < 3; ++i) {
    out[6 + i] = map.settings.rotation[i];
    MapChannelScalar(map, PlacementChannel(map, PlacementId(kRotationX + i)), time, &out[6 + i]);
  }
}

void MapRecordFlatAxes(const TextureMapRecord& map, const MapTime& time, double out[9]) {
  double at[9];
  MapRecordPlacementAt(map, time, at);
  // Degrees, negated, about z, then x, then y, as the placement matrix turns.
  constexpr double kRadians = -0.017453292519943295;
  Atlas::Matrix4 m;
  Atlas::MatrixRotateEuler(m, Atlas::kRotateZXY, at[6] * kRadians, at[7] * kRadians, at[8] * kRadians);
  for (int k = 0; k < 3; ++k) m.m[3][k] = at[3 + k] + map.placement[k];
  if ((map.settings.mapFlags & kMapFlagFollowsOwner) && map.owner) {
    Atlas::Matrix4 owner;
    Element_GetWorldMatrix(map.owner, &owner);
    Atlas::MatrixPostMultiply(m, owner);
  }
  for (int k = 0; k < 3; ++k) {
    out[k] = m.m[3][k];
    out[3 + k] = m.m[0][k] * at[0] / 2;
    out[6 + k] = m.m[1][k] * at[1] / 2;
  }
}
