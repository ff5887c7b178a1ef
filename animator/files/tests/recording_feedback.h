#pragma once
// The user's side of alerts, status lines and progress phases in the object
// file tests: alerts are kept with their kinds, phases with their maxima and
// the progress values set.
#include <string>
#include <vector>

#include "animator/feedback/user_feedback_services.h"

class RecordingFeedback : public UserFeedbackServices {
 public:
  std::int16_t ShowAlert(std::int16_t kind, const FWString& text) override {
    alerts.push_back(text.CString());
    alertKinds.push_back(kind);
    return 1;
  }
  ThreeWayAnswer AskThreeWay(const FWString&) override { return kAnswerCancel; }
  bool AskYesNo(const FWString&) override { return false; }
  void StatusStackPush(const FWString&) override {}
  void User_PopStatus() override {}
  void User_PushProgressPhase(const FWString&, const FWString&, std::int32_t, std::int32_t maximum,
                              std::int32_t) override {
    phases.push_back(maximum);
  }
  void User_SetProgress(std::int32_t value) override { progress.push_back(value); }
  void User_PopProgressPhase() override { ++pops; }
  std::vector<std::string> alerts;
  std::vector<std::int16_t> alertKinds;
  std::vector<std::int32_t> phases;
  std::vector<std::int32_t> progress;
  int pops = 0;
};
