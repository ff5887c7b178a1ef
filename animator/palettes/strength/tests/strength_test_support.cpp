/*
 * Prepares and clears what the strength tests keep outside their own objects: the questions slot,
 * the change queue and a scratch folder on disk. It also turns the alerts and the string list into
 * plain strings to compare. The base fixture is set up first and torn down last.
 */
#include "animator/palettes/strength/tests/strength_test_support.h"

#include <unistd.h>

#include "animator/scene/change_queue.h"
#include "base/fw_string.h"
#include "framework/application.h"

void StrengthTest::SetUp() {
  ShellTest::SetUp();
  new FWApp;
  StrengthQuestions::Install(&answers);
  ChangeQueue_Clear();
  // The process id and the test's name keep test runs side by side from deleting each other's
  // files.
  scratch_ = std::filesystem::temp_directory_path() /
             ("strength-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(scratch_);
  std::filesystem::create_directories(scratch_);
}

void StrengthTest::TearDown() {
  // The slot points at a member of this fixture, so it is emptied before that member goes.
  StrengthQuestions::Install(nullptr);
  ChangeQueue_Clear();
  std::filesystem::remove_all(scratch_);
  ShellTest::TearDown();
}

std::vector<std::string> StrengthTest::Alerts() const {
  std::vector<std::string> out;
  for (const auto& [kind, text] : alerts.alerts) out.push_back(text);
  return out;
}

std::string StrengthTest::Note(std::int16_t entry) const {
  FWDynamicString text;
  text.SetFromStringList(25102, entry);
  return text.CString();
}
