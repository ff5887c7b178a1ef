// The walk over a million vertices with normals through one region of a
// Bend, a four-segment Bezier II or a Run Wave (the argument is the kind),
// beside a loop making the same transforms and step calls by hand.
#include <benchmark/benchmark.h>

#include <vector>

#include "renderer/DeformMgr/source/DeformGeometry.h"
#include "renderer/DeformMgr/source/DeformLattices.h"
#include "renderer/DeformMgr/source/DeformStreamFormat.h"
#include "renderer/DeformMgr/source/DeformSteps.h"
#include "renderer/DeformMgr/source/DeformationWalk.h"

namespace {

constexpr int kVertices = 1000000;

struct Scene {
  DeformRegionSettings region;
  DeformerSettings deformer;
  Bezier2Work work{};
  std::vector<std::uint8_t> stream;
  explicit Scene(std::int64_t kind) {
    region.box.minimum = {-1, 0, -1};
    region.box.maximum = {1, 10, 1};
    deformer.kind = static_cast<std::int16_t>(kind);
    deformer.amount = 90;
    const std::uint8_t* shipped = nullptr;
    if (kind == 10) {
      deformer.amount = 100;
      deformer.bezier2.segments = 4;
      deformer.bezier2.latticeFlags = 7;
      Bezier2DefaultPoints(deformer, region.box, &work);
      // The third knot swung aside, so that the lattice bends.
      for (std::size_t i : {7u, 8u, 9u, 10u}) deformer.bezier2.controls[i][0] += 0.5;
      Bezier2BuildLattice(deformer, region.box, work);
      shipped = reinterpret_cast<const std::uint8_t*>(&work);
    }
    if (kind == 13) {
      deformer.amount = 0.5;
      deformer.runWave = {4.0, 4, 1.0, {0, 0, 0}, {1, 1, 1}};
    }
    GeometryBuffer b;
    WriteObjectSection(b, nullptr, 0, {0, 0, 0}, {{&region, {&deformer}, {shipped}}});
    stream = b.Take();
  }
};

void Vertex(int i, double p[3], double n[3]) {
  p[0] = 0.5, p[1] = 12.0 * i / kVertices - 1.0, p[2] = 0.25;
  n[0] = 1, n[1] = 0, n[2] = 0;
}

void BM_Walk(benchmark::State& state) {
  Scene s(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < kVertices; ++i) {
      double p[3], n[3];
      Vertex(i, p, n);
      ParseDeformationData(s.stream.data(), s.stream.size(), i, p, n, nullptr);
      benchmark::DoNotOptimize(p);
    }
  }
}
BENCHMARK(BM_Walk)->Arg(4)->Arg(10)->Arg(13)->Unit(benchmark::kMillisecond);

void BM_HandLoop(benchmark::State& state) {
  Scene s(state.range(0));
  const void* work = s.deformer.kind == 10 ? &s.work : nullptr;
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
      if (!CoordInBounds(entered, s.region.box.minimum.data(), s.region.box.maximum.data(), s.deformer.flags))
        continue;
      DeformCall call{&s.deformer, &s.region.box, p, i, work};
      DMDeformDeform(s.deformer.kind, call);
      DMDeformVector(call, base, p, n, gap);
      MatrixTransformPoint(s.region.box.toObject, p);
      MatrixTransformPoint(s.region.box.toObject, entered);
      MatrixTransformDirection(s.region.box.toObject, n);
      benchmark::DoNotOptimize(p);
      benchmark::DoNotOptimize(entered);
    }
  }
}
BENCHMARK(BM_HandLoop)->Arg(4)->Arg(10)->Arg(13)->Unit(benchmark::kMillisecond);

}  // namespace
