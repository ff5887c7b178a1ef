// The front end on a display (scripts/test.sh starts Xvfb and exports
// SUITE_TEST_DISPLAY): its main frame titled "Orvane Radeda" holds the
// 640 x 480 statistics window.
#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include "radeda_fixture.h"

namespace {

std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    ::pclose(pipe);
  }
  return text;
}

TEST_F(RadedaRunTest, OnADisplayTheWindowShows) {
  const char* display = std::getenv("SUITE_TEST_DISPLAY");
  if (!display) GTEST_SKIP() << "SUITE_TEST_DISPLAY is not set (scripts/test.sh starts Xvfb)";
  ::setenv("DISPLAY", display, 1);
  const pid_t pid = Start();
  std::string tree;
  const bool shown = WaitFor(
      [&] {
        tree = Output("xwininfo -root -tree 2>/dev/null");
        return tree.find("\"Orvane Radeda\"") != std::string::npos && tree.find(" 640x480+") != std::string::npos;
      },
      20);
  EXPECT_TRUE(shown) << tree << ReadFile(scratch_ + "stderr.txt");
  ::kill(pid, SIGTERM);
  const Run run = Wait(pid, 20);
  EXPECT_EQ(run.status, 0) << run.errors;
}

}  // namespace
