// The slave program run without a window: port setting, the lines it
// writes, refusals at start-up and quitting on SIGTERM.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/files/fs_folders.h"
#include "farm/manager/net_socket.h"
#include "base/byte_order.h"
#include "base/files/process_info.h"
#include "base/files/strm_file_stream.h"
#include "base/fourcc.h"
#include "farm/manager/control_file_table.h"
#include "farm/manager/rcp_render_control.h"
#include "farm/manager/rm_render_master.h"
#include "farm/slave_block/camera_block.h"
#include "farm/slave_block/tests/camera_block_test_ports.h"
#include "slave_test_jobs.h"

// Runs copies of the slave program as child processes and judges them by exit code, output lines,
// stored port bytes and the state of the camera block. The fixture gives every test a scratch home
// with its own copy of the program; tests that need a known port write the port file before the
// slave starts. Child holds the process and its two pipes, and its reads block, so tests wait on
// output or on exit and not on time.
extern char** environ;

namespace {

using namespace slave_test_jobs;

namespace fs = std::filesystem;

// A child process with its standard output and error on pipes.
class Child {
 public:
  Child(const std::string& program, const std::vector<std::string>& args) {
    int out[2], err[2];
    // Close-on-exec keeps the child from inheriting the four pipe ends under their own numbers;
    // the copies made on 1 and 2 below don't carry the flag and stay open. The parent then closes
    // its write ends, since a read here could otherwise never reach end of file.
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~Child() {
    // A child that was already waited for is not signalled, as its process number may belong to
    // another process by then. One that was killed but not yet waited for still holds its number,
    // so a second kill does no harm.
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    ::close(out_);
    ::close(err_);
  }
  // Reads standard output until a line equals `line` or the child closes it.
  bool WaitForLine(const std::string& line) {
    // Complete lines are taken from the buffer before the pipe is read again, so text that arrived
    // behind a matching line stays for the next call. A line split over two reads is joined in
    // buffer_.
    for (;;) {
      for (std::size_t nl; (nl = buffer_.find('\n')) != std::string::npos;) {
        const std::string got = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        lines.push_back(got);
        if (got == line) return true;
      }
      char chunk[512];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, std::size_t(n));
    }
  }
  std::string Errors() {
    std::string all;
    char chunk[512];
    // Reads to end of file, so it returns once the child has exited or closed its standard error;
    // calling it on a running slave would block.
    for (ssize_t n; (n = ::read(err_, chunk, sizeof chunk)) > 0;) all.append(chunk, std::size_t(n));
    return all;
  }
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exited_ = true;
    // A child ended by a signal gives -1, which no exit code can equal, so a test that expects 0
    // also proves the program quit by itself.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void Signal(int s) { ::kill(pid_, s); }
  std::vector<std::string> lines;

 private:
  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  bool exited_ = false;
  std::string buffer_;
};

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class SlaveProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = MakeScratchHome("prog");
    ASSERT_FALSE(scratch_.empty());
    fs::create_directories(scratch_ + "programs");
    program_ = scratch_ + "programs/Kestrova Slave";
    fs::copy_file(SLAVE_PROGRAM_PATH, program_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
  }
  std::string PrefsPath() {
    // The search by name leaves open in which folder under the home the program keeps its
    // preferences; an empty answer means no such file.
    for (const auto& e : fs::recursive_directory_iterator(scratch_ + "home"))
      if (e.path().filename() == "KestrovaSlavePrefs") return e.path().string();
    return "";
  }
  std::string scratch_;
  std::string program_;
};

