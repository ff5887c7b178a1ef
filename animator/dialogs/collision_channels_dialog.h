#pragma once
// The modal note that a key drag made two keys of one curve meet: it lists
// the channels (element, channel id) whose curves collided.  The small
// dialogs fill the slot.
#include <cstdint>
#include <utility>
#include <vector>

#include "base/service_slot.h"

struct Element;

using CollidingChannels = std::vector<std::pair<Element*, std::int32_t>>;

class CollisionDialogServices {
 public:
  virtual ~CollisionDialogServices() = default;
  virtual void DFWModalCollisionChannels(const CollidingChannels& channels) = 0;
};

using CollisionDialogs = ServiceSlot<CollisionDialogServices>;
