// The README's farm example from the built programs where the build put
// them, each beside its own front end: the farm command's road (a slave and
// the manager on this machine over TCP), and the same job with the
// manager's own renderer off, so that every frame goes through the slave.
// They take turns with the other farm tests (the lock of these tests), so
// they never share the sample's frames folder.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/files/process_info.h"
#include "farm/manager/control/fwg_prefs.h"
#include "farm/manager/control/tests/control_test_support.h"
#include "farm/manager/control/tests/support/farm_programs.h"
#include "framework/image_codec/png_file.h"
#include "framework/tests/golden_image.h"

namespace {

namespace fs = std::filesystem;
using control_test::FarmMachine;
using control_test::FarmProgram;

// Folders of its own, with its temporary files among them and the
// sanitizers' settings of this run.
FarmMachine MakeMachine(const std::string& root) {
  FarmMachine m = control_test::MakeFarmFolders(root);
  m.env["TMPDIR"] = root + "cache";
  for (const char* kept : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* v = std::getenv(kept)) m.env[kept] = v;
  return m;
}

// The five frames in the sample's frames folder, frame 1 as the sample's
// own test compares it: 6 levels a channel on 99 % of the pixels.
void ExpectTheSampleFrames(const std::string& log) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(fs::path(SAMPLE_DIR) / "farm-frames"))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names, (std::vector<std::string>{"sample_0001.png", "sample_0002.png", "sample_0003.png",
                                             "sample_0004.png", "sample_0005.png"}))
      << log;
  FWDecodedImage frame;
  std::string error;
  ASSERT_TRUE(FWReadPng((fs::path(SAMPLE_DIR) / "farm-frames/sample_0001.png").string(), frame, error)) << error;
  EXPECT_TRUE(MostlyMatchesPicture(SAMPLE_GOLDEN, PixelsOf(frame), frame.Width(), frame.Height(), 6, 0.99));
}

// The front ends beside the built manager and slave.  They stay after the
// program that started them, and a slave does not start beside its own
// running, so a test ends the ones a failed run left.
std::vector<std::string> FrontEnds() {
  return {std::string(BUILD_DIR) + "/farm/slave/Radeda", std::string(BUILD_DIR) + "/farm/manager/program/Radeda"};
}
void EndFrontEnds() {
  for (const std::string& frontEnd : FrontEnds())
    if (const std::int32_t pid = FindRunningAppByName(frontEnd.c_str())) TerminateProcess(pid);
}

