#pragma once
// The status entry and progress phase of a long sheet command, popped on
// every path (a cancel or another exception leaves none behind).
#include <cstdint>

#include "animator/feedback/user_feedback_services.h"
#include "base/fw_string.h"

inline FWDynamicString Layout_ListText(std::int16_t list, std::int16_t item) {
  FWDynamicString text;
  text.SetFromStringList(list, item);
  return text;
}

class LayoutFeedbackScope {
 public:
  LayoutFeedbackScope(std::int16_t statusList, std::int16_t statusItem) : feedback_(UserFeedback::Get()) {
    if (feedback_) feedback_->StatusStackPush(Layout_ListText(statusList, statusItem));
  }
  ~LayoutFeedbackScope() {
    if (!feedback_) return;
    if (phase_) feedback_->User_PopProgressPhase();
    feedback_->User_PopStatus();
  }
  // One phase per scope: its title, what it counts, and the step count.
  void StartPhase(std::int16_t titleList, std::int16_t titleItem, std::int16_t unitList, std::int16_t unitItem,
                  std::int32_t steps, std::int32_t refreshTicks) {
    if (!feedback_ || phase_) return;
    feedback_->User_PushProgressPhase(Layout_ListText(titleList, titleItem), Layout_ListText(unitList, unitItem), 0,
                                      steps, refreshTicks);
    phase_ = true;
  }
  void Progress(std::int32_t done) {
    if (feedback_ && phase_) feedback_->User_SetProgress(done);
  }
  LayoutFeedbackScope(const LayoutFeedbackScope&) = delete;
  LayoutFeedbackScope& operator=(const LayoutFeedbackScope&) = delete;

 private:
  UserFeedbackServices* feedback_;
  bool phase_ = false;
};
