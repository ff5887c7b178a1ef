#pragma once
// What a map's context menu in a texture list asks of the owners above the
// map lists: the texture dialog and the shader host's settings dialog.  Each
// owner installs it at start-up; tests supply a double.
#include "base/service_slot.h"

struct MapRecord;

class MapPopupServices {
 public:
  virtual ~MapPopupServices() = default;
  // Shows the map in the texture dialog.
  virtual void TextureDialog_OpenForMap(MapRecord* map) = 0;
  // Opens the settings of a classic shader plug-in's map; nothing for
  // other maps.
  virtual void MapRecordOpenShaderSettings(MapRecord* map) = 0;
};
using MapPopups = ServiceSlot<MapPopupServices>;
