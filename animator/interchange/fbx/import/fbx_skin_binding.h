#pragma once
// Binding a group's strength map to a bone effector: the effector kind's
// bone maps, which stand above the scene import; nothing is bound while the
// kind installs no binding.
#include "base/service_slot.h"

struct Element;
struct GroupMapEntry;

class FbxSkinBindingServices {
 public:
  virtual ~FbxSkinBindingServices() = default;
  // False when the effector refuses the map: it has it already, or one of
  // the same group.
  virtual bool Effector_AddBoneMap(Element* effector, Element* group, GroupMapEntry* map) = 0;
};

using FbxSkinBinding = ServiceSlot<FbxSkinBindingServices>;
