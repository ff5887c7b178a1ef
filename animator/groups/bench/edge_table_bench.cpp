// The edge table of a 1,000 x 1,000 quad grid: built through the per-vertex
// chains, against sorting the (lower, higher) pairs and merging neighbours.
// The chained build should take at most the sorted build's time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "animator/display/drawing/edge_table.h"

namespace {

constexpr int kSide = 1000;

// Built once on the first call and kept, so both benchmarks run over the same mesh and its
// construction stays outside the timed loops.
const PolygonSet& Grid() {
  static const PolygonSet grid = [] {
    PolygonSet set;
    set.indices.reserve(std::size_t(kSide) * kSide);
    // Vertices in one row: 1,000 quads side by side need 1,001, so v + row is the vertex one row
    // on from v.
    const int row = kSide + 1;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        // For x = 2, y = 1 the quad is 1003, 1004, 2005, 2004: the corners go round the outline,
        // so each consecutive pair is an edge.
        const int v = y * row + x;
        PolygonSetAddPolygon(&set, v, v + 1, v + row + 1, v + row);
      }
    return set;
  }();
  return grid;
}

void BM_ChainedEdgeTable(benchmark::State& state) {
  const PolygonSet& grid = Grid();
  for (auto _ : state) {
    auto table = PolygonSetBuildEdges(grid);
    benchmark::DoNotOptimize(table->data());
  }
}
BENCHMARK(BM_ChainedEdgeTable)->Unit(benchmark::kMillisecond);

void BM_SortedEdgeTable(benchmark::State& state) {
  const PolygonSet& grid = Grid();
  for (auto _ : state) {
    EdgeTable table;
    table.reserve(std::size_t(grid.PolygonCount()) * 4);
    for (std::int32_t p = 0; p < grid.PolygonCount(); ++p) {
      const auto& c = grid.indices[std::size_t(p)];
      for (std::size_t j = 0; j < c.size(); ++j) {
        EdgeRecord r;
        // The remainder closes the outline: after corner 3 comes corner 0. The face -1 marks the
        // second side as still open for the merge below.
        EdgeInit(&r, c[j], c[(j + 1) % c.size()], p, -1);
        table.push_back(r);
      }
    }
    std::sort(table.begin(), table.end(), [](const EdgeRecord& a, const EdgeRecord& b) {
      return a.firstVertex != b.firstVertex ? a.firstVertex < b.firstVertex : a.secondVertex < b.secondVertex;
    });
    // The merge works in place: kept never passes i, so no record is overwritten before it is
    // read.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
      if (kept > 0 && table[kept - 1].firstVertex == table[i].firstVertex &&
          table[kept - 1].secondVertex == table[i].secondVertex && table[kept - 1].secondFace < 0) {
        table[kept - 1].secondFace = table[i].firstFace;
        continue;
      }
      table[kept++] = table[i];
    }
    table.resize(kept);
    benchmark::DoNotOptimize(table.data());
  }
}
BENCHMARK(BM_SortedEdgeTable)->Unit(benchmark::kMillisecond);

}  // namespace
