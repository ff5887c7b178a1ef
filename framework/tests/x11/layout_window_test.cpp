// The layout-window program on the test display (scripts/test.sh starts
// Xvfb and exports SUITE_TEST_DISPLAY): xwininfo sees the window with its
// one-pixel border where the framework put it, and a click and a Tab sent
// by xdotool move the focus as the program logs it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

const char* TestDisplay() { return std::getenv("SUITE_TEST_DISPLAY"); }

// A program on the test display with its standard output read line by line.
class Child {
 public:
  explicit Child(std::vector<std::string> args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::vector<char*> env;
    std::string display = std::string("DISPLAY=") + TestDisplay();
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.push_back(*e);
    env.push_back(display.data());
    env.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
  }
  ~Child() {
    if (pid_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return pid_ != 0; }
  // The next line of output; none when none comes within the time.
  std::optional<std::string> ReadLine(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      if (std::size_t nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, int(left.count())) <= 0) return std::nullopt;
      char chunk[256];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, std::size_t(n));
    }
  }
  // The rest of the output once the program ended, and whether it ended well.
  bool Finish(std::string& rest) {
    while (std::optional<std::string> line = ReadLine(10000)) rest += *line + "\n";
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t pid_ = 0;
  int out_ = -1;
  std::string buffer_;
};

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
  const std::string shown = program.ReadLine(20000).value_or("");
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
  EXPECT_EQ(program.ReadLine(10000).value_or(""), "focus 2");
  EXPECT_EQ(program.ReadLine(10000).value_or(""), "focus 1");

  Child escape({"xdotool", "key", "Escape"});
  EXPECT_TRUE(escape.Finish(ignored));
  std::string rest;
  EXPECT_TRUE(program.Finish(rest)) << rest;
}

}  // namespace
