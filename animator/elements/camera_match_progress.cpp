/*
 * Shows a status text and a progress phase for as long as a MatchMoveProgress object lives, and
 * polls the cancel key separately. Without a feedback service the object does nothing.
 */
#include "animator/elements/camera_match_progress.h"

#include "animator/feedback/cancel_key_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "base/fw_string.h"

namespace {

constexpr std::int16_t kStatusTexts = 25107, kUnitTexts = 25108, kPhaseTexts = 25109, kFrameUnit = 4;

}  // namespace

MatchMoveProgress::MatchMoveProgress(std::int32_t steps, std::int16_t statusEntry, std::int16_t phaseEntry)
    : feedback_(UserFeedback::Get()) {
  // The pointer is fetched once and kept, so the destructor pops from the service that took the
  // pushes.
  if (!feedback_) return;
  FWDynamicString status, phase, unit;
  status.SetFromStringList(kStatusTexts, statusEntry);
  phase.SetFromStringList(kPhaseTexts, phaseEntry);
  unit.SetFromStringList(kUnitTexts, kFrameUnit);
  feedback_->StatusStackPush(status);
  feedback_->User_PushProgressPhase(phase, unit, 0, steps, 60);
}

MatchMoveProgress::~MatchMoveProgress() {
  if (!feedback_) return;
  // Undoes the pushes in reverse order, phase before status.
  feedback_->User_PopProgressPhase();
  feedback_->User_PopStatus();
}

void MatchMoveProgress::Step(std::int32_t value) {
  if (feedback_) feedback_->User_SetProgress(value);
}

bool MatchMoveCancelled() {
  CancelKeyServices* cancel = CancelKey::Get();
  // With no cancel service a run counts as not cancelled.
  return cancel && cancel->User_IsCancelKeyDown();
}
