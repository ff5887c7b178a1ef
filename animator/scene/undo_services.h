#pragma once
// The undo record writers, built with the undo ring.  Editing code calls them
// just before it changes something; they write into the step the caller
// opened and do nothing while no step is open, or while no undo store is
// installed.
//
// An id names one component curve (channel id + component), or, negated,
// every component of the channel group (the group id with its last digit
// cleared).
#include <cstdint>

#include "animator/scene/service_slot.h"

struct Element;

class UndoServices {
 public:
  virtual ~UndoServices() = default;

  // One value of a key (key parameter code as value selector; 1 the value).
  virtual void Undo_RecordKeyChange(Element* element, std::int32_t id, std::int16_t valueSelector,
                                    std::int32_t keyNumber) = 0;
  // Whole component curves: key count, constant and range, or every key.
  virtual void Undo_RecordChannel(Element* element, std::int32_t id) = 0;
  // The key arrays (frame tables) of component curves.
  virtual void Undo_RecordChannelKeys(Element* element, std::int32_t id) = 0;
  // A channel's current value and its flag word.
  virtual void Undo_RecordChannelCurrentValue(Element* element, std::int32_t id) = 0;
  virtual void Undo_RecordChannelFlags(Element* element, std::int32_t id) = 0;
};

using Undo = ServiceSlot<UndoServices>;
