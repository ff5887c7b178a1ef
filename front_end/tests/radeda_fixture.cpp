#include "radeda_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/fourcc.h"
#include "farm/slave_block/tests/camera_block_test_ports.h"
#include "renderer/bridge/SharedMemory.h"

namespace fs = std::filesystem;

void RadedaRunTest::SetUp() {
  const char* tmp = std::getenv("TMPDIR");
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  scratch_ = (fs::path(tmp && *tmp ? tmp : "/tmp") /
              (std::string("radeda-") + info->name() + "-" + std::to_string(::getpid())))
                 .string() + "/";
  fs::remove_all(scratch_);
  const std::string home = scratch_ + "home";
  for (const char* sub : {"/.config", "/.local/share", "/.cache", "/run"}) fs::create_directories(home + sub);
  // The program and this test share the environment, so both find the same
  // renderer folder and the same slave port.
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
  ::unsetenv("DISPLAY");
  renderer_ = home + "/.local/share/Radeda/";
  fs::create_directories(renderer_ + "job");
  // A port whose block no other test program has open: parallel tests never
  // share a block.
  WriteSlavePort(slave_test::ReservedPort());
  Rs_CameraBlock_Open(block_);
}

void RadedaRunTest::TearDown() {
  block_.mem.Close();
  fs::remove_all(scratch_);
}

void RadedaRunTest::WriteJob(const std::string& kind, const std::vector<std::string>& arguments) {
  std::string command = std::string(JOB_WRITER_PATH) + " " + kind + " '" + JobFolder() + "' '" + ControlFile() + "'";
  for (const std::string& a : arguments) command += " '" + a + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

pid_t RadedaRunTest::Start(const std::vector<std::string>& args) {
  std::vector<std::string> all = {program_};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, (scratch_ + "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

RadedaRunTest::Run RadedaRunTest::Wait(pid_t pid, double seconds) {
  Run run;
  int status = 0;
  const bool ended = WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, seconds);
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  } else if (WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
  } else {
    run.signalled = true;
  }
  run.errors = ReadFile(scratch_ + "stderr.txt");
  return run;
}

bool RadedaRunTest::WaitFor(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string RadedaRunTest::Counted(const char* text) { return std::string(1, char(std::strlen(text))) + text; }

bool RadedaRunTest::Exists(const std::string& path) { return fs::exists(path); }

std::string RadedaRunTest::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string ToolOutput(const std::string& tool, const std::string& arguments) {
  if (std::system(("command -v " + tool + " > /dev/null").c_str()) != 0) return "";
  FILE* pipe = popen((tool + " " + arguments + " 2>&1").c_str(), "r");
  std::string out;
  char chunk[4096];
  std::size_t n = 0;
  while (pipe && (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
  if (pipe) pclose(pipe);
  return out;
}

namespace {

void Place(const std::string& from, const std::string& to) {
  std::error_code error;
  fs::create_hard_link(from, to, error);
  if (error) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

}  // namespace

void RadedaRunTest::InstallWithProcess(const char* process) {
  const std::string bin = ProgramFolder();
  fs::create_directories(bin);
  Place(RADEDA_PATH, bin + "Radeda");
  Place(OPTREL_PATH, bin + fs::path(OPTREL_PATH).filename().string());
  Place(RADEDA_RESOURCES_PATH, bin + "Radeda.rsrc");
  if (process) Place(process, bin + "Rezaro_64");
  // The 32-bit bridge lies beside the program, as the build puts it.
  const fs::path bridge = fs::path(RADEDA_PATH).parent_path() / "PluginBridge32";
  if (fs::exists(bridge)) Place(bridge.string(), bin + "PluginBridge32");
  program_ = bin + "Radeda";
  // Big-endian "CPRF", version 2, memory automatic, architecture 64, threads automatic.
  const std::string preferences = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Radeda/Preferences/";
  fs::create_directories(preferences);
  const unsigned char settings[] = {0x43, 0x50, 0x52, 0x46, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0};
  std::ofstream(preferences + "Doroda Rozudidurir", std::ios::binary)
      .write(reinterpret_cast<const char*>(settings), sizeof settings);
}

std::vector<std::string> RadedaRunTest::LinkLeftovers(pid_t radeda) const {
  const std::string folder = fs::canonical(renderer_).string() + "/";
  const std::string mem = ConvertName((folder + "Mem64").c_str()).substr(1);
  const std::string temp = ConvertName((folder + "Temp64").c_str()).substr(1);
  const std::string host = "sem.Host" + std::to_string(radeda);
  const std::string clientTail = " (" + std::to_string(radeda) + ")";
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator("/dev/shm")) {
    const std::string name = entry.path().filename().string();
    const bool client = name.rfind("sem.Client", 0) == 0 && name.size() > clientTail.size() &&
                        name.compare(name.size() - clientTail.size(), clientTail.size(), clientTail) == 0;
    if (name == mem || name == temp || name == host || client) left.push_back(name);
  }
  return left;
}

void RadedaRunTest::ExpectRendererErrorsReported() {
  struct Case {
    const char* kind;
    const char* stderrHas;
    std::int32_t code, value1, value2;
    const char* textStarts;
  };
  const Case cases[] = {
      {"version", "Radeda Error: This version of Radeda is not compatible", 1, 0, -1,
       "This version of Radeda is not compatible"},
      {"unknown", "Library: CTRL  Error ID: 46", 46, static_cast<std::int32_t>(Atlas::MakeFourCC("CTRL")), -1,
       "An internal error has been detected."},
      {"unwritable", "Library: ANIO  Error ID: 27", 27, static_cast<std::int32_t>(Atlas::MakeFourCC("ANIO")), -2,
       "A system API function has returned an unexpected error number."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    WriteJob(c.kind);
    const std::string before = ReadFile(ControlFile());
    const Run run = RunToEnd();
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(c.stderrHas), std::string::npos) << run.errors;
    EXPECT_EQ(ReadFile(ControlFile()), before);
    Rs_CameraBlockResult r;
    EXPECT_EQ(Rs_CameraBlock_ReadResult(block_, r), kRenderError);
    EXPECT_EQ(r.errorCode, c.code);
    EXPECT_EQ(r.errorValue1, c.value1);
    EXPECT_EQ(r.errorValue2, c.value2);
    EXPECT_EQ(r.errorText.rfind(c.textStarts, 0), 0u) << r.errorText;
  }
}

std::vector<pid_t> RadedaRunTest::BridgesOf(pid_t parent) {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, name, state, ppid;
    if (!(stat >> pid >> name >> state >> ppid)) continue;
    if (name == "(PluginBridge32)" && ppid == std::to_string(parent)) found.push_back(std::stoi(pid));
  }
  return found;
}
