// The deformation dialog as a user reaches it on the test display: a double
// click with Control and F1 held on the imported box in the front view (the
// editor door's deformation editor) opens it, its New
// button makes a region (the name dialog's Return takes the name offered),
// whose lattice the view draws in the current region's colours; a drag on
// the region changes its Bend's amount, so the view shows the box bent, and
// Undo brings the picture back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "animator/program/tests/x11/group_object_file.h"
#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

std::string Xdotool(const std::string& arguments) {
  return "DISPLAY=" + std::string(TestDisplay()) + " xdotool " + arguments + " 2>/dev/null";
}

// The places (h, v) of the window's pixels in the current region's colours:
// its lattice as built (255, 127 or 128, 255) and as deformed (255, 0, 255).
std::set<std::pair<int, int>> LatticePixels(const std::string& window) {
  const std::string command = "DISPLAY=" + std::string(TestDisplay()) + " import -window " + window +
                              " -depth 8 txt:- 2>/dev/null";
  std::set<std::pair<int, int>> out;
  std::istringstream lines(CommandOutput(command, 64 << 20));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    int h = 0, v = 0, r = 0, g = 0, b = 0;
    if (std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d", &h, &v, &r, &g, &b) != 5) continue;
    if (r == 255 && b == 255 && (g == 0 || g == 127 || g == 128)) out.insert({h, v});
  }
  return out;
}

TEST(DeformationOnDisplay, ANewRegionIsDrawnADragOnItBendsTheBoxAndUndoStraightensIt) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  const fs::path made = fs::temp_directory_path() / ("deform-box-" + std::to_string(::getpid()) + ".fac");
  const float size[3] = {40, 120, 40};
  group_file::WriteBoxObjectFile(made, size);
  const std::string bytes = FileBytes(made);
  fs::remove(made);
  ProgramProcess program({"box.fac"}, {{"box.fac", bytes}});
  ASSERT_TRUE(program.Started());
  const std::string frame = program.MainFrame();
  ASSERT_FALSE(frame.empty()) << program.State();
  NewProjectNamed(program.Window(kSaveDialog), "deform.prj");
  if (::testing::Test::HasFatalFailure()) return;
  std::string front;
  Placed at;
  ASSERT_TRUE(Eventually([&] {
    return (at = PlacedWindow(front = program.Window("^Front \\(deform.prj\\)$"))).viewable;
  })) << program.State();
  // The box stands round the middle of the front view, about a pixel a
  // unit; the camera and the light sit at the origin, so the clicks keep
  // off it, on the box's upper part.
  const int h = at.width / 2 + 12, v = at.height / 2 - 40;
  EXPECT_TRUE(LatticePixels(front).empty()) << "no region yet";

  std::string dialog;
  int polls = 0;
  ASSERT_TRUE(Eventually([&] {
    if (polls++ % 40 == 0)
      std::system(Xdotool("mousemove --window " + front + " " + std::to_string(h) + " " + std::to_string(v) +
                          " sleep 0.2 keydown ctrl keydown F1 click --repeat 2 --delay 80 1 keyup F1 keyup ctrl")
                      .c_str());
    dialog = FirstWindowNamed(TestDisplay(), "^Deformation: ");
    return !dialog.empty() && PlacedWindow(dialog).viewable;
  })) << "the deformation dialog did not open: " << program.State();

  // The New button lies at 12 to 72 across, 190 to 210 down in the content,
  // which starts 3 across and 25 down in the framed window; the name dialog
  // it opens takes Return.
  const std::vector<unsigned long> before = UntitledWindows(frame);
  std::vector<unsigned long> asked;
  polls = 0;
  ASSERT_TRUE(Eventually([&] {
    if (polls++ % 40 == 0) ClickAt(dialog, 3 + 40, 25 + 200);
    return !program.Running() || !(asked = UntitledWindowsAddedSince(before, frame)).empty();
  })) << program.State();
  ASSERT_TRUE(program.Running()) << program.State();
  const std::string name = std::to_string(asked.front());
  EXPECT_TRUE(SendKeysUntil(name, "Return", [&] { return !program.Running() || !PlacedWindow(name).viewable; }));
  // The dialog out of the views' way.
  std::system(Xdotool("windowmove " + dialog + " 0 900").c_str());
  std::set<std::pair<int, int>> straight;
  ASSERT_TRUE(Eventually([&] { return (straight = LatticePixels(front)).size() > 100; }))
      << "the region's lattice shows: " << straight.size() << " " << program.State();

  // A drag across the region: its Bend's amount, a degree a point.
  std::vector<DragPoint> path;
  for (int i = 0; i <= 8; ++i) path.push_back({h + 5 * i, v});
  // The view redraws the region at each step of the drag, which follows the
  // button as it is: held until the lattice is drawn bent.
  std::set<std::pair<int, int>> bent;
  EXPECT_TRUE(DragUntil(front, path, 0.1, [&] { return (bent = LatticePixels(front)) != straight && !bent.empty(); }))
      << "the lattice bends: " << program.State();

  ASSERT_TRUE(SendKeys(front, "ctrl+z"));
  EXPECT_TRUE(Eventually([&] { return LatticePixels(front) == straight; })) << "Undo: " << program.State();

  EXPECT_TRUE(program.Running()) << program.State();
}

}  // namespace
