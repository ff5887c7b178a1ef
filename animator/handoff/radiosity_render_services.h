#pragma once
// What the render hand-off asks of the radiosity scene export: which groups
// it exports, and the file and number an exported group is read from.
#include <cstdint>

#include "base/files/fs_locator.h"
#include "base/service_slot.h"

struct Element;

class RadiosityRenderServices {
 public:
  virtual ~RadiosityRenderServices() = default;
  // The export settings list any element.
  virtual bool RadiosityHasExports() = 0;
  virtual bool RadiosityExportsElement(const Element* element) = 0;
  virtual bool RadiosityElementIsEmitter(const Element* element) = 0;
  virtual bool RadiosityExportsElementSolid(const Element* element) = 0;
  // The group's number in the radiosity output file, and that file; false
  // when the group is not read from it.
  virtual bool RadiosityElementData(const Element* element, std::int32_t* number, Atlas::FS_Locator* file) = 0;
};

using RadiosityRender = ServiceSlot<RadiosityRenderServices>;
