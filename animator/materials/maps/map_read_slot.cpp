#include "animator/materials/maps/map_read_slot.h"

#include "animator/channels/channel.h"
#include "animator/files/map_read_services.h"
#include "animator/materials/maps/map_imports.h"
#include "animator/materials/maps/map_record_channels.h"
#include "animator/materials/maps/map_record_fit.h"
#include "animator/materials/maps/map_record_names.h"
#include "animator/scene/element_access.h"
#include "animator/scene/map_record.h"
#include "animator/scene/map_record_defaults.h"

namespace {

bool HasChannel(Element* owner, std::int32_t id) {
  return id != 0 && Channel_FindById(Element_GetChannels(owner), id) != nullptr;
}

// The map is read for its owner before it joins the owner's list.
void TakeOwner(MapRecord& map, Element* owner) {
  if (!map.owner) map.owner = owner;
}

class MapReadSlot final : public MapReadServices {
 public:
  void MapHdriBindChannels(MapRecord* map, Element* owner) override {
    // Some kinds store their maps before their channels: a map whose folder
    // is not there yet keeps the ids it was read with.
    if (!map || !owner || !HasChannel(owner, map->channelFolder)) return;
    TakeOwner(*map, owner);
    MapHDRSettingsEnsureChannels(*map);
  }
  void MapRecordBindChannel(MapRecord* map, Element* owner, std::int32_t channelId) override {
    if (!map || !owner || !HasChannel(owner, channelId)) return;
    TakeOwner(*map, owner);
    MapRecordAddOffsetChannel(*map);
  }
  void MapScaleAdjust(MapRecord* map) override {
    if (!map) return;
    const MapRecordDefaults& defaults = MapRecord_Defaults();
    MapRecordAutoBumpScale(*map, defaults.autoBumpScale, defaults.bumpScaleFactor);
  }
  void MapRecordTypeName(const MapRecord* map, FWString& out) override { ::MapRecordTypeName(out, map); }
};

}  // namespace

void MapReading_Install() {
  static MapReadSlot reading;
  MapReading::Install(&reading);
  MapImports_Install();
}
