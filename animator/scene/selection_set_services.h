#pragma once
// The project's selection sets as other subsystems see them: a list of named
// sets in project order, each known by its object id.
#include <cstdint>

#include "base/fw_string.h"
#include "base/service_slot.h"

struct Element;

class SelectionSetServices {
 public:
  virtual ~SelectionSetServices() = default;
  // The id of the set at a 1-based position; 0 when there is none.
  virtual std::int32_t SelectionSet_IdAt(std::int32_t position) = 0;
  // The 1-based position of the set with the id; 0 when none has it.
  virtual std::int32_t SelectionSet_PositionOf(std::int32_t id) = 0;
  // The set's name; false when no set has the id.
  virtual bool SelectionSet_GetName(std::int32_t id, FWString& out) = 0;
  // The element is an active member of the set.
  virtual bool SelectionSet_Holds(std::int32_t id, const Element* element) = 0;
};

using SelectionSets = ServiceSlot<SelectionSetServices>;
