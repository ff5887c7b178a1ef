#pragma once
// The program's alerts and questions, and the status lines of operations
// outside the shell.  Without a display (headless) every alert goes to
// standard error and takes its default answer at once.
#include "animator/feedback/user_feedback_services.h"

void App_SetHeadless(bool headless);
bool App_IsHeadless();

class ShellUserFeedback : public UserFeedbackServices {
 public:
  std::int16_t ShowAlert(std::int16_t kind, const FWString& text) override;
  ThreeWayAnswer AskThreeWay(const FWString& text) override;
  OkCancelAllAnswer AskOkCancelAll(const FWString& text) override;
  bool AskYesNo(const FWString& text) override;
  void StatusStackPush(const FWString& text) override;
  void User_PopStatus() override;
  void User_PushProgressPhase(const FWString& text1, const FWString& text2, std::int32_t minimum,
                              std::int32_t maximum, std::int32_t interval) override;
  void User_SetProgress(std::int32_t value) override;
  void User_PopProgressPhase() override;
};

// Installs the program's alerts into the service slot.
void ShellAlerts_Install();
