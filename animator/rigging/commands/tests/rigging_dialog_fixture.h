#pragma once
// A headless scene for the rigging's dialogs and commands: the program's
// resources, the constraint rigging, undo through the project files' record
// transfers, and the alerts recorded.
#include <cstdint>
#include <string>

#include "animator/files/tests/project_test_support.h"
#include "animator/scene/tests/scene_test_support.h"

class FWApp;
class FWWindow;

namespace rigging_test {

class RiggingDialogTest : public scene_test::SceneTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Takes the queued changes to the dialogs, as the shell's idle does.
  static void DeliverNotices();
  // A dialog's items as the user's edits reach them: text typed into a
  // field, a click, a check box set and clicked, and a field's text.
  static void TypeInto(FWWindow* dialog, std::int32_t item, const char* text);
  static void ClickOn(FWWindow* dialog, std::int32_t item);
  static void CheckOn(FWWindow* dialog, std::int32_t item, bool on);
  static std::string FieldText(FWWindow* dialog, std::int32_t item);

  FWApp* app_ = nullptr;
  int resources_ = 0;
  project_test::RecordingFeedback feedback_;
  scene_test::OwnTempFolder temp_;
};

}  // namespace rigging_test
