#pragma once
// The questions of the object export: the save-model options and the frame
// range of a sequence.  The small dialogs fill the slot; with nothing
// installed an export cannot be asked for and does nothing.
#include <cstdint>

#include "base/service_slot.h"

class ObjectExportDialogServices {
 public:
  virtual ~ObjectExportDialogServices() = default;
  // Choice 1 whole hierarchies, 2 each selected element; option bits 0 and
  // 1 go to the object-file writer; a replace flag below 0 is not offered,
  // else it comes back 0 or 1.  True on OK; Cancel leaves the values alone.
  virtual bool AskForSaveModelOptions(std::int32_t& choice, std::uint32_t& options, std::int32_t& replace) = 0;
  // The frames of a sequence, within 1 and the maximum.
  virtual bool AskForExportFrames(std::int32_t& first, std::int32_t& last, std::int32_t maximum) = 0;
};

using ObjectExportDialogs = ServiceSlot<ObjectExportDialogServices>;
