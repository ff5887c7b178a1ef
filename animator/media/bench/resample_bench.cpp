// Cost of the two-pass resampler when a frame is loaded at another size:
// shrinking (with its overflow rows), enlarging, and building the taps.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "animator/media/vid_resample.h"

namespace {

void Resample(benchmark::State& state) {
  const std::int32_t sw = 1920, sh = 1080;
  const auto tw = std::int32_t(state.range(0)), th = std::int32_t(state.range(1));
  std::vector<std::uint32_t> source(std::size_t(sw) * sh);
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = std::uint32_t(i * 2654435761u);
  std::vector<std::uint32_t> target(std::size_t(tw) * th);
  for (auto _ : state) {
    const bool ok =
        VideoImage::Vid_ResampleBlock(source.data(), sw * 4, sw, sh, target.data(), tw * 4, tw, th, false);
    benchmark::DoNotOptimize(ok);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(tw) * th);
}
BENCHMARK(Resample)->Args({480, 270})->Args({1280, 720})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

void BuildTaps(benchmark::State& state) {
  for (auto _ : state) {
    VideoImage::WeightSamplerScalar sampler(32767, std::int32_t(state.range(0)), 1.0f);
    benchmark::DoNotOptimize(sampler.TapCount());
  }
}
BENCHMARK(BuildTaps)->Arg(64)->Arg(16384);

}  // namespace

BENCHMARK_MAIN();
