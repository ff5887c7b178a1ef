// The walk over a million vertices with normals through one Bend region,
// beside a loop making the same transforms and step calls by hand.
#include <benchmark/benchmark.h>

#include <vector>

#include "renderer/DeformMgr/source/DeformGeometry.h"
#include "renderer/DeformMgr/source/DeformStreamFormat.h"
#include "renderer/DeformMgr/source/DeformSteps.h"
#include "renderer/DeformMgr/source/DeformationWalk.h"

namespace {

constexpr int kVertices = 1000000;

struct Scene {
  DeformRegionSettings region;
  DeformerSettings bend;
  std::vector<std::uint8_t> stream;
  Scene() {
    region.box.minimum = {-1, 0, -1};
    region.box.maximum = {1, 10, 1};
    bend.kind = 4;
    bend.amount = 90;
    GeometryBuffer b;
    WriteObjectSection(b, nullptr, 0, {0, 0, 0}, {{&region, {&bend}}});
    stream = b.Take();
  }
};

void Vertex(int i, double p[3], double n[3]) {
  p[0] = 0.5, p[1] = 12.0 * i / kVertices - 1.0, p[2] = 0.25;
  n[0] = 1, n[1] = 0, n[2] = 0;
}

void BM_Walk(benchmark::State& state) {
  Scene s;
  for (auto _ : state) {
    for (int i = 0; i < kVertices; ++i) {
      double p[3], n[3];
      Vertex(i, p, n);
      ParseDeformationData(s.stream.data(), s.stream.size(), i, p, n, nullptr);
      benchmark::DoNotOptimize(p);
    }
  }
}
BENCHMARK(BM_Walk)->Unit(benchmark::kMillisecond);

void BM_HandLoop(benchmark::State& state) {
  Scene s;
  for (auto _ : state) {
    for (int i = 0; i < kVertices; ++i) {
      double p[3], n[3];
      Vertex(i, p, n);
      const double gap = RegionTolerance(s.region.box.minimum.data(), s.region.box.maximum.data());
      // The walk carries the undeformed point beside the deformed one: its
      // box tests judge where the vertex entered the region.
      double entered[3] = {p[0], p[1], p[2]};
      MatrixTransformPoint(s.region.box.fromObject, p);
      MatrixTransformPoint(s.region.box.fromObject, entered);
      MatrixTransformDirection(s.region.box.fromObject, n);
      const double base[3] = {p[0], p[1], p[2]};
      if (!CoordInBounds(entered, s.region.box.minimum.data(), s.region.box.maximum.data(), s.bend.flags)) continue;
      DeformCall call{&s.bend, &s.region.box, p, i};
      bend_deform(call);
      DMDeformVector(call, base, p, n, gap);
      MatrixTransformPoint(s.region.box.toObject, p);
      MatrixTransformPoint(s.region.box.toObject, entered);
      MatrixTransformDirection(s.region.box.toObject, n);
      benchmark::DoNotOptimize(p);
      benchmark::DoNotOptimize(entered);
    }
  }
}
BENCHMARK(BM_HandLoop)->Unit(benchmark::kMillisecond);

}  // namespace
