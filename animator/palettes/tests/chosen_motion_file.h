#pragma once
// The import commands' open-file questions answered without dialogs: the
// motion question gives `path` as a motion file (an empty path cancels);
// the model and merge questions are cancelled.
#include <memory>
#include <string>

#include "animator/palettes/import_questions.h"

class ChosenMotionFile : public ImportQuestionServices {
 public:
  ChosenMotionFile() = default;
  explicit ChosenMotionFile(std::string chosen) : path(std::move(chosen)) {}
  std::unique_ptr<ModelFileQuestion> NewModelFileQuestion() override { return nullptr; }
  bool AskForMergeProject(Atlas::FS_Locator&, bool&) override { return false; }
  MotionQuestionAnswer AskForMotionFile(Atlas::FS_Locator& file) override {
    if (path.empty()) return kMotionAskCancelled;
    file = Atlas::FS_Locator(path.c_str());
    return kMotionAskMotion;
  }
  std::string path;
};
