#pragma once

#include <cstdint>

#include "animator/scene/service_slot.h"

struct Element;
struct PlugInInstance;

// Operations of scene Parts that are built later (group element data,
// element transform evaluation, removal and scene walks). They will become
// plain functions of this library; until then they are reached here.
class ScenePartsServices {
 public:
  virtual ~ScenePartsServices() = default;

  // Group element data.
  virtual bool Group_IsShownSelf(const Element* group) = 0;
  virtual int32_t Group_GetMaterialLinkMode(const Element* group) = 0;
  virtual bool Group_HasExtraChannels(const Element* group) = 0;
  virtual PlugInInstance* Element_GetPlugInInstance(const Element* element) = 0;

  // Recomputes a full element's transform record; 0 for other elements.
  virtual int Element_UpdateMatrices(Element* element) = 0;
  // Rebuilds a group's or effector's geometry.
  virtual void Element_RefreshGeometry(Element* element) = 0;

  // Constraint evaluation driver: brings the matrices of the element and of
  // everything that depends on it up to date.
  virtual void Constraints_EvaluateFor(Element* element) = 0;
  // Hierarchy bookkeeping: rebuilds the child lists, depths and counts from
  // the parent links; true when the links form a loop.
  virtual bool Element_RenumberHierarchy() = 0;
};

using SceneParts = ServiceSlot<ScenePartsServices>;
