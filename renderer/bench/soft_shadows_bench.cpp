// Soft shadows.  One point under a 4 x 4 area light of 100 cells (/1), or 64
// points over the floor (/64), sampled with their shadow rays, against the
// very shadow rays they cast (recorded once through the link's wrap of the
// shadow-ray call) cast again straight in the same run (the anchor):
// `overhead` is the sampler's time over the rays' less one, and `own/rays`
// its work without rays (reusing the transmissions just found, so without
// what only a shadowed sample does: its jittered target, the grazing test,
// the transmissions) over the rays' (goal for both: at most 0.25); times
// are per point.  `result sum` hashes every point's light entry and sums,
// the same before and after a change of speed; `sampler's rays/rays` is the
// rays' own time inside the sampler over the same rays cast straight, each
// timed alone.
// Then a 1920 x 1080 frame of the tests' lit scene under an area light from
// 1 to 32 threads: `scaling` is the speed-up over one thread divided by the
// thread count (goal: at least 0.7 at 16 threads); `frame sum` is a hash of
// the frame's file, the same on every thread count and before and after a
// change of speed.  Run with OMP_WAIT_POLICY=PASSIVE, as the front end
// starts the renderer process; the frames' label says which policy a run had.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <x86intrin.h>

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
#include "renderer/bench/wait_policy.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"
#include "renderer/tests/lit_scene.h"
#include "renderer/tests/ray_scene.h"
#include "renderer/tests/shadow_ray_wrap.h"

namespace {

// The shadow rays cast while recording: their ends.
struct CastShadowRay {
  double start[3], end[3];
};
bool gRecording = false;
std::vector<CastShadowRay> gCast;
// While set, the wrap adds the time-stamp ticks of each shadow ray it casts.
bool gTicking = false;
std::uint64_t gRayTicks = 0;

}  // namespace

extern "C" bool __wrap__Z16AliasedShadowRayP13ShaderVarsRecP8LightRecPKdS4_Pf(ShaderVarsRec* v, LightRec* light,
                                                                            const double* start, const double* end,
                                                                            float* colour) {
  if (gRecording) gCast.push_back({{start[0], start[1], start[2]}, {end[0], end[1], end[2]}});
  if (!gTicking) return __real__Z16AliasedShadowRayP13ShaderVarsRecP8LightRecPKdS4_Pf(v, light, start, end, colour);
  const std::uint64_t t0 = __rdtsc();
  const bool reached = __real__Z16AliasedShadowRayP13ShaderVarsRecP8LightRecPKdS4_Pf(v, light, start, end, colour);
  gRayTicks += __rdtsc() - t0;
  return reached;
}

namespace {

// A floor at y = 3 with a box on it, lit from a 4 x 4 light at the
// origin shining along +y.
struct PointScene : SoftShadowScene {
  PointScene()
      : SoftShadowScene(kAreaRectangle, [](RayScene& scene) {
          GroupRec* box = scene.AddGroup();
          box->attributeFlags = kBenchCastsShadows;
          scene.AddBox(box, 1.5, 2.5, -0.5, 0.5);
        }) {
  }
};

// The points sampled: the one beside the box, or a grid of n of them over
// the floor under and around the light, each with a pattern of its own (a
// single point casts the same rays every time, which the branch predictor
// learns).
std::vector<std::array<double, 3>> Points(std::int64_t n) {
  if (n <= 1) return {{-1, 3, 0.5}};
  std::vector<std::array<double, 3>> points;
  const auto side = std::int64_t(std::ceil(std::sqrt(double(n))));
  for (std::int64_t i = 0; i < n; ++i)
    points.push_back({-3.1 + 6.0 * double(i % side) / double(side), 3, -3.1 + 6.0 * double(i / side) / double(side)});
  return points;
}

// FNV-1a, continued over n more bytes.
std::uint32_t BytesHash(std::uint32_t h, const void* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<const std::uint8_t*>(bytes)[i]) * 16777619u;
  return h;
}

