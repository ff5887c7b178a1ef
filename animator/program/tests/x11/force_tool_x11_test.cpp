// The force tool as a user reaches it on the test display: Element > New
// Force chosen from the menu bar, then a click in the top view makes a force
// where it was clicked, and a dragged band one centred in the band; a click
// on the first force's picture picks it alone, as Delete then shows.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "animator/program/tests/x11/program_process.h"
#include "animator/program/tests/x11/saved_project.h"
#include "animator/scene/element_kind.h"

namespace {

using namespace program_test;

std::vector<std::array<double, 3>> SavedForces(const fs::path& project) {
  std::vector<std::array<double, 3>> forces;
  std::string why;
  EXPECT_TRUE(saved_project::PositionsOfKind(project, kKindForce, &forces, &why)) << why;
  return forces;
}

// Saved until the project holds `count` forces; their positions.
std::vector<std::array<double, 3>> SavedWith(ProgramProcess& program, const std::string& window,
                                             const fs::path& project, std::size_t count) {
  std::vector<std::array<double, 3>> forces;
  EXPECT_TRUE(SendKeysUntil(window, "ctrl+s", [&] {
    if (!program.Running()) return true;
    if (!HoldsWholeChunks(project)) return false;
    forces = SavedForces(project);
    return forces.size() == count;
  })) << count << " forces: " << program.State();
  return forces;
}

// The distance in the top view's plane (x and z) from a point, the height
// left at the ground.
double PlaneDistance(const std::array<double, 3>& p, double x, double z) { return std::hypot(p[0] - x, p[2] - z); }

bool Xdotool(const std::string& gesture) {
  return std::system(("DISPLAY=" + std::string(TestDisplay()) + " xdotool " + gesture + " 2>/dev/null").c_str()) == 0;
}

TEST(ForceToolOnDisplay, EachWayOfTheForceToolMakesAForceWhereShownAndAClickOnItPicksIt) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  std::string window;
  StartNewProject(program, "force.prj", window);
  if (::testing::Test::HasFatalFailure()) return;
  const fs::path project = program.Home() / "force.prj";
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(project); })) << program.State();
  const std::string top = program.Window("^Top \\(force.prj\\)$");
  ASSERT_FALSE(top.empty()) << program.State();
  Placed at;
  ASSERT_TRUE(Eventually([&] { return (at = PlacedWindow(top)).viewable; }));
  ASSERT_TRUE(ClickAt(top, 200, 150));

  // Element > New Force, the menu's 24th item: 17 items and 6 separators
  // above it.
  constexpr int kElementMenu[] = {148, 10}, kNewForce[] = {170, 28 + 14 * 17 + 5 * 6};
  // The top view shows the world's origin at its middle, about a pixel a
  // unit, the camera and the light there: the forces go well away from it.
  const int h = at.width / 2, v = at.height / 2;

  // What the view shows where the first force goes, before it is made.
  const auto firstPlace = [&] {
    std::vector<std::string> pixels;
    for (int dv = -8; dv <= 8; ++dv) {
      const std::vector<std::string> row = PixelsOfRow(top, h + 68, v + 50 + dv, 30);
      pixels.insert(pixels.end(), row.begin(), row.end());
    }
    return pixels;
  };
  // Taken once the view's drawing has settled: the same twice running.
  std::vector<std::string> empty;
  ASSERT_TRUE(Eventually([&] {
    std::vector<std::string> again = firstPlace();
    const bool settled = !again.empty() && again == empty;
    empty = std::move(again);
    return settled;
  }));

  ASSERT_TRUE(ChooseFromMenuBar(program, window, kElementMenu, kNewForce)) << program.State();
  ASSERT_TRUE(ClickAt(top, h + 80, v + 50));
  // Let go (a click on an empty place), the force is drawn where it was
  // made, before anything else (a save) reorders the scene.
  ASSERT_TRUE(ClickAt(top, h + 150, v - 120));
  int changed = 0;
  EXPECT_TRUE(Eventually([&] {
    const std::vector<std::string> now = firstPlace();
    changed = 0;
    for (std::size_t i = 0; i < now.size() && i < empty.size(); ++i) changed += now[i] != empty[i];
    return changed >= 10;
  })) << changed << " pixels changed where the first force is";
  const std::vector<std::array<double, 3>> clicked = SavedWith(program, window, project, 1);
  ASSERT_EQ(clicked.size(), 1u);
  // Right is +x, down is -z.
  EXPECT_NEAR(clicked[0][0], 80, 8) << "made where clicked";
  EXPECT_NEAR(clicked[0][2], -50, 8) << "made where clicked";
  EXPECT_EQ(clicked[0][1], 0) << "on the top view's plane";

  // A band 40 by 30 dragged to the other side of the origin.
  ASSERT_TRUE(ChooseFromMenuBar(program, window, kElementMenu, kNewForce)) << program.State();
  const std::string move = "mousemove --window " + top + " ";
  ASSERT_TRUE(Xdotool(move + std::to_string(h - 120) + " " + std::to_string(v - 70) + " sleep 0.1 mousedown 1 sleep 0.1 " +
                      move + std::to_string(h - 100) + " " + std::to_string(v - 55) + " sleep 0.1 " + move +
                      std::to_string(h - 80) + " " + std::to_string(v - 40) + " sleep 0.2 mouseup 1"));
  const std::vector<std::array<double, 3>> both = SavedWith(program, window, project, 2);
  ASSERT_EQ(both.size(), 2u);
  const std::array<double, 3>& banded = PlaneDistance(both[0], clicked[0][0], clicked[0][2]) < 1 ? both[1] : both[0];
  EXPECT_GT(PlaneDistance(banded, clicked[0][0], clicked[0][2]), 150) << "the band's force lies opposite the click's";
  EXPECT_NEAR(banded[0], -100, 8) << "centred in the band";
  EXPECT_NEAR(banded[2], 55, 8) << "centred in the band";
  EXPECT_EQ(banded[1], 0);

  // A click on an empty place drops the selection, one on the first force's
  // cross picks it: Delete then leaves the band's force alone.
  ASSERT_TRUE(ClickAt(top, h + 150, v - 120));
  ASSERT_TRUE(ClickAt(top, h + 80, v + 50));
  ASSERT_TRUE(SendKeys(top, "Delete"));
  const std::vector<std::array<double, 3>> left = SavedWith(program, window, project, 1);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0], banded) << "the clicked force went";
  EXPECT_TRUE(program.Running()) << program.State();
}

}  // namespace
