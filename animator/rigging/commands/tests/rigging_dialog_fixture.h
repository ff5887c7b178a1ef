#pragma once
// A headless scene for the rigging's dialogs and commands: the program's
// resources, the constraint rigging, undo through the project files' record
// transfers, and the alerts recorded.
#include <cstdint>

#include "animator/files/tests/project_test_support.h"
#include "animator/scene/tests/scene_test_support.h"

class FWApp;

namespace rigging_test {

class RiggingDialogTest : public scene_test::SceneTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Takes the queued changes to the dialogs, as the shell's idle does.
  static void DeliverNotices();

  FWApp* app_ = nullptr;
  int resources_ = 0;
  project_test::RecordingFeedback feedback_;
};

}  // namespace rigging_test
