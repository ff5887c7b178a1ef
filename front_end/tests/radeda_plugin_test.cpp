// The front end rendering model plug-in objects: a 32-bit plug-in that hangs
// in the bridge, stopped by the slave's abort or a termination, in the
// program's own process and through the renderer process; one that crashes
// in a job's second frame; the test probe using the program's own host API
// through the renderer process, in its 64-bit build and in its i386 build
// through the bridge; and what a plug-in leaves of that API going with the job.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/image_codec/png_file.h"
#include "radeda_fixture.h"
#include "renderer/tests/plugins/probe_edge_lines.h"

namespace {

namespace fs = std::filesystem;

class RadedaPluginTest : public RadedaRunTest {
 protected:
  void SetUp() override {
    RadedaRunTest::SetUp();
    log_ = scratch_ + "plugin.log";
  }
  void TearDown() override {
    ::unsetenv("BRIDGE_TEST_LOG");
    RadedaRunTest::TearDown();
  }
  std::vector<std::string> LogLines() const {
    std::istringstream in(ReadFile(log_));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The picture's pixels (alpha, red, green, blue), empty when there is none.
  std::vector<std::uint32_t> Picture() const {
    FWDecodedImage image;
    std::string error;
    if (!FWReadPng(JobFolder() + "plugin.png", image, error)) return {};
    return image.pixels;
  }
  // Pixels of the cube's front face, in the colour the job gives it (the
  // renderer tests' first cube face), within 1/255.
  static int FrontFacePixels(const std::vector<std::uint32_t>& pixels) {
    const int face[4] = {255, 200, 40, 10};
    int n = 0;
    for (const std::uint32_t p : pixels) {
      bool near = true;
      for (int k = 0; k < 4; ++k) near = near && std::abs(int(p >> (24 - 8 * k) & 255) - face[k]) <= 1;
      n += near;
    }
    return n;
  }

  // The files of the probe's streams that the process holds open.
  static std::vector<std::string> OpenProbeFiles(pid_t pid) {
    std::vector<std::string> open;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
      const std::string target = fs::read_symlink(entry.path(), error).string();
      if (target.find("/probe-") != std::string::npos) open.push_back(target);
    }
    return open;
  }

  // Bridge processes started from the installed program's folder, wherever they are now.
  std::vector<pid_t> InstalledBridges() const {
    std::vector<pid_t> found;
    const std::string program = ProgramFolder() + "PluginBridge32";
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::ifstream cmdline(entry.path() / "cmdline");
      std::string first;
      if (cmdline && std::getline(cmdline, first, '\0') && first == program)
        found.push_back(std::stoi(entry.path().filename().string()));
    }
    return found;
  }

  std::string log_;
};

#if defined(HANG32_PATH) && defined(MODEL_PROBE32_PATH)
// In the program's own process and through the renderer process alike,
// stopped by the slave's abort or by a termination of the program.
TEST_F(RadedaPluginTest, AHangingBridgedPluginIsEndedByTheStopAndTheNextJobRenders) {
  struct Case {
    const char* process;  // null: the program's own process
    bool terminate;       // SIGTERM, not the slave's abort
  };
  for (const Case c : {Case{nullptr, false}, Case{nullptr, true}, Case{REZARO_PATH, false}}) {
    SCOPED_TRACE(std::string(c.process ? "through the renderer process" : "in the program's process") +
                 (c.terminate ? ", terminated" : ", aborted"));
    if (c.process) InstallWithProcess(c.process);
    fs::remove(log_);
    // The hanging plug-in logs once it is in 'GENM', so the stop comes
    // while it hangs, not at a guessed time.
    ::setenv("BRIDGE_TEST_LOG", log_.c_str(), 1);
    Rs_CameraBlock_AttachSlave(block_);
    Rs_CameraBlock_SetAbort(block_, false);
    WriteJob("plugin", {HANG32_PATH});
    const std::string job = ReadFile(ControlFile());
    Rs_CameraBlock_RequestRender(block_, true);
    const pid_t radeda = Start();
    ASSERT_TRUE(WaitFor([&] { return ReadFile(log_).find("GENM hangs") != std::string::npos; }, 60));
    const std::vector<pid_t> bridges = BridgesOf(radeda);
    ASSERT_EQ(bridges.size(), 1u);
    if (c.terminate)
      ::kill(radeda, SIGTERM);
    else
      Rs_CameraBlock_SetAbort(block_, true);
    const Run run = Wait(radeda, 30);
    EXPECT_EQ(run.status, 1) << run.errors;
    const std::string message = "The plug-in hang32.plm did not answer in 'GENM' and was ended.";
    EXPECT_NE(run.errors.find(message), std::string::npos) << run.errors;
    Rs_CameraBlockResult r;
    EXPECT_EQ(Rs_CameraBlock_ReadResult(block_, r), kRenderError);
    EXPECT_EQ(r.errorCode, 11);
    EXPECT_NE(r.errorText.find(message), std::string::npos) << r.errorText;
    EXPECT_EQ(ReadFile(ControlFile()), job);
    EXPECT_FALSE(Exists(JobFolder() + "plugin.png"));
    EXPECT_TRUE(LinkLeftovers(radeda).empty());
    const bool bridgeGone = !fs::exists("/proc/" + std::to_string(bridges[0]));
    EXPECT_TRUE(bridgeGone);
    if (!bridgeGone) ::kill(bridges[0], SIGKILL);  // it would hang on for ever

    // The next job, with the probe's i386 build in a bridge of its own, renders its cube.
    ::unsetenv("BRIDGE_TEST_LOG");
    Rs_CameraBlock_SetAbort(block_, false);
    Rs_CameraBlock_SetSlaveAttached(block_, false);
    WriteJob("plugin", {MODEL_PROBE32_PATH, log_});
    const Run next = RunToEnd();
    ASSERT_EQ(next.status, 0) << next.errors;
    EXPECT_GT(FrontFacePixels(Picture()), 50);
    fs::remove(JobFolder() + "plugin.png");
  }
}
#endif

