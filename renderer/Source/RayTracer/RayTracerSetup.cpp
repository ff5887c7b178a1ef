// The ray tracer's frame set-up and tear-down, and the shade modes.
#include <omp.h>

#include <algorithm>
#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/GI/FunctionsGI.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RayTracer/RayTracer.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RayTracer/RayUtilities.h"
#include "renderer/Source/RayTracer/ReflectionBlur.h"
#include "renderer/Source/RayTracerStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/TWShaderModel.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/photons/PhotonGlue.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/services/errors/UError.h"

namespace {

// Prepares the state that ray casting needs for one frame, clears it afterwards, and tells what
// kind of ray a shading record belongs to. InitRays fills theRayFrame in stages and tests the
// abort flag between them; most failures return at once, so later fields keep their earlier
// values. Pools, stacks, lists and row caches are built in local arrays and stored in theRayFrame
// afterwards. The shade mode queries read the pools and depth counters made here, and therefore
// test for null before they index by thread.
const ModuleTag kRayTag = Atlas::MakeFourCC("RAYT");

// A block of `count` x `each` bytes computed in 64 bits; the true size is
// reported when it cannot be had, and a size beyond 64 bits is never asked for.
void* Allocate(std::uint64_t count, std::uint64_t each, std::int32_t code) {
  std::uint64_t size = 0;
  // Dividing first finds the overflow before the product can wrap. The size does not fit the
  // report then, so INT64_MAX stands in for it.
  if (each != 0 && count > UINT64_MAX / each) {
    UEMemoryError(kRayTag, code, INT64_MAX, nullptr);
    return nullptr;
  }
  size = count * each;
  // A size of 0 also ends as null and is reported as a failure, so a caller with an empty block
  // must skip the call, as InitRays does for a window without columns.
  void* block = size && size <= std::uint64_t(INT64_MAX) ? AllocateMemoryBlock(size) : nullptr;
  if (!block) UEMemoryError(kRayTag, code, static_cast<std::int64_t>(std::min<std::uint64_t>(size, INT64_MAX)), nullptr);
  return block;
}

// InitRays asks this again between stages, so a flag cleared meanwhile ends the set-up there
// without an error.
bool RayTracing() {
  const RenderScene& s = gRenderScene;
  // Facets keep their planes, and coordinates their eye positions, only then.
  return s.rayTracerNeeded && s.RayTracingActive;
}

// Fills one set of values that InitRays copies into every pool record. The two camera matrices are
// passed as pointers into gRenderScene, so the records see the scene's own matrices, not a
// snapshot.
void FrameConstants(RayFrameConstants* c) {
  const RenderScene& s = gRenderScene;
  const CameraRec& camera = s.camera;
  for (int k = 0; k < 3; ++k) c->lightColour[k] = s.environmentColour[k];
  c->cameraValue = static_cast<float>(camera.record.projectionDistance);
  c->camera = &camera.viewMatrix;
  c->cameraInverse = &camera.inverseViewMatrix;
  const FrameWindow& w = s.frameWindow;
  // Rows come before columns, and width before height: rows 10 to 110 and columns 20 to 220 give
  // {10, 20, 110, 220, 200, 100}.
  c->bounds = LRect{w.firstRow, w.firstColumn, w.endRow, w.endColumn, w.endColumn - w.firstColumn,
                    w.endRow - w.firstRow};
  c->oversampling = static_cast<float>(s.SubsampleCount);
  c->projectionScale = static_cast<float>(camera.projection.focal);
  c->pixelAspect = static_cast<float>(camera.projection.aspect);
  c->offsetX = static_cast<float>(camera.projection.offsetX);
  c->offsetY = static_cast<float>(camera.projection.offsetY);
  c->perspective = camera.projection.perspective ? 1 : 0;
}

// Puts the frame into the state without rays: null pools make GetRootShadeModeRT answer
// kShadeNoRay instead of indexing by thread. Distance lists and row caches are left alone.
void ClearPools(RayTracerFrame* f) {
  f->rayPools = nullptr;
  f->poolDepth = nullptr;
  f->traversalStacks = nullptr;
  f->recursionDepth = 0;
  f->shadeFlag = 0;
}

}  // namespace

