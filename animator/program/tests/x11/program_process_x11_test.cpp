// What the display tests stand on: each test process's own display, and a
// program ended at once for the next start on its home.
#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool) would rename its names.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

// Another client's window on the display SUITE_TEST_DISPLAY names, titled
// as the program's main frame: a test on that display would take it for
// its program's.  Left unmapped, it takes no click of the display tests
// that run there.
TEST(ProgramProcessOnDisplay, TheProgramsMainFrameIsItsOwnWhateverTheSharedDisplayShows) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  const char* shared = std::getenv("SUITE_TEST_DISPLAY");
  Display* other = XOpenDisplay(shared);
  ASSERT_NE(other, nullptr) << shared;
  const Window decoy = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 200, 100, 0, 0, 0);
  XStoreName(other, decoy, "Tarnwell Animation System");
  XSync(other, False);

  ProgramProcess program;
  ASSERT_TRUE(program.Started());
  const std::string frame = program.MainFrame();
  ASSERT_FALSE(frame.empty()) << program.State();
  const std::string owner = CommandOutput("DISPLAY=" + std::string(TestDisplay()) + " xdotool getwindowpid " + frame +
                                          " 2>/dev/null");
  EXPECT_EQ(std::atoi(owner.c_str()), program.Pid()) << "window " << frame << " on " << TestDisplay();
  XCloseDisplay(other);
}

// Ended at once, the program holds its instance lock no longer: a program
// started next on the same home would otherwise hand it its work and quit.
TEST(ProgramProcessOnDisplay, EndNowReturnsWithTheInstanceLockFree) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  ASSERT_TRUE(program.Started());
  ASSERT_FALSE(program.MainFrame().empty()) << program.State();
  const int status = program.EndNow();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_FALSE(program.Running());
  int locks = 0;
  for (const auto& entry : fs::directory_iterator(program.Home() / "run")) {
    if (entry.path().extension() != ".lock") continue;
    ++locks;
    const int fd = ::open(entry.path().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0) << entry.path();
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << entry.path() << " is still held";
    ::close(fd);
  }
  EXPECT_EQ(locks, 1) << "the program's instance lock";
  // A second end finds it ended and gives the same status.
  EXPECT_EQ(program.EndNow(), status);
}

}  // namespace
