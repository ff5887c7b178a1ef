// The whole GI evaluation of the GI frames' box (renderer/tests/gi_box_scene.h)
// at a sample area of 8 x 8 against the dense (1 x 1) evaluation of the
// same frame, at 1 and 16 threads, each frame rendered through the
// renderer entry as a job.  Reported per frame: the time of the GI
// evaluation (every slab's EvalSlabGI, caught by the linker's --wrap), the
// points it computed by rays, and the mean difference of the picture from
// the dense frame's (per channel, relative to its mean).  The peer of each
// run is the dense frame of the same run; `speedup` is its evaluation time
// over this one's.  Goal: at 8 x 8 at least 5 times faster within 3 %.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/bench/bench_job_folder.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"
#include "renderer/tests/gi_box_scene.h"
#include "renderer/tests/png_golden.h"

namespace {

double gEvalSeconds = 0;
std::uint64_t gComputed = 0;

std::uint64_t ComputedSoFar() {
  std::uint64_t n = 0;
  for (const CThreadGI& t : theBufferGI.mThreads) n += t.mStatistics[4];
  return n;
}

}  // namespace

// The render loop's call of the slab evaluation, timed.
extern "C" bool __real__Z10EvalSlabGIP12ShadeContext(ShadeContext* c);
extern "C" bool __wrap__Z10EvalSlabGIP12ShadeContext(ShadeContext* c) {
  const std::uint64_t before = ComputedSoFar();
  const auto start = std::chrono::steady_clock::now();
  const bool done = __real__Z10EvalSlabGIP12ShadeContext(c);
  gEvalSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  gComputed += ComputedSoFar() - before;
  return done;
}

namespace {

namespace fs = std::filesystem;

BenchJobFolder& TheJob() { return TheBenchJobFolder("gi-box-bench", 64u << 20); }

struct Frame {
  std::vector<std::uint8_t> rgba;
  double evalSeconds = 0;
  std::uint64_t computed = 0;
  std::string error;
};

// Renders the box at the sample area (0 dense, 3 for 8 x 8) on the threads.
Frame Render(std::int32_t sampleArea, std::int32_t threads) {
  BenchJobFolder& job = TheJob();
  UEInitialize();
  InitMemory(256u << 20);
  UFInitialize();
  UFSetDefaultPath((job.home + "Rezaro_64").c_str());
  const CgilValues gi = BounceCgil(48, sampleArea);
  const ControlJobFile control =
      glass_scene::ObjectJob(job.folder, gi_box::Objects(), gi_box::Frame(gi_box::Lights(), &gi));
  {
    const std::vector<std::uint8_t> bytes = control.Bytes();
    std::ofstream(job.folder + "job.ccn", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  Atlas::StoreLE32(job.record.data() + kHRThreadCount, std::uint32_t(threads));
  Atlas::StoreLE32(job.record.data() + kHRErrorNumber, 0);
  gEvalSeconds = 0;
  gComputed = 0;
  Frame f;
  if (CameraMain(job.record.data()) != 1 || Atlas::LoadLE32(job.record.data() + kHRErrorNumber) != 0)
    f.error = "the frame failed: error " + std::to_string(Atlas::LoadLE32(job.record.data() + kHRErrorNumber));
  FinishCameraHost();
  f.evalSeconds = gEvalSeconds;
  f.computed = gComputed;
  int width = 0, height = 0;
  if (f.error.empty() && (!ReadPngRGBA(job.folder + "frame.png", &f.rgba, &width, &height) ||
                          width != gi_box::kWidth || height != gi_box::kHeight))
    f.error = "no frame was written";
  if (f.error.empty() && !(f.evalSeconds > 0)) f.error = "no slab evaluation was timed (the link's --wrap missed it)";
  fs::remove(job.folder + "frame.png");
  return f;
}

// The largest of the channels' mean differences, each relative to the
// channel's mean in the reference.
double MeanDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& reference) {
  double worst = 0;
  for (std::size_t c = 0; c < 3; ++c) {
    double sa = 0, sr = 0;
    for (std::size_t i = c; i < a.size() && i < reference.size(); i += 4) sa += a[i], sr += reference[i];
    if (sr > 0) worst = std::max(worst, std::abs(sa - sr) / sr);
  }
  return worst;
}

void BM_BoxGIEvaluation(benchmark::State& state) {
  const std::int32_t threads = std::int32_t(state.range(0)), area = std::int32_t(state.range(1));
  // The peer: the dense frame of this run at the same thread count, after
  // a first frame that warms the caches, timed as often as this one.
  Frame dense = Render(0, threads);
  double denseSeconds = 0;
  for (std::int64_t i = 0; i < state.max_iterations && dense.error.empty(); ++i) {
    dense = Render(0, threads);
    denseSeconds += dense.evalSeconds;
  }
  if (!dense.error.empty()) {
    state.SkipWithError(("dense: " + dense.error).c_str());
    return;
  }
  denseSeconds /= double(state.max_iterations);
  Frame last = Render(area, threads);
  double seconds = 0;
  for (auto _ : state) {
    last = Render(area, threads);
    if (!last.error.empty()) {
      state.SkipWithError(last.error.c_str());
      return;
    }
    seconds += last.evalSeconds;
    state.SetIterationTime(last.evalSeconds);
  }
  const double mean = seconds / double(state.iterations());
  state.counters["eval_ms"] = mean * 1000;
  state.counters["dense_eval_ms"] = denseSeconds * 1000;
  state.counters["speedup"] = mean > 0 ? denseSeconds / mean : 0;
  state.counters["computed_points"] = double(last.computed);
  state.counters["dense_computed_points"] = double(dense.computed);
  state.counters["mean_difference"] = MeanDifference(last.rgba, dense.rgba);
}

}  // namespace

// Manual time: the GI evaluation alone, not the rest of the frame.  The
// dense runs against their own peer show how far the machine's load moves
// the figures (their speedup should be 1).
BENCHMARK(BM_BoxGIEvaluation)
    ->Args({1, 3})
    ->Args({16, 3})
    ->Args({1, 0})
    ->Args({16, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
