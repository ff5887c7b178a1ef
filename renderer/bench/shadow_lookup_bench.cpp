// Speed of shadow-buffer lookups through the page cache (box filter and
// jitter grid, 1 and 16 threads) against the same filter over a plain float
// array of the map, of light volumes per segment for each shape (with and
// without shadows from the map), and of the z-buffer conversion of a
// 1920 x 1080 band.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "bench_cache_job.h"
#include "renderer/Source/BufferCache.h"
#include "renderer/Source/CachePageFile.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShadingStage.h"
#include "renderer/Source/ShadowBuffers.h"
#include "renderer/Source/ShadowState.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/ZBufferConversion.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"

namespace {

// Side of the square map in texels; it also sets the range of the lookups and the middle of the
// light volumes.
constexpr int kSide = 1024;

// A checkerboard of 16 x 16 texel squares: (0, 0) gives -0.5, (16, 0) gives -2 and (16, 16) gives
// -0.5 again. Lookups near a border therefore mix two depths.
float Depth(int x, int y) { return ((x / 16 + y / 16) % 2) ? -2.0f : -0.5f; }

// The header's numbers go high byte first: 0x0102 is stored as 01 02.
void Put16(std::vector<unsigned char>& b, std::uint16_t v) {
  b.push_back(static_cast<unsigned char>(v >> 8));
  b.push_back(static_cast<unsigned char>(v));
}
void Put32(std::vector<unsigned char>& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(v >> s));
}
// Stores the double's bit pattern, high word first, to match Put32's byte order.
void Put64(std::vector<unsigned char>& b, double d) {
  const auto v = std::bit_cast<std::uint64_t>(d);
  Put32(b, static_cast<std::uint32_t>(v >> 32));
  Put32(b, static_cast<std::uint32_t>(v));
}

// A parallel map of kSide x kSide loaded into the shadow cache of one job.
struct ShadowJob {
  BenchCacheJob cache{"shadow"};
  // Refers into cache, which therefore has to be declared first.
  std::string& folder = cache.folder;
  ShadowRec shadow{};
  LightRec light;
  std::vector<float> plain;
  GroupRec group{};

  ShadowJob() {
    // Set for the largest run, since one job serves both the 1-thread and the 16-thread
    // benchmarks.
    RendererPreferences().threadCount = 16;

    std::vector<unsigned char> b;
    Put16(b, 2);
    Put32(b, 1);
    // The size in bytes of the texels that follow the header: 1024 * 1024 * 4 = 4194304.
    Put32(b, kSide * kSide * 4);
    for (int v : {0, 0, kSide, kSide}) Put16(b, static_cast<std::uint16_t>(v));
    // Indices 0, 5, 10 and 15 are the diagonal, so this is the identity matrix.
    for (int i = 0; i < 16; ++i) Put64(b, i % 5 == 0 ? 1.0 : 0.0);
    for (double v : {0.5, 0.0, 1.0, 0.0, 0.0, 1.0, 1.0}) Put64(b, v);
    Put32(b, 0);
    Put32(b, 0);
    plain.resize(std::size_t(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const float d = Depth(x, y);
        // The plain array gets the very values written to the file, so both kinds of lookup filter
        // the same map.
        plain[std::size_t(y) * kSide + x] = d;
        const auto bits = std::bit_cast<std::uint32_t>(d);
        // Texels go low byte first, unlike the header: -0.5f, 0xBF000000, is stored as 00 00 00
        // BF.
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(bits >> (8 * k)));
      }
    const std::string path = folder + "map.shd";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loader opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    UFGetPathFile(path.c_str(), &shadow.file);
    shadow.values[0] = 0.01f;
    shadow.value3 = 1;
    shadow.value4 = 1.01f;
    shadow.samples = 16;
    shadow.size = 4;
    ShadowMapToLoad(&shadow);
    LoadShadowMaps(&shadow, nullptr, nullptr);
    light.shadow = &shadow;
  }
};

// Built on first use and then shared. The initialisation of a local static is thread-safe, so when
// 16 benchmark threads arrive together one builds the job and the others wait.
ShadowJob& Job() {
  static ShadowJob job;
  return job;
}

