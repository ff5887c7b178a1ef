// A group dragged by its move handle in the program's top view, as a user
// would drag it, and the drag undone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "animator/program/tests/x11/group_object_file.h"
#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

// The channel of an element's position: a three-value channel.
constexpr std::uint32_t kPositionChannel = 1010;

double BigDouble(const std::string& bytes, std::size_t at) {
  const std::uint64_t bits = (std::uint64_t(Big32(bytes, at)) << 32) | Big32(bytes, at + 4);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The chunks of a FORM's body (or of the whole file), FORMs by their type.
std::vector<TopChunk> Children(const std::string& bytes, const TopChunk& form) {
  std::vector<TopChunk> inside;
  const std::size_t end = form.position + 8 + form.size;
  for (const TopChunk& c : TopChunks(bytes.substr(0, std::min(end, bytes.size())), form.position + 12)) inside.push_back(c);
  return inside;
}

bool IsForm(const std::string& bytes, const TopChunk& c) { return bytes.compare(c.position, 4, "FORM") == 0; }

// The x, y and z a channel FORM 'chnl' holds, when its curves have no more
// than one key each (the constant, or the one key's value).
std::optional<std::array<double, 3>> ThreeValues(const std::string& bytes, const TopChunk& channel) {
  for (const TopChunk& value : Children(bytes, channel)) {
    if (!IsForm(bytes, value) || value.id != "cord") continue;
    std::array<double, 3> xyz{};
    int found = 0;
    for (const TopChunk& curve : Children(bytes, value)) {
      const int axis = curve.id == "xpos" ? 0 : curve.id == "ypos" ? 1 : curve.id == "zpos" ? 2 : -1;
      if (axis < 0) continue;
      for (const TopChunk& c : Children(bytes, curve))
        if (c.id == "ckyd" && c.size == 8) xyz[axis] = BigDouble(bytes, c.position + 8), ++found;
    }
    if (found == 3) return xyz;
  }
  return std::nullopt;
}

// The position of the project's one group, searched through the group
// list's FORMs for the position channel.
std::optional<std::array<double, 3>> FindPosition(const std::string& bytes, const TopChunk& form) {
  for (const TopChunk& c : Children(bytes, form)) {
    if (!IsForm(bytes, c)) continue;
    if (c.id == "chnl") {
      for (const TopChunk& h : Children(bytes, c))
        if (h.id == "hder" && h.size >= 4 && Big32(bytes, h.position + 8) == kPositionChannel)
          return ThreeValues(bytes, c);
      continue;
    }
    if (auto found = FindPosition(bytes, c)) return found;
  }
  return std::nullopt;
}

struct SavedGroup {
  double leftmost = 0;  // of its extent, which tells the groups apart
  std::optional<std::array<double, 3>> position;
};

// The groups of the group list in their order.
std::vector<SavedGroup> SavedGroups(const fs::path& project) {
  const std::string bytes = FileBytes(project);
  std::vector<SavedGroup> groups;
  for (const TopChunk& top : TopChunks(bytes)) {
    if (top.id != "grpl" || !IsForm(bytes, top)) continue;
    for (const TopChunk& group : Children(bytes, top)) {
      if (group.id != "grup" || !IsForm(bytes, group)) continue;
      SavedGroup g;
      for (const TopChunk& c : Children(bytes, group))
        if (c.id == "xtnt" && c.size == 48) g.leftmost = BigDouble(bytes, c.position + 8);
      g.position = FindPosition(bytes, group);
      groups.push_back(g);
    }
  }
  return groups;
}

std::optional<std::array<double, 3>> GroupPosition(const fs::path& project) {
  const std::vector<SavedGroup> groups = SavedGroups(project);
  if (groups.size() != 1) return std::nullopt;
  return groups[0].position;
}

}  // namespace

