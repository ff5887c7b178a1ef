// Soft shadows.  One point under a 4 x 4 area light of 100 cells, sampled
// with its shadow rays, against the same number of shadow rays cast straight
// at the light in the same run (the anchor): `overhead` is the sampler's time
// over the rays' less one, and `own/rays` its work without rays (reusing the
// transmissions just found) over the rays' (goal for both: at most 0.25).
// Then a 1920 x 1080 frame of the tests' lit scene under an area light from
// 1 to 32 threads: `scaling` is the speed-up over one thread divided by the
// thread count (goal: at least 0.7 at 16 threads); `frame sum` is a hash of
// the frame's file, the same on every thread count and before and after a
// change of speed.  Run with OMP_WAIT_POLICY=PASSIVE.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/fourcc.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/LightSources.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RayTracer/ReflectionRays.h"
#include "renderer/Source/RayTracer/ShadowRays.h"
#include "renderer/Source/RayTracerStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/lights/AreaLight.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/lights/SoftShadowSampling.h"
#include "renderer/bench/bench_job_folder.h"
#include "renderer/bench/soft_shadow_scene.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"
#include "renderer/tests/lit_scene.h"
#include "renderer/tests/ray_scene.h"

namespace {

// A floor at y = 3 with a box beside the point, lit from a 4 x 4 light at the
// origin shining along +y.
struct PointScene : SoftShadowScene {
  PointScene()
      : SoftShadowScene(kAreaRectangle, [](RayScene& scene) {
          GroupRec* box = scene.AddGroup();
          box->attributeFlags = kBenchCastsShadows;
          scene.AddBox(box, 1.5, 2.5, -0.5, 0.5);
        }) {
    v.position[0] = -1, v.position[1] = 3, v.position[2] = 0.5;
  }
};

void BM_AreaLightPointAgainstItsShadowRays(benchmark::State& state) {
  PointScene s;
  if (!InitSoftShadowPoint(&s.v, &s.light) || !SampleSoftShadow(&s.v, &s.light, 0)) {
    state.SkipWithError("the point is not lit");
    return;
  }
  // The samples that lit the point; those of a group reuse their
  // representative's ray, so the anchor casts at least as many rays as the
  // sampler did and the overhead is an upper bound.
  const std::int32_t rays = s.light.area->records[0].mAccDiffuse.count;
  const TSamplesVec& cells = s.light.area->records[0].mSamples;
  double sampler = 0, direct = 0, own = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    InitSoftShadowPoint(&s.v, &s.light);
    benchmark::DoNotOptimize(SampleSoftShadow(&s.v, &s.light, 0));
    auto t1 = std::chrono::steady_clock::now();
    // The same point with the transmissions just found and no rays: the
    // sampler's own work.
    InitSoftShadowPoint(&s.v, &s.light);
    benchmark::DoNotOptimize(SampleAreaLightNoShadow(&s.v, &s.light));
    own += std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
    t1 = std::chrono::steady_clock::now();
    for (std::int32_t i = 0; i < rays; ++i) {
      const TSample& c = cells[std::uint32_t(i) % cells.Count()];
      const double target[3] = {c.mPos[0], 0, -c.mPos[1]};
      float colour[3] = {1, 1, 1};
      benchmark::DoNotOptimize(AliasedShadowRay(&s.v, &s.light, s.v.position, target, colour));
    }
    auto t2 = std::chrono::steady_clock::now();
    sampler += std::chrono::duration<double>(t1 - t0).count();
    direct += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["rays"] = rays;
  state.counters["sampler us"] = sampler / double(state.iterations()) * 1e6;
  state.counters["rays us"] = direct / double(state.iterations()) * 1e6;
  state.counters["own us"] = own / double(state.iterations()) * 1e6;
  state.counters["overhead"] = direct > 0 ? sampler / direct - 1 : 0;
  state.counters["own/rays"] = direct > 0 ? own / direct : 0;
}

BenchJobFolder& TheJob() { return TheBenchJobFolder("soft-shadows-bench", 4ull << 30); }

// FNV-1a of the file's bytes.
std::uint32_t FileHash(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::uint32_t h = 2166136261u;
  for (char c; in.get(c);) h = (h ^ std::uint8_t(c)) * 16777619u;
  return h;
}

// Seconds of one 1920 x 1080 frame under the area light and its file's
// hash; negative when it failed.
double RenderFrame(std::int32_t threads, std::uint32_t* hash) {
  BenchJobFolder& job = TheJob();
  UEInitialize();
  InitMemory(4ull << 30);
  UFInitialize();
  UFSetDefaultPath((job.home + "Rezaro_64").c_str());
  const LightFields light = lit_scene::AreaLight(2, 2, 36, 16);
  const std::vector<std::uint8_t> bytes = lit_scene::ScaledJob(job.folder, {light}, 32, 1920, 1080).Bytes();
  std::ofstream(job.folder + "job.ccn", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  Atlas::StoreLE32(job.record.data() + kHRThreadCount, std::uint32_t(threads));
  Atlas::StoreLE32(job.record.data() + kHRErrorNumber, 0);
  const auto start = std::chrono::steady_clock::now();
  const int answer = CameraMain(job.record.data());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const bool failed = answer != 1 || Atlas::LoadLE32(job.record.data() + kHRErrorNumber) != 0;
  FinishCameraHost();
  *hash = FileHash(job.folder + "frame.png");
  std::filesystem::remove(job.folder + "frame.png");
  return failed ? -1 : seconds;
}

std::map<int, double> gOneThread;

void BM_AreaLightFrame(benchmark::State& state) {
  const auto threads = std::int32_t(state.range(0));
  double best = 0;
  std::uint32_t hash = 0;
  for (auto _ : state) {
    const double s = RenderFrame(threads, &hash);
    if (s < 0) {
      state.SkipWithError("the frame failed");
      return;
    }
    best = best == 0 ? s : std::min(best, s);
    state.SetIterationTime(s);
  }
  if (threads == 1) gOneThread[0] = best;
  state.counters["frame s"] = best;
  state.counters["frame sum"] = hash;
  if (gOneThread.count(0)) state.counters["scaling"] = gOneThread[0] / best / threads;
}

}  // namespace

BENCHMARK(BM_AreaLightPointAgainstItsShadowRays)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AreaLightFrame)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);
