#pragma once
// The open-file questions the import commands ask, behind one slot so that
// the commands can be driven without the dialogs.  The program installs the
// small dialogs' questions; while nothing is installed the commands that
// ask do nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/service_slot.h"

// The model import dialog of one command, asked again after each import.
class ModelFileQuestion {
 public:
  virtual ~ModelFileQuestion() = default;
  // One or more files; false on Cancel.
  virtual bool Run(std::vector<Atlas::FS_Locator>& files) = 0;
  // The last run's filter takes object files as they are (the FACT files'
  // and the all-files filter): such files are not translated.
  virtual bool TakesObjectFilesAsTheyAre() = 0;
};

enum MotionQuestionAnswer : std::int32_t { kMotionAskCancelled = 0, kMotionAskMotion = 1, kMotionAskFbx = 2 };

class ImportQuestionServices {
 public:
  virtual ~ImportQuestionServices() = default;
  virtual std::unique_ptr<ModelFileQuestion> NewModelFileQuestion() = 0;
  // A project to merge and whether it goes under a new parent; false on
  // Cancel, and after merging an FBX scene itself.
  virtual bool AskForMergeProject(Atlas::FS_Locator& file, bool& useParentNode) = 0;
  virtual MotionQuestionAnswer AskForMotionFile(Atlas::FS_Locator& file) = 0;
};

using ImportQuestions = ServiceSlot<ImportQuestionServices>;
