#pragma once
// What the texture lists and a map's context menu ask of the owners above
// the map lists: the texture dialog, the shader host's settings dialog and
// the views.  The lists install it at start-up; tests supply a double.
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
  // Whether the texture dialog shows the map; it shows its map anew, and
  // reads its image file again the next time it draws.
  virtual bool TextureDialog_IsCurrentMap(const MapRecord* map) = 0;
  virtual void TextureDialog_Refresh() = 0;
  virtual void TextureDialog_RequestImageReload() = 0;
  // Whether a change of the map must redraw the views: its owner is shown
  // with its textures, and it is not a camera's rotated frame map.
  virtual bool MapRecordAffectsViews(const MapRecord* map) = 0;
};
using MapPopups = ServiceSlot<MapPopupServices>;
