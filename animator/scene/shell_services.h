#pragma once

#include <cstdint>

#include "base/service_slot.h"

// The preferences new groups start with.
struct NewGroupPreferences {
  int32_t displayMode = 9;
  uint8_t extraChannels = 0;   // 'dtxe'
  uint8_t coordinateList = 0;  // 'dtxl'
  uint32_t hierarchyWord = 0;  // bits 0, 1, 2, 6, 7 are taken
};

// What the scene asks of the application shell.
class ShellServices {
 public:
  virtual ~ShellServices() = default;
  // The new-element animation preference: while it is off, new elements
  // start animation-locked.
  virtual bool NewElementsAnimated() = 0;
  // Shows a stop alert with item `item` of string list `list`.
  virtual void ShowAlert(int16_t list, int16_t item) = 0;
  virtual NewGroupPreferences NewGroupDefaults() = 0;
  // Deformer passes deform vertex normals too.
  virtual bool DeformNormals() = 0;
  // The views show only the selected groups.
  virtual bool ViewsShowOnlySelectedGroups() = 0;
  // Drags redraw the camera view whatever they move.
  virtual bool DragRedrawsCameraView() = 0;
};

using Shell = ServiceSlot<ShellServices>;
