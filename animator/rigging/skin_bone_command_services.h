#pragma once
// The bone and IK handle commands of the Skin & IK menu.  While
// nothing is installed their menu items are disabled.
#include "base/service_slot.h"

struct Element;

class SkinBoneCommandServices {
 public:
  virtual ~SkinBoneCommandServices() = default;
  // Makes the effector's bones; called inside an open undo step.
  virtual void Effector_BoneOperation(Element* effector) = 0;
  virtual void IKHandles_UpdateAll() = 0;
  // Keeps the handle's solved pose in its chain; inside an open undo step.
  virtual void IKHandle_ApplyPose(Element* handle) = 0;
};

using SkinBoneCommands = ServiceSlot<SkinBoneCommandServices>;