void InitRays(std::uint32_t recursion) {
  RayTracerFrame& f = theRayFrame;
  const RenderScene& s = gRenderScene;
  const std::uint32_t threads = static_cast<std::uint32_t>(std::max(1, RendererPreferences().threadCount));
  if (!UEAborted()) InitThreads();
  // No thread restricted to one light: the soft-shadow samplers restrict
  // theirs while a surface's highlight shaders run for one light's sample,
  // with or without rays.
  SingleLightActive = nullptr;
  if (!UEAborted()) {
    auto* single = static_cast<SingleLightState*>(Allocate(threads, sizeof(SingleLightState), 8));
    if (!single) return;
    std::fill(single, single + threads, SingleLightState{nullptr, 0});
    SingleLightActive = single;
  }
  // A frame without ray tracing still gets its job threads, its single-light states and the
  // reflection blur set-up; the rest is skipped.
  if (UEAborted() || !RayTracing()) {
    ClearPools(&f);
    if (UEAborted()) return;
    InitReflectionBlur();
    return;
  }
  f.recursionDepth = recursion;
  f.threadCount = threads;
  std::uint64_t cacheSize = 0;
  if (!AllocPushPositionData(threads, &cacheSize)) {
    UEMemoryError(kRayTag, 7, static_cast<std::int64_t>(cacheSize), nullptr);
    return;
  }
  f.poolDepth = static_cast<std::uint32_t*>(Allocate(threads, sizeof(std::uint32_t), 8));
  if (!f.poolDepth) return;
  std::fill(f.poolDepth, f.poolDepth + threads, 0u);
  f.shadeFlag = 0;
  // The per-thread switches of blurred rays and GI samples, clear.
  auto* switches = static_cast<std::uint8_t*>(Allocate(2, threads, 8));
  if (!switches) return;
  std::memset(switches, 0, 2 * std::uint64_t(threads));
  // One block serves both switches: with 8 threads, bytes 0 to 7 are the blur flags and bytes 8 to
  // 15 the GI flags.
  BlurRayActive = switches;
  GIRayActive = switches + threads;

  auto** pools = static_cast<RayRecord**>(Allocate(threads, sizeof(RayRecord*), 10));
  if (!pools) return;
  std::fill(pools, pools + threads, nullptr);
  RayFrameConstants constants;
  FrameConstants(&constants);
  // The extra record is the spare at index recursionDepth: a recursion of 5 makes records 0 to 5,
  // with 5 as the spare. GetShaderShadeModeRT looks there too.
  const std::uint64_t records = std::uint64_t(recursion) + 1;
  for (std::uint32_t t = 0; t < threads; ++t) {
    auto* pool = static_cast<RayRecord*>(Allocate(records, sizeof(RayRecord), 11));
    if (!pool) return;
    for (std::uint64_t i = 0; i < records; ++i) {
      RayRecord& r = pool[i];
      std::memset(static_cast<void*>(&r), 0, sizeof r);
      // The pointer leads into the same record, so a record copied bytewise elsewhere would still
      // use the first one's material. It must be set after the memset, which would clear it.
      r.shade.attributes = &r.materialCopy;
      r.shade.threadIndex = t;
      r.shade.frameRect = constants.bounds;
      r.frame = constants;
    }
    pools[t] = pool;
  }
  // Stored only once every thread has its pool, so a reader that finds rayPools set by this call
  // need not test the single pools.
  f.rayPools = pools;

  auto** stacks = static_cast<TraversalEntry**>(Allocate(threads, sizeof(TraversalEntry*), 13));
  if (!stacks) return;
  std::fill(stacks, stacks + threads, nullptr);
  for (std::uint32_t t = 0; t < threads; ++t) {
    stacks[t] = static_cast<TraversalEntry*>(Allocate(kTraversalDepth, sizeof(TraversalEntry), 14));
    if (!stacks[t]) return;
    std::memset(static_cast<void*>(stacks[t]), 0, kTraversalDepth * sizeof(TraversalEntry));
  }
  f.traversalStacks = stacks;

  if (UEAborted()) return;
  InitReflectionBlur();
  if (UEAborted() || !RayTracing()) return;
  auto** lists = static_cast<DistanceList**>(Allocate(threads, sizeof(DistanceList*), 15));
  if (!lists) return;
  std::fill(lists, lists + threads, nullptr);
  for (std::uint32_t t = 0; t < threads; ++t) {
    // With 8-byte pointers a list takes 32 + 8192 x 16 = 131104 bytes per thread. Its contents are
    // not written here, count included.
    lists[t] = static_cast<DistanceList*>(Allocate(1, sizeof(DistanceList), 16));
    if (!lists[t]) return;
  }
  f.distanceLists = lists;

  if (UEAborted() || !RayTracing()) return;
  BuildBSPTree();
  if (UEAborted() || !RayTracing()) return;
  if (!InitCausticsTest()) {
    UEMemoryError(kRayTag, 17, 0, nullptr);
    return;
  }
  if (UEAborted() || !RayTracing()) return;
  if (!InitLightPortals()) {
    UEMemoryError(kRayTag, 18, 2048, nullptr);
    return;
  }
  if (UEAborted()) return;
  std::uint64_t photonSize = 0;
  if (!InitGlobalPhotonMap(&photonSize)) {
    UEMemoryError(kRayTag, 18, static_cast<std::int64_t>(photonSize), nullptr);
    return;
  }
  if (UEAborted()) return;
  RemoveExcludedGroups();
  // Shaders read the model on every thread: its page tables are built now.
  if (!BuildShaderModelTables() || UEAborted()) return;

  if (UEAborted() || !RayTracing()) return;
  // Rounds down to an even number: 5 gives 4, while 1 or a negative count gives 0 and the frame
  // runs without the two caches.
  const std::uint32_t rows = static_cast<std::uint32_t>(std::max(0, s.SubsampleCount)) & ~1u;
  f.cacheRows = rows;
  if (rows == 0) {
    f.sampleRowCache = nullptr;
    f.shadowCellCache = nullptr;
    return;
  }
  const std::uint64_t slots = std::uint64_t(threads) * rows;
  auto** corners = static_cast<SampleCorner**>(Allocate(slots, sizeof(SampleCorner*), 19));
  auto** cells = corners ? static_cast<ShadowCell**>(Allocate(slots, sizeof(ShadowCell*), 19)) : nullptr;
  if (!corners || !cells) return;
  // One corner serves two columns, so a window 641 columns wide gets 320 corners per row.
  const std::uint64_t half = std::uint64_t(std::max(0, s.frameWindow.endColumn - s.frameWindow.firstColumn)) / 2;
  const std::uint64_t lights = static_cast<std::uint64_t>(std::max(0, s.rayShadowSources));
  for (std::uint64_t i = 0; i < slots; ++i) {
    // A failed row stays empty; the abort flag ends the frame.
    corners[i] = half ? static_cast<SampleCorner*>(Allocate(half, sizeof(SampleCorner), 20)) : nullptr;
    cells[i] = nullptr;
    if (half && lights) {
      // The product is formed here, before Allocate sees it, so its own overflow test could not
      // notice a wrap.
      if (half > UINT64_MAX / lights) {
        UEMemoryError(kRayTag, 21, INT64_MAX, nullptr);
        continue;
      }
      cells[i] = static_cast<ShadowCell*>(Allocate(half * lights, sizeof(ShadowCell), 21));
    }
  }
  // Cleared on the render threads: a large frame's rows at many threads come
  // to tens of megabytes.
#pragma omp parallel for schedule(static) num_threads(threads)
  for (std::int64_t i = 0; i < std::int64_t(slots); ++i) {
    // Rows may be null after a failed allocation, in an empty window or, for the cells, without
    // ray-shadow lights. Zeroing leaves a null facet in each stamp, which matches no real facet.
    if (corners[i]) std::memset(static_cast<void*>(corners[i]), 0, half * sizeof(SampleCorner));
    if (cells[i]) std::memset(static_cast<void*>(cells[i]), 0, half * lights * sizeof(ShadowCell));
  }
  f.sampleRowCache = corners;
  f.shadowCellCache = cells;
}

