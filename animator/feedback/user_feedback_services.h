#pragma once
// The shell's alerts, status lines and progress phases, as long operations
// outside the shell use them.
#include <cstdint>

#include "base/fw_string.h"
#include "base/service_slot.h"

// Alert kinds.
enum AlertKind : std::int16_t { kAlertNote = 1, kAlertStop = 2, kAlertCaution = 3 };

// The answers of the three-way question.
enum ThreeWayAnswer : std::int16_t { kAnswerFirst = 1, kAnswerSecond = 2, kAnswerCancel = 3 };
// The answers to a problem found while reading: go on, stop, or go on and
// ask no more.
enum OkCancelAllAnswer : std::int16_t { kProblemGoOn = 1, kProblemStop = 2, kProblemGoOnAll = 3 };

class UserFeedbackServices {
 public:
  virtual ~UserFeedbackServices() = default;
  // An alert with a text; answers the button pressed.
  virtual std::int16_t ShowAlert(std::int16_t kind, const FWString& text) = 0;
  // A question with two answers and a cancel button.
  virtual ThreeWayAnswer AskThreeWay(const FWString& text) = 0;
  // A question answered yes (true) or no.
  virtual bool AskYesNo(const FWString& text) = 0;
  // A problem the user may pass over, stop at, or pass over with every later
  // one.  Where no one can be asked, the read stops.
  virtual OkCancelAllAnswer AskOkCancelAll(const FWString&) { return kProblemStop; }

  // The status window's stack of lines.
  virtual void StatusStackPush(const FWString& text) = 0;
  virtual void User_PopStatus() = 0;
  // A progress phase on the top status line: two texts, the range and the
  // refresh interval in ticks.
  virtual void User_PushProgressPhase(const FWString& text1, const FWString& text2, std::int32_t minimum,
                                      std::int32_t maximum, std::int32_t interval) = 0;
  virtual void User_SetProgress(std::int32_t value) = 0;
  virtual void User_PopProgressPhase() = 0;
};

using UserFeedback = ServiceSlot<UserFeedbackServices>;
