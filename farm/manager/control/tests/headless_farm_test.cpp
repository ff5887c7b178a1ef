// The manager program run without a window against two slave programs, each
// process in folders, environment and ports of its own, with the stand-in
// front end counting the frames it renders.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

#include "base/fourcc.h"
#include "farm/manager/control/tests/control_test_support.h"
#include "farm/manager/net_socket.h"
#include "farm/slave_block/camera_block.h"
#include "farm/slave_block/tests/camera_block_test_ports.h"

namespace {

using namespace control_test;
namespace fs = std::filesystem;

// A program with its own environment, its output read line by line.
class Process {
 public:
  Process(const std::string& program, const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
    int out[2];
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> pairs;
    for (const auto& [k, v] : env) pairs.push_back(k + "=" + v);
    if (const char* path = std::getenv("PATH")) pairs.push_back(std::string("PATH=") + path);
    std::vector<char*> envp;
    for (std::string& p : pairs) envp.push_back(p.data());
    envp.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    out_ = out[0];
  }
  ~Process() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    ::close(out_);
  }
  // Reads lines until one begins with the text; false at the end of the
  // output or after two minutes without it.
  bool WaitForLine(const std::string& start) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (;;) {
      for (std::size_t nl; (nl = buffer_.find('\n')) != std::string::npos;) {
        const std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        lines.push_back(line);
        if (line.rfind(start, 0) == 0) return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, int(left.count())) <= 0) return false;
      char chunk[512];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, std::size_t(n));
    }
  }
  bool Saw(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void Signal(int s) { ::kill(pid_, s); }
  std::vector<std::string> lines;

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool exited_ = false;
  std::string buffer_;
};

class HeadlessFarmTest : public ControlTest {
 protected:
  // A machine: its folders, its program beside the stand-in front end, and
  // a port (for a slave, where it listens; for the manager, its block's key).
  struct Machine {
    std::string root;
    std::string program;
    std::uint16_t port = 0;
    std::map<std::string, std::string> env;
  };
  Machine MakeMachine(const std::string& name, const std::string& programName, const char* programPath) {
    Machine m;
    m.root = scratch + name + "/";
    fs::create_directories(m.root + "programs");
    fs::create_directories(m.root + "config");
    fs::create_directories(m.root + "data");
    m.program = m.root + "programs/" + programName;
    fs::copy_file(programPath, m.program);
    fs::copy_file(STUB_RADEDA_PATH, m.root + "programs/Radeda");
    m.env = {{"HOME", m.root + "home"},          {"XDG_CONFIG_HOME", m.root + "config"},
             {"XDG_DATA_HOME", m.root + "data"}, {"XDG_CACHE_HOME", m.root + "cache"},
             {"STUB_RADEDA_POLL_MS", "5"},       {"STUB_RADEDA_COUNT_FILE", m.root + "count"}};
    m.port = FreePort();
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    ::setenv("XDG_CONFIG_HOME", (m.root + "config").c_str(), 1);
    WriteSlavePort(m.port);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    return m;
  }
  std::uint16_t FreePort() {
    for (;;) {
      Net_Socket probe;
      probe.Listen(Net_Address(0, 0));
      const std::uint16_t port = probe.LocalAddress().port;
      probe.Close();
      if (!slave_test::BlockInUse(port) && std::find(ports_.begin(), ports_.end(), port) == ports_.end()) {
        ports_.push_back(port);
        return port;
      }
    }
  }
  std::vector<std::string> Counted(const Machine& m) {
    std::vector<std::string> frames;
    std::ifstream in(m.root + "count");
    for (std::string line; std::getline(in, line);) frames.push_back(line);
    return frames;
  }

 private:
  std::vector<std::uint16_t> ports_;
};