#if defined(MODEL_PROBE_PATH)
// The probe's host-API calls reach the program's own host API behind the
// renderer process: objects made, used and destroyed, each answer as that
// API gives it; and the cube it builds through the callbacks is in the
// picture.  Its i386 build, through the bridge, logs and draws the same.
TEST_F(RadedaPluginTest, ThroughTheRendererProcessTheProbeUsesTheProgramsHostApi) {
  // The same cube rendered in the program's own process, for the picture.
  WriteJob("plugin", {MODEL_PROBE_PATH});
  const Run own = RunToEnd();
  ASSERT_EQ(own.status, 0) << own.errors;
  const std::string inProcess = ReadFile(JobFolder() + "plugin.png");
  InstallWithProcess(REZARO_PATH);
  std::vector<std::string> plugins = {MODEL_PROBE_PATH};
#if defined(MODEL_PROBE32_PATH)
  plugins.push_back(MODEL_PROBE32_PATH);
  // The bridge and the probe's second build are i386 code (where readelf is installed).
  for (const std::string& file : {std::string(MODEL_PROBE32_PATH), ProgramFolder() + "PluginBridge32"}) {
    const std::string header = ToolOutput("readelf", "-h '" + file + "'");
    if (header.empty()) continue;
    EXPECT_NE(header.find("ELF32"), std::string::npos) << file;
    EXPECT_NE(header.find("Intel 80386"), std::string::npos) << file;
  }
#endif
  std::vector<std::vector<std::string>> logs;
  std::vector<std::string> pictures;
  for (const std::string& plugin : plugins) {
    SCOPED_TRACE(plugin);
    fs::remove(log_);
    fs::remove(JobFolder() + "plugin.png");
    WriteJob("plugin_objects", {plugin, log_});
    const pid_t radeda = Start();
    const Run run = Wait(radeda);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(LinkLeftovers(radeda).empty());
    EXPECT_TRUE(BridgesOf(radeda).empty());
    std::vector<std::string> lines = LogLines();
    for (const char* line : {
             // 16 pixels of 4 bytes a row.
             "0 OBJECTS image 1 rows 64 bounds 0 0 16 16",
             // 0x1234 and 1.0 read back from the 10 bytes written.
             "0 OBJECTS file 1 1 write 0 0 read 0 0 1234 1 size 10", "0 OBJECTS file deleted 0",
             "0 OBJECTS timer 1 start 0 stop 0",
             "0 OBJECTS rect width 40 offset 1 15 15 55 75",
             // Its own 300 bytes (byte i being i * 7), summed as the probe sums them.
             "0 OBJECTS resource 1 size 300 sum 3329360922",
             // The window and its two views; the button's title cut to 7 characters and a zero.
             "0 OBJECTS dialog 1 controls 3 title Generat length 8",
             "0 OBJECTS missing resource size 0 null 1", "0 OBJECTS control same 1 short title 0 #",
             "0 OBJECTS union 0 0 20 30 intersect 1 5 5 10 10 apart 0",
         })
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n"
                                                                            << ::testing::PrintToString(lines);
    // Only 'SETM' differs between the builds: its 32-bit record is 816 bytes.
    for (std::string& line : lines)
      if (const std::size_t at = line.find("record 816"); at != std::string::npos) line.replace(at, 10, "record 840");
    logs.push_back(lines);
    pictures.push_back(ReadFile(JobFolder() + "plugin.png"));
    EXPECT_GT(FrontFacePixels(Picture()), 50);
  }
  EXPECT_TRUE(pictures[0] == inProcess);
  for (std::size_t k = 1; k < plugins.size(); ++k) {
    EXPECT_EQ(logs[k], logs[0]);
    EXPECT_TRUE(pictures[k] == pictures[0]);
  }
}
#endif

