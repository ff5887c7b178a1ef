#pragma once
// What the strength commands ask of the user, behind one slot so that the
// commands run without the dialogs: the fill percentage, the files, and
// the running of a tool's modal dialog.  The palette installs the real
// questions; while nothing is installed every question is cancelled.
#include <cstdint>

#include "base/service_slot.h"

class FWModalDialog;
class FWString;
namespace Atlas {
class FS_Locator;
}

class StrengthQuestionServices {
 public:
  virtual ~StrengthQuestionServices() = default;
  // 0 to 100, proposed as it comes.
  virtual bool AskFillPercent(double& percent) = 0;
  // A save dialog titled by entry `title` of list 25103, for the file type,
  // proposing the name; an existing file is confirmed first.
  virtual bool AskSaveFile(std::int16_t title, std::uint32_t fileType, const FWString& name, Atlas::FS_Locator& file) = 0;
  virtual bool AskOpenFile(std::int16_t prompt, Atlas::FS_Locator& file) = 0;
  // Runs a dialog the command made and set up; true when it ended with OK.
  virtual bool RunDialog(FWModalDialog& dialog) = 0;
};

using StrengthQuestions = ServiceSlot<StrengthQuestionServices>;
