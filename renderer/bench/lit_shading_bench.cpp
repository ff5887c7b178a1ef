// Cost of CalcColor per sample for unlit, lit and transparent facets, and of
// the painters over a shaded 1920 x 1080 frame from 1 to 32 threads.  The
// light is the test's point light (the ray tracer's own comes later).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "renderer/Source/CalcColor.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/FacetStages.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/FrameBuffers.h"
#include "renderer/Source/GI/FunctionsGI.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/JobDefaults.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/ShadingPass.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"

namespace {

// Each benchmark builds its whole scene through Scene, which fills the global gRenderScene with
// one group of facets and points its light and thread buffers at the vectors below. BM_CalcColor
// then calls the shader directly on one facet. The other two allocate a slab, paint its facet rows
// once with FirstPass, and time only what comes after: SecondPass_MP or GetSlabCountMP. Scene has
// to run first, since the contexts draw on what it sets, and each benchmark ends by purging the
// renderer's memory blocks so that the next can start afresh.
enum Kind { kUnlit = 0, kLit = 1, kTransparent = 2 };

// These live outside Scene because the scene keeps raw pointers into them: they must stay put
// until the benchmark is over, and the next Scene call refills them.
LightRec gLight;
std::vector<LightPixel> gSlots;
std::vector<std::vector<unsigned char>> gStorage;
std::vector<unsigned char*> gSlotRows, gSampleRows;

// A frame of width x height pixels at N = 4 covered by a grid of slightly
// tilted quadrilaterals of one group, lit by a point light at the eye.
void Scene(std::int32_t width, std::int32_t height, Kind kind, std::int32_t threads) {
  UEInitialize();
  InitMemory(3ull << 30);
  FillByteToUnitTable();
  InitJobDefaults();
  gRenderScene = RenderScene{};
  RenderScene& s = gRenderScene;
  s.shadingLevel = 2;
  s.anyShadingOption = true;
  s.options.width = width;
  s.options.height = height;
  // The four values go together: 4 samples a side give shift 2 (4 = 1 << 2), mask 3 (4 - 1) and
  // weight 1/16, as a pixel has 4 x 4 samples. Change one and the rest must follow.
  s.SubsampleCount = 4;
  s.subsampleShift = 2;
  s.subsampleMask = 3;
  s.subsampleWeight = 1.0f / 16;
  // The window is in samples about the frame's centre: half the frame is 2 samples times its size,
  // with 4 more as a margin. At 1920 x 1080 the columns run from -3844 to 3844 and the rows from
  // -2164 to 2164.
  s.frameWindow = FrameWindow{-(4 + 2 * height), -(4 + 2 * width), 4 + 2 * height, 4 + 2 * width};
  s.LayeredTransparency = kind == kTransparent;
  for (float& c : s.ambientColour) c = 0.2f;
  CameraProjection& p = s.camera.projection;
  p.focal = 2000;
  p.inverseFocal = 1.0 / p.focal;
  RendererPreferences().threadCount = threads;
  RendererPreferences().rtRecursion = 4;

  // One slot for each of up to 64 threads, the same number as b.threadCount below; the largest run
  // asks for 32.
  gSlots.assign(64, LightPixel{});
  gLight = LightRec{};
  gLight.colour[0] = gLight.colour[1] = gLight.colour[2] = 1;
  gLight.threadSlots = gSlots.data();
  gLight.internalFlags = 1u << kLightClassShift;  // lights always
  s.lights = kind == kUnlit ? nullptr : &gLight;

  FrameBuffers& b = s.buffers;
  const std::size_t columns = std::size_t(s.frameWindow.endColumn - s.frameWindow.firstColumn + 4);
  gStorage.clear();
  gSlotRows.clear();
  gSampleRows.clear();
  // Growing gStorage moves the inner vectors but not their heap blocks, so the pointers already
  // taken stay valid.
  for (int t = 0; t < 64; ++t) {
    gStorage.emplace_back(20 * 40);
    gSlotRows.push_back(gStorage.back().data());
    // 68 bytes an entry: 44 and 12 for each of the 2 layers of b.maxLayers. BM_CalcColor passes
    // the same size as rowCacheEntryBytes, so the two must change together.
    gStorage.emplace_back(columns * (44 + 12 * 2));
    gSampleRows.push_back(gStorage.back().data());
  }
  b.threadCount = 64;
  b.maxSlots = 40;
  b.maxLayers = 2;
  b.slotRows = gSlotRows.data();
  b.sampleRows = gSampleRows.data();

  GroupRec* g = InitGroup(-1, nullptr, false);
  SetRecordSizes(g, kFacetBaseSize, kCoordBaseSize);
  g->flags |= kGroupHiddenSurface | 0x200;
  g->shadingMode = kind == kUnlit ? 1 : 2;
  g->samplingGrid = 4;
  g->samplingGridF = 4;
  g->attributes.word[30] = g->attributes.word[31] = 1;
  if (kind == kTransparent) {
    g->flags |= 0x8000 | kGroupTransparent;
    g->attributes.word[56] = 1;
    g->attributes.word[31] = 0.5f;
  }
  Facet f{};
  f.group = g;
  f.flags = 3;
  f.color = ARGB{255, 200, 160, 120};
  // Half the frame's extent at depth 10: for 1920 pixels and focal 2000 it is 0.5 * 1920 / 2000 *
  // 10 = 4.8 units.
  const double halfW = 0.5 * width / p.focal * 10, halfH = 0.5 * height / p.focal * 10;
  const int columnsQ = 48, rowsQ = 27;
  for (int r = 0; r < rowsQ; ++r)
    for (int c = 0; c < columnsQ; ++c) {
      const double x = -halfW + 2 * halfW * c / columnsQ, y = -halfH + 2 * halfH * r / rowsQ;
      const double w = 2 * halfW / columnsQ, h = 2 * halfH / rowsQ;
      const double corners[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
      // Neighbours share no vertices: the 48 x 27 grid makes 1296 facets with 5184 coordinates.
      for (int k = 0; k < 4; ++k) {
        Coord* v = GetNewCoord(g);
        v->position[0] = corners[k][0];
        v->position[1] = corners[k][1];
        // The depth changes with x, from 9.52 to 10.48 on the wide frame, so the facets do not
        // face the eye squarely.
        v->position[2] = 10 + corners[k][0] * 0.1;
        f.vertex[k] = v;
      }
      GetNewFacet(&f);
    }
  ClipFacets(g);
  CalcPerspective(g);
  CalcSurfaces(g);
  // Read after the three stages, so it is the count they leave in the group.
  s.counters.facetTotal = g->facetCount;
}

void BM_CalcColor(benchmark::State& state) {
  const auto kind = static_cast<Kind>(state.range(0));
  Scene(320, 240, kind, 1);
  ShadeContext ctx{};
  std::uint8_t mask[2] = {};
  InitShadeVars(ctx, mask);
  // The single-thread run borrows thread 0's rows; the limit of 40 is the b.maxSlots they were
  // sized for.
  ctx.steppers = reinterpret_cast<Stepper*>(gSlotRows[0]);
  ctx.stepperLimit = 40;
  ctx.rowCache = gSampleRows[0];
  ctx.rowCacheEntryBytes = 44 + 24;
  ctx.rowCacheSlots = 4;
  FacetWalk walk = WalkFacets(gRenderScene.firstGroup);
  Facet* f = walk.At(0);
  ctx.facet = f;
  // InitUV gets nothing but the context, so the facet has to be in it by now.
  InitUV(&ctx);
  std::int64_t samples = 0;
  for (auto _ : state) {
    // Steps of 4 samples move one pixel on; each row makes 13 calls, from x = -200 to -152.
    for (std::int32_t y = f->firstRow; y <= f->lastRow; y += 4)
      for (std::int32_t x = -200; x < -150; x += 4) {
        CalcColor(&ctx, x, y, x, y);
        benchmark::DoNotOptimize(ctx.outColour);
        ++samples;
      }
  }
  state.SetItemsProcessed(samples);
  // Asked once after the loop, so the check costs no measured time, yet an aborted run is reported
  // as an error and not as a fast result.
  if (UEAborted()) state.SkipWithError("the frame was aborted");
  PurgeMemoryBlocks(nullptr);
}
BENCHMARK(BM_CalcColor)->Arg(kUnlit)->Arg(kLit)->Arg(kTransparent);

// The shading pass of one 1920 x 1080 slab: the painters and CalcColor on
// every block of a lit frame.
void BM_ShadingPassLit(benchmark::State& state) {
  Scene(1920, 1080, kLit, static_cast<std::int32_t>(state.range(0)));
  ShadeContext ctx{};
  // Sets SlabRowCount and the facet rows, which the rectangle and the loops below depend on.
  AllocateBuffers(ctx);
  const FrameWindow& w = gRenderScene.frameWindow;
  SetLRect(&ctx.SubpixelRect, w.firstColumn, w.firstRow, w.endColumn,
           w.firstRow + static_cast<std::int32_t>(ctx.SlabRowCount));
  std::vector<std::vector<std::uintptr_t>> facets(ctx.SlabRowCount);
  for (std::uint32_t i = 0; i < ctx.SlabRowCount; ++i) std::memset(ctx.FacetRows[i], 0, ctx.FacetRowBytes);
  FirstPass(ctx, true);
  for (std::uint32_t i = 0; i < ctx.SlabRowCount; ++i) {
    const auto* row = reinterpret_cast<const std::uintptr_t*>(ctx.FacetRows[i]);
    // The copy back takes FacetRowBytes bytes from this vector, so the row size must be a multiple
    // of 8.
    facets[i].assign(row, row + ctx.FacetRowBytes / 8);
  }
  for (auto _ : state) {
    state.PauseTiming();
    // Every pass paints the same front facets afresh.
    for (std::uint32_t i = 0; i < ctx.SlabRowCount; ++i) std::memcpy(ctx.FacetRows[i], facets[i].data(), ctx.FacetRowBytes);
    state.ResumeTiming();
    SecondPass_MP(ctx, true);
  }
  state.counters["rows"] = static_cast<double>(ctx.SlabRowCount);
  if (UEAborted()) state.SkipWithError("the frame was aborted");
  PurgeMemoryBlocks(nullptr);
}
// Runs 1, 2, 4, 8, 16 and 32 threads. Wall time is used because the calling thread's CPU time
// would leave out the work of the others.
BENCHMARK(BM_ShadingPassLit)->RangeMultiplier(2)->Range(1, 32)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {

// The band estimate of the parallel pass over the same slab.
void BM_SlabCountMP(benchmark::State& state) {
  Scene(1920, 1080, kLit, static_cast<std::int32_t>(state.range(0)));
  ShadeContext ctx{};
  AllocateBuffers(ctx);
  const FrameWindow& w = gRenderScene.frameWindow;
  SetLRect(&ctx.SubpixelRect, w.firstColumn, w.firstRow, w.endColumn,
           w.firstRow + static_cast<std::int32_t>(ctx.SlabRowCount));
  for (std::uint32_t i = 0; i < ctx.SlabRowCount; ++i) std::memset(ctx.FacetRows[i], 0, ctx.FacetRowBytes);
  FirstPass(ctx, true);
  for (auto _ : state) {
    // Each call hands back a block through ends, which is released within the timing; otherwise
    // memory would grow with the iterations.
    float* ends = nullptr;
    benchmark::DoNotOptimize(GetSlabCountMP(&ctx, &ends));
    ReleaseMemoryBlock(ends);
  }
  PurgeMemoryBlocks(nullptr);
}
BENCHMARK(BM_SlabCountMP)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
