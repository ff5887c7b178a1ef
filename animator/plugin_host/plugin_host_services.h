#pragma once

#include <cstdint>

#include "animator/rigging/rigging_services.h"
#include "base/service_slot.h"

struct Element;
struct PlugInInstance;

// Element events the scene sends to the plug-ins.
enum PlugInElementEvent : int32_t {
  kEventElementCreated = 20001,
  kEventElementDeleting = 20002,
  kEventElementCopied = 20004,
  kEventElementActiveChanged = 20006,
};

// What the scene asks of the plug-in host.
class PluginHostServices {
 public:
  virtual ~PluginHostServices() = default;
  // Queues an element event for the plug-ins that listen (null elements are
  // ignored by the host).  The element of a deletion event (20002) is freed
  // right after the call, before queued events are delivered: the host takes
  // what the plug-ins are to be told now and keeps no pointer to it.
  virtual void PluginHost_NotifyElement(Element* element, Element* second, int32_t event) = 0;
  // Hands a collected dependency list to a running notice pass.
  virtual void PlugInCollectSolved(const DependencyList& solved) = 0;
  // Asks a model plug-in instance to load its channels.
  virtual void PlugInLoadChannels(PlugInInstance* instance) = 0;
};

using PluginHost = ServiceSlot<PluginHostServices>;
