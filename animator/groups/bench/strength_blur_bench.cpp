// One blur pass over a strength map of 100,000 vertices (400 x 250 quads),
// against its anchor: one pass summing neighbour weights over the same
// edge table.  The blur should take at most three times the anchor.
#include <benchmark/benchmark.h>

#include <vector>

#include "animator/groups/strength_tools.h"
#include "animator/groups/tests/strength_fixture.h"

namespace {

constexpr std::int32_t kColumns = 400, kRows = 250;

StrengthGroup& Grid() {
  static StrengthGroup* group = [] {
    auto* g = new StrengthGroup;
    g->AddGrid(kColumns, kRows);
    return g;
  }();
  return *group;
}

GroupMapEntry* Ramp() {
  std::vector<std::uint8_t> bytes(std::size_t(kColumns) * kRows);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 37 % 256);
  return Grid().Map(bytes);
}

void BM_StrengthBlurPass(benchmark::State& state) {
  CBlurData blur(Ramp(), false);
  blur.Prepare();
  blur.SetParameters(0.5f, 1, 0.5f, false);
  for (auto _ : state) {
    blur.Apply();
    benchmark::DoNotOptimize(blur.Map()->data.data());
  }
}
BENCHMARK(BM_StrengthBlurPass)->Unit(benchmark::kMillisecond);

void BM_EdgeTableSumAnchor(benchmark::State& state) {
  StrengthMesh mesh;
  mesh.BuildFromGroup(Ramp());
  mesh.MergeCoincident(nullptr, false);
  const std::vector<StrengthEdge> edges = mesh.BuildEdges(true);
  std::vector<float> sums(mesh.vertices.size());
  for (auto _ : state) {
    std::fill(sums.begin(), sums.end(), 0.0f);
    for (const StrengthEdge& e : edges) {
      sums[std::size_t(e.low - mesh.vertices.data())] += e.high->weight;
      sums[std::size_t(e.high - mesh.vertices.data())] += e.low->weight;
    }
    benchmark::DoNotOptimize(sums.data());
  }
}
BENCHMARK(BM_EdgeTableSumAnchor)->Unit(benchmark::kMillisecond);

}  // namespace
