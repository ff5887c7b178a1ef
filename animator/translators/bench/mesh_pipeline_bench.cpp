// The mesh import pipeline on a grid of about a million triangles whose
// quads each bring their own four corners, so that welding has every
// inner vertex to merge.  Goal: welding and edge building together within
// four times a std::sort of the same vertex array (BM_SortVertices, the
// anchor measured in the same run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "animator/translators/group.h"
#include "animator/translators/mesh/import_pipeline.h"
#include "animator/translators/mesh/mesh_topology.h"
#include "animator/translators/mesh/poly_mesh.h"
#include "animator/translators/tw_translator.h"

namespace {

constexpr int kSide = 708;  // 2 * 708 * 708 = 1,002,528 triangles

// Gives quad q the points 4q to 4q+3, going round the cell from its low corner. Points on shared
// cell corners are repeated, 708 * 708 * 4 = 2,005,056 in all.
std::vector<TW_Point3<float>> GridCorners() {
  std::vector<TW_Point3<float>> points;
  points.reserve(std::size_t(kSide) * kSide * 4);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}})
        points.push_back({float(x + dx), float(y + dy), 0});
  return points;
}

PolyMesh GridMesh() {
  const std::vector<TW_Point3<float>> points = GridCorners();
  PolyMesh mesh;
  MeshAddVertices(mesh, int(points.size()), points.data(), nullptr, nullptr, nullptr, nullptr);
  for (std::int32_t q = 0; q < std::int32_t(points.size() / 4); ++q) {
    // Both triangles use the diagonal from corner 0 to corner 2; quad 1 gives 4, 5, 6 and 4, 6, 7.
    const std::int32_t a[3] = {4 * q, 4 * q + 1, 4 * q + 2}, b[3] = {4 * q, 4 * q + 2, 4 * q + 3};
    MeshAddFacet(mesh, 3, a, 0, -1, 0);
    MeshAddFacet(mesh, 3, b, 0, -1, 0);
  }
  return mesh;
}

void BM_SortVertices(benchmark::State& state) {
  const PolyMesh grid = GridMesh();
  for (auto _ : state) {
    // Each round sorts a fresh copy, since the second round would otherwise get sorted input. The
    // copying is part of the measured time.
    std::vector<MeshVertex> v = grid.vertices;
    std::sort(v.begin(), v.end(), [](const MeshVertex& a, const MeshVertex& b) { return PointLess(&a.x, &b.x); });
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_SortVertices)->Unit(benchmark::kMillisecond);

void BM_WeldAndBuildEdges(benchmark::State& state) {
  const PolyMesh grid = GridMesh();
  for (auto _ : state) {
    // Welding changes the mesh, so every round needs an unwelded copy; the timer is stopped so
    // that copying it does not count.
    state.PauseTiming();
    PolyMesh mesh;
    MeshAssign(mesh, grid);
    state.ResumeTiming();
    MeshWeldVertices(mesh, 0.00001f);
    MeshBuildEdges(mesh);
    benchmark::DoNotOptimize(mesh.edges.data());
  }
}
BENCHMARK(BM_WeldAndBuildEdges)->Unit(benchmark::kMillisecond);

void BM_FullPipeline(benchmark::State& state) {
  const std::vector<TW_Point3<float>> points = GridCorners();
  for (auto _ : state) {
    state.PauseTiming();
    TW_Translator translator;
    auto* group = new GroupSpace::Group;
    // The points are set before the polygons, whose corners are indices into this array.
    group->points->items = points;
    for (unsigned long q = 0; q < points.size() / 4; ++q) {
      group->AddPolygonPoints(3, std::vector<unsigned long>{4 * q, 4 * q + 1, 4 * q + 2}.data(), {}, -1);
      group->AddPolygonPoints(3, std::vector<unsigned long>{4 * q, 4 * q + 2, 4 * q + 3}.data(), {}, -1);
    }
    translator.InsertGroup(0, group);
    // Clears the report list outside the timed part, so that entries from an earlier round do not
    // pile up.
    ImportReportList().clear();
    state.ResumeTiming();
    ImportProcessGroup(translator, MeshImportOptions{});
    benchmark::DoNotOptimize(group->points->items.data());
  }
}
// The round count is fixed because each round also has a costly untimed setup, with two
// AddPolygonPoints calls for each of 501,264 quads.
BENCHMARK(BM_FullPipeline)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
