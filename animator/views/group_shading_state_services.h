#pragma once
// What the views ask of the group code before a shaded frame: the shading
// state of the textured modes, for an engine at a frame, with the groups
// the frame draws registered with it.
#include <cstdint>

#include "base/service_slot.h"

struct Element;
namespace Engine3D {
class TriD_Engine;
}

class GroupShadingStateServices {
 public:
  virtual ~GroupShadingStateServices() = default;
  virtual void ShadingState_Begin(Engine3D::TriD_Engine* engine, std::int32_t frame) = 0;
  virtual void ShadingState_RegisterGroup(Element* group) = 0;
};

using GroupShadingState = ServiceSlot<GroupShadingStateServices>;
