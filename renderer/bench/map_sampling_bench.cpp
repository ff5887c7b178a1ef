// Footprint filtering of a 2048 x 2048 map: SampleMapColor over footprints
// of 0.5, 2 and 16 texels, on one thread and on all, against OpenImageIO's
// texture system filtering over the same footprints of the same picture in
// the same run.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <OpenImageIO/texture.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench_cache_job.h"
#include "renderer/Source/MapFilters.h"
#include "renderer/Source/MapImages.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/TextureCache.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"

namespace {

constexpr int kSide = 2048;
constexpr int kSamples = 4096;  // footprint positions, and footprints per one-thread iteration
// All threads share 64 rounds of the positions per iteration: a parallel
// region of a few thousand footprints measured the threads' start-up.
// Taken in chunks as threads come free: on a shared machine a static share
// waits for the thread that was descheduled.
constexpr int kRounds = 64, kChunk = 256;

int Threads(const benchmark::State& state) { return state.range(1) ? omp_get_max_threads() : 1; }
int RegionSamples(const benchmark::State& state) { return state.range(1) ? kSamples * kRounds : kSamples; }

// A 24-bit TGA checker of 8-texel squares, written once.
std::string Picture() {
  static const std::string path = [] {
    static BenchCacheJob job("map-sampling");
    const std::string p = job.folder + "checker.tga";
    std::string bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, char(kSide & 255), char(kSide >> 8),
                         char(kSide & 255), char(kSide >> 8), 24, 0x20};
    bytes.reserve(bytes.size() + std::size_t(kSide) * kSide * 3);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const char c = ((x / 8 + y / 8) & 1) ? char(230) : char(20);
        bytes += {c, char(x & 255), c};
      }
    std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return p;
  }();
  return path;
}

// The picture as the renderer loads a map of it.
TextureMapRec* Map() {
  static TextureMapRec* map = [] {
    const std::string path = Picture();
    FillByteToUnitTable();
    auto* m = new TextureMapRec{};
    m->flags = kMapActive;
    m->scaleU = m->scaleV = 1;
    MapBuffer& b = m->buffer;
    b.faceCount = 1;
    SetLRect(&b.imageRect, 0, 0, 0, 0);
    b.useRect = b.imageRect;
    UFGetPathFile(path.c_str(), &b.file);
    AddCacheTexture(m, &b);
    if (!AllocateMap(m, nullptr, nullptr) || UEAborted()) return static_cast<TextureMapRec*>(nullptr);
    b.repeatU = b.repeatV = 2;
    b.blurSamples = 5;
    b.blurScale = 0.2f, b.blurScale2 = 0.04f, b.blurReach = 37.5f;
    return m;
  }();
  return map;
}

// Footprint centres spread over the map, the same for both samplers.
const std::vector<float>& Centres() {
  static const std::vector<float> c = [] {
    std::vector<float> v;
    std::uint32_t s = 7;
    for (int k = 0; k < 2 * kSamples; ++k) {
      s = s * 1103515245u + 12345u;
      v.push_back(float(s >> 8) / float(1 << 24) * kSide);
    }
    return v;
  }();
  return c;
}

// Every footprint's output bits folded in order: pictures must not change
// with the sampler's speed.
std::uint64_t OutputHash(TextureMapRec* map, float size) {
  const std::vector<float>& c = Centres();
  std::uint64_t h = 1469598103934665603u;
  for (int k = 0; k < kSamples; ++k) {
    std::uint32_t seed = std::uint32_t(k);
    float out[4] = {0, 0, 0, 0};
    SampleMapColor(&map->buffer, out, 1, c[2 * k], c[2 * k + 1], size, size, &seed);
    for (float f : out) {
      std::uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      h = (h ^ bits) * 1099511628211u;
    }
    h = (h ^ seed) * 1099511628211u;
  }
  return h;
}

