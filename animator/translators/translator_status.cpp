/*
 * Pushes status lines and progress phases to the feedback service in constructors and pops them in
 * destructors. Open phases form a chain through outer_ with gInnermost at its head, which is how
 * the free progress functions reach the latest phase. Phases have to close in the reverse order of
 * opening to keep that chain valid.
 */
#include "animator/translators/translator_status.h"

#include <algorithm>

#include "animator/feedback/user_feedback_services.h"

namespace BabelLib {

namespace {
PhaseScope* gInnermost = nullptr;
}

StatusScope::StatusScope(const char* title, std::int32_t) {
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (!feedback) return;
  feedback->StatusStackPush(FWDynamicString(title));
  // Remembers that there is an entry to pop; a service installed after construction must not lose
  // an entry this scope never pushed.
  pushed_ = true;
}

StatusScope::~StatusScope() {
  if (!pushed_) return;
  if (UserFeedbackServices* feedback = UserFeedback::Get()) feedback->User_PopStatus();
}

// The upper bound is raised to at least the lower one because std::clamp needs an ordered range:
// bounds 5 and 3 hold the value at 5.
PhaseScope::PhaseScope(const char* title, const char* unit, std::int32_t minimum, std::int32_t maximum,
                       std::int32_t interval)
    : minimum_(minimum), maximum_(std::max(minimum, maximum)), value_(minimum), outer_(gInnermost) {
  gInnermost = this;
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (!feedback) return;
  feedback->User_PushProgressPhase(FWDynamicString(title), FWDynamicString(unit), minimum, maximum, interval);
  pushed_ = true;
}

PhaseScope::~PhaseScope() {
  if (gInnermost == this) gInnermost = outer_;
  if (!pushed_) return;
  if (UserFeedbackServices* feedback = UserFeedback::Get()) feedback->User_PopProgressPhase();
}

void PhaseScope::Set(std::int32_t value) {
  // With a range of 0 to 10, Set(12) stores 10. The value is kept even when nothing was pushed, so
  // StatusAdvanceProgress can count on from it.
  value_ = std::clamp(value, minimum_, maximum_);
  if (!pushed_) return;
  if (UserFeedbackServices* feedback = UserFeedback::Get()) feedback->User_SetProgress(value_);
}

void StatusScopeNew(StatusHandle& handle, const char* title, std::int32_t value) {
  // Release a filled handle first: the new scope pushes its entry before the assignment destroys
  // the old one.
  handle = std::make_unique<StatusScope>(title, value);
}

void StatusScopeRelease(StatusHandle& handle) { handle.reset(); }

void StatusScopeNewB(PhaseHandle& handle, const char* title, const char* unit, std::int32_t minimum,
                     std::int32_t maximum, std::int32_t interval) {
  handle = std::make_unique<PhaseScope>(title, unit, minimum, maximum, interval);
}

void StatusScopeReleaseB(PhaseHandle& handle) { handle.reset(); }

void StatusSetProgress(std::int32_t value) {
  if (gInnermost) gInnermost->Set(value);
}

void StatusAdvanceProgress() {
  if (gInnermost) gInnermost->Set(gInnermost->Value() + 1);
}

void StatusFlashPhase(const char* title, const char* unit, std::int32_t minimum, std::int32_t maximum,
                      std::int32_t interval) {
  PhaseScope flash(title, unit, minimum, maximum, interval);
}

}  // namespace BabelLib
