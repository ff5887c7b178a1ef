#pragma once
// The menu manager as the application and its main frame reach it: it sees
// every message of the main frame first and takes the key equivalents.  The
// menu manager installs itself, made with new, when it starts; the
// application deletes it with itself.
#include <cstdint>

#include "base/service_slot.h"
#include "framework/window_system.h"

class MenuManagerServices {
 public:
  virtual ~MenuManagerServices() = default;
  // True when the menu manager handled a message of the main frame.
  virtual bool HandleMainFrameMessage(const FWNativeMessage& message) = 0;
  // A Control key with the event's message and modifier word; true when a
  // menu item took it.
  virtual bool HandleKeyEquivalent(std::int32_t message, std::uint16_t modifiers) = 0;
};

using MenuManager = ServiceSlot<MenuManagerServices>;
