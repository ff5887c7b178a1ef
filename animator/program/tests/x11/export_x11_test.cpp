// Element > Export Object File... as a user reaches it on the test display:
// chosen from the menu bar with the imported square selected, the save
// dialog takes the file's name, the save-model dialog is answered with the
// keyboard's Return, and the file written holds the square's object file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "animator/program/tests/x11/group_object_file.h"
#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

TEST(ExportOnDisplay, ExportObjectFileWritesTheSelectionAfterReturnInTheSaveModelDialog) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program({"square.fac"}, {{"square.fac", group_file::SquareObjectFileBytes(100)}});
  ASSERT_TRUE(program.Started());
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty()) << program.State();
  NewProjectNamed(program.Window(kSaveDialog), "export.prj");
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(program.Home() / "export.prj"); })) << program.State();
  const std::string top = program.Window("^Top \\(export.prj\\)$");
  ASSERT_TRUE(Eventually([&] { return PlacedWindow(top).viewable; })) << program.State();
  // A click on the square in the top view, off the camera drawn over its
  // middle, selects it alone: object files hold no camera or light yet.
  // The square of 100 units about the origin covers (206, 161) to (304,
  // 258) of the screen.
  const Placed place = PlacedWindow(top);
  ASSERT_TRUE(ClickAt(top, 220 - place.x, 245 - place.y));
  // The Element menu on the main frame: Export Object File... is its third
  // item.
  constexpr int kElementMenu[] = {148, 10}, kExportObjectFile[] = {170, 56};
  std::string save;
  ASSERT_TRUE(Eventually([&] {
    if (!program.Running()) return true;
    if (!(save = FirstWindowNamed(TestDisplay(), "^Export$")).empty()) return true;
    ChooseFromMenuBar(program, window, kElementMenu, kExportObjectFile);
    return !(save = FirstWindowNamed(TestDisplay(), "^Export$")).empty();
  })) << program.State();
  ASSERT_FALSE(save.empty()) << program.State();

  // The file's name typed over the proposed one, and Return; then the
  // save-model dialog comes, untitled.
  const std::vector<unsigned long> before = UntitledWindows(window);
  ASSERT_TRUE(TypeAndReturnWhile(save, "exported.fac", 64, [&] {
    return program.Running() && !FirstWindowNamed(TestDisplay(), "^Export$").empty();
  })) << program.State();
  std::string options;
  ASSERT_TRUE(Eventually([&] {
    for (unsigned long w : UntitledWindows(window)) {
      if (std::find(before.begin(), before.end(), w) != before.end()) continue;
      const Placed placed = PlacedWindow(std::to_string(w));
      if (placed.viewable && placed.height > 60) options = std::to_string(w);
    }
    return !program.Running() || !options.empty();
  })) << program.State();
  ASSERT_FALSE(options.empty()) << program.State();
  if (const char* shot = std::getenv("EXPORT_SHOT"))
    std::system(("DISPLAY=" + std::string(TestDisplay()) + " import -window root " + shot).c_str());

  // Return is the dialog's default button, Save.
  const fs::path exported = program.Home() / "exported.fac";
  EXPECT_TRUE(SendKeysUntil(options, "Return", [&] {
    return !program.Running() || (!PlacedWindow(options).viewable && HoldsWholeChunks(exported));
  })) << program.State();
  ASSERT_TRUE(HoldsWholeChunks(exported)) << "nothing written; " << FilesNamed(program.Home(), "exported");
  const std::vector<TopChunk> chunks = TopChunks(FileBytes(exported));
  const std::vector<TopChunk> source = TopChunks(group_file::SquareObjectFileBytes(100));
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].id, source.at(0).id) << "an object file as the square's";
  EXPECT_TRUE(program.Running()) << program.State();
}

}  // namespace
