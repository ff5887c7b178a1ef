#pragma once
// What the render hand-off asks of the radiosity read-back: which groups
// have a solution, and the file and position a solved group is read from.
#include <cstdint>

#include "base/files/fs_locator.h"
#include "base/service_slot.h"

struct Element;

class RadiosityRenderServices {
 public:
  virtual ~RadiosityRenderServices() = default;
  // Either export list holds an element.
  virtual bool RadiosityHasData() = 0;
  virtual bool RadiosityElementSolved(const Element* element) = 0;
  virtual bool RadiosityElementTessellated(const Element* element) = 0;
  virtual bool RadiosityElementSolvedForLights(const Element* element) = 0;
  // Finds the solution file once per job (the temporary result first);
  // false when there is none.
  virtual bool RadiosityLocateResult(bool preferOutput) = 0;
  // The located file and the group's position in it; 0 without a solution.
  virtual std::int32_t RadiosityElementResult(const Element* element, Atlas::FS_Locator* file) = 0;
};

using RadiosityRender = ServiceSlot<RadiosityRenderServices>;