#if defined(MODEL_PROBE_PATH)
// The host API's edge cases of dialogs, controls, resources, rectangles,
// directories, paths and streams, called by the probe through the renderer process with
// the program's own host API behind it: in its 64-bit build through the
// process's forwarding and its file layer, and in its i386 build through
// the bridge, each answer as the host API gives it.
TEST_F(RadedaPluginTest, ThroughTheRendererProcessTheHostApisEdgeCasesAnswerAsTheProgramsApi) {
  InstallWithProcess(REZARO_PATH);
  std::vector<std::string> plugins = {MODEL_PROBE_PATH};
#if defined(MODEL_PROBE32_PATH)
  plugins.push_back(MODEL_PROBE32_PATH);
#endif
  for (const std::string& plugin : plugins) {
    SCOPED_TRACE(plugin);
    fs::remove(log_);
    WriteJob("plugin_edges", {plugin, log_});
    const pid_t radeda = Start();
    const Run run = Wait(radeda);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(BridgesOf(radeda).empty());
    const std::vector<std::string> lines = LogLines();
    const bool bridged = plugin != MODEL_PROBE_PATH;
    for (const ProbeEdgeLine& c : kProbeEdgeLines) {
      const std::string line = bridged && c.bridged ? c.bridged : c.line;
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
          << c.what << ": " << line << "\n" << ::testing::PrintToString(lines);
    }
  }
}
#endif

#if defined(MODEL_PROBE_PATH)
// A plug-in's image buffer, timer and file stream left open in the program's
// own host API go at the end of the job, while the program waits for the
// next: the stream's file is closed.  The 64-bit probe renders in the
// program's process and calls its host API directly; the i386 one through
// the bridge, whose stream calls the program carries out.
TEST_F(RadedaPluginTest, HostApiObjectsAPluginLeavesGoAtTheJobsEnd) {
  std::vector<std::string> plugins = {MODEL_PROBE_PATH};
#if defined(MODEL_PROBE32_PATH)
  plugins.push_back(MODEL_PROBE32_PATH);
#endif
  Rs_CameraBlock_AttachSlave(block_);
  pid_t radeda = 0;
  for (const std::string& plugin : plugins) {
    SCOPED_TRACE(plugin);
    fs::remove(log_);
    WriteJob("plugin_leaves", {plugin, log_});
    Rs_CameraBlock_ClearOutcome(block_);
    Rs_CameraBlock_RequestRender(block_, true);
    // Started as a slave starts it, once the first job is written and asked
    // for: a program starting between the two would find a control file and
    // no request, a job of its own, and quit after rendering it.
    if (!radeda) radeda = Start();
    Rs_CameraBlockResult r;
    ASSERT_TRUE(WaitFor([&] { return Rs_CameraBlock_ReadResult(block_, r) != kRenderRunning; }, 60));
    EXPECT_EQ(Rs_CameraBlock_ReadResult(block_, r), kRenderDone) << r.errorText;
    EXPECT_FALSE(Exists(ControlFile()));
    const std::vector<std::string> lines = LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "0 OBJECTS left 1 write 0 0"), lines.end())
        << ::testing::PrintToString(lines);
    EXPECT_EQ(OpenProbeFiles(radeda), std::vector<std::string>{});
  }
  ::kill(radeda, SIGTERM);
  const Run run = Wait(radeda, 20);
  EXPECT_EQ(run.status, 0) << run.errors;
}
#endif

#if defined(CRASH32_PATH) && defined(MODEL_PROBE32_PATH)
// Frame 1 of the probe, frame 2 of a plug-in that crashes in the bridge:
// the job stops naming it, frame 1's picture stays as the probe drew it,
// and the next job in a fresh program draws the same.
TEST_F(RadedaPluginTest, ABridgedPluginThatCrashesStopsTheJobAndKeepsTheFrameBefore) {
  InstallWithProcess(REZARO_PATH);
  WriteJob("plugin", {MODEL_PROBE32_PATH});
  const Run alone = RunToEnd();
  ASSERT_EQ(alone.status, 0) << alone.errors;
  const std::string probe = ReadFile(JobFolder() + "plugin.png");
  ASSERT_FALSE(probe.empty());
  fs::remove(JobFolder() + "plugin.png");

  WriteJob("plugin_frames", {MODEL_PROBE32_PATH, CRASH32_PATH});
  const std::string job = ReadFile(ControlFile());
  const pid_t radeda = Start();
  const Run run = Wait(radeda);
  EXPECT_EQ(run.status, 1) << run.errors;
  const std::string message = "The plug-in crash32.plm stopped in the 32-bit bridge during 'GENM' (signal 11).";
  EXPECT_NE(run.errors.find("Radeda Error: "), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find(message), std::string::npos) << run.errors;
  EXPECT_TRUE(ReadFile(JobFolder() + "plugin.png") == probe);
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(JobFolder())) files.push_back(entry.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"plugin.png"});
  EXPECT_EQ(ReadFile(ControlFile()), job);
  EXPECT_TRUE(LinkLeftovers(radeda).empty());
  EXPECT_EQ(InstalledBridges(), std::vector<pid_t>{});

  fs::remove(JobFolder() + "plugin.png");
  WriteJob("plugin", {MODEL_PROBE32_PATH});
  const Run next = RunToEnd();
  ASSERT_EQ(next.status, 0) << next.errors;
  EXPECT_TRUE(ReadFile(JobFolder() + "plugin.png") == probe);
}
#endif


}  // namespace
