#pragma once
// The program's event dispatcher, made by the application object once its
// start-up succeeded; the program installs the maker.
#include "base/service_slot.h"

class EventDispatcherServices {
 public:
  virtual ~EventDispatcherServices() = default;
  virtual void App_CreateEventDispatcher() = 0;
};

using EventDispatchers = ServiceSlot<EventDispatcherServices>;
