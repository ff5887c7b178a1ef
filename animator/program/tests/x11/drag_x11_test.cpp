// Groups dragged in the program's top view as a user would drag them: by
// the move handle, and undone; by a press on one of two groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "animator/program/tests/x11/group_object_file.h"
#include "animator/program/tests/x11/program_process.h"
#include "animator/program/tests/x11/saved_project.h"

namespace {

using namespace program_test;

// The saved project's group positions as the program's reader gives them,
// in x order; a failure when the reader refuses the file.
std::vector<std::array<double, 3>> GroupPositions(const fs::path& project) {
  std::vector<std::array<double, 3>> groups;
  std::string why;
  EXPECT_TRUE(saved_project::GroupPositions(project, &groups, &why)) << why;
  std::sort(groups.begin(), groups.end());
  return groups;
}

// The window's picture as the server shows it, one "R,G,B" text per pixel of
// row `v` (ImageMagick's txt format); empty when it cannot be taken.
std::vector<std::string> RowColours(const std::string& window, const Placed& p, int v) {
  const std::string command = "DISPLAY=" + std::string(TestDisplay()) + " import -window " + window + " -crop " +
                              std::to_string(p.width) + "x1+0+" + std::to_string(v) +
                              " -depth 8 txt:- 2>/dev/null";
  std::vector<std::string> colours;
  std::istringstream lines(CommandOutput(command));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto open = line.find('('), close = line.find(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    colours.push_back(line.substr(open + 1, close - open - 1));
  }
  return colours;
}

struct Point {
  int h = -1, v = -1;
};

// The rightmost point of the move handle's x cone (red) within 12 px of
// row `v`, right of `h` in the window; h -1 when no handle shows.
Point XConeTip(const std::string& window, const Placed& p, int h, int v) {
  Point tip;
  for (int row = v - 12; row <= v + 12; ++row) {
    const std::vector<std::string> colours = RowColours(window, p, row);
    for (int x = h; x < int(colours.size()); ++x) {
      int r = 0, g = 0, b = 0;
      if (std::sscanf(colours[x].c_str(), "%d,%d,%d", &r, &g, &b) == 3 && r > 150 && g < 80 && b < 80)
        if (x > tip.h) tip = {x, row};
    }
  }
  return tip;
}

// Presses at (h, v) in the window, moves by (dh, dv) in four steps at a
// hand's pace and lets go once `moved` holds: the view draws each step of
// the drag, which follows the button as it is.
bool DragBy(const std::string& window, int h, int v, int dh, int dv, const std::function<bool()>& moved) {
  std::vector<DragPoint> path;
  for (int step = 0; step <= 4; ++step) path.push_back({h + dh * step / 4, v + dv * step / 4});
  return DragUntil(window, path, 0.1, moved);
}

// The leftmost point of row `v` in the selection's yellow, -1 when none.
int FirstYellow(const std::string& window, const Placed& p, int v) {
  const std::vector<std::string> colours = RowColours(window, p, v);
  for (int x = 0; x < int(colours.size()); ++x) {
    int r = 0, g = 0, b = 0;
    if (std::sscanf(colours[x].c_str(), "%d,%d,%d", &r, &g, &b) == 3 && r > 200 && g > 200 && b < 80) return x;
  }
  return -1;
}

// The program started on object files asks where to save the new project,
// imports them into it and writes it at once: `leaf` is typed, and the
// main frame, the project and its top view are given once all are there.
struct ModelProject {
  std::string window, top;
  fs::path file;
  Placed at;
};
void OpenModelProject(ProgramProcess& program, const std::string& leaf, ModelProject& made) {
  ASSERT_TRUE(program.Started());
  made.window = program.MainFrame();
  ASSERT_FALSE(made.window.empty()) << "main frame: " << program.State();
  NewProjectNamed(program.Window(kSaveDialog), leaf);
  if (::testing::Test::HasFatalFailure()) return;
  made.file = program.Home() / leaf;
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(made.file); })) << program.State();
  const std::string title = "^Top \\(" + leaf + "\\)$";
  ASSERT_TRUE(Eventually([&] { return (made.at = PlacedWindow(made.top = program.Window(title))).viewable; }));
}

// Control+S until the project is written anew, and its groups read back.
std::vector<std::array<double, 3>> SavedGroups(ProgramProcess& program, const ModelProject& made) {
  const FileStamp before = Stamp(made.file);
  EXPECT_TRUE(SendKeysUntil(made.window, "ctrl+s", [&] { return Rewritten(made.file, before); })) << program.State();
  return GroupPositions(made.file);
}

