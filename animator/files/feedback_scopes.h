#pragma once
// Status lines and progress phases of the object file operations, each held
// for a scope (nothing while no shell is installed).  Texts are string list
// items.
#include <cstdint>

#include "animator/feedback/user_feedback_services.h"
#include "base/fw_string.h"

struct ListItem {
  std::int16_t list = 0;
  std::int16_t item = 0;
};

class StatusLineScope {
 public:
  // The item's ^0 takes `parameter` when given.
  explicit StatusLineScope(ListItem text, const FWString* parameter = nullptr) : feedback_(UserFeedback::Get()) {
    if (!feedback_) return;
    FWDynamicString line;
    line.SetFromStringList(text.list, text.item);
    if (parameter) line.SubstituteParam(*parameter, 0);
    feedback_->StatusStackPush(line);
  }
  ~StatusLineScope() {
    if (feedback_) feedback_->User_PopStatus();
  }
  StatusLineScope(const StatusLineScope&) = delete;
  StatusLineScope& operator=(const StatusLineScope&) = delete;

 private:
  UserFeedbackServices* feedback_;
};

class ProgressScope {
 public:
  ProgressScope(ListItem title, ListItem unit, std::int32_t maximum, std::int32_t interval)
      : feedback_(UserFeedback::Get()) {
    if (!feedback_) return;
    FWDynamicString a, b;
    a.SetFromStringList(title.list, title.item);
    b.SetFromStringList(unit.list, unit.item);
    feedback_->User_PushProgressPhase(a, b, 0, maximum, interval);
  }
  ~ProgressScope() {
    if (feedback_) feedback_->User_PopProgressPhase();
  }
  void Set(std::int32_t value) {
    if (feedback_) feedback_->User_SetProgress(value);
  }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

 private:
  UserFeedbackServices* feedback_;
};
