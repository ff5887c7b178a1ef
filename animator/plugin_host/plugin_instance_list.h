#pragma once
// The list of live model plug-in instances as positions: element links in
// undo records name an instance by its 1-based place in that list.
#include <cstdint>

#include "base/service_slot.h"

namespace Atlas {
struct ObjectNode;
}

class PlugInInstanceListServices {
 public:
  virtual ~PlugInInstanceListServices() = default;
  // 1-based position of a live instance; 0 when it is not in the list.
  virtual std::int32_t PlugInInstance_Position(const Atlas::ObjectNode* instance) = 0;
  // The instance at a 1-based position, or null.
  virtual Atlas::ObjectNode* PlugInInstance_AtPosition(std::int32_t position) = 0;
};

using PlugInInstanceList = ServiceSlot<PlugInInstanceListServices>;
