#pragma once
// What the key channel dialog asks of the path window, which stands above
// it: the display scale of a channel the window lists.  While nothing is
// installed the dialog's scale field stays hidden.
#include "base/service_slot.h"

struct Channel;

class KeyChannelPathServices {
 public:
  virtual ~KeyChannelPathServices() = default;
  // False when the path window does not list the channel.
  virtual bool PathWindow_GetChannelScale(Channel* channel, double& scale) = 0;
  // The new scale, then the window's curves recomputed and redrawn.
  virtual void PathWindow_SetChannelScale(Channel* channel, double scale) = 0;
};

using KeyChannelPaths = ServiceSlot<KeyChannelPathServices>;
