// The 3-D windows' pop-up menus as a user meets them on the test display:
// the direction control of the Top window offers the six directions, with
// Top placed under the pointer, and choosing Front turns it into a Front
// window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

// The direction control, first of the strip along the window's bottom; the
// menu's entries stand 14 pixels apart.
constexpr int kControlH = 9, kControlFromBottom = 7, kEntryStep = 14, kEntryH = 30;

TEST(ViewPopupsOnDisplay, TheDirectionControlTurnsTheTopWindowIntoAFrontWindow) {
  ProgramProcess program;
  ASSERT_TRUE(program.Started());
  std::string frame;
  StartNewProject(program, "direction.prj", frame);
  if (HasFatalFailure()) return;
  const std::string top = program.Window("^Top \\(direction.prj\\)$");
  ASSERT_FALSE(top.empty()) << program.State();
  ASSERT_TRUE(Eventually([&] { return PlacedWindow(top).viewable; }));
  const int v = PlacedWindow(top).height - kControlFromBottom;
  bool turned = false;
  for (int attempt = 0; attempt < 5 && !turned; ++attempt) {
    ClickAt(top, kControlH, v);
    ::usleep(800000);
    ClickAt(top, kEntryH, v + kEntryStep);
    turned = Eventually([&] { return FirstWindowNamed(TestDisplay(), "^Top \\(direction.prj\\)$").empty(); });
  }
  EXPECT_TRUE(turned) << program.State();
  EXPECT_EQ(CommandOutput("DISPLAY=" + std::string(TestDisplay()) + " xdotool getwindowname " + top + " 2>/dev/null"),
            "Front (direction.prj)\n");
}

}  // namespace
