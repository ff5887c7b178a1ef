// Speed of the buffer cache: the read path on 1 to 32 threads, the victim
// scan of a full pool, block transfers of the page file, and the conversion
// of a large angular probe.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_cache_job.h"
#include "renderer/Source/BufferCache.h"
#include "renderer/Source/BufferCacheState.h"
#include "renderer/Source/CachePageFile.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/HDRI/EnvironmentMaps.h"
#include "renderer/Source/TextureCache.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"

namespace {

// One job with a page file in a scratch folder, for the whole program.
BenchCacheJob& Job() {
  static BenchCacheJob job("cache");
  return job;
}

struct Image {
  CacheSlot* slot;
  CachePageEntry* pages;
  std::int32_t count;
};

Image NewImage(std::int32_t count, bool resident) {
  Job();
  Image image{GetCacheSlot(count), AllocatePageEntries(count), count};
  InitializeSlotPages(image.pages, image.slot->offset, count);
  if (resident)
    for (std::int32_t i = 0; i < count; ++i) std::memset(AccessCachePage(&image.pages[i]), i, 64);
  return image;
}

// Resident pages read through the whole protocol by every thread.
void BM_ReadPath(benchmark::State& state) {
  static Image image = NewImage(64, true);
  std::uint32_t sum = 0;
  std::int32_t i = static_cast<std::int32_t>(state.thread_index());
  for (auto _ : state) {
    CachePageEntry* e = &image.pages[i++ & 63];
    AcquirePageRead(e);
    CachePage* page = e->page.load(std::memory_order_acquire);
    if (page) {
      TouchCachePage(e);
    } else {
      LoadCachePage(e);
      page = e->page.load(std::memory_order_acquire);
    }
    sum += page ? page->Data()[0] : 0;
    ReleasePageRead(e);
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_ReadPath)->ThreadRange(1, 32)->UseRealTime();

// The scan over a full pool of 128 pages (the claim is given back).
void BM_VictimScan(benchmark::State& state) {
  static Image image = NewImage(400, false);
  for (std::int32_t i = 0; i < 400; ++i) AccessCachePage(&image.pages[i]);
  for (auto _ : state) {
    AcquireCacheLock();
    CachePage* victim = ScanPage();
    if (victim) victim->owner->lock.store(0, std::memory_order_release);
    ReleaseCacheLock();
    benchmark::DoNotOptimize(victim);
  }
}
BENCHMARK(BM_VictimScan);

// Tile rows of 16 pages moved past the pool.
void BM_BlockTransfer(benchmark::State& state) {
  static Image image = NewImage(16, false);
  std::vector<unsigned char> band(16 * kCachePageSize, 7);
  const bool write = state.range(0) != 0;
  for (auto _ : state) {
    if (write) {
      WriteCacheBlock(image.slot->offset, band.data(), 16);
    } else {
      ReadCacheBlock(image.slot->offset, band.data(), 16);
    }
  }
  state.SetBytesProcessed(state.iterations() * 16 * kCachePageSize);
}
BENCHMARK(BM_BlockTransfer)->Arg(0)->Arg(1);

// A 2,000 x 2,000 probe converted to 2,216 x 1,108.
void BM_ConvertAngular(benchmark::State& state) {
  Job();
  MapBuffer buffer{};
  buffer.faceCount = 1;
  CreateCacheTexture(&buffer);
  CacheTexture* probe = buffer.entry;
  constexpr std::int32_t kSize = 2000;
  probe->depth = buffer.depth = 32;
  probe->imageRect = buffer.imageRect = LRect{0, 0, kSize, kSize, kSize, kSize};
  probe->pageColumns = 16;
  const std::int32_t pages = 16 * 16;
  probe->slot = GetCacheSlot(pages);
  probe->pages[0] = AllocatePageEntries(pages);
  InitializeSlotPages(probe->pages[0], probe->slot->offset, pages);
  std::vector<unsigned char> pixels(std::size_t(kSize) * kSize * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
  WriteCachePages(probe->pages[0], 16, pixels.data(), kSize * 4, kSize, 32);
  for (auto _ : state) {
    buffer.entry = probe;
    buffer.imageRect = probe->imageRect;
    if (!ConvertAngular(&buffer)) state.SkipWithError("conversion failed");
    DeleteCacheTexture(buffer.entry);
  }
  DeleteCacheTexture(probe);
}
BENCHMARK(BM_ConvertAngular)->Unit(benchmark::kMillisecond);

}  // namespace
