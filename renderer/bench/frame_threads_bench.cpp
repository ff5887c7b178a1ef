// Whole frames through the renderer entry at 1, 4 and 16 threads: the tests'
// lit scene (renderer/tests/lit_scene.h) with its ground as a grid of
// 304 x 304 quadrilaterals in a frame of 1280 x 960, and as a grid of 53 x 53
// in a frame of 2560 x 1920, both under two point lights with ray-traced
// shadows.  Reported per run: the frame's median seconds, `speedup` (the
// median of the one-thread run of the same frame before it over this one's),
// the peak of the renderer's budgeted memory during the frames (sampled every
// 2 ms) and its ratio to the one-thread run's, and `same bytes` (1 when the
// frame file equals the one-thread run's byte for byte); printed, a hash of
// each frame's file, the same before and after a change of speed.
// Goals: 16 threads at least 10 times faster than one, the peak within 10 %
// of one thread's.
// The frames render in this process, whose OpenMP wait policy is the
// environment's: run it with OMP_WAIT_POLICY=PASSIVE, as the front end
// starts the renderer process.  The label says which policy a run had.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/byte_order.h"
#include "base/fourcc.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/bench/bench_job_folder.h"
#include "renderer/bench/median.h"
#include "renderer/bench/wait_policy.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"
#include "renderer/tests/lit_scene.h"

namespace {

namespace fs = std::filesystem;

struct FrameKind {
  int cells, width, height;
};
const FrameKind kFrames[] = {{304, 1280, 960}, {53, 2560, 1920}};

BenchJobFolder& TheJob() { return TheBenchJobFolder("frame-threads-bench", 4ull << 30); }

struct Frame {
  std::vector<char> file;
  double seconds = 0;
  std::uint64_t peak = 0;
  std::string error;
};

Frame Render(const FrameKind& kind, std::int32_t threads) {
  BenchJobFolder& job = TheJob();
  UEInitialize();
  InitMemory(4ull << 30);
  UFInitialize();
  UFSetDefaultPath((job.home + "Rezaro_64").c_str());
  const std::vector<LightFields> lights = {lit_scene::PointLight(-2, -3, 5, 12), lit_scene::PointLight(2, -3, 7, 12)};
  const ControlJobFile control = lit_scene::ScaledJob(job.folder, lights, kind.cells, kind.width, kind.height);
  {
    const std::vector<std::uint8_t> bytes = control.Bytes();
    std::ofstream(job.folder + "job.ccn", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  Atlas::StoreLE32(job.record.data() + kHRThreadCount, std::uint32_t(threads));
  Atlas::StoreLE32(job.record.data() + kHRErrorNumber, 0);
  Frame f;
  std::atomic<bool> rendering{true};
  std::atomic<std::uint64_t> peak{0};
  std::thread sampler([&] {
    while (rendering.load()) {
      std::uint64_t charged = 0;
      GetMemoryStats(nullptr, &charged, nullptr, nullptr);
      peak.store(std::max(peak.load(), charged));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  const auto start = std::chrono::steady_clock::now();
  const int answer = CameraMain(job.record.data());
  f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rendering.store(false);
  sampler.join();
  f.peak = peak.load();
  if (answer != 1 || Atlas::LoadLE32(job.record.data() + kHRErrorNumber) != 0)
    f.error = "the frame failed: " + Atlas::FourCCText(Atlas::LoadLE32(job.record.data() + kHRErrorModule)) + " " +
              std::to_string(std::int32_t(Atlas::LoadLE32(job.record.data() + kHRErrorNumber)));
  FinishCameraHost();
  std::ifstream in(job.folder + "frame.png", std::ios::binary);
  f.file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (f.error.empty() && f.file.empty()) f.error = "no frame was written";
  fs::remove(job.folder + "frame.png");
  return f;
}

// This run's one-thread figures per frame kind.
struct OneThread {
  std::vector<double> seconds;
  std::uint64_t peak = 0;
  std::vector<char> file;
};
std::map<int, OneThread> gOneThread;

void BM_Frame(benchmark::State& state) {
  const int k = int(state.range(0));
  const auto threads = std::int32_t(state.range(1));
  std::vector<double> times;
  Frame last;
  std::uint64_t peak = 0;
  for (auto _ : state) {
    last = Render(kFrames[k], threads);
    if (!last.error.empty()) {
      state.SkipWithError(last.error.c_str());
      return;
    }
    times.push_back(last.seconds);
    peak = std::max(peak, last.peak);
    state.SetIterationTime(last.seconds);
  }
  OneThread& one = gOneThread[k];
  if (threads == 1) {
    one.seconds.insert(one.seconds.end(), times.begin(), times.end());
    one.peak = std::max(one.peak, peak);
    one.file = last.file;
  }
  const double median = Median(times);
  // FNV-1a of the file's bytes.
  std::uint32_t sum = 2166136261u;
  for (const char c : last.file) sum = (sum ^ std::uint8_t(c)) * 16777619u;
  std::fprintf(stderr, "frame sum %d x %d, %d threads: %08x\n", kFrames[k].width, kFrames[k].height, int(threads),
               unsigned(sum));
  state.counters["frame s"] = median;
  state.counters["peak MB"] = double(peak) / (1 << 20);
  if (!one.seconds.empty()) {
    state.counters["speedup"] = Median(one.seconds) / median;
    state.counters["peak/1t"] = double(peak) / double(one.peak);
    state.counters["same bytes"] = last.file == one.file ? 1 : 0;
  }
  state.SetLabel(std::to_string(kFrames[k].width) + " x " + std::to_string(kFrames[k].height) + ", " +
                 std::to_string(kFrames[k].cells * kFrames[k].cells + 6) + " quads, " + std::to_string(threads) +
                 " threads, " + WaitPolicyLabel());
}

}  // namespace

// Each frame kind's runs stand together, one thread first.
BENCHMARK(BM_Frame)
    ->Args({0, 1})
    ->Args({0, 4})
    ->Args({0, 16})
    ->Args({1, 1})
    ->Args({1, 4})
    ->Args({1, 16})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
