/*
 * Starts child programs with their standard output on a pipe, reads that output line by line, and
 * prepares separate folders and an environment for each. A FarmMachine from MakeFarmFolders or
 * MakeFarmMachine supplies the path and environment that a FarmProgram is started with.
 * WaitForLine moves pipe data through buffer_ into lines, and Saw searches only what it has
 * already moved. Wait reaps the child and sets exited_, after which neither Signal nor the
 * destructor sends it anything.
 */
#include "farm/manager/control/tests/support/farm_programs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "farm/slave_block/camera_block.h"
#include "farm/slave_block/tests/camera_block_test_ports.h"

namespace control_test {

namespace fs = std::filesystem;

FarmProgram::FarmProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env, const std::string& errorFile) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for " + program);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The pipe ends are close-on-exec, but the duplicate made as descriptor 1 is not, so the child
  // keeps only its standard output.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  if (!errorFile.empty())
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> pairs;
  for (const auto& [k, v] : env) pairs.push_back(k + "=" + v);
  // The child inherits nothing from this process's environment but PATH; everything else must be
  // in env.
  if (const char* path = std::getenv("PATH")) pairs.push_back(std::string("PATH=") + path);
  // Pointers are taken only once pairs is complete, because growing it would move the strings they
  // point into.
  std::vector<char*> envp;
  for (std::string& p : pairs) envp.push_back(p.data());
  envp.push_back(nullptr);
  const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  // The parent's write end is closed as well, or read would not report the end of the output when
  // the child exits.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  out_ = out[0];
  if (spawned != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + program);
  }
}

FarmProgram::~FarmProgram() {
  if (pid_ > 0 && !exited_) {
    ::kill(pid_, SIGKILL);
    // The killed child is still reaped, so that it does not stay behind as a zombie.
    Wait();
  }
  ::close(out_);
}

bool FarmProgram::WaitForLine(const std::string& start) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  for (;;) {
    // Whole lines left from an earlier call are used first. With "ready 1\nrea" buffered and
    // "ready" wanted, "ready 1" is taken and "rea" stays for the next call.
    for (std::size_t nl; (nl = buffer_.find('\n')) != std::string::npos;) {
      const std::string line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      lines.push_back(line);
      if (line.rfind(start, 0) == 0) return true;
    }
    // The two minutes cover the whole call: if lines without a match arrive for 90 seconds, the
    // next poll waits at most 30.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{out_, POLLIN, 0};
    if (::poll(&p, 1, int(left.count())) <= 0) return false;
    char chunk[512];
    const ssize_t n = ::read(out_, chunk, sizeof chunk);
    // At the end of the output, a last line without a line break stays in buffer_ and is not added
    // to lines.
    if (n <= 0) return false;
    buffer_.append(chunk, std::size_t(n));
  }
}

bool FarmProgram::Saw(const std::string& line) const {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

int FarmProgram::Wait() {
  int status = 0;
  if (pid_ > 0) ::waitpid(pid_, &status, 0);
  exited_ = true;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void FarmProgram::Signal(int signal) {
  // A reaped process number may be given to another process, so nothing is sent after Wait.
  if (pid_ > 0 && !exited_) ::kill(pid_, signal);
}

// Names are appended to root directly, so root must end with a slash: "/tmp/a/" gives
// "/tmp/a/home".
FarmMachine MakeFarmFolders(const std::string& root) {
  FarmMachine m;
  m.root = root;
  for (const char* sub : {"home", "config", "data", "cache"}) fs::create_directories(m.root + sub);
  m.env = {{"HOME", m.root + "home"},          {"XDG_CONFIG_HOME", m.root + "config"},
           {"XDG_DATA_HOME", m.root + "data"}, {"XDG_CACHE_HOME", m.root + "cache"}};
  m.port = slave_test::ReservedPort();
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // Copied into a string because setenv may invalidate the pointer from getenv.
  const std::string saved = config ? config : "";
  ::setenv("XDG_CONFIG_HOME", (m.root + "config").c_str(), 1);
  WriteSlavePort(m.port);
  ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  return m;
}

FarmMachine MakeFarmMachine(const std::string& root, const std::string& programName, const char* programPath,
                            const char* stubPath) {
  FarmMachine m = MakeFarmFolders(root);
  fs::create_directories(m.root + "programs");
  m.program = m.root + "programs/" + programName;
  // copy_file raises when the target exists, so each machine needs a root without earlier
  // programs.
  fs::copy_file(programPath, m.program);
  fs::copy_file(stubPath, m.root + "programs/Radeda");
  m.env["STUB_RADEDA_POLL_MS"] = "5";
  // CountedFrames reads this same path back; without the file it answers an empty list.
  m.env["STUB_RADEDA_COUNT_FILE"] = m.root + "count";
  return m;
}

std::vector<std::string> CountedFrames(const FarmMachine& m) {
  std::vector<std::string> frames;
  std::ifstream in(m.root + "count");
  for (std::string line; std::getline(in, line);) frames.push_back(line);
  return frames;
}

}  // namespace control_test
