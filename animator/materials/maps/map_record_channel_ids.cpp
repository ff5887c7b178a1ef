#include "animator/materials/maps/map_record_channel_ids.h"

#include <algorithm>

#include "animator/channels/channel.h"
#include "animator/materials/maps/map_record_fields.h"
#include "animator/scene/element_access.h"
#include "base/object_list.h"

namespace {

// Slots of the projections that have projection channels; 0 for the others.
int ProjectionSlotCount(const TextureMapRecord& map) {
  const std::int16_t role = MapField::Role(map), code = MapField::Projection(map);
  if (role != 1 && role != 2) return 0;
  if (code == 3) return 4;
  if (code >= 7 && code <= 9) return 1;
  if (code == 1 || code == 2 || code == kProjectionShaderMap) return 3;
  if (code == 4) return role == 1 ? 3 : 0;
  if (code == 1001) return role == 2 ? 3 : 0;
  return 0;
}

}  // namespace

void MapRecordClearChannelIds(TextureMapRecord& map) {
  MapChannelBinding& b = map.settings.binding;
  b.head = 0;
  std::fill(std::begin(b.geom), std::end(b.geom), 0);
  std::fill(std::begin(b.filt), std::end(b.filt), 0);
  b.sead = 0;
  for (MapHdriLevel& level : map.settings.hdri.levels) level.channel = 0;
  std::fill(std::begin(map.settings.hdri.channels), std::end(map.settings.hdri.channels), 0);
}

void MapRecordClearProjectionChannelIds(TextureMapRecord& map) {
  MapField::ProjectionFolder(map) = 0;
  const int n = ProjectionSlotCount(map);
  for (int i = 1; i <= n; ++i) MapField::ProjectionSlot(map, i) = 0;
}

void MapRecordForgetChannels(TextureMapRecord& map) {
  MapRecordClearChannelIds(map);
  MapRecordClearProjectionChannelIds(map);
  MapField::FrameChannel(map) = 0;
}

TextureMapRecord* MapRecordFindByChannel(const Element* element, const Channel* channel) {
  if (!element || !channel) return nullptr;
  for (Atlas::ObjectNode* n = Element_GetTextureMaps(element); n; n = Atlas::ObjectNodeNext(n)) {
    auto* map = static_cast<TextureMapRecord*>(n);
    const std::int32_t folder = MapField::MapFolder(*map);
    if (folder == 0) continue;
    // Parent chains are short; a guard keeps a damaged one from looping.
    int depth = 0;
    for (const Channel* c = channel; c && depth < 1000; c = c->parent, ++depth)
      if (c->id == folder) return map;
  }
  return nullptr;
}