void BM_AreaLightPointAgainstItsShadowRays(benchmark::State& state) {
  PointScene s;
  const std::vector<std::array<double, 3>> points = Points(state.range(0));
  // A point's seed comes from its position: it casts the same rays every time.
  gCast.clear();
  gRecording = true;
  std::int32_t lit = 0;
  // Every point's light entry and sums, to the bit: the same before and
  // after a change of speed.
  std::uint32_t sum = 2166136261u;
  for (const auto& p : points) {
    std::copy(p.begin(), p.end(), s.v.position);
    const bool sampled = InitSoftShadowPoint(&s.v, &s.light) && SampleSoftShadow(&s.v, &s.light, 0);
    const CLightSoftShadowRec& r = s.light.area->records[0];
    if (sampled) lit += r.mAccDiffuse.count;
    const LightPixel& e = s.light.threadSlots[0];
    sum = BytesHash(sum, &sampled, 1);
    sum = BytesHash(sum, e.colour, sizeof e.colour);
    sum = BytesHash(sum, e.direction, sizeof e.direction);
    sum = BytesHash(sum, &e.cosine, sizeof e.cosine);
    for (const SoftShadowAccum* a : {&r.mAccDiffuse, &r.mAccSecond, &r.mAccHighlight}) {
      sum = BytesHash(sum, &a->count, sizeof a->count);
      sum = BytesHash(sum, a->direction, sizeof a->direction);
      sum = BytesHash(sum, a->colour, sizeof a->colour);
    }
  }
  gRecording = false;
  if (lit == 0) {
    state.SkipWithError("no point is lit");
    return;
  }
  const std::vector<CastShadowRay> cast = gCast;
  double sampler = 0, direct = 0, own = 0;
  for (auto _ : state) {
    double pass = 0;
    for (const auto& p : points) {
      std::copy(p.begin(), p.end(), s.v.position);
      const auto t0 = std::chrono::steady_clock::now();
      InitSoftShadowPoint(&s.v, &s.light);
      benchmark::DoNotOptimize(SampleSoftShadow(&s.v, &s.light, 0));
      const auto t1 = std::chrono::steady_clock::now();
      // The same point with the transmissions just found and no rays: the
      // sampler's own work.
      InitSoftShadowPoint(&s.v, &s.light);
      benchmark::DoNotOptimize(SampleAreaLightNoShadow(&s.v, &s.light));
      own += std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
      pass += std::chrono::duration<double>(t1 - t0).count();
    }
    const auto t1 = std::chrono::steady_clock::now();
    for (const CastShadowRay& ray : cast) {
      float colour[3] = {1, 1, 1};
      benchmark::DoNotOptimize(AliasedShadowRay(&s.v, &s.light, ray.start, ray.end, colour));
    }
    direct += std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
    sampler += pass;
    state.SetIterationTime(pass);
  }
  // The rays alone, each timed in the wrap, inside the sampler and straight:
  // what the sampler does between its rays cannot make them dearer unless
  // this ratio is above 1.
  std::uint64_t inSampler = 0, straight = 0;
  gTicking = true;
  for (int pass = 0; pass < 64; ++pass) {
    gRayTicks = 0;
    for (const auto& p : points) {
      std::copy(p.begin(), p.end(), s.v.position);
      InitSoftShadowPoint(&s.v, &s.light);
      benchmark::DoNotOptimize(SampleSoftShadow(&s.v, &s.light, 0));
    }
    inSampler += gRayTicks;
    gRayTicks = 0;
    for (const CastShadowRay& ray : cast) {
      float colour[3] = {1, 1, 1};
      benchmark::DoNotOptimize(AliasedShadowRay(&s.v, &s.light, ray.start, ray.end, colour));
    }
    straight += gRayTicks;
  }
  gTicking = false;
  state.counters["sampler's rays/rays"] = straight ? double(inSampler) / double(straight) : 0;
  const double perPoint = 1e6 / double(state.iterations()) / double(points.size());
  state.counters["rays"] = double(cast.size()) / double(points.size());
  state.counters["result sum"] = sum;
  state.counters["lit samples"] = double(lit) / double(points.size());
  state.counters["sampler us"] = sampler * perPoint;
  state.counters["rays us"] = direct * perPoint;
  state.counters["own us"] = own * perPoint;
  state.counters["overhead"] = direct > 0 ? sampler / direct - 1 : 0;
  state.counters["own/rays"] = direct > 0 ? own / direct : 0;
}

BenchJobFolder& TheJob() { return TheBenchJobFolder("soft-shadows-bench", 4ull << 30); }

// FNV-1a of the file's bytes.
std::uint32_t FileHash(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::uint32_t h = 2166136261u;
  for (char c; in.get(c);) h = BytesHash(h, &c, 1);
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
  state.SetLabel(WaitPolicyLabel());
}

}  // namespace

BENCHMARK(BM_AreaLightPointAgainstItsShadowRays)->Arg(1)->Arg(64)->UseManualTime()->Unit(benchmark::kMicrosecond);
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