TEST_F(HeadlessFarmTest, ThreeFramesOnTheLocalSlaveAndTwoSlavesBecomeNumberedCopies) {
  Machine manager = MakeMachine("manager", "Kestrova", KESTROVA_PATH);
  Machine s1 = MakeMachine("slave1", "Kestrova Slave", SLAVE_PROGRAM_PATH);
  Machine s2 = MakeMachine("slave2", "Kestrova Slave", SLAVE_PROGRAM_PATH);
  // The job goes into the manager's job folder.
  ::setenv("XDG_DATA_HOME", (manager.root + "data").c_str(), 1);
  const std::string job = Publish("Shot", 3, Atlas::MakeFourCC("PNGf"), "Shot.png");

  Process slave1(s1.program, {"--headless"}, s1.env);
  Process slave2(s2.program, {"--headless"}, s2.env);
  ASSERT_TRUE(slave1.WaitForLine("Status:  Waiting"));
  ASSERT_TRUE(slave2.WaitForLine("Status:  Waiting"));
  const std::string a1 = "127.0.0.1:" + std::to_string(s1.port), a2 = "127.0.0.1:" + std::to_string(s2.port);
  Process kestrova(manager.program, {"--headless", "--add-slave", a1, "--add-slave", a2}, manager.env);
  ASSERT_TRUE(kestrova.WaitForLine("Finished stitching job Shot"));
  kestrova.Signal(SIGTERM);
  EXPECT_EQ(kestrova.Wait(), 0);

  EXPECT_TRUE(kestrova.Saw("Started stitching job Shot"));
  std::vector<std::string> finished;
  for (const std::string& line : kestrova.lines)
    if (line.find(" finished rendering frame ") != std::string::npos) finished.push_back(line);
  EXPECT_EQ(finished.size(), 3u);
  for (const std::string& line : finished) {
    const bool known = line.rfind("Slave local ", 0) == 0 || line.rfind("Slave " + a1 + " ", 0) == 0 ||
                       line.rfind("Slave " + a2 + " ", 0) == 0;
    EXPECT_TRUE(known) << line;
    EXPECT_NE(line.find(" of job Shot"), std::string::npos);
  }
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(ReadText(scratch + "out/Shot_000" + std::to_string(n) + ".png"), "STUB IMAGE frame " + std::to_string(n));
  EXPECT_FALSE(fs::exists(manager.root + "data/Orvane/Kestrova Jobs/" + job));
  // Every frame was rendered once, somewhere.
  std::vector<std::string> all;
  for (const Machine* m : {&manager, &s1, &s2}) {
    const std::vector<std::string> c = Counted(*m);
    all.insert(all.end(), c.begin(), c.end());
  }
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<std::string>{"1", "2", "3"}));
  slave1.Signal(SIGTERM);
  slave2.Signal(SIGTERM);
  EXPECT_EQ(slave1.Wait(), 0);
  EXPECT_EQ(slave2.Wait(), 0);
}

TEST_F(HeadlessFarmTest, AJobWithAMissingInputStopsWhileBothSlavesFinishTheNextJob) {
  Machine manager = MakeMachine("manager", "Kestrova", KESTROVA_PATH);
  Machine s1 = MakeMachine("slave1", "Kestrova Slave", SLAVE_PROGRAM_PATH);
  Machine s2 = MakeMachine("slave2", "Kestrova Slave", SLAVE_PROGRAM_PATH);
  ::setenv("XDG_DATA_HOME", (manager.root + "data").c_str(), 1);
  const std::uint32_t png = Atlas::MakeFourCC("PNGf");
  const std::string broken = Publish("Broken", 2, png, "Broken.png", false, false, 2);
  Publish("Shot", 4, png, "Shot.png");
  // The local slave is disabled in the manager's preferences: only the two slaves render.
  const std::string prefs = manager.root + "config/Kestrova/Preferences/";
  fs::create_directories(prefs);
  std::ofstream(prefs + "KestrovaPrefs", std::ios::binary).write("\0\0\0\2\0\0\0", 7);

  Process slave1(s1.program, {"--headless"}, s1.env);
  Process slave2(s2.program, {"--headless"}, s2.env);
  ASSERT_TRUE(slave1.WaitForLine("Status:  Waiting"));
  ASSERT_TRUE(slave2.WaitForLine("Status:  Waiting"));
  const std::string a1 = "127.0.0.1:" + std::to_string(s1.port), a2 = "127.0.0.1:" + std::to_string(s2.port);
  Process kestrova(manager.program, {"--headless", "--add-slave", a1, "--add-slave", a2}, manager.env);
  const bool finished = kestrova.WaitForLine("Finished stitching job Shot");
  kestrova.Signal(SIGINT);
  EXPECT_EQ(kestrova.Wait(), 0);
  ASSERT_TRUE(finished);

  EXPECT_TRUE(kestrova.Saw("An error was encountered in job Broken: The input file " + scratch + "gone.prj is missing"));
  for (const std::string& line : kestrova.lines) EXPECT_EQ(line.find("error was encountered at slave"), std::string::npos) << line;
  for (const std::string& address : {a1, a2}) {
    bool finishedShot = false;
    for (const std::string& line : kestrova.lines)
      finishedShot = finishedShot || (line.rfind("Slave " + address + " finished rendering frame ", 0) == 0 &&
                                      line.find(" of job Shot") != std::string::npos);
    EXPECT_TRUE(finishedShot) << address;
  }
  EXPECT_FALSE(kestrova.Saw("Started stitching job Broken"));
  EXPECT_TRUE(fs::exists(manager.root + "data/Orvane/Kestrova Jobs/" + broken));
  EXPECT_TRUE(Counted(manager).empty());
  // The preferences were saved at the end: the local slave stays disabled, the slaves are listed.
  const std::string saved = ReadText(prefs + "KestrovaPrefs");
  EXPECT_EQ(saved.substr(0, 7), std::string("\0\0\0\2\0\0\2", 7));
  EXPECT_NE(saved.find(a1), std::string::npos);
  slave1.Signal(SIGTERM);
  slave2.Signal(SIGTERM);
}

}  // namespace
