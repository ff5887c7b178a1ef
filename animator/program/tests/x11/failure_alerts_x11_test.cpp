// Questions and failures of the libraries below the shell, as a user meets
// them on the test display: in the program's own alerts, not answered or
// written to standard error unseen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

// The project's bytes with its element order form emptied: a FORM that holds
// its type and nothing else.
std::string WithEmptyElementOrder(const std::string& bytes) {
  for (const TopChunk& chunk : TopChunks(bytes))
    if (chunk.id == "ulst")
      return bytes.substr(0, chunk.position) + std::string("FORM\0\0\0\4ulst", 12) +
             bytes.substr(chunk.position + 8 + chunk.size);
  return {};
}

// The reader meets the empty form and asks whether to go on: the question
// shows in the program's yes/no alert, and its default button opens the
// project.
TEST(FailureAlertsOnDisplay, AnEmptyFormInAProjectAsksInTheYesNoAlertWhetherToGoOnReading) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess first;
  std::string window;
  StartNewProject(first, "order.prj", window);
  if (::testing::Test::HasFatalFailure()) return;
  const fs::path project = first.Home() / "order.prj";
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(project); })) << first.State();
  ASSERT_TRUE(SendKeysUntil(window, "ctrl+q", [&] { return !first.Running(); })) << first.State();
  const std::string damaged = WithEmptyElementOrder(FileBytes(project));
  ASSERT_FALSE(damaged.empty()) << "the saved project holds no element order";

  ProgramProcess second({"order.prj"}, {{"order.prj", damaged}});
  const std::string frame = second.MainFrame();
  ASSERT_FALSE(frame.empty()) << second.State();
  std::string alert, question;
  ASSERT_TRUE(Eventually([&] {
    for (unsigned long w : UntitledWindows(frame))
      if (const std::string text = DescriptionOf(std::to_string(w)); !text.empty()) {
        alert = std::to_string(w);
        question = text;
      }
    return !second.Running() || !alert.empty();
  })) << "no alert asked; " << second.State();
  // Drawn, not only made: the message item holds the question's smoothed
  // text (a fresh window shows two or three colours there).
  EXPECT_TRUE(Eventually([&] { return !second.Running() || ColoursIn(alert, 60, 14, 286, 52) > 20; }))
      << second.State();
  // The chunk and form it names are those read before the empty one.
  EXPECT_EQ(question.rfind("Nothing follows the chunk \"", 0), 0u) << question;
  EXPECT_TRUE(question.ends_with("in this document. Go on reading it?")) << question;
  EXPECT_TRUE(SendKeysUntil(alert, "Return", [&] { return !second.Running() || !PlacedWindow(alert).viewable; }))
      << second.State();
  EXPECT_FALSE(second.Window("^Top \\(order.prj\\)$").empty()) << second.State();
}

}  // namespace
