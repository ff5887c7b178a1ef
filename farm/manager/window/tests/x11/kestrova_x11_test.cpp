// The manager on a display (scripts/test.sh starts Xvfb and exports
// SUITE_TEST_DISPLAY): its main frame "Tarnwell Kestrova" holds the
// 740 x 520 window; SIGTERM quits with the preferences saved.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "framework/tests/x11/child_program.h"

namespace {

// The tree below the main frame of the process, named as the manager's
// is; empty while it has none.  Other programs on the display may show a
// frame of that name.
std::string FrameTree(pid_t pid) {
  x11_test::Child search({"xdotool", "search", "--all", "--pid", std::to_string(pid), "--name", "^Tarnwell Kestrova$"});
  std::string ids;
  search.Finish(ids);
  const std::string frame = ids.substr(0, ids.find('\n'));
  if (frame.empty()) return "";
  x11_test::Child xwininfo({"xwininfo", "-id", frame, "-tree"});
  std::string text;
  xwininfo.Finish(text);
  return text;
}

bool WaitFor(const std::function<bool()>& done, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return done();
}

TEST(KestrovaOnADisplay, TheWindowShowsAndSigtermQuits) {
  const char* display = x11_test::TestDisplay();
  if (!display) GTEST_SKIP() << "SUITE_TEST_DISPLAY is not set (scripts/test.sh starts Xvfb)";
  ::setenv("DISPLAY", display, 1);
  char* argv[] = {const_cast<char*>(KESTROVA_PATH), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, KESTROVA_PATH, nullptr, nullptr, argv, environ), 0);
  std::string tree;
  const bool shown = WaitFor(
      [&] {
        tree = FrameTree(pid);
        return tree.find(" 740x520+") != std::string::npos;
      },
      30);
  EXPECT_TRUE(shown) << tree;
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const char* config = std::getenv("XDG_CONFIG_HOME");
  ASSERT_NE(config, nullptr);
  EXPECT_TRUE(std::filesystem::exists(std::string(config) + "/Kestrova/Preferences/KestrovaPrefs"));
}

}  // namespace
