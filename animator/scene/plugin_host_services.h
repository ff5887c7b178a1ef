#pragma once

#include <cstdint>

#include "animator/scene/rigging_services.h"
#include "base/service_slot.h"

struct ChannelTiming;
struct Element;
struct PlugInInstance;

// Element events the scene sends to the plug-ins.
enum PlugInElementEvent : int32_t {
  kEventElementCreated = 20001,
  kEventElementDeleting = 20002,
  kEventElementRenamed = 20003,
  kEventElementCopied = 20004,
  kEventPlugInRequest = 20005,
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
  // An element selected or deselected; none deselected: the selection was
  // cleared, and the selection events still held are dropped.
  virtual void PlugInNotifySelection(Element* element, bool selected) = 0;
  // Hands a collected dependency list to a running notice pass.
  virtual void PlugInCollectSolved(const DependencyList& solved) = 0;
  // Asks a model plug-in instance to load its channels.
  virtual void PlugInLoadChannels(PlugInInstance* instance) = 0;

  // Model plug-in instances: a copy for a new owner (added to the live
  // instances), a flag word (1 its own, 2 the second), and the current frame,
  // sub-frame and time stored in it before a channel call.
  virtual PlugInInstance* PlugInInstance_Copy(PlugInInstance* source, Element* newOwner) = 0;
  virtual std::uint32_t PlugInInstance_FlagWord(const PlugInInstance* instance, int word) = 0;
  virtual void PlugInSetTime(PlugInInstance* instance, std::int32_t what, std::int32_t subFrame, double time) = 0;

  // The frame context of a scene evaluation, and its pending plug-in work.
  virtual void PlugIn_BeginFrame(const ChannelTiming* time) = 0;
  virtual void PlugIn_FinishFrame() = 0;
  // The evaluation guard around a constraint solve: entering hands the list to
  // the host's evaluation manager when it is active (else counts a nested
  // solve), leaving lets it finish its pending evaluations.
  virtual void PlugIn_EnterSolve(const DependencyList& list) = 0;
  virtual void PlugIn_LeaveSolve() = 0;
};

using PluginHost = ServiceSlot<PluginHostServices>;
