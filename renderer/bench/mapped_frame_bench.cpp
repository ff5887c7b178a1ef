// A 1920 x 1080 frame of a lit plane that fills it, with a colour map and a
// bump map of one 8 x 8 checker, against the same frame without maps, each
// rendered through the renderer entry as a job on one thread and on every
// thread.  Each iteration renders the unmapped frame and then the frame, so
// both see the same load; reported are the medians over the iterations of
// the frame's time, of the unmapped frame's, of `mapped_ratio` (the one
// over the other in the same iteration) and `maps_added` (what the maps add
// over the unmapped frame's time, mapped_ratio - 1).  Goal: the maps cost
// at most 1.5x the unmapped frame (maps_added <= 1.5; read as the whole
// frame, mapped_ratio <= 1.5).
// The frames render in this process, whose OpenMP wait policy is the
// environment's: run it with OMP_WAIT_POLICY=PASSIVE, as the front end
// starts the renderer process.  The runtime's default spins its waiting
// threads, which on a loaded machine take the cores from the threads that
// work: the all-thread frames then barely beat one thread.  The label says
// which policy a run had.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/byte_order.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bench/bench_job_folder.h"
#include "renderer/bench/median.h"
#include "renderer/bench/wait_policy.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"
#include "renderer/tests/lit_scene.h"
#include "renderer/tests/own_image_bytes.h"
#include "renderer/tests/textured_square_job.h"

namespace {

BenchJobFolder& TheJob() { return TheBenchJobFolder("mapped-frame-bench", 512u << 20); }

// The plane's scene: 25 pixels a unit at its depth, so +-40 units cover the
// frame; with maps, the checker as its colour and as its bump heights.
SquareScene Plane(bool mapped) {
  SquareScene scene;
  scene.width = 1920;
  scene.height = 1080;
  scene.halfSide = 40;
  scene.shading = 1;  // lit
  scene.lights = {lit_scene::PointLight(-4, 0, 2, 50)};
  if (!mapped) return scene;
  MapFields colour = SquareChecker(), bump = SquareChecker();
  for (MapFields* m : {&colour, &bump}) m->scale[0] = m->scale[1] = 0.1f;  // 80 repeats across the plane
  colour.flags |= 0x18;  // repeating in u and v
  bump.flags = colour.flags;
  bump.mode = 1;
  bump.value = 2;
  ByteWriter records;
  Inline(records, "TMAP", TMAPBody(colour));
  Inline(records, "TMAP", TMAPBody(bump));
  scene.records = records.Bytes();
  return scene;
}

// One frame's seconds; negative when it failed.
double Render(bool mapped, unsigned threads) {
  BenchJobFolder& job = TheJob();
  UEInitialize();
  InitMemory(512u << 20);
  UFInitialize();
  UFSetDefaultPath((job.home + "Rezaro_64").c_str());
  OwnFrame checker;
  checker.right = checker.bottom = 8;
  for (int k = 0; k < 64; ++k) {
    const std::uint8_t grey = (k % 8 < 4) == (k / 8 < 4) ? 230 : 40;
    checker.data.insert(checker.data.end(), {grey, grey, grey});
  }
  SaveFile(job.folder + "checker.img", OwnImageBytes({checker}));
  const ControlJobFile control = SquareJob(job.folder, Plane(mapped));
  {
    const std::vector<std::uint8_t> bytes = control.Bytes();
    std::ofstream(job.folder + "job.ccn", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  Atlas::StoreLE32(job.record.data() + kHRThreadCount, threads);
  Atlas::StoreLE32(job.record.data() + kHRErrorNumber, 0);
  const auto start = std::chrono::steady_clock::now();
  const bool done = CameraMain(job.record.data()) == 1 && Atlas::LoadLE32(job.record.data() + kHRErrorNumber) == 0;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  FinishCameraHost();
  // The frame's bytes, printed once per kind: pictures must not change with
  // the frame's speed.
  static bool printed[2][2] = {};
  if (done && !printed[mapped][threads == 1]) {
    printed[mapped][threads == 1] = true;
    std::ifstream png(job.folder + "frame.png", std::ios::binary);
    std::uint64_t h = 1469598103934665603u;
    for (char c; png.get(c);) h = (h ^ std::uint8_t(c)) * 1099511628211u;
    std::fprintf(stderr, "checksum %s frame, %u threads: %016llx\n", mapped ? "mapped" : "unmapped", threads,
                 static_cast<unsigned long long>(h));
  }
  std::filesystem::remove(job.folder + "frame.png");
  return done ? seconds : -1;
}

void BM_MappedFrame(benchmark::State& state) {
  const bool mapped = state.range(0) != 0;
  const unsigned threads = state.range(1) ? std::max(1u, std::thread::hardware_concurrency()) : 1;
  Render(false, threads);  // warms the caches
  // A frame's time moves with the machine's load by more than the margin
  // to the goal: each frame is paired with the unmapped one rendered just
  // before it, and the medians leave out the iterations a burst of load
  // fell on.
  std::vector<double> frames, plains, ratios;
  for (auto _ : state) {
    const double plain = Render(false, threads);
    if (plain < 0) {
      state.SkipWithError("the unmapped frame failed");
      return;
    }
    const double s = Render(mapped, threads);
    if (s < 0) {
      state.SkipWithError("the frame failed");
      return;
    }
    frames.push_back(s);
    plains.push_back(plain);
    ratios.push_back(s / plain);
    state.SetIterationTime(s);
  }
  const double ratio = Median(ratios);
  state.counters["frame_ms"] = Median(frames) * 1000;
  state.counters["unmapped_ms"] = Median(plains) * 1000;
  state.counters["mapped_ratio"] = ratio;
  state.counters["maps_added"] = ratio - 1;
  state.SetLabel(WaitPolicyLabel());
}
// (mapped, all threads); one thread's frames take seconds.  Odd counts: the
// median is one iteration's pair.
BENCHMARK(BM_MappedFrame)->Args({0, 1})->Args({1, 1})->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MappedFrame)->Args({0, 0})->Args({1, 0})->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
