// Cost of shading the secondary rays of a glass and mirror scene: the
// camera hits shaded with their reflection and refraction rays (ShadeRay),
// the same with a blurred mirror, and CastRay alone on the camera rays, at
// 1 and 16 threads.  No lock is taken on the shading path, so 16 threads
// should reach about 16 times the one-thread rate.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <memory>
#include <vector>

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayShading.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RayTracer/ReflectionBlur.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/tests/ray_scene.h"

namespace {

// The recursion limit given to the tracer; each thread's pool holds one record more, five in all.
constexpr std::uint32_t kDepth = 4;
constexpr int kColumns = 64, kRows = 48;

// Owns the per-thread storage that theRayFrame and BlurRayActive reach through raw pointers, so it
// has to outlive every ray cast. The two tables hold the addresses of the arrays owned by pools
// and stacks, indexed by thread.
struct Frame {
  std::unique_ptr<RayScene> scene;
  std::vector<std::vector<RayRecord>> pools;
  std::vector<RayRecord*> poolTable;
  std::vector<std::uint32_t> depth;
  std::vector<std::unique_ptr<TraversalEntry[]>> stacks;
  std::vector<TraversalEntry*> stackTable;
  std::vector<std::uint8_t> blur;
};

// The generated scene (floor, three boxes, two spheres): the first box a
// mirror, the first sphere glass of index 1.5.
Frame* Scene(int threads, bool blurred) {
  static Frame frame;
  UEInitialize();
  InitMemory(2ull << 30);
  FillByteToUnitTable();
  gRenderScene = RenderScene{};
  for (float& a : gRenderScene.ambientColour) a = 1;
  gRenderScene.background.colour = ARGB{255, 40, 80, 200};
  RendererPreferences().threadCount = threads;
  // Frees the storage of the run before; Done has already cleared the global pointers into it.
  frame = Frame{};
  frame.scene = std::make_unique<RayScene>();
  frame.scene->Generated();
  frame.scene->Finish();
  int index = 0;
  // Groups come in the order they were generated: 0 is the floor, 1 to 3 the boxes, 4 and 5 the
  // spheres. Hence index 1 is the mirror and index 4 the glass.
  for (GroupRec* g = gRenderScene.firstGroup; g; g = g->next, ++index) {
    g->flags |= 0x200;
    g->attributes.word[31] = 1;
    g->samplingGrid = 1;
    if (index == 1) {
      g->attributeFlags = 0x2000000;
      for (int k = 12; k < 15; ++k) g->attributes.word[k] = 0.9f;
      // The blur is the one difference between the two shading benchmarks' scenes, so their times
      // can be compared directly.
      if (blurred) {
        g->reflectionBlur[0] = 1;
        g->reflectionBlur[1] = 10;
        g->reflectionBlurSamples = 6;
      }
    } else if (index == 4) {
      // The glass also carries the mirror's flag, but with 0.1 in words 12 to 14 where the mirror
      // has 0.9, so it reflects weakly beside its refraction.
      g->attributeFlags = 0x4000000 | 0x2000000;
      g->flags |= 0x8000;
      g->attributes.word[31] = 0.1f;
      g->attributes.word[37] = 1.5f;
      for (int k = 9; k < 12; ++k) g->attributes.word[k] = 0.9f;
      for (int k = 12; k < 15; ++k) g->attributes.word[k] = 0.1f;
    }
  }
  for (const Facet* f : frame.scene->AllFacets()) const_cast<Facet*>(f)->color = ARGB{255, 200, 180, 160};
  RayTracerFrame& r = theRayFrame;
  r = RayTracerFrame{};
  for (int t = 0; t < threads; ++t) {
    frame.stacks.emplace_back(new TraversalEntry[kTraversalDepth]());
    // The address stays good while the vectors grow, because only the unique_ptr moves and not its
    // array. The table itself may move, so its data() is taken after the loop.
    frame.stackTable.push_back(frame.stacks.back().get());
  }
  r.traversalStacks = frame.stackTable.data();
  BuildBSPTree();
  frame.pools.assign(threads, std::vector<RayRecord>(kDepth + 1));
  for (auto& p : frame.pools) frame.poolTable.push_back(p.data());
  frame.depth.assign(threads, 0);
  frame.blur.assign(threads, 0);
  r.recursionDepth = kDepth;
  r.threadCount = static_cast<std::uint32_t>(threads);
  r.rayPools = frame.poolTable.data();
  r.poolDepth = frame.depth.data();
  BlurRayActive = frame.blur.data();
  InitReflectionBlur();
  return &frame;
}

// Undoes Scene once the timing is over. The globals are cleared here because the next Scene call
// frees the vectors they point into.
void Done() {
  DoneReflectionBlur();
  BlurRayActive = nullptr;
  theRayFrame = RayTracerFrame{};
  PurgeMemoryBlocks(nullptr);  // the tree's blocks
}

// The camera ray of grid cell (i, j) in the thread's first pool record.
RayRecord* CameraRay(int i, int j) {
  RayRecord* r = NewRay2(-1);
  const double origin[3] = {0, 0, 0};
  // Spreads the grid evenly about the -z axis: column 0 gives x = -0.4, column 32 gives 0 and
  // column 63 gives 0.3875, while y runs from -0.3 to 0.2875. The vector is not of unit length.
  const double d[3] = {(i - kColumns / 2) / double(kColumns) * 0.8, (j - kRows / 2) / double(kRows) * 0.6, -1};
  PrepareRay(r, origin, d, theRayFrame.sceneDiameter + 40, 0x7, static_cast<std::uint32_t>(omp_get_thread_num()));
  // A camera ray starts the tree of rays, so it has full weight and no parent.
  for (float& w : r->weight) w = 1;
  r->weightMax = 1;
  r->sampleWeight = 1;
  r->shade.parent = nullptr;
  return r;
}

// Builds the scene outside the timed loop, then casts the 64 x 48 = 3072 camera rays once per
// iteration. Each thread takes and returns records of its own pool, so a ray must be disposed of
// on the thread that made it and before that thread's next one.
void Run(benchmark::State& state, bool shade, bool blurred) {
  const int threads = static_cast<int>(state.range(0));
  Scene(threads, blurred);
  for (auto _ : state) {
#pragma omp parallel for num_threads(threads) schedule(dynamic, 16)
    for (int n = 0; n < kColumns * kRows; ++n) {
      RayRecord* r = CameraRay(n % kColumns, n / kColumns);
      // Rays that miss are not shaded, so their cost is the cast alone. Costs differ widely
      // between rays, which is why the loop hands out small chunks dynamically.
      if (CastRay(r) && shade) ShadeRay(r);
      benchmark::DoNotOptimize(r->shade.colour[0]);
      DisposeRay(r);
    }
  }
  state.SetItemsProcessed(state.iterations() * kColumns * kRows);
  Done();
}

void BM_ShadeSecondaryRays(benchmark::State& state) { Run(state, true, false); }
void BM_ShadeBlurredRays(benchmark::State& state) { Run(state, true, true); }
void BM_CastRayAlone(benchmark::State& state) { Run(state, false, false); }

// Wall-clock time is measured because the work is spread over OpenMP threads, which the calling
// thread's CPU time would not cover.
BENCHMARK(BM_ShadeSecondaryRays)->Arg(1)->Arg(16)->UseRealTime();
BENCHMARK(BM_ShadeBlurredRays)->Arg(1)->Arg(16)->UseRealTime();
BENCHMARK(BM_CastRayAlone)->Arg(1)->Arg(16)->UseRealTime();

}  // namespace
