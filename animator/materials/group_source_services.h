#pragma once
// The materials' group self-source command: inside one undo step each
// selected group becomes its own source (its source attribute, with undo,
// the group's own id, its source link cleared), then it is refreshed.
// While nothing is installed the Objects menu's Group Self-Source is dimmed.
#include "base/service_slot.h"

class GroupSourceServices {
 public:
  virtual ~GroupSourceServices() = default;
  virtual void GroupSelfSourceCommand() = 0;
};
using GroupSources = ServiceSlot<GroupSourceServices>;
