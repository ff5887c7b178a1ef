// Palettes moved on the display come back where they were left: the places
// are saved with the project and given back when it is opened again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

// The Window menu and its palette items: Tools (1) and Timing (3).
constexpr int kWindowMenu[] = {682, 10};
constexpr int kToolsItem[] = {708, 27}, kTimingItem[] = {708, 55};

// A palette's window once it shows, chosen from the Window menu while it
// does not (`item` null: it shows by itself), or empty.
std::string ShownPalette(ProgramProcess& program, const std::string& frame, const std::string& title,
                         const int* item) {
  std::string window;
  if (!Eventually([&] { return !(window = program.Window("^" + title + "$")).empty(); })) return {};
  // A palette that shows by itself may take the project's whole opening.
  const int polls = item ? 60 : 600;
  for (int attempt = 0; attempt < 5; ++attempt) {
    for (int wait = 0; wait < polls; ++wait, ::usleep(50000))
      if (PlacedWindow(window).viewable) return window;
    if (!item) break;
    ChooseFromMenuBar(program, frame, kWindowMenu, item);
  }
  return {};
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
  struct Move {
    std::string title;
    const int* item;
    int x, y;
  };
  const std::vector<Move> moves = {{"Tools", kToolsItem, 400, 300}, {"Timing", kTimingItem, 120, 640}};
  std::string saved;
  {
    ProgramProcess program;
    std::string frame;
    StartNewProject(program, "workspace.prj", frame);
    if (HasFatalFailure()) return;
    for (const Move& move : moves) {
      const std::string palette = ShownPalette(program, frame, move.title, move.item);
      ASSERT_FALSE(palette.empty()) << move.title << " " << program.State();
      ASSERT_TRUE(MoveFromOutside(palette, move.x, move.y)) << move.title;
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
  const std::string frame = reopened.MainFrame();
  ASSERT_FALSE(reopened.Window("^Top \\(workspace\\.prj\\)$").empty()) << reopened.State();
  // The project shows the palettes it saved as shown, where they were.
  for (const Move& move : moves) {
    const std::string palette = ShownPalette(reopened, frame, move.title, nullptr);
    ASSERT_FALSE(palette.empty()) << move.title << " " << reopened.State();
    EXPECT_TRUE(Eventually([&] {
      const Placed p = PlacedWindow(palette);
      return p.x == move.x && p.y == move.y;
    })) << move.title << " at " << PlacedWindow(palette).x << ", " << PlacedWindow(palette).y;
  }
}

}  // namespace
