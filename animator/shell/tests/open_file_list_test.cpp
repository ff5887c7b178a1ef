/*
 * Hands lists of paths to App_OpenFileList and checks which project ends up open, which models
 * reach the scene, which images are shown and what the user is told. The tests write their files
 * into the fixture's folder and read the outcome from its recorders for undo steps, displays, save
 * dialogs and alerts. When models come without a project and none is open, the save dialog's
 * answer decides: a path becomes the new project, and no answer counts as a cancel. A project's
 * changeCount tells whether anything is left unsaved, so it is checked after imports that succeed,
 * fail or cannot be written.
 */
#include "animator/shell/open_file_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "animator/files/project_forms.h"
#include "animator/files/project_operations.h"
#include "animator/files/project_state.h"
#include "animator/files/tests/object_file_test_support.h"
#include "animator/scene/scene_start.h"
#include "animator/scene/tests/selection_test_support.h"
#include "animator/shell/app_setup.h"
#include "animator/shell/snapshot_services.h"
#include "animator/shell/tests/project_test_support.h"
#include "base/files/fs_exceptions.h"
#include "base/string_lists.h"
#include "framework/file_dialog_services.h"

namespace {

namespace fs = std::filesystem;
using Atlas::FS_Locator;
using object_file_test::Bytes;

using OpenFiles = shell_test::ProjectTest;

TEST_F(OpenFiles, AProjectOpensAndTheModelsHandedWithItAreImportedAsOneUndoStep) {
  const std::string project = Project("scene.prj");
  // The project stands between the two models, so list order cannot be what decides: it has to be
  // open before "a.fac" is imported. Were the models taken first, a new project would be asked
  // for, and the empty list of dialog titles below rules that out.
  App_OpenFileList({Model("a.fac"), project, Model("b.fac")});
  EXPECT_EQ(OpenLeaf(), "scene.prj");
  EXPECT_EQ(ModelFilesInScene().size(), 2u);
  std::vector<std::string> sequence;
  for (const auto& r : undo_.records) sequence.push_back(r.what);
  // One begin and one end enclose both creations, so a single Undo takes both models out again.
  EXPECT_EQ(sequence, (std::vector<std::string>{"begin", "creation", "creation", "end"}));
  EXPECT_TRUE(dialog_.titles.empty());
  // (A project saved without a camera gets one, with a note.)
  for (auto& a : alerts.alerts) EXPECT_EQ(a.first, kAlertNote) << a.second;
}

// A model that cannot be read (damaged, or its read cancelled by a quit
// signal) changes nothing: its step closes as no edit, so Quit neither asks
// nor saves.
TEST_F(OpenFiles, ModelsHandedWithAProjectThatAreAllRefusedLeaveItUnchanged) {
  const std::string project = Project("scene.prj");
  const std::string model = Model("cut.fac");
  // Half the file keeps its name and its first bytes, so it is still taken for a model and a step
  // is begun; the failure comes while it is being read.
  fs::resize_file(model, fs::file_size(model) / 2);
  App_OpenFileList({project, model});
  EXPECT_EQ(OpenLeaf(), "scene.prj");
  EXPECT_TRUE(ModelFilesInScene().empty());
  std::vector<std::string> sequence;
  for (const auto& r : undo_.records) sequence.push_back(r.what);
  EXPECT_EQ(sequence, (std::vector<std::string>{"begin", "end unchanged"}));
  EXPECT_EQ(Project_State().changeCount, 0);
}

TEST_F(OpenFiles, OfTwoProjectsOnlyTheLaterOneOpens) {
  const std::string first = Project("first.prj"), second = Project("second.prj");
  App_OpenFileList({first, second});
  EXPECT_EQ(OpenLeaf(), "second.prj");
}

TEST_F(OpenFiles, AnUnknownFileIsIgnoredUnlessItsContentsMakeItAModel) {
  const fs::path junk = folder_ / "notes.unk";
  std::ofstream(junk) << "neither a project nor an object file";
  // With no project open, a model would bring up the save dialog for a new one. No title and no
  // display show that the text file counts as neither model nor image.
  App_OpenFileList({junk.string()});
  EXPECT_FALSE(Project_State().open);
  EXPECT_TRUE(dialog_.titles.empty());
  EXPECT_TRUE(displays_.shown.empty());

  // The same kind of file holding an object file is imported into the open
  // project.
  App_OpenFileList({Project("open.prj")});
  ASSERT_EQ(OpenLeaf(), "open.prj");
  App_OpenFileList({junk.string(), Model("shape.unk")});
  // Two files with the same extension were handed over and one model arrived, so the text file was
  // passed over even with a project open to receive it.
  EXPECT_EQ(ModelFilesInScene().size(), 1u);
  EXPECT_TRUE(displays_.shown.empty());
}

TEST_F(OpenFiles, ModelsAloneAskForANewProjectAndACancelImportsNothingButOpensTheOtherFiles) {
  const fs::path image = folder_ / "picture.png";
  // A single letter is no PNG, so the file is taken for an image by its name.
  std::ofstream(image) << "x";
  App_OpenFileList({Model("a.fac"), image.string()});
  FWDynamicString title;
  // The expected title is read from the string list the program uses, so rewording it there does
  // not break the test.
  GetIndStringToFWString(title, 25115, 1);
  EXPECT_EQ(dialog_.titles, std::vector<std::string>{title.CString()});
  EXPECT_FALSE(Project_State().open);
  EXPECT_TRUE(ModelFilesInScene().empty());
  // The image's name is first taken off the displays and then shown, once each. The two lists are
  // separate, so the order of the two calls is not checked here.
  EXPECT_EQ(displays_.removed, std::vector<std::string>{"picture.png"});
  EXPECT_EQ(displays_.shown, std::vector<std::string>{"picture.png"});
}

TEST_F(OpenFiles, TheNewProjectForModelsIsWrittenAtOnce) {
  dialog_.answer = (folder_ / "made.prj").string();
  App_OpenFileList({Model("a.fac")});
  EXPECT_EQ(OpenLeaf(), "made.prj");
  EXPECT_EQ(ModelFilesInScene().size(), 1u);
  EXPECT_TRUE(fs::exists(folder_ / "made.prj"));
  // The import itself counts as a change, as the failed write in the next test shows. Zero
  // therefore means that the project was saved after the model came in, not before.
  EXPECT_EQ(Project_State().changeCount, 0);
  EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(OpenFiles, AFailedWriteOfTheNewProjectIsShownAndTheProjectStaysChanged) {
  dialog_.answer = (folder_ / "made.prj").string();
  // Gives one of the project's forms a writer that throws, so the save breaks off inside the write
  // although the path itself is good.
  ProjectForms_Register(
      Atlas::MakeFourCC("rndr"), [](Atlas::Strm_Stream&) { throw Atlas::FS_WriteErrorX(); }, nullptr);
  App_OpenFileList({Model("a.fac")});
  EXPECT_EQ(OpenLeaf(), "made.prj");
  FWDynamicString writeFailed;
  GetIndStringToFWString(writeFailed, 25102, kAlertWriteFailed);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].first, kAlertStop);
  EXPECT_EQ(alerts.alerts[0].second, writeFailed.CString());
  // Stays above zero because the model was never saved; the project still counts as having unsaved
  // changes.
  EXPECT_GT(Project_State().changeCount, 0);
}

