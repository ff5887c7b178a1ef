/*
 * Answers the strength code's questions from fields that a test fills in beforehand, and logs what
 * was asked, so no user is needed. A test sets the answers, runs a command, then reads the counts,
 * the lists and the undo log.
 */
#pragma once
// The strength palette's tests: the headless program with its resources, a
// group with a model, the undo steps recorded, and the user's answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "animator/groups/tests/strength_fixture.h"
#include "animator/palettes/strength/strength_questions.h"
#include "animator/shell/tests/shell_test_support.h"
#include "base/files/fs_locator.h"
#include "framework/dialogs.h"

class StrengthAnswers : public StrengthQuestionServices {
 public:
  bool AskFillPercent(double& value) override {
    ++asked;
    // A refusal counts as asked and leaves the caller's value untouched.
    if (!accept) return false;
    value = percent;
    return true;
  }
  bool AskSaveFile(std::int16_t title, std::uint32_t type, const FWString& name, Atlas::FS_Locator& file) override {
    titles.push_back(title);
    types.push_back(type);
    names.push_back(name.CString());
    // An empty path stands for Cancel. The request is logged before this, so a cancelled save
    // still shows its title, type and name.
    if (path.empty()) return false;
    file = Atlas::FS_Locator(path.c_str());
    return true;
  }
  bool AskOpenFile(std::int16_t title, Atlas::FS_Locator& file) override {
    // Only the title is logged here. After a mix of opens and saves, the indices of titles no
    // longer match those of types and names.
    titles.push_back(title);
    if (path.empty()) return false;
    file = Atlas::FS_Locator(path.c_str());
    return true;
  }
  bool RunDialog(FWModalDialog& dialog) override {
    ++dialogs;
    // The callback works on the live dialog, and its result stands for OK or Cancel. Without a
    // callback the dialog counts as cancelled.
    return answer ? answer(dialog) : false;
  }

  bool accept = true;
  double percent = 100;
  int asked = 0, dialogs = 0;
  std::string path;  // the file chosen; none when empty
  std::function<bool(FWModalDialog&)> answer;
  std::vector<std::int16_t> titles;
  std::vector<std::uint32_t> types;
  std::vector<std::string> names;
};

class StrengthTest : public shell_test::ShellTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The notes shown, by entry of list 25102.
  std::vector<std::string> Alerts() const;
  std::string Note(std::int16_t entry) const;
  std::string Scratch(const std::string& leaf) const { return (scratch_ / leaf).string(); }

  StrengthAnswers answers;
  StrengthUndoLog undo;

 private:
  std::filesystem::path scratch_;
};
