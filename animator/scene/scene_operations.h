#pragma once

#include <cstdint>

#include "base/service_slot.h"

struct Element;
struct PlugInInstance;

// Scene operations whose code is not written yet: group element data,
// element transform evaluation, constraint driving and hierarchy bookkeeping.
// They will become plain functions of this library; until then callers reach
// them here, tests install a double, and with nothing installed callers skip
// the update they would have asked for.
class SceneOperationServices {
 public:
  virtual ~SceneOperationServices() = default;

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

using SceneOperations = ServiceSlot<SceneOperationServices>;
