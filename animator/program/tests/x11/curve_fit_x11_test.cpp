// Animation > Fit Curves on the test display: with every element selected it
// asks for the frames; a last frame past the project's brings up the number
// fields' alert over the question, whose Cancel ends both, and the program
// goes on and saves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "animator/program/tests/x11/program_process.h"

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
  auto added = [&] {
    std::vector<unsigned long> out;
    for (unsigned long w : UntitledWindows(window))
      if (std::find(before.begin(), before.end(), w) == before.end()) out.push_back(w);
    return out;
  };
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

}  // namespace
