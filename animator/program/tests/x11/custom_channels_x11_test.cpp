// The layout window's display pop-up as a user reaches it on the test
// display: its item 2 shows the custom channel choice, and Escape closes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

// The window's content lies below its 25-pixel title: the tool strip's
// fourth button, and the pop-up's second item (its first starts at the
// pointer, 3 pixels below the button).
constexpr int kDisplayButton[] = {59, 33};
constexpr int kCustomItem[] = {73, 66};
// The choice has no title: its layout is 440 wide.
constexpr int kChoiceWidth = 440;

std::vector<unsigned long> Choices(const std::string& frame) { return UntitledWindowsOfWidth(frame, kChoiceWidth); }

TEST(CustomChannelsOnDisplay, TheLayoutWindowsDisplayPopUpShowsTheCustomChannelChoice) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  std::string frame;
  StartNewProject(program, "custom.prj", frame);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(program.Home() / "custom.prj"); })) << program.State();
  const std::string layout = OpenLayoutWindow(frame, "^custom.prj$");
  ASSERT_FALSE(layout.empty()) << program.State();
  ASSERT_TRUE(ChooseFromMenu(program, frame, layout, kDisplayButton, kCustomItem)) << program.State();
  std::vector<unsigned long> choices;
  ASSERT_TRUE(Eventually([&] { return !(choices = Choices(frame)).empty(); })) << program.State();
  ASSERT_EQ(choices.size(), 1u) << program.State();
  EXPECT_TRUE(SendKeysUntil(std::to_string(choices[0]), "Escape", [&] { return Choices(frame).empty(); }))
      << program.State();
  EXPECT_TRUE(program.Running()) << program.State();
}

}  // namespace
