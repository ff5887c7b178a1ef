/*
 * Answers the feedback interface by translating the framework dialogs' numeric results into its
 * own answer values. Alerts and questions check the headless flag before opening a dialog; status
 * and progress calls go straight on to the shell's functions.
 */
#include "animator/shell/shell_alerts.h"

#include <cstdio>

#include "animator/shell/long_operation_feedback.h"
#include "framework/alerts.h"

namespace {

bool gHeadless = false;
constexpr std::int32_t kStatusRefreshTicks = 60;

void ToStandardError(const char* what, const FWString& text) {
  std::fprintf(stderr, "%s: %s\n", what, text.CString());
  std::fflush(stderr);
}

}  // namespace

void App_SetHeadless(bool headless) { gHeadless = headless; }
bool App_IsHeadless() { return gHeadless; }

std::int16_t ShellUserFeedback::ShowAlert(std::int16_t kind, const FWString& text) {
  // Kinds outside the note to caution range show nothing and answer 0, headless or not.
  if (kind < kAlertNote || kind > kAlertCaution) return 0;
  if (gHeadless) {
    ToStandardError(kind == kAlertNote ? "Note" : "Alert", text);
    return 1;
  }
  if (kind == kAlertNote) {
    FWShowWarning(text);
    return 1;
  }
  return FWShowError(text) ? 1 : 0;
}

ThreeWayAnswer ShellUserFeedback::AskThreeWay(const FWString& text) {
  if (gHeadless) {
    ToStandardError("Question", text);
    return kAnswerFirst;
  }
  // 1 is the first answer and 0 the second; everything else counts as cancel.
  switch (FWAskCancelDecision(text)) {
    case 1: return kAnswerFirst;
    case 0: return kAnswerSecond;
    default: return kAnswerCancel;
  }
}

OkCancelAllAnswer ShellUserFeedback::AskOkCancelAll(const FWString& text) {
  if (gHeadless) {
    ToStandardError("Problem", text);
    // Goes on past this one problem only, not past all, so the answer does not cover later ones.
    return kProblemGoOn;
  }
  switch (FWAskOkCancelAll(text)) {
    case 1: return kProblemGoOn;
    case 3: return kProblemGoOnAll;
    default: return kProblemStop;
  }
}

bool ShellUserFeedback::AskYesNo(const FWString& text) {
  if (gHeadless) {
    ToStandardError("Question", text);
    return true;
  }
  return FWAskDecision(text);
}

void ShellUserFeedback::StatusStackPush(const FWString& text) { ::StatusStackPush(text, kStatusRefreshTicks); }
// The leading colons reach the global function; without them the method would call itself without
// end.
void ShellUserFeedback::User_PopStatus() { ::User_PopStatus(); }
void ShellUserFeedback::User_PushProgressPhase(const FWString& text1, const FWString& text2, std::int32_t minimum,
                                               std::int32_t maximum, std::int32_t interval) {
  ::User_PushProgressPhase(text1, text2, minimum, maximum, interval);
}
void ShellUserFeedback::User_SetProgress(std::int32_t value) { Progress_Set(value); }
void ShellUserFeedback::User_PopProgressPhase() { ::User_PopProgressPhase(); }

void ShellAlerts_Install() {
  // Static, so the installed pointer stays valid after this function returns.
  static ShellUserFeedback feedback;
  UserFeedback::Install(&feedback);
}
