// Footprint filtering of a 2048 x 2048 map: SampleMapColor over footprints
// of 0.5, 2 and 16 texels, on one thread and on all, against OpenImageIO's
// texture system with a box filter on the same picture in the same run.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <OpenImageIO/texture.h>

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
constexpr int kSamples = 4096;  // footprints per iteration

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
  const int threads = state.range(1) ? omp_get_max_threads() : 1;
  const std::vector<float>& c = Centres();
  static std::uint64_t printed = 0;
  if (!(printed & (1u << state.range(0)))) {
    printed |= 1u << state.range(0);
    std::fprintf(stderr, "checksum %g texels: %016llx\n", double(size),
                 static_cast<unsigned long long>(OutputHash(map, size)));
  }
  for (auto _ : state) {
    double sum = 0;
#pragma omp parallel for num_threads(threads) reduction(+ : sum)
    for (int k = 0; k < kSamples; ++k) {
      std::uint32_t seed = std::uint32_t(k);
      float out[4] = {0, 0, 0, 0};
      SampleMapColor(&map->buffer, out, 1, c[2 * k], c[2 * k + 1], size, size, &seed);
      sum += out[1];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}

void Anchor(benchmark::State& state) {
  static OIIO::TextureSystem* system = OIIO::TextureSystem::create(true);
  const OIIO::ustring file(Picture());
  const float size = float(state.range(0)) / 2 / kSide;
  const int threads = state.range(1) ? omp_get_max_threads() : 1;
  const std::vector<float>& c = Centres();
  OIIO::TextureOpt options;
  options.swrap = options.twrap = OIIO::TextureOpt::WrapPeriodic;
  options.interpmode = OIIO::TextureOpt::InterpBilinear;
  options.mipmode = OIIO::TextureOpt::MipModeNoMIP;
  for (auto _ : state) {
    double sum = 0;
#pragma omp parallel for num_threads(threads) reduction(+ : sum)
    for (int k = 0; k < kSamples; ++k) {
      float out[3] = {0, 0, 0};
      system->texture(file, options, c[2 * k] / kSide, c[2 * k + 1] / kSide, size, 0, 0, size, 3, out);
      sum += out[0];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}

// Footprint in half texels (1: 0.5 texel), all threads or one.
void Footprints(benchmark::internal::Benchmark* b) {
  for (int threads : {0, 1})
    for (int halves : {1, 4, 32}) b->Args({halves, threads});
  b->UseRealTime();
}

}  // namespace

BENCHMARK(Ours)->Apply(Footprints);
BENCHMARK(Anchor)->Apply(Footprints);
