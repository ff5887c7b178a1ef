#pragma once
// What the views ask of the deformer code before a shaded frame: a group's
// bone channels for the frame, and the three deformation stages that bring
// its deformed lists up to date; an effector's cached display.
#include <cstdint>

#include "base/service_slot.h"

struct Element;

class ViewDeformationServices {
 public:
  virtual ~ViewDeformationServices() = default;
  virtual bool Group_HasBones(const Element* group) = 0;
  // The bones load their channels at the frame.
  virtual void Group_LoadBoneChannels(Element* group, std::int32_t frame) = 0;
  virtual void Group_RunSkinning(Element* group) = 0;
  // The deformations with their two follow-up updates.
  virtual void Group_RunDeformations(Element* group) = 0;
  // The deformer data with its follow-up.
  virtual void Group_RunDeformerData(Element* group) = 0;
  virtual void Effector_RefreshDisplay(Element* effector) = 0;
};

using ViewDeformation = ServiceSlot<ViewDeformationServices>;
