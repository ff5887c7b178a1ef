// Cost of layered output: a 1920 x 1080 frame at N = 4 of flat, overlapping
// quadrilaterals, shaded and sampled slab by slab with one colour layer and
// its transparency layer (every sample stored in the page grid, every band
// unpacked, sampled and stored in "Layers.temp"), against the same frame
// without layer output, at 1 and 16 threads.  Goal: at most twice the time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "bench_cache_job.h"
#include "quad_layers.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/FacetStages.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/FrameBuffers.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/JobDefaults.h"
#include "renderer/Source/Layers/LayerPixels.h"
#include "renderer/Source/Layers/LayerShaderLists.h"
#include "renderer/Source/Layers/LayersTemp.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/ShadingPass.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"

namespace {

// The buffer cache and the file layer in a scratch folder, for the program.
BenchCacheJob& Job() {
  static BenchCacheJob job("layer", 6ull << 30);
  return job;
}

constexpr std::int32_t kWidth = 1920, kHeight = 1080, kN = 4;

// Three layers of 80 x 45 quadrilaterals over the middle of the frame.
void Scene(std::int32_t threads) {
  UEInitialize();
  FillByteToUnitTable();
  InitJobDefaults();
  gRenderScene = RenderScene{};
  RenderScene& s = gRenderScene;
  RendererPreferences().threadCount = threads;
  s.shadingLevel = 2;
  s.anyShadingOption = false;
  s.options.width = kWidth;
  s.options.height = kHeight;
  s.SubsampleCount = kN;
  s.frameWindow = FrameWindow{-kN * (kHeight + 2) / 2, -kN * (kWidth + 2) / 2, kN * (kHeight + 2) / 2,
                              kN * (kWidth + 2) / 2};
  CameraProjection& p = s.camera.projection;
  p.focal = 12000;
  p.inverseFocal = 1.0 / 12000;
  AddQuadLayers(3, 45, 80, 0.04, 0.06);
}

// The colour layer (the sample colour) with its transparency layer, in the
// set of the one list every group is a member of.
void StartLayers(std::int32_t threads) {
  InitLayersManager(theLM, threads);
  LayerPixelState& master = theLM.states[0];
  AddSet(master, reinterpret_cast<const unsigned char*>("\x07Objects"));
  TWLayerInfo info;
  std::memset(&info, 0, sizeof info);
  LayerInfoInit(&info);
  info.flags = kLayerOutput | kLayerTransparent;
  info.standardKind = 11;
  AddLayer(master, &info, nullptr);
  AddTrans(master, info.id);
  InitPixDef(master);
  InitTempFile(theLM);
  for (std::uint32_t t = 1; t < theLM.states.Count(); ++t) CopyPixelState(theLM.states[t], master);
  CLayerShaderList* list = gLayerOutput.lists.AppendNew();
  list->setIndex = 0;
  for (GroupRec* g = gRenderScene.firstGroup; g; g = g->next) {
    if (g->layerData) continue;
    auto* m = static_cast<GroupLayerMembership*>(AllocateMemoryBlock(MembershipSize(1)));
    *m = GroupLayerMembership{-1, 0, 1, {0}};
    g->layerData = m;
  }
  gLayerOutput.pixelContext.SetCapacity(std::uint32_t(threads));
  for (std::int32_t t = 0; t < threads; ++t) gLayerOutput.pixelContext.Append(nullptr);
  gRenderScene.LayersOutput = true;
}

// The render loop's slabs without the image output.
void RenderSlabs(ShadeContext& ctx) {
  RenderScene& s = gRenderScene;
  const FrameWindow& w = s.frameWindow;
  const std::int32_t step = static_cast<std::int32_t>(ctx.SlabRowCount) - 2 * kN;
  const std::int32_t shift = std::countr_zero(static_cast<std::uint32_t>(kN));
  std::int32_t d = w.firstRow, f = 0;
  for (bool last = false; !last && !UEAborted();) {
    const std::int32_t bottom = std::min(d + static_cast<std::int32_t>(ctx.SlabRowCount), w.endRow);
    SetLRect(&ctx.SubpixelRect, w.firstColumn, d, w.endColumn, bottom);
    const std::int32_t pixelBottom = bottom >= w.endRow ? kHeight : std::min(f + (step >> shift), kHeight);
    SetLRect(&ctx.PixelRect, 0, f, kWidth, pixelBottom);
    ctx.vars.slabRect = ctx.SubpixelRect;
    RenderProcess(ctx);
    if (s.LayersOutput) WriteLayers(&ctx);
    d += step;
    f = ctx.PixelRect.bottom;
    last = f >= kHeight;
  }
}

void BM_LayeredFrame(benchmark::State& state) {
  const auto threads = static_cast<std::int32_t>(state.range(0));
  const bool layers = state.range(1) != 0;
  Job();
  // Everything of the frame goes with the marker; the job's cache stays.
  void* marker = AllocateMemoryBlock(4);
  Scene(threads);
  for (auto _ : state) {
    if (layers) StartLayers(threads);
    ShadeContext ctx{};
    AllocateBuffers(ctx);
    RenderSlabs(ctx);
    ReleaseFrameRows(ctx);
    if (layers) FinishLayers();
  }
  if (UEAborted()) state.SkipWithError("the frame was aborted");
  gRenderScene.firstGroup = gRenderScene.lastGroup = nullptr;
  PurgeMemoryBlocks(marker);
}
BENCHMARK(BM_LayeredFrame)
    ->ArgNames({"threads", "layers"})
    ->ArgsProduct({{1, 16}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace
