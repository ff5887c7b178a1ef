#pragma once
// The program's event dispatcher: the framework's dispatching, with the
// scene's change queue worked off before every event and idle pass, the
// splash hidden at the first press, editors opened after a double click on
// a selected element, tool tips after the pointer rests, the project of the
// link file opened after a short idle delay, and the run loop ended after
// the event that asked to quit.
#include <cstdint>
#include <memory>

#include "framework/event_dispatcher.h"
#include "framework/idle.h"

class ToolTipTimer : public FWIdleTimer {
 public:
  void Fire() override;
};

class TWEventDispatcher : public FWEventDispatcher {
 public:
  // Replaces and deletes the dispatcher installed before.
  TWEventDispatcher();
  ~TWEventDispatcher() override;

  void Dispatch(FWEvent* event) override;
  void DoIdle(FWEvent* event) override;

  ToolTipTimer* GetToolTipTimer() const { return toolTips_.get(); }

 private:
  std::unique_ptr<ToolTipTimer> toolTips_;
};

// The period of the tool-tip timer.
constexpr std::uint32_t kToolTipPeriodMs = 500;

// Makes the program's dispatcher; the program installs this.
void TWEventDispatcher_Install();
// The event's modifiers, with the space bit only when asked for.
std::uint32_t GetEventModifierState(const FWEvent* event, bool withSpace);