// Arg 0: box filter (footprint 1.5), 1: jitter grid (footprint 6); arg 1: paged or plain.
void BM_SampleShadow(benchmark::State& state) {
  ShadowJob& job = Job();
  if (state.thread_index() == 0 && UEAborted()) state.SkipWithError("the map did not load");
  job.shadow.state->minFootprint = state.range(0) ? 6.0f : 1.5f;
  ShaderVarsRec parent{};
  ShaderVarsRec v{};
  v.parent = &parent;
  v.group = &job.group;
  v.threadIndex = static_cast<std::uint32_t>(state.thread_index());
  // Records, seeds and starting steps belong to each thread, so the threads visit different points
  // and share no sampling state.
  v.seed = 12345u + v.threadIndex;
  std::uint32_t step = v.threadIndex * 7919u;
  const bool plain = state.range(1) != 0;
  for (auto _ : state) {
    // A linear congruential step, wrapping at 32 bits. Bits 8 to 17 choose x and bits 18 to 27
    // choose y, since the lowest bits of such a generator repeat soonest.
    step = step * 1103515245u + 12345u;
    // Maps 0..1023 to 8..1015, which leaves at least 8 texels to the map's border, more than the
    // larger footprint of 6.
    v.position[0] = 8 + double(step >> 8 & 1023) * (kSide - 16) / 1024.0;
    v.position[1] = 8 + double(step >> 18 & 1023) * (kSide - 16) / 1024.0;
    benchmark::DoNotOptimize(plain ? SampleShadowArray(&v, &job.light, job.plain.data())
                                   : SampleShadow(&v, &job.light));
  }
}
BENCHMARK(BM_SampleShadow)
    ->ArgNames({"grid", "plain"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Threads(1)
    ->Threads(16)
    ->UseRealTime();

// Arg 0: 0 sphere, 1 spot, 2 tube, 3 ring, 4 range volume; arg 1: shadows
// from the map (16 samples a segment).  Segments cross the volume around
// the map's middle.
void BM_LightVolume(benchmark::State& state) {
  ShadowJob& job = Job();
  if (UEAborted()) state.SkipWithError("the map did not load");
  const std::int64_t shape = state.range(0);
  // A light of its own that borrows the job's map, so changing its shape leaves the job's light as
  // it was.
  LightRec light;
  light.shadow = &job.shadow;
  light.position[0] = light.position[1] = kSide / 2;
  light.position[2] = -20;
  light.direction[2] = -1;  // shining along +z
  light.cone = 0.5f;
  light.edge = 0.9f;
  light.tubeAxis[0] = 1;
  light.tubeLength = 40;
  // Spot and tube are chosen by the light's flags, ring and range volume by the volume's flags
  // below; the sphere sets none of these.
  light.flags = shape == 1 ? kLightSpot : shape == 2 ? kLightTube : 0;
  GlowRec volume{};
  volume.flags = kGlowRGB | (state.range(1) ? kGlowShadow : 0u) | (shape == 3 ? kGlowAZero : 0u) |
                 (shape == 4 ? kGlowAFlipped : 0u);
  volume.radius[0] = 200;
  volume.radius[1] = 10;
  volume.falloffB = 1;
  volume.shadowFile = 16;
  for (int k = 0; k < 3; ++k) volume.colour2[k] = 1;
  std::uint32_t seed = 1, step = 7;
  for (auto _ : state) {
    step = step * 1103515245u + 12345u;
    // Offsets from -128 to 127. x is mirrored between the ends, so every segment passes x = 512
    // halfway: dx = 100 runs from 612 to 412 while z goes from -5 to 120.
    const double dx = double(step >> 8 & 255) - 128, dy = double(step >> 16 & 255) - 128;
    const double start[3] = {kSide / 2 + dx, kSide / 2 + dy, -5}, end[3] = {kSide / 2 - dx, kSide / 2 + dy, 120};
    float a, r, g, b;
    benchmark::DoNotOptimize(CalcLightVolume(&light, &volume, 1, &a, &r, &g, &b, start, end, &seed));
  }
}
BENCHMARK(BM_LightVolume)->ArgNames({"shape", "shadows"})->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}});

void BM_ConvertZBufferBand(benchmark::State& state) {
  constexpr int kWidth = 1920, kHeight = 1080;
  Facet a{}, b{};
  a.depthPlane[0] = 0.001;
  a.depthPlane[2] = -0.5;
  b.depthPlane[1] = -0.001;
  b.depthPlane[2] = -0.25;
  // One facet address per pixel, 0 where no facet is seen.
  std::vector<std::uintptr_t> slots(std::size_t(kWidth) * kHeight);
  std::vector<unsigned char*> rows(kHeight);
  DepthOutputSettings s{};
  s.image = true;
  s.inverse = true;
  LRect band{0, 0, kHeight, kWidth, kWidth, kHeight};
  UEInitialize();
  for (auto _ : state) {
    state.PauseTiming();
    // The conversion is handed these rows as its only image buffer, so they are filled with facet
    // addresses again before each call, with the clock stopped. Runs of 300 pixels alternate
    // between b and a, starting with b, and x = 699 and 1399 are left empty.
    for (int y = 0; y < kHeight; ++y) {
      rows[y] = reinterpret_cast<unsigned char*>(&slots[std::size_t(y) * kWidth]);
      for (int x = 0; x < kWidth; ++x)
        slots[std::size_t(y) * kWidth + x] = x % 700 == 699 ? 0 : reinterpret_cast<std::uintptr_t>((x / 300) % 2 ? &a : &b);
    }
    state.ResumeTiming();
    // Set afresh for each pass so that one pass's depth range does not carry over into the next.
    float lo = 0, hi = -std::numeric_limits<float>::infinity();
    ConvertDepthRows(rows.data(), band, true, s, &lo, &hi);
    benchmark::DoNotOptimize(hi);
  }
}
BENCHMARK(BM_ConvertZBufferBand)->Unit(benchmark::kMillisecond);

}  // namespace
