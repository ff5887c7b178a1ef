#pragma once
// The channel display filter dialog of the layout window: edits a copy of
// the filter; true on OK.  Without a dialog installed (the layout library's
// custom channel dialog) the edit counts as cancelled.
#include "base/service_slot.h"

struct LayoutChannelFilter;

class ChannelFilterDialogServices {
 public:
  virtual ~ChannelFilterDialogServices() = default;
  virtual bool ChannelFilterDialog_Run(LayoutChannelFilter& filter) = 0;
};

using ChannelFilterDialog = ServiceSlot<ChannelFilterDialogServices>;