std::size_t FramesBy(const std::vector<std::string>& lines, const std::string& slave) {
  return std::size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.rfind("Slave " + slave + " finished rendering frame ", 0) == 0;
  }));
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(FarmSample, TheFarmCommandRendersTheSampleOnTheManagerAndASlaveOverTcp) {
  EndFrontEnds();
  const std::string scratch = (fs::temp_directory_path() / ("farm-command-" + std::to_string(::getpid()))).string() + "/";
  fs::remove_all(scratch);
  // A user's own folders, which the command must leave as they are.
  std::map<std::string, std::string> env{{"HOME", scratch + "home"},
                                         {"XDG_CONFIG_HOME", scratch + "config"},
                                         {"XDG_DATA_HOME", scratch + "data"},
                                         {"XDG_CACHE_HOME", scratch + "cache"},
                                         {"TMPDIR", scratch + "tmp"}};
  for (const auto& [name, folder] : env) fs::create_directories(folder);
  for (const char* kept : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* v = std::getenv(kept)) env[kept] = v;
  // Stale frames must not pass for this run's.
  fs::create_directories(fs::path(SAMPLE_DIR) / "farm-frames");
  std::ofstream(fs::path(SAMPLE_DIR) / "farm-frames/sample_0009.png") << "stale";

  // Port 1617 taken by another program: the slave must go on the next free one.
  const int taken = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(taken, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(1617);
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool held = ::bind(taken, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0 && ::listen(taken, 1) == 0;

  FarmProgram run(FARM_SAMPLE_SCRIPT, {BUILD_DIR}, env, scratch + "errors.txt");
  // Each wait takes two minutes at most: the slave first, then the job.
  const bool said =
      run.WaitForLine("farm-sample.sh: slave listening on ") && run.WaitForLine("farm-sample.sh: the frames are in ");
  const int status = run.Wait();
  const std::string log = Joined(run.lines) + control_test::ReadText(scratch + "errors.txt");
  ASSERT_TRUE(said) << log;
  EXPECT_EQ(status, 0) << log;
  // The front ends the two programs started ended with the command: the next
  // run's slave would not start beside its own still running.
  for (const std::string& frontEnd : FrontEnds()) EXPECT_EQ(FindRunningAppByName(frontEnd.c_str()), 0) << frontEnd;
  // The manager's own renderer takes the first frame, the slave the second,
  // both at once.
  std::string slave;
  for (const std::string& line : run.lines)
    if (line.rfind("farm-sample.sh: slave listening on ", 0) == 0) slave = line.substr(35, line.find(';') - 35);
  ::close(taken);
  ASSERT_FALSE(slave.empty()) << log;
  if (held) {
    EXPECT_NE(slave, "127.0.0.1:1617") << log;
  }
  EXPECT_GE(FramesBy(run.lines, slave), 1u) << log;
  EXPECT_EQ(FramesBy(run.lines, slave) + FramesBy(run.lines, "local"), 5u) << log;
  ExpectTheSampleFrames(log);
  // It left the user's own farm settings and jobs alone.
  EXPECT_TRUE(fs::is_empty(scratch + "config")) << log;
  EXPECT_TRUE(fs::is_empty(scratch + "data")) << log;
  fs::remove_all(scratch);
}

TEST(FarmSample, TheFarmCommandEndsOnADamagedJobWithTheManagersMessage) {
  EndFrontEnds();
  const std::string scratch = (fs::temp_directory_path() / ("farm-damaged-" + std::to_string(::getpid()))).string() + "/";
  fs::remove_all(scratch);
  // A build folder with the built programs and the sample's job, its job
  // record cut short.
  const fs::path build = scratch + "build";
  fs::create_directories(build / "samples/farm-job");
  fs::create_directory_symlink(fs::path(BUILD_DIR) / "farm", build / "farm");
  std::vector<fs::path> jobs;
  for (const auto& e : fs::directory_iterator(fs::path(SAMPLE_DIR) / "farm-job")) jobs.push_back(e.path());
  ASSERT_EQ(jobs.size(), 1u);
  const fs::path job = build / "samples/farm-job" / jobs.front().filename();
  fs::copy(jobs.front(), job, fs::copy_options::recursive);
  fs::resize_file(job / "Kestrova_temp.rtm", 10);
  std::map<std::string, std::string> env{{"HOME", scratch + "home"}, {"TMPDIR", scratch + "tmp"}};
  fs::create_directories(scratch + "tmp");
  for (const char* kept : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* v = std::getenv(kept)) env[kept] = v;

  FarmProgram run(FARM_SAMPLE_SCRIPT, {build.string()}, env, scratch + "errors.txt");
  // The end of its output, or two minutes; a command still waiting then is
  // ended, and says nothing of its own.
  EXPECT_FALSE(run.WaitForLine("farm-sample.sh: the frames are in "));
  run.Signal(SIGTERM);
  EXPECT_EQ(run.Wait(), 1);
  const std::string errors = control_test::ReadText(scratch + "errors.txt");
  EXPECT_NE(errors.find("farm-sample.sh: the job did not finish; the manager said:"), std::string::npos) << errors;
  EXPECT_NE(errors.find("There are errors in the Kestrova control files"), std::string::npos) << errors;
  for (const std::string& frontEnd : FrontEnds()) EXPECT_EQ(FindRunningAppByName(frontEnd.c_str()), 0) << frontEnd;
  fs::remove_all(scratch);
}

TEST(FarmSample, TheSampleJobRendersOnALocalSlaveIntoTheSamplePicturesAsItsPictureShows) {
  EndFrontEnds();
  const fs::path samples = SAMPLE_DIR;
  std::vector<fs::path> jobs;
  for (const auto& e : fs::directory_iterator(samples / "farm-job")) jobs.push_back(e.path());
  ASSERT_EQ(jobs.size(), 1u) << "the build's farm job";
  const fs::path frames = samples / "farm-frames";
  fs::create_directories(frames);
  for (const auto& e : fs::directory_iterator(frames)) fs::remove(e.path());

  const std::string scratch = (fs::temp_directory_path() / ("farm-sample-" + std::to_string(::getpid()))).string() + "/";
  fs::remove_all(scratch);
  const FarmMachine manager = MakeMachine(scratch + "manager/"), slave = MakeMachine(scratch + "slave/");
  // The job is sent before the manager starts, as the README says.
  const fs::path jobFolder = fs::path(manager.root) / "data/Orvane/Kestrova Jobs";
  fs::create_directories(jobFolder);
  fs::copy(jobs.front(), jobFolder / jobs.front().filename(), fs::copy_options::recursive);
  Fwg_Prefs prefs;
  prefs.localEnabled = false;
  fs::create_directories(manager.root + "config/Kestrova/Preferences");
  WriteManagerPrefs(Atlas::FS_Locator((manager.root + "config/Kestrova/Preferences/KestrovaPrefs").c_str()), prefs);

  FarmProgram slaveRun(SLAVE_PROGRAM_PATH, {"--headless"}, slave.env, scratch + "slave-errors.txt");
  ASSERT_TRUE(slaveRun.WaitForLine("Status:  Waiting"));
  const std::string address = "127.0.0.1:" + std::to_string(slave.port);
  FarmProgram managerRun(KESTROVA_PATH, {"--headless", "--add-slave", address}, manager.env,
                         scratch + "manager-errors.txt");
  const bool finished = managerRun.WaitForLine("Finished stitching job Sample");
  managerRun.Signal(SIGTERM);
  EXPECT_EQ(managerRun.Wait(), 0);
  slaveRun.Signal(SIGTERM);
  EXPECT_EQ(slaveRun.Wait(), 0);
  EndFrontEnds();
  std::string log;
  for (const std::string& line : managerRun.lines) log += line + "\n";
  ASSERT_TRUE(finished) << log << control_test::ReadText(scratch + "slave-errors.txt");

  EXPECT_EQ(FramesBy(managerRun.lines, address), 5u) << log;
  // The finished job left the job folder.
  EXPECT_TRUE(fs::is_empty(jobFolder)) << log;
  ExpectTheSampleFrames(log);
  fs::remove_all(scratch);
}

}  // namespace