void FinishRays() {
  // Default values drop the pointers without freeing anything; the null pools then make both shade
  // mode queries return early.
  theRayFrame = RayTracerFrame{};
  thePushPositionCaches = nullptr;
  // With a null array ThreadFlag answers false for any thread, so code that runs outside a frame
  // sees these switches clear.
  BlurRayActive = nullptr;
  GIRayActive = nullptr;
  SingleLightActive = nullptr;
  DoneReflectionBlur();
  DoneBufferGI();
  FinishThreads();
}

// The order decides mixed masks: all three low bits are tested first, then the highest set bit
// wins. So 7 gives all kinds, 6 refraction, 3 reflection and 1 shadow; 8 has no low bit and gives
// kShadeNotARay.
std::int32_t ShadeModeOfKind(std::uint32_t k) {
  if ((k & 7) == 7) return kShadeAllKinds;
  if (k & 4) return kShadeRefraction;
  if (k & 2) return kShadeReflection;
  if (k & 1) return kShadeShadow;
  return kShadeNotARay;
}

// Finds the ray by comparing addresses, so the record must be the one inside the pool, not a copy.
// The thread's GI switch takes precedence over the pools.
std::int32_t GetShaderShadeModeRT(const ShaderVarsRec* sample) {
  const std::uint32_t t = sample->threadIndex;
  if (ThreadFlag(GIRayActive, t)) return kShadeGISample;
  const RayTracerFrame& f = theRayFrame;
  if (!f.rayPools || !f.poolDepth || t >= f.threadCount) return kShadeNotARay;
  RayRecord* pool = f.rayPools[t];
  const std::uint32_t depth = f.poolDepth[t];
  // Just two records are candidates, the newest in use and the spare: with recursion 5 and depth 2
  // these are pool[1] and pool[5]. A record further down the stack gives kShadeNotARay.
  if (depth > 0 && &pool[depth - 1].shade == sample) return ShadeModeOfKind(pool[depth - 1].kindMask);
  if (&pool[f.recursionDepth].shade == sample) return ShadeModeOfKind(pool[f.recursionDepth].kindMask);
  return kShadeNotARay;
}

std::int32_t GetRootShadeModeRT() {
  const RayTracerFrame& f = theRayFrame;
  // No pools (a frame without ray tracing): no ray is active.
  if (!f.rayPools || !f.poolDepth) return kShadeNoRay;
  const std::uint32_t t = static_cast<std::uint32_t>(omp_get_thread_num());
  if (t >= f.threadCount || f.poolDepth[t] == 0) return kShadeNoRay;
  // Record 0 holds the thread's first ray however deep the recursion is now. Unlike
  // GetShaderShadeModeRT, this does not look at the GI switch.
  return ShadeModeOfKind(f.rayPools[t][0].kindMask);
}
