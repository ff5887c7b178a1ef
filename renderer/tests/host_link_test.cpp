// The renderer process under the test host: handshake, job, end of job,
// aborts, a vanishing host, and that no shared object outlives a job.
#include <gtest/gtest.h>
#include <png.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <bit>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/byte_order.h"
#include "base/files/strm_file_stream.h"
#include "base/movie/mov_reader.h"
#include "cache_fixture.h"
#include "caustics_scene.h"
#include "control_file_builder.h"
#include "efx_reader.h"
#include "frame_builder.h"
#include "gi_cgil_builder.h"
#include "glass_scene.h"
#include "graph_probe_data.h"
#include "layer_test_support.h"
#include "lit_scene.h"
#include "model_probe_job.h"
#include "object_light_scene.h"
#include "override_fixture.h"
#include "own_image_reader.h"
#include "plugins/abi/effect_output.h"
#include "plugins/kit/tests/flare/flare_settings.h"
#include "png_golden.h"
#include "renderer/bridge/SharedMemory.h"
#include "renderer/tests/plugins/model_probe_settings.h"
#include "renderer/tests/plugins/probe_edge_lines.h"
#include "renderer/tests/shaders/layer_shader.h"
#include "renderer/tests/shaders/probe_shader.h"
#include "textured_square_job.h"
#include "renderer_fixture.h"
#include "soft_shadow_scene.h"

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
  // The test receiver of effect output beside the renderer.
  void InstallReceiver() {
    fs::create_directories(folder_ + "TW Shaders");
    Place(EFX_RECEIVER_PATH, folder_ + "TW Shaders/EffectOutput.so");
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

  // A frame of one model plug-in object, the probe (its 64-bit build unless
  // another is named) with these settings logging into `log`; the control
  // file's path.
  std::string ProbeJob(ModelProbeSettings settings, const std::string& log,
                       const std::string& plugin = MODEL_PROBE_PATH) {
    std::strncpy(settings.log, log.c_str(), sizeof settings.log - 1);
    ControlJobFile file = Job();
    file.table.push_back(PathEntry(plugin));
    file.frameData.assign(128, 0);
    AddInit(file.commands, 1, 0, 1);
    file.commands.Text("MAIN").BE32(1);
    AddAmbientScene(file.commands, RenderOptionsFields{});
    AddProbeObject(file.commands, settings);
    file.commands.Text("QUIT");
    return WriteJob(file);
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
  // Renders the job through the process on `threads` threads: it ends
  // well and its frame matches the golden file within 2 levels.  Its pixels.
  std::vector<std::uint8_t> RenderGolden(const ControlJobFile& job, int threads, const std::string& golden) {
    HostRun run = RunHost({"--control", WriteJob(job), "--threads", std::to_string(threads)});
    EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error-text ");
    EXPECT_EQ(run.log.back(), "client-exit 0");
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    EXPECT_TRUE(ReadPngRGBA(job_ + "frame.png", &rgba, &width, &height));
    EXPECT_TRUE(MatchesGoldenRGBA(golden, rgba, width, height, 2));
    fs::remove(job_ + "frame.png");
    return rgba;
  }

  // Runs the job with a host that kills itself (at the first progress
  // request unless other options say when) and waits for the renderer to
  // notice; clientExit is its exit code, -1 when it did not end by itself in
  // time.
  HostRun RunHostUntilKilled(const std::string& control, std::vector<std::string> when = {"--kill-on", "TASK"}) {
    // Orphans of the killed host come to this process, so their status can be read.
    EXPECT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    std::vector<std::string> options = {"--control", control};
    options.insert(options.end(), when.begin(), when.end());
    HostRun run = RunHost(options);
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

  // The names in the job folder, sorted.
  std::vector<std::string> JobFolderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(job_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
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
  EXPECT_EQ(text, "Run application Radeda, not Rezaro_64 (Radeda starts it for each render)\n");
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

TEST_F(HostLinkTest, PluginsFindTheHostApiInTheProcessAndItsCallsReachTheHost) {
  // A model plug-in object whose plug-in calls the host API in 'GENM'.
  const std::string log = Scratch() + "probe.log";
  ModelProbeSettings settings{};
  settings.hostCalls = 1;
  HostRun run = RunHost({"--control", ProbeJob(settings, log)});
  EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error-text ");
  EXPECT_EQ(run.log.back(), "client-exit 0");

  // Every name is found but the home path's, which is the renderer's own.
  const std::vector<std::string> lines = ReadLines(log);
  const std::vector<std::string> expected = {
      "0 HAPI found 1 1 1 1 1 1 home 0", "0 HAPI version 900",
      // The host's four-character title, cut to the caller's three bytes.
      "0 HAPI title Gl length 4 after #", "0 HAPI rect same 1", "0 HAPI timer data 0", "0 HAPI width 4",
      // The 18 setters and 10 getters that answer in the process.
      "0 HAPI inert found 28 zero 10",
      // The host has no such resource: its size, no copy.
      "0 HAPI resource size 0 null 1 sum 0"};
  for (const std::string& line : expected)
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  // The home path before 'INIT' and 'SETM', then the plug-in's four calls;
  // none of the 28 inert setters and getters crossed the link.
  std::vector<std::string> calls;
  for (const std::string& l : run.log)
    if (l.rfind("CAPI ", 0) == 0) calls.push_back(l);
  ASSERT_EQ(calls.size(), 8u);
  const std::string home = std::string("CAPI 115 handle 00000000 text ") + MODEL_PROBE_PATH;
  EXPECT_EQ(calls[0], home);
  EXPECT_EQ(calls[1], home);
  EXPECT_EQ(calls[2], "CAPI 0 handle 00000000 text " + std::string(MODEL_PROBE_PATH));
  EXPECT_EQ(calls[3], "CAPI 19 handle 80000001 text from the probe");
  EXPECT_EQ(calls[4], "CAPI 21 handle 80000001 text from the probe");
  EXPECT_EQ(calls[5].rfind("CAPI 142 ", 0), 0u);
  EXPECT_EQ(calls[6].rfind("CAPI 140 ", 0), 0u);
  EXPECT_EQ(calls[7], "CAPI 152 handle 80000003 text from the probe");
}

TEST_F(HostLinkTest, FileStreamsOpenTheHostsFileOnTheRenderersFileLayer) {
  const std::string log = Scratch() + "probe.log";
  ModelProbeSettings settings{};
  settings.streamCalls = 1;
  // The host's path lacks the extension, which the process adds.
  const std::string stream = Scratch() + "stream";
  HostRun run =
      RunHost({"--control", ProbeJob(settings, log), "--file-path", stream, "--file-extension", "dat"});
  // The failed write (mode 0) is the stream's answer, never the job's error.
  EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error-text ");
  EXPECT_EQ(run.log.back(), "client-exit 0");
  const std::vector<std::string> lines = ReadLines(log);
  for (const std::string& line : {"0 STREAM write open 1 0 0", "0 STREAM read open 1 0 1234 0 1 size 10 write 1",
                                  "0 STREAM mode 3 0 null -1 -1 9"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << ::testing::PrintToString(lines);
  // Big-endian in the file: 12 34, then 1.0.
  const std::vector<unsigned char> expected = {0x12, 0x34, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
  std::ifstream in(stream + ".dat", std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, expected);
  // Only the path crossed the link (sizes, path, extension; three times), never a stream call.
  for (const std::string& l : run.log)
    if (l.rfind("CAPI ", 0) == 0) {
      const int number = std::atoi(l.c_str() + 5);
      EXPECT_TRUE(number == 115 || number == 125 || number == 126 || number == 130 || number == 131) << l;
    }

  // A reference the host gives no path opens nothing (the home folder is no file).
  std::remove(log.c_str());
  HostRun none = RunHost({"--control", ProbeJob(settings, log)});
  EXPECT_TRUE(none.Has("error 0  0")) << none.Starting("error-text ");
  const std::vector<std::string> unnamed = ReadLines(log);
  EXPECT_NE(std::find(unnamed.begin(), unnamed.end(), "0 STREAM read open 0 -1 0 -1 0 size -1 write -1"),
            unnamed.end())
      << ::testing::PrintToString(unnamed);
}

#if defined(API_TEST_HOST_PATH)
// The probe's host-API edge cases under a host with the program's own host
// API behind the forwarded calls: each answer as that API gives it; in the
// 64-bit build the file streams on the process's own file layer, no stream
// call crossing the link; the i386 build's through the bridge, carried out
// by the host's own streams.
TEST_F(HostLinkTest, TheHostApisEdgeCasesThroughTheProcessAnswerAsTheProgramsApi) {
  std::remove((folder_ + "Radeda").c_str());
  Place(API_TEST_HOST_PATH, folder_ + "Radeda");
  Place(RADEDA_RESOURCES_PATH, folder_ + "Radeda.rsrc");
  std::vector<std::string> plugins = {MODEL_PROBE_PATH};
#if defined(BRIDGE32_PATH)
  Place(BRIDGE32_PATH, folder_ + "PluginBridge32");
  plugins.push_back(std::string(TEST_PLUGIN32_DIR) + "/model_probe.plm");
#endif
  const std::string log = Scratch() + "probe.log";
  ModelProbeSettings settings{};
  settings.hostCalls = 1;
  settings.hostObjects = 3;
  for (const std::string& plugin : plugins) {
    SCOPED_TRACE(plugin);
    const bool bridged = plugin != MODEL_PROBE_PATH;
    std::remove(log.c_str());
    HostRun run = RunHost({"--control", ProbeJob(settings, log, plugin)});
    EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error-text ");
    EXPECT_EQ(run.log.back(), "client-exit 0");
    const std::vector<std::string> lines = ReadLines(log);
    for (const ProbeEdgeLine& c : kProbeEdgeLines) {
      const std::string line = bridged && c.bridged ? c.bridged : c.line;
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
          << c.what << ": " << line << "\n" << ::testing::PrintToString(lines);
    }
    EXPECT_NE(std::find(lines.begin(), lines.end(), "0 HAPI inert found 28 zero 10"), lines.end());
    int calls = 0;
    for (const std::string& l : run.log)
      if (l.rfind("CAPI ", 0) == 0) {
        ++calls;
        // The file streams (154 to 177) are the process's own.
        const int number = std::atoi(l.c_str() + 5);
        EXPECT_FALSE(number >= 154 && number <= 177) << l;
      }
    // The bridge's calls reach the host in its 'PLUG' calls, not as 'CAPI'.
    if (bridged)
      EXPECT_EQ(calls, 2);  // the home path before 'INIT' and 'SETM'
    else
      EXPECT_GT(calls, 20);
  }
}
#endif

#if defined(BRIDGE32_PATH)
// A frame of one model plug-in object, the probe's cube (or what `plugin`
// does) at z = 6, into "<name>.png", through the process and the host.
class BridgedPluginTest : public HostLinkTest {
 protected:
  void SetUp() override {
    HostLinkTest::SetUp();
    Place(BRIDGE32_PATH, folder_ + "PluginBridge32");
    log_ = Scratch() + "probe.log";
  }
  ModelProbeSettings Settings() const {
    ModelProbeSettings s = CubeProbeSettings(log_);
    s.hostCalls = hostCalls_;
    s.bulkBytes = bulkBytes_;
    return s;
  }
  HostRun Render(const std::string& plugin, const std::string& name) {
    std::remove(log_.c_str());
    control_ = WriteJob(ModelProbeJob(job_, {plugin}, job_ + name + ".png", Settings()));
    std::vector<std::string> options = {"--control", control_, "--resource", "300"};
    options.insert(options.end(), hostOptions_.begin(), hostOptions_.end());
    return RunHost(options);
  }
  std::vector<std::uint8_t> Png(const std::string& name) {
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    if (!ReadPngRGBA(job_ + name + ".png", &rgba, &width, &height)) return {};
    return rgba;
  }
  // No bridge process is left behind: none is a child of the test's host.
  static bool BridgeRunning() {
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::ifstream comm(entry.path() / "comm");
      std::string name;
      if (comm && std::getline(comm, name) && name == "PluginBridge32") {
        std::ifstream stat(entry.path() / "stat");
        std::string word;
        for (int i = 0; i < 4 && stat >> word; ++i) {
        }
        if (word == std::to_string(getpid())) return true;
      }
    }
    return false;
  }

  std::string log_, control_;
  std::vector<std::string> hostOptions_;
  bool hostCalls_ = true;
  std::int32_t bulkBytes_ = 0;
};

// The probe's sum of the test host's resource of n bytes.
std::string ResourceSum(int n) {
  unsigned sum = 0;
  for (int i = 0; i < n; ++i) sum = sum * 31 + static_cast<unsigned char>(i * 7);
  return std::to_string(sum);
}

TEST_F(BridgedPluginTest, The32BitBuildRendersAsThe64BitBuildThroughTheBridge) {
  HostRun own = Render(MODEL_PROBE_PATH, "own");
  ASSERT_TRUE(own.Has("error 0  0")) << own.Starting("error-text ");
  EXPECT_FALSE(own.Has("PLUG OPLG 0 status 0 error 0"));
  const std::vector<std::string> ownLog = ReadLines(log_);

  const std::string bridged32 = std::string(TEST_PLUGIN32_DIR) + "/model_probe.plm";
  HostRun bridged = Render(bridged32, "bridged");
  ASSERT_TRUE(bridged.Has("error 0  0")) << bridged.Starting("error-text ");
  EXPECT_EQ(bridged.log.back(), "client-exit 0");
  // The host opened it in the bridge, ran the four calls and closed it.
  EXPECT_TRUE(bridged.Has("PLUG OPLG 0 status 0 error 0"));
  for (const char* call : {"PLUG INIT 0", "PLUG SETM 0", "PLUG GENM 0", "PLUG FINI 0"})
    EXPECT_FALSE(bridged.Starting(call).empty()) << call;
  EXPECT_TRUE(bridged.Has("PLUG CPLG 0 status 0 error 0"));
  // The same calls and answers; only 'SETM' arrives in the 32-bit layout, 816 bytes.
  std::vector<std::string> expected = ownLog;
  for (std::string& line : expected)
    if (const std::size_t at = line.find("record 840"); at != std::string::npos) line.replace(at, 10, "record 816");
  EXPECT_NE(expected, ownLog);
  EXPECT_EQ(ReadLines(log_), expected);
  // The host API is there in the bridge as in the process, but for the
  // home path; its answers are the host's (a width of 4 is no abort).
  for (const std::string& line : std::vector<std::string>{"0 HAPI found 1 1 1 1 1 1 home 0", "0 HAPI version 900",
                           "0 HAPI title Gl length 4 after #", "0 HAPI rect same 1", "0 HAPI width 4",
                           "0 HAPI resource size 300 null 0 sum " + ResourceSum(300)})
    EXPECT_NE(std::find(expected.begin(), expected.end(), line), expected.end()) << line;

  const std::vector<std::uint8_t> a = Png("own"), b = Png("bridged");
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  std::size_t cube = 0;
  for (std::size_t i = 0; i < a.size(); i += 4) cube += a[i + 3] != 0;
  EXPECT_GT(cube, 100u);
  EXPECT_FALSE(BridgeRunning());
  ExpectNothingLeft(bridged);
}

// A hostile host's callbacks during a bridged 'GENM' ('PCMD' on the 'PLUG'
// record) are refused without a copy, and the run goes on to its picture.
TEST_F(BridgedPluginTest, HostileCallbacksFromTheHostAreRefusedWithoutACopy) {
  hostOptions_ = {"--plug-faults"};
  HostRun run = Render(std::string(TEST_PLUGIN32_DIR) + "/model_probe.plm", "faults");
  EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error-text ");
  EXPECT_EQ(run.log.back(), "client-exit 0");
  for (const char* line : {// A read inside the running call's instance data is the one copied.
                           "FAULT PMMM inside 0 untouched 0", "FAULT PMMM before 3 untouched 1",
                           "FAULT PMMM across-end 3 untouched 1", "FAULT PMMM beyond-4096 3 untouched 1",
                           "FAULT GATR made-up 3 untouched 1", "FAULT GATR size 50000 3"})
    EXPECT_TRUE(run.Has(line)) << line;
  EXPECT_FALSE(Png("faults").empty());
}

TEST_F(BridgedPluginTest, StreamReadsAndWritesBeyondTheRecordCrossInPieces) {
  bulkBytes_ = 70000;
  HostRun run = Render(std::string(TEST_PLUGIN32_DIR) + "/model_probe.plm", "bulk");
  ASSERT_TRUE(run.Has("error 0  0")) << run.Starting("error-text ");
  const std::vector<std::string> lines = ReadLines(log_);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "0 BULK 70000 write 0 read 0 same 1 count 70000"), lines.end())
      << ::testing::PrintToString(lines);
}

TEST_F(BridgedPluginTest, ABridgedPluginThatCrashesStopsTheJobNamingItself) {
  HostRun run = Render(std::string(TEST_PLUGIN32_DIR) + "/crash32.plm", "crash");
  EXPECT_TRUE(run.Has("error 9 RPLG -4")) << run.Starting("error ");
  EXPECT_NE(run.Starting("error-text ").find(
                "The plug-in crash32.plm stopped in the 32-bit bridge during 'GENM' (signal 11)."),
            std::string::npos)
      << run.Starting("error-text ");
  EXPECT_EQ(run.log.back(), "client-exit 0");
  EXPECT_TRUE(Exists(control_));
  EXPECT_FALSE(Exists(job_ + "crash.png"));
  EXPECT_FALSE(BridgeRunning());
  ExpectNothingLeft(run);
  // The next job renders as before.
  HostRun next = Render(std::string(TEST_PLUGIN32_DIR) + "/model_probe.plm", "next");
  EXPECT_TRUE(next.Has("error 0  0")) << next.Starting("error-text ");
  EXPECT_FALSE(Png("next").empty());
}
#endif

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
  EXPECT_EQ(JobFolderNames(), (std::vector<std::string>{"job.ccn", "out.img"}));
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

// 'MAIN' frames of an empty scene into entry 1 of the table, each of the
// given render options.
void AddEmptyFrames(ControlJobFile& file, int frames, const RenderOptionsFields& options,
                    const BackgroundFields& background = {}) {
  file.frameData.assign(128, 0);
  AddInit(file.commands, frames, 0, 1);
  for (int i = 0; i < frames; ++i) {
    file.commands.Text("MAIN").BE32(1);
    AddRenderOptions(file.commands, options);
    AddCamera(file.commands, CameraFields{});
    AddLights(file.commands, {});
    AddBackground(file.commands, background);
    file.commands.BE32(0);  // no objects
  }
  file.commands.Text("QUIT");
}

TEST_F(HostLinkTest, FramesWrittenBeforeAHostDiedStayWhole) {
  // Frames of 16 dithered bits a pixel hardly pack: the fourth reaches the
  // file in pieces before the host dies while it is written.
  RenderOptionsFields options;
  options.width = 1024;
  options.height = 768;
  options.output = 3 | 4 | (2u << 14);
  BackgroundFields grey;
  grey.colour = {255, 98, 98, 98};
  ControlJobFile file = Job();
  AddEmptyFrames(file, 4, options, grey);
  const std::string control = WriteJob(file);

  HostRun run = RunHostUntilKilled(control, {"--progress", "--kill-in-frame", "4", "--kill-after-rows", "600"});
  ASSERT_TRUE(run.Has("killed writing frame 4"));
  EXPECT_EQ(run.clientExit, 255);
  const OwnImageFile f = ReadOwnImageFile(job_ + "out.img");
  EXPECT_EQ(f.count, 3u);
  ASSERT_EQ(f.frames.size(), 3u);
  for (const OwnImageFrame& frame : f.frames) {
    EXPECT_TRUE(frame.whole);
    EXPECT_EQ(frame.bits, 16);
    EXPECT_EQ(frame.values.size(), 1024u * 768u);
  }
  EXPECT_EQ(f.end, f.size) << "nothing torn after the frames";
  ExpectNothingLeft(run);
}

TEST_F(HostLinkTest, AMovieWhoseHostDiedMidFrameKeepsItsFrames) {
  // Dithered 16-bit frames hardly pack: the fourth frame's sample is over
  // the movie atom of the three before when the host dies.
  RenderOptionsFields options;
  options.width = 1024;
  options.height = 768;
  options.output = 3 | 4 | (2u << 14);
  BackgroundFields grey;
  grey.colour = {255, 98, 98, 98};
  ControlJobFile file = Job();
  file.table[1] = PathEntry(job_ + "movie.mov");
  file.flags = 1u << 29;  // a movie the renderer writes itself
  AddEmptyFrames(file, 4, options, grey);
  const std::string control = WriteJob(file);

  HostRun run = RunHostUntilKilled(control, {"--progress", "--kill-in-frame", "4", "--kill-after-rows", "600"});
  ASSERT_TRUE(run.Has("killed writing frame 4"));
  EXPECT_EQ(run.clientExit, 255);
  const std::vector<std::uint8_t> movie = ReadBytes(job_ + "movie.mov");
  ASSERT_GE(movie.size(), 16u);
  // The media data ends where the movie atom begins, and that ends the file.
  const std::uint32_t moov = Atlas::LoadBE32(movie.data());
  ASSERT_LT(std::size_t(moov) + 8, movie.size());
  EXPECT_EQ(std::memcmp(&movie[moov + 4], "moov", 4), 0);
  EXPECT_EQ(Atlas::LoadBE32(&movie[moov]), movie.size() - moov);
  if (std::system("command -v ffprobe > /dev/null") == 0) {
    FILE* pipe = popen(("ffprobe -v error -show_entries stream=nb_frames -of csv=p=0 '" + job_ + "movie.mov' 2>/dev/null").c_str(), "r");
    char line[64] = {};
    if (pipe) {
      if (!std::fgets(line, sizeof line, pipe)) line[0] = 0;
      pclose(pipe);
    }
    EXPECT_STREQ(line, "3\n");
  }
  ExpectNothingLeft(run);
}

TEST_F(HostLinkTest, AFrameTheHostCannotAddToTheMovieFailsTheJob) {
  ControlJobFile file = Job();
  file.table[1] = PathEntry(job_ + "movie.mov");
  file.flags = (1u << 29) | (1u << 27);  // a movie, compressed by the host
  ByteWriter compressor;
  for (int i = 0; i < 10; ++i) compressor.BE32(0);
  file.afterHeader = compressor.Bytes();
  AddEmptyFrames(file, 1, RenderOptionsFields{});
  const std::string control = WriteJob(file);

  HostRun run = RunHost({"--control", control});
  EXPECT_TRUE(run.Has("QTIM I2QT"));
  EXPECT_TRUE(run.Has("error -1 QTIO -1")) << run.Starting("error ");
  EXPECT_EQ(run.Starting("error-text "), "QuickTime services are not supported by this host");
  EXPECT_TRUE(Exists(control));
  EXPECT_FALSE(Exists(job_ + "movie.mov"));
  ExpectNothingLeft(run);
}

// The host's answer 0 without an error code is a cancel: the job stops
// there, with no error, its control file and the unadded frame kept.
TEST_F(HostLinkTest, AMovieFrameTheHostCancelsStopsTheJobWithoutAnError) {
  ControlJobFile file = Job();
  file.table[1] = PathEntry(job_ + "movie.mov");
  file.flags = (1u << 29) | (1u << 27);
  ByteWriter compressor;
  for (int i = 0; i < 10; ++i) compressor.BE32(0);
  file.afterHeader = compressor.Bytes();
  AddEmptyFrames(file, 2, RenderOptionsFields{});
  const std::string control = WriteJob(file);

  HostRun run = RunHost({"--control", control, "--cancel-on", "I2QT"});
  EXPECT_EQ(std::count(run.log.begin(), run.log.end(), "QTIM I2QT"), 1);
  EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error ");
  EXPECT_TRUE(Exists(control));
  EXPECT_FALSE(Exists(job_ + "movie.mov"));
}

// A cube of six face colours under a white ambient light, rendered to a PNG
// through the renderer process.
TEST_F(HostLinkTest, ACubeRendersToAPng) {
  const ControlJobFile file = CubeJob(job_, 160, 120, 1);
  const std::string control = WriteJob(file);

  HostRun run = RunHost({"--control", control});
  EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error-text ");
  EXPECT_EQ(run.log.back(), "client-exit 0");
  if (std::system("command -v pngcheck > /dev/null") == 0)
    EXPECT_EQ(std::system(("pngcheck -q " + job_ + "cube.png > /dev/null").c_str()), 0);
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
  ASSERT_TRUE(ReadPngRGBA(job_ + "cube.png", &rgba, &width, &height));
  ASSERT_EQ(width, 160);
  ASSERT_EQ(height, 120);
  auto pixel = [&](int x, int y) {
    const std::size_t at = 4 * (std::size_t(y) * 160 + std::size_t(x));
    return std::vector<int>{rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
  };
  const std::vector<int> centre = pixel(80, 60);
  const Colour& face = kCubeFaceColours[0];
  const std::vector<int> front = {face.r, face.g, face.b, 255};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre[std::size_t(k)], front[std::size_t(k)], 1) << k;
  EXPECT_EQ(centre[3], 255);
  EXPECT_EQ(pixel(0, 0), (std::vector<int>{0, 0, 0, 0}));
  ExpectNothingLeft(run);
}

// The lit scene under a point light with ray-traced shadows, through the
// renderer process: the picture the renderer entry makes in-process.
TEST_F(HostLinkTest, ALitFrameWithARayTracedShadowRendersToAPng) {
  const std::string control = WriteJob(lit_scene::Job(job_, {lit_scene::PointLight(-2, -3, 5, 12)}));
  HostRun run = RunHost({"--control", control});
  EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error-text ");
  EXPECT_EQ(run.log.back(), "client-exit 0");
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
  ASSERT_TRUE(ReadPngRGBA(job_ + "frame.png", &rgba, &width, &height));
  EXPECT_TRUE(MatchesGoldenRGBA("lit_point", rgba, width, height, 2));
  ExpectNothingLeft(run);
}

// The lit scene under a light that lights through photons, through the
// renderer process: the same frame as in the test process, on 1 and 16 threads.
TEST_F(HostLinkTest, APhotonLitFrameRendersThroughTheProcess) {
  std::vector<std::vector<std::uint8_t>> frames;
  for (int threads : {1, 16})
    frames.push_back(RenderGolden(lit_scene::Job(job_, {lit_scene::PhotonPointLight(0x4 | 0x40)}), threads,
                                  "photon_point_light"));
  ASSERT_EQ(frames[0].size(), frames[1].size());
  int worst = 0;
  for (std::size_t i = 0; i < frames[0].size(); ++i) worst = std::max(worst, std::abs(int(frames[0][i]) - int(frames[1][i])));
  EXPECT_LE(worst, 1);
}

// A tiny two-sided area light whose photons light the frame (photon mode 3)
// renders through the process as the point light at its place.
TEST_F(HostLinkTest, AnAreaPhotonLightRendersThroughTheProcessAsThePointLight) {
  std::vector<std::uint8_t> frames[2];
  for (int k = 0; k < 2; ++k) {
    const LightFields point = lit_scene::PhotonPointLight(0x4 | 0x40);
    const ControlJobFile job = lit_scene::Job(job_, {k ? lit_scene::WithArea(point, 0.001f) : point});
    HostRun run = RunHost({"--control", WriteJob(job), "--threads", "4"});
    EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error-text ");
    EXPECT_EQ(run.log.back(), "client-exit 0");
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPngRGBA(job_ + "frame.png", &frames[k], &width, &height));
    fs::remove(job_ + "frame.png");
  }
  ASSERT_EQ(frames[0].size(), frames[1].size());
  double sum = 0;
  for (std::size_t i = 0; i < frames[0].size(); ++i) sum += std::abs(int(frames[0][i]) - int(frames[1][i]));
  EXPECT_LE(sum / frames[0].size(), 2.0);
  // The ground beside the cube is lit, as in the point light's golden frame.
  EXPECT_GT(int(frames[1][(std::size_t(92) * lit_scene::kWidth + 40) * 4 + 1]), 20);
}

// The lit scene under a 4 x 4 area light through the renderer process, at
// 128 x 128: an umbra under the cube, and the same bytes on 1 and 8 threads.
TEST_F(HostLinkTest, AnAreaLightsSoftShadowRendersThroughTheProcessOnAnyThreadCount) {
  const LightFields light = lit_scene::AreaLight(4, 4, 64, 64);
  std::vector<std::uint8_t> frames[2];
  int width = 0, height = 0;
  for (int k = 0; k < 2; ++k) {
    const ControlJobFile job = lit_scene::ScaledJob(job_, {light}, 1, 128, 128);
    HostRun run = RunHost({"--control", WriteJob(job), "--threads", k ? "8" : "1"});
    EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error-text ");
    EXPECT_EQ(run.log.back(), "client-exit 0");
    ASSERT_TRUE(ReadPngRGBA(job_ + "frame.png", &frames[k], &width, &height));
    fs::remove(job_ + "frame.png");
  }
  ASSERT_EQ(width, 128);
  ASSERT_EQ(height, 128);
  EXPECT_TRUE(frames[0] == frames[1]);
  // Along the row through the shadow's centre: dark under the cube, lit at the side.
  int darkest = 255, brightest = 0;
  for (int y = 64; y < 128; ++y) {
    const int g = frames[0][(std::size_t(y) * 128 + 64) * 4 + 1];
    const int side = frames[0][(std::size_t(y) * 128 + 124) * 4 + 1];
    if (side > 40) darkest = std::min(darkest, g);
    brightest = std::max(brightest, side);
  }
  EXPECT_GT(brightest, 80);
  EXPECT_LT(darkest, brightest / 2);
}

// The soft-shadow frames through the renderer process as 128 x 128 PNG files.
class HostLinkSoftShadowTest : public HostLinkTest {
 protected:
  soft_shadow_scene::Render Renderer() {
    return [this](const std::vector<LightFields>& lights, int threads, const std::vector<std::uint8_t>& effects) {
      lit_scene::Look look;
      look.effects = effects;
      const ControlJobFile job = lit_scene::ScaledJob(job_, lights, 1, 128, 128, look);
      HostRun run = RunHost({"--control", WriteJob(job), "--threads", std::to_string(threads)});
      EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error-text ");
      EXPECT_FALSE(run.Has("error 51 CTRL -1"));
      EXPECT_EQ(run.log.back(), "client-exit 0");
      soft_shadow_scene::Frame f;
      EXPECT_TRUE(ReadPngRGBA(job_ + "frame.png", &f.rgba, &f.width, &f.height));
      EXPECT_EQ(f.width, 128);
      EXPECT_EQ(f.height, 128);
      fs::remove(job_ + "frame.png");
      f.width = f.height = 128;
      f.rgba.resize(128 * 128 * 4);
      return f;
    };
  }
};

TEST_F(HostLinkSoftShadowTest, AnAreaLightsPenumbraWidensWithItsSize) {
  soft_shadow_scene::ExpectPenumbraWidensWithLightSize(Renderer());
}

TEST_F(HostLinkSoftShadowTest, GroundFarFromTheBoxTakesTheUnoccludedLight) {
  soft_shadow_scene::ExpectFarGroundUnoccluded(Renderer());
}

TEST_F(HostLinkSoftShadowTest, RadialAndParallelLightsCastSoftShadows) {
  soft_shadow_scene::ExpectRadialAndParallelLightsSoft(Renderer());
}

TEST_F(HostLinkSoftShadowTest, SoftShadowsRenderTheSameOnEveryRunAndThreadCount) {
  soft_shadow_scene::ExpectSameOnEveryRunAndThreadCount(Renderer());
}

TEST_F(HostLinkSoftShadowTest, AGIFrameTakesItsGIAreaLightThroughTheGIPoints) {
  soft_shadow_scene::ExpectGIAreaLightLights(Renderer());
}

// The lit scene's ground as a grid of 8 x 8 cells (81 vertices, one-byte
// indices) under an area light renders through the process.
TEST_F(HostLinkSoftShadowTest, ATessellatedGroundRendersUnderAnAreaLight) {
  const ControlJobFile job = lit_scene::Frames(job_, {{lit_scene::AreaLight(4, 4, 16, 16)}, {}}, {}, 8);
  HostRun run = RunHost({"--control", WriteJob(job), "--threads", "2"});
  EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error-text ");
  EXPECT_EQ(run.log.back(), "client-exit 0");
  std::vector<std::uint8_t> frames[2];
  for (int k = 0; k < 2; ++k) {
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPngRGBA(job_ + "frame" + std::to_string(k + 1) + ".png", &frames[k], &width, &height));
    ASSERT_EQ(width, lit_scene::kWidth);
  }
  // The ground under the light (row 85, z = 6) against the ambient alone.
  const std::size_t under = (std::size_t(85) * lit_scene::kWidth + 80) * 4 + 1;
  EXPECT_GT(int(frames[0][under]), int(frames[1][under]) + 40);
}

// A 4 x 4 area light just above the ground carrying a map of four quadrants
// (red, green, blue, white) across it, through the renderer process.
// Whether the map colours the light's cells where they lie or places the
// cells by its energy ('LFL2' bit 0x2, the map projected onto the light), the
// ground under each quadrant takes that quadrant's colour.  Cells placed by
// a white map's energy light the ground as the plain light does, a ninth
// brighter: the map's brightest channel averages 1 / 0.9 of the intensity.
TEST_F(HostLinkTest, AnAreaLightsMapColoursTheGroundUnderEachQuadrantWhereverItPlacesItsCells) {
  const std::array<std::uint8_t, 3> colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (const bool white : {false, true}) {
    OwnFrame f;
    f.right = f.bottom = 64;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const auto& c = colours[white ? 3 : (y < 32 ? 0 : 2) + (x < 32 ? 0 : 1)];
        f.data.insert(f.data.end(), c.begin(), c.end());
      }
    SaveFile(job_ + (white ? "white.img" : "quadrants.img"), OwnImageBytes({f}));
  }
  // The map's 64 texels over the light's 4 units.
  MapFields m;
  m.projection = 1;
  m.rect[2] = m.rect[3] = 64;
  m.centre[0] = m.centre[1] = 32;
  m.scale[0] = m.scale[1] = 16;
  // Table entry 3 the quadrants, 4 the white map; 0 no map.
  auto render = [&](std::int32_t map, bool byEnergy) {
    // Below the cube's bottom, 0.3 above the ground: nothing stands between.
    LightFields light = lit_scene::AreaLight(4, 4, 256, 64, lit_scene::kGroundY - 0.3);
    light.intensity = 3;
    ByteWriter ext;
    // 'LFL2' first: it sets the flags word that 'AREA' adds the rectangle's bit to.
    if (byEnergy) ext.Text("LFL2").BE32(4).BE32(0x2);
    ext.Append(light.extension);
    m.fileIndex = map;
    if (map) Inline(ext, "RMAP", TMAPBody(m));
    light.extension = ext.Bytes();
    ControlJobFile job = lit_scene::Frames(job_, {{light}}, {"quadrants.img", "white.img"});
    HostRun run = RunHost({"--control", WriteJob(job), "--threads", "4"});
    EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error-text ");
    EXPECT_EQ(run.log.back(), "client-exit 0");
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    EXPECT_TRUE(ReadPngRGBA(job_ + "frame1.png", &rgba, &width, &height));
    EXPECT_EQ(width, lit_scene::kWidth);
    fs::remove(job_ + "frame1.png");
    rgba.resize(std::size_t(lit_scene::kWidth * lit_scene::kHeight * 4));
    return rgba;
  };
  // Ground points under the quadrants' centres (x = -1 or 1, z = 6 + 1 or
  // 6 - 1: the map's rows run along the light's y, away from the eye), seen at
  // 100 pixels per unit at depth 1, and their light above the ambient's (the
  // ground in a frame without the light).
  struct Point {
    double x, z;
    int quadrant;
  };
  const Point points[] = {{-1, 5, 0}, {1, 5, 1}, {-1, 7, 2}, {1, 7, 3}};
  LightFields dark = lit_scene::AreaLight(4, 4, 1, 1, lit_scene::kGroundY - 0.3);
  dark.intensity = 0;
  ControlJobFile job = lit_scene::Frames(job_, {{dark}});
  RunHost({"--control", WriteJob(job), "--threads", "1"});
  std::vector<std::uint8_t> ambient;
  int width = 0, height = 0;
  ASSERT_TRUE(ReadPngRGBA(job_ + "frame1.png", &ambient, &width, &height));
  auto light = [&](const std::vector<std::uint8_t>& frame, const Point& p) {
    const int px = int(std::lround(80 + 100 * p.x / p.z)), py = int(std::lround(60 + 100 * lit_scene::kGroundY / p.z));
    const std::size_t i = (std::size_t(py) * lit_scene::kWidth + std::size_t(px)) * 4;
    std::array<int, 3> c;
    for (int k = 0; k < 3; ++k) {
      EXPECT_LT(frame[i + k], 250) << "saturated";
      c[k] = frame[i + k] - ambient[i + k];
    }
    return c;
  };
  for (const bool byEnergy : {false, true}) {
    const std::vector<std::uint8_t> frame = render(3, byEnergy);
    for (const Point& p : points) {
      SCOPED_TRACE(std::string(byEnergy ? "cells by energy" : "map-coloured cells") + ", quadrant " +
                   std::to_string(p.quadrant));
      const std::array<int, 3> c = light(frame, p);
      const auto& q = colours[p.quadrant];
      if (p.quadrant == 3) {
        // Under the white quadrant no channel is far below another.
        EXPECT_GT(std::min({c[0], c[1], c[2]}), std::max({c[0], c[1], c[2]}) / 2) << c[0] << " " << c[1] << " " << c[2];
      } else {
        // The quadrant's own channel leads.
        for (int ch = 0; ch < 3; ++ch)
          if (q[ch] == 0) EXPECT_GT(c[std::size_t(p.quadrant)], 1.5 * c[ch] + 2) << "channel " << ch;
      }
    }
  }
  const std::vector<std::uint8_t> plain = render(0, false), byWhite = render(4, true);
  for (const Point& p : points) {
    const std::array<int, 3> a = light(plain, p), b = light(byWhite, p);
    ASSERT_GT(a[1], 20);
    EXPECT_NEAR(b[1], a[1] / 0.9, 0.08 * a[1] + 2) << "quadrant " << p.quadrant;
  }
}

// A GI frame of the lit scene through the renderer process: the point
// light's light bounces off the floor and the cube, so the frame with the GI
// is nowhere darker than the one without and brighter where light bounces.
TEST_F(HostLinkTest, AGIFrameLitByAPointLightRendersThroughTheProcessWithItsBouncedLight) {
  const LightFields light = lit_scene::PointLight(1.5, -1, 5, 30);
  const CgilValues gi = BounceCgil(64, 2);
  ByteWriter cgil;
  AddCgil(cgil, gi);
  cgil.BE32(0).BE32(0).BE32(0);
  std::vector<std::uint8_t> frames[2];
  for (int k = 0; k < 2; ++k) {
    const ControlJobFile job = lit_scene::Job(job_, {light}, k ? cgil.Bytes() : std::vector<std::uint8_t>{});
    HostRun run = RunHost({"--control", WriteJob(job), "--threads", "4"});
    EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error-text ");
    EXPECT_EQ(run.log.back(), "client-exit 0");
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPngRGBA(job_ + "frame.png", &frames[k], &width, &height));
    ASSERT_EQ(width, lit_scene::kWidth);
    fs::remove(job_ + "frame.png");
  }
  ASSERT_EQ(frames[0].size(), frames[1].size());
  int darker = 0;
  for (std::size_t i = 0; i < frames[0].size(); ++i)
    if (i % 4 != 3 && frames[1][i] + 2 < frames[0][i]) ++darker;
  EXPECT_EQ(darker, 0);
  // The cube's face towards the eye sees only the floor: all the light the
  // GI adds there is bounced off the lit floor.
  double added = 0;
  int count = 0;
  for (int y = 63; y < 76; ++y)
    for (int x = 74; x < 87; ++x)
      for (int c = 0; c < 3; ++c, ++count) {
        const std::size_t i = 4 * (std::size_t(y) * lit_scene::kWidth + std::size_t(x)) + std::size_t(c);
        added += frames[1][i] - frames[0][i];
      }
  EXPECT_GT(added / count, 3.0) << "no bounced light on the cube";
}

