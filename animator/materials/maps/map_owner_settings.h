#pragma once
// What the render word and the map predicates ask of a map's owner that only
// the groups (and the cameras) know; the groups install the answers at
// start-up.  Without them every owner answers the defaults below.
#include <cstdint>

#include "base/service_slot.h"

struct Element;

struct MapOwnerSettings {
  std::int32_t mapSetting = 0;   // a group's or material's map setting word
  bool mapReference = false;     // the owner refers to another map source
  bool ownCoordinates = true;    // a group carries texture coordinates of its own for map 0
  bool instance = false;         // a group that is an instance of another group
  bool displaySetting = false;   // a group's display setting byte
  bool visible = true;
  bool cameraFlag5 = false;      // a camera's flag bit 5
};

class MapOwnerServices {
 public:
  virtual ~MapOwnerServices() = default;
  virtual MapOwnerSettings Group_GetMapSettings(const Element* owner) = 0;
};
using MapOwners = ServiceSlot<MapOwnerServices>;

// The owner's answers; the defaults for a null owner or with no service.
MapOwnerSettings MapOwnerSettingsOf(const Element* owner);
