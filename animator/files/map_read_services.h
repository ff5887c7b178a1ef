#pragma once
// What reading a texture map asks of the materials code once the map's
// settings are in: binding it to its owner's channels, the one-time scale
// adjustment of group maps and the name of its type for messages.  Without
// an installed service maps are read unbound and unadjusted.
#include <cstdint>

#include "base/fw_string.h"
#include "base/service_slot.h"

struct Element;
struct MapRecord;

class MapReadServices {
 public:
  virtual ~MapReadServices() = default;
  virtual void MapHdriBindChannels(MapRecord* map, Element* owner) = 0;
  // Binds the map to the owner's channel of that id; nothing when the owner
  // has none.
  virtual void MapRecordBindChannel(MapRecord* map, Element* owner, std::int32_t channelId) = 0;
  // Applied once, when the project preference asks for it.
  virtual void MapScaleAdjust(MapRecord* map) = 0;
  virtual void MapRecordTypeName(const MapRecord* map, FWString& out) = 0;
};

using MapReading = ServiceSlot<MapReadServices>;
