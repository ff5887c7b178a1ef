// The render manager run without a window against 1 and then 4 slave
// programs on loopback, each with the stand-in front end (short poll), the
// local slave disabled: 48 frames per run, timed from the manager's start to
// the end of the job's stitch.  Reports frames per second; the 4-slave run
// also reports its speed-up over the 1-slave run (the goal is at least 3.6).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "base/fourcc.h"
#include "farm/manager/control/kestrova_module.h"
#include "farm/manager/control/tests/support/farm_programs.h"
#include "farm/manager/control/tests/support/job_publisher.h"

namespace {

namespace fs = std::filesystem;
using namespace control_test;

constexpr int kFrames = 48;
double gOneSlaveRate = 0;

double RunFarm(int slaveCount) {
  std::string pattern = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/kestbenchXXXXXX";
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder");
  const std::string scratch = pattern + "/";
  FarmMachine manager = MakeFarmMachine(scratch + "manager/", "Kestrova", KESTROVA_PATH, STUB_RADEDA_PATH);
  const std::string prefs = manager.root + "config/Kestrova/Preferences/";
  fs::create_directories(prefs);
  std::ofstream(prefs + "KestrovaPrefs", std::ios::binary).write("\0\0\0\2\0\0\0", 7);
  ::setenv("XDG_DATA_HOME", (manager.root + "data").c_str(), 1);
  PublishTestJob(scratch, "Bench", kFrames, Atlas::MakeFourCC("PNGf"), "Bench.png");

  std::vector<std::unique_ptr<FarmProgram>> slaves;
  std::vector<std::string> args{"--headless"};
  for (int i = 0; i < slaveCount; ++i) {
    FarmMachine m =
        MakeFarmMachine(scratch + "slave" + std::to_string(i) + "/", "Kestrova Slave", SLAVE_PROGRAM_PATH, STUB_RADEDA_PATH);
    slaves.push_back(std::make_unique<FarmProgram>(m.program, std::vector<std::string>{"--headless"}, m.env));
    if (!slaves.back()->WaitForLine("Status:  Waiting")) throw std::runtime_error("a slave did not start");
    args.push_back("--add-slave");
    args.push_back("127.0.0.1:" + std::to_string(m.port));
  }
  const auto start = std::chrono::steady_clock::now();
  FarmProgram kestrova(manager.program, args, manager.env);
  if (!kestrova.WaitForLine("Finished stitching job Bench")) throw std::runtime_error("the job did not finish");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  kestrova.Signal(SIGTERM);
  kestrova.Wait();
  for (auto& s : slaves) {
    s->Signal(SIGTERM);
    s->Wait();
  }
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  return seconds;
}

void BM_FramesPerSecond(benchmark::State& state) {
  Kestrova_Startup();
  const int slaves = int(state.range(0));
  double rate = 0;
  for (auto _ : state) {
    try {
      const double seconds = RunFarm(slaves);
      state.SetIterationTime(seconds);
      rate = kFrames / seconds;
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      break;
    }
  }
  state.counters["frames_per_second"] = rate;
  if (slaves == 1) gOneSlaveRate = rate;
  if (slaves > 1 && gOneSlaveRate > 0) state.counters["speedup_vs_1_slave"] = rate / gOneSlaveRate;
  Kestrova_Shutdown();
}

BENCHMARK(BM_FramesPerSecond)->Arg(1)->Arg(4)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
