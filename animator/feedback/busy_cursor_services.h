#pragma once
// The shell's cursor stack, as long scene-wide operations use it.
#include <cstdint>

#include "base/service_slot.h"

class BusyCursorServices {
 public:
  virtual ~BusyCursorServices() = default;
  // Shows an animated cursor (7000 is the busy cursor) advancing every
  // `interval` ticks.
  virtual void User_PushCursorAnimated(std::int16_t cursorId, std::int32_t interval) = 0;
  virtual void AnimateBusyCursor() = 0;
  virtual void User_PopCursor() = 0;
  // Throws User_KeyCancelX when the user pressed the cancel keys.
  virtual void User_CheckCancel() = 0;
};

using BusyCursor = ServiceSlot<BusyCursorServices>;

// Polls the user's cancel keys (nothing while no shell is installed).
inline void PollUserCancel() {
  if (BusyCursorServices* cursor = BusyCursor::Get()) cursor->User_CheckCancel();
}

// Pushes an animated cursor (the busy cursor unless another is named) for a
// scope (nothing while no shell is installed), advancing every `interval`
// ticks.
class BusyCursorScope {
 public:
  explicit BusyCursorScope(std::int32_t interval = 60, std::int16_t cursorId = 7000) : cursor_(BusyCursor::Get()) {
    if (cursor_) cursor_->User_PushCursorAnimated(cursorId, interval);
  }
  ~BusyCursorScope() {
    if (cursor_) cursor_->User_PopCursor();
  }
  void Animate() {
    if (cursor_) cursor_->AnimateBusyCursor();
  }
  BusyCursorScope(const BusyCursorScope&) = delete;
  BusyCursorScope& operator=(const BusyCursorScope&) = delete;

 private:
  BusyCursorServices* cursor_;
};
