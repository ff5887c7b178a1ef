#pragma once
// The add-to-selection-set dialog: the user picks selection sets to add to
// the ones given; true on OK, with the chosen sets appended.
#include <vector>

#include "base/service_slot.h"

struct SelectionSet;

class SelectionSetAddServices {
 public:
  virtual ~SelectionSetAddServices() = default;
  virtual bool AskSelectionSetAdd(std::vector<SelectionSet*>* sets) = 0;
};

using SelectionSetAddDialog = ServiceSlot<SelectionSetAddServices>;
