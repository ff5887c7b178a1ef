// The renderer process under the test host: handshake, job, end of job,
// aborts, a vanishing host, and that no shared object outlives a job.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "control_file_builder.h"
#include "renderer/process/SharedMemory.h"
#include "renderer_fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct HostRun {
  int hostStatus = -1;
  pid_t hostPid = 0;
  int clientExit = -1;
  std::vector<std::string> log;
  bool Has(const std::string& line) const {
    for (const std::string& l : log)
      if (l == line) return true;
    return false;
  }
  std::string Starting(const std::string& prefix) const {
    for (const std::string& l : log)
      if (l.compare(0, prefix.size(), prefix) == 0) return l.substr(prefix.size());
    return "";
  }
};

class HostLinkTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    folder_ = Scratch() + "renderer/";
    job_ = Scratch() + "job/";
    fs::create_directories(folder_);
    fs::create_directories(job_);
    Place(REZARO_PATH, folder_ + "Rezaro_64");
    Place(TEST_HOST_PATH, folder_ + "Radeda");
  }

  static void Place(const char* from, const std::string& to) {
    std::error_code error;
    fs::create_hard_link(from, to, error);
    if (error) fs::copy_file(from, to);
  }

  // A job whose temporary folder and output lie in job_.
  ControlJobFile Job() {
    ControlJobFile file;
    file.table = {PathEntry(job_, true), PathEntry(job_ + "out.img")};
    return file;
  }

  // Writes the job into its folder and answers the control file's path.
  std::string WriteJob(const ControlJobFile& file) {
    const std::string control = job_ + "job.ccn";
    WriteBytes(control, file.Bytes());
    return control;
  }

  pid_t StartHost(const std::vector<std::string>& options) {
    std::vector<std::string> args = {folder_ + "Radeda", "--log", Scratch() + "host.log"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    return pid;
  }

  HostRun Finish(pid_t host) {
    HostRun run;
    run.hostPid = host;
    waitpid(host, &run.hostStatus, 0);
    std::ifstream in(Scratch() + "host.log");
    for (std::string line; std::getline(in, line);) run.log.push_back(line);
    return run;
  }

  HostRun RunHost(const std::vector<std::string>& options) { return Finish(StartHost(options)); }

  // Runs the job with a host that kills itself at the first progress request
  // and waits for the renderer to notice; clientExit is its exit code, -1
  // when it did not end by itself in time.
  HostRun RunHostUntilKilled(const std::string& control) {
    // Orphans of the killed host come to this process, so their status can be read.
    EXPECT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    HostRun run = RunHost({"--control", control, "--kill-on", "TASK"});
    EXPECT_TRUE(WIFSIGNALED(run.hostStatus));
    const auto killed = std::chrono::steady_clock::now();
    const pid_t client = std::stoi(run.Starting("client-pid "));
    int status = 0;
    pid_t done = 0;
    // The watchdog looks every 1.5 s; the rest is headroom for a loaded machine.
    while ((done = waitpid(client, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() - killed < std::chrono::seconds(5))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    if (done != client) {
      ADD_FAILURE() << "the renderer outlived its host";
      kill(client, SIGKILL);
      waitpid(client, nullptr, 0);
    } else if (WIFEXITED(status)) {
      run.clientExit = WEXITSTATUS(status);
    }
    return run;
  }

  // Starts Rezaro_64 by hand; its exit status and what it printed.
  std::pair<int, std::string> RunAlone() {
    const std::string out = Scratch() + "alone.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = folder_ + "Rezaro_64";
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start Rezaro_64: " << spawned;
      return {-1, ""};
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return {status, text.str()};
  }

  // No block, temporary block or semaphore of this job is left in the system.
  void ExpectNothingLeft(const HostRun& run) {
    const std::string block = ConvertName((folder_ + "Mem64").c_str()).substr(1);
    const std::string temp = ConvertName((folder_ + "Temp64").c_str()).substr(1);
    const std::string host = "sem.Host" + std::to_string(run.hostPid);
    const std::string client = "sem.Client" + run.Starting("client-pid ") + " (" + std::to_string(run.hostPid) + ")";
    for (const auto& entry : fs::directory_iterator("/dev/shm")) {
      const std::string name = entry.path().filename().string();
      EXPECT_NE(name, block);
      EXPECT_NE(name, temp);
      EXPECT_NE(name, host);
      EXPECT_NE(name, client);
    }
  }

  std::string folder_;
  std::string job_;
};

TEST_F(HostLinkTest, StartedAloneItTellsWhichProgramToRun) {
  const auto [status, text] = RunAlone();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255);
  EXPECT_EQ(text, "\n\nRun application Radeda, not Rezaro_64\n\n");
}

TEST_F(HostLinkTest, ACleanJobEndsWithEndrAndDeletesItsControlFile) {
  ControlJobFile file = Job();
  AddInit(file.commands, 1, 0, 1);
  AddMessage(file.commands, "hello");
  file.commands.Text("QUIT");
  WriteBytes(folder_ + "Radeda.ccn", file.Bytes());

  HostRun run = RunHost({});
  EXPECT_EQ(run.hostStatus, 0);
  EXPECT_EQ(run.Starting("block-client-id "), run.Starting("client-pid "));
  EXPECT_FALSE(run.Starting("client-pid ").empty());
  EXPECT_TRUE(run.Has("CMD TASK"));
  EXPECT_TRUE(run.Has("QTIM FINI"));
  EXPECT_TRUE(run.Has("ENDR 1"));
  EXPECT_EQ(run.log.back(), "client-exit 0");
  EXPECT_TRUE(run.Has("error 0  0"));
  EXPECT_TRUE(run.Has("abort-request 0"));
  EXPECT_FALSE(Exists(folder_ + "Radeda.ccn"));
  ExpectNothingLeft(run);
}

TEST_F(HostLinkTest, AControlFileOfAnotherVersionIsKeptWithTheVersionError) {
  ControlJobFile file = Job();
  file.version = 0x117;  // low byte 23
  file.commands.Text("QUIT");
  const std::string control = WriteJob(file);

  HostRun run = RunHost({"--control", control});
  EXPECT_TRUE(run.Has("ENDR 1"));
  EXPECT_TRUE(run.Has("error 1  -1")) << run.Starting("error ");
  // The text is capped at 255 characters, so the file's path may be cut.
  EXPECT_EQ(run.Starting("error-text ").rfind(
                "This version of Radeda is not compatible with the version of the control file.  Please re-install "
                "Radeda.  Error ID: 1  Error value: 279  File: /",
                0),
            0u);
  EXPECT_TRUE(Exists(control));
  EXPECT_EQ(run.log.back(), "client-exit 0");
  ExpectNothingLeft(run);
}

TEST_F(HostLinkTest, AnUnknownRecordReportsItsCode) {
  ControlJobFile file = Job();
  AddInit(file.commands, 1, 0, 1);
  file.commands.Text("ZZZZ").Text("QUIT");
  const std::string control = WriteJob(file);

  HostRun run = RunHost({"--control", control});
  EXPECT_TRUE(run.Has("error 46 CTRL -1"));
  EXPECT_NE(run.Starting("error-text ").find("Library: CTRL  Error ID: 46  Error value: 1515870810"),
            std::string::npos);
  EXPECT_TRUE(Exists(control));
  ExpectNothingLeft(run);
}

TEST_F(HostLinkTest, AStopFromTheHostKeepsTheFileAndRecordsNoError) {
  ControlJobFile file = Job();
  AddInit(file.commands, 1, 0, 1);
  file.commands.Text("QUIT");
  const std::string control = WriteJob(file);

  HostRun run = RunHost({"--control", control, "--abort-on-task", "1"});
  EXPECT_TRUE(run.Has("ENDR 1"));
  EXPECT_TRUE(run.Has("error 0  0"));
  EXPECT_TRUE(run.Has("abort-request 1"));
  EXPECT_TRUE(Exists(control));
  EXPECT_EQ(run.log.back(), "client-exit 0");
  ExpectNothingLeft(run);
}

TEST_F(HostLinkTest, AHostErrorAbortsTheJobAndReachesTheRecord) {
  ControlJobFile file = Job();
  AddInit(file.commands, 1, 0, 1);
  file.commands.Text("QUIT");
  const std::string control = WriteJob(file);

  // The host fails the QuickTime request of the job's end; the error is not
  // lost behind a job that looks clean, and the job keeps its control file.
  HostRun run = RunHost({"--control", control, "--error-on", "FINI"});
  EXPECT_TRUE(run.Has("error -4711 QTIO -1"));
  EXPECT_EQ(run.Starting("error-text "), "Host error on request");
  EXPECT_TRUE(Exists(control));
  ExpectNothingLeft(run);
}

TEST_F(HostLinkTest, WhenTheHostIsKilledTheRendererEndsWith255) {
  ControlJobFile file = Job();
  AddInit(file.commands, 1, 0, 1);
  file.commands.Text("QUIT");
  const std::string control = WriteJob(file);

  HostRun run = RunHostUntilKilled(control);
  EXPECT_EQ(run.clientExit, 255);
  EXPECT_TRUE(Exists(control));
  ExpectNothingLeft(run);
}

TEST_F(HostLinkTest, ARendererWhoseHostDiedLeavesNoHalfWrittenFiles) {
  // The test stage converts the output in place and asks for progress midway.
  fs::remove(folder_ + "Rezaro_64");
  Place(TEST_CLIENT_PATH, folder_ + "Rezaro_64");
  WriteBytes(job_ + "out.img", {'o', 'l', 'd'});
  ControlJobFile file = Job();
  AddInit(file.commands, 1, 0, 1);
  file.commands.Text("CONV").BE32(1).Text("QUIT");
  const std::string control = WriteJob(file);

  HostRun run = RunHostUntilKilled(control);
  EXPECT_EQ(run.clientExit, 255);
  EXPECT_EQ(ReadBytes(job_ + "out.img"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(job_)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"job.ccn", "out.img"}));
  ExpectNothingLeft(run);
}

TEST_F(HostLinkTest, AFrontEndWithoutABlockGivesAMappingError) {
  // Something runs as Radeda from the renderer folder but made no block.
  fs::remove(folder_ + "Radeda");
  fs::copy_file("/bin/sleep", folder_ + "Radeda");
  std::string sleeper = folder_ + "Radeda";
  char seconds[] = "30";
  char* sleepArgs[] = {sleeper.data(), seconds, nullptr};
  pid_t front = 0;
  ASSERT_EQ(posix_spawn(&front, sleepArgs[0], nullptr, nullptr, sleepArgs, environ), 0);
  for (int i = 0; i < 500 && !fs::exists("/proc/" + std::to_string(front) + "/exe"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));

  const auto [status, text] = RunAlone();
  kill(front, SIGKILL);
  waitpid(front, nullptr, 0);
  EXPECT_EQ(WEXITSTATUS(status), 255);
  EXPECT_EQ(text, "error mapping file");
}

}  // namespace
