/*
 * Gives a dialog test a running program without a screen and drives dialog controls as input
 * would. SetUp puts the headless window system in place before the application object is made,
 * then installs the rigging, feedback and undo services and sets project time to zero. TearDown
 * empties the scene and destroys the undo ring while the application still stands. The input
 * helpers put a value into a control and then run the dialog's handling of it, and DeliverNotices
 * drains the change queue into the dialogs.
 */
#include "animator/rigging/commands/tests/rigging_dialog_fixture.h"

#include <gtest/gtest.h>

#include <memory>

#include "animator/channels/curves/project_time.h"
#include "animator/files/undo_transfers.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/dialog_notices.h"
#include "base/files/resource_file.h"
#include "framework/application.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/dependable.h"
#include "framework/headless/headless_window_system.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace rigging_test {

void RiggingDialogTest::SetUp() {
  FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(1280, 800)));
  SceneTest::SetUp();
  app_ = new FWApp;
  resources_ = scene_test::OpenProgramResources();
  ASSERT_NE(resources_, 0);
  Rigging::Install(&ConstraintRiggingServices());
  UserFeedback::Install(&feedback_);
  Files_InstallUndoTransfers();
  Undo_InstallStore();
  temp_.Make();
  Undo_CreateRing(8);
  gProjectTime.currentTime = 0.0;
}

void RiggingDialogTest::TearDown() {
  Selection_Clear();
  ElementList_DeleteAll();
  Undo_DestroyRing();
  temp_.Remove();
  // feedback_ is a member of the test object, so the program must stop pointing at it before that
  // object goes.
  UserFeedback::Install(nullptr);
  FWFlushDeferredDeletes();
  if (FWHasApp()) FWDeleteApp();
  // GoogleTest calls TearDown even after a fatal failure in SetUp, so resources_ can still be 0
  // here.
  if (resources_) CloseResourceFile(resources_);
  SceneTest::TearDown();
}

void RiggingDialogTest::TypeInto(FWWindow* dialog, std::int32_t item, const char* text) {
  FWSetEditTextString(dialog, item, FWStr<255>(text), nullptr);
  dialog->HandleControl(dialog->ViewMngr().FindViewById(item));
}

void RiggingDialogTest::ClickOn(FWWindow* dialog, std::int32_t item) {
  dialog->DoControl(dialog->ViewMngr().FindViewById(item));
}

void RiggingDialogTest::CheckOn(FWWindow* dialog, std::int32_t item, bool on) {
  FWSetCheckBoxValue(dialog, item, on, nullptr);
  ClickOn(dialog, item);
}

std::string RiggingDialogTest::FieldText(FWWindow* dialog, std::int32_t item) {
  FWDynamicString s;
  Dialog_GetFieldString(dialog, item, &s);
  return s.CString();
}

void RiggingDialogTest::DeliverNotices() {
  ChangeMessage m;
  while (ChangeQueue_TakeNext(&m)) DialogNotice_Dispatch(m.code, m.object);
}

}  // namespace rigging_test
