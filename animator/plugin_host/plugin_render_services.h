#pragma once
// What the render hand-off asks of the plug-in host about model plug-ins:
// the block a group's plug-in hands the renderer.
#include <cstdint>
#include <vector>

#include "base/service_slot.h"
#include "base/files/fs_locator.h"

struct Element;

struct ModelPlugInBlock {
  std::int16_t kind = 0;
  std::vector<std::uint8_t> data;  // the plug-in's saved data
  Atlas::FS_Locator modelFile;     // the plug-in's file
  std::uint32_t flags = 0;         // bit 31: the plug-in owns its file
};

class PlugInRenderServices {
 public:
  virtual ~PlugInRenderServices() = default;
  // False when the group has no model plug-in.
  virtual bool GroupModelPlugIn(const Element* group, ModelPlugInBlock* out) = 0;
};

using PlugInRender = ServiceSlot<PlugInRenderServices>;
