// The shading pass of a slab on all render threads: bands of about equal
// estimated cost, each with its own copy of the context, dealt out one at a
// time, and the facets of the last ones shared by the threads that find no
// band left; the team's master keeps the status and the host poll alive
// while the others finish.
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

// A band's facets, listed by the thread dealt the band and painted by it and
// by the threads that find no band left, each facet whole on one thread.
struct BandFacets {
  std::vector<Facet*> facets;
  std::atomic<std::int32_t> next{0};  // the first facet no thread has taken
  std::atomic<std::int32_t> left{0};  // facets not painted yet
  std::atomic<bool> listed{false};    // facets and left are set
};

std::atomic<bool> gEveryFacetJoined{false};

// Facets a thread takes at a time: a few, so that threads sharing a band
// seldom write the same cache lines.
constexpr std::int32_t kFacetsTaken = 4;

// Runs the bands on a team of `threads`, dealt out in order; a thread left
// without a band helps paint those still running, and thread 0 polls every
// 200 ms until the whole team has left its bands.  With `shaded`, the thread
// that ends a band tells it the rows of the bands ended from the slab's top
// row `top`, when they reach further than before.
void RunBands(const ShadeContext& slab, ShadeContext* bands, std::int32_t n, bool first, std::int32_t threads,
              const RowsShaded* shaded, std::int32_t top) {
  std::atomic<std::int32_t> next{0}, finished{0};
  std::mutex lock;
  std::condition_variable allDone;
  std::mutex endLock;  // guards ended and prefix
  std::vector<char> ended(std::size_t(std::max(n, 0)), 0);
  std::vector<BandFacets> work(std::size_t(std::max(n, 0)));
  std::int32_t prefix = 0;
  auto bandEnded = [&](std::int32_t k) {
    if (!shaded) return;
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
  // The last facet of band k is painted (DrawFacets counts its rows as it goes).
  auto facetsEnded = [&](std::int32_t k) {
    gShadedRows.fetch_add(static_cast<std::uint32_t>(bands[k].SubpixelRect.height), std::memory_order_relaxed);
    bandEnded(k);
  };
  // Paints the facets of band k that the calling thread takes, in `ctx`.
  auto paint = [&](ShadeContext& ctx, std::int32_t k) {
    BandFacets& w = work[std::size_t(k)];
    const auto count = static_cast<std::int32_t>(w.facets.size());
    const std::int32_t taken = gEveryFacetJoined.load(std::memory_order_relaxed) ? 1 : kFacetsTaken;
    for (std::int32_t i; !UEAborted() && (i = w.next.fetch_add(taken, std::memory_order_relaxed)) < count;) {
      const std::int32_t end = std::min(count, i + taken);
      for (std::int32_t f = i; f < end && !UEAborted(); ++f) PaintBandFacet(ctx, w.facets[std::size_t(f)], first);
      if (w.left.fetch_sub(end - i, std::memory_order_acq_rel) == end - i) facetsEnded(k);
    }
  };
  // The listed band with the most facets no thread has taken; -1 for none.
  auto mostLeft = [&] {
    std::int32_t best = -1, most = 0;
    for (std::int32_t k = 0; k < n; ++k) {
      const BandFacets& w = work[std::size_t(k)];
      if (!w.listed.load(std::memory_order_acquire)) continue;
      const std::int32_t rest = static_cast<std::int32_t>(w.facets.size()) - w.next.load(std::memory_order_relaxed);
      if (rest > most) {
        best = k;
        most = rest;
      }
    }
    return best;
  };
#pragma omp parallel num_threads(threads)
  {
    const auto thread = static_cast<std::uint32_t>(omp_get_thread_num());
    for (std::int32_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < n;) {
      // Corners of the antialiased shadows are reused only within a band, so
      // that how bands are dealt to threads cannot change the picture.
      ResetShadowCells(thread);
      ResetRayCells(thread);
      ShadeContext& band = bands[k];
      if (!PaintsFacetByFacet(band)) {
        SecondPass(band, first);
        bandEnded(k);
        continue;
      }
      BandFacets& w = work[std::size_t(k)];
      UseRenderThreadStorage(band);
      ListBandFacets(band, w.facets);
      w.left.store(static_cast<std::int32_t>(w.facets.size()), std::memory_order_relaxed);
      w.listed.store(true, std::memory_order_release);
      if (w.facets.empty()) {
        facetsEnded(k);
      } else if (!gEveryFacetJoined.load(std::memory_order_relaxed)) {
        paint(band, k);
      }
    }
    // No band left to deal: the facets of those still painting, each in a
    // context of this thread's, its corner caches reset for the band.
    std::vector<std::uint8_t> mask(SampleMaskBytes());
    ShadeContext helper;
    for (std::int32_t k; !UEAborted() && (k = mostLeft()) >= 0;) {
      std::memcpy(static_cast<void*>(&helper), &slab, sizeof slab);
      NarrowToBand(helper, bands[k].SubpixelRect.top, bands[k].SubpixelRect.bottom, mask.data());
      UseRenderThreadStorage(helper);
      ResetShadowCells(thread);
      ResetRayCells(thread);
      paint(helper, k);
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

void SetEveryBandFacetJoined(bool on) { gEveryFacetJoined.store(on, std::memory_order_relaxed); }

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
    RunBands(ctx, bands, count, first, threads, shaded, ctx.SubpixelRect.top);
  }
  ReleaseMemoryBlock(ends);
  StatusComplete();
  ReleaseMemoryBlock(bands);
  ReleaseMemoryBlock(masks);
}