// 40 px at about a pixel a unit, along x alone.
void ExpectMovedFortyPixelsAlongX(const std::array<double, 3>& moved, const std::array<double, 3>& start) {
  EXPECT_GT(moved[0], start[0] + 30) << "x did not move";
  EXPECT_LT(moved[0], start[0] + 50);
  EXPECT_EQ(moved[1], start[1]);
  EXPECT_EQ(moved[2], start[2]);
}

// A square group imported into a new project.  A new group shows its path
// and, like every new element, starts locked for animation, so the drag's
// commit goes through the path setter onto a locked channel.
TEST(ProgramOnDisplay, DraggingAGroupsXConeMovesItAlongXAndUndoPutsItBack) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program({"square.fac"}, {{"square.fac", group_file::SquareObjectFileBytes(100, 0)}});
  ModelProject made;
  OpenModelProject(program, "drag.prj", made);
  if (::testing::Test::HasFatalFailure()) return;
  const std::string &window = made.window, &top = made.top;
  const fs::path& project = made.file;
  const Placed& at = made.at;
  const std::vector<std::array<double, 3>> start = GroupPositions(project);
  ASSERT_EQ(start.size(), 1u);

  // The group lies at the world origin, which the top view of a new project
  // shows at its middle, about a pixel a unit.  The camera and the light
  // are there too and a click on them picks them, so the click lands on the
  // square away from them; the group's handle then shows at the middle.
  const int h = at.width / 2, v = at.height / 2;
  Point tip;
  int polls = 0;
  ASSERT_TRUE(Eventually([&] {
    if (polls++ % 40 == 0) ClickAt(top, h + 35, v + 35);
    return (tip = XConeTip(top, at, h, v)).h > 0;
  })) << "no move handle after clicking the group: " << program.State();
  // Pressed inside the cone, on its axis and 8 px before its tip.
  // Let go once the handle is drawn at the end: the last step's 10 px short of it.
  ASSERT_TRUE(DragBy(top, tip.h - 8, tip.v, 40, 0, [&] { return XConeTip(top, at, h, v).h >= tip.h + 36; }))
      << "the handle drawn 40 px on: " << program.State();
  const std::vector<std::array<double, 3>> moved = SavedGroups(program, made);
  ASSERT_EQ(moved.size(), 1u);
  ExpectMovedFortyPixelsAlongX(moved[0], start[0]);

  ASSERT_TRUE(SendKeys(window, "ctrl+z"));
  EXPECT_EQ(SavedGroups(program, made), start);

  // Undone further, past the click's selection, the import goes, and then
  // nothing is left to undo: the save after it holds no group.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(SendKeys(window, "ctrl+z"));
  EXPECT_TRUE(SavedGroups(program, made).empty());
  EXPECT_TRUE(program.Running());
}

// Two groups side by side, A left of the origin and B right of it: a press
// on A in the top view, 40 px to the right and a release move A alone, as
// the program's reader finds the saved project.
TEST(ProgramOnDisplay, PressingOnOneOfTwoGroupsAndDraggingMovesItAloneInTheSavedProject) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program({"a.fac", "b.fac"}, {{"a.fac", group_file::SquareObjectFileBytes(60, -60)}, {"b.fac", group_file::SquareObjectFileBytes(60, 60)}});
  ModelProject made;
  OpenModelProject(program, "two.prj", made);
  if (::testing::Test::HasFatalFailure()) return;
  const std::string& top = made.top;
  const Placed& at = made.at;
  // A, then B: each is placed at its square's middle, and A stays left of B.
  const std::vector<std::array<double, 3>> start = GroupPositions(made.file);
  ASSERT_EQ(start.size(), 2u);
  ASSERT_EQ(start[0], (std::array<double, 3>{-60, 0, 0}));

  // The top view shows the origin at its middle at about a pixel a unit, so
  // A's middle lies 60 px left of it.
  const int h = at.width / 2 - 60, v = at.height / 2;
  // Pressed once the window shows A there: a press before the first
  // picture would fall on nothing.
  ASSERT_TRUE(Eventually([&] {
    const std::vector<std::string> row = RowColours(top, at, v);
    return int(row.size()) > h && row[std::size_t(h)] != row[8];
  })) << "A is not drawn: " << program.State();
  // Let go once A's selection frame (its left edge 30 px left of its
  // middle) is drawn at the end.
  ASSERT_TRUE(DragBy(top, h, v, 40, 0, [&] { return std::abs(FirstYellow(top, at, v) - (h + 40 - 30)) <= 3; }))
      << "A framed 40 px on: " << program.State();
  const std::vector<std::array<double, 3>> moved = SavedGroups(program, made);
  ASSERT_EQ(moved.size(), 2u);
  ExpectMovedFortyPixelsAlongX(moved[0], start[0]);
  EXPECT_EQ(moved[1], start[1]) << "B moved";
}

}  // namespace
