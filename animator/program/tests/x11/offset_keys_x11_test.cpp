// Animation > Offset Keys... as a user reaches it on the test display: the
// item shows the offset key dialog, a modeless window the program goes on
// running beside, and choosing it again brings the same one window back.
#include <gtest/gtest.h>

#include <string>

#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

// The Animation menu's items 14 pixels apart, its separators 5.
constexpr int kAnimationMenu[] = {440, 10};
constexpr int kOffsetKeysItem[] = {470, 303};

// The shown windows of the dialog's title.
int Shown() {
  const std::string ids = CommandOutput("DISPLAY=" + std::string(TestDisplay()) +
                                        " xdotool search --onlyvisible --name '^Offset Keys$' 2>/dev/null");
  int n = 0;
  for (char c : ids) n += c == '\n';
  return n;
}

TEST(OffsetKeysOnDisplay, TheAnimationMenusItemShowsTheOneOffsetKeyDialog) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  std::string window;
  StartNewProject(program, "offset.prj", window);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(program.Home() / "offset.prj"); })) << program.State();
  ASSERT_TRUE(ChooseFromMenuBar(program, window, kAnimationMenu, kOffsetKeysItem)) << program.State();
  ASSERT_TRUE(Eventually([&] { return Shown() == 1; })) << program.State();
  ASSERT_TRUE(ChooseFromMenuBar(program, window, kAnimationMenu, kOffsetKeysItem)) << program.State();
  EXPECT_TRUE(program.Running()) << program.State();
  EXPECT_EQ(Shown(), 1) << "the one dialog comes to the front";
  EXPECT_TRUE(SendKeys(window, "ctrl+q"));
  program.WaitForEnd();
}

}  // namespace
