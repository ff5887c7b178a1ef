#pragma once
// The windows of this subsystem that show channels and are built later: the
// path window with its function-curve view and the key channel dialog.  They
// install themselves at start-up; while nothing is installed (or the window is
// closed) a channel has nothing to tell them.
#include "base/service_slot.h"

struct Channel;

class ChannelWindowServices {
 public:
  virtual ~ChannelWindowServices() = default;

  // Key channel dialog.
  virtual bool KeyChannelDialog_Shows(Channel* channel) = 0;
  virtual void KeyChannelDialog_Close() = 0;
  // Refreshes the dialog when it shows this channel (or null is given);
  // true when it is visible and shows another channel.
  virtual bool KeyChannelDialog_ShowsOther(Channel* channel) = 0;

  // Path window.
  virtual bool PathWindow_RemoveChannel(Channel* channel) = 0;  // true when an entry went
  virtual void PathWindow_Select(Channel* channel) = 0;
  virtual bool PathWindow_HasSelection() = 0;
};

using ChannelWindows = ServiceSlot<ChannelWindowServices>;
