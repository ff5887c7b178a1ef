// The shading pass of a slab on all render threads: bands of about equal
// estimated cost, each with its own copy of the context, dealt out one at a
// time; the team's master keeps the status and the host poll alive while the
// others finish.
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/FrameBuffers.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/GI/FunctionsGI.h"
#include "renderer/Source/RayTracer/RayShading.h"
#include "renderer/Source/RayTracer/ShadowRays.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadingPass.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"

namespace {

// The band context: the slab's context narrowed to rows [top, bottom).
void NarrowToBand(ShadeContext& band, std::int32_t top, std::int32_t bottom, std::uint8_t* mask) {
  const std::int32_t offset = top - band.SubpixelRect.top;
  unsigned char** facets = band.FacetRows;
  for (unsigned char*** l : {&band.FrontFacetRows, &band.ColorRows, &band.TransmissionRows})
    *l = *l == facets ? facets + offset : *l ? *l + offset : nullptr;
  band.FacetRows = facets + offset;
  band.SubpixelRect.top = top;
  band.SubpixelRect.bottom = bottom;
  band.SubpixelRect.height = bottom - top;
  band.SlabRowCount = static_cast<std::uint32_t>(bottom - top);
  std::memset(mask, 0, SampleMaskBytes());
  if (SubpixelsPerPixel() == 1) mask[0] = 1;
  InitShadeVars(band, mask);
}

// Runs the bands on a team of `threads`, dealt out in order; thread 0 polls
// every 200 ms until the whole team has left its bands.  With `shaded`, the
// thread that ends a band tells it the rows of the bands ended from the
// slab's top row `top`, when they reach further than before.
void RunBands(ShadeContext* bands, std::int32_t n, bool first, std::int32_t threads, const RowsShaded* shaded,
              std::int32_t top) {
  std::atomic<std::int32_t> next{0}, finished{0};
  std::mutex lock;
  std::condition_variable allDone;
  std::mutex endLock;  // guards ended and prefix
  std::vector<char> ended(std::size_t(std::max(n, 0)), 0);
  std::int32_t prefix = 0;
  auto bandEnded = [&](std::int32_t k) {
    std::int32_t rows = 0;
    {
      std::lock_guard<std::mutex> hold(endLock);
      ended[std::size_t(k)] = 1;
      const std::int32_t before = prefix;
      while (prefix < n && ended[std::size_t(prefix)]) ++prefix;
      if (prefix == before) return;
      rows = bands[prefix - 1].SubpixelRect.bottom - top;
    }
    (*shaded)(rows);
  };
#pragma omp parallel num_threads(threads)
  {
    for (std::int32_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < n;) {
      // Corners of the antialiased shadows are reused only within a band, so
      // that how bands are dealt to threads cannot change the picture.
      ResetShadowCells(static_cast<std::uint32_t>(omp_get_thread_num()));
      ResetRayCells(static_cast<std::uint32_t>(omp_get_thread_num()));
      SecondPass(bands[k], first);
      if (shaded) bandEnded(k);
    }
    // The team may be smaller than asked for (a thread limit): count
    // against its real size.
    const std::int32_t team = omp_get_num_threads();
    if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == team) {
      std::lock_guard<std::mutex> hold(lock);
      allDone.notify_all();
    }
    if (omp_get_thread_num() == 0) {
      auto done = [&] { return finished.load(std::memory_order_acquire) >= team; };
      std::unique_lock<std::mutex> hold(lock);
      while (!allDone.wait_for(hold, std::chrono::milliseconds(200), done)) {
        hold.unlock();
        PollHost(gShadedRows.load(std::memory_order_relaxed));
        hold.lock();
      }
    }
  }
}

}  // namespace

void SecondPass_MP(ShadeContext& ctx, bool first, const RowsShaded* shaded) {
  const std::int32_t threads = std::max(RendererPreferences().threadCount, 1);
  // One thread shades the same bands as many: see GetSlabCountMP.
  if (!gRenderScene.firstGroup) {
    StatusSecondPass(ctx);
    SecondPass(ctx, first);
    StatusComplete();
    return;
  }
  float* ends = nullptr;
  const std::int32_t n = GetSlabCountMP(&ctx, &ends);
  if (UEAborted() || n <= 0) {
    ReleaseMemoryBlock(ends);
    return;
  }
  // Bands beyond what the budget holds at once (an empty slab's band per
  // pixel row) are shaded a round at a time on the same contexts: the bands,
  // and so the picture, stay those planned.
  const std::int32_t held = ShadingBandsHeld(n);
  const std::uint64_t contextBytes = std::uint64_t(held) * sizeof(ShadeContext);
  auto* bands = static_cast<ShadeContext*>(AllocateMemoryBlock(contextBytes));
  const std::uint64_t maskBytes = ShadingBandMaskStride();
  auto* masks = static_cast<std::uint8_t*>(AllocateMemoryBlock(std::uint64_t(held + 1) * maskBytes));
  if (!bands || !masks) {
    UEMemoryError(kRenderLoopTag, 10, static_cast<std::int64_t>(contextBytes), nullptr);
    ReleaseMemoryBlock(bands);
    ReleaseMemoryBlock(masks);
    ReleaseMemoryBlock(ends);
    return;
  }
  std::uint8_t* firstMask = masks + ((64 - reinterpret_cast<std::uintptr_t>(masks) % 64) % 64);
  std::int32_t top = ctx.SubpixelRect.top;
  StatusSecondPass(ctx);
  for (std::int32_t from = 0; from < n && !UEAborted(); from += held) {
    const std::int32_t count = std::min(held, n - from);
    for (std::int32_t k = 0; k < count; ++k) {
      const std::int32_t bottom =
          std::min(ctx.SubpixelRect.top + static_cast<std::int32_t>(ends[from + k]), ctx.SubpixelRect.bottom);
      std::memcpy(static_cast<void*>(&bands[k]), &ctx, sizeof ctx);
      NarrowToBand(bands[k], top, std::max(top, bottom), firstMask + std::size_t(k) * maskBytes);
      top = std::max(top, bottom);
    }
    if (from + count == n) {
      ReleaseMemoryBlock(ends);
      ends = nullptr;
    }
    RunBands(bands, count, first, threads, shaded, ctx.SubpixelRect.top);
  }
  ReleaseMemoryBlock(ends);
  StatusComplete();
  ReleaseMemoryBlock(bands);
  ReleaseMemoryBlock(masks);
}
