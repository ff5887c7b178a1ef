#pragma once
// The constraint engine's kinds as the Constraints menu lists and applies
// them and the Select menu selects by them.  While nothing is installed the
// menus list no kinds.
#include <cstdint>
#include <string>

#include "base/service_slot.h"

struct Element;

class ConstraintKindServices {
 public:
  virtual ~ConstraintKindServices() = default;
  virtual std::int32_t ConstraintKind_Count() = 0;
  // The kind's name as its menu item shows it (kinds count from 0).
  virtual std::string ConstraintKind_Name(std::int32_t kind) = 0;
  virtual bool ConstraintKind_CanApply(std::int32_t kind, Element* element) = 0;
  // Adds the selected elements as targets of a constraint of the kind;
  // false, after the alert that says why, when none was added.
  virtual bool ConstraintKind_AddSelectedTargets(std::int32_t kind) = 0;
  // The kind the constraint target tool (190) applies.
  virtual void ConstraintKind_SetCurrent(std::int32_t kind) = 0;
  // The two codes by which the kind's constraint nodes name their engine.
  virtual void ConstraintKind_Describe(std::int32_t kind, std::int32_t* typeCode, std::int32_t* secondCode) = 0;
};

using ConstraintKinds = ServiceSlot<ConstraintKindServices>;
