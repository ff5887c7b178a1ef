/*
 * Resets the channel ids a map holds and finds the map a channel belongs to. Only the ids in the
 * record change; the channels in the owner's list stay, so deleting them is a separate step that
 * has to come first while the ids still name them.
 */
#include "animator/materials/maps/map_record_channel_ids.h"

#include <algorithm>

#include "animator/channels/channel.h"
#include "animator/materials/maps/map_hdr_settings.h"
#include "animator/scene/map_record.h"
#include "animator/scene/element_access.h"
#include "base/object_list.h"

namespace {

// Slots of the projections that have projection channels; 0 for the others.
int ProjectionSlotCount(const MapRecord& map) {
  const std::int16_t role = map.role, code = map.projection;
  if (role != 1 && role != 2) return 0;
  if (code == 3) return 4;
  if (code >= 7 && code <= 9) return 1;
  if (code == 1 || code == 2 || code == kProjectionShaderMap) return 3;
  if (code == 4) return role == 1 ? 3 : 0;
  if (code == 1001) return role == 2 ? 3 : 0;
  return 0;
}

}  // namespace

void MapRecordClearChannelIds(MapRecord& map) {
  map.channelFolder = 0;
  std::fill(std::begin(map.placementChannels), std::end(map.placementChannels), 0);
  std::fill(std::begin(map.parameterChannels), std::end(map.parameterChannels), 0);
  MapHDRSettingsClearChannels(map.hdr);
}

// The slot count follows the role and projection the map has at the time of the call; slots beyond
// that count keep their ids.
void MapRecordClearProjectionChannelIds(MapRecord& map) {
  map.projectionFolder = 0;
  const int n = ProjectionSlotCount(map);
  for (int i = 1; i <= n; ++i) map.projectionChannels[i - 1] = 0;
}

// Channel ids inside the shader values are not reset here; MapRecordClearShaderChannelIds does
// that.
void MapRecordForgetChannels(MapRecord& map) {
  MapRecordClearChannelIds(map);
  MapRecordClearProjectionChannelIds(map);
  map.frameChannel = 0;
}

MapRecord* MapRecordFindByChannel(const Element* element, const Channel* channel) {
  if (!element || !channel) return nullptr;
  for (Atlas::ObjectNode* n = Element_GetTextureMaps(element); n; n = Atlas::ObjectNodeNext(n)) {
    auto* map = static_cast<MapRecord*>(n);
    const std::int32_t folder = map->channelFolder;
    // A map without a folder is passed over, since id 0 means no channel.
    if (folder == 0) continue;
    // Parent chains are short; a guard keeps a damaged one from looping.
    int depth = 0;
    for (const Channel* c = channel; c && depth < 1000; c = c->parent, ++depth)
      if (c->id == folder) return map;
  }
  return nullptr;
}
