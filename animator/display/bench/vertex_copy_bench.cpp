// A transforming copy of a million points from three floats to four, by the
// typed converter and by the element-wise Get and Set it replaces; the first
// is expected to take at most half the time of the second.
#include <benchmark/benchmark.h>

#include "animator/display/vertex/vertex_copy.h"

namespace {

constexpr std::int32_t kCount = 1000000;

struct Lists {
  CVertexListVec<Fxyz> source{kCount};
  CVertexListVec<Fxyzw> destination{kCount};
  Atlas::Matrix4 m;
  Lists() {
    for (std::int32_t i = 0; i < kCount; ++i) source.Items()[std::size_t(i)] = {float(i), float(i % 7), 0.5f};
    m.m[0][0] = 0.5, m.m[1][2] = 2, m.m[3][0] = 3, m.m[3][1] = -1;
  }
};

Lists& Shared() {
  static Lists lists;
  return lists;
}

void BM_CopyVertexRangeTransform(benchmark::State& state) {
  Lists& l = Shared();
  for (auto _ : state) {
    benchmark::DoNotOptimize(CopyVertexRange(&l.source, 0, &l.destination, 0, kCount, &l.m));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_CopyVertexRangeTransform)->Unit(benchmark::kMillisecond);

void BM_GetSetTransform(benchmark::State& state) {
  Lists& l = Shared();
  const VertexList* source = &l.source;
  VertexList* destination = &l.destination;
  for (auto _ : state) {
    double in[4], out[4];
    for (std::int32_t i = 0; i < kCount; ++i) {
      source->Get(i, in);
      const double x = in[0], y = in[1], z = in[2];
      for (int c = 0; c < 3; ++c)
        out[c] = double(x * l.m.m[0][c] + y * l.m.m[1][c] + z * l.m.m[2][c] + l.m.m[3][c]);
      out[3] = 1;
      destination->Set(i, out);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_GetSetTransform)->Unit(benchmark::kMillisecond);

}  // namespace