namespace {

const std::string kSaveDialog = "^Save the new project as:$";

std::string Xdotool(const std::string& arguments) {
  return "DISPLAY=" + std::string(TestDisplay()) + " xdotool " + arguments + " 2>/dev/null";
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
// hand's pace (the program's drag loop polls the pointer) and lets go.
bool DragBy(const std::string& window, int h, int v, int dh, int dv) {
  const auto to = [&](int step) {
    return "mousemove --window " + window + " " + std::to_string(h + dh * step / 4) + " " +
           std::to_string(v + dv * step / 4) + " sleep 0.1 ";
  };
  std::string gesture = to(0) + "mousedown 1 sleep 0.1 ";
  for (int step = 1; step <= 4; ++step) gesture += to(step);
  return std::system(Xdotool(gesture + "mouseup 1").c_str()) == 0;
}

// A project made from a square group handed to the program on its command
// line: the program asks where to save the new project, imports the group
// into it and writes it at once.  A new group shows its path and, like every
// new element, starts locked for animation, so the drag's commit goes
// through the path setter onto a locked channel.
TEST(ProgramOnDisplay, DraggingAGroupsXConeMovesItAlongXAndUndoPutsItBack) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  const fs::path model = fs::temp_directory_path() / ("square" + std::to_string(::getpid()) + ".fac");
  group_file::WriteSquareObjectFile(model, 100);
  ProgramProcess program({"square.fac"}, {{"square.fac", FileBytes(model)}});
  fs::remove(model);
  ASSERT_TRUE(program.Started());
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty()) << "main frame: " << program.State();
  NewProjectNamed(program.Window(kSaveDialog), "drag.prj");
  if (::testing::Test::HasFatalFailure()) return;
  const fs::path project = program.Home() / "drag.prj";
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(project); })) << program.State();
  const auto start = GroupPosition(project);
  ASSERT_TRUE(start) << "the saved project holds no group";

  std::string top;
  Placed at;
  ASSERT_TRUE(Eventually([&] { return (at = PlacedWindow(top = program.Window("^Top \\(drag.prj\\)$"))).viewable; }));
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
  ASSERT_TRUE(DragBy(top, tip.h - 8, tip.v, 40, 0));
  const FileStamp before = Stamp(project);
  ASSERT_TRUE(SendKeysUntil(window, "ctrl+s", [&] { return Rewritten(project, before); })) << program.State();
  const auto moved = GroupPosition(project);
  ASSERT_TRUE(moved);
  // 40 px at about a pixel a unit.
  EXPECT_GT((*moved)[0], (*start)[0] + 30) << "x did not move";
  EXPECT_LT((*moved)[0], (*start)[0] + 50);
  EXPECT_EQ((*moved)[1], (*start)[1]);
  EXPECT_EQ((*moved)[2], (*start)[2]);

  ASSERT_TRUE(SendKeys(window, "ctrl+z"));
  const FileStamp dragged = Stamp(project);
  ASSERT_TRUE(SendKeysUntil(window, "ctrl+s", [&] { return Rewritten(project, dragged); })) << program.State();
  const auto undone = GroupPosition(project);
  ASSERT_TRUE(undone);
  EXPECT_EQ(*undone, *start);
}

// Two groups side by side, A left of the origin and B right of it: a press
// on A in the top view, 40 px to the right and a release move A alone, as
// the saved project shows.
TEST(ProgramOnDisplay, PressingOnOneOfTwoGroupsAndDraggingMovesItAloneInTheSavedProject) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& [name, centre] : {std::pair{"a.fac", -60.f}, std::pair{"b.fac", 60.f}}) {
    const fs::path model = fs::temp_directory_path() / (std::to_string(::getpid()) + name);
    group_file::WriteSquareObjectFile(model, 60, centre);
    files.emplace_back(name, FileBytes(model));
    fs::remove(model);
  }
  ProgramProcess program({"a.fac", "b.fac"}, files);
  ASSERT_TRUE(program.Started());
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty()) << "main frame: " << program.State();
  NewProjectNamed(program.Window(kSaveDialog), "two.prj");
  if (::testing::Test::HasFatalFailure()) return;
  const fs::path project = program.Home() / "two.prj";
  // A, then B, whatever order the list keeps them in.
  const auto sorted = [&] {
    std::vector<SavedGroup> groups = SavedGroups(project);
    std::sort(groups.begin(), groups.end(), [](const SavedGroup& l, const SavedGroup& r) { return l.leftmost < r.leftmost; });
    return groups;
  };
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(project) && SavedGroups(project).size() == 2; }))
      << program.State();
  const std::vector<SavedGroup> start = sorted();
  ASSERT_TRUE(start[0].position && start[1].position);
  ASSERT_LT(start[0].leftmost, -80) << "A spans -90 to -30";

  std::string top;
  Placed at;
  ASSERT_TRUE(Eventually([&] { return (at = PlacedWindow(top = program.Window("^Top \\(two.prj\\)$"))).viewable; }));
  // The top view shows the origin at its middle at about a pixel a unit, so
  // A's middle (-60, 0, 0) lies 60 px left of it.
  const int h = at.width / 2 - 60, v = at.height / 2;
  // Pressed once the window shows A there: a press before the first
  // picture would fall on nothing.
  ASSERT_TRUE(Eventually([&] {
    const std::vector<std::string> row = RowColours(top, at, v);
    return int(row.size()) > h && row[std::size_t(h)] != row[8];
  })) << "A is not drawn: " << program.State();
  ASSERT_TRUE(DragBy(top, h, v, 40, 0));
  const FileStamp before = Stamp(project);
  ASSERT_TRUE(SendKeysUntil(window, "ctrl+s", [&] { return Rewritten(project, before); })) << program.State();
  const std::vector<SavedGroup> moved = sorted();
  ASSERT_EQ(moved.size(), 2u);
  ASSERT_TRUE(moved[0].position && moved[1].position);
  const std::array<double, 3>& a0 = *start[0].position;
  const std::array<double, 3>& a1 = *moved[0].position;
  EXPECT_GT(a1[0], a0[0] + 30) << "A did not move 40 px along x";
  EXPECT_LT(a1[0], a0[0] + 50);
  EXPECT_EQ(a1[1], a0[1]);
  EXPECT_EQ(a1[2], a0[2]);
  EXPECT_EQ(*moved[1].position, *start[1].position) << "B moved";
}

}  // namespace