// GI sky slots through the renderer process: a sky of a shader renders, and
// so does one of an environment image, whose colour lights the room.
TEST_F(HostLinkTest, AGISkyOfAShaderOrOfAnEnvironmentImageRenders) {
  CgilValues gi;
  gi.rayCount = 16;
  gi.secondaryRays = 0;
  gi.sampleArea = 0;
  ProbeParameters p;
  p.colour[2] = 1;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&p);
  const std::vector<std::uint8_t> parameters(bytes, bytes + sizeof p);
  // Sums of red and of green over the frame, or {-1, -1} without one.
  auto sums = [this]() -> std::pair<double, double> {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!ReadPngRGBA(job_ + "frame.png", &rgba, &w, &h)) return {-1, -1};
    double red = 0, green = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) red += rgba[i], green += rgba[i + 1];
    return {red, green};
  };
  const std::pair<const char*, std::array<std::uint8_t, 3>> skies[] = {
      {"shader", {0, 0, 0}}, {"red image", {255, 0, 0}}, {"green image", {0, 255, 0}}};
  for (const auto& [name, colour] : skies) {
    SCOPED_TRACE(name);
    const bool map = std::string(name) != "shader";
    // The scene's table holds three files; the sky's is the fourth.
    const std::uint32_t index = 3;
    ByteWriter cgil;
    gi.colorFrom = map ? 0 : 1;  // the sky's colour from its map, or the constant
    AddCgil(cgil, gi);
    cgil.BE32(1);
    if (map) {
      // A sphere over a uniform 16 x 8 image, centred so every direction meets it.
      OwnFrame f;
      f.right = 16;
      f.bottom = 8;
      for (int k = 0; k < 16 * 8; ++k) f.data.insert(f.data.end(), colour.begin(), colour.end());
      WriteBytes(job_ + "sky.img", OwnImageBytes({f}));
      MapFields m;
      m.projection = 3;
      m.rect[2] = 8, m.rect[3] = 16;
      m.centre[0] = 8, m.centre[1] = 4;
      m.fileIndex = std::int32_t(index);
      const std::vector<std::uint8_t> body = TMAPBody(m);
      cgil.Text("RMAP").BE32(std::uint32_t(body.size())).Append(body).BE32(0);
    } else {
      cgil.Text("SHAD").Append(ShaderBlock(index, parameters)).BE32(0);
    }
    cgil.BE32(0).BE32(0);
    // No light but the sky's.
    ControlJobFile job = lit_scene::Job(job_, {}, cgil.Bytes());
    job.table.push_back(PathEntry(map ? job_ + "sky.img" : std::string(TEST_SHADER_DIR) + "/probe.so"));
    const std::string control = WriteJob(job);
    HostRun run = RunHost({"--control", control, "--threads", "2"});
    EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error");
    ASSERT_TRUE(Exists(job_ + "frame.png"));
    if (map) {
      const auto [red, green] = sums();
      if (colour[0]) EXPECT_GT(red, 1.05 * green);
      if (colour[1]) EXPECT_GT(green, 1.05 * red);
    }
    fs::remove(job_ + "frame.png");
  }
}

