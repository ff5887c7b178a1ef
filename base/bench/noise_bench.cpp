// Cost of the lattice noise the smoke texture and the renderer sample, and of
// one full turbulence preview.  The renderer's noise calls these samplers
// over its own table, so one benchmark covers both.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "base/noise.h"
#include "base/turbulence.h"

namespace Atlas {
namespace {

struct Table {
  Table() {
    std::uint32_t seed = 1000;
    NoiseTableCreate([](std::uint64_t n) { return std::malloc(n); }, &seed);
  }
  ~Table() { NoiseTableFree(std::free); }
};

// Six octaves (two smooth) at every point of an n³ lattice walk, a third of
// a cell apart.
void BM_FractalNoiseLatticeWalk(benchmark::State& state) {
  const Table table;
  const int n = int(state.range(0));
  for (auto _ : state) {
    float sum = 0;
    for (int k = 0; k < n; ++k)
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) sum += FractalNoise(NoiseTable(), i / 3.0f, j / 3.0f, k / 3.0f, 0.5f, 1, 2, 6);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n * n * n);
}
BENCHMARK(BM_FractalNoiseLatticeWalk)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

// A whole 256 x 256 preview with the default parameters, in slices as the
// smoke dialog renders it.
void BM_TurbulencePreviewFill(benchmark::State& state) {
  const Table table;
  TurbulenceParams params;
  params.enabled = 1;
  params.samplesPerUnit = int(state.range(0));
  TurbulenceState s;
  EvaluateTurbulence(params, s, 0);
  TurbulenceView view;
  view.depth = 100;
  std::vector<std::uint32_t> pixels(256 * 256);
  auto preview = TurbulencePreview::Create(FWRect(0, 0, 256, 256), pixels.data(), 256 * 4);
  for (auto _ : state) {
    preview->SetState(&s, &view, 10);
    std::int32_t first, next;
    while (preview->RenderSlice(first, next)) {
    }
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_TurbulencePreviewFill)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Atlas