TEST_F(OpenFiles, ANewProjectInAFolderThatIsGoneKeepsTheModelsChangedAndTheOtherFilesStillOpen) {
  // The folder "gone" is never created, so the project gets its name and its models but has
  // nowhere to be written.
  dialog_.answer = (folder_ / "gone" / "made.prj").string();
  const fs::path image = folder_ / "picture.png";
  std::ofstream(image) << "x";
  App_OpenFileList({Model("a.fac"), image.string()});
  EXPECT_EQ(OpenLeaf(), "made.prj");
  EXPECT_EQ(ModelFilesInScene(), std::vector<std::string>{"a.fac"});
  EXPECT_GT(Project_State().changeCount, 0);
  // The save must not make the missing folder by itself.
  EXPECT_FALSE(fs::exists(folder_ / "gone"));
  // The save's own explanation, naming the missing folder.
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_NE(alerts.alerts[0].second.find("gone"), std::string::npos) << alerts.alerts[0].second;
  EXPECT_EQ(displays_.shown, std::vector<std::string>{"picture.png"});
}

TEST_F(OpenFiles, WhatIsNoPlainFileIsReportedWithoutWaitingAndDisplacesNoProject) {
  const fs::path pipe = folder_ / "pipe.fac", folder = folder_ / "folder.prj", missing = folder_ / "missing.prj";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  fs::create_directories(folder);
  // Reading the pipe would wait for a writer that never comes; the folder
  // and the missing file, later projects, would replace the good one.
  App_OpenFileList({Project("scene.prj"), pipe.string(), folder.string(), missing.string(), Model("a.fac")});
  EXPECT_EQ(OpenLeaf(), "scene.prj");
  EXPECT_EQ(ModelFilesInScene(), std::vector<std::string>{"a.fac"});
  std::vector<std::string> named;
  // Gathers the file names in the order the alerts mention them and skips alerts that name none of
  // the three, such as the note about an added camera. Comparing the whole list then checks that
  // each file is reported exactly once and in the order given.
  for (const auto& a : alerts.alerts)
    for (const char* leaf : {"pipe.fac", "folder.prj", "missing.prj"})
      if (a.second.find(leaf) != std::string::npos) named.push_back(leaf);
  EXPECT_EQ(named, (std::vector<std::string>{"pipe.fac", "folder.prj", "missing.prj"}));
}

}  // namespace
