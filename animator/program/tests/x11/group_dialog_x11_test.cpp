// The group dialog as a user reaches it on the test display: a double click
// on the imported group in the top view opens it, a click on its fog box
// changes the saved project's group, and Undo changes it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <string>

#include "animator/program/tests/x11/group_object_file.h"
#include "animator/program/tests/x11/program_process.h"
#include "animator/program/tests/x11/saved_project.h"

namespace {

using namespace program_test;

// The saved group's 'cflg' word after Control+S has written the project
// anew; ~0 when it could not be read.
std::uint32_t SavedFogWord(ProgramProcess& program, const std::string& window, const fs::path& project,
                           std::string* name = nullptr) {
  const FileStamp before = Stamp(project);
  EXPECT_TRUE(SendKeysUntil(window, "ctrl+s", [&] { return Rewritten(project, before); })) << program.State();
  saved_project::Contents contents;
  std::string why;
  EXPECT_TRUE(saved_project::ReadContents(project, &contents, &why)) << why;
  if (contents.groupOptions.size() != 1) return ~0u;
  if (name) *name = contents.groupNames[0];
  return contents.groupOptions[0];
}

TEST(GroupDialogOnDisplay, ADoubleClickOpensItsFogBoxChangesTheGroupAndUndoChangesItBack) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program({"square.fac"}, {{"square.fac", group_file::SquareObjectFileBytes(100, 0)}});
  ASSERT_TRUE(program.Started());
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty()) << program.State();
  NewProjectNamed(program.Window(kSaveDialog), "fog.prj");
  if (::testing::Test::HasFatalFailure()) return;
  const fs::path project = program.Home() / "fog.prj";
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(project); })) << program.State();
  std::string top;
  Placed at;
  ASSERT_TRUE(Eventually([&] { return (at = PlacedWindow(top = program.Window("^Top \\(fog.prj\\)$"))).viewable; }));
  std::string name;
  const std::uint32_t start = SavedFogWord(program, window, project, &name);
  ASSERT_NE(start, ~0u);
  ASSERT_FALSE(start & 4u) << "a new group is fogged";

  // The square lies round the middle of the top view, about a pixel a unit;
  // the camera and the light sit at the origin, so the click keeps off it.
  // The dialog's title is the group's name; a group without one opens an
  // untitled dialog of the layout's size (640 by 580 inside its frame).
  const std::vector<unsigned long> before = UntitledWindows(window);
  const auto opened = [&]() -> std::string {
    if (!name.empty()) {
      const std::string named = FirstWindowNamed(TestDisplay(), "^" + name + "$");
      return !named.empty() && PlacedWindow(named).viewable ? named : std::string();
    }
    for (unsigned long w : UntitledWindows(window)) {
      if (std::find(before.begin(), before.end(), w) != before.end()) continue;
      const auto [width, height] = WindowSize(std::to_string(w));
      if (width >= 635 && width <= 680 && height >= 575 && height <= 640) return std::to_string(w);
    }
    return {};
  };
  std::string dialog;
  int polls = 0;
  ASSERT_TRUE(Eventually([&] {
    if (polls++ % 40 == 0) DoubleClickAt(top, at.width / 2 + 35, at.height / 2 + 35);
    return !(dialog = opened()).empty();
  })) << "the group dialog of \"" << name << "\" did not open: " << program.State();

  // Check box 19 (fog) lies at 10 to 170 across, 420 to 436 down in the
  // content, which starts 3 across and 25 down in the framed window.
  ASSERT_TRUE(ClickAt(dialog, 3 + 20, 25 + 428));
  std::uint32_t word = start;
  EXPECT_TRUE(Eventually([&] { return ((word = SavedFogWord(program, window, project)) & 4u) != 0; }))
      << "the click left the group fogged: " << program.State();
  EXPECT_EQ(word & ~4u, start & ~4u) << "only the fog bit changed";

  ASSERT_TRUE(SendKeys(window, "ctrl+z"));
  EXPECT_TRUE(Eventually([&] { return SavedFogWord(program, window, project) == start; })) << program.State();
  EXPECT_TRUE(program.Running()) << program.State();
}

}  // namespace