// A room under a constant sky, through the renderer process: a white floor
// facing the eye with one wall standing on it, edge-on, near the right
// edge, no light and no bounce.  The floor far from the wall sees the whole
// sky; towards the wall's foot the wall hides more of it, down to half.  The
// wall (height 1) hides 1/2 (1 - d / sqrt(d^2 + 1)) of the sky at distance d.
// Its foot lies between pixels, so no sample lands in its plane.
TEST_F(HostLinkTest, TheFloorOfARoomUnderAConstantSkyDarkensTowardsTheWallsFoot) {
  using glass_scene::Quad;
  constexpr int kWidth = 256, kHeight = 32;
  constexpr float kPixel = 0.025f, kWallX = 3.0137f;  // units per pixel on the floor, the wall's place
  const Colour white{255, 255, 255, 255};
  const GATRRecord matte = glass_scene::Material();
  // Eye space: x right, y down, z away from the eye; the floor at z = 4.
  const std::vector<glass_scene::SceneObject> room = {
      {Quad({{{-4, -4, 4}, {-4, 4, 4}, {4, 4, 4}, {4, -4, 4}}}, white), matte, 0},
      {Quad({{{kWallX, -4, 3}, {kWallX, 4, 3}, {kWallX, 4, 4}, {kWallX, -4, 4}}}, white), matte, 0},
  };
  glass_scene::Frame frame;
  frame.width = kWidth;
  frame.height = kHeight;
  frame.camera.scale = frame.camera.scale2 = 4 / kPixel;
  const int wallColumn = kWidth / 2 + int(kWallX / kPixel);  // the last floor column before the wall
  for (const std::int32_t area : {1, 3, 5}) {
    SCOPED_TRACE(testing::Message() << "sample area " << (1 << area));
    CgilValues gi;
    gi.rayCount = 256;
    gi.secondaryRays = 0;
    gi.sampleArea = area;
    gi.reverseLevel = 0;
    gi.skyColor = 0x00FFFFFF;
    ByteWriter cgil;
    AddCgil(cgil, gi);
    cgil.BE32(0).BE32(0).BE32(0);
    frame.effects = cgil.Bytes();
    HostRun run = RunHost({"--control", WriteJob(glass_scene::ObjectJob(job_, room, frame)), "--threads", "4"});
    EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error-text ");
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPngRGBA(job_ + "frame.png", &rgba, &width, &height));
    ASSERT_EQ(width, kWidth);
    fs::remove(job_ + "frame.png");
    // The floor's light over the middle rows, as a share of the sky's.
    std::vector<double> share(kWidth);
    for (int x = 0; x < kWidth; ++x) {
      for (int y = kHeight / 2 - 2; y < kHeight / 2 + 2; ++y)
        share[x] += rgba[4 * (std::size_t(y) * kWidth + std::size_t(x))];
      share[x] /= 4 * 255.0;
    }
    for (int x = 0; x < 16; ++x) EXPECT_NEAR(share[x], 1, 0.03) << "column " << x;
    EXPECT_NEAR(share[wallColumn], 0.5, 0.05);
    for (int x = wallColumn - 40; x <= wallColumn; ++x) {
      const double d = kWallX - (x - kWidth / 2) * kPixel;
      EXPECT_NEAR(share[x], 1 - 0.5 * (1 - d / std::sqrt(d * d + 1)), 0.05) << "column " << x;
    }
    double lowest = share[0];
    for (int x = 1; x <= wallColumn; ++x) {
      EXPECT_LE(share[x], lowest + 0.01) << "column " << x;
      lowest = std::min(lowest, share[x]);
    }
  }
}

// A photon light that keeps its photons in a named file, through the renderer
// process: the second frame loads what the first wrote, and a later job whose
// light moved and asks for a matching file stops with the file's error.
TEST_F(HostLinkTest, APhotonMapFileWrittenByOneFrameServesTheNext) {
  auto light = [](std::int32_t frames, std::int32_t flags, double x) {
    return lit_scene::PhotonPointLight(0x4 | 0x40 | 0x10 | flags, 2 + frames, x);
  };
  std::string control = WriteJob(lit_scene::Frames(job_, {{light(2, 0, 0)}, {light(2, 0, 0)}}, {"light.phm"}));
  HostRun run = RunHost({"--control", control, "--threads", "4"});
  EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error-text ");
  std::vector<std::uint8_t> frames[2];
  int width = 0, height = 0;
  for (int k = 0; k < 2; ++k)
    ASSERT_TRUE(ReadPngRGBA(job_ + "frame" + std::to_string(k + 1) + ".png", &frames[k], &width, &height));
  EXPECT_TRUE(MatchesGoldenRGBA("photon_point_light", frames[1], width, height, 2));
  ASSERT_EQ(frames[0].size(), frames[1].size());
  int worst = 0;
  for (std::size_t i = 0; i < frames[0].size(); ++i) worst = std::max(worst, std::abs(int(frames[0][i]) - int(frames[1][i])));
  EXPECT_LE(worst, 1);
  const std::vector<std::uint8_t> written = ReadBytes(job_ + "light.phm");
  ASSERT_GT(written.size(), 1000u);
  control = WriteJob(lit_scene::Frames(job_, {{light(1, 0x100, 0.001)}}, {"light.phm"}));
  run = RunHost({"--control", control, "--threads", "4"});
  EXPECT_NE(run.Starting("error-text ").find("Incompatible Photon Map File: "), std::string::npos)
      << run.Starting("error-text ");
  EXPECT_EQ(ReadBytes(job_ + "light.phm"), written);
  EXPECT_TRUE(Exists(control));
}

// A photon light baked into the database of a named file, through the
// renderer process: the first frame bakes and writes it, the second loads it
// and gives the same picture, and a later job loads it without baking again.
TEST_F(HostLinkTest, APhotonDataBaseBakedByOneFrameServesTheNext) {
  auto light = [](std::int32_t frames) {
    return lit_scene::WithBake(lit_scene::PhotonPointLight(0x4 | 0x40 | 0x10 | 0x400 | 0x800, 2 + frames), 0.1f, 100);
  };
  std::string control = WriteJob(lit_scene::Frames(job_, {{light(2)}, {light(2)}}, {"light.phm"}));
  HostRun run = RunHost({"--control", control, "--threads", "4"});
  EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error-text ");
  std::vector<std::uint8_t> frames[2];
  int width = 0, height = 0;
  for (int k = 0; k < 2; ++k)
    ASSERT_TRUE(ReadPngRGBA(job_ + "frame" + std::to_string(k + 1) + ".png", &frames[k], &width, &height));
  ASSERT_EQ(frames[0].size(), frames[1].size());
  auto worst = [](const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    int w = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) w = std::max(w, std::abs(int(a[i]) - int(b[i])));
    return w;
  };
  EXPECT_LE(worst(frames[0], frames[1]), 1);
  // The ground is lit through the baked database.
  EXPECT_GT(frames[1][(std::size_t(92) * width + 40) * 4 + 1], 20);
  const std::vector<std::uint8_t> written = ReadBytes(job_ + "light.phm");
  ASSERT_GT(written.size(), 1000u);
  control = WriteJob(lit_scene::Frames(job_, {{light(1)}}, {"light.phm"}));
  run = RunHost({"--control", control, "--threads", "4"});
  EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error-text ");
  EXPECT_EQ(ReadBytes(job_ + "light.phm"), written);
  std::vector<std::uint8_t> later;
  ASSERT_TRUE(ReadPngRGBA(job_ + "frame1.png", &later, &width, &height));
  EXPECT_LE(worst(frames[0], later), 1);
}

