#pragma once
// What the radiosity tests share: a scratch folder registered as the
// temporary folder, and a feedback double that records alerts and progress
// (with the program's texts open).
#include <filesystem>
#include <string>
#include <vector>

#include "animator/feedback/user_feedback_services.h"

namespace radiosity_test {

class Feedback : public UserFeedbackServices {
 public:
  Feedback();
  ~Feedback() override;
  std::int16_t ShowAlert(std::int16_t kind, const FWString& text) override;
  ThreeWayAnswer AskThreeWay(const FWString&) override { return kAnswerCancel; }
  bool AskYesNo(const FWString& text) override;
  void StatusStackPush(const FWString&) override { ++statusDepth; }
  void User_PopStatus() override { --statusDepth; }
  void User_PushProgressPhase(const FWString&, const FWString&, std::int32_t, std::int32_t maximum,
                              std::int32_t) override;
  void User_SetProgress(std::int32_t value) override { progress.push_back(value); }
  void User_PopProgressPhase() override { --phaseDepth; }

  struct Alert {
    std::int16_t kind;
    std::string text;
  };
  std::vector<Alert> alerts;
  std::vector<std::string> questions;
  bool yes = true;
  std::vector<std::int32_t> progress;
  std::int32_t maximum = -1;
  int statusDepth = 0, phaseDepth = 0;

 private:
  int resources_;  // the program's texts
};

// A scratch folder for one test, registered as the temporary folder.
std::filesystem::path ScratchFolder(const std::string& name);

std::string ReadFile(const std::filesystem::path& path);

}  // namespace radiosity_test
