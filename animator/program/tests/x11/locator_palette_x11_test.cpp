// The locator palette as a user meets it on the test display: Window >
// Locator Palette shows it, and it names the view the pointer is over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

constexpr int kLocatorPaletteItem = 2;

std::string NameOf(const std::string& window) {
  return CommandOutput("DISPLAY=" + std::string(TestDisplay()) + " xdotool getwindowname " + window + " 2>/dev/null");
}

// Moves the pointer over the middle of a window in two steps: the views
// report a pointer that moved.
void PointAtMiddle(const std::string& window) {
  const Placed p = PlacedWindow(window);
  const std::string at = " mousemove --window " + window + " ";
  const std::string command = "DISPLAY=" + std::string(TestDisplay()) + " xdotool" + at +
                              std::to_string(p.width / 2) + " " + std::to_string(p.height / 2) + " sleep 0.2" + at +
                              std::to_string(p.width / 2 + 7) + " " + std::to_string(p.height / 2 + 5) +
                              " 2>/dev/null";
  std::system(command.c_str());
}

TEST(LocatorPaletteOnDisplay, ItNamesTheViewUnderThePointer) {
  ProgramProcess program;
  ASSERT_TRUE(program.Started());
  std::string frame;
  StartNewProject(program, "locator.prj", frame);
  if (HasFatalFailure()) return;
  const std::string palette = ShowPaletteFromWindowMenu(program, frame, "^Locator$", kLocatorPaletteItem);
  if (HasFatalFailure()) return;
  const std::string top = program.Window("^Top \\(locator.prj\\)$");
  const std::string side = program.Window("^Side \\(locator.prj\\)$");
  ASSERT_FALSE(top.empty() || side.empty()) << program.State();
  EXPECT_TRUE(Eventually([&] {
    PointAtMiddle(top);
    return NameOf(palette) == "Top\n";
  })) << NameOf(palette);
  EXPECT_TRUE(Eventually([&] {
    PointAtMiddle(side);
    return NameOf(palette) == "Side\n";
  })) << NameOf(palette);
}

}  // namespace
