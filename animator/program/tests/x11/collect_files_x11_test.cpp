// File > Collect Files as a user reaches it on the test display: the item
// shows the choice of files, its default button the folder dialog, and
// Return there collects into the folder it offers beside the project: a
// copy of the project that reads as one, and the preferences written.
#include <gtest/gtest.h>

#include <string>

#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

constexpr int kFileMenu[] = {20, 10};
constexpr int kCollectItem[] = {50, 165};
const std::string kChoice = "^Collect Files$", kFolderDialog = "^Collect the files into:$";

TEST(CollectFilesOnDisplay, TheFileMenusItemCollectsACopyOfTheProjectIntoTheFolderOffered) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  std::string window;
  StartNewProject(program, "trip.prj", window);
  if (::testing::Test::HasFatalFailure()) return;
  const fs::path project = program.Home() / "trip.prj";
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(project); })) << program.State();

  ASSERT_TRUE(ChooseFromMenuBar(program, window, kFileMenu, kCollectItem)) << program.State();
  std::string choice;
  ASSERT_TRUE(Eventually([&] { return !(choice = ShownWindowNamed(kChoice)).empty(); })) << program.State();
  ASSERT_TRUE(SendKeysUntil(choice, "Return", [&] { return !ShownWindowNamed(kFolderDialog).empty(); }))
      << program.State();
  const std::string folderDialog = ShownWindowNamed(kFolderDialog);
  const fs::path copy = program.Home() / "trip" / "trip.prj";
  // Gone before the collection, so that it is the collection that writes it.
  const fs::path preferences = program.Home() / kPreferencesFile;
  fs::remove(preferences);
  ASSERT_FALSE(fs::exists(preferences)) << preferences;
  ASSERT_TRUE(SendKeysUntil(folderDialog, "Return", [&] { return HoldsWholeChunks(copy); })) << program.State();
  EXPECT_TRUE(Eventually([&] { return fs::exists(preferences); })) << "the preferences after collecting";
  EXPECT_TRUE(program.Running()) << program.State();
  EXPECT_TRUE(SendKeys(window, "ctrl+q"));
  program.WaitForEnd();
}

}  // namespace