// A frame with caustics through the renderer process: a glass sphere under
// a parallel light, on 1 and 16 threads, as in the test process.
TEST_F(HostLinkTest, ACausticsFrameRendersThroughTheProcess) {
  for (int threads : {1, 16})
    RenderGolden(caustics_scene::Job(job_, {caustics_scene::Floor(), caustics_scene::Sphere()},
                                     caustics_scene::CausticLight(3, 0, -3, 6, 7000, 0)),
                 threads, "caustics_sphere_parallel");
}

// The mirror and glass scene through the renderer process on `threads`
// render threads; its pixels.
class GlassSceneTest : public HostLinkTest {
 protected:
  std::vector<std::uint8_t> Render(int threads, const glass_scene::Options& options = {}) {
    const std::string control = WriteJob(glass_scene::Job(job_, options));
    HostRun run = RunHost({"--control", control, "--threads", std::to_string(threads)});
    EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error-text ");
    EXPECT_EQ(run.log.back(), "client-exit 0");
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    EXPECT_TRUE(ReadPngRGBA(job_ + "frame.png", &rgba, &width, &height));
    EXPECT_EQ(width, glass_scene::kWidth);
    EXPECT_EQ(height, glass_scene::kHeight);
    fs::remove(job_ + "frame.png");
    return rgba;
  }
};

// Two renders on sixteen threads are the same to the byte, and so is one
// on a single thread: the bands, and the leaves of the tree, do not follow
// the thread count.
TEST_F(GlassSceneTest, MirrorAndGlassRenderAlikeOnEveryRunAndThreadCount) {
  const std::vector<std::uint8_t> first = Render(16);
  const std::vector<std::uint8_t> second = Render(16);
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(first == second);
  EXPECT_TRUE(MatchesGoldenRGBA("glass_scene", first, glass_scene::kWidth, glass_scene::kHeight, 2));
  const std::vector<std::uint8_t> single = Render(1);
  EXPECT_TRUE(MatchesGoldenRGBA("glass_scene", single, glass_scene::kWidth, glass_scene::kHeight, 2));
  EXPECT_TRUE(single == first);
}

// Glass of half distance 1 leaves half the light per unit travelled
// inside: through the sphere's centre 2^-1.6 of what clear glass shows.
TEST_F(GlassSceneTest, AbsorbingGlassDarkensWhatIsSeenThroughIt) {
  glass_scene::Options absorbing;
  absorbing.absorbing = true;
  const std::vector<std::uint8_t> rgba = Render(4, absorbing);
  ASSERT_FALSE(rgba.empty());
  EXPECT_TRUE(MatchesGoldenRGBA("glass_scene_absorbing", rgba, glass_scene::kWidth, glass_scene::kHeight, 2));
  const std::vector<std::uint8_t> clear = Render(4);
  ASSERT_EQ(clear.size(), rgba.size());
  const std::size_t at = 4 * (std::size_t(glass_scene::kSphereCentreY) * glass_scene::kWidth + glass_scene::kSphereCentreX);
  for (std::size_t k = 0; k < 3; ++k) {
    ASSERT_GT(clear[at + k], 40) << k;
    EXPECT_NEAR(double(rgba[at + k]) / clear[at + k], std::exp2(-glass_scene::kSphereChord), 0.05) << k;
  }
}

// Glossy reflection and refraction, their settings read from the material
// records: each variant changes the picture only where the blurred surface
// is seen (the sphere is also seen in the mirror), and renders the same on
// one thread as on sixteen.
TEST_F(GlassSceneTest, BlurredReflectionAndRefractionChangeOnlyTheirSurfaces) {
  const std::vector<std::uint8_t> sharp = Render(16);
  ASSERT_FALSE(sharp.empty());
  using glass_scene::kMirrorLeft, glass_scene::kSphereCentreX, glass_scene::kSphereCentreY;
  auto inMirror = [&](int x, int) { return x >= kMirrorLeft; };
  auto inSphereOrMirror = [&](int x, int y) {
    const int dx = x - kSphereCentreX, dy = y - kSphereCentreY, r = glass_scene::kSpherePixelRadius;
    return x >= kMirrorLeft || dx * dx + dy * dy <= r * r;
  };
  struct Variant {
    const char* golden;
    glass_scene::Options options;
    std::function<bool(int, int)> blurredSurface;
  };
  Variant variants[2] = {{"glass_scene_blurred_reflection", {}, inMirror},
                         {"glass_scene_blurred_refraction", {}, inSphereOrMirror}};
  variants[0].options.blurredReflection = true;
  variants[1].options.blurredRefraction = true;
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.golden);
    const std::vector<std::uint8_t> many = Render(16, v.options);
    ASSERT_EQ(many.size(), sharp.size());
    EXPECT_TRUE(MatchesGoldenRGBA(v.golden, many, glass_scene::kWidth, glass_scene::kHeight, 2));
    EXPECT_TRUE(Render(1, v.options) == many);
    int changed = 0, elsewhere = 0;
    for (int y = 0; y < glass_scene::kHeight; ++y)
      for (int x = 0; x < glass_scene::kWidth; ++x) {
        const std::size_t at = 4 * (std::size_t(y) * glass_scene::kWidth + std::size_t(x));
        bool differs = false;
        for (std::size_t k = 0; k < 3; ++k) differs = differs || std::abs(int(many[at + k]) - int(sharp[at + k])) > 2;
        if (!differs) continue;
        ++changed;
        if (!v.blurredSurface(x, y)) ++elsewhere;
      }
    EXPECT_GT(changed, 200);
    EXPECT_EQ(elsewhere, 0);
  }
}

// A moving cube in three frames, rendered through the renderer process as
// PNG files, as a movie written directly and as PICT files: the movie and
// the pictures hold the PNGs' pixels.
class CubeFramesTest : public HostLinkTest {
 protected:
  // The job's control file: frame k goes to table entry outputs[k].
  std::string CubeJob(std::uint32_t flags, const std::vector<std::string>& outputs, const std::string& name) {
    const std::int64_t group = WriteCubeFact(job_);
    ControlJobFile file = Job();
    file.table = {PathEntry(job_, true), PathEntry(job_ + "cube.fact")};
    for (const std::string& o : outputs) file.table.push_back(PathEntry(job_ + o));
    file.flags = flags;
    file.frameData.assign(128, 0);
    AddInit(file.commands, 3, 0, 2);
    for (std::uint32_t k = 0; k < 3; ++k) {
      file.commands.Text("MAIN").BE32(2 + (outputs.size() > 1 ? k : 0));
      Matrix4Values place = kIdentityValues;
      place[12] = -1.0 + k;  // the cube moves right, frame by frame
      place[14] = 7;
      AddCubeFrame(file.commands, 64, 48, group, 1, place);
    }
    file.commands.Text("QUIT");
    const std::string control = job_ + name + ".ccn";
    WriteBytes(control, file.Bytes());
    return control;
  }

  void Render(const std::string& control) {
    HostRun run = RunHost({"--control", control});
    EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error-text ");
    EXPECT_EQ(run.log.back(), "client-exit 0");
  }

  static std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    return out;
  }
  static std::vector<std::uint8_t> Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

TEST_F(CubeFramesTest, MovieAndPictFramesHoldThePngPixels) {
  if (std::system("command -v ffmpeg > /dev/null && command -v ffprobe > /dev/null && command -v convert > /dev/null") != 0)
    GTEST_SKIP() << "ffmpeg or ImageMagick is not installed";
  Render(CubeJob(1u << 18, {"cube0.png", "cube1.png", "cube2.png"}, "png"));
  std::vector<std::vector<std::uint8_t>> pngs(3);
  for (int k = 0; k < 3; ++k) {
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPngRGBA(job_ + "cube" + std::to_string(k) + ".png", &pngs[std::size_t(k)], &width, &height));
    ASSERT_EQ(width, 64);
    ASSERT_EQ(height, 48);
  }
  ASSERT_NE(pngs[0], pngs[1]);

  // The movie: header bit 29 without bit 27.
  Render(CubeJob(1u << 29, {"cube.mov"}, "movie"));
  const std::string movie = job_ + "cube.mov";
  EXPECT_EQ(Output("ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0 '" +
                   movie + "'"),
            "3\n");
  std::system(("ffmpeg -v error -y -i '" + movie + "' -f rawvideo -pix_fmt rgba '" + job_ + "movie.rgba'").c_str());
  const std::vector<std::uint8_t> frames = Slurp(job_ + "movie.rgba");
  ASSERT_EQ(frames.size(), 3u * 64 * 48 * 4);
  for (std::size_t k = 0; k < 3; ++k)
    EXPECT_TRUE(std::equal(pngs[k].begin(), pngs[k].end(), frames.begin() + std::ptrdiff_t(k * pngs[k].size()))) << k;

  // The pictures: header bit 28.  ImageMagick reads no alpha from a
  // picture: the colours are compared.
  Render(CubeJob(1u << 28, {"cube0.pict", "cube1.pict", "cube2.pict"}, "pict"));
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const std::string pict = job_ + "cube" + std::to_string(k) + ".pict";
    ASSERT_EQ(std::system(("convert '" + pict + "' '" + pict + ".png' > /dev/null 2>&1").c_str()), 0);
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPngRGBA(pict + ".png", &rgba, &width, &height));
    ASSERT_EQ(rgba.size(), pngs[std::size_t(k)].size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < rgba.size(); ++i)
      if (i % 4 != 3 && rgba[i] != pngs[std::size_t(k)][i]) ++differing;
    EXPECT_EQ(differing, 0u);
  }
}

// Two cubes whose shader overrides name one colour shader of the test
// libraries, rendered through the renderer process.
class ShaderJobTest : public HostLinkTest {
 protected:
  void SetUp() override {
    HostLinkTest::SetUp();
    log_ = Scratch() + "shader.log";
    setenv("SHADER_TEST_LOG", log_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("SHADER_TEST_LOG");
    HostLinkTest::TearDown();
  }
  // The job: `frames` frames of two cubes side by side, each with a 'SHAD'
  // override naming `library` (as the control file names it, without
  // "_64"), green at amount 1; `mode` is the frame's first option word.
  std::string Job(const std::string& library, std::uint32_t mode, std::int32_t frames) {
    ProbeParameters p;
    p.flags = kShaderColourResult;
    p.colour[1] = 1;
    return Job(library, mode, frames, p, {}, {});
  }
  // The same with the shader's parameters, bytes after them and a 'SHA2'
  // table (the record after its tag), when given.
  std::string Job(const std::string& library, std::uint32_t mode, std::int32_t frames, const ProbeParameters& p,
                  const std::vector<std::uint8_t>& after, const std::vector<std::uint8_t>& table) {
    const std::int64_t group = WriteCubeFact(job_);
    ControlJobFile file;
    file.table = {PathEntry(job_, true), PathEntry(job_ + "cubes.png"), PathEntry(job_ + "cube.fact"),
                  PathEntry(std::string(TEST_SHADER_DIR) + "/" + library + ".so")};
    file.flags = 1u << 18;  // PNG files
    file.frameData.assign(128, 0);
    AddInit(file.commands, frames, 0, 1);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&p);
    std::vector<std::uint8_t> parameters(bytes, bytes + sizeof p);
    parameters.insert(parameters.end(), after.begin(), after.end());
    ByteWriter shad;
    shad.Text("SHAD").Append(ShaderBlock(3, parameters));
    if (!table.empty()) shad.Text("SHA2").Append(table);
    for (std::int32_t f = 0; f < frames; ++f) {
      file.commands.Text("MAIN").BE32(1);
      RenderOptionsFields options;
      options.mode = mode;
      options.width = 160;
      options.height = 120;
      options.output = 3 | (4u << 14);
      options.flags = 0;
      AddAmbientScene(file.commands, options);
      AddTwoCubes(file.commands, group, shad.Bytes());
    }
    file.commands.Text("QUIT");
    return WriteJob(file);
  }
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The centres of the two cubes' front faces.
  void ExpectCubeColours(const std::vector<int>& expected) {
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPngRGBA(job_ + "cubes.png", &rgba, &width, &height));
    ASSERT_EQ(width, 160);
    for (int x : {80 - 30, 80 + 30}) {
      const std::size_t at = 4 * (std::size_t(60) * 160 + std::size_t(x));
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(rgba[at + std::size_t(k)], expected[std::size_t(k)], 1) << x << " " << k;
    }
  }
  std::string log_;
};

TEST_F(ShaderJobTest, TwoCubesNamingOneColourShaderRenderGreenWithOneLoadPerFrame) {
  const std::string control = Job("probe", 4, 2);
  HostRun run = RunHost({"--control", control});
  EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error-text ");
  EXPECT_EQ(run.log.back(), "client-exit 0");
  ExpectCubeColours({0, 255, 0});
  const std::vector<std::string> lines = LogLines();
  auto count = [&](const std::string& l) { return std::count(lines.begin(), lines.end(), l); };
  EXPECT_EQ(count("load"), 2);
  EXPECT_EQ(count("TWShaderInitialize"), 4);
  EXPECT_EQ(count("TWShaderFinish"), 4);
  EXPECT_EQ(count("unload"), 2);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "load");
  EXPECT_EQ(lines.back(), "unload");
  ExpectNothingLeft(run);
}

// The shader's 'SHA2' slot holds a smooth graph; the shader evaluates it
// through TW_GraphDataRequest, which it finds by name in the renderer process.
TEST_F(ShaderJobTest, AGraphReachesTheShaderAndTheRenderersRequestEvaluatesIt) {
  const GraphProbeData probe = MakeGraphProbeData();
  const std::string control = Job("probe", 4, 1, probe.parameters, {0, 0, 0, 0}, probe.table);
  HostRun run = RunHost({"--control", control});
  EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error-text ");
  const int grey = static_cast<int>(0.15625f * 255 + 0.5f);
  ExpectCubeColours({grey, grey, grey});
}

