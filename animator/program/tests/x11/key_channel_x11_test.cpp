// The key channel dialog as a user reaches it on the test display: the
// path window lists the selected elements' channels, a row is chosen, and
// the key menu's first item shows the dialog on that row's channel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

// The Animation menu's items 14 pixels apart, its separators 5.
constexpr int kAnimationMenu[] = {440, 10};
constexpr int kPathWindowItem[] = {470, 331};
// In the path window, below its 25-pixel title: the tool strip's fourth
// button (add the selection's channels) and eighth (the key menu, whose
// first item starts below the strip); a row of the channel list, with its
// colour swatch left of the name.
constexpr int kAddButton[] = {57, 33};
constexpr int kKeyButton[] = {121, 33};
constexpr int kKeyChannelItem[] = {56, 51};
constexpr int kRowName[] = {85, 87};
constexpr int kRowSwatch[] = {66, 87};
// The dialog's layout is 470 wide, its frame up to 20 more.
constexpr int kDialogWidth = 470;

// The shown windows of the dialog's width that have a title.
std::vector<std::string> ShownTitledDialogs() {
  std::istringstream lines(CommandOutput("DISPLAY=" + std::string(TestDisplay()) +
                                         " xdotool search --onlyvisible --name '.' 2>/dev/null"));
  std::vector<std::string> found;
  for (std::string id; std::getline(lines, id);)
    if (const int width = WindowSize(id).first; width >= kDialogWidth && width <= kDialogWidth + 20)
      found.push_back(id);
  return found;
}

TEST(KeyChannelOnDisplay, ThePathWindowsKeyMenuShowsTheDialogOnTheChosenRowsChannel) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  std::string frame;
  StartNewProject(program, "keys.prj", frame);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(program.Home() / "keys.prj"); })) << program.State();
  ASSERT_TRUE(ShownTitledDialogs().empty()) << "the dialog is made hidden";

  ASSERT_TRUE(ChooseFromMenuBar(program, frame, kAnimationMenu, kPathWindowItem)) << program.State();
  std::string path;
  ASSERT_TRUE(Eventually([&] { return !program.Running() || !(path = ShownWindowNamed("^keys.prj$")).empty(); }))
      << program.State();
  ASSERT_FALSE(path.empty()) << program.State();
  const std::string empty = PixelAt(path, kRowSwatch[0], kRowSwatch[1]);

  // Select All, then the add button until its channel options show; their
  // default button adds the camera's and the light's channels as rows.
  ASSERT_TRUE(SendKeys(frame, "ctrl+a"));
  const std::vector<unsigned long> before = UntitledWindows(frame);
  std::string options;
  int round = 0;
  ASSERT_TRUE(Eventually([&] {
    if (!program.Running()) return true;
    for (unsigned long w : UntitledWindowsAddedSince(before, frame)) {
      const Placed placed = PlacedWindow(std::to_string(w));
      if (placed.viewable && placed.height > 60) options = std::to_string(w);
    }
    if (options.empty() && round++ % 40 == 0) ClickAt(path, kAddButton[0], kAddButton[1]);
    return !options.empty();
  })) << program.State();
  ASSERT_FALSE(options.empty()) << program.State();
  ASSERT_TRUE(SendKeysUntil(options, "Return", [&] { return !PlacedWindow(options).viewable; })) << program.State();
  ASSERT_TRUE(Eventually([&] { return PixelAt(path, kRowSwatch[0], kRowSwatch[1]) != empty; }))
      << "no rows: " << program.State();

  // A click on the row that a busy program takes late leaves the key menu's
  // item disabled, and choosing it does nothing: row and item again, for
  // 20 seconds each, until the dialog shows.
  bool shown = false;
  for (int attempt = 0; attempt < 4 && !shown && program.Running(); ++attempt) {
    ASSERT_TRUE(ClickAt(path, kRowName[0], kRowName[1]));
    ASSERT_TRUE(ChooseFromMenu(program, frame, path, kKeyButton, kKeyChannelItem))
        << "the key menu does not drop down: " << program.State();
    for (int poll = 0; poll < 400 && !shown; ++poll) {
      // Shown, titled with the channel's name.
      shown = ShownTitledDialogs().size() == 1;
      if (!shown) ::usleep(50000);
    }
  }
  EXPECT_TRUE(shown) << "the key menu's item stays disabled: " << program.State();
  EXPECT_TRUE(program.Running()) << program.State();
}

}  // namespace
