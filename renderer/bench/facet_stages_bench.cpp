// Cost of the facet stages over a group of 100,000 triangles (a sheet of
// small triangles in front of the camera, some beyond the near plane) at 1,
// 4 and 16 render threads, and of scan-converting facets row by row over a
// band.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/FacetStages.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/JobDefaults.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/ScanConvert.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"

namespace {

constexpr int kColumns = 250;  // 250 x 200 cells, two triangles each
constexpr int kRows = 200;

void Scene() {
  UEInitialize();
  InitMemory(1ull << 30);
  FillByteToUnitTable();
  InitJobDefaults();
  gRenderScene = RenderScene{};
  gRenderScene.shadingLevel = 2;  // smooth: no flat pre-shading
  gRenderScene.frameWindow = FrameWindow{-960, -1280, 960, 1280};
  CameraProjection& p = gRenderScene.camera.projection;
  p.focal = 1000;
  p.inverseFocal = 0.001;
}

// A tilted sheet of triangles in eye space: its far edge at z = 12, its
// near edge reaching behind the camera.
GroupRec* Sheet() {
  GroupRec* g = InitGroup(-1, nullptr, false);
  SetRecordSizes(g, kFacetBaseSize, kCoordBaseSize);
  g->cullSide = 1;
  for (int r = 0; r <= kRows; ++r)
    for (int c = 0; c <= kColumns; ++c) {
      Coord* v = GetNewCoord(g);
      v->position[0] = (c - kColumns / 2) * 0.04;
      v->position[1] = (r - kRows / 2) * 0.04;
      v->position[2] = 12.0 - r * 0.0625;
    }
  Facet f{};
  f.group = g;
  f.flags = 2;
  f.color = ARGB{255, 128, 128, 128};
  auto at = [&](int r, int c) { return GetCoordIndex(g, static_cast<std::uint32_t>(r * (kColumns + 1) + c)); };
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      f.vertex[0] = at(r, c);
      f.vertex[1] = at(r, c + 1);
      f.vertex[2] = at(r + 1, c + 1);
      GetNewFacet(&f);
      f.vertex[1] = at(r + 1, c + 1);
      f.vertex[2] = at(r + 1, c);
      GetNewFacet(&f);
    }
  return g;
}

// Stage k of ClipFacets, CalcPerspective, CalcSurfaces timed alone (the
// stages before it run untimed); k = 3 times all three.  The second
// argument is the job's thread count.
void BM_FacetStage(benchmark::State& state) {
  using Stage = void (*)(GroupRec*);
  static constexpr Stage kStages[3] = {ClipFacets, CalcPerspective, CalcSurfaces};
  const auto timed = static_cast<int>(state.range(0));
  Scene();
  const std::int32_t saved = RendererPreferences().threadCount;
  RendererPreferences().threadCount = static_cast<std::int32_t>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    PurgeMemoryBlocks(nullptr);
    gRenderScene.firstGroup = gRenderScene.lastGroup = nullptr;
    GroupRec* g = Sheet();
    for (int k = 0; k < 3; ++k) {
      if (k == timed || timed == 3) state.ResumeTiming();
      kStages[k](g);
      if (k == timed || timed == 3) state.PauseTiming();
    }
    benchmark::DoNotOptimize(g->facetCount);
    state.ResumeTiming();
  }
  PurgeMemoryBlocks(nullptr);
  RendererPreferences().threadCount = saved;
  state.SetItemsProcessed(state.iterations() * kRows * kColumns * 2);
}
BENCHMARK(BM_FacetStage)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 4, 16}})
    ->ArgNames({"stage", "threads"})
    ->Unit(benchmark::kMillisecond);

// Edge walkers of many small triangles, each sliced over the rows of a band.
void BM_ScanConvert(benchmark::State& state) {
  Scene();
  std::vector<std::array<double, 3>> points;
  for (int i = 0; i < 4096; ++i) {
    const double x = (i % 64) * 20.0, y = (i / 64) * 0.5;
    points.push_back({x, y, -1});
    points.push_back({x + 17.5, y + 3.25, -1});
    points.push_back({x + 4.5, y + 11.75, -1});
  }
  const std::int32_t band[6] = {0, 0, 64, 1280, 1280, 64};
  const Facet f{};
  std::int64_t spans = 0;
  for (auto _ : state) {
    for (std::size_t t = 0; t < points.size(); t += 3) {
      ScreenFacet s;
      std::memcpy(s.band, band, sizeof band);
      s.count = 3;
      for (int k = 0; k < 3; ++k) s.point[k] = points[t + k].data();
      CalcEdges(&f, &s);
      for (std::int32_t r = 0; r < band[2]; ++r) {
        std::int32_t a, b;
        spans += SliceEdges(&s, r, &a, &b);
      }
    }
  }
  benchmark::DoNotOptimize(spans);
  state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_ScanConvert);

}  // namespace
