// Palettes and the layout window moved on the display come back where they
// were left: the places are saved with the project and given back when it
// is opened again, and the reopened project quits without a question.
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
// Where the layout window is dragged to, and the size it is given.
constexpr int kLayoutPlace[] = {420, 200}, kLayoutSize[] = {600, 360};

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

// Drags a document window by its title bar, as a user moves it inside the
// main frame, holding the button until the outline shows it at the place,
// and waits until the display has it there.
bool MoveByTitleBar(const std::string& window, int x, int y) {
  const Placed p = PlacedWindow(window);
  if (p.x == x && p.y == y) return true;
  const int grabX = 150, grabY = 8;
  return DragUntil(window, {{grabX, grabY}, {grabX + (x - p.x) / 2, grabY + (y - p.y) / 2}, {grabX + x - p.x, grabY + y - p.y}},
                   0.1, [&] { return OutlineShows(x, y, p.width, p.height); }) &&
         Eventually([&] {
           const Placed now = PlacedWindow(window);
           return now.x == x && now.y == y;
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
    const std::string layout = OpenLayoutWindow(frame, "^workspace\\.prj$");
    ASSERT_FALSE(layout.empty()) << program.State();
    ASSERT_TRUE(MoveByTitleBar(layout, kLayoutPlace[0], kLayoutPlace[1]))
        << "layout window at " << PlacedWindow(layout).x << ", " << PlacedWindow(layout).y;
    ASSERT_TRUE(ResizeByGrowBox(layout, kLayoutSize[0], kLayoutSize[1]));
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
  std::string layout;
  ASSERT_TRUE(Eventually([&] { return !(layout = ShownWindowNamed("^workspace\\.prj$")).empty(); }))
      << reopened.State();
  EXPECT_TRUE(Eventually([&] {
    const Placed p = PlacedWindow(layout);
    return p.x == kLayoutPlace[0] && p.y == kLayoutPlace[1];
  })) << "layout window at " << PlacedWindow(layout).x << ", " << PlacedWindow(layout).y;
  EXPECT_EQ(WindowSize(layout), std::make_pair(kLayoutSize[0], kLayoutSize[1]));
  // Nothing changed since the open: Quit asks nothing and the program ends.
  ASSERT_TRUE(SendKeys(frame, "ctrl+q"));
  EXPECT_NE(reopened.WaitForEnd(), -1) << reopened.State();
}

}  // namespace
