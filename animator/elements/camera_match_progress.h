#pragma once
// The status line and progress phase of a match-move run over frames, and
// its cancel key.
#include <cstdint>

class UserFeedbackServices;

// Pushed for a run of `steps` frames, popped however the run ends.
class MatchMoveProgress {
 public:
  // Entries of the status and phase string lists.
  MatchMoveProgress(std::int32_t steps, std::int16_t statusEntry, std::int16_t phaseEntry);
  ~MatchMoveProgress();
  MatchMoveProgress(const MatchMoveProgress&) = delete;
  MatchMoveProgress& operator=(const MatchMoveProgress&) = delete;
  void Step(std::int32_t value);

 private:
  UserFeedbackServices* feedback_;
};

bool MatchMoveCancelled();
