/*
 * Reads a map's animated values from its owner's channels, either into the record
 * (MapRecordEvaluateAt) or into a caller's array with the record unchanged (MapRecordPlacementAt,
 * MapRecordFlatAxes). The readers here end in MapOwnerChannelValue, which looks the id up in the
 * owner's list. Id 0 means the value has no channel and stays as it is. A missing channel gives 0
 * because the scalar and vector readers clear their output first and then ignore whether the
 * lookup worked.
 */
#include "animator/materials/maps/map_record_values.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/materials/maps/map_hdr_settings.h"
#include "animator/scene/map_record.h"
#include "animator/scene/element_access.h"
#include "base/math/matrix.h"
#include "base/math/scalar.h"
#include "base/math/rotation_order.h"

namespace {

bool Evaluate(const MapRecord& map, std::int32_t id, const MapTime& time, std::int16_t type, void* out) {
  return MapOwnerChannelValue(map.owner, id, time, type, out);
}

// A value with a channel takes the channel's value, 0 when it has gone.
void Take(const MapRecord& map, std::int32_t id, const MapTime& time, double& value) {
  double v = 0;
  if (MapChannelScalar(map, id, time, &v)) value = v;
}
void Take(const MapRecord& map, std::int32_t id, const MapTime& time, float& value) {
  MapChannelFloat(map, id, time, value);
}

}  // namespace

bool MapOwnerChannelValue(const Element* owner, std::int32_t id, const MapTime& time, std::int16_t type, void* out) {
  if (id == 0) return false;
  Channel* channel = owner ? Channel_FindById(Element_GetChannels(owner), id) : nullptr;
  if (!channel) return false;
  if (!time) return Channel_GetCurrentValue(channel, type, out);
  ChannelTiming request;
  ChannelTiming_Init(&request, 2, TimingNoStoreBit, 0, *time, 0);
  Channel_Evaluate(channel, &request, type, out);
  // True means that the channel was found and asked; the evaluation itself reports nothing back
  // here.
  return true;
}

bool MapChannelScalar(const MapRecord& map, std::int32_t id, const MapTime& time, double* out) {
  if (id == 0) return false;
  *out = 0;
  Evaluate(map, id, time, ValueTypeDouble, out);
  return true;
}

bool MapChannelVector(const MapRecord& map, std::int32_t id, const MapTime& time, double out[3]) {
  if (id == 0) return false;
  out[0] = out[1] = out[2] = 0;
  Evaluate(map, id, time, ValueTypeThree, out);
  return true;
}

void MapRecordEvaluateAt(MapRecord& map, const MapTime& time) {
  using namespace MapChannels;
  // The three-component channel wins. The separate channels count only when its id is 0 and x has
  // a channel; y or z without one then keeps its stored value.
  if (!MapChannelVector(map, map.placementChannels[kOffset], time, map.offset) && map.placementChannels[kOffsetX] != 0)
    for (int i = 0; i < 3; ++i) Take(map, map.placementChannels[Placement(kOffsetX + i)], time, map.offset[i]);
  for (int i = 0; i < 3; ++i) Take(map, map.placementChannels[Placement(kRotationX + i)], time, map.rotation[i]);
  for (int i = 0; i < 3; ++i) Take(map, map.parameterChannels[Parameter(kFalloffX + i)], time, map.falloff[i]);
  Take(map, map.parameterChannels[kMmapValue], time, map.mmapValue);
  // Comes after the channel is read, so that the flag beats an animated value.
  if (map.mapFlags & kMapFlagMmapZero) map.mmapValue = 0;
  Take(map, map.parameterChannels[kOpacity], time, map.opacity);
  // Colour scale and displacement scale share one channel.
  Take(map, map.parameterChannels[kDisplaceScale], time, map.colorScale);
  Take(map, map.parameterChannels[kBumpScale], time, map.bumpScale);
  Take(map, map.parameterChannels[kDisplaceScale], time, map.displaceScale);
  Take(map, map.parameterChannels[kDisplaceOffset], time, map.displaceOffset);
  MapHDRSettingsEvaluate(map.hdr, map, time);
  const std::int16_t code = map.projection;
  double* p = map.params.doubles;
  // Projection 6 keeps switches and its rendered image in params, so no channel numbers may be
  // written there.
  if (code == 6) return;
  if (code >= 7 && code <= 9) {
    Take(map, map.projectionChannels[1 - 1], time, p[0]);
    return;
  }
  // Projection 3 has four numbers and the others that get here have three; channel i - 1 feeds p[i
  // - 1].
  const int n = code == 3 ? 4 : 3;
  for (int i = 1; i <= n; ++i) Take(map, map.projectionChannels[i - 1], time, p[i - 1]);
}

void MapRecordPlacementAt(const MapRecord& map, const MapTime& time, double out[9]) {
  using namespace MapChannels;
  for (int i = 0; i < 3; ++i) {
    // The fallback goes in first, because MapChannelScalar leaves it alone when the id is 0.
    out[i] = 1.0;
    MapChannelScalar(map, map.projectionChannels[i + 1 - 1], time, &out[i]);
  }
  if (!MapChannelVector(map, map.placementChannels[kOffset], time, out + 3))
    for (int i = 0; i < 3; ++i) out[3 + i] = map.offset[i];
  for (int i = 0; i < 3; ++i) {
    out[6 + i] = map.rotation[i];
    MapChannelScalar(map, map.placementChannels[Placement(kRotationX + i)], time, &out[6 + i]);
  }
}

void MapRecordFlatAxes(const MapRecord& map, const MapTime& time, double out[9]) {
  double at[9];
  MapRecordPlacementAt(map, time, at);
  // Degrees, negated, about z, then x, then y, as the placement matrix turns.
  constexpr double kRadians = -0.017453292519943295;
  Atlas::Matrix4 m;
  Atlas::MatrixRotateEuler(m, Atlas::kRotateZXY, at[6] * kRadians, at[7] * kRadians, at[8] * kRadians);
  // Row 3 is the position. It is set after the map's own rotation, which therefore does not turn
  // it, and before the owner's matrix, which has to carry it along.
  for (int k = 0; k < 3; ++k) m.m[3][k] = at[3 + k] + map.origin[k];
  if ((map.mapFlags & kMapFlagFollowsOwner) && map.owner) {
    Atlas::Matrix4 owner;
    Element_GetWorldMatrix(map.owner, &owner);
    Atlas::MatrixPostMultiply(m, owner);
  }
  for (int k = 0; k < 3; ++k) {
    out[k] = m.m[3][k];
    // Rows 0 and 1 are the turned x and y directions. Without rotation or owner, size x of 4 gives
    // the half-axis (2, 0, 0).
    out[3 + k] = m.m[0][k] * at[0] / 2;
    out[6 + k] = m.m[1][k] * at[1] / 2;
  }
}

void MapChannelFloat(const MapRecord& map, std::int32_t id, const MapTime& time, float& value) {
  double v = 0;
  // An animated value past a float's range would reach the renderer infinite.
  if (MapChannelScalar(map, id, time, &v)) value = Atlas::ClampToFloat(v);
}
