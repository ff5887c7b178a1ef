#pragma once
// A scene whose edits are recorded into a real undo ring, with the
// program's resource file open and a scratch temporary folder, for the
// modeless dialogs that edit the selection.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "animator/files/undo_transfers.h"
#include "animator/scene/selection.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/view.h"
#include "framework/view_manager.h"
#include "framework/window.h"

// What the user's typing and clicking leave in a modeless dialog: the
// field's text with its notice delivered, a box's new state with its click.
inline void TypeInto(FWWindow* dialog, std::int32_t field, const char* text) {
  FWSetEditTextString(dialog, field, FWDynamicString(text), nullptr);
  dialog->HandleControl(dialog->ViewMngr().FindViewById(field));
}
inline void ClickBox(FWWindow* dialog, std::int32_t box, bool on) {
  FWSetCheckBoxValue(dialog, box, on, nullptr);
  dialog->DoControl(dialog->ViewMngr().FindViewById(box));
}

class UndoSceneTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    char pattern[] = "/tmp/undo_scene_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    Atlas::FS_CreateFolderRegistry();
    Atlas::FS_RegisterFolder(Atlas::kFolderTemp, Atlas::FS_Locator(folder_.c_str()));
    resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
    ASSERT_NE(resources_, 0);
    // Program-wide settings records read back through the files' transfers.
    Files_InstallUndoTransfers();
    Undo_InstallStore();
    Undo_CreateRing(8);
  }
  void TearDown() override {
    Selection_Clear();
    Undo_DestroyRing();
    Undo::Install(nullptr);
    CloseResourceFile(resources_);
    Atlas::FS_ClearFolderRegistry();
    std::filesystem::remove_all(folder_);
    SceneTest::TearDown();
  }

  std::string folder_;
  int resources_ = 0;
};
