#pragma once
// The shell's progress phases, as long image operations use them.
#include <cstdint>

#include "base/service_slot.h"

class ProgressServices {
 public:
  virtual ~ProgressServices() = default;
  // Adds a phase with two texts (what is done, and what is counted), a range
  // and a refresh interval in ticks to the status entry on top of the status
  // stack.
  virtual void User_PushProgressPhase(const char* text, const char* unit, std::int32_t minimum, std::int32_t maximum,
                                      std::int32_t refreshTicks) = 0;
  virtual void User_PopProgressPhase() = 0;
};

using Progress = ServiceSlot<ProgressServices>;

// A progress phase for a scope (nothing while no shell is installed).
class ProgressPhaseScope {
 public:
  ProgressPhaseScope(const char* text, const char* unit, std::int32_t minimum, std::int32_t maximum,
                     std::int32_t refreshTicks)
      : progress_(Progress::Get()) {
    if (progress_) progress_->User_PushProgressPhase(text, unit, minimum, maximum, refreshTicks);
  }
  ~ProgressPhaseScope() {
    if (progress_) progress_->User_PopProgressPhase();
  }
  ProgressPhaseScope(const ProgressPhaseScope&) = delete;
  ProgressPhaseScope& operator=(const ProgressPhaseScope&) = delete;

 private:
  ProgressServices* progress_;
};
