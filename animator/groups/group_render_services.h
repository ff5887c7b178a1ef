#pragma once
// What the render hand-off asks of groups: whether they render, their render
// flags, their reflection maps and the per-frame effect test.
#include <cstdint>

#include "base/service_slot.h"

struct Element;
namespace Atlas {
struct ObjectNode;
}

class GroupRenderServices {
 public:
  virtual ~GroupRenderServices() = default;
  // Render flag bit 2 set and the 4-bit render type not 15.
  virtual bool Group_Renders(const Element* group) = 0;
  virtual std::uint32_t Group_RenderFlags(const Element* group) = 0;
  // The first enabled reflection map with projection code 4 (a cube) or 5
  // (a flat mirror) of the group or its instance source; null when none.
  virtual Atlas::ObjectNode* Group_GetCubeReflectionMap(const Element* group) = 0;
  virtual Atlas::ObjectNode* Group_GetMirrorMap(const Element* group) = 0;
  // Channel 2290 not 0 at the time and render flag 28, a colour other than
  // black in channel 2190, or an enabled map of type 13.
  virtual bool Group_PassesEffectTest(const Element* group, double time) = 0;
};

using GroupRender = ServiceSlot<GroupRenderServices>;
