#pragma once
// The channels of a map's animatable values in its owner's channel list:
// the owner's maps folder (id 1000000), one folder per map with its
// placement, parameter, HDR and projection folders, the image-frame channel
// and the channels of a shader map's values.
#include <cstdint>

#include "animator/scene/map_record.h"
#include "base/service_slot.h"

struct Channel;
struct Element;

constexpr std::int32_t kMapsFolderId = 1000000;

// The run of the channel builder the map code uses (Channel_AddCustom and
// its block); tests put a double in the slot, none installed is the
// builder itself.
class MapChannelBuilder {
 public:
  virtual ~MapChannelBuilder() = default;
  virtual void Begin(Element* owner, std::int16_t group, std::int16_t selection, std::int32_t rootId,
                     std::int16_t rootName) = 0;
  // `value` is one double, three doubles or four colour bytes A, R, G, B.
  virtual std::int32_t Add(std::int32_t type, const char* name, bool nameIsEditable, const void* value,
                           std::int32_t insertAfterId, std::int32_t parentId) = 0;
  virtual void EndFolder() = 0;
  virtual void End() = 0;
};
using MapChannelBuilders = ServiceSlot<MapChannelBuilder>;
MapChannelBuilder& MapChannelBuilderInUse();

// A camera's or light's displayed image map; the cameras install it.
class DisplayedMapServices {
 public:
  virtual ~DisplayedMapServices() = default;
  virtual const MapRecord* DisplayedImageMap(const Element* element) = 0;
};
using DisplayedMaps = ServiceSlot<DisplayedMapServices>;

// Builds the map's whole tree (deleting an earlier one first); false when
// anything fails, the map keeping the ids set so far.
bool MapRecordCreateChannels(MapRecord& map, bool recordUndo);
// Only for a map with a folder: replaces the projection folder's children
// for the projections that have channels, else removes the folder.
void MapRecordAddProjectionChannels(MapRecord& map, bool recordUndo);
// The displacement second value's channel for maps of older files.
void MapRecordAddOffsetChannel(MapRecord& map);
// The channels of a shader map's values after the size channels (or in the
// projection folder); values without flag 30 or of other types get none.
void MapRecordAddShaderChannels(MapRecord& map);

void MapRecordDeleteChannels(MapRecord& map, bool recordUndo);
void MapRecordDeleteProjectionChannels(MapRecord& map, bool recordUndo);
void MapRecordDeleteShaderChannels(MapRecord& map, bool recordUndo);
void MapRecordClearSphereChannelIds(MapRecord& map);
void MapRecordClearShaderChannelIds(MapRecord& map);

// The HDR folder under `parentId` (low, high and the tone folder).
void MapHDRSettingsAddChannels(MapRecord& map, std::int32_t parentId);
// For a map of an older project, not a shader map: with a low channel but
// no tone channels adds the tone folder beside the low channel; without a
// low channel adds the whole folder beside the displacement-scale channel.
// Any failure leaves the map with no HDR channel ids at all; answers false.
bool MapHDRSettingsEnsureChannels(MapRecord& map);

// Copies the curves of the channels both maps have; answers how many.
std::int32_t MapRecordCopyChannelCurves(const MapRecord& source, MapRecord& target, Channel* sourceChannels);

// Puts the maps' folders behind the maps folder in the order of the list
// that starts at `first`.
void MapRecordListOrderChannels(MapRecord* first);

// Posts change 10 when the channel shapes a camera's or light's displayed
// image; answers whether it did.
std::int32_t MapRecordChannelChanged(const Element* element, const Channel* channel);
