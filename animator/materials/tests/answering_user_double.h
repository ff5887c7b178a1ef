#pragma once
// A user who gives the same answer to every three-way question a fit asks,
// counting the questions and keeping the last one's text.
#include <cstdint>
#include <string>

#include "animator/feedback/user_feedback_services.h"
#include "base/fw_string.h"

class Answering : public UserFeedbackServices {
 public:
  std::int16_t ShowAlert(std::int16_t, const FWString&) override { return 1; }
  ThreeWayAnswer AskThreeWay(const FWString& text) override {
    ++asked;
    question.assign(reinterpret_cast<const char*>(text.Data()), text.Length());
    return answer;
  }
  bool AskYesNo(const FWString&) override { return true; }
  void StatusStackPush(const FWString&) override {}
  void User_PopStatus() override {}
  void User_PushProgressPhase(const FWString&, const FWString&, std::int32_t, std::int32_t, std::int32_t) override {}
  void User_SetProgress(std::int32_t) override {}
  void User_PopProgressPhase() override {}
  ThreeWayAnswer answer = kAnswerFirst;
  int asked = 0;
  std::string question;
};
