// Cost of the hidden-surface pass over many overlapping facets (40 x 30 a
// layer, or 320 x 240 small ones) on 1, 4 and 16 threads, and of the parallel
// shading pass on a flat frame (pre-shaded colours) from 1 to 32 threads.
#include <benchmark/benchmark.h>

#include <cstring>

#include "quad_layers.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/FacetStages.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/FrameBuffers.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/JobDefaults.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/ShadingPass.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"

namespace {

// A 640 x 480 frame at N = 4 with `layers` stacked layers of 40 x 30
// overlapping quadrilaterals (or 320 x 240 smaller ones), each layer a little
// tilted and nearer.
void Scene(int layers, bool fine = false) {
  UEInitialize();
  InitMemory(2ull << 30);
  FillByteToUnitTable();
  InitJobDefaults();
  gRenderScene = RenderScene{};
  RenderScene& s = gRenderScene;
  s.shadingLevel = 2;
  s.anyShadingOption = false;
  s.options.width = 640;
  s.options.height = 480;
  s.SubsampleCount = 4;
  s.frameWindow = FrameWindow{-964, -1284, 964, 1284};
  CameraProjection& p = s.camera.projection;
  p.focal = 1000;
  p.inverseFocal = 0.001;
  if (fine) {
    AddQuadLayers(layers, 240, 320, 0.01, 0.015);
  } else {
    AddQuadLayers(layers, 30, 40, 0.08, 0.12);
  }
}

void Slab(ShadeContext& ctx) {
  AllocateBuffers(ctx);
  const FrameWindow& w = gRenderScene.frameWindow;
  SetLRect(&ctx.SubpixelRect, w.firstColumn, w.firstRow, w.endColumn,
           w.firstRow + static_cast<std::int32_t>(ctx.SlabRowCount));
}

void BM_FirstPass(benchmark::State& state) {
  Scene(static_cast<int>(state.range(0)), state.range(1) != 0);
  RendererPreferences().threadCount = static_cast<std::int32_t>(state.range(2));
  ShadeContext ctx{};
  Slab(ctx);
  for (auto _ : state) {
    for (std::uint32_t i = 0; i < ctx.SlabRowCount; ++i) std::memset(ctx.FacetRows[i], 0, ctx.FacetRowBytes);
    benchmark::DoNotOptimize(FirstPass(ctx, true));
  }
  state.counters["facets"] = gRenderScene.counters.facetTotal;
  PurgeMemoryBlocks(nullptr);
}
BENCHMARK(BM_FirstPass)
    ->ArgsProduct({{2, 6}, {0, 1}, {1, 4, 16}})
    ->ArgNames({"layers", "fine", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SecondPassMP(benchmark::State& state) {
  Scene(4);
  RendererPreferences().threadCount = static_cast<std::int32_t>(state.range(0));
  ShadeContext ctx{};
  Slab(ctx);
  for (std::uint32_t i = 0; i < ctx.SlabRowCount; ++i) std::memset(ctx.FacetRows[i], 0, ctx.FacetRowBytes);
  FirstPass(ctx, true);
  for (auto _ : state) SecondPass_MP(ctx, true);
  PurgeMemoryBlocks(nullptr);
}
BENCHMARK(BM_SecondPassMP)->RangeMultiplier(2)->Range(1, 32)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
