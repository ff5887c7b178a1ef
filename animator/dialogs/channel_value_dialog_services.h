#pragma once
// The value entry dialog of one channel, with a prompt; the value entered is
// written to the channel.
#include "base/service_slot.h"

class FWString;
struct Channel;

class ChannelValueDialogServices {
 public:
  virtual ~ChannelValueDialogServices() = default;
  // True when a value was entered.
  virtual bool AskForChannelValue(Channel* channel, const FWString& prompt) = 0;
};

using ChannelValueDialogs = ServiceSlot<ChannelValueDialogServices>;
