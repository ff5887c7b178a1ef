#pragma once
// A program on the test display (scripts/test.sh starts Xvfb and exports
// SUITE_TEST_DISPLAY) with its standard output read line by line.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace x11_test {

inline const char* TestDisplay() { return std::getenv("SUITE_TEST_DISPLAY"); }

// How long a test waits for a line it expects before it calls the program
// hung: the tests wait for what the program says, and this guard lies far
// beyond what the slowest loaded machine needs (and below ctest's limit).
inline constexpr int kPatienceMs = 240000;

// Whether `done` came true within the time, asked again every 20 ms: the
// tests wait for an effect they can see, not for a time they guess.
template <class Done>
bool PollUntil(Done done, int ms = kPatienceMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    usleep(20000);
  }
}

class Child {
 public:
  // With `withErrors` the program's standard error joins its output.
  explicit Child(std::vector<std::string> args, bool withErrors = false) {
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
    if (withErrors) posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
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
  // The next line of output; none at the end of the output or when none
  // comes within the time.
  std::optional<std::string> ReadLine(int ms = kPatienceMs) {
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
      const int ready = poll(&p, 1, int(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return std::nullopt;
      char chunk[256];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ended_ = true;
        return std::nullopt;
      }
      buffer_.append(chunk, std::size_t(n));
    }
  }
  // The rest of the output once the program ended (its output closed), and
  // whether it ended well.
  bool Finish(std::string& rest) { return ExitStatus(rest) == 0; }
  // The rest of the output and the exit status once the program ended; -1
  // when it did not exit by itself.
  int ExitStatus(std::string& rest) {
    while (std::optional<std::string> line = ReadLine()) rest += *line + "\n";
    // A program that neither ended nor spoke in all that time hangs.
    if (!ended_) kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Whether the program ended within the time (its status then kept for
  // EndedStatus).
  bool EndsWithin(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
      }
      usleep(10000);
    }
    return false;
  }
  int EndedStatus() const { return exitStatus_; }

 private:
  pid_t pid_ = 0;
  int out_ = -1;
  int exitStatus_ = -1;
  std::string buffer_;
  bool ended_ = false;
};

// A tool's output once it ended.
inline std::string RunTool(std::vector<std::string> args) {
  Child c(std::move(args));
  std::string out;
  c.Finish(out);
  return out;
}

// The ids xdotool finds for a window name (a regular expression).
inline std::vector<std::string> FindWindows(const std::string& name, bool visibleOnly) {
  std::vector<std::string> args = {"xdotool", "search"};
  if (visibleOnly) args.push_back("--onlyvisible");
  args.insert(args.end(), {"--name", name});
  std::istringstream lines(RunTool(args));
  std::vector<std::string> ids;
  for (std::string id; std::getline(lines, id);)
    if (!id.empty()) ids.push_back(id);
  return ids;
}

// The first shown window of a name; empty when none shows before the
// patience runs out.
inline std::string WaitForWindow(const std::string& name) {
  std::string id;
  PollUntil([&] {
    std::vector<std::string> ids = FindWindows(name, true);
    if (!ids.empty()) id = ids.front();
    return !id.empty();
  });
  return id;
}

}  // namespace x11_test
