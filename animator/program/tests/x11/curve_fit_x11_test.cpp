// Animation > Fit Curves on the test display: with every element selected it
// asks for the frames; a last frame past the project's brings up the number
// fields' alert over the question, whose Cancel ends both, and the program
// goes on and saves.  Fit Selected Keys on the value sheet's cells fits a
// sampled channel into keys, and Undo brings the samples back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "animator/program/tests/x11/program_process.h"
#include "animator/program/tests/x11/sampled_sheet.h"
#include "animator/program/tests/x11/saved_project.h"
#include "animator/scene/element_kind.h"

namespace {

using namespace program_test;

TEST(CurveFitOnDisplay, FitCurvesAsksForTheFramesAndALastFramePastTheProjectsAsksAgain) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  std::string window;
  StartNewProject(program, "fit.prj", window);
  if (::testing::Test::HasFatalFailure()) return;
  const fs::path project = program.Home() / "fit.prj";
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(project); })) << program.State();
  const std::string top = program.Window("^Top \\(fit.prj\\)$");
  ASSERT_FALSE(top.empty()) << program.State();
  ASSERT_TRUE(ClickAt(top, 200, 150));
  ASSERT_TRUE(SendKeys(top, "ctrl+a"));
  // The Animation menu on the main frame; Fit Curves is item 23.
  constexpr int kAnimationMenu[] = {440, 10};
  constexpr int kFitCurves[] = {470, 286};
  // Untitled windows besides those shown before the menu was chosen: the
  // question, then the alert over it.
  const std::vector<unsigned long> before = UntitledWindows(window);
  auto added = [&] { return UntitledWindowsAddedSince(before, window); };
  std::vector<unsigned long> question;
  int round = 0;
  ASSERT_TRUE(Eventually([&] {
    if (round++ % 40 == 0) {
      ClickAt(window, kAnimationMenu[0], kAnimationMenu[1]);
      ::usleep(300000);
      ClickAt(window, kFitCurves[0], kFitCurves[1]);
    }
    // The menu's own drop-down is untitled too: the question is the
    // window about the dialog's size (280 by 130 inside its frame).
    question.clear();
    for (unsigned long w : added()) {
      const auto [width, height] = WindowSize(std::to_string(w));
      if (width >= 270 && width <= 320 && height >= 120 && height <= 180) question.push_back(w);
    }
    return !program.Running() || question.size() == 1;
  })) << question.size() << " " << program.State();
  ASSERT_TRUE(program.Running()) << program.State();
  const std::string dialog = std::to_string(question.front());
  const std::string type = "DISPLAY=" + std::string(TestDisplay()) + " xdotool type --window " + dialog +
                           " 2000000000 2>/dev/null";
  ASSERT_TRUE(SendKeys(dialog, "Tab ctrl+a"));
  ASSERT_EQ(std::system(type.c_str()), 0);
  ASSERT_TRUE(SendKeys(dialog, "Return"));
  std::vector<unsigned long> shown;
  EXPECT_TRUE(Eventually([&] { return (shown = added()).size() == 2; }))
      << "the range alert over the question: " << shown.size() << " " << program.State();
  for (unsigned long w : shown)
    if (w != question.front()) SendKeys(std::to_string(w), "Escape");
  EXPECT_TRUE(Eventually([&] { return added().empty(); })) << program.State();
  const FileStamp saved = Stamp(project);
  EXPECT_TRUE(SendKeysUntil(top, "ctrl+s", [&] { return !program.Running() || Rewritten(project, saved); }));
  EXPECT_TRUE(program.Running()) << program.State();
  EXPECT_TRUE(Eventually([&] { return HoldsWholeChunks(project); }));
}

// A project whose light carries a sampled channel (one frame key per frame,
// as motion from a simulation comes) opens; the layout window's third column
// shows Frame Values with every element's rows open, the cells of one frame
// of the light's folder rows are selected, and Animation > Fit Selected
// Keys, accepted with its tolerance of 1, fits the samples into a few keys:
// saved and read back by the program's reader, the channel holds them in
// place of its frame keys.  Undo brings every frame key back.
TEST(CurveFitOnDisplay, FitSelectedKeysOnTheSheetFitsASampledChannelAndUndoBringsTheSamplesBack) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  SampledSheet sheet;
  OpenSampledSheet("sheet.prj", &sheet);
  if (::testing::Test::HasFatalFailure()) return;
  ProgramProcess& program = *sheet.program;
  const std::string& frame = sheet.frame;
  const int channel = sheet.channel;
  const saved_project::ChannelCounts& sampled = sheet.sampled;
  // One frame of the light's folder rows, from Transform down to Glow.
  DragOnSheet(sheet.layout, kSheetColumn, kTransformRow, kSheetColumn, kGlowRow);
  if (::testing::Test::HasFatalFailure()) return;

  // Animation > Fit Selected Keys (item 22) asks for the frames and the
  // tolerance; Return takes what it offers.
  constexpr int kAnimationMenu[] = {440, 10}, kFitSelectedKeys[] = {470, 272};
  const std::vector<unsigned long> before = UntitledWindows(frame);
  ASSERT_TRUE(ChooseFromMenuBar(program, frame, kAnimationMenu, kFitSelectedKeys)) << program.State();
  std::vector<unsigned long> question;
  ASSERT_TRUE(Eventually(
      [&] { return !program.Running() || !(question = UntitledWindowsAddedSince(before, frame)).empty(); }))
      << program.State();
  const std::string dialog = std::to_string(question.front());
  EXPECT_TRUE(SendKeysUntil(dialog, "Return", [&] { return !program.Running() || !PlacedWindow(dialog).viewable; }))
      << program.State();
  const auto saved = [&] { return SavedCounts(program, sheet); };
  const saved_project::ChannelCounts fitted = saved();
  EXPECT_GE(fitted.keys, 2) << "channel " << channel;
  EXPECT_LT(fitted.keys, sampled.frameKeys / 2) << "a few keys reproduce the sine within 1";
  EXPECT_LE(fitted.frameKeys, 1) << "the frame keys from the selected frame on gave way to the keys";

  // Edit > Undo.
  constexpr int kEditMenu[] = {57, 10}, kUndo[] = {70, 27};
  ASSERT_TRUE(ChooseFromMenuBar(program, frame, kEditMenu, kUndo)) << program.State();
  const saved_project::ChannelCounts undone = saved();
  EXPECT_EQ(undone.frameKeys, sampled.frameKeys);
  EXPECT_EQ(undone.keys, sampled.keys);
  EXPECT_TRUE(program.Running()) << program.State();
}

}  // namespace