void Ours(benchmark::State& state) {
  TextureMapRec* map = Map();
  if (!map) {
    state.SkipWithError("the map did not load");
    return;
  }
  const float size = float(state.range(0)) / 2;
  const int threads = Threads(state), samples = RegionSamples(state);
  const std::vector<float>& c = Centres();
  static std::uint64_t printed = 0;
  if (!(printed & (1u << state.range(0)))) {
    printed |= 1u << state.range(0);
    std::fprintf(stderr, "checksum %g texels: %016llx\n", double(size),
                 static_cast<unsigned long long>(OutputHash(map, size)));
  }
  for (auto _ : state) {
    double sum = 0;
#pragma omp parallel for num_threads(threads) schedule(dynamic, kChunk) reduction(+ : sum)
    for (int i = 0; i < samples; ++i) {
      const int k = i % kSamples;
      std::uint32_t seed = std::uint32_t(k);
      float out[4] = {0, 0, 0, 0};
      SampleMapColor(&map->buffer, out, 1, c[2 * k], c[2 * k + 1], size, size, &seed);
      sum += out[1];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * samples);
}

// OpenImageIO's texture system on the picture, building the picture's MIP
// levels itself as our cache does not.
OIIO::TextureSystem* AnchorSystem() {
  static OIIO::TextureSystem* system = [] {
    OIIO::TextureSystem* t = OIIO::TextureSystem::create(true);
    t->attribute("automip", 1);
    return t;
  }();
  return system;
}

// The anchor's options.  Filtering: the derivatives are the footprint's
// side in texture coordinates and the levels are trilinear, the mode closest
// to a box average over the footprint: each automip level is a 2 x 2 box
// average of the one above, and the bilinear look-ups in the two levels whose
// texels bracket the footprint are blended, so a footprint of n texels reads
// averages of about n x n texels (the anisotropic mode takes the same one
// probe on a square footprint, the bicubic ones weigh texels beyond it).
// Unfiltered: one bilinear look-up in the picture whatever the footprint,
// the anchor of earlier figures.
OIIO::TextureOpt AnchorOptions(bool filtered) {
  OIIO::TextureOpt options;
  options.swrap = options.twrap = OIIO::TextureOpt::WrapPeriodic;
  options.interpmode = OIIO::TextureOpt::InterpBilinear;
  options.mipmode = filtered ? OIIO::TextureOpt::MipModeTrilinear : OIIO::TextureOpt::MipModeNoMIP;
  return options;
}

// Through the picture's handle and the thread's own record, as a renderer
// calls it: by name, each look-up searches the system's shared tables.
void AnchorSample(OIIO::TextureOpt& options, int k, float size, float out[3]) {
  static OIIO::TextureSystem::TextureHandle* const picture = AnchorSystem()->get_texture_handle(OIIO::ustring(Picture()));
  thread_local OIIO::TextureSystem::Perthread* const thread = AnchorSystem()->get_perthread_info();
  const std::vector<float>& c = Centres();
  const float side = size / kSide;
  // Our v counts up from the picture's bottom row, OpenImageIO's t down
  // from its top.
  AnchorSystem()->texture(picture, thread, options, c[2 * k] / kSide, 1 - c[2 * k + 1] / kSide, side, 0, 0, side, 3,
                          out);
}

// How far the anchor's red is from ours on average, once per footprint: both
// sample the same texels, and a filtering anchor stays near ours as
// footprints grow past the checker's squares where an unfiltered one does not.
void PrintAnchorDistance(TextureMapRec* map, OIIO::TextureOpt& options, bool filtered, float size) {
  static std::uint64_t printed = 0;
  const std::uint64_t bit = std::uint64_t(1) << (int(size * 2) % 32 + (filtered ? 32 : 0));
  if (!map || (printed & bit)) return;
  printed |= bit;
  const std::vector<float>& c = Centres();
  double distance = 0;
  for (int k = 0; k < kSamples; ++k) {
    std::uint32_t seed = std::uint32_t(k);
    float ours[4] = {0, 0, 0, 0}, anchor[3] = {0, 0, 0};
    SampleMapColor(&map->buffer, ours, 1, c[2 * k], c[2 * k + 1], size, size, &seed);
    AnchorSample(options, k, size, anchor);
    distance += std::fabs(double(ours[1]) - double(anchor[0]));
  }
  std::fprintf(stderr, "%s anchor %g texels: mean red distance from ours %.4f\n", filtered ? "filtering" : "unfiltered",
               double(size), distance / kSamples);
}

void Anchor(benchmark::State& state, bool filtered) {
  const float size = float(state.range(0)) / 2;
  const int threads = Threads(state), samples = RegionSamples(state);
  OIIO::TextureOpt options = AnchorOptions(filtered);
  PrintAnchorDistance(Map(), options, filtered, size);
  for (auto _ : state) {
    double sum = 0;
#pragma omp parallel for num_threads(threads) schedule(dynamic, kChunk) reduction(+ : sum)
    for (int i = 0; i < samples; ++i) {
      float out[3] = {0, 0, 0};
      AnchorSample(options, i % kSamples, size, out);
      sum += out[0];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * samples);
}

// Footprint in half texels (1: 0.5 texel), all threads or one.
void Footprints(benchmark::internal::Benchmark* b) {
  for (int threads : {0, 1})
    for (int halves : {1, 4, 32}) b->Args({halves, threads});
  b->UseRealTime();
}

}  // namespace

BENCHMARK(Ours)->Apply(Footprints);
BENCHMARK_CAPTURE(Anchor, filtering, true)->Apply(Footprints);
BENCHMARK_CAPTURE(Anchor, unfiltered, false)->Apply(Footprints);
