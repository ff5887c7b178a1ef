// File > Statistics as a user reaches it on the test display: with a project
// open the item shows the statistics box, and Escape closes it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

// Where the File menu and its Statistics item are on the main frame.
constexpr int kFileMenu[] = {20, 10};
constexpr int kStatisticsItem[] = {50, 185};
// The statistics box has no title to find it by: its layout is 260 wide.
constexpr int kStatisticsWidth = 260;

std::vector<unsigned long> StatisticsBoxes(const std::string& frame) {
  return UntitledWindowsOfWidth(frame, kStatisticsWidth);
}

TEST(StatisticsOnDisplay, TheFileMenusStatisticsItemOpensTheBoxAndEscapeClosesIt) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  std::string window;
  StartNewProject(program, "statistics.prj", window);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(program.Home() / "statistics.prj"); })) << program.State();
  // The clicks are tried again while the program may still be busy with
  // the new project.
  std::vector<unsigned long> boxes;
  for (int attempt = 0; attempt < 20 && boxes.empty(); ++attempt) {
    ClickAt(window, kFileMenu[0], kFileMenu[1]);
    ::usleep(300000);
    ClickAt(window, kStatisticsItem[0], kStatisticsItem[1]);
    for (int i = 0; i < 20 && (boxes = StatisticsBoxes(window)).empty(); ++i) ::usleep(100000);
  }
  ASSERT_EQ(boxes.size(), 1u) << program.State();
  const std::string box = std::to_string(boxes[0]);
  EXPECT_TRUE(SendKeysUntil(box, "Escape", [&] { return !program.Running() || StatisticsBoxes(window).empty(); }));
  EXPECT_TRUE(program.Running()) << program.State();
  EXPECT_TRUE(SendKeys(window, "ctrl+q"));
  program.WaitForEnd();
}

}  // namespace