TEST_F(ShaderJobTest, WithShadersSwitchedOffNothingIsLoadedAndTheCubesKeepTheirColours) {
  const std::string control = Job("probe", 4 | 0x80000000u, 1);
  HostRun run = RunHost({"--control", control});
  EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error-text ");
  const Colour& face = kCubeFaceColours[0];
  ExpectCubeColours({face.r, face.g, face.b});
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(ShaderJobTest, AMissingOrIncompleteLibraryEndsTheJobAndKeepsTheControlFile) {
  struct Case {
    const char* library;
    const char* error;
  } const cases[] = {{"absent", "error 4 SCAL -1"}, {"no_finish", "error 2 SCAL -2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    const std::string control = Job(c.library, 4, 1);
    HostRun run = RunHost({"--control", control});
    EXPECT_TRUE(run.Has(c.error)) << run.Starting("error ");
    EXPECT_TRUE(Exists(control));
    EXPECT_EQ(run.log.back(), "client-exit 0");
    ExpectNothingLeft(run);
  }
}

// A frame whose 'layr' record names a list with the test layer shader, in
// the renderer process: its image is that of the frame without layers, and
// the PSD holds the list's layers.
TEST_F(HostLinkTest, ALayeredFrameWritesItsPsdBesideAnUnchangedImage) {
  LayerShaderParameters p;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&p);
  const std::vector<std::uint8_t> parameters(bytes, bytes + sizeof p);
  for (bool layers : {false, true}) {
    const std::string name = layers ? "layers" : "plain";
    const std::string control =
        WriteJob(LayerCubesJob(job_, name, std::string(TEST_SHADER_DIR) + "/layer_test.so",
                               layers ? &parameters : nullptr, 3, 3 | (4u << 14)));
    HostRun run = RunHost({"--control", control});
    EXPECT_TRUE(run.Has("error 0  0")) << name << " " << run.Starting("error-text ");
    EXPECT_EQ(run.log.back(), "client-exit 0") << name;
    ExpectNothingLeft(run);
  }
  EXPECT_EQ(ReadBytes(job_ + "layers.png"), ReadBytes(job_ + "plain.png"));
  EXPECT_FALSE(Exists(job_ + "plain.psd"));
  const std::string summary = PsdSummary(job_ + "layers.psd", "13,24");
  EXPECT_NE(summary.find("canvas 64 48"), std::string::npos) << summary;
  EXPECT_NE(summary.find("group Objects"), std::string::npos) << summary;
  EXPECT_NE(summary.find("pixel Colour 13 24 (200, 40, 10, 255) mask 255"), std::string::npos) << summary;
  int status = 0;
  const std::string identify = Shell("identify " + job_ + "layers.psd", &status);
  EXPECT_EQ(status, 0) << identify;
  for (const auto& entry : fs::recursive_directory_iterator(Scratch()))
    EXPECT_NE(entry.path().filename(), "Layers.temp") << entry.path();
}


// Effect output through the renderer process, for every EFX type: the
// receiver beside the program is started with the job's settings block,
// takes the frame and is ended; the EFX file is the job's output.
TEST_F(HostLinkTest, AnEffectJobHandsItsFrameToTheReceiverBesideTheRenderer) {
  InstallReceiver();
  const std::string log = Scratch() + "receiver.log";
  setenv("EFX_RECEIVER_LOG", log.c_str(), 1);
  for (std::uint32_t type = 0; type <= 11; ++type) {
    SCOPED_TRACE(type);
    fs::remove(log);
    fs::remove(job_ + "fx.png");
    const std::vector<std::uint8_t> block = EffectSettingsBlock(job_ + "effect.out", type);
    HostRun run = RunHost({"--control", WriteJob(EffectCubesJob(job_, "fx", block))});
    EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error-text ");
    EXPECT_EQ(run.log.back(), "client-exit 0");
    EXPECT_EQ(ReadBytes(log + ".settings"), block);
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "start 640");
    EXPECT_EQ(lines[1].rfind("field 0 0 64x48 flags " + std::to_string(type) + " at 0 ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "done");
    EfxReader reader(ReadBytes(job_ + "fx.png"));
    ASSERT_TRUE(reader.Read());
    EXPECT_EQ(reader.flags() & 15, type);
    EXPECT_EQ(reader.rows.size(), 48u);
    std::vector<int> slots;
    for (int slot = 1; slot <= 12; ++slot)
      if (reader.present(slot)) slots.push_back(slot);
    EXPECT_EQ(slots, EfxSlotsOfType(type));
  }
  unsetenv("EFX_RECEIVER_LOG");
}

// A receiver that crashes in a field takes the renderer with it (it runs
// in the renderer's process); the frame is whole in the EFX file and
// counted before it is handed over, and the control file stays.
TEST_F(HostLinkTest, AReceiverThatCrashesInAFieldLeavesTheFrameWholeInTheFile) {
  InstallReceiver();
  const std::string log = Scratch() + "receiver.log";
  setenv("EFX_RECEIVER_LOG", log.c_str(), 1);
  setenv("EFX_RECEIVER_MODE", "crash", 1);
  const std::vector<std::uint8_t> block = EffectSettingsBlock(job_ + "effect.out", 1);
  HostRun run = RunHost({"--control", WriteJob(EffectCubesJob(job_, "fx", block))});
  unsetenv("EFX_RECEIVER_MODE");
  unsetenv("EFX_RECEIVER_LOG");
  EXPECT_TRUE(run.Has("Rezaro_64 is crashed"));
  EXPECT_NE(run.log.back(), "client-exit 0");
  EXPECT_TRUE(fs::exists(job_ + "job.ccn"));
  const std::vector<std::uint8_t> file = ReadBytes(job_ + "fx.png");
  ASSERT_GE(file.size(), 80u);
  EXPECT_EQ(Atlas::LoadLE32(&file[4]), 1u);
  EfxReader reader(file);
  ASSERT_TRUE(reader.Read());
  EXPECT_EQ(reader.rows.size(), 48u);
  EXPECT_EQ(reader.rows[24].bytes.at(2)[16], 255);
}

// A $MAINALPHA$ map of amount 0.6 on a square of alpha 64: type 0's channel
// 1 is max(A, 153) over the square, and A (type 1's alpha) elsewhere; a
// pixel the square covers in part gets its share of the value.  The
// square's two triangles share the pixels of its diagonal, whose samples
// together carry the value once.
TEST_F(HostLinkTest, AMainAlphaMapRaisesTheAlphaChannelOverItsGroup) {
  InstallReceiver();
  for (bool antialiased : {false, true}) {
    SCOPED_TRACE(antialiased);
    std::vector<std::vector<std::uint8_t>> alpha, ch1;
    for (std::uint32_t type : {1u, 0u}) {
      fs::remove(job_ + "frame.png");
      const std::vector<std::uint8_t> block = EffectSettingsBlock(job_ + "effect.out", type);
      HostRun run = RunHost(
          {"--control", WriteJob(EffectSquareJob(job_, block, {"fx$MAINALPHA$.img"}, 64, antialiased)), "--threads", "2"});
      ASSERT_TRUE(run.Has("error 0  0")) << run.Starting("error ") << " " << run.Starting("error-text ");
      EfxReader reader(ReadBytes(job_ + "frame.png"));
      ASSERT_TRUE(reader.Read());
      ASSERT_EQ(reader.rows.size(), 48u);
      for (const EfxRow& row : reader.rows) (type == 1 ? alpha : ch1).push_back(row.bytes.at(type == 1 ? 2 : 1));
    }
    const int full = alpha[24][32];
    ASSERT_GT(full, 0);
    ASSERT_LT(full, 153);
    int over = 0;
    for (std::size_t y = 0; y < 48; ++y)
      for (std::size_t x = 0; x < 64; ++x) {
        const int a = alpha[y][x], c = ch1[y][x];
        if (a == full) {
          ++over;
          EXPECT_EQ(c, 153) << "over the square at " << x << ", " << y;
        } else if (a == 0) {
          EXPECT_EQ(c, 0) << "beside the square at " << x << ", " << y;
        } else {
          EXPECT_GE(c, a) << "on its edge at " << x << ", " << y;
          EXPECT_LE(c, 153) << "on its edge at " << x << ", " << y;
        }
      }
    EXPECT_GE(over, 24 * 24);
  }
}

// Every type through the process: the square with a $MAINALPHA$ and a
// $WARP1$ map (the program's channel) against the square without maps.
// The maps' value row (channel 1) and layer rows (channels 4 to 12) change
// those channels over the square in every type that has them, and nothing
// beside it.
TEST_F(HostLinkTest, TheMapsRowsReachTheChannelsOfEveryType) {
  InstallReceiver();
  for (std::uint32_t type = 0; type <= 11; ++type) {
    SCOPED_TRACE(type);
    std::vector<std::uint8_t> block = EffectSettingsBlock(job_ + "effect.out", type);
    Atlas::StoreLE32(block.data() + kEfxProgram, 0);
    std::vector<EfxRow> rows[2];
    for (int withMaps = 0; withMaps < 2; ++withMaps) {
      fs::remove(job_ + "frame.png");
      const std::vector<std::string> maps =
          withMaps ? std::vector<std::string>{"fx$MAINALPHA$.img", "fx$WARP1$.img"} : std::vector<std::string>{};
      HostRun run = RunHost({"--control", WriteJob(EffectSquareJob(job_, block, maps, 64, true)), "--threads", "2"});
      ASSERT_TRUE(run.Has("error 0  0")) << run.Starting("error ") << " " << run.Starting("error-text ");
      EfxReader reader(ReadBytes(job_ + "frame.png"));
      ASSERT_TRUE(reader.Read());
      ASSERT_EQ(reader.rows.size(), 48u);
      rows[withMaps] = reader.rows;
    }
    std::set<int> changed;
    for (std::size_t y = 0; y < 48; ++y) {
      const EfxRow &plain = rows[0][y], &mapped = rows[1][y];
      const bool beside = y < 8 || y > 40;
      if (beside) {
        EXPECT_EQ(plain.bytes, mapped.bytes) << "row " << y;
        EXPECT_EQ(plain.triples, mapped.triples) << "row " << y;
        EXPECT_EQ(plain.values, mapped.values) << "row " << y;
        continue;
      }
      for (const auto& [slot, v] : mapped.bytes)
        if (v != plain.bytes.at(slot)) changed.insert(slot);
      for (const auto& [slot, v] : mapped.triples)
        if (v != plain.triples.at(slot)) changed.insert(slot);
      for (const auto& [slot, v] : mapped.values)
        if (v != plain.values.at(slot)) changed.insert(slot);
    }
    std::set<int> fed;
    for (int slot : EfxSlotsOfType(type))
      if (slot == 1 || (slot >= 4 && slot <= 6)) fed.insert(slot);
    for (int slot : fed) EXPECT_TRUE(changed.count(slot)) << "channel " << slot;
  }
}

// A map of $WARPk$ on the square fills the object layer of its channel's
// role (program 1, preview 2, auxiliary 3) with its coverage and the map's
// position, and no other layer, whichever channel plays the role: also
// where the settings give the program to the second channel and the
// preview to the third (the text file's format 42, a type of two layers),
// or the program alone to the second (a type of one layer).
TEST_F(HostLinkTest, EachWarpMapFillsTheObjectLayerOfItsRole) {
  InstallReceiver();
  struct Case {
    std::uint32_t type;
    std::int32_t sources[3];  // the channel of the program, preview and auxiliary roles
    int warp, layer;
  } cases[] = {{5, {0, 1, 2}, 1, 1}, {5, {0, 1, 2}, 2, 2}, {5, {0, 1, 2}, 3, 3}, {5, {-1, 0, -1}, 1, 2},
               {5, {2, -1, -1}, 3, 1},  {4, {1, 2, -1}, 2, 1}, {4, {1, 2, -1}, 3, 2}, {3, {1, -1, -1}, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << ", warp " << c.warp << ", sources " << c.sources[0] << " "
                                    << c.sources[1] << " " << c.sources[2]);
    std::vector<std::uint8_t> block = EffectSettingsBlock(job_ + "effect.out", c.type);
    for (std::uint32_t role = 0; role < 3; ++role)
      Atlas::StoreLE32(block.data() + kEfxProgram + 4 * role, std::uint32_t(c.sources[role]));
    fs::remove(job_ + "frame.png");
    const std::string name = "fx$WARP" + std::to_string(c.warp) + "$.img";
    HostRun run = RunHost({"--control", WriteJob(EffectSquareJob(job_, block, {name}, 255, false)), "--threads", "2"});
    ASSERT_TRUE(run.Has("error 0  0")) << run.Starting("error ") << " " << run.Starting("error-text ");
    EfxReader reader(ReadBytes(job_ + "frame.png"));
    ASSERT_TRUE(reader.Read());
    ASSERT_EQ(reader.rows.size(), 48u);
    for (int layer = 1; layer <= 3; ++layer) {
      SCOPED_TRACE(layer);
      const int coverage = 1 + 3 * layer, first = 3 + 3 * layer, second = 2 + 3 * layer;
      const EfxRow& centre = reader.rows[24];
      ASSERT_EQ(reader.present(coverage), layer <= (c.type == 5 ? 3 : c.type == 4 ? 2 : 1));
      if (!reader.present(coverage)) continue;
      if (layer == c.layer) {
        EXPECT_EQ(centre.bytes.at(coverage)[32], 153);
        // The square's centre is the map's.
        EXPECT_NEAR(centre.values.at(first)[32], 0.5, 1.0 / 16);
        EXPECT_NEAR(centre.values.at(second)[32], 0.5, 1.0 / 16);
        EXPECT_EQ(reader.rows[2].bytes.at(coverage)[2], 0) << "beside the square";
        continue;
      }
      for (const EfxRow& row : reader.rows) {
        EXPECT_EQ(row.bytes.at(coverage), std::vector<std::uint8_t>(64, 0));
        EXPECT_EQ(row.values.at(first), std::vector<float>(64, 0));
      }
    }
  }
}

// The effects through the renderer process: a frame with a sky shader, a
// lens flare and in-frame motion blur, then 'BLUR' and 'GLOW' of that frame,
// end well.
// A frame of two cubes into frame.png whose sky is one map record: the body
// given (a 'TMAP' body, or bytes of one), over "sky.img" at table entry 3:
// 64 x 48, its left half red, its right half green.
ControlJobFile SkyMapJob(const std::string& job, const std::vector<std::uint8_t>& body,
                         std::uint32_t length) {
  const std::int64_t group = WriteCubeFact(job);
  OwnFrame image;
  image.right = 64;
  image.bottom = 48;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      image.data.insert(image.data.end(), {std::uint8_t(x < 32 ? 255 : 0), std::uint8_t(x < 32 ? 0 : 255), 0});
  const std::vector<std::uint8_t> bytes = OwnImageBytes({image});
  std::ofstream(job + "sky.img", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          std::streamsize(bytes.size()));
  ControlJobFile file;
  file.table = {PathEntry(job, true), PathEntry(job + "frame.png"), PathEntry(job + "cube.fact"),
                PathEntry(job + "sky.img")};
  file.flags = 1u << 18;  // PNG files
  file.frameData.assign(128, 0);
  AddInit(file.commands, 1, 0, 1);
  file.commands.Text("MAIN").BE32(1);
  RenderOptionsFields options;
  options.output = 3;           // antialiased
  options.flags = 1 | 1u << 6;  // the sky
  AddRenderOptions(file.commands, options);
  AddCamera(file.commands, CameraFields{});
  LightFields ambient;
  ambient.kind = 1;
  AddLights(file.commands, {ambient});
  AddBackground(file.commands, BackgroundFields{});
  file.commands.BE32(1).BE32(1).Text("RMAP").BE32(length).Append(body);
  if (body.size() < length) return file;  // cut off
  file.commands.BE32(0);
  AddTwoCubes(file.commands, group, {});
  file.commands.Text("QUIT");
  return file;
}

// The sky image as a flat screen image, one texel to a pixel.
MapFields FlatSkyMap() {
  MapFields m;
  m.projection = 1;
  m.rect[2] = 48, m.rect[3] = 64;
  m.fileIndex = 3;
  return m;
}

// A flat sky image behind the cubes, through the renderer process (the test
// program's sky double stands in for the planar look-up).
TEST_F(HostLinkTest, AFlatSkyImageLiesBehindTheFramePixelForTexel) {
  const std::vector<std::uint8_t> body = TMAPBody(FlatSkyMap());
  HostRun run = RunHost({"--control", WriteJob(SkyMapJob(job_, body, std::uint32_t(body.size()))), "--threads", "2"});
  EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error ") << " " << run.Starting("error-text ");
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadPngRGBA(job_ + "frame.png", &rgba, &w, &h));
  ASSERT_EQ(rgba.size(), 64u * 48 * 4);
  const auto at = [&](int x, int y) {
    const std::size_t i = std::size_t(y * 64 + x) * 4;
    return std::vector<int>{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  };
  // The top corners show the sky: red at the left, green at the right.
  EXPECT_EQ(at(1, 1), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(at(62, 1), (std::vector<int>{0, 255, 0, 255}));
  ExpectNothingLeft(run);
}

// Damaged sky map records through the renderer process: each frame renders
// or ends with an error of its own; none takes the renderer down or hangs.
TEST_F(HostLinkTest, DamagedSkyMapRecordsRenderOrEndWithAnError) {
  struct Case {
    const char* name;
    void (*damage)(MapFields&);
    bool renders;
  } cases[] = {
      {"unknown projection (the map set-up refuses it)", [](MapFields& m) { m.projection = 200; }, false},
      {"a cube map of one face", [](MapFields& m) { m.projection = 4; }, true},
      {"a sphere", [](MapFields& m) { m.projection = 3; }, true},
      {"a huge footprint", [](MapFields& m) { m.minBlur = 1e30f; }, true},
      {"the largest grid", [](MapFields& m) { m.minBlur = 1000, m.blurSamples = 65535; }, true},
      {"an empty rectangle", [](MapFields& m) { m.rect[3] = 0; }, true},
      {"an enormous scale", [](MapFields& m) { m.scale[0] = m.scale[1] = 1e30f; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapFields m = FlatSkyMap();
    c.damage(m);
    const std::vector<std::uint8_t> body = TMAPBody(m);
    HostRun run = RunHost({"--control", WriteJob(SkyMapJob(job_, body, std::uint32_t(body.size()))), "--threads", "2"});
    ASSERT_FALSE(run.log.empty());
    EXPECT_EQ(run.log.back(), "client-exit 0");
    EXPECT_EQ(run.Has("error 0  0"), c.renders) << run.Starting("error ") << " " << run.Starting("error-text ");
    EXPECT_EQ(Exists(job_ + "frame.png"), c.renders);
    fs::remove(job_ + "frame.png");
  }
  // A record cut in its body ends the job with an error and no frame.
  const std::vector<std::uint8_t> body = TMAPBody(FlatSkyMap());
  const std::vector<std::uint8_t> cut(body.begin(), body.begin() + 100);
  HostRun run = RunHost({"--control", WriteJob(SkyMapJob(job_, cut, std::uint32_t(body.size()))), "--threads", "2"});
  EXPECT_FALSE(run.Has("error 0  0")) << run.Starting("error ");
  EXPECT_FALSE(Exists(job_ + "frame.png"));
  ExpectNothingLeft(run);
}

TEST_F(HostLinkTest, AFrameWithEveryEffectThenBlurAndGlowEndsWell) {
  setenv("PROBE_LOG", (Scratch() + "flare.log").c_str(), 1);
  const std::int64_t group = WriteCubeFact(job_);
  ControlJobFile file = Job();
  file.table = {PathEntry(job_, true), PathEntry(job_ + "frame.img"), PathEntry(job_ + "cube.fact"),
                PathEntry(KIT_FLARE_PATH), PathEntry(std::string(TEST_SHADER_DIR) + "/probe.so"),
                PathEntry(job_ + "blur.img"), PathEntry(job_ + "glow.img")};
  file.frameData.assign(128, 0);
  AddInit(file.commands, 1, 0, 1);
  file.commands.Text("MAIN").BE32(1);
  RenderOptionsFields options;
  options.output = 3;                       // antialiased, as the motion buffer needs
  options.flags = 1 | 1u << 6 | 1u << 20;   // the sky, in-frame motion blur
  AddRenderOptions(file.commands, options);
  AddCamera(file.commands, CameraFields{});
  LightFields ambient;
  ambient.kind = 1;
  FlareTestSettings disc;
  disc.colour = 0xff00c800u;
  disc.radius = 4;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&disc);
  AddLights(file.commands, {ambient, FlareLightFields(5, -3.5, 20, 0x40 | 0x80, 3, {bytes, bytes + sizeof disc})});
  AddBackground(file.commands, BackgroundFields{});
  ProbeParameters sky;
  sky.flags = kShaderColourResult;
  sky.colour[2] = 0.5f;  // blue
  const auto* p = reinterpret_cast<const std::uint8_t*>(&sky);
  file.commands.BE32(1).BE32(1).Text("SHAD").Append(ShaderBlock(4, {p, p + sizeof sky})).BE32(0);
  AddTwoCubes(file.commands, group, {});
  file.commands.Text("BLUR").BE32(1).BE32(5).BE32(1);
  file.commands.Text("GLOW").BE32(1).BE32(1).BE32(6).F32(1).F32(1).Text("QUIT");
  HostRun run = RunHost({"--control", WriteJob(file), "--threads", "2"});
  EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error ") << " " << run.Starting("error-text ");
  EXPECT_EQ(run.log.back(), "client-exit 0");
  const OwnImageFile frame = ReadOwnImageFile(job_ + "frame.img");
  ASSERT_EQ(frame.frames.size(), 1u);
  const std::vector<std::uint32_t>& v = frame.frames[0].values;
  ASSERT_EQ(v.size(), 64u * 48u);
  // The sky behind the cubes at the top left, the flare's green where its
  // disc lies over the sky, the cubes' faces between.
  const auto blue = [](std::uint32_t w) { return int(w & 0xff); };
  const auto green = [](std::uint32_t w) { return int((w >> 8) & 0xff); };
  EXPECT_GT(blue(v[64 + 1]), 100);
  int flared = 0;
  for (std::uint32_t w : v) flared += green(w) > 150 && blue(w) > 100;
  EXPECT_GT(flared, 20);
  // One frame blurred is itself; glowing adds onto it.
  const OwnImageFile blur = ReadOwnImageFile(job_ + "blur.img"), glow = ReadOwnImageFile(job_ + "glow.img");
  ASSERT_EQ(blur.frames.size(), 1u);
  EXPECT_EQ(blur.frames[0].values, v);
  ASSERT_EQ(glow.frames.size(), 1u);
  EXPECT_GE(blue(glow.frames[0].values[64 + 1]), blue(v[64 + 1]));
  EXPECT_NE(glow.frames[0].values, v);
  ExpectNothingLeft(run);

  unsetenv("PROBE_LOG");
}

// A 'QTVR' record through the host: the scene comes back as the job's
// output asks, here a picture compressed with the job's settings.
TEST_F(HostLinkTest, AQTVRSceneThroughTheHostIsThePictureTheJobAsks) {
  WriteBytes(job_ + "views.img", ReadBytes(std::string(TEST_DATA_DIR) + "/fuzz/views/four_views.img"));
  ControlJobFile file = Job();
  file.table = {PathEntry(job_, true), PathEntry(job_ + "views.img"), PathEntry(job_ + "scene.pict")};
  file.flags = 1u << 28 | 1u << 27;  // pictures, with the compressor's settings
  ByteWriter settings;
  settings.Text("png ").BE32(32).BE32(1024);
  for (int i = 3; i < 10; ++i) settings.BE32(0);
  file.afterHeader = settings.Bytes();
  AddInit(file.commands, 1, 0, 2);
  file.commands.Text("QTVR").BE32(1).BE32(2).Text("QUIT");
  HostRun run = RunHost({"--control", WriteJob(file), "--quicktime"});
  EXPECT_TRUE(run.Has("QTIM QTVR"));
  EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error ") << " " << run.Starting("error-text ");
  EXPECT_EQ(run.log.back(), "client-exit 0");
  const std::vector<std::uint8_t> picture = ReadBytes(job_ + "scene.pict");
  ASSERT_GT(picture.size(), 554u);
  EXPECT_EQ(Atlas::LoadBE16(&picture[512 + 40]), 0x8200);
  ExpectNothingLeft(run);
}

// The 'CONV' job of a movie with a compressor of the host.
ControlJobFile ConvertThroughHost(ControlJobFile file) {
  file.flags = 1u << 29 | 1u << 27;  // a movie, with the compressor's settings
  ByteWriter settings;
  settings.Text("rle ").BE32(8).BE32(1024).BE32(0).BE32(30u << 16);
  for (int i = 5; i < 10; ++i) settings.BE32(0);
  file.afterHeader = settings.Bytes();
  AddInit(file.commands, 1, 0, 1);
  file.commands.Text("CONV").BE32(1).Text("QUIT");
  return file;
}

// Each converted frame goes to the host's 'I2QT', and the movie keeps the
// palette.
TEST_F(HostLinkTest, A256ColourMovieThroughTheHostKeepsItsPalette) {
  WriteBytes(job_ + "out.img", ReadBytes(std::string(TEST_DATA_DIR) + "/fuzz/frames/two_frames.img"));
  HostRun run = RunHost({"--control", WriteJob(ConvertThroughHost(Job())), "--quicktime"});
  EXPECT_EQ(std::count(run.log.begin(), run.log.end(), "QTIM I2QT"), 2);
  EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error ") << " " << run.Starting("error-text ");
  EXPECT_EQ(run.log.back(), "client-exit 0");
  Atlas::Strm_FileStream in(Atlas::FS_Locator((job_ + "out.img").c_str()), Atlas::kStrmRead);
  Atlas::Mov_Reader movie(in);
  const Atlas::Mov_Track* video = movie.VideoTrack();
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->sampleCount, 2u);
  ASSERT_FALSE(video->descriptions.empty());
  EXPECT_EQ(video->descriptions[0].depth, 8);
  EXPECT_EQ(video->descriptions[0].colours.size(), 256u);
  EXPECT_FALSE(Exists(job_ + "ConvertQT.temp"));
  ExpectNothingLeft(run);
}

// A host that fails or cancels the movie: the frame file stays as it was,
// with nothing beside it.
TEST_F(HostLinkTest, AHostThatFailsThe256ColourMovieLeavesTheFrameFile) {
  const std::vector<std::uint8_t> frames = ReadBytes(std::string(TEST_DATA_DIR) + "/fuzz/frames/two_frames.img");
  for (const char* how : {"--error-on", "--cancel-on"}) {
    SCOPED_TRACE(how);
    WriteBytes(job_ + "out.img", frames);
    HostRun run = RunHost({"--control", WriteJob(ConvertThroughHost(Job())), "--quicktime", how, "I2QT"});
    EXPECT_TRUE(run.Has("QTIM I2QT"));
    // A cancel stops the job without an error of its own.
    if (how[2] == 'e') {
      EXPECT_EQ(run.Starting("error-text "), "Host error on request");
    }
    EXPECT_EQ(ReadBytes(job_ + "out.img"), frames);
    EXPECT_EQ(JobFolderNames(), (std::vector<std::string>{"job.ccn", "out.img"}));
    ExpectNothingLeft(run);
  }
}

// A front end that dies while its host adds a frame: the frame file stays,
// and neither the frame image nor the movie growing beside it is left.
TEST_F(HostLinkTest, AFrontEndThatDiesMidMovieLeavesTheFrameFile) {
  const std::vector<std::uint8_t> frames = ReadBytes(std::string(TEST_DATA_DIR) + "/fuzz/frames/two_frames.img");
  WriteBytes(job_ + "out.img", frames);
  HostRun run = RunHostUntilKilled(WriteJob(ConvertThroughHost(Job())), {"--quicktime", "--kill-on", "QTIM"});
  EXPECT_EQ(run.clientExit, 255);
  EXPECT_EQ(ReadBytes(job_ + "out.img"), frames);
  EXPECT_EQ(JobFolderNames(), (std::vector<std::string>{"job.ccn", "out.img"}));
  ExpectNothingLeft(run);
}

// The 64 x 64 picture of a square job's run, which ended without an error.
void ReadSquareFrame(const HostRun& run, const std::string& path, std::vector<std::uint8_t>* rgba) {
  ASSERT_TRUE(run.Has("error 0  0")) << run.Starting("error ") << " " << run.Starting("error-text ");
  EXPECT_EQ(run.log.back(), "client-exit 0");
  int w = 0, h = 0;
  ASSERT_TRUE(ReadPngRGBA(path, rgba, &w, &h));
  ASSERT_EQ(w, 64);
  ASSERT_EQ(h, 64);
}

TEST_F(HostLinkTest, AFlatCheckerOnASquareShowsItsFourTexelsInItsQuarters) {
  HostRun run = RunHost({"--control", WriteJob(TexturedSquareJob(job_, SquareChecker())), "--threads", "2"});
  std::vector<std::uint8_t> rgba;
  ASSERT_NO_FATAL_FAILURE(ReadSquareFrame(run, job_ + "frame.png", &rgba));
  // Quarter centres: model (+-0.5, +-0.5) lie 14 pixels from the frame's
  // centre.  Eye space has y downward on the screen, so the image's top half
  // shows the map's lower rows (map rows count upward).
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 2; ++column) {
      const int x = column ? 46 : 18, y = row ? 46 : 18;
      const std::size_t i = std::size_t(y * 64 + x) * 4;
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(rgba[i + k], kCheckerColours[1 - row][column][k], 2) << "pixel " << x << ", " << y << " channel " << k;
      EXPECT_EQ(rgba[i + 3], 255);
    }
}

// A cylinder whose axis runs up the square's middle, in its plane: each
// half is seen from the axis at one angle, a quarter turn either way, which
// the map puts on one column of each half of the checker.  Filtered from
// the neighbours, each half is that column's colours, as the flat checker's
// quarters are.
TEST_F(HostLinkTest, ACylinderWithItsAxisInTheSquareGivesEachHalfOneColumn) {
  MapFields m = SquareChecker();
  m.projection = 2;
  m.flags |= 0x20;               // the footprint from the neighbours
  m.scale[0] = 2 / 1.5707964f;  // a quarter turn is 2 texels: columns 2 and 6
  m.scale[2] = 0.25f;            // the square's distances from the axis within the depth range
  HostRun run = RunHost({"--control", WriteJob(TexturedSquareJob(job_, m)), "--threads", "2"});
  std::vector<std::uint8_t> rgba;
  ASSERT_NO_FATAL_FAILURE(ReadSquareFrame(run, job_ + "frame.png", &rgba));
  // Each quarter of the square (which spans 26 pixels either way of the
  // frame's centre), 4 to 22 pixels across from the axis and 8 to 20 from
  // the rows' boundary (more than a texel, which the filter blends): clear
  // of the square's edges.
  int off = 0;
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 2; ++column)
      for (int y = 8; y < 20; ++y)
        for (int x = 4; x < 22; ++x) {
          const int px = column ? 32 + x : 31 - x, py = row ? 32 + y : 31 - y;
          const std::size_t i = std::size_t(py * 64 + px) * 4;
          for (int k = 0; k < 3; ++k) off += std::abs(int(rgba[i + k]) - int(kCheckerColours[1 - row][column][k])) > 2;
        }
  EXPECT_EQ(off, 0) << "samples off their quarter's colour";
}

// A uniform spherical reflection map of the colour, written to the job's
// "sky.img" (file-table index 3).
constexpr std::uint8_t kSkyColour[3] = {40, 200, 120};
MapFields UniformSkyMapIn(const std::string& job, const std::uint8_t colour[3]) {
  OwnFrame f;
  f.right = 16;
  f.bottom = 8;
  for (int k = 0; k < 16 * 8; ++k) f.data.insert(f.data.end(), colour, colour + 3);
  SaveFile(job + "sky.img", OwnImageBytes({f}));
  MapFields m;
  m.projection = 3;
  m.rect[2] = 8, m.rect[3] = 16;
  m.centre[0] = 8, m.centre[1] = 4;
  m.fileIndex = 3;
  return m;
}

// A black mirror square with a uniform spherical reflection map: the map's
// colour is what it reflects, from the map alone and, with ray tracing on,
// where its reflection rays leave the scene (not the black background).
TEST_F(HostLinkTest, AMirrorShowsItsReflectionMapAlsoWhereItsRaysLeaveTheScene) {
  GATRRecord mirror = glass_scene::Material();
  mirror.colour26 = {255, 255, 255, 255};  // reflectivity 1
  const MapFields m = UniformSkyMapIn(job_, kSkyColour);
  const std::uint8_t* colour = kSkyColour;
  ByteWriter records;
  records.Append(glass_scene::AttributeRecord(mirror));
  Inline(records, "RMAP", TMAPBody(m));
  struct Case {
    const char* name;
    std::uint32_t shading, info;
  } cases[] = {{"the map alone", 0, 0x400000}, {"ray-traced reflections", 3, 0x402000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SquareScene scene;
    scene.mapName = "sky.img";
    scene.colour = Colour{255, 0, 0, 0};
    scene.records = records.Bytes();
    scene.shading = c.shading;
    scene.info = c.info;
    HostRun run = RunHost({"--control", WriteJob(SquareJob(job_, scene)), "--threads", "2"});
    std::vector<std::uint8_t> rgba;
    ASSERT_NO_FATAL_FAILURE(ReadSquareFrame(run, job_ + "frame.png", &rgba));
    for (const auto& [x, y] : {std::pair{32, 32}, std::pair{20, 44}}) {
      const std::size_t i = std::size_t(y * 64 + x) * 4;
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(rgba[i + k], colour[k], 2) << "pixel " << x << ", " << y << " channel " << k;
    }
    for (int k = 0; k < 3; ++k) EXPECT_LE(rgba[k], 2) << "the background stays black";
  }
}

// A black glass square that lets all light through, with the same uniform
// reflection map: with ray-traced refraction its refracted rays leave the
// scene and show the map's colour, not the black background; without
// refraction the square stays black.
TEST_F(HostLinkTest, AGlassSquareShowsItsReflectionMapWhereItsRefractedRaysLeaveTheScene) {
  const MapFields m = UniformSkyMapIn(job_, kSkyColour);
  const std::uint8_t* colour = kSkyColour;
  struct Case {
    const char* name;
    std::uint32_t info;
    bool blurred, refracts;
  } cases[] = {{"ray-traced refraction", 0x401000, false, true},
               {"blurred refraction", 0x401000, true, true},
               {"no refraction", 0x400000, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GATRRecord glass = glass_scene::Material();
    glass.colour18 = {255, 255, 255, 255};  // transmission colour white
    glass.real22 = 1.5f;                    // refraction index
    if (c.blurred) {
      glass.value124 = std::bit_cast<std::int32_t>(1.0f);
      glass.int144 = glass_scene::kBlurSamples;
      glass.real148 = glass_scene::kBlurAngle;
    }
    ByteWriter records;
    records.Append(glass_scene::AttributeRecord(glass));
    Inline(records, "RMAP", TMAPBody(m));
    SquareScene scene;
    scene.mapName = "sky.img";
    scene.colour = Colour{255, 0, 0, 0};
    scene.records = records.Bytes();
    scene.shading = 3 | (1u << 5);  // ray tracing with transparency
    scene.info = c.info;
    HostRun run = RunHost({"--control", WriteJob(SquareJob(job_, scene)), "--threads", "2"});
    std::vector<std::uint8_t> rgba;
    ASSERT_NO_FATAL_FAILURE(ReadSquareFrame(run, job_ + "frame.png", &rgba));
    const std::size_t i = std::size_t(32 * 64 + 32) * 4;
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(rgba[i + k], c.refracts ? colour[k] : 0, 2) << "the square's centre, channel " << k;
    for (int k = 0; k < 3; ++k) EXPECT_LE(rgba[k], 2) << "the background stays black";
  }
}

// A shader whose result is a map result of green for the diffuse colour,
// masked by a map before it that only offers its value (reactive, white on
// the square's left half, black on its right): the green shows where the
// mask is 1 and the white square where it is 0.
TEST_F(HostLinkTest, AShadersMapResultShowsWhereItsMaskIsOne) {
  OwnFrame f;
  f.right = f.bottom = 8;
  for (int k = 0; k < 64; ++k) {
    const std::uint8_t grey = k % 8 < 4 ? 255 : 0;
    f.data.insert(f.data.end(), {grey, grey, grey});
  }
  SaveFile(job_ + "mask.img", OwnImageBytes({f}));
  ProbeParameters p;
  p.flags = kShaderMapResult;
  p.coverage = 1;
  p.mapColour[1] = 1;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&p);
  ByteWriter records;
  Inline(records, "TMAP", TMAPBody(SquareChecker()));
  records.Text("ABLD").BE32(1u << 2);  // the map's value offered to what follows
  records.Text("SHAD").Append(ShaderBlock(4, std::vector<std::uint8_t>(bytes, bytes + sizeof p), 10));
  records.Text("ABLD").BE32((2u << 2) | 0x10);  // masked by the diffuse colour's offered value
  SquareScene scene;
  scene.mapName = "mask.img";
  scene.records = records.Bytes();
  scene.moreFiles = {std::string(TEST_SHADER_DIR) + "/probe.so"};
  HostRun run = RunHost({"--control", WriteJob(SquareJob(job_, scene)), "--threads", "2"});
  std::vector<std::uint8_t> rgba;
  ASSERT_NO_FATAL_FAILURE(ReadSquareFrame(run, job_ + "frame.png", &rgba));
  auto at = [&](int x, int y) { return &rgba[std::size_t(y * 64 + x) * 4]; };
  for (int y : {18, 32, 46}) {
    EXPECT_LE(at(14, y)[0], 2) << "green on the left, row " << y;
    EXPECT_GE(at(14, y)[1], 253) << "green on the left, row " << y;
    EXPECT_LE(at(14, y)[2], 2) << "green on the left, row " << y;
    for (int k = 0; k < 3; ++k) EXPECT_GE(at(50, y)[k], 253) << "white on the right, row " << y;
  }
}

// The black mirror square with a cube environment of six faces of their own
// colours: the map alone and, with ray tracing on, the reflection rays that
// leave the scene show one face's colour, the same both ways.  A cube set
// with one face of another size is refused before anything is rendered.
TEST_F(HostLinkTest, AMirrorShowsItsCubeEnvironmentAlsoWhereItsRaysLeaveTheScene) {
  const std::uint8_t faces[6][3] = {{200, 40, 40}, {40, 200, 40}, {40, 40, 200},
                                    {200, 200, 40}, {40, 200, 200}, {200, 40, 200}};
  auto cubeSet = [&](std::int16_t lastSize) {
    std::vector<OwnFrame> frames;
    for (int face = 0; face < 6; ++face) {
      OwnFrame f;
      f.right = f.bottom = face == 5 ? lastSize : 4;
      for (int k = 0; k < f.right * f.bottom; ++k) f.data.insert(f.data.end(), faces[face], faces[face] + 3);
      frames.push_back(f);
    }
    SaveFile(job_ + "cube.img", OwnImageBytes(frames));
  };
  GATRRecord mirror = glass_scene::Material();
  mirror.colour26 = {255, 255, 255, 255};  // reflectivity 1
  MapFields m;
  m.projection = 4;
  m.rect[2] = m.rect[3] = 4;
  m.centre[0] = m.centre[1] = 2;
  m.scale[0] = m.scale[1] = 2;
  m.fileIndex = 3;
  ByteWriter records;
  records.Append(glass_scene::AttributeRecord(mirror));
  Inline(records, "RMAP", TMAPBody(m));
  auto scene = [&](std::uint32_t shading, std::uint32_t info) {
    SquareScene s;
    s.mapName = "cube.img";
    s.colour = Colour{255, 0, 0, 0};
    s.records = records.Bytes();
    s.shading = shading;
    s.info = info;
    return s;
  };
  auto faceAt = [&](const std::vector<std::uint8_t>& rgba, int x, int y) {
    const std::uint8_t* p = &rgba[std::size_t(y * 64 + x) * 4];
    for (int face = 0; face < 6; ++face)
      if (std::abs(p[0] - faces[face][0]) <= 2 && std::abs(p[1] - faces[face][1]) <= 2 &&
          std::abs(p[2] - faces[face][2]) <= 2)
        return face;
    ADD_FAILURE() << "pixel " << x << ", " << y << " is " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
    return -1;
  };
  cubeSet(4);
  int seen = -2;
  for (const auto& [name, shading, info] : {std::tuple{"the map alone", 0u, 0x400000u},
                                            std::tuple{"ray-traced reflections", 3u, 0x402000u}}) {
    SCOPED_TRACE(name);
    HostRun run = RunHost({"--control", WriteJob(SquareJob(job_, scene(shading, info))), "--threads", "2"});
    std::vector<std::uint8_t> rgba;
    ASSERT_NO_FATAL_FAILURE(ReadSquareFrame(run, job_ + "frame.png", &rgba));
    const int face = faceAt(rgba, 32, 32);
    if (seen != -2) EXPECT_EQ(face, seen) << "the same face both ways";
    seen = face;
    for (int k = 0; k < 3; ++k) EXPECT_LE(rgba[k], 2) << "the background stays black";
  }
  for (std::int16_t size : {std::int16_t(3), std::int16_t(5)}) {
    cubeSet(size);
    HostRun run = RunHost({"--control", WriteJob(SquareJob(job_, scene(3, 0x402000))), "--threads", "2"});
    EXPECT_EQ(run.Starting("error ").rfind("25 TRTN", 0), 0u) << size << ": " << run.Starting("error ");
    EXPECT_EQ(run.log.back(), "client-exit 0");
  }
}

// The square displaced by a uniform white map along the map's axis, towards
// the eye: its silhouette grows or shrinks as its depth changes by the
// map's amount.  The map reaches past the square, so every corner has the
// map's whole height.
TEST_F(HostLinkTest, ADisplacedSquareMovesByTheMapsAmount) {
  OwnFrame f;
  f.right = f.bottom = 8;
  for (int k = 0; k < 64; ++k) f.data.insert(f.data.end(), {255, 255, 255});
  SaveFile(job_ + "white.img", OwnImageBytes({f}));
  // Half the covered width of the row through the centre, in pixels.
  auto halfWidth = [&](float amount) {
    MapFields m = SquareChecker();
    m.mode = 1;
    m.scale[0] = m.scale[1] = 2;
    ByteWriter records;
    Inline(records, "TMAP", TMAPBody(m));
    if (amount != 0) Real(records.Text("TDIS"), amount);
    SquareScene scene;
    scene.mapName = "white.img";
    scene.records = records.Bytes();
    HostRun run = RunHost({"--control", WriteJob(SquareJob(job_, scene)), "--threads", "2"});
    std::vector<std::uint8_t> rgba;
    ReadSquareFrame(run, job_ + "frame.png", &rgba);
    if (rgba.size() < 64 * 64 * 4) return -1.0f;
    float covered = 0;
    for (int x = 0; x < 64; ++x) covered += rgba[std::size_t(32 * 64 + x) * 4 + 3] / 255.0f;
    return covered / 2;
  };
  const float flat = halfWidth(0);
  ASSERT_GT(flat, 20);
  for (float amount : {0.5f, -0.5f}) {
    // The square 4 units away moves to 4 - amount.
    EXPECT_NEAR(halfWidth(amount), flat * 4 / (4 - amount), 0.5f) << amount;
  }
}

// A 256 x 256 map whose green is the texel's column and blue its row, on
// the square by the projections: the colour at a pixel tells the texel the
// projection chose there.  The cylinder's and the sphere's centre lie 0.6
// behind the square, so their angles bend the columns away from the flat
// map's.  u and v are 128 at the square's centre.
TEST_F(HostLinkTest, EachProjectionPutsItsTexelsWhereItsShapeSays) {
  SaveFile(job_ + "ramp.img", OwnImageBytes({RGBFrame(256, 256, 0)}));
  constexpr double kDepth = 0.6;
  const double angular = 128 / std::atan(1 / kDepth);  // the square's edges at texels 0 and 256
  struct Case {
    const char* name;
    std::int16_t projection;
    double scale;
    double (*offset)(double x);  // the texel's distance from 128 at model x (or y)
  } cases[] = {
      {"flat", 0, 128, [](double x) { return 128 * x; }},
      {"cylindrical", 2, angular, [](double x) { return 128 * std::atan(x / kDepth) / std::atan(1 / kDepth); }},
      {"spherical", 3, angular, [](double x) { return 128 * std::atan(x / kDepth) / std::atan(1 / kDepth); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapFields m;
    m.flags |= 0x2000;  // no depth range
    m.mode = 10;
    m.projection = c.projection;
    m.rect[2] = m.rect[3] = 256;
    m.centre[0] = m.centre[1] = 128;
    m.scale[0] = m.scale[1] = float(c.scale);
    m.fileIndex = 3;
    if (c.projection != 0) m.matrix.m[3][2] = -kDepth;
    ByteWriter records;
    Inline(records, "TMAP", TMAPBody(m));
    SquareScene scene;
    scene.mapName = "ramp.img";
    scene.records = records.Bytes();
    HostRun run = RunHost({"--control", WriteJob(SquareJob(job_, scene)), "--threads", "2"});
    std::vector<std::uint8_t> rgba;
    ASSERT_NO_FATAL_FAILURE(ReadSquareFrame(run, job_ + "frame.png", &rgba));
    // Along the middle row u follows x; along the middle column v follows y
    // (for the cylinder v stays linear).  25 pixels per unit at depth 4; a
    // texel's value lies at its centre, half a texel on.
    for (int p : {10, 20, 26, 38, 44, 54}) {
      const double model = (p - 32) / 25.0;
      const std::size_t row = std::size_t(32 * 64 + p) * 4, column = std::size_t(p * 64 + 32) * 4;
      EXPECT_NEAR(rgba[row + 1], 127.5 + c.offset(model), 3) << "u at pixel " << p;
      const double v = c.projection == 2 ? c.scale * model : c.offset(model);
      EXPECT_NEAR(std::fabs(rgba[column + 2] - 127.5), std::fabs(v), 3) << "v at pixel " << p;
    }
  }
}

// The white square with a clip map over it, white around a black middle
// half, with transparency rendered.
SquareScene HoleScene(const std::string& job) {
  OwnFrame f;
  f.right = f.bottom = 8;
  for (int k = 0; k < 64; ++k) {
    const int x = k % 8, y = k / 8;
    const std::uint8_t grey = x >= 2 && x < 6 && y >= 2 && y < 6 ? 0 : 255;
    f.data.insert(f.data.end(), {grey, grey, grey});
  }
  SaveFile(job + "hole.img", OwnImageBytes({f}));
  MapFields m = SquareChecker();
  m.mode = 3;
  ByteWriter records;
  Inline(records, "TMAP", TMAPBody(m));
  SquareScene scene;
  scene.mapName = "hole.img";
  scene.records = records.Bytes();
  scene.shading = 0x20;
  return scene;
}

// A clip map, dark in its middle: the square has a hole there, through
// which the background shows, and keeps the rest.
TEST_F(HostLinkTest, AClipMapCutsAHoleWhereItIsDark) {
  SquareScene scene = HoleScene(job_);
  HostRun run = RunHost({"--control", WriteJob(SquareJob(job_, scene)), "--threads", "2"});
  std::vector<std::uint8_t> rgba;
  ASSERT_NO_FATAL_FAILURE(ReadSquareFrame(run, job_ + "frame.png", &rgba));
  auto at = [&](int x, int y) { return &rgba[std::size_t(y * 64 + x) * 4]; };
  for (int k = 0; k < 4; ++k) EXPECT_LE(at(32, 32)[k], 2) << "the hole shows the black background, channel " << k;
  for (const auto& [x, y] : {std::pair{10, 32}, std::pair{32, 10}, std::pair{52, 52}})
    for (int k = 0; k < 4; ++k) EXPECT_GE(at(x, y)[k], 253) << "the square stays at " << x << ", " << y;
}

// The same hole in a frame of depths: the clip map cuts the square's
// subpixels there, so the hole lies at infinity and the rest of the square
// at its depth of 4.
TEST_F(HostLinkTest, AClipMapCutsItsHoleIntoAFrameOfDepths) {
  SquareScene scene = HoleScene(job_);
  scene.depthFrame = true;
  HostRun run = RunHost({"--control", WriteJob(SquareJob(job_, scene)), "--threads", "2"});
  ASSERT_TRUE(run.Has("error 0  0")) << run.Starting("error ") << " " << run.Starting("error-text ");
  const OwnImageFile file = ReadOwnImageFile(job_ + "frame.img");
  ASSERT_EQ(file.frames.size(), 1u);
  const OwnImageFrame& depths = file.frames[0];
  ASSERT_EQ(depths.bits, 32);
  ASSERT_EQ(depths.values.size(), 64u * 64u);
  auto at = [&](int x, int y) { return std::bit_cast<float>(depths.values[std::size_t(y) * 64 + x]); };
  EXPECT_EQ(at(32, 32), std::numeric_limits<float>::infinity()) << "the hole";
  for (const auto& [x, y] : {std::pair{10, 32}, std::pair{32, 10}, std::pair{52, 52}})
    EXPECT_NEAR(at(x, y), 4, 1e-4) << "the square at " << x << ", " << y;
  EXPECT_EQ(at(0, 0), std::numeric_limits<float>::infinity()) << "the background";
}

// The square lit from its left by a point light, bumped by a ridge (heights
// rising to its middle column and falling after it) or a valley, or given a
// normal map of one normal leaning left or right.  The ridge and the valley
// lean the two halves' normals opposite ways: one makes the left half
// brighter against the right than the unmapped square does, the other less.
// The normal leaning towards the light makes the square brighter than the
// unmapped one, the other darker.
TEST_F(HostLinkTest, BumpAndNormalMapsTurnTheSquareToAndFromTheLight) {
  auto save = [&](const char* name, auto texel) {
    OwnFrame f;
    f.right = f.bottom = 8;
    for (int k = 0; k < 64; ++k) {
      const std::array<std::uint8_t, 3> c = texel(k % 8);
      f.data.insert(f.data.end(), c.begin(), c.end());
    }
    SaveFile(job_ + name, OwnImageBytes({f}));
  };
  auto grey = [](int g) { return std::array<std::uint8_t, 3>{std::uint8_t(g), std::uint8_t(g), std::uint8_t(g)}; };
  save("ridge.img", [&](int x) { return grey(x < 4 ? x * 60 : (7 - x) * 60); });
  save("valley.img", [&](int x) { return grey(x < 4 ? 240 - x * 60 : 240 - (7 - x) * 60); });
  save("left.img", [](int) { return std::array<std::uint8_t, 3>{0, 128, 0}; });
  save("right.img", [](int) { return std::array<std::uint8_t, 3>{255, 128, 0}; });
  // The mean green of the left and of the right quarter.
  struct Halves {
    double left = 0, right = 0;
  };
  auto halves = [&](const char* name, std::uint16_t channel) {
    SquareScene scene;
    scene.shading = 1;  // lit
    scene.lights = {lit_scene::PointLight(-4, 0, 2, 50)};
    if (channel != 0) {
      MapFields m = SquareChecker();
      m.flags |= 0x2000;  // no depth range
      m.mode = channel;
      m.value = 2;
      ByteWriter records;
      Inline(records, "TMAP", TMAPBody(m));
      scene.mapName = name;
      scene.records = records.Bytes();
    }
    HostRun run = RunHost({"--control", WriteJob(SquareJob(job_, scene)), "--threads", "2"});
    std::vector<std::uint8_t> rgba;
    ReadSquareFrame(run, job_ + "frame.png", &rgba);
    Halves h;
    if (rgba.size() < 64 * 64 * 4) return h;
    for (int y = 26; y < 38; ++y)
      for (int x = 14; x < 20; ++x) {
        h.left += rgba[std::size_t(y * 64 + x) * 4 + 1] / 72.0;
        h.right += rgba[std::size_t(y * 64 + 63 - x) * 4 + 1] / 72.0;
      }
    return h;
  };
  const Halves flat = halves("", 0);
  ASSERT_GT(flat.left, flat.right) << "the light is on the left";
  const Halves ridge = halves("ridge.img", 1), valley = halves("valley.img", 1);
  const double a = (ridge.left - ridge.right) - (flat.left - flat.right);
  const double b = (valley.left - valley.right) - (flat.left - flat.right);
  EXPECT_GT(std::fabs(a), 10);
  EXPECT_GT(std::fabs(b), 10);
  EXPECT_LT(a * b, 0) << a << " and " << b << ": the ridge and the valley lean opposite ways";
  const Halves left = halves("left.img", 27), right = halves("right.img", 27);
  const double all = flat.left + flat.right;
  EXPECT_GT(std::fabs(left.left + left.right - all), 20);
  EXPECT_GT(std::fabs(right.left + right.right - all), 20);
  EXPECT_LT((left.left + left.right - all) * (right.left + right.right - all), 0)
      << "one normal leans towards the light, the other away";
}

// A spherical bump, whose tangent frame turns over the square, and a flat
// one on the same square, through the renderer process: the frame on one
// render thread is the frame on sixteen, byte for byte, and bumped.
TEST_F(HostLinkTest, BumpsWhoseFrameTurnsRenderAlikeOnOneThreadAndOnSixteen) {
  OwnFrame ridge;
  ridge.right = ridge.bottom = 8;
  for (int k = 0; k < 64; ++k) {
    const int x = k % 8, y = k / 8;
    ridge.data.insert(ridge.data.end(), 3, std::uint8_t((x < 4 ? x : 7 - x) * 50 + y * 4));
  }
  SaveFile(job_ + "ridge.img", OwnImageBytes({ridge}));
  SquareScene scene;
  scene.shading = 1;  // lit
  scene.lights = {lit_scene::PointLight(-4, 0, 2, 50)};
  scene.mapName = "ridge.img";
  auto render = [&](const std::vector<MapFields>& maps, int threads) {
    ByteWriter records;
    for (const MapFields& m : maps) Inline(records, "TMAP", TMAPBody(m));
    scene.records = records.Bytes();
    HostRun run = RunHost({"--control", WriteJob(SquareJob(job_, scene)), "--threads", std::to_string(threads)});
    std::vector<std::uint8_t> rgba;
    ReadSquareFrame(run, job_ + "frame.png", &rgba);
    fs::remove(job_ + "frame.png");
    return rgba;
  };
  MapFields flat = SquareChecker();
  flat.flags |= 0x2000 | 3u << 14;  // no depth range, repeated
  flat.mode = 1;
  flat.value = 2;
  MapFields sphere = flat;
  sphere.projection = 3;
  sphere.matrix.m[3][2] = -1;  // the sphere's centre a unit behind the square
  const std::vector<std::uint8_t> plain = render({}, 1);
  const std::vector<std::uint8_t> one = render({sphere, flat}, 1);
  ASSERT_EQ(one.size(), 64u * 64 * 4);
  EXPECT_FALSE(one == plain) << "nothing was bumped";
  EXPECT_TRUE(render({sphere, flat}, 16) == one);
}

// Map records of no-number or lying fields render (the map adding what it
// can) or end with an error, and the renderer ends normally either way.
TEST_F(HostLinkTest, MapsOfDamagedFieldsRenderOrEndWithAnError) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    void (*damage)(MapFields&, double, double);
  } cases[] = {
      {"centre of no number", [](MapFields& m, double n, double) { m.centre[0] = float(n); }},
      {"infinite scale", [](MapFields& m, double, double i) { m.scale[1] = float(i); }},
      {"placement of no number", [](MapFields& m, double n, double) { m.matrix.m[1][1] = n; }},
      {"bump of no number", [](MapFields& m, double n, double) { m.mode = 1, m.value = float(n); }},
      {"cylinder at infinity", [](MapFields& m, double, double i) { m.projection = 2, m.matrix.m[3][2] = i; }},
      {"rectangle past the picture", [](MapFields& m, double, double) { m.rect[2] = m.rect[3] = 32000; }},
      {"empty rectangle", [](MapFields& m, double, double) { m.rect[2] = m.rect[3] = 0; }},
      {"blur of no number", [](MapFields& m, double n, double) { m.flags |= 1u << 5, m.minBlur = float(n); }},
      {"infinite footprint", [](MapFields& m, double, double i) { m.minBlur = float(i); }},
      {"footprint of 1e30 texels", [](MapFields& m, double, double) { m.minBlur = 1e30f; }},
      {"grid of 65535 over 1e6 texels", [](MapFields& m, double, double) { m.blurSamples = 65535, m.minBlur = 1e6f; }},
      {"grid of 1", [](MapFields& m, double, double) { m.blurSamples = 1; }},
      {"placement at 1e300", [](MapFields& m, double, double) { m.matrix.m[0][0] = m.matrix.m[3][0] = 1e300; }},
      {"tiles of 1e-30", [](MapFields& m, double, double) { m.scale[0] = m.scale[1] = 1e-30f; }},
      {"repeat past 1e30", [](MapFields& m, double, double) { m.flags |= 3u << 14, m.centre[0] = 1e30f, m.centre[1] = -1e30f; }},
      {"repeat of tiles of 1e-20", [](MapFields& m, double, double) { m.flags |= 3u << 14, m.scale[0] = m.scale[1] = 1e-20f; }},
      {"mirror past -1e30", [](MapFields& m, double, double) { m.flags |= 3u << 14 | 3u << 9, m.centre[0] = -1e30f; }},
      {"mirror of no number", [](MapFields& m, double n, double) { m.flags |= 3u << 14 | 3u << 9, m.centre[1] = float(n); }},
      {"mirror of a huge footprint", [](MapFields& m, double, double) { m.flags |= 3u << 14 | 3u << 9, m.minBlur = 1e30f; }},
      {"frame 2^31 - 1", [](MapFields& m, double, double) { m.frameIndex = 0x7fffffff; }},
      {"frame -5", [](MapFields& m, double, double) { m.frameIndex = -5; }},
      {"infinite bump", [](MapFields& m, double, double i) { m.mode = 1, m.value = float(i); }},
      {"normal map of 1e30", [](MapFields& m, double, double) { m.mode = 27, m.value = 1e30f; }},
      {"sphere of no number", [](MapFields& m, double n, double) { m.projection = 3, m.centre[0] = m.scale[2] = float(n); }},
      {"per-vertex map at 1e30", [](MapFields& m, double, double) { m.projection = 1, m.centre[0] = m.scale[2] = 1e30f; }},
      {"cubic map at 1e30", [](MapFields& m, double, double) { m.projection = 4, m.centre[0] = m.scale[2] = 1e30f; }},
      {"projection 9 of no number", [](MapFields& m, double n, double) { m.projection = 9, m.centre[0] = float(n); }},
      {"projection past the known", [](MapFields& m, double, double) { m.projection = 255; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapFields m = SquareChecker();
    c.damage(m, nan, inf);
    HostRun run = RunHost({"--control", WriteJob(TexturedSquareJob(job_, m)), "--threads", "2"});
    EXPECT_EQ(run.log.back(), "client-exit 0") << run.Starting("error-text ");
    EXPECT_EQ(run.Starting("error ").find("CTRL  51"), std::string::npos) << run.Starting("error ");
    if (run.Has("error 0  0")) {
      std::vector<std::uint8_t> rgba;
      int w = 0, h = 0;
      EXPECT_TRUE(ReadPngRGBA(job_ + "frame.png", &rgba, &w, &h));
      fs::remove(job_ + "frame.png");
    }
  }
}

// A map whose picture is gone, or cut short, ends the job with the map's
// error, not a crash.
TEST_F(HostLinkTest, AMapWithoutItsPictureReportsTheMapsError) {
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut" : "missing");
    const std::string control = WriteJob(TexturedSquareJob(job_, SquareChecker()));
    if (cut)
      fs::resize_file(job_ + "checker.img", fs::file_size(job_ + "checker.img") / 2);
    else
      fs::remove(job_ + "checker.img");
    HostRun run = RunHost({"--control", control, "--threads", "2"});
    EXPECT_FALSE(run.Has("error 0  0"));
    EXPECT_NE(run.Starting("error "), "") << "an error is reported";
    EXPECT_EQ(run.Starting("error ").find("CTRL  51"), std::string::npos) << run.Starting("error ");
    EXPECT_EQ(run.log.back(), "client-exit 0") << run.Starting("error-text ");
  }
}

}  // namespace

namespace {

// The verdict of a job through the process: it ended (exit 0 from the
// renderer), and either rendered a whole frame or reported an error that is
// not the missing-stage code.  Answers whether it rendered.
bool EndsWellOrWithAnError(const HostRun& run, const std::string& frame) {
  EXPECT_EQ(run.log.back(), "client-exit 0") << run.Starting("error-text ");
  EXPECT_EQ(run.Starting("error ").find("CTRL  51"), std::string::npos) << run.Starting("error ");
  if (!run.Has("error 0  0")) return false;
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  EXPECT_TRUE(ReadPngRGBA(frame, &rgba, &w, &h));
  EXPECT_EQ(w * h, 64 * 64);
  return true;
}

}  // namespace

// What stands at the map's path is no picture: a pipe that no one writes
// (the job must not wait for it), a folder, an empty file, bytes of no
// format, a header that promises a picture of 32767 x 32767 texels that the
// file does not hold, and a picture of no width.  Each ends the job with an
// error (no crash, no hang, nothing allocated for the promised picture).
TEST_F(HostLinkTest, AMapPathThatHoldsNoPictureEndsTheJobWithAnError) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> put;
  } cases[] = {
      {"a pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
      {"a folder", [](const std::string& p) { fs::create_directory(p); }},
      {"an empty file", [](const std::string& p) { SaveFile(p, {}); }},
      {"bytes of no format", [](const std::string& p) { SaveFile(p, std::vector<std::uint8_t>(300, 0xA5)); }},
      {"a header of 32767 x 32767 texels",
       [](const std::string& p) {
         OwnFrame f;
         f.right = f.bottom = 32767;
         f.data.assign(300, 7);
         SaveFile(p, OwnImageBytes({f}));
       }},
      {"a picture of no width",
       [](const std::string& p) {
         OwnFrame f;
         f.bottom = 8;
         SaveFile(p, OwnImageBytes({f}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string control = WriteJob(TexturedSquareJob(job_, SquareChecker()));
    const std::string picture = job_ + "checker.img";
    fs::remove(picture);
    c.put(picture);
    HostRun run = RunHost({"--control", control, "--threads", "2"});
    EXPECT_FALSE(EndsWellOrWithAnError(run, job_ + "frame.png")) << "rendered";
    EXPECT_NE(run.Starting("error "), "") << "an error is reported";
    fs::remove_all(picture);
    fs::remove(job_ + "frame.png");
  }
}

// Placement values a control file may carry that are numbers but far out
// of any scene's range, and option records of no number: each frame either
// renders whole or ends with an error, without a fault.
TEST_F(HostLinkTest, MapPlacementsOfHugeValuesAndOptionsOfNoNumberRenderOrEndWithAnError) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<void(MapFields&)> damage;
    std::function<void(ByteWriter&)> options;
  } cases[] = {
      {"centre of 1e30", [](MapFields& m) { m.centre[0] = m.centre[1] = 1e30f; }, nullptr},
      {"scale of 1e-30", [](MapFields& m) { m.scale[0] = 1e-30f; }, nullptr},
      {"scale of 1e30, spherical", [](MapFields& m) { m.projection = 3, m.scale[1] = 1e30f; }, nullptr},
      {"placement of 1e300", [](MapFields& m) { m.matrix.m[0][0] = m.matrix.m[2][2] = 1e300; }, nullptr},
      {"translation of -1e300, cylindrical", [](MapFields& m) { m.projection = 2, m.matrix.m[3][0] = -1e300; },
       nullptr},
      {"opacity of no number", nullptr, [nan](ByteWriter& w) { Real(w.Text("TOPA"), nan); }},
      {"opacity of 1e38", nullptr, [](ByteWriter& w) { Real(w.Text("TOPA"), 1e38f); }},
      {"falloff of no number",
       nullptr, [nan](ByteWriter& w) { Real(Real(Real(w.Text("TFAL"), nan), 1), nan); }},
      {"clip threshold of no number", [](MapFields& m) { m.mode = 3; },
       [nan](ByteWriter& w) { Real(w.Text("TCLP"), nan); }},
      {"displacement of 1e38", [](MapFields& m) { m.mode = 1; },
       [](ByteWriter& w) { Real(w.Text("TDIS"), 1e38f); }},
      {"sea level of no number", [](MapFields& m) { m.mode = 1; },
       [nan](ByteWriter& w) { Real(Real(w.Text("TDIS"), 0.5f).Text("DSEA"), nan); }},
      {"a bump of 1e38", [](MapFields& m) { m.mode = 1, m.value = 1e38f; }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapFields m = SquareChecker();
    if (c.damage) c.damage(m);
    TexturedSquareJob(job_, m);  // writes the checker
    ByteWriter records;
    Inline(records, "TMAP", TMAPBody(m));
    if (c.options) c.options(records);
    SquareScene scene;
    scene.records = records.Bytes();
    HostRun run = RunHost({"--control", WriteJob(SquareJob(job_, scene)), "--threads", "2"});
    EndsWellOrWithAnError(run, job_ + "frame.png");
    fs::remove(job_ + "frame.png");
  }
}

// A spot straight down with a 2 x 2 checker of red and blue-green for its
// light texture, through the renderer process: a ground pixel in each
// quarter around the spot's centre shows the plain spot's light times that
// quarter's colour, the quarters across from each other alike.
TEST_F(HostLinkTest, ASpotProjectsItsCheckerLightTextureOnTheGround) {
  OwnFrame f;
  f.right = f.bottom = 64;
  const std::array<std::uint8_t, 3> red = {255, 0, 0}, teal = {0, 128, 255};
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const auto& c = (x / 32 + y / 32) % 2 == 0 ? red : teal;
      f.data.insert(f.data.end(), c.begin(), c.end());
    }
  SaveFile(job_ + "checker.img", OwnImageBytes({f}));
  auto render = [&](bool textured) {
    // The map's 64 texels across the light's x/z and y/z from -0.5 to 0.5.
    MapFields m;
    m.rect[2] = m.rect[3] = 64;
    m.centre[0] = m.centre[1] = 32;
    m.scale[0] = m.scale[1] = 2;
    m.fileIndex = 3;
    LightFields spot = lit_scene::MappedSpot(m);
    if (!textured) spot.extension.clear();
    ControlJobFile job = lit_scene::Job(job_, {spot});
    job.table.push_back(PathEntry(job_ + "checker.img"));
    HostRun run = RunHost({"--control", WriteJob(job), "--threads", "2"});
    EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error");
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    EXPECT_TRUE(ReadPngRGBA(job_ + "frame.png", &rgba, &width, &height));
    EXPECT_EQ(width, lit_scene::kWidth);
    fs::remove(job_ + "frame.png");
    return rgba;
  };
  const std::vector<std::uint8_t> plain = render(false), textured = render(true);
  ASSERT_EQ(plain.size(), std::size_t(lit_scene::kWidth * lit_scene::kHeight * 4));
  ASSERT_EQ(textured.size(), plain.size());
  auto at = [](const std::vector<std::uint8_t>& p, int x, int y, int k) {
    return int(p[4 * (std::size_t(y) * lit_scene::kWidth + std::size_t(x)) + std::size_t(k)]);
  };
  // The spot's centre falls on pixel (80, 76.7); one pixel in each quarter,
  // clear of the cube that stands in front of its far half and of the map's
  // edge, where the map covers a pixel only in part.
  const int samples[4][2] = {{68, 78}, {92, 75}, {92, 78}, {68, 75}};
  // Which colour the first quarter has depends on the map's row order: the
  // first two samples share one colour, the last two the other.
  const bool firstRed = at(textured, 68, 78, 0) > at(textured, 68, 78, 2);
  const int floor = int(std::lround(255 * 0.8 * 0.1));  // the ambient light on the grey ground
  for (int s = 0; s < 4; ++s) {
    const auto& c = (s < 2) == firstRed ? red : teal;
    const int x = samples[s][0], y = samples[s][1];
    ASSERT_GT(at(plain, x, y, 0), 3 * floor) << "sample " << s << " is outside the spot";
    for (int k = 0; k < 3; ++k) {
      // The ground shows the larger of the ambient light and the spot's.
      const double expected = std::max(double(floor), at(plain, x, y, k) * (c[std::size_t(k)] / 255.0));
      EXPECT_NEAR(at(textured, x, y, k), expected, 3) << "sample " << s << " channel " << k;
    }
  }
}

// Object lights through the process: a square, a ball of twelve facets and
// the square's photons (mode 3) light the floor in a 128 x 128 frame, and
// the square lights it as a rectangular light of its size does.
TEST_F(HostLinkTest, ObjectLightsRenderThroughTheProcess) {
  namespace ols = object_light_scene;
  auto render = [&](const std::vector<ols::Model>& models, const LightFields& light) {
    HostRun run = RunHost({"--control", WriteJob(ols::Job(job_, models, light)), "--threads", "2"});
    EXPECT_TRUE(run.Has("error 0  0")) << run.Starting("error-text ");
    EXPECT_EQ(run.Starting("error ").find("CTRL  51"), std::string::npos) << run.Starting("error ");
    EXPECT_EQ(run.log.back(), "client-exit 0");
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    EXPECT_TRUE(ReadPngRGBA(job_ + "frame.png", &rgba, &width, &height));
    EXPECT_EQ(width, ols::kSize);
    EXPECT_EQ(height, ols::kSize);
    fs::remove(job_ + "frame.png");
    if (rgba.size() != std::size_t(ols::kSize * ols::kSize * 4)) rgba.assign(std::size_t(ols::kSize * ols::kSize * 4), 0);
    // The floor below the lights.
    return ols::MeanRed(rgba, 78, 104, 16, 111);
  };
  const double ambient = 255 * 0.8 * 0.1;
  const double rectangle = render({ols::Floor()}, ols::RectangleLight(64));
  const double square = render({ols::Floor(), ols::Square()}, ols::ObjectLight(64));
  EXPECT_NEAR(square, rectangle, 0.03 * rectangle);
  LightFields bright = ols::ObjectLight(48);
  bright.intensity = 5;
  EXPECT_GT(render({ols::Floor(), ols::Ball()}, bright), ambient + 20);
  EXPECT_GT(render({ols::Floor(), ols::Square()}, ols::WithPhotons(ols::ObjectLight(64))), ambient + 10);
}
