// The layout-window program on the test display (scripts/test.sh starts
// Xvfb and exports SUITE_TEST_DISPLAY): xwininfo sees the window with its
// one-pixel border where the framework put it, and a click and a Tab sent
// by xdotool move the focus as the program logs it.
#include <gtest/gtest.h>

#include "framework/tests/x11/child_program.h"

#include <map>
#include <sstream>
#include <string>

namespace {

using x11_test::Child;
using x11_test::TestDisplay;

// "Name: value" lines of xwininfo's report.
std::map<std::string, std::string> Report(const std::string& xid) {
  Child xwininfo({"xwininfo", "-id", xid});
  std::map<std::string, std::string> fields;
  std::string text;
  xwininfo.Finish(text);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::size_t start = line.find_first_not_of(' ');
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    fields[line.substr(start, colon - start)] = value;
  }
  return fields;
}

TEST(LayoutWindowProgram, XwininfoSeesTheGeometryAndXdotoolMovesTheFocus) {
  ASSERT_NE(TestDisplay(), nullptr) << "SUITE_TEST_DISPLAY is not set: the X11 tests need the display that "
                                       "scripts/test.sh starts (Xvfb)";
  Child program({LAYOUT_WINDOW_PROGRAM});
  ASSERT_TRUE(program.Started());
  const std::string shown = program.ReadLine().value_or("");
  ASSERT_EQ(shown.rfind("window ", 0), 0u) << "the program showed no window: \"" << shown << "\"";
  const std::string xid = shown.substr(7);

  // MoveTo (10, 20) puts the border's corner at (9, 19); SetSize (100, 50)
  // makes 100 x 50 pixels inside a border of 1.
  std::map<std::string, std::string> report = Report(xid);
  EXPECT_EQ(report["Relative upper-left X"], "9");
  EXPECT_EQ(report["Relative upper-left Y"], "19");
  EXPECT_EQ(report["Width"], "100");
  EXPECT_EQ(report["Height"], "50");
  EXPECT_EQ(report["Border width"], "1");

  // The second view lies at 50..90 by 2..20 in the content, which starts 3
  // right of and 25 below the client's corner.
  Child xdotool({"xdotool", "mousemove", "--window", xid, "73", "36", "click", "1", "key", "Tab"});
  ASSERT_TRUE(xdotool.Started()) << "xdotool is missing";
  std::string ignored;
  EXPECT_TRUE(xdotool.Finish(ignored));
  EXPECT_EQ(program.ReadLine().value_or(""), "focus 2");
  EXPECT_EQ(program.ReadLine().value_or(""), "focus 1");

  Child escape({"xdotool", "key", "Escape"});
  EXPECT_TRUE(escape.Finish(ignored));
  std::string rest;
  EXPECT_TRUE(program.Finish(rest)) << rest;
}

}  // namespace
