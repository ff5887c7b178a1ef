// Every test process drives its programs on an X server of its own.  The
// windows the tests find by title, the places they click, the pixels they
// read, the pointer, the keyboard's lock state and the clipboard all belong
// to a display: test cases run side by side on one display would find and
// drive each other's programs.  SUITE_TEST_DISPLAY (scripts/test.sh exports
// it) only says that a display can be had; without it the tests are skipped.
#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool) would rename its names.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "animator/program/tests/x11/program_process.h"

extern char** environ;

namespace program_test {

namespace {

// The screen scripts/test.sh gives its display.
constexpr const char* kScreen = "1280x1024x24";
// The descriptor on which the server says its display number once it takes
// connections.
constexpr int kReadyDescriptor = 3;

class OwnDisplay : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!std::getenv("SUITE_TEST_DISPLAY")) GTEST_SKIP() << "no test display";
    const std::string failure = Start();
    ASSERT_TRUE(failure.empty()) << "no X server of the test's own (Xvfb): " << failure;
  }
  void TearDown() override {
    if (held_) XCloseDisplay(held_);
    held_ = nullptr;
    if (pid_ <= 0) return;
    // Ended by SIGTERM, the server removes its lock file and socket.
    ::kill(pid_, SIGTERM);
    while (::waitpid(pid_, nullptr, 0) == -1 && errno == EINTR) {
    }
    pid_ = 0;
  }
  const char* Name() const { return name_.empty() ? nullptr : name_.c_str(); }

 private:
  // Empty once the server takes connections, else why not.
  std::string Start() {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return "no pipe";
    // Away from the number the child's copy gets, so that the copy is one
    // the server keeps.
    const int write = ::fcntl(ready[1], F_DUPFD_CLOEXEC, kReadyDescriptor + 1);
    ::close(ready[1]);
    const std::string log = (std::filesystem::temp_directory_path() / "own-display.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_adddup2(&actions, write, kReadyDescriptor);
    const std::string fd = std::to_string(kReadyDescriptor);
    // The server takes the first display number free on the machine.  It
    // ends when its last client goes: the connection held here keeps it
    // for the test process's life, and no server outlives a test process
    // that was killed or aborted before its tear-down.
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-terminate", "-screen", "0", kScreen,
                          "-nolisten", "tcp", nullptr};
    const bool spawned = write >= 0 && ::posix_spawnp(&pid_, argv[0], &actions, nullptr,
                                                      const_cast<char* const*>(argv), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (write >= 0) ::close(write);
    std::string number;
    // Until the number's line, or the end the server's exit makes.
    for (char c = 0; spawned;) {
      const ssize_t n = ::read(ready[0], &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n != 1 || c == '\n') break;
      number += c;
    }
    ::close(ready[0]);
    if (!spawned) {
      pid_ = 0;
      return "Xvfb could not be started";
    }
    if (number.empty()) {
      TearDown();
      std::ifstream in(log);
      return "Xvfb ended: " + std::string(std::istreambuf_iterator<char>(in), {});
    }
    name_ = ":" + number;
    held_ = XOpenDisplay(name_.c_str());
    if (!held_) {
      TearDown();
      const std::string failure = "its display " + name_ + " took no connection";
      name_.clear();
      return failure;
    }
    return {};
  }

  pid_t pid_ = 0;
  std::string name_;
  Display* held_ = nullptr;
};

OwnDisplay* const kOwnDisplay = [] {
  auto* display = new OwnDisplay;
  ::testing::AddGlobalTestEnvironment(display);
  return display;
}();

}  // namespace

const char* TestDisplay() { return kOwnDisplay->Name(); }

}  // namespace program_test
