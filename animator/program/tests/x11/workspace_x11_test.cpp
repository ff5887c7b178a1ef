// Palettes moved on the display come back where they were left: the places
// are saved with the project and given back when it is opened again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

// A palette's window once it shows, or empty.
std::string ShownPalette(ProgramProcess& program, const std::string& title) {
  std::string window;
  Eventually([&] { return !(window = program.Window("^" + title + "$")).empty() && PlacedWindow(window).viewable; });
  return window;
}

// Moves a window as a window manager or a tool would, from outside the
// program, and waits until the display has it there.
bool MoveFromOutside(const std::string& window, int x, int y) {
  const std::string command = "DISPLAY=" + std::string(TestDisplay()) + " xdotool windowmove " + window + " " +
                              std::to_string(x) + " " + std::to_string(y) + " 2>/dev/null";
  if (std::system(command.c_str()) != 0) return false;
  return Eventually([&] {
    const Placed p = PlacedWindow(window);
    return p.x == x && p.y == y;
  });
}

TEST(WorkspaceOnDisplay, PalettesMovedOnTheDisplayComeBackWhereTheyWereLeft) {
  const std::vector<std::pair<std::string, std::pair<int, int>>> moves = {{"Tools", {400, 300}},
                                                                          {"Timing", {120, 640}}};
  std::string saved;
  {
    ProgramProcess program;
    std::string frame;
    StartNewProject(program, "workspace.prj", frame);
    if (HasFatalFailure()) return;
    for (const auto& [title, at] : moves) {
      const std::string palette = ShownPalette(program, title);
      ASSERT_FALSE(palette.empty()) << title << " " << program.State();
      ASSERT_TRUE(MoveFromOutside(palette, at.first, at.second)) << title;
    }
    const fs::path file = program.Home() / "workspace.prj";
    const FileStamp before = Stamp(file);
    ASSERT_TRUE(SendKeysUntil(frame, "ctrl+s", [&] { return Rewritten(file, before) && HoldsWholeChunks(file); }))
        << program.State();
    saved = FileBytes(file);
    ASSERT_TRUE(SendKeys(frame, "ctrl+q"));
    EXPECT_NE(program.WaitForEnd(), -1);
  }

  ProgramProcess reopened({"workspace.prj"}, {{"workspace.prj", saved}});
  ASSERT_TRUE(reopened.Started());
  ASSERT_FALSE(reopened.Window("^Top \\(workspace\\.prj\\)$").empty()) << reopened.State();
  for (const auto& [title, at] : moves) {
    const std::string palette = ShownPalette(reopened, title);
    ASSERT_FALSE(palette.empty()) << title << " " << reopened.State();
    EXPECT_TRUE(Eventually([&] {
      const Placed p = PlacedWindow(palette);
      return p.x == at.first && p.y == at.second;
    })) << title << " at " << PlacedWindow(palette).x << ", " << PlacedWindow(palette).y;
  }
}

}  // namespace