TEST_F(SlaveProgramTest, SetPortStoresOnlyPortsFrom1024To65535) {
  struct Case {
    const char* text;
    int exit;
    std::vector<std::uint8_t> stored;  // empty: nothing stored
  };
  // The last two stored bytes are the port, high byte first: 0x04 0x00 is 4 * 256 = 1024.
  const Case cases[] = {{"1023", 1, {}}, {"65536", 1, {}}, {"x", 1, {}},
                        {"1024", 0, {0, 0, 0, 1, 0x04, 0x00}}, {"65535", 0, {0, 0, 0, 1, 0xFF, 0xFF}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string before = PrefsPath();
    // A refused port must leave the file as it was, whether that is absent or holding an earlier
    // port, so the bytes from before the run are kept for comparison.
    const std::vector<std::uint8_t> old = before.empty() ? std::vector<std::uint8_t>{} : ReadBytes(before);
    Child child(program_, {"--set-port", c.text});
    EXPECT_EQ(child.Wait(), c.exit);
    if (c.stored.empty()) {
      EXPECT_NE(child.Errors().find("Invalid Port Number!"), std::string::npos);
      EXPECT_EQ(PrefsPath().empty() ? std::vector<std::uint8_t>{} : ReadBytes(PrefsPath()), old);
    } else {
      EXPECT_EQ(ReadBytes(PrefsPath()), c.stored);
    }
  }
}

TEST_F(SlaveProgramTest, AHeadlessSlaveShowsItsLinesRefusesASecondStartAndQuitsOnSigterm) {
  const std::uint16_t port = slave_test::ReservedPort();
  WriteSlavePort(port);
  Child slave(program_, {"--headless"});
  ASSERT_TRUE(slave.WaitForLine("Status:  Waiting")) << slave.Errors();
  ASSERT_FALSE(slave.lines.empty());
  EXPECT_EQ(slave.lines[0].rfind("Slave:  ", 0), 0u);
  EXPECT_NE(slave.lines[0].find(":" + std::to_string(port)), std::string::npos);

  {
    Child second(program_, {"--headless"});
    // The first slave is still running and both read the same port file, so the second one finds
    // the port taken and must exit by itself.
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_NE(second.Errors().find("already in use"), std::string::npos);
  }
  {
    class Quiet : public RCP_RenderControl {
     public:
      using RCP_RenderControl::RCP_RenderControl;
      void TransferProgress(const std::string&, bool, std::uint32_t, std::uint32_t) override {}
    } master(Net_Address(kNetLoopback, port));
    master.Acquire("JobA 20261218000000", "JobA");
    ASSERT_TRUE(slave.WaitForLine("Status:  Acquired by a master"));
    EXPECT_NE(std::find(slave.lines.begin(), slave.lines.end(), "Job:  JobA"), slave.lines.end());
    master.Release();
    ASSERT_TRUE(slave.WaitForLine("Status:  Released from last master"));
  }
  slave.Signal(SIGTERM);
  EXPECT_EQ(slave.Wait(), 0);
  // Opened after the exit, the block shows whether the program cleared its attached mark on the
  // way out.
  Rs_CameraBlock block;
  Rs_CameraBlock_Open(block);
  EXPECT_FALSE(Rs_CameraBlock_IsSlaveAttached(block));
}

TEST_F(SlaveProgramTest, ASlaveDoesNotStartWhileTheFrontEndRuns) {
  WriteSlavePort(slave_test::ReservedPort());
  fs::copy_file(STUB_RADEDA_PATH, scratch_ + "programs/Radeda");
  ::setenv("STUB_RADEDA_IDLE_MS", "20000", 1);
  Child frontEnd(scratch_ + "programs/Radeda", {});
  // posix_spawn returns once the stand-in's program runs: the check needs only its process.
  Child slave(program_, {"--headless"});
  EXPECT_EQ(slave.Wait(), 1);
  EXPECT_NE(slave.Errors().find("Please quit Radeda before start Slave"), std::string::npos);
  ::unsetenv("STUB_RADEDA_IDLE_MS");
}

struct LastOutcome : Rm_MainEventHandler {
  void HandleSlaveBusy(Rm_MainEventSlaveBusy&) override { last = "Busy"; }
  void HandleFile(Rm_MainEventFile&) override {}
  void HandleError(Rm_MainEventError& e) override { last = "Error " + e.text; }
  void HandleRendering(Rm_MainEventRendering& e) override { last = "Rendering " + std::to_string(e.progress); }
  void HandleIdle(Rm_MainEventIdle&) override { last = "Idle"; }
  std::string last;
};

TEST_F(SlaveProgramTest, ASlaveKilledWhilePolledEndsTheFrameWithAnError) {
  const std::uint16_t port = slave_test::ReservedPort();
  WriteSlavePort(port);
  fs::copy_file(STUB_RADEDA_PATH, scratch_ + "programs/Radeda");
  ::setenv("STUB_RADEDA_MODE", "hang", 1);
  auto slave = std::make_unique<Child>(program_, std::vector<std::string>{"--headless"});
  ASSERT_TRUE(slave->WaitForLine("Status:  Waiting")) << slave->Errors();

  fs::create_directories(scratch_ + "master/Output");
  const std::string control = scratch_ + "master/CameraTemp0000001";
  WriteControl(control, {{1, scratch_ + "master/Output/Frame0000001", ""}});
  Comm_EventQueue mainQueue;
  Rm_RenderMaster driver(mainQueue, "127.0.0.1", port);
  driver.SetPollInterval(5);
  driver.SetResponseWait(2000);
  driver.SetTempFolder(Atlas::FS_Locator((scratch_ + "managertemp").c_str()));
  ASSERT_TRUE(driver.Start());
  driver.PostEvent(FrameEvent(control, scratch_ + "master/Output/Frame0000001"));
  LastOutcome outcome;
  int polls = 0;
  for (;;) {
    mainQueue.Wait();
    mainQueue.Pop()->Dispatch(outcome);
    // Three progress events show the driver is polling when the slave is killed; the counter
    // passes 3 once, so one signal is sent.
    if (outcome.last == "Rendering 0" && ++polls == 3) slave->Signal(SIGKILL);
    if (outcome.last == "Rendering 1000" || outcome.last.rfind("Error", 0) == 0) break;
  }
  EXPECT_EQ(outcome.last, "Error Network error");
  EXPECT_FALSE(fs::exists(scratch_ + "master/Output/Frame0000001"));
  slave.reset();
  const std::int32_t stub = FindRunningAppByName((scratch_ + "programs/Radeda").c_str());
  if (stub) TerminateProcess(stub);
  ::unsetenv("STUB_RADEDA_MODE");
}

}  // namespace
